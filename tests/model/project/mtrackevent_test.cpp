// Track events: the loop range (and a lane's, which lives on the track whose content it shows)
// and its way to the connection, the lock and removal tests, the root hook, copies, the stored
// forms with crafted inputs, the track-kind registry and marker tracks.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/markers/mmarkertracklookup.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackkinds.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Writes the layout of the track's first stored version: connection, colour, height (the
// archive's record of "MTrackEvent" is set to that version with trackVersionSetTo).
class FirstVersionTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(FirstVersionTrack, MTrackEvent)

    bool save(CmArchive& archive) override {
        // Objects go through the archive and plain values straight to its stream, so both share
        // one byte sequence and the order of calls is the layout.
        FStream* stream = archive.getStream();
        // The null stands where the connection belongs, followed by the colour and the height with
        // no delay after them. The chain stops at the first failed write and reports it.
        return MEvent::save(archive) && archive.writeObject(nullptr) && stream->writeUInt32(color) &&
               stream->writeInt32(getHeight());
    }
    // Zero is written like any other value, but the reader is expected to treat it as no colour at
    // all.
    uint32 color = 0;
};

} // namespace
CMOBJECT_REGISTER(FirstVersionTrack, MTrackEvent, 1)

namespace {

// A kind of track with a class version of its own that leaves both stored forms to the track.
class OwnVersionTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(OwnVersionTrack, MTrackEvent)
};

} // namespace
// The number here differs from the 1 and 2 used for the track part's layouts, so a reader that
// chose the track layout by the class's own version would go wrong.
CMOBJECT_REGISTER(OwnVersionTrack, MTrackEvent, 0)

namespace {

// Writes a data node where the connection belongs, as a forged file would.
class ForgedConnectionTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(ForgedConnectionTrack, MTrackEvent)

    bool save(CmArchive& archive) override {
        FStream* stream = archive.getStream();
        // The node takes the connection's place, and the values after it follow the current
        // layout: height 50, delay 0.0 and an empty reserved place. Only the type of the first
        // object is out of order.
        MDataNode impostor(u"Impostor");
        // The node lives on the stack and must not be deleted by a release. The extra reference
        // keeps its count above zero whatever the archive takes and gives back.
        impostor.addRef();
        return MEvent::save(archive) && archive.writeObject(&impostor) && stream->writeInt32(50) &&
               stream->writeDouble(0.0) && archive.writeObject(nullptr);
    }
};

} // namespace
CMOBJECT_REGISTER(ForgedConnectionTrack, MTrackEvent, 2)

// The object a newer file may hold in the place a track keeps for later use; it counts the
// references taken on it and given back, which balance once reader and track are gone.
namespace reserved {
class MAutomationNode : public CmObject {
public:
    CMOBJECT_CLASS(MAutomationNode, CmObject)
    uint32 addRef() override {
        // Only explicit calls are counted. The reference an object is born with never passes
        // through here, which is why a balanced life ends with one more release than references
        // taken.
        ++taken;
        return CmObject::addRef();
    }
    uint32 release() override {
        ++given;
        return CmObject::release();
    }
    // The counters are static because the test reads them after the object is gone. They are
    // shared by all instances, so a test has to reset them before the part it wants to measure.
    static inline int32 taken = 0;
    static inline int32 given = 0;
};
CMOBJECT_REGISTER(MAutomationNode, CmObject, 0)
} // namespace reserved

namespace {

// Writes such an object in the reserved place.
class ReservedObjectTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(ReservedObjectTrack, MTrackEvent)

    bool save(CmArchive& archive) override {
        FStream* stream = archive.getStream();
        auto* node = new reserved::MAutomationNode;
        // The result is kept in a variable because the node has to stay alive until the archive
        // has written it and can be released only afterwards.
        const bool done = MEvent::save(archive) && archive.writeObject(nullptr) && stream->writeInt32(40) &&
                          stream->writeDouble(0.0) && archive.writeObject(node);
        node->release();
        return done;
    }
};

} // namespace
CMOBJECT_REGISTER(ReservedObjectTrack, MTrackEvent, 2)

namespace {

// A track made with a lane node, as the lane model will make them.
class LanedTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(LanedTrack, MTrackEvent)
    LanedTrack() {
        auto* lanes = new MDataNode(u"Lanes");
        // The track keeps the node by a reference of its own, so the constructor gives back the
        // one it got from new. Without that release the node would outlive the track.
        setLaneNode(lanes);
        lanes->release();
    }
};

} // namespace
CMOBJECT_REGISTER(LanedTrack, MTrackEvent, 2)

