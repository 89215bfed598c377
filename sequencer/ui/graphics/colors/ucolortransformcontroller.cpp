/*
 * Connects three integer values, for hue, saturation and lightness, to the deltas of one colour
 * transform. bindValues fills the values from the transform; edits come back through notify, which
 * writes them into the transform at once. The remembered deltas are the baseline for isModified
 * and revert, and are renewed by bindValues, setDeltas and snapshot. The settings are touched only
 * by reset, saveSettings and loadSettings. Without a transform most operations do nothing.
 */
#include "sequencer/ui/graphics/colors/ucolortransformcontroller.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/graphics/colors/ucolorgrouphandler.h"
#include "sequencer/ui/graphics/colors/ucolortransform.h"
#include "sequencer/ui/values/uintvalue.h"

#include <cstring>

namespace {

// Index 0 is hue, 1 saturation and 2 lightness, here and in the other arrays of three; the order
// must be the same in all of them.
constexpr const char8* kValueNames[3] = {"deltaH", "deltaS", "deltaL"};
constexpr const char8* kAttributeNames[3] = {"dH", "dS", "dL"};
// The change message dependents of the controller receive.
constexpr int32 kChangedMessage = 1;

// Any index other than 0 and 1 means lightness; setDelta follows the same rule.
int32 currentDelta(IColorTransform& transform, int32 index) {
    return index == 0   ? transform.getDeltaHue()
           : index == 1 ? transform.getDeltaSat()
                        : transform.getDeltaLum();
}

void setDelta(IColorTransform& transform, int32 index, int32 value) {
    if (index == 0)
        transform.setDeltaHue(value);
    else if (index == 1)
        transform.setDeltaSat(value);
    else
        transform.setDeltaLum(value);
}

// The transform object of this module behind the interface, for its settings operations.
UColorTransform* transformObject(IColorTransform* transform) {
    // The interface has no settings operations, so the object behind it is needed. The type is
    // checked before the cast; a different implementation of the interface gives null, and callers
    // then skip the settings.
    CmObject* object = transform ? castToCmObject(transform) : nullptr;
    return object && object->isTypeOf("UColorTransform") ? static_cast<UColorTransform*>(object) : nullptr;
}

} // namespace

// The values must exist before setTransform, which fills them through bindValues. The loop
// variable is a reference so that the new pointers land in the member array.
UColorTransformController::UColorTransformController(IColorTransform* bound) {
    for (UIntDefValue*& value : values) {
        value = new UIntDefValue(0, 1, 0);
        value->setController(this, 0, false);
    }
    setTransform(bound);
    // Nothing to edit: the sliders show 0, disabled.
    if (!bound) bindValues();
}

UColorTransformController::~UColorTransformController() {
    for (UIntDefValue* value : values) {
        // Detached before the release, so a value that someone else still holds does not keep a
        // pointer to a destroyed controller.
        value->setController(nullptr, 0, false);
        value->release();
    }
    if (transform) transform->release();
}

void UColorTransformController::setTransform(IColorTransform* replacement) {
    // The new transform is held before the old one is let go: if both are the same object and this
    // is its last reference, the other order would destroy it.
    if (replacement) replacement->addRef();
    if (transform) transform->release();
    transform = replacement;
    if (transform) bindValues();
}

void UColorTransformController::bindValues() {
    if (!transform) {
        for (UIntDefValue* value : values) {
            value->setMin(0);
            value->setMax(1);
            value->setValue(0);
            value->plugSetEnabled(false);
        }
        return;
    }
    // Defaults and ranges are gathered by index, so that one loop can set up all three values.
    const int32 defaults[3] = {transform->getDefaultDeltaHue(), transform->getDefaultDeltaSat(),
                               transform->getDefaultDeltaLum()};
    const int32 ranges[3] = {transform->getRangeHue(), transform->getRangeSat(), transform->getRangeLum()};
    for (int32 i = 0; i < 3; ++i) {
        UIntDefValue* value = values[i];
        int32 low = 0;
        int32 high = 0;
        getDeltaWindow(defaults[i], ranges[i], low, high);
        // Widened first, so that no order of the two ends drags the other one along.
        value->setMin(low);
        value->setMax(high);
        value->setMin(low);
        value->setDefault(defaults[i]);
        // Set after the window and default are in place, so the value arrives in its new range.
        value->setValue(currentDelta(*transform, i));
        value->plugSetEnabled(true);
        // Taken from the transform, so isModified is false right after binding.
        remembered[i] = currentDelta(*transform, i);
    }
}

