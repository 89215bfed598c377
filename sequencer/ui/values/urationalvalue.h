// `URationalValue`: a fraction such as a time signature, numerator over denominator (1/1 to
// start). A zero in either place is stored as 1; with the positiveOnly option a negative part is
// stored as 1 too. The text is "n/d" (a minus sign when exactly one part is negative). Its integer
// view packs the fraction as numerator << 16 | denominator, and that packed number is what the
// attributes ("Value", "Min" 0, "Max" 100) and archives hold. Reference counted; main thread only.
#pragma once

#include "sequencer/ui/values/uvalue.h"

class URationalValue : public UValue {
public:
    CMOBJECT_CLASS(URationalValue, UValue)

    // Bits of the options.
    enum : int16 { kPositiveOnly = 1 };

    URationalValue();
    URationalValue(const URationalValue& other) = default;

    CmObject* clone() const override { return new URationalValue(*this); }

    // The packed view: numerator << 16 | denominator; setValue unpacks v >> 16 and v & 0x7FFF.
    void setValue(int32 value) override;
    int32 getValue() const override;
    int32 getMin() const override { return 0; }
    void setMin(int32) override {}
    int32 getMax() const override { return 100; }
    void setMax(int32) override {}
    void decrement() override;
    void increment() override;
    void assign(UValue* other) override;
    void toString(String& out) override;
    void saveState(State& state) const override;
    void restoreState(const State& state) override;

    // "n/d", "n" (over 1); each part read as a number with a decimal comma and cut toward zero.
    void plugSetText(const char16* text) override;

    virtual void setNumerator(int32 numerator);
    virtual void setDenominator(int32 denominator);
    virtual int32 getNumerator() const { return numerator; }
    virtual int32 getDenominator() const { return denominator; }
    // Stores the normalised fraction and broadcasts when it differs.
    virtual void setFraction(int32 numerator, int32 denominator);
    virtual void getFraction(int32& numerator, int32& denominator) const;
    virtual void setFractionEdited(int32 numerator, int32 denominator);
    virtual void normalizeFraction(int32& numerator, int32& denominator) const;

    void setOptions(int16 newOptions) { options = newOptions; }
    int16 getOptions() const { return options; }

protected:
    int32 numerator;
    int32 denominator;
    int16 options;
};
