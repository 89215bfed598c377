/*
 * Maps a level to a meter position by a curve in pieces, which gainToPosition reaches by
 * converting to dB first.
 */
#include "sequencer/editors/mixer/pmeterscale.h"

#include <cmath>

double PMeterScale::dbToPosition(double x) {
    if (std::isnan(x)) return 0.0;
    if (x >= 0.0) return 1.0;
    // Neighbouring pieces meet: 0.51 at -20 dB, 0.03 at -60 dB, 0.01 at -90 dB.
    if (x >= -20.0) return 0.0245 * x + 1.0;
    if (x >= -60.0) return 0.48 * std::pow((x + 60.0) * 0.025, 1.8) + 0.03;
    if (x >= -90.0) return 0.0006666666666666665 * x + 0.06999999999999999;
    if (x > -100.0) return 0.01 * std::sqrt((x + 100.0) * 0.1);
    return 0.0;
}

double PMeterScale::gainToPosition(double amplitude) {
    if (!(amplitude > 0.0)) return 0.0;
    return dbToPosition(20.0 * std::log10(amplitude));
}
