#include "sequencer/plugins/device/pluxctrleffect.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(PluxCtrlEffect, PDevice, 0)

namespace {

// A switch value of the device that reports its edits to it under the tag.
UValue* makeSwitch(PluxCtrlEffect* device, int32 tag, int32 state) {
    auto* value = new UValue;
    value->setController(device, tag, false);
    value->setValue(state);
    return value;
}

} // namespace

PluxCtrlEffect::PluxCtrlEffect()
    : onValue(makeSwitch(this, kOnTag, 0)), editValue(makeSwitch(this, kEditTag, 0)),
      genericEditorValue(makeSwitch(this, kGenericEditorTag, 0)) {}

PluxCtrlEffect::PluxCtrlEffect(const char8* name, const char16* title)
    : PDevice(name, title), onValue(makeSwitch(this, kOnTag, 0)), editValue(makeSwitch(this, kEditTag, 0)),
      genericEditorValue(makeSwitch(this, kGenericEditorTag, 0)) {}

PluxCtrlEffect::PluxCtrlEffect(const PluxCtrlEffect& other)
    : PDevice(other), automationEnabled(other.automationEnabled), classId(other.classId),
      kindCode(other.kindCode), processingActive(other.processingActive), onState(other.onState),
      genericEditorAllowed(other.genericEditorAllowed),
      onValue(makeSwitch(this, kOnTag, other.onValue->getValue())), editValue(makeSwitch(this, kEditTag, 0)),
      genericEditorValue(makeSwitch(this, kGenericEditorTag, other.genericEditorValue->getValue())),
      pluginFlags(other.pluginFlags) {
    setEditController(other.editController);
}

PluxCtrlEffect::~PluxCtrlEffect() {
    FObject::notifyChanged(UValue::kDestroyed);
    setEditController(nullptr);
    for (UValue* value : {onValue, editValue, genericEditorValue}) {
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

void PluxCtrlEffect::setEditController(PluxEditController* holder) {
    if (holder == editController) return;
    if (holder) holder->addRef();
    if (programListData) programListData->release();
    programListData = nullptr;
    if (editController) editController->release();
    editController = holder;
    if (editController && editController->getController()) {
        void* object = nullptr;
        if (editController->getController()->queryInterface(IPluxProgramListData::iid, &object) == kResultOk)
            programListData = static_cast<IPluxProgramListData*>(object);
    }
}

bool PluxCtrlEffect::normalizedToText(int32 tag, double normalized, String& out) {
    if (!editController) return false;
    return editController->getTextOfValue(parameterOfTag(tag), static_cast<float>(normalized), out);
}

bool PluxCtrlEffect::textToNormalized(int32 tag, const String& text, double& out) {
    if (!editController) return false;
    float value = 0.f;
    if (!editController->getValueOfText(parameterOfTag(tag), text, value)) return false;
    out = value;
    return true;
}

bool PluxCtrlEffect::olderFormatText(int32, double, String&) {
    return false;
}

bool PluxCtrlEffect::olderFormatToNormalized(int32, const String&, double&) {
    return false;
}

IPluxUnitInfo* PluxCtrlEffect::getPluginUnitInfo() {
    return editController ? editController->getUnitInfo() : nullptr;
}

IPluxProgramListData* PluxCtrlEffect::getPluginProgramListData() {
    return programListData;
}

//------------------------------------------------------------------------------------------------
// The switches

int64 PluxCtrlEffect::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static FTranslatedString onTitle = {u"On", nullptr};
    static FTranslatedString editTitle = {u"Edit", nullptr};
    static FTranslatedString genericTitle = {u"Generic Editor", nullptr};
    static const PParameterEntry entries[] = {
        {kOnTag, &parameterMember<PluxCtrlEffect, &PluxCtrlEffect::onValue>, kOnName, &onTitle, nullptr,
         false, true},
        {kEditTag, &parameterMember<PluxCtrlEffect, &PluxCtrlEffect::editValue>, kEditName, &editTitle,
         nullptr, false, false},
        {kGenericEditorTag, &parameterMember<PluxCtrlEffect, &PluxCtrlEffect::genericEditorValue>,
         kGenericEditorName, &genericTitle, nullptr, false, false},
    };
    static const PParameterTable table{entries, int32(sizeof(entries) / sizeof(entries[0]))};
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}

void PluxCtrlEffect::setOn(bool on) {
    if (on == onState) return;
    onValue->setValue(on ? 1 : 0);
    notifyChanged(kChangeOnBefore);
    onState = on;
    setProcessingActive(on);
    onStateChanged(on);
    notifyChanged(kChangeOnAfter);
}

void PluxCtrlEffect::moveEditValue(bool on) {
    editValue->setValue(on ? 1 : 0);
}

bool PluxCtrlEffect::closeEditor() {
    moveEditValue(false);
    return showEditorWindow(false);
}

bool PluxCtrlEffect::showEditorWindow(bool) {
    return false;
}

bool PluxCtrlEffect::isEditorWindowOpen() {
    return false;
}

bool PluxCtrlEffect::switchEdited(CmObject* sender, int32 message) {
    if (message != UValue::kChanged && message != UValue::kDestroyed) return false;
    if (sender == onValue) {
        setOn(onValue->getValue() > 0);
        return true;
    }
    if (sender == editValue) {
        if (editValue->getValue() > 0)
            moveEditValue(showEditorWindow(true));
        else
            closeEditor();
        return true;
    }
    if (sender == genericEditorValue) {
        // The window opens again at its place with the other editor in it.
        if (genericEditorAllowed && editValue->getValue() > 0) {
            showEditorWindow(false);
            moveEditValue(showEditorWindow(true));
        }
        return true;
    }
    return false;
}
