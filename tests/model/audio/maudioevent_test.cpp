// Audio events: the keys of both stored forms with their older versions, the snap and sync
// values, the crossfade links, copies, rate changes and what takes part in play slicing.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/events/mevent.h"
#include "tests/model/audio/audiomodeltesting.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Collects which of the listed keys the tree holds. A key missing from this list goes unnoticed,
// so a newly stored attribute has to be added here before the comparison with the expected set can
// catch it.
std::set<std::string> keysOf(FAttributes& tree) {
    std::set<std::string> keys;
    for (const char8* key :
         {"Start", "Length", "Offset", "SnapPoint", "Priority", "Lane", "Volume", "Description", "AudioClip",
          "Flags", "AudioEventFlags", "FadeIn", "FadeOut", "Additional Attributes"})
        if (tree.contains(key)) keys.insert(key);
    return keys;
}

// An event on a clip of 1000 frames at 44100, with its own reference to the clip.
class AudioEventFixture : public testing::Test {
protected:
    void SetUp() override {
        auto* audio = new FakeClipAudio(1000, 44100.0f, u"/takes/take 1.wav");
        clip = new PAudioClip(static_cast<PClipAudio*>(audio));
        // The clip keeps the audio alive from here on, so the reference from new is given up at
        // once.
        audio->release();
    }
    // Gives up the fixture's own reference to the clip; the events made in a test are released by
    // that test.
    void TearDown() override { clip->release(); }

    // The caller owns the returned event and must release it. The length counts frames of the
    // clip, which is why the rate tests below see it scaled.
    MAudioEvent* newEvent(double start, double length) {
        auto* event = new MAudioEvent(clip);
        event->setStart(start);
        event->setLength(length);
        return event;
    }

    // Outlives the clip's release, because TearDown runs before the fixture's members are
    // destroyed.
    FakeClipAudioScope audioScope;
    PAudioClip* clip = nullptr;
};

// Applies one change to a fresh event and compares the whole set of keys, so a superfluous key
// fails just as a missing one does. A value left at its default writes no entry, apart from the
// keys in the set below.
TEST(MAudioEventTest, theAttributeFormWritesOnlyWhatDiffersFromTheDefaults) {
    FakeClipAudioScope audioScope;
    const std::set<std::string> always{"Start", "Length", "Priority", "AudioClip", "Additional Attributes"};
    struct Case {
        const char* change;
        void (*apply)(MAudioEvent&);
        std::set<std::string> added;
    } cases[] = {
        {"defaults", [](MAudioEvent&) {}, {}},
        {"an offset", [](MAudioEvent& e) { e.setOffset(5.0); }, {"Offset"}},
        {"a snap point", [](MAudioEvent& e) { e.setSnapPoint(3.0); }, {"SnapPoint"}},
        {"a lane", [](MAudioEvent& e) { e.setLane(2); }, {"Lane"}},
        {"a volume", [](MAudioEvent& e) { e.setVolume(0.5f); }, {"Volume"}},
        {"a description", [](MAudioEvent& e) { e.setDescription(u"Vox"); }, {"Description"}},
        {"a storable flag", [](MAudioEvent& e) { e.setMuted(true); }, {"Flags"}},
        {"audio flags", [](MAudioEvent& e) { e.setFollowsOverlap(false); }, {"AudioEventFlags"}},
        {"fades",
         [](MAudioEvent& e) {
             e.setFadeInLength(1.0);
             e.setFadeOutLength(2.0);
         },
         {"FadeIn", "FadeOut"}},
    };
    auto* audio = new FakeClipAudio(100, 44100.0f);
    auto* clip = new PAudioClip(static_cast<PClipAudio*>(audio));
    audio->release();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A new event for each case keeps one change from showing up in the next case's keys.
        auto* event = new MAudioEvent(clip);
        c.apply(*event);
        auto* tree = new FAttributes;
        EXPECT_TRUE(event->storeAttributes(*tree));
        std::set<std::string> expected = always;
        expected.insert(c.added.begin(), c.added.end());
        EXPECT_EQ(keysOf(*tree), expected);
        tree->release();
        event->release();
    }
    clip->release();
}

