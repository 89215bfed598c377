/*
 * Keeps a hierarchy of entries under one root and adds, moves, removes, finds, sorts, numbers and
 * stores them. An informer, when set, stands for the data model: fetchContents fills an entry from
 * it on first need, and removals and moves between entries with data objects are put to it first,
 * a refusal leaving the entries where they were. Searches and counts walk the entries that exist,
 * so contents not fetched yet are not found. Reading ends in takeRoot, which swaps the root and
 * works out lastID anew.
 */
#include "sequencer/ui/trees/gtree.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/gtreeiterator.h"

#include <climits>

CMOBJECT_REGISTER(GTree, CmObject, 1)
CMOBJECT_REGISTER(GContainerTree, GTree, 1)

namespace {

// The tree being read: set for the span of a restore, so nested trees (an entry's object holding
// a tree of its own) put the outer one back when they are done.
const GTree* gTreeBeingRead = nullptr;

// Meant as a local variable: the destructor puts the outer tree back on every way out of a
// restore, failed reads included.
class GTreeReadScope {
public:
    explicit GTreeReadScope(const GTree* tree) : outer(gTreeBeingRead) { gTreeBeingRead = tree; }
    ~GTreeReadScope() { gTreeBeingRead = outer; }
    GTreeReadScope(const GTreeReadScope&) = delete;
    GTreeReadScope& operator=(const GTreeReadScope&) = delete;

private:
    const GTree* outer;
};

// Answers the first entry in the iterator's order that passes test and stops the walk there. The
// cost grows with the size of the tree.
template <class Test> GTreeEntry* gTreeFindFirst(const GTree* tree, int32 flags, Test test) {
    GTreeIterator it(tree, flags);
    while (!it.done()) {
        GTreeEntry* entry = it.next();
        if (test(entry)) return entry;
    }
    return nullptr;
}

// A null on either side never matches, so two entries without data objects do not count as equal.
// The same object passes without a call of isEqual.
bool gTreeEqualObjects(const CmObject* a, const CmObject* b) {
    return a && b && (a == b || a->isEqual(b));
}

// The data objects of entries, for the informer's side of removals and moves.
void gTreeObjectsOf(const std::vector<GTreeEntry*>& entries, CmLinkedList& objects) {
    for (GTreeEntry* entry : entries)
        if (entry && entry->getObject()) objects.add(entry->getObject());
}

} // namespace

// The innermost scope of data classes an owner opened around reading its tree.
static GTree::DataClassScope* gTreeDataClassScope = nullptr;

// Scopes form a chain through outer, so they must end in the reverse order of their making, as
// local variables do.
GTree::DataClassScope::DataClassScope(std::vector<const char8*> classNames)
    : classes(std::move(classNames)), outer(gTreeDataClassScope) {
    gTreeDataClassScope = this;
}

GTree::DataClassScope::~DataClassScope() {
    gTreeDataClassScope = outer;
}

// Only the first tree read inside a scope gets its classes. A tree nested in that one's data finds
// the scope taken and keeps its own list, and scopes further out are not looked at.
void GTree::takeScopedDataClasses() {
    if (!gTreeDataClassScope || gTreeDataClassScope->taken) return;
    gTreeDataClassScope->taken = true;
    dataClasses = gTreeDataClassScope->classes;
}

const GTree* GTree::readingTree() {
    return gTreeBeingRead;
}

// kModified is masked out, so a new tree counts as unmodified whatever flags the caller passes.
GTree::GTree(const char16* rootName, CmObject* rootObject, int32 treeFlags) : flags(treeFlags & ~kModified) {
    root = new GTreeEntry(this, rootName, nullptr, rootObject);
}

GTree::~GTree() {
    if (root) root->release();
}

// Null passes because an entry may carry no object. With an empty class list every real object is
// refused.
bool GTree::acceptsDataObject(const CmObject* object) const {
    if (!object) return true;
    for (const char8* name : dataClasses)
        if (object->isTypeOf(name, true)) return true;
    return false;
}

bool GTree::acceptsDataClass(const MetaClass* metaClass) const {
    if (!metaClass) return false;
    for (const char8* name : dataClasses)
        if (metaClass->isTypeOf(name)) return true;
    return false;
}

