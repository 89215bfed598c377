/*
 * Turns a note-expression record into a range that starts at 0 and converts between that range,
 * normalized 0..1, plain numbers and text. The constructor asks the source for the record,
 * setInformation can replace it later, and both end in applyRange, which derives maximum, default
 * and increment. Text and plain conversions ask the source first and fall back to arithmetic on
 * the range or to the base class when it is absent or declines.
 */
#include "sequencer/plugins/device/pluxnoteexpressionvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/plugins/device/ipluxmidiinputparts.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER(PluxNoteExpressionValue, UFloatDefValue, 0)

namespace {

// Copies at most 127 characters and terminates the copy itself, so a record field that fills its
// whole array without a closing zero is still read within bounds.
String trimmedText(const char16* text) {
    char16 copy[128];
    int32 n = 0;
    while (n < 127 && text[n]) {
        copy[n] = text[n];
        ++n;
    }
    copy[n] = 0;
    String out(copy);
    out.trim();
    return out;
}

} // namespace

// applyRange does not run here, so 0..1 holds only until setInformation is called; with no source
// that call moves the range to 0..127.
PluxNoteExpressionValue::PluxNoteExpressionValue() : UFloatDefValue(0.f, 1.f, 0.f) {}

PluxNoteExpressionValue::PluxNoteExpressionValue(IPluxMidiNoteExpressions* source, int32 channel, int32 index)
    : UFloatDefValue(0.f, 100.f, 50.f), source(source), channel(channel), index(index) {
    // A continuous type keeps this increment; applyRange replaces it for stepped types, for tuning
    // and when there is no source.
    incrementStep = kContinuousIncrement;
    // An editor's controls move a port's value by its increment, never by a fraction of it.
    setStepwise(true);
    if (source &&
        source->getNoteExpressionInfo(static_cast<int16>(channel), index, information) == kResultOk) {
        titleText = trimmedText(information.title);
        unitsText = trimmedText(information.units);
    } else {
        // The parameter hides the member, hence this->. Clearing the member before applyRange
        // makes a refused record end in the 0..127 range instead of one built from an unfilled
        // record.
        this->source = nullptr;
    }
    applyRange();
}

void PluxNoteExpressionValue::setInformation(const Plux::NoteExpressionTypeInfo& record) {
    information = record;
    titleText = trimmedText(information.title);
    unitsText = trimmedText(information.units);
    applyRange();
}

void PluxNoteExpressionValue::applyRange() {
    min = 0.f;
    const double d = information.defaultValue;
    // A default outside 0..1 counts as unknown, and so does NaN, because both comparisons fail for
    // it.
    const bool defaultKnown = d >= 0. && d <= 1.;
    if (!source) {
        max = 127.f;
        style = kStyleSteps;
        incrementStep = 1.f;
    } else if (information.stepCount > 0) {
        const int32 n = information.stepCount;
        max = static_cast<float>(n);
        // Splits 0..1 into n + 1 equal parts, one per position. With n = 3, a default of 0.5 gives
        // 4 * 0.5 = 2; a default of 1 gives 4, which the minimum brings back to 3.
        defaultValue = defaultKnown ? static_cast<float>(std::min(static_cast<int32>((n + 1) * d), n)) : 0.f;
        style = n == 1 ? kStyleSwitch : kStyleSteps;
        incrementStep = 1.f;
    } else {
        max = kContinuousMaximum;
        defaultValue = defaultKnown ? static_cast<float>(d * kContinuousMaximum) : 16384.f;
    }
    // Has to follow the branches, since it overrides their increment even for a stepped tuning
    // type: 24 steps give 24 / 240 = 0.1, the continuous range about 136.5.
    if (source && information.typeId == Plux::kTuningTypeId) incrementStep = (max - min) / 240.f;
    // A new record may shrink the range below the current value: 50 becomes 1 when the type turns
    // out to be a switch.
    value = std::clamp(value, min, max);
}

int32 PluxNoteExpressionValue::getControlKind() const {
    if (style == kStyleSwitch) return kSwitchControl;
    // The constructor leaves a continuous type at kStyleSteps, so the maximum, not the style,
    // tells it from a stepped one.
    return max == kContinuousMaximum ? kContinuousControl : kStepControl;
}

