// `PDbValue`, a level in decibels as an observable floating-point value: two decimals, steps of
// 1 dB (0.05 dB while a modifier key is held), 0 dB as its default when the range holds it (else
// its maximum), and its minimum shown as "-oo" when that lies below -100 dB. It converts to and
// from linear gain (gain = 10^(dB / 20); a gain of 0 or below is -1000 dB, which the range limits).
//
// Registered by class name "PDbValue": the model makes the volume value of audio events by that
// name, since it lies below the editors. The registered creator gives the range -47..0 dB at its
// minimum. Main thread only, as every value.
#pragma once

#include "sequencer/ui/values/ufloatvalue.h"

class PDbValue : public UFloatValue {
public:
    CMOBJECT_CLASS(PDbValue, UFloatValue)

    static constexpr float kDefaultMinimum = -47.0f;
    static constexpr float kDefaultMaximum = 0.0f;
    static constexpr float kStep = 1.0f;
    static constexpr float kFineStep = 0.05f;
    // A minimum below this shows as "-oo".
    static constexpr float kInfinityBelow = -100.0f;
    static constexpr const char16* kMinusInfinityText = u"-oo";

    PDbValue();
    // That range, the value at its minimum.
    PDbValue(float minimumDb, float maximumDb);
    PDbValue(const PDbValue& other);

    CmObject* clone() const override { return new PDbValue(*this); }

    void setNormalized(float normalized) override;
    void decrement() override;
    void increment() override;
    void toString(String& out) override;
    bool getDefault(int32& out) const override;
    bool getDefaultFloat(float& out) const override;
    float plugGetNormalized() override;

    float getGain() const;
    void setGain(float gain);
    // setGain as a user edit: the value's controller hears of it.
    void setGainNotify(float gain);

protected:
    // The modifier keys of the current input (0 without a main loop).
    virtual int32 currentModifiers() const;

private:
    float step() const { return currentModifiers() != 0 ? kFineStep : kStep; }
};
