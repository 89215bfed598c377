#include "sequencer/ui/trees/gtreeentry.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/archives/fxmlobject.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/gtreeiterator.h"

#include <algorithm>

CMOBJECT_REGISTER(GTreeEntry, CmIDLink, 3)

namespace {

// An object record of the binary archive takes at least its four-byte marker.
constexpr int64 kTreeEntrySmallestRecord = 4;

// The binary form that stored the sub-entry list as one list object.
constexpr int32 kTreeEntryListObjectVersion = 1;
// The first binary form with the entry's ID.
constexpr int32 kTreeEntryIDVersion = 3;

int32 treeEntryCountBelow(const GTreeEntry* entry, bool recursive, int32 onlyFlags) {
    GTreeIterator it(entry->getTree(), const_cast<GTreeEntry*>(entry),
                     GTreeIterator::kAll | (recursive ? GTreeIterator::kRecursive : 0) | onlyFlags);
    int32 n = 0;
    while (!it.done()) {
        it.next();
        n++;
    }
    return n;
}

// While an entry reads its data object from a binary archive: the first object the archive is
// about to make is that object, and the tree being read decides on its class before anything
// is made. Whatever the object then reads itself goes to the filter that was in place.
struct TreeEntryDataFilter {
    CmArchive::ClassFilter outer;
    void* outerContext;
    const GTree* tree;
    bool decided;

    static bool accept(void* context, const MetaClass* metaClass) {
        auto* self = static_cast<TreeEntryDataFilter*>(context);
        if (!self->decided) {
            self->decided = true;
            return self->tree && self->tree->acceptsDataClass(metaClass);
        }
        return !self->outer || self->outer(self->outerContext, metaClass);
    }
};

// The class a stored attribute object would be made of: the stored name of an instance (or of
// the instance a reference names), or the class of an object that exists already. Null when
// the cell holds no object.
const MetaClass* treeEntryStoredClass(FAttributes& attributes, const char8* key, const CmObject*& existing) {
    existing = nullptr;
    FStringIDAttribute* cell = attributes.find(key);
    CmObject* stored = cell && cell->isObject() ? cell->getObject() : nullptr;
    if (stored && stored->isTypeOf("FXmlReference")) {
        FXmlInstance* instance = static_cast<FXmlReference*>(stored)->getInstance();
        stored = instance;
    }
    if (stored && stored->isTypeOf("FXmlInstance")) {
        auto* instance = static_cast<FXmlInstance*>(stored);
        if (CmObject* made = instance->peekObject()) {
            existing = made;
            return made->getMetaClass();
        }
        const ClassFactory* factory = ClassFactory::instance();
        return factory ? factory->findByName(instance->getClassName8()) : nullptr;
    }
    existing = stored;
    return stored ? stored->getMetaClass() : nullptr;
}

} // namespace

GTreeEntry::GTreeEntry() = default;

GTreeEntry::GTreeEntry(GTree* tree, const char16* text, GTreeEntry* parentEntry, CmObject* data)
    : object(data), parent(parentEntry), rootOf(parentEntry ? nullptr : tree), name(text ? text : u"") {
    int32 treeFlags = tree ? tree->getFlags() : 0;
    if (treeFlags & GTree::kSorted) flags |= kSorted;
    if (treeFlags & GTree::kWatchesObjects) flags |= kWatchesObject;
    if (treeFlags & GTree::kStoresFetched) flags |= kKeepFetched;
    if (object && (treeFlags & (GTree::kOwnsObjects | GTree::kSharesObjects))) {
        flags |= kOwnsObject;
        // kOwnsObjects: the caller's reference is taken over.
        if (!(treeFlags & GTree::kOwnsObjects)) object->addRef();
    }
    watchObject(true);
}

GTreeEntry::~GTreeEntry() {
    watchObject(false);
    // Sub-entries that someone else still holds are then in no tree.
    dropFetchedContents();
    if (object && hasFlag(kOwnsObject)) object->release();
}

void GTreeEntry::watchObject(bool state) {
    if (!object || !hasFlag(kWatchesObject)) return;
    if (state)
        object->addDependent(this);
    else
        object->removeDependent(this);
}

