#include "sequencer/model/media/ppool.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackwalk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

CMOBJECT_REGISTER(PPool, CmObject, 0)

namespace {

bool poolLiveFlag = false;

// Counts, per medium, the events of the walked tracks that play it (the media descriptor that is
// the event's data node).
class MediaUseCounter : public MTrackVisitor {
public:
    explicit MediaUseCounter(std::vector<PPool::MediaUse>& uses) : uses(uses) {}

    int32 visit(MEvent* event, MContext*) override {
        if (!event) return kSkipChildren;
        if (event->isTrack()) return kDescend;
        MDataNode* node = event->getDataNode();
        if (node && node->isTypeOf("PMediaDescriptor")) {
            auto* medium = static_cast<PMediaDescriptor*>(node);
            auto found = std::find_if(uses.begin(), uses.end(),
                                      [medium](const PPool::MediaUse& use) { return use.medium == medium; });
            if (found == uses.end())
                uses.push_back({medium, 1});
            else
                ++found->eventCount;
        }
        return kSkipChildren;
    }

private:
    std::vector<PPool::MediaUse>& uses;
};

// The operating system's resolved form of a path (links and ".." taken out); false when the path
// does not exist or is not native.
bool resolvedNative(const FPath& path, std::string& out) {
    std::string native;
    if (!FNFileSystem::toNativePath(&path, native)) return false;
    char buffer[PATH_MAX];
    if (!::realpath(native.c_str(), buffer)) return false;
    out = buffer;
    return true;
}

bool isInsideFolder(const std::string& file, const std::string& folder) {
    if (folder.empty() || file.size() <= folder.size()) return false;
    if (file.compare(0, folder.size(), folder) != 0) return false;
    return folder.back() == '/' || file[folder.size()] == '/';
}

// Every file of a medium: the descriptor's path and, for audio clips, the files of the audio.
std::vector<FNPath*> filesOf(const PMediaDescriptor& medium) {
    std::vector<FNPath*> files;
    auto addFile = [&files](FNPath* file) {
        if (!file) return;
        for (FNPath* have : files)
            if (have->isEqual(file)) return;
        files.push_back(file);
    };
    addFile(medium.getPath());
    if (medium.isTypeOf("PAudioClip")) {
        if (PClipAudio* audio = static_cast<const PAudioClip&>(medium).getAudio())
            for (int32 i = 0, n = audio->countFiles(); i < n; i++) addFile(audio->getFilePath(i));
    }
    return files;
}

} // namespace

PPool::~PPool() {
    for (PMediaDescriptor* medium : media) {
        if (medium->getPool() == this) medium->setPool(nullptr);
        medium->release();
    }
    for (FNPath* folder : recordFolders) folder->release();
    if (audioFolder) audioFolder->release();
    if (documentPath) documentPath->release();
}

void PPool::setLiveFlag(bool on) {
    poolLiveFlag = on;
}

bool PPool::getLiveFlag() {
    return poolLiveFlag;
}

bool PPool::collectDataNodes(TArray<MDataNode*>& list) const {
    for (PMediaDescriptor* medium : media) list.add(medium);
    return !media.empty();
}

// Media

PMediaDescriptor* PPool::getMedia(int32 index) const {
    if (index < 0 || index >= countMedia()) return nullptr;
    return media[size_t(index)];
}

bool PPool::containsMedia(const PMediaDescriptor* medium) const {
    return std::find(media.begin(), media.end(), medium) != media.end();
}

bool PPool::addMedia(PMediaDescriptor* medium) {
    if (!medium || containsMedia(medium)) return false;
    medium->addRef();
    media.push_back(medium);
    medium->setPool(this);
    modified = true;
    return true;
}

bool PPool::takeOut(PMediaDescriptor* medium) {
    auto found = std::find(media.begin(), media.end(), medium);
    if (found == media.end()) return false;
    media.erase(found);
    if (medium->getPool() == this) medium->setPool(nullptr);
    medium->release();
    modified = true;
    return true;
}

void PPool::joinEventMedia(std::vector<MediaUse>* uses) {
    std::vector<MediaUse> found;
    if (root) {
        MediaUseCounter counter(found);
        walkTracks(root->getContentNode(), nullptr, counter);
    }
    for (const MediaUse& use : found)
        if (!containsMedia(use.medium)) addMedia(use.medium);
    if (!uses) return;
    uses->clear();
    for (PMediaDescriptor* medium : media) {
        int32 count = 0;
        for (const MediaUse& use : found)
            if (use.medium == medium) count = use.eventCount;
        uses->push_back({medium, count});
    }
}

