/*
 * Shifts times between the clock and the eternal scale by the distance between two references.
 * Writers publish the pair under a sequence count, and both conversions and the copy constructor
 * read it through getReferences, so each works on one matching snapshot.
 */
#include "sequencer/model/time/treferenceclock.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(TReferenceClock, CmObject, 1)

TReferenceClock::TReferenceClock(const TReferenceClock& other) : CmObject(), IReferenceClock() {
    // The count is not copied: the new clock starts at 0, with no write under way.
    const References copied = other.getReferences();
    clockReference.store(copied.clock, std::memory_order_relaxed);
    eternalReference.store(copied.eternal, std::memory_order_relaxed);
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
    // An even count made odd claims the write; a writer that finds it odd waits its turn.
    uint32 count = sequence.load(std::memory_order_relaxed);
    for (;;) {
        if ((count & 1) == 0 && sequence.compare_exchange_weak(count, count + 1, std::memory_order_acquire,
                                                               std::memory_order_relaxed))
            break;
        // Reached after an odd count, a lost race or a spurious failure of the weak exchange.
        count = sequence.load(std::memory_order_relaxed);
    }
    // Orders the odd count before both reference stores, so a reader that picks up a new reference
    // finds the count changed.
    std::atomic_thread_fence(std::memory_order_release);
    clockReference.store(clockTime, std::memory_order_relaxed);
    eternalReference.store(eternalTime, std::memory_order_relaxed);
    // count still holds the even value from before the claim: 4 became 5 and now becomes 6.
    sequence.store(count + 2, std::memory_order_release);
    return 0;
}

TReferenceClock::References TReferenceClock::getReferences() const {
    for (;;) {
        const uint32 before = sequence.load(std::memory_order_acquire);
        if (before & 1) continue;
        References read;
        read.clock = clockReference.load(std::memory_order_relaxed);
        read.eternal = eternalReference.load(std::memory_order_relaxed);
        // Keeps both reference loads ahead of the second look at the count.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before) return read;
    }
}

double TReferenceClock::clockToEternal(double clockTime) {
    const References read = getReferences();
    // With references clock 10 and eternal 100, clock time 12.5 gives 102.5.
    return clockTime - read.clock + read.eternal;
}

double TReferenceClock::eternalToClock(double eternalTime) {
    const References read = getReferences();
    return eternalTime - read.eternal + read.clock;
}
