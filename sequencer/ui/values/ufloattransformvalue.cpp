/*
 * Maps normalised positions through an attached transform and falls back to the linear base
 * without one. Both constructors attach through setTransform, so each value holds its own
 * reference, which the destructor gives back.
 */
#include "sequencer/ui/values/ufloattransformvalue.h"

UFloatTransformValue::UFloatTransformValue(IValueTransform* newTransform) : UFloatDefValue(0.f, 1.f, 0.f) {
    setTransform(newTransform);
}

UFloatTransformValue::UFloatTransformValue(const UFloatTransformValue& other) : UFloatDefValue(other) {
    setTransform(other.transform);
}

UFloatTransformValue::~UFloatTransformValue() {
    if (transform) transform->release();
    transform = nullptr;
}

tresult UFloatTransformValue::queryInterface(const TUID& id, void** obj) {
    if (id == IValueTransformHolder::iid) {
        addRef();
        *obj = static_cast<IValueTransformHolder*>(&transformHolderPart);
        return kResultOk;
    }
    return UFloatDefValue::queryInterface(id, obj);
}

void UFloatTransformValue::setTransform(IValueTransform* newTransform) {
    // The new reference comes before the release: attaching the same transform again could
    // otherwise destroy it.
    if (newTransform) newTransform->addRef();
    IValueTransform* previous = transform;
    transform = newTransform;
    if (previous) previous->release();
    // Detaching leaves the last range in place.
    if (!transform) return;
    // From 0..1 to 10..20 this call gives 10..10, since a minimum above the maximum raises it, and
    // the next gives 10..20.
    plugSetMinFloat(transform->toPlain(0.f));
    plugSetMaxFloat(transform->toPlain(1.f));
}

void UFloatTransformValue::setNormalized(float normalized) {
    if (transform)
        setValueFloat(transform->toPlain(normalized));
    else
        UFloatDefValue::setNormalized(normalized);
}

float UFloatTransformValue::plugGetNormalized() {
    return transform ? transform->toNormalized(value) : UFloatDefValue::plugGetNormalized();
}
