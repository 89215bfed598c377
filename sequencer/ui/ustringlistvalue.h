// Values of the UI: `UIntValue`, an integer limited to a range, and `UStringListValue`, an
// integer that indexes a list of strings (a choice list such as the names of the modules).
//
// Values are reference counted and belong to whoever holds them; a control shows one. Setting a
// value keeps it within the range; a string list's range follows its strings. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class UIntValue : public CmObject {
public:
    FOBJECT_TYPE(UIntValue, CmObject)

    UIntValue(int32 minimum = 0, int32 maximum = 0) : minimum(minimum), maximum(maximum), value(minimum) {}

    // Limited to the range.
    virtual void setValue(int32 newValue);
    int32 getValue() const { return value; }
    int32 getMinimum() const { return minimum; }
    int32 getMaximum() const { return maximum; }
    void setRange(int32 newMinimum, int32 newMaximum);
    // The value as text; the decimal number here.
    virtual void toText(String& out) const;

protected:
    int32 minimum;
    int32 maximum;
    int32 value;
};

class UStringListValue : public UIntValue {
public:
    FOBJECT_TYPE(UStringListValue, UIntValue)

    void addString(const ConstString& text);
    int32 countStrings() const { return static_cast<int32>(strings.size()); }
    // The empty text for a bad index.
    const String& getString(int32 index) const;
    // The string the value selects.
    void toText(String& out) const override;

private:
    std::vector<String> strings;
};
