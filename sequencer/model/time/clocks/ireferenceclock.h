// `IReferenceClock`, the mapping between clock time (seconds of the transport clock) and the
// transport's eternal time. The transport sets one reference point on every start; an audio
// device may install a mapping of its own. Implementations answer every operation without
// locking or allocating: the transport calls them under its state lock and the conversion
// getters call them from any thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IReferenceClock : public FUnknown {
public:
    // {166A7AC9-D94A-4E9F-B2BC-D30EFD5E1B13}
    static constexpr TUID iid = makeTUID(0x166A7AC9, 0xD94A4E9F, 0xB2BCD30E, 0xFD5E1B13);

    // Eternal time eternalTime falls on clock time clockTime. 0.
    virtual int32 setReference(double clockTime, double eternalTime) = 0;
    virtual double clockToEternal(double clockTime) = 0;
    virtual double eternalToClock(double eternalTime) = 0;

protected:
    ~IReferenceClock() = default;
};
