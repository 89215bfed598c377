// The pool's operations on media files as a whole: deleting media with their files, taking out
// or trashing the media no event plays, deleting the files made since the last save, renaming a
// medium's file, resetting history numbers, and copying the files outside the working directory
// into it for an archive.
//
// Files are only deleted, trashed or replaced without a question inside the working directory
// (both paths resolved through links): the project file names the files, so a forged or moved
// project must not be able to make the pool delete files elsewhere unasked.
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/iaudioservices.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolbuttons.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreecommand.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Holds back the delivery of posted messages while it lives and puts the previous state back.
class CleanupMessageHold {
public:
    CleanupMessageHold() : messenger(FMessenger::instance()) {
        if (messenger) previous = messenger->setSuspended(true);
    }
    ~CleanupMessageHold() {
        if (messenger) messenger->setSuspended(previous);
    }
    CleanupMessageHold(const CleanupMessageHold&) = delete;
    CleanupMessageHold& operator=(const CleanupMessageHold&) = delete;

private:
    FMessenger* messenger;
    bool previous = false;
};

// A progress window of the pool's windows, opened for its lifetime (none without windows or
// without a title).
class CleanupProgress {
public:
    CleanupProgress(const char16* title, const char16* text, bool withCancel, int32 range) {
        IPoolWindows* windows = title ? IPoolWindows::instance() : nullptr;
        if (windows) link = windows->createProgress(title, text, withCancel);
        if (!link) return;
        link->begin();
        link->setRange(0, range);
        link->setValue(0);
    }
    ~CleanupProgress() {
        if (!link) return;
        link->end();
        link->release();
    }
    CleanupProgress(const CleanupProgress&) = delete;
    CleanupProgress& operator=(const CleanupProgress&) = delete;

    void advance() {
        if (link) link->setValue(link->getValue() + 1);
    }
    bool isCancelled() const { return link && link->isCancelled(); }

private:
    UProgressNotifier* link = nullptr;
};

// The files of a medium (an audio clip's files each), without repeats. No references.
std::vector<FNPath*> cleanupFilesOf(const PMediaDescriptor& medium) {
    std::vector<FNPath*> files;
    for (int32 i = 0, n = medium.getPathCount(); i < n; i++) {
        FNPath* file = medium.getPath(i);
        if (!file) continue;
        if (std::none_of(files.begin(), files.end(), [file](FNPath* have) { return have->isEqual(file); }))
            files.push_back(file);
    }
    return files;
}

// The files of the media of a pool by file name, from one walk: which media name a file. Two
// paths are the same file only with the same name, so a medium's files are compared with the
// files of that name alone instead of with every file of the pool.
class CleanupFileUsers {
public:
    explicit CleanupFileUsers(const std::vector<PMediaDescriptor*>& media) {
        for (PMediaDescriptor* medium : media)
            for (FNPath* file : cleanupFilesOf(*medium))
                byName[std::u16string(file->getName().text16())].push_back({medium, file});
    }
    // The files of medium that no medium of the pool outside doomed names (any of its files):
    // only these may be deleted with it. Judging the first file alone would delete the second
    // file of a clip another medium still plays, and a new copy that shares its source's file
    // would take it along. The files of doomed media are not looked at: they may be gone.
    std::vector<FNPath*> keptByNone(const PMediaDescriptor& medium,
                                    const std::unordered_set<const PMediaDescriptor*>& doomed) const {
        std::vector<FNPath*> own = cleanupFilesOf(medium);
        own.erase(std::remove_if(own.begin(), own.end(),
                                 [&](FNPath* file) {
                                     auto users = byName.find(std::u16string(file->getName().text16()));
                                     if (users == byName.end()) return false;
                                     return std::any_of(users->second.begin(), users->second.end(),
                                                        [&](const User& user) {
                                                            return doomed.count(user.medium) == 0 &&
                                                                   file->isEqual(user.file);
                                                        });
                                 }),
                  own.end());
        return own;
    }

private:
    struct User {
        const PMediaDescriptor* medium;
        FNPath* file;
    };
    std::unordered_map<std::u16string, std::vector<User>> byName;
};

bool cleanupAnyFileExists(const std::vector<FNPath*>& files) {
    FNFileSystem* system = FNFileSystem::instance();
    for (FNPath* file : files)
        if (system->fileExists(file)) return true;
    return false;
}

