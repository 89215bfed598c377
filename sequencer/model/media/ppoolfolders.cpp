// The pool's working directory, record folders, path mappers, disk space check and the
// connecting step after a project was read.
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolbuttons.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/foundation/files/fpathtext.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppostedmessagehold.h"
#include "sequencer/model/media/pprojectfolder.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// The folder that holds file (a folder stands for itself); one reference.
FNPath* foldersParentOf(const FNPath& file) {
    if (file.isFolder()) return new FNPath(file);
    return new FNPath(file.getFolder().text16(), FPath::kFolder);
}

// The disk folder bound to a pool folder entry, or null.
FNPath* foldersBoundPath(const GTreeEntry* entry) {
    CmObject* object = entry ? entry->getObject() : nullptr;
    return object && object->isTypeOf("FNPath") ? static_cast<FNPath*>(object) : nullptr;
}

// path with the mapper's old prefix replaced by its new one (letters compared ignoring case); a
// mapper without a prefix, or a path that does not begin with it, leaves the path as it is. One
// reference.
FNPath* foldersTranslate(const FNPathMapper& mapper, const FNPath& path) {
    String text;
    path.getFullPath(text);
    const String& oldPrefix = mapper.getOldPrefix();
    if (!mapper.hasPrefixMapping() || text.length() < oldPrefix.length()) return new FNPath(path);
    String head(text);
    head.remove(oldPrefix.length());
    // A whole-folder mapping also leaves a sibling whose name only begins the same.
    if (FPath::comparePaths(head, oldPrefix, false) != 0 || !mapper.prefixCovers(text))
        return new FNPath(path);
    text.remove(0, oldPrefix.length());
    String mapped(mapper.getNewPrefix());
    mapped.append(text);
    return new FNPath(mapped.text16(), path.isFolder() ? FPath::kFolder : FPath::kFile);
}

// Whether two paths name one file on disk once symbolic links are followed (a project opened
// through a link to its file); false when either does not exist.
bool foldersSameFileOnDisk(const FNPath& a, const FNPath& b) {
    std::string nativeA;
    std::string nativeB;
    if (!FNFileSystem::toNativePath(&a, nativeA) || !FNFileSystem::toNativePath(&b, nativeB)) return false;
    char resolvedA[PATH_MAX];
    char resolvedB[PATH_MAX];
    if (!::realpath(nativeA.c_str(), resolvedA) || !::realpath(nativeB.c_str(), resolvedB)) return false;
    return std::strcmp(resolvedA, resolvedB) == 0;
}

// Points the file at index of medium at path.
bool foldersSetFile(PMediaDescriptor& medium, int32 index, const FNPath& path) {
    if (medium.isTypeOf("PAudioClip")) return static_cast<PAudioClip&>(medium).setFilePath(path, index);
    return medium.setPath(&path, index);
}

// The files of the media by their full text (lower case), so that relinking the files of a whole
// pool does not walk the pool once per file. Equality is still the paths' own.
class FoldersRelinkIndex {
public:
    explicit FoldersRelinkIndex(const std::vector<PMediaDescriptor*>& media) {
        for (PMediaDescriptor* medium : media)
            for (int32 i = 0, n = medium->getPathCount(); i < n; i++)
                if (FNPath* file = medium->getPath(i)) places[keyOf(*file)].push_back({medium, i});
    }

    // What PPool::relinkMedia does, over the media of the index: 0 relinked, 1 no medium
    // refers to old, 2 a file could not be set or found does not exist.
    int32 relink(GTree* tree, const FNPath& old, const FNPath& found) {
        auto at = places.find(keyOf(old));
        if (at == places.end()) return 1;
        const bool exists = FNFileSystem::instance()->exists(const_cast<FNPath*>(&found));
        bool matched = false;
        bool failed = false;
        for (const Place& place : at->second) {
            FNPath* file = place.medium->getPath(place.index);
            if (!file || !file->isEqual(&old)) continue;
            matched = true;
            if (!exists || !foldersSetFile(*place.medium, place.index, found)) {
                failed = true;
                continue;
            }
            if (tree) tree->setModified(true);
            place.medium->checkOnline();
        }
        return failed ? 2 : matched ? 0 : 1;
    }

private:
    struct Place {
        PMediaDescriptor* medium;
        int32 index;
    };
    static std::u16string keyOf(const FNPath& path) {
        String text;
        path.getFullPath(text);
        text.toLower();
        return std::u16string(text.text16());
    }
    std::unordered_map<std::u16string, std::vector<Place>> places;
};

} // namespace

