// Durations in words ("1 hour 5 minutes"), with translated unit names: the duration text of
// the UI controls and of `CmTime::printDuration`.
//
// The unit words are translated-string constants defined here; the media search's size
// filter uses them for its unit choices. Any thread may call these.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;
struct FTranslatedString;

// Replaces result's text: up to 60 seconds only the seconds; above, the non-zero days, hours,
// minutes and seconds, joined by one blank ("%d %s" each, singular for 1). Exactly one day
// and zero hours reads "24 hours". With coarse, minutes and seconds are dropped after a day
// part and seconds after an hour part.
void setDuration(String& result, uint32 seconds, bool coarse);

extern FTranslatedString kDurationDay;
extern FTranslatedString kDurationDays;
extern FTranslatedString kDurationHour;
extern FTranslatedString kDurationHours;
extern FTranslatedString kDurationMinute;
extern FTranslatedString kDurationMinutes;
extern FTranslatedString kDurationSecond;
extern FTranslatedString kDurationSeconds;
