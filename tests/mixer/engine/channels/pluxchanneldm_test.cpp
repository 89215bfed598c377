// The channels' direct-monitoring nodes on the dummy device with direct monitoring on (8 in x 8
// out): which device output streams lie behind a channel's main node when it feeds an output
// channel directly, through another channel, or through an input channel's recorder; and the
// nodes' life in the mixer's root.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/enginegraphtest.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

namespace {

const std::string kDmDummyConfig = "in=8,out=8,rate=48000,block=256,monitor=1";

struct Stream {
    int32 speaker;
    std::vector<PPort*> outputs;
    bool operator==(const Stream& other) const {
        return speaker == other.speaker && outputs == other.outputs;
    }
};

std::vector<Stream> streamsOf(const CmLinkedList& list) {
    std::vector<Stream> streams;
    for (const CmLink* link = list.getHead(); link; link = link->next) {
        auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
        Stream entry{stream->getSpeaker(), {}};
        for (const CmLink* c = stream->getConnections().getHead(); c; c = c->next)
            entry.outputs.push_back(static_cast<PluxDirectMonitoringConnection*>(c->object)->getOutputPort());
        streams.push_back(entry);
    }
    return streams;
}

// The input port of every connection of the streams, in order.
std::vector<PPort*> inputsOf(const CmLinkedList& list) {
    std::vector<PPort*> ports;
    for (const CmLink* link = list.getHead(); link; link = link->next) {
        auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
        for (const CmLink* c = stream->getConnections().getHead(); c; c = c->next)
            ports.push_back(static_cast<PluxDirectMonitoringConnection*>(c->object)->getInputPort());
    }
    return ports;
}

std::vector<PPort*> outputsThrough(PluxDirectMonitoringNode* node) {
    std::vector<PPort*> ports;
    if (!node || !node->isTypeOf("PluxDirectMonitoringGainNode")) return ports;
    const CmLinkedList& connections = static_cast<PluxDirectMonitoringGainNode*>(node)->getConnections();
    for (const CmLink* c = connections.getHead(); c; c = c->next)
        ports.push_back(static_cast<PluxDirectMonitoringConnection*>(c->object)->getOutputPort());
    return ports;
}

class DmOwningList : public CmLinkedList {
public:
    DmOwningList() { setOwnership(kOwning); }
};

class ChannelDirectMonitoringTest : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        startProductDevice(deviceConfig());
    }
    virtual std::string deviceConfig() const { return kDmDummyConfig; }
    void TearDown() override {
        for (PluxOpBus* bus : ownBusses) bus->release();
        EngineGraphTest::TearDown();
    }
    // A channel in the mixer whose input is a bus of its own with the arrangement, feeding target.
    PLUXChannel* addSource(int32 arrangementType, PluxOpBus* target, const char8* name,
                           const ChannelSetup* setup = nullptr) {
        auto* channel =
            new BareChannel(PLUXChannel::kKindGroup, name, 100 + static_cast<int32>(ownBusses.size()), setup);
        EXPECT_TRUE(mixer->adoptChannel(channel));
        auto* input = new PluxOpBus(String(name));
        const ASpeakerArrangement arrangement(arrangementType);
        input->setArrangements(arrangement, arrangement);
        ownBusses.push_back(input);
        channel->setInputBusOperator(input);
        channel->setOutputBusOperator(target);
        return channel;
    }
    // A new output channel on the next free playback ports; its mix bus.
    PluxOpBus* addOutput(int32 arrangementType, PluxOpHalyxOutputBus** deviceBus = nullptr) {
        PluxOpHalyxOutputBus* bus = mixer->addOutputBus(String("Out"), arrangementType, true);
        EXPECT_NE(bus, nullptr);
        if (deviceBus) *deviceBus = bus;
        PLUXChannel* channel = bus ? mixer->findChannelByBus(bus, false) : nullptr;
        return channel ? channel->getInputBusOperator() : nullptr;
    }
    std::vector<PPort*> playbackOf(PluxOpHalyxOutputBus* bus) {
        std::vector<PPort*> ports;
        for (int32 i = 0; i < bus->countPins(); ++i) ports.push_back(bus->getPin(i)->getConnectedPort());
        return ports;
    }
    void rebuild() {
        for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i) channel->createDirectMonitoring();
    }

    std::vector<PluxOpBus*> ownBusses;
};

