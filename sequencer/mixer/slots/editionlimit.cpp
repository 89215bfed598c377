/*
 * Reads numbers from the edition store as counts, levels and positions, and passes load reports on
 * to LimitationReports. The three readers share one lookup and differ in what they make of
 * missing, negative and extreme entries.
 */
#include "sequencer/mixer/slots/editionlimit.h"

#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/edition/limitationreports.h"

#include <cmath>
#include <limits>

namespace {

// The entry's number; false for a missing name or an entry that is no number.
bool editionNumber(const char8* name, double& out) {
    FTaggedValue value;
    // The store answers 0 when it found the entry.
    if (EditionStore::getEditionValue(name, value) != 0) return false;
    if (value.getKind() == FTaggedValue::kFloat) {
        out = value.value.floatValue;
        return true;
    }
    if (value.getKind() == FTaggedValue::kInteger) {
        out = double(value.value.intValue);
        return true;
    }
    return false;
}

} // namespace

int32 editionLimit(const char8* name) {
    constexpr int32 kNoLimit = std::numeric_limits<int32>::max();
    double number = 0;
    if (!editionNumber(name, number) || std::isnan(number)) return 0;
    if (number < 0) return kNoLimit;
    // Compared as double before the cast, because converting an out-of-range double to int32 is
    // undefined. So 5.9 gives 5, while 3e9 and infinity give no limit.
    if (number >= double(kNoLimit)) return kNoLimit;
    return int32(number);
}

float editionLevel(const char8* name, float fallback) {
    double number = 0;
    if (!editionNumber(name, number) || std::isnan(number)) return fallback;
    return float(number);
}

int32 editionPosition(const char8* name) {
    double number = 0;
    // Infinity gives 0 here, unlike in editionLimit; finite values clamp at both ends, and -2.7
    // gives -2.
    if (!editionNumber(name, number) || !std::isfinite(number)) return 0;
    if (number >= double(std::numeric_limits<int32>::max())) return std::numeric_limits<int32>::max();
    if (number <= double(std::numeric_limits<int32>::min())) return std::numeric_limits<int32>::min();
    return int32(number);
}

void reportEditionLimit(const char8* key, const ConstString& text) {
    LimitationReports::report(key, text);
}

void reportLoadLine(const ConstString& text) {
    LimitationReports::addLine(text);
}
