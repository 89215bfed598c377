// The plug-in's callbacks into its controller device besides the edit protocol: restart
// requests, the dirty mark, unit and program-list changes, editor requests; the refresh of
// parameter titles and values they ask for, and the flush of values touched while automation
// was written. Everything here runs on the main thread (the component handler posts callbacks
// from other threads).
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/ideviceinterfaces.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/idesktopwindows.h"

#include <cstring>
#include <set>

namespace {

// The editor request the catalogue may hold back while a project is read. The device keeps it
// while it waits and forgets it when it goes (the request holds no reference on the device).
class OpenEditorRequest : public PluxDeferredRequest {
public:
    explicit OpenEditorRequest(PluxCtrlInternalEffect* device) : device(device) {}
    // The pointer is copied to a local because editorRequestPerformed drops the device's reference
    // to this request, so no member is read after that call. With the device forgotten, performing
    // does nothing.
    void perform() override {
        if (PluxCtrlInternalEffect* target = device) target->editorRequestPerformed(this);
    }
    // Called before the device lets go of a request that the catalogue may still hold; a later
    // perform() then finds null instead of a dead pointer.
    void forgetDevice() { device = nullptr; }

private:
    PluxCtrlInternalEffect* device;
};

// The unit must not be null; both callers test the root first. The message is made with one
// reference, which is given back once the unit has handled it.
void sendToUnit(PluxUnitNode* unit, const char8* id) {
    auto* message = new FMessage(id);
    unit->handleMessage(message);
    message->release();
}

} // namespace

// One call may carry several flags: each block tests its own bit, so kLatencyChanged |
// kIoTitlesChanged runs both blocks in the order written here. A reload is the exception, as it
// returns at once and drops the flags sent with it. The answer is kNotImplemented when none of the
// tested bits is set.
tresult PluxCtrlInternalEffect::restartComponent(int32 flags) {
    if (flags & kReloadComponent) {
        // The next idle step unloads and reloads the plug-in; nothing else happens now.
        setStateFlag(kStateReloadRequested, true);
        return kResultOk;
    }
    bool handled = false;
    if (flags & (kParamValuesChanged | kParamTitlesChanged)) {
        refreshParameters((flags & kParamTitlesChanged) != 0, (flags & kParamValuesChanged) != 0);
        setModified();
        handled = true;
    }
    if (flags & kIoChanged) {
        // Without an operator or a processor there is nothing to rearrange, yet the project is
        // still marked modified and the flag counts as handled.
        if (engineOperator && processor) {
            notifyChanged(kChangeArrangementsBegin);
            if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
            // Lives to the closing brace of this block, so it is destroyed only after the
            // arrangements are applied and the operator is active again. Keep it declared right
            // after the suspend.
            resumeEngineLater later;
            const bool wasActive = engineOperator->isActive();
            // The operator is inactive while its bus arrangements change, and it is activated
            // again only if it was active before.
            if (wasActive) engineOperator->setActive(false);
            applyProcessorArrangements(!isInstrument());
            notifyChanged(kChangeArrangements);
            if (wasActive) engineOperator->setActive(true);
        }
        setModified();
        handled = true;
    }
    if (flags & kLatencyChanged) {
        // Processing is switched off and on only if it is running, so a stopped plug-in isn't
        // started by a latency report. The operator forgets its latency after the restart, not
        // before.
        if (processor && isProcessingActive()) {
            if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
            resumeEngineLater later;
            processor->setProcessing(false);
            processor->setProcessing(true);
            if (engineOperator) engineOperator->forgetLatency();
        }
        handled = true;
    }
    if (flags & kMidiCCAssignmentChanged) {
        // Each port is bound again to the current controller with the bus index it already has.
        // The type test comes first because the cast is unchecked.
        for (int32 i = 0; i < countInputs(PluxMidiInput::kPortType); ++i) {
            PPort* port = getInput(i, PluxMidiInput::kPortType);
            if (port && port->isTypeOf("PluxMidiInput", true)) {
                auto* input = static_cast<PluxMidiInput*>(port);
                input->bindController(getEditController(), input->getBusIndex());
            }
        }
        handled = true;
    }
    if (flags & kNoteExpressionChanged) {
        // Each MIDI input reads its note expressions again, and the desktop hears of the port.
        IDesktopWindows* windows = IDesktopWindows::instance();
        // Null without a window side or desktop; the ports still reload their note expressions
        // then, and just the message is left out.
        CmObject* desktop = windows ? windows->getDesktop() : nullptr;
        for (int32 i = 0; i < countInputs(PluxMidiInput::kPortType); ++i) {
            PPort* port = getInput(i, PluxMidiInput::kPortType);
            if (!port || !port->isTypeOf("PluxMidiInput", true)) continue;
            static_cast<PluxMidiInput*>(port)->reloadNoteExpressions();
            if (!desktop) continue;
            auto* message = new FMessage(PluxMidiInput::kNoteExpressionChangedMessage);
            message->setObject(PluxMidiInput::kPortAttribute, port, 0);
            desktop->handleMessage(message);
            message->release();
        }
        handled = true;
    }
    if (flags & kIoTitlesChanged) {
        reapplySlotTitle();
        notifyChanged(kChangeSlotTitle);
        handled = true;
    }
    return handled ? kResultOk : kNotImplemented;
}

