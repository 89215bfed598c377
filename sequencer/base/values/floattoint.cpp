#include "sequencer/base/values/floattoint.h"

#include <cmath>
#include <cstdint>

int64 floatToInt64(double value) {
    if (std::isnan(value)) return 0;
    // -2^63 is exact in a double; 2^63 is the first value past the top, since INT64_MAX itself
    // rounds up to it.
    constexpr double kTop = 9223372036854775808.0;
    if (value >= kTop) return INT64_MAX;
    if (value < -kTop) return INT64_MIN;
    return static_cast<int64>(value);
}

int32 floatToInt32(double value) {
    const int64 cut = floatToInt64(value);
    if (cut < INT32_MIN) return INT32_MIN;
    if (cut > INT32_MAX) return INT32_MAX;
    return static_cast<int32>(cut);
}
