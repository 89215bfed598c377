// The preset choice value of device nodes and its maker hook.
#include "sequencer/mixer/devices/ppresetchoicevalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/devices/pdevicenode.h"

CMOBJECT_REGISTER(PPresetChoiceValue, UValue, 0)

namespace {

// Installed by the area that owns the banks; main thread only.
PPresetChoiceValue::Maker installedPresetChoiceMaker = nullptr;

} // namespace

PPresetChoiceValue::PPresetChoiceValue(PDeviceNode* node, PPresetBank* bank, int32 index)
    : node(node), bank(bank), index(index) {
    if (bank) bank->addRef();
}

PPresetChoiceValue::PPresetChoiceValue() = default;

PPresetChoiceValue::PPresetChoiceValue(const PPresetChoiceValue& other)
    : UValue(other), node(other.node), bank(other.bank), index(other.index) {
    if (bank) bank->addRef();
}

PPresetChoiceValue::~PPresetChoiceValue() {
    if (bank) bank->release();
}

int32 PPresetChoiceValue::getMax() const {
    const int32 count = bank ? bank->countPresets() : 0;
    return count > 0 ? count - 1 : 0;
}

void PPresetChoiceValue::setValue(int32 value) {
    const int32 limited = limitValue(value);
    if (limited == index) return;
    index = limited;
    notifyChanged(kChanged);
}

void PPresetChoiceValue::toString(String& out) {
    out.printf("%d", index);
}

PPreset* PPresetChoiceValue::getSelectedPreset() const {
    return bank ? bank->getPreset(index) : nullptr;
}

PPresetChoiceValue* PPresetChoiceValue::cast(CmObject* object) {
    return object && object->isTypeOf("PPresetChoiceValue", true) ? static_cast<PPresetChoiceValue*>(object)
                                                                  : nullptr;
}

PPresetChoiceValue* PPresetChoiceValue::make(PDeviceNode* node, PPresetBank* bank, int32 index) {
    PPresetChoiceValue* value =
        installedPresetChoiceMaker ? installedPresetChoiceMaker(node, bank, index) : nullptr;
    if (!value) value = new PPresetChoiceValue(node, bank, index);
    value->setController(node, 0, false);
    return value;
}

void PPresetChoiceValue::setMaker(Maker maker) {
    installedPresetChoiceMaker = maker;
}
