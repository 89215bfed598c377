#include "sequencer/ui/ustringlistvalue.h"

void UIntValue::setValue(int32 newValue) {
    value = newValue < minimum ? minimum : (newValue > maximum ? maximum : newValue);
}

void UIntValue::setRange(int32 newMinimum, int32 newMaximum) {
    minimum = newMinimum;
    maximum = newMaximum < newMinimum ? newMinimum : newMaximum;
    setValue(value);
}

void UIntValue::toText(String& out) const {
    out.printf("%d", value);
}

void UStringListValue::addString(const ConstString& text) {
    strings.emplace_back(text);
    setRange(0, countStrings() - 1);
}

const String& UStringListValue::getString(int32 index) const {
    static const String empty;
    return index >= 0 && index < countStrings() ? strings[size_t(index)] : empty;
}

void UStringListValue::toText(String& out) const {
    out = getString(value);
}
