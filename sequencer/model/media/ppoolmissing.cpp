// The pool's missing files: collecting them, relinking media to files found again, and resolving
// them through the path mappers and the "Resolve Missing Files" panel.
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolbuttons.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/ipoolwindows.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppostedmessagehold.h"
#include "sequencer/ui/trees/gtree.h"

#include <algorithm>
#include <memory>

namespace {

// Points the file at index of medium at path.
bool missingSetFile(PMediaDescriptor& medium, int32 index, const FNPath& path) {
    if (medium.isTypeOf("PAudioClip")) return static_cast<PAudioClip&>(medium).setFilePath(path, index);
    return medium.setPath(&path, index);
}

// Adds a copy of path to the list kept in path order, unless an equal path is there.
void missingAddSorted(std::vector<FNPath*>& list, const FNPath& path) {
    auto at = std::lower_bound(list.begin(), list.end(), &path,
                               [](const FNPath* a, const FNPath* b) { return a->compare(b) < 0; });
    if (at != list.end() && (*at)->compare(&path) == 0) return;
    list.insert(at, new FNPath(path));
}

// A progress window of the installed pool windows (none without them); begun with range.
class MissingProgress {
public:
    MissingProgress(const char16* title, int32 range) {
        if (IPoolWindows* windows = IPoolWindows::instance())
            link = windows->createProgress(title, u"", false);
        if (!link) return;
        link->setRange(0, range);
        link->begin();
    }
    ~MissingProgress() {
        if (!link) return;
        link->end();
        link->release();
    }
    MissingProgress(const MissingProgress&) = delete;
    MissingProgress& operator=(const MissingProgress&) = delete;

    void setValue(int32 position) {
        if (link) link->setValue(position);
    }

private:
    UProgressNotifier* link = nullptr;
};

// What the panel asks of the pool it works for.
class MissingPanelPool : public IMissingFilesPool {
public:
    explicit MissingPanelPool(PPool& pool) : pool(pool) {}
    int32 relinkMedia(const FNPath& oldPath, const FNPath& newPath) override {
        return pool.relinkMedia(oldPath, newPath);
    }

private:
    PPool& pool;
};

// The medium's online state, or a file of it that is not on disk.
bool missingIsOffline(PMediaDescriptor& medium, FNFileSystem* files) {
    if (!medium.isOnline()) return true;
    for (int32 i = 0, n = medium.getPathCount(); i < n; i++) {
        FNPath* file = medium.getPath(i);
        if (file && !files->exists(file)) return true;
    }
    return false;
}

void missingReleaseAll(std::vector<FNPath*>& list) {
    for (FNPath* path : list) path->release();
    list.clear();
}

} // namespace

bool PPool::collectMissingFiles(std::vector<FNPath*>* list) {
    PostedMessageHold hold;
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    FNFileSystem* files = FNFileSystem::instance();
    std::unique_ptr<MissingProgress> progress;
    bool seenOffline = false;
    int32 counted = 0;
    for (PMediaDescriptor* medium : media) {
        ++counted;
        if (missingIsOffline(*medium, files)) {
            if (!list) return true;
            if (!seenOffline) {
                seenOffline = true;
                if (int32(media.size()) > kCollectProgressMedia)
                    progress =
                        std::make_unique<MissingProgress>(kCollectingMissingTitle, int32(media.size()));
            }
            medium->checkOnline();
            {
                for (int32 i = 0, n = medium->getPathCount(); i < n; i++) {
                    FNPath* file = medium->getPath(i);
                    if (file && !files->exists(file)) missingAddSorted(*list, *file);
                }
            }
        }
        if (progress) progress->setValue(counted);
    }
    return list && !list->empty();
}

int32 PPool::relinkMedia(const FNPath& oldPath, const FNPath& newPath) {
    // The old path may be a medium's own object, which the first relink replaces.
    const FNPath old(oldPath);
    const bool exists = FNFileSystem::instance()->exists(const_cast<FNPath*>(&newPath));
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    bool matched = false;
    bool failed = false;
    for (PMediaDescriptor* medium : media) {
        for (int32 i = 0, n = medium->getPathCount(); i < n; i++) {
            FNPath* file = medium->getPath(i);
            if (!file || !file->isEqual(&old)) continue;
            matched = true;
            // A file that is not there is never linked: the medium keeps the path it had.
            if (!exists || !missingSetFile(*medium, i, newPath)) {
                failed = true;
                continue;
            }
            if (mediaTree) mediaTree->setModified(true);
            medium->checkOnline();
        }
    }
    return failed ? 2 : matched ? 0 : 1;
}

bool PPool::resolveMissingFiles(bool showNone, bool useMappers) {
    std::vector<FNPath*> missing;
    if (!collectMissingFiles(&missing)) {
        if (showNone) askUser(kNoFileMissingText, AlertKinds::kInformation, PoolButtons::kOK);
        return true;
    }
    if (useMappers && !pathMappers.list.empty()) {
        PostedMessageHold hold;
        std::unique_ptr<MissingProgress> progress;
        if (int32(missing.size()) > kResolveProgressPaths)
            progress = std::make_unique<MissingProgress>(kResolveMissingTitle, int32(missing.size()));
        std::vector<FNPath*> left;
        int32 offered = 0;
        for (FNPath* path : missing) {
            bool relinked = false;
            for (FNPathMapper* mapper : pathMappers.list) {
                FNPath* found = mapper->find(path, true);
                if (!found) continue;
                relinked = relinkMedia(*path, *found) == 0;
                found->release();
                break;
            }
            if (relinked)
                path->release();
            else
                left.push_back(path);
            if (progress) progress->setValue(++offered);
        }
        missing.swap(left);
        if (missing.empty()) return true;
    }
    if (IPoolWindows* windows = IPoolWindows::instance()) {
        MissingPanelPool panelPool(*this);
        windows->runMissingFilesPanel(panelPool, missing.data(), int32(missing.size()));
    }
    missingReleaseAll(missing);
    return !collectMissingFiles(nullptr);
}
