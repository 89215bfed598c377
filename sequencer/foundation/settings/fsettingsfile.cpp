#include "sequencer/foundation/settings/fsettingsfile.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffiletexts.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <atomic>
#include <new>

namespace {

FTranslatedString& kReplaceButton = FStandardTexts::kReplace;
FTranslatedString& kCancelButton = FStandardTexts::kCancel;

const FFileType& settingsFileType() {
    static const FFileType type(u"Tolvane XML File", u"TEXT", u"xml", u"xml");
    return type;
}

const FFileType& settingsBackupType() {
    static const FFileType type(u"Tolvane XML File (Backup)", u"TEXT", u"xml.backup", u"xml.backup");
    return type;
}

std::atomic<SettingsWriteHook> writeHook{nullptr};

// Largest piece handed to one write, so that a test hook sees several.
constexpr int64 kWritePiece = 64 * 1024;

enum SettingsVariant { kSettings, kPrevious, kPending, kBackupCopy };

// The file of a settings name: in standard folder 1 (the program's folder when there is no user
// settings folder) or, with programFolder, in standard folder 3. Null for an empty name.
FNPath* settingsPath(const char16* name, SettingsVariant variant, bool programFolder = false) {
    if (!name || !name[0]) return nullptr;
    String fileName(name);
    const FFileType* type = &settingsFileType();
    switch (variant) {
    case kSettings:
        fileName.append(u".xml");
        break;
    case kPrevious:
        fileName.append(u"_old.xml");
        break;
    case kPending:
        fileName.append(u"_new.xml");
        break;
    case kBackupCopy:
        fileName.append(u".xml.backup");
        type = &settingsBackupType();
        break;
    }
    auto* path = new (std::nothrow)
        FNPath(fileName.text16(), programFolder ? FNPath::kProgramFolder : FNPath::kUserDataFolder,
               FPath::kFile, nullptr, !programFolder);
    if (!path) return nullptr;
    if (path->getFolder().isEmpty() && !programFolder)
        path->setStandardFolder(FNPath::kProgramFolder, nullptr, false);
    if (path->getFolder().isEmpty()) {
        path->release();
        return nullptr;
    }
    path->setFileType(*type);
    return path;
}

bool exists(FNPath* path) {
    return path && FNFileSystem::instance()->fileExists(path);
}

void remove(FNPath* path) {
    if (exists(path)) FNFileSystem::instance()->deleteFile(path);
}

// Writes all bytes; false when the stream (or the test hook) refuses any.
bool writeAll(FStream* stream, const char8* data, int64 size) {
    for (int64 done = 0; done < size;) {
        int64 piece = size - done < kWritePiece ? size - done : kWritePiece;
        SettingsWriteHook hook = writeHook.load();
        if (hook && !hook(data + done, int32(piece))) return false;
        int64 written = stream->writeRaw(data + done, piece);
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

// The document for the tree, in memory; nothing on disk changes when this fails.
bool formatTree(const char8* rootName, FAttributes* tree, FMemoryStream& text) {
    FXmlRootArchive archive(&text, 1);
    return archive.writeTree(rootName, tree) && text.isOk();
}

bool saveText(const char16* name, FMemoryStream& text, bool ask) {
    FNPath* pending = nullptr;
    FStream* stream = openSettingsFileForWriting(name, ask, pending);
    if (!stream) return false;
    bool written = writeAll(stream, static_cast<const char8*>(text.getData()), text.getSize());
    return finishSettingsFileWrite(written, name, pending, stream);
}

// What a document that did not read whole left in the tree goes again.
void dropEntriesAfter(FAttributes& tree, int32 count) {
    CmArray* entries = tree.getEntries();
    while (entries && entries->count() > count) entries->removeAtIndex(entries->count() - 1);
}

// The files a settings name is read from, best first: the settings file, then the backup a save
// left when it stopped between its two renames, then the copy shipped in the program folder.
struct ReadCandidates {
    explicit ReadCandidates(const char16* name)
        : paths{settingsPath(name, kSettings), settingsPath(name, kPrevious),
                settingsPath(name, kSettings, true)} {}
    ReadCandidates(const ReadCandidates&) = delete;
    ReadCandidates& operator=(const ReadCandidates&) = delete;
    ~ReadCandidates() {
        for (FNPath* path : paths)
            if (path) path->release();
    }

    FNPath* paths[3];
};

// Reads the first candidate that holds a readable document.
bool readFirstGood(const char16* name, const char8* rootName, FAttributes& tree) {
    if (!rootName) return false;
    FNFileSystem* system = FNFileSystem::instance();
    ReadCandidates candidates(name);
    const int32 before = tree.countAttributes();
    for (FNPath* path : candidates.paths) {
        if (!path) continue;
        FStream* stream = system->openStream(path, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
        if (!stream) continue;
        FXmlRootArchive archive(stream, 0);
        bool done = archive.readTree(rootName, &tree);
        system->closeStream(stream);
        if (done) return true;
        dropEntriesAfter(tree, before);
    }
    return false;
}

} // namespace

void setSettingsWriteHook(SettingsWriteHook hook) {
    writeHook.store(hook);
}

bool saveSettingsFile(const char16* name, const char8* rootName, CmObject* object, bool ask) {
    if (!object || !rootName) return false;
    FAttributes tree;
    if (!object->storeAttributes(tree)) return false;
    return saveSettingsTree(name, rootName, &tree, ask);
}

bool saveSettingsTree(const char16* name, const char8* rootName, FAttributes* tree, bool ask) {
    if (!tree || !rootName || !name) return false;
    FMemoryStream text;
    if (!formatTree(rootName, tree, text)) return false;
    return saveText(name, text, ask);
}

bool loadSettingsFile(const char16* name, const char8* rootName, CmObject* object) {
    if (!object) return false;
    FAttributes tree;
    return readFirstGood(name, rootName, tree) && object->restoreAttributes(tree);
}

bool loadSettingsTree(const char16* name, const char8* rootName, FAttributes* tree) {
    return tree && readFirstGood(name, rootName, *tree);
}

bool deleteSettingsFile(const char16* name) {
    FNPath* path = settingsPath(name, kSettings);
    bool deleted = path && FNFileSystem::instance()->deleteFile(path);
    if (path) path->release();
    return deleted;
}

bool settingsFileExists(const char16* name) {
    FNPath* path = settingsPath(name, kSettings);
    bool found = exists(path);
    if (path) path->release();
    return found;
}

bool renameSettingsFile(const char16* name, const char16* newName) {
    if (!newName || !newName[0]) return false;
    FNPath* path = settingsPath(name, kSettings);
    String target(newName);
    target.append(u".xml");
    bool renamed = path && FNFileSystem::instance()->rename(path, target.text16());
    if (path) path->release();
    return renamed;
}

bool backupSettingsFile(const char16* name) {
    FNPath* path = settingsPath(name, kSettings);
    FNPath* backup = settingsPath(name, kBackupCopy);
    bool copied = false;
    if (exists(path) && backup) {
        remove(backup);
        FPath* made = FNFileSystem::instance()->copy(path, backup, nullptr, nullptr);
        copied = made != nullptr;
        // The file system hands back the destination itself, or a new path of its own.
        if (made && made != backup) made->release();
    }
    if (path) path->release();
    if (backup) backup->release();
    return copied;
}

bool restoreSettingsBackup(const char16* name) {
    FNPath* path = settingsPath(name, kSettings);
    FNPath* backup = settingsPath(name, kBackupCopy);
    bool restored = false;
    if (path && exists(backup)) {
        FNFileSystem* system = FNFileSystem::instance();
        bool cleared = !exists(path) || system->deleteFile(path);
        FPath* made = cleared ? system->copy(backup, path, nullptr, nullptr) : nullptr;
        restored = made != nullptr && system->deleteFile(backup);
        if (made && made != path) made->release();
    }
    if (path) path->release();
    if (backup) backup->release();
    return restored;
}

FStream* openSettingsFileForReading(const char16* name) {
    FNFileSystem* system = FNFileSystem::instance();
    ReadCandidates candidates(name);
    for (FNPath* path : candidates.paths) {
        FStream* stream =
            path ? system->openStream(path, FFileSystem::kRead | FFileSystem::kShareRead, nullptr) : nullptr;
        if (stream) return stream;
    }
    return nullptr;
}

FStream* openSettingsFileForWriting(const char16* name, bool ask, FNPath*& pending) {
    pending = nullptr;
    FNPath* path = settingsPath(name, kSettings);
    if (!path) return nullptr;
    if (ask && exists(path)) {
        String question(FTranslatedString::get(kReplaceQuestionText));
        question.append(name);
        question.append(u"?");
        int32 chosen = askUser(question.text16(), 1, FTranslatedString::get(kReplaceButton),
                               FTranslatedString::get(kCancelButton));
        if (chosen != 1) {
            path->release();
            return nullptr;
        }
    }
    path->release();
    pending = settingsPath(name, kPending);
    if (!pending) return nullptr;
    // A "_new" file is what an earlier save left when it died before its rename: never the good copy.
    remove(pending);
    FStream* stream = FNFileSystem::instance()->createStream(pending, FFileSystem::kWrite, nullptr);
    if (!stream) {
        pending->release();
        pending = nullptr;
    }
    return stream;
}

bool finishSettingsFileWrite(bool success, const char16* name, FNPath* pending, FStream* stream) {
    FNFileSystem* system = FNFileSystem::instance();
    if (stream) {
        // The data must be on the disk before the file may replace the good one.
        stream->flush();
        if (stream->isTypeOf("FFileStream") && static_cast<FFileStream*>(stream)->hasError()) success = false;
        if (!stream->isOk()) success = false;
        system->closeStream(stream);
    }
    if (!pending) return false;
    FNPath* path = success ? settingsPath(name, kSettings) : nullptr;
    FNPath* previous = success ? settingsPath(name, kPrevious) : nullptr;
    if (success && (!path || !previous)) success = false;
    if (success) {
        // The good file becomes the backup first; if the program dies before the second rename,
        // loading finds it under that name. A failed first rename leaves the good file in place,
        // which the second rename then replaces in one step.
        bool hadFile = exists(path);
        bool backedUp = hadFile && system->replaceFile(path, previous);
        if (!system->replaceFile(pending, path)) {
            success = false;
            if (backedUp) system->replaceFile(previous, path);
        }
    }
    if (!success) remove(pending);
    pending->release();
    if (path) path->release();
    if (previous) previous->release();
    return success;
}
