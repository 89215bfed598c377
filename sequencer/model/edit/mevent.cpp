/*
 * Supplies the base behaviour of events: state bits in `flags`, an optional attribute list,
 * ordering by start time, and neutral answers for what a derived class may add. The permission
 * queries rest on `canEdit`, which is off while the event records, and each adds its own flag
 * bits. Setters for values the base does not have drop them, so a class that adds such a value
 * overrides setter and getter together. Neighbour searches follow the links of the list the event
 * is in.
 */
#include "sequencer/model/edit/mevent.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/meventfilter.h"
#include "sequencer/model/time/ttimedomain.h"

#include <cmath>
#include <cstring>
#include <limits>

CMOBJECT_REGISTER_ABSTRACT(MEvent, CmIDLink, 1)

MEvent::MEvent() = default;

// The copy starts with cleared links: the source's neighbours belong to the source's list, and a
// copy that kept them would walk another list's events (previousOfSameClass).
MEvent::MEvent(const MEvent& other) : CmIDLink(), flags(other.flags & ~uint32(kNotCopiedFlags)) {
    // `parentNode` is not taken over, so the copy does not claim to sit in the source's node;
    // whoever inserts it sets the node with `setParentNode`.
    copyAttributeList(&attributes, other.attributes);
}

MEvent::~MEvent() {
    if (attributes) attributes->release();
}

