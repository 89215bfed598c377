#include "sequencer/ui/values/uvalueformat.h"

#include "sequencer/base/strings/bytesizetext.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/time/durationtext.h"
#include "sequencer/base/values/floattoint.h"

#include <cmath>

void UValueFormat::printFloat(String& out, double value, int32 precision) {
    if (precision < 0) {
        out.printf("%.2lf", value);
        const int32 n = out.length();
        if (n >= 2 && out.getChar16(uint32(n - 1)) == u'0' && out.getChar16(uint32(n - 2)) == u'0')
            out.remove(uint32(n - 2));
        else if (n >= 1 && out.getChar16(uint32(n - 1)) == u'0')
            out.remove(uint32(n - 1));
        return;
    }
    // A negative number that rounds to zero prints as a plain zero. A negative zero counts too: it
    // is not below zero, yet printf writes its sign.
    if (std::signbit(value) && (value == 0 || std::fabs(value) * std::pow(10.0, precision) < 0.5)) value = 0;
    String format;
    format.printf("%%.%dlf", precision);
    out.printf(format.text8(), value);
}

void UValueFormat::printByteSize(String& out, double bytes) {
    int32 level = 1;
    while (bytes > 1024 && level < 5) {
        bytes /= 1024;
        ++level;
    }
    if (level == 1) {
        // Truncated toward zero; a count below the integer range (or NaN) stays printable.
        out.printf(u"%I64d %s", floatToInt64(bytes), FTranslatedString::get(kSizeBytes));
        return;
    }
    FTranslatedString* const units[] = {&kSizeKB, &kSizeMB, &kSizeGB, &kSizeTB};
    out.printf(u"%.2f %s", bytes, FTranslatedString::get(*units[level - 2]));
}

void UValueFormat::printClockTime(String& out, uint32 seconds, bool twoDigitHours) {
    const int32 hours = int32(seconds / 3600);
    const int32 minutes = int32(seconds % 3600 / 60);
    const int32 rest = int32(seconds % 60);
    out.printf(twoDigitHours ? kClockFormatTwoDigits : kClockFormat, hours, minutes, rest);
}

void UValueFormat::printDuration(String& out, uint32 seconds, bool coarse) {
    setDuration(out, seconds, coarse);
}