bool cleanupAnyFileExists(const PMediaDescriptor& medium) {
    FNFileSystem* system = FNFileSystem::instance();
    for (FNPath* file : cleanupFilesOf(medium))
        if (system->fileExists(file)) return true;
    return false;
}

// Deletes the existing files of medium (to the trash with the live flag); the names of those
// that stayed go to failed. True when none stayed.
bool cleanupDeleteFiles(const std::vector<FNPath*>& files, int32& deleted, std::vector<String>& failed) {
    FNFileSystem* system = FNFileSystem::instance();
    bool ok = true;
    for (FNPath* file : files) {
        if (!system->fileExists(file)) continue;
        if (PPool::getLiveFlag() ? system->moveToRecycleBin(file) : system->deleteFile(file)) {
            ++deleted;
        } else {
            ok = false;
            failed.push_back(file->getName());
        }
    }
    return ok;
}

// The one question for the files outside the working directory that an operation would delete:
// true when the user chose "Delete".
bool cleanupAskForOutsideFiles(const std::vector<PMediaDescriptor*>& outside) {
    if (outside.empty()) return true;
    String text(PPool::kDeleteOutsideQuestion);
    for (PMediaDescriptor* medium : outside)
        for (FNPath* file : cleanupFilesOf(*medium)) {
            String full;
            file->getFullPath(full);
            text.append(u"\n");
            text.append(full.text16());
        }
    return askUser(text.text16(), AlertKinds::kWarning, PoolButtons::kDelete, PoolButtons::kSkip) == 1;
}

// Points medium's file at index to path; false when the medium refuses.
bool cleanupSetFile(PMediaDescriptor& medium, const FNPath& path, int32 index) {
    if (medium.isTypeOf("PAudioClip")) return static_cast<PAudioClip&>(medium).setFilePath(path, index);
    return medium.setPath(&path, index);
}

// A plain file name: not empty, no separator, not "." or "..".
bool cleanupIsPlainName(const String& name) {
    if (name.isEmpty()) return false;
    const std::u16string text(name.text16());
    if (text == u"." || text == u"..") return false;
    return text.find_first_of(u"/\\") == std::u16string::npos;
}

// The pools of the open projects, this one first.
std::vector<PPool*> cleanupOpenPools(PPool* self) {
    std::vector<PPool*> pools{self};
    MProject* projects = MProject::instance();
    if (!projects) return pools;
    CmArray found(CmContainer::kNotOwning);
    projects->collectPools(found);
    for (int32 i = 0, n = found.count(); i < n; i++) {
        CmObject* object = found.at(i);
        if (object && object != self && object->isTypeOf("PPool"))
            pools.push_back(static_cast<PPool*>(object));
    }
    return pools;
}

} // namespace

// Deleting media

