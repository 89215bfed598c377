#include "sequencer/mixer/slots/apluginslot.h"

#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/values/uintvalue.h"

CMOBJECT_REGISTER(APluginSlot, ASlot, 0)

namespace {

// The class numbers of "effectType" (0 none, 1 + the class's catalogue number).
constexpr int32 kMaxEffectType = 0x7FFFFFFF;

} // namespace

APluginSlot::APluginSlot(int32 index)
    : on(new UValue), edit(new UValue), bypass(new UValue), inputSignal(new UValue), tempDisabled(new UValue),
      effectType(new UIntValue(0, kMaxEffectType)) {
    setKind(kKindInsert);
    setIndex(index);
    setOperator(new PluxOpPatcher);
    effectType->setFlag(UValue::kFlag4000, true);
    setNodeFlag(kNodeNoAutomation, true);
    setNodeFlag(kNodeAutomationRoot, true);
    // Edits of the slot's values reach notify through their controller.
    attachAllParameters();
}

APluginSlot::APluginSlot(const APluginSlot& other)
    : ASlot(other), on(new UValue), edit(new UValue), bypass(new UValue), inputSignal(new UValue),
      tempDisabled(new UValue), effectType(new UIntValue(0, kMaxEffectType)) {
    on->setValue(other.on->getValue());
    bypass->setValue(other.bypass->getValue());
    tempDisabled->setValue(other.tempDisabled->getValue());
    effectType->setFlag(UValue::kFlag4000, true);
    // Edits of the slot's values reach notify through their controller.
    attachAllParameters();
}

void APluginSlot::notify(CmObject* sender, int32 message) {
    if (sender == bypass && message == UValue::kChanged) {
        setSlotFlag(kFlagBypassed, bypass->getValue() > 0);
        if (ASlotFolder* rack = getFolder()) rack->updateBypassFromSlots();
        return;
    }
    ASlot::notify(sender, message);
}

APluginSlot::~APluginSlot() {
    setEffectOperator(nullptr);
    for (UValue* value : {on, edit, bypass, inputSignal, tempDisabled, static_cast<UValue*>(effectType)}) {
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

int64 APluginSlot::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static const PParameterEntry entries[] = {
        {kTagOn, &parameterMember<APluginSlot, &APluginSlot::on>, kOnName, nullptr, nullptr, false, true},
        {kTagEdit, &parameterMember<APluginSlot, &APluginSlot::edit>, "edit", nullptr, nullptr, false, false},
        {kTagBypass, &parameterMember<APluginSlot, &APluginSlot::bypass>, PDeviceParameterName::kBypass,
         nullptr, nullptr, false, true},
        {kTagEffectType, &parameterMember<APluginSlot, &APluginSlot::effectType>, "effectType", nullptr,
         nullptr, false, false},
        {kTagInputSignal, &parameterMember<APluginSlot, &APluginSlot::inputSignal>, "inputSignal", nullptr,
         nullptr, false, false},
        {kTagTempDisabled, &parameterMember<APluginSlot, &APluginSlot::tempDisabled>, "tempDisabled", nullptr,
         nullptr, false, false},
    };
    static const PParameterTable table{entries, int32(sizeof(entries) / sizeof(entries[0]))};
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}

bool APluginSlot::isOn() const {
    return on->getValue() != 0;
}

bool APluginSlot::isActive() {
    return isOn() && !hasSlotFlag(kFlagRemovingDevice);
}

void APluginSlot::reset() {
    setSlotFlag(kFlag40 | kFlagOnBeforeFreeze, false);
    effectType->setValue(0);
    if (getSlotDevice()) {
        on->setValue(0);
        setSlotFlag(kFlagRemovingDevice, true);
        notifyChanged(kBeforeDeviceRemoved);
        setDevice(nullptr, true);
        setSlotFlag(kFlagRemovingDevice | kFlag20, false);
        notifyChanged(kAfterDeviceRemoved);
    }
    updateEnablement();
}

PDevice* APluginSlot::loadPlugin(const FUID& /*classId*/, bool /*activate*/, bool /*openEditor*/,
                                 bool /*force*/) {
    // Plug-in hosting is not there yet: the slot stays as it is.
    return nullptr;
}

bool APluginSlot::restorePluginState(CmArchive& /*archive*/) {
    return false;
}

PDevice* APluginSlot::takeDevice() {
    PDevice* taken = getSlotDevice();
    if (taken) {
        setSlotFlag(kFlagRemovingDevice, true);
        notifyChanged(kBeforeDeviceRemoved);
        setDevice(nullptr, false);
        setSlotFlag(kFlagRemovingDevice, false);
        notifyChanged(kAfterDeviceRemoved);
    }
    effectType->setValue(0);
    return taken;
}

PluxOperator* APluginSlot::getEffectOperator() const {
    if (PluxOperator* op = getProcessor()) return op;
    return effectOperator;
}

void APluginSlot::setEffectOperator(PluxOperator* op) {
    if (op == effectOperator) return;
    if (op) op->addRef();
    if (effectOperator) effectOperator->release();
    effectOperator = op;
}

void APluginSlot::setSuspended(bool value) {
    if (value == suspended) return;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (!root) {
        suspended = value;
        return;
    }
    root->suspend();
    resumeEngineLater resume;
    suspended = value;
}

void APluginSlot::setBypass(bool bypassed) {
    if (bypassed == isBypassed()) return;
    bypass->setValueWith(bypassed ? 1 : 0, true);
}

bool APluginSlot::isBypassed() {
    return bypass->getValue() != 0;
}

void APluginSlot::setChannelName(const String& name) {
    PDevice* device = getSlotDevice();
    if (!device) return;
    String narrow(name);
    narrow.toMultiByte();
    String title;
    title.printf("%s: Ins. %d", narrow.text8(), getIndex() + 1);
    title.toWideString();
    device->setTitle(title.text16());
}

void APluginSlot::setFrozen(bool frozen, bool releaseResources, bool keepOnState) {
    if (frozen) {
        if (isFrozen()) return;
        if (!keepOnState) setSlotFlag(kFlagOnBeforeFreeze, on->getValue() >= 1);
        on->setValueWith(0, true);
        setSlotFlag(kFlag40, true);
        updateEnablement();
        edit->setValueWith(0, true);
        if (releaseResources) releaseFrozenResources();
        return;
    }
    if (!isFrozen()) return;
    setSlotFlag(kFlag40, false);
    if (hasSlotFlag(kFlag100)) restoreFrozenResources();
    setSlotFlag(kFlag100, false);
    updateEnablement();
    if (hasSlotFlag(kFlagOnBeforeFreeze)) on->setValueWith(1, true);
}

void APluginSlot::setTemporarilyDisabled(bool disabled) {
    setSlotFlag(kFlag80, disabled);
    on->setValueWith(disabled ? 0 : 1, true);
    updateEnablement();
}

bool APluginSlot::isPreFader(ASlotFolder* rack) {
    return rack && rack->isPreFader(this);
}

void APluginSlot::updateEnablement() {
    const bool usable = !hasSlotFlag(kFlag20 | kFlag40 | kFlag80 | kFlag100);
    on->plugSetEnabled(usable);
    edit->plugSetEnabled(usable);
    bypass->plugSetEnabled(usable && !hasSlotFlag(kFlag20));
    effectType->plugSetEnabled(usable);
    tempDisabled->setValue(usable ? 0 : 1);
}
