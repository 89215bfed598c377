/*
 * Keeps an int32 inside its range and announces real changes only. setValue does the limiting and
 * the announcing, and a moved bound goes through it when it pushes the number along. Steps and
 * typed text go through plugSetValueEdited, so that they count as edits.
 */
#include "sequencer/ui/values/uintvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/floattoint.h"
#include "sequencer/ui/values/valuetextsuffix.h"

#include <climits>

CMOBJECT_REGISTER(UIntValue, UValue, 0)
CMOBJECT_REGISTER(UIntDefValue, UIntValue, 0)

UIntValue::UIntValue(int32 min, int32 max) : value(min), min(min), max(max) {
    setKind(2);
}

void UIntValue::setValue(int32 newValue) {
    const int32 limited = limitValue(newValue);
    if (limited == value) return;
    value = limited;
    notifyChanged(kChanged);
}

void UIntValue::setMin(int32 newMin) {
    if (newMin == min) return;
    min = newMin;
    if (max < newMin) max = newMin;
    if (value < newMin)
        setValue(newMin);
    else
        notifyChanged(kChanged);
}

void UIntValue::setMax(int32 newMax) {
    if (newMax == max) return;
    max = newMax;
    if (newMax < value)
        setValue(newMax);
    else
        notifyChanged(kChanged);
}

void UIntValue::setNormalized(float normalized) {
    // Widened first, since max - min can exceed int32.
    const float span = static_cast<float>(int64(max) - min);
    // Half is added before the cut and the minimum after it, so rounding works on a distance from
    // 0: on -10..0, 0.26 gives 2.6, then 3, then -7.
    const float position = span * normalized + 0.5f;
    setValue(cutToInt32(double(floatToInt64(position)) + double(min)));
}

void UIntValue::stepBy(int32 delta) {
    // In 64 bits: a step beyond the int32 range wraps or stops like any other.
    const int64 next = int64(value) + delta;
    // Only a result outside int32 is settled here. On 0..9, 9 + 1 passes on as 10 and is left to
    // the range's own limiting.
    int32 target;
    if (next > INT32_MAX)
        target = (flags & kWrap) && min < max ? min : INT32_MAX;
    else if (next < INT32_MIN)
        target = (flags & kWrap) && min < max ? max : INT32_MIN;
    else
        target = static_cast<int32>(next);
    plugSetValueEdited(target);
}

void UIntValue::decrement() {
    stepBy(-1);
}

void UIntValue::increment() {
    stepBy(1);
}

void UIntValue::setWrapping(bool on) {
    setFlag(kWrap, on);
}

void UIntValue::toString(String& out) {
    if (textFromConverter(out)) return;
    out.printf("%d", getValue());
}

void UIntValue::saveState(State& state) const {
    UValue::saveState(state);
    state.integers[0] = value;
}

void UIntValue::restoreState(const State& state) {
    UValue::restoreState(state);
    // Written without limiting or notifyChanged.
    value = state.integers[0];
}

void UIntValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    plugSetValueEdited(cutToInt32(applyTextSuffix(text, double(getValue()))));
}

int32 UIntValue::plugGetType() {
    return IValuePlug::kInteger;
}

UIntDefValue::UIntDefValue(int32 min, int32 max, int32 defaultValue)
    : UIntValue(min, max), defaultValue(defaultValue) {}

bool UIntDefValue::getDefault(int32& out) const {
    out = defaultValue;
    return true;
}

bool UIntDefValue::setDefault(int32 newDefault) {
    // Kept as given, not limited to the range.
    defaultValue = newDefault;
    return true;
}
