// The floating-point values: `UFloatValue`, a single-precision number within a range with a step
// and a display precision, and `UFloatDefValue`, the same with a default. The precision is also
// reachable through the interface part `IValuePrecision`.
//
// The integer view is the number cut toward zero; the plug's float forms work on the number
// itself. A NaN never becomes the stored number: limiting turns it into the minimum. The text is
// the number with the precision's decimals; a text set through the plug may carry an arithmetic
// suffix. Attributes and archives hold the number alone, and restoring it counts as an edit.
// Reference counted; main thread only, as every value.
#pragma once

#include "sequencer/base/objects/finterfacepart.h"
#include "sequencer/ui/values/uvalue.h"

class IValuePrecision : public FUnknown {
public:
    // {5FAA79E6-1AD7-4E60-83C7-F1E38AEB62CA}
    static constexpr TUID iid = makeTUID(0x5FAA79E6, 0x1AD74E60, 0x83C7F1E3, 0x8AEB62CA);

    virtual void setPrecision(int32 precision) = 0;
    virtual int32 getPrecision() = 0;

protected:
    ~IValuePrecision() = default;
};

class UFloatValue : public UValue {
public:
    CMOBJECT_CLASS(UFloatValue, UValue)

    // The number starts at the minimum; step 0 (taken from the precision), precision 4.
    UFloatValue(float min = 0.f, float max = 1.f);
    UFloatValue(const UFloatValue& other);

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new UFloatValue(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    UVALUE_RANGE_OPS(FDECLARE_OVERRIDE)
    void setNormalized(float normalized) override;
    void decrement() override;
    void increment() override;
    void assign(UValue* other) override;
    bool getDefault(int32& out) const override;
    bool setDefault(int32 value) override;
    void setWrapping(bool on) override;
    void toString(String& out) override;
    UVALUE_STATE_OPS(FDECLARE_OVERRIDE)

    void plugSetText(const char16* text) override;
    int32 plugGetType() override;
    float plugGetValueFloat() override { return value; }
    void plugSetValueFloat(float value, bool edited) override;
    float plugGetMinFloat() override { return min; }
    float plugGetMaxFloat() override { return max; }
    void plugSetMinFloat(float value) override;
    void plugSetMaxFloat(float value) override;
    float plugGetNormalized() override;
    bool plugResetToDefault() override;
    void plugSetDefaultFloat(float value) override;
    bool plugGetDefaultFloat(float* out) override;

    virtual float getValueFloat() const { return value; }
    virtual void setValueFloat(float value);
    // Wraps (kWrap and a non-empty range) or clamps; NaN gives the minimum.
    virtual float limitValueFloat(float value) const;
    virtual void setValueFloatEdited(float value);
    virtual bool getDefaultFloat(float& out) const;
    virtual bool setDefaultFloat(float value);

    void setStep(float newStep) { step = newStep; }
    float getStep() const { return step; }
    // The step when above 0, else 1 for a precision of 0 or less, else 10 ^ -precision.
    float getEffectiveStep() const;
    void setPrecision(int32 newPrecision) { precision = newPrecision; }
    int32 getPrecision() const { return precision; }

protected:
    float value;
    float min;
    float max;
    float step;
    int32 precision;

private:
    class PrecisionPart : public FInterfacePart<IValuePrecision, UFloatValue> {
    public:
        using FInterfacePart::FInterfacePart;
        void setPrecision(int32 precision) override { owner->setPrecision(precision); }
        int32 getPrecision() override { return owner->getPrecision(); }
    };

    PrecisionPart precisionPart{this};
};

class UFloatDefValue : public UFloatValue {
public:
    CMOBJECT_CLASS(UFloatDefValue, UFloatValue)

    UFloatDefValue(float min = 0.f, float max = 1.f, float defaultValue = 0.f);
    UFloatDefValue(const UFloatDefValue& other) = default;

    CmObject* clone() const override { return new UFloatDefValue(*this); }

    bool getDefaultFloat(float& out) const override;
    // A NaN is refused (false) and the default stays.
    bool setDefaultFloat(float value) override;

protected:
    float defaultValue;
};
