// The instrument's process unit: its patchers per output bus, what a block runs with the
// instrument on, off and frozen, and which of the instrument's messages halt the unit.
#include "sequencer/audio/graph/channels/pluxprocesssynth.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"

#include <gtest/gtest.h>

namespace {

// An instrument with stereo output busses that counts its blocks.
class CountingInstrument : public PluxOperator {
public:
    explicit CountingInstrument(int32 busses) : PluxOperator(String("instrument")) {
        setOutputBusCount(busses);
        const ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
        // The bus count is set first, so that each index given an arrangement here exists.
        for (int32 b = 0; b < busses; ++b) setOutputArrangement(b, stereo);
    }
    bool process() override {
        // Counts calls only and writes no samples; the tests compare run counts, not audio.
        ++runs;
        return true;
    }
    int32 runs = 0;
};

// What lies behind the instrument in an output patcher, counting its blocks.
class CountingInner : public PluxOperator {
public:
    CountingInner() : PluxOperator(String("behind")) {
        const ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
        setInputArrangement(0, stereo);
        setOutputArrangement(0, stereo);
    }
    bool process() override {
        ++runs;
        return true;
    }
    int32 runs = 0;
};

class CountingPlayer : public PluxOpFreezePlayer {
public:
    // Overriding process replaces the real player's work with a counter, so no frozen audio is
    // needed.
    CountingPlayer() : PluxOpFreezePlayer(String("freeze")) {}
    bool process() override {
        ++runs;
        return true;
    }
    int32 runs = 0;
};

// The caller owns the returned reference and releases it once the synth has let go of the bus.
PluxOpBus* synthStereoBus() {
    auto* bus = new PluxOpBus(String("instrument channel"));
    const ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
    bus->setArrangements(stereo, stereo);
    return bus;
}

TEST(ProcessSynth, EveryOutputBusGetsASourceAndAnOutputPatcher) {
    auto* instrument = new CountingInstrument(3);
    auto* synth = new PluxProcessSynth(String("synth"), instrument);
    ASSERT_EQ(synth->countOutputBusses(), 3);
    for (int32 b = 0; b < 3; ++b) {
        EXPECT_STREQ(synth->getSourcePatcher(b)->getName().text8(), "synth output source patcher");
        EXPECT_STREQ(synth->getOutputPatcher(b)->getName().text8(), "synth output patcher");
    }
    // Patchers exist for all three busses from construction, but only a bus with a target counts
    // as an output: 0 here, 1 after connecting bus 1, and 0 again after disconnecting it.
    EXPECT_EQ(synth->countSynthOutputs(), 0) << "no bus has a target yet";

    PluxOpBus* target = synthStereoBus();
    synth->connectOutput(1, target);
    EXPECT_EQ(synth->countSynthOutputs(), 1);
    EXPECT_EQ(synth->getOutputTarget(1), target);
    // With a target set, the output patcher directly follows the source patcher of the same bus.
    EXPECT_EQ(synth->getSourcePatcher(1)->getNext(), synth->getOutputPatcher(1));
    synth->connectOutput(1, nullptr);
    EXPECT_EQ(synth->countSynthOutputs(), 0);
    EXPECT_EQ(synth->getOutputTarget(1), nullptr);

    synth->release();
    instrument->release();
    target->release();
}

TEST(ProcessSynth, BlockRunsBehindTheInstrumentOnlyWhileItIsOnOrTheBusIsFrozen) {
    struct Case {
        const char* what;
        bool active;
        bool frozen;
        int32 instrumentRuns;
        int32 behindRuns;
    };
    // The second and third rows differ only in the freeze: with the instrument off, what lies
    // behind it runs 0 times without a freeze and once with one.
    const Case cases[] = {
        {"instrument on", true, false, 1, 1},
        {"instrument off, nothing frozen: nothing behind it", false, false, 0, 0},
        {"instrument off, its bus frozen: the freeze player plays", false, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* instrument = new CountingInstrument(1);
        auto* synth = new PluxProcessSynth(String("synth"), instrument);
        PluxOpBus* target = synthStereoBus();
        synth->connectOutput(0, target);
        auto* inner = new CountingInner;
        auto* player = new CountingPlayer;
        // Only one of the two counters is installed per case. Setting a player is what makes the
        // synth frozen, which the check below confirms.
        if (c.frozen)
            synth->setFreezePlayer(0, player);
        else
            synth->getOutputPatcher(0)->setInnerOperator(inner, false, true);
        EXPECT_EQ(synth->isFrozen(), c.frozen);
        instrument->setActive(c.active);
        // The unit is processed directly, once and without a graph or engine, so each expected
        // count is 0 or 1.
        synth->process();
        EXPECT_EQ(instrument->runs, c.instrumentRuns);
        // Reads the counter that was installed; the other would stay at 0 and prove nothing.
        EXPECT_EQ(c.frozen ? player->runs : inner->runs, c.behindRuns);
        // The bus is disconnected before the synth and then the target are released.
        synth->connectOutput(0, nullptr);
        synth->release();
        instrument->release();
        target->release();
        // Both are released in every case, since the test holds a reference to each whether or not
        // it was installed.
        inner->release();
        player->release();
    }
}

TEST(ProcessSynth, OnlyAChangeOfStateOrAHaltRequestHaltsTheUnit) {
    auto* instrument = new CountingInstrument(1);
    auto* synth = new PluxProcessSynth(String("synth"), instrument);
    struct Step {
        const char* what;
        int32 message;
        bool wanted;
        bool halted;
    };
    // The steps share one synth and depend on their order: each done message clears the halt
    // before it, so the halt request in the fourth step has to raise it anew.
    const Step steps[] = {
        {"asking for the state it has", PluxProcessSynth::kStateChangeRequest, true, false},
        {"asking for the other state", PluxProcessSynth::kStateChangeRequest, false, true},
        {"the change is done", PluxProcessSynth::kChangeDone, false, false},
        {"a halt request", PluxProcessSynth::kHaltRequest, false, true},
        {"done again", PluxProcessSynth::kChangeDoneAgain, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The instrument itself is never switched here and stays on, so asking for true changes
        // nothing while asking for false raises the halt.
        synth->handleInstrumentMessage(s.message, s.wanted);
        EXPECT_EQ(synth->isHaltRequested(), s.halted);
    }
    synth->release();
    instrument->release();
}

} // namespace
