#include "sequencer/model/media/ppool.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppoolcache.h"
#include "sequencer/model/media/puserattributes.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

CMOBJECT_REGISTER(PPool, CmObject, PPool::kClassVersion)

namespace {

bool poolLiveFlag = false;

// Only media and folders naming disk folders may be data objects of the media tree.
bool isPoolDataObject(const CmObject* object) {
    return object && (object->isTypeOf("PMediaDescriptor") || object->isTypeOf("FNPath"));
}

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
            // The media in the order their first events come; each found again through the index.
            auto [at, fresh] = positions.emplace(medium, uses.size());
            if (fresh)
                uses.push_back({medium, 1});
            else
                ++uses[at->second].eventCount;
        }
        return kSkipChildren;
    }

private:
    std::vector<PPool::MediaUse>& uses;
    std::unordered_map<const PMediaDescriptor*, size_t> positions;
};

// Paths resolved through links, and whether one lies below another: shared with the conversions.
using PoolConversion::isInsideResolved;
using PoolConversion::resolvedNative;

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

// The medium's first file, or null.
FNPath* firstFileOf(const PMediaDescriptor& medium) {
    if (medium.isTypeOf("PAudioClip")) {
        PClipAudio* audio = static_cast<const PAudioClip&>(medium).getAudio();
        if (FNPath* file = audio && audio->countFiles() > 0 ? audio->getFilePath(0) : nullptr) return file;
    }
    return medium.getPath();
}

// The media of one pool by the name of their first file, while the pool takes in a batch of
// media: each insertion looks for the media sharing its file to number it apart, and a walk of
// the whole tree per insertion made joining n media take n^2 steps. The media are found again by
// name and then compared as the walk compares them; their numbers are read as they stand.
struct PoolFileNameIndex {
    const PPool* pool = nullptr;
    // The pool's medium count the index stands for; any other count (media that came or went
    // another way) makes it index the tree again.
    size_t listedCount = SIZE_MAX;
    std::unordered_map<std::u16string, std::vector<PMediaDescriptor*>> byName;

    static std::u16string keyOf(const FNPath& file) { return std::u16string(file.getName().text16()); }
    void add(PMediaDescriptor* medium) {
        if (FNPath* file = firstFileOf(*medium)) byName[keyOf(*file)].push_back(medium);
    }
};

// The index of the batch that runs (main thread only), null outside one.
PoolFileNameIndex* poolFileNameIndex = nullptr;

// Installs an index for the pool for the length of a scope.
class PoolFileNameIndexScope {
public:
    explicit PoolFileNameIndexScope(const PPool& pool) : previous(poolFileNameIndex) {
        index.pool = &pool;
        poolFileNameIndex = &index;
    }
    ~PoolFileNameIndexScope() { poolFileNameIndex = previous; }
    PoolFileNameIndexScope(const PoolFileNameIndexScope&) = delete;
    PoolFileNameIndexScope& operator=(const PoolFileNameIndexScope&) = delete;

private:
    PoolFileNameIndex index;
    PoolFileNameIndex* previous;
};

} // namespace

namespace {

// The steps a medium asks of its pool when its use changes.
class PoolLinkOfPools : public PMediaDescriptor::PoolLink {
public:
    IMediaPool* interfaceOf(PPool& pool) override {
        void* face = nullptr;
        if (pool.queryInterface(IMediaPool::iid, &face) != kResultOk || !face) return nullptr;
        auto* media = static_cast<IMediaPool*>(face);
        media->release(); // lent: the pool lives as long as its medium points to it
        return media;
    }
    void insertMedium(PPool& pool, PMediaDescriptor& medium) override {
        // The medium added a reference for the pool, which the tree's entry takes over.
        const bool listed = pool.containsMedia(&medium);
        if (listed || !pool.insertMedium(&medium)) {
            medium.release();
            return;
        }
        medium.release();
    }
    bool isInTrash(PPool& pool, PMediaDescriptor& medium) override { return pool.isMediumInTrash(&medium); }
    void moveMediumToTrash(PPool& pool, PMediaDescriptor& medium) override {
        pool.moveMediumToTrash(&medium);
    }
    void restoreMediumFromTrash(PPool& pool, PMediaDescriptor& medium) override {
        pool.restoreMediumFromTrash(&medium);
    }
    void notify(PPool& pool, PMediaDescriptor&, int32 message) override { pool.notifyChanged(message); }
    // A non-zero option shows the rename's messages.
    bool renameMediumFile(PPool& pool, PMediaDescriptor& medium, const char16* name, int32 option) override {
        return pool.renameMediumFile(&medium, name, option != 0);
    }
};

PoolLinkOfPools poolLinkOfPools;

// Installed while static data is made, as every program that has pools links this file.
const bool poolLinkInstalled = [] {
    PMediaDescriptor::setPoolLink(&poolLinkOfPools);
    return true;
}();

} // namespace

