// List nodes: the order of equal starts by stacking kind, the time index and seeking through it,
// versions and their swap, copies that hold their own events, and a save that stops at an event
// that cannot be written.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "tests/support/stackedtestevent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Walks the links from head to tail, so the vector shows the list order. The pointers are
// borrowed: no reference is taken, and they are good only while something else holds the events.
std::vector<MEvent*> eventsOf(MListNode& node) {
    std::vector<MEvent*> events;
    for (CmIDLink* link = node.getEvents().getHead(); link; link = link->getNext())
        events.push_back(static_cast<MEvent*>(link));
    return events;
}

// Keeps the pending flags each delivery was asked for, instead of delivering them.
class ObservedListNode : public MListNode {
public:
    using MListNode::MListNode;
    // Combines the flags with OR, so several calls during one operation add up until a test sets
    // the field back to 0.
    void notifyChangedLater(int32) override { delivered |= getUpdateFlags(); }

    uint32 delivered = 0;
};

// The fixture holds one reference to its node. A test may release the node and put another in its
// place, because the destructor releases whichever one the pointer names at the end.
class ListNodeTest : public ::testing::Test {
protected:
    ~ListNodeTest() override { node->release(); }

    // Event i starts at i, so an index into the returned vector is also a start time; the index
    // test relies on this. The checks are EXPECT because gtest's ASSERT macros need a function
    // that returns void.
    std::vector<MEvent*> fillEvenly(int32 count) {
        std::vector<MEvent*> events;
        for (int32 i = 0; i < count; i++) {
            auto* event = new StackedTestEvent(i, MEvent::kStackByStart);
            EXPECT_TRUE(node->addEvent(event));
            events.push_back(event);
        }
        return events;
    }

    ObservedListNode* node = new ObservedListNode(u"A");
};

TEST_F(ListNodeTest, ordersEqualStartsByStackingKind) {
    struct Insert {
        double start;
        int32 kind;
        int32 priority;
        int32 vertical;
    };
    struct Case {
        std::string name;
        std::vector<Insert> inserts;
        // Indices into inserts in the expected list order: {1, 0, 2} means the second event
        // inserted comes first.
        std::vector<int32> order;
        std::vector<int32> priorities; // after insertion, in insertion order; empty: unchecked
    };
    const int32 P = MEvent::kStackByPriority, V = MEvent::kStackByVertical, S = MEvent::kStackByStart;
    // With priorities 4, 4, 4 the second event meets an equal and becomes 5, and the third passes
    // both and becomes 6. In the last case the event at start 2 lies outside that run, so it keeps
    // 0 and stays behind all three. At INT32_MAX one more step would overflow, so the value stays
    // and insertion order decides.
    const Case cases[] = {
        {"equal priorities step up", {{1, P, 4, 0}, {1, P, 4, 0}, {1, P, 4, 0}}, {0, 1, 2}, {4, 5, 6}},
        {"priorities ascend", {{1, P, 5, 0}, {1, P, 3, 0}, {1, P, 7, 0}}, {1, 0, 2}, {5, 3, 7}},
        {"verticals ascend", {{1, V, 0, 2}, {1, V, 0, 1}, {1, V, 0, 3}}, {1, 0, 2}, {}},
        {"start only keeps insertion order",
         {{1, S, 9, 0}, {1, S, 1, 0}, {1, S, 5, 0}},
         {0, 1, 2},
         {9, 1, 5}},
        {"earlier starts go to the head", {{5, S, 0, 0}, {3, S, 0, 0}, {1, S, 0, 0}}, {2, 1, 0}, {}},
        {"equal to the head's start", {{2, P, 5, 0}, {2, P, 1, 0}}, {1, 0}, {5, 1}},
        {"the highest priority cannot step up",
         {{1, P, INT32_MAX, 0}, {1, P, INT32_MAX, 0}},
         {0, 1},
         {INT32_MAX, INT32_MAX}},
        {"step up after the whole run",
         {{1, P, 4, 0}, {2, P, 0, 0}, {1, P, 4, 0}, {1, P, 4, 0}},
         {0, 2, 3, 1},
         {4, 0, 5, 6}},
    };
    for (const Case& c : cases) {
        auto* list = new MListNode(u"L");
        std::vector<MEvent*> inserted;
        for (const Insert& i : c.inserts) {
            auto* event = new StackedTestEvent(i.start, i.kind, i.priority, i.vertical);
            EXPECT_TRUE(list->addEvent(event)) << c.name;
            inserted.push_back(event);
        }
        std::vector<MEvent*> expected;
        for (int32 index : c.order) expected.push_back(inserted[index]);
        EXPECT_EQ(eventsOf(*list), expected) << c.name;
        for (size_t i = 0; i < c.priorities.size(); i++)
            EXPECT_EQ(inserted[i]->getPriority(), c.priorities[i]) << c.name << " #" << i;
        // Inserting an event again changes nothing.
        list->clearDirty(~0u);
        // The flags were cleared just before, so a mask of zero here shows that the refused insert
        // raised none.
        EXPECT_FALSE(list->addEvent(inserted[0])) << c.name;
        EXPECT_EQ(list->getUpdateFlags(), 0u) << c.name;
        list->release();
    }
}

