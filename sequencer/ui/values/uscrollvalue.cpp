#include "sequencer/ui/values/uscrollvalue.h"

#include "sequencer/base/objects/metaclass.h"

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
