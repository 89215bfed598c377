// The direct-monitoring manager's hardware side: when a gain change reaches the hardware (at once,
// batched while suspended, behind a track's monitoring switch), what reset leaves there, and the
// pan nodes' gain vectors and stream building.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "tests/audio/device/directmonitoringtesting.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using directmonitoringtesting::route;

// A hardware audio port the registry lists: inputs of the hardware are signal sources.
class HardwarePort : public PPort {
public:
    HardwarePort(const char8* name, bool hardwareOutput) : PPort(nullptr, name) {
        // The flag is seen from the program's side: a hardware output takes signal in, so it is
        // the one marked as an input port.
        setFlag(kPortInput, hardwareOutput);
    }
    const char8* getPortType() override { return "audio"; }
};

// The audio interface: its monitor matrix as last written, every write, and its clock.
class FakeHardware : public IDirectMonitoringHardware {
public:
    void setDirectMonitorGain(PPort* input, PPort* output, float gain) override {
        // The map keeps the last gain of each pair, while the list below keeps every call in
        // order. Tests need the list to tell one write from several that end at the same value.
        matrix[{input, output}] = gain;
        writes.push_back({{input, output}, gain});
    }
    double getSystemTime() override { return clock; }
    // With refused left at null every real port is offered.
    bool offersDirectMonitoring(PPort* port) override { return port != refused; }

    float at(PPort* input, PPort* output) {
        // The lookup uses find so that reading a pair does not create it. A test can then still
        // count whether the pair was ever written; an unwritten pair reads as 0.
        auto found = matrix.find({input, output});
        return found == matrix.end() ? 0.f : found->second;
    }

    std::map<std::pair<PPort*, PPort*>, float> matrix;
    std::vector<std::pair<std::pair<PPort*, PPort*>, float>> writes;
    double clock = 0.0;
    PPort* refused = nullptr;
};

// A track's timing: when its switches were executed, and the delay it reports.
class FakeTrack : public IPluxTrackTiming {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is kept but nothing is deleted at zero, because the tests hold the track on the
    // stack.
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }
    double getLatencySeconds() override { return latency; }
    // Each executed switch is recorded, and the value returned is the time in seconds that gains
    // queued behind the switch still have to wait.
    double setMonitoring(bool on) override {
        switches.push_back(on);
        return delay;
    }
    std::vector<bool> switches;
    double latency = 0.1;
    double delay = 0.5;
    uint32 references = 1;
};

class DirectMonitoringManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starting from a new registry leaves just the four ports registered below to be found
        // when the matrix is built.
        PPortRegistry::destroyInstance();
        PluxDirectMonitoringManager::setHardware(&hardware);
        for (PPort* port : {in1, in2, out1, out2}) PPortRegistry::instance()->registerPort(port);
        root = new PluxDirectMonitoringRoot;
        manager = root->getManager();
        fader = new PluxDirectMonitoringGainNode;
        root->addNode(fader);
    }
    void TearDown() override {
        fader->release();
        // The order matters: reset writes zeros to the hardware, so it runs while the fake is
        // still set, and the ports are taken out of the registry before their last references go.
        root->reset();
        root->release();
        PluxDirectMonitoringManager::setHardware(nullptr);
        for (PPort* port : {in1, in2, out1, out2}) PPortRegistry::instance()->unregisterPort(port);
        PPortRegistry::destroyInstance();
        for (PPort* port : {in1, in2, out1, out2}) port->release();
    }

    FakeHardware hardware;
    PPort* in1 = new HardwarePort("In 1", false);
    PPort* in2 = new HardwarePort("In 2", false);
    PPort* out1 = new HardwarePort("Out 1", true);
    PPort* out2 = new HardwarePort("Out 2", true);
    PluxDirectMonitoringRoot* root = nullptr;
    PluxDirectMonitoringManager* manager = nullptr;
    PluxDirectMonitoringGainNode* fader = nullptr;
};