// When the tree has no "Lane", "Vertical" supplies the lane and adds 65536 per step to the
// priority: 2 gives lane 2 and 10 + 2 * 65536 = 131082. Where "Lane" is present it wins and
// "Vertical" is ignored, so the third row keeps lane 1 and priority 10.
TEST(MAudioEventTest, theOlderVerticalKeyGivesTheLaneAndRaisesThePriority) {
    struct Case {
        bool hasLane;
        int64 laneValue;
        bool hasVertical;
        int64 vertical;
        int32 lane;
        int32 priority;
    } cases[] = {
        {false, 0, true, 2, 2, 10 + 131072},
        {false, 0, true, 0, 0, 10},
        {true, 1, true, 2, 1, 10},
        {false, 0, false, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasLane << " " << c.hasVertical << " " << c.vertical);
        auto* tree = new FAttributes;
        tree->setFloat(MEvent::kStartKey, 0.0);
        tree->setFloat(MEvent::kLengthKey, 10.0);
        tree->setInt("Priority", 10);
        if (c.hasLane) tree->setInt("Lane", c.laneValue);
        if (c.hasVertical) tree->setInt("Vertical", c.vertical);
        auto* event = new MAudioEvent;
        // A lane other than any expected one, so that the last row proves restoring sets the lane
        // to 0 when neither key is there.
        event->setLane(7);
        EXPECT_TRUE(event->restoreAttributes(*tree));
        EXPECT_EQ(event->getLane(), c.lane);
        EXPECT_EQ(event->getPriority(), c.priority);
        // The tree holds no volume, so restoring has to yield the default of 1.
        EXPECT_FLOAT_EQ(event->getVolume(), 1.0f);
        tree->release();
        event->release();
    }
}

// The fields get different values, so that two of them read in the wrong order would show. The
// same event is read back as version 4 and as version 3, and the two results may differ in the
// priority alone.
TEST_F(AudioEventFixture, theBinaryFormKeepsEveryFieldAndOlderVersionsRaiseThePriority) {
    MAudioEvent* event = newEvent(100.0, 400.0);
    event->setOffset(20.0);
    event->setSnapPoint(30.0);
    event->setPriority(5);
    event->setLane(1);
    event->setVolume(0.25f);
    event->setDescription(u"Take");
    event->setAudioFlags(MAudioEvent::kEndMayPassClip);
    event->setFadeInLength(10.0);
    event->setFadeOutLength(20.0);
    event->setFadeOutSplice(0.75);
    event->setPitchFactor(2.0);
    const std::string bytes = archiveBytes(event);
    // The audio flags set above must not remain as an attribute on the event once it has been
    // written; the loaded event is held to the same rule below.
    EXPECT_EQ(event->findAttribute(MAudioEvent::kAudioFlagsKey), nullptr);
    // Older writers kept the lane in the slot before the volume, which the current one fills
    // with 0; the event ends the bytes (volume and lane are its last eight).
    std::string older = withClassVersion(bytes, "MAudioEvent", 3);
    FMemoryStream laneSlot;
    laneSlot.writeInt32(1);
    // Volume and lane take the last eight bytes, so the four bytes of the older slot begin twelve
    // before the end. A field appended to the stored form would shift this position.
    older.replace(older.size() - 12, 4, streamBytes(laneSlot));

    struct Case {
        int16 version;
        std::string bytes;
        int32 priority;
    } cases[] = {{4, bytes, 5}, {3, older, 5 + 2 * 65536}};
    // The version 4 bytes keep the priority of 5, while the version 3 bytes come back with 5 +
    // 131072 = 131077.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CmObject* read = readArchiveBytes(c.bytes, "MAudioEvent");
        ASSERT_NE(read, nullptr);
        auto* back = static_cast<MAudioEvent*>(read);
        EXPECT_DOUBLE_EQ(back->getStart(), 100.0);
        EXPECT_DOUBLE_EQ(back->getLength(), 400.0);
        EXPECT_DOUBLE_EQ(back->getOffset(), 20.0);
        EXPECT_DOUBLE_EQ(back->getSnapPoint(), 30.0);
        EXPECT_EQ(back->getPriority(), c.priority);
        EXPECT_EQ(back->getLane(), 1);
        EXPECT_FLOAT_EQ(back->getVolume(), 0.25f);
        EXPECT_EQ(String(back->getDescriptionOrNull()), String(u"Take"));
        EXPECT_EQ(back->getAudioFlags(), MAudioEvent::kEndMayPassClip);
        EXPECT_EQ(back->findAttribute(MAudioEvent::kAudioFlagsKey), nullptr);
        EXPECT_DOUBLE_EQ(back->getFadeInLength(), 10.0);
        EXPECT_DOUBLE_EQ(back->getFadeOutLength(), 20.0);
        EXPECT_DOUBLE_EQ(back->getFadeOutSplice(), 0.75);
        EXPECT_DOUBLE_EQ(back->getPitchFactor(), 2.0);
        ASSERT_NE(back->getClip(), nullptr);
        EXPECT_EQ(back->getClip()->getFrameCount(), 1000);
        back->release();
    }
    event->release();
}

