// `UFloatTransformValue`: a float value (0..1, default 0 to start) whose normalised position goes
// through an outside transform, for non-linear scales such as gain in decibels. The transform
// comes through the interface part `IValueTransformHolder`; attaching one sets the range to the
// transform's plain values at 0 and 1. The value holds one reference on its transform. Created by
// class id only (it has a class name for type tests but no registration of its own). Main thread
// only.
#pragma once

#include "sequencer/ui/values/ufloatvalue.h"

// An outside mapping between a value's plain number and its normalised position.
class IValueTransform : public FUnknown {
public:
    virtual float toNormalized(float plain) = 0;
    virtual float toPlain(float normalized) = 0;

protected:
    ~IValueTransform() = default;
};

class IValueTransformHolder : public FUnknown {
public:
    // {ACA107D0-C45E-49F8-A7D3-B51BAB303194}
    static constexpr TUID iid = makeTUID(0xACA107D0, 0xC45E49F8, 0xA7D3B51B, 0xAB303194);

    // No reference added.
    virtual IValueTransform* getTransform() = 0;
    // Holds a reference on the new transform; a transform sets the range from its ends.
    virtual void setTransform(IValueTransform* transform) = 0;

protected:
    ~IValueTransformHolder() = default;
};

class UFloatTransformValue : public UFloatDefValue {
public:
    FOBJECT_TYPE(UFloatTransformValue, UFloatDefValue)

    explicit UFloatTransformValue(IValueTransform* transform = nullptr);
    UFloatTransformValue(const UFloatTransformValue& other);
    ~UFloatTransformValue() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new UFloatTransformValue(*this); }

    void setNormalized(float normalized) override;
    float plugGetNormalized() override;

    IValueTransform* getTransform() const { return transform; }
    void setTransform(IValueTransform* transform);

private:
    class HolderPart : public IValueTransformHolder {
    public:
        explicit HolderPart(UFloatTransformValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        IValueTransform* getTransform() override { return owner->getTransform(); }
        void setTransform(IValueTransform* transform) override { owner->setTransform(transform); }

    private:
        UFloatTransformValue* owner;
    };

    IValueTransform* transform = nullptr;
    HolderPart transformHolderPart{this};
};
