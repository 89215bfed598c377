// Accessors over both node kinds: cursor walks, seeking and the nearest event, filters, the locks
// an accessor and its clone hold, the notification a write leaves behind, the refusals that keep
// another node's events intact, priorities read through an accessor, and the stored forms with
// crafted inputs (huge and negative counts, every truncation).
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/marraynode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "tests/support/stackedtestevent.h"
#include "tests/support/storedtree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A node that counts the root locks its accessors take and give back and the deliveries asked of
// it.
template <class Node> class AccessorCountingNode : public Node {
public:
    AccessorCountingNode() : Node(u"Node") {}

    // Counts before the call reaches the base, so a node without a root still shows what its
    // accessors asked for. The two counted kinds are used as array indices and therefore have to
    // be 0 and 1.
    void lockRoot(int32 kind, bool acquire) override {
        if (kind == MDataNode::kReaderLock || kind == MDataNode::kWriterLock)
            (acquire ? taken : given)[kind]++;
        // The real locking still happens. The test that moves the node between two MRoot objects
        // depends on it, because it probes the roots themselves and not these counters.
        Node::lockRoot(kind, acquire);
    }
    // The request is counted and goes no further, since the base is not called. A test can thus
    // tell an asked delivery from none without a root or an updater.
    void notifyChangedLater(int32) override { notified++; }

    // Zero means that each counted lock since the last reset has been given back; a negative value
    // means one was taken before the reset and returned after it.
    int32 held(int32 kind) const { return taken[kind] - given[kind]; }
    // Call this only while no accessor on the node is open, or its later give-back is counted
    // without its take and held() drops to -1.
    void resetCounts() {
        taken[0] = taken[1] = given[0] = given[1] = 0;
        notified = 0;
    }

    int32 taken[2] = {0, 0};
    int32 given[2] = {0, 0};
    int32 notified = 0;
};

// Accepts events whose start is an even whole number.
class EvenStarts : public MEventFilter {
public:
    // The cast cuts the fraction off, so 2.7 would pass as 2. The test that uses this filter has
    // whole starts only.
    bool accepts(MEvent* event) override { return static_cast<int64>(event->getStart()) % 2 == 0; }
};

// Both node kinds run through the same tests. The node under test is `node`; `other` is a second
// holder for events that `node` has to refuse.
template <class Node> class AccessorTest : public ::testing::Test {
protected:
    ~AccessorTest() override {
        node->release();
        other->release();
    }

    // Adds the events in the given order and answers them in that order. The callers pass
    // ascending starts, so index i in the answer is also the event's position in the node, which
    // the expected indices of the tests rely on.
    std::vector<MEvent*> fill(const std::vector<double>& starts) {
        std::vector<MEvent*> events;
        for (double start : starts) {
            auto* event = new StackedTestEvent(start, MEvent::kStackByStart);
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and so
            // cannot stand in a function that answers a vector.
            EXPECT_TRUE(node->addEvent(event));
            events.push_back(event);
        }
        // Whatever the adds have counted is dropped, so that a test sees only the locks and
        // deliveries of its own accessors.
        node->resetCounts();
        return events;
    }

    // The accessor's events in walk order, from its first accepted one.
    static std::vector<MEvent*> walk(MAccessor& accessor) {
        std::vector<MEvent*> seen;
        // Starts over wherever an earlier seek or walk has left the cursor. Afterwards the
        // accessor stands at its end, and a caller that needs a current event must position it
        // again.
        accessor.first();
        while (MEvent* event = accessor.next()) seen.push_back(event);
        return seen;
    }

    std::vector<uint8_t> saved(Node& source) {
        FMemoryStream stream;
        {
            // The writer lives in its own block, so it is finished before the bytes of the stream
            // are read below.
            CmBinaryArchive writer(&stream, true);
            EXPECT_TRUE(source.save(writer));
        }
        const auto* data = static_cast<const uint8_t*>(stream.getData());
        // A copy, because the stream and its buffer end with this function.
        return std::vector<uint8_t>(data, data + stream.getSize());
    }

    static bool load(Node& target, const std::vector<uint8_t>& bytes) {
        FMemoryStream stream;
        // The data pointer of an empty vector may be null, so the truncation to 0 bytes leaves the
        // stream unwritten instead.
        if (!bytes.empty()) stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
        // Writing leaves the position behind the last byte; without the rewind the reader would
        // meet the end at once.
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        return target.load(reader);
    }

    // The destructor releases whatever these two point to at the end, so a test that swaps the
    // node has to leave a live one behind.
    AccessorCountingNode<Node>* node = new AccessorCountingNode<Node>;
    AccessorCountingNode<Node>* other = new AccessorCountingNode<Node>;
};