// Checks the values after a round trip through the bytes: a length of 0.25 is read as 1 and an
// offset of -4 as 0. The event has no clip, so these limits do not depend on one.
TEST(MAudioEventTest, aLoadedLengthBelowOneBecomesOneAndANegativeOffsetZero) {
    auto* event = new MAudioEvent;
    event->setLength(0.25);
    event->setOffset(-4.0);
    CmObject* read = readArchiveBytes(archiveBytes(event), "MAudioEvent");
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<MAudioEvent*>(read)->getLength(), 1.0);
    EXPECT_DOUBLE_EQ(static_cast<MAudioEvent*>(read)->getOffset(), 0.0);
    read->release();
    event->release();
}

// The snap offset is the snap point minus the event's offset, held between 0 and the length. With
// offset 10 and length 4, a snap point of 12 gives 2, 20 gives 10 and is cut to 4, and 5 gives -5
// and is raised to 0. Both edges, 10 and 14, still count as inside.
TEST(MAudioEventTest, theSnapOffsetStaysInsideTheEvent) {
    struct Case {
        double snapPoint;
        double snapOffset;
    } cases[] = {{12.0, 2.0}, {20.0, 4.0}, {5.0, 0.0}, {10.0, 0.0}, {14.0, 4.0}};
    auto* event = new MAudioEvent;
    event->setOffset(10.0);
    event->setLength(4.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapPoint);
        event->setSnapPoint(c.snapPoint);
        EXPECT_DOUBLE_EQ(event->getSnapOffset(), c.snapOffset);
    }
    // The reverse direction adds the event's offset again: 10 + 1.5 = 11.5.
    event->setSnapOffset(1.5);
    EXPECT_DOUBLE_EQ(event->getSnapPoint(), 11.5);
    // A point beyond the end is treated in two ways. getClampedSnapPoint(true) answers with the
    // nearest edge, 10 + 4 = 14, whereas clampSnapPoint resets the stored point to 0 and does not
    // move it to that edge.
    event->setSnapPoint(30.0);
    EXPECT_DOUBLE_EQ(event->getClampedSnapPoint(true), 14.0);
    event->clampSnapPoint();
    EXPECT_DOUBLE_EQ(event->getSnapPoint(), 0.0);
    event->release();
}