PPool::PPool(MRoot* root) : root(root) {
    createDefaultTree();
    loadUserAttributes();
}

PPool::PPool(const FNPath* folder) {
    if (folder) workingDirectory = new FNPath(*folder);
    createDefaultTree();
    loadUserAttributes();
}

void PPool::loadUserAttributes() {
    if (userAttributes) userAttributes->release();
    userAttributes = PUserAttributes::fromDefaults();
}

PPool::~PPool() {
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    for (PMediaDescriptor* medium : media)
        if (medium->getPool() == this) medium->setPool(nullptr);
    setRoot(nullptr);
    dropTree();
    if (userAttributes) userAttributes->release();
    if (documentPath) documentPath->release();
    if (workingDirectory) workingDirectory->release();
    if (audioFolderPath) audioFolderPath->release();
    for (FNPath* folder : recordFolders) folder->release();
}

void PPool::setLiveFlag(bool on) {
    poolLiveFlag = on;
}

bool PPool::getLiveFlag() {
    return poolLiveFlag;
}

void PPool::setRoot(MRoot* newRoot) {
    MRoot* old = root;
    root = newRoot;
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    // Media that outlive their project (a copy, a command, a clipboard holds them) must not
    // point at a root that is gone: leaving the root clears theirs too.
    for (PMediaDescriptor* medium : media)
        if (newRoot || (old && medium->getRoot() == old)) medium->setRoot(newRoot);
}

bool PPool::isModified() const {
    return mediaTree && mediaTree->isModified();
}

void PPool::setModified() {
    if (mediaTree) mediaTree->setModified(true);
}

void PPool::clearModified() {
    if (mediaTree) mediaTree->setModified(false);
}

int32 PPool::getPoolID() {
    if (poolID != 0) return poolID;
    static std::mt19937 numbers{std::random_device{}()};
    while (poolID == 0) poolID = int32(numbers());
    return poolID;
}

// The tree

void PPool::dropTree() {
    audioFolder = recordFolderEntry = trashFolder = nullptr;
    listed.clear();
    if (!mediaTree) return;
    mediaTree->removeDependent(this);
    mediaTree->release();
    mediaTree = nullptr;
}

namespace {

// The classes the media tree's entries carry: media and the paths of folders on disk. A stored
// tree makes objects of no other class.
std::vector<const char8*> poolTreeDataClasses() {
    return {"PMediaDescriptor", "FNPath"};
}

} // namespace

void PPool::adoptTree(GTree* tree) {
    dropTree();
    mediaTree = tree;
    if (!tree) return;
    tree->addDependent(this);
    tree->setDataClasses(poolTreeDataClasses());
    relistMedia();
}

void PPool::relistMedia() {
    listed.clear();
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    listed.insert(media.begin(), media.end());
}

void PPool::createDefaultTree() {
    adoptTree(new GTree(kRootName, nullptr, GTree::kOwnsObjects | GTree::kSorted));
    GTreeEntry* top = mediaTree->getRoot();
    audioFolder = mediaTree->addEntry(top, kAudioFolderName, -1);
    trashFolder = mediaTree->addEntry(top, kTrashFolderName, -1);
    for (auto [folder, id] :
         {std::pair{audioFolder, kAudioFolderID}, std::pair{trashFolder, kTrashFolderID}}) {
        if (!folder) continue;
        folder->setFlag(GTreeEntry::kEditable, false);
        folder->setID(id);
    }
    mediaTree->updateLastID();
    mediaTree->setModified(false);
}

namespace {

// Gives the top folders of an older tree their IDs by position and renumbers what lies below.
void poolNumberOlderTopFolders(GTree& tree, const std::vector<GTreeEntry*>& top) {
    const size_t count = top.size();
    if (count == 3) {
        tree.renumberIDs(false);
        return;
    }
    for (size_t i = 0; i < count; i++) {
        int32 id = 0;
        if (i == 0)
            id = 1;
        else if (count < 4)
            id = i == 1 ? 2 : 0;
        else
            id = i == 1 ? -1 : i == 2 ? 2 : 0;
        top[i]->setID(id);
    }
    if (count > 1) top.back()->setID(3);
    tree.renumberIDs(true);
}

} // namespace

