// The direct-monitoring graph: how a node's gain changes move the monitor gain of the port pairs
// its paths connect, how gain nodes pass the streams of the speakers they carry, and how the root
// hands out and takes back its manager.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/ports/pport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Two hardware inputs and one hardware output, a root, and two gain nodes in it: the fader and
// a second stage (a send level or a pan gain) on the same paths.
class DirectMonitoringTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = new PluxDirectMonitoringRoot;
        root->buildMatrix();
        fader = new PluxDirectMonitoringGainNode;
        stage = new PluxDirectMonitoringGainNode;
        root->addNode(fader);
        root->addNode(stage);
    }
    void TearDown() override {
        fader->release();
        stage->release();
        root->release();
        in1->release();
        in2->release();
        out->release();
    }

    float pair(PPort* input) { return root->getManager()->getGain(input, out); }

    // A path from input to the output through the given nodes, built backwards from the output
    // the way a channel builds it, with the input port set at the front.
    PluxDirectMonitoringConnection* route(PPort* input,
                                          std::initializer_list<PluxDirectMonitoringGainNode*> path) {
        ASpeakerArrangement mono(ASpeakerArrangement::kMono);
        const int32 speaker = mono.getSpeakerTypeAt(0);
        CmLinkedList streams;
        streams.setOwnership(CmContainer::kOwning);
        auto* connection = new PluxDirectMonitoringConnection(out);
        auto* stream = new PluxDirectMonitoringStream(speaker);
        stream->addConnection(connection);
        connection->release();
        streams.append(stream);
        for (auto it = std::rbegin(path); it != std::rend(path); ++it) {
            CmLinkedList upstream;
            upstream.setOwnership(CmContainer::kOwning);
            (*it)->buildStreams(mono, nullptr, streams, upstream);
            streams.removeAll();
            while (CmObject* passed = upstream.removeFirst()) streams.append(passed);
        }
        connection->setInputPort(input);
        return connection; // the nodes hold it
    }

    PPort* in1 = new PPort(nullptr, "In 1");
    PPort* in2 = new PPort(nullptr, "In 2");
    PPort* out = new PPort(nullptr, "Out 1");
    PluxDirectMonitoringRoot* root = nullptr;
    PluxDirectMonitoringGainNode* fader = nullptr;
    PluxDirectMonitoringGainNode* stage = nullptr;
};

