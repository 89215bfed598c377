// Audio parts: the lane and Z-order in both stored forms (older lanes raise the Z-order, forged
// values never wrap round), the copy kinds, the part-creation interface, splitting a part with
// its events and crossfade links, gluing an audio event into a part and snapping to content.
#include "sequencer/model/audio/maudiopart.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/commands/gaction.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/model/edit/onetrackproject.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int32 kInt32Max = std::numeric_limits<int32>::max();
constexpr int32 kInt32Min = std::numeric_limits<int32>::min();

// An audio event without clip (seconds) from start for length seconds.
MAudioEvent* plainEvent(double start, double length) {
    // The test that calls this releases the event itself, unless it adds the event to a node,
    // which then takes over that reference.
    auto* event = new MAudioEvent;
    event->setStart(start);
    event->setLength(length);
    return event;
}

// A part event on the track at [start, start + length] around a part in seconds.
MAudioPartEvent* newPartEvent(double start, double length) {
    auto* part = new MAudioPartEvent(u"Part", TTimeDomain());
    part->setStart(start);
    part->setLength(length);
    return part;
}

// A start and end in project time that can be compared in whole lists. The tolerance of 1e-9
// absorbs rounding but still tells 5.0 from 5.0 - 0.000001, a difference the split test depends
// on.
struct PartSpan {
    double start, end;
    bool operator==(const PartSpan& other) const {
        return std::abs(start - other.start) < 1e-9 && std::abs(end - other.end) < 1e-9;
    }
};

// GoogleTest prints a span through this operator, so a failed list comparison shows readable
// positions instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const PartSpan& span) {
    return out << "[" << span.start << ", " << span.end << "]";
}

// The project spans of the events in a part event, in node order.
std::vector<PartSpan> spansIn(MContext* outer, MEvent* partEvent) {
    std::vector<PartSpan> spans;
    // The inner context is nested in the outer one, so the part's own start and offset enter the
    // positions. With a part at 8 and an offset of -2, an event stored at 1 is reported at 8 + 2 +
    // 1 = 11.
    MContext inner(outer, partEvent);
    MDataNode* node = partEvent->getDataNode();
    // A part event without a node yields an empty list.
    for (int32 i = 0; node && i < node->getEventCount(); ++i) {
        MEvent* event = node->getEventAt(i);
        spans.push_back({inner.getEventStart(event), inner.getEventEnd(event)});
    }
    return spans;
}