void PPool::setupFolders() {
    if (!mediaTree || !mediaTree->getRoot() || mediaTree->getRoot()->subEntryCount() == 0) {
        createDefaultTree();
        return;
    }
    GTreeEntry* top = mediaTree->getRoot();
    std::vector<GTreeEntry*> folders;
    for (GTreeEntry* entry = top->getFirstSubEntry(); entry; entry = entry->getNextSibling())
        folders.push_back(entry);
    const bool current = std::all_of(folders.begin(), folders.end(), [](GTreeEntry* entry) {
        const int32 id = entry->getID();
        return id == -1 || id == 1 || id == 2 || id == 3;
    });
    if (current) {
        const bool hasTrash = std::any_of(folders.begin(), folders.end(),
                                          [](GTreeEntry* entry) { return entry->getID() == 3; });
        if (!hasTrash && folders.size() > 1) {
            folders.back()->setID(kTrashFolderID);
            mediaTree->renumberIDs(true);
        }
    } else {
        poolNumberOlderTopFolders(*mediaTree, folders);
    }
    audioFolder = trashFolder = nullptr;
    GTreeEntry* package = nullptr;
    for (GTreeEntry* entry : folders) {
        // A medium stored at the top is no folder, whatever its ID.
        if (entry->getObject() && entry->getObject()->isTypeOf("PMediaDescriptor")) continue;
        if (entry->getID() == kAudioFolderID && !audioFolder) audioFolder = entry;
        if (entry->getID() == kTrashFolderID && !trashFolder) trashFolder = entry;
        if (entry->getID() == -1 && !package) package = entry;
    }
    if (audioFolder && !audioFolder->getObject()) audioFolder->setName(kAudioFolderName);
    if (trashFolder && !trashFolder->getObject()) trashFolder->setName(kTrashFolderName);
    bool trashAdded = false;
    // A stored tree without an Audio folder gets one, as it gets a missing Trash.
    if (!audioFolder) {
        audioFolder = mediaTree->addEntry(top, kAudioFolderName, 0);
        if (audioFolder) {
            audioFolder->setID(kAudioFolderID);
            trashAdded = true;
        }
    }
    if (!trashFolder) {
        trashFolder = mediaTree->addEntry(top, kTrashFolderName, -1);
        if (trashFolder) {
            trashFolder->setFlag(GTreeEntry::kEditable, false);
            trashFolder->setID(kTrashFolderID);
            trashAdded = true;
        }
    }
    for (GTreeEntry* fixed : {audioFolder, trashFolder}) {
        if (!fixed) continue;
        fixed->setFlag(GTreeEntry::kEditable, false);
        fixed->setFlag(GTreeEntry::kExpandable, true);
    }
    if (package) {
        if (recordFolderEntry &&
            (recordFolderEntry == package || package->isAncestorOf(recordFolderEntry, true)))
            recordFolderEntry = nullptr;
        mediaTree->removeEntry(package);
    }
    // An added folder takes ID 1 or 3, which an entry below the top folders may hold: those are
    // numbered again above the top folders.
    if (trashAdded) mediaTree->renumberIDs(true);
    // What another program stored in the tree is not a medium of this pool.
    std::vector<GTreeEntry*> foreign;
    GTreeIterator walk(mediaTree, GTreeIterator::kObjectsRecursive);
    while (!walk.done()) {
        GTreeEntry* entry = walk.next();
        if (entry != top && !isPoolDataObject(entry->getObject())) foreign.push_back(entry);
    }
    for (GTreeEntry* entry : foreign) mediaTree->removeEntry(entry);
    relistMedia();
}

GTreeEntry* PPool::findFolder(int32 id) const {
    GTreeEntry* entry = mediaTree ? mediaTree->findEntryByID(id) : nullptr;
    return entry && entry->isExpandable() &&
                   !(entry->getObject() && entry->getObject()->isTypeOf("PMediaDescriptor"))
               ? entry
               : nullptr;
}

void PPool::collectMedia(std::vector<PMediaDescriptor*>& out, const char8* className) const {
    if (!mediaTree) return;
    GTreeIterator walk(mediaTree, GTreeIterator::kObjectsRecursive);
    while (!walk.done()) {
        CmObject* object = walk.next()->getObject();
        if (!object || !object->isTypeOf("PMediaDescriptor")) continue;
        if (className && !object->isTypeOf(className)) continue;
        out.push_back(static_cast<PMediaDescriptor*>(object));
    }
}

GTreeEntry* PPool::findMediumEntry(const PMediaDescriptor* medium) const {
    return medium && mediaTree ? mediaTree->findEntryByObject(medium) : nullptr;
}

GTreeEntry* PPool::getFolderForMedium(const PMediaDescriptor* medium) const {
    GTreeEntry* entry = findMediumEntry(medium);
    return entry ? entry->getParentEntry() : nullptr;
}

bool PPool::collectDataNodes(TArray<MDataNode*>& list) const {
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    for (PMediaDescriptor* medium : media) list.add(medium);
    return !media.empty();
}

void PPool::collectMediaForPath(const FNPath* path, std::vector<PMediaDescriptor*>& list) const {
    if (!path) return;
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    for (PMediaDescriptor* medium : media)
        if (FNPath* file = firstFileOf(*medium); file && file->isEqual(path)) list.push_back(medium);
}

bool PPool::collectMusicalDomainMedia(std::vector<PMediaDescriptor*>& list) const {
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    bool any = false;
    for (PMediaDescriptor* medium : media) {
        if (medium->getTimeDomain().type != TTimeDomain::kMusicalTicks) continue;
        list.push_back(medium);
        any = true;
    }
    return any;
}

