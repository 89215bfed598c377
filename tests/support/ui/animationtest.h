// Animation test helpers. `RecordingAnimationTarget`: an animation target on the stack that records
// every value it is handed and can end its animation after a number of values; it counts its
// references so a test can see that an animation let go of it. `tickAnimationTimer` runs ticks of
// the shared animation timer on a clock of its own, far enough apart that every entry is due.
#pragma once

#include "sequencer/ui/script/uanimationtimer.h"

#include <cstddef>
#include <vector>

class RecordingAnimationTarget : public IAnimationTarget {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IAnimationTarget::iid) {
            addRef();
            *obj = static_cast<IAnimationTarget*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    bool setAnimatedValue(int32 parameter, double value) override {
        parameters.push_back(parameter);
        values.push_back(value);
        return values.size() < stopAfter;
    }

    std::vector<int32> parameters;
    std::vector<double> values;
    // The value call that answers false (ending the animation).
    size_t stopAfter = 1000;
    uint32 refs = 1;
};

// count ticks of the animation timer, everyMs apart (1000 ms: every entry is due at each).
inline void tickAnimationTimer(int count, uint32 everyMs = 1000) {
    static uint32 now = 1u << 24;
    for (int i = 0; i < count; ++i) {
        UAnimationTimer::tick(now);
        now += everyMs;
    }
}