bool PPool::deleteMedia(CmObject* processor, const std::vector<PMediaDescriptor*>& list, int32 bits,
                        RemoveReport* report) {
    (void)processor;
    if (bits & ~(kDeleteFilesBit | kReportFailuresBit | kCancellableBit)) return false;
    std::vector<PMediaDescriptor*> listed;
    for (PMediaDescriptor* medium : list)
        if (medium && containsMedia(medium) &&
            std::find(listed.begin(), listed.end(), medium) == listed.end())
            listed.push_back(medium);
    if (listed.empty()) return true;
    for (PMediaDescriptor* medium : listed) medium->addRef();
    auto releaseListed = [&listed] {
        for (PMediaDescriptor* medium : listed) medium->release();
    };

    if (!(bits & kDeleteFilesBit)) {
        for (PMediaDescriptor* medium : listed) takeOut(medium);
        setModified();
        releaseListed();
        return true;
    }

    // Which files go: never a file another medium of the pool shares (all media are looked at
    // before any leaves), and outside the working directory only after the question. A medium an
    // event still plays stays with its file: the project needs it.
    std::vector<MediaUse> uses;
    collectMediaUse(uses);
    std::unordered_set<const PMediaDescriptor*> playedMedia;
    for (const MediaUse& use : uses)
        if (use.eventCount > 0) playedMedia.insert(use.medium);
    std::vector<PMediaDescriptor*> poolMedia;
    collectMedia(poolMedia);
    const CleanupFileUsers fileUsers(poolMedia);
    struct Plan {
        PMediaDescriptor* medium;
        bool played;
        bool deleteFile;
        bool outside;
        std::vector<FNPath*> files;
    };
    std::vector<Plan> plans;
    std::vector<PMediaDescriptor*> outside;
    for (PMediaDescriptor* medium : listed) {
        const bool played = playedMedia.count(medium) > 0;
        std::vector<FNPath*> files = fileUsers.keptByNone(*medium, {medium});
        const bool deleteFile = !played && cleanupAnyFileExists(files);
        const bool isOutside = deleteFile && !isInsidePoolFolder(*medium);
        plans.push_back({medium, played, deleteFile, isOutside, std::move(files)});
        if (isOutside) outside.push_back(medium);
    }
    const bool deleteOutside = cleanupAskForOutsideFiles(outside);

    IAudioServices* services = IAudioServices::instance();
    const bool suspended = services && !services->isDiskStreamingSuspended();
    if (suspended) services->suspendDiskStreaming(false);
    bool stayed = false;
    std::vector<String> failed;
    int32 deleted = 0;
    std::vector<PMediaDescriptor*> removed;
    {
        CleanupMessageHold hold;
        const bool showProgress = int32(plans.size()) >= kDeleteProgressCount;
        CleanupProgress progress(showProgress ? kDeletingFilesTitle : nullptr, kDeletingFilesTitle,
                                 (bits & kCancellableBit) != 0, int32(plans.size()));
        for (const Plan& plan : plans) {
            if (showProgress && progress.isCancelled()) {
                stayed = true;
                break;
            }
            if (plan.played || (plan.outside && !deleteOutside)) {
                stayed = true;
            } else if (plan.deleteFile && !cleanupDeleteFiles(plan.files, deleted, failed)) {
                stayed = true;
            } else {
                if (plan.deleteFile) plan.medium->setStateFlag(PMediaDescriptor::kOnlineChecked, false);
                removed.push_back(plan.medium);
            }
            if (showProgress) progress.advance();
        }
    }
    for (PMediaDescriptor* medium : removed) takeOut(medium);
    setModified();
    if (suspended) services->resumeDiskStreaming();
    if (report) {
        report->filesTrashed += deleted;
        report->failedNames.insert(report->failedNames.end(), failed.begin(), failed.end());
    }
    if ((bits & kReportFailuresBit) && !failed.empty())
        askUser(kDeleteFailedMessage, AlertKinds::kWarning, PoolButtons::kOK);
    releaseListed();
    return !stayed;
}

// Unused media

bool PPool::removeUnusedMedia(CmObject* processor, bool toTrash, bool includeTrashed) {
    std::vector<MediaUse> uses;
    collectMediaUse(uses);
    std::vector<PMediaDescriptor*> unused;
    for (const MediaUse& use : uses) {
        if (use.eventCount != 0) continue;
        if ((!includeTrashed || toTrash) && isMediumInTrash(use.medium)) continue;
        unused.push_back(use.medium);
    }
    if (unused.empty()) return false;
    if (processor && toTrash && processor->isTypeOf("GActionProcessorBase", true)) {
        if (!mediaTree || !trashFolder) return false;
        auto* action = new GAction();
        for (PMediaDescriptor* medium : unused)
            if (GTreeEntry* entry = findMediumEntry(medium)) {
                auto* command = new GTreeMoveCommand(mediaTree, entry, trashFolder);
                action->addTarget(command->getInterface(), false);
            }
        const bool moved =
            action->countTargets() > 0 &&
            static_cast<GActionProcessorBase*>(processor)->perform(action, kTrashUnusedMediaTitle);
        action->release();
        return moved;
    }
    bool changed = false;
    if (toTrash) {
        for (PMediaDescriptor* medium : unused)
            if (moveMediumToTrash(medium)) changed = true;
    } else {
        // Each medium's entry from one walk, for the media with one entry (the one a lookup
        // would find). Taking out an entry without sub-entries frees no other entry; one with
        // sub-entries goes through takeOut, which lets the media below it go too, and the
        // remaining media are looked up again.
        std::unordered_map<const PMediaDescriptor*, GTreeEntry*> entryOf;
        std::unordered_set<const PMediaDescriptor*> twice;
        if (mediaTree) {
            GTreeIterator walk(mediaTree, GTreeIterator::kObjectsRecursive);
            while (!walk.done()) {
                GTreeEntry* entry = walk.next();
                CmObject* object = entry->getObject();
                if (!object || !object->isTypeOf("PMediaDescriptor")) continue;
                auto* medium = static_cast<const PMediaDescriptor*>(object);
                if (!entryOf.emplace(medium, entry).second) twice.insert(medium);
            }
        }
        bool entriesValid = true;
        for (PMediaDescriptor* medium : unused) {
            auto found = entriesValid && !twice.count(medium) ? entryOf.find(medium) : entryOf.end();
            if (found != entryOf.end() && found->second->subEntryCount() > 0) {
                entriesValid = false;
                found = entryOf.end();
            }
            if (found == entryOf.end()) {
                if (takeOut(medium)) changed = true;
                continue;
            }
            GTreeEntry* entry = found->second;
            medium->addRef();
            const bool removed = mediaTree->removeEntry(entry);
            if (removed) listed.erase(medium);
            if (removed && medium->getPool() == this) medium->setPool(nullptr);
            medium->release();
            if (removed) {
                mediaTree->notifyChanged(GTree::kChanged);
                changed = true;
            }
        }
    }
    if (changed) setModified();
    return changed;
}

