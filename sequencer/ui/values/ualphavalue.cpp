/*
 * Counts each movement of a wrapping integer as a fraction of its range, next to storing it. Plain
 * sets are measured in setValue, while the step methods add their own share first and raise
 * counted so that the setValue they lead to skips it. The count must be added before the base
 * stores the number, because the difference needs the old one.
 */
#include "sequencer/ui/values/ualphavalue.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UAlphaValue, UIntValue, 0)

UAlphaValue::UAlphaValue() : UIntValue(0, 1) {
    setWrapping(true);
}

UAlphaValue::UAlphaValue(const UAlphaValue& other)
    : UIntValue(other), turns(other.turns.load(std::memory_order_relaxed)), counted(other.counted) {}

float UAlphaValue::span() {
    return plugGetMaxFloat() - plugGetMinFloat();
}

void UAlphaValue::setValue(int32 newValue) {
    // The step that set the flag was counted already; a later change (from whoever hears the
    // edit) is counted again.
    const bool alreadyCounted = counted;
    counted = false;
    const float range = span();
    // A range without width cannot turn (and must not divide by 0).
    if (!alreadyCounted && range > 0.0f) {
        // A move of exactly half the range keeps its sign: on 0..1000, 0 to 500 counts 0.5 and 500
        // to 0 counts -0.5.
        const float half = range * 0.5f;
        float delta = float(int64(newValue) - int64(value));
        if (delta > half) delta -= range;
        if (delta < -half) delta += range;
        turns.fetch_add(delta / range, std::memory_order_relaxed);
    }
    UIntValue::setValue(newValue);
}

void UAlphaValue::addSteps(int32 steps) {
    const float range = span();
    if (range > 0.0f) turns.fetch_add(float(steps) / range, std::memory_order_relaxed);
}

void UAlphaValue::decrement() {
    addSteps(-1);
    counted = true;
    UIntValue::decrement();
    counted = false;
}

void UAlphaValue::increment() {
    addSteps(1);
    counted = true;
    UIntValue::increment();
    counted = false;
}

void UAlphaValue::stepBack(int32 n) {
    addSteps(-n);
    counted = true;
    // Subtracted in double, as an int32 difference could overflow before it is wrapped.
    plugSetValueEdited(cutToInt32(double(value) - double(n)));
    counted = false;
}

void UAlphaValue::stepForward(int32 n) {
    addSteps(n);
    counted = true;
    plugSetValueEdited(cutToInt32(double(value) + double(n)));
    counted = false;
}

float UAlphaValue::takeTurns() {
    return turns.exchange(0.0f, std::memory_order_relaxed);
}
