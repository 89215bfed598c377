// Track events: the dirty range (and a lane's, which lives on its parent track), the lock test,
// the root hook, and the stored forms with crafted inputs.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Writes the layout of the track's first stored version: connection, colour, height.
class FirstVersionTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(FirstVersionTrack, MTrackEvent)

    bool save(CmArchive& archive) override {
        FStream* stream = archive.getStream();
        return MEvent::save(archive) && archive.writeObject(nullptr) && stream->writeUInt32(color) &&
               stream->writeInt32(getHeight());
    }
    uint32 color = 0;
};
CMOBJECT_REGISTER(FirstVersionTrack, MTrackEvent, 1)

// A version of the track this program does not know.
class LaterVersionTrack : public MTrackEvent {
public:
    CMOBJECT_CLASS(LaterVersionTrack, MTrackEvent)
};
CMOBJECT_REGISTER(LaterVersionTrack, MTrackEvent, 3)

namespace {

constexpr int32 kColr = 'C' | 'o' << 8 | 'l' << 16 | 'r' << 24;
constexpr int32 kLExp = 'L' | 'E' << 8 | 'x' << 16 | 'p' << 24;
constexpr int32 kAuto = 'A' | 'u' << 8 | 't' << 16 | 'o' << 24;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A lane: its dirty range lives on the track whose lane node holds it.
class LaneTrack : public MTrackEvent {
public:
    bool isLaneTrack() const override { return true; }
};

// Counts the root hook's calls.
class HookTrack : public MTrackEvent {
public:
    void onRootChanged(bool attached, MRoot* root) override { calls.push_back({attached, root}); }
    std::vector<std::pair<bool, MRoot*>> calls;
};

// Owns the objects of one test, released in reverse order.
struct Held {
    ~Held() {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) (*it)->release();
    }
    template <class T> T* operator()(T* object) {
        if (object) objects.push_back(object);
        return object;
    }
    std::vector<CmObject*> objects;
};

std::string rangeOf(const MTrackEvent& track) {
    double from = 0.0, to = 0.0;
    if (!track.getDirtyRange(from, to)) return "none";
    return std::to_string(from) + ".." + std::to_string(to);
}

TEST(MTrackEventTest, dirtyRangeGrowsFromEmptyAndClears) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> extensions;
        int32 trackFlags;
        const char* expected;
    } cases[] = {
        {"empty", {}, 0, "none"},
        {"first extension", {{5, 7}}, 0, "5.000000..7.000000"},
        {"grows both ways", {{5, 7}, {6, 9}, {2, 3}}, 0, "2.000000..9.000000"},
        {"a point is kept but is not valid", {{4, 4}}, 0, "none"},
        {"a point then grows", {{4, 4}, {4, 6}}, 0, "4.000000..6.000000"},
        {"whole track", {{0, MDataNode::kTimelineEnd}}, 0, "0.000000..2592000.000000"},
        {"not playable", {{5, 7}}, MTrackEvent::kNotPlayable, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held held;
        auto* track = held(new MTrackEvent);
        track->setTrackFlags(c.trackFlags);
        EXPECT_EQ(track->acceptsDirtyRanges(), !(c.trackFlags & MTrackEvent::kNotPlayable));
        for (auto [from, to] : c.extensions) track->extendDirtyRange(from, to);
        EXPECT_EQ(rangeOf(*track), c.expected);
        track->clearDirtyRange();
        EXPECT_EQ(rangeOf(*track), "none");
        // Cleared means empty again: the next extension starts afresh.
        track->extendDirtyRange(8, 10);
        EXPECT_EQ(rangeOf(*track), c.trackFlags ? "none" : "8.000000..10.000000");
    }
}

TEST(MTrackEventTest, aLaneKeepsItsRangeOnItsParentTrackOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        bool laneFlag;    // the holding node is a lane node
        bool parentTrack; // the lane node's primary user is a track
        bool parentPlays;
        bool reachesParent;
    } cases[] = {
        {"in the parent's lanes", true, true, true, true},
        {"parent does not play", true, true, false, false},
        {"lane node without a track", true, false, false, false},
        {"held by a plain node", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held held;
        auto* laneNode = held(new MDataNode(u"Lanes"));
        laneNode->setNodeFlags(MDataNode::NodeLane, c.laneFlag);
        MTrackEvent* parent = nullptr;
        if (c.parentTrack) {
            parent = held(new MTrackEvent(laneNode));
            if (!c.parentPlays) parent->setTrackFlags(MTrackEvent::kNotPlayable);
        }
        auto* lane = held(new LaneTrack);
        lane->setParentNode(laneNode);
        EXPECT_EQ(lane->getParentTrack(), c.laneFlag ? parent : nullptr);

        lane->extendDirtyRange(1, 2);
        lane->extendDirtyRange(3, 4);
        EXPECT_EQ(rangeOf(*lane), c.reachesParent ? "1.000000..4.000000" : "none");
        if (parent && c.parentPlays) {
            EXPECT_EQ(rangeOf(*parent), c.reachesParent ? "1.000000..4.000000" : "none");
        }
        lane->clearDirtyRange();
        if (parent && c.parentPlays) {
            EXPECT_EQ(rangeOf(*parent), "none");
        }
        lane->setParentNode(nullptr);
    }
}

