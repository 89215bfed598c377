// A track connected by the multitrack device's name and a channel number gets its mixer channel
// from the device on an activated device and mixer: the channel takes the track's setup, plays
// for the track, and goes when the track disconnects; the settings it had come back with the next
// channel. A number the mixer makes no channel for leaves the track without one.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/disk/pluxstreamcache.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/mixer/engine/enginegraphtest.h"

#include <gtest/gtest.h>

namespace {

class TrackChannelAllocationTest : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        useProductSetups();
        ASSERT_TRUE(PluxDeck::preInit());
        deck = PluxDeck::instance();
        ASSERT_NE(deck, nullptr);
        startDevice("in=2,out=2,rate=48000,block=256,speed=1");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(mixer->activate());
        ASSERT_TRUE(deck->activate());
        ASSERT_TRUE(settle());
        project = new MRoot(nullptr);
        tracks = new MTrackList(u"Tracks");
        project->setDataNode(tracks);
        tracks->release();
    }
    void TearDown() override {
        for (MAudioTrackEvent* track : made)
            if (MAudioTrack* audio = track->getAudioTrack()) audio->deactivate();
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
        if (project) project->release();
        if (deck) deck->deactivate();
        EngineGraphTest::TearDown();
    }

    bool settle() {
        return idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; },
                         60000);
    }
    // A track connected to the device's channel `number`, its allocation data `setup` (taken over).
    MAudioTrack* addTrack(int32 number, FObject* setup) {
        PDeviceConnection connection(PluxDeck::kDeviceName, number);
        connection.setObject(setup);
        if (setup) setup->release();
        MAudioTrackEvent* track = MAudioTrackEvent::create(project, connection, u"Audio");
        if (!track || !tracks->addEvent(track)) return nullptr;
        made.push_back(track);
        return track->getAudioTrack();
    }
    static PLUXAudioChannel* audioChannelOf(MAudioTrack* track) {
        PDeviceNode* node = track->getConnectedObject();
        return node && node->isTypeOf("PLUXAudioChannel") ? static_cast<PLUXAudioChannel*>(node) : nullptr;
    }
    // The channel's playback cache width once its posted buffer setup arrived.
    static int32 cacheWidth(PLUXAudioChannel* channel) {
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
        return channel->getPlaybackStream()->getChannelCount();
    }

    PluxDeck* deck = nullptr;
    MRoot* project = nullptr;
    MTrackList* tracks = nullptr;
    std::vector<MAudioTrackEvent*> made;
};

TEST_F(TrackChannelAllocationTest, aMonoTrackGetsAMonoAudioChannelThatGoesWithTheConnection) {
    const int32 before = mixer->countAudioChannels();
    MAudioTrack* track =
        addTrack(PluxDeck::kAudioChannel, new ASpeakerArrangement(ASpeakerArrangement::kMono));
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->activate());
    PLUXAudioChannel* channel = audioChannelOf(track);
    ASSERT_NE(channel, nullptr) << "the device hands the track an audio channel";
    EXPECT_EQ(mixer->countAudioChannels(), before + 1);
    EXPECT_EQ(channel->getTakeCollector(), static_cast<ITakeCollector*>(track)) << "coupled with its track";
    EXPECT_EQ(track->getConnection().getObject(), nullptr) << "the setup was handed over";
    ASpeakerArrangement speakers;
    ASSERT_TRUE(channel->getTrackArrangement(&speakers));
    EXPECT_EQ(speakers.getSpeakerCount(), 1);
    EXPECT_EQ(cacheWidth(channel), 1) << "the playback cache follows the track's width";

    // Disconnecting hands the channel back: the mixer removes it, the track keeps its settings.
    channel->getVolumeValue()->setGain(0.5);
    ASSERT_TRUE(settle());
    ASSERT_NE(channel->getInputBusOperator(), nullptr) << "the track's default input";
    const int32 inputChoice = channel->getInputBusValue()->getValue();
    ASSERT_TRUE(track->deactivate());
    EXPECT_EQ(track->getConnectedObject(), nullptr);
    EXPECT_EQ(mixer->countAudioChannels(), before);
    EXPECT_NE(track->getPendingDeviceAttributes(), nullptr);
    ASSERT_TRUE(settle());

    // The next connection gets a new channel with those settings, still mono.
    ASSERT_TRUE(track->activate());
    channel = audioChannelOf(track);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(mixer->countAudioChannels(), before + 1);
    EXPECT_FLOAT_EQ(channel->getVolumeValue()->getGain(), 0.5f);
    EXPECT_EQ(cacheWidth(channel), 1);
    EXPECT_EQ(track->getPendingDeviceAttributes(), nullptr) << "taken by the channel";
    EXPECT_NE(channel->getInputBusOperator(), nullptr) << "the restored routing reaches the engine";
    EXPECT_EQ(channel->getInputBusValue()->getValue(), inputChoice);
    ASSERT_TRUE(settle());
}

// Numbers of channels the mixer does not make (it makes audio channels only) and numbers that
// name no channel kind leave the track connected but without a channel, and the mixer unchanged.
TEST_F(TrackChannelAllocationTest, aNumberWithoutAMixerChannelGivesNoChannel) {
    const int32 before = mixer->countChannels();
    for (const int32 number : {0, 2, 3, 4, 5, 6, 7, 8, 9, -1}) {
        MAudioTrack* track = addTrack(number, nullptr);
        ASSERT_NE(track, nullptr) << number;
        track->activate();
        EXPECT_EQ(track->getConnectedObject(), nullptr) << number;
        EXPECT_EQ(mixer->countChannels(), before) << number;
        track->deactivate();
    }
    ASSERT_TRUE(settle());
}

// The connection's copy modes restore another channel's settings; other modes do not apply.
TEST_F(TrackChannelAllocationTest, copiedSettingsApplyInTheConnectionsModesOnly) {
    auto* source = castToPLUXAudioChannel(static_cast<PLUXChannel*>(deck->createMixerChannel(1)));
    auto* target = castToPLUXAudioChannel(static_cast<PLUXChannel*>(deck->createMixerChannel(1)));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    source->getVolumeValue()->setGain(0.25);
    auto* settings = new FAttributes;
    ASSERT_TRUE(source->storeAttributes(*settings));
    IMixerChannel* copy = getMixerChannel(target);
    ASSERT_NE(copy, nullptr);
    struct Case {
        int32 mode;
        bool applies;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}};
    for (const Case& c : cases) {
        target->getVolumeValue()->setGain(1.0);
        settings->rewindLists();
        EXPECT_EQ(copy->restoreDuplicate(*settings, c.mode), c.applies) << c.mode;
        EXPECT_FLOAT_EQ(target->getVolumeValue()->getGain(), c.applies ? 0.25f : 1.0f) << c.mode;
    }
    settings->release();

    // A reset puts the copy back to a new channel's fader.
    copy->resetState();
    EXPECT_FLOAT_EQ(target->getVolumeValue()->getGain(), 1.0f);
    EXPECT_TRUE(deck->removeChannel(source));
    EXPECT_TRUE(deck->removeChannel(target));
    ASSERT_TRUE(settle());
}

} // namespace
