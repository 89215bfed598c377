// The routes into a bus: the snapshot that records which channels and slots feed it, its
// restore by device path, and the upkeep when the bus goes or changes its speakers.
#include "sequencer/audio/graph/busses/pluxopbus.h"

#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/operators/pluxopchannelmerger.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/audio/graph/channeltesting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace channeltesting;

namespace {

class Lookup : public IRoutingNodeLookup {
public:
    IRoutingNode* findRoutingNode(const char8* path) override {
        auto found = nodes.find(path);
        return found == nodes.end() ? nullptr : found->second;
    }
    std::map<std::string, IRoutingNode*> nodes;
};

std::vector<std::string> storedPaths(FAttributes& snapshot) {
    std::vector<std::string> paths;
    snapshot.rewindLists();
    while (FAttributes* entry = snapshot.getNextFromSubList("Connections")) {
        const char8* path = entry->getString8("DevicePath");
        paths.push_back(path ? path : "");
        entry->release();
    }
    return paths;
}

// One channel routed to "out" by its main output, with a send and an output slot: the send to
// "fx", the output slot to "out" (the channel's routing slot lists 0 and 1).
class BusRoutingTest : public ChannelGraphTest {
protected:
    void SetUp() override {
        ChannelGraphTest::SetUp();
        owner.lists[0] = &sends;
        owner.lists[1] = &outputs;
        sends.slots.push_back(&send);
        outputs.slots.push_back(&output);
        build();
        fx = makeBus("fx");
        send.target = fx;
        send.level = 0.5f;
        output.target = out;
        channel->onSlotMessage(&send, IChannelSlot::kSlotChanged);
        channel->onSlotMessage(&output, IChannelSlot::kSlotChanged);
        log.clear();
    }

    FakeSlot send{IChannelSlot::kSendSlot, 0, "/Mixer/Audio 1/Sends/1", log};
    FakeSlot output{IChannelSlot::kOutputSlot, 0, "/Mixer/Audio 1/Outputs/1", log};
    PluxOpBus* fx = nullptr;
};

TEST_F(BusRoutingTest, theSnapshotListsEveryChannelAndSlotThatEndsInTheBus) {
    FAttributes* routes = out->storeRouting();
    ASSERT_NE(routes, nullptr);
    EXPECT_EQ(storedPaths(*routes), (std::vector<std::string>{"/Mixer/Audio 1", "/Mixer/Audio 1/Outputs/1"}));
    routes->release();

    FAttributes* sendRoutes = fx->storeRouting();
    ASSERT_NE(sendRoutes, nullptr);
    EXPECT_EQ(storedPaths(*sendRoutes), (std::vector<std::string>{"/Mixer/Audio 1/Sends/1"}));
    // A slot keeps its own attributes in its entry.
    sendRoutes->rewindLists();
    FAttributes* entry = sendRoutes->getNextFromSubList("Connections");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getIntValue("Level"), 500);
    entry->release();
    sendRoutes->release();

    // Nothing routed: no snapshot.
    PluxOpBus* idle = makeBus("idle");
    EXPECT_EQ(idle->storeRouting(), nullptr);
}

struct RoutingRestoreCase {
    const char* name;
    int32 ownerValue;    // the channel's "outputBus" value before the restore
    bool ownerKnown;     // the lookup finds the channel
    int32 expectedValue; // afterwards
};

TEST_F(BusRoutingTest, aRestoreRoutesOnlyTheNodesThatAreStillUnrouted) {
    FAttributes* routes = out->storeRouting();
    ASSERT_NE(routes, nullptr);
    const std::vector<RoutingRestoreCase> cases = {
        {"unrouted", 0, true, out->getBusId()},
        {"routed elsewhere since", 77, true, 77},
        {"gone", 0, false, 0},
    };
    for (const RoutingRestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lookup lookup;
        if (c.ownerKnown) lookup.nodes[owner.getDevicePath()] = &owner;
        lookup.nodes[output.getDevicePath()] = &output;
        owner.outputBus = c.ownerValue;
        output.outputBus = 0;
        output.level = 0.125f;
        EXPECT_TRUE(out->restoreRouting(routes, lookup));
        EXPECT_EQ(owner.outputBus, c.expectedValue);
        // The slot takes its stored attributes back with the route.
        EXPECT_EQ(output.outputBus, out->getBusId());
        EXPECT_EQ(output.level, 1.0f);
    }
    routes->release();

    Lookup lookup;
    EXPECT_FALSE(out->restoreRouting(nullptr, lookup));
    EXPECT_FALSE(out->restoreRouting(out, lookup));
}

