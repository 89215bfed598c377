// Dates and times as text in the program's language: the formatting and parsing behind
// `CmDate::print`, `CmDate::parse`, `CmTime::print` and `CmTime::parse`.
//
// The locale is the one of the program's language (`getProgramLanguageId`, as a Windows
// language id with the default sub-language), resolved by ICU. Every value here is a wall-
// clock value: no time zone is applied. Any thread may call these; nothing is cached.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

struct DateTimeFields {
    int32 year = 0;
    int32 month = 0; // 1..12
    int32 day = 0;
    int32 hour = 0;
    int32 minute = 0;
    int32 second = 0;
};

// The ICU locale name of the program's language ("de_DE", "en_US", ...).
void getProgramLocaleName(char8* out, int32 capacity);

// dateStyle: 0 short, 1 and 2 long.
bool formatDateText(const DateTimeFields& fields, int32 dateStyle, String& result);
bool formatTimeText(const DateTimeFields& fields, bool withSeconds, String& result);

// The whole text must be a date in one of the locale's styles (short, medium, long, full).
bool parseDateText(const char16* text, DateTimeFields& fields);
// A date with a time, a time only (hasDate false, the date fields untouched) or a date only
// (midnight).
bool parseDateTimeText(const char16* text, DateTimeFields& fields, bool& hasDate);