// Replaces the whole tree, not just the object: the old root is released with what hangs below it,
// and the numbering starts again from 0. Entry pointers taken earlier must not be used afterwards
// unless the caller holds them.
void GTree::setRootObject(CmObject* object) {
    if (root) root->release();
    root = new GTreeEntry(this, nullptr, nullptr, object);
    lastID = 0;
    setModified();
}

// Takes over the root, the numbering and the flags of other, its modified bit included. The
// informer and the data classes are not taken, so from here on this tree's own informer serves the
// adopted entries.
void GTree::adopt(GTree* other) {
    if (!other || other == this || !other->root) return;
    if (root) root->release();
    root = other->root;
    root->setParent(nullptr, this);
    lastID = other->lastID;
    flags = other->flags;
    // The other tree is left with a bare root, so that it never holds a null one.
    other->root = new GTreeEntry(other, nullptr, nullptr, nullptr);
    other->lastID = 0;
    // Has no effect on a root that stays empty after a fetch, since setExpanded refuses to expand
    // an entry without sub-entries.
    setExpanded(root, true);
    notifyChangedLater(kChanged);
}

// A null parent stands for the root, while a parent from another tree is refused. With
// kOwnsObjects the caller's reference to object is used up even when null comes back, so the
// caller must not release it again.
GTreeEntry* GTree::addEntry(GTreeEntry* parent, CmObject* object, const char16* name, int32 index) {
    if (!parent) parent = root;
    if (!parent || parent->getTree() != this) {
        // The entry that would have taken it over is never made.
        if (object && (flags & kOwnsObjects)) object->release();
        return nullptr;
    }
    return parent->addSubEntry(this, name, object, index);
}

GTreeEntry* GTree::addEntry(GTreeEntry* parent, const char16* name, int32 index) {
    return addEntry(parent, nullptr, name, index);
}

// On false the caller still has its reference to entry. The informer can only take kExpandable
// away here; an entry it calls a folder keeps the flag it came with.
bool GTree::insertEntry(GTreeEntry* parent, GTreeEntry* entry, int32 index) {
    if (!parent) parent = root;
    if (!parent || parent->getTree() != this || !entry) return false;
    if (informer && entry->getObject() && !informer->isFolder(entry->getObject(), parent))
        entry->setFlag(GTreeEntry::kExpandable, false);
    return parent->insertSubEntry(this, entry, index);
}

// The model goes first: entries are made only once the informer has accepted the objects. Unlike
// in addEntry, a null parent does not mean the root, and the parent must carry an object.
bool GTree::addObjects(GTreeEntry* parent, CmContainer& objects) {
    if (!informer || !parent || !parent->getObject() || parent->getTree() != this) return false;
    if (objects.isEmpty() || !informer->insertObjects(objects, parent)) return false;
    CmIterator* walk = objects.newIterator();
    while (!walk->isDone()) {
        CmObject* object = walk->next();
        if (object) addEntry(parent, object, nullptr, -1);
    }
    delete walk;
    return true;
}

// The root cannot be removed. The informer is asked only when both the entry and its parent carry
// objects, and setModified is called here only when it is not asked. After success the list's
// reference is gone, so entry may no longer exist.
bool GTree::removeEntry(GTreeEntry* entry) {
    if (!entry || entry == root || !entry->getParentEntry() || entry->getTree() != this) return false;
    GTreeEntry* parent = entry->getParentEntry();
    if (informer && entry->getObject() && parent->getObject()) {
        CmLinkedList objects;
        objects.add(entry->getObject());
        if (!informer->removeObjects(objects, parent->getObject())) return false;
    } else {
        setModified();
    }
    return parent->removeSubEntry(entry);
}

// Takes siblings only. The whole list is checked before the model or the tree is touched, so one
// null or one entry with another parent means that nothing is removed.
bool GTree::removeEntries(const std::vector<GTreeEntry*>& entries) {
    if (entries.empty()) return false;
    GTreeEntry* parent = entries.front() ? entries.front()->getParentEntry() : nullptr;
    if (!parent || parent->getTree() != this) return false;
    for (GTreeEntry* entry : entries)
        if (!entry || entry->getParentEntry() != parent) return false;
    if (informer && parent->getObject()) {
        CmLinkedList objects;
        gTreeObjectsOf(entries, objects);
        if (!informer->removeObjects(objects, parent->getObject())) return false;
    } else {
        setModified();
    }
    // Held meanwhile: an entry listed twice must not be released twice.
    for (GTreeEntry* entry : entries) entry->addRef();
    for (GTreeEntry* entry : entries) parent->removeSubEntry(entry);
    for (GTreeEntry* entry : entries) entry->release();
    return true;
}