namespace {

// Key under which the lane state travels in the binary form. The tests expect it to be absent from
// the track both after writing and after reading.
constexpr int32 kLExp = eventAttributeId("LExp");
// Older key for the same state. It is still read, and like the current one it is removed from the
// track once read.
constexpr int32 kAuto = eventAttributeId("Auto");
// A restore in template mode leaves this entry on the track, and a plain restore does not.
constexpr int32 kFttp = eventAttributeId("fttp");
// In-place editing is on when this entry exists with a value other than 0. Switching it off
// removes the entry instead of storing 0.
constexpr int32 kInPl = eventAttributeId("InPl");
// NaN is unequal even to itself, so the tests feed it in and compare the mended result with 0.0,
// never with this constant.
constexpr double kTrackEventNaN = std::numeric_limits<double>::quiet_NaN();
// The node flag of a lane node whose lanes are on.
constexpr uint32 kTrackEventLanesOn = 0x800;

// A connection that records what the track hands it.
class RecordingConnection : public MTrack {
public:
    // The base is not called, so the range ends here and the tests can count the calls as well as
    // compare the values.
    void setLoopRange(double from, double to) override { ranges.push_back({from, to}); }
    bool setMuted(bool muted) override {
        mutes.push_back(muted);
        return MTrack::setMuted(muted);
    }
    std::vector<std::pair<double, double>> ranges;
    std::vector<bool> mutes;
};

// A lane: it shows the content of the track whose data node it is built on.
class LaneTrack : public MTrackEvent {
public:
    using MTrackEvent::MTrackEvent;
    // With this answer the range calls go to the first track that uses the same content node, and
    // the lane keeps no range itself.
    bool isLaneTrack() const override { return true; }
};

class FolderTrack : public MTrackEvent {
public:
    using MTrackEvent::MTrackEvent;
    // The search for an enclosing folder stops only at tracks that answer true here and passes
    // over plain tracks on its way up.
    bool isFolder() const override { return true; }
};

// Counts the root hook's calls.
class TrackEventHookTrack : public MTrackEvent {
public:
    // The root is stored without a reference, so the recorded pointers serve only for comparison
    // with a root the test still holds.
    void onRootChanged(bool attached, MRoot* root) override { calls.push_back({attached, root}); }
    std::vector<std::pair<bool, MRoot*>> calls;
};

// Owns the objects of one test, released in reverse order.
struct Held {
    ~Held() {
        // Later objects often use earlier ones, for example a track and its content node, so the
        // users go first. The destructor also runs when an ASSERT leaves the test early.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) (*it)->release();
    }
    template <class T> T* operator()(T* object) {
        // Null passes through unrecorded, so a result that may be null, such as that of
        // fromArchive, can be wrapped first and checked afterwards.
        if (object) objects.push_back(object);
        return object;
    }
    std::vector<CmObject*> objects;
};

// Leaves the process-wide copy words as they were.
struct CopyWordsReset {
    ~CopyWordsReset() {
        // Zero is the resting value of both words. A word left set by a failed test would change
        // how the tests after it store and restore.
        CopyModeFlags::partialStore = 0;
        CopyModeFlags::restoreMode = 0;
    }
};

// Turns the range into text for easy comparison. std::to_string prints six decimals, so 5 to 7
// reads "5.000000..7.000000", and "none" stands for a range that getLoopRange does not report as
// valid.
std::string rangeOf(const MTrackEvent& track) {
    double from = 0.0, to = 0.0;
    if (!track.getLoopRange(from, to)) return "none";
    return std::to_string(from) + ".." + std::to_string(to);
}

TEST(MTrackEventTest, loopRangeGrowsFromEmptyClearsAndReachesTheConnection) {
    struct Case {
        const char* name;
        // Applied in order, each one widening the range to cover both old and new. {5, 7}, {6, 9},
        // {2, 3} gives 5..7, then 5..9, then 2..9, so the gap between 3 and 5 is covered as well.
        std::vector<std::pair<double, double>> extensions;
        int32 trackFlags;
        const char* expected;
        // What the connection must receive. An empty or invalid range is still sent, as 0..0, so a
        // range pushed earlier is overwritten.
        std::pair<double, double> pushed;
    } cases[] = {
        {"empty", {}, 0, "none", {0, 0}},
        {"first extension", {{5, 7}}, 0, "5.000000..7.000000", {5, 7}},
        {"grows both ways", {{5, 7}, {6, 9}, {2, 3}}, 0, "2.000000..9.000000", {2, 9}},
        {"a point is kept but is not valid", {{4, 4}}, 0, "none", {0, 0}},
        {"a point then grows", {{4, 4}, {4, 6}}, 0, "4.000000..6.000000", {4, 6}},
        {"whole track",
         {{0, MDataNode::kTimelineEnd}},
         0,
         "0.000000..2592000.000000",
         {0, MDataNode::kTimelineEnd}},
        {"not playable", {{5, 7}}, MTrackEvent::kNotPlayable, "none", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held held;
        auto* connection = held(new RecordingConnection);
        // This reference is given back right after the constructor, which takes one of its own.
        // Afterwards the holder and the track own one each.
        connection->addRef();
        auto* track = held(new MTrackEvent(nullptr, connection));
        connection->release();
        track->setTrackFlags(c.trackFlags);
        EXPECT_EQ(track->isPlayable(), !(c.trackFlags & MTrackEvent::kNotPlayable));
        // A track that may not play ignores extensions, so its range stays empty however often
        // this runs.
        for (auto [from, to] : c.extensions) track->extendLoopRange(from, to);
        EXPECT_EQ(rangeOf(*track), c.expected);
        track->pushLoopRangeToTrack();
        // Exactly one call is expected even for an empty range. ASSERT is needed because the next
        // line reads the first entry.
        ASSERT_EQ(connection->ranges.size(), 1u);
        EXPECT_EQ(connection->ranges[0], c.pushed);
        track->clearLoopRange();
        EXPECT_EQ(rangeOf(*track), "none");
        // Cleared means empty again: the next extension starts afresh.
        track->extendLoopRange(8, 10);
        // The old range must not leak in: after 5..7 a missed clear would give 5..10 here. The
        // track that may not play still refuses.
        EXPECT_EQ(rangeOf(*track), c.trackFlags ? "none" : "8.000000..10.000000");
    }
    // Without a connection nothing is pushed and nothing breaks.
    Held held;
    held(new MTrackEvent)->pushLoopRangeToTrack();
}

TEST(MTrackEventTest, aLaneKeepsItsRangeOnTheTrackWhoseContentItShows) {
    struct Case {
        const char* name;
        bool ownerTrack; // another track holds the content node first
        bool ownerPlays;
        // True only if another track uses the content node before the lane does and that track may
        // play. Otherwise the lane's extensions are lost.
        bool reachesOwner;
    } cases[] = {
        {"on the parent's content", true, true, true},
        {"parent does not play", true, false, false},
        {"the lane is the node's first owner", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held held;
        auto* content = held(new MDataNode(u"Content"));
        MTrackEvent* owner = nullptr;
        if (c.ownerTrack) {
            // The owner has to be made before the lane: the first user of the content node is the
            // one that receives the range.
            owner = held(new MTrackEvent(content));
            if (!c.ownerPlays) owner->setTrackFlags(MTrackEvent::kNotPlayable);
        }
        auto* connection = held(new RecordingConnection);
        connection->addRef();
        auto* lane = held(new LaneTrack(content, connection));
        connection->release();

        lane->extendLoopRange(1, 2);
        lane->extendLoopRange(3, 4);
        // The two extensions join to 1..4 on the owner, and the lane reads them back from there.
        // When the owner cannot take them, the lane does not fall back to a range of its own.
        EXPECT_EQ(rangeOf(*lane), c.reachesOwner ? "1.000000..4.000000" : "none");
        if (owner && c.ownerPlays) {
            EXPECT_EQ(rangeOf(*owner), "1.000000..4.000000");
        }
        // The lane plays through its own connection with its owner's range.
        lane->pushLoopRangeToTrack();
        ASSERT_EQ(connection->ranges.size(), 1u);
        // The range comes from the owner but goes to the lane's connection. With no owner to ask,
        // 0..0 is sent.
        EXPECT_EQ(connection->ranges[0],
                  c.reachesOwner ? std::make_pair(1.0, 4.0) : std::make_pair(0.0, 0.0));
        // Clearing through the lane empties the owner's range, so every lane on the same content
        // loses it too.
        lane->clearLoopRange();
        if (owner && c.ownerPlays) {
            EXPECT_EQ(rangeOf(*owner), "none");
        }
    }
    // Without a data node a lane keeps no range.
    Held held;
    auto* lane = held(new LaneTrack);
    lane->extendLoopRange(1, 2);
    EXPECT_EQ(rangeOf(*lane), "none");
}

TEST(MTrackEventTest, lockAndRemovalTests) {
    struct Case {
        const char* name;
        int32 trackFlags;
        uint32 eventFlags;
        bool frozen;      // 'frzn' = 1
        // Matters only to canRemove(1), which also demands empty content. canRemove(0) lets a
        // track with events go.
        bool holdsEvents; // the content node holds an event
        // Any one of the permanent, position, size or full lock is enough, and so is being frozen.
        // Recording and refusing removal do not lock.
        bool locked;
        // Independent of the locks: a fully locked track can be removed, while a frozen or
        // immovable one cannot.
        bool removable0; // canRemove(0)
        bool removable1; // canRemove(1)
        // A separate test from the two before it. It refuses a recording track and one with
        // kNotSizable, which canRemove allows, and it accepts frozen and immovable tracks, which
        // canRemove refuses.
        bool removableTrack;
    } cases[] = {
        {"open", 0, 0, false, false, false, true, true, true},
        {"with events", 0, 0, false, true, false, true, false, true},
        {"permanent", MTrackEvent::kPermanentLock, 0, false, false, true, true, true, true},
        {"position lock", 0, MEvent::kPositionLock, false, false, true, true, true, true},
        {"size lock", 0, MEvent::kSizeLock, false, false, true, true, true, true},
        {"full lock", 0, MEvent::kFullEditLock, false, false, true, true, true, true},
        {"frozen", 0, 0, true, false, true, false, false, true},
        {"refuses removal", 0, MEvent::kNotMovable, false, false, false, false, false, true},
        {"recording", 0, MEvent::kRecording, false, false, false, true, true, false},
        {"removal test bit", 0, MEvent::kNotSizable, false, false, false, true, true, false},
        {"muted and selected only", MTrackEvent::kNoTrackNumber, MEvent::kMuted | MEvent::kSelected, false,
         false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held held;
        auto* content = held(new MListNode(u"Content"));
        auto* track = held(new MTrackEvent(content));
        if (c.holdsEvents) {
            // The content node takes the event over in addEvent, so it is not wrapped in held.
            auto* inner = new MTrackEvent;
            ASSERT_TRUE(content->addEvent(inner));
        }
        track->setTrackFlags(c.trackFlags);
        track->setFlags(c.eventFlags);
        // Being frozen is an attribute of the track and not a flag, so it needs its own step.
        if (c.frozen) track->setAttributeInt(EventAttributes::kFrozen, 1);
        EXPECT_EQ(track->isFrozen(), c.frozen);
        EXPECT_EQ(track->isLocked(), c.locked);
        EXPECT_EQ(track->canRemove(0), c.removable0);
        EXPECT_EQ(track->canRemove(1), c.removable1);
        EXPECT_EQ(track->canRemoveTrack(), c.removableTrack);
    }
}

TEST(MTrackEventTest, rootHookRunsForTracksThatAskForItAndTheConnectionLearnsTheRoot) {
    for (bool wants : {false, true}) {
        SCOPED_TRACE(wants ? "asks" : "does not ask");
        Held held;
        auto* root = held(new MRoot);
        auto* holder = held(new MDataNode(u"Tracks"));
        auto* node = held(new MDataNode(u"Content"));
        auto* track = held(new TrackEventHookTrack);
        track->setTrack(new MTrack);
        track->setDataNode(node);
        // The flag is set before the first root arrives, since otherwise the attachment would pass
        // without a call to the hook.
        track->setTrackFlags(wants ? MTrackEvent::kWantsRootChanged : 0);
        track->setRoot(root);
        // The track passes its root on to its content node and its connection. This happens
        // whether or not the track asks for the hook.
        EXPECT_EQ(node->getRoot(), root);
        EXPECT_EQ(track->getRoot(), root);
        EXPECT_EQ(track->getTrack()->getOwner(), root);
        // A second root call with the same root is no first attachment.
        track->setRoot(root);
        track->setParentNode(holder);
        track->setParentNode(nullptr);
        track->setRoot(nullptr);
        EXPECT_EQ(track->getTrack()->getOwner(), nullptr);
        std::vector<std::pair<bool, MRoot*>> expected;
        // Of the five root and parent changes above, three reach the hook: two attachments and one
        // detachment. The detachment still names the root that is being left, not null.
        if (wants) expected = {{true, root}, {true, root}, {false, root}};
        EXPECT_EQ(track->calls, expected);
    }
}

TEST(MTrackEventTest, aCloneSharesWhatTheTrackHoldsAndEachReleasesItsOwn) {
    Held held;
    auto* root = held(new MRoot);
    root->setLength(120.0);
    auto* node = held(new MDataNode(u"Content"));
    auto* lanes = held(new MDataNode(u"Lanes"));
    node->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    auto* connection = held(new MTrack);
    // Not wrapped in held, because the original is released halfway through to show that the copy
    // survives it.
    auto* track = new MTrackEvent(node, connection);
    EXPECT_TRUE(track->setLaneNode(lanes));
    // The current lane node again changes nothing.
    EXPECT_FALSE(track->setLaneNode(lanes));
    // The lane node is the one counted here. The content node does not add to the number.
    EXPECT_EQ(track->countExtraNodes(), 1);
    // The controller is made before cloning so that there is one for the copy to share.
    track->ensureColorController();
    track->setLength(7.0);
    // Without a root the track answers with the length it was given.
    EXPECT_EQ(track->getLength(), 7.0);
    track->setRoot(root);
    // Once there is a root, its length in seconds replaces the track's own and is converted to the
    // content's time domain: 120 s at 48000 samples per second is 5,760,000 samples.
    EXPECT_EQ(track->getLength(), 120.0 * 48000.0);

    auto* copy = static_cast<MTrackEvent*>(track->clone());
    EXPECT_EQ(copy->getDataNode(), node);
    EXPECT_EQ(copy->getLaneNode(), lanes);
    EXPECT_EQ(copy->getTrack(), connection);
    EXPECT_EQ(copy->getColorController(), track->getColorController());
    // The loop handler points back at its track, so it cannot be shared like the rest. The copy
    // needs one that names the copy.
    EXPECT_NE(copy->getLoopHandler(), track->getLoopHandler());
    EXPECT_EQ(copy->getLoopHandler()->getTrack(), copy);
    EXPECT_EQ(node->getUsers().count(), 2);
    EXPECT_EQ(lanes->getUsers().count(), 2);
    // One reference each for the test's holder, the track and the copy. The same sum gives 2 after
    // the original is released and 1 after the copy is.
    EXPECT_EQ(connection->getRefCount(), 3);
    track->setRoot(nullptr);
    track->release();
    // The copy still holds all it shared.
    EXPECT_EQ(connection->getRefCount(), 2);
    // The original has left the user list, so the copy moves up to first user, which is the place
    // a lane looks for its owner.
    EXPECT_EQ(node->getUsers().getFirst(), copy);
    EXPECT_EQ(lanes->getUsers().getFirst(), copy);
    ASSERT_NE(copy->getColorController(), nullptr);
    copy->release();
    EXPECT_EQ(connection->getRefCount(), 1);
    EXPECT_EQ(node->getUsers().count(), 0);
}

TEST(MTrackEventTest, messagesAreRecognisedAndLeftToTheController) {
    Held held;
    auto* node = held(new MDataNode(u"Content"));
    auto* track = held(new MTrackEvent(node));
    FMessage done(MTrackEvent::kUpdateDone);
    done.setObject(MTrackEvent::kNodeAttribute, node, 0);
    FMessage record(MTrackEvent::kWriteAccessInRecord);
    FMessage other("Something Else");
    // The result 0 tells the sender that the track did not use the message up, also for the two
    // kinds it knows.
    for (FMessage* message : {&done, &record, &other}) EXPECT_EQ(track->handleMessage(message), 0);
    EXPECT_EQ(track->handleMessage(nullptr), 0);
}

TEST(MTrackEventTest, attributeFormKeepsConnectionHeightAndDelay) {
    struct Case {
        const char* name;
        int32 height;
        double delay;
        // Sets the partial-store word, which must hold while storing and while restoring.
        bool omitHeights;
        // A height is left out when it is unset (0) or equals the default of 35, and also when
        // heights are omitted.
        bool heightStored;
        // A delay of 0 is left out, and its absence reads back as 0. Negative delays are stored as
        // they are.
        bool delayStored;
        // The 77 shows what a missing height does: normally the track falls back to 35, but with
        // heights omitted it keeps the 77.
        int32 restoredHeight; // into a track of height 77
        double restoredDelay;
    } cases[] = {
        {"plain", 50, 0.25, false, true, true, 50, 0.25},
        {"unset height", 0, 0.0, false, false, false, 35, 0.0},
        {"default height", 35, -0.5, false, false, true, 35, -0.5},
        {"heights omitted", 50, 0.0, true, false, false, 77, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyWordsReset reset;
        Held held;
        auto* track = held(new MTrackEvent(nullptr, held(new MTrack)));
        track->setHeight(c.height);
        track->setDelay(c.delay);
        track->setFlags(MEvent::kSelected | MEvent::kMuted | MEvent::kRecording);
        CopyModeFlags::partialStore = c.omitHeights ? CopyModeFlags::kOmitHeight : 0;
        FAttributes tree;
        EXPECT_TRUE(track->storeAttributes(tree));
        EXPECT_TRUE(tree.contains(MTrackEvent::kTrackDeviceKey));
        EXPECT_EQ(tree.contains(MTrackEvent::kHeightKey), c.heightStored);
        EXPECT_EQ(tree.contains(MTrackEvent::kDelayKey), c.delayStored);
        // A track stores its selection, never its recording state.
        EXPECT_EQ(tree.getIntValue("Flags"), int64(MEvent::kSelected | MEvent::kMuted));
        auto* back = held(new MTrackEvent);
        back->setHeight(77);
        EXPECT_TRUE(back->restoreAttributes(tree));
        // Cleared only after the restore, which reads the word too. Clearing it earlier would turn
        // the last case's 77 into the default 35.
        CopyModeFlags::partialStore = 0;
        // The tree passes on the connection object itself, so both tracks share it. The binary
        // form makes a new one instead.
        EXPECT_EQ(back->getTrack(), track->getTrack());
        // A muted track tells its connection.
        EXPECT_TRUE(back->getTrack()->isMuted());
        EXPECT_EQ(back->getHeight(), c.restoredHeight);
        EXPECT_EQ(back->getDelay(), c.restoredDelay);
        EXPECT_EQ(back->getFlags(), MEvent::kSelected | MEvent::kMuted);
    }
}

TEST(MTrackEventTest, attributeRestoreTakesOnlyAConnectionAndMendsWhatCannotBeATime) {
    struct Case {
        const char* name;
        double delay;
        double expected;
    } cases[] = {
        {"not a number", kTrackEventNaN, 0.0},
        {"infinite", std::numeric_limits<double>::infinity(), 0.0},
        {"finite", 0.125, 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held held;
        FAttributes tree;
        tree.setObject(MTrackEvent::kTrackDeviceKey, held(new MTrack), false);
        tree.setFloat(MTrackEvent::kDelayKey, c.delay);
        // A stored 0 means no height was set, so the restored track must come out with the default
        // of 35.
        tree.setInt(MTrackEvent::kHeightKey, 0);
        auto* track = held(new MTrackEvent);
        EXPECT_TRUE(track->restoreAttributes(tree));
        EXPECT_EQ(track->getDelay(), c.expected);
        EXPECT_EQ(track->getHeight(), 35);
    }
    struct Refused {
        const char* name;
        bool node; // "Track Device" holds a data node, else nothing
    } refused[] = {{"no connection", false}, {"a data node in the connection's place", true}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        Held held;
        auto* impostor = held(new MDataNode(u"Impostor"));
        FAttributes tree;
        if (r.node) tree.setObject(MTrackEvent::kTrackDeviceKey, impostor, false);
        // Counted after the tree is filled, so that a reference held by the tree is already
        // included and only what the restore does can change the number.
        const int32 references = impostor->getRefCount();
        auto* track = held(new MTrackEvent);
        // The attribute form requires a connection and refuses the track without one, unlike the
        // binary form, which accepts an empty place.
        EXPECT_FALSE(track->restoreAttributes(tree));
        EXPECT_EQ(track->getTrack(), nullptr);
        // The reference the tree handed out with the entry is given back.
        EXPECT_EQ(impostor->getRefCount(), references);
    }
    // A broken event part refuses the whole track.
    FAttributes broken;
    broken.setFloat(MEvent::kStartKey, kTrackEventNaN);
    Held held;
    EXPECT_FALSE(held(new MTrackEvent)->restoreAttributes(broken));
}

TEST(MTrackEventTest, aTemplateRestoreMarksANewConnection) {
    for (bool fromTemplate : {false, true}) {
        SCOPED_TRACE(fromTemplate ? "template" : "plain");
        CopyWordsReset reset;
        Held held;
        FAttributes tree;
        tree.setObject(MTrackEvent::kTrackDeviceKey, held(new MTrack), false);
        // Set only after the tree is filled, so it can affect nothing but the restore.
        CopyModeFlags::restoreMode = fromTemplate ? CopyModeFlags::kTemplate : 0;
        auto* track = held(new MTrackEvent);
        EXPECT_TRUE(track->restoreAttributes(tree));
        // The entry is looked up on the track, where its mere presence is the mark.
        EXPECT_EQ(track->findAttribute(kFttp) != nullptr, fromTemplate);
    }
}

// The track written through a binary archive, as bytes.
std::string trackEventArchived(MTrackEvent* track) {
    FMemoryStream stream;
    {
        // The inner scope ends the writer before the stream is rewound, so nothing reads the
        // stream while an archive is still writing to it.
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(track));
    }
    stream.rewind();
    std::string bytes;
    char byte = 0;
    // Reset by each read. The loop ends on an error as well as on a read that succeeds but
    // delivers no byte.
    int32 read = 0;
    while (stream.read(&byte, 1, &read) == kResultOk && read == 1) bytes.push_back(byte);
    return bytes;
}

// The bytes with the version the archive records for "MTrackEvent" replaced by version.
std::string trackVersionSetTo(std::string bytes, int16 version) {
    // sizeof counts the closing zero, so the pattern is 12 bytes long: 11 letters and the zero. A
    // longer class name that only begins with these letters does not match, and the version starts
    // right behind the match.
    const std::string name("MTrackEvent", sizeof "MTrackEvent");
    const size_t at = bytes.find(name);
    // An ASSERT cannot be used in a function that returns a value, so the check is followed by its
    // own test, without which replace would throw on a missing name.
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        bytes.replace(at + name.size(), sizeof version, reinterpret_cast<const char*>(&version),
                      sizeof version);
    return bytes;
}

// The track read back from bytes; null when the archive refuses it.
MTrackEvent* fromArchive(const std::string& bytes) {
    FMemoryStream stream;
    int32 written = 0;
    stream.write(bytes.data(), int32(bytes.size()), &written);
    stream.rewind();
    // The reader dies when this function returns, and with it whatever it still owns. The returned
    // track has to live on a reference of its own, which the caller must release.
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject("MTrackEvent");
    // Kinds derived from the track pass this test. Any other object is released here, since the
    // caller sees only null and could not do it.
    if (object && !object->isTypeOf("MTrackEvent")) {
        object->release();
        return nullptr;
    }
    return static_cast<MTrackEvent*>(object);
}

TEST(MTrackEventTest, binaryFormRoundTripsAndDropsLoadOnlyState) {
    Held held;
    auto* connection = held(new MTrack);
    connection->setDelay(0.5);
    auto* track = held(new MTrackEvent(held(new MDataNode(u"Content")), connection));
    auto* lanes = held(new MDataNode(u"Lanes"));
    // Lanes that are on make the writer add its lane entry, so the check after writing really has
    // something to find if the entry were left behind.
    lanes->setNodeFlags(kTrackEventLanesOn, true);
    track->setLaneNode(lanes);
    track->setStart(3.0);
    track->setHeight(50);
    track->setDelay(0.25);
    // Of these four flags only the mute and the selection may come back. The remembered mute and
    // the active state belong to the running program.
    track->setFlags(MEvent::kMuted | MEvent::kRememberedMute | MEvent::kActive | MEvent::kSelected);
    const std::string bytes = trackEventArchived(track);
    // Kept only while written.
    EXPECT_EQ(track->findAttribute(kLExp), nullptr);

    auto* back = held(fromArchive(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getStart(), 3.0);
    EXPECT_EQ(back->getHeight(), 50);
    EXPECT_EQ(back->getDelay(), 0.25);
    EXPECT_EQ(back->getFlags(), MEvent::kMuted | MEvent::kSelected);
    ASSERT_NE(back->getTrack(), nullptr);
    // The binary form rebuilds the connection as a new object, which is told of the mute just as
    // in the attribute form.
    EXPECT_NE(back->getTrack(), connection);
    EXPECT_TRUE(back->getTrack()->isMuted());
    // The connection's own delay adds to the track's.
    back->getTrack()->setDelay(0.5);
    // 0.25 from the track and 0.5 from the connection make 0.75.
    EXPECT_EQ(back->getEffectiveDelay(), 0.75);
    ASSERT_NE(back->getDataNode(), nullptr);
    EXPECT_EQ(back->getDataNode()->getName().text8(), std::string("Content"));
    EXPECT_EQ(back->getDataNode()->getUsers().getFirst(), back);
    EXPECT_EQ(back->findAttribute(kLExp), nullptr);
    EXPECT_EQ(back->findAttribute(kAuto), nullptr);

    // The track part of a kind with a class version of its own reads by the track's version.
    auto* kind = held(new OwnVersionTrack);
    kind->setTrack(new MTrack);
    kind->setHeight(70);
    kind->setDelay(0.125);
    auto* kindBack = held(fromArchive(trackEventArchived(kind)));
    ASSERT_NE(kindBack, nullptr);
    // The archive recreates the object by its stored class, so the derived kind comes back and not
    // just a plain track.
    EXPECT_TRUE(kindBack->isTypeOf("OwnVersionTrack"));
    EXPECT_EQ(kindBack->getHeight(), 70);
    EXPECT_EQ(kindBack->getDelay(), 0.125);
    EXPECT_NE(kindBack->getTrack(), nullptr);
}

// The binary form takes a track whose stored connection is empty, as its layout allows (lanes
// and tracks made without one write none). Such a track is safe to use: every operation that
// needs the connection does nothing, and it is written back as it was read.
TEST(MTrackEventTest, aTrackReadWithoutAConnectionIsSafeAndWrittenBackAsRead) {
    auto* node = new MListNode(u"Content");
    auto* bare = new MTrackEvent(node, nullptr);
    // The track holds the node by now, so the test gives its own reference back at once.
    node->release();
    const std::string bytes = trackEventArchived(bare);
    bare->release();
    MTrackEvent* back = fromArchive(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTrack(), nullptr);
    EXPECT_TRUE(back->activate());
    // Muting is undone on the next line, because the track is compared byte for byte with its
    // first form at the end.
    back->setMuted(true);
    back->setMuted(false);
    for (const char8* id : {MTrackEvent::kUpdateState, MTrackEvent::kHasOutput, MTrackEvent::kTemplateApplied,
                            MTrackEvent::kTriggerRecordEnable}) {
        SCOPED_TRACE(id);
        FMessage message(id);
        back->handleMessage(&message);
    }
    EXPECT_TRUE(back->deactivate());
    FAttributes tree;
    EXPECT_TRUE(back->storeAttributes(tree));
    // Equal bytes show that neither reading nor any of the calls above left a lasting change on
    // the track.
    EXPECT_EQ(trackEventArchived(back), bytes);
    back->release();
}

TEST(MTrackEventTest, theStoredLaneStateSwitchesTheLanesOn) {
    struct Case {
        const char* name;
        int32 key;
        int64 value;
        bool hasLaneNode;
        bool lanesOn;
    } cases[] = {
        {"current key", kLExp, 1, true, true},
        {"older key", kAuto, 2, true, true},
        {"off", kLExp, 0, true, false},
        {"no lane node", kLExp, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held held;
        MTrackEvent* track = c.hasLaneNode ? held(new LanedTrack) : held(new MTrackEvent);
        // The entry is planted directly and the lane node's flag stays off, so lanes that come
        // back on can owe it only to the entry.
        track->setAttributeInt(c.key, c.value);
        auto* back = held(fromArchive(trackEventArchived(track)));
        ASSERT_NE(back, nullptr);
        // The entry is used up even when it is 0 or when there is no lane node to switch.
        EXPECT_EQ(back->findAttribute(kLExp), nullptr);
        EXPECT_EQ(back->findAttribute(kAuto), nullptr);
        EXPECT_EQ(back->getLaneNode() != nullptr, c.hasLaneNode);
        if (back->getLaneNode()) {
            EXPECT_EQ(back->getLaneNode()->hasNodeFlag(kTrackEventLanesOn), c.lanesOn);
        }
    }
    // Lanes that are on are written as 'LExp' and come back on.
    Held held;
    auto* track = held(new LanedTrack);
    track->getLaneNode()->setNodeFlags(kTrackEventLanesOn, true);
    auto* back = held(fromArchive(trackEventArchived(track)));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->getLaneNode()->hasNodeFlag(kTrackEventLanesOn));
}

TEST(MTrackEventTest, firstVersionCarriesAColourAndNoDelay) {
    for (uint32 color : {0u, 0x00FF8040u}) {
        SCOPED_TRACE(color);
        Held held;
        auto* old = held(new FirstVersionTrack);
        old->color = color;
        old->setHeight(60);
        // Set on purpose although this layout does not write it: the value must get lost, and the
        // reader must put 0 there.
        old->setDelay(1.0);
        // Both halves are needed: the class writes the old layout, and the patched record makes
        // the reader expect it. With only one of them the reader would take the fields for
        // something else.
        auto* back = held(fromArchive(trackVersionSetTo(trackEventArchived(old), 1)));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getHeight(), 60);
        EXPECT_EQ(back->getDelay(), 0.0);
        EXPECT_EQ(back->hasColor(), color != 0);
        int32 value = 0;
        if (color != 0) {
            EXPECT_TRUE(back->getColor(&value));
            // getColor fills a signed value, so it is cast back before it is compared with the
            // unsigned colour.
            EXPECT_EQ(uint32(value), color);
        }
    }
}

TEST(MTrackEventTest, craftedArchivesFailCleanly) {
    Held held;
    auto* track = held(new MTrackEvent(nullptr, held(new MTrack)));
    track->setHeight(50);
    track->setDelay(0.5);
    const std::string bytes = trackEventArchived(track);
    // Every truncation is refused or yields a track with a finite delay; none crashes.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        if (MTrackEvent* back = fromArchive(bytes.substr(0, length))) {
            EXPECT_TRUE(std::isfinite(back->getDelay()));
            back->release();
        }
    }
    // A delay that is not a number reads as none.
    double half = 0.5;
    std::string pattern(reinterpret_cast<const char*>(&half), sizeof half);
    // The search runs from the end because the track writes its delay after the event part and the
    // connection, where the same eight bytes might also occur.
    const size_t at = bytes.rfind(pattern);
    ASSERT_NE(at, std::string::npos);
    std::string crafted = bytes;
    double nan = kTrackEventNaN;
    // The replacement has the same size, so everything behind it stays in its place and only the
    // delay changes.
    crafted.replace(at, sizeof nan, reinterpret_cast<const char*>(&nan), sizeof nan);
    auto* mended = held(fromArchive(crafted));
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(mended->getDelay(), 0.0);
    // A version of the track part this program does not know is refused.
    EXPECT_EQ(fromArchive(trackVersionSetTo(bytes, 3)), nullptr);
    // Something other than a connection in the connection's place never becomes the connection:
    // the archive skips it or the load fails.
    if (MTrackEvent* forged = held(fromArchive(trackEventArchived(held(new ForgedConnectionTrack))))) {
        EXPECT_EQ(forged->getTrack(), nullptr);
        // The height follows the forged object in the stream, so reading 50 shows that the reader
        // skipped the object completely and is still in step.
        EXPECT_EQ(forged->getHeight(), 50);
    }
}

// The reader owns the reserved object it made: the track hands its reference over and does not
// release it as well.
TEST(MTrackEventTest, aReservedObjectIsReleasedOnceWithTheReader) {
    Held held;
    const std::string bytes = trackEventArchived(held(new ReservedObjectTrack));
    // Reset after the bytes are made, because writing the object also takes and gives back
    // references. Only the reading is measured.
    reserved::MAutomationNode::taken = reserved::MAutomationNode::given = 0;
    MTrackEvent* track = fromArchive(bytes);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getHeight(), 40);
    track->release();
    // Made with one reference: one release more than were taken.
    EXPECT_EQ(reserved::MAutomationNode::given, reserved::MAutomationNode::taken + 1);
}

TEST(MTrackEventTest, anArchiveCopyIsMarkedAndLeavesTransientEntriesBehind) {
    CopyWordsReset reset;
    Held held;
    auto* track = held(new MTrackEvent(held(new MDataNode(u"Content")), held(new MTrack)));
    track->setHeight(44);
    constexpr int32 kKept = eventAttributeId("Keep");
    constexpr int32 kTransient = eventAttributeId("Tran");
    track->setAttributeInt(kKept, 1);
    // The same kind of entry as the one before but for its flag, so the flag alone explains why
    // only the first is found on the copy.
    track->setAttributeInt(kTransient, 1, EventAttributes::kNotCopied);
    auto* copy = held(static_cast<MTrackEvent*>(track->duplicate(0)));
    ASSERT_NE(copy, nullptr);
    // The copy sets the process-wide word only while it runs and must put it back, or later
    // restores would act as copies.
    EXPECT_EQ(CopyModeFlags::restoreMode, 0);
    EXPECT_EQ(copy->getHeight(), 44);
    EXPECT_NE(copy->findAttribute(kKept), nullptr);
    EXPECT_EQ(copy->findAttribute(kTransient), nullptr);
    EXPECT_NE(copy->findAttribute(EventAttributes::kCopied), nullptr);
    // The mark belongs to the copy. The original must stay unmarked.
    EXPECT_EQ(track->findAttribute(EventAttributes::kCopied), nullptr);
    // The copy has a connection and content of its own.
    ASSERT_NE(copy->getTrack(), nullptr);
    EXPECT_NE(copy->getTrack(), track->getTrack());
    ASSERT_NE(copy->getDataNode(), nullptr);
    EXPECT_NE(copy->getDataNode(), track->getDataNode());
    // Other modes are the event's: a track with a data node is not copied by mode 1.
    EXPECT_EQ(track->duplicate(1), nullptr);
}

TEST(MTrackEventTest, foldersAndNodesAroundATrack) {
    Held held;
    // outer folder > inner folder > plain track > track
    auto* outerContent = held(new MListNode(u"Outer"));
    auto* outer = held(new FolderTrack(outerContent));
    auto* innerContent = held(new MListNode(u"Inner"));
    auto* inner = new FolderTrack(innerContent);
    ASSERT_TRUE(outerContent->addEvent(inner));
    auto* plainContent = held(new MListNode(u"Plain"));
    auto* plain = new MTrackEvent(plainContent);
    ASSERT_TRUE(innerContent->addEvent(plain));
    auto* leaf = new MTrackEvent;
    ASSERT_TRUE(plainContent->addEvent(leaf));
    // With false the search ends at the nearest folder, with true it goes on to the outermost one.
    // The plain track in between counts for neither.
    EXPECT_EQ(leaf->getEnclosingFolder(false), inner);
    EXPECT_EQ(leaf->getEnclosingFolder(true), outer);
    EXPECT_EQ(outer->getEnclosingFolder(false), nullptr);
    EXPECT_FALSE(leaf->expandEnclosingFolders());

    struct Case {
        const char* name;
        // Accepted if it has the same class as the node that holds the track now, here a list
        // node. Null is refused.
        MDataNode* target;
        bool expected;
    } cases[] = {
        {"same class", held(new MListNode(u"Other")), true},
        {"other class", held(new MDataNode(u"Other")), false},
        {"own holder", plainContent, true},
        {"nothing", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leaf->canMoveToNode(c.target), c.expected);
    }
    // A lane stays on its lane node.
    plainContent->setNodeFlags(MDataNode::NodeLane, true);
    // The same target was accepted in the table above. Only the lane flag on the current node has
    // changed.
    EXPECT_FALSE(leaf->canMoveToNode(cases[0].target));
    EXPECT_TRUE(leaf->canMoveToNode(plainContent));
    // The track above is reported as parent only while the holding node is a lane node. Once the
    // flag is cleared the answer is null again, although the tree is unchanged.
    EXPECT_EQ(leaf->getParentTrack(), plain);
    plainContent->setNodeFlags(MDataNode::NodeLane, false);
    EXPECT_EQ(leaf->getParentTrack(), nullptr);
}

TEST(MTrackEventTest, smallTrackStates) {
    Held held;
    auto* track = held(new MTrackEvent);
    EXPECT_FALSE(track->isInPlaceEditing());
    track->setInPlaceEditing(true);
    EXPECT_TRUE(track->isInPlaceEditing());
    track->setAttributeInt(kInPl, 0);
    EXPECT_FALSE(track->isInPlaceEditing());
    track->setInPlaceEditing(false);
    EXPECT_EQ(track->findAttribute(kInPl), nullptr);

    // Without a transport the flag alone decides.
    EXPECT_FALSE(track->isTrackLoopActive());
    track->setTrackLoopActive(true);
    EXPECT_TRUE(track->isTrackLoopActive());
    // The track's flag and its loop handler have to agree in both directions.
    EXPECT_TRUE(track->getLoopHandler()->isActive());
    track->setTrackLoopActive(false);
    EXPECT_FALSE(track->getLoopHandler()->isActive());

    track->setActive(true);
    EXPECT_TRUE(track->isActive());
    track->setActive(false);
    EXPECT_FALSE(track->isActive());

    track->setDelay(0.25);
    // Without a connection there is nothing to add, so the effective delay is the track's own.
    EXPECT_EQ(track->getEffectiveDelay(), 0.25);

    auto* root = held(new MRoot);
    auto* node = held(new MDataNode(u"Content"));
    node->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    track->setDataNode(node);
    // Without a root the call leaves the node's domain alone. With one, it moves the node from
    // samples to seconds.
    MTrackEvent::setDefaultTimeDomain(track, nullptr);
    EXPECT_EQ(node->getTimeDomain().type, TTimeDomain::kSamples);
    MTrackEvent::setDefaultTimeDomain(track, root);
    EXPECT_EQ(node->getTimeDomain().type, gSecondsDomain.type);
}

// A kind that accepts keys with a given name.
class NamedKind : public MTrackKind {
public:
    // Keeps a reference to the caller's list, which therefore has to outlive every call to create.
    NamedKind(const char* accepted, std::vector<std::string>& made) : accepted(accepted), made(made) {}
    MTrackEvent* create(FObject* key, MRoot*) override {
        // Notes which kind made the track and for which key, as in "a:abc". The key is not checked
        // for null here, so accepts has to be asked first.
        made.push_back(accepted + std::string(":") + static_cast<MDataNode*>(key)->getName().text8());
        return new MTrackEvent;
    }
    bool accepts(FObject* key, MRoot*) override {
        auto* node = static_cast<MDataNode*>(key);
        // rfind with position 0 tries only the start of the name, which makes this a prefix test:
        // "abc" begins with both "a" and "ab", "bcd" with neither.
        return node && std::string(node->getName().text8()).rfind(accepted, 0) == 0;
    }
    std::string accepted;
    std::vector<std::string>& made;
};

TEST(MTrackEventTest, theFirstRegisteredKindThatAcceptsAKeyMakesTheTrack) {
    std::vector<std::string> made;
    Held held;
    auto* wide = new NamedKind("a", made);
    auto* narrow = new NamedKind("ab", made);
    // Other kinds may be registered already, so the counts are compared with this value and not
    // with fixed numbers.
    const int32 before = TrackKinds::count();
    MTrackEvent::registerTrackKind(wide);
    MTrackEvent::registerTrackKind(narrow);
    MTrackEvent::registerTrackKind(wide); // once is enough
    EXPECT_EQ(TrackKinds::count(), before + 2);
    struct Case {
        const char16* key;
        bool accepted;
        // "abc" fits both kinds, and the wide one wins because it was registered first. While it
        // is registered the narrow kind never gets a key, as whatever begins with "ab" also begins
        // with "a".
        const char* madeBy;
    } cases[] = {
        {u"abc", true, "a:abc"},
        {u"axe", true, "a:axe"},
        {u"bcd", false, nullptr},
    };
    for (const Case& c : cases) {
        auto* key = held(new MDataNode(c.key));
        SCOPED_TRACE(key->getName().text8());
        made.clear();
        EXPECT_EQ(MTrackEvent::canCreateTrack(key, nullptr), c.accepted);
        MTrackEvent* track = held(MTrackEvent::createTrack(key, nullptr));
        EXPECT_EQ(track != nullptr, c.accepted);
        // Exactly one entry or none: canCreateTrack must only ask the kinds and not make a track
        // itself, or it would show up here as a second entry.
        EXPECT_EQ(made, c.madeBy ? std::vector<std::string>{c.madeBy} : std::vector<std::string>{});
    }
    EXPECT_TRUE(TrackKinds::remove(wide));
    // The pointer is only looked up in the registry, where it is no longer found.
    EXPECT_FALSE(TrackKinds::remove(wide));
    made.clear();
    auto* key = held(new MDataNode(u"abc"));
    held(MTrackEvent::createTrack(key, nullptr));
    // With the wide kind gone, the same key now reaches the narrow one.
    EXPECT_EQ(made, std::vector<std::string>{"ab:abc"});
    EXPECT_TRUE(TrackKinds::remove(narrow));
    // The registry is shared by the whole program, so the test has to leave it as it found it.
    EXPECT_EQ(TrackKinds::count(), before);
    EXPECT_FALSE(MTrackEvent::canCreateTrack(key, nullptr));
}

// A kind that says on the error stream when it is deleted.
class TrackKindTellingItsEnd : public MTrackKind {
public:
    // Writes to the error stream because that is the output an exit test compares with its
    // pattern.
    ~TrackKindTellingItsEnd() override { std::fputs("the kind is deleted\n", stderr); }
    MTrackEvent* create(FObject*, MRoot*) override { return nullptr; }
    bool accepts(FObject*, MRoot*) override { return false; }
};

// A kind still registered when the program ends is deleted with the registry, also where the
// shut-down procedures never run (as in this program).
TEST(MTrackEventTest, aKindStillRegisteredAtTheEndOfTheProgramIsDeleted) {
    // The block runs in a child process, so the registration does not reach the other tests.
    // std::exit matters here: it destroys static objects on the way out, which is what deletes the
    // registered kind.
    EXPECT_EXIT(
        {
            MTrackEvent::registerTrackKind(new TrackKindTellingItsEnd);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "the kind is deleted");
}

TEST(MTrackEventTest, aMarkerTrackNeitherNumbersNorPlaysAndIsAdoptedFromTheTrackList) {
    Held held;
    auto* root = held(new MRoot);
    auto* marker = held(new MMarkerTrackEvent(root, u"Markers"));
    EXPECT_EQ(marker->getTrackFlags() & (MTrackEvent::kNoTrackNumber | MTrackEvent::kNotPlayable),
              MTrackEvent::kNoTrackNumber | MTrackEvent::kNotPlayable);
    EXPECT_FALSE(marker->isPlayable());
    ASSERT_NE(marker->getTrack(), nullptr);
    // The marker track does have a connection object, but one that leads to no device.
    EXPECT_EQ(marker->getTrack()->getConnection().getKind(), PDeviceConnection::kNone);
    EXPECT_EQ(marker->getTrack()->getOwner(), root);
    ASSERT_NE(marker->getDataNode(), nullptr);
    EXPECT_EQ(marker->getDataNode()->getTimeDomain().type, gSecondsDomain.type);
    EXPECT_EQ(marker->getDataNode()->getName().text8(), std::string("Markers"));

    // A track list: a plain track, then a folder holding a marker track, then another marker.
    auto* tracks = held(new MListNode(u"Tracks"));
    auto* plain = new MTrackEvent;
    tracks->addEvent(plain);
    auto* folderContent = held(new MListNode(u"Folder"));
    // The nested marker track stands inside a folder so that the search has to descend to find it.
    auto* folder = new FolderTrack(folderContent);
    tracks->addEvent(folder);
    auto* nested = new MMarkerTrackEvent(root, u"Nested");
    folderContent->addEvent(nested);
    auto* later = new MMarkerTrackEvent(root, u"Later");
    tracks->addEvent(later);

    struct Case {
        const char* name;
        // The marker track set before the call. The one named marker lies in no node, while the
        // one named later is part of the list.
        MMarkerTrackEvent* current;
        MDataNode* list;
        // An absent current track stays absent even if the list has marker tracks. One outside the
        // list gives way to the first in the list, and one in the list stays although another
        // comes before it.
        MMarkerTrackEvent* expected;
    } cases[] = {
        {"none yet stays none", nullptr, tracks, nullptr},
        {"current outside any node", marker, tracks, nested},
        {"current in the list", later, tracks, later},
        {"an empty list keeps the current one", marker, held(new MListNode(u"Empty")), marker},
        {"no list keeps the current one", marker, nullptr, marker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, so that no current marker track is carried over from the case
        // before.
        auto* owner = new MRoot;
        owner->setDataNode(c.list);
        if (c.list == tracks) {
            // Index 0 is the one in the folder: the search goes into the folder before it reaches
            // the later track, and the plain track in front does not count.
            EXPECT_EQ(getMarkerTrackAt(owner, 0), nested);
        }
        owner->setMarkerTrack(c.current);
        ensureCurrentMarkerTrack(owner);
        EXPECT_EQ(owner->getMarkerTrack(), c.expected);
        // The list is shared by several cases, so it is detached before the root goes away.
        owner->setDataNode(nullptr);
        owner->release();
    }
    // A restored marker track is a marker track again.
    FAttributes tree;
    ASSERT_TRUE(marker->storeAttributes(tree));
    auto* back = held(new MMarkerTrackEvent);
    ASSERT_TRUE(back->restoreAttributes(tree));
    EXPECT_FALSE(back->isPlayable());
}

} // namespace