TEST_F(DirectMonitoringTest, PathBecomesLiveOnlyWhenEveryStageIsOpenAndCarriesTheProduct) {
    PluxDirectMonitoringConnection* path = route(in1, {fader, stage});
    EXPECT_EQ(path->getZeroCount(), 2) << "both stages start at 0";

    struct Step {
        const char* what;
        bool onFader;
        float gain;
        float pairGain;
        int32 zeroCount;
        float savedOrContribution;
    };
    const Step steps[] = {
        {"fader to 0.5: one stage still closed", true, 0.5f, 0.f, 1, 0.5f},
        {"stage to 0.8: live with the product", false, 0.8f, 0.4f, 0, 0.4f},
        {"the same gain again changes nothing", false, 0.8f, 0.4f, 0, 0.4f},
        {"fader to 0: the share leaves the pair", true, 0.f, 0.f, 1, 0.8f},
        {"fader to 0 twice stays muted once", true, 0.f, 0.f, 1, 0.8f},
        {"stage moves while muted: nothing reaches the pair", false, 0.4f, 0.f, 1, 0.4f},
        {"fader to 1: the product of the current gains", true, 1.f, 0.4f, 0, 0.4f},
        {"stage up while live: rescaled by new over old", false, 0.8f, 0.8f, 0, 0.8f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        (s.onFader ? fader : stage)->setGain(s.gain);
        EXPECT_FLOAT_EQ(pair(in1), s.pairGain);
        EXPECT_EQ(path->getZeroCount(), s.zeroCount);
        EXPECT_FLOAT_EQ(path->isLive() ? path->getContribution() : path->getSavedFactor(),
                        s.savedOrContribution);
    }
}

TEST_F(DirectMonitoringTest, PathsOfOnePairAddUpAndOtherPairsStayApart) {
    // in1 reaches the output twice: through the fader alone and through fader and stage.
    route(in1, {fader});
    route(in1, {fader, stage});
    route(in2, {stage});
    fader->setGain(0.5f);
    EXPECT_FLOAT_EQ(pair(in1), 0.5f) << "only the fader-only path is open";
    EXPECT_FLOAT_EQ(pair(in2), 0.f);
    stage->setGain(0.5f);
    EXPECT_FLOAT_EQ(pair(in1), 0.5f + 0.25f);
    EXPECT_FLOAT_EQ(pair(in2), 0.5f);
    fader->setGain(0.f);
    EXPECT_FLOAT_EQ(pair(in1), 0.f);
    EXPECT_FLOAT_EQ(pair(in2), 0.5f) << "a path that does not pass the fader keeps its share";
}

TEST_F(DirectMonitoringTest, GainNodePassesTheStreamsOfItsSpeakersOnly) {
    ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
    ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    const int32 left = stereo.getSpeakerTypeAt(0);
    const int32 right = stereo.getSpeakerTypeAt(1);

    CmLinkedList downstream;
    downstream.setOwnership(CmContainer::kOwning);
    PluxDirectMonitoringConnection* connections[2] = {};
    const int32 speakers[2] = {left, right};
    for (int32 i = 0; i < 2; ++i) {
        auto* stream = new PluxDirectMonitoringStream(speakers[i]);
        connections[i] = new PluxDirectMonitoringConnection(out);
        stream->addConnection(connections[i]);
        downstream.append(stream);
    }
    auto* empty = new PluxDirectMonitoringStream(left);
    downstream.append(empty);

    ASpeakerArrangement rightOnly;
    rightOnly.appendSpeaker(right);

    // Each upstream stream as (speaker, index of its connection or -1 for none), in order.
    struct Case {
        const char* what;
        const ASpeakerArrangement* arrangement;
        std::vector<std::pair<int32, int32>> streams;
    };
    const Case cases[] = {
        {"stereo passes both speakers, and the empty stream as it is",
         &stereo,
         {{left, 0}, {right, 1}, {left, -1}}},
        {"the mono speaker counts as left", &mono, {{left, 0}, {left, -1}}},
        {"a one-speaker arrangement passes that speaker only", &rightOnly, {{right, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* node = new PluxDirectMonitoringGainNode;
        CmLinkedList upstream;
        upstream.setOwnership(CmContainer::kOwning);
        node->buildStreams(*c.arrangement, nullptr, downstream, upstream);
        ASSERT_EQ(upstream.count(), int32(c.streams.size()));
        int32 taken = 0;
        const CmLink* link = upstream.getHead();
        for (const auto& [speaker, connection] : c.streams) {
            auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
            link = link->next;
            EXPECT_EQ(stream->getSpeaker(), speaker);
            if (connection < 0) {
                EXPECT_EQ(stream->countConnections(), 0);
                continue;
            }
            ++taken;
            ASSERT_EQ(stream->countConnections(), 1);
            EXPECT_EQ(stream->getConnections().getFirst(), connections[connection])
                << "the same path, shared";
        }
        EXPECT_EQ(node->getConnections().count(), taken);
        node->release();
    }
    // Every node that took a path counted its gain 0 on it once: left by the stereo and mono
    // nodes, right by the stereo and right-only nodes.
    EXPECT_EQ(connections[0]->getZeroCount(), 2);
    EXPECT_EQ(connections[1]->getZeroCount(), 2);
    for (PluxDirectMonitoringConnection* connection : connections) connection->release();
}

TEST_F(DirectMonitoringTest, RemoveUnconnectedDropsPathsWithoutAnInputPortSoGainsNeverReachThem) {
    PluxDirectMonitoringConnection* routed = route(in1, {fader});
    PluxDirectMonitoringConnection* unrouted = route(nullptr, {fader});
    unrouted->addRef();
    fader->removeUnconnected();
    ASSERT_EQ(fader->getConnections().count(), 1);
    EXPECT_EQ(fader->getConnections().getFirst(), routed);
    EXPECT_EQ(unrouted->getRefCount(), 1) << "the node let go of it";

    fader->setGain(0.7f);
    EXPECT_FLOAT_EQ(pair(in1), 0.7f);
    EXPECT_EQ(unrouted->getZeroCount(), 1) << "left alone";
    EXPECT_FLOAT_EQ(unrouted->getContribution(), 0.f);
    unrouted->release();
}

TEST_F(DirectMonitoringTest, RootOwnsItsNodesAndHandsThemItsManagerWhileTheyAreIn) {
    EXPECT_EQ(fader->getOwner(), root->getManager());
    const int32 held = fader->getRefCount();
    root->addNode(fader);
    EXPECT_EQ(root->countNodes(), 2) << "a node is in once";
    root->addNode(nullptr);

    root->removeNode(fader);
    EXPECT_EQ(fader->getOwner(), nullptr);
    EXPECT_FALSE(root->hasNode(fader));
    EXPECT_EQ(fader->getRefCount(), held - 1);
    root->removeNode(fader);
    EXPECT_EQ(fader->getRefCount(), held - 1) << "removing a stranger releases nothing";

    // A node the channel still holds when the root goes must not keep the dead manager.
    auto* other = new PluxDirectMonitoringRoot;
    other->addNode(fader);
    other->release();
    EXPECT_EQ(fader->getOwner(), nullptr);
    route(in1, {fader});
    fader->setGain(1.f); // reaches no manager
    EXPECT_FLOAT_EQ(pair(in1), 0.f);
}

TEST_F(DirectMonitoringTest, SuspensionsNestAndNeverCountBelowZero) {
    PluxDirectMonitoringManager* manager = root->getManager();
    EXPECT_EQ(manager->getSuspendCount(), 0);
    root->setSuspended(true);
    root->setSuspended(true);
    EXPECT_EQ(manager->getSuspendCount(), 2);
    root->setSuspended(false);
    EXPECT_EQ(manager->getSuspendCount(), 1);
    root->setSuspended(false);
    root->setSuspended(false);
    EXPECT_EQ(manager->getSuspendCount(), 0) << "never below 0";

    route(in1, {fader});
    fader->setGain(1.f);
    const int32 portRefs = in1->getRefCount();
    root->reset();
    EXPECT_EQ(manager->getSuspendCount(), 1);
    EXPECT_FLOAT_EQ(pair(in1), 0.f) << "reset drops every pair";
    EXPECT_EQ(in1->getRefCount(), portRefs - 1) << "and its hold on the ports";
    root->buildMatrix();
    EXPECT_EQ(manager->getSuspendCount(), 0);
}

} // namespace