using NodeKinds = ::testing::Types<MListNode, MArrayNode>;
TYPED_TEST_SUITE(AccessorTest, NodeKinds);

TYPED_TEST(AccessorTest, seeksToTheFirstOfEqualStartsOrTheLastBefore) {
    const std::vector<MEvent*> events = this->fill({1.0, 2.0, 2.0, 5.0});
    struct Case {
        double time;
        int32 expected;
    };
    // With starts 1, 2, 2, 5 a hit answers the first of its equals, so 2.0 gives index 1. A time
    // between events falls back to the last start before it, so 3.0 gives index 2. Times outside
    // are clamped: 0.5 gives 0 and 9.0 gives 3.
    const Case cases[] = {{2.0, 1}, {3.0, 2}, {0.5, 0}, {1.0, 0}, {5.0, 3}, {9.0, 3}};
    for (const Case& c : cases) {
        // A new accessor for each case keeps the result independent of where the previous seek
        // ended.
        MAccessor* reader = this->node->newAccessor(MAccessor::kRead);
        reader->seek(c.time);
        EXPECT_EQ(reader->current(), events[c.expected]) << "seek " << c.time;
        reader->release();
    }
}

TYPED_TEST(AccessorTest, findsTheNearestEventWithTiesToTheEarlier) {
    struct Case {
        std::vector<double> starts;
        double time;
        int32 expected;
    };
    // In {2, 5} the time 3.0 is 1 from the first and 2 from the second, 4.0 is the reverse, and
    // 3.5 is 1.5 from both, where the earlier wins. In {1, 2, 2, 5} the time 1.6 is nearer to 2,
    // and of the two equal starts the first is answered, index 1.
    const Case cases[] = {
        {{2.0, 5.0}, 3.0, 0},           {{2.0, 5.0}, 4.0, 1},           {{2.0, 5.0}, 3.5, 0},
        {{2.0, 5.0}, 1.0, 0},           {{2.0, 5.0}, 9.0, 1},           {{1.0, 2.0, 2.0, 5.0}, 1.6, 1},
        {{1.0, 2.0, 2.0, 5.0}, 4.0, 3}, {{1.0, 2.0, 2.0, 5.0}, 1.4, 0},
    };
    for (const Case& c : cases) {
        // The old node can go here because the reader of the previous round has already been
        // released; the fixture releases the last replacement.
        this->node->release();
        this->node = new AccessorCountingNode<TypeParam>;
        const std::vector<MEvent*> events = this->fill(c.starts);
        MAccessor* reader = this->node->newAccessor(MAccessor::kRead);
        EXPECT_EQ(reader->findNearest(c.time), events[c.expected]) << "nearest " << c.time;
        reader->release();
    }
}

TYPED_TEST(AccessorTest, emptyNodeLeavesTheAccessorDone) {
    MAccessor* reader = this->node->newAccessor(MAccessor::kRead);
    // With nothing to land on, the seek must leave the accessor done, and the lookups that follow
    // have to answer null instead of reading an element.
    reader->seek(3.0);
    EXPECT_TRUE(reader->isDone());
    EXPECT_EQ(reader->findNearest(3.0), nullptr);
    EXPECT_EQ(reader->at(0), nullptr);
    reader->release();
}

