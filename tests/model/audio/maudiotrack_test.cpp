// Audio tracks: the kept flag bits in both stored forms, the playback queue the track's events
// give, the event lookup with its cache, and the auto-fade setting of the track event.
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/project/mlanenode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/audio/mtakerecorder.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/model/laneproject.h"

#include <gtest/gtest.h>

namespace {

// The cases pin the mapping bit by bit: stored 2 is kFlag2, 4 is kFlag0, 8 is kFlag4 and 16 is
// kFlag3. The order differs between the two forms, so a stored value can't be used as track flags
// without the conversion. 30 is the sum of the four, and bit 1 belongs to no flag.
TEST(MAudioTrackTest, theStoredFlagsMapToTheKeptBits) {
    struct Case {
        int32 stored;
        uint32 bits;
    } cases[] = {
        {6, MAudioTrack::kFlag0 | MAudioTrack::kFlag2},
        {2, MAudioTrack::kFlag2},
        {4, MAudioTrack::kFlag0},
        {8, MAudioTrack::kFlag4},
        {16, MAudioTrack::kFlag3},
        {30, MAudioTrack::kFlag0 | MAudioTrack::kFlag2 | MAudioTrack::kFlag3 | MAudioTrack::kFlag4},
        {1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(MAudioTrack::flagsFromStored(c.stored), c.bits);
        // Going back gives the stored value cut to the four flag bits (2 + 4 + 8 + 16 = 30).
        // Stored 6 comes back as 6, while stored 1 comes back as 0.
        EXPECT_EQ(MAudioTrack::flagsToStored(c.bits), c.stored & 30);
    }
}

// Writes one track as attributes and as archive bytes and reads each into a new object, so a flag
// lost in either form shows up on its own.
TEST(MAudioTrackTest, theFlagsSurviveBothStoredForms) {
    auto* track = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 2));
    // 0x100 is outside the kept bits. It is set here to show that neither form carries it: both
    // restored tracks are compared with kFlag0 and kFlag3 alone.
    track->setTrackFlags(MAudioTrack::kFlag0 | MAudioTrack::kFlag3 | 0x100);

    FAttributes tree;
    ASSERT_TRUE(track->storeAttributes(tree));
    // kFlag0 is stored as 4 and kFlag3 as 16, which makes 20. The attribute holds the flag bits
    // alone, without the 0x20 that the archive word carries.
    EXPECT_EQ(tree.getIntValue("Flags"), 20);
    auto* restored = new MAudioTrack;
    ASSERT_TRUE(restored->restoreAttributes(tree));
    EXPECT_EQ(restored->getTrackFlags(), uint32(MAudioTrack::kFlag0 | MAudioTrack::kFlag3));
    restored->release();

    const std::string bytes = archiveBytes(track);
    CmObject* loaded = readArchiveBytes(bytes, "MAudioTrack");
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->isTypeOf("MAudioTrack"));
    EXPECT_EQ(static_cast<MAudioTrack*>(loaded)->getTrackFlags(),
              uint32(MAudioTrack::kFlag0 | MAudioTrack::kFlag3));
    // -1 means that the word read carried the marker and so named no older layout. The codes 0 and
    // 1 come from words without it.
    EXPECT_EQ(static_cast<MAudioTrack*>(loaded)->getOlderLayoutCode(), -1);
    loaded->release();
    track->release();
}

// Stands in for the speaker layouts the audio streams make for tracks: keeps what it was made of.
class TrackSpeakersStandIn : public CmObject {
public:
    // layoutCode is -1 when the track asks by channel count rather than by an older layout code.
    // The tests read both values back to see which way the layout was requested.
    TrackSpeakersStandIn(int32 code, int32 count) : layoutCode(code), channelCount(count) {}
    int32 layoutCode;
    int32 channelCount;
};

// Has the signature setSpeakerMaker expects. The object is returned with the reference that new
// gave it, and no pointer to it is kept here.
CmObject* makeTrackSpeakersStandIn(int32 layoutCode, int32 channelCount) {
    return new TrackSpeakersStandIn(layoutCode, channelCount);
}

// The stand-in maker is installed for a scope.
class TrackSpeakersStandInScope {
public:
    // The maker is set on the class and not on one track, so it has to be taken back before other
    // tests run. Doing that in the destructor also covers a failed ASSERT, which leaves the test
    // function early.
    TrackSpeakersStandInScope() { MAudioTrack::setSpeakerMaker(&makeTrackSpeakersStandIn); }
    ~TrackSpeakersStandInScope() { MAudioTrack::setSpeakerMaker(nullptr); }
};

// Gives null when the connection carries no object or one of another type, so callers assert on
// the result before reading it. The pointer is borrowed from the connection and is good only while
// the track keeps that object.
const TrackSpeakersStandIn* connectionSpeakersOf(const MAudioTrack& track) {
    return dynamic_cast<const TrackSpeakersStandIn*>(track.getConnection().getObject());
}

