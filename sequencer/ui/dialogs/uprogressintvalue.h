// `UProgressIntValue`: the integer value behind a progress bar (range 0 to 1 when made). Each
// value it is given lets the UI breathe (`UController::checkEvents`, which dispatches input at
// most every 50 ms), so that a long operation on the UI thread keeps its dialog live: it repaints,
// and its Abort button and Escape work between units of work. Main thread only.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

class UProgressIntValue : public UIntValue {
public:
    CMOBJECT_CLASS(UProgressIntValue, UIntValue)

    UProgressIntValue() : UIntValue(0, 1) {}
    UProgressIntValue(const UProgressIntValue& other) = default;

    CmObject* clone() const override { return new UProgressIntValue(*this); }

    void setValue(int32 value) override;
};