TEST(MTrackEventTest, lockTestCoversPermanentAndEditLocks) {
    struct Case {
        const char* name;
        int32 trackFlags;
        uint32 eventFlags;
        bool locked;
    } cases[] = {
        {"open", 0, 0, false},
        {"permanent", MTrackEvent::kPermanentLock, 0, true},
        {"position lock", 0, MEvent::kPositionLock, true},
        {"size lock", 0, MEvent::kSizeLock, true},
        {"full lock", 0, MEvent::kFullEditLock, true},
        {"muted and selected only", MTrackEvent::kNoTrackNumber, MEvent::kMuted | MEvent::kSelected, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held held;
        auto* track = held(new MTrackEvent);
        track->setTrackFlags(c.trackFlags);
        track->setFlags(c.eventFlags);
        EXPECT_EQ(track->isLocked(), c.locked);
    }
}

TEST(MTrackEventTest, rootHookRunsForTracksThatAskForIt) {
    for (bool wants : {false, true}) {
        SCOPED_TRACE(wants ? "asks" : "does not ask");
        Held held;
        auto* root = held(new MRoot);
        auto* holder = held(new MDataNode(u"Tracks"));
        auto* node = held(new MDataNode(u"Content"));
        auto* track = held(new HookTrack);
        track->setDataNode(node);
        track->setTrackFlags(wants ? MTrackEvent::kWantsRootChanged : 0);
        track->setRoot(root);
        EXPECT_EQ(node->getRoot(), root);
        EXPECT_EQ(track->getRoot(), root);
        // A second root call with the same root is no first attachment.
        track->setRoot(root);
        track->setParentNode(holder);
        track->setParentNode(nullptr);
        track->setRoot(nullptr);
        std::vector<std::pair<bool, MRoot*>> expected;
        if (wants) expected = {{true, root}, {true, root}, {false, root}};
        EXPECT_EQ(track->calls, expected);
    }
}

TEST(MTrackEventTest, lengthFollowsTheRootOfItsNode) {
    Held held;
    auto* root = held(new MRoot);
    root->setLength(120.0);
    auto* node = held(new MDataNode(u"Content"));
    node->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 48000.0));
    auto* track = held(new MTrackEvent(node));
    track->setLength(7.0);
    EXPECT_EQ(track->getLength(), 7.0);
    track->setRoot(root);
    EXPECT_EQ(track->getLength(), 120.0 * 48000.0);
    // A copy shares the node and is a user of it too.
    auto* copy = held(static_cast<MTrackEvent*>(track->clone()));
    EXPECT_EQ(copy->getDataNode(), node);
    EXPECT_EQ(node->getUsers().count(), 2);
    track->setRoot(nullptr);
}

TEST(MTrackEventTest, messagesAreRecognisedAndLeftToTheController) {
    Held held;
    auto* node = held(new MDataNode(u"Content"));
    auto* track = held(new MTrackEvent(node));
    FMessage done(MTrackEvent::kUpdateDone);
    done.setObject("Node", node, 0);
    FMessage record(MTrackEvent::kWriteAccessInRecord);
    FMessage other("Something Else");
    for (FMessage* message : {&done, &record, &other}) EXPECT_EQ(track->handleMessage(message), 0);
    EXPECT_EQ(track->handleMessage(nullptr), 0);
}

TEST(MTrackEventTest, attributeFormKeepsHeightAndDelay) {
    struct Case {
        const char* name;
        int32 height;
        double delay;
        bool omitHeights;
        bool heightStored;
        bool delayStored;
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
        Held held;
        auto* track = held(new MTrackEvent);
        track->setHeight(c.height);
        track->setDelay(c.delay);
        track->setFlags(MEvent::kSelected | MEvent::kMuted | MEvent::kRecording);
        CopyModeFlags::storeMode = c.omitHeights ? CopyModeFlags::kOmitHeight : 0;
        FAttributes tree;
        EXPECT_TRUE(track->storeAttributes(tree));
        EXPECT_EQ(tree.contains("Height"), c.heightStored);
        EXPECT_EQ(tree.contains("Delay"), c.delayStored);
        // A track stores its selection, never its recording state.
        EXPECT_EQ(tree.getIntValue("Flags"), int64(MEvent::kSelected | MEvent::kMuted));
        auto* back = held(new MTrackEvent);
        back->setHeight(77);
        EXPECT_TRUE(back->restoreAttributes(tree));
        CopyModeFlags::storeMode = 0;
        EXPECT_EQ(back->getHeight(), c.restoredHeight);
        EXPECT_EQ(back->getDelay(), c.restoredDelay);
        EXPECT_EQ(back->getFlags(), MEvent::kSelected | MEvent::kMuted);
    }
}