// The streams behind the main node, as a table of the channel's and the output's speakers.
TEST_F(ChannelDirectMonitoringTest, theStreamsBehindTheMainNode) {
    ASSERT_NE(mixer->getDirectMonitoringRoot(), nullptr) << "the dummy offers direct monitoring";
    struct Case {
        const char* what;
        int32 source;
        int32 output;
        int32 unconnectedPin; // -1: every pin connected
        // Indices into the output's pins, with the speaker each stream carries.
        std::vector<std::pair<int32, int32>> streams;
    };
    const int32 mono = ASpeakerProperty::kMono;
    const int32 left = ASpeakerProperty::kLeft;
    const int32 right = ASpeakerProperty::kRight;
    const Case cases[] = {
        {"mono into stereo feeds both speakers",
         ASpeakerArrangement::kMono,
         ASpeakerArrangement::kStereo,
         -1,
         {{0, mono}, {1, mono}}},
        {"stereo into stereo",
         ASpeakerArrangement::kStereo,
         ASpeakerArrangement::kStereo,
         -1,
         {{0, left}, {1, right}}},
        {"an unconnected pin gives no stream",
         ASpeakerArrangement::kStereo,
         ASpeakerArrangement::kStereo,
         1,
         {{0, left}}},
        {"stereo into mono keeps the speaker it has",
         ASpeakerArrangement::kStereo,
         ASpeakerArrangement::kMono,
         -1,
         {{0, mono}}},
        {"stereo into 5.1 keeps its own speakers",
         ASpeakerArrangement::kStereo,
         ASpeakerArrangement::k51,
         -1,
         {{0, left}, {1, right}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mixer->deactivate();
        PluxOpHalyxOutputBus* deviceBus = nullptr;
        PluxOpBus* mixBus = addOutput(c.output, &deviceBus);
        ASSERT_NE(mixBus, nullptr);
        if (c.unconnectedPin >= 0) deviceBus->getPin(c.unconnectedPin)->disconnectAll();
        const std::vector<PPort*> playback = playbackOf(deviceBus);
        PLUXChannel* source = addSource(c.source, mixBus, "Source");
        rebuild();

        DmOwningList list;
        source->collectDirectMonitoringStreams(list);
        std::vector<Stream> expected;
        std::vector<PPort*> behindMain;
        for (const auto& [pin, speaker] : c.streams) {
            expected.push_back({speaker, {playback[static_cast<size_t>(pin)]}});
            behindMain.push_back(playback[static_cast<size_t>(pin)]);
        }
        EXPECT_EQ(streamsOf(list), expected);
        EXPECT_EQ(outputsThrough(source->getMainNode()), behindMain);
        // The output channel's own main node carries its device output's paths too.
        PLUXChannel* output = mixer->findChannelByBus(deviceBus, false);
        EXPECT_FALSE(outputsThrough(output->getMainNode()).empty());
    }
}

// A channel feeding another channel's bus gets, behind its main node, the streams of that
// channel's output; an input channel's signal goes on into the channels that take its recorder.
TEST_F(ChannelDirectMonitoringTest, routesFollowTheChannelsTheSignalPasses) {
    PluxOpHalyxOutputBus* deviceBus = nullptr;
    PluxOpBus* mixBus = addOutput(ASpeakerArrangement::kStereo, &deviceBus);
    ASSERT_NE(mixBus, nullptr);
    const std::vector<PPort*> playback = playbackOf(deviceBus);
    PLUXChannel* group = addSource(ASpeakerArrangement::kStereo, mixBus, "Group");
    PLUXChannel* feeder = addSource(ASpeakerArrangement::kStereo, group->getInputBusOperator(), "Feeder");

    PluxOpHalyxInputBus* in = mixer->addInputBus(String("In"), ASpeakerArrangement::kStereo, true);
    ASSERT_NE(in, nullptr);
    PLUXChannel* input = mixer->findChannelByBus(in, true);
    PLUXChannel* recording = addSource(ASpeakerArrangement::kStereo, mixBus, "Recording");
    recording->setInputBusOperator(input->getOutputBusOperator());
    rebuild();

    DmOwningList fed;
    feeder->collectDirectMonitoringStreams(fed);
    const std::vector<Stream> both = {{ASpeakerProperty::kLeft, {playback[0]}},
                                      {ASpeakerProperty::kRight, {playback[1]}}};
    EXPECT_EQ(streamsOf(fed), both);
    EXPECT_EQ(outputsThrough(group->getMainNode()), playback);

    DmOwningList routes;
    input->updateDirectMonitoringRoutes(in, routes);
    EXPECT_EQ(streamsOf(routes), both);
    EXPECT_EQ(outputsThrough(recording->getMainNode()), playback);
    EXPECT_EQ(outputsThrough(input->getMainNode()), playback);

    // No bus, no routes.
    DmOwningList none;
    input->updateDirectMonitoringRoutes(nullptr, none);
    EXPECT_EQ(none.count(), 0);
}

// The nodes live in the mixer's root between creation and removal; a removed channel takes its
// nodes with it.
TEST_F(ChannelDirectMonitoringTest, nodesComeAndGoWithTheRoot) {
    PluxDirectMonitoringRoot* root = mixer->getDirectMonitoringRoot();
    ASSERT_NE(root, nullptr);
    PluxOpBus* mixBus = addOutput(ASpeakerArrangement::kStereo);
    PLUXChannel* source = addSource(ASpeakerArrangement::kStereo, mixBus, "Source");
    const int32 before = root->countNodes();
    source->createDirectMonitoring();
    PluxDirectMonitoringNode* main = source->getMainNode();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(root->hasNode(main));
    EXPECT_EQ(root->countNodes(), before + 1);
    // Made again, the node of the earlier graph leaves the root.
    source->createDirectMonitoring();
    EXPECT_EQ(root->countNodes(), before + 1);

    source->removeDirectMonitoring();
    EXPECT_EQ(source->getMainNode(), nullptr);
    EXPECT_EQ(root->countNodes(), before);
    source->removeDirectMonitoring();
    EXPECT_EQ(root->countNodes(), before);

    source->createDirectMonitoring();
    EXPECT_EQ(root->countNodes(), before + 1);
    mixer->removeChannel(source);
    EXPECT_EQ(root->countNodes(), before);
}

// A post-fader foldback send's streams lie behind the main node; a pre-fader one's are fed from
// before it, beside the main node's.
TEST_F(ChannelDirectMonitoringTest, foldbackSendsBeforeAndAfterTheFader) {
    PluxOpHalyxOutputBus* mainBus = nullptr;
    PluxOpHalyxOutputBus* postBus = nullptr;
    PluxOpHalyxOutputBus* preBus = nullptr;
    PluxOpBus* mainMix = addOutput(ASpeakerArrangement::kStereo, &mainBus);
    PluxOpBus* postMix = addOutput(ASpeakerArrangement::kStereo, &postBus);
    PluxOpBus* preMix = addOutput(ASpeakerArrangement::kStereo, &preBus);
    ASSERT_TRUE(mainMix && postMix && preMix);

    ChannelSetup setup;
    setup.foldbackCount = 2;
    PLUXChannel* source = addSource(ASpeakerArrangement::kStereo, mainMix, "Source", &setup);
    ASlotFolder* foldback = source->getFoldbackFolder();
    ASSERT_NE(foldback, nullptr);
    ASSERT_EQ(foldback->countSlots(), 2);
    auto* post = static_cast<ASendSlot*>(foldback->getSlot(0));
    auto* pre = static_cast<ASendSlot*>(foldback->getSlot(1));
    ASSERT_TRUE(post->setTargetBus(postMix));
    ASSERT_TRUE(pre->setTargetBus(preMix));
    post->setPreFader(false);
    pre->setPreFader(true);
    rebuild();
    ASSERT_NE(source->getSendNode(post), nullptr);
    ASSERT_NE(source->getSendNode(pre), nullptr);

    DmOwningList list;
    source->collectDirectMonitoringStreams(list);
    const std::vector<PPort*> mainPorts = playbackOf(mainBus);
    const std::vector<PPort*> postPorts = playbackOf(postBus);
    const std::vector<PPort*> prePorts = playbackOf(preBus);
    std::vector<PPort*> behindMain = mainPorts;
    behindMain.insert(behindMain.end(), postPorts.begin(), postPorts.end());
    EXPECT_EQ(outputsThrough(source->getMainNode()), behindMain);
    EXPECT_EQ(outputsThrough(source->getSendNode(post)), postPorts);
    EXPECT_EQ(outputsThrough(source->getSendNode(pre)), prePorts);
    std::vector<PPort*> inFront;
    for (const Stream& stream : streamsOf(list))
        inFront.insert(inFront.end(), stream.outputs.begin(), stream.outputs.end());
    std::vector<PPort*> expected = behindMain;
    expected.insert(expected.end(), prePorts.begin(), prePorts.end());
    EXPECT_EQ(inFront, expected);

    source->removeDirectMonitoring();
    EXPECT_EQ(source->getSendNode(post), nullptr);
}

// A send's direct-monitoring node carries the send's level while it is on and 0 while it is off,
// from the node's making on, whoever changes the switch or the level.
TEST_F(ChannelDirectMonitoringTest, aSendsNodeGainIsItsLevelWhileOnAndZeroWhileOff) {
    PluxOpBus* mainMix = addOutput(ASpeakerArrangement::kStereo);
    PluxOpBus* sendMix = addOutput(ASpeakerArrangement::kStereo);
    ASSERT_TRUE(mainMix && sendMix);
    ChannelSetup setup;
    setup.foldbackCount = 1;
    PLUXChannel* source = addSource(ASpeakerArrangement::kStereo, mainMix, "Source", &setup);
    auto* send = static_cast<ASendSlot*>(source->getFoldbackFolder()->getSlot(0));
    ASSERT_TRUE(send->setTargetBus(sendMix));
    send->setLevel(0.5f);
    send->setActive(true);
    rebuild();
    auto* node = static_cast<PluxDirectMonitoringGainNode*>(source->getSendNode(send));
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getGain(), send->getLevel()) << "a new node does not take the send's level";
    const struct {
        const char* what;
        std::function<void()> change;
        float gain;
    } steps[] = {
        {"level set", [&] { send->setLevel(0.25f); }, 0.25f},
        {"switched off by the user", [&] { send->getOnValue()->setValueWith(0, true); }, 0.f},
        {"switched on", [&] { send->setActive(true); }, 0.25f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_NEAR(node->getGain(), step.gain, 1e-4f);
    }
}

// An input's signal goes on into every channel that records from its recorder, also from one of
// the recorder's per-speaker busses: the routes start at the capture port of that speaker. A
// channel on one speaker is a mono channel, whose panner's node takes that speaker to both sides
// of the stereo output in one stream.
TEST_F(ChannelDirectMonitoringTest, anInputFeedsTheChannelsOnItsRecorderAndOnItsSpeakers) {
    struct Case {
        const char* what;
        int32 child; // -1: the recorder itself
        // Per stream: the speaker, the playback pins it reaches, the capture pin it starts at.
        std::vector<std::tuple<int32, std::vector<int32>, int32>> routes;
    };
    const int32 left = ASpeakerProperty::kLeft;
    const int32 right = ASpeakerProperty::kRight;
    const Case cases[] = {
        {"the whole recorder", -1, {{left, {0}, 0}, {right, {1}, 1}}},
        {"its left speaker", 0, {{left, {0, 1}, 0}}},
        {"its right speaker", 1, {{right, {0, 1}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mixer->deactivate();
        PluxOpHalyxOutputBus* deviceBus = nullptr;
        PluxOpBus* mixBus = addOutput(ASpeakerArrangement::kStereo, &deviceBus);
        ASSERT_NE(mixBus, nullptr);
        const std::vector<PPort*> playback = playbackOf(deviceBus);
        PluxOpHalyxInputBus* in = mixer->addInputBus(String("In"), ASpeakerArrangement::kStereo, true);
        ASSERT_NE(in, nullptr);
        PLUXChannel* input = mixer->findChannelByBus(in, true);
        ASSERT_NE(input, nullptr);
        PluxOpBus* recorder = input->getOutputBusOperator();
        ASSERT_EQ(recorder->countChildBusses(), 2);
        auto* recording = new BareChannel(PLUXChannel::kKindGroup, "Recording", 300);
        ASSERT_TRUE(mixer->adoptChannel(recording));
        recording->setInputBusOperator(c.child < 0 ? recorder : recorder->getChildBus(c.child));
        recording->setOutputBusOperator(mixBus);
        rebuild();

        DmOwningList routes;
        input->updateDirectMonitoringRoutes(in, routes);
        std::vector<Stream> expected;
        std::vector<PPort*> sources;
        std::vector<PPort*> behindRecording;
        for (const auto& [speaker, outs, from] : c.routes) {
            Stream stream{speaker, {}};
            // Each connection of the stream starts at the speaker's capture port.
            for (const int32 out : outs) {
                stream.outputs.push_back(playback[static_cast<size_t>(out)]);
                behindRecording.push_back(playback[static_cast<size_t>(out)]);
                sources.push_back(in->getPin(from)->getConnectedPort());
            }
            expected.push_back(stream);
        }
        EXPECT_EQ(streamsOf(routes), expected);
        EXPECT_EQ(inputsOf(routes), sources);
        EXPECT_EQ(outputsThrough(recording->getMainNode()), behindRecording);
        recording->setInputBusOperator(nullptr);
        recording->setOutputBusOperator(nullptr);
    }
}

// A new input arrangement asks for a rebuild: the next idle pass makes the nodes anew, and they
// carry the routes of the new speakers (a mono group feeds every speaker of a 5.1 output).
TEST_F(ChannelDirectMonitoringTest, anArrangementChangeRebuildsTheNodesAtTheNextIdlePass) {
    PluxOpHalyxOutputBus* deviceBus = nullptr;
    PluxOpBus* mixBus = addOutput(ASpeakerArrangement::k51, &deviceBus);
    ASSERT_NE(mixBus, nullptr);
    PLUXChannel* group = addSource(ASpeakerArrangement::kStereo, mixBus, "Group");
    PluxOpHalyxInputBus* in = mixer->addInputBus(String("In"), ASpeakerArrangement::kStereo, true);
    ASSERT_NE(in, nullptr);
    PLUXChannel* input = mixer->findChannelByBus(in, true);
    PLUXChannel* recording =
        addSource(ASpeakerArrangement::kStereo, group->getInputBusOperator(), "Recording");
    recording->setInputBusOperator(input->getOutputBusOperator());
    for (int32 pass = 0; pass < 3; ++pass) idleStep();
    ASSERT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kRebuildDirectMonitoring, 0u);
    ASSERT_NE(group->getMainNode(), nullptr);
    EXPECT_EQ(outputsThrough(group->getMainNode()).size(), 2u) << "stereo: left and right";

    group->setInputArrangement(ASpeakerArrangement::kMono);
    EXPECT_NE(mixer->getPendingWork() & PLUXMixerDevice::kRebuildDirectMonitoring, 0u);
    EXPECT_EQ(outputsThrough(group->getMainNode()).size(), 2u) << "nothing before the idle pass";
    idleStep();
    EXPECT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kRebuildDirectMonitoring, 0u);
    EXPECT_EQ(outputsThrough(group->getMainNode()), playbackOf(deviceBus));
    recording->setInputBusOperator(nullptr);
}

// The root lives while the driver offers direct monitoring: once the device is closed, the next
// engine restart lets it go with every channel's nodes, and a channel makes no nodes.
TEST_F(ChannelDirectMonitoringTest, theRootGoesWhenTheDriverNoLongerOffersIt) {
    ASSERT_NE(mixer->getDirectMonitoringRoot(), nullptr);
    PluxOpBus* mixBus = addOutput(ASpeakerArrangement::kStereo);
    PLUXChannel* source = addSource(ASpeakerArrangement::kStereo, mixBus, "Source");
    source->createDirectMonitoring();
    ASSERT_NE(source->getMainNode(), nullptr);

    manager->deactivate();
    ASSERT_FALSE(manager->supportsDirectMonitoring());
    mixer->restartEngine(true);
    EXPECT_EQ(mixer->getDirectMonitoringRoot(), nullptr);
    EXPECT_EQ(source->getMainNode(), nullptr);
    source->createDirectMonitoring();
    EXPECT_EQ(source->getMainNode(), nullptr);
    DmOwningList list;
    source->collectDirectMonitoringStreams(list);
    EXPECT_EQ(list.count(), 0);
    source->removeDirectMonitoring();
}

// A Dual or Combined channel panner pans each input speaker on its own: each one reaches both
// output speakers through its node, the right one too.
TEST_F(ChannelDirectMonitoringTest, aDualPannerRoutesEachInputSpeakerOntoBothOutputs) {
    const int32 left = ASpeakerProperty::kLeft;
    const int32 right = ASpeakerProperty::kRight;
    for (const int32 mode : {PluxCtrlPanner::kTypeStereoDual, PluxCtrlPanner::kTypeStereoCombined}) {
        SCOPED_TRACE(mode);
        mixer->deactivate();
        PluxOpHalyxOutputBus* deviceBus = nullptr;
        PluxOpBus* mixBus = addOutput(ASpeakerArrangement::kStereo, &deviceBus);
        ASSERT_NE(mixBus, nullptr);
        const std::vector<PPort*> playback = playbackOf(deviceBus);
        const ChannelSetup setup;
        PLUXChannel* source = addSource(ASpeakerArrangement::kStereo, mixBus, "Source", &setup);
        auto* panner = static_cast<PluxCtrlPanner*>(source->getPanner());
        ASSERT_NE(panner, nullptr);
        panner->getEngineOperator()->setArrangements(ASpeakerArrangement(ASpeakerArrangement::kStereo),
                                                     ASpeakerArrangement(ASpeakerArrangement::kStereo));
        panner->switchStereoMode(mode);
        ASSERT_EQ(panner->getPannerType(), mode);
        rebuild();
        PluxDirectMonitoringNode* node = panner->getDirectMonitoringNode();
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->isTypeOf("PluxDirectMonitoringDualStereoNode", false));

        DmOwningList list;
        source->collectDirectMonitoringStreams(list);
        const std::vector<Stream> expected = {{left, {playback[0], playback[1]}},
                                              {right, {playback[0], playback[1]}}};
        EXPECT_EQ(streamsOf(list), expected);
        auto* dual = static_cast<PluxDirectMonitoringDualStereoNode*>(node);
        EXPECT_EQ(dual->getThirdList().count(), 1) << "the right input onto the left output";
        EXPECT_EQ(dual->getFourthList().count(), 1) << "the right input onto the right output";
    }
}

// A stereo mode switch between Balance and Dual changes the kind of the panner's node: the nodes
// are made again at the next idle pass, and the new node takes the four gains of a Dual panner.
TEST_F(ChannelDirectMonitoringTest, aStereoModeSwitchRebuildsThePannersNodeAtTheNextIdlePass) {
    PluxOpBus* mixBus = addOutput(ASpeakerArrangement::kStereo);
    ASSERT_NE(mixBus, nullptr);
    const ChannelSetup setup;
    PLUXChannel* source = addSource(ASpeakerArrangement::kStereo, mixBus, "Source", &setup);
    auto* panner = static_cast<PluxCtrlPanner*>(source->getPanner());
    ASSERT_NE(panner, nullptr);
    panner->getEngineOperator()->setArrangements(ASpeakerArrangement(ASpeakerArrangement::kStereo),
                                                 ASpeakerArrangement(ASpeakerArrangement::kStereo));
    for (int32 pass = 0; pass < 3; ++pass) idleStep();
    ASSERT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeStereoBalance);
    ASSERT_NE(panner->getDirectMonitoringNode(), nullptr);
    EXPECT_TRUE(panner->getDirectMonitoringNode()->isTypeOf("PluxDirectMonitoringStereoBalanceNode", false));

    const struct {
        int32 mode;
        const char* node;
        int32 gains;
    } steps[] = {
        {PluxCtrlPanner::kTypeStereoDual, "PluxDirectMonitoringDualStereoNode", 4},
        {PluxCtrlPanner::kTypeStereoBalance, "PluxDirectMonitoringStereoBalanceNode", 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.node);
        panner->switchStereoMode(step.mode);
        EXPECT_NE(mixer->getPendingWork() & PLUXMixerDevice::kRebuildDirectMonitoring, 0u);
        idleStep();
        PluxDirectMonitoringNode* node = panner->getDirectMonitoringNode();
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isTypeOf(step.node, false));
        float gains[4] = {};
        EXPECT_EQ(panner->getDirectMonitoringGains(gains), step.gains);
    }
}