PPool::PathMappers::~PathMappers() {
    for (FNPathMapper* mapper : list) mapper->release();
}

int32 PPool::countPathMappers() const {
    return int32(pathMappers.list.size());
}

FNPathMapper* PPool::getPathMapper(int32 index) const {
    return index >= 0 && index < countPathMappers() ? pathMappers.list[size_t(index)] : nullptr;
}

// Working directory

void PPool::setWorkingDirectory(const FNPath* folder) {
    FNPath* current = getWorkingDirectory();
    if (current == folder || (current && folder && current->isEqual(folder))) return;
    FNPath* copy = folder ? new FNPath(*folder) : nullptr;
    if (root) {
        root->setWorkingDirectory(copy);
        if (copy) copy->release();
    } else {
        if (workingDirectory) workingDirectory->release();
        workingDirectory = copy;
    }
}

FNPath* PPool::makeAudioFolderPath() {
    FNPath* working = getWorkingDirectory();
    if (!working) return nullptr;
    auto* audio = new FNPath(kAudioFolderName, *working, FPath::kFolder);
    FNFileSystem* files = FNFileSystem::instance();
    if (!files->folderExists(audio) && !files->createFolder(audio)) {
        askUser(kAudioFolderFailedText, AlertKinds::kWarning, PoolButtons::kOK);
        audio->release();
        return nullptr;
    }
    return audio;
}

bool PPool::isInWorkingDirectory(const PMediaDescriptor* medium) const {
    FNPath* working = getWorkingDirectory();
    FNPath* file = medium ? medium->getPath(0) : nullptr;
    return working && file && file->isInside(*working);
}

// Record folders

FNPath* PPool::getRecordFolder() {
    if (recordFolderIndex >= 0 && recordFolderIndex < int32(recordFolders.size()))
        return recordFolders[size_t(recordFolderIndex)];
    if (FNPath* bound = foldersBoundPath(recordFolderEntry ? recordFolderEntry : audioFolder)) return bound;
    // Recordings go to the folder "Audio" inside the working directory then.
    FNPath* working = getWorkingDirectory();
    if (!working) return nullptr;
    auto* made = new FNPath(kAudioFolderName, *working, FPath::kFolder);
    if (audioFolderPath) audioFolderPath->release();
    audioFolderPath = made;
    return audioFolderPath;
}

void PPool::setPhysicalRecordFolder(const FNPath* folder) {
    recordFolderIndex = -1;
    FNPath* bound = foldersBoundPath(audioFolder);
    if (folder && !(bound && bound->isEqual(folder))) {
        for (size_t i = 0; i < recordFolders.size() && recordFolderIndex < 0; i++)
            if (recordFolders[i]->isEqual(folder)) recordFolderIndex = int32(i);
        if (recordFolderIndex < 0) {
            recordFolders.push_back(new FNPath(*folder));
            recordFolderIndex = int32(recordFolders.size()) - 1;
        }
    }
    recordFolderEntry = nullptr;
    notifyChanged(kRecordFolderChanged);
}

// Path mappers

bool PPool::addPathMapping(const FNPath* folder) {
    if (!folder) return true;
    FNPath* parent = foldersParentOf(*folder);
    auto* mapper = new FNPathMapper(parent);
    mapper->addSearchFolders(nullptr, nullptr);
    parent->release();
    pathMappers.list.push_back(mapper);
    return true;
}

// Connecting a read project

namespace {

// The steps of connecting that choose the working directory; one run per connectMedia.
class FoldersConnectRun {
public:
    FoldersConnectRun(PPool& pool, std::vector<FNPathMapper*>& mappers, const FNPath& document, bool ask)
        : pool(pool), mappers(mappers), document(document), ask(ask), files(FNFileSystem::instance()) {}

    void addMapper(FNPath* from, FNPath* to) { mappers.push_back(new FNPathMapper(from, to)); }

    // A folder chosen with the selector (start may be null), which becomes the working directory
    // and gets a mapper from old when there is one; false when cancelled.
    bool selectWorkingDirectory(FNPath* start, FNPath* old) {
        FNPath* chosen = selectProjectFolder(start, nullptr);
        if (!chosen) return false;
        if (old) addMapper(old, chosen);
        pool.setWorkingDirectory(chosen);
        chosen->release();
        chosenByUser = true;
        return true;
    }

