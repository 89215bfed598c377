// `PMeterScale`: the meter scales' curves from a level to a position along a meter (0 at the
// bottom, 1 at the top). For now the digital peak scale only, the scale the channel meters and
// the live product's meter colours use.
//
// Pure functions: any thread may call them.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class PMeterScale {
public:
    // The digital peak scale: 0 dBFS and above at the top; linear from -20 dB (0.51) up; a curve
    // from -60 dB (0.03) to -20 dB; steeper pieces down to -100 dB, below which the meter is
    // empty. NaN gives 0.
    static double dbToPosition(double decibels);
    // dbToPosition of 20·log10(amplitude); 0 for amplitudes of 0 and below (and NaN).
    static double gainToPosition(double amplitude);
};