// Removes the first entry found for the object. If other entries carry the same one, they stay.
bool GTree::removeObject(const CmObject* object) {
    return object && removeEntry(findEntryByObject(object));
}

bool GTree::removeEqualObject(const CmObject* object) {
    return object && removeEntry(findEntryByEqualObject(object));
}

// The root itself stays, and the informer is not asked.
void GTree::removeAll() {
    if (root) root->removeAllSubEntries();
    setModified();
}

namespace {

// What the informer's canDrop is asked with: an entry's object, or the entry itself.
CmObject* gTreeDropSide(const GTreeEntry* entry) {
    return entry->getObject() ? entry->getObject() : const_cast<GTreeEntry*>(entry);
}

} // namespace

// A dry test for the user interface side of a move, stricter than moveEntry: it also refuses the
// entry's present parent as target, asks for an editable entry and a target that takes drops, and
// honours kNoMoves.
bool GTree::canMoveEntry(const GTreeEntry* entry, const GTreeEntry* target) const {
    if (!entry || !target || !entry->getParentEntry() || entry->getTree() != this ||
        target->getTree() != this)
        return false;
    if (target == entry->getParentEntry() || target == entry || entry->isAncestorOf(target, true))
        return false;
    if (!entry->isEditable() || !target->acceptsDrops()) return false;
    if (!informer) return true;
    return !informer->hasFlag(GTreeInformer::kNoMoves) &&
           informer->canDrop(gTreeDropSide(entry), gTreeDropSide(target));
}

// The whole subtree has to agree. One fixed entry deep below, or one object the informer wants to
// keep, blocks the removal, and objects below entry are asked about as parts of their parent.
bool GTree::canRemoveEntry(const GTreeEntry* entry, bool asPartOfParent) const {
    if (!entry || entry == root || !entry->getParentEntry() || !entry->isEditable()) return false;
    if (informer && entry->getObject() && !informer->canRemove(entry->getObject(), asPartOfParent))
        return false;
    GTreeIterator it(this, const_cast<GTreeEntry*>(entry), GTreeIterator::kAllRecursive);
    while (!it.done()) {
        const GTreeEntry* sub = it.next();
        if (!sub->isEditable()) return false;
        if (informer && sub->getObject() && !informer->canRemove(sub->getObject(), true)) return false;
    }
    return true;
}

// Looser than canMoveEntry: the entry may come from another tree, its own parent is a valid
// target, and kNoMoves has no say because the original stays in place.
bool GTree::canCopyEntry(const GTreeEntry* entry, const GTreeEntry* target) const {
    if (!entry || !target || !entry->getParentEntry() || target == entry || !entry->isEditable() ||
        !target->acceptsDrops())
        return false;
    return !informer || informer->canDrop(gTreeDropSide(entry), gTreeDropSide(target));
}

bool GTree::canDropObject(const GTreeEntry* target, const CmObject* object) const {
    if (!target || !target->acceptsDrops()) return false;
    return !informer || informer->canDrop(const_cast<CmObject*>(object), gTreeDropSide(target));
}

// Asks the model, takes the entry out of its old list and puts it into the new one. Without an
// informer, or when one of the three objects is missing, only the entries move.
bool GTree::moveEntry(GTreeEntry* entry, GTreeEntry* target, int32 index) {
    if (!entry || !target) return false;
    GTreeEntry* parent = entry->getParentEntry();
    // A target inside the entry would cut the entry's subtree off the tree.
    if (!parent || entry->getTree() != this || target->getTree() != this || target == entry ||
        entry->isAncestorOf(target, true))
        return false;
    if (informer && entry->getObject() && parent->getObject() && target->getObject()) {
        // Fetched before the model moves anything. A fetch afterwards would already list the moved
        // object, and the entry inserted below would show it a second time.
        if (target->isExpandable() && !target->hasFlag(GTreeEntry::kContentsFetched)) fetchContents(target);
        CmLinkedList objects;
        objects.add(entry->getObject());
        if (!informer->moveObjects(objects, parent->getObject(), target->getObject())) return false;
    }
    // The entry leaves its list before it is inserted, so a move within one parent counts one
    // less. With three sub-entries, index 2 is the last valid place and 3 turns into -1, which
    // names no position.
    if (index > target->subEntryCount() - (parent == target ? 1 : 0)) index = -1;
    // The reference that keeps the entry alive between the lists becomes the new list's.
    entry->addRef();
    if (!parent->removeSubEntry(entry)) {
        entry->release();
        return false;
    }
    if (target->insertSubEntry(this, entry, index)) {
        setModified();
        return true;
    }
    // If the target refuses, the entry goes back to its old parent, though not necessarily to its
    // old place. If that fails too, the spare reference is released and the entry is lost.
    if (!parent->insertSubEntry(this, entry, -1)) entry->release();
    return false;
}