// When just the generic "Vertical" entry exists, each lane adds 65536 to the Z-order: lane 3 with
// Z-order 5 gives 5 + 3 * 65536 = 5 + 196608. Once "Lane" is present it is used as it stands and
// the Z-order is not raised, so lane 4 with 7 stays 7.
TEST(MAudioPartTest, theLaneAndZOrderRestoreFromAttributeTrees) {
    struct Case {
        const char* what;
        bool hasLane;
        // The stored numbers are 64 bits wide so that a case can hold values an int32 cannot, such
        // as 1 << 40. The two members with a trailing underscore are the int32 results expected
        // after the clamp.
        int64 lane;
        bool hasVertical;
        int64 vertical;
        bool hasZOrder;
        int64 zOrder;
        int32 lane_;
        int32 zOrder_;
    } cases[] = {
        {"older tree: Vertical 3, no Lane", false, 0, true, 3, true, 5, 3, 5 + 196608},
        {"older tree without Z-Order keeps -1", false, 0, true, 2, false, 0, 2, -1 + 131072},
        {"Lane wins over Vertical", true, 4, true, 3, true, 7, 4, 7},
        {"no lane at all", false, 0, false, 0, true, 9, 0, 9},
        // Forged values are clamped, never wrapped round.
        {"huge Vertical", false, 0, true, kInt32Max, true, kInt32Max, kInt32Max, kInt32Max},
        {"negative Vertical", false, 0, true, kInt32Min, true, -1, kInt32Min, kInt32Min},
        {"Z-Order beyond 32 bits", true, 1, false, 0, true, int64(1) << 40, 1, kInt32Max},
        {"Lane beyond 32 bits", true, -(int64(1) << 40), false, 0, true, 0, kInt32Min, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FAttributes tree;
        tree.setFloat("Start", 1.0);
        tree.setFloat("Length", 2.0);
        // Entries are written only when the case has them, because a missing entry is handled
        // differently from one that holds 0.
        if (c.hasLane) tree.setInt("Lane", c.lane);
        if (c.hasVertical) tree.setInt("Vertical", c.vertical);
        if (c.hasZOrder) tree.setInt("Z-Order", c.zOrder);
        MAudioPartEvent event;
        EXPECT_TRUE(event.restoreAttributes(tree));
        EXPECT_EQ(event.getVertical(), c.lane_);
        EXPECT_EQ(event.getZOrder(), c.zOrder_);
        // Priority and Z-order are two views of one value and have to agree after restoring.
        EXPECT_EQ(event.getPriority(), c.zOrder_);
    }
}

// A tree or archive written by the current class carries its own lane entry, so reading it back
// must not raise the Z-order again. Lane 3 with Z-order 12 would otherwise return as 12 + 196608.
// The extreme pairs show that the full int32 range survives, and the negative offset that its sign
// does.
TEST(MAudioPartTest, bothStoredFormsKeepLaneZOrderAndOffset) {
    struct Case {
        int32 lane, zOrder;
        double offset;
    } cases[] = {{0, -1, 0.0}, {3, 12, 1.5}, {-2, kInt32Max, -0.25}, {kInt32Max, kInt32Min, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lane);
        MAudioPartEvent* event = newPartEvent(2.0, 4.0);
        event->setVertical(c.lane);
        event->setPriority(c.zOrder);
        event->setOffset(c.offset);

        FAttributes tree;
        ASSERT_TRUE(event->storeAttributes(tree));
        int64 value = 0;
        EXPECT_TRUE(tree.getInt("Lane", value));
        EXPECT_EQ(value, c.lane);
        // A reader finds the lane under a single name, which is what keeps the raising rule for
        // older trees from applying here.
        EXPECT_FALSE(tree.getInt("Vertical", value)) << "the generic lane is written as 0";
        EXPECT_TRUE(tree.getInt("Z-Order", value));
        MAudioPartEvent restored;
        EXPECT_TRUE(restored.restoreAttributes(tree));
        EXPECT_EQ(restored.getVertical(), c.lane);
        EXPECT_EQ(restored.getZOrder(), c.zOrder);
        EXPECT_DOUBLE_EQ(restored.getOffset(), c.offset);

        // The same event now goes through the binary archive, whose code path is separate from the
        // attribute tree.
        const std::string bytes = archiveBytes(event);
        // The event keeps no "Lane" entry after writing.
        EXPECT_EQ(event->findAttribute(MAudioPartEvent::kLaneKey), nullptr);
        auto* loaded = castToMAudioPartEvent(readArchiveBytes(bytes, "MAudioPartEvent"));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getVertical(), c.lane);
        EXPECT_EQ(loaded->getZOrder(), c.zOrder);
        EXPECT_DOUBLE_EQ(loaded->getOffset(), c.offset);
        EXPECT_DOUBLE_EQ(loaded->getStart(), 2.0);
        // The keyed entry only carries the lane through the archive. After loading, the lane is
        // back in the event and the entry is gone, so no stale copy can contradict a later
        // setVertical.
        EXPECT_EQ(loaded->findAttribute(MAudioPartEvent::kLaneKey), nullptr);
        loaded->release();
        event->release();
    }
}

// Bytes of a part event whose keyed lane entry is turned into the generic one, as a form without
// its own lane carries it.
std::string withGenericLane(std::string bytes) {
    // Replaces the first match of a four-letter key with another of four letters. The equal length
    // matters: the byte count stays the same, so sizes and positions in the archive remain valid.
    // Without a match the bytes are left alone.
    const auto swap = [&bytes](const char* from, const char* to) {
        const size_t at = bytes.find(from, 0, 4);
        if (at != std::string::npos) bytes.replace(at, 4, to, 4);
    };
    // The order matters: an existing "Vert" has to be moved out of the way before "Lane" takes
    // that name. The other way round, the search for "Vert" could hit the entry just renamed, or
    // two entries would share the key.
    swap("Vert", "Xert");
    swap("Lane", "Vert");
    return bytes;
}

// The binary form follows the same rule as the older trees, 65536 per lane. Lane 40000 alone would
// add 2621440000, more than an int32 holds, so the sum stops at the largest value, and lane -40000
// stops at the smallest. Lane 0 adds nothing and leaves 5 as it is.
TEST(MAudioPartTest, aBinaryFormWithoutItsOwnLaneRaisesTheZOrderWithoutWrapping) {
    struct Case {
        int32 lane, zOrder, expected;
    } cases[] = {
        {3, -1, -1 + 196608}, {0, 5, 5}, {40000, kInt32Max - 10, kInt32Max}, {-40000, -5, kInt32Min}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lane);
        MAudioPartEvent* event = newPartEvent(0.0, 1.0);
        event->setVertical(c.lane);
        event->setPriority(c.zOrder);
        auto* loaded =
            castToMAudioPartEvent(readArchiveBytes(withGenericLane(archiveBytes(event)), "MAudioPartEvent"));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getVertical(), c.lane);
        EXPECT_EQ(loaded->getZOrder(), c.expected);
        loaded->release();
        event->release();
    }
}

