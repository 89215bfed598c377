/*
 * Keeps a colour as one packed word, which integers, colour objects and text are all converted to.
 * Setters meet in setPackedColor, which announces a change only when the word differs, while
 * restoreState writes the word directly.
 */
#include "sequencer/ui/values/graphic/ucolorvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/values/uintvalue.h"

#include <climits>

// Found among the integer values by its meta class, though its C++ base is the value base.
CMOBJECT_REGISTER(UColorValue, UIntValue, 0)

namespace {

constexpr uint32 kColorFlags = UValue::kValueEnabled | 2;

} // namespace

UColorValue::UColorValue() {
    flags = kColorFlags;
}

UColorValue::UColorValue(const UColor& initial) {
    flags = kColorFlags;
    // The field already holds the default, so an initial 0xFF000000 announces nothing.
    setPackedColor(initial.getARGB(), false);
}

void UColorValue::setColor(const UColor& newColor, bool edited) {
    setPackedColor(newColor.getARGB(), edited);
}

void UColorValue::setPackedColor(uint32 packed, bool edited) {
    if (packed != color) {
        color = packed;
        notifyChanged(kChanged);
    }
    if (edited) valueEdited();
}

bool UColorValue::getColor(UColor& out) const {
    out.setARGB(color);
    return true;
}

void UColorValue::setValue(int32 value) {
    // The cast keeps all 32 bits: -16777216 becomes 0xFF000000, opaque black. Alpha of 0x80 or
    // more reads as a negative integer, hence the full int32 range.
    setPackedColor(uint32(value), false);
}

int32 UColorValue::getMin() const {
    return INT_MIN;
}

int32 UColorValue::getMax() const {
    return INT_MAX;
}

void UColorValue::toString(String& out) {
    if (textFromConverter(out)) return;
    UColor(color).toString(out);
}

void UColorValue::plugSetText(const char16* text) {
    // A converter that takes the text ends the call before the null check and the colour reader.
    if (textToConverter(text)) return;
    if (!text) return;
    String narrow(text);
    UColor read;
    if (!UColor::fromString(narrow.text8(), read)) return;
    setPackedColor(read.getARGB(), true);
}

void UColorValue::saveState(State& state) const {
    UValue::saveState(state);
    // Written after the base call, so slot 0 ends up with the packed word that restoreState reads.
    state.integers[0] = int32(color);
}

void UColorValue::restoreState(const State& state) {
    UValue::restoreState(state);
    color = uint32(state.integers[0]);
}