TEST(MAudioTrackTest, aFlagsWordWithoutTheMarkerNamesTheOlderLayout) {
    TrackSpeakersStandInScope speakers;
    auto* track = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 2));
    track->setTrackFlags(MAudioTrack::kFlag2);
    // One valid archive serves as the template for all cases. Each case then changes a single byte
    // in a copy, so the rest of the record is known to be readable.
    const std::string written = archiveBytes(track);
    track->release();
    // The word is the last thing the track writes (little-endian): 2 | 0x20.
    ASSERT_GE(written.size(), 2u);
    // The low byte of the 16-bit word sits second from the end: kFlag2 is stored as 2, and 0x20 is
    // the marker that newer words carry. If the track ever writes something after this word, the
    // patching below hits the wrong byte, and this check stops the test first.
    ASSERT_EQ(uint8(written[written.size() - 2]), 0x22);
    // The older word keeps its flag bits beside the layout bit.
    struct Case {
        // Bit 0 is the layout code and the remaining bits are stored flags. 0x05 is 1 + 4, so
        // layout 1 with kFlag0; 0x12 is 2 + 16, so layout 0 with kFlag2 and kFlag3. None of the
        // words has 0x20 set, which is what makes them older ones.
        uint8 word;
        int32 layout;
        uint32 flags;
    } cases[] = {
        {0x01, 1, 0u},
        {0x00, 0, 0u},
        {0x05, 1, MAudioTrack::kFlag0},
        {0x12, 0, MAudioTrack::kFlag2 | MAudioTrack::kFlag3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.word));
        std::string bytes = written;
        // Only the low byte is replaced. The high byte stays as it was written, so the word keeps
        // its size and the record its length.
        bytes[bytes.size() - 2] = char(c.word);
        CmObject* loaded = readArchiveBytes(bytes, "MAudioTrack");
        ASSERT_NE(loaded, nullptr);
        auto* older = static_cast<MAudioTrack*>(loaded);
        EXPECT_EQ(older->getOlderLayoutCode(), c.layout);
        EXPECT_EQ(older->getTrackFlags(), c.flags);
        // The channel the track gets is set up from a layout of that code.
        const TrackSpeakersStandIn* made = connectionSpeakersOf(*older);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->layoutCode, c.layout);
        loaded->release();
    }
}

// A channel setup stored with an older track is fuller than the word's mono or stereo: it stays.
TEST(MAudioTrackTest, anOlderWordLeavesAStoredChannelSetupAlone) {
    TrackSpeakersStandInScope speakers;
    auto* track = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 2));
    // Works on a copy of the track's connection. The setup gets into the track only with the
    // setConnection call further down.
    PDeviceConnection record(track->getConnection());
    auto* setup = new FMemoryStream;
    setup->writeInt32(1);
    record.setObject(setup);
    setup->release();
    track->setConnection(record);
    std::string bytes = archiveBytes(track);
    track->release();
    ASSERT_GE(bytes.size(), 2u);
    // Turns the new word into an older one with layout 1. The archive now has both a stored setup
    // and an older layout code, and the setup must win.
    bytes[bytes.size() - 2] = char(0x01);
    CmObject* loaded = readArchiveBytes(bytes, "MAudioTrack");
    ASSERT_NE(loaded, nullptr);
    auto* older = static_cast<MAudioTrack*>(loaded);
    // The code is still read and reported; it just doesn't replace the object on the connection.
    EXPECT_EQ(older->getOlderLayoutCode(), 1);
    FObject* kept = older->getConnection().getObject();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isTypeOf("FMemoryStream"));
    loaded->release();
}

TEST(MAudioTrackTest, aCutRecordFailsToLoad) {
    auto* track = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 2));
    const std::string bytes = archiveBytes(track);
    track->release();
    // Dropping one byte splits the final flags word, dropping two removes it whole, and half the
    // size ends inside the earlier data. A loader that ignored a failed read of the last word
    // would pass the third case and fail the first two.
    for (size_t cut : {bytes.size() - 1, bytes.size() - 2, bytes.size() / 2}) {
        SCOPED_TRACE(cut);
        CmObject* loaded = readArchiveBytes(bytes.substr(0, cut), "MAudioTrack");
        EXPECT_EQ(loaded, nullptr);
        if (loaded) loaded->release();
    }
}

// The track starts without a connection or channel, which is the state in which a count is
// accepted. A refused call, whether for a zero count or for a connected channel, must leave the
// earlier count of 2 and its layout in place.
TEST(MAudioTrackTest, aChannelCountIsTakenOnlyWithoutChannel) {
    TrackSpeakersStandInScope speakers;
    auto* track = new MAudioTrack;
    EXPECT_TRUE(track->setChannelCount(2));
    EXPECT_EQ(track->getRequestedChannels(), 2);
    EXPECT_FALSE(track->setChannelCount(0));
    EXPECT_EQ(track->getRequestedChannels(), 2);
    // The count reaches the channel as the layout the connection carries.
    const TrackSpeakersStandIn* made = connectionSpeakersOf(*track);
    ASSERT_NE(made, nullptr);
    // A count names no older layout, so the maker gets -1 for the code and 2 for the channels.
    EXPECT_EQ(made->layoutCode, -1);
    EXPECT_EQ(made->channelCount, 2);
    // With a channel connected nothing changes.
    auto* channel = new PDeviceNode("Audio 03", nullptr, nullptr);
    track->setConnectedObject(channel);
    // 1 would be a valid count, so the refusal comes from the connected channel alone. The track
    // need not be activated for that: setConnectedObject is enough.
    EXPECT_FALSE(track->setChannelCount(1));
    EXPECT_EQ(track->getRequestedChannels(), 2);
    EXPECT_EQ(connectionSpeakersOf(*track)->channelCount, 2);
    // The channel is disconnected before the test gives up its reference, so the track is not left
    // pointing at it when it is released in turn.
    track->setConnectedObject(nullptr);
    channel->release();
    track->release();
}