void PluxCtrlInternalEffect::retitleMidiPorts() {
    if (!processor) return;
    for (const bool output : {false, true}) {
        const int32 direction = output ? Plux::kOutput : Plux::kInput;
        const int32 count =
            output ? countOutputs(PluxMidiOutput::kPortType) : countInputs(PluxMidiInput::kPortType);
        for (int32 i = 0; i < count; ++i) {
            PPort* port =
                output ? getOutput(i, PluxMidiOutput::kPortType) : getInput(i, PluxMidiInput::kPortType);
            // Starts as the port's position, then getIndex may replace it with the port's own bus
            // index. A port that gives no index keeps its title.
            int32 bus = i;
            if (!port || !port->getIndex(bus)) continue;
            Plux::BusInfo info{};
            String busName;
            // When the processor doesn't know the bus, the name stays empty and the title is made
            // from bus index and port count.
            if (processor->getBusInfo(Plux::kEvent, direction, bus, info)) busName = pluginText(info.name);
            const String title = midiPortTitle(bus, count, busName);
            if (port->isTypeOf("PluxMidiInput", true))
                static_cast<PluxMidiInput*>(port)->setTitle(title);
            else if (port->isTypeOf("PluxMidiOutput", true))
                static_cast<PluxMidiOutput*>(port)->setTitle(title);
        }
    }
}

tresult PluxCtrlInternalEffect::setDirty(bool state) {
    if (state)
        setModified();
    else
        clearModified();
    return kResultOk;
}

tresult PluxCtrlInternalEffect::requestOpenEditor(const char8* name) {
    // The comparison is exact, case included; a null or different name is answered with
    // kNotImplemented.
    if (!name || std::strcmp(name, kEditorViewName) != 0) return kNotImplemented;
    PluxPlugInfoManager* plugInfos = catalogue();
    if (!plugInfos) {
        openEditorRequest();
        return kResultOk;
    }
    // One request is kept and reused, so asking again while it waits hands over the same object.
    if (!editorRequest) editorRequest = new OpenEditorRequest(this);
    // The catalogue performs it at once or when the project has been read.
    PluxDeferredRequest* request = editorRequest;
    // performOrDefer may perform the request before it returns, which releases the device's
    // reference. Leaving aside what the catalogue holds, the count goes from 1 to 2 here, back to
    // 1 in editorRequestPerformed and to 0 at the release below; without this reference the object
    // would die inside its own perform().
    request->addRef();
    plugInfos->performOrDefer(request);
    request->release();
    return kResultOk;
}

void PluxCtrlInternalEffect::editorRequestPerformed(PluxDeferredRequest* request) {
    if (request != editorRequest) return;
    // Cleared before the editor opens, so a request the plug-in makes meanwhile gets a new object.
    // The device's reference is released last.
    editorRequest = nullptr;
    openEditorRequest();
    request->release();
}

void PluxCtrlInternalEffect::dropEditorRequest() {
    if (!editorRequest) return;
    static_cast<OpenEditorRequest*>(editorRequest)->forgetDevice();
    editorRequest->release();
    editorRequest = nullptr;
}

