#include "sequencer/model/time/clocks/treferenceclock.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(TReferenceClock, CmObject, 1)

TReferenceClock::TReferenceClock(const TReferenceClock& other) : CmObject(), IReferenceClock() {
    const References copied = other.getReferences();
    slots[0].clock.store(copied.clock, std::memory_order_relaxed);
    slots[0].eternal.store(copied.eternal, std::memory_order_relaxed);
}

tresult TReferenceClock::queryInterface(const TUID& iid, void** obj) {
    if (iid == IReferenceClock::iid) {
        addRef();
        *obj = static_cast<IReferenceClock*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32 TReferenceClock::setReference(double clockTime, double eternalTime) {
    // Writers take turns; readers never look at this flag.
    bool expected = false;
    while (
        !writing.compare_exchange_weak(expected, true, std::memory_order_acquire, std::memory_order_relaxed))
        expected = false;
    const uint32 count = published.load(std::memory_order_relaxed);
    // Release stores: a reader that sees one of them also sees at least this count afterwards,
    // and so knows that the slot it read was being refilled.
    Slot& next = slots[(count + 1) & 1];
    next.clock.store(clockTime, std::memory_order_release);
    next.eternal.store(eternalTime, std::memory_order_release);
    published.store(count + 1, std::memory_order_release);
    writing.store(false, std::memory_order_release);
    return 0;
}

TReferenceClock::References TReferenceClock::getReferences() const {
    for (;;) {
        const uint32 before = published.load(std::memory_order_acquire);
        const Slot& slot = slots[before & 1];
        References read;
        // Acquire loads: the count is read again after them.
        read.clock = slot.clock.load(std::memory_order_acquire);
        read.eternal = slot.eternal.load(std::memory_order_acquire);
        // Unchanged: no writer refilled this slot while it was read.
        if (published.load(std::memory_order_relaxed) == before) return read;
    }
}

double TReferenceClock::clockToEternal(double clockTime) {
    const References read = getReferences();
    return clockTime - read.clock + read.eternal;
}

double TReferenceClock::eternalToClock(double eternalTime) {
    const References read = getReferences();
    return eternalTime - read.eternal + read.clock;
}
