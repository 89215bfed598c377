// `FixedRateProvider`: a project sample-rate provider with a rate and a record bit depth a test
// sets, for roots whose pool conforms or converts clips. It keeps no project state.
#pragma once

#include "sequencer/model/project/iroot.h"

class FixedRateProvider : public ISampleRateProvider {
public:
    FixedRateProvider(double rate, int32 bits) : rate(rate), bits(bits) {}
    double getSampleRate() override { return rate; }
    double getSecondSampleRate() override { return rate; }
    int32 getSampleSize() override { return bits; }
    void onProjectActivated() override {}

    double rate;
    int32 bits;
};
