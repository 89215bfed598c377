#include "sequencer/plugins/sdk/audioeffect.h"

namespace Plux {

AudioEffect::AudioEffect() = default;

tresult AudioEffect::queryInterface(const TUID& iid, void** obj) {
    PLUX_QUERY(iid, obj, IPluxAudioProcessor)
    return Component::queryInterface(iid, obj);
}

tresult AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) {
    BusList* lists[2] = {audioInputs, audioOutputs};
    SpeakerArrangement* arrangements[2] = {inputs, outputs};
    int32 counts[2] = {numIns, numOuts};
    for (int32 d = 0; d < 2; d++) {
        for (int32 i = 0; i < lists[d]->count() && i < counts[d] && arrangements[d]; i++) {
            Bus* bus = lists[d]->at(i);
            if (bus->isTypeOf("Plux::AudioBus", true))
                static_cast<AudioBus*>(bus)->setArrangement(arrangements[d][i]);
        }
    }
    return kResultOk;
}

tresult AudioEffect::getBusArrangement(int32 direction, int32 index, SpeakerArrangement* arrangement) {
    AudioBus* bus = direction == kInput    ? getAudioInput(index)
                    : direction == kOutput ? getAudioOutput(index)
                                           : nullptr;
    if (!bus || !arrangement) return kResultFalse;
    *arrangement = bus->getArrangement();
    return kResultOk;
}

tresult AudioEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 AudioEffect::getLatencySamples() {
    return 0;
}

uint32 AudioEffect::getTailSamples() {
    return 0;
}

tresult AudioEffect::setupProcessing(ProcessSetup* setup) {
    if (!setup) return kInvalidArgument;
    if (canProcessSampleSize(setup->symbolicSampleSize) != kResultOk) return kResultFalse;
    processSetup = *setup;
    return kResultOk;
}

tresult AudioEffect::setProcessing(bool) {
    return kNotImplemented;
}

tresult AudioEffect::process(ProcessData*) {
    return kNotImplemented;
}

} // namespace Plux