TEST_F(ListNodeTest, indexAnchorsEveryTwoHundredthEventAndSeeksThroughThem) {
    struct Case {
        int32 count;
        bool indexed;
        int32 anchors;
    };
    // Anchors sit at positions 0, 200, 400 and so on, but only once there are more than 200
    // events: 200 gives none, 201 gives two (0 and 200), 1000 gives five (0 to 800). Without
    // NodeIndexed the index stays empty at any size.
    const Case cases[] = {{200, true, 0}, {201, true, 2}, {401, true, 3}, {1000, true, 5}, {201, false, 0}};
    for (const Case& c : cases) {
        node->release();
        node = new ObservedListNode(u"A");
        node->setNodeFlags(MDataNode::NodeIndexed, c.indexed);
        const std::vector<MEvent*> events = fillEvenly(c.count);
        EXPECT_TRUE(node->hasNodeFlag(MDataNode::NodeIndexStale));
        MListAccessor reader(node, MListAccessor::kRead);
        // One reader serves all targets, and they jump between the end, the front and the middle,
        // so seeks start from both sides of their goal.
        const double targets[] = {c.count - 0.5, 0.0, 199.0, 200.5, c.count / 2.0 + 0.25, -3.0};
        for (double t : targets) {
            reader.seek(t);
            // The expected event is the last one starting at or before t. Truncation finds it
            // because starts equal indices: with 201 events, 100.75 gives event 100. Times before
            // the first event give the first, and times past the end give the last: with 200
            // events, 200.5 gives event 199.
            const int32 expected = t <= 0 ? 0 : std::min<int32>(int32(t), c.count - 1);
            EXPECT_EQ(reader.current(), events[expected]) << c.count << " seek " << t;
        }
        // Filling left the index stale and seeking cleared the flag, even in the case where
        // indexing is off.
        EXPECT_FALSE(node->hasNodeFlag(MDataNode::NodeIndexStale));
        const CmArray& index = node->getTimeIndex();
        // ASSERT, so that the loop below cannot read past the end of a shorter index.
        ASSERT_EQ(index.count(), c.anchors) << c.count;
        for (int32 i = 0; i < c.anchors; i++) EXPECT_EQ(index.at(i), events[i * 200]) << c.count;
    }
    // A change makes the index stale; the next seek rebuilds it with the new event.
    auto* early = new StackedTestEvent(-1.0, MEvent::kStackByStart);
    ASSERT_TRUE(node->addEvent(early));
    EXPECT_TRUE(node->hasNodeFlag(MDataNode::NodeIndexStale));
    // The last case left a node of 201 events with indexing off, so it has to be turned on before
    // the seek. With the early event there are 202, which again gives two anchors.
    node->setNodeFlags(MDataNode::NodeIndexed, true);
    MListAccessor reader(node, MListAccessor::kRead);
    reader.seek(500.0);
    EXPECT_EQ(reader.current()->getStart(), 200.0);
    ASSERT_EQ(node->getTimeIndex().count(), 2);
    EXPECT_EQ(node->getTimeIndex().at(0), early);
}

// Releasing every event leaves no anchor behind, and an event someone else still holds no longer
// names the node as its holder.
TEST_F(ListNodeTest, releasingAllEventsDropsTheIndexAndTheHoldingNode) {
    const std::vector<MEvent*> events = fillEvenly(401);
    // The temporary accessor is gone after this statement; the seek is there to build the index.
    MListAccessor(node, MListAccessor::kRead).seek(300.0);
    ASSERT_EQ(node->getTimeIndex().count(), 3);
    // Position 200 is one of the three anchors, so the event kept alive is one the index refers
    // to.
    MEvent* kept = events[200];
    // This extra reference keeps the event readable after the node lets go. The other pointers in
    // events must not be followed from then on.
    kept->addRef();
    node->releaseAllEvents();
    EXPECT_EQ(node->getEventCount(), 0);
    EXPECT_EQ(kept->getParentNode(), nullptr);
    kept->release();
    ASSERT_EQ(node->getTimeIndex().count(), 0);
    MListAccessor reader(node, MListAccessor::kRead);
    reader.seek(300.0);
    EXPECT_TRUE(reader.isDone());
}

TEST_F(ListNodeTest, seekFromAfterStopsOnTheLastOfEqualStarts) {
    node->addEvent(new StackedTestEvent(1.0, MEvent::kStackByStart));
    node->addEvent(new StackedTestEvent(2.0, MEvent::kStackByStart));
    node->addEvent(new StackedTestEvent(2.0, MEvent::kStackByStart));
    node->addEvent(new StackedTestEvent(5.0, MEvent::kStackByStart));
    const std::vector<MEvent*> events = eventsOf(*node);
    MListAccessor reader(node, MListAccessor::kRead);
    // Starting at the end makes the seek run backwards, so of the two events at 2.0 it meets the
    // later one, at position 2, first.
    reader.last();
    reader.seek(2.0);
    EXPECT_EQ(reader.current(), events[2]);
}

