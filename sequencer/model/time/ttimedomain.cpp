/*
 * Converts between linear units through their seconds per unit.
 */
#include "sequencer/model/time/ttimedomain.h"

const TTimeDomain gSecondsDomain;

void TTimeDomain::setType(int32 newType, double rate) {
    if (newType == kSamples) {
        type = kSamples;
        period = 1.0 / rate;
    } else {
        type = kSeconds;
        period = 1.0;
    }
}

double TTimeDomain::convert(const TTimeDomain& from, const TTimeDomain& to, double value) {
    // Also spares zero the product with an infinite period, which would be NaN.
    if (value == 0.0) return 0.0;
    if (from.type == to.type && from.period == to.period) return value;
    return value * from.period / to.period;
}