// Moves siblings as one request to the model. The checks come first, so a null, a foreign sibling
// or a target inside one of the entries stops everything. True means the request was carried out;
// single entries that moveEntry refuses are not reported.
bool GTree::moveEntries(const std::vector<GTreeEntry*>& entries, GTreeEntry* target) {
    if (entries.empty() || !target) return false;
    GTreeEntry* parent = entries.front() ? entries.front()->getParentEntry() : nullptr;
    if (!parent) return false;
    for (GTreeEntry* entry : entries)
        if (!entry || entry->getParentEntry() != parent || entry == target ||
            entry->isAncestorOf(target, true))
            return false;
    if (informer && parent->getObject() && target->getObject()) {
        if (target->isExpandable() && !target->hasFlag(GTreeEntry::kContentsFetched)) fetchContents(target);
        CmLinkedList objects;
        gTreeObjectsOf(entries, objects);
        if (!informer->moveObjects(objects, parent->getObject(), target->getObject())) return false;
        if (flags & kWatchesObjects) {
            // The objects' own notices rebuild the entries.
            setModified();
            return true;
        }
        if (parent->hasFlag(GTreeEntry::kContentsFetched) && target->hasFlag(GTreeEntry::kContentsFetched)) {
            // Both are held because entryChanged may rebuild the tree around them. When one lies
            // inside the other, only the outer one is reported: moving from A into A/B reports A
            // alone.
            parent->addRef();
            target->addRef();
            if (!parent->isAncestorOf(target, true)) informer->entryChanged(target, false, true);
            if (!target->isAncestorOf(parent, true)) informer->entryChanged(parent, false, true);
            target->release();
            parent->release();
            return true;
        }
        // The data model moved already: the entries follow without asking again.
        GTreeInformer* asked = informer;
        informer = nullptr;
        for (GTreeEntry* entry : entries) moveEntry(entry, target);
        informer = asked;
        setModified();
        return true;
    }
    for (GTreeEntry* entry : entries) moveEntry(entry, target);
    setModified();
    return true;
}

// Fills an expandable entry from the informer once. False also comes back when sub-entries are
// already there, so it does not always mean failure; an entry fetched earlier that turned out
// empty answers true.
bool GTree::fetchContents(GTreeEntry* entry) {
    if (!informer || !entry || !entry->isExpandable() || !entry->getObject()) return false;
    if (entry->subEntryCount() > 0) return false;
    if (entry->hasFlag(GTreeEntry::kContentsFetched)) return true;
    CmLinkedList objects;
    int32 options = 0;
    if (!informer->getSubEntries(entry, objects, options)) {
        // The first attempt may have left something behind, so the list and the options start
        // afresh for the second way of asking.
        objects.removeAll();
        options = 0;
        if (!informer->getSubObjects(entry->getObject(), objects, options)) return false;
    }
    // Set even when the list is empty, which keeps an empty folder from being asked about again on
    // each call.
    entry->setFlag(GTreeEntry::kContentsFetched, true);
    // The informer's option flips the tree's setting: a sorted tree with kInvertSorting gives an
    // unsorted entry, an unsorted tree a sorted one. Under kKeepOrder the entry's flag stays off
    // while objects are added, so they keep the informer's order, and it is set after the loop
    // without a resort.
    const bool sorted = ((flags & kSorted) != 0) != ((options & GTreeInformer::kInvertSorting) != 0);
    const bool keepOrder = (options & GTreeInformer::kKeepOrder) != 0;
    entry->setFlag(GTreeEntry::kSorted, sorted && !keepOrder);
    CmIterator* walk = objects.newIterator();
    while (!walk->isDone()) {
        CmObject* object = walk->next();
        if (!object) continue;
        // The informer's list hands over no references: a tree whose entries take over the
        // caller's takes one of its own for each.
        if (flags & kOwnsObjects) object->addRef();
        entry->addSubEntry(this, nullptr, object, -1);
    }
    delete walk;
    if (keepOrder) entry->setFlag(GTreeEntry::kSorted, sorted);
    return true;
}