TEST(MAudioTrackTest, settingTheMixerIndexAlwaysSucceeds) {
    auto* track = new MAudioTrack;
    EXPECT_TRUE(track->setMixerIndex(3));
    track->release();
}

TEST(MAudioTrackEventTest, newTracksAndTheOlderNameGiveAudioTrackEvents) {
    // create makes the list node and the track along with the event, so the test has just one
    // reference to release. The track's owner must already be the new event.
    MAudioTrackEvent* made = MAudioTrackEvent::create(nullptr, PDeviceConnection("Mixer", 3), u"Vocals");
    ASSERT_NE(made->getAudioTrack(), nullptr);
    EXPECT_EQ(made->getAudioTrack()->getOwnerEvent(), made);
    ASSERT_NE(made->getDataNode(), nullptr);
    made->release();

    // The older class name is registered with the factory but yields a MAudioTrackEvent. What sets
    // it apart is the kFolderImportKey attribute, which marks the event as a folder still to be
    // converted.
    FUnknown* created = ClassFactory::instance()->createInstance("MAudioTrackFolder");
    ASSERT_NE(created, nullptr);
    // The cast goes through FObject because the factory returns an FUnknown pointer. The type is
    // checked by isTypeOf on the next line.
    auto* older = static_cast<MAudioTrackEvent*>(static_cast<FObject*>(created));
    EXPECT_TRUE(older->isTypeOf("MAudioTrackEvent"));
    EXPECT_NE(older->findAttribute(MAudioTrackEvent::kFolderImportKey), nullptr);
    older->release();
}

// An audio folder of an older archive holds its audio track as a child: the loaded event takes
// over that child's track and events, and stays as it is without such a child.
TEST(MAudioTrackEventTest, anOlderFolderLoadsAsTheAudioTrackInside) {
    struct Case {
        const char* name;
        bool withChild;
    } cases[] = {{"with a track inside", true}, {"empty", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* folderNode = new MListNode(u"Folder");
        auto* folderTrack = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 1));
        auto* folder = new MAudioTrackEvent(folderNode, folderTrack);
        // Setting the key by hand makes an ordinary track event archive like an older folder, so
        // the conversion on loading takes place without an older file.
        folder->setAttributeInt(MAudioTrackEvent::kFolderImportKey, 1);
        if (c.withChild) {
            auto* childNode = new MListNode(u"Vocals");
            // Connection index, flag and node name all differ from the folder's. That way the name
            // and flag checked after loading show whose node and track the event ended up with.
            auto* childTrack = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 7));
            childTrack->setTrackFlags(MAudioTrack::kFlag3);
            auto* child = new MAudioTrackEvent(childNode, childTrack);
            MAccessor* accessor = folderNode->newAccessor(MAccessor::kUnlocked);
            // The list node takes over the reference to the inserted event, so child is not
            // released here. The child's track and node are released below because the event holds
            // its own references to them.
            accessor->insert(child);
            accessor->release();
            childTrack->release();
            childNode->release();
        }
        // The folder is archived and then released before anything is loaded, so the checks see
        // just what the bytes gave.
        const std::string bytes = archiveBytes(folder);
        folder->release();
        folderTrack->release();
        folderNode->release();

        CmObject* loaded = readArchiveBytes(bytes, "MAudioTrackEvent");
        ASSERT_NE(loaded, nullptr);
        auto* event = static_cast<MAudioTrackEvent*>(loaded);
        ASSERT_NE(event->getDataNode(), nullptr);
        ASSERT_NE(event->getAudioTrack(), nullptr);
        // Taking over the child's track also means becoming its owner. Without that step the track
        // would still name the child event it was loaded with.
        EXPECT_EQ(event->getAudioTrack()->getOwnerEvent(), event);
        if (c.withChild) {
            EXPECT_EQ(event->getDataNode()->getName(), String(u"Vocals"));
            EXPECT_EQ(event->getAudioTrack()->getTrackFlags(), uint32(MAudioTrack::kFlag3));
        } else {
            EXPECT_EQ(event->getDataNode()->getName(), String(u"Folder"));
        }
        loaded->release();
    }
}