// A record that ends early must give no object at all, not one that is partly filled.
TEST(MAudioPartTest, aCutRecordFailsToLoad) {
    MAudioPartEvent* event = newPartEvent(0.0, 1.0);
    const std::string bytes = archiveBytes(event);
    event->release();
    // The cuts fall inside the last bytes, where nearly everything has been read already, and in
    // the middle of the record.
    for (size_t cut : {bytes.size() - 1, bytes.size() - 4, bytes.size() / 2}) {
        CmObject* loaded = readArchiveBytes(bytes.substr(0, cut), "MAudioPartEvent");
        EXPECT_EQ(loaded, nullptr) << cut;
        // Reached only when the expectation above has failed; it keeps the failing test from
        // leaking the object.
        if (loaded) loaded->release();
    }
}

// Copying gives the new event a node of its own with the same content, sharing gives it the very
// same node, and the third kind leaves the node null and resets the offset to 0. The Z-order of 7
// is carried over by each of the three kinds.
TEST(MAudioPartTest, theCopyKindsCopyShareOrLeaveThePart) {
    MAudioPartEvent* source = newPartEvent(1.0, 5.0);
    source->setOffset(0.5);
    source->setPriority(7);
    source->getDataNode()->addEvent(plainEvent(0.0, 1.0));
    struct Case {
        int32 kind;
        bool hasPart, sharesPart;
        double offset;
    } cases[] = {{MAudioPartEvent::kCopyPart, true, false, 0.5},
                 {MAudioPartEvent::kNoPart, false, false, 0.0},
                 {MAudioPartEvent::kSharePart, true, true, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MAudioPartEvent* copy = source->copyEvent(c.kind);
        EXPECT_EQ(copy->getDataNode() != nullptr, c.hasPart);
        // The source has a node, so for the kind without a part this compares null with a valid
        // pointer and is false as expected.
        EXPECT_EQ(copy->getDataNode() == source->getDataNode(), c.sharesPart);
        if (c.hasPart) {
            EXPECT_EQ(copy->getDataNode()->getEventCount(), 1);
            EXPECT_TRUE(copy->getDataNode()->isTypeOf("MAudioPart"));
        }
        EXPECT_DOUBLE_EQ(copy->getOffset(), c.offset);
        EXPECT_EQ(copy->getZOrder(), 7);
        copy->release();
    }
    // A plain clone must not share the node, or an edit in the clone would change the source as
    // well.
    auto* cloned = static_cast<MAudioPartEvent*>(source->clone());
    EXPECT_NE(cloned->getDataNode(), source->getDataNode());
    cloned->release();
    EXPECT_TRUE(source->getEventObject()->isKind("AUDIO"));
    EXPECT_TRUE(source->getEventObject()->isKind("part"));
    source->release();
}

// An event made by the class factory starts without a node, and createPart supplies it exactly
// once. The checks run from rejected arguments to success to the refused second call, since each
// relies on the state the previous one left behind.
TEST(MAudioPartTest, thePartCreationInterfaceMakesAPartOnce) {
    FUnknown* made = ClassFactory::instance()->createInstance(MAudioPartEvent::kClassId);
    ASSERT_NE(made, nullptr);
    IAudioPartCreation* creation = nullptr;
    ASSERT_EQ(made->queryInterface(IAudioPartCreation::iid, reinterpret_cast<void**>(&creation)), kResultOk);
    // queryInterface added a reference of its own, so the object lives on through creation after
    // this release. The event pointer below is borrowed from it and is not released separately.
    made->release();
    auto* event = castToMAudioPartEvent(castToCmObject(creation));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getDataNode(), nullptr);

    auto* notAnEvent = new MAudioPart(u"node");
    // The node is a valid object but not an event, so it is refused just like null, and the event
    // still has no part afterwards.
    EXPECT_EQ(creation->createPart(u"P", static_cast<FObject*>(notAnEvent)), kInvalidArgument);
    EXPECT_EQ(creation->createPart(u"P", nullptr), kInvalidArgument);
    EXPECT_EQ(event->getDataNode(), nullptr);
    notAnEvent->release();

    MAudioEvent* other = plainEvent(0.0, 1.0);
    EXPECT_EQ(creation->createPart(u"Drums", static_cast<FObject*>(other)), kResultOk);
    MDataNode* part = event->getDataNode();
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->isTypeOf("MAudioPart"));
    EXPECT_EQ(part->getName(), String(u"Drums"));
    // A second call reports kUnexpected and keeps the existing node, so content already in the
    // part cannot be replaced by accident.
    EXPECT_EQ(creation->createPart(u"Again", static_cast<FObject*>(other)), kUnexpected);
    EXPECT_EQ(event->getDataNode(), part);
    other->release();
    creation->release();
}

