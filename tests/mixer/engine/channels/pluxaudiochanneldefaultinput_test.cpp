// Which input bus an audio channel takes for a track's arrangement: the mixer's default input
// when it fits, else the first input bus that fits, else a mono default for a stereo track, else
// none. And what a record-enable change asks of the mixer and the engine.
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace halyxtest;

namespace {

class AudioChannelDefaultInputTest : public DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        makeFakeManager({FakeDriver::named("FakeA", u"Fake A")});
        mixer = new PLUXMixerDevice;
        idle();
    }
    void TearDown() override {
        for (PluxOpRecorder* bus : busses) {
            mixer->getBusCollection().removeBus(bus);
            bus->release();
        }
        mixer->setDefaultInputBus(nullptr);
        DeviceLayerTest::TearDown();
    }
    // An input bus of the mixer with that many channels (the first one made is the default input
    // when asked).
    PluxOpRecorder* addInput(int32 channels, bool isDefault) {
        auto* bus = new PluxOpRecorder(String("In"), PluxOpBus::kChannelRecorderBus, false);
        const ASpeakerArrangement speakers = ASpeakerArrangement::ofChannels(channels);
        bus->setArrangements(speakers, speakers);
        bus->setBusId(2000001 + static_cast<int32>(busses.size()));
        mixer->getBusCollection().addBus(bus);
        if (isDefault) mixer->setDefaultInputBus(bus);
        busses.push_back(bus);
        return bus;
    }

    std::vector<PluxOpRecorder*> busses;
};

struct DefaultInputCase {
    const char* what;
    int32 defaultChannels; // 0: no default input
    int32 otherChannels;   // 0: no other input bus
    int32 trackChannels;
    int32 chosen; // 0 none, 1 the default, 2 the other bus
};

TEST_F(AudioChannelDefaultInputTest, ChoosesTheBusThatFitsTheTrack) {
    const DefaultInputCase cases[] = {
        {"a mono default feeds a stereo track no input fits", 1, 1, 2, 1},
        {"a stereo input fits a stereo track before a mono default", 1, 2, 2, 2},
        {"stereo default fits a stereo track", 2, 1, 2, 1},
        {"a mono track takes the mono input, not the stereo default", 2, 1, 1, 2},
        {"without a default the fitting bus", 0, 2, 2, 2},
        {"nothing fits six channels", 1, 2, 6, 0},
    };
    for (const DefaultInputCase& c : cases) {
        SCOPED_TRACE(c.what);
        PluxOpRecorder* dflt = c.defaultChannels ? addInput(c.defaultChannels, true) : nullptr;
        PluxOpRecorder* other = c.otherChannels ? addInput(c.otherChannels, false) : nullptr;
        PLUXChannel* made = mixer->createChannel(0, PLUXChannel::kKindAudio);
        ASSERT_NE(made, nullptr);
        auto* channel = static_cast<PLUXAudioChannel*>(made);
        channel->connectDefaultInput(ASpeakerArrangement::ofChannels(c.trackChannels));
        const int32 expected = c.chosen == 1 ? dflt->getBusId() : c.chosen == 2 ? other->getBusId() : 0;
        EXPECT_EQ(channel->getInputBusValue()->getValue(), expected);
        mixer->removeChannel(channel);
        idle();
        for (PluxOpRecorder* bus : busses) {
            mixer->getBusCollection().removeBus(bus);
            bus->release();
        }
        busses.clear();
        mixer->setDefaultInputBus(nullptr);
    }
}

// A record-enable change is counted again by the mixer at its next idle step, and with
// constrained delay compensation the engine builds its process lists anew (recording channels
// run without their high-latency inserts).
TEST_F(AudioChannelDefaultInputTest, RecordEnableIsRecountedAndRebuildsUnderConstrainedCompensation) {
    PluxOpRecorder* input = addInput(1, true);
    auto* channel = static_cast<PLUXAudioChannel*>(mixer->createChannel(0, PLUXChannel::kKindAudio));
    ASSERT_NE(channel, nullptr);
    channel->setInputBusOperator(input);
    PluxProcessRoot* root =
        channel->getProcessChannel() ? channel->getProcessChannel()->getProcessRoot() : nullptr;
    ASSERT_NE(root, nullptr);
    UValue* recordEnable = channel->getValueById(IMixerChannel::kRecordEnableTag);
    ASSERT_NE(recordEnable, nullptr);
    for (const int32 constrained : {0, 1}) {
        SCOPED_TRACE(constrained);
        mixer->getDelayCompConstrainedValue()->setValue(constrained);
        idle();
        ASSERT_FALSE(root->isRebuildRequested());
        ASSERT_FALSE(mixer->isRecountPending());
        recordEnable->plugSetValueEdited(1);
        EXPECT_TRUE(mixer->isRecountPending());
        EXPECT_EQ(root->isRebuildRequested(), constrained == 1);
        recordEnable->plugSetValueEdited(0);
        idle();
    }
    mixer->getDelayCompConstrainedValue()->setValue(0);
    channel->setInputBusOperator(nullptr);
    mixer->removeChannel(channel);
    idle();
}

} // namespace
