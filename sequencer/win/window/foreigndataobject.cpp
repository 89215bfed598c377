/*
 * Translates between the window system's named data targets and the clipboard formats of a data
 * object, in both directions. For outgoing data, exportTargets lists the names and exportForm
 * produces the bytes of one of them. For incoming data, a ForeignDataObject wraps a reader over a
 * drop offer or the clipboard: QueryGetData answers from the target names alone, and GetData
 * fetches through readFirst and converts. readFirst remembers bytes and failures, so one object
 * asks its reader for a target at most once.
 */
#include "sequencer/win/window/foreigndataobject.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/window/dragdrop/idatasource.h"
#include "sequencer/win/plat/dragdrop.h"
#include "sequencer/win/plat/droplist.h"
#include "sequencer/win/plat/selection.h"
#include "sequencer/win/window/mstextedit.h"
#include "sequencer/win/window/qeltdataobject.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kUtf8 = "UTF8_STRING";
constexpr const char* kUtf8Mime = "text/plain;charset=utf-8";
constexpr const char* kLatin1 = "STRING";
constexpr const char* kRtf = "text/rtf";
constexpr const char* kUriList = "text/uri-list";
constexpr const char* kPng = "image/png";
constexpr const char* kBmp = "image/bmp";
// Text read from another client is decoded up to this many characters: the seam's bound.
constexpr int32 kMaxForeignText = 64 << 20;

bool dataOffers(QeltDataObject& data, uint16 format) {
    return data.QueryGetData(ole::formatEtc(format)) == ole::S_OK;
}

// The block is swapped out of the medium before the medium is released, which avoids a copy. On
// failure out is left as it was.
bool blockOf(QeltDataObject& data, uint16 format, std::vector<uint8>& out) {
    ole::STGMEDIUM medium;
    const bool got = data.GetData(ole::formatEtc(format), medium) == ole::S_OK;
    if (got) out.swap(medium.hGlobal);
    ole::releaseStgMedium(medium);
    return got;
}

// UTF-16 of a CF_UNICODETEXT block, up to its zero.
std::u16string wideOf(const std::vector<uint8>& bytes) {
    std::u16string wide;
    // Units are little endian, and an odd last byte is ignored. The bytes 41 00 E9 00 00 00 give
    // "Aé"; a block without a zero unit is taken to its end.
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char16 unit = static_cast<char16>(bytes[at] | (bytes[at + 1] << 8));
        if (!unit) break;
        wide += unit;
    }
    return wide;
}

// Index of the first zero, or the size when there is none, so callers can use it as an end
// position without a check.
size_t zeroAt(const std::vector<uint8>& bytes) {
    return static_cast<size_t>(std::find(bytes.begin(), bytes.end(), uint8(0)) - bytes.begin());
}