TYPED_TEST(AccessorTest, filterHidesEventsFromEveryOperation) {
    // Each start equals its index, so events[i] passes the filter exactly when i is even.
    const std::vector<MEvent*> events = this->fill({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EvenStarts even;
    MAccessor* reader = this->node->newAccessor(MAccessor::kRead);
    reader->setFilter(&even);
    // Positions count accepted events only. The accepted starts are 0, 2, 4, 6, 8, so position 4
    // is events[8], position 5 is past the end, and events[6] has index 3. The hidden events[7]
    // answers -1 although the node holds it.
    EXPECT_EQ(reader->count(), 5);
    EXPECT_EQ(reader->at(4), events[8]);
    EXPECT_EQ(reader->at(5), nullptr);
    EXPECT_EQ(reader->at(-1), nullptr);
    EXPECT_EQ(reader->indexOf(events[6]), 3);
    EXPECT_EQ(reader->indexOf(events[7]), -1);
    EXPECT_EQ(this->walk(*reader),
              (std::vector<MEvent*>{events[0], events[2], events[4], events[6], events[8]}));
    reader->last();
    EXPECT_EQ(reader->current(), events[8]);
    // Removes what the filter accepts. The node itself knows no filter and still counts the five
    // events with odd starts.
    EXPECT_TRUE(reader->removeAll());
    EXPECT_EQ(this->node->getEventCount(), 5);
    reader->setFilter(nullptr);
    EXPECT_EQ(this->walk(*reader),
              (std::vector<MEvent*>{events[1], events[3], events[5], events[7], events[9]}));
    reader->release();
}

TYPED_TEST(AccessorTest, eachAccessorAndItsCloneHoldALockOfTheirMode) {
    this->fill({1.0, 2.0});
    struct Case {
        int32 mode;
        int32 readers;
        int32 writers;
    };
    const Case cases[] = {{MAccessor::kRead, 1, 0}, {MAccessor::kWrite, 0, 1}, {MAccessor::kUnlocked, 0, 0}};
    for (const Case& c : cases) {
        this->node->resetCounts();
        MAccessor* accessor = this->node->newAccessor(c.mode);
        // Moves the cursor off the first event, so that the current start of 2.0 checked on the
        // clone shows that the position was carried over and not begun anew.
        accessor->next();
        auto* copy = static_cast<MAccessor*>(accessor->clone());
        accessor->release();
        // The clone keeps its own lock and cursor after the original is gone.
        EXPECT_EQ(this->node->held(MDataNode::kReaderLock), c.readers) << "mode " << c.mode;
        EXPECT_EQ(this->node->held(MDataNode::kWriterLock), c.writers) << "mode " << c.mode;
        EXPECT_EQ(copy->getMode(), c.mode);
        EXPECT_EQ(copy->current()->getStart(), 2.0);
        copy->release();
        EXPECT_EQ(this->node->held(MDataNode::kReaderLock), 0);
        EXPECT_EQ(this->node->held(MDataNode::kWriterLock), 0);
        // The original and the clone each took a lock of their own: for kRead that is 2 taken and
        // 2 given back, for kUnlocked none at all.
        EXPECT_EQ(this->node->taken[MDataNode::kReaderLock], 2 * c.readers);
        EXPECT_EQ(this->node->taken[MDataNode::kWriterLock], 2 * c.writers);
    }
}

// Whether another thread gets the root's writer lock, which it can only while no reader or
// writer holds it. When it cannot, this thread gives back the lock of heldMode that it still
// holds, so that the other thread ends.
bool freeForAnotherThread(MRoot& root, int32 heldMode) {
    std::atomic<bool> taken{false};
    std::thread other([&] {
        root.lockWrite();
        taken = true;
        root.unlockWrite();
    });
    // A lock that was never given back would block the other thread for good, so the wait is
    // bounded and the failure is reported instead of hanging the test run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!taken && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Read once, because the flag may turn true at any moment. The unlock below and the answer
    // must rest on the same value, or a lock could be given back that nobody holds.
    const bool free = taken;
    if (!free) heldMode == MAccessor::kRead ? root.unlockRead() : root.unlockWrite();
    other.join();
    return free;
}

// The node leaves the root it was locked through while the accessor lives: the lock still goes
// back to that root, not to the node's new root or nowhere.
TYPED_TEST(AccessorTest, givesItsLockBackToTheRootItLocked) {
    this->fill({1.0, 2.0});
    struct Case {
        int32 mode;
        bool toAnotherRoot;
    };
    const Case cases[] = {{MAccessor::kRead, true},
                          {MAccessor::kRead, false},
                          {MAccessor::kWrite, true},
                          {MAccessor::kWrite, false}};
    for (const Case& c : cases) {
        auto* locked = new MRoot;
        auto* another = new MRoot;
        // The root is set before the accessor is made, so the lock is taken at this root and the
        // move below happens while it is held.
        this->node->setRoot(locked);
        MAccessor* accessor = this->node->newAccessor(c.mode);
        this->node->setRoot(c.toAnotherRoot ? another : nullptr);
        accessor->release();
        EXPECT_TRUE(freeForAnotherThread(*locked, c.mode))
            << "mode " << c.mode << " moved " << c.toAnotherRoot;
        EXPECT_TRUE(freeForAnotherThread(*another, c.mode))
            << "mode " << c.mode << " moved " << c.toAnotherRoot;
        // The node outlives both roots of this round, so it is detached before they are released.
        this->node->setRoot(nullptr);
        locked->release();
        another->release();
    }
}

TYPED_TEST(AccessorTest, writeAccessorDeliversOnlyPendingChanges) {
    // Clears what a new node may already carry, so that the first writer has nothing to hand on
    // when it closes.
    this->node->clearDirty(~0u);
    MAccessor* writer = this->node->newAccessor(MAccessor::kWrite);
    writer->release();
    EXPECT_EQ(this->node->notified, 0);

    writer = this->node->newAccessor(MAccessor::kWrite);
    EXPECT_TRUE(writer->insert(new StackedTestEvent(1.0)));
    // While the writer is open the insert asks for no delivery; the single request comes when the
    // writer is released.
    EXPECT_EQ(this->node->notified, 0);
    writer->release();
    EXPECT_EQ(this->node->notified, 1);
}

// An event held by another node is neither taken nor given up: its holding node stays, and this
// node raises nothing.
TYPED_TEST(AccessorTest, refusesNullAndAnotherNodesEvent) {
    this->fill({1.0});
    // It has the same start as the node's own event, so a lookup that compared starts alone would
    // mistake it for a member.
    auto* foreign = new StackedTestEvent(1.0, MEvent::kStackByStart);
    ASSERT_TRUE(this->other->addEvent(foreign));
    // Cleared after the setup, so that the zero flags at the end show that none of the refusals,
    // direct or through the writer, marked the node as changed.
    this->node->clearDirty(~0u);

    EXPECT_FALSE(this->node->addEvent(nullptr));
    EXPECT_FALSE(this->node->removeEvent(nullptr));
    EXPECT_FALSE(this->node->addEvent(foreign));
    EXPECT_FALSE(this->node->removeEvent(foreign));
    MAccessor* writer = this->node->newAccessor(MAccessor::kWrite);
    EXPECT_FALSE(writer->insert(nullptr));
    EXPECT_FALSE(writer->insert(foreign));
    EXPECT_FALSE(writer->remove(foreign));
    EXPECT_FALSE(writer->contains(foreign));
    EXPECT_EQ(writer->indexOf(foreign), -1);
    writer->release();

    EXPECT_EQ(foreign->getParentNode(), this->other);
    EXPECT_EQ(this->other->getEventCount(), 1);
    EXPECT_EQ(this->node->getEventCount(), 1);
    EXPECT_EQ(this->node->getUpdateFlags(), 0u);
}

TYPED_TEST(AccessorTest, outOfRangePrioritiesAreRenumberedInOrder) {
    // The value 0x40000000 lies just beyond the largest valid priority, and one such value
    // renumbers all three by rank: -7 becomes 0, 3 becomes 1 and 0x40000000 becomes 2.
    const int32 priorities[] = {-7, 0x40000000, 3};
    std::vector<MEvent*> events;
    for (int32 i = 0; i < 3; i++) {
        auto* event = new StackedTestEvent(i, MEvent::kStackByPriority, priorities[i]);
        ASSERT_TRUE(this->node->addEvent(event));
        events.push_back(event);
    }
    EXPECT_EQ(this->node->getMaxPriority(), 2);
    EXPECT_EQ(this->node->getMinPriority(), 0);
    EXPECT_EQ(events[0]->getPriority(), 0);
    EXPECT_EQ(events[1]->getPriority(), 2);
    EXPECT_EQ(events[2]->getPriority(), 1);
}

TYPED_TEST(AccessorTest, storedFormsKeepTheStoredOrder) {
    // Appended past the ordering, as a file may hold them.
    for (double start : {5.0, 1.0, 3.0}) {
        auto* event = new StackedTestEvent(start);
        // The append goes to the container itself and bypasses addEvent, which would sort the
        // event in and set its holding node. That is why the node is set by hand on the next line.
        ASSERT_TRUE(this->node->getEvents().append(event));
        event->setParentNode(this->node);
    }
    // Answers the starts in container order and checks on the way that each event names this very
    // node as its holder, not the node it was stored from.
    auto startsOf = [](MDataNode& node) {
        std::vector<double> starts;
        for (int32 i = 0; i < node.getEventCount(); i++) {
            starts.push_back(node.getEventAt(i)->getStart());
            EXPECT_EQ(node.getEventAt(i)->getParentNode(), &node);
        }
        return starts;
    };
    // A load that put its events in through the ordering would answer 1, 3, 5 here.
    const std::vector<double> expected = {5.0, 1.0, 3.0};

    auto* loaded = new AccessorCountingNode<TypeParam>;
    EXPECT_TRUE(this->load(*loaded, this->saved(*this->node)));
    EXPECT_EQ(startsOf(*loaded), expected);
    loaded->release();

    // The tree goes through its stored form, as a file holds it: the live events stay with the
    // node that stored them.
    auto* stored = new FAttributes;
    EXPECT_TRUE(this->node->storeAttributes(*stored));
    FAttributes* read = throughStoredForm(stored);
    auto* restored = new AccessorCountingNode<TypeParam>;
    EXPECT_TRUE(restored->restoreAttributes(*read));
    // The tree is released before the starts are read, so the restored node has to stand without
    // it.
    read->release();
    EXPECT_EQ(startsOf(*restored), expected);
    restored->release();
}

// Crafted archives: a count far beyond the records, a negative count, and every truncation of a
// real archive. Each load ends cleanly, keeps the events it really read and reports false.
TYPED_TEST(AccessorTest, craftedArchivesLoadCleanly) {
    this->fill({1.0, 2.0});
    const std::vector<uint8_t> full = this->saved(*this->node);
    auto* empty = new AccessorCountingNode<TypeParam>;
    // An empty node's archive ends with its event count, four bytes long. Both nodes bear the same
    // name, so whatever precedes the count is equally long in both archives and the count sits at
    // the same offset in the full one.
    const size_t emptySize = this->saved(*empty).size();
    empty->release();
    // Guards the subtraction below, which is unsigned and would wrap for a shorter archive.
    ASSERT_GE(emptySize, 4u);
    ASSERT_GT(full.size(), emptySize);
    const size_t countAt = emptySize - 4;

    auto withCount = [&](int32 count) {
        std::vector<uint8_t> bytes = full;
        // Writes the count low byte first. The cast to unsigned makes the shifts well defined for
        // -1 too, which gives four bytes of 0xFF.
        for (int i = 0; i < 4; i++) bytes[countAt + i] = uint8_t(uint32(count) >> (8 * i));
        return bytes;
    };
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        bool result;
        int32 events;
    };
    // With the huge count both records are read before the stream ends, so two events stay
    // although the load answers false. The negative count reads none.
    std::vector<Case> cases = {
        {"as written", full, true, 2},
        {"count 2^31-1", withCount(0x7FFFFFFF), false, 2},
        {"negative count", withCount(-1), false, 0},
    };
    // Covers each proper prefix, from 0 bytes to one byte short. How many events survive depends
    // on the cut, so -1 leaves the exact number open and only the upper bound of 2 is checked.
    for (size_t size = 0; size < full.size(); size++)
        cases.push_back({"truncated to " + std::to_string(size),
                         std::vector<uint8_t>(full.begin(), full.begin() + long(size)), false, -1});
    for (const Case& c : cases) {
        auto* target = new AccessorCountingNode<TypeParam>;
        EXPECT_EQ(this->load(*target, c.bytes), c.result) << c.name;
        if (c.events >= 0) {
            EXPECT_EQ(target->getEventCount(), c.events) << c.name;
        }
        EXPECT_LE(target->getEventCount(), 2) << c.name;
        for (int32 i = 0; i < target->getEventCount(); i++)
            EXPECT_EQ(target->getEventAt(i)->getParentNode(), target) << c.name;
        target->release();
    }
}

} // namespace