void PPool::notify(CmObject* sender, int32 message) {
    if (sender && sender == mediaTree) {
        notifyChanged(kMediaTreeChanged);
        return;
    }
    CmObject::notify(sender, message);
}

// Media

int32 PPool::countMedia(const char8* className) const {
    std::vector<PMediaDescriptor*> media;
    collectMedia(media, className);
    return int32(media.size());
}

PMediaDescriptor* PPool::getMediumAt(int32 index, const char8* className) const {
    std::vector<PMediaDescriptor*> media;
    collectMedia(media, className);
    if (index < 0 || index >= int32(media.size())) return nullptr;
    return media[size_t(index)];
}

bool PPool::containsMedia(const PMediaDescriptor* medium) const {
    return medium && listed.count(medium) > 0;
}

PMediaDescriptor* PPool::insertMedium(PMediaDescriptor* medium, GTreeEntry* folder) {
    if (!medium) return nullptr;
    if (containsMedia(medium)) {
        if (!medium->getPool()) medium->setPool(this);
        return medium;
    }
    if (!mediaTree) return nullptr;
    const bool rootGiven = root && !medium->getRoot();
    const bool poolGiven = !medium->getPool();
    if (rootGiven) medium->setRoot(root);
    if (poolGiven) medium->setPool(this);
    GTreeEntry* target = folder;
    if (!target) {
        const bool recording = (medium->getStateFlags() & PMediaDescriptor::kRecorded) != 0;
        if (recording) target = recordFolderEntry ? recordFolderEntry : audioFolder;
        if (!target && medium->isTypeOf("PAudioClip")) target = audioFolder;
        if (!target) target = mediaTree->getRoot();
    }
    medium->addRef();
    const String name(medium->getName());
    if (!target || !mediaTree->addEntry(target, medium, name.text16(), -1)) {
        // The tree released the reference it was offered. A medium the pool did not take must
        // not point at it: the pool may go while the medium stays.
        if (!target) medium->release();
        if (poolGiven) medium->setPool(nullptr);
        if (rootGiven) medium->setRoot(nullptr);
        return nullptr;
    }
    listed.insert(medium);
    makeHistoryNumberUnique(medium);
    mediaTree->notifyChanged(GTree::kChanged);
    return medium;
}

bool PPool::addMedia(PMediaDescriptor* medium) {
    if (!medium || containsMedia(medium)) return false;
    return insertMedium(medium) != nullptr;
}

bool PPool::removeMedium(PMediaDescriptor* medium) {
    takeOut(medium);
    return true;
}

bool PPool::takeOut(PMediaDescriptor* medium) {
    GTreeEntry* entry = findMediumEntry(medium);
    if (!entry) return false;
    // Every entry of the medium goes, and the media below an entry go with it: the list keeps
    // exactly the media the tree holds, and no medium outside the tree points at the pool.
    std::vector<PMediaDescriptor*> leaving{medium};
    medium->addRef();
    bool removed = false;
    for (; entry; entry = findMediumEntry(medium)) {
        GTreeIterator below(mediaTree, entry, GTreeIterator::kObjectsRecursive);
        while (!below.done()) {
            CmObject* object = below.next()->getObject();
            if (!object || object == medium || !object->isTypeOf("PMediaDescriptor")) continue;
            leaving.push_back(static_cast<PMediaDescriptor*>(object));
            object->addRef();
        }
        if (!mediaTree->removeEntry(entry)) break;
        removed = true;
    }
    // entry is null now exactly when no entry of the medium is left.
    for (PMediaDescriptor* gone : leaving) {
        if (!removed || (gone == medium ? entry != nullptr : findMediumEntry(gone) != nullptr)) continue;
        listed.erase(gone);
        if (gone->getPool() == this) gone->setPool(nullptr);
        // A medium out of the pool no longer belongs to the project: it keeps no root that
        // dangles once the project goes while a command or a copy still holds the medium.
        if (root && gone->getRoot() == root) gone->setRoot(nullptr);
    }
    for (PMediaDescriptor* gone : leaving) gone->release();
    if (removed) mediaTree->notifyChanged(GTree::kChanged);
    return removed;
}

