/*
 * Filters an iterator down to usable TrueType paths: a caller gets the iterator once with
 * fontFileIterator() and then calls nextFontFile() until it returns false.
 */
#include "sequencer/ui/graphics/fonts/fontfiles.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpath.h"

namespace Graphics {

namespace {

// The longest native file name of a font file entry, without its terminator.
constexpr size_t kMaxFontFileName = 1023;

} // namespace

FFileIterator* fontFileIterator(FUnknown* fileSource) {
    CmObject* object = castToCmObject(fileSource);
    if (!object || !object->isTypeOf("FFileIterator")) return nullptr;
    return static_cast<FFileIterator*>(object);
}

// Entries that fail a test are skipped, not reported. Use path only after true: when the iterator
// ends it can still hold the name of a skipped entry, such as one that is too long.
bool nextFontFile(FFileIterator& iterator, std::u16string& path) {
    while (FPath* entry = iterator.next()) {
        if (entry->getFileType().getExtension().compare(ConstString(u"ttf"), ConstString::kCaseInsensitive) !=
            0)
            continue;
        std::string native;
        path.clear();
        if (!FNFileSystem::toNativePath(entry, native) || !utf8ToUtf16(native.c_str(), path) ||
            path.empty() || path.size() > kMaxFontFileName)
            continue;
        return true;
    }
    return false;
}

} // namespace Graphics
