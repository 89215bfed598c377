// The by-class-id registrations of the value family. Each creator makes the value and answers
// its plug interface, carrying the value's one reference.
#include "sequencer/ui/values/uvalueclassids.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/ufloattransformvalue.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"

namespace {

FUnknown* plugOf(UValue* value) {
    return value ? value->getPlug() : nullptr;
}

FUnknown* createValue() {
    return plugOf(new UValue);
}

FUnknown* createStepwiseIntDefValue() {
    auto* value = new UIntDefValue(0, 1, 0);
    value->setStepwise(true);
    return plugOf(value);
}

FUnknown* createFloatDefValue() {
    return plugOf(new UFloatDefValue(0.f, 1.f, 0.f));
}

FUnknown* createFloatTransformValue() {
    return plugOf(new UFloatTransformValue(nullptr));
}

MetaClass stepwiseIntDefValueById(nullptr, &createStepwiseIntDefValue, &UValueClassIds::kStepwiseIntDefValue,
                                  nullptr);
MetaClass valueById(nullptr, &createValue, &UValueClassIds::kValue, nullptr);
MetaClass floatDefValueById(nullptr, &createFloatDefValue, &UValueClassIds::kFloatDefValue, nullptr);
MetaClass floatTransformValueById(nullptr, &createFloatTransformValue, &UValueClassIds::kFloatTransformValue,
                                  nullptr);

} // namespace
