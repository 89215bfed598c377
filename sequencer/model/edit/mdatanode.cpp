/*
 * Gives data nodes their shared state (name, time domain, flags, attributes) and neutral answers
 * for the rest: no events, no accessor, no stored form, no priorities. A derived node overrides
 * what it supports, and callers can ask without knowing its kind. Update bits gather in
 * updateFlags through setDirty until onChangeDelivered wipes them.
 */
#include "sequencer/model/edit/mdatanode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/containers/cmarray.h"

CMOBJECT_REGISTER(MDataNode, CmObject, 0)

MDataNode::MDataNode(const char16* name) : name(name) {}

// The attribute list is copied by copyAttributeList, and only the flags in kCopiedNodeFlags come
// along. The root and the gathered update bits are not taken from the other node.
MDataNode::MDataNode(const MDataNode& other)
    : CmObject(other), name(other.name), timeDomain(other.timeDomain),
      nodeFlags(other.nodeFlags & kCopiedNodeFlags) {
    copyAttributeList(&attributes, other.attributes);
}

MDataNode::~MDataNode() {
    if (attributes) attributes->release();
}

CmObject* MDataNode::clone() const {
    return new MDataNode(*this);
}

void MDataNode::notifyChanged(int32 message) {
    notifyChangedLater(message);
}

void MDataNode::notifyChangedLater(int32 message) {
    CmObject::notifyChangedLater(message);
}

void MDataNode::onChangeDelivered(int32) {
    // Clears the whole mask whatever the message was, so bits set from here on belong to the next
    // delivery.
    updateFlags = 0;
}

bool MDataNode::load(CmArchive&) {
    return false;
}

bool MDataNode::save(CmArchive&) {
    return false;
}

bool MDataNode::storeAttributes(FAttributes&) {
    return false;
}

bool MDataNode::restoreAttributes(FAttributes&) {
    return false;
}

void MDataNode::setName(const char16* text) {
    name.assign(text);
}

const String& MDataNode::getName() const {
    return name;
}

int32 MDataNode::getEventCount() const {
    return 0;
}

MEvent* MDataNode::getEventAt(int32) {
    return nullptr;
}

// Callers have to test the result, since a node without an accessor of its own answers null.
MAccessor* MDataNode::newAccessor(int32) {
    return nullptr;
}

void MDataNode::eventChanged(MEvent*, bool) {}

const TTimeDomain& MDataNode::getTimeDomain() const {
    return timeDomain;
}

TTimeDomain& MDataNode::getTimeDomain() {
    return timeDomain;
}

void MDataNode::setTimeDomain(const TTimeDomain& domain) {
    timeDomain = domain;
}

// Unlike addEvent or load, this and resetContexts answer true although nothing is done.
bool MDataNode::contextsChanged() {
    return true;
}

bool MDataNode::resetContexts() {
    return true;
}

bool MDataNode::removeEvent(MEvent*) {
    return false;
}

bool MDataNode::addEvent(MEvent*) {
    return false;
}

void MDataNode::setRoot(MRoot* newRoot) {
    root = newRoot;
}

void MDataNode::flushTrackUpdates() {}

void MDataNode::lockRoot(int32, bool) {}

void MDataNode::setDirty(uint32 bits) {
    updateFlags |= bits;
    // A change of instances makes the cached count stale, so its flag falls at once instead of
    // waiting for the delivery.
    if (bits & UpdateInstances) nodeFlags &= ~NodeCountCached;
}

void MDataNode::addUser(MEvent*) {}

void MDataNode::removeUser(MEvent*) {}

MEvent* MDataNode::getPrimaryUser() const {
    return nullptr;
}

void MDataNode::eventAdded(MEvent*) {}

void MDataNode::eventRemoved(MEvent*) {}

int32 MDataNode::countInstances() {
    return 0;
}

void MDataNode::instancesChanged() {}

void MDataNode::setDirtyDeep(uint32 bits) {
    setDirty(bits);
}

int32 MDataNode::getMaxPriority() {
    return 0;
}

int32 MDataNode::getMinPriority() {
    return 0;
}

int32 MDataNode::nextMaxPriority() {
    return 0;
}

int32 MDataNode::nextMinPriority() {
    return 0;
}

void MDataNode::updatePriorityRange() {}

// Both ends are written even though there is no range, so the caller reads an empty 0 to 0 and not
// its own uninitialised variables.
void MDataNode::getChangeRange(MEvent*, double, double& start, double& end) {
    start = 0.0;
    end = 0.0;
}

void MDataNode::collectUpdateContexts(CmLinkedList&) {}

void MDataNode::reportChangeRange(MEvent*) {}

void MDataNode::bindMusicalDomain() {}

// The value is left unwritten; callers must look at the result before using it.
bool MDataNode::readPriorityAttribute(const char8*, int64&) const {
    return false;
}