GTree* GTreeEntry::getTree() const {
    const GTreeEntry* top = this;
    while (top->parent) top = top->parent;
    return top->rootOf;
}

int32 GTreeEntry::getDepth() const {
    int32 depth = 0;
    for (const GTreeEntry* up = parent; up; up = up->parent) depth++;
    return depth;
}

bool GTreeEntry::setName(const char16* text) {
    if (object) return false;
    name = text ? text : u"";
    return true;
}

GTreeEntry* GTreeEntry::getFirstSubEntry() const {
    return subEntries ? static_cast<GTreeEntry*>(subEntries->getHead()) : nullptr;
}

GTreeEntry* GTreeEntry::getLastSubEntry() const {
    return subEntries ? static_cast<GTreeEntry*>(subEntries->getTail()) : nullptr;
}

GTreeEntry* GTreeEntry::getSubEntryAt(int32 index) const {
    if (index < 0) return nullptr;
    GTreeEntry* entry = getFirstSubEntry();
    while (entry && index-- > 0) entry = entry->getNextSibling();
    return entry;
}

int32 GTreeEntry::getIndex() const {
    if (!parent) return -1;
    int32 index = 0;
    for (GTreeEntry* before = getPreviousSibling(); before; before = before->getPreviousSibling()) index++;
    return index;
}

GTreeEntry* GTreeEntry::findSubEntry(const CmObject* query) const {
    for (GTreeEntry* entry = getFirstSubEntry(); entry; entry = entry->getNextSibling())
        if (query && entry->object == query) return entry;
    return nullptr;
}

int32 GTreeEntry::countSubEntries(bool recursive) const {
    return treeEntryCountBelow(this, recursive, 0);
}

int32 GTreeEntry::countObjects(bool recursive) const {
    return treeEntryCountBelow(this, recursive, GTreeIterator::kWithObject);
}

int32 GTreeEntry::countFolders(bool recursive) const {
    return treeEntryCountBelow(this, recursive, GTreeIterator::kFoldersOnly);
}

bool GTreeEntry::containsEqualObject(const CmObject* query, bool recursive) const {
    if (!query) return false;
    GTreeIterator it(getTree(), const_cast<GTreeEntry*>(this),
                     GTreeIterator::kWithObject | (recursive ? GTreeIterator::kRecursive : 0));
    while (!it.done()) {
        GTreeEntry* entry = it.next();
        if (entry->object == query || entry->object->isEqual(query)) return true;
    }
    return false;
}

bool GTreeEntry::isAncestorOf(const GTreeEntry* entry, bool recursive) const {
    if (!entry) return false;
    if (!recursive) return entry->parent == this;
    for (const GTreeEntry* up = entry->parent; up; up = up->parent)
        if (up == this) return true;
    return false;
}

void GTreeEntry::setParent(GTreeEntry* entry, GTree* tree) {
    parent = entry;
    rootOf = entry ? nullptr : tree;
}

GTreeEntry* GTreeEntry::addSubEntry(GTree* tree, const char16* text, CmObject* data, int32 index) {
    auto* entry = new GTreeEntry(tree, text, this, data);
    entry->id = tree ? tree->nextID() : 0;
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (informer && data && !informer->isFolder(data, this)) entry->flags &= ~kExpandable;
    // Without an index a sorted parent sorts the new entry too.
    if (index < 0 && isSorted()) entry->flags |= kSorted;
    entry->parent = nullptr;
    if (!placeEntry(tree, entry, index)) {
        entry->release();
        return nullptr;
    }
    if (tree) tree->setModified();
    return entry;
}

bool GTreeEntry::insertSubEntry(GTree* tree, GTreeEntry* entry, int32 index) {
    return placeEntry(tree, entry, index);
}

