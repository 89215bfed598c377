// The realtime hand-over of `PluxCtrlEffect`: the touched values of the UI thread, automation
// and MIDI-derived changes become the block's input parameter changes; the plug-in's output
// parameter changes go back to the UI through the parameter change ring.
//
// Nothing here allocates, locks or calls the system on the audio thread: every list was sized
// on the UI thread when the tree was built, automation points go into a fixed buffer on the
// stack, and a change the UI must announce is only marked (the idle step announces it).
#include "sequencer/plugins/device/pluxctrleffect.h"

#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"

namespace {

constexpr double kNanosecondsPerSecond = 1e9;

int64 stampOf(double seconds, int64 stampNs) {
    return static_cast<int64>(seconds * kNanosecondsPerSecond) + stampNs;
}

} // namespace

void PluxCtrlEffect::setStateFlag(uint32 flag, bool on) {
    if (on)
        stateFlags.fetch_or(flag, std::memory_order_acq_rel);
    else
        stateFlags.fetch_and(~flag, std::memory_order_acq_rel);
}

void PluxCtrlEffect::notify(CmObject* sender, int32 message) {
    if (sender && onEditorSwitch(sender, message)) return;
    if (message == UValue::kChanged && sender && sender->isTypeOf("PluxParamValue", true)) {
        auto* value = static_cast<PluxParamValue*>(sender);
        if (value->getOwner() == this && isPluginTag(value->getTag())) {
            const double normalized = value->getNormalizedValue();
            if (editController)
                editController->setNormalizedValue(static_cast<Plux::ParamID>(value->getParameterId()),
                                                   static_cast<float>(normalized));
            value->setForwardToProcessor((getStateFlags() & kStateWrapped) == 0);
            queueValue(value, 0);
            value->setForwardToProcessor(true);
            return;
        }
    }
    PDevice::notify(sender, message);
}

void PluxCtrlEffect::queueValue(UValue* uvalue, int32) {
    if (!uvalue || !isPluginTag(uvalue->getTag())) return;
    if (!uvalue->isTypeOf("PluxParamValue", true)) return;
    auto* value = static_cast<PluxParamValue*>(uvalue);
    if (!value->isForwardedToProcessor() || !processorAttached || touchedRing.getCapacity() <= 0) return;
    // The audio thread reads the stored value, never the UI's.
    value->setStoredNormalized(value->getNormalizedValue());
    if (!touchedRing.isPending(value)) touchedRing.push(value);
    value->setForwardToProcessor(false);
}

IPluxEventList* PluxCtrlEffect::prepareEvents(double blockStart, double blockEnd, int64 stampNs,
                                              double seconds) {
    if (!inputEvents) return nullptr;
    inputEvents->clear();
    inputChanges.clear();
    // The MIDI inputs of the device put their events and the parameter changes they derive
    // here (controllers stay events for a plug-in that takes them so). Without a project time
    // only the events queued without one (at sample 0) go out, at the block's start: the port
    // is asked for a block of one sample at 0 (half a sample would be a block of none).
    const bool timed = blockStart >= 0. && blockEnd >= blockStart;
    PluxParameterChanges* changes =
        (getStateFlags() & kStateMidiControllersAsEvents) ? nullptr : &inputChanges;
    const int32 ports = midiInputCount.load(std::memory_order_acquire);
    const double engineRate = ports > 0 ? getEngineSampleRate() : 0.;
    for (int32 i = 0; i < ports; ++i) {
        PluxMidiInput* port = midiInputs[i];
        if (engineRate > 0. && port->getSampleRate() != engineRate) port->setSampleRate(engineRate);
        const double rate = port->getSampleRate();
        port->fillEvents(port->getBusIndex(), timed ? blockStart : 0., timed ? blockEnd : 1. / rate,
                         *inputEvents, changes);
    }
    // After the inputs, changes make the UI values follow.
    if (!inputChanges.isEmpty()) {
        setStateFlag(kStateMidiActivity, true);
        for (int32 i = 0; i < inputChanges.getParameterCount(); ++i) {
            PluxParamValueQueue* queue = inputChanges.queueAt(i);
            const int32 points = queue->getPointCount();
            int32 offset = 0;
            Plux::ParamValue last = 0.;
            if (points > 0 && queue->getPoint(points - 1, &offset, &last) == kResultOk)
                paramChangeRing.push(queue->getParameterId(), static_cast<float>(last),
                                     stampOf(seconds, stampNs));
        }
    }
    if (inputEvents->getEventCount() > 0) setStateFlag(kStateMidiActivity, true);
    setStateFlag(kStateNoMidiChanges, inputChanges.isEmpty());
    return inputEvents.get();
}

