// The binary object files: one object per file in the user's settings folder, holding exactly
// what the object's save writes. Saving writes beside the file and renames over it, so a failed
// save keeps the old file.
#include "sequencer/foundation/archives/fobjectfile.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/files/fbesidepath.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"

namespace {

// The type is built on the first call and shared from then on, so the returned reference stays
// valid for later callers.
const FFileType& binaryObjectFileType() {
    static const FFileType type(u"Tolvane BIN File", u"DATA", u"bin", u"bin");
    return type;
}

// Saving, loading, renaming and the other functions all build their paths here, so one name leads
// to the same file name everywhere. The file type is set first because the extension appended
// after it comes from that type.
FNPath objectFilePath(const char16* name, int32 folder) {
    FNPath path(name, folder, FPath::kFile, nullptr, true);
    path.setFileType(binaryObjectFileType());
    path.appendFileTypeExtension(false);
    return path;
}

} // namespace

bool saveObjectFile(const char16* name, CmObject* object) {
    if (!name || !object) return false;
    FNPath path = objectFilePath(name, FNPath::kUserDataFolder);
    FNPath beside = besidePath(path);
    FNFileSystem* files = FNFileSystem::instance();
    FStream* stream = files->createStream(&beside, 0x02, nullptr);
    if (!stream) return false;
    bool saved = false;
    {
        CmBinaryArchive archive(stream, true);
        // A save that reports success still counts as failed when the stream has an error, since a
        // short file must not replace the old one.
        saved = object->save(archive) && archive.checkStream() == 0;
    }
    // The archive's scope has ended by now, and the stream is closed before the finished file is
    // renamed or deleted.
    files->closeStream(stream);
    if (saved && files->replaceFile(&beside, &path)) return true;
    // Reached when the save failed and also when only the rename failed; either way no
    // half-finished file stays beside the target.
    files->deleteFile(&beside);
    return false;
}

bool loadObjectFile(const char16* name, CmObject* object) {
    if (!name || !object) return false;
    FNFileSystem* files = FNFileSystem::instance();
    FNPath path = objectFilePath(name, FNPath::kUserDataFolder);
    FStream* stream = files->openStream(&path, 0x01, nullptr);
    if (!stream) {
        // The settings folder is tried first, so a saved object hides one of the same name in the
        // program's folder until deleteObjectFile removes it.
        FNPath fallback = objectFilePath(name, FNPath::kProgramFolder);
        stream = files->openStream(&fallback, 0x01, nullptr);
    }
    if (!stream) return false;
    bool loaded = false;
    {
        CmBinaryArchive archive(stream, false);
        loaded = object->load(archive);
    }
    files->closeStream(stream);
    return loaded;
}

bool deleteObjectFile(const char16* name) {
    if (!name) return false;
    FNPath path = objectFilePath(name, FNPath::kUserDataFolder);
    return FNFileSystem::instance()->deleteFile(&path);
}

bool renameObjectFile(const char16* name, const char16* newName) {
    if (!name || !newName) return false;
    FNPath path = objectFilePath(name, FNPath::kUserDataFolder);
    FNPath target = objectFilePath(newName, FNPath::kUserDataFolder);
    // Only the name part goes to rename, so the file stays in its folder. It is taken from a full
    // path so that the extension is treated as in the old name.
    return FNFileSystem::instance()->rename(&path, target.getName().text16());
}

bool objectFileExists(const char16* name) {
    if (!name) return false;
    // Looks in the settings folder only: the answer can be false for a name that loadObjectFile
    // still finds in the program's folder.
    FNPath path = objectFilePath(name, FNPath::kUserDataFolder);
    return FNFileSystem::instance()->fileExists(&path);
}
