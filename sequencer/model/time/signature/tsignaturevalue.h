// `TSignatureValue`, the observable value of a time signature: a fraction, 4/4 at construction.
// A new signature is constrained before it is stored: the numerator to 1..64, the denominator to
// a power of two from 2 to 64, where a denominator between two powers of two b < d < 2b becomes
// 2b when stepping up from b, else b (so 12 after 8 gives 16, after 16 gives 8). Its reset to the
// default sets 4/4 inside a begin-edit and end-edit bracket. Main thread only.
#pragma once

#include "sequencer/ui/values/urationalvalue.h"

class TSignatureValue : public URationalValue {
public:
    CMOBJECT_CLASS(TSignatureValue, URationalValue)

    static constexpr int32 kMaxNumerator = 64;
    static constexpr int32 kMaxDenominator = 64;

    TSignatureValue();
    // Numerator, denominator and options.
    TSignatureValue(const TSignatureValue& other) = default;

    CmObject* clone() const override { return new TSignatureValue(*this); }

    // The constraint above; previous is the denominator stored before.
    void normalizeFraction(int32& numerator, int32& denominator) const override;
    static int32 constrainDenominator(int32 denominator, int32 previous);

    bool getDefault(int32& out) const override;
    // 4/4 between a begin-edit and an end-edit notification; true.
    bool plugResetToDefault() override;
};