bool GTreeEntry::placeEntry(GTree* tree, GTreeEntry* entry, int32 index) {
    // Only an entry of no list and no tree can join: a second parent, or an entry placed inside
    // its own subtree, would tie the tree into a loop.
    if (!entry || entry == this || entry->getList() || entry->parent || entry->rootOf ||
        entry->isAncestorOf(this, true))
        return false;
    if (!subEntries) {
        subEntries = new CmIDLinkedList;
        subEntries->setOwnership(CmContainer::kOwning);
    }
    bool placed = false;
    if (index >= 0)
        placed = subEntries->insertAt(index, entry);
    else if (isSorted()) {
        insertSorted(tree, entry);
        placed = subEntries->isMember(entry);
    } else
        placed = subEntries->append(entry);
    if (!placed) {
        if (subEntries->isEmpty()) {
            subEntries->release();
            subEntries = nullptr;
        }
        return false;
    }
    entry->parent = this;
    invalidateRows();
    return true;
}

void GTreeEntry::insertSorted(GTree* tree, GTreeEntry* entry) {
    GTreeEntry* first = getFirstSubEntry();
    GTreeEntry* last = getLastSubEntry();
    // An object without a name gives nothing to sort by without the informer's titles.
    if (!first || !tree || (!tree->getInformer() && entry->object && entry->name.isEmpty())) {
        subEntries->append(entry);
        return;
    }
    // The comparison looks at the parent's sort direction.
    entry->parent = this;
    if (tree->compareEntries(last, entry) <= 0) subEntries->append(entry);
    // Only an entry that sorts strictly first goes before the first one: an equal one goes after
    // it, so equal entries keep the order they came in.
    else if (tree->compareEntries(entry, first) < 0)
        subEntries->prepend(entry);
    else {
        GTreeEntry* after = first;
        for (GTreeEntry* q = last; q; q = q->getPreviousSibling())
            if (tree->compareEntries(q, entry) <= 0) {
                after = q;
                break;
            }
        subEntries->insertAfter(after, entry);
    }
    entry->parent = nullptr;
}

bool GTreeEntry::removeSubEntry(GTreeEntry* entry) {
    if (!subEntries) return false;
    if (!subEntries->isMember(entry)) {
        // A tree that watches its objects may have taken the entry out already.
        GTree* tree = getTree();
        return tree && (tree->getFlags() & GTree::kWatchesObjects) && entry && entry->parent != this;
    }
    entry->parent = nullptr;
    subEntries->remove(entry);
    if (subEntries->isEmpty()) {
        subEntries->release();
        subEntries = nullptr;
    }
    invalidateRows();
    return true;
}

void GTreeEntry::removeAllSubEntries() {
    setFlag(kContentsFetched, false);
    invalidateRows();
    dropFetchedContents();
}

void GTreeEntry::dropFetchedContents() {
    if (!subEntries) return;
    for (GTreeEntry* entry = getFirstSubEntry(); entry; entry = entry->getNextSibling())
        entry->parent = nullptr;
    subEntries->release();
    subEntries = nullptr;
}

void GTreeEntry::resort(GTree* tree) {
    if (!isSorted() || subEntryCount() < 2 || !tree) return;
    std::vector<GTreeEntry*> entries;
    entries.reserve(size_t(subEntryCount()));
    // Each entry leaves the list with the list's reference, which the list takes back.
    while (CmIDLink* link = subEntries->removeFirst()) entries.push_back(static_cast<GTreeEntry*>(link));
    if (entries.size() < 41) {
        for (GTreeEntry* entry : entries) {
            entry->parent = nullptr;
            insertSorted(tree, entry);
            entry->parent = this;
        }
    } else {
        std::stable_sort(entries.begin(), entries.end(), [tree](const GTreeEntry* x, const GTreeEntry* y) {
            return tree->compareEntries(x, y) < 0;
        });
        for (GTreeEntry* entry : entries) subEntries->append(entry);
    }
    invalidateRows();
}

void GTreeEntry::reverseOrder() {
    if (!isSorted()) return;
    // An empty folder turns its direction too, for the entries added to it later.
    sortKey = int16(-sortKey);
    if (!subEntries) return;
    std::vector<GTreeEntry*> entries;
    while (CmIDLink* link = subEntries->removeLast()) entries.push_back(static_cast<GTreeEntry*>(link));
    for (GTreeEntry* entry : entries) subEntries->append(entry);
    invalidateRows();
}