// A track event over a list node holding audio events on clips of 48 kHz.
class AudioTrackFixture : public testing::Test {
protected:
    // The track event holds its own references to the node and the track, and the fixture keeps
    // one of each as well. Tests can therefore use all three pointers up to TearDown.
    void SetUp() override {
        // Dependents (the track event on its content node) register only with a handler in
        // place, as in the program.
        UpdateHandler::instance(true);
        node = new MListNode(u"Audio");
        track = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 1));
        event = new MAudioTrackEvent(node, track);
    }
    void TearDown() override {
        event->release();
        track->release();
        node->release();
    }

    // Start is in seconds, while length and offset are in frames of the 48 kHz clip: start 4.0
    // with 48000 frames ends at 5.0, and an offset of 24000 is half a second. The clip has 480000
    // frames, enough for ten seconds. The event returned belongs to the node, so callers must not
    // release it.
    MAudioEvent* addEvent(double start, double frames, double offsetFrames, bool muted = false) {
        auto* audio = new FakeClipAudio(480000, 48000.0f, u"/takes/take.wav");
        auto* clip = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        auto* added = new MAudioEvent(clip);
        clip->release();
        added->setStart(start);
        added->setLength(frames);
        added->setOffset(offsetFrames);
        added->setVolume(0.5f);
        if (muted) added->setMuted(true);
        MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked);
        accessor->insert(added);
        accessor->release();
        return added;
    }

    struct Played {
        double start, end, offset;
    };
    // Copies the values out of the queue instead of keeping the segments, so a result stays usable
    // after the next rebuild replaces them. The muted stretches are included, since they are
    // segments too.
    std::vector<Played> queued() {
        std::vector<Played> out;
        for (PEvent* e = track->getQueue().first(); e; e = e->nextEvent())
            out.push_back({e->getStart(), e->getEnd(), e->getOffset()});
        return out;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it spans the whole
    // life of the clips the events hold.
    FakeClipAudioScope audioScope;
    MListNode* node = nullptr;
    MAudioTrack* track = nullptr;
    MAudioTrackEvent* event = nullptr;
};

TEST_F(AudioTrackFixture, theTrackEventIsTheTracksOwnerAndMarksItselfAudio) {
    EXPECT_EQ(track->getOwnerEvent(), event);
    EXPECT_EQ(event->getAudioTrack(), track);
    EXPECT_NE(event->getTrackFlags() & MAudioTrackEvent::kAudioTrackFlag, 0);
    // Without a mixer channel the track cannot record.
    EXPECT_EQ(event->getRecordState(), 2);
}

TEST_F(AudioTrackFixture, eachUnmutedEventPlaysAsOneSegmentInStartOrder) {
    // Added out of order on purpose, to show that the queue sorts by start. The event at 1.0 is
    // 96000 frames long and would end at 3.0, but the muted one at 2.0 covers its second half, so
    // it plays from 1.0 to 2.0 only.
    addEvent(4.0, 48000.0, 24000.0);
    addEvent(1.0, 96000.0, 0.0);
    // A muted event still covers what lies beneath it and plays silence there.
    addEvent(2.0, 48000.0, 0.0, true);
    // The count is what lookups compare with their cache, so one rebuild has to raise it by
    // exactly one.
    const int32 before = track->getChangeCount();
    track->rebuildPlayData();
    EXPECT_EQ(track->getChangeCount(), before + 1);

    const auto played = queued();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_DOUBLE_EQ(played[0].start, 1.0);
    EXPECT_DOUBLE_EQ(played[0].end, 2.0);
    EXPECT_DOUBLE_EQ(played[0].offset, 0.0);
    EXPECT_DOUBLE_EQ(played[1].start, 2.0);
    EXPECT_DOUBLE_EQ(played[1].end, 3.0);
    EXPECT_DOUBLE_EQ(played[2].start, 4.0);
    EXPECT_DOUBLE_EQ(played[2].end, 5.0);
    // The queue holds offsets in seconds: 24000 frames at 48 kHz are 0.5.
    EXPECT_DOUBLE_EQ(played[2].offset, 0.5);
    auto* segment = static_cast<PAudioSegment*>(track->getQueue().first());
    EXPECT_FLOAT_EQ(segment->getGain(), 0.5f);
    EXPECT_NE(segment->getSource(), nullptr);
    EXPECT_EQ(static_cast<PAudioSegment*>(segment->nextEvent())->getStream(), nullptr)
        << "the muted event is silent";

    // Events edited later reach the queue through the project's update pass.
    addEvent(8.0, 48000.0, 0.0);
    // The range is the stretch the new event fills, 48000 frames from 8.0 to 9.0. Pushing it makes
    // the track rebuild, so no call to rebuildPlayData is needed here. The fourth segment is the
    // new event; the muted one still counts among the other three.
    event->extendLoopRange(8.0, 9.0);
    event->pushLoopRangeToTrack();
    EXPECT_EQ(queued().size(), 4u);

    // A muted track plays nothing.
    track->setMuted(true);
    track->rebuildPlayData();
    EXPECT_TRUE(queued().empty());
}

