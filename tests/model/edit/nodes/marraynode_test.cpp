// Array nodes: insertion after equal starts in the array and in the chain, the position lookup
// for events that are not there, and a stored count that never sizes the array.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/nodes/marrayaccessor.h"
#include "sequencer/model/edit/nodes/marraynode.h"
#include "tests/support/stackedtestevent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ArrayNodeTest : public ::testing::Test {
protected:
    ~ArrayNodeTest() override { node->release(); }

    std::vector<MEvent*> fill(const std::vector<double>& starts) {
        std::vector<MEvent*> events;
        for (double start : starts) {
            auto* event = new StackedTestEvent(start);
            EXPECT_TRUE(node->addEvent(event));
            events.push_back(event);
        }
        return events;
    }

    // The array and the chain hold the same events in the same order.
    void expectChainMatches() {
        const MEventArray& events = node->getEvents();
        const CmIDLink* link = events.getChain().getHead();
        for (int32 i = 0; i < events.count(); i++, link = link->getNext()) {
            ASSERT_EQ(link, events.at(i)) << i;
            EXPECT_EQ(node->findEvent(events.eventAt(i)), i);
        }
        EXPECT_EQ(link, nullptr);
    }

    MArrayNode* node = new MArrayNode(u"A");
};

TEST_F(ArrayNodeTest, insertsAfterEqualStartsInArrayAndChain) {
    struct Case {
        std::vector<double> starts;
        double added;
        int32 position;
    };
    const Case cases[] = {
        {{1.0, 1.0}, 1.0, 2},           {{0.0, 1.0, 1.0, 3.0}, 1.0, 3},           {{2.0, 3.0}, 1.0, 0},
        {{1.0, 2.0, 3.0, 4.0}, 9.0, 4}, {{1.0, 2.0, 2.0, 2.0, 2.0, 3.0}, 2.0, 5}, {{}, 1.0, 0},
    };
    for (const Case& c : cases) {
        node->release();
        node = new MArrayNode(u"A");
        fill(c.starts);
        auto* added = new StackedTestEvent(c.added);
        ASSERT_TRUE(node->addEvent(added));
        EXPECT_EQ(node->getEvents().eventAt(c.position), added);
        EXPECT_EQ(added->getParentNode(), node);
        expectChainMatches();
    }
}

TEST_F(ArrayNodeTest, removingAnEventThatIsNotThereChangesNothing) {
    struct Case {
        std::vector<double> starts;
        double foreign;
    };
    const Case cases[] = {
        {{1.0}, 1.0}, {{1.0, 2.0}, 2.0}, {{1.0, 2.0, 2.0, 2.0, 5.0}, 2.0}, {{1.0, 2.0, 3.0, 4.0}, 9.0}};
    for (const Case& c : cases) {
        node->release();
        node = new MArrayNode(u"A");
        const std::vector<MEvent*> events = fill(c.starts);
        node->clearDirty(~0u);
        auto* foreign = new StackedTestEvent(c.foreign);
        EXPECT_FALSE(node->removeEvent(foreign));
        EXPECT_EQ(node->findEvent(foreign), -1);
        foreign->release();
        EXPECT_EQ(node->getEventCount(), int32(events.size()));
        EXPECT_EQ(node->getUpdateFlags(), 0u);
        expectChainMatches();
        // Each member is found and removed by identity among its equal-start neighbours.
        for (MEvent* event : events) {
            ASSERT_TRUE(node->removeEvent(event));
            EXPECT_EQ(event->getParentNode(), nullptr);
            event->release();
            expectChainMatches();
        }
    }
}

TEST_F(ArrayNodeTest, seeksByBinarySearchToTheFirstOfEqualStarts) {
    const std::vector<MEvent*> events = fill({1.0, 2.0, 2.0, 2.0, 5.0, 8.0});
    struct Case {
        double time;
        int32 index;
    };
    const Case cases[] = {{2.0, 1}, {3.0, 3}, {0.0, 0}, {8.0, 5}, {99.0, 5}, {6.0, 4}};
    MArrayAccessor reader(node, MArrayAccessor::kRead);
    for (const Case& c : cases) {
        reader.setIndex(5);
        reader.seek(c.time);
        EXPECT_EQ(reader.getIndex(), c.index) << "seek " << c.time;
    }
}

// A stored count of 2^31 - 1 in front of one event: the load reads what is there and reports
// false, with a capacity set by the events that arrived.
TEST_F(ArrayNodeTest, storedCountNeverSizesTheArray) {
    fill({1.0});
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(node->getEvents().save(writer));
    }
    stream.seek(0, FStream::kSeekSet);
    stream.writeInt32(0x7FFFFFFF);
    stream.rewind();
    auto* loaded = new MEventArray;
    {
        CmBinaryArchive reader(&stream, false);
        EXPECT_FALSE(loaded->load(reader));
    }
    EXPECT_EQ(loaded->count(), 1);
    EXPECT_LE(loaded->size(), 256);
    const int16 mode = loaded->getOwnership();
    loaded->setOwnership(CmContainer::kOwning);
    loaded->removeAll();
    loaded->setOwnership(mode);
    loaded->release();
}

} // namespace
