// The integer values: `UIntValue`, an int32 within a range (wrapping around it on request), and
// `UIntDefValue`, the same with a default that resetToDefault goes back to.
//
// Their text is the decimal number; a text set through the plug may carry an arithmetic suffix
// ("2*", "5-", ...). Persistence is the base's ("Value", "Min", "Max"; the value in archives).
// Reference counted; main thread only, as every value.
#pragma once

#include "sequencer/ui/values/uvalue.h"

class UIntValue : public UValue {
public:
    CMOBJECT_CLASS(UIntValue, UValue)

    // The value starts at the minimum.
    UIntValue(int32 min = 0, int32 max = 1);
    UIntValue(const UIntValue& other) = default;

    CmObject* clone() const override { return new UIntValue(*this); }

    void setValue(int32 value) override;
    int32 getValue() const override { return value; }
    int32 getMin() const override { return min; }
    // Raises the maximum and the value with it when they fall below.
    void setMin(int32 value) override;
    int32 getMax() const override { return max; }
    // Lowers the value with it; the minimum stays.
    void setMax(int32 value) override;
    // Rounds to the nearest whole value.
    void setNormalized(float normalized) override;
    void decrement() override;
    void increment() override;
    void setWrapping(bool on) override;
    void toString(String& out) override;
    UVALUE_STATE_OPS(FDECLARE_OVERRIDE)

    void plugSetText(const char16* text) override;
    int32 plugGetType() override;

protected:
    // One step up or down, wrapping or stopping at the ends, set as an edit.
    void stepBy(int32 delta);

    int32 value;
    int32 min;
    int32 max;
};

class UIntDefValue : public UIntValue {
public:
    CMOBJECT_CLASS(UIntDefValue, UIntValue)

    UIntDefValue(int32 min = 0, int32 max = 1, int32 defaultValue = 0);
    UIntDefValue(const UIntDefValue& other) = default;

    CmObject* clone() const override { return new UIntDefValue(*this); }

    bool getDefault(int32& out) const override;
    bool setDefault(int32 value) override;

protected:
    int32 defaultValue;
};
