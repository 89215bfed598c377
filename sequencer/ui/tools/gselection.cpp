#include "sequencer/ui/tools/gselection.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"

#include <algorithm>

CMOBJECT_REGISTER_ABSTRACT(GSelection, CmContainer, 0)
CMOBJECT_REGISTER(GSelectionList, GSelection, 0)
CMOBJECT_REGISTER(PRangeSelection, GSelectionList, 0)

GSelection::GSelection(CmObject* owner) : owner(owner) {}

GSelection::GSelection(const GSelection& other) : CmContainer(other), owner(other.owner), flags(other.flags) {
    sizeField = other.sizeField;
    ownership = other.ownership;
}

GSelection::~GSelection() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->cancelDeferedChanges(this);
}

void GSelection::onChangeDelivered(int32 message) {
    if (owner) owner->notify(this, message);
}

bool GSelection::removeAtIndex(int32) {
    return false;
}

void GSelection::setChangeNotification(bool on) {
    if (on == isNotifying()) return;
    if (on) {
        flags |= kNotify;
        notifyChanged(kChanged);
    } else {
        flags &= ~kNotify;
    }
}

void GSelection::markDiscarded() {
    flags |= kDiscarded;
}

void GSelection::replace(const std::vector<CmObject*>& replacement) {
    const bool wasNotifying = isNotifying();
    setChangeNotification(false);
    removeAll();
    for (CmObject* object : replacement) add(object);
    if (wasNotifying) setChangeNotification(true);
}

void GSelection::changed() {
    if (isNotifying()) notifyChangedLater(kChanged);
}

GSelectionList::GSelectionList(CmObject* owner) : GSelection(owner) {}

GSelectionList::GSelectionList(const GSelectionList& other) : GSelection(other), objects(other.objects) {
    sizeField = objects.count();
}

GSelectionList::~GSelectionList() {
    // Nothing is announced while the list goes.
    flags &= ~kNotify;
}

bool GSelectionList::add(CmObject* object) {
    if (!object || contains(object)) return false;
    const bool added = objects.append(object);
    if (added) {
        sizeField = objects.count();
        changed();
    }
    return added;
}

bool GSelectionList::remove(CmIterator& iterator) {
    const bool removed = objects.remove(iterator);
    if (removed) {
        sizeField = objects.count();
        changed();
    }
    return removed;
}

bool GSelectionList::remove(CmObject* object) {
    const bool removed = objects.remove(object);
    if (removed) {
        sizeField = objects.count();
        changed();
    }
    return removed;
}

void GSelectionList::removeAll() {
    objects.removeAll();
    sizeField = 0;
    changed();
}

PRangeSelection::PRangeSelection(double start, double end, CmObject* owner)
    : GSelectionList(owner), start(0.0), end(0.0) {
    setRange(start, end);
}

void PRangeSelection::setRange(double a, double b) {
    start = std::min(a, b);
    end = std::max(a, b);
}
