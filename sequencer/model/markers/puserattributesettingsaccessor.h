// `PUserAttributeSettingsAccessor`: the service through which a component that knows only a
// project's model object reaches the project's marker attribute table, under the key "marker".
// Registered by class id only: components make it through the class factory by that id and get
// its `IUserAttributeSettingsAccessor`.
//
// Holds no state; main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IUserAttributeSettingsAccessor : public FUnknown {
public:
    // {1AE74C26-CA06-4513-BBF4-2E0C7AAE0C56}, also the accessor's class id.
    static constexpr TUID iid = makeTUID(0x1AE74C26, 0xCA064513, 0xBBF42E0C, 0x7AAE0C56);
    // The key of the marker attribute table (compared whole, case counts).
    static constexpr const char8* kMarkerKey = "marker";

    // The table interface (one reference) of the project whose root model is, made on first use;
    // null for anything but a project root or another key.
    virtual FUnknown* getSettings(FUnknown* model, const char8* key) = 0;

protected:
    ~IUserAttributeSettingsAccessor() = default;
};

class PUserAttributeSettingsAccessor : public CmObject, public IUserAttributeSettingsAccessor {
public:
    FOBJECT_TYPE(PUserAttributeSettingsAccessor, CmObject)
    FOBJECT_DECLARE_UNKNOWN

    PUserAttributeSettingsAccessor() = default;
    PUserAttributeSettingsAccessor(const PUserAttributeSettingsAccessor& other) : CmObject(other) {}

    CmObject* clone() const override { return new PUserAttributeSettingsAccessor(*this); }

    FUnknown* getSettings(FUnknown* model, const char8* key) override;
};