// OneTrackProject is mixed in to give the edit tests a track node and a context in which positions
// are project time.
class AudioPartEdits : public testing::Test, protected OneTrackProject {};

// The part covers [0, 10] and is split at 5. Events on one side are copied to that half, while the
// second one, [4.5, 6], straddles the position and becomes [4.5, 5] on the left and [5, 6] on the
// right. Events that cross it by no more than the tolerance are moved whole instead of leaving a
// sliver.
TEST_F(AudioPartEdits, splittingDistributesCutsAndRelinksTheEvents) {
    MAudioPartEvent* part = newPartEvent(0.0, 10.0);
    part->setPriority(4);
    part->setVertical(2);
    MDataNode* node = part->getDataNode();
    MAudioEvent* first = plainEvent(2.0, 2.0);
    MAudioEvent* second = plainEvent(4.5, 1.5);
    MAudioEvent* third = plainEvent(6.0, 2.0);
    MAudioEvent* nearly = plainEvent(3.0, 2.0 - 0.000001);
    // Within 1e-5 s of the position: ending after it still counts as left, starting before it
    // as right.
    MAudioEvent* endsJustAfter = plainEvent(3.5, 1.5 + 0.000005);
    MAudioEvent* startsJustBefore = plainEvent(5.0 - 0.000005, 2.0);
    // The events are not added in order of their starts, yet the expected lists below are sorted
    // by start. The indexes used later to find the copies count in that sorted order.
    node->addEvent(first);
    node->addEvent(second);
    node->addEvent(third);
    node->addEvent(nearly);
    node->addEvent(endsJustAfter);
    node->addEvent(startsJustBefore);
    // Selection, recording and group membership stay with the part; other flags go to both halves.
    part->setFlags(MEvent::kSelected | MEvent::kMuted | MEvent::kVirtualGroupMember);
    // The links form a chain from first over second to third, with the event to be cut in the
    // middle. That way one half has to take over the incoming link and the other the outgoing one.
    MAudioEvent::linkCrossfade(first, second);
    MAudioEvent::linkCrossfade(second, third);
    trackNode->addEvent(part);

    MEvent* left = nullptr;
    MEvent* right = nullptr;
    // Both halves are new events owned by the caller, which is why the test releases them; the
    // source part stays on the track.
    ASSERT_TRUE(part->split(trackContext, 5.0, &left, &right));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_DOUBLE_EQ(trackContext->getEventStart(left), 0.0);
    EXPECT_DOUBLE_EQ(trackContext->getEventEnd(left), 5.0);
    EXPECT_DOUBLE_EQ(trackContext->getEventStart(right), 5.0);
    EXPECT_DOUBLE_EQ(trackContext->getEventEnd(right), 10.0);
    for (MEvent* half : {left, right}) {
        auto* audioHalf = castToMAudioPartEvent(half);
        ASSERT_NE(audioHalf, nullptr);
        EXPECT_EQ(audioHalf->getZOrder(), 4);
        EXPECT_EQ(half->getFlags(), uint32(MEvent::kMuted));
        // Each half has its own node under the old name, so editing one half reaches neither the
        // other nor the source.
        EXPECT_NE(half->getDataNode(), node);
        EXPECT_EQ(half->getDataNode()->getName(), String(u"Part"));
    }
    // The event ending 1 us before the position counts as left; the straddling one is cut.
    EXPECT_EQ(spansIn(trackContext, left),
              (std::vector<PartSpan>{{2.0, 4.0}, {3.0, 5.0 - 0.000001}, {3.5, 5.000005}, {4.5, 5.0}}));
    EXPECT_EQ(spansIn(trackContext, right),
              (std::vector<PartSpan>{{5.0 - 0.000005, 7.0 - 0.000005}, {5.0, 6.0}, {6.0, 8.0}}));

    // The copies of the partners are linked to the halves of the cut event.
    auto* leftFirst = castToMAudioEvent(left->getDataNode()->getEventAt(0));
    auto* leftCut = castToMAudioEvent(left->getDataNode()->getEventAt(3));
    auto* rightCut = castToMAudioEvent(right->getDataNode()->getEventAt(1));
    auto* rightThird = castToMAudioEvent(right->getDataNode()->getEventAt(2));
    ASSERT_TRUE(leftFirst && leftCut && rightThird && rightCut);
    // The link must lead to the copy in the same half. A link still pointing at the original event
    // would tie the new part to the content of the old one.
    EXPECT_EQ(leftFirst->getNextPartner(), leftCut);
    EXPECT_EQ(rightCut->getNextPartner(), rightThird);
    // The part itself is unchanged.
    EXPECT_EQ(node->getEventCount(), 6);
    EXPECT_EQ(first->getNextPartner(), second);
    left->release();
    right->release();

    // Splitting needs a position strictly inside the part, so both edges are refused as well as
    // points outside. The two pointers still hold the halves released above; the null checks
    // therefore show that a refused split overwrites them.
    for (double x : {0.0, 10.0, -1.0, 12.0}) {
        EXPECT_FALSE(part->split(trackContext, x, &left, &right)) << x;
        EXPECT_EQ(left, nullptr);
        EXPECT_EQ(right, nullptr);
    }
}

