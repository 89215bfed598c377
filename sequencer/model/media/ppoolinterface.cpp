// The pool's IMediaPool: its media and folders by folder ID for the audio layer.
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/imediadescriptor.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/puserattributes.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// The medium behind an interface pointer, or null.
PMediaDescriptor* poolMediumOf(FUnknown* unknown) {
    // The pointer is cast to CmObject and checked by class name before the static_cast, so null or
    // an object of another class gives null instead of a wrongly typed pointer. The methods below
    // turn that null into kInvalidArgument.
    CmObject* object = unknown ? castToCmObject(unknown) : nullptr;
    return object && object->isTypeOf("PMediaDescriptor") ? static_cast<PMediaDescriptor*>(object) : nullptr;
}

// The path counterpart of poolMediumOf: the same class name check stands before the cast, and null
// or a foreign object gives null.
FNPath* poolPathOf(FUnknown* unknown) {
    CmObject* object = unknown ? castToCmObject(unknown) : nullptr;
    return object && object->isTypeOf("FNPath") ? static_cast<FNPath*>(object) : nullptr;
}

// The class name a kind text stands for; null for all media.
const char8* poolClassOfKind(const char8* kind) {
    if (!kind) return nullptr;
    // The comparison ignores case, so "Audio" gives "PAudioClip". A text that is neither "audio"
    // nor "video" falls through to null and so selects the same media as no kind at all.
    if (strcasecmp(kind, "audio") == 0) return "PAudioClip";
    if (strcasecmp(kind, "video") == 0) return "PVideoClip";
    return nullptr;
}

// A folder entry: expandable and holding no medium.
bool poolIsFolder(const GTreeEntry* entry) {
    // Being expandable is not enough, since an entry that holds a medium may be expandable too. An
    // expandable entry with some other object still counts as a folder here.
    return entry && entry->isExpandable() &&
           !(entry->getObject() && entry->getObject()->isTypeOf("PMediaDescriptor"));
}

} // namespace

