// `TTime`, a position or length: a value together with the domain it is measured in. Times are
// mostly used as values, on the stack or as members of other objects; `convertTo` gives the
// value in any other domain (seconds with `gSecondsDomain`). One thread at a time; converting
// allocates nothing.
#pragma once

#include "sequencer/model/time/ttimedomain.h"

class TTime {
public:
    // 0 seconds.
    TTime() = default;
    TTime(const TTimeDomain& domain, double value) : value(value), domain(domain) {}
    TTime(int32 type, double rate, double value) : value(value), domain(type, rate) {}
    // A time in domain holding source converted into it.
    TTime(const TTimeDomain& domain, const TTime& source) : value(source.convertTo(domain)), domain(domain) {}
    TTime(int32 type, double rate, const TTime& source) : TTime(TTimeDomain(type, rate), source) {}

    // This time's value measured in target.
    double convertTo(const TTimeDomain& target) const { return TTimeDomain::convert(domain, target, value); }

    // In units of domain.
    double value = 0.0;
    TTimeDomain domain;
};