    // The working directory is missing (step 4 of connecting).
    bool findMissingWorkingDirectory(FNPath* old, FNPathMapper* prefix) {
        FNPath* documentFolder = foldersParentOf(document);
        const bool ok = findMissing(old, prefix, documentFolder);
        documentFolder->release();
        return ok;
    }

    // The project moved with an existing working directory (step 5 of connecting).
    bool followMovedWorkingDirectory(FNPath* old, FNPathMapper*& prefix, int32 moveState) {
        FNPath* moved = foldersTranslate(*prefix, *old);
        bool ok = true;
        if (moved && files->exists(moved)) {
            ok = followExisting(old, moved, prefix, moveState);
        } else if (ask) {
            ok = selectWorkingDirectory(nullptr, old);
        }
        if (moved) moved->release();
        return ok;
    }

private:
    bool findMissing(FNPath* old, FNPathMapper* prefix, FNPath* documentFolder) {
        bool selectNow = false;
        if (old && prefix) {
            if (FNPath* moved = foldersTranslate(*prefix, *old)) {
                int32 outcome = useTranslated(moved);
                moved->release();
                if (outcome == kTaken) return true;
                if (outcome == kCancelled) return false;
                selectNow = outcome == kSelect;
            }
        }
        if (!selectNow && old) {
            if (documentFolder->getName() == old->getName() || !ask) {
                if (!ask) addMapper(old, documentFolder);
                pool.setWorkingDirectory(documentFolder);
                return true;
            }
        }
        if (!ask) return false;
        auto* start = new FNPath(*documentFolder);
        const bool ok = selectWorkingDirectory(start, old);
        start->release();
        return ok;
    }

    enum { kTaken, kGoOn, kSelect, kCancelled };
    // A translated working directory that may be missing or write-protected.
    int32 useTranslated(FNPath* moved) {
        if (!files->exists(moved)) return kGoOn;
        if (!files->isWritable(moved)) {
            if (!ask) return kGoOn;
            switch (offerWriteProtectionLift(*moved)) {
            case WriteProtectionAnswer::kKept:
                break;
            case WriteProtectionAnswer::kSelectOther:
                return kSelect;
            case WriteProtectionAnswer::kCancelled:
                return kCancelled;
            case WriteProtectionAnswer::kNotLifted:
                return askUser(PPool::kProjectFolderReadOnlyText, AlertKinds::kWarning, PoolButtons::kOK,
                               PoolButtons::kCancel) == 1
                           ? kGoOn
                           : kCancelled;
            }
        }
        pool.setWorkingDirectory(moved);
        return kTaken;
    }

    bool followExisting(FNPath* old, FNPath* moved, FNPathMapper*& prefix, int32 moveState) {
        if (moved->isEqual(old)) {
            // Nothing moved: the prefix mapper goes again.
            for (auto it = mappers.begin(); it != mappers.end(); ++it)
                if (*it == prefix) {
                    mappers.erase(it);
                    break;
                }
            prefix->release();
            prefix = nullptr;
            return true;
        }
        // Set when the user let the new folder's protection go: it comes back when that folder
        // is then not used after all.
        bool lifted = false;
        if (!files->isWritable(moved)) {
            if (!ask) return true;
            switch (offerWriteProtectionLift(*moved)) {
            case WriteProtectionAnswer::kKept:
                lifted = true;
                break;
            case WriteProtectionAnswer::kCancelled:
                return false;
            case WriteProtectionAnswer::kNotLifted:
                if (askUser(PPool::kMovedToReadOnlyText, AlertKinds::kWarning, PoolButtons::kOK,
                            PoolButtons::kCancel) != 1)
                    return false;
                return selectWorkingDirectory(nullptr, nullptr);
            case WriteProtectionAnswer::kSelectOther:
                return selectWorkingDirectory(nullptr, nullptr);
            }
        }
        if (ask && moveState == 2) {
            String text = withText(PPool::kProjectMovedText, displayTextOf(document));
            text = withText(text.text16(), displayTextOf(*moved));
            text = withText(text.text16(), displayTextOf(*old));
            const int32 answer = askUser(text.text16(), AlertKinds::kQuestion, PPool::kNewFolderButton,
                                         PPool::kOldFolderButton, PoolButtons::kCancel);
            if (answer != 1 && lifted) files->setWritable(moved, false);
            if (answer == 2) {
                // The original stays the working directory: its media keep the files they have
                // there, and only missing files are looked for.
                keptOriginal = true;
                chosenByUser = true;
                return true;
            }
            if (answer != 1) return false;
        }
        pool.setWorkingDirectory(moved);
        return true;
    }

public:
    // "Old (2)" was chosen for a copied project.
    bool keptOriginal = false;
    // The working directory is the user's answer: "Old (2)" or a selected folder.
    bool chosenByUser = false;

private:
    PPool& pool;
    std::vector<FNPathMapper*>& mappers;
    const FNPath& document;
    const bool ask;
    FNFileSystem* files;
};

} // namespace

