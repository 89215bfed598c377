#include "sequencer/ui/values/usecondsvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/datetext.h"

#include <climits>

CMOBJECT_REGISTER(USecondsValue, UIntValue, 0)

namespace {

constexpr int32 kSecondsPerDay = 86400;

} // namespace

USecondsValue::USecondsValue(int32 style) : UIntValue(0, INT_MAX), printStyle(style) {}

// The time object's text functions on the hours, minutes and seconds themselves: the time object
// would apply the zone to its moment (and on its reference day a time of day before the zone's
// offset cannot be held), while this number is a time of day as it is.
void USecondsValue::toString(String& out) {
    if (textFromConverter(out)) return;
    const int32 ofDay = ((getValue() % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    DateTimeFields fields;
    fields.year = 2000;
    fields.month = 1;
    fields.day = 1;
    fields.hour = ofDay / 3600;
    fields.minute = ofDay % 3600 / 60;
    fields.second = ofDay % 60;
    String text;
    formatTimeText(fields, true, text);
    out = text;
}

// A text with a date too gives its time of day.
void USecondsValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    DateTimeFields fields;
    bool hasDate = false;
    if (!text || !parseDateTimeText(text, fields, hasDate)) return;
    plugSetValueEdited(fields.hour * 3600 + fields.minute * 60 + fields.second);
}
