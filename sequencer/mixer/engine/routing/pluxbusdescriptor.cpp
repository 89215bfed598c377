/*
 * Turns a 64-bit speaker mask into owned pins, one per set bit in ascending order, attaches a
 * counted port reference to a pin on request, and folds the pins back into a mask. Speakers come
 * first and connections second, because setting the speakers discards every pin and child. Access
 * by index goes through one bounds-checked lookup, so a bad index gives null, 0 or
 * kInvalidArgument.
 */
#include "sequencer/mixer/engine/routing/pluxbusdescriptor.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"

namespace Plux {

namespace {

FUnknown* newDescriptorInterface() {
    return static_cast<IBusDescriptor*>(new BusDescriptor);
}

// Registered by class id only, under both ids of the interface.
MetaClass descriptorById(nullptr, &newDescriptorInterface, &IBusDescriptor::iid, nullptr);
MetaClass descriptorBySecondId(nullptr, &newDescriptorInterface, &IBusDescriptor::kSecondIid, nullptr);

} // namespace

// ---- Pin ----

bool BusDescriptor::Pin::isTypeOf(const char8* name, bool checkBases) const {
    return FObject::classNameIs(name, "Plux::BusDescriptor::Pin") ||
           (checkBases && CmObject::isTypeOf(name, true));
}

BusDescriptor::Pin::Pin(const Pin& other)
    : CmObject(other), speaker(other.speaker), connection(other.connection) {
    // The copy shares the port instead of cloning it, and each pin's destructor releases one
    // reference, so the copy has to add its own.
    if (connection) connection->addRef();
}

BusDescriptor::Pin::~Pin() {
    if (connection) connection->release();
}

void BusDescriptor::Pin::setConnection(FUnknown* port) {
    // The new reference first: the old and the new connection may be the same port.
    if (port) port->addRef();
    FUnknown* old = connection;
    connection = port;
    // Released last, when the field already holds the new port, so nothing triggered by this
    // release finds the old one in the pin.
    if (old) old->release();
}

// ---- BusDescriptor ----

bool BusDescriptor::isTypeOf(const char8* name, bool checkBases) const {
    return FObject::classNameIs(name, "Plux::BusDescriptor") ||
           (checkBases && CmObject::isTypeOf(name, true));
}

BusDescriptor::BusDescriptor() : pins(0, 10), children(0, 10) {
    // In owning mode removeAll also gives up the entries themselves, so removePinsAndChildren
    // needs no release loop.
    pins.setOwnership(CmContainer::kOwning);
    children.setOwnership(CmContainer::kOwning);
}

// The arrays' copies take the owning mode and clone each entry.
BusDescriptor::BusDescriptor(const BusDescriptor& other)
    : IBusDescriptor(), CmObject(other), id(other.id), pins(other.pins), children(other.children) {}

BusDescriptor::~BusDescriptor() {
    removePinsAndChildren();
}

tresult BusDescriptor::queryInterface(const TUID& iid, void** obj) {
    if (obj && (iid == IBusDescriptor::iid || iid == IBusDescriptor::kSecondIid)) {
        addRef();
        *obj = static_cast<IBusDescriptor*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void BusDescriptor::removePinsAndChildren() {
    pins.removeAll();
    children.removeAll();
}

// The pin index is the rank among the set bits, not the bit number: mask 0x13 gives pins 0, 1 and
// 2 with speakers 1, 2 and 16. Mask 0 leaves no pins. Connections are lost even when the mask
// stays the same.
tresult BusDescriptor::setSpeakers(uint64 speakerMask) {
    removePinsAndChildren();
    for (int32 bit = 0; bit < 64; ++bit) {
        // The one is widened before the shift, since shifting a 32-bit int by 32 or more is
        // undefined.
        const uint64 speaker = uint64(1) << bit;
        if (!(speakerMask & speaker)) continue;
        Pin* pin = new Pin(speaker);
        // A pin the array did not take has no other owner.
        if (!pins.add(pin)) pin->release();
    }
    return kResultOk;
}

int32 BusDescriptor::getPinCount() {
    return pins.count();
}

BusDescriptor::Pin* BusDescriptor::getPin(int32 index) const {
    if (index < 0 || index >= pins.count()) return nullptr;
    return static_cast<Pin*>(pins.at(index));
}

uint64 BusDescriptor::getPinSpeaker(int32 index) {
    Pin* pin = getPin(index);
    return pin ? pin->getSpeaker() : 0;
}

tresult BusDescriptor::setPinConnection(int32 index, FUnknown* port) {
    Pin* pin = getPin(index);
    if (!pin) return kInvalidArgument;
    pin->setConnection(port);
    return kResultOk;
}

FUnknown* BusDescriptor::getPinConnection(int32 index) {
    Pin* pin = getPin(index);
    return pin ? pin->getConnection() : nullptr;
}

tresult BusDescriptor::clearDescriptor() {
    removePinsAndChildren();
    return kResultOk;
}

int32 BusDescriptor::getChildCount() {
    return children.count();
}

IBusDescriptor* BusDescriptor::getChild(int32 index) {
    if (index < 0 || index >= children.count()) return nullptr;
    CmObject* child = children.at(index);
    if (!child || !child->isTypeOf("Plux::BusDescriptor")) return nullptr;
    return static_cast<IBusDescriptor*>(static_cast<BusDescriptor*>(child));
}

// The reference is used up either way: the array keeps it, or it is released here when adding
// fails.
void BusDescriptor::addChild(BusDescriptor* child) {
    if (child && !children.add(child)) child->release();
}

void BusDescriptor::setSpeakersFrom(const ASpeakerArrangement& arrangement) {
    setSpeakers(arrangement.getPlugSpeakerMask());
}

void BusDescriptor::getArrangement(ASpeakerArrangement& arrangement) const {
    uint64 mask = 0;
    for (int32 i = 0; i < pins.count(); ++i)
        if (Pin* pin = getPin(i)) mask |= pin->getSpeaker();
    arrangement.setPlugSpeakerMask(mask);
}

bool BusDescriptor::setConnectionForSpeaker(const ASpeakerProperty& speaker, FUnknown* port) {
    const uint64 bit = speaker.getPlugSpeakerMask();
    // A default-made pin carries speaker 0, which a zero bit would otherwise match.
    if (bit == 0) return false;
    for (int32 i = 0; i < pins.count(); ++i) {
        Pin* pin = getPin(i);
        // Compared for equality, not overlap: a mask of several bits matches no pin made by
        // setSpeakers.
        if (pin && pin->getSpeaker() == bit) {
            pin->setConnection(port);
            return true;
        }
    }
    return false;
}

} // namespace Plux
