// `TTempoValue`, the observable value of a tempo: quarter notes per minute from 1 to 300, 120 at
// construction, three decimal places, stepped by whole beats per minute. Main thread only.
#pragma once

#include "sequencer/ui/values/ufloatvalue.h"

class TTempoValue : public UFloatValue {
public:
    CMOBJECT_CLASS(TTempoValue, UFloatValue)

    static constexpr float kMinTempo = 1.f;
    static constexpr float kMaxTempo = 300.f;
    static constexpr float kDefaultTempo = 120.f;

    TTempoValue();
    TTempoValue(const TTempoValue& other) = default;

    CmObject* clone() const override { return new TTempoValue(*this); }
};