// The input filter's gain node lies in front of the main node and carries what the channel feeds;
// the channel panner's balance node and each targeted send's panner node come and go with the
// channel's nodes, and a send is routed through its own panner's node.
TEST_F(ChannelDirectMonitoringTest, theInputFilterAndThePannersAddTheirNodes) {
    PluxDirectMonitoringRoot* root = mixer->getDirectMonitoringRoot();
    ASSERT_NE(root, nullptr);
    PluxOpHalyxOutputBus* mainBus = nullptr;
    PluxOpHalyxOutputBus* sendBus = nullptr;
    PluxOpBus* mainMix = addOutput(ASpeakerArrangement::kStereo, &mainBus);
    PluxOpBus* sendMix = addOutput(ASpeakerArrangement::kStereo, &sendBus);
    ASSERT_TRUE(mainMix && sendMix);
    ChannelSetup setup;
    setup.hasInputFilter = true;
    setup.foldbackCount = 1;
    PLUXChannel* source = addSource(ASpeakerArrangement::kMono, mainMix, "Source", &setup);
    IChannelInputFilter* filter = IChannelInputFilter::of(source->getInputFilter());
    ASSERT_NE(filter, nullptr) << "the channel has an input filter";
    ASSERT_NE(source->getPanner(), nullptr);
    auto* send = static_cast<ASendSlot*>(source->getFoldbackFolder()->getSlot(0));
    ASSERT_TRUE(send->setTargetBus(sendMix));
    send->setPreFader(false);
    ASSERT_NE(send->getPanner(), nullptr);
    rebuild();

    PluxDirectMonitoringGainNode* filterNode = filter->getDirectMonitoringNode();
    PluxDirectMonitoringNode* pannerNode = source->getPanner()->getDirectMonitoringNode();
    PluxDirectMonitoringNode* sendPannerNode = send->getPanner()->getDirectMonitoringNode();
    ASSERT_NE(filterNode, nullptr);
    ASSERT_NE(pannerNode, nullptr);
    ASSERT_NE(sendPannerNode, nullptr);
    EXPECT_TRUE(root->hasNode(filterNode));
    EXPECT_TRUE(root->hasNode(pannerNode));
    EXPECT_TRUE(root->hasNode(sendPannerNode));
    EXPECT_TRUE(pannerNode->isTypeOf("PluxDirectMonitoringMonoBalanceNode", false));

    DmOwningList result;
    source->updateDirectMonitoringRoutes(source->getInputBusOperator(), result);
    const std::vector<PPort*> mainPorts = playbackOf(mainBus);
    const std::vector<PPort*> sendPorts = playbackOf(sendBus);
    std::vector<PPort*> fed = mainPorts;
    fed.insert(fed.end(), sendPorts.begin(), sendPorts.end());
    EXPECT_EQ(outputsThrough(source->getMainNode()), fed);
    EXPECT_EQ(outputsThrough(filterNode), fed) << "everything the channel feeds lies behind its input filter";
    EXPECT_EQ(outputsThrough(source->getSendNode(send)), sendPorts) << "through the send's panner";

    // The filter node's gain follows the input gain, negated with the phase.
    struct Case {
        const char* what;
        float factor;
        bool inverted;
        float gain;
    };
    const Case cases[] = {
        {"0 dB", 1.f, false, 1.f},
        {"phase inverted at 0 dB", 1.f, true, -1.f},
        {"+6 dB", std::pow(10.f, 0.3f), false, std::pow(10.f, 0.3f)},
        {"-6 dB inverted", std::pow(10.f, -0.3f), true, -std::pow(10.f, -0.3f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filter->setInputGainFactor(c.factor);
        filter->setInputPhase(c.inverted);
        UpdateHandler::instance()->deliverDeferedChanges(nullptr);
        EXPECT_NEAR(filterNode->getGain(), c.gain, 1e-5f);
    }

    source->removeDirectMonitoring();
    EXPECT_EQ(filter->getDirectMonitoringNode(), nullptr);
    EXPECT_EQ(source->getPanner()->getDirectMonitoringNode(), nullptr);
    EXPECT_EQ(send->getPanner()->getDirectMonitoringNode(), nullptr);
    EXPECT_FALSE(root->hasNode(filterNode));
    EXPECT_FALSE(root->hasNode(sendPannerNode));
}

} // namespace
