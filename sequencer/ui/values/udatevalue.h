// `UDateValue`: a calendar date as an integer value, the Julian day number, within 1 January 1601
// to 31 December 32767; it starts at today's local date and steps by whole days. Its text is the
// date in the program's language, in one of the date object's styles.
//
// Persistence is the integer base's. Main thread only.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

class CmDate;

class UDateValue : public UIntValue {
public:
    CMOBJECT_CLASS(UDateValue, UIntValue)

    // The style of CmDate::print.
    explicit UDateValue(int32 printStyle = 0);
    UDateValue(const UDateValue& other) = default;

    CmObject* clone() const override { return new UDateValue(*this); }

    // The date's day number, limited to the range.
    void setDate(const CmDate& date);
    // A change of style changes the text: it is announced.
    void setPrintStyle(int32 style);
    int32 getPrintStyle() const { return printStyle; }

    void toString(String& out) override;
    using UValue::toString;
    // A text that is no date changes nothing and reports no edit.
    void plugSetText(const char16* text) override;

    // The day numbers of the range's ends.
    static int32 firstDay();
    static int32 lastDay();

private:
    int32 printStyle;
};
