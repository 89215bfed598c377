// `PParameter`: a named handle onto a published value. It becomes the value's controller under
// the value's tag when it is given the value, reads and sets the value's integer, and tells its
// own dependents when it sets it. Two handles are equal when they have the same name (letter case
// counts) and their values the same tag; a handle without a value equals nothing, itself
// included.
//
// The value is not owned: the handle watches it, forgets a value that goes away, and stops being
// its controller when the handle itself goes. Registered under "PParameter". Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class UValue;

class PParameter : public CmObject {
public:
    CMOBJECT_CLASS(PParameter, CmObject)

    PParameter() = default;
    // The name and the value (not registered as its controller again).
    PParameter(const PParameter& other);
    PParameter(const char16* name, UValue* value);
    PParameter& operator=(const PParameter&) = delete;
    ~PParameter() override;

    CmObject* clone() const override { return new PParameter(*this); }
    bool isEqual(const CmObject* other) const override;

    const String& getName() const { return name; }
    UValue* getValue() const { return value; }
    // The handle becomes the value's controller under the value's current tag.
    void setValue(UValue* newValue);
    // -1 without a value.
    int32 getTag() const;
    int32 getIntValue() const;
    // Sets the value's integer and tells the handle's dependents (change 1); nothing without a value.
    void setIntValue(int32 number);
    // A value that goes away (change 2) is forgotten.
    void notify(CmObject* sender, int32 message) override;

private:
    void forgetValue();

    String name;
    UValue* value = nullptr;
};
