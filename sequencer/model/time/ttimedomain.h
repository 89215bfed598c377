// `TTimeDomain`, the unit a time is measured in, and `gSecondsDomain`, the common currency of
// the model: converting any time into it yields seconds.
//
// A linear domain is a fixed number of seconds per unit (its period): seconds (period 1) and
// samples at a given rate (period 1 / rate). Only these two types exist so far; frame, film and
// musical domains join them with the time base. A plain record copied by value; it does not
// lock, and conversion allocates nothing, so any thread may convert.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class TTimeDomain {
public:
    // Type codes; they are stored in archives and attribute sets, so they never change.
    static constexpr int32 kSeconds = 1;
    static constexpr int32 kSamples = 10;

    // Seconds.
    TTimeDomain() = default;
    // For kSamples rate is the sample rate; it is ignored for seconds.
    TTimeDomain(int32 type, double rate) { setType(type, rate); }

    // Stores the type and sets the period from it. A type that is not built yet is taken as
    // seconds.
    void setType(int32 type, double rate);

    // value, measured in from, measured in to. Zero is zero in every domain; equal domains
    // return value unchanged; otherwise value is turned into seconds and divided by the target
    // period. A zero period (a sample domain of rate 0) gives a non-finite result: callers keep
    // sample rates positive.
    static double convert(const TTimeDomain& from, const TTimeDomain& to, double value);

    int32 type = kSeconds;
    // Seconds per unit.
    double period = 1.0;
};

// {type 1, period 1.0}.
extern const TTimeDomain gSecondsDomain;