// The files made since the last save

bool PPool::deleteNewFiles(bool ask) {
    std::vector<PPool*> others = cleanupOpenPools(this);
    others.erase(others.begin());
    std::vector<PMediaDescriptor*> recorded, created;
    std::vector<PMediaDescriptor*> poolMedia;
    collectMedia(poolMedia);
    for (PMediaDescriptor* medium : poolMedia) {
        const int32 flags = medium ? medium->getStateFlags() : 0;
        if (!(flags & (PMediaDescriptor::kRecorded | PMediaDescriptor::kNewFile))) continue;
        if (flags & PMediaDescriptor::kArchived) continue;
        const std::vector<FNPath*> files = cleanupFilesOf(*medium);
        const bool shared = std::any_of(others.begin(), others.end(), [&files](PPool* other) {
            return std::any_of(files.begin(), files.end(),
                               [other](FNPath* file) { return other->usesPath(file); });
        });
        if (shared) continue;
        ((flags & PMediaDescriptor::kRecorded) ? recorded : created).push_back(medium);
    }
    std::vector<PMediaDescriptor*> doomed;
    for (auto [group, question] :
         {std::pair{&recorded, kDeleteRecordedQuestion}, std::pair{&created, kDeleteCreatedQuestion}}) {
        if (group->empty()) continue;
        if (ask && askUser(question, AlertKinds::kQuestion, PoolButtons::kDelete, PoolButtons::kNo) != 1)
            continue;
        doomed.insert(doomed.end(), group->begin(), group->end());
    }
    if (doomed.empty()) return true;
    std::vector<PMediaDescriptor*> outside;
    for (PMediaDescriptor* medium : doomed)
        if (cleanupAnyFileExists(*medium) && !isInsidePoolFolder(*medium)) outside.push_back(medium);
    const bool deleteOutside = cleanupAskForOutsideFiles(outside);

    bool ok = true;
    CleanupMessageHold hold;
    const bool showProgress = int32(doomed.size()) >= kDeleteProgressCount;
    CleanupProgress progress(showProgress ? kDeletingFilesTitle : nullptr, kDeletingFilesTitle, false,
                             int32(doomed.size()));
    suspendAudioEngine(true);
    int32 deleted = 0;
    std::vector<String> failed;
    // The media as they stand after the questions.
    poolMedia.clear();
    collectMedia(poolMedia);
    const CleanupFileUsers fileUsers(poolMedia);
    const std::unordered_set<const PMediaDescriptor*> doomedSet(doomed.begin(), doomed.end());
    for (PMediaDescriptor* medium : doomed) {
        if (!deleteOutside && std::find(outside.begin(), outside.end(), medium) != outside.end())
            ok = false;
        else if (!cleanupDeleteFiles(fileUsers.keptByNone(*medium, doomedSet), deleted, failed))
            ok = false;
        else
            medium->setStateFlag(PMediaDescriptor::kOnlineChecked, false);
        if (showProgress) progress.advance();
    }
    resumeAudioEngine();
    return ok;
}

// Renaming a medium's file