// These values live as optional attributes, and setting the neutral one removes the entry. For
// factors that is 1, for the sync offset 0, where a tiny remainder such as 1e-15 counts as 0 too.
TEST(MAudioEventTest, neutralValuesLeaveNoEntry) {
    struct Case {
        const char* what;
        int32 key;
        void (*set)(MAudioEvent&, double);
        double kept;
        double neutral;
    } cases[] = {
        {"pitch", MAudioEvent::kPitchFactorKey, [](MAudioEvent& e, double v) { e.setPitchFactor(v); }, 1.5,
         1.0},
        {"stretch", MAudioEvent::kStretchFactorKey, [](MAudioEvent& e, double v) { e.setStretchFactor(v); },
         0.5, 1.0},
        {"sync", MAudioEvent::kSyncOffsetKey, [](MAudioEvent& e, double v) { e.setSyncOffset(v); }, 0.25,
         1e-15},
        {"sync zero", MAudioEvent::kSyncOffsetKey, [](MAudioEvent& e, double v) { e.setSyncOffset(v); }, 0.25,
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* event = new MAudioEvent;
        // The entry has to exist first; otherwise its absence after the neutral value would prove
        // nothing.
        c.set(*event, c.kept);
        EXPECT_NE(event->findAttribute(c.key), nullptr);
        c.set(*event, c.neutral);
        EXPECT_EQ(event->findAttribute(c.key), nullptr);
        event->release();
    }
}

// The event's interface answers the kind queries: an audio event is of kind "audio" in any case.
TEST(MAudioEventTest, theEventInterfaceNamesTheAudioKind) {
    auto* event = new MAudioEvent;
    IEventObject* object = event->getEventObject();
    for (const char8* kind : {"audio", "Audio", "AUDIO"}) EXPECT_TRUE(object->isKind(kind)) << kind;
    EXPECT_FALSE(object->isKind("part"));
    EXPECT_FALSE(object->isKind("track"));
    event->release();
}

// The casts find an audio event behind the object itself or any of its interfaces, and nothing
// behind another event.
TEST(MAudioEventTest, theCastsFindTheAudioEventBehindItsInterfaces) {
    auto* event = new MAudioEvent;
    // An object of another class, for which the casts must answer null instead of a wrongly typed
    // pointer.
    auto* other = new MFadeIn;
    EXPECT_EQ(castToMAudioEvent(event), event);
    EXPECT_EQ(castToMAudioEvent(other), nullptr);
    EXPECT_EQ(castToMAudioEvent(nullptr), nullptr);
    EXPECT_EQ(queryMAudioEvent(event->getEventObject()), event);
    EXPECT_EQ(queryMAudioEvent(static_cast<FObject*>(event)), event);
    EXPECT_EQ(queryMAudioEvent(static_cast<FObject*>(other)), nullptr);
    EXPECT_EQ(queryMAudioEvent(nullptr), nullptr);
    other->release();
    event->release();
}

TEST(MAudioEventTest, movingTheStartKeepsTheSyncPosition) {
    auto* event = new MAudioEvent;
    event->setStart(10.0);
    event->setSyncOffset(2.0);
    event->setStartKeepingSync(11.5);
    EXPECT_DOUBLE_EQ(event->getStart() + event->getSyncOffset(), 12.0);
    // With the start on the sync position itself the offset becomes 0, which is neutral, so the
    // attribute goes away.
    event->setStartKeepingSync(12.0);
    EXPECT_EQ(event->findAttribute(MAudioEvent::kSyncOffsetKey), nullptr);
    event->release();
}

TEST_F(AudioEventFixture, aCopyHasNoCrossfadePartner) {
    MAudioEvent* left = newEvent(0.0, 500.0);
    MAudioEvent* right = newEvent(400.0, 500.0);
    // One call sets both ends: the left event's next partner and the right event's previous one.
    MAudioEvent::linkCrossfade(left, right);
    EXPECT_EQ(left->getNextPartner(), right);
    EXPECT_EQ(right->getPrevPartner(), left);
    left->setSyncOffset(0.5);
    // The copy shares the clip and takes over the sync offset but not the link. Otherwise two
    // events would claim the same right partner, whose back link can name just one of them.
    auto* copy = static_cast<MAudioEvent*>(left->clone());
    EXPECT_EQ(copy->getNextPartner(), nullptr);
    EXPECT_EQ(left->getNextPartner(), right);
    EXPECT_DOUBLE_EQ(copy->getSyncOffset(), 0.5);
    EXPECT_EQ(copy->getClip(), clip);
    // This call yields no event, so there is nothing more to release.
    EXPECT_EQ(left->duplicate(1), nullptr);
    copy->release();
    left->release();
    right->release();
}

TEST_F(AudioEventFixture, aPartnerThatGoesTakesItsLinksAlong) {
    // The links hold no reference: without this the survivor would point at a freed event.
    MAudioEvent* left = newEvent(0.0, 500.0);
    MAudioEvent* right = newEvent(400.0, 500.0);
    MAudioEvent::linkCrossfade(left, right);
    // Drops the last reference, so the event is destroyed here and must clear the link its partner
    // holds. The attribute has to be gone as well, not merely read as null.
    right->release();
    EXPECT_EQ(left->getNextPartner(), nullptr);
    EXPECT_EQ(left->findAttribute(MAudioEvent::kNextPartnerKey), nullptr);

    MAudioEvent* other = newEvent(400.0, 500.0);
    MAudioEvent::linkCrossfade(left, other);
    // The same in the other direction: now the left event goes, and the right one's back link must
    // be cleared.
    left->release();
    EXPECT_EQ(other->getPrevPartner(), nullptr);
    other->release();
}

TEST_F(AudioEventFixture, relinkingDropsTheOldPartnersBackLink) {
    MAudioEvent* left = newEvent(0.0, 500.0);
    MAudioEvent* first = newEvent(400.0, 500.0);
    MAudioEvent* second = newEvent(450.0, 500.0);
    MAudioEvent::linkCrossfade(left, first);
    // Linking left to a second event has to undo the first link at both ends, or the first event
    // would go on naming left as its partner.
    MAudioEvent::linkCrossfade(left, second);
    EXPECT_EQ(first->getPrevPartner(), nullptr);
    EXPECT_EQ(second->getPrevPartner(), left);
    EXPECT_TRUE(left->isCrossfadePartner(second));
    // Null in place of the right event just dissolves the link.
    MAudioEvent::linkCrossfade(left, nullptr);
    EXPECT_EQ(left->getNextPartner(), nullptr);
    left->release();
    first->release();
    second->release();
}

// The tree refers to the living partner, not to a copy of it. Restoring therefore links the new
// event to the same right event and moves that event's back link over to the restored one.
TEST_F(AudioEventFixture, theFollowingLinkSurvivesTheAttributeForm) {
    MAudioEvent* left = newEvent(0.0, 500.0);
    MAudioEvent* right = newEvent(400.0, 500.0);
    MAudioEvent::linkCrossfade(left, right);
    auto* tree = new FAttributes;
    EXPECT_TRUE(left->storeAttributes(*tree));
    auto* restored = new MAudioEvent;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    EXPECT_EQ(restored->getNextPartner(), right);
    EXPECT_EQ(right->getPrevPartner(), restored);
    tree->release();
    restored->release();
    left->release();
    right->release();
}

// The factor applies to what is measured in the clip's frames: length 400 becomes 800, offset 10
// becomes 20, and the fades double likewise. The start is a place on the track and stays at 100.
TEST_F(AudioEventFixture, aRateChangeScalesTheEventsOwnTimesButNotItsStart) {
    MAudioEvent* event = newEvent(100.0, 400.0);
    event->setOffset(10.0);
    event->setSnapPoint(20.0);
    event->setFadeInLength(5.0);
    event->setFadeOutLength(6.0);
    FMessage message(MAudioEvent::kClipRateChangedMessage);
    message.setFloat(MAudioEvent::kFactorAttribute, 2.0);
    event->handleMessage(&message);
    EXPECT_DOUBLE_EQ(event->getStart(), 100.0);
    EXPECT_DOUBLE_EQ(event->getLength(), 800.0);
    EXPECT_DOUBLE_EQ(event->getOffset(), 20.0);
    EXPECT_DOUBLE_EQ(event->getSnapPoint(), 40.0);
    EXPECT_DOUBLE_EQ(event->getFadeInLength(), 10.0);
    EXPECT_DOUBLE_EQ(event->getFadeOutLength(), 12.0);
    event->release();
}

// The event must last as long as before: 441 frames at 44100 are 10 ms, and at 88200 the same 10
// ms need 882 frames.
TEST_F(AudioEventFixture, aClipOfAnotherRateRescalesTheEvent) {
    MAudioEvent* event = newEvent(0.0, 441.0);
    auto* faster = new FakeClipAudio(2000, 88200.0f);
    auto* other = new PAudioClip(static_cast<PClipAudio*>(faster));
    faster->release();
    event->setDataObject(other);
    EXPECT_DOUBLE_EQ(event->getLength(), 882.0);
    EXPECT_EQ(event->getClip(), other);
    // The count of playing events moves with the event from the old clip to the new one.
    EXPECT_EQ(other->countPlayingEvents(), 1);
    EXPECT_EQ(clip->countPlayingEvents(), 0);
    // Destroying the event must take it off its clip's count. The test still holds its own
    // reference to the clip, so the count can be read afterwards.
    event->release();
    EXPECT_EQ(other->countPlayingEvents(), 0);
    other->release();
}

// A recording event is not played whatever the argument says, while a muted one drops out just
// when muted events are to count as deleted. The position lock has no influence.
TEST(MAudioEventTest, mutedEventsCountAsDeletedOnlyWhenAsked) {
    struct Case {
        uint32 flags;
        bool mutedAsDeleted;
        bool played;
    } cases[] = {
        {0, false, true},
        {MEvent::kMuted, false, true},
        {MEvent::kMuted, true, false},
        {MEvent::kRecording, false, false},
        {MEvent::kRecording, true, false},
        {MEvent::kPositionLock, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.mutedAsDeleted);
        auto* event = new MAudioEvent;
        event->setFlags(c.flags);
        EXPECT_EQ(event->isPlayedInArrangement(c.mutedAsDeleted), c.played);
        event->release();
    }
}

TEST_F(AudioEventFixture, theDisplayNameJoinsDescriptionAndClipName) {
    MAudioEvent* event = newEvent(0.0, 10.0);
    EXPECT_EQ(event->getDisplayName(), clip->getName());
    event->setDescription(u"Lead");
    // The clip's name is put in brackets after the description; with no description it stands
    // alone.
    EXPECT_EQ(event->getDisplayName(), String(u"Lead (") + clip->getName() + String(u")"));
    event->release();
}

TEST_F(AudioEventFixture, anEventOnAClipTakesTheClipsSyncPointAsSnapPoint) {
    // Set before the event is made, since the event takes the point over from its clip on
    // construction. The value of 250 lies far outside the length of 10 and is still returned, so
    // getSnapPoint gives the stored point without limiting it to the event.
    clip->setSyncPoint(250);
    MAudioEvent* event = newEvent(0.0, 10.0);
    EXPECT_DOUBLE_EQ(event->getSnapPoint(), 250.0);
    event->release();
}

} // namespace