TEST_F(AudioTrackFixture, withALaneActiveOnlyThatLanesEventsPlay) {
    // Lane 2 is the empty lane behind the two in use. Activating it gives an empty queue, which is
    // different from -1, where no lane is active and all three events play.
    struct Case {
        int32 activeLane;
        std::vector<double> starts;
    } cases[] = {{-1, {1.0, 2.0, 3.0}}, {1, {2.0, 3.0}}, {0, {1.0}}, {2, {}}};
    // Each event lasts half a second (24000 frames), so none covers another and the starts alone
    // tell which events play.
    addEvent(1.0, 24000.0, 0.0)->setLane(0);
    addEvent(2.0, 24000.0, 0.0)->setLane(1);
    addEvent(3.0, 24000.0, 0.0)->setLane(1);
    auto* lanes = new MLaneNode;
    event->setLaneNode(lanes);
    // The event keeps the lane node from here on. The plain pointer stays usable until
    // setLaneNode(nullptr) at the end of the test.
    lanes->release();
    lanes->setLanesEnabled(true);
    lanes->setLaneCount(event, laneCountOf(event));
    // Lanes 0 and 1 hold events and one empty lane follows, which makes three.
    ASSERT_EQ(lanes->getEventCount(), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activeLane);
        lanes->setActiveLane(c.activeLane < 0 ? nullptr : lanes->getLane(c.activeLane));
        track->rebuildPlayData();
        std::vector<double> starts;
        for (const Played& played : queued()) starts.push_back(played.start);
        EXPECT_EQ(starts, c.starts);
    }
    event->setLaneNode(nullptr);
}

// Without a lane node (as every track the program makes today), or with lanes and none of them
// active, every event plays whatever its lane.
TEST_F(AudioTrackFixture, withoutAnActiveLaneEveryLanePlays) {
    enum Lanes { kNoLaneNode, kLanesOff, kLanesOnNoneActive, kActiveLaneTakenBack };
    struct Case {
        const char* what;
        Lanes lanes;
    } cases[] = {{"no lane node", kNoLaneNode},
                 {"lane node, lanes off", kLanesOff},
                 {"lanes on, no lane active", kLanesOnNoneActive},
                 {"the active lane made inactive again", kActiveLaneTakenBack}};
    addEvent(1.0, 24000.0, 0.0)->setLane(0);
    addEvent(2.0, 24000.0, 0.0)->setLane(1);
    addEvent(3.0, 24000.0, 0.0)->setLane(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lanes != kNoLaneNode) {
            auto* lanes = new MLaneNode;
            event->setLaneNode(lanes);
            lanes->release();
            lanes->setLaneCount(event, laneCountOf(event));
            if (c.lanes != kLanesOff) lanes->setLanesEnabled(true);
            if (c.lanes == kActiveLaneTakenBack) {
                // Activates a lane and takes it back before the rebuild, so a leftover of the
                // first call would show as the event at 2.0 playing alone.
                lanes->setActiveLane(lanes->getLane(1));
                lanes->setActiveLane(nullptr);
            }
        }
        track->rebuildPlayData();
        std::vector<double> starts;
        for (const Played& played : queued()) starts.push_back(played.start);
        EXPECT_EQ(starts, (std::vector<double>{1.0, 2.0, 3.0}));
        // Each case starts again without a lane node, and the next one that needs lanes makes its
        // own.
        event->setLaneNode(nullptr);
    }
}

TEST_F(AudioTrackFixture, theLookupKeepsItsCachedEventUntilThePlayDataChange) {
    addEvent(1.0, 48000.0, 0.0);
    addEvent(4.0, 48000.0, 0.0);
    track->rebuildPlayData();

    AudioEventCache cache;
    // Nothing plays at 3.0, as the first event ends at 2.0, so the lookup gives the next event to
    // come. It returns null only when none follows, as at 10.0 below. The result carries a
    // reference the caller has to release.
    PAudioSegment* found = track->getEventAt(3.0, cache);
    ASSERT_NE(found, nullptr);
    EXPECT_DOUBLE_EQ(found->getStart(), 4.0);
    EXPECT_EQ(cache.changeCount, track->getChangeCount());

    // With the entry set and nothing rebuilt, the entry comes back whatever the time.
    PAudioSegment* first = track->getEventAt(0.0, cache);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->getStart(), 1.0);
    cache.hasEntry = true;
    cache.entry = first;
    // 4.5 lies inside the second event, yet the first one comes back: while the change count
    // matches, the entry is trusted without looking at the time.
    PAudioSegment* cached = track->getEventAt(4.5, cache);
    EXPECT_EQ(cached, first);
    if (cached) cached->release();

    // After a rebuild the queue is searched again.
    track->rebuildPlayData();
    PAudioSegment* fresh = track->getEventAt(4.5, cache);
    ASSERT_NE(fresh, nullptr);
    // The test still holds its reference to first, so its memory can't have been reused and a
    // different pointer really means a new segment.
    EXPECT_NE(fresh, first);
    EXPECT_DOUBLE_EQ(fresh->getStart(), 4.0);
    AudioEventCache empty;
    EXPECT_EQ(track->getEventAt(10.0, empty), nullptr);

    int32 reserved = -1, count = -1;
    // Both variables start at -1 to show that the call writes them. The first is set to 0, the
    // second to the same count the plain overload returns.
    track->getChangeCount(reserved, count);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(count, track->getChangeCount());
    fresh->release();
    first->release();
    found->release();
}