// Answers to "deltaH", "deltaS" and "deltaL". No reference is added; the controller keeps its own
// until it is destroyed.
UValue* UColorTransformController::findValue(const char8* name) {
    if (!name) return nullptr;
    for (int32 i = 0; i < 3; ++i)
        if (std::strcmp(name, kValueNames[i]) == 0) return values[i];
    return nullptr;
}

// Only the delta whose value sent the message is written. The settings stay as they are until
// saveSettings, so an edit can still be reverted.
void UColorTransformController::notify(CmObject* sender, int32) {
    if (!transform) return;
    for (int32 i = 0; i < 3; ++i)
        if (sender == values[i]) setDelta(*transform, i, values[i]->getValue());
    notifyChangedLater(kChangedMessage);
}

// Reads the values, not the transform, so it also works when none is bound.
bool UColorTransformController::storeAttributes(FAttributes& attributes) {
    for (int32 i = 0; i < 3; ++i) attributes.setInt(kAttributeNames[i], values[i]->getValue());
    return true;
}

bool UColorTransformController::restoreAttributes(FAttributes& attributes) {
    int32 deltas[3];
    // All three keys are needed: the deltas are collected first, and if one is missing nothing is
    // applied. That is not reported as a failure.
    for (int32 i = 0; i < 3; ++i)
        if (!attributes.getInt(kAttributeNames[i], deltas[i])) return true;
    setDeltas(deltas[0], deltas[1], deltas[2]);
    return true;
}

void UColorTransformController::setDeltas(int32 hue, int32 saturation, int32 lightness) {
    if (!transform) return;
    const int32 deltas[3] = {hue, saturation, lightness};
    for (int32 i = 0; i < 3; ++i) {
        // The new deltas also become the baseline, so they do not count as a modification and
        // revert returns to them.
        remembered[i] = deltas[i];
        setDelta(*transform, i, deltas[i]);
    }
    notifyChanged(kChangedMessage);
}

// Puts the default deltas into the transform and then rebinds, which makes them the new baseline;
// revert cannot go back past a reset.
void UColorTransformController::reset() {
    if (!transform) return;
    transform->setDeltaHue(transform->getDefaultDeltaHue());
    transform->setDeltaSat(transform->getDefaultDeltaSat());
    transform->setDeltaLum(transform->getDefaultDeltaLum());
    if (UColorTransform* object = transformObject(transform))
        object->initSettings(UColorGroupHandler::getSettings());
    bindValues();
    notifyChanged(kChangedMessage);
}

void UColorTransformController::saveSettings() {
    // Without a settings group writeSettings returns at once, so the null needs no check here.
    if (UColorTransform* object = transformObject(transform))
        object->writeSettings(UColorGroupHandler::getSettings());
}

void UColorTransformController::loadSettings() {
    // If any of the three keys is missing, readSettings leaves the current deltas unchanged.
    if (UColorTransform* object = transformObject(transform))
        object->readSettings(UColorGroupHandler::getSettings());
}

void UColorTransformController::revert() {
    for (int32 i = 0; i < 3; ++i) {
        values[i]->setValue(remembered[i]);
        // Written directly as well, so the transform returns to the baseline without depending on
        // a message from the value.
        if (transform) setDelta(*transform, i, remembered[i]);
    }
}

void UColorTransformController::snapshot() {
    notifyChangedLater(kChangedMessage);
    // Makes the current deltas the baseline: isModified is false afterwards and revert returns to
    // them.
    if (transform)
        for (int32 i = 0; i < 3; ++i) remembered[i] = currentDelta(*transform, i);
    pending = false;
}

// Compares the transform with the baseline, not with a record of edits: hue moved from 0 to 20
// counts as modified, moved back to 0 it does not.
bool UColorTransformController::isModified() const {
    if (!transform) return false;
    for (int32 i = 0; i < 3; ++i)
        if (currentDelta(*transform, i) != remembered[i]) return true;
    return false;
}

// Goes back to the baseline only when the deltas differ from it and pending is not set; while
// pending is set the edits stay.
void UColorTransformController::revertIfUnchanged() {
    if (isModified() && !pending) revert();
}
