// Helpers of the channel wiring tests (busses, engine wiring, inserts):
// - `WiredChannel`: a channel of a given kind built from a setup, its routing values given the
//   routing kinds the channel classes give them;
// - `WiringTest`: a `ChannelRootTest` with a mixer device; `adopt` puts a channel into the mixer's
//   lists (suspended around it, as the mixer's callers do) and `addBus` registers a bus with the
//   mixer's bus collection. The mixer takes its channels and busses with it at the end.
// Main (test) thread only.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/channelroottesting.h"
#include "tests/mixer/slots/slottesting.h"

class WiredChannel : public BareChannel {
public:
    WiredChannel(int32 kind, int32 inputKind, int32 outputKind, const ChannelSetup& setup = ChannelSetup{},
                 const char8* name = "Channel")
        : BareChannel(kind, name, 1, &setup) {
        getInputBusValue()->setKind(inputKind, this);
        getOutputBusValue()->setKind(outputKind, this);
    }
    WiredChannel(const WiredChannel&) = delete;
};

class WiringTest : public ChannelRootTest {
protected:
    void SetUp() override {
        ChannelRootTest::SetUp();
        if (HasFatalFailure()) return;
        mixer = new PLUXMixerDevice;
        ASSERT_EQ(PLUXMixerDevice::instance(), mixer);
        root->applyPendingResumes();
        baseline = root->getSuspendCount();
    }
    void TearDown() override {
        if (mixer) mixer->release();
        mixer = nullptr;
        ChannelRootTest::TearDown();
    }

    // The channel goes into the mixer, which keeps the reference; answers the channel.
    template <class Channel> Channel* adopt(Channel* channel) {
        root->suspend();
        resumeEngineLater later;
        EXPECT_TRUE(mixer->adoptChannel(channel));
        return channel;
    }
    // A bus of the type on count speakers, registered with the mixer's collection (which keeps
    // the reference).
    PluxOpBus* addBus(const char* name, int32 type, int32 count = 2) {
        auto* bus = new PluxOpBus(String(name), type);
        const ASpeakerArrangement speakers = ASpeakerArrangement::ofChannels(count);
        bus->setArrangements(speakers, speakers);
        mixer->getBusCollection().addBus(bus);
        bus->release();
        return bus;
    }
    // Every suspension of the root ended by the next idle pass: the count is back where it was.
    void expectEngineResumed() {
        root->applyPendingResumes();
        EXPECT_EQ(root->getSuspendCount(), baseline);
    }

    PLUXMixerDevice* mixer = nullptr;
    int32 baseline = 0;
};
