// The device operations of `PluxCtrlInternalEffect` that slots, channels and the studio call:
// port lookup, value setting, the bypass mapping, the freeze lock, the MIDI inputs on and off and
// bound to the edit controller, bus arrangement changes, slot titles and the input arrangement
// binding. Main thread only; arrangement changes suspend the engine around them.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/window/core/uiclock.h"

namespace {

// Every unit node below (and with) the node, depth first.
template <class Visit> void forEachUnit(FNode* node, Visit&& visit) {
    // A null node is accepted, so callers can pass getRootUnit() unchecked. A node that is not a
    // unit is not visited itself, but its children still are.
    if (!node) return;
    if (PluxUnitNode* unit = PluxUnitNode::cast(node)) visit(unit);
    for (int32 i = 0; i < node->countChildren(); ++i) forEachUnit(node->childAt(i), visit);
}

// Works on a copy, because the conversion changes the string in place; the wide text is needed for
// the titles formatted below.
String wide(const String& text) {
    String out(text);
    out.toWideString();
    return out;
}

} // namespace

PPort* PluxCtrlInternalEffect::findPort(const char8* deviceName, const char8* portName, bool input) {
    // The base class's exact lookup comes first. The fallback is for requests without a device
    // name: they get the first MIDI port of the wanted direction, even if the port name matched
    // nothing. A named device that is not found gives null.
    if (PPort* port = PluxCtrlEffect::findPort(deviceName, portName, input)) return port;
    if (deviceName && *deviceName) return nullptr;
    return input ? getInput(0, PluxMidiInput::kPortType) : getOutput(0, PluxMidiOutput::kPortType);
}

bool PluxCtrlInternalEffect::setDeviceValue(int32 tag, float value) {
    // Tags of the device's own values do not reach the edit controller and are set through the
    // quiet path instead.
    if (!isPluginTag(tag)) return setParameterNormalizedQuiet(tag, value);
    UValue* found = getParamValueByTag(tag);
    if (found && found->isTypeOf("UValueProxy", true))
        found = static_cast<UValueProxy*>(found)->getFinalTarget();
    if (!found || !found->isTypeOf("PluxParamValue", true)) return false;
    auto* param = static_cast<PluxParamValue*>(found);
    // The value takes the number before the controller is consulted, so it is stored even when the
    // method returns false.
    param->takeNormalized(value);
    PluxEditController* controller = getEditController();
    if (!controller) return false;
    const auto id = static_cast<Plux::ParamID>(parameterOfTag(tag));
    // False here means that the controller already holds exactly this number, so true tells the
    // caller that the controller was really changed.
    if (controller->getNormalizedValue(id) == value) return false;
    controller->setNormalizedValue(id, value);
    return true;
}

// Translates a bypass tag from outside into the tag of the plug-in's own bypass value. The slot's
// bypass tag counts only for a wrapped plug-in of the older format, while the device's bypassTag
// counts for both kinds. The output is written only on true.
bool PluxCtrlInternalEffect::getBypassTagOf(int32 tag, int32& out) {
    UValueProxy* provider = getBypassProvider();
    UValue* target = provider ? provider->getTarget() : nullptr;
    if (!target) return false;
    if (!((tag == kSlotBypassTag && isOlderFormatWrapped()) || tag == bypassTag)) return false;
    out = target->getTag();
    return true;
}

void PluxCtrlInternalEffect::setFreezeLock(bool on, int32 kind) {
    // The node's lock and the "midi" inputs' message (kind 1), the children following.
    PluxCtrlEffect::setFreezeLock(on, kind);
    getOnValue()->plugSetEnabled(!on);
    getEditValue()->plugSetEnabled(!on);
    // An editor that is open is closed, since disabling its switch only prevents a new opening.
    if (on && getEditValue()->getValue() > 0) closeEditor();
    if (UValueProxy* provider = getBypassProvider()) provider->plugSetEnabled(!on);
    for (int32 i = 0; i < valueContainer.countValues(); ++i)
        if (UValue* value = valueContainer.getValueAt(i)) value->plugSetEnabled(!on);
    sideChainValue->plugSetEnabled(!on);
    for (PluxParamValue* value : getAllParamValues())
        if (value) value->plugSetEnabled(!on);
    // Program selectors belong to the units and are not reached by the loops above, so the unit
    // tree is walked for them.
    forEachUnit(getRootUnit(), [on](PluxUnitNode* unit) {
        if (UValue* program = unit->getProgramValue()) program->plugSetEnabled(!on);
    });
    // Only unlocking refreshes the operator, after the values have been enabled again.
    if (!on && engineOperator) engineOperator->refresh();
}

