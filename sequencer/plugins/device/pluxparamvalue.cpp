/*
 * Turns one plug-in parameter into a float value with a range, and converts between that range and
 * the 0..1 scale the plug-in uses. Edits and text go through the owner, which does the text
 * conversion. Values coming from the plug-in enter through takeNormalized, which updates the shown
 * and the stored value together. The owner pointer is not owning, so each path that uses it first
 * checks for null, and notify and detach clear it.
 */
#include "sequencer/plugins/device/pluxparamvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <cmath>

CMOBJECT_REGISTER(PluxParamValue, UFloatDefValue, 0)

namespace {

// Copies at most 127 characters, so a text of 200 is cut to 127 before trimming. The text must be
// null-terminated, as its length is found by scanning.
String paramTextOf(const char16* text) {
    String out(text, static_cast<int32>(std::char_traits<char16>::length(text) < 128
                                            ? std::char_traits<char16>::length(text)
                                            : 127));
    out.trim();
    return out;
}

// False for not a number too, since both comparisons fail; setupRange then uses its fallback
// default.
bool isNormalizedRange(double x) {
    return x >= 0. && x <= 1.;
}

} // namespace

PluxParamValue::PluxParamValue() : UFloatDefValue(0.f, 1.f, 0.f) {}

PluxParamValue::PluxParamValue(PluxCtrlEffect* owner, const Plux::ParameterInfo& info, int32 tagBase,
                               int32 index)
    : UFloatDefValue(0.f, 1.f, 0.f), parameterFlags(info.flags), owner(owner), title(paramTextOf(info.title)),
      units(paramTextOf(info.units)), tagBase(tagBase), parameterIndex(index), unitId(info.unitId) {
    // Sets the range and default but not the current value. The stored normalised value also
    // starts at 0, so a first takeNormalized(0) reports no change.
    setupRange(info.stepCount, info.defaultNormalizedValue);
    // Added as unsigned because a parameter id may use the full 32 bits: signed overflow would be
    // undefined, while this wraps, and tag base 100 with id 4294967295 gives 99.
    const int32 ownTag = static_cast<int32>(static_cast<uint32>(tagBase) + static_cast<uint32>(info.id));
    ownerTag = ownTag;
    setController(owner, ownTag, false);
    automatable = (parameterFlags & kAutomatable) != 0;
    const bool readOnly = (parameterFlags & kReadOnly) != 0;
    setFlag(kValueEnabled, !readOnly);
    setFlag(kNotListened, readOnly);
    setFlag(kFlag4000, !readOnly);
    setWrapping((parameterFlags & kWrapAround) != 0);
    // Only a parameter that can be written but not automated gets this flag.
    setFlag(kSendEditMessages, !automatable && !readOnly);
}

PluxParamValue::PluxParamValue(const PluxParamValue& other)
    : UFloatDefValue(other), parameterFlags(other.parameterFlags), owner(other.owner), title(other.title),
      units(other.units), tagBase(other.tagBase), ownerTag(other.ownerTag),
      parameterIndex(other.parameterIndex), unitId(other.unitId), stateFlags(other.stateFlags),
      lastSetValue(other.lastSetValue), style(other.style), automatable(other.automatable),
      inEditingState(other.inEditingState), forwardToProcessor(other.forwardToProcessor),
      storedNormalized(other.getStoredNormalized()) {
    // The state flags were copied from the source, so the registration bit must be made to match
    // this object: set once it is registered, cleared when there is no owner. A pending
    // announcement is not copied and starts as false.
    if (owner) {
        static_cast<FObject*>(owner)->addDependent(this);
        stateFlags |= kRegisteredCopy;
    } else {
        stateFlags &= ~kRegisteredCopy;
    }
}

PluxParamValue::~PluxParamValue() {
    // Only registered copies leave the owner's list. After notify or detach the owner is null and
    // nothing is done here.
    if (owner && (stateFlags & kRegisteredCopy)) static_cast<FObject*>(owner)->removeDependent(this);
}

void PluxParamValue::setupRange(int32 stepCount, double defaultNormalized) {
    min = 0.f;
    if (stepCount > 0) {
        const float n = static_cast<float>(stepCount);
        max = n;
        float def = 0.f;
        if (isNormalizedRange(defaultNormalized)) {
            // Splits 0..1 into stepCount + 1 equal parts. With 4 steps a default of 0.5 gives
            // trunc(5 x 0.5) = 2, while 1.0 gives 5, which the next line limits to 4.
            def = static_cast<float>(std::trunc((static_cast<double>(stepCount) + 1.) * defaultNormalized));
            if (def > n) def = n;
        }
        defaultValue = def;
        style = stepCount == 1 ? kStyleSwitch : kStyleSteps;
        step = 1.f;
    } else if (stepCount == -1) {
        // The empty range makes getNormalizedValue return 0 instead of dividing by zero.
        max = 0.f;
        defaultValue = 0.f;
        style = kStyleSteps;
    } else {
        max = kContinuousMax;
        // A default of 0.25 becomes 8191.75; continuous defaults are not rounded.
        defaultValue = isNormalizedRange(defaultNormalized)
                           ? static_cast<float>(defaultNormalized * kContinuousMax)
                           : kContinuousOutsideDefault;
        style = kStyleContinuous;
    }
}

void PluxParamValue::updateFromInfo(const Plux::ParameterInfo& info) {
    // Must be read before setupRange changes the maximum. A value of 2 in 0..4 is 0.5 and becomes
    // 4 when the new range is 0..8.
    const double normalized = getNormalizedValue();
    title = paramTextOf(info.title);
    units = paramTextOf(info.units);
    setupRange(info.stepCount, info.defaultNormalizedValue);
    setNormalizedValue(normalized);
}