bool PPool::connectMedia(const FNPath* document, int32 interactive, int32 setPool) {
    joinEventMedia(nullptr);
    FNFileSystem* files = FNFileSystem::instance();
    const bool ask = interactive != 0;
    workingDirectoryChosenByUser = false;
    FNPath* old = getWorkingDirectory();
    if (old) old->addRef();
    int32 moveState = 0;
    FNPathMapper* prefix = nullptr;
    bool ok = true;
    if (document) {
        // A project opened through a symbolic link to its stored file has not moved either.
        const bool same = !documentPath || documentPath->isEqual(document) ||
                          foldersSameFileOnDisk(*documentPath, *document);
        if (documentPath && !same) {
            FNPath* oldFolder = foldersParentOf(*documentPath);
            FNPath* newFolder = foldersParentOf(*document);
            if (!oldFolder->isEqual(newFolder)) {
                moveState = files->fileExists(documentPath) ? 2 : 1;
                prefix = new FNPathMapper(documentPath, const_cast<FNPath*>(document));
                // The mapper learns from the folders' texts compared from their ends, and learns
                // nothing when they differ in their last letter ("Band" copied to "Band copy")
                // or one ends the other: the project's folder itself moved then.
                if (!prefix->hasPrefixMapping()) {
                    String from;
                    String to;
                    oldFolder->getFullPath(from);
                    newFolder->getFullPath(to);
                    // Without a closing separator, so that the folder's own text maps too.
                    for (String* text : {&from, &to})
                        if (text->length() > 1 && text->getChar16(text->length() - 1) == u'\\')
                            text->remove(text->length() - 1);
                    prefix->setPrefixMapping(from, to);
                }
                pathMappers.list.push_back(prefix);
            }
            oldFolder->release();
            newFolder->release();
        }
        if (!documentPath || !same) {
            auto* copy = new FNPath(*document);
            if (documentPath) documentPath->release();
            documentPath = copy;
        }
        // The project's own folder and its "Audio" folder, so that the files of a moved project
        // that lie beside it are found by name. (Its other sub-folders are not walked: a project
        // may sit in a large folder.)
        FNPath* documentFolder = foldersParentOf(*document);
        auto* own = new FNPathMapper(documentFolder);
        own->addRoot(new FNPath(kAudioFolderName, *documentFolder, FPath::kFolder));
        documentFolder->release();
        pathMappers.list.push_back(own);
        FoldersConnectRun run(*this, pathMappers.list, *document, ask);
        if (!old || !files->exists(old)) {
            ok = run.findMissingWorkingDirectory(old, prefix);
        } else if (!same && prefix) {
            ok = run.followMovedWorkingDirectory(old, prefix, moveState);
            if (run.keptOriginal) moveState = 0;
        }
        workingDirectoryChosenByUser = run.chosenByUser;
    }
    if (!ok) {
        if (old) old->release();
        return false;
    }

    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    UProgressNotifier* progress = nullptr;
    if (ask && int32(media.size()) >= kConnectProgressMedia) {
        if (IPoolWindows* windows = IPoolWindows::instance()) {
            progress = windows->createProgress(kConnectingMediaTitle,
                                               document ? document->getName().text16() : nullptr, true);
        }
    }
    if (progress) {
        progress->setRange(0, int32(media.size()));
        progress->begin();
    }
    bool cancelled = false;
    {
        PostedMessageHold hold;
        FoldersRelinkIndex relinks(media);
        int32 done = 0;
        for (PMediaDescriptor* medium : media) {
            medium->addRef();
            if (progress) progress->setText(medium->getName());
            bool online = medium->checkOnline();
            for (int32 i = 0, n = medium->getPathCount(); i < n && online; i++) {
                FNPath* at = medium->getPath(i);
                if (at && !files->exists(at)) online = false;
            }
            if (!pathMappers.list.empty() && (moveState == 2 || !online)) {
                for (int32 i = 0, n = medium->getPathCount(); i < n; i++) {
                    FNPath* at = medium->getPath(i);
                    if (!at) continue;
                    const FNPath file(*at);
                    const bool missing = !files->exists(const_cast<FNPath*>(&file));
                    if (!missing && moveState != 2) continue;
                    bool answered = false;
                    for (FNPathMapper* mapper : pathMappers.list) {
                        if (FNPath* found = mapper->find(const_cast<FNPath*>(&file), missing)) {
                            relinks.relink(mediaTree, file, *found);
                            found->release();
                            answered = true;
                            break;
                        }
                    }
                    if (!answered && moveState == 2 && !missing && old && file.isInside(*old))
                        foldersSetFile(*medium, i, FNPath(file));
                }
            }
            if (setPool && !medium->getPool()) medium->setPool(this);
            medium->release();
            if (progress) {
                progress->setValue(++done);
                if (progress->isCancelled()) {
                    cancelled = true;
                    break;
                }
            }
        }
    }
    if (progress) {
        progress->end();
        progress->release();
    }
    if (old) old->release();
    return !cancelled;
}

