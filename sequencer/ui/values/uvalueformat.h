// `UValueFormat`: the text functions that turn numbers into the texts the UI shows. No state;
// every operation replaces the content of the string it is given. The unit words are translated
// texts (bytesizetext.h, durationtext.h). Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;

class UValueFormat {
public:
    // The clock formats: hours without and with a leading zero. Not translated.
    static constexpr const char8* kClockFormat = "%d:%.2d:%.2d";
    static constexpr const char8* kClockFormatTwoDigits = "%.2d:%.2d:%.2d";

    // A float with the precision's number of decimals. A negative precision prints two decimals
    // and drops the trailing zeros (both: "2.", one: "1.5"); otherwise a negative value that would
    // print as zero prints without its minus sign.
    static void printFloat(String& out, double value, int32 precision);
    // A byte count in the largest unit up to "TB" that keeps it above 1024: whole "Bytes", else
    // two decimals ("1.50 KB").
    static void printByteSize(String& out, double bytes);
    // Hours, minutes and seconds ("1:02:05"; "01:02:05" with twoDigitHours).
    static void printClockTime(String& out, uint32 seconds, bool twoDigitHours);
    // A duration in words ("1 hour 2 minutes 5 seconds"); coarse drops the smaller parts.
    static void printDuration(String& out, uint32 seconds, bool coarse);
};