void GTree::fetchAll() {
    if (!informer) return;
    // Fetching adds sub-entries below the entry just passed, which the walk then visits.
    GTreeIterator it(this, GTreeIterator::kAllRecursive);
    while (!it.done()) {
        // The entry is read with current, and the walk moves on only after the fetch, so that next
        // already sees the new sub-entries.
        GTreeEntry* entry = it.current();
        fetchContents(entry);
        it.next();
    }
}

// Throws the contents away and asks the informer again. This needs kContentsFetched to be clear
// after the removal, since fetchContents returns at once for an entry that still has it. An entry
// that is not expandable answers true with nothing done.
bool GTree::refetchContents(GTreeEntry* entry) {
    if (!entry || entry->getTree() != this) return false;
    if (!entry->isExpandable()) return true;
    entry->removeAllSubEntries();
    if (entry->isExpanded()) {
        // Collapsing first makes the second call a real change, which fetches and discards the
        // cached rows. If the informer now has nothing, the entry stays collapsed.
        setExpanded(entry, false);
        setExpanded(entry, true);
        if (entry->isSorted()) entry->resort(this);
    } else {
        fetchContents(entry);
    }
    return true;
}

void GTree::discardFetchedContents() {
    // Only the outermost ones: the contents inside them go with theirs.
    std::vector<GTreeEntry*> fetched;
    for (GTreeIterator it(this, GTreeIterator::kAllRecursive); !it.done();) {
        GTreeEntry* entry = it.next();
        if (!entry->hasFlag(GTreeEntry::kContentsFetched)) continue;
        bool inside = false;
        for (GTreeEntry* up = entry->getParentEntry(); up && !inside; up = up->getParentEntry())
            inside = up->hasFlag(GTreeEntry::kContentsFetched);
        if (!inside) fetched.push_back(entry);
    }
    // Done in a second pass because removing entries during the walk would pull them from under
    // the iterator. Cached rows are reset up to the root, as the ancestors' counts included what
    // is now gone.
    for (GTreeEntry* entry : fetched) {
        entry->removeAllSubEntries();
        entry->setFlag(GTreeEntry::kExpanded, false);
        for (GTreeEntry* up = entry; up; up = up->getParentEntry()) up->setCachedRow(-1);
    }
}

bool GTree::collectSelectedEntries(CmContainer& result) {
    return informer && informer->collectSelection(result, GTreeInformer::kSelectedEntries, nullptr);
}

// If several entries share an ID, the first in walk order is the answer.
GTreeEntry* GTree::findEntryByID(int32 id) const {
    return gTreeFindFirst(this, GTreeIterator::kAllRecursive,
                          [id](GTreeEntry* e) { return e->getID() == id; });
}

GTreeEntry* GTree::findEntryByObject(const CmObject* object) const {
    if (!object) return nullptr;
    return gTreeFindFirst(this, GTreeIterator::kAllRecursive,
                          [object](GTreeEntry* e) { return e->getObject() == object; });
}

// The comparison is made by the entry's object, with the searched one as its argument.
GTreeEntry* GTree::findEntryByEqualObject(const CmObject* object) const {
    if (!object) return nullptr;
    return gTreeFindFirst(this, GTreeIterator::kAllRecursive,
                          [object](GTreeEntry* e) { return gTreeEqualObjects(e->getObject(), object); });
}

GTreeEntry* GTree::findParentOfEqualObject(const CmObject* object) const {
    GTreeEntry* entry = findEntryByEqualObject(object);
    return entry ? entry->getParentEntry() : nullptr;
}

bool GTree::containsEqualObject(const CmObject* object) const {
    if (!object) return false;
    return gTreeFindFirst(this, GTreeIterator::kObjectsRecursive, [object](GTreeEntry* e) {
               return gTreeEqualObjects(e->getObject(), object);
           }) != nullptr;
}

// The filter sees the entries, not their data objects. Matches are appended to what result already
// holds, without references, so they last only as long as the tree keeps them.
bool GTree::collectEntries(FObjectFilter& filter, std::vector<GTreeEntry*>& result) const {
    bool any = false;
    GTreeIterator it(this, GTreeIterator::kAllRecursive);
    while (!it.done()) {
        GTreeEntry* entry = it.next();
        if (filter.matches(entry)) {
            result.push_back(entry);
            any = true;
        }
    }
    return any;
}