TEST_F(AudioTrackFixture, theTrackEventsOwnAutoFadeSettingIsStoredInBothForms) {
    auto* setting = new MAutoFadeSetting;
    setting->flags = MAutoFadeSetting::kFadeIn;
    setting->fadeLength = 0.25;
    event->setAutoFadeSetting(setting);
    EXPECT_EQ(event->getAutoFadeSetting(), setting);

    FAttributes tree;
    ASSERT_TRUE(event->storeAttributes(tree));
    auto* restored = new MAudioTrackEvent;
    restored->restoreAttributes(tree);
    // Asks for the event's own setting, so a value supplied from elsewhere could not make the
    // check pass.
    ASSERT_NE(restored->getOwnAutoFadeSetting(), nullptr);
    EXPECT_DOUBLE_EQ(restored->getOwnAutoFadeSetting()->fadeLength, 0.25);
    restored->release();

    CmObject* loaded = readArchiveBytes(archiveBytes(event), "MAudioTrackEvent");
    ASSERT_NE(loaded, nullptr);
    auto* copy = static_cast<MAudioTrackEvent*>(loaded);
    ASSERT_NE(copy->getOwnAutoFadeSetting(), nullptr);
    EXPECT_EQ(copy->getOwnAutoFadeSetting()->flags, MAutoFadeSetting::kFadeIn);
    ASSERT_NE(copy->getAudioTrack(), nullptr);
    EXPECT_EQ(copy->getAudioTrack()->getOwnerEvent(), copy);
    loaded->release();
}

// A channel that keeps what the track hands it through the link.
class LinkedChannel : public PDeviceNode, public ITrackChannelLink {
public:
    LinkedChannel() : PDeviceNode("Audio 01", nullptr, nullptr) {}
    // Hands out the link part of the object, whose address can differ from that of the PDeviceNode
    // part. A reference is added first because the caller releases what it gets. Other interfaces
    // are left to PDeviceNode.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == ITrackChannelLink::iid) {
            addRef();
            *obj = static_cast<ITrackChannelLink*>(this);
            return kResultOk;
        }
        return PDeviceNode::queryInterface(iid, obj);
    }
    // Both base classes bring these two methods. Sending them to FObject gives the object a single
    // count, whichever interface pointer is used.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // Keeps a plain pointer without a reference. Calls with null are counted too, so connecting
    // and disconnecting once make two.
    void setTrackSource(IAudioEventSource* value) override {
        source = value;
        sourceCalls++;
    }
    void setTakeCollector(ITakeCollector* value) override {
        collector = value;
        collectorCalls++;
    }
    // Counts calls for the whole of playback only; a call for a time range leaves the counter as
    // it is.
    void invalidatePlayback(bool whole, double, double) override {
        if (whole) invalidations++;
    }
    bool isStopPending() override { return false; }
    bool getTrackArrangement(ASpeakerArrangement*) override { return false; }
    int32 handleMessage(FMessage* message) override {
        // 7 is recognisable as this channel's own reply, against the -1 a track gives when no
        // channel is connected.
        if (message->isMessage("Has Extern Record Folder")) return 7;
        return PDeviceNode::handleMessage(message);
    }

    IAudioEventSource* source = nullptr;
    ITakeCollector* collector = nullptr;
    int32 sourceCalls = 0;
    int32 collectorCalls = 0;
    int32 invalidations = 0;
};

TEST_F(AudioTrackFixture, renamingTheTrackRenamesItsChannel) {
    auto* channel = new LinkedChannel;
    track->setConnectedObject(channel);
    // The track is connected but not activated. In this direction the connection alone is enough
    // for the name to reach the channel.
    event->setName(u"Bass");
    EXPECT_EQ(String(event->getName()), String(u"Bass"));
    EXPECT_STREQ(channel->getName(), "Bass");
    track->setConnectedObject(nullptr);
    channel->release();
}

// A name given to the channel in the mixer comes back to the track while the track plays
// through that channel, and only then.
TEST_F(AudioTrackFixture, renamingTheChannelInTheMixerRenamesTheTrack) {
    UpdateHandler* handler = UpdateHandler::instance(true);
    // The handler is shared, so changes still waiting from earlier are delivered first and can't
    // be taken for those made below.
    handler->deliverDeferedChanges(nullptr);
    auto* channel = new LinkedChannel;
    event->setName(u"Bass");
    track->setConnectedObject(channel);
    ASSERT_TRUE(track->activate());
    // The channel was named "Audio 01" when it was connected. Activating must not bring that name
    // back to the track, even once waiting changes are delivered.
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(String(event->getName()), String(u"Bass"));

    channel->getTitleValue()->setString(u"Lead Vocal");
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(String(event->getName()), String(u"Lead Vocal"));
    EXPECT_STREQ(channel->getName(), "Lead Vocal");
    // An emptied name in the mixer leaves the track's.
    channel->getTitleValue()->setString(u"");
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(String(event->getName()), String(u"Lead Vocal"));

    ASSERT_TRUE(track->deactivate());
    // The channel is still connected here but no longer active, so its new title must not reach
    // the track.
    channel->getTitleValue()->setString(u"Elsewhere");
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(String(event->getName()), String(u"Lead Vocal"));
    track->setConnectedObject(nullptr);
    channel->release();
}