void PluxCtrlInternalEffect::setAutomationEnabled(bool on) {
    PluxCtrlEffect::setAutomationEnabled(on);
    // The flag says that automation is off, hence the inverted argument.
    forEachUnit(getRootUnit(), [on](PluxUnitNode* unit) { unit->setNodeFlag(kNoAutomationNodeFlags, !on); });
}

void PluxCtrlInternalEffect::setMidiInputsActive(bool on) {
    const int32 count = countInputs(PluxMidiInput::kPortType);
    for (int32 i = 0; i < count; ++i) {
        PPort* port = getInput(i, PluxMidiInput::kPortType);
        if (!port || !port->isTypeOf("PluxMidiInput", true)) continue;
        auto* input = static_cast<PluxMidiInput*>(port);
        // Inputs already in the wanted state are skipped, so a repeated call does not flush or
        // empty a queue again.
        if (input->isOn() == on) continue;
        if (on) {
            input->setActive(true);
            continue;
        }
        // Off: the pending note-offs go first, then nothing queued is left.
        input->flush(nullptr);
        // The flush comes before this and the draining after it: an input that is already off can
        // still hold queued events, which would otherwise wait for the next activation.
        input->setActive(false);
        input->drainQueue();
        input->getTimeQueue().reset();
    }
}

void PluxCtrlInternalEffect::bindMidiInputs() {
    // Without a controller nothing is bound, so the call has to come after the controller exists.
    // The index handed over is the port's position among the MIDI inputs.
    PluxEditController* controller = getEditController();
    if (!controller) return;
    const int32 count = countInputs(PluxMidiInput::kPortType);
    for (int32 i = 0; i < count; ++i) {
        PPort* port = getInput(i, PluxMidiInput::kPortType);
        if (port && port->isTypeOf("PluxMidiInput", true))
            static_cast<PluxMidiInput*>(port)->bindController(controller, i);
    }
}

bool PluxCtrlInternalEffect::changeArrangements(CmArray* inputs, CmArray* outputs) {
    if (!engineOperator || !processor) return false;
    // Both checks run before the engine is suspended, so a refusal costs no interruption. If the
    // inputs are refused, the outputs are not asked.
    if (!beforeInputArrangementsChange(inputs) || !beforeOutputArrangementsChange(outputs)) return false;
    EngineChangeScope engine;
    // An operator that was inactive stays so; one that was active is switched on again below even
    // when the plug-in refuses, so a refusal does not leave it off.
    const bool active = engineOperator->isActive();
    if (active) engineOperator->setActive(false);
    const bool accepted = processor->setArrangements(inputs, outputs);
    // The operator runs with what the plug-in took (its tables made again).
    if (accepted) applyProcessorArrangements(!isInstrument());
    if (active) engineOperator->setActive(true);
    // The follow-up runs only for accepted arrangements and after the operator is active again,
    // but still inside the engine change scope.
    if (accepted) afterArrangementsChange(inputs, outputs);
    return accepted;
}

bool PluxCtrlInternalEffect::reportArrangements() {
    if (!processor) return false;
    // Index 0 holds the inputs and index 1 the outputs. The lists own their arrangements, so
    // releasing a list also frees them.
    CmArray* lists[2] = {new CmArray, new CmArray};
    for (const bool output : {false, true}) {
        CmArray* list = lists[output ? 1 : 0];
        list->setOwnership(CmContainer::kOwning);
        const int32 count = processor->getBusCount(Plux::kAudio, output ? Plux::kOutput : Plux::kInput);
        for (int32 i = 0; i < count; ++i) {
            auto* arrangement = new ASpeakerArrangement;
            if (output)
                processor->getOutputArrangement(i, *arrangement);
            else
                processor->getInputArrangement(i, *arrangement);
            list->add(arrangement);
        }
    }
    // The answer is kept in a local because the lists are released before the method returns.
    const bool answer = arrangementsChanged(lists[0], lists[1]);
    for (CmArray* list : lists) list->release();
    return answer;
}