// The part covers [10, 20] and the audio event [8, 12], so the result has to span [8, 20]. Its
// start moves 2 to the left, and the offset goes from 0 to -2 to make up for it, which keeps the
// content that was at 11 in place.
TEST_F(AudioPartEdits, gluingAnAudioEventReachesOverBothAndKeepsTheContentInPlace) {
    MAudioPartEvent* part = newPartEvent(10.0, 10.0);
    part->getDataNode()->addEvent(plainEvent(1.0, 2.0));
    trackNode->addEvent(part);
    MAudioEvent* audio = plainEvent(8.0, 4.0);
    trackNode->addEvent(audio);

    MEvent* glued = part->glue(trackContext, audio);
    ASSERT_NE(glued, nullptr);
    auto* result = castToMAudioPartEvent(glued);
    ASSERT_NE(result, nullptr);
    EXPECT_DOUBLE_EQ(trackContext->getEventStart(result), 8.0);
    EXPECT_DOUBLE_EQ(trackContext->getEventEnd(result), 20.0);
    EXPECT_DOUBLE_EQ(result->getOffset(), -2.0);
    // The result works on a node of its own, so the source part does not gain the glued event.
    EXPECT_NE(result->getDataNode(), part->getDataNode());
    // The existing content keeps its project time and the audio event lies inside at its own.
    EXPECT_EQ(spansIn(trackContext, result), (std::vector<PartSpan>{{8.0, 12.0}, {11.0, 13.0}}));
    glued->release();

    // Another part event of the class uses the generic glue; anything else gives nothing.
    MAudioPartEvent* later = newPartEvent(20.0, 5.0);
    trackNode->addEvent(later);
    MEvent* parts = part->glue(trackContext, later);
    ASSERT_NE(parts, nullptr);
    EXPECT_DOUBLE_EQ(trackContext->getEventEnd(parts), 25.0);
    parts->release();
    // A group event is neither an audio event nor an audio part event, so the result is null and
    // there is nothing to release.
    auto* plainPart = new MGroupEvent;
    EXPECT_EQ(part->glue(trackContext, plainPart), nullptr);
    plainPart->release();
}

// The position is passed by pointer and may be changed by a snap, so a failed attempt has to leave
// it untouched as well as return false.
TEST_F(AudioPartEdits, snappingAsksTheTopMostCoveringEvent) {
    MAudioPartEvent* part = newPartEvent(0.0, 10.0);
    trackNode->addEvent(part);
    double at = 5.0;
    EXPECT_FALSE(part->snapToContent(trackContext, &at)) << "an empty part has nothing to snap to";
    // This event covers [4, 6] and therefore the position 5, so the second attempt does find an
    // event to ask.
    part->getDataNode()->addEvent(plainEvent(4.0, 2.0));
    // An audio event without clip cannot snap: the position stays.
    EXPECT_FALSE(part->snapToContent(trackContext, &at));
    EXPECT_DOUBLE_EQ(at, 5.0);
}