int32 GTree::countEntries(int32 iterationFlags) const {
    int32 n = 0;
    for (GTreeIterator it(this, iterationFlags); !it.done(); it.next()) n++;
    return n;
}

// An index has a meaning only together with its iteration flags: the same flags must be given
// here, to countEntries and to getIndexOfEntry. Out of range, negative included, gives null.
GTreeEntry* GTree::getEntryAt(int32 index, int32 iterationFlags) const {
    if (index < 0) return nullptr;
    GTreeIterator it(this, iterationFlags);
    for (int32 i = 0; !it.done(); i++) {
        GTreeEntry* entry = it.next();
        if (i == index) return entry;
    }
    return nullptr;
}

CmObject* GTree::getObjectAt(int32 index, int32 iterationFlags) const {
    GTreeEntry* entry = getEntryAt(index, iterationFlags);
    return entry ? entry->getObject() : nullptr;
}

int32 GTree::getIndexOfEntry(const GTreeEntry* entry, int32 iterationFlags) const {
    GTreeIterator it(this, iterationFlags);
    for (int32 i = 0; !it.done(); i++)
        if (it.next() == entry) return i;
    return -1;
}

int32 GTree::getIndexOfObject(const CmObject* object, int32 iterationFlags) const {
    if (!object) return -1;
    GTreeIterator it(this, iterationFlags);
    for (int32 i = 0; !it.done(); i++)
        if (it.next()->getObject() == object) return i;
    return -1;
}

// Expanding fetches when there are no sub-entries and fails, with the flag unchanged, if there are
// still none. Collapsing succeeds for any entry. Cached rows are discarded only when the state
// really changes.
bool GTree::setExpanded(GTreeEntry* entry, bool expanded) {
    if (!entry) return false;
    if (expanded && entry->subEntryCount() == 0) fetchContents(entry);
    if (expanded && entry->subEntryCount() == 0) return false;
    if (entry->isExpanded() != expanded) entry->invalidateRows();
    entry->setFlag(GTreeEntry::kExpanded, expanded);
    return true;
}

void GTree::setAllExpanded(bool expanded) {
    GTreeIterator it(this, GTreeIterator::kAllRecursive);
    while (!it.done()) {
        GTreeEntry* entry = it.next();
        // Collapsing spares the root, so the entries directly below it are not hidden along with
        // the rest.
        if (expanded || entry != root) setExpanded(entry, expanded);
    }
}

// Unlike setExpanded, this sets the flag even when the fetch brings nothing, so an empty folder
// can be open.
bool GTree::setOpen(GTreeEntry* entry, bool open) {
    if (!entry) return false;
    if (open) fetchContents(entry);
    entry->setFlag(GTreeEntry::kOpen, open);
    return true;
}

// Tries to answer without fetching. The informer's 0 means none and a positive value some, while a
// negative one means it cannot tell, and only then are the contents fetched and looked at.
bool GTree::hasChildren(GTreeEntry* entry, bool foldersOnly) {
    if (!entry) return false;
    if (entry->subEntryCount() == 0 && informer) {
        const int32 known = informer->hasSubObjects(entry->getObject(), foldersOnly);
        if (known >= 0) return known > 0;
        fetchContents(entry);
    }
    if (!foldersOnly) return entry->subEntryCount() > 0;
    for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling())
        if (sub->isExpandable()) return true;
    return false;
}

// The parent of a decides the direction for both, so the two entries should be siblings. A
// negative sort key means descending; without a parent the order is ascending.
int32 GTree::compareEntries(const GTreeEntry* a, const GTreeEntry* b) const {
    const GTreeEntry* parent = a->getParentEntry();
    bool descending = parent && parent->getSortKey() < 0;
    if (informer && a->getObject() && b->getObject()) {
        const int32 order = informer->compare(a, b);
        return descending ? -order : order;
    }
    // Folders after plain entries and editable entries after fixed ones, whatever the direction.
    bool aFolder = a->subEntryCount() > 0 || a->isExpandable();
    bool bFolder = b->subEntryCount() > 0 || b->isExpandable();
    if (aFolder != bFolder) return aFolder ? 1 : -1;
    if (a->isEditable() != b->isEditable()) return a->isEditable() ? 1 : -1;
    int32 order = a->getOwnName().compare(b->getOwnName());
    // Reduced to -1, 0 or 1 before the sign is turned. With a negative sort key "Alpha" against
    // "Beta" gives -1, then 1, and "Beta" comes first.
    order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    return descending ? -order : order;
}