void PPool::makeHistoryNumberUnique(PMediaDescriptor* medium) {
    PoolFileNameIndex* index =
        poolFileNameIndex && poolFileNameIndex->pool == this ? poolFileNameIndex : nullptr;
    if (index && medium && mediaTree) {
        // The index follows the media this pool takes in one by one; anything else rebuilds it.
        if (index->listedCount + 1 == listed.size() && containsMedia(medium)) {
            index->add(medium);
        } else {
            index->byName.clear();
            std::vector<PMediaDescriptor*> media;
            collectMedia(media);
            for (PMediaDescriptor* each : media) index->add(each);
        }
        index->listedCount = listed.size();
    }
    if (!medium || !mediaTree || (medium->getPool() && medium->getPool() != this)) return;
    FNPath* file = firstFileOf(*medium);
    if (!file) return;
    int32 number = medium->getHistoryNumber();
    // The new number is above every other number of the file, and never below the medium's own.
    auto consider = [&](PMediaDescriptor* other) {
        FNPath* otherFile = firstFileOf(*other);
        // The names first: most files of a pool differ in them, and that test is cheap.
        if (!otherFile || otherFile->getName() != file->getName() || !otherFile->isEqual(file)) return;
        if (other->getHistoryNumber() >= number) number = other->getHistoryNumber() + 1;
    };
    if (index) {
        auto bucket = index->byName.find(PoolFileNameIndex::keyOf(*file));
        if (bucket != index->byName.end())
            for (PMediaDescriptor* other : bucket->second)
                if (other != medium && containsMedia(other)) consider(other);
    } else {
        GTreeIterator walk(mediaTree, GTreeIterator::kObjectsRecursive);
        while (!walk.done()) {
            CmObject* object = walk.next()->getObject();
            if (!object || object == medium || !object->isTypeOf("PMediaDescriptor")) continue;
            consider(static_cast<PMediaDescriptor*>(object));
        }
    }
    if (number != medium->getHistoryNumber()) medium->setHistoryNumber(number);
}

bool PPool::isMediumInTrash(const PMediaDescriptor* medium) const {
    GTreeEntry* entry = findMediumEntry(medium);
    return entry && trashFolder && trashFolder->isAncestorOf(entry, true);
}

bool PPool::isOnlyMediumForFile(const PMediaDescriptor* medium) const {
    FNPath* file = medium ? firstFileOf(*medium) : nullptr;
    if (!file) return true;
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    int32 users = 0;
    for (PMediaDescriptor* other : media)
        if (FNPath* otherFile = firstFileOf(*other); otherFile && otherFile->isEqual(file)) ++users;
    return users <= 1;
}

bool PPool::usesPath(const FNPath* path) const {
    if (!path) return false;
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    for (PMediaDescriptor* medium : media)
        for (FNPath* file : filesOf(*medium))
            if (file->isEqual(path)) return true;
    return false;
}

bool PPool::moveMediumToTrash(PMediaDescriptor* medium) {
    GTreeEntry* entry = findMediumEntry(medium);
    GTreeEntry* parent = entry ? entry->getParentEntry() : nullptr;
    if (!parent || !parent->isExpandable() || !trashFolder) return false;
    if (parent == trashFolder) return true;
    if (!mediaTree->moveEntry(entry, trashFolder)) return false;
    mediaTree->notifyChanged(GTree::kChanged);
    return true;
}

bool PPool::restoreMediumFromTrash(PMediaDescriptor* medium) {
    GTreeEntry* entry = findMediumEntry(medium);
    GTreeEntry* parent = entry ? entry->getParentEntry() : nullptr;
    if (!parent) return false;
    GTreeEntry* target = nullptr;
    bool result = true;
    if (medium->isTypeOf("PAudioClip")) {
        const bool recording = (medium->getStateFlags() & PMediaDescriptor::kRecorded) != 0;
        target = recording && recordFolderEntry ? recordFolderEntry : audioFolder;
    }
    if (!target) {
        target = mediaTree->getRoot();
        result = false;
    }
    if (!target || !mediaTree->moveEntry(entry, target)) return false;
    mediaTree->notifyChanged(GTree::kChanged);
    return result;
}

void PPool::joinEventMedia(std::vector<MediaUse>* uses) {
    std::vector<MediaUse> found;
    if (root) {
        MediaUseCounter counter(found);
        walkTracks(root->getContentNode(), nullptr, counter);
    }
    {
        // Media of an earlier program's project all join here, one by one.
        PoolFileNameIndexScope batch(*this);
        for (const MediaUse& use : found)
            if (!containsMedia(use.medium)) insertMedium(use.medium);
    }
    std::unordered_map<const PMediaDescriptor*, int32> counts;
    counts.reserve(found.size());
    for (const MediaUse& use : found) counts[use.medium] = use.eventCount;
    // The media in tree order with their entries, from one walk.
    std::vector<std::pair<PMediaDescriptor*, GTreeEntry*>> media;
    if (mediaTree) {
        GTreeIterator walk(mediaTree, GTreeIterator::kObjectsRecursive);
        while (!walk.done()) {
            GTreeEntry* entry = walk.next();
            CmObject* object = entry->getObject();
            if (object && object->isTypeOf("PMediaDescriptor"))
                media.emplace_back(static_cast<PMediaDescriptor*>(object), entry);
        }
    }
    if (uses) uses->clear();
    std::unordered_map<const PMediaDescriptor*, int32> entriesOf;
    for (auto [medium, entry] : media) ++entriesOf[medium];
    for (auto [medium, entry] : media) {
        auto counted = counts.find(medium);
        const int32 count = counted == counts.end() ? 0 : counted->second;
        // A recording rests in the Trash while no event plays it. A medium with one entry is
        // judged and moved by the entry the walk found (a move keeps every entry); one the tree
        // holds twice is looked up by its first entry as it stands now.
        if (root && (medium->getStateFlags() & PMediaDescriptor::kRecorded)) {
            const bool single = entriesOf[medium] == 1;
            const bool inTrash =
                single ? trashFolder && trashFolder->isAncestorOf(entry, true) : isMediumInTrash(medium);
            if (count == 0 && !inTrash) {
                GTreeEntry* parent = single ? entry->getParentEntry() : nullptr;
                if (!single)
                    moveMediumToTrash(medium);
                else if (parent && parent->isExpandable() && trashFolder && parent != trashFolder &&
                         mediaTree->moveEntry(entry, trashFolder))
                    mediaTree->notifyChanged(GTree::kChanged);
            } else if (count > 0 && inTrash) {
                restoreMediumFromTrash(medium);
            }
        }
        if (uses) uses->push_back({medium, count});
    }
}