// The clip has 441000 frames at 44100 per second, thus 10 seconds. The event uses 4 of them, but
// its fades ask for 3 + 2 = 5 seconds. The fade-out keeps its 2 seconds and the fade-in is
// shortened to the 2 that remain.
TEST_F(AudioPartEdits, theConstraintCheckPutsTheFadesOfThePartsEventsRight) {
    FakeClipAudioScope audioScope;
    MAudioPartEvent* part = newPartEvent(1.0, 10.0);
    trackNode->addEvent(part);
    auto* audio = new FakeClipAudio(441000, 44100.0f, u"/takes/take.wav");
    auto* clip = new PAudioClip(static_cast<PClipAudio*>(audio));
    // The clip holds on to its audio and the event to its clip, so the test gives up its own
    // reference after each handover.
    audio->release();
    auto* event = new MAudioEvent(clip);
    clip->release();
    event->setStart(1.0);
    // Length and fades of an event with a clip are given in sample frames here, hence the factor
    // 44100, while its start is a small position within the part.
    event->setLength(4.0 * 44100.0);
    event->setFadeInLength(3.0 * 44100.0);
    event->setFadeOutLength(2.0 * 44100.0);
    part->getDataNode()->addEvent(event);

    // After an edit whose end moved in, the fades no longer fit: the fade-out wins.
    auto* action = new GAction(nullptr, nullptr);
    // The check looks at the commands in the action to learn which edge was edited, so the
    // end-size command has to be a target before the message is sent.
    auto* size = new MSizeEndCommand;
    action->addTarget(size->getInterface(), true);
    size->release();
    // The part event receives the message, but it is the fades of the event inside it that get
    // corrected. The action travels along as an attribute, and a result of 1 means the message was
    // handled.
    FMessage message(MTrackEvent::kTestConstraints);
    message.setObject(GAction::kActionAttribute, action, 0);
    EXPECT_EQ(part->handleMessage(&message), 1);
    EXPECT_NEAR(event->getFadeInLength(), 2.0 * 44100.0, 1e-6);
    EXPECT_NEAR(event->getFadeOutLength(), 2.0 * 44100.0, 1e-6);
    // One target is the size command added above and the other holds the corrections.
    EXPECT_EQ(action->countTargets(), 2) << "the corrections join the action";
    action->release();
}

// Stand-ins by class name: region clips count only of exactly that class.
class PRegionClip : public CmObject {
public:
    FOBJECT_TYPE(PRegionClip, CmObject)
    CmObject* clone() const override { return nullptr; }
};
// Exists to be refused: a check that also accepts subclasses would let it through, one for the
// exact class does not.
class DerivedRegionClip : public PRegionClip {
public:
    FOBJECT_TYPE(DerivedRegionClip, PRegionClip)
};

// The decision rests on the type of the offered object. A clip without audio and an event without
// clip are accepted, whereas another part event, a bare part node and null are refused.
TEST(MAudioPartTest, thePartsEditMethodsTakeClipsRegionsAndAudioEventsOnly) {
    MAudioPartEvent event;
    MEditMethods* methods = event.getEditMethods();
    // The event hands out the shared instance, so the calls below through that instance test what
    // an editor gets from the event itself.
    ASSERT_EQ(methods, &MAudioPartEditMethods::instance());
    FakeClipAudioScope audioScope;
    auto* clip = new PAudioClip(static_cast<PClipAudio*>(nullptr));
    auto* audioEvent = new MAudioEvent;
    auto* otherPart = new MAudioPartEvent;
    auto* node = new MAudioPart(u"node");
    MAudioPartEditMethods& part = MAudioPartEditMethods::instance();
    EXPECT_TRUE(part.acceptsObject(clip, &event, 0));
    EXPECT_TRUE(part.acceptsObject(audioEvent, &event, 0));
    // A part event is not accepted as content, so parts cannot be nested this way.
    EXPECT_FALSE(part.acceptsObject(otherPart, &event, 0));
    EXPECT_FALSE(part.acceptsObject(node, &event, 0));
    EXPECT_FALSE(part.acceptsObject(nullptr, &event, 0));
    auto* region = new PRegionClip;
    auto* derivedRegion = new DerivedRegionClip;
    EXPECT_TRUE(part.acceptsObject(region, &event, 0));
    EXPECT_FALSE(part.acceptsObject(derivedRegion, &event, 0));
    derivedRegion->release();
    region->release();
    node->release();
    otherPart->release();
    audioEvent->release();
    clip->release();
}

} // namespace
