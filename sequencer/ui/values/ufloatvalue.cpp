/*
 * Stores a float inside a range and turns the integer, normalised, text and archive forms into
 * calls on it. Changes from those forms meet in setValueFloat, which limits the number and
 * announces it only when it differs; setValueFloatEdited adds the report of an edit. restoreState
 * writes the number directly instead. The default hooks answer false in the base class, and the
 * derived class overrides them with a stored default, which the integer and plug forms of the
 * default then use.
 */
#include "sequencer/ui/values/ufloatvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/values/urationalvalue.h"
#include "sequencer/ui/values/uvalueformat.h"
#include "sequencer/ui/values/valuetextsuffix.h"

#include <cmath>

CMOBJECT_REGISTER(UFloatValue, UValue, 0)
CMOBJECT_REGISTER(UFloatDefValue, UFloatValue, 0)

UFloatValue::UFloatValue(float min, float max) : value(min), min(min), max(max), step(0.f), precision(4) {
    setKind(2);
}

// The precision part is left to its own initializer, which ties it to this copy instead of the
// source.
UFloatValue::UFloatValue(const UFloatValue& other)
    : UValue(other), value(other.value), min(other.min), max(other.max), step(other.step),
      precision(other.precision) {}

tresult UFloatValue::queryInterface(const TUID& id, void** obj) {
    if (id == IValuePrecision::iid) {
        addRef();
        *obj = static_cast<IValuePrecision*>(&precisionPart);
        return kResultOk;
    }
    return UValue::queryInterface(id, obj);
}

float UFloatValue::limitValueFloat(float x) const {
    if (std::isnan(x)) return min;
    // An infinity skips the wrapping, since fmod would give NaN, and is clamped below.
    if ((flags & kWrap) && min < max && std::isfinite(x)) {
        if (x >= min && x <= max) return x;
        // Doubles keep a very wide range from overflowing. On 0..10, 12.5 gives 2.5, and -3 leaves
        // -3, which the span lifts to 7. The maximum itself was returned above and does not fold
        // onto the minimum.
        const double span = double(max) - double(min);
        double offset = std::fmod(double(x) - double(min), span);
        if (offset < 0) offset += span;
        return static_cast<float>(double(min) + offset);
    }
    float limited = x;
    if (limited < min) limited = min;
    if (limited > max) limited = max;
    return limited;
}

void UFloatValue::setValueFloat(float x) {
    const float limited = limitValueFloat(x);
    if (limited == value) return;
    value = limited;
    notifyChanged(kChanged);
}

void UFloatValue::setValueFloatEdited(float x) {
    setValueFloat(x);
    // Reported even when the number stayed the same.
    valueEdited();
}

bool UFloatValue::getDefaultFloat(float&) const {
    return false;
}

bool UFloatValue::setDefaultFloat(float) {
    return false;
}

float UFloatValue::getEffectiveStep() const {
    if (step > 0) return step;
    if (precision <= 0) return 1.f;
    // Precision 3 gives about 0.001. The test for above 0 ends the loop early once a huge
    // precision has underflowed the result.
    float result = 1.f;
    for (int32 i = 0; i < precision && result > 0; i++) result /= 10.f;
    return result;
}

void UFloatValue::setValue(int32 v) {
    setValueFloat(static_cast<float>(v));
}

int32 UFloatValue::getValue() const {
    return cutToInt32(value);
}

int32 UFloatValue::getMin() const {
    return cutToInt32(min);
}

void UFloatValue::setMin(int32 v) {
    plugSetMinFloat(static_cast<float>(v));
}

int32 UFloatValue::getMax() const {
    return cutToInt32(max);
}

void UFloatValue::setMax(int32 v) {
    plugSetMaxFloat(static_cast<float>(v));
}

void UFloatValue::setNormalized(float normalized) {
    setValueFloat((max - min) * normalized + min);
}

void UFloatValue::decrement() {
    setValueFloatEdited(value - getEffectiveStep());
}

void UFloatValue::increment() {
    setValueFloatEdited(value + getEffectiveStep());
}

void UFloatValue::assign(UValue* other) {
    if (!other) return;
    if (other->isTypeOf("UFloatValue", true)) {
        setValueFloatEdited(static_cast<UFloatValue*>(other)->getValueFloat());
    } else if (other->isTypeOf("URationalValue", true)) {
        // A fraction's getValue packs both parts into one integer, 7/2 as 458754, so it is divided
        // here instead and gives 3.
        auto* fraction = static_cast<URationalValue*>(other);
        // The whole-number quotient, in 64 bits so that no quotient overflows.
        const int64 quotient = int64(fraction->getNumerator()) / int64(fraction->getDenominator());
        setValueFloatEdited(static_cast<float>(quotient));
    } else {
        plugSetValueEdited(other->getValue());
    }
}

