// The mixer's record lock: while it is on, no audio channel with an input can be armed or
// disarmed through its record-enable value; unlocking gives every channel its value back.
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace halyxtest;

namespace {

// Builds a mixer over one fake driver with a single mono recorder bus as its default input, so a
// test can create audio channels with or without an input. The test takes the record-enable values
// of two connected channels and one unconnected channel, then switches the lock on and off and
// compares their enabled state. Channels made through addChannel are collected so that TearDown
// can remove them before the bus they may be connected to goes.
class MixerRecordLockTest : public DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        makeFakeManager({FakeDriver::named("FakeA", u"Fake A")});
        mixer = new PLUXMixerDevice;
        idle();
        input = new PluxOpRecorder(String("In"), PluxOpBus::kChannelRecorderBus, false);
        const ASpeakerArrangement mono = ASpeakerArrangement::ofChannels(1);
        input->setArrangements(mono, mono);
        input->setBusId(2000001);
        mixer->getBusCollection().addBus(input);
        // Must precede any addChannel(true), which connects a channel to the mixer's default
        // input.
        mixer->setDefaultInputBus(input);
    }
    void TearDown() override {
        // Channels go first, followed by an idle pass, while the bus still exists; the fixture
        // gives up its own reference to the bus last.
        for (PLUXAudioChannel* channel : channels) mixer->removeChannel(channel);
        idle();
        mixer->setDefaultInputBus(nullptr);
        mixer->getBusCollection().removeBus(input);
        input->release();
        DeviceLayerTest::TearDown();
    }
    PLUXAudioChannel* addChannel(bool withInput) {
        auto* channel = static_cast<PLUXAudioChannel*>(mixer->createChannel(0, PLUXChannel::kKindAudio));
        // A failed creation is never stored, so TearDown has no null channel to remove.
        if (!channel) return nullptr;
        if (withInput) channel->connectDefaultInput(ASpeakerArrangement::ofChannels(1));
        channels.push_back(channel);
        return channel;
    }

    PluxOpRecorder* input = nullptr;
    std::vector<PLUXAudioChannel*> channels;
};

TEST_F(MixerRecordLockTest, lockingDisablesTheRecordEnableOfEveryChannelWithInput) {
    PLUXAudioChannel* first = addChannel(true);
    PLUXAudioChannel* second = addChannel(true);
    PLUXAudioChannel* inputless = addChannel(false);
    ASSERT_TRUE(first && second && inputless);
    // The lock passes over channels without input, so a failed connection would otherwise look
    // like a lock failure below.
    ASSERT_TRUE(first->hasInput() && second->hasInput());
    UValue* unconnected = inputless->getValueById(IMixerChannel::kRecordEnableTag);
    ASSERT_NE(unconnected, nullptr);
    UValue* values[] = {first->getValueById(IMixerChannel::kRecordEnableTag),
                        second->getValueById(IMixerChannel::kRecordEnableTag)};
    for (UValue* value : values) ASSERT_NE(value, nullptr);
    // Read beforehand because the test assumes no particular starting state for a channel without
    // input.
    const bool unconnectedBefore = unconnected->plugIsEnabled();
    mixer->setRecordLock(true);
    EXPECT_TRUE(mixer->isRecordLocked());
    for (UValue* value : values) EXPECT_FALSE(value->plugIsEnabled());
    EXPECT_EQ(unconnected->plugIsEnabled(), unconnectedBefore) << "a channel without input is left as it is";
    mixer->setRecordLock(false);
    EXPECT_FALSE(mixer->isRecordLocked());
    for (UValue* value : values) EXPECT_TRUE(value->plugIsEnabled());
}

} // namespace
