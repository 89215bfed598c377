/*
 * Keeps one counted reference to an effect operator and reaches the parameters through
 * getParameterInfo. A value is found directly by name, or in two steps, from position to tag and
 * from tag to value. Releasing and copying both walk the table by the second way.
 */
#include "sequencer/mixer/processors/pluxctrlprocessor.h"

#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER_ABSTRACT(PluxCtrlProcessor, PDevice, 0)

PluxCtrlProcessor::PluxCtrlProcessor(const char8* name, const char16* title) : PDevice(name, title) {}

PluxCtrlProcessor::PluxCtrlProcessor(const PluxCtrlProcessor& other) : PDevice(other) {}

UFloatValue* PluxCtrlProcessor::newFloatValue(float min, float max, float start) {
    auto* value = new UFloatDefValue(min, max, start);
    value->setValueFloat(start);
    return value;
}

PluxCtrlProcessor::~PluxCtrlProcessor() {
    setEffectOperator(nullptr);
}

void PluxCtrlProcessor::setEffectOperator(PluxOperator* op) {
    if (op == effectOperator) return;
    // The new operator gains its reference before the old one loses its own, so an operator that
    // only the old one keeps alive survives the exchange.
    if (op) op->addRef();
    if (effectOperator) effectOperator->release();
    effectOperator = op;
}

UValue* PluxCtrlProcessor::findParameter(const char8* name) {
    if (!name) return nullptr;
    return reinterpret_cast<UValue*>(getParameterInfo(kParamValueByName, 0, name));
}

int32 PluxCtrlProcessor::findParameterId(const char8* name) {
    UValue* value = findParameter(name);
    return value ? value->getTag() : -1;
}

void PluxCtrlProcessor::releaseParameters() {
    const int32 count = countParameters();
    for (int32 i = 0; i < count; ++i) {
        // The loop index is a position in the table, not a tag, so the tag has to be fetched
        // first.
        const auto tag = static_cast<int32>(getParameterInfo(kParamTagAt, i, nullptr));
        auto* value = reinterpret_cast<UValue*>(getParameterInfo(kParamValue, tag, nullptr));
        if (!value) continue;
        // Detached before the release, because a value that others still hold lives on.
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

void PluxCtrlProcessor::copyParameters(PluxCtrlProcessor& other) {
    const int32 count = countParameters();
    for (int32 i = 0; i < count; ++i) {
        const auto tag = static_cast<int32>(getParameterInfo(kParamTagAt, i, nullptr));
        UValue* mine = getParameterValue(tag);
        UValue* theirs = other.getParameterValue(tag);
        if (mine && theirs) mine->assign(theirs);
    }
}