// Switching the active lane changes what the track plays as an edit of its events does: the
// project's update pass rebuilds the play data and tells the channel, with no edit after it.
TEST_F(AudioTrackFixture, switchingTheActiveLaneRebuildsWhatPlaysWithTheUpdatePass) {
    struct Case {
        int32 activeLane; // -1: none
        std::vector<double> starts;
    } cases[] = {{1, {2.0}}, {2, {3.0}}, {-1, {1.0, 2.0, 3.0}}, {0, {1.0}}};
    addEvent(1.0, 24000.0, 0.0)->setLane(0);
    addEvent(2.0, 24000.0, 0.0)->setLane(1);
    addEvent(3.0, 24000.0, 0.0)->setLane(2);
    // The lane node comes with the track into the project, as a track read with lanes does.
    auto* lanes = new MLaneNode;
    event->setLaneNode(lanes);
    lanes->release();
    auto* root = new MRoot(nullptr);
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    event->addRef(); // the list's own; the fixture keeps its reference
    ASSERT_TRUE(list->addEvent(event));
    node->setRoot(root);
    root->setQueueingChanges(true);
    auto* channel = new LinkedChannel;
    track->setConnectedObject(channel);
    ASSERT_TRUE(track->activate());
    lanes->setLanesEnabled(true);
    lanes->setLaneCount(event, laneCountOf(event));
    // Delivers the changes from building the project first, so the counts taken in the loop
    // reflect the lane switches alone.
    LaneProject::deliver();
    ASSERT_EQ(lanes->getEventCount(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activeLane);
        // Taken anew for each case, since the counter keeps growing over the test. The check below
        // asks for at least one more call, not for an exact number.
        const int32 invalidations = channel->invalidations;
        lanes->setActiveLane(c.activeLane < 0 ? nullptr : lanes->getLane(c.activeLane));
        LaneProject::deliver();
        std::vector<double> starts;
        for (const Played& played : queued()) starts.push_back(played.start);
        EXPECT_EQ(starts, c.starts);
        EXPECT_GT(channel->invalidations, invalidations) << "the channel hears of the new play data";
    }
    // The active lane goes with the events that made it: once no lane is active, every lane
    // plays again.
    lanes->setActiveLane(lanes->getLane(3));
    LaneProject::deliver();
    EXPECT_TRUE(queued().empty()) << "the empty lane 3 plays nothing";
    MAccessor* accessor = node->newAccessor(MAccessor::kWrite);
    for (accessor->first(); MEvent* e = accessor->next();)
        if (e->getVertical() == 2) {
            ASSERT_TRUE(accessor->remove(e));
            e->release(); // the node's, handed back
            // The loop must not go on after the removal, and the event at 3.0 is the only one in
            // lane 2.
            break;
        }
    accessor->release();
    LaneProject::deliver();
    // With lane 2 empty, lanes 0 and 1 are in use and one empty lane follows, so the count falls
    // from 4 to 3 in the update pass. The active lane 3 no longer exists, and the lane node is
    // left with none active.
    ASSERT_EQ(lanes->getEventCount(), 3);
    EXPECT_EQ(lanes->getActiveLane(), nullptr);
    std::vector<double> afterRemoval;
    for (const Played& played : queued()) afterRemoval.push_back(played.start);
    EXPECT_EQ(afterRemoval, (std::vector<double>{1.0, 2.0}));
    // The setup is undone from the inside out: channel, lane node, then the event's place in the
    // list. The last delivery runs while the list and root still exist, so changes waiting from
    // the removal find their objects alive.
    ASSERT_TRUE(track->deactivate());
    track->setConnectedObject(nullptr);
    channel->release();
    event->setLaneNode(nullptr);
    ASSERT_TRUE(list->removeEvent(event));
    event->release(); // the list's, handed back
    LaneProject::deliver();
    root->setDataNode(nullptr);
    list->release();
    root->release();
}

// A channel that takes part in soloing, as mixer channels do.
class SoloChannel : public PDeviceNode, public PSoloClient {
public:
    SoloChannel() : PDeviceNode("Audio 02", nullptr, nullptr) {}
    bool applyMute(bool muted) override { return muted; }
};

TEST_F(AudioTrackFixture, aConnectedTrackSolosWithItsChannel) {
    auto* channel = new SoloChannel;
    track->setConnectedObject(channel);
    ASSERT_TRUE(track->activate());
    // Activating puts the track into the channel's solo group and deactivating takes it out. The
    // event passes on the track as its solo client, so soloing the event reaches that group.
    EXPECT_TRUE(channel->isInGroup(track));
    EXPECT_EQ(event->getSoloClient(), static_cast<FObject*>(track));
    ASSERT_TRUE(track->deactivate());
    EXPECT_FALSE(channel->isInGroup(track));
    track->setConnectedObject(nullptr);
    channel->release();
}

