// `TestClock`: the controller's clock for tests of the timed rules. It moves only when the
// controller sleeps or a test advances it, and it records the sleeps; `ScopedTestClock` puts it
// in place for the life of a fixture and the previous clock back afterwards. Main thread only.
#pragma once

#include "sequencer/ui/window/controller/ucontroller.h"

#include <vector>

struct TestClock {
    static inline uint32 now = 0;
    static inline std::vector<int32> sleeps;
    static uint32 tick() { return now; }
    static void sleep(int32 ms) {
        sleeps.push_back(ms);
        now += static_cast<uint32>(ms);
    }
    static void advance(uint32 ms) { now += ms; }
};

class ScopedTestClock {
public:
    explicit ScopedTestClock(uint32 start = 100000) {
        TestClock::now = start;
        TestClock::sleeps.clear();
        previous = UController::setClock(&clock);
    }
    ~ScopedTestClock() { UController::setClock(previous); }
    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;

private:
    static inline const UController::Clock clock = {&TestClock::tick, &TestClock::sleep};
    const UController::Clock* previous = nullptr;
};
