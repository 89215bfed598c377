/*
 * Translates interface calls into calls on the native file system and the shell's selectors. A
 * path argument goes through nativeOf, which finds the program's own path object behind the
 * interface, and the bool or pointer that comes back is turned into a result code by result. Text
 * passed to createPath is first tried as a URL and otherwise used as it stands. Three class ids
 * lead to the same process-wide object, which holds no data of its own, so the state that calls
 * share is that of the native file system.
 */
#include "sequencer/foundation/files/ffilesysteminterface.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/stringobject.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>
#include <string>

namespace {

// Records from a plug-in beyond this count are not read.
constexpr int32 kMaxTypeRecords = 1024;

// Has the plain function shape that the three registrations below need; the object is built when
// this is first called, not when the registrations are constructed.
FUnknown* fileSystemInterface() {
    return &FFileSystemInterface::instance();
}

// One registration per interface id, all with the same function, so a module asking by any of the
// three ids reaches the same object. The ids must stay in step with those accepted by
// queryInterface.
MetaClass fileSystemById(nullptr, &fileSystemInterface, &IFileSystem::iid, nullptr);
MetaClass fileSystemBySecondId(nullptr, &fileSystemInterface, &IFileSystem::kSecondIid, nullptr);
MetaClass fileSystemByThirdId(nullptr, &fileSystemInterface, &IFileSystem::kThirdIid, nullptr);

// The instance is dereferenced without a check, so it must exist before the first call arrives
// here.
FNFileSystem& native() {
    return *FNFileSystem::instance();
}

FNPath* nativeOf(IPath* path) {
    return castToFNPath(FPathInterface::toPath(path));
}

// Folds a plain success flag into the two codes callers expect; bad arguments are answered earlier
// with kInvalidArgument.
tresult result(bool ok) {
    return ok ? kResultOk : kResultFalse;
}

// A new name is one name: separators or dot names would move the item elsewhere.
bool isPlainName(const char16* name) {
    if (!name || !name[0]) return false;
    String text(name);
    // Only the whole text "." or ".." is refused, so ".hidden" and "a..b" pass while "sub/a" and
    // "sub\a" do not.
    return text.findNext(0, u'\\') < 0 && text.findNext(0, u'/') < 0 && text != u"." && text != u"..";
}

// The decoded file part of a "file:" URL in program form; false for other texts.
// The file part of any other URL ("scheme://host/file"), percent-decoded, "/" made "\\".
bool otherUrlFilePart(const char16* text, String& out) {
    if (!String(text).contains(ConstString(u"://"))) return false;
    FUrl url(text);
    // Text that merely contains "://" is not enough: without both a protocol and a file part it is
    // left to be used as a plain path.
    if (url.getProtocol().isEmpty() || url.getFile().isEmpty()) return false;
    String file(url.getFile());
    file.toWideString();
    std::string decoded;
    FNFileSystem::percentDecode(utf16ToUtf8(file.text16()), decoded, false);
    // False here makes createPath fall back to the undecoded text.
    if (decoded.empty() || decoded.find('\0') != std::string::npos) return false;
    out.fromUTF8(decoded.c_str());
    out.replaceChars(u"/", u'\\');
    return true;
}

// Tries the text as a URL and fills out only on success. The "file:" prefix is matched without
// regard to case; any other text goes on to otherUrlFilePart.
bool fileUrlPart(const char16* text, String& out) {
    std::string url = utf16ToUtf8(text);
    if (strncasecmp(url.c_str(), "file:", 5) != 0) return otherUrlFilePart(text, out);
    std::string rest = url.substr(5);
    if (rest.rfind("//", 0) == 0) {
        rest.erase(0, 2);
        if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
    }
    std::string decoded;
    FNFileSystem::percentDecode(rest, decoded, false);
    // An escaped zero byte would cut the path short.
    if (decoded.empty() || decoded.find('\0') != std::string::npos) return false;
    out = FNFileSystem::fromNativePath(decoded.c_str());
    return true;
}

// Wraps text in a new string object whose reference passes to the caller. Empty text gives null
// and kResultFalse, so a receiver can tell "no value" from a bad argument.
tresult stringObject(const String& text, FUnknown** out) {
    if (!out) return kInvalidArgument;
    *out = nullptr;
    if (text.isEmpty()) return kResultFalse;
    *out = static_cast<FObject*>(new StringObject(text.text16()));
    return kResultOk;
}

} // namespace

FFileSystemInterface& FFileSystemInterface::instance() {
    // Allocated once and never deleted, so modules may still hold the pointer while static objects
    // are being destroyed. The language makes this first construction thread-safe.
    static FFileSystemInterface* face = new FFileSystemInterface;
    return *face;
}

