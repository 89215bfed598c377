// The by-class-id registrations of the value family. Each creator makes the value and answers
// its plug interface, carrying the value's one reference.
#include "sequencer/ui/values/uvalueclassids.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/ufloattransformvalue.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"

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

FUnknown* createStringValue() {
    return plugOf(new UStringValue(nullptr));
}

FUnknown* createStringListValue() {
    return plugOf(new UStringListValue(nullptr));
}

FUnknown* createAliasValue() {
    return plugOf(new UAliasValue(nullptr));
}

FUnknown* createValueProxy() {
    return plugOf(new UValueProxy(nullptr));
}

MetaClass stepwiseIntDefValueById(nullptr, &createStepwiseIntDefValue, &UValueClassIds::kStepwiseIntDefValue,
                                  nullptr);
MetaClass valueById(nullptr, &createValue, &UValueClassIds::kValue, nullptr);
MetaClass floatDefValueById(nullptr, &createFloatDefValue, &UValueClassIds::kFloatDefValue, nullptr);
MetaClass stringValueById(nullptr, &createStringValue, &UValueClassIds::kStringValue, nullptr);
MetaClass stringListValueById(nullptr, &createStringListValue, &UValueClassIds::kStringListValue, nullptr);
MetaClass floatTransformValueById(nullptr, &createFloatTransformValue, &UValueClassIds::kFloatTransformValue,
                                  nullptr);

MetaClass aliasValueById(nullptr, &createAliasValue, &UValueClassIds::kAliasValue, nullptr);
MetaClass valueProxyById(nullptr, &createValueProxy, &UValueClassIds::kValueProxy, nullptr);

} // namespace