void PluxParamValue::notify(CmObject* sender, int32 message) {
    if (owner && message == kDestroyed && sender == static_cast<CmObject*>(owner)) {
        // The owner's dependents go with it: leaving them here would change the list it walks.
        stateFlags &= ~kRegisteredCopy;
        owner = nullptr;
        // The controller may be the same object as the owner, so that pointer has to go as well.
        if (controller == sender) controller = nullptr;
        return;
    }
    UFloatDefValue::notify(sender, message);
}

void PluxParamValue::detach() {
    controller = nullptr;
    // Leave the owner's list while the pointer and flag are still set; clearing both afterwards
    // keeps the destructor from removing the value again.
    if (owner && (stateFlags & kRegisteredCopy)) static_cast<FObject*>(owner)->removeDependent(this);
    stateFlags &= ~kRegisteredCopy;
    owner = nullptr;
    // Announced last, so that dependents asking for the text now get the ownerless percentage.
    notifyChanged(kChanged);
}

void PluxParamValue::setValueFloat(float x) {
    // Recorded before the base call, so it keeps x exactly as passed in, whatever the base makes
    // of it.
    lastSetValue = x;
    UFloatDefValue::setValueFloat(x);
}

void PluxParamValue::beginEdit() {
    // Set first, so that code reached through the base call already finds the flag.
    stateFlags |= kEditBegun;
    UFloatDefValue::beginEdit();
}

bool PluxParamValue::ownerTakesOlderFormat() const {
    if (!owner || !owner->isOlderFormat()) return false;
    // The older conversion applies under the tag the owner assigned, or to a registered copy whose
    // tag is negative. Other tags use the normal conversion.
    if (tag == ownerTag) return true;
    return (stateFlags & kRegisteredCopy) && tag < 0;
}

void PluxParamValue::plugSetText(const char16* text) {
    if (!owner) {
        UFloatDefValue::plugSetText(text);
        return;
    }
    const String input(text ? text : u"");
    double normalized = 0.;
    const bool ok = ownerTakesOlderFormat() ? owner->olderFormatToNormalized(tag, input, normalized)
                                            : owner->textToNormalized(tag, input, normalized);
    // Text the owner cannot convert leaves the value as it was and reports no edit.
    if (!ok) return;
    // Typed text is the user's edit, as it is for every other value: the owner (the value's
    // controller) hands it to the plug-in and marks itself modified.
    setNormalizedValue(normalized);
    valueEdited();
}

void PluxParamValue::toString(String& out) {
    if (!owner) {
        textForNormalized(static_cast<float>(getNormalizedValue()), out);
        return;
    }
    // When the older format yields no text, control falls through to the normal conversion below,
    // and a failure there gives an empty text.
    if (owner->isOlderFormat() && tag == ownerTag && owner->olderFormatText(tag, getNormalizedValue(), out))
        return;
    if (!owner->normalizedToText(tag, getNormalizedValue(), out)) out.assign("");
}

void PluxParamValue::textForNormalized(float normalized, String& out) {
    if (!owner || owner->isOlderFormat()) {
        // Adding 0.5 before the cast rounds to the nearest whole number for values from 0 up:
        // 0.256 gives 26.1 and shows 26.
        out.printf("%d", static_cast<int32>(normalized * 100.f + 0.5f));
        return;
    }
    if (!owner->normalizedToText(tag, normalized, out)) out.assign("");
}

double PluxParamValue::getNormalizedValue() const {
    return max > min ? static_cast<double>(value - min) / static_cast<double>(max - min) : 0.;
}

void PluxParamValue::setNormalizedValue(double normalized) {
    // Neither bounds nor rounds, so callers pass 0..1: for a continuous parameter 0.5 gives
    // 16383.5. Going through setValueFloat also updates the last set value.
    setValueFloat(static_cast<float>(min + normalized * (max - min)));
}

int32 PluxParamValue::getControlKind() const {
    // Tested before the maximum, because a switch has the range 0..1 and would otherwise count as
    // steps.
    if (style == kStyleSwitch) return kControlSwitch;
    if (max == kContinuousMax) return kControlContinuous;
    return kControlSteps;
}

bool PluxParamValue::takeNormalized(double normalized) {
    // The plug-in's answer is bounded to 0..1 (not a number counts as 0) before it is kept: the
    // stored value goes back to the plug-in's processor and must agree with the value shown.
    normalized = std::isnan(normalized) ? 0. : normalized < 0. ? 0. : normalized > 1. ? 1. : normalized;
    // Compares with the stored double, not the shown value, which has been through float
    // arithmetic. An answer of 1.5 is bounded to 1, so with 1 already stored nothing is set or
    // announced.
    const double stored = getStoredNormalized();
    if (normalized == stored && !std::isnan(normalized)) return false;
    setNormalizedValue(normalized);
    // Stored before the announcement, so dependents reacting to it find the shown and stored
    // values in agreement.
    setStoredNormalized(normalized);
    notifyChanged(kChanged);
    return true;
}

bool PluxParamValue::announceIfPending() {
    // The exchange reads and clears the request in one step, before announcing. A request the
    // audio thread makes during the announcement thus survives for the next call, while several
    // made before it merge into one.
    if (!announcePending.exchange(false, std::memory_order_acq_rel)) return false;
    notifyChanged(kChanged);
    return true;
}