void PPool::collectMediaUse(std::vector<MediaUse>& out) {
    joinEventMedia(&out);
}

FNPath* PPool::getWorkingDirectory() const {
    return root ? root->getWorkingDirectory() : workingDirectory;
}

void PPool::addConstraintChecker(ConstraintChecker* checker) {
    if (checker &&
        std::find(constraintCheckers.begin(), constraintCheckers.end(), checker) == constraintCheckers.end())
        constraintCheckers.push_back(checker);
}

void PPool::removeConstraintChecker(ConstraintChecker* checker) {
    constraintCheckers.erase(std::remove(constraintCheckers.begin(), constraintCheckers.end(), checker),
                             constraintCheckers.end());
}

void PPool::checkConstraints(PMediaDescriptor& medium, GAction& action) {
    // A checker may leave the list while it is told.
    const std::vector<ConstraintChecker*> checkers = constraintCheckers;
    for (ConstraintChecker* checker : checkers)
        if (std::find(constraintCheckers.begin(), constraintCheckers.end(), checker) !=
            constraintCheckers.end())
            checker->checkConstraints(medium, action);
}

bool PPool::isInsidePoolFolder(const PMediaDescriptor& medium) const {
    FNPath* folder = getWorkingDirectory();
    std::string resolvedFolder;
    if (!folder || !resolvedNative(*folder, resolvedFolder)) return false;
    std::vector<FNPath*> files = filesOf(medium);
    if (files.empty()) return false;
    for (FNPath* file : files) {
        std::string resolvedFile;
        if (!resolvedNative(*file, resolvedFile) || !isInsideResolved(resolvedFile, resolvedFolder))
            return false;
    }
    return true;
}

bool PPool::checkAllMedia() {
    joinEventMedia(nullptr);
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    for (PMediaDescriptor* medium : media) {
        if (!medium->getPool()) medium->setPool(this);
        const bool exists = medium->checkFilesExist();
        medium->setStateFlag(PMediaDescriptor::kOnlineChecked, true);
        medium->setStateFlag(PMediaDescriptor::kOnline, exists);
    }
    return true;
}