TEST(MTrackEventTest, attributeRestoreMendsWhatCannotBeATime) {
    struct Case {
        const char* name;
        double delay;
        double expected;
    } cases[] = {
        {"not a number", kNaN, 0.0},
        {"infinite", std::numeric_limits<double>::infinity(), 0.0},
        {"finite", 0.125, 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FAttributes tree;
        tree.setFloat("Delay", c.delay);
        tree.setInt("Height", 0);
        Held held;
        auto* track = held(new MTrackEvent);
        EXPECT_TRUE(track->restoreAttributes(tree));
        EXPECT_EQ(track->getDelay(), c.expected);
        EXPECT_EQ(track->getHeight(), 35);
    }
    // A broken event part refuses the whole track.
    FAttributes broken;
    broken.setFloat("Start", kNaN);
    Held held;
    EXPECT_FALSE(held(new MTrackEvent)->restoreAttributes(broken));
}

// The track written through a binary archive, as bytes.
std::string archived(MTrackEvent* track) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(track));
    }
    stream.rewind();
    std::string bytes;
    char byte = 0;
    int32 read = 0;
    while (stream.read(&byte, 1, &read) == kResultOk && read == 1) bytes.push_back(byte);
    return bytes;
}

// The track read back from bytes; null when the archive refuses it.
MTrackEvent* fromArchive(const std::string& bytes) {
    FMemoryStream stream;
    int32 written = 0;
    stream.write(bytes.data(), int32(bytes.size()), &written);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject("MTrackEvent");
    if (object && !object->isTypeOf("MTrackEvent")) {
        object->release();
        return nullptr;
    }
    return static_cast<MTrackEvent*>(object);
}

TEST(MTrackEventTest, binaryFormRoundTripsAndDropsLoadOnlyState) {
    Held held;
    auto* track = held(new MTrackEvent(held(new MDataNode(u"Content"))));
    track->setStart(3.0);
    track->setHeight(50);
    track->setDelay(0.25);
    track->setFlags(MEvent::kMuted | MEvent::kRememberedMute | MEvent::kActive | MEvent::kSelected);
    track->setAttributeInt(kLExp, 1);
    const std::string bytes = archived(track);
    // Kept only while written.
    EXPECT_EQ(track->findAttribute(kLExp), nullptr);

    auto* back = held(fromArchive(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getStart(), 3.0);
    EXPECT_EQ(back->getHeight(), 50);
    EXPECT_EQ(back->getDelay(), 0.25);
    EXPECT_EQ(back->getFlags(), MEvent::kMuted | MEvent::kSelected);
    ASSERT_NE(back->getDataNode(), nullptr);
    EXPECT_EQ(back->getDataNode()->getName().text8(), std::string("Content"));
    EXPECT_EQ(back->getDataNode()->getUsers().getFirst(), back);
    EXPECT_EQ(back->findAttribute(kLExp), nullptr);
    EXPECT_EQ(back->findAttribute(kAuto), nullptr);
}

TEST(MTrackEventTest, firstVersionCarriesAColourAndNoDelay) {
    for (uint32 color : {0u, 0x00FF8040u}) {
        SCOPED_TRACE(color);
        Held held;
        auto* old = held(new FirstVersionTrack);
        old->color = color;
        old->setHeight(60);
        old->setDelay(1.0);
        auto* back = held(fromArchive(archived(old)));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getHeight(), 60);
        EXPECT_EQ(back->getDelay(), 0.0);
        EXPECT_EQ(back->findAttribute(kColr) != nullptr, color != 0);
    }
}

TEST(MTrackEventTest, craftedArchivesFailCleanly) {
    Held held;
    auto* track = held(new MTrackEvent);
    track->setHeight(50);
    track->setDelay(0.5);
    const std::string bytes = archived(track);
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
    const size_t at = bytes.rfind(pattern);
    ASSERT_NE(at, std::string::npos);
    std::string crafted = bytes;
    double nan = kNaN;
    crafted.replace(at, sizeof nan, reinterpret_cast<const char*>(&nan), sizeof nan);
    auto* mended = held(fromArchive(crafted));
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(mended->getDelay(), 0.0);
    // A version this program does not know is refused.
    EXPECT_EQ(fromArchive(archived(held(new LaterVersionTrack))), nullptr);
}

} // namespace