TEST_F(DirectMonitoringManagerTest, GainReachesItsCellWithinTheCallWhileNothingWaits) {
    // Building the matrix lifts the suspension the manager starts with. The gain is then written
    // inside setGain, without a timer pass.
    root->buildMatrix();
    route(fader, in1, out1);
    fader->setGain(0.5f);
    EXPECT_FLOAT_EQ(hardware.at(in1, out1), 0.5f);
    EXPECT_FLOAT_EQ(manager->getMatrixGain(in1, out1), 0.5f);
    EXPECT_EQ(manager->countQueued(), 0);
}

TEST_F(DirectMonitoringManagerTest, GainsSetBeforeTheMatrixOrWhileSuspendedWaitAndAPairIsWrittenOnce) {
    route(fader, in1, out1);
    fader->setGain(0.25f); // before buildMatrix: suspended
    EXPECT_TRUE(hardware.writes.empty());
    EXPECT_FLOAT_EQ(manager->getGain(in1, out1), 0.25f) << "the gain the pair will have";
    // Building the matrix does not write the waiting 0.25 by itself. It is still queued when the
    // next suspension begins, so 0.25, 0.5 and 0.75 end up as the single write counted at the end.
    root->buildMatrix();
    root->setSuspended(true);
    fader->setGain(0.5f);
    fader->setGain(0.75f);
    manager->onTimer(0, 1.0);
    EXPECT_TRUE(hardware.writes.empty()) << "nothing while suspended";
    root->setSuspended(false);
    manager->onTimer(0, 1.01);
    ASSERT_EQ(hardware.writes.size(), 1u) << "the waiting value was overwritten, not queued again";
    EXPECT_FLOAT_EQ(hardware.writes[0].second, 0.75f);
}

