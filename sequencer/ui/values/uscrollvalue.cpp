/*
 * Runs a scroll position through an optional snap filter before the integer base stores it, and
 * derives the line step from the same filter.
 */
#include "sequencer/ui/values/uscrollvalue.h"

#include "sequencer/base/objects/metaclass.h"

#include <cstdint>

CMOBJECT_REGISTER(UScrollValue, UIntValue, 0)

UScrollValue::UScrollValue(int32 min, int32 max) : UIntValue(min, max) {}

void UScrollValue::setVisibleSize(int32 size) {
    if (size == visibleSize) return;
    visibleSize = size;
    notifyChanged(kChanged);
}

void UScrollValue::setLineStep(int32 step) {
    lineStep = step > 0 ? step : 1;
}

void UScrollValue::setPageStep(int32 step) {
    pageStep = step > 0 ? step : 1;
}

int32 UScrollValue::getLineStep() const {
    if (!snapFilter) return lineStep;
    const int32 below = snapFilter->snap(value, IScrollSnapFilter::kBelow);
    // Asking from value + 1 makes a position that is itself a snap point find the next one: with
    // points every 10, 20 gives 30 - 20 = 10.
    const int32 above = value < INT32_MAX ? snapFilter->snap(value + 1, IScrollSnapFilter::kAbove) : value;
    return above - below > 0 ? above - below : 1;
}

void UScrollValue::setValue(int32 newValue) {
    if (snapFilter && newValue != value) newValue = snapFilter->snap(newValue, IScrollSnapFilter::kBelow);
    UIntValue::setValue(newValue);
}