// Spreads the root's sort key over the entries, so directions chosen for single folders are lost,
// and then sorts each list.
void GTree::sortAll() {
    if (!root) return;
    GTreeIterator it(this, GTreeIterator::kAllRecursive);
    while (!it.done()) it.next()->setSortKey(root->getSortKey());
    // Re-sorting changes only the order of siblings, never the set of entries a walk meets.
    std::vector<GTreeEntry*> entries;
    for (GTreeIterator all(this, GTreeIterator::kAllRecursive); !all.done();) entries.push_back(all.next());
    for (GTreeEntry* entry : entries) entry->resort(this);
}

void GTree::invalidateRows() {
    // Folders without data objects cache their rows and counts as well.
    GTreeIterator it(this, GTreeIterator::kAllRecursive);
    while (!it.done()) it.next()->setCachedRow(-1);
}

// An entry with a data object gets its title from the informer alone. Without an informer the
// answer is null, even if the entry has a name of its own.
const char16* GTree::getEntryTitle(const GTreeEntry* entry) const {
    if (!entry) return nullptr;
    if (!entry->getObject()) return entry->getOwnName().text16();
    return informer ? informer->getTitle(entry->getObject()) : nullptr;
}

// Gathers the titles upwards and writes them from the top down: B inside A under root R gives
// "R/A/B", and "A/B" with stopAt at the root. One missing title makes it fail, and result is then
// left as it was. A null entry gives an empty path and true.
bool GTree::getPath(const GTreeEntry* entry, String& result, char16 separator,
                    const GTreeEntry* stopAt) const {
    std::vector<const GTreeEntry*> chain;
    for (const GTreeEntry* up = entry; up && up != stopAt; up = up->getParentEntry()) chain.push_back(up);
    String path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const char16* title = getEntryTitle(*it);
        if (!title) return false;
        if (it != chain.rbegin()) path.append(separator);
        path.append(title);
    }
    result = path;
    return true;
}

// Without start the path must begin with the root's title; with start it is relative to that entry
// and does not name it. The walk follows the first sibling with a matching title and does not go
// back to try a second one. A path ending in the separator looks for a sub-entry with an empty
// title.
GTreeEntry* GTree::findEntryByPath(const ConstString& path, char16 separator, GTreeEntry* start,
                                   bool noFetch) {
    String rest(path);
    if (rest.isEmpty()) return nullptr;
    GTreeEntry* at = start;
    if (!at) {
        // The first title is the root's own.
        int32 cut = rest.findNext(0, separator);
        String first;
        rest.extract(first, 0, cut);
        const char16* title = root ? getEntryTitle(root) : nullptr;
        if (!title || first.compare(ConstString(title)) != 0) return nullptr;
        if (cut < 0) return root;
        rest.remove(0, cut + 1);
        at = root;
    }
    while (at) {
        int32 cut = rest.findNext(0, separator);
        String segment;
        rest.extract(segment, 0, cut);
        // May ask the informer at every level, so a search can grow the tree. With noFetch only
        // entries that already exist are compared.
        if (!noFetch) fetchContents(at);
        GTreeEntry* match = nullptr;
        for (GTreeEntry* sub = at->getFirstSubEntry(); sub && !match; sub = sub->getNextSibling()) {
            const char16* title = getEntryTitle(sub);
            if (title && segment.compare(ConstString(title)) == 0) match = sub;
        }
        if (!match || cut < 0) return match;
        rest.remove(0, cut + 1);
        at = match;
    }
    return nullptr;
}

void GTree::updateLastID() {
    // Serves as the mark for "no entry met" and becomes 0 below. IDs that are all negative keep
    // their highest, so -5 and -3 give -3.
    int32 highest = INT32_MIN;
    GTreeIterator it(this, GTreeIterator::kAllRecursive);
    while (!it.done()) {
        int32 id = it.next()->getID();
        if (id > highest) highest = id;
    }
    lastID = highest == INT32_MIN ? 0 : highest;
}