TEST_F(BusRoutingTest, aChildBusSnapshotIsStoredAndRestoredUnderItsIndex) {
    PluxOpBus* child = out->createChildBus(String("left"), arrangementOfTypes({-1}));
    ASSERT_NE(child, nullptr);
    channel->setOutputBusOperator(child);
    FAttributes* routes = out->storeRouting();
    ASSERT_NE(routes, nullptr);
    // The output slot still feeds the bus itself, the channel its child.
    EXPECT_EQ(storedPaths(*routes), (std::vector<std::string>{"/Mixer/Audio 1/Outputs/1"}));
    FAttributes* childRoutes = routes->getAttributes("Child0");
    ASSERT_NE(childRoutes, nullptr);
    EXPECT_EQ(storedPaths(*childRoutes), (std::vector<std::string>{"/Mixer/Audio 1"}));
    Lookup lookup;
    lookup.nodes[owner.getDevicePath()] = &owner;
    owner.outputBus = 0;
    EXPECT_TRUE(out->restoreRouting(routes, lookup));
    EXPECT_EQ(owner.outputBus, child->getBusId());
    routes->release();
}

TEST_F(BusRoutingTest, detachingClearsEveryRouteThatEndsInTheBusOrItsChild) {
    owner.directOutput = out;
    out->detachRoutes();
    EXPECT_EQ(log, (CallLog{"clear 4102", "clear slot 1:1", "clear direct output"}));
    log.clear();
    fx->detachRoutes();
    EXPECT_EQ(log, (CallLog{"clear slot 0:1"}));
}

TEST_F(BusRoutingTest, aBusThatGoesDetachesItsRoutesFirst) {
    auto* gone = new PluxOpBus(String("gone"));
    gone->setArrangements(kStereo, kStereo);
    channel->setOutputBusOperator(gone);
    log.clear();
    gone->release();
    EXPECT_EQ(log, (CallLog{"clear 4102"}));
    // The owner's answer unrouted the channel: nothing names the bus any more.
    EXPECT_EQ(channel->getOutputBusOperator(), nullptr);
}

TEST_F(BusRoutingTest, refreshingReappliesTheRoutesAndReresolvesTheSends) {
    fx->refreshRoutes();
    EXPECT_EQ(log, (CallLog{"reapply slot 0:1", "re-resolve /Mixer/Audio 1/Sends/1"}));
    log.clear();
    // Only the first slot list's values are applied again; output slots keep theirs.
    out->refreshRoutes();
    EXPECT_EQ(log, (CallLog{"reapply 4102"}));
}

TEST_F(BusRoutingTest, aMergerWhoseSpeakersChangeRefreshesTheRoutesIntoItsBus) {
    auto* merger = new PluxOpChannelMerger(String("listen/talkback merger"));
    merger->setArrangements(kStereo, kStereo);
    channel->setOutputBusOperator(merger->getMergerBus());
    log.clear();
    merger->setArrangements(arrangementOfTypes({-1, -2, -3}), arrangementOfTypes({-1, -2, -3}));
    EXPECT_EQ(log, (CallLog{"reapply 4102"}));
    log.clear();
    // The same speakers again change nothing.
    merger->setArrangements(arrangementOfTypes({-1, -2, -3}), arrangementOfTypes({-1, -2, -3}));
    EXPECT_TRUE(log.empty());
    channel->setOutputBusOperator(nullptr);
    merger->release();
}

} // namespace