void PPool::collectMediaUse(std::vector<MediaUse>& out) {
    joinEventMedia(&out);
}

bool PPool::isInsidePoolFolder(const PMediaDescriptor& medium) const {
    FNPath* folder = root ? root->getWorkingDirectory() : nullptr;
    std::string resolvedFolder;
    if (!folder || !resolvedNative(*folder, resolvedFolder)) return false;
    std::vector<FNPath*> files = filesOf(medium);
    if (files.empty()) return false;
    for (FNPath* file : files) {
        std::string resolvedFile;
        if (!resolvedNative(*file, resolvedFile) || !isInsideFolder(resolvedFile, resolvedFolder))
            return false;
    }
    return true;
}

bool PPool::deleteMedia(CmObject*, const std::vector<PMediaDescriptor*>& list, int32 bits,
                        RemoveReport* report) {
    if (bits != kKeepFiles && bits != kDeleteFiles) return false;
    std::vector<MediaUse> uses;
    collectMediaUse(uses);
    bool ok = true;
    for (PMediaDescriptor* medium : list) {
        if (!medium || !containsMedia(medium)) continue;
        medium->addRef();
        if (bits == kDeleteFiles) {
            bool played = false;
            for (const MediaUse& use : uses)
                if (use.medium == medium && use.eventCount > 0) played = true;
            // Files of media the project still plays, and files outside the project folder, are
            // never erased: only the pool lets go of them.
            bool kept = false;
            if (!played && isInsidePoolFolder(*medium)) {
                for (FNPath* file : filesOf(*medium)) {
                    FNFileSystem* files = FNFileSystem::instance();
                    if (!files->fileExists(file)) continue;
                    if (poolLiveFlag ? files->moveToRecycleBin(file) : files->deleteFile(file)) {
                        if (report) ++report->filesTrashed;
                    } else {
                        ok = false;
                        kept = true;
                        if (report) report->failedNames.push_back(file->getName());
                    }
                }
                medium->setStateFlag(PMediaDescriptor::kOnlineChecked, false);
            }
            if (kept) {
                medium->release();
                continue;
            }
        }
        takeOut(medium);
        medium->release();
    }
    return ok;
}

bool PPool::checkAllMedia() {
    joinEventMedia(nullptr);
    for (PMediaDescriptor* medium : media) {
        if (!medium->getPool()) medium->setPool(this);
        const bool exists = medium->checkFilesExist();
        medium->setStateFlag(PMediaDescriptor::kOnlineChecked, true);
        medium->setStateFlag(PMediaDescriptor::kOnline, exists);
    }
    return true;
}

void PPool::removeMissingMedia() {
    std::vector<PMediaDescriptor*> missing;
    for (PMediaDescriptor* medium : media) {
        const int32 flags = medium->getStateFlags();
        if ((flags & PMediaDescriptor::kOnlineChecked) && !(flags & PMediaDescriptor::kOnline))
            missing.push_back(medium);
    }
    deleteMedia(nullptr, missing, kKeepFiles);
}

bool PPool::removeUnusedMedia() {
    std::vector<MediaUse> uses;
    collectMediaUse(uses);
    std::vector<PMediaDescriptor*> unused;
    for (const MediaUse& use : uses)
        if (use.eventCount == 0) unused.push_back(use.medium);
    if (unused.empty()) return false;
    deleteMedia(nullptr, unused, kKeepFiles);
    return true;
}