tresult FFileSystemInterface::queryInterface(const TUID& id, void** obj) {
    if (!obj) return kInvalidArgument;
    // The accepted ids share one pointer because the later ids add no methods. No addRef is
    // needed, as the count is inert.
    if (id == IFileSystem::iid || id == kSecondIid || id == kThirdIid || id == FUnknown::iid) {
        *obj = static_cast<IFileSystem*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult FFileSystemInterface::createStream(IPath* path, int32 flags, IPluxStream** out) {
    FNPath* file = nativeOf(path);
    if (!file || !out) return kInvalidArgument;
    int32 error = 0;
    // The mask keeps the read, write and two share bits and drops the rest, so 0x13 arrives as
    // 0x03 and a module cannot ask for kLiftReadOnly or the access hints. The detailed error code
    // stays here; the caller sees only success or failure.
    FStream* stream = native().createStream(file, flags & 15, &error);
    *out = stream;
    return result(stream != nullptr);
}

tresult FFileSystemInterface::openStream(IPath* path, int32 flags, IPluxStream** out) {
    FNPath* file = nativeOf(path);
    if (!file || !out) return kInvalidArgument;
    int32 error = 0;
    FStream* stream = native().openStream(file, flags & 15, &error);
    *out = stream;
    return result(stream != nullptr);
}

tresult FFileSystemInterface::closeStream(IPluxStream* stream) {
    CmObject* object = stream ? castToCmObject(stream) : nullptr;
    // The type test must come before the static_cast below: a module can pass its own
    // implementation of the stream interface, which is no FStream.
    if (!object || !object->isTypeOf("FStream")) return kInvalidArgument;
    return result(native().closeStream(static_cast<FStream*>(object)));
}

tresult FFileSystemInterface::remove(IPath* path) {
    FNPath* item = nativeOf(path);
    if (!item) return kInvalidArgument;
    // Folders are tested first because they need the recursive delete; whatever is not a folder
    // goes to deleteFile.
    if (native().folderExists(item)) return result(native().deleteFolder(item, true));
    return result(native().deleteFile(item));
}

tresult FFileSystemInterface::fileExists(IPath* path, bool* out) {
    FNPath* item = nativeOf(path);
    if (!item) return kInvalidArgument;
    bool exists = native().fileExists(item);
    // The answer is also the result code, so out may be null. With an invalid path it is left
    // untouched.
    if (out) *out = exists;
    return result(exists);
}

tresult FFileSystemInterface::rename(IPath* path, const char16* newName) {
    FNPath* item = nativeOf(path);
    if (!item) return kInvalidArgument;
    // A name that is refused counts as a failed rename, not as an invalid argument.
    if (!isPlainName(newName)) return kResultFalse;
    return result(native().rename(item, newName));
}

tresult FFileSystemInterface::move(IPath* path, IPath* destination, bool updatePath) {
    FNPath* item = nativeOf(path);
    FNPath* target = nativeOf(destination);
    if (!item || !target) return kInvalidArgument;
    return result(native().move(item, target, updatePath));
}

tresult FFileSystemInterface::makeValidName(char16* name) {
    if (!name) return kResultOk;
    String text(name);
    // Measured before the name is changed, since this length is the only known bound of the
    // caller's buffer. A longer result is not written back and the old name stays.
    int32 length = text.length();
    native().makeValidName(text, u'_', true);
    // The caller's buffer is only known to hold the name it gave.
    if (text.length() <= length) {
        memcpy(name, text.text16(), static_cast<size_t>(text.length()) * sizeof(char16));
        name[text.length()] = 0;
    }
    return kResultOk;
}

tresult FFileSystemInterface::createPath(const char16* text, IPath** out) {
    if (!out) return kInvalidArgument;
    // Must live until the path is constructed, because source may point into its buffer. Null text
    // becomes an empty path.
    String filePart;
    const char16* source = text ? text : u"";
    if (fileUrlPart(source, filePart)) source = filePart.text16();
    *out = FPathInterface::adopt(new FNPath(source, FPath::kFile));
    return kResultOk;
}

tresult FFileSystemInterface::selectFile(bool save, const char16* title, FileTypeRecord* type, IPath** out) {
    if (!out) return kInvalidArgument;
    // Without a record the selector still receives a type object, an empty one.
    FFileType fileType;
    if (type) fileTypeFromRecord(fileType, *type);
    FNPath* chosen = save ? FShellActions::selectFileToSave(title, &fileType, nullptr)
                          : FShellActions::selectFileToOpen(title, &fileType, nullptr);
    *out = FPathInterface::adopt(chosen);
    return result(*out != nullptr);
}

tresult FFileSystemInterface::folderExists(IPath* path) {
    FNPath* item = nativeOf(path);
    if (!item) return kInvalidArgument;
    return result(native().folderExists(item));
}

tresult FFileSystemInterface::createFolder(IPath* path) {
    FNPath* item = nativeOf(path);
    if (!item) return kInvalidArgument;
    return result(native().createFolder(item));
}

tresult FFileSystemInterface::getVolumeSerial(IPath* path, int32* out) {
    FNPath* item = nativeOf(path);
    // Unlike its neighbours this reports a path it cannot use as serial 0 with kResultOk.
    if (out) *out = item ? static_cast<int32>(native().getVolumeSerial(item)) : 0;
    return kResultOk;
}

tresult FFileSystemInterface::selectFolder(const char16* title, IPath* start, IPath** out) {
    if (!out) return kInvalidArgument;
    *out = FPathInterface::adopt(FShellActions::selectFolder(title, nativeOf(start)));
    return result(*out != nullptr);
}

tresult FFileSystemInterface::getFileTime(IPath* path, int32 which, FUnknown* dateTime) {
    FNPath* item = nativeOf(path);
    CmObject* object = dateTime ? castToCmObject(dateTime) : nullptr;
    // The object is cast to CmTime further down, so its class is checked here, before anything is
    // read from disk.
    if (!item || (which != 0 && which != 1) || !object || !object->isTypeOf("CmTime"))
        return kInvalidArgument;
    int64 modified = 0, created = 0;
    if (!native().getFileTimes(item, modified, created)) return kResultFalse;
    // Moves the count from the 1970 epoch to the one CmTime uses. The sum is clamped at both ends
    // before the cast to uint32, where a value of -1 would otherwise turn into 4294967295.
    int64 seconds = (which == 0 ? created : modified) + CmTime::kUnixEpoch;
    if (seconds < 0) seconds = 0;
    if (seconds > CmTime::kLastSecond) seconds = CmTime::kLastSecond;
    static_cast<CmTime*>(object)->setSeconds(static_cast<uint32>(seconds));
    return kResultOk;
}

tresult FFileSystemInterface::selectFiles(const char16* title, FileTypeRecord* types, int32 typeCount,
                                          int32 initialType, IPath* start, int32 flags, FUnknown** out) {
    // No types at all is allowed: types may be null as long as typeCount is 0.
    if (!out || (!types && typeCount > 0) || typeCount < 0) return kInvalidArgument;
    *out = nullptr;
    CmLinkedList typeList;
    // The list owns the descriptors created below and frees them when the method returns, so they
    // must not be used after the selection.
    typeList.setOwnership(CmContainer::kOwning);
    for (int32 i = 0; i < typeCount && i < kMaxTypeRecords; ++i) {
        auto* type = new FFileType;
        fileTypeFromRecord(*type, types[i]);
        typeList.add(type);
    }
    FNPath* startPath = nativeOf(start);
    int16 initial = static_cast<int16>(initialType);

    FUnknown* made = createObjectList();
    CmObject* madeObject = made ? castToCmObject(made) : nullptr;
    CmContainer* list =
        madeObject && madeObject->isTypeOf("CmContainer") ? static_cast<CmContainer*>(madeObject) : nullptr;
    // Whatever createObjectList gave is used only if it is a container. Otherwise it is released
    // and an owning linked list takes its place, so that releasing the list also frees the chosen
    // paths.
    if (!list) {
        if (made) made->release();
        list = new CmLinkedList;
        list->setOwnership(CmContainer::kOwning);
    }

    int32 count = 0;
    // Saving wins over single selection: flags of 6, with both bits set, open the save selector.
    // With neither bit set several files can be chosen.
    if (flags & kSelectSave) {
        if (FNPath* chosen = FShellActions::selectFileToSave(title, &typeList, initial, startPath)) {
            list->add(chosen);
            count = 1;
        }
    } else if (flags & kSelectOne) {
        if (FNPath* chosen = FShellActions::selectFileToOpen(title, &typeList, initial, startPath)) {
            list->add(chosen);
            count = 1;
        }
    } else {
        count = FShellActions::selectFiles(title, *list, &typeList, initial, startPath);
    }
    // Nothing chosen: the list is released here because the caller receives null, set at the
    // start, and has nothing to release.
    if (count <= 0) {
        list->release();
        return kResultFalse;
    }
    *out = static_cast<FObject*>(list);
    return kResultOk;
}

tresult FFileSystemInterface::getAttributes(IPath* path, int32* out) {
    FNPath* item = nativeOf(path);
    if (!item) return kInvalidArgument;
    if (!native().fileExists(item)) return kResultFalse;
    // A hidden file that cannot be written gives 1 | 2 = 3, an ordinary one 0.
    int32 attributes = 0;
    if (native().isHidden(item)) attributes |= 1;
    if (!native().isWritable(item)) attributes |= 2;
    if (out) *out = attributes;
    return kResultOk;
}

tresult FFileSystemInterface::getMimeType(IPath* path, FUnknown** out) {
    FNPath* item = nativeOf(path);
    if (!item) return kInvalidArgument;
    // The type comes from the path object; a null out is caught in stringObject, and a type
    // without a MIME type gives kResultFalse.
    return stringObject(item->getFileType().getMimeType(), out);
}

tresult FFileSystemInterface::getUniformTypeId(IPath* path, FUnknown** out) {
    FNPath* item = nativeOf(path);
    if (!item) return kInvalidArgument;
    return stringObject(item->getFileType().getUniformTypeId(), out);
}
