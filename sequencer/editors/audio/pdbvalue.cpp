/*
 * Holds a level in decibels and converts it to and from a position in the range, linear gain and
 * text. The steps and setGainNotify go through setValueFloatEdited, while setNormalized and
 * setGain go through setValueFloat. The base class holds the value and its range.
 */
#include "sequencer/editors/audio/pdbvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/context/mnumerichelpers.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cmath>

CMOBJECT_REGISTER(PDbValue, UFloatValue, 0)

PDbValue::PDbValue() : PDbValue(kDefaultMinimum, kDefaultMaximum) {}

PDbValue::PDbValue(float minimumDb, float maximumDb) : UFloatValue(minimumDb, maximumDb) {
    setPrecision(2);
}

PDbValue::PDbValue(const PDbValue& other) : UFloatValue(other) {}

int32 PDbValue::currentModifiers() const {
    IMainLoop* loop = IMainLoop::instance();
    return loop ? loop->getModifiers() : 0;
}

void PDbValue::setNormalized(float normalized) {
    // Linear in decibels, not in gain: over -47..0, a position of 0.5 gives -47 + 47 * 0.5 = -23.5
    // dB.
    setValueFloat(min + (max - min) * normalized);
}

void PDbValue::decrement() {
    setValueFloatEdited(value - step());
}

void PDbValue::increment() {
    setValueFloatEdited(value + step());
}

void PDbValue::toString(String& out) {
    // Both tests count: a minimum of -47 is not below -100, so it shows as a number.
    if (value == min && value < kInfinityBelow) {
        out = kMinusInfinityText;
        return;
    }
    UFloatValue::toString(out);
}

bool PDbValue::getDefaultFloat(float& out) const {
    out = min <= 0.0f && 0.0f <= max ? 0.0f : max;
    return true;
}

bool PDbValue::getDefault(int32& out) const {
    float d = 0.0f;
    getDefaultFloat(d);
    // The cast drops the fraction: a default of -6.5 becomes -6.
    out = static_cast<int32>(d);
    return true;
}

float PDbValue::plugGetNormalized() {
    // A range of one point would divide by zero below.
    if (max == min) return 0.0f;
    return (value - min) / (max - min);
}

float PDbValue::getGain() const {
    return static_cast<float>(dbToGain(value));
}

void PDbValue::setGain(float gain) {
    setValueFloat(static_cast<float>(gainToDb(gain)));
}

void PDbValue::setGainNotify(float gain) {
    setValueFloatEdited(static_cast<float>(gainToDb(gain)));
}