bool PPool::connectMedia(const FNPath* projectPath, int32, int32) {
    joinEventMedia(nullptr);
    FNFileSystem* files = FNFileSystem::instance();
    // Where a moved project's files are looked for: its record folder, the "Audio" folder beside
    // the project file (the record folder a project read from a moved folder still names the
    // folder it came from), then the project file's own folder.
    std::vector<FNPath*> folders;
    if (FNPath* record = getRecordFolder()) folders.push_back(new FNPath(*record));
    if (projectPath) {
        auto* projectFolder = new FNPath(projectPath->getFolder().text16(), FPath::kFolder);
        auto* audio = new FNPath(kAudioFolderName, *projectFolder, FPath::kFolder);
        if (folders.empty() || !folders.front()->isEqual(audio))
            folders.push_back(audio);
        else
            audio->release();
        folders.push_back(projectFolder);
    } else if (root && root->getWorkingDirectory()) {
        folders.push_back(new FNPath(*root->getWorkingDirectory()));
    }
    // The first file of that name in the folders, or null; one reference.
    auto findMoved = [&](const FNPath& missing) -> FNPath* {
        for (FNPath* folder : folders) {
            auto* candidate = new FNPath(missing.getName().text16(), *folder, FPath::kFile);
            if (files->fileExists(candidate)) return candidate;
            candidate->release();
        }
        return nullptr;
    };
    for (PMediaDescriptor* medium : media) {
        PClipAudio* audio =
            medium->isTypeOf("PAudioClip") ? static_cast<PAudioClip*>(medium)->getAudio() : nullptr;
        if (!audio) {
            FNPath* path = medium->getPath();
            if (!path || files->fileExists(path)) continue;
            if (FNPath* found = findMoved(*path)) {
                medium->setPath(found);
                found->release();
            }
            continue;
        }
        auto* clip = static_cast<PAudioClip*>(medium);
        for (int32 i = 0, n = audio->countFiles(); i < n; i++) {
            FNPath* path = audio->getFilePath(i);
            if (!path || files->fileExists(path)) continue;
            if (FNPath* found = findMoved(*path)) {
                clip->setFilePath(*found, i);
                found->release();
            }
        }
    }
    for (FNPath* folder : folders) folder->release();
    checkAllMedia();
    return true;
}

void PPool::setDocumentPath(const FNPath* projectPath) {
    if (!projectPath) return;
    if (!documentPath || !documentPath->isEqual(projectPath)) {
        auto* copy = new FNPath(*projectPath);
        if (documentPath) documentPath->release();
        documentPath = copy;
    }
    if (!root) return;
    const String folderText(projectPath->getFolder());
    if (folderText.isEmpty()) return;
    auto* folder = new FNPath(folderText.text16(), FPath::kFolder);
    FNPath* before = root->getWorkingDirectory();
    const bool same = before && before->isEqual(folder);
    if (!same) root->setWorkingDirectory(folder);
    folder->release();
    if (!same) notifyChanged(recordFolderIndex < 0 ? kRecordFolderChanged : kProjectFolderMoved);
}

// Record folder

FNPath* PPool::getRecordFolder() {
    if (recordFolderIndex >= 0 && recordFolderIndex < int32(recordFolders.size()))
        return recordFolders[size_t(recordFolderIndex)];
    FNPath* folder = root ? root->getWorkingDirectory() : nullptr;
    if (!folder) return nullptr;
    auto* made = new FNPath(kAudioFolderName, *folder, FPath::kFolder);
    if (audioFolder) audioFolder->release();
    audioFolder = made;
    return audioFolder;
}

void PPool::setPhysicalRecordFolder(const FNPath* folder) {
    if (!folder) {
        recordFolderIndex = -1;
    } else {
        int32 index = -1;
        for (size_t i = 0; i < recordFolders.size(); i++)
            if (recordFolders[i]->isEqual(folder)) index = int32(i);
        if (index < 0) {
            recordFolders.push_back(new FNPath(*folder));
            index = int32(recordFolders.size()) - 1;
        }
        recordFolderIndex = index;
    }
    notifyChanged(kRecordFolderChanged);
}

// Stored forms

bool PPool::storeAttributes(FAttributes& attributes) {
    // An empty attribute set would leave no trace of the pool in some forms: the pool names its
    // media count.
    attributes.setInt("Count", 0);
    return true;
}

bool PPool::restoreAttributes(FAttributes&) {
    modified = false;
    return true;
}

// The binary form: an int32 count of media records (0: this form holds none). Records of later
// forms are left to the archive, which skips the rest of the object by its length.
bool PPool::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream || !stream->readInt32(count)) {
        archive.checkStream();
        return false;
    }
    modified = false;
    return archive.checkStream() == 0 && count >= 0;
}

bool PPool::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(0)) {
        archive.checkStream();
        return false;
    }
    return archive.checkStream() == 0;
}
