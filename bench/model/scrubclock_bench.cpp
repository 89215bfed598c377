// Speed of the scrub clock's per-block step on the audio thread (`processBlock`), for blocks of
// 64 and 512 samples at 48 kHz:
// - "free running": the position advances at the plain speed;
// - "scrubbing": the speed follows the history's target through the phases, and a ramped block
//   advances in chunks of 32 samples (2 or 16 chunks).
// The counter "allocations" is what the timed blocks allocated on this thread (the test
// program's counting operator new, tests/support/allocationcount.h): it must be 0.
#include "sequencer/model/time/clocks/tscrubclockprovider.h"
#include "tests/support/allocationcount.h"

#include <benchmark/benchmark.h>

namespace {

void scrubBlocks(benchmark::State& state, bool scrubbing) {
    const int32 samples = int32(state.range(0));
    auto* clock = new TScrubClockProvider;
    clock->setSampleRate(48000.0);
    clock->setEnabled(true);
    if (scrubbing) {
        // A restarting movement far ahead of the clock keeps the target at 0.5.
        clock->setPosition(1.0, true, 0.5, 0);
        clock->setSpeed(0.25);
        clock->setSpeed(0.5);
    } else {
        clock->setSpeed(1.0);
    }
    int64 blocks = 0;
    AllocationCount count;
    for (auto _ : state) {
        clock->processBlock(samples);
        // The position stays away from its end so that every block does the same work.
        if (++blocks % 4096 == 0) clock->setPositionSamples(48000.0);
        benchmark::DoNotOptimize(clock->getPosition());
    }
    state.counters["allocations"] = double(count.made());
    clock->release();
}

void freeRunning(benchmark::State& state) {
    scrubBlocks(state, false);
}
void scrubbing(benchmark::State& state) {
    scrubBlocks(state, true);
}

} // namespace

BENCHMARK(freeRunning)->Arg(64)->Arg(512);
BENCHMARK(scrubbing)->Arg(64)->Arg(512);

BENCHMARK_MAIN();
