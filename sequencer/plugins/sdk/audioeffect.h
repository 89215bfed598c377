// `Plux::AudioEffect`: a `Plux::Component` that also answers `IPluxAudioProcessor`: speaker
// arrangements of its audio busses and the processing set-up, with 32-bit samples only. A
// derived effect provides `setProcessing` and `process` (the base answers not implemented);
// `process` runs on a realtime thread. The other operations run on the main thread, and the host
// never lets them overlap a process call.
#pragma once

#include "sequencer/plugins/sdk/component.h"

namespace Plux {

class AudioEffect : public Component, public IPluxAudioProcessor {
public:
    PLUX_OBJECT_TYPE("AudioEffect", Component)
    PLUX_REFCOUNT
    tresult queryInterface(const TUID& iid, void** obj) override;

    AudioEffect();

    // setBusArrangements: the i-th audio bus of each direction takes the i-th arrangement while
    // both exist; always 0. getBusArrangement: 1 without an audio bus at the index.
    // canProcessSampleSize: 0 for 32-bit only. setupProcessing: 1 (set-up kept) when
    // canProcessSampleSize refuses the sample size, else the whole set-up is kept and 0.
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult getBusArrangement(int32 direction, int32 index, SpeakerArrangement* arrangement) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override;
    tresult setupProcessing(ProcessSetup* setup) override;
    tresult setProcessing(bool state) override;
    tresult process(ProcessData* data) override;
    uint32 getTailSamples() override;

    const ProcessSetup& getProcessSetup() const { return processSetup; }

protected:
    ProcessSetup processSetup{0, kSample32, 1024, 44100.0};
};

} // namespace Plux
