// `PluxScrubClockSide`: links the mixer device's per-block step to the program's scrub clock
// (`TScrubClockProvider`, in the model, which cannot see the engine). Each tick hands the clock
// the engine's rate and then advances it by the block, so that a rate changed by a new set-up
// reaches it with the first block at that rate.
//
// It holds a reference on the clock from construction to destruction, so the clock outlives the
// model's shut-down while the mixer still steps it. Made and deleted on the main thread, while no
// block can call it (the mixer installs it before the engine runs and withdraws it while the
// engine is suspended); `tick` on the audio thread allocates nothing and takes no lock.
#pragma once

#include "sequencer/mixer/engine/mixerdevice/iscrubclockprovider.h"

class TScrubClockProvider;

class PluxScrubClockSide final : public IScrubClockProvider {
public:
    // Takes a reference on clock (not null).
    explicit PluxScrubClockSide(TScrubClockProvider* clock);
    ~PluxScrubClockSide();
    PluxScrubClockSide(const PluxScrubClockSide&) = delete;
    PluxScrubClockSide& operator=(const PluxScrubClockSide&) = delete;

    void tick(int32 samples, double sampleRate) override;

    TScrubClockProvider* getClock() const { return clock; }

private:
    TScrubClockProvider* clock;
};