// The interface is a member of the pool and not an object of its own, so the reference is counted
// on the pool, which must outlive the pointer handed out. An ID that is neither of the two goes on
// to CmObject.
tresult PPool::queryInterface(const TUID& iid, void** obj) {
    if (iid == IMediaPool::iid || iid == IMediaPool::exportIid) {
        addRef();
        *obj = static_cast<IMediaPool*>(&mediaPoolInterface);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32 PPool::MediaPoolInterface::countMedia(const char8* kind) {
    return pool.countMedia(poolClassOfKind(kind));
}

FUnknown* PPool::MediaPoolInterface::getMediumAt(int32 index, const char8* kind) {
    PMediaDescriptor* medium = pool.getMediumAt(index, poolClassOfKind(kind));
    // The cast picks the IMediaDescriptor side of the medium as the FUnknown handed out, as
    // findMediumByPath does too.
    return medium ? static_cast<IMediaDescriptor*>(medium) : nullptr;
}

// Walks a flat list of the pool's media and answers the first whose path equals the wanted one.
// Null comes back both for an argument that is no FNPath and for a path that no medium has.
FUnknown* PPool::MediaPoolInterface::findMediumByPath(FUnknown* path) {
    FNPath* wanted = poolPathOf(path);
    if (!wanted) return nullptr;
    std::vector<PMediaDescriptor*> media;
    pool.collectMedia(media);
    for (PMediaDescriptor* medium : media) {
        // Only the path that getPath gives without an index is compared, and a medium without one
        // is passed over.
        if (medium && medium->getPath() && medium->getPath()->isEqual(wanted))
            return static_cast<IMediaDescriptor*>(medium);
    }
    return nullptr;
}

// kInvalidArgument means the pointer was no medium, while kResultFalse means the pool did not move
// it. The other methods that take a medium keep these two apart in the same way.
tresult PPool::MediaPoolInterface::moveMediumToTrash(FUnknown* unknown) {
    PMediaDescriptor* medium = poolMediumOf(unknown);
    if (!medium) return kInvalidArgument;
    return pool.moveMediumToTrash(medium) ? kResultOk : kResultFalse;
}

tresult PPool::MediaPoolInterface::insertMediumInFolder(FUnknown* unknown, int32 folderID) {
    PMediaDescriptor* medium = poolMediumOf(unknown);
    if (!medium) return kInvalidArgument;
    // ID 0 stands for no particular folder: the lookup is skipped and insertMedium gets a null
    // folder.
    GTreeEntry* folder = folderID != 0 ? pool.findFolder(folderID) : nullptr;
    return pool.insertMedium(medium, folder) ? kResultOk : kResultFalse;
}

// No pool window exists in this program yet: nothing is selected or shown.
tresult PPool::MediaPoolInterface::isMediumSelected(FUnknown* unknown) {
    return poolMediumOf(unknown) ? kResultFailed : kInvalidArgument;
}

// Answers like isMediumSelected: kResultFailed for a real medium and kInvalidArgument for anything
// else, so a caller can tell a bad pointer from a window that is not there.
tresult PPool::MediaPoolInterface::showMediumInPoolWindow(FUnknown* unknown) {
    return poolMediumOf(unknown) ? kResultFailed : kInvalidArgument;
}

tresult PPool::MediaPoolInterface::getFolderID(const char8* name, int32& id) {
    GTreeEntry* folder = nullptr;
    if (name && strcasecmp(name, "audio") == 0) folder = pool.getAudioFolder();
    if (name && strcasecmp(name, "trash") == 0) folder = pool.getTrashFolder();
    if (folder) id = folder->getID();
    return id != 0 ? kResultOk : kResultFalse;
}

// Searches all levels below the parent, not just its direct children, and stops at the first match
// in walk order. The id is written only when a folder is found.
tresult PPool::MediaPoolInterface::findFolderByName(int32 parentID, const char16* name, int32& id) {
    GTreeEntry* parent = pool.findFolder(parentID);
    if (!parent) return kInvalidArgument;
    if (!name) return kResultFalse;
    GTreeIterator walk(pool.getMediaTree(), parent, GTreeIterator::kFoldersOnly | GTreeIterator::kRecursive);
    while (!walk.done()) {
        GTreeEntry* entry = walk.next();
        // Stricter than getFolderAt: an entry that holds any object is passed over here, even if
        // poolIsFolder accepts it. The name must match exactly, including case.
        if (poolIsFolder(entry) && !entry->getObject() && entry->getOwnName() == String(name)) {
            id = entry->getID();
            return kResultOk;
        }
    }
    return kResultFalse;
}

// The index counts folders over all levels below the parent in walk order. A caller can list them
// by raising index from 0 until kResultFalse comes back.
tresult PPool::MediaPoolInterface::getFolderAt(int32 parentID, int32 index, int32& id) {
    GTreeEntry* parent = pool.findFolder(parentID);
    if (!parent) return kInvalidArgument;
    int32 at = 0;
    GTreeIterator walk(pool.getMediaTree(), parent, GTreeIterator::kFoldersOnly | GTreeIterator::kRecursive);
    while (!walk.done()) {
        GTreeEntry* entry = walk.next();
        // Skipped entries must not advance the count. If the walk gives folder, medium, folder,
        // then index 1 is the second folder, although it is the third entry.
        if (!poolIsFolder(entry)) continue;
        if (at++ == index) {
            id = entry->getID();
            return kResultOk;
        }
    }
    return kResultFalse;
}

tresult PPool::MediaPoolInterface::checkFolder(int32 folderID) {
    // The ID must be above 0 as well as known, so 0 and negative IDs are refused before the
    // lookup.
    return folderID > 0 && pool.findFolder(folderID) ? kResultOk : kResultFalse;
}

const char16* PPool::MediaPoolInterface::getFolderName(int32 folderID) {
    GTreeEntry* folder = pool.findFolder(folderID);
    return folder ? folder->getOwnName().text16() : nullptr;
}

tresult PPool::MediaPoolInterface::renameFolder(int32 folderID, const char16* name) {
    // Looks the ID up in the tree itself and tests for a folder afterwards. That separates an ID
    // without an entry (kInvalidArgument) from an entry that is no folder (kResultFalse).
    GTreeEntry* entry = pool.getMediaTree() ? pool.getMediaTree()->findEntryByID(folderID) : nullptr;
    if (!entry) return kInvalidArgument;
    // setName stands last, so it runs only for a folder and a non-null name. When it refuses, the
    // tree is neither marked modified nor announced as changed.
    if (!poolIsFolder(entry) || !name || !entry->setName(name)) return kResultFalse;
    pool.getMediaTree()->setModified(true);
    pool.getMediaTree()->notifyChanged(GTree::kChanged);
    return kResultOk;
}

// The parent must exist, otherwise nothing is added. The id is written only after the entry is
// there, so it stays untouched on both failure returns.
tresult PPool::MediaPoolInterface::addFolder(int32 parentID, const char16* name, int32& id) {
    GTreeEntry* parent = pool.findFolder(parentID);
    if (!parent) return kInvalidArgument;
    GTreeEntry* added = pool.getMediaTree()->addEntry(parent, name, -1);
    if (!added) return kResultFalse;
    id = added->getID();
    pool.getMediaTree()->notifyChanged(GTree::kChanged);
    return kResultOk;
}

tresult PPool::MediaPoolInterface::setRecordFolder(int32 folderID) {
    GTreeEntry* folder = pool.findFolder(folderID);
    if (!folder) return kInvalidArgument;
    return pool.setRecordFolderEntry(folder) ? kResultOk : kResultFalse;
}

tresult PPool::MediaPoolInterface::setFolderExpanded(int32 folderID, bool expanded) {
    GTreeEntry* folder = pool.findFolder(folderID);
    if (!folder) return kInvalidArgument;
    // A folder already in the wanted state counts as success, but no change is announced, which
    // spares the tree's listeners a needless update.
    if (folder->isExpanded() != expanded) {
        pool.getMediaTree()->setExpanded(folder, expanded);
        pool.getMediaTree()->notifyChanged(GTree::kChanged);
    }
    return kResultOk;
}

tresult PPool::MediaPoolInterface::getAudioFolderPath(FUnknown*& path) {
    // Cleared first, so that the caller finds null on each failure return.
    path = nullptr;
    FNPath* working = pool.getWorkingDirectory();
    if (!working) return kResultFailed;
    auto* audio = new FNPath(kAudioFolderName, *working, FPath::kFolder);
    FNFileSystem* files = FNFileSystem::instance();
    // The folder is created when it does not exist yet, so success means that it is there on disk.
    // On failure the new path is released here, since the caller gets nothing.
    if (!files || (!files->folderExists(audio) && !files->createFolder(audio))) {
        audio->release();
        return kResultFailed;
    }
    // The reference made by new passes to the caller, who must release it.
    path = audio;
    return kResultOk;
}

// A pool without an attribute list reads as one with no columns: the count is 0 and
// getUserAttributeTitle gives null.
int32 PPool::MediaPoolInterface::getUserAttributeCount() {
    return pool.getUserAttributes() ? pool.getUserAttributes()->count() : 0;
}

const char16* PPool::MediaPoolInterface::getUserAttributeTitle(int32 index) {
    return pool.getUserAttributes() ? pool.getUserAttributes()->getTitle(index) : nullptr;
}

tresult PPool::MediaPoolInterface::getUserAttributeKey(int32 index, char8* buffer, int32 size) {
    // Without a list the answer is kResultFalse. With one, a bad index or a buffer that is too
    // small gives kInvalidArgument from getKey.
    if (!pool.getUserAttributes()) return kResultFalse;
    return pool.getUserAttributes()->getKey(index, buffer, size);
}

tresult PPool::MediaPoolInterface::setAudioEngineSuspended(bool suspended) {
    if (suspended)
        pool.suspendAudioEngine(false);
    else
        pool.resumeAudioEngine();
    return kResultOk;
}

tresult PPool::MediaPoolInterface::isMediumInTrash(FUnknown* unknown) {
    PMediaDescriptor* medium = poolMediumOf(unknown);
    if (!medium) return kInvalidArgument;
    return pool.isMediumInTrash(medium) ? kResultOk : kResultFalse;
}

tresult PPool::MediaPoolInterface::deleteMedium(FUnknown* unknown) {
    PMediaDescriptor* medium = poolMediumOf(unknown);
    if (!medium) return kInvalidArgument;
    if (!pool.containsMedia(medium)) return kResultFalse;
    // Success needs both a true answer from deleteMedia and the medium's absence from the pool
    // afterwards. The earlier containsMedia check turns away media that were not in this pool,
    // which would otherwise pass the second test.
    const bool gone = pool.deleteMedia(nullptr, {medium}, kDeleteFiles) && !pool.containsMedia(medium);
    return gone ? kResultOk : kResultFalse;
}

tresult PPool::MediaPoolInterface::findMediumFolderID(FUnknown* unknown, int32& id) {
    PMediaDescriptor* medium = poolMediumOf(unknown);
    if (!medium) return kInvalidArgument;
    GTreeEntry* folder = pool.getFolderForMedium(medium);
    if (!folder) return kResultFalse;
    id = folder->getID();
    return kResultOk;
}

tresult PPool::MediaPoolInterface::moveMediumToFolder(FUnknown* unknown, int32 folderID) {
    PMediaDescriptor* medium = poolMediumOf(unknown);
    GTreeEntry* folder = pool.findFolder(folderID);
    // Both lookups are checked together, so an unknown folder and a pointer that is no medium give
    // the same answer.
    if (!medium || !folder) return kInvalidArgument;
    GTreeEntry* parent = pool.getFolderForMedium(medium);
    // A medium that lies in no folder of this pool cannot be moved. It has to be brought in with
    // insertMediumInFolder first.
    if (!parent) return kInvalidArgument;
    // Moving a medium to where it already lies succeeds without touching the tree or announcing a
    // change.
    if (parent == folder) return kResultOk;
    GTree* tree = pool.getMediaTree();
    if (!tree->moveEntry(tree->findEntryByObject(medium), folder)) return kResultFalse;
    tree->notifyChanged(GTree::kChanged);
    return kResultOk;
}
