// `TReferenceClock`, the default `IReferenceClock`: a pure offset, so that after
// `setReference(c, e)` clock time c + d is eternal time e + d.
//
// The two references are one record published together: a reader on any thread sees both
// from the same `setReference`, never the clock reference of one call with the eternal
// reference of another. There are two slots: a writer fills the one readers are not told of,
// then publishes it by raising a count. A reader reads the published slot and reads again only
// when a write was completed meanwhile, so it never waits for a writer that is stopped halfway
// (an audio thread may have preempted it). Writes come from the transport's command path;
// concurrent writers take turns. No lock, no allocation.
#pragma once

#include "sequencer/model/time/clocks/ireferenceclock.h"

#include <atomic>

class TReferenceClock : public CmObject, public IReferenceClock {
public:
    CMOBJECT_CLASS(TReferenceClock, CmObject)

    // Both references 0: every time maps to itself.
    TReferenceClock() = default;
    TReferenceClock(const TReferenceClock& other);
    TReferenceClock& operator=(const TReferenceClock&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new TReferenceClock(*this); }

    int32 setReference(double clockTime, double eternalTime) override;
    double clockToEternal(double clockTime) override;
    double eternalToClock(double eternalTime) override;

    struct References {
        double clock = 0.0;
        double eternal = 0.0;
    };
    // Both references from one `setReference`.
    References getReferences() const;

private:
    struct Slot {
        std::atomic<double> clock{0.0};
        std::atomic<double> eternal{0.0};
    };

    // Writes completed; the current pair is in slots[published & 1].
    std::atomic<uint32> published{0};
    // Set while a writer fills the other slot.
    std::atomic<bool> writing{false};
    Slot slots[2];
};
