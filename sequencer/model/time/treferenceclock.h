// `TReferenceClock`, the default `IReferenceClock`: a pure offset, so that after
// `setReference(c, e)` clock time c + d is eternal time e + d.
//
// The two references are one record published together: a reader on any thread sees both
// from the same `setReference`, never the clock reference of one call with the eternal
// reference of another (a sequence count around the pair: a reader that overlapped a write
// reads again). Writes come from the transport's command path; concurrent writers take turns.
// No lock, no allocation.
#pragma once

#include "sequencer/model/time/ireferenceclock.h"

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
    // Odd while a write is under way.
    std::atomic<uint32> sequence{0};
    std::atomic<double> clockReference{0.0};
    std::atomic<double> eternalReference{0.0};
};