bool UFloatValue::getDefault(int32& out) const {
    float d = 0;
    if (!getDefaultFloat(d)) return false;
    out = cutToInt32(d);
    return true;
}

bool UFloatValue::setDefault(int32 v) {
    return setDefaultFloat(static_cast<float>(v));
}

void UFloatValue::setWrapping(bool on) {
    setFlag(kWrap, on);
}

void UFloatValue::toString(String& out) {
    if (textFromConverter(out)) return;
    UValueFormat::printFloat(out, value, precision);
}

void UFloatValue::saveState(State& state) const {
    UValue::saveState(state);
    state.number = value;
}

void UFloatValue::restoreState(const State& state) {
    UValue::restoreState(state);
    // Set without limiting or notifyChanged.
    value = static_cast<float>(state.number);
}

void UFloatValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    setValueFloatEdited(static_cast<float>(applyTextSuffix(text, value)));
}

int32 UFloatValue::plugGetType() {
    return IValuePlug::kFloat;
}

void UFloatValue::plugSetValueFloat(float x, bool edited) {
    setValueFloat(x);
    if (edited) valueEdited();
}

void UFloatValue::plugSetMinFloat(float x) {
    // A NaN bound would make every comparison false; it is ignored.
    if (std::isnan(x) || x == min) return;
    min = x;
    // The maximum follows, so the range is not inverted. With 0..1 and the number at 0, a minimum
    // of 5 gives 5..5 and the number 5. Either branch below announces the change, as a number
    // under the new minimum is certain to move.
    if (x > max) max = x;
    if (x > value)
        setValueFloat(x);
    else
        notifyChanged(kChanged);
}

void UFloatValue::plugSetMaxFloat(float x) {
    if (std::isnan(x) || x == max) return;
    max = x;
    if (x < value)
        setValueFloat(x);
    else
        notifyChanged(kChanged);
}

float UFloatValue::plugGetNormalized() {
    // A range without width would divide 0 by 0.
    if (max == min) return 0.f;
    return static_cast<float>((double(value) - double(min)) / (double(max) - double(min)));
}

bool UFloatValue::plugResetToDefault() {
    float d = 0;
    if (!getDefaultFloat(d)) return false;
    // Already at the default: success, with no edit reported.
    if (d == value) return true;
    // beginEdit and endEdit must stay paired, so the flag is read once, before listeners hear of
    // the change and could alter it.
    const bool bracketed = hasFlag(kBracketedEdits);
    if (bracketed) beginEdit();
    setValueFloatEdited(d);
    if (bracketed) endEdit(true);
    return true;
}

void UFloatValue::plugSetDefaultFloat(float x) {
    setDefaultFloat(x);
}

bool UFloatValue::plugGetDefaultFloat(float* out) {
    float d = 0;
    if (!getDefaultFloat(d)) return false;
    if (out) *out = d;
    return true;
}

bool UFloatValue::storeAttributes(FAttributes& attributes) {
    attributes.setFloat("Value", value);
    return true;
}

bool UFloatValue::restoreAttributes(FAttributes& attributes) {
    float restored = 0;
    // A missing attribute leaves the number and still counts as success. A restored one is limited
    // to the present range, so the range has to be set first.
    if (attributes.getFloat("Value", restored)) setValueFloatEdited(restored);
    return true;
}

bool UFloatValue::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeFloat(value);
    return archive.checkStream() == 0;
}

bool UFloatValue::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    float restored = 0;
    // A failed read returns before the number is touched or an edit reported.
    if (!stream || !stream->readFloat(restored)) return false;
    setValueFloatEdited(restored);
    return true;
}

// A NaN default would never equal the number in plugResetToDefault, so the minimum is used.
UFloatDefValue::UFloatDefValue(float min, float max, float defaultValue)
    : UFloatValue(min, max), defaultValue(std::isnan(defaultValue) ? min : defaultValue) {}

bool UFloatDefValue::getDefaultFloat(float& out) const {
    out = defaultValue;
    return true;
}

bool UFloatDefValue::setDefaultFloat(float x) {
    if (std::isnan(x)) return false;
    defaultValue = x;
    return true;
}