void PPool::removeMissingMedia() {
    std::vector<PMediaDescriptor*> media;
    collectMedia(media);
    std::vector<PMediaDescriptor*> missing;
    for (PMediaDescriptor* medium : media) {
        const int32 flags = medium->getStateFlags();
        if ((flags & PMediaDescriptor::kOnlineChecked) && !(flags & PMediaDescriptor::kOnline))
            missing.push_back(medium);
    }
    deleteMedia(nullptr, missing, kKeepFiles);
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

bool PPool::setRecordFolderEntry(GTreeEntry* folder) {
    if (!folder || !audioFolder) return false;
    if (folder == audioFolder) {
        recordFolderEntry = nullptr;
    } else {
        if (!audioFolder->isAncestorOf(folder, true)) return false;
        recordFolderEntry = folder;
    }
    notifyChanged(kRecordFolderChanged);
    return true;
}

void PPool::replaceRecordFolders(const std::vector<FNPath*>& folders) {
    for (FNPath* folder : recordFolders) folder->release();
    recordFolders.clear();
    for (FNPath* folder : folders) recordFolders.push_back(new FNPath(*folder));
    recordFolderIndex = -1;
}

// Stored forms

bool PPool::storeAttributes(FAttributes& attributes) {
    if (!mediaTree) createDefaultTree();
    auto store = [&attributes](const char8* key, CmObject* object) {
        if (!object) return;
        object->addRef();
        attributes.setObject(key, object, true);
    };
    store(kMediaTreeKey, mediaTree);
    if (!root) store(kWorkingDirectoryKey, workingDirectory);
    store(kDocumentPathKey, documentPath);
    if (recordFolderEntry) attributes.setObject(kRecordFolderKey, recordFolderEntry, false);
    if (recordFolderIndex >= 0) attributes.setInt(kPhysicalRecordFolderIndexKey, recordFolderIndex);
    auto* folders = new CmArray;
    folders->setOwnership(CmContainer::kOwning);
    for (FNPath* folder : recordFolders) folders->add(new FNPath(*folder));
    attributes.setObject(kRecordFoldersKey, folders, true);
    attributes.setInt(kPoolIDKey, poolID);
    store(kUserAttributesKey, userAttributes);
    return true;
}

namespace {

// The object under key when it is an FNPath (one reference), else null.
FNPath* poolStoredPath(FAttributes& attributes, const char8* key) {
    CmObject* object = attributes.getObject(key, "FNPath");
    if (!object) return nullptr;
    if (object->isTypeOf("FNPath")) return static_cast<FNPath*>(object);
    object->release();
    return nullptr;
}

void poolReplacePath(FNPath*& slot, FNPath* value) {
    if (slot) slot->release();
    slot = value;
}

// Whether entry is a folder entry of tree (its parent links lead to the tree's root, and it
// holds no medium).
bool poolEntryOfTree(const GTreeEntry* entry, const GTree* tree) {
    return entry && tree && entry->getTree() == tree && entry->isExpandable() &&
           !(entry->getObject() && entry->getObject()->isTypeOf("PMediaDescriptor"));
}

} // namespace

bool PPool::restoreAttributes(FAttributes& attributes) {
    dropTree();
    CmObject* tree = nullptr;
    {
        GTree::DataClassScope classes(poolTreeDataClasses());
        tree = attributes.getObject(kMediaTreeKey, "GTree");
    }
    if (tree && !tree->isTypeOf("GTree")) {
        tree->release();
        tree = nullptr;
    }
    if (!tree) {
        // A pool stored before the media tree (or without one) starts as a new default pool;
        // the media of the project's events join it when the project is connected.
        createDefaultTree();
        return true;
    }
    adoptTree(static_cast<GTree*>(tree));
    if (GTreeEntry* top = mediaTree->getRoot()) {
        if (!top->getObject()) top->setName(kRootName);
    }
    poolReplacePath(workingDirectory, poolStoredPath(attributes, kWorkingDirectoryKey));
    poolReplacePath(documentPath, poolStoredPath(attributes, kDocumentPathKey));
    recordFolderEntry = nullptr;
    if (CmObject* entry = attributes.getObject(kRecordFolderKey, "GTreeEntry")) {
        if (entry->isTypeOf("GTreeEntry") && poolEntryOfTree(static_cast<GTreeEntry*>(entry), mediaTree))
            recordFolderEntry = static_cast<GTreeEntry*>(entry);
        entry->release();
    }
    // The stored index names an element of the stored list; only its paths are kept, so each
    // stored position is mapped to its kept one (-1 for what was dropped).
    std::vector<int32> keptAt;
    bool listRead = false;
    if (CmObject* stored = attributes.getObject(kRecordFoldersKey, "CmArray")) {
        if (stored->isTypeOf("CmArray")) {
            auto* list = static_cast<CmArray*>(stored);
            std::vector<FNPath*> folders;
            for (int32 i = 0, n = list->count(); i < n; i++) {
                CmObject* item = list->at(i);
                const bool path = item && item->isTypeOf("FNPath");
                keptAt.push_back(path ? int32(folders.size()) : -1);
                if (path) folders.push_back(static_cast<FNPath*>(item));
            }
            replaceRecordFolders(folders);
            listRead = true;
        }
        stored->release();
    }
    int32 index = -1;
    if (attributes.getInt(kPhysicalRecordFolderIndexKey, index) && index >= 0) {
        if (listRead) index = index < int32(keptAt.size()) ? keptAt[size_t(index)] : -1;
        if (index >= 0 && index < int32(recordFolders.size())) recordFolderIndex = index;
    }
    int32 storedID = 0;
    if (attributes.getInt(kPoolIDKey, storedID)) poolID = storedID;
    if (userAttributes) userAttributes->release();
    userAttributes = nullptr;
    if (CmObject* stored = attributes.getObject(kUserAttributesKey, "PUserAttributes")) {
        if (stored->isTypeOf("PUserAttributes"))
            userAttributes = static_cast<PUserAttributes*>(stored);
        else
            stored->release();
    }
    setupFolders();
    if (recordFolderEntry && !poolEntryOfTree(recordFolderEntry, mediaTree)) recordFolderEntry = nullptr;
    clearModified();
    return true;
}

namespace {

// The next object of the archive when it is of class typeName (one reference), else null; a
// record of another class is released.
CmObject* poolReadTyped(CmArchive& archive, const char8* typeName) {
    CmObject* object = archive.readObject(typeName);
    if (object && !object->isTypeOf(typeName)) {
        object->release();
        return nullptr;
    }
    return object;
}

} // namespace

bool PPool::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    dropTree();
    const int32 version = archive.getClassVersion("PPool");
    if (version <= 0) {
        // The form before the tree: one int32 0. Anything else is the tree's form.
        const int64 at = stream->tell();
        int32 count = -1;
        if (stream->readInt32(count) && count == 0) {
            createDefaultTree();
            return archive.checkStream() == 0;
        }
        if (at < 0 || stream->seek(at, FStreamer::kSeekSet) != at) {
            createDefaultTree();
            archive.checkStream();
            return false;
        }
    }
    CmObject* tree = nullptr;
    {
        GTree::DataClassScope classes(poolTreeDataClasses());
        tree = poolReadTyped(archive, "GTree");
    }
    if (archive.getStatus() == CmArchive::kStreamError) {
        if (tree) tree->release();
        createDefaultTree();
        return false;
    }
    archive.resetStatus();
    if (tree)
        adoptTree(static_cast<GTree*>(tree));
    else
        createDefaultTree();
    poolReplacePath(workingDirectory, static_cast<FNPath*>(poolReadTyped(archive, "FNPath")));
    archive.resetStatus();
    poolReplacePath(documentPath, static_cast<FNPath*>(poolReadTyped(archive, "FNPath")));
    archive.resetStatus();
    recordFolderEntry = nullptr;
    if (version >= 1) {
        if (CmObject* entry = poolReadTyped(archive, "GTreeEntry")) {
            if (poolEntryOfTree(static_cast<GTreeEntry*>(entry), mediaTree))
                recordFolderEntry = static_cast<GTreeEntry*>(entry);
            entry->release();
        }
        archive.resetStatus();
    }
    if (version >= 2) {
        int32 storedID = 0;
        if (stream->readInt32(storedID)) poolID = storedID;
    }
    if (version >= 3) {
        if (userAttributes) userAttributes->release();
        userAttributes = static_cast<PUserAttributes*>(poolReadTyped(archive, "PUserAttributes"));
        archive.resetStatus();
    }
    setupFolders();
    if (recordFolderEntry && !poolEntryOfTree(recordFolderEntry, mediaTree)) recordFolderEntry = nullptr;
    clearModified();
    return archive.checkStream() == 0;
}

