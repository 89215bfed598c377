// The fader values: position and gain through the mixer's curve, texts, steps, defaults and the
// stored forms.
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"

#include <cfloat>
#include <cmath>

// Keeps a fader as a position and derives gain, decibels and text from it through the mixer's
// curve. Setters go the other way: a gain passes toCurveGain, then the curve in the law from
// getLaw, then the scaling to min .. max. PLUXVolumeValue follows the mixer's current law, while
// PLUXVolumeValue2 stays on the +6 dB law and stretches the gains above 1. Stored forms restore
// the position, so a stored fader can come back with another level if the law has changed.
CMOBJECT_REGISTER(PLUXVolumeValue, UFloatDefValue, 0)
CMOBJECT_REGISTER(PLUXVolumeValue2, PLUXVolumeValue, 0)

namespace {

// Below this position the value counts as silence in its level and its stored forms.
constexpr float kSilentPosition = 1e-10f;

} // namespace

PLUXVolumeValue::PLUXVolumeValue() : UFloatDefValue(0.f, kTop, 1.f) {}

// A copy shows absolute levels even when the original shows relative ones.
PLUXVolumeValue::PLUXVolumeValue(const PLUXVolumeValue& other) : UFloatDefValue(other) {
    setFlag(kRelativeText, false);
}

tresult PLUXVolumeValue::queryInterface(const TUID& id, void** obj) {
    if (id == IVolumeDecibels::iid) {
        addRef();
        *obj = static_cast<IVolumeDecibels*>(&decibelsPart);
        return kResultOk;
    }
    if (id == IValueScale::iid) {
        addRef();
        *obj = static_cast<IValueScale*>(&scalePart);
        return kResultOk;
    }
    return UFloatDefValue::queryInterface(id, obj);
}

float PLUXVolumeValue::ScalePart::toNormalized(float plain) {
    // Silence and below stays silence (a linked fader at the bottom is not lifted off it).
    if (double(plain) <= kSilenceDecibels) return 0.f;
    const double position = owner->positionOfDecibels(plain);
    return float(position < 0.0 ? 0.0 : (position > 1.0 ? 1.0 : position));
}

int32 PLUXVolumeValue::getLaw() const {
    return PLUXFaderCurve::getFaderLaw();
}

double PLUXVolumeValue::normalized() const {
    if (max == min) return 0.0;
    return (double(value) - double(min)) / (double(max) - double(min));
}

// With clamping on, a gain above the top of the curve gives max rather than a position outside the
// range.
float PLUXVolumeValue::positionOfGain(double gain) const {
    const double position = PLUXFaderCurve::gainToPosition(toCurveGain(gain), getLaw(), true);
    return static_cast<float>(double(min) + (double(max) - double(min)) * position);
}

float PLUXVolumeValue::getGain() const {
    const double gain = fromCurveGain(PLUXFaderCurve::positionToGain(normalized(), getLaw()));
    // A large upper-range factor may map the top beyond what a float holds.
    return gain < double(FLT_MAX) ? static_cast<float>(gain) : FLT_MAX;
}

void PLUXVolumeValue::setGain(double gain) {
    if (std::isnan(gain)) return;
    setValueFloatEdited(positionOfGain(gain));
}

// The same conversion as setGain, but through setValueFloat instead of the edited setter.
void PLUXVolumeValue::setGainSilently(double gain) {
    if (std::isnan(gain)) return;
    setValueFloat(positionOfGain(gain));
}

// A position or gain of silence gives the fixed silence level, which keeps minus infinity out of
// the stored forms and of stepBy.
double PLUXVolumeValue::getDecibels() const {
    if (value < kSilentPosition) return kSilenceDecibels;
    const double gain = getGain();
    return gain > 0.0 ? 20.0 * std::log10(gain) : kSilenceDecibels;
}

double PLUXVolumeValue::decibelsOfPosition(double position) const {
    const double gain = fromCurveGain(PLUXFaderCurve::positionToGain(position, getLaw()));
    return gain > 0.0 ? 20.0 * std::log10(gain) : kSilenceDecibels;
}

double PLUXVolumeValue::positionOfDecibels(double decibels) const {
    if (std::isnan(decibels)) return 0.0;
    return PLUXFaderCurve::gainToPosition(toCurveGain(std::pow(10.0, decibels / 20.0)), getLaw(), true);
}

// Steps are equal in decibels, not in position: +1 dB multiplies the gain by about 1.122. From
// silence the step starts at the fixed silence level.
void PLUXVolumeValue::stepBy(double decibels) {
    setGain(std::pow(10.0, (getDecibels() + decibels) / 20.0));
}

void PLUXVolumeValue::decrement() {
    stepBy(-1.0);
}

void PLUXVolumeValue::increment() {
    stepBy(1.0);
}

void PLUXVolumeValue::toString(String& out) {
    if (textFromConverter(out)) return;
    // The zero point is the middle of the travel, not unity gain: a fader at half its range shows
    // "0.0".
    if (hasFlag(kRelativeText)) {
        // The difference is taken in single precision.
        const float relative = float(decibelsOfPosition(normalized())) - float(decibelsOfPosition(0.5));
        out.printf("%.1f", double(relative));
        return;
    }
    PLUXFaderCurve::gainText(out, normalized(), getPrecision() == 1 ? 1 : 0, getLaw());
}

void PLUXVolumeValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    if (hasFlag(kRelativeText)) {
        // A typed number is a level relative to the fader's middle.
        double relative = 0.0;
        if (!ConstString(text).scanFloat(relative, 0, true) || !std::isfinite(relative)) return;
        // Reverses the relative text: the level at the middle is added back before the conversion,
        // so typing 0 returns the fader to half its range.
        const double position = positionOfDecibels(decibelsOfPosition(0.5) + relative);
        setValueFloatEdited(static_cast<float>(double(min) + (double(max) - double(min)) * position));
        return;
    }
    double position = 0.0;
    if (!PLUXFaderCurve::parseDecibels(text, getLaw(), position)) return;
    setValueFloatEdited(static_cast<float>(double(min) + (double(max) - double(min)) * position));
}

bool PLUXVolumeValue::getDefaultFloat(float& out) const {
    const double range = double(max) - double(min);
    // The default is held as a gain, and exactly 1 takes the unity position straight from its
    // constant: 25856 in the +6 dB law over the full range. That needs no taper, whereas other
    // defaults go through the curve.
    if (defaultValue == 1.f) {
        out =
            static_cast<float>(double(min) + range * PLUXFaderCurve::unityPosition(getLaw()) / double(kTop));
        return true;
    }
    out = positionOfGain(defaultValue);
    return true;
}

bool PLUXVolumeValue::restorePosition(float position) {
    if (std::isnan(position)) return false;
    setValueFloatEdited(position);
    return true;
}

bool PLUXVolumeValue::storeAttributes(FAttributes& attributes) {
    attributes.setFloat("Value", value);
    attributes.setFloat("AnchorValue", getDecibels());
    return true;
}

// The stored decibel level is not read. A missing or NaN position leaves the fader where it is,
// and the answer is still true.
bool PLUXVolumeValue::restoreAttributes(FAttributes& attributes) {
    float restored = 0;
    if (attributes.getFloat("Value", restored)) restorePosition(restored);
    return true;
}

// The order position, level, zero is the record that load reads back, so both must change
// together.
bool PLUXVolumeValue::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeFloat(value);
    stream->writeDouble(getDecibels());
    stream->writeDouble(0.0);
    return archive.checkStream() == 0;
}

bool PLUXVolumeValue::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    float position = 0;
    double level = 0;
    double zero = 0;
    // The whole record first: a short one changes nothing.
    if (!stream || !stream->readFloat(position) || !stream->readDouble(level) || !stream->readDouble(zero))
        return false;
    // The level and the last field are read just to consume the record; the position alone
    // decides.
    return restorePosition(position);
}

// This record has the same three fields, but its position is an integer. Both doubles are read
// past, and a short record changes nothing.
bool PLUXVolumeValue::loadLegacy(FStream& stream) {
    int32 position = 0;
    double skipped = 0;
    if (!stream.readInt32(position) || !stream.readDouble(skipped) || !stream.readDouble(skipped))
        return false;
    setValueFloatEdited(static_cast<float>(position));
    return true;
}

// Here the default is a raw position, not a gain as in the base class, which is why
// getDefaultFloat is overridden as well.
PLUXVolumeValue2::PLUXVolumeValue2() {
    defaultValue = static_cast<float>(PLUXFaderCurve::unityPosition(PLUXFaderCurve::kLaw6dB));
}

int32 PLUXVolumeValue2::getLaw() const {
    return PLUXFaderCurve::kLaw6dB;
}

// Gains up to 1 pass unchanged and the line above meets them at 1, so there is no jump. With a
// factor of 4 a curve gain of 1.5 becomes 3 x 1.5 - 2 = 2.5 and a curve gain of 2 becomes 4. A
// factor of 2 changes nothing.
double PLUXVolumeValue2::fromCurveGain(double gain) const {
    const double a = upperRangeFactor;
    return gain > 1.0 ? (a - 1.0) * gain + 2.0 - a : gain;
}

double PLUXVolumeValue2::toCurveGain(double gain) const {
    const double a = upperRangeFactor;
    return gain > 1.0 ? (gain - 2.0 + a) / (a - 1.0) : gain;
}

// The position stays put, but above unity its gain changes, so listeners are told although the
// value itself did not move.
void PLUXVolumeValue2::setUpperRangeFactor(double factor) {
    // A factor of 1 would divide by zero in toCurveGain; an unchanged one is no change to tell.
    if (!std::isfinite(factor) || factor == 1.0 || factor == upperRangeFactor) return;
    upperRangeFactor = factor;
    notifyChanged(kChanged);
}

bool PLUXVolumeValue2::getDefaultFloat(float& out) const {
    out = limitValueFloat(defaultValue);
    return true;
}

// The base text would show the curve's gain without the upper-range factor, so the level is made
// from getGain instead.
void PLUXVolumeValue2::toString(String& out) {
    if (textFromConverter(out)) return;
    PLUXFaderCurve::levelText(out, value, double(getGain()));
}

// Goes through setGain so that the typed level passes toCurveGain; the base's parseDecibels would
// skip the factor.
void PLUXVolumeValue2::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    // A number of decibels at the start of the text; anything else changes nothing.
    double gain = 0.0;
    if (PLUXFaderCurve::parseLevel(text, gain)) setGain(gain);
}