TEST_F(DirectMonitoringManagerTest, GainsBehindASwitchOnWaitForTheTracksSwitchAndItsDelay) {
    struct Pass {
        double now;
        size_t switches;
        float hardwareGain;
    };
    // Each pass gives the timer's time, the switches executed so far and the gain the hardware
    // should then have.
    struct Case {
        const char* what;
        // A change of the pair queued in front of the marker (while suspended); 0 for none.
        float before;
        std::vector<Pass> passes;
    };
    // The switch is executed in the first pass (due at 0 - latency); it reports 0.5 s, so the
    // gain behind the marker is due at 1.5. A change in front of the marker goes out at once.
    const Case cases[] = {
        {"nothing in front of the marker",
         0.f,
         {{1.0, 1, 0.f}, {1.01, 1, 0.f}, {1.49, 1, 0.f}, {1.5, 1, 1.f}}},
        {"the pair already waits in front of the marker",
         0.25f,
         {{1.0, 1, 0.25f}, {1.01, 1, 0.25f}, {1.49, 1, 0.25f}, {1.5, 1, 1.f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root->buildMatrix();
        // A new node per case starts at gain 0, so the second case does not inherit the 1.0 of the
        // first.
        auto* stage = new PluxDirectMonitoringGainNode;
        root->addNode(stage);
        route(stage, in1, out1);
        FakeTrack track;
        root->setSuspended(true);
        if (c.before != 0.f) stage->setGain(c.before);
        manager->setNativeMonitoring(&track, true);
        // A waiting gain is normally overwritten by the next one for its pair, but not across the
        // marker. If this 1.0 replaced the 0.25 queued in front, it would reach the hardware
        // before the track has switched.
        stage->setGain(1.f); // queued behind the marker
        root->setSuspended(false);
        for (const Pass& p : c.passes) {
            SCOPED_TRACE(p.now);
            manager->onTimer(0, p.now);
            EXPECT_EQ(track.switches.size(), p.switches);
            EXPECT_FLOAT_EQ(hardware.at(in1, out1), p.hardwareGain);
            // The manager reports the gain the pair is heading for, so it is 1 from the first pass
            // on, while the hardware still has 0 or 0.25.
            EXPECT_FLOAT_EQ(manager->getGain(in1, out1), 1.f);
        }
        EXPECT_TRUE(track.switches[0]);
        root->removeNode(stage);
        stage->release();
        // Reset also suspends the manager again, and the next round's buildMatrix lifts that. It
        // runs before the track goes out of scope, so no queued switch is left pointing at it.
        root->reset();
        hardware.matrix.clear();
    }
}

TEST_F(DirectMonitoringManagerTest, SwitchOffWaitsForTheGainsBeforeItAndIsDueAtTheHardwaresTime) {
    root->buildMatrix();
    route(fader, in1, out1);
    fader->setGain(1.f);
    FakeTrack track;

    // Nothing written in the pass of the marker: due from the previous base time, at once.
    fader->setGain(0.f);
    // The fader's 0 was written at once, since nothing was waiting, so the marker is alone in the
    // queue when the next pass runs.
    manager->setNativeMonitoring(&track, false);
    manager->onTimer(0, 2.0);
    ASSERT_EQ(track.switches.size(), 1u);
    EXPECT_FALSE(track.switches[0]);

    // A gain written in the same pass: the hardware's time (2.3) less the track's latency.
    fader->setGain(1.f);
    // The suspension keeps the 0 in the queue in front of the marker, so that both are handled in
    // the same pass.
    root->setSuspended(true);
    fader->setGain(0.f);
    manager->setNativeMonitoring(&track, false);
    root->setSuspended(false);
    // The hardware's clock is ahead of the pass at 2.1. The switch is due at 2.3 - 0.1 = 2.2, so
    // the pass at 2.19 must still leave it waiting.
    hardware.clock = 2.3;
    manager->onTimer(0, 2.1);
    EXPECT_FLOAT_EQ(hardware.at(in1, out1), 0.f) << "the gains fall first";
    EXPECT_EQ(track.switches.size(), 1u) << "the switch back is due at 2.3 - 0.1";
    manager->onTimer(0, 2.19);
    EXPECT_EQ(track.switches.size(), 1u);
    manager->onTimer(0, 2.2);
    EXPECT_EQ(track.switches.size(), 2u);
}

TEST_F(DirectMonitoringManagerTest, ResetRunsQueuedSwitchesDropsGainsAndLeavesEveryPairAtZero) {
    // The refusal is set before buildMatrix, which is when the ports are collected.
    hardware.refused = out2; // never collected
    root->buildMatrix();
    route(fader, in1, out1);
    fader->setGain(0.8f);
    FakeTrack track;
    manager->setNativeMonitoring(&track, true);
    fader->setGain(0.4f); // waits behind the marker
    // No timer pass has run, so the switch and the 0.4 are both still queued. Reset executes the
    // switch so that the track is not left without it, but drops the gain and writes 0 over the
    // 0.8 already in the hardware.
    root->reset();
    EXPECT_EQ(track.switches, std::vector<bool>{true});
    for (PPort* input : {in1, in2}) EXPECT_FLOAT_EQ(hardware.at(input, out1), 0.f);
    EXPECT_EQ(hardware.matrix.count({in1, out2}), 0u)
        << "a port without direct monitoring is not in the matrix";
    EXPECT_EQ(manager->countQueued(), 0);
    // The manager is suspended once more, as it was before the matrix was built.
    EXPECT_EQ(manager->getSuspendCount(), 1);
    EXPECT_FALSE(manager->hasMatrix());
}

TEST_F(DirectMonitoringManagerTest, PanNodesTakeOnlyTheirGainCountAndTheMixNodeWritesItsVectorAtOnce) {
    root->buildMatrix();
    ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);

    // A mono panner onto both outputs: output speaker 0 is out1, 1 is out2.
    auto* balance = new PluxDirectMonitoringMonoBalanceNode;
    root->addNode(balance);
    CmLinkedList streams;
    streams.setOwnership(CmContainer::kOwning);
    PluxDirectMonitoringConnection* connections[2];
    PPort* outs[2] = {out1, out2};
    for (int32 k = 0; k < 2; ++k) {
        connections[k] = new PluxDirectMonitoringConnection(outs[k]);
        auto* stream = new PluxDirectMonitoringStream(stereo.getSpeakerTypeAt(k));
        stream->addConnection(connections[k]);
        streams.append(stream);
    }
    CmLinkedList upstream;
    upstream.setOwnership(CmContainer::kOwning);
    balance->buildStreams(mono, &stereo, streams, upstream);
    ASSERT_EQ(upstream.count(), 1);
    // The one mono input feeds both outputs, so both paths arrive together on a single upstream
    // stream.
    EXPECT_EQ(static_cast<PluxDirectMonitoringStream*>(upstream.getFirst())->countConnections(), 2);
    for (PluxDirectMonitoringConnection* c : connections) c->setInputPort(in1);
    const float two[2] = {0.3f, 0.6f};
    const float three[3] = {0.9f, 0.9f, 0.9f};
    // A count that does not match is refused as a whole: none of the three values is taken, not
    // even the first two.
    balance->setGains(three, 3);
    EXPECT_FLOAT_EQ(balance->getFirstGain(), 0.f) << "a balance node given three gains keeps its own";
    balance->setGains(two, 2);
    EXPECT_FLOAT_EQ(balance->getFirstGain(), 0.3f);
    EXPECT_FLOAT_EQ(balance->getSecondGain(), 0.6f);

    // A mix node: left in2 -> out1 in cell (0, 0), right in2 -> out2 in cell (1, 1).
    auto* mix = new PluxDirectMonitoringMixNode(&stereo, &stereo);
    root->addNode(mix);
    PluxDirectMonitoringConnection* paths[2];
    PPort* ins[2] = {in2, in2};
    for (int32 k = 0; k < 2; ++k) {
        // The mix node is built one speaker at a time, and each round offers just the output of
        // the same number. The cells (0, 1) and (1, 0) therefore hold gains but carry no path.
        ASpeakerArrangement one;
        one.appendSpeaker(stereo.getSpeakerTypeAt(k));
        CmLinkedList behind;
        behind.setOwnership(CmContainer::kOwning);
        paths[k] = new PluxDirectMonitoringConnection(outs[k]);
        auto* stream = new PluxDirectMonitoringStream(stereo.getSpeakerTypeAt(k));
        stream->addConnection(paths[k]);
        behind.append(stream);
        CmLinkedList front;
        front.setOwnership(CmContainer::kOwning);
        mix->buildStreams(one, nullptr, behind, front);
        paths[k]->setInputPort(ins[k]);
    }
    // The balance node's gains were written at once, so its entries are cleared before the mix
    // node's writes are checked.
    hardware.writes.clear();
    // The gains run through the cells with the second index fastest: cell (r, c) takes entry 2 * r
    // + c, so the 0.7 at entry 3 belongs to cell (1, 1).
    const float all[4] = {0.5f, 0.f, 0.f, 0.7f};
    mix->setGains(all, 4);
    EXPECT_TRUE(hardware.writes.empty()) << "the vector waits for the next pass, to arrive together";
    EXPECT_EQ(manager->getSuspendCount(), 0) << "the vector's suspension is lifted again";
    manager->onTimer(0, 1.0);
    EXPECT_FLOAT_EQ(hardware.at(in2, out1), 0.5f);
    EXPECT_FLOAT_EQ(hardware.at(in2, out2), 0.7f);
    const float fewer[3] = {0.1f, 0.2f, 0.3f};
    // Unlike the balance node, the mix node accepts a short vector and fills as many cells as it
    // has gains for.
    mix->setGains(fewer, 3);
    EXPECT_FLOAT_EQ(mix->getGain(0, 0), 0.1f);
    EXPECT_FLOAT_EQ(mix->getGain(0, 1), 0.2f);
    EXPECT_FLOAT_EQ(mix->getGain(1, 0), 0.3f);
    EXPECT_FLOAT_EQ(mix->getGain(1, 1), 0.7f) << "cells beyond the count keep their gain";
    // These are the references the test got when it created the paths; the streams and nodes hold
    // their own.
    for (PluxDirectMonitoringConnection* c : paths) c->release();

    for (PluxDirectMonitoringConnection* c : connections) c->release();
    root->removeNode(balance);
    root->removeNode(mix);
    balance->release();
    mix->release();
}

} // namespace