// Disk space

int64 PPool::estimateConvertedSize(PMediaDescriptor* medium, double sampleRate, int32 bitDepth) const {
    FNPath* file = medium ? medium->getPath(0) : nullptr;
    if (!file) return -1;
    double ratio = 1.0;
    if (sampleRate > 0.0 && medium->getSampleRate() > 0.0f)
        ratio = sampleRate / double(medium->getSampleRate());
    double base = 0.0;
    if (medium->isTypeOf("PAudioClip")) {
        auto* clip = static_cast<PAudioClip*>(medium);
        PClipAudio* audio = clip->getAudio();
        const int32 depth = audio ? audio->getSampleSize() : 0;
        if (bitDepth > 0 && depth > 0) ratio *= double(bitDepth) / double(depth);
        // The bytes of one frame of the clip's audio stream.
        const int64 frameBytes = audio ? int64(audio->getChannelCount()) * ((depth + 7) / 8) : 0;
        base = double(clip->getFrameCount()) * double(frameBytes) + 1000.0;
    } else {
        base = double(FNFileSystem::instance()->getFileSize(file));
    }
    return int64(base * ratio);
}

bool PPool::checkDiskSpace(const std::vector<PMediaDescriptor*>& media, double sampleRate, int32 bitDepth,
                           bool perVolume) {
    struct Volume {
        std::string root;
        int64 freeBytes;
    };
    std::vector<Volume> volumes;
    int64 audioFree = 0;
    FNFileSystem* files = FNFileSystem::instance();
    auto volumeOf = [files](FNPath* path) {
        std::string text;
        if (FNPath* rootPath = files->getRoot(path)) {
            FNFileSystem::toNativePath(rootPath, text);
            rootPath->release();
        }
        return text;
    };
    auto freeOf = [](FNPath* path) {
        uint64 bytes = 0;
        return queryFreeSpace(path, bytes) ? int64(bytes > uint64(INT64_MAX) ? INT64_MAX : bytes) : int64(0);
    };
    if (FNPath* audio = makeAudioFolderPath()) {
        audioFree = freeOf(audio);
        if (perVolume) volumes.push_back({volumeOf(audio), audioFree});
        audio->release();
    }
    for (PMediaDescriptor* medium : media) {
        const int64 size = estimateConvertedSize(medium, sampleRate, bitDepth);
        if (size <= 0) continue;
        int64* charged = &audioFree;
        if (perVolume) {
            const std::string at = volumeOf(medium->getPath(0));
            charged = nullptr;
            for (Volume& volume : volumes)
                if (volume.root == at) charged = &volume.freeBytes;
            if (!charged) {
                volumes.push_back({at, freeOf(medium->getPath(0))});
                charged = &volumes.back().freeBytes;
            }
        }
        *charged -= size;
        if (*charged < kMinimumFreeBytes) return false;
    }
    return true;
}
