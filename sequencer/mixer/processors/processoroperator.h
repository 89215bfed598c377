// What the channel's processors built on a processing component share on the engine side: the
// effect operator that tells its controller the arrangements the channel's chain gives it, and
// the arrangement such a component is handed. Main thread, the engine suspended.
#pragma once

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"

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
