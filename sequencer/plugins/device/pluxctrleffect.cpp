/*
 * Converts parameter values to text and back by passing each request to a shared,
 * reference-counted edit controller holder. setEditController is where the holder and the program
 * list interface queried from it change together, so construction by copy and destruction both go
 * through it.
 */
#include "sequencer/plugins/device/pluxctrleffect.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(PluxCtrlEffect, PDevice, 0)

PluxCtrlEffect::PluxCtrlEffect() = default;

PluxCtrlEffect::PluxCtrlEffect(const char8* name, const char16* title) : PDevice(name, title) {}

PluxCtrlEffect::PluxCtrlEffect(const PluxCtrlEffect& other)
    : PDevice(other), automationEnabled(other.automationEnabled), classId(other.classId),
      kindCode(other.kindCode), processingActive(other.processingActive), pluginFlags(other.pluginFlags) {
    // Both pointers are still null here, so the call takes this copy's own references.
    setEditController(other.editController);
}

PluxCtrlEffect::~PluxCtrlEffect() {
    // Dependents are told while the holder is still set.
    FObject::notifyChanged(UValue::kDestroyed);
    setEditController(nullptr);
}

void PluxCtrlEffect::setEditController(PluxEditController* holder) {
    if (holder == editController) return;
    // The new holder is referenced before the old one is released, and the interface goes before
    // the controller it came from.
    if (holder) holder->addRef();
    if (programListData) programListData->release();
    programListData = nullptr;
    if (editController) editController->release();
    editController = holder;
    if (editController && editController->getController()) {
        void* object = nullptr;
        // A successful query adds a reference, which the release above balances on the next
        // change.
        if (editController->getController()->queryInterface(IPluxProgramListData::iid, &object) == kResultOk)
            programListData = static_cast<IPluxProgramListData*>(object);
    }
}

bool PluxCtrlEffect::normalizedToText(int32 tag, double normalized, String& out) {
    if (!editController) return false;
    // Tag 4203 asks for parameter 2; the value narrows to float.
    return editController->getTextOfValue(parameterOfTag(tag), static_cast<float>(normalized), out);
}

bool PluxCtrlEffect::textToNormalized(int32 tag, const String& text, double& out) {
    if (!editController) return false;
    float value = 0.f;
    // On failure out keeps its old value.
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
    // No reference is added for the caller; a holder change releases the device's own.
    return programListData;
}
