// Where in the recorder bus's input stream a take begins: the input channel feeding the audio
// channel tells the latency of the device behind its device bus, so that a take lines up with
// the time it was played at.
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoprecorderchild.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "tests/mixer/engine/enginegraphtest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AudioChannelLatencyTest : public EngineGraphTest {
protected:
    void TearDown() override {
        if (channel && mixer) mixer->removeChannel(channel);
        channel = nullptr;
        EngineGraphTest::TearDown();
    }
    PLUXAudioChannel* channel = nullptr;
};

// The device's input latency as it reports it (one block of the dummy until it is told another,
// then what it reports now), counted once; a channel without an input bus, or whose bus no input
// channel feeds, has none.
TEST_F(AudioChannelLatencyTest, theInputLatencyIsTheFeedingDevicesOnce) {
    startProductDevice("in=8,out=8,rate=48000,block=256");
    ASSERT_NE(mixer, nullptr);
    PluxOpBus* input = mixer->getDefaultInputBus(true);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->isTypeOf("PluxOpRecorder"));
    channel = static_cast<PLUXAudioChannel*>(mixer->createChannel(0, PLUXChannel::kKindAudio));
    ASSERT_NE(channel, nullptr);
    channel->setInputBusOperator(nullptr);
    EXPECT_EQ(channel->getInputLatency(), 0) << "no input";
    channel->setInputBusOperator(input);
    EXPECT_EQ(channel->getInputLatency(), 256) << "one block";
    const int64 latencies[] = {300, 0, 4096};
    for (const int64 latency : latencies) {
        SCOPED_TRACE(latency);
        dummy()->control().setLatencies(latency, 64);
        EXPECT_EQ(channel->getInputLatency(), latency);
    }
    // A bus of its own, fed by no input channel of the mixer.
    auto* loose = new PluxOpRecorder(String("Loose"), PluxOpBus::kChannelRecorderBus, false);
    channel->setInputBusOperator(loose);
    EXPECT_EQ(channel->getInputLatency(), 0) << "a bus no input channel feeds";
    channel->setInputBusOperator(nullptr);
    loose->release();
}

} // namespace
