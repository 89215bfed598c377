// `RecordingAnimationTarget`: an animation target on the stack that records every value it is
// handed and can end its animation after a number of values. Counts its references so a test can
// see that an animation let go of it.
#pragma once

#include "sequencer/ui/script/ianimation.h"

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