void GTreeEntry::reposition(GTree* tree, GTreeEntry* subEntry) {
    if (!isSorted() || !subEntries || !subEntries->isMember(subEntry)) return;
    // removeFirst-style unlinking keeps the list's reference with the entry.
    subEntry->addRef();
    subEntry->parent = nullptr;
    subEntries->remove(subEntry);
    insertSorted(tree, subEntry);
    subEntry->parent = this;
    invalidateRows();
}

void GTreeEntry::invalidateRows() {
    for (GTreeEntry* entry = this; entry; entry = entry->getNextSibling()) entry->cachedRow = -1;
    // What a view caches per entry counts the rows below it, so every ancestor's count is stale too.
    for (GTreeEntry* up = parent; up; up = up->parent) up->cachedRow = -1;
}

bool GTreeEntry::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!other) return false;
    if (!other->isTypeOf("GTreeEntry")) return object && object->isEqual(other);
    auto* entry = static_cast<const GTreeEntry*>(other);
    if (!object || !entry->object) return false;
    if (subEntryCount() > 0 && subEntryCount() != entry->subEntryCount()) return false;
    return object->isEqual(entry->object);
}

void GTreeEntry::notify(CmObject* sender, int32 message) {
    if (!sender || sender != object || !hasFlag(kWatchesObject)) return;
    GTree* tree = getTree();
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (!informer || !(tree->getFlags() & GTree::kWatchesObjects)) return;
    if (message == UpdateHandler::kDestroyed) {
        GTreeEntry* from = parent;
        if (!from) return;
        // The informer hears of the parent after this entry has gone.
        from->addRef();
        from->removeSubEntry(this);
        informer->entryChanged(from, false, false);
        from->release();
    } else {
        informer->entryChanged(object, false, false);
    }
}

bool GTreeEntry::takeObject(CmObject* restored) {
    if (!restored) return true;
    // An entry read outside a tree's reading has no owner who named classes: no data object.
    const GTree* tree = GTree::readingTree();
    if (!tree || !tree->acceptsDataObject(restored)) {
        restored->release();
        return false;
    }
    object = restored;
    // The entry keeps the reference reading handed it, whatever the stored flags say: without it
    // the object would go at once and the entry point at freed memory.
    flags |= kOwnsObject;
    return true;
}

bool GTreeEntry::appendRestored(GTreeEntry* entry) {
    return placeEntry(nullptr, entry, -2);
}

bool GTreeEntry::storeAttributes(FAttributes& attributes) {
    if (object) attributes.setObject(kDataObjectKey, object, false);
    attributes.setInt(kFlagsKey, flags);
    if (!name.isEmpty()) attributes.setString(kNameKey, name);
    if (subEntryCount() > 0 && !hasFetchedContents())
        for (GTreeEntry* entry = getFirstSubEntry(); entry; entry = entry->getNextSibling())
            attributes.addToObjectList(kSubEntriesKey, entry, false);
    attributes.setInt(kIDKey, id);
    return true;
}

bool GTreeEntry::restoreAttributes(FAttributes& attributes) {
    if (attributes.contains(kDataObjectKey)) {
        const GTree* tree = GTree::readingTree();
        // The class is decided before the object is made.
        const CmObject* existing = nullptr;
        const MetaClass* stored = treeEntryStoredClass(attributes, kDataObjectKey, existing);
        if (!tree || (existing ? !tree->acceptsDataObject(existing) : !tree->acceptsDataClass(stored)))
            return false;
        const char8* only = tree->getDataClasses().size() == 1 ? tree->getDataClasses()[0] : nullptr;
        CmObject* restored = attributes.getObject(kDataObjectKey, only);
        if (!restored || !takeObject(restored)) return false;
    }
    int64 stored = 0;
    if (attributes.getInt(kFlagsKey, stored)) flags = uint16(stored) | (object ? kOwnsObject : 0);
    attributes.getString(kNameKey, name);
    watchObject(true);
    int32 n = attributes.getListCount(kSubEntriesKey);
    attributes.rewindList(kSubEntriesKey);
    for (int32 i = 0; i < n; i++) {
        CmObject* item = attributes.getNextFromObjectList(kSubEntriesKey, "GTreeEntry");
        if (item && !appendRestored(static_cast<GTreeEntry*>(item))) item->release();
    }
    // Contents fetched on demand that were not stored are fetched again, as after the binary
    // form: a folder marked fetched without its sub-entries would stay empty for ever.
    if (hasFetchedContents()) {
        dropFetchedContents();
        setFlag(kExpanded, false);
        setFlag(kContentsFetched, false);
    }
    setFlag(kOpen, false);
    int32 storedID = 0;
    if (attributes.getInt(kIDKey, storedID)) id = storedID;
    return true;
}

