/*
 * Supplies a millisecond tick from the monotonic clock and a nanosecond clock based on the cycle
 * counter. The first nanosecond reading triggers a calibration, which times the cycle counter
 * against the monotonic clock and stores the factor in a process-wide atomic. Later readings
 * multiply the counter by that factor. When no usable factor results, they scale the monotonic
 * clock instead.
 */
#include "sequencer/base/time/systemclock.h"

#include <atomic>

#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

constexpr int64 kCalibrationMs = 5;
constexpr int64 kHeldUpMs = 500;

// Both 0 until first use.
std::atomic<double> nanosecondsPerCycle{0};
// Filled only on the fallback path of `getSystemNanoseconds`. `nanosecondsPerCycle` has a third
// state besides 0 and a factor: -1, measured but unusable.
std::atomic<double> nanosecondsPerTick{0};

bool readMonotonic(int64& ticks) {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    ticks = static_cast<int64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    return true;
}

// Matches `readMonotonic`, which counts in nanoseconds; the two must change together.
bool readMonotonicFrequency(int64& ticksPerSecond) {
    ticksPerSecond = 1000000000;
    return true;
}

uint64 readCycles() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    // Without a readable cycle counter the raw monotonic clock stands in, at 1 ns a tick.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return static_cast<uint64>(ts.tv_sec) * 1000000000u + static_cast<uint64>(ts.tv_nsec);
#endif
}

const ClockCounters systemCounters = {&readMonotonic, &readMonotonicFrequency, &readCycles};

} // namespace

uint32 getTickCount() {
    int64 ns = 0;
    readMonotonic(ns);
    // Keeps the low 32 bits. Unsigned subtraction of two ticks stays right across the wrap: 5 -
    // 4294967290 gives 11.
    return static_cast<uint32>(static_cast<uint64>(ns / 1000000));
}

const ClockCounters& systemClockCounters() {
    return systemCounters;
}

double measureNanosecondsPerCycle(const ClockCounters& counters) {
    int64 probe = 0;
    if (!counters.readPerformanceCounter(probe)) return 0;
    for (;;) {
        int64 frequency = 0;
        if (!counters.readPerformanceFrequency(frequency) || frequency <= 0) return 0;
        // Multiplied before dividing, so a frequency that is not a multiple of 1000 loses less:
        // 1500 gives 7 ticks, not 5.
        const int64 wait = (kCalibrationMs * frequency) / 1000;
        int64 start = 0;
        if (!counters.readPerformanceCounter(start)) return 0;
        // Each cycle reading directly follows a reading of the performance counter, so both
        // counters cover nearly the same span.
        const uint64 c0 = counters.readCycleCounter();
        int64 end = start;
        while (end - start < wait) {
            if (!counters.readPerformanceCounter(end)) return 0;
        }
        const uint64 c1 = counters.readCycleCounter();
        // The wait ends at the first reading past 5 ms, which may be well past it: divide the
        // time that really went by, not the nominal 5 ms.
        const double elapsedNs = static_cast<double>(end - start) * 1e9 / static_cast<double>(frequency);
        // Starts over with fresh readings. A normal pass of 5.2 ms over 15,600,000 cycles returns
        // about 0.333 ns per cycle.
        if (elapsedNs >= kHeldUpMs * 1e6) continue;
        const uint64 cycles = c1 - c0;
        if (cycles == 0) return 0;
        return elapsedNs / static_cast<double>(cycles);
    }
}

bool calibrateCycleCounter() {
    // -1 also counts as done, so an unusable cycle counter does not cost the busy wait again.
    if (nanosecondsPerCycle != 0) return true;
    int64 probe = 0;
    // Leaves the factor at 0, so a later call tries again.
    if (!systemCounters.readPerformanceCounter(probe)) return false;
    const double measured = measureNanosecondsPerCycle(systemCounters);
    // A cycle counter that did not move is unusable: -1 sends the clock to the fallback.
    nanosecondsPerCycle = measured > 0 ? measured : -1;
    return true;
}

int64 getSystemNanoseconds() {
    if (nanosecondsPerCycle == 0) calibrateCycleCounter();
    // Tested again because the calibration may have left 0 or stored -1; both go on to the
    // performance counter.
    if (nanosecondsPerCycle > 0)
        return static_cast<int64>(static_cast<double>(systemCounters.readCycleCounter()) *
                                  nanosecondsPerCycle.load());
    if (nanosecondsPerTick == 0) {
        int64 frequency = 0;
        if (systemCounters.readPerformanceFrequency(frequency) && frequency > 0)
            nanosecondsPerTick = 1e9 / static_cast<double>(frequency);
    }
    int64 ticks = 0;
    if (nanosecondsPerTick > 0 && systemCounters.readPerformanceCounter(ticks))
        return static_cast<int64>(static_cast<double>(ticks) * nanosecondsPerTick.load());
    return 0;
}