double PluxNoteExpressionValue::getPlainMinimum() const {
    return source ? information.minimum : 0.;
}

double PluxNoteExpressionValue::getPlainMaximum() const {
    return source ? information.maximum : 127.;
}

double PluxNoteExpressionValue::plainOf(double normalized) {
    if (source) {
        String text;
        char16 buffer[128] = {};
        if (source->getNoteExpressionStringByValue(static_cast<int16>(channel), information.typeId,
                                                   normalized, buffer) == kResultOk) {
            double plain = 0.;
            // The source's text counts only if a number can be read from it; otherwise the range
            // arithmetic below answers.
            if (String(buffer).scanFloat(plain)) return plain;
        }
    }
    // A bipolar type is centred on zero: over 0..32767, normalized 0.25 gives 32767 * -0.5 =
    // -16383.5. normalizedOf inverts this with (-0.5 + 1) / 2 = 0.25.
    if (isBipolar()) return (max - min) * (2. * normalized - 1.);
    return min + (max - min) * normalized;
}

double PluxNoteExpressionValue::normalizedOf(double plain) {
    if (source) {
        String text;
        // %g writes six significant digits, so the source sees a rounded number.
        text.printf(u"%g", plain);
        double normalized = 0.;
        if (source->getNoteExpressionValueByString(static_cast<int16>(channel), information.typeId,
                                                   text.text16(), normalized) == kResultOk)
            return normalized;
    }
    const double range = max - min;
    if (range <= 0.) return 0.;
    if (isBipolar()) return (plain / range + 1.) / 2.;
    return (plain - min) / range;
}

void PluxNoteExpressionValue::setNormalizedLimited(double normalized) {
    const double low = getPlainMinimum();
    const double high = getPlainMaximum();
    const double x = std::clamp(normalized, std::min(low, high), std::max(low, high));
    setValueFloat(static_cast<float>(min + (max - min) * x));
}

void PluxNoteExpressionValue::updateIncrement(bool fine) {
    if (source && information.typeId == Plux::kTuningTypeId) {
        incrementStep = fine ? incrementStep / 100.f : (max - min) / 240.f;
        return;
    }
    if (information.stepCount > 0 && source)
        incrementStep = 1.f;
    else
        incrementStep = fine ? incrementStep / 10.f : kContinuousIncrement;
}

void PluxNoteExpressionValue::step(float delta) {
    // Limits the move in range units first, so a step near an end lands exactly on it: 32700 +
    // 327.67 becomes 32767, normalized 1.
    const float next = std::clamp(value + delta, min, max);
    const float range = max - min;
    setNormalizedLimited(range > 0.f ? (next - min) / range : 0.);
}

void PluxNoteExpressionValue::increment() {
    step(incrementStep);
}

void PluxNoteExpressionValue::decrement() {
    step(-incrementStep);
}

void PluxNoteExpressionValue::textFor(double normalized, String& out) {
    char16 buffer[128] = {};
    if (source && source->getNoteExpressionStringByValue(static_cast<int16>(channel), information.typeId,
                                                         normalized, buffer) == kResultOk) {
        // Guarantees an end to the text whatever the source wrote into the buffer.
        buffer[127] = 0;
        out = String(buffer);
    } else {
        UFloatDefValue::toString(out);
    }
    if (unitsFollowText && !unitsText.isEmpty()) {
        out.append(u" ");
        out.append(unitsText);
    }
}

void PluxNoteExpressionValue::toString(String& out) {
    const float range = max - min;
    textFor(range > 0.f ? (value - min) / range : 0., out);
}

void PluxNoteExpressionValue::plugSetText(const char16* text) {
    double normalized = 0.;
    if (source && text &&
        source->getNoteExpressionValueByString(static_cast<int16>(channel), information.typeId, text,
                                               normalized) == kResultOk) {
        const float range = max - min;
        // The source answers in normalized form, so the result is scaled to the range: 0.5 over
        // 0..32767 sets 16383.5. Text it does not accept goes to the base class.
        setValueFloat(static_cast<float>(min + range * normalized));
        return;
    }
    UFloatDefValue::plugSetText(text);
}