bool GTreeEntry::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !archive.writeObject(object)) return false;
    bool keep = subEntryCount() > 0 && !hasFetchedContents();
    if (!stream->writeUInt16(flags) || !stream->writeInt32(keep ? subEntryCount() : 0)) {
        archive.checkStream();
        return false;
    }
    if (keep)
        for (GTreeEntry* entry = getFirstSubEntry(); entry; entry = entry->getNextSibling())
            if (!archive.writeObject(entry)) return false;
    stream->writeStringRecord(name);
    stream->writeInt32(id);
    return archive.checkStream() == 0;
}

bool GTreeEntry::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 version = archive.getVersion();
    const GTree* tree = GTree::readingTree();
    const char8* only = tree && tree->getDataClasses().size() == 1 ? tree->getDataClasses()[0] : nullptr;
    TreeEntryDataFilter filter{archive.getClassFilter(), archive.getClassFilterContext(), tree, false};
    archive.setClassFilter(&TreeEntryDataFilter::accept, &filter);
    CmObject* restored = archive.readObject(only);
    archive.setClassFilter(filter.outer, filter.outerContext);
    // None stored reads as null without an error; an object of a refused class, or one that
    // could not be read, fails the entry.
    if (!restored && archive.getStatus() != 0) return false;
    archive.resetStatus();
    if (!takeObject(restored)) return false;
    uint16 stored = 0;
    if (!stream->readUInt16(stored)) {
        archive.checkStream();
        return false;
    }
    flags = uint16(stored | (object ? kOwnsObject : 0));
    watchObject(true);

    if (version == kTreeEntryListObjectVersion) {
        CmObject* read = archive.readObject("CmIDLinkedList");
        if (!read && archive.checkStream() == CmArchive::kStreamError) return false;
        archive.resetStatus();
        if (read) {
            auto* list = static_cast<CmIDLinkedList*>(read);
            // A list read without ownership kept the references aside for itself.
            bool handsOver = list->getOwnership() != CmContainer::kNotOwning;
            while (CmIDLink* link = list->removeFirst()) {
                if (!handsOver) link->addRef();
                if (!link->isTypeOf("GTreeEntry") || !appendRestored(static_cast<GTreeEntry*>(link)))
                    link->release();
            }
            list->release();
        }
    } else {
        int32 n = 0;
        if (!stream->readInt32(n) || n < 0) {
            archive.checkStream();
            return false;
        }
        int64 remaining = stream->remainingBytes();
        if (remaining >= 0 && int64(n) * kTreeEntrySmallestRecord > remaining) return false;
        for (int32 i = 0; i < n; i++) {
            CmObject* read = archive.readObject("GTreeEntry");
            if (!read) {
                if (archive.checkStream() == CmArchive::kStreamError) return false;
                // A sub-entry that failed is left out; the others still read.
                archive.resetStatus();
                continue;
            }
            if (!appendRestored(static_cast<GTreeEntry*>(read))) read->release();
        }
    }
    // Contents made on demand are made again.
    if (hasFetchedContents()) {
        dropFetchedContents();
        setFlag(kExpanded, false);
        setFlag(kContentsFetched, false);
    }
    setFlag(kOpen, false);
    // A record cut before its name or ID keeps what was read.
    if (!stream->readStringRecord(name)) return true;
    if (version >= kTreeEntryIDVersion) {
        int32 storedID = 0;
        if (!stream->readInt32(storedID)) return true;
        id = storedID;
    }
    return archive.checkStream() == 0;
}
