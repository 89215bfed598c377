// Nothing the mixer does stalls the audio: the signal road through the mixer's channels ("Stereo
// In"'s input channel, a stand-in audio channel monitoring its recorder bus, "Stereo Out"'s output
// channel) runs on the dummy device with four engine threads while the main thread moves the
// faders, mutes and solos, switches the meter taps, reroutes the stand-in, and adds and removes
// device busses and channels, with the meters read at every idle pass. The realtime threads make
// no allocation, lock, condition wait or file call meanwhile: every release of a graph object, and
// every list the change rebuilds, stays on the main thread. The road still plays at the end.
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/mixer/engine/threadedroad.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/mixer/realtime/realtimereport.h"

#include <string>

namespace {

constexpr int32 kMixerRoadThreads = 4;
constexpr int32 kRounds = 60;

class MixerRoadRealtime : public ThreadedRoadTest {
protected:
    void SetUp() override {
        ThreadedRoadTest::SetUp();
        startRoad(4.0);
        if (HasFatalFailure()) return;
        // A second stereo pair to reroute to.
        auto* otherInputBus = mixer->addInputBus(String("In"), ASpeakerArrangement::kStereo, true);
        auto* otherOutputBus = mixer->addOutputBus(String("Out"), ASpeakerArrangement::kStereo, true);
        ASSERT_NE(otherInputBus, nullptr);
        ASSERT_NE(otherOutputBus, nullptr);
        otherInput = static_cast<PLUXInputChannel*>(mixer->findChannelByBus(otherInputBus, true));
        otherOutput = static_cast<PLUXOutputChannel*>(mixer->findChannelByBus(otherOutputBus, false));
        ASSERT_NE(otherInput, nullptr);
        ASSERT_NE(otherOutput, nullptr);
        otherInput->notifyRecorderBus();

        standIn = StandInChannel::addTo(*mixer, "Audio 1", 1);
        soloist = StandInChannel::addTo(*mixer, "Audio 2", 2);
        ASSERT_NE(standIn, nullptr);
        ASSERT_NE(soloist, nullptr);
        route(standIn, input, output);
        route(soloist, otherInput, otherOutput);
        ASSERT_EQ(standIn->getRecorderBus(), input->getRecorderBus());
        ASSERT_EQ(standIn->getOutputBusOperator(), output->getMixBus());
        ASSERT_TRUE(standIn->setMonitoring(true));
        ASSERT_TRUE(soloist->setMonitoring(true));
        sink.attach(dummy()->control(), 0);

        runOnThreads(kMixerRoadThreads);
    }

    // True once the sink carries signal throughout a stretch of blocks.
    bool roadPlays() {
        return sink.playsThroughout([&](int64 blocks) { return runBlocks(blocks); }, 32);
    }

    PLUXInputChannel* otherInput = nullptr;
    PLUXOutputChannel* otherOutput = nullptr;
    StandInChannel* standIn = nullptr;
    StandInChannel* soloist = nullptr;
    SinkTap sink{kBlock};
};

TEST_F(MixerRoadRealtime, theMixersChangesMakeNoForbiddenCallOnARealtimeThread) {
    PLUXChannel* road[] = {input, standIn, output};
    const double gains[] = {0.5, 1.3, 0.8, 2.0, 1.0};
    PluxOpHalyxInputBus* extraInput = nullptr;
    PluxOpHalyxOutputBus* extraOutput = nullptr;
    StandInChannel* extraChannel = nullptr;
    RealtimeCalls::reset();

    for (int32 round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A fader moves every round; a mute and a solo elsewhere come and go.
        road[round % 3]->getVolumeValue()->setGain(gains[round % 5]);
        switch (round % 8) {
        case 1:
            edit(road[(round / 8) % 3], kTagMute, 1);
            break;
        case 3:
            edit(road[(round / 8) % 3], kTagMute, 0);
            break;
        case 5:
            edit(soloist, PMixerChannel::kTagSolo, 1);
            break;
        case 7:
            edit(soloist, PMixerChannel::kTagSolo, 0);
            break;
        default:
            break;
        }
        // Every meter tap in turn.
        for (PLUXChannel* channel : road) edit(channel, PLUXChannel::kIdVuSelect, round % 4);
        // The stand-in to the other pair and back.
        if (round % 6 == 2) route(standIn, otherInput, otherOutput);
        if (round % 6 == 4) route(standIn, input, output);
        // Device busses and an audio channel come and go.
        switch (round % 10) {
        case 3:
            extraChannel = StandInChannel::addTo(*mixer, "Audio 3", 3);
            ASSERT_NE(extraChannel, nullptr);
            route(extraChannel, input, otherOutput);
            break;
        case 6:
            extraInput = mixer->addInputBus(String("Extra In"), ASpeakerArrangement::kMono, true);
            extraOutput = mixer->addOutputBus(String("Extra Out"), ASpeakerArrangement::kMono, true);
            ASSERT_NE(extraInput, nullptr);
            ASSERT_NE(extraOutput, nullptr);
            break;
        case 8:
            EXPECT_TRUE(mixer->removeChannel(mixer->findChannelByBus(extraInput, true)));
            EXPECT_TRUE(mixer->removeChannel(mixer->findChannelByBus(extraOutput, false)));
            extraInput = nullptr;
            extraOutput = nullptr;
            break;
        case 9:
            EXPECT_TRUE(mixer->removeChannel(extraChannel));
            extraChannel = nullptr;
            break;
        default:
            break;
        }
        deliver();
        ASSERT_TRUE(runBlocks(4));
    }
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();

    // The road, unmuted and back at unity, still plays.
    for (PLUXChannel* channel : road) {
        edit(channel, kTagMute, 0);
        channel->getVolumeValue()->setGain(1.0);
    }
    route(standIn, input, output);
    ASSERT_TRUE(
        idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000));
    EXPECT_EQ(root->countThreads(), kMixerRoadThreads);
    EXPECT_TRUE(roadPlays()) << "the road went silent";
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
}

} // namespace