// Orders by start alone: 1.0 against 2.0 gives -1. A result of 0 does not mean the same event, as
// it also comes back for equal starts, for null and for an object that is no event.
int32 MEvent::compare(const CmObject* other) const {
    const MEvent* event = other ? castToMEvent(const_cast<CmObject*>(other)) : nullptr;
    if (!event) return 0;
    const double a = getStart();
    const double b = event->getStart();
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

bool MEvent::load(CmArchive& archive) {
    return CmIDLink::load(archive);
}

bool MEvent::save(CmArchive& archive) {
    return CmIDLink::save(archive);
}

bool MEvent::storeAttributes(FAttributes&) {
    return true;
}

bool MEvent::restoreAttributes(FAttributes&) {
    return true;
}

// Packs the locks into a small number of its own, independent of the flag values: position 1, size
// 2, full 4. An event with position and full lock gives 5.
int32 MEvent::getEditLock() const {
    return ((flags & kPositionLock) ? 1 : 0) | ((flags & kSizeLock) ? 2 : 0) |
           ((flags & kFullEditLock) ? 4 : 0);
}

bool MEvent::canTrim() const {
    return canEdit() && !(flags & kSizeLock) && !isPointEvent() && !(flags & kNotTrimmable);
}

MRoot* MEvent::getRoot() const {
    return nullptr;
}

bool MEvent::hasContentNode() const {
    return getDataNode() != nullptr && !isPointEvent();
}

// The base looks at itself only; an event that contains others has to override this to search them
// too.
MEvent* MEvent::findEvent(MEventFilter& filter, bool) {
    return filter.accepts(this) ? this : nullptr;
}

bool MEvent::collectEvents(MEventFilter& filter, TArray<MEvent*>& list, bool) {
    if (filter.accepts(this)) list.add(this);
    // True also when the list was not empty before the call and this event was refused.
    return list.total() > 0;
}

// Whether a lies over b; both must be non-null. Events of different kinds, or still tied after the
// checks of their kind, are decided by the later start, and a full tie is false both ways round.
bool MEvent::isEventAbove(const MEvent* a, const MEvent* b) {
    const int32 kind = a->getStackingKind();
    if (kind == b->getStackingKind()) {
        if (kind == kStackByPriority) {
            // An event that is muted and inaudible goes below one that is not, before priority
            // counts: muted at priority 5 lies under audible at priority 1. By default a muted
            // event is inaudible, so the second test matters only for classes that override
            // `isAudible`.
            const bool mutedA = a->isMuted() && !a->isAudible();
            const bool mutedB = b->isMuted() && !b->isAudible();
            if (mutedA != mutedB) return mutedB;
            if (a->getPriority() != b->getPriority()) return a->getPriority() > b->getPriority();
        } else if (kind == kStackByVertical) {
            // Vertical position decides only between events with exactly the same start.
            if (a->getStart() == b->getStart()) return a->getVertical() > b->getVertical();
        }
    }
    return a->getStart() > b->getStart();
}

bool MEvent::setAttributeInt(int32 id, int64 value, int32 options) {
    return setAttributeIntById(&attributes, id, value, options);
}

bool MEvent::setAttributeFloat(int32 id, double value, int32 options) {
    return setAttributeFloatById(&attributes, id, value, options);
}

FIntIDAttribute* MEvent::findAttribute(int32 id) const {
    return attributes ? findAttributeById(attributes, id) : nullptr;
}

bool MEvent::removeAttribute(int32 id) {
    if (!attributes) return false;
    const int32 index = indexOfAttributeById(attributes, id);
    return index >= 0 && attributes->removeAtIndex(index);
}

// Mode 0 clones in any case. Mode 1 refuses an event that has a data node. Mode 2 takes what mode
// 1 gives and lets the copy use this event's own data node. Callers must expect null from modes 1
// and 2 and from an unknown mode.
MEvent* MEvent::duplicate(int32 mode) {
    switch (mode) {
    case 0:
        return static_cast<MEvent*>(clone());
    case 1:
        return getDataNode() ? nullptr : static_cast<MEvent*>(clone());
    case 2: {
        MEvent* copy = duplicate(1);
        if (copy && getDataNode()) copy->setDataNode(getDataNode());
        return copy;
    }
    default:
        return nullptr;
    }
}

// From here on the setters store nothing and the getters keep answering 0, so setting a snap point
// on a plain event has no effect.
void MEvent::setOffset(double) {}
double MEvent::getOffset() const {
    return 0.0;
}
double MEvent::getSnapPoint() const {
    return 0.0;
}
void MEvent::setSnapPoint(double) {}
double MEvent::getSnapOffset() const {
    return 0.0;
}
void MEvent::setSnapOffset(double) {}
FObject* MEvent::getExtensionObject() const {
    return nullptr;
}

bool MEvent::activate() {
    return true;
}

bool MEvent::deactivate() {
    return true;
}

void MEvent::setSelected(bool on) {
    setFlag(kSelected, on);
}
void MEvent::setRecording(bool on) {
    setFlag(kRecording, on);
}
void MEvent::setMuted(bool on) {
    setFlag(kMuted, on);
}
bool MEvent::isAudible() const {
    return !(flags & kMuted);
}

bool MEvent::canEdit() const {
    return !(flags & kRecording);
}

void MEvent::setActive(bool on) {
    setFlag(kActive, on);
}
void MEvent::setVertical(int32) {}
void MEvent::setPriority(int32) {}
double MEvent::getExtraLength() const {
    return 0.0;
}
void MEvent::setExtraLength(double) {}

void MEvent::setName(const char16*) {}

const char16* MEvent::getName() const {
    return nullptr;
}

// Of the lock bits only the full lock stops a move here; a position lock is reported by
// `getEditLock` and is not tested.
bool MEvent::canMove() const {
    return canEdit() && !(flags & (kFullEditLock | kNotMovable));
}
bool MEvent::canSize() const {
    return canEdit() && !(flags & kNotSizable);
}
bool MEvent::hasEditableContent() const {
    return false;
}
bool MEvent::bypassesFilters() const {
    return false;
}
bool MEvent::isEditLocked() const {
    return (flags & kEditLockMask) != 0;
}

void MEvent::setRoot(MRoot*) {}

uint32 MEvent::getInstanceCount() const {
    return 0;
}

bool MEvent::refresh() {
    return false;
}

// Compares exact class names, so an event of a derived class is passed over, unlike with
// `isTypeOf`. The walk is linear and ends with null at the head of the list.
MEvent* MEvent::previousOfSameClass() const {
    const char8* name = getClassName();
    for (CmIDLink* link = getPrevious(); link; link = link->getPrevious())
        if (std::strcmp(link->getClassName(), name) == 0) return castToMEvent(link);
    return nullptr;
}

MEvent* MEvent::nextOfSameClass() const {
    const char8* name = getClassName();
    for (CmIDLink* link = getNext(); link; link = link->getNext())
        if (std::strcmp(link->getClassName(), name) == 0) return castToMEvent(link);
    return nullptr;
}

// Either pointer may be null when the caller wants just one limit.
void MEvent::getLengthLimits(MContext*, double* min, double* max) const {
    if (min) *min = 0.0;
    if (max) *max = kMaxLength;
}

// Answers true without keeping the node, and `getDataNode` stays null; a class with content
// overrides both.
bool MEvent::setDataNode(MDataNode*) {
    return true;
}
MDataNode* MEvent::getDataNode() const {
    return nullptr;
}

MAccessor* MEvent::newAccessor(int32) {
    return nullptr;
}

const TTimeDomain& MEvent::getTimeDomain() const {
    return gSecondsDomain;
}

void MEvent::setTimeDomain(const TTimeDomain&) {}

MDataNode* MEvent::getParentNode() const {
    return parentNode;
}
// Stores the bare pointer without a reference, so it must not outlast the node.
void MEvent::setParentNode(MDataNode* node) {
    parentNode = node;
}
MEvent* MEvent::glue(MContext*, MEvent*) {
    return nullptr;
}
bool MEvent::snapToContent(MContext*, double*) {
    return false;
}
bool MEvent::getOffsetLimits(MContext*, double* min, double* max) const {
    // The negated maximum is needed: `numeric_limits<double>::min()` is the smallest positive
    // normal value, not the lowest one.
    if (min) *min = -std::numeric_limits<double>::max();
    if (max) *max = std::numeric_limits<double>::max();
    return true;
}
bool MEvent::isTrack() const {
    return false;
}
bool MEvent::isPart() const {
    return false;
}
bool MEvent::playsThroughContent() const {
    return false;
}
bool MEvent::isPointEvent() const {
    return false;
}
bool MEvent::isReadOnly() const {
    return false;
}
bool MEvent::isContainerEvent() const {
    return false;
}
bool MEvent::canPlayFromInside(bool) const {
    return true;
}
bool MEvent::isLinkedTo(MEvent*) const {
    return false;
}
uint16 MEvent::getStorableFlags() const {
    return kStorableFlags;
}
int16 MEvent::getTranspose() const {
    return 0;
}
int16 MEvent::getRootKey() const {
    return -1;
}
bool MEvent::isTransposeLocked() const {
    return false;
}
// The output stays untouched on false, so callers must check the result before reading it.
bool MEvent::getOriginalTempo(double*) const {
    return false;
}
int32 MEvent::countContentEvents() const {
    return 0;
}
MDataNode* MEvent::getExtraNode(int32) const {
    return nullptr;
}
int32 MEvent::countExtraNodes() const {
    return 0;
}
bool MEvent::isMuted() const {
    return (flags & kMuted) != 0;
}
int32 MEvent::getPriority() const {
    return 0;
}
int32 MEvent::getVertical() const {
    return 0;
}

MEvent* castToMEvent(FObject* object) {
    return object && object->isTypeOf("MEvent") ? static_cast<MEvent*>(object) : nullptr;
}
