#include "sequencer/ui/values/uvalueformat.h"

#include "sequencer/base/strings/fstring.h"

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
