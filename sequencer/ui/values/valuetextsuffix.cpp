#include "sequencer/ui/values/valuetextsuffix.h"

#include "sequencer/base/strings/fstring.h"

#include <cmath>

double applyTextSuffix(const char16* text, double current) {
    String number(text ? text : u"");
    const int32 length = number.length();
    const char16 suffix = length > 0 ? number.getChar16(uint32(length - 1)) : 0;
    const int32 comma = number.findPrev(-1, u',');
    if (comma >= 0) number.setChar16(uint32(comma), u'.');
    double x = 0;
    if (!number.scanFloat(x, 0, true) || std::isnan(x)) x = 0;
    switch (suffix) {
    case u'*':
        return current * x;
    case u'+':
        return current + x;
    case u'-':
        return current - x;
    case u'/':
        return x != 0 ? current / x : current;
    default:
        return x;
    }
}
