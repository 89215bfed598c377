/*
 * Forwards each tick to the referenced scrub clock, setting the sample rate before the block is
 * processed at that rate.
 */
#include "sequencer/mixer/engine/mixerdevice/pluxscrubclockside.h"

#include "sequencer/model/time/clocks/tscrubclockprovider.h"

PluxScrubClockSide::PluxScrubClockSide(TScrubClockProvider* clock) : clock(clock) {
    clock->addRef();
}

PluxScrubClockSide::~PluxScrubClockSide() {
    clock->release();
}

void PluxScrubClockSide::tick(int32 samples, double sampleRate) {
    clock->setSampleRate(sampleRate);
    clock->processBlock(samples);
}