// Connecting hands the channel the track's source and collector; disconnecting takes them back
// and ends a take in progress, which keeps what it recorded.
TEST_F(AudioTrackFixture, theChannelGetsTheTracksInterfacesWhileConnected) {
    auto* channel = new LinkedChannel;
    track->setConnectedObject(channel);
    ASSERT_TRUE(track->activate());
    EXPECT_EQ(channel->source, static_cast<IAudioEventSource*>(track));
    EXPECT_EQ(channel->collector, static_cast<ITakeCollector*>(track));
    EXPECT_EQ(channel->invalidations, 1);
    // The record folder questions are the channel's.
    FMessage question("Has Extern Record Folder");
    EXPECT_EQ(track->handleMessage(&question), 7);

    // The file starts with no frames and is given 48000 further down, as a file does that grows
    // during a recording. The take is never finished through the collector, so deactivating has to
    // end it.
    auto* file = new FakeClipAudio(0, 48000.0f, u"/takes/Audio 02.wav");
    auto* take = new PAudioSegment(file);
    take->setStart(2.0);
    ASSERT_TRUE(channel->collector->startRecording(take));
    file->frames = 48000;
    track->deactivate();
    EXPECT_EQ(channel->source, nullptr);
    EXPECT_EQ(channel->collector, nullptr);
    // One call handed the source over and one took it back with null.
    EXPECT_EQ(channel->sourceCalls, 2);
    EXPECT_FALSE(track->getRecorder().isRecording());
    MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked);
    // The take that deactivating ended is on the track as one event.
    EXPECT_EQ(accessor->count(), 1);
    accessor->removeAll();
    accessor->release();
    track->setConnectedObject(nullptr);
    // The same question now gets -1, because no channel is connected to answer it.
    EXPECT_EQ(track->handleMessage(&question), -1);
    take->release();
    file->release();
    channel->release();
}

// A take recorded into the track through its take collector: the clip over the take's file and
// the event on the track, also when the take is cut short by a change of the audio domain.
TEST_F(AudioTrackFixture, aTakeBecomesAnEventOnTheTrackPlayingItsFile) {
    struct Case {
        const char* name;
        bool cutShort;
        // The end decides how many frames the file gets. For 3.0 it is 2.0 s plus 0.5 s of
        // pre-record, so 120000 frames and an event of 96000. For 3.5 it is 144000 frames and an
        // event of 120000.
        double end;
    } cases[] = {{"stopped", false, 3.0}, {"domain changed", true, 3.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* file = new FakeClipAudio(0, 48000.0f, u"/takes/Audio 01.wav");
        file->writing = true;
        auto* take = new PAudioSegment(file);
        take->setStart(1.0);
        take->setOffset(0.5);
        ITakeCollector* collector = track;
        ASSERT_TRUE(collector->startRecording(take));
        EXPECT_TRUE(collector->shiftRecording(0.5));
        // 0.5 s of pre-record and the take up to c.end.
        file->frames = int64((c.end - 1.0 + 0.5) * 48000.0);
        if (c.cutShort) {
            // The take gets no end in this case. Its length has to come from the file: 144000
            // frames less the 24000 of pre-record leave 120000, which is 2.5 s from 1.0 to 3.5.
            FMessage domainChanged(MNodeDomainCommand::kDomainChanged);
            EXPECT_EQ(track->handleMessage(&domainChanged), 1);
        } else {
            take->setEnd(c.end);
            ASSERT_TRUE(collector->finishRecording(take));
        }

        MAudioEvent* recorded = nullptr;
        MAccessor* accessor = node->newAccessor(MAccessor::kUnlocked);
        for (accessor->first(); MEvent* e = accessor->next();)
            if (MAudioEvent* audio = castToMAudioEvent(e)) recorded = audio;
        accessor->release();
        ASSERT_NE(recorded, nullptr);
        EXPECT_DOUBLE_EQ(recorded->getStart(), 1.0);
        EXPECT_DOUBLE_EQ(recorded->getLength(), (c.end - 1.0) * 48000.0);
        // The pre-record stays in the clip and is skipped by the offset, so the event starts at
        // 1.0 with 24000 frames of earlier sound kept before it.
        EXPECT_DOUBLE_EQ(recorded->getOffset(), 0.5 * 48000.0);
        EXPECT_EQ(recorded->getFlags() & MEvent::kRecording, 0u);
        ASSERT_NE(recorded->getClip(), nullptr);
        // The clip must refer to the very file the take was written to, not to a copy of it.
        EXPECT_EQ(recorded->getClip()->getAudio(), file);
        // The take plays from the queue.
        ASSERT_NE(track->getQueue().first(), nullptr);
        EXPECT_DOUBLE_EQ(track->getQueue().first()->getStart(), 1.0);

        // The track UI finds the take while it is on the track.
        void* info = nullptr;
        // queryInterface adds a reference, which is given back by the release at the end of the
        // case.
        ASSERT_EQ(event->queryInterface(IAudioTrackRecordInfo::iid, &info), kResultOk);
        auto* recordInfo = static_cast<IAudioTrackRecordInfo*>(info);
        // With true, the take is returned only while its event is on the track; with false it is
        // returned even after the removal below. Either way the result has to be released.
        FUnknown* last = recordInfo->getLastRecording(true);
        EXPECT_NE(last, nullptr);
        if (last) last->release();

        accessor = node->newAccessor(MAccessor::kUnlocked);
        // Also leaves the node empty for the next case, so the event found there is that case's
        // own take.
        accessor->removeAll();
        accessor->release();
        EXPECT_EQ(recordInfo->getLastRecording(true), nullptr);
        // Gone from the track, the take's event is still a valid object for those who ask.
        FUnknown* gone = recordInfo->getLastRecording(false);
        EXPECT_NE(gone, nullptr);
        if (gone) gone->release();
        recordInfo->release();
        take->release();
        file->release();
    }
}

} // namespace
