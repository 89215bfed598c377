// An effect operator on its own, without a process root, for tests that run a plug-in through it:
// a stereo main bus, one ring slot, and a main input that reads the test's buffers (null:
// unconnected), plus the stereo set-up of a processor holder the operator runs. Header-only; the
// thread of the caller.
#pragma once

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"

namespace fedeffect {

class FedEffect : public PluxOpEffect {
public:
    FedEffect(int32 blockSize, double sampleRate) : PluxOpEffect(String("Effect")) {
        setBlockSize(blockSize, blockSize);
        setSampleRate(sampleRate);
        setInputArrangement(0, ASpeakerArrangement::ofChannels(2));
        setOutputArrangement(0, ASpeakerArrangement::ofChannels(2));
        setRingSize(1);
    }
    void feed(float* left, float* right) {
        setInputBuffer(0, 0, left);
        setInputBuffer(0, 1, right);
    }
};

// Stereo in and out, both main busses on; whether the plug-in took the arrangements.
inline bool makeStereo(PluxAudioComponent& holder) {
    auto* stereo = new CmArray;
    stereo->setOwnership(CmContainer::kOwning);
    auto* arrangement = new ASpeakerArrangement;
    arrangement->setPlugSpeakerMask(3);
    stereo->add(arrangement);
    const bool taken = holder.setArrangements(stereo, stereo);
    stereo->release();
    holder.activateBus(Plux::kAudio, Plux::kInput, 0, true);
    holder.activateBus(Plux::kAudio, Plux::kOutput, 0, true);
    return taken;
}

} // namespace fedeffect