TEST_F(ListNodeTest, activatingAVersionSwapsEventsAndNames) {
    const std::vector<MEvent*> first = fillEvenly(2);
    EXPECT_EQ(node->getVersionName(0), nullptr);
    ASSERT_EQ(node->addVersion(u"B", false, nullptr), 0);
    EXPECT_EQ(node->getVersionCount(), 1);
    EXPECT_EQ(String(node->getVersionName(0)), String(u"B"));
    node->clearDirty(~0u);
    // Both the pending flags and the recorded ones are reset, so what is checked below comes from
    // the activation alone.
    node->delivered = 0;

    // The node and slot 0 trade places: the node takes the name B and an empty list, while the
    // slot takes A and the two events. Activating slot 0 again therefore swaps them back.
    ASSERT_TRUE(node->activateVersion(0));
    EXPECT_EQ(node->getName(), String(u"B"));
    EXPECT_EQ(String(node->getVersionName(0)), String(u"A"));
    EXPECT_EQ(node->getEventCount(), 0);
    const uint32 raised =
        MDataNode::UpdateContent | MDataNode::UpdateEvents | MDataNode::UpdateName | MDataNode::UpdateList;
    // Masked with raised, so further flags may be delivered as well without failing the test.
    EXPECT_EQ(node->delivered & raised, raised);
    // Events parked in a version stay alive but have no parent node until they are swapped back
    // in.
    for (MEvent* event : first) EXPECT_EQ(event->getParentNode(), nullptr);

    auto* second = new StackedTestEvent(7.0);
    ASSERT_TRUE(node->addEvent(second));
    ASSERT_TRUE(node->activateVersion(0));
    EXPECT_EQ(node->getName(), String(u"A"));
    // Compares pointers: the same event objects return, not copies.
    EXPECT_EQ(eventsOf(*node), first);
    for (MEvent* event : first) EXPECT_EQ(event->getParentNode(), node);
    EXPECT_EQ(second->getParentNode(), nullptr);

    EXPECT_FALSE(node->activateVersion(1));
    EXPECT_FALSE(node->activateVersion(-1));
    EXPECT_FALSE(node->removeVersion(1));
}

// Copies of a node and of its versions hold events of their own: releasing either side leaves
// the other's events alive and untouched.
TEST_F(ListNodeTest, copiesHoldTheirOwnEvents) {
    const std::vector<MEvent*> current = fillEvenly(2);
    node->addVersion(u"B", false, nullptr);
    node->activateVersion(0);
    // The empty version B is active here, so these three events go to it and not to the first two.
    fillEvenly(3);
    node->activateVersion(0); // the version holds the three, the node the first two again

    auto* copy = static_cast<MListNode*>(node->clone());
    EXPECT_EQ(copy->getEventCount(), 2);
    for (MEvent* event : eventsOf(*copy)) {
        EXPECT_EQ(event->getParentNode(), copy);
        EXPECT_NE(event, current[0]);
        EXPECT_NE(event, current[1]);
    }
    ASSERT_EQ(copy->getVersionCount(), 1);
    EXPECT_EQ(String(copy->getVersionName(0)), String(u"B"));
    ASSERT_TRUE(copy->activateVersion(0));
    EXPECT_EQ(copy->getEventCount(), 3);
    // The copy goes first, so the checks on the original below would show any event the two had
    // shared.
    copy->release();

    for (MEvent* event : current) EXPECT_EQ(event->getParentNode(), node);
    ASSERT_TRUE(node->activateVersion(0));
    EXPECT_EQ(node->getEventCount(), 3);

    // A clone of a version alone holds copies as well.
    auto* version = new MListNodeVersion(u"V", 1);
    version->getEvents().append(new StackedTestEvent(1.0));
    auto* versionCopy = static_cast<MListNodeVersion*>(version->clone());
    ASSERT_EQ(versionCopy->getEvents().count(), 1);
    EXPECT_NE(versionCopy->getEvents().getHead(), version->getEvents().getHead());
    version->release();
    // Read after the original version was released, so the event has to belong to the copy.
    EXPECT_EQ(static_cast<MEvent*>(versionCopy->getEvents().getHead())->getStart(), 1.0);
    versionCopy->release();
}

TEST_F(ListNodeTest, saveStopsAtAnEventThatCannotBeWrittenAndCountsWhatWasWritten) {
    const std::vector<MEvent*> events = fillEvenly(3);
    // Event 0 can be written and event 1 fails, so the save returns false without going on to
    // event 2.
    static_cast<StackedTestEvent*>(events[1])->failSave = true;
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_FALSE(node->save(writer));
    }
    // The writer's scope has ended; the reader must begin at the start of the same stream.
    stream.rewind();
    auto* loaded = new MListNode;
    CmBinaryArchive reader(&stream, false);
    // The load succeeds although the save reported failure, because the stored count matches the
    // one event written, not the three in the node.
    EXPECT_TRUE(loaded->load(reader));
    ASSERT_EQ(loaded->getEventCount(), 1);
    EXPECT_EQ(loaded->getEventAt(0)->getStart(), 0.0);
    loaded->release();
}

} // namespace