tresult PluxCtrlInternalEffect::openEditorRequest() {
    UValue* edit = getEditValue();
    if (edit->getValue() > 0) return edit->getValue();
    edit->plugSetValueEdited(1);
    return edit->getValue() > 0 ? kResultOk : kResultFalse;
}

tresult PluxCtrlInternalEffect::notifyUnitSelection(Plux::UnitID unitId) {
    if (UValue* selected = valueContainer.findValueByTag(kSelectedUnitTag)) selected->setValue(unitId);
    return kResultOk;
}

// The second argument is ignored: whichever program changed, the whole list is read again. The
// root unit is told to update its values even when the list is unknown.
tresult PluxCtrlInternalEffect::notifyProgramListChange(Plux::ProgramListID listId, int32) {
    if (listId == kOlderProgramListId) {
        refreshParameters(false, true);
        return kResultOk;
    }
    PluxUnitNode* root = getRootUnit();
    if (!root) return kResultOk;
    PluxUnitProgramList* list = root->findProgramList(listId);
    PluxEditController* controller = getEditController();
    if (list && controller) {
        PluxUnitInfos infos;
        infos.readUnitInfos(controller->getUnitInfo(), true);
        if (const Plux::ProgramListInfo* info = infos.findProgramListInfo(listId))
            list->updateFromInfo(*info);
    }
    sendToUnit(root, kUpdateParamValuesMessage);
    return kResultOk;
}

void PluxCtrlInternalEffect::refreshParameters(bool titlesChanged, bool valuesChanged) {
    PluxEditController* controller = getEditController();
    PluxUnitNode* root = getRootUnit();
    const int32 count = getParameterCount();
    if (!controller || !root || count <= 0) return;
    PluxUnitInfos infos;
    infos.readUnitInfos(controller->getUnitInfo(), false);
    if (valuesChanged) beginGroupEdit(-1.);
    // Units already retitled, so that each is done once. If parameters 0, 1 and 2 share a unit, it
    // is added at i = 0 and skipped at 1 and 2.
    std::vector<PluxUnitNode*> handled;
    for (int32 i = 0; i < count; ++i) {
        Plux::ParameterInfo info{};
        if (!controller->getParameterInfo(i, info)) continue;
        PluxParamValue* value = findParameterNode(tagOfParameter(static_cast<int32>(info.id)));
        if (!value) continue;
        if (titlesChanged) {
            value->updateFromInfo(info);
            PluxUnitNode* unit = findUnitNodeOfValue(this, value);
            if (unit && std::find(handled.begin(), handled.end(), unit) == handled.end()) {
                handled.push_back(unit);
                if (const Plux::UnitInfo* unitInfo = infos.findUnitInfo(unit->getUnitId())) {
                    String title(pluginText(unitInfo->name));
                    unit->setTitle(title.text16());
                }
            }
        }
        if (valuesChanged) {
            const double normalized = controller->getNormalizedValue(info.id);
            // Only values that differ go through the edit protocol: if 1 of 300 parameters
            // changed, one begin, perform and end sequence runs, not 300.
            if (normalized != value->getNormalizedValue()) {
                beginEdit(info.id);
                performEdit(info.id, normalized);
                endEdit(info.id);
            }
        }
    }
    // Must pair with beginGroupEdit under the same condition, so the loop above may skip
    // parameters but must not return.
    if (valuesChanged) endGroupEdit();
    // The "title" and "unit" values made so far follow (none is made here).
    if (titlesChanged) refreshNamedTexts();
    // Sent after the loop, when all titles are in place. The list is empty if just values changed.
    for (PluxUnitNode* unit : handled) unit->notifyChanged(kChangeUnitTitles);
    sendToUnit(root, kUpdateParamValuesMessage);
}

bool PluxCtrlInternalEffect::flushTouchedValues(double startPosition) {
    IDeviceAutomation* automation = getAutomation();
    for (PluxParamValue* value : getTouchedValues()) {
        // The editing state ends even without automation to record into. The list is emptied only
        // after the loop, since the loop walks it.
        value->setInEditingState(false);
        if (automation) automation->recordValue(startPosition, this, value);
    }
    clearTouchedValues();
    unregisterTransportListener();
    return true;
}