void PluxCtrlInternalEffect::updateSlotTitle(const String& title) {
    // Stored before the processor is checked, so a title given too early is not lost:
    // reapplySlotTitle can bring it to the ports later.
    slotTitle = title;
    hasSlotTitle = true;
    setWindowTitlePrefix(title);
    if (!processor) return;
    const String slot = wide(title);
    const String plugin = wide(String(processor->getName()));
    for (const bool output : {false, true}) {
        const char8* type = output ? PluxMidiOutput::kPortType : PluxMidiInput::kPortType;
        const int32 count = output ? countOutputs(type) : countInputs(type);
        for (int32 i = 0; i < count; ++i) {
            PPort* port = output ? getOutput(i, type) : getInput(i, type);
            if (!port) continue;
            // The port's own event bus (its position among the ports when it names none).
            int32 busIndex = i;
            port->getIndex(busIndex);
            Plux::BusInfo info{};
            const bool known =
                processor->getBusInfo(Plux::kEvent, output ? Plux::kOutput : Plux::kInput, busIndex, info);
            const String bus = known ? wide(pluginText(info.name)) : String(u"");
            String title;
            // With slot "Lead", plug-in "Synth" and bus "Notes" the port is called "Lead - Synth -
            // Notes". Without a bus name, the second of two ports becomes "Lead - Synth - 2", and
            // a single port is just "Lead".
            if (!bus.isEmpty())
                title.printf(u"%s - %s - %s", slot.text16(), plugin.text16(), bus.text16());
            else if (count > 1)
                title.printf(u"%s - %s - %d", slot.text16(), plugin.text16(), i + 1);
            else
                title = slot;
            if (port->isTypeOf("PluxMidiInput", true))
                static_cast<PluxMidiInput*>(port)->setTitle(title);
            else if (port->isTypeOf("PluxMidiOutput", true))
                static_cast<PluxMidiOutput*>(port)->setTitle(title);
        }
    }
}

void PluxCtrlInternalEffect::reapplySlotTitle() {
    // A copy is passed because updateSlotTitle takes a reference and assigns it to slotTitle; the
    // member itself would be source and target at once.
    if (hasSlotTitle)
        updateSlotTitle(String(slotTitle));
    else
        retitleMidiPorts();
}

UValueProxy* PluxCtrlInternalEffect::getInputArrangementProxy() {
    // Made on first use, so others can hold the proxy before a slot is found; bindInputArrangement
    // later changes only its target.
    if (!inputArrangementProxy) inputArrangementProxy = new UValueProxy;
    return inputArrangementProxy;
}

void PluxCtrlInternalEffect::bindInputArrangement() {
    UValue* target = nullptr;
    // Climbs to the nearest slot above and stops there, even if it lacks the value. The target
    // then stays null, which unbinds the proxy from an earlier slot.
    for (FNode* node = getParent(); node; node = node->getParent()) {
        if (!node->isTypeOf(kSlotClass, true)) continue;
        if (PDeviceNode* slot = PDeviceNode::cast(node)) target = slot->findValue(kInputArrangementName);
        break;
    }
    getInputArrangementProxy()->setTarget(target);
}

void PluxCtrlInternalEffect::outputParameterTaken(PluxParamValue* value, double) {
    PluxEditController* controller = getEditController();
    if (!controller || !value) return;
    // What the value kept: the report bounded to 0..1.
    controller->setNormalizedValue(static_cast<Plux::ParamID>(value->getParameterId()),
                                   static_cast<float>(value->getNormalizedValue()));
}

void PluxCtrlInternalEffect::idleActivity() {
    if (!isOn()) return;
    // A flush is requested only while touched parameters wait and no request is under way, so idle
    // calls do not pile up requests.
    if (engineOperator && ownsPluginSide() && getTouchedRing().pendingCount() > 0 &&
        !engineOperator->isFlushPending())
        engineOperator->requestFlush();
    const uint32 now = uiclock::tickCount();
    // The unsigned difference survives the wrap of the tick counter: a last tick of 4294967291 and
    // a current one of 5 give 10.
    if (now - static_cast<uint32>(lastActivityTick) <= kActivityIntervalMs) return;
    lastActivityTick = now;
    if (!(getStateFlags() & kStateMidiInputs)) return;
    // The flag is read and then cleared, so the indicator shows whether MIDI arrived since the
    // last check and goes out after one interval without any.
    const bool arrived = (getStateFlags() & kStateMidiActivity) != 0;
    setStateFlag(kStateMidiActivity, false);
    midiActivityValue->setValue(arrived ? 1 : 0);
}
