/*
 * Keeps a date as a day number and leaves limiting and stepping to the integer base. A date set by
 * the program goes through setValue and reports no edit, while typed text goes through
 * plugSetValueEdited once it has parsed. Both first pass the unsigned day number through
 * dayNumberOf.
 */
#include "sequencer/ui/values/udatevalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmdate.h"

#include <climits>

CMOBJECT_REGISTER(UDateValue, UIntValue, 0)

namespace {

// A day number that does not fit the integer view counts as the largest one.
int32 dayNumberOf(uint32 julian) {
    // A plain cast would turn 3000000000 into -1294967296 and so land at the wrong end of the
    // range.
    return julian > uint32(INT_MAX) ? INT_MAX : int32(julian);
}

} // namespace

int32 UDateValue::firstDay() {
    return int32(CmDate::julianDay(1, 1, 1601));
}

int32 UDateValue::lastDay() {
    return int32(CmDate::julianDay(31, 12, 32767));
}

UDateValue::UDateValue(int32 style) : UIntValue(firstDay(), lastDay()), printStyle(style) {
    CmDate today;
    today.setToday();
    value = limitValue(dayNumberOf(today.getJulian()));
    setStepwise(true);
}

void UDateValue::setDate(const CmDate& date) {
    setValue(dayNumberOf(date.getJulian()));
}

void UDateValue::setPrintStyle(int32 style) {
    if (style == printStyle) return;
    printStyle = style;
    notifyChanged(kChanged);
}

void UDateValue::toString(String& out) {
    if (textFromConverter(out)) return;
    String text;
    CmDate(uint32(getValue())).print(text, printStyle);
    out = text;
}

void UDateValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    CmDate date;
    if (!text || !date.parse(text)) return;
    plugSetValueEdited(dayNumberOf(date.getJulian()));
}