// Inverse of wideOf: "A" becomes 41 00 00 00, the last two bytes being the terminator.
void putWide(std::vector<uint8>& out, const std::u16string& text) {
    out.clear();
    out.reserve(text.size() * 2 + 2);
    for (char16 unit : text) {
        out.push_back(static_cast<uint8>(unit & 0xFF));
        out.push_back(static_cast<uint8>(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

} // namespace

std::vector<std::string> exportTargets(QeltDataObject& data, bool clipboard) {
    std::vector<std::string> targets;
    if (dataOffers(data, ole::CF_HDROP)) targets.emplace_back(kUriList);
    if (dataOffers(data, ole::CF_UNICODETEXT)) {
        targets.emplace_back(kUtf8);
        // The clipboard gets one name for text; a drag also offers the MIME name and Latin-1.
        // exportForm serves all three in either case.
        if (!clipboard) {
            targets.emplace_back(kUtf8Mime);
            targets.emplace_back(kLatin1);
        }
    }
    if (dataOffers(data, ole::richTextFormat())) targets.emplace_back(kRtf);
    if (dataOffers(data, ole::CF_DIB)) {
        targets.emplace_back(kPng);
        targets.emplace_back(kBmp);
    }
    return targets;
}

// Every failing path leaves out empty. Empty text still succeeds with no bytes, whereas an empty
// path list fails.
bool exportForm(QeltDataObject& data, const std::string& target, std::vector<uint8>& out) {
    out.clear();
    std::vector<uint8> bytes;
    if (target == kUtf8 || target == kUtf8Mime || target == kLatin1) {
        if (!blockOf(data, ole::CF_UNICODETEXT, bytes)) return false;
        const std::u16string wide = wideOf(bytes);
        if (target == kLatin1) {
            // Code units below 0x100 equal their Latin-1 bytes, so é stays E9 and the euro sign
            // becomes "?". A character stored as a surrogate pair becomes two "?".
            for (char16 unit : wide) out.push_back(unit < 0x100 ? static_cast<uint8>(unit) : uint8('?'));
        } else {
            const std::string utf8 = utf16ToUtf8(wide.data(), static_cast<int32>(wide.size()));
            out.assign(utf8.begin(), utf8.end());
        }
        return true;
    }
    if (target == kRtf) {
        if (!blockOf(data, ole::richTextFormat(), bytes)) return false;
        // The terminating zero and anything after it stay out of the exported bytes.
        out.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(zeroAt(bytes)));
        return true;
    }
    if (target == kUriList) {
        if (!blockOf(data, ole::CF_HDROP, bytes)) return false;
        const std::string list = plat::uriListFromPaths(plat::pathsFromDropFiles(bytes.data(), bytes.size()));
        out.assign(list.begin(), list.end());
        return !out.empty();
    }
    if (target == kBmp) return blockOf(data, ole::CF_DIB, out);
    if (target == kPng) {
        // PNG is encoded from the source's own bitmap instead of the CF_DIB block, so it can fail
        // although the block was offered.
        IDataSource* source = data.getSource();
        UBitmap* bitmap = source && source->hasBitmap() ? source->getBitmap() : nullptr;
        if (!bitmap) return false;
        FMemoryStream stream;
        stream.setFileType(FFileType(nullptr, nullptr, u"PNG"));
        if (!bitmap->saveToStream(stream) || stream.getSize() <= 0) return false;
        const auto* png = static_cast<const uint8*>(stream.getData());
        // Copied out because the stream's buffer goes with the local stream.
        out.assign(png, png + stream.getSize());
        return true;
    }
    return false;
}

// Keeps a pointer to the offer, which must therefore outlive the reader; the target names are
// taken once, here.
DropOfferReader::DropOfferReader(const plat::DropOffer& offer) : offer(&offer), names(offer.targets()) {}

bool DropOfferReader::read(const std::string& target, std::vector<uint8>& out) {
    return offer && offer->getData(target, out);
}

// The names are a snapshot from construction, while read asks the clipboard at the time of the
// call, so a listed name can still fail.
ClipboardReader::ClipboardReader() : names(plat::clipboardTargets()) {}

bool ClipboardReader::read(const std::string& target, std::vector<uint8>& out) {
    return plat::getClipboard(target, out);
}

// Takes ownership of the reader, which the destructor deletes. With a null reader nothing is
// offered.
ForeignDataObject::ForeignDataObject(XFormReader* reader) : reader(reader) {}

ForeignDataObject::~ForeignDataObject() {
    delete reader;
}

tresult ForeignDataObject::queryInterface(const TUID& iid, void** obj) {
    if (iid == ole::IDataObject::iid) {
        // The reference added here belongs to the caller, who has to release it.
        addRef();
        *obj = static_cast<ole::IDataObject*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

bool ForeignDataObject::offers(const char* target) {
    if (!reader) return false;
    const std::vector<std::string>& list = reader->targets();
    return std::find(list.begin(), list.end(), target) != list.end();
}

// Tries the names in order of preference and returns the first that can be read, storing its name
// in which. If UTF8_STRING is offered but fails and STRING works, the first call asks the reader
// for both, and later calls go straight to the stored STRING bytes. The result points into this
// object's store, so callers copy from it.
const std::vector<uint8>* ForeignDataObject::readFirst(std::initializer_list<const char*> names,
                                                       std::string* which) {
    for (const char* name : names) {
        if (!offers(name)) continue;
        auto known = read.find(name);
        if (known == read.end()) {
            if (std::find(failed.begin(), failed.end(), name) != failed.end()) continue;
            std::vector<uint8> bytes;
            if (!reader->read(name, bytes)) {
                failed.emplace_back(name);
                continue;
            }
            known = read.emplace(name, std::move(bytes)).first;
        }
        if (which) *which = name;
        return &known->second;
    }
    return nullptr;
}

// Nothing is read here, so S_OK is no promise: GetData still refuses when the read fails or a URI
// list yields no paths. Both text formats depend on the same three targets because GetData
// converts between them.
tresult ForeignDataObject::QueryGetData(const ole::FORMATETC& format) {
    const uint16 id = format.cfFormat;
    bool has = false;
    if (id == ole::CF_TEXT || id == ole::CF_UNICODETEXT)
        has = offers(kUtf8) || offers(kUtf8Mime) || offers(kLatin1);
    else if (id == ole::richTextFormat())
        has = offers(kRtf);
    else if (id == ole::CF_HDROP)
        has = offers(kUriList);
    else if (id == ole::CF_DIB)
        has = offers(kPng) || offers(kBmp);
    return has ? ole::S_OK : ole::DV_E_FORMATETC;
}

tresult ForeignDataObject::GetData(const ole::FORMATETC& format, ole::STGMEDIUM& medium) {
    // Whatever the medium held is dropped first, even when the call then fails.
    ole::releaseStgMedium(medium);
    std::vector<uint8> out;
    const uint16 id = format.cfFormat;
    if (id == ole::CF_TEXT || id == ole::CF_UNICODETEXT) {
        std::string which;
        const std::vector<uint8>* bytes = readFirst({kUtf8, kUtf8Mime, kLatin1}, &which);
        if (!bytes) return ole::DV_E_FORMATETC;
        std::u16string wide;
        if (which == kLatin1) {
            // A Latin-1 byte has the same value as its UTF-16 unit, so widening is enough; the
            // text ends at the first zero.
            for (size_t i = 0; i < bytes->size() && (*bytes)[i]; i++)
                wide += static_cast<char16>((*bytes)[i]);
        } else {
            wide = MsTextEdit::decodeOutsideText(bytes->data(), bytes->size(), kMaxForeignText);
            // Cuts at the first zero character; without one the length stays the same.
            wide.resize(std::find(wide.begin(), wide.end(), u'\0') - wide.begin());
        }
        if (id == ole::CF_UNICODETEXT) {
            putWide(out, wide);
        } else {
            String text;
            text.assign(wide.c_str(), static_cast<int32>(wide.size()));
            const char8* narrow = text.text8();
            // A null narrow text counts as length 0, leaving just the terminator in the block.
            out.assign(narrow, narrow + (narrow ? std::strlen(narrow) : 0));
            out.push_back(0);
        }
    } else if (id == ole::richTextFormat()) {
        const std::vector<uint8>* bytes = readFirst({kRtf});
        if (!bytes) return ole::DV_E_FORMATETC;
        out.assign(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(zeroAt(*bytes)));
        // Cutting at the first zero and adding one back makes the block end in exactly one zero,
        // whether or not the sender included it.
        out.push_back(0);
    } else if (id == ole::CF_HDROP) {
        const std::vector<uint8>* bytes = readFirst({kUriList});
        if (!bytes) return ole::DV_E_FORMATETC;
        const std::vector<std::u16string> paths = plat::pathsFromUriList(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        // A list without usable paths is refused instead of being answered with an empty drop.
        if (paths.empty()) return ole::DV_E_FORMATETC;
        out = plat::dropFilesFromPaths(paths);
    } else if (id == ole::CF_DIB) {
        const std::vector<uint8>* bytes = readFirst({kPng, kBmp});
        if (!bytes) return ole::DV_E_FORMATETC;
        // Copied, not moved: the stored bytes must remain for the next GetData.
        out = *bytes;
    } else {
        return ole::DV_E_FORMATETC;
    }
    // Reached after a successful conversion, so no failing path fills the medium.
    medium.tymed = ole::TYMED_HGLOBAL;
    medium.hGlobal = std::move(out);
    return ole::S_OK;
}
