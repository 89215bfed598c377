// What the channel's processors built on a processing component share: the effect operator that
// tells its controller the arrangements the channel's chain gives it, the arrangements such a
// component is handed, and the answers to the mixer's questions every such controller gives
// alike. Main thread (the arrangements with the engine suspended).
#pragma once

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"

#include <cstring>

// The plug-in side names mono and stereo by their speaker masks.
inline constexpr uint64 kProcessorMonoMask = 0x80000;
inline constexpr uint64 kProcessorStereoMask = 3;

// The arrangement as the component is given it (one reference for the caller): the speakers and,
// where they name no plug-in speakers (numbered ones), the mask of as many channels.
inline ASpeakerArrangement* processorComponentArrangement(const ASpeakerArrangement& given) {
    auto* arrangement = new ASpeakerArrangement(given);
    if (arrangement->getPlugSpeakerMask() == 0) {
        const int32 count = arrangement->getSpeakerCount();
        if (count == 1)
            arrangement->setPlugSpeakerMask(kProcessorMonoMask);
        else if (count == 2)
            arrangement->setPlugSpeakerMask(kProcessorStereoMask);
        else if (count > 2 && count < 64)
            arrangement->setPlugSpeakerMask((uint64(1) << count) - 1);
    }
    return arrangement;
}

// The component of holder takes one bus of input and one of output in these arrangements (as
// processorComponentArrangement gives them), and both main busses are switched on.
inline void giveComponentArrangements(PluxAudioComponent& holder, const ASpeakerArrangement& input,
                                      const ASpeakerArrangement& output) {
    auto* inputs = new CmArray;
    inputs->setOwnership(CmContainer::kOwning);
    inputs->add(processorComponentArrangement(input));
    auto* outputs = new CmArray;
    outputs->setOwnership(CmContainer::kOwning);
    outputs->add(processorComponentArrangement(output));
    holder.setArrangements(inputs, outputs);
    inputs->release();
    outputs->release();
    holder.activateBus(Plux::kAudio, Plux::kInput, 0, true);
    holder.activateBus(Plux::kAudio, Plux::kOutput, 0, true);
}

// The tag of a value name of a processor: the device's own bypass for "bypass", else the tag of
// the value find(name) answers; -1 without one. (The bypass is not looked up by name, which would
// make the device's bypass proxy.)
template <class Find>
int32 processorParameterTag(const PluxCtrlInternalEffect& device, const char8* name, Find find) {
    if (name && std::strcmp(name, PluxCtrlInternalEffect::kBypassName) == 0) {
        PluxParamValue* bypass = device.getBypassValue();
        return bypass ? bypass->getTag() : -1;
    }
    UValue* value = find(name);
    return value ? value->getTag() : -1;
}

// A processor does nothing to the signal while it is off or its "bypass" is set.
inline bool isProcessorBypassedOrOff(PluxCtrlInternalEffect& device) {
    if (!device.isOn()) return true;
    UValue* bypass = device.findValue(PluxCtrlInternalEffect::kBypassName);
    return bypass && bypass->getValue() > 0;
}

// A plain effect operator that keeps silent inputs and hands each arrangement change on to its
// owner's setArrangements; a copy has no owner. The owner forgets itself before it goes, since the
// operator may outlive it in the graph.
template <class Owner> class ProcessorOperator : public PluxOpEffect {
public:
    explicit ProcessorOperator(Owner* owner) : owner(owner) { setFlag(kKeepSilentInputs, true); }
    ProcessorOperator(const ProcessorOperator& other) : PluxOpEffect(other) {}
    CmObject* clone() const override { return new ProcessorOperator(*this); }

    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override {
        const bool done = PluxOpEffect::setArrangements(input, output);
        if (owner) owner->setArrangements(input, output);
        return done;
    }
    void forgetOwner(const Owner* who) {
        if (owner == who) owner = nullptr;
    }

private:
    Owner* owner = nullptr;
};