bool PPool::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (!mediaTree) createDefaultTree();
    archive.writeObject(mediaTree);
    archive.writeObject(root ? nullptr : workingDirectory);
    archive.writeObject(documentPath);
    archive.writeObject(recordFolderEntry);
    stream->writeInt32(poolID);
    archive.writeObject(userAttributes);
    if (archive.checkStream() != 0) return false;
    mediaTree->setModified(false);
    return true;
}

// The cache file

namespace {

// The pool's media in tree order as the cache file sees them.
class PoolCacheMediaOfPool : public PPoolCacheMedia {
public:
    // The media of one walk of the tree, which the pool gives.
    explicit PoolCacheMediaOfPool(std::vector<PMediaDescriptor*> media) : media(std::move(media)) {}
    int32 countMedia() override { return int32(media.size()); }
    bool writeCacheData(int32 index, CmArchive& archive) override {
        return archive.getStream() && media[size_t(index)]->writeCacheData(*archive.getStream());
    }
    bool readCacheData(int32 index, CmArchive& archive) override {
        return archive.getStream() && media[size_t(index)]->readCacheData(*archive.getStream());
    }
    void releaseCacheData(int32 index) override { media[size_t(index)]->releaseCacheData(); }

private:
    std::vector<PMediaDescriptor*> media;
};

} // namespace

bool PPool::writeCacheFile(const FNPath& path, const FFileType& type) {
    std::vector<PMediaDescriptor*> inTreeOrder;
    collectMedia(inTreeOrder);
    PoolCacheMediaOfPool media(std::move(inTreeOrder));
    if (media.countMedia() == 0) return true;
    FNPath cache(path);
    makeCompanionPath(path, type, cache);
    FNFileSystem* files = FNFileSystem::instance();
    if (!files) return true;
    FStream* stream = files->createStream(&cache, FFileSystem::kRead | FFileSystem::kWrite, nullptr);
    if (!stream) return true;
    const bool written = PPoolCache::write(*stream, media);
    files->closeStream(stream);
    // A cache without a block (or one cut short) would only cost a read.
    if (!written) files->deleteFile(&cache);
    return true;
}

bool PPool::readCacheFile(const FNPath& path, const FFileType& type) {
    std::vector<PMediaDescriptor*> inTreeOrder;
    collectMedia(inTreeOrder);
    PoolCacheMediaOfPool media(std::move(inTreeOrder));
    if (media.countMedia() == 0) return true;
    FNPath cache(path);
    makeCompanionPath(path, type, cache);
    FNFileSystem* files = FNFileSystem::instance();
    if (!files || !files->fileExists(&cache)) return true;
    FStream* stream = files->openStream(&cache, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!stream) return true;
    const bool read = PPoolCache::read(*stream, media);
    files->closeStream(stream);
    return read;
}