// With keepTopLevel the entries below the root keep their IDs and the deeper ones continue above
// the highest: 3 and 7 at the top let the next start at 8. Otherwise the top level is numbered
// from 1. IDs stored elsewhere no longer fit afterwards.
void GTree::renumberIDs(bool keepTopLevel) {
    lastID = 0;
    if (!root) return;
    if (keepTopLevel) {
        int32 highest = INT32_MIN;
        for (GTreeEntry* top = root->getFirstSubEntry(); top; top = top->getNextSibling())
            highest = top->getID() > highest ? top->getID() : highest;
        lastID = highest == INT32_MIN ? 0 : highest;
    } else
        for (GTreeEntry* top = root->getFirstSubEntry(); top; top = top->getNextSibling())
            top->setID(++lastID);
    for (GTreeEntry* top = root->getFirstSubEntry(); top; top = top->getNextSibling()) renumberBelow(top);
}

void GTree::renumberBelow(GTreeEntry* entry) {
    // As a recursion that numbers an entry's sub-entries and then descends into each in order,
    // with a stack of its own so that deep trees cannot exhaust the thread's.
    std::vector<GTreeEntry*> pending{entry};
    while (!pending.empty()) {
        GTreeEntry* parent = pending.back();
        pending.pop_back();
        for (GTreeEntry* sub = parent->getFirstSubEntry(); sub; sub = sub->getNextSibling())
            sub->setID(++lastID);
        // Pushed last to first, so that the first sub-entry is popped first. If X and Y get 3 and
        // 4, X's only sub-entry gets 5 and Y's gets 6.
        for (GTreeEntry* sub = parent->getLastSubEntry(); sub; sub = sub->getPreviousSibling())
            pending.push_back(sub);
    }
}

// Uses up the caller's reference either way: an accepted entry becomes the root, a refused one is
// released. On false the old root is still in place.
bool GTree::takeRoot(GTreeEntry* restored) {
    // Only an entry that belongs nowhere else becomes the root.
    if (!restored || restored->getList() || restored->getParentEntry() || restored->getTree()) {
        if (restored) restored->release();
        return false;
    }
    if (root) root->release();
    root = restored;
    root->setParent(nullptr, this);
    setModified(false);
    updateLastID();
    return true;
}

// A root whose contents were fetched is left out unless kStoresFetched is set, as the informer can
// supply them again. The flags are written in either case, without the modified bit.
bool GTree::storeAttributes(FAttributes& attributes) {
    if (root && (!root->hasFetchedContents() || (flags & kStoresFetched)))
        attributes.setObject(kRootKey, root, false);
    attributes.setInt(kFlagsKey, flags & ~kModified);
    setModified(false);
    return true;
}

// The data classes and the scope are set before the root is read, so that readingTree answers this
// tree, with its classes, while the entries are being made. If there is no usable root, the old
// root and flags stay.
bool GTree::restoreAttributes(FAttributes& attributes) {
    takeScopedDataClasses();
    GTreeReadScope scope(this);
    auto* restored = static_cast<GTreeEntry*>(attributes.getObject(kRootKey, "GTreeEntry"));
    if (!restored) return false;
    int64 stored = 0;
    bool hasFlags = attributes.getInt(kFlagsKey, stored);
    if (!takeRoot(restored)) return false;
    if (hasFlags) flags = int32(stored) & ~kModified;
    return true;
}

bool GTree::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // A fetched root is written as a null object to keep the order of the data, root first and
    // then flags. kStoresFetched is not looked at here.
    GTreeEntry* stored = root && !root->hasFetchedContents() ? root : nullptr;
    if (!archive.writeObject(stored)) return false;
    stream->writeInt32(flags & ~kModified);
    setModified(false);
    return archive.checkStream() == 0;
}

bool GTree::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Taken before the root is read, so that the test below does not depend on what reading nested
    // objects leaves in the archive.
    const int32 version = archive.getVersion();
    takeScopedDataClasses();
    GTreeReadScope scope(this);
    auto* restored = static_cast<GTreeEntry*>(archive.readObject("GTreeEntry"));
    if (!takeRoot(restored)) return false;
    // Version 0 data carries no flags, and the tree then keeps the ones it has. If reading them
    // fails, the new root is already in place although the answer is false.
    if (version > 0) {
        int32 stored = 0;
        if (!stream->readInt32(stored)) {
            archive.checkStream();
            return false;
        }
        flags = stored & ~kModified;
    }
    setModified(false);
    return archive.checkStream() == 0;
}