bool PPool::renameMediumFile(PMediaDescriptor* medium, const char16* newName, bool showMessages) {
    if (!medium || isMediumInTrash(medium)) return false;
    // A take being recorded keeps its name until the recording ends.
    if (const TGTransport* transport = TGTransport::getTransport(); transport && transport->isRecording())
        return false;
    FNPath* file = medium->getPath(0);
    // A stored path that is not absolute names no file of the project (it would resolve against
    // the program's current folder).
    if (!file || !file->isAbsolute()) return false;
    FNFileSystem* system = FNFileSystem::instance();
    if (!system->fileExists(file)) {
        if (!showMessages || askUser(kRenameMissingQuestion, AlertKinds::kWarning, PoolButtons::kFind,
                                     PoolButtons::kCancel) != 1)
            return false;
        return resolveMissingFiles(true, false);
    }
    String name(newName ? newName : u"");
    if (!cleanupIsPlainName(name)) return false;
    String extension;
    if (file->getExtension(extension) && !extension.isEmpty()) {
        name.append(u".");
        name.append(extension.text16());
    }
    const FNPath oldPath(*file);
    FNPath newPath(oldPath);
    newPath.setName(name.text16());
    if (newPath.isEqual(&oldPath)) return true;
    if (system->fileExists(&newPath)) {
        if (showMessages) {
            std::u16string text(kRenameExistsMessage);
            text.replace(text.find(u"%s"), 2, name.text16());
            askUser(text.c_str(), AlertKinds::kWarning, PoolButtons::kCancel);
        }
        return false;
    }
    // Every medium of the open projects that names the old file, the given one first.
    std::vector<std::pair<PMediaDescriptor*, int32>> users{{medium, 0}};
    for (PPool* pool : cleanupOpenPools(this)) {
        // One walk of each pool's tree, not one per medium.
        std::vector<PMediaDescriptor*> media;
        pool->collectMedia(media);
        for (PMediaDescriptor* other : media) {
            if (!other || other == medium) continue;
            for (int32 k = 0, files = other->getPathCount(); k < files; k++)
                if (FNPath* path = other->getPath(k); path && path->isEqual(&oldPath))
                    users.push_back({other, k});
        }
    }
    DiskStreamingSuspension suspension(false);
    FNPath renamed(oldPath);
    if (!system->rename(&renamed, name.text16())) {
        if (showMessages) askUser(kRenameFailedMessage, AlertKinds::kWarning, PoolButtons::kOK);
        return false;
    }
    for (auto [user, index] : users) cleanupSetFile(*user, newPath, index);
    setModified();
    return true;
}

void PPool::resetHistoryNumbers() {
    std::vector<PMediaDescriptor*> reset;
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    for (PMediaDescriptor* medium : media)
        if (medium && medium->getHistoryNumber() > 0) {
            medium->setHistoryNumber(0);
            reset.push_back(medium);
        }
    for (PMediaDescriptor* medium : reset) makeHistoryNumberUnique(medium);
}

bool PPool::rebaseMediaPaths(const FNPath& folder, const char16* newName) {
    const String name(newName ? newName : u"");
    if (!cleanupIsPlainName(name)) return false;
    auto nativeFolder = [](const FNPath& path, std::string& out) {
        if (!FNFileSystem::toNativePath(&path, out)) return false;
        while (out.size() > 1 && out.back() == '/') out.pop_back();
        return !out.empty();
    };
    std::string from, to;
    FNPath renamed(folder);
    renamed.setName(name.text16());
    if (!nativeFolder(folder, from) || !nativeFolder(renamed, to)) return false;
    bool changed = false;
    // Moving paths leaves the tree as it is: one walk gives every medium.
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    for (PMediaDescriptor* medium : media) {
        for (int32 k = 0, files = medium ? medium->getPathCount() : 0; k < files; k++) {
            std::string native;
            if (!FNFileSystem::toNativePath(medium->getPath(k), native)) continue;
            if (native.size() <= from.size() || native.compare(0, from.size(), from) != 0 ||
                native[from.size()] != '/')
                continue;
            const std::string moved = to + native.substr(from.size());
            const FNPath path(FNFileSystem::fromNativePath(moved.c_str()).text16(), FPath::kFile);
            if (cleanupSetFile(*medium, path, k)) changed = true;
        }
    }
    if (changed) setModified();
    return true;
}

void PPool::suspendAudioEngine(bool stopPlayback) {
    if (IAudioServices* services = IAudioServices::instance()) services->suspendDiskStreaming(stopPlayback);
}

void PPool::resumeAudioEngine() {
    if (IAudioServices* services = IAudioServices::instance()) services->resumeDiskStreaming();
}

// Preparing an archive

