// `USecondsValue`: a time of day as a number of seconds (0 to 2147483647) in an integer value. Its
// text is the time of day with seconds in the program's language; the text wraps every 86400
// seconds, and a time that is read back gives its seconds since midnight. The time of day is the
// number itself, never shifted by the time zone: the text is made and read by the time object's
// text functions on hours, minutes and seconds.
//
// Persistence is the integer base's. Main thread only.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

class USecondsValue : public UIntValue {
public:
    CMOBJECT_CLASS(USecondsValue, UIntValue)

    // The style is kept for the users of the value; the text does not use it.
    explicit USecondsValue(int32 printStyle = 0);
    USecondsValue(const USecondsValue& other) = default;

    CmObject* clone() const override { return new USecondsValue(*this); }

    int32 getPrintStyle() const { return printStyle; }

    void toString(String& out) override;
    using UValue::toString;
    // A text that is no time changes nothing and reports no edit.
    void plugSetText(const char16* text) override;

private:
    int32 printStyle;
};
