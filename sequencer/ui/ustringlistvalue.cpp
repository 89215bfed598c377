/*
 * Holds a choice as an index into its strings and widens the integer range with each added string,
 * so that three strings give the range 0 to 2.
 */
#include "sequencer/ui/ustringlistvalue.h"

void UStringListValue::addString(const ConstString& text) {
    strings.emplace_back(text);
    setMin(0);
    setMax(countStrings() - 1);
}

// A negative or too large index yields one shared empty string, so the returned reference stays
// valid even when the list is empty.
const String& UStringListValue::getString(int32 index) const {
    static const String empty;
    return index >= 0 && index < countStrings() ? strings[size_t(index)] : empty;
}

void UStringListValue::toText(String& out) const {
    out = getString(value);
}