bool PPool::prepareArchive() {
    FNPath* working = getWorkingDirectory();
    if (!working) return false;
    FNFileSystem* system = FNFileSystem::instance();
    const FNPath audioFolder(kAudioFolderName, *working, FPath::kFolder);
    auto tell = [](const char16* text) { askUser(text, AlertKinds::kInformation, PoolButtons::kOK); };
    if (countMedia() == 0) {
        tell(kArchiveReadyMessage);
        return true;
    }
    if (collectMissingFiles(nullptr)) {
        if (askUser(kArchiveMissingFilesQuestion, AlertKinds::kWarning, PoolButtons::kFind,
                    PoolButtons::kCancel) != 1)
            return false;
        return resolveMissingFiles(true, false);
    }
    std::vector<PMediaDescriptor*> work;
    bool asked = false;
    int32 videoAnswer = 0;
    int32 cannotCopy = 0;
    for (int32 i = 0, n = countMedia(); i < n; i++) {
        PMediaDescriptor* medium = getMediumAt(i);
        if (!medium || isMediumInTrash(medium) || cleanupFilesOf(*medium).empty()) continue;
        // Every file of the medium must be a plain native file (a clip may have one per channel).
        bool native = true;
        for (int32 k = 0, files = medium->getPathCount(); k < files && native; k++) {
            std::string text;
            native = FNFileSystem::toNativePath(medium->getPath(k), text);
        }
        if (!native) {
            ++cannotCopy;
            continue;
        }
        if (isInsidePoolFolder(*medium)) continue;
        if (medium->isTypeOf("PVideoClip")) {
            if (videoAnswer == 0) {
                asked = true;
                videoAnswer =
                    askUser(kArchiveVideoQuestion, AlertKinds::kQuestion, u"Copy", PoolButtons::kNo) == 1 ? 1
                                                                                                          : 2;
            }
            if (videoAnswer != 1) continue;
        }
        work.push_back(medium);
    }
    if (cannotCopy > 0 && askUser(kArchiveEmbeddedQuestion, AlertKinds::kQuestion, PoolButtons::kCancel,
                                  PoolButtons::kProceed) != 2)
        return false;
    if (work.empty()) {
        tell(kArchiveReadyMessage);
        return true;
    }
    if (!checkDiskSpace(work, 0.0, 0, false)) {
        tell(kArchiveDiskSpaceMessage);
        return false;
    }
    if (!asked && askUser(kArchiveCopyQuestion, AlertKinds::kQuestion, PoolButtons::kProceed,
                          PoolButtons::kCancel) != 1)
        return false;

    PStepProgress* progress = nullptr;
    if (IPoolWindows* windows = IPoolWindows::instance())
        progress = windows->createStepProgress(kArchiveTitle, true);
    if (progress) {
        progress->begin();
        progress->setStepPosition(0);
        progress->setStepText(ConstString(kArchiveAssemblingText));
        progress->setStepCount(int32(work.size()));
    }
    suspendAudioEngine(true);
    const bool intoAudio = system->folderExists(const_cast<FNPath*>(&audioFolder));
    bool failed = false;
    bool cancelled = false;
    bool changed = false;
    int32 step = 0;
    for (PMediaDescriptor* medium : work) {
        if (progress && progress->isCancelled()) {
            cancelled = true;
            break;
        }
        const bool clip = medium->isTypeOf("PAudioClip");
        bool copiedAll = true;
        for (int32 k = 0, files = medium->getPathCount(); k < files && !cancelled; k++) {
            FNPath* file = medium->getPath(k);
            if (!file) continue;
            FNPath source(*file);
            FNPath target(source.getName().text16(), clip && intoAudio ? audioFolder : *working,
                          FPath::kFile);
            target.makeUniqueName();
            int32 error = 0;
            FPath* copy = system->copy(&source, &target, progress, &error);
            if (!copy) {
                // A copy the cancel cut short leaves nothing behind.
                if (progress && progress->isCancelled())
                    cancelled = true;
                else
                    copiedAll = false;
                continue;
            }
            const FNPath made(copy->isTypeOf("FNPath") ? *static_cast<FNPath*>(copy) : target);
            if (copy != &target) copy->release();
            if (cleanupSetFile(*medium, made, k)) {
                medium->setStateFlag(PMediaDescriptor::kNewFile, true);
                changed = true;
            } else {
                system->deleteFile(const_cast<FNPath*>(&made));
                copiedAll = false;
            }
        }
        if (cancelled) break;
        if (!copiedAll) failed = true;
        if (progress) progress->setStepPosition(++step);
    }
    resumeAudioEngine();
    if (progress) {
        progress->end();
        progress->release();
    }
    if (!cancelled) tell(failed ? kArchiveCopyFailedMessage : kArchiveReadyMessage);
    if (changed) {
        if (mediaTree) mediaTree->notifyChanged(GTree::kChanged);
        setModified();
    }
    return !cancelled && !failed;
}
