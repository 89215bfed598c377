/*
 * Presents another program's data object as an IDataSource by asking it for one clipboard format
 * at a time. The has methods mostly just ask whether a format is offered, while the get methods
 * fetch a medium, convert its bytes and release it again. Text is fetched anew on each call; files
 * and the bitmap are stored in members once read and belong to the source.
 */
#include "sequencer/win/window/oleimportdatasource.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/bitmaps/bitmapsources.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/plat/droplist.h"

#include <sys/stat.h>

namespace {

// The caller must release the medium whatever the answer, since a medium of another kind than a
// memory block also counts as failure but may still hold something.
bool fetchMedium(ole::IDataObject* data, uint16 format, ole::STGMEDIUM& medium) {
    return data && data->GetData(ole::formatEtc(format), medium) == ole::S_OK &&
           medium.tymed == ole::TYMED_HGLOBAL;
}

// UTF-16 up to the first zero unit or the end of the block.
void takeWide(const std::vector<uint8>& block, String& text) {
    std::u16string wide;
    // Units are put together low byte first: the bytes AC 20 give 0x20AC. Testing at + 1 drops an
    // odd last byte and, unlike size() - 1, cannot wrap round on an empty block.
    for (size_t at = 0; at + 1 < block.size(); at += 2) {
        const char16 unit = static_cast<char16>(block[at] | (block[at + 1] << 8));
        if (!unit) break;
        wide += unit;
    }
    text.assign(wide.c_str(), static_cast<int32>(wide.size()));
}

// 8-bit text in the program's code page, up to the first zero or the end of the block.
void takeNarrow(const std::vector<uint8>& block, String& text) {
    size_t length = 0;
    while (length < block.size() && block[length]) length++;
    text.assign(reinterpret_cast<const char8*>(block.data()), static_cast<int32>(length), false);
}

} // namespace

OleImportDataSource::OleImportDataSource(ole::IDataObject* dataObject) : dataObject(dataObject) {
    if (dataObject) dataObject->addRef();
}

// The bitmap and the data object are shared by counting a reference, while the paths are cloned so
// that each source releases its own. filesRead is copied along, so a copy of a source that has
// read its list does not fetch it again.
OleImportDataSource::OleImportDataSource(const OleImportDataSource& other)
    : CmObject(other), dataObject(other.dataObject), filesRead(other.filesRead), bitmap(other.bitmap) {
    if (dataObject) dataObject->addRef();
    if (bitmap) bitmap->addRef();
    for (FObject* file : other.files) {
        auto* copy = static_cast<CmObject*>(file)->clone();
        if (copy) files.push_back(copy);
    }
}

OleImportDataSource::~OleImportDataSource() {
    for (FObject* file : files) file->release();
    if (bitmap) bitmap->release();
    if (dataObject) dataObject->release();
}

tresult OleImportDataSource::queryInterface(const TUID& iid, void** obj) {
    if (iid == IDataSource::iid) {
        addRef();
        *obj = static_cast<IDataSource*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// Asks about the format without fetching it, so a later fetch can still fail after a yes.
bool OleImportDataSource::query(uint16 format) {
    return dataObject && dataObject->QueryGetData(ole::formatEtc(format)) == ole::S_OK;
}

bool OleImportDataSource::hasText() {
    return query(ole::CF_TEXT) || query(ole::CF_UNICODETEXT);
}

bool OleImportDataSource::getText(String& text) {
    ole::STGMEDIUM medium;
    if (fetchMedium(dataObject, ole::CF_UNICODETEXT, medium)) {
        takeWide(medium.hGlobal, text);
    } else {
        // The failed attempt's medium is emptied before the same variable is used for the second
        // format.
        ole::releaseStgMedium(medium);
        if (!fetchMedium(dataObject, ole::CF_TEXT, medium)) {
            ole::releaseStgMedium(medium);
            return false;
        }
        takeNarrow(medium.hGlobal, text);
    }
    ole::releaseStgMedium(medium);
    return true;
}

bool OleImportDataSource::hasRichText() {
    return query(ole::richTextFormat());
}

bool OleImportDataSource::getRichText(String& text) {
    ole::STGMEDIUM medium;
    const bool got = fetchMedium(dataObject, ole::richTextFormat(), medium);
    if (got) takeNarrow(medium.hGlobal, text);
    ole::releaseStgMedium(medium);
    return got;
}

bool OleImportDataSource::hasFiles() {
    // A list already read answers for itself, without asking the other program again.
    if (filesRead && !files.empty()) return true;
    return query(ole::CF_HDROP);
}

void OleImportDataSource::readFiles() {
    if (filesRead) return;
    ole::STGMEDIUM medium;
    if (!fetchMedium(dataObject, ole::CF_HDROP, medium)) {
        ole::releaseStgMedium(medium);
        return;
    }
    // Set after the fetch has succeeded, so a failed fetch is tried again on the next call, while
    // a list without any usable entry is not read twice.
    filesRead = true;
    const std::vector<std::u16string> paths =
        plat::pathsFromDropFiles(medium.hGlobal.data(), medium.hGlobal.size());
    ole::releaseStgMedium(medium);
    for (const std::u16string& entry : paths) {
        // As the shell's list: an entry that does not fit a native path is skipped.
        if (entry.size() >= static_cast<size_t>(FNPath::kMaxNativePath)) continue;
        const std::string native = utf16ToUtf8(entry.data(), static_cast<int32>(entry.size()));
        // Just absolute paths are taken; a relative one would depend on this process's working
        // directory.
        if (native.empty() || native[0] != '/') continue;
        struct stat info {};
        // A path that cannot be examined counts as a file. stat follows symbolic links, so a link
        // to a folder counts as a folder.
        const bool folder = ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        const String program = FNFileSystem::fromNativePath(native.c_str());
        auto* path = new FNPath(program.text16(), folder ? FPath::kFolder : FPath::kFile);
        FShellActions::resolveShellLink(path);
        files.push_back(path);
    }
}

int32 OleImportDataSource::fileCount() {
    readFiles();
    return static_cast<int32>(files.size());
}

// The path stays owned by the source, so a caller that keeps it longer needs its own reference. An
// index outside the list gives null.
FPath* OleImportDataSource::fileAt(int32 index) {
    readFiles();
    if (index < 0 || index >= static_cast<int32>(files.size())) return nullptr;
    FObject* file = files[static_cast<size_t>(index)];
    return file->isTypeOf("FPath") ? static_cast<FPath*>(file) : nullptr;
}

bool OleImportDataSource::hasBitmap() {
    return bitmap || query(ole::CF_DIB);
}

// The bitmap remains the source's own. A failure is not remembered, so each further call fetches
// and decodes again.
UBitmap* OleImportDataSource::getBitmap() {
    if (bitmap) return bitmap;
    ole::STGMEDIUM medium;
    if (!fetchMedium(dataObject, ole::CF_DIB, medium)) {
        ole::releaseStgMedium(medium);
        return nullptr;
    }
    if (!medium.hGlobal.empty()) {
        FMemoryStream stream(medium.hGlobal.data(), static_cast<int32>(medium.hGlobal.size()));
        Graphics::IBitmap* image = loadNativeBitmapFromStream(static_cast<FObject*>(&stream));
        if (image) {
            bitmap = new UBitmap(image);
            // Drops the loader's reference once the UBitmap has been made from the image.
            image->release();
        }
    }
    // Released after decoding, because the stream was built on the medium's bytes.
    ole::releaseStgMedium(medium);
    return bitmap;
}
