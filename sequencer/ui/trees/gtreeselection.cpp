/*
 * Keeps the selected entries in a linked list and presents them to callers as data objects. Adding
 * and removing change the list first, then bring sizeField into line and call changed. The object
 * iterator wraps an iterator of that list and translates an entry only when asked, through the
 * informer of the selection's owner.
 */
#include "sequencer/ui/trees/gtreeselection.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"

CMOBJECT_REGISTER_ABSTRACT(GTreeSelection, GSelection, 0)

GTreeSelection::GTreeSelection(CmObject* owner) : GSelection(owner) {}

GTreeSelection::GTreeSelection(const GTreeSelection& other) : GSelection(other), entries(other.entries) {
    sizeField = entries.count();
}

GTreeSelection::~GTreeSelection() {
    // The list is emptied directly, since this class's removeAll would call changed.
    flags &= ~kNotify;
    entries.removeAll();
}

bool GTreeSelection::add(CmObject* entry) {
    // Only entries are listed: everything else here reads each member as an entry.
    if (!entry || !entry->isTypeOf("GTreeEntry")) return false;
    // The test scans the list: adding 1000 entries one by one with notification on visits 0 + 1 +
    // ... + 999 = 499500 links.
    if (isNotifying() && contains(entry)) return false;
    if (!entries.append(entry)) return false;
    sizeField = entries.count();
    changed();
    return true;
}

bool GTreeSelection::remove(CmIterator& iterator) {
    // The object iterator hands out data objects; the entry it stands on is what goes.
    if (auto* objectIterator = dynamic_cast<GTreeSelectionIterator*>(&iterator))
        return remove(objectIterator->currentEntry());
    return remove(iterator.current());
}

bool GTreeSelection::remove(CmObject* entry) {
    if (!entry || !entries.removeObject(entry)) return false;
    sizeField = entries.count();
    changed();
    return true;
}

void GTreeSelection::removeAll() {
    if (sizeField == 0) return;
    entries.removeAll();
    sizeField = 0;
    changed();
}

bool GTreeSelection::contains(CmObject* object) const {
    if (!object) return false;
    for (const CmLink* link = entries.getHead(); link; link = link->next) {
        if (link->object == object) return true;
        // The cast relies on add admitting only entries. Each one is read here, so an entry must
        // be taken out before it is deleted.
        if (static_cast<const GTreeEntry*>(link->object)->getObject() == object) return true;
    }
    return false;
}

CmIterator* GTreeSelection::newIterator() const {
    return new GTreeSelectionIterator(this);
}

GTreeEntry* GTreeSelection::getFirstEntry() const {
    return static_cast<GTreeEntry*>(entries.getFirst());
}

GTreeInformer* GTreeSelection::getOwnerInformer() const {
    auto* selectionOwner = dynamic_cast<IGTreeSelectionOwner*>(owner);
    return selectionOwner ? selectionOwner->getSelectionInformer() : nullptr;
}

GTreeSelectionIterator::GTreeSelectionIterator(const GTreeSelection* selection)
    : CmIterator(selection), selection(selection), inner(selection->getEntries().newIterator()) {}

GTreeSelectionIterator::~GTreeSelectionIterator() {
    delete inner;
}

GTreeEntry* GTreeSelectionIterator::currentEntry() const {
    return static_cast<GTreeEntry*>(inner->current());
}

// An entry without a data object stands for itself, and an object the informer does not map is
// handed out unchanged. The informer is looked up on each call, not kept.
CmObject* GTreeSelectionIterator::current() const {
    GTreeEntry* entry = currentEntry();
    if (!entry) return nullptr;
    CmObject* object = entry->getObject();
    if (!object) return entry;
    if (GTreeInformer* informer = selection->getOwnerInformer())
        if (CmObject* mapped = informer->getSelectionObject(object)) return mapped;
    return object;
}

CmObject* GTreeSelectionIterator::next() {
    // Translated before inner moves, because current depends on inner's position.
    CmObject* object = current();
    inner->next();
    return object;
}

CmObject* GTreeSelectionIterator::previous() {
    CmObject* object = current();
    inner->previous();
    return object;
}