IPluxParameterChanges* PluxCtrlEffect::prepareParameterChanges(double blockStart, double blockEnd,
                                                               bool forceAutomation, bool skipUiValues) {
    if (getStateFlags() & kStateNoMidiChanges)
        inputChanges.clear();
    else
        setStateFlag(kStateNoMidiChanges, true);

    IAutomationSource* source = automationSource;
    if (source && (forceAutomation || (getStateFlags() & kStateRereadAutomation))) {
        setStateFlag(kStateRereadAutomation, false);
        const double rate = source->getSampleRate();
        IAutomationSource::Point points[kMaxAutomationPoints];
        const int32 lanes = source->countLanes();
        for (int32 lane = 0; lane < lanes; ++lane) {
            int32 count = 0;
            const int32 status =
                source->readPoints(lane, blockStart, blockEnd, points, kMaxAutomationPoints, count);
            if (status != kResultOk && status != IAutomationSource::kMorePoints) continue;
            if (count > kMaxAutomationPoints) count = kMaxAutomationPoints;
            if (count < 0) count = 0;
            const auto id = static_cast<Plux::ParamID>(parameterOfTag(source->getLaneTag(lane)));
            PluxParamValueQueue* queue = inputChanges.findQueue(id);
            if (queue) {
                if (count > 0) queue->clearPoints();
            } else {
                queue = static_cast<PluxParamValueQueue*>(inputChanges.addParameterData(id, nullptr));
            }
            if (!queue) continue;
            for (int32 i = 0; i < count; ++i) {
                if (points[i].kind == 2) continue;
                const auto offset = static_cast<int32>((points[i].time - blockStart) * rate);
                queue->addPoint(offset, points[i].value, nullptr);
            }
        }
    }
    if (skipUiValues) return &inputChanges;

    const int32 pending = touchedRing.pendingCount();
    const bool announce = (getStateFlags() & kStateWrapped) != 0;
    for (int32 i = 0; i < pending; ++i) {
        if (inputChanges.isFull()) break;
        PluxParamValue* value = touchedRing.pop();
        if (!value) continue;
        const auto id = static_cast<Plux::ParamID>(value->getParameterId());
        if (!inputChanges.findQueue(id)) {
            if (IPluxParamValueQueue* queue = inputChanges.addParameterData(id, nullptr))
                queue->addPoint(0, value->getStoredNormalized(), nullptr);
        }
        // The UI announces the change on its idle step, never the audio thread.
        if (announce) value->markAnnouncePending();
    }
    return &inputChanges;
}

bool PluxCtrlEffect::finishBlock(int64 samplePosition, int64 stampNs, double seconds, double sampleDuration) {
    // Output events go to the MIDI output port of their bus (dropped when there is none); the
    // list is emptied in every case, so that a block never sends the events of an earlier one.
    if (outputEvents) {
        const int32 ports = midiOutputCount.load(std::memory_order_acquire);
        Plux::Event event{};
        for (int32 i = 0; ports > 0 && i < outputEvents->getEventCount(); ++i) {
            if (outputEvents->getEvent(i, &event) != kResultOk) continue;
            for (int32 p = 0; p < ports; ++p)
                if (midiOutputs[p]->getBusIndex() == event.busIndex) {
                    midiOutputs[p]->deliverEvent(event, samplePosition);
                    break;
                }
        }
        outputEvents->clear();
    }

    for (int32 i = 0; i < outputChanges.getParameterCount(); ++i) {
        PluxParamValueQueue* queue = outputChanges.queueAt(i);
        int32 offset = 0;
        Plux::ParamValue value = 0.;
        if (queue->getPointCount() < 1 || queue->getPoint(0, &offset, &value) != kResultOk) continue;
        const int64 stamp =
            stampOf(seconds, stampNs) +
            static_cast<int64>(sampleDuration * kNanosecondsPerSecond * static_cast<double>(offset));
        paramChangeRing.push(queue->getParameterId(), value, stamp);
    }
    outputChanges.clear();
    return true;
}

void PluxCtrlEffect::refreshMidiInputs() {
    midiInputCount.store(0, std::memory_order_release);
    int32 n = 0;
    const int32 count = countInputs(PluxMidiInput::kPortType);
    for (int32 i = 0; i < count && n < kMaxMidiInputs; ++i) {
        PPort* port = getInput(i, PluxMidiInput::kPortType);
        if (port && port->isTypeOf("PluxMidiInput", true))
            midiInputs[n++] = static_cast<PluxMidiInput*>(port);
    }
    midiInputCount.store(n, std::memory_order_release);
}

void PluxCtrlEffect::refreshMidiOutputs() {
    midiOutputCount.store(0, std::memory_order_release);
    int32 n = 0;
    const int32 count = countOutputs(PluxMidiOutput::kPortType);
    for (int32 i = 0; i < count && n < kMaxMidiInputs; ++i) {
        PPort* port = getOutput(i, PluxMidiOutput::kPortType);
        if (port && port->isTypeOf("PluxMidiOutput", true))
            midiOutputs[n++] = static_cast<PluxMidiOutput*>(port);
    }
    midiOutputCount.store(n, std::memory_order_release);
}

void PluxCtrlEffect::setMidiSampleRate(double rate) {
    if (!(rate > 0.)) return;
    const int32 count = countInputs(PluxMidiInput::kPortType);
    for (int32 i = 0; i < count; ++i) {
        PPort* port = getInput(i, PluxMidiInput::kPortType);
        if (port && port->isTypeOf("PluxMidiInput", true))
            static_cast<PluxMidiInput*>(port)->setSampleRate(rate);
    }
}

void PluxCtrlEffect::idleParameters() {
    const uint32 now = PluxMidiInput::currentTick();
    for (int32 i = 0; i < midiInputCount.load(std::memory_order_acquire); ++i) midiInputs[i]->idle(now);
    PluxParamChangeRing::Entry entry{};
    while (paramChangeRing.pop(entry)) {
        PluxParamValue* value = findParameterNode(tagOfParameter(static_cast<int32>(entry.id)));
        if (value && !value->isInEditingState()) {
            value->takeNormalized(entry.value);
            outputParameterTaken(value, entry.value);
        }
    }
    for (PluxParamValue* value : allValues) value->announceIfPending();
}
