/*
 * Turns an IDataSource into the formats that OLE style drag and drop and clipboard readers ask
 * for. A reader can list the formats through EnumFormatEtc, test one with QueryGetData and fetch
 * it with GetData, which converts from the source anew at every call and keeps no result. The data
 * object and its enumerator each hold their own reference to the source, so an enumerator can
 * outlive the object that made it. The drag image travels beside the data and does not affect the
 * formats offered.
 */
#include "sequencer/win/window/qeltdataobject.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/window/dragdrop/idatasource.h"
#include "sequencer/win/plat/droplist.h"

#include "sequencer/base/strings/codepage.h"

#include <cstring>

namespace {

// Writes each unit low byte first, then a two-byte zero: the single unit 0x20AC becomes AC 20 00
// 00. With length 0 text is never read, so it may be null then.
void putUnits(std::vector<uint8>& out, const char16* text, int32 length) {
    for (int32 i = 0; i < length; i++) {
        out.push_back(static_cast<uint8>(text[i] & 0xFF));
        out.push_back(static_cast<uint8>(text[i] >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

// The text in the program's code page, with its terminating zero byte.
void putNarrow(std::vector<uint8>& out, String& text) {
    const char8* narrow = text.text8();
    // A null narrow text counts as empty, and the block is then just the zero byte.
    const size_t length = narrow ? std::strlen(narrow) : 0;
    out.assign(narrow, narrow + length);
    out.push_back(0);
}

} // namespace

QeltDataObject::QeltDataObject(IDataSource* source) : source(source) {
    // This reference is the object's own; the creator still has to release the one it holds.
    if (source) source->addRef();
}

// The copy shares the drag image by reference. It was dimmed when it was set, so it must not be
// dimmed again here.
QeltDataObject::QeltDataObject(const QeltDataObject& other)
    : CmObject(other), source(other.source), dragImage(other.dragImage), imageOffset(other.imageOffset) {
    if (source) source->addRef();
    if (dragImage) dragImage->addRef();
}

QeltDataObject::~QeltDataObject() {
    if (dragImage) dragImage->release();
    if (source) source->release();
}

tresult QeltDataObject::queryInterface(const TUID& iid, void** obj) {
    // FUnknown has to be answered before the source is asked, otherwise the caller would get the
    // source's identity instead of the data object's.
    if (iid == FUnknown::iid || iid == ole::IDataObject::iid) {
        addRef();
        *obj = static_cast<ole::IDataObject*>(this);
        return kResultOk;
    }
    // The pointer handed out here is a QeltDataObject, not an interface, so the receiver must cast
    // it back to exactly that type.
    if (iid == ole::kDragImageIid) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    if (source) return source->queryInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
}

tresult QeltDataObject::GetData(const ole::FORMATETC& format, ole::STGMEDIUM& medium) {
    if (!source) return ole::E_UNEXPECTED;
    // The old content goes before the format is looked at, so a request that fails below has still
    // released what medium held. Only a missing source leaves it untouched.
    ole::releaseStgMedium(medium);
    std::vector<uint8> block;
    const uint16 id = format.cfFormat;
    if (id == ole::CF_TEXT || id == ole::CF_UNICODETEXT) {
        String text;
        if (!source->getText(text)) return ole::E_UNEXPECTED;
        if (id == ole::CF_UNICODETEXT) {
            const char16* wide = text.text16();
            putUnits(block, wide, wide ? text.length() : 0);
        } else {
            putNarrow(block, text);
        }
    } else if (id == ole::richTextFormat()) {
        String text;
        if (!source->getRichText(text)) return ole::E_UNEXPECTED;
        putNarrow(block, text);
    } else if (id == ole::CF_HDROP) {
        if (!source->hasFiles()) return ole::E_UNEXPECTED;
        std::vector<std::u16string> paths;
        const int32 count = source->fileCount();
        for (int32 i = 0; i < count; i++) {
            std::string native;
            FPath* path = source->fileAt(i);
            // A file without a native path is left out instead of failing the request: three files
            // of which one has none give a list of two.
            if (!path || !FNFileSystem::toNativePath(path, native) || native.empty()) continue;
            std::u16string wide;
            if (utf8ToUtf16(native.c_str(), wide)) paths.push_back(std::move(wide));
        }
        block = plat::dropFilesFromPaths(paths);
    } else if (id == ole::CF_DIB) {
        UBitmap* bitmap = source->hasBitmap() ? source->getBitmap() : nullptr;
        if (!bitmap) return ole::E_UNEXPECTED;
        FMemoryStream stream;
        // saveToStream gets nothing but the stream, so the file type set here is what asks for BMP
        // and has to be set first.
        stream.setFileType(FFileType(nullptr, nullptr, u"BMP"));
        if (!bitmap->saveToStream(stream) || stream.getSize() <= 0) return ole::E_UNEXPECTED;
        const auto* bytes = static_cast<const uint8*>(stream.getData());
        block.assign(bytes, bytes + stream.getSize());
    } else {
        return ole::E_UNEXPECTED;
    }
    medium.tymed = ole::TYMED_HGLOBAL;
    medium.hGlobal = std::move(block);
    // By OLE convention null means that the receiver frees the block itself, with no object to
    // release for it.
    medium.pUnkForRelease = nullptr;
    return ole::S_OK;
}

tresult QeltDataObject::GetDataHere(const ole::FORMATETC&, ole::STGMEDIUM&) {
    return ole::E_NOTIMPL;
}

// Asks only what the source says it has and converts nothing. GetData can still fail for a format
// accepted here, for instance when the bitmap cannot be encoded.
tresult QeltDataObject::QueryGetData(const ole::FORMATETC& format) {
    if (!source) return ole::DV_E_FORMATETC;
    const uint16 id = format.cfFormat;
    bool has = false;
    if (id == ole::CF_TEXT || id == ole::CF_UNICODETEXT)
        has = source->hasText();
    else if (id == ole::richTextFormat())
        has = source->hasRichText();
    else if (id == ole::CF_HDROP)
        has = source->hasFiles();
    else if (id == ole::CF_DIB)
        has = source->hasBitmap();
    return has ? ole::S_OK : ole::DV_E_FORMATETC;
}

tresult QeltDataObject::GetCanonicalFormatEtc(const ole::FORMATETC&, ole::FORMATETC&) {
    return ole::E_NOTIMPL;
}

tresult QeltDataObject::SetData(const ole::FORMATETC&, ole::STGMEDIUM&, bool) {
    return ole::E_NOTIMPL;
}

tresult QeltDataObject::EnumFormatEtc(uint32, ole::IEnumFORMATETC** out) {
    if (!out) return ole::STG_E_INSUFFICIENTMEMORY;
    *out = new (std::nothrow) OleFormatEnumerator(source);
    return *out ? ole::S_OK : ole::STG_E_INSUFFICIENTMEMORY;
}

tresult QeltDataObject::DAdvise(const ole::FORMATETC&, uint32, FUnknown*, uint32*) {
    return ole::E_NOTIMPL;
}

tresult QeltDataObject::DUnadvise(uint32) {
    return ole::E_NOTIMPL;
}

tresult QeltDataObject::EnumDAdvise(FUnknown**) {
    return ole::E_NOTIMPL;
}

void QeltDataObject::setDragImage(UBitmap* bitmap, const UPoint* offset) {
    if (dragImage) dragImage->release();
    dragImage = nullptr;
    if (bitmap) {
        // Dimmed as a copy: the caller's bitmap (a skin's, or one kept for the next drag) must
        // not lose a fifth of its alpha at every drag.
        dragImage = new UBitmap(*bitmap);
        // An invalid copy is dropped, so getDragImage answers null and not an unusable bitmap.
        if (!dragImage->isValid()) {
            dragImage->release();
            dragImage = nullptr;
        } else {
            dragImage->scaleAlpha(kDragImageAlpha);
        }
    }
    if (offset)
        imageOffset.set(offset->x, offset->y);
    else
        imageOffset.set(0, 0);
}

// The list is taken once, here; formats the source gains or loses later do not show in it.
OleFormatEnumerator::OleFormatEnumerator(IDataSource* source) : source(source) {
    if (!source) return;
    source->addRef();
    formats.reserve(10);
    if (source->hasText()) {
        formats.push_back(ole::CF_TEXT);
        formats.push_back(ole::CF_UNICODETEXT);
    }
    if (source->hasFiles()) formats.push_back(ole::CF_HDROP);
    if (source->hasRichText()) formats.push_back(ole::richTextFormat());
    if (source->hasBitmap()) formats.push_back(ole::CF_DIB);
}

OleFormatEnumerator::~OleFormatEnumerator() {
    if (source) source->release();
}

tresult OleFormatEnumerator::queryInterface(const TUID& iid, void** obj) {
    if (iid == ole::IEnumFORMATETC::iid) {
        addRef();
        *obj = static_cast<ole::IEnumFORMATETC*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

// With five formats and position 3, asking for four hands out two, sets fetched to 2 and answers
// S_FALSE. A null out hands out nothing and leaves the position alone.
tresult OleFormatEnumerator::Next(uint32 count, ole::FORMATETC* out, uint32* fetched) {
    uint32 handed = 0;
    const auto total = static_cast<int32>(formats.size());
    while (out && handed < count && position < total) {
        out[handed++] = ole::formatEtc(formats[static_cast<size_t>(position)]);
        position++;
    }
    if (fetched) *fetched = handed;
    return handed < count ? ole::S_FALSE : ole::S_OK;
}

tresult OleFormatEnumerator::Skip(uint32 count) {
    const auto total = static_cast<int64>(formats.size());
    // Added in 64 bits so that a huge count cannot wrap: position 2 plus 0xFFFFFFFF stays above
    // the total and stops at the end. Landing exactly on the end is still S_OK.
    const int64 next = static_cast<int64>(position) + count;
    if (next > total) {
        position = static_cast<int32>(total);
        return ole::S_FALSE;
    }
    position = static_cast<int32>(next);
    return ole::S_OK;
}

tresult OleFormatEnumerator::Reset() {
    position = 0;
    return ole::S_OK;
}

tresult OleFormatEnumerator::Clone(ole::IEnumFORMATETC** out) {
    if (!out) return ole::E_OUTOFMEMORY;
    *out = new (std::nothrow) OleFormatEnumerator(source);
    return *out ? ole::S_OK : ole::E_OUTOFMEMORY;
}
