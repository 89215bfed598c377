// `UAlphaValue`, the endless rotary value of jog and shuttle controls: a wrapping `UIntValue`
// that also counts how far it was turned. `turns` adds every movement measured in whole ranges
// (max - min) and taken along the shorter way round, so a step from 990 to 10 on 0..1000 counts
// as +0.02 turn, not -0.98. Whoever reads the movement takes it with `takeTurns`, which starts
// the count again. Reference counted; main thread only, as every value, except the count: the
// scrub clock takes it on the transport's "Timer" thread while the UI thread turns the value, so
// it is an atomic that every movement adds to and `takeTurns` swaps with 0.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

#include <atomic>

class UAlphaValue : public UIntValue {
public:
    CMOBJECT_CLASS(UAlphaValue, UIntValue)

    // 0..1, no turns, wrapping.
    UAlphaValue();
    UAlphaValue(const UAlphaValue& other);

    CmObject* clone() const override { return new UAlphaValue(*this); }

    // Counts the movement to value, then stores it (wrapping inside the range).
    void setValue(int32 value) override;
    // One step, counted as one step of the range.
    void decrement() override;
    void increment() override;
    // n steps back (forward), counted as n steps, set as an edit.
    virtual void stepBack(int32 n);
    virtual void stepForward(int32 n);
    // The movement counted so far; the count starts again at 0.
    float takeTurns();
    float getTurns() const { return turns.load(std::memory_order_relaxed); }

private:
    // max - min as floats through the plug; 0 or less for a range that cannot turn.
    float span();
    void addSteps(int32 steps);

    std::atomic<float> turns{0.0f};
    // Set while a step the class counted itself stores its value, so it is not counted twice.
    bool counted = false;
};
