// The mixer device's device busses on the dummy device (8 in x 8 out): one input or output channel
// per bus with its numbers, names, child busses and messages, the pin limits, the default busses
// and their fall-backs, the open's "Stereo In" and "Stereo Out", and the bus-provider interface
// that makes busses from descriptors and removes their channels.
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusdescriptor.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/devicechannelnumbers.h"
#include "tests/mixer/engine/devicechanneltesting.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/support/changerecorder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using devicechanneltest::kDummyConfig;

std::vector<std::string> childNames(PluxOpBus* bus) {
    std::vector<std::string> names;
    for (int32 i = 0; bus && i < bus->countChildBusses(); ++i)
        names.push_back(utf8(bus->getChildBus(i)->getName()));
    return names;
}

class DeviceBussesTest : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        startProductDevice(kDummyConfig);
        mixer->addDependent(&recorder);
    }
    void TearDown() override {
        if (mixer) mixer->removeDependent(&recorder);
        deliver();
        EngineGraphTest::TearDown();
    }
    void deliver() {
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
    }
    // The messages of one operation.
    std::vector<int32> messagesOf(const std::function<void()>& operation) {
        deliver();
        recorder.messages.clear();
        operation();
        deliver();
        return recorder.messages;
    }
    // The idle passes carry out every resume the operation scheduled (a change of pin connections
    // restarts the engine once more, in the pass after).
    void expectEngineResumed() {
        for (int32 pass = 0; pass < 3; ++pass) idleStep();
        EXPECT_EQ(root->getSuspendCount(), 0);
        EXPECT_EQ(root->getPendingResumes(), 0);
        EXPECT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kRestartPending, 0u);
    }
    PLUXChannel* channelOf(PluxOpBus* deviceBus, bool input) {
        return mixer->findChannelByBus(deviceBus, input);
    }
    PPort* capturePort(int32 index) { return device->getOutput(index); }
    PPort* playbackPort(int32 index) { return device->getInput(index); }

    ChangeRecorder recorder;
};

bool contains(const std::vector<int32>& list, int32 message) {
    return std::find(list.begin(), list.end(), message) != list.end();
}

// Four stereo inputs and four stereo outputs, made in turn: one channel per bus, numbered from
// one counter for both directions; names made unique; a child bus per speaker (the inputs' on the
// recorder, with ids above 1,000,000); the first bus of each side becomes the default, once.
TEST_F(DeviceBussesTest, oneChannelPerBusWithNumbersNamesChildrenAndMessages) {
    struct Case {
        bool input;
        const char* name;
        const char* unique;
        bool becomesDefault;
    };
    const Case cases[] = {
        {true, "In", "In", true},       {false, "Out", "Out", true},    {true, "In", "In 2", false},
        {false, "Out", "Out 2", false}, {true, "In", "In 3", false},    {false, "Out", "Out 3", false},
        {true, "In", "In 4", false},    {false, "Out", "Out 4", false},
    };
    int32 lastNumber = -1;
    int32 inputs = 0;
    int32 outputs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unique);
        PluxOpHalyxBus* bus = nullptr;
        const std::vector<int32> heard = messagesOf([&] {
            if (c.input)
                bus = mixer->addInputBus(String(c.name), ASpeakerArrangement::kStereo, false);
            else
                bus = mixer->addOutputBus(String(c.name), ASpeakerArrangement::kStereo, false);
        });
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(utf8(bus->getName()), c.unique);
        EXPECT_EQ(bus->countPins(), 2);
        PLUXChannel* channel = channelOf(bus, c.input);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(utf8(String(channel->getTitle())), c.unique);
        // The chain carries both speakers.
        ASSERT_NE(channel->getProcessChannel(), nullptr);
        EXPECT_EQ(channel->getProcessChannel()->getTapArrangement().getSpeakerCount(), 2);
        (c.input ? inputs : outputs)++;
        EXPECT_EQ(mixer->countInputChannels(), inputs);
        EXPECT_EQ(mixer->countOutputChannels(), outputs);

        // One counter numbers both kinds, from 10000 (inputs) and 20000 (outputs).
        expectNextDeviceChannelNumber(*channel, c.input, lastNumber);

        if (c.input) {
            EXPECT_EQ(channel->getKind(), PLUXChannel::kKindInput);
            EXPECT_TRUE(bus->isTypeOf("PluxOpHalyxInputBus"));
            EXPECT_GE(bus->getBusId(), 1000000);
            PluxOpBus* recorder = channel->getOutputBusOperator();
            ASSERT_NE(recorder, nullptr);
            EXPECT_TRUE(recorder->isTypeOf("PluxOpRecorder"));
            EXPECT_GE(recorder->getBusId(), 2000000);
            EXPECT_EQ(utf8(recorder->getName()), c.unique);
            EXPECT_EQ(childNames(recorder), (std::vector<std::string>{"L", "R"}));
            for (int32 i = 0; i < recorder->countChildBusses(); ++i) {
                EXPECT_GE(recorder->getChildBus(i)->getBusId(), 1000000);
                EXPECT_LT(recorder->getChildBus(i)->getBusId(), 2000000);
            }
            EXPECT_TRUE(contains(heard, 107));
            EXPECT_EQ(contains(heard, 10000), c.becomesDefault);
            if (c.becomesDefault) {
                EXPECT_EQ(mixer->peekDefaultInputBus(), recorder);
            }
        } else {
            EXPECT_EQ(channel->getKind(), PLUXChannel::kKindOutput);
            EXPECT_TRUE(bus->isTypeOf("PluxOpHalyxOutputBus"));
            PluxOpBus* mixBus = channel->getInputBusOperator();
            ASSERT_NE(mixBus, nullptr);
            EXPECT_EQ(mixBus->getBusType(), PLUXMixerDevice::kOutputMixBusType);
            EXPECT_EQ(childNames(mixBus), (std::vector<std::string>{"L", "R"}));
            for (int32 i = 0; i < mixBus->countChildBusses(); ++i)
                EXPECT_LT(mixBus->getChildBus(i)->getBusId(), 1000000);
            EXPECT_TRUE(contains(heard, 108));
            EXPECT_EQ(contains(heard, 9999), c.becomesDefault);
            if (c.becomesDefault) {
                EXPECT_EQ(mixer->peekDefaultOutputBus(), mixBus);
            }
        }
        EXPECT_FALSE(contains(heard, c.input ? 108 : 107));
        expectEngineResumed();
    }
    EXPECT_EQ(mixer->countInputPinsInUse(), 8);
    EXPECT_EQ(mixer->countOutputPinsInUse(), 8);
    // The global order: the inputs first, the outputs last.
    EXPECT_EQ(mixer->getChannel(0), mixer->getInputChannel(0));
    EXPECT_EQ(mixer->getChannel(3), mixer->getInputChannel(3));
    EXPECT_EQ(mixer->getChannel(4), mixer->getOutputChannel(0));
    EXPECT_EQ(mixer->getChannel(8), nullptr);
}

// A mono bus has no children; a name taken with and without " 2" gives " 3".
TEST_F(DeviceBussesTest, uniqueNamesAndMonoBussesWithoutChildren) {
    ASSERT_NE(mixer->addInputBus(String("Stereo In"), ASpeakerArrangement::kStereo, false), nullptr);
    ASSERT_NE(mixer->addInputBus(String("Stereo In 2"), ASpeakerArrangement::kStereo, false), nullptr);
    PluxOpHalyxInputBus* third = mixer->addInputBus(String("Stereo In"), ASpeakerArrangement::kMono, false);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(utf8(third->getName()), "Stereo In 3");
    EXPECT_EQ(channelOf(third, true)->getOutputBusOperator()->countChildBusses(), 0);
    expectEngineResumed();
}

// 255 pins in use under the limit of 256: a mono bus is made, a stereo one is refused with
// nothing made (no channel, no registered bus, no message, no channel number taken).
TEST_F(DeviceBussesTest, thePinLimitRefusesWhatDoesNotFit) {
    for (const bool input : {true, false}) {
        SCOPED_TRACE(input ? "inputs" : "outputs");
        auto add = [&](const char* name, const ASpeakerArrangement& arrangement) -> PluxOpHalyxBus* {
            if (input) return mixer->addInputBus(String(name), arrangement, false);
            return mixer->addOutputBus(String(name), arrangement, false);
        };
        auto inUse = [&] { return input ? mixer->countInputPinsInUse() : mixer->countOutputPinsInUse(); };
        ASSERT_NE(add("Wide", ASpeakerArrangement::ofChannels(254)), nullptr);
        ASSERT_NE(add("Mono", ASpeakerArrangement(ASpeakerArrangement::kMono)), nullptr);
        ASSERT_EQ(inUse(), 255);

        const int32 channels = mixer->countChannels();
        const int32 registered = mixer->getBusCollection().getAllBusses().count();
        const int32 nextNumber = PLUXMixerDevice::takeDeviceChannelNumber(PLUXChannel::kKindInput) + 1;
        const std::vector<int32> heard = messagesOf(
            [&] { EXPECT_EQ(add("Stereo", ASpeakerArrangement(ASpeakerArrangement::kStereo)), nullptr); });
        EXPECT_EQ(mixer->countChannels(), channels);
        EXPECT_EQ(mixer->getBusCollection().getAllBusses().count(), registered);
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(PLUXMixerDevice::takeDeviceChannelNumber(PLUXChannel::kKindInput), nextNumber);

        PluxOpHalyxBus* last = add("Last", ASpeakerArrangement(ASpeakerArrangement::kMono));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(inUse(), 256);
        EXPECT_EQ(add("Over", ASpeakerArrangement(ASpeakerArrangement::kMono)), nullptr);
        expectEngineResumed();
    }
}

// The defaults: on an empty mixer asking with create makes "Stereo In" (connected to the first two
// capture ports) and answers its recorder; without create nothing is made.
TEST_F(DeviceBussesTest, theDefaultInputBusIsMadeOnRequest) {
    EXPECT_EQ(mixer->getDefaultInputBus(false), nullptr);
    EXPECT_EQ(mixer->countInputChannels(), 0);

    PluxOpBus* recorder = nullptr;
    const std::vector<int32> heard = messagesOf([&] { recorder = mixer->getDefaultInputBus(true); });
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->isTypeOf("PluxOpRecorder"));
    EXPECT_TRUE(contains(heard, 10000));
    ASSERT_EQ(mixer->countInputChannels(), 1);
    PLUXChannel* channel = mixer->getInputChannel(0);
    EXPECT_EQ(channel->getOutputBusOperator(), recorder);
    EXPECT_EQ(mixer->getDefaultInputChannel(), channel);
    EXPECT_EQ(utf8(recorder->getName()), "Stereo In");
    auto* deviceBus = static_cast<PluxOpHalyxBus*>(mixer->findDefaultInputBus());
    ASSERT_NE(deviceBus, nullptr);
    ASSERT_EQ(deviceBus->countPins(), 2);
    EXPECT_EQ(deviceBus->getPin(0)->getConnectedPort(), capturePort(0));
    EXPECT_EQ(deviceBus->getPin(1)->getConnectedPort(), capturePort(1));
    EXPECT_EQ(mixer->getDefaultInputBus(true), recorder) << "a default once chosen stays";
    expectEngineResumed();
}

// With room for fewer pins than "Stereo In" (or "Stereo Out") needs, asking with create makes
// nothing and answers null.
TEST_F(DeviceBussesTest, noDefaultIsMadeWhenThePinLimitLeavesNoRoom) {
    const EditionRow narrow[] = {{"kMaxHalyxInputPins", 1.f}, {"kMaxHalyxOutputPins", 1.f}};
    EditionStore::clear();
    EditionStore::loadEditionTable(narrow, 2);
    EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    for (const bool input : {true, false}) {
        SCOPED_TRACE(input ? "input" : "output");
        PluxOpBus* made = input ? mixer->getDefaultInputBus(true) : mixer->getDefaultOutputBus(true);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(input ? mixer->peekDefaultInputBus() : mixer->peekDefaultOutputBus(), nullptr);
        EXPECT_EQ(mixer->countChannels(), 0);
        expectEngineResumed();
    }
}

// Without a default set, the walk takes the first stereo channel, else the first channel.
TEST_F(DeviceBussesTest, theDefaultsPreferStereo) {
    struct Case {
        bool input;
        int32 firstType;
        int32 secondType;
        int32 chosen;
    };
    const Case cases[] = {
        {false, ASpeakerArrangement::k51, ASpeakerArrangement::kStereo, 1},
        {false, ASpeakerArrangement::k51, ASpeakerArrangement::kMono, 0},
        {true, ASpeakerArrangement::kMono, ASpeakerArrangement::kStereo, 1},
        {true, ASpeakerArrangement::kQuadro, ASpeakerArrangement::kMono, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input << " " << c.firstType << " " << c.secondType);
        mixer->deactivate();
        if (c.input) {
            mixer->addInputBus(String("A"), c.firstType, false);
            mixer->addInputBus(String("B"), c.secondType, false);
            mixer->setDefaultInputBus(nullptr);
            PluxOpBus* chosen = mixer->getDefaultInputBus(false);
            EXPECT_EQ(chosen, mixer->getInputChannel(c.chosen)->getOutputBusOperator());
        } else {
            mixer->addOutputBus(String("A"), c.firstType, false);
            mixer->addOutputBus(String("B"), c.secondType, false);
            mixer->setDefaultOutputBus(nullptr);
            PluxOpBus* chosen = mixer->getDefaultOutputBus(false);
            EXPECT_EQ(chosen, mixer->getOutputChannel(c.chosen)->getInputBusOperator());
            EXPECT_EQ(mixer->getDefaultOutputChannel(), mixer->getOutputChannel(c.chosen));
            EXPECT_EQ(mixer->findDefaultOutputBus(),
                      mixer->getOutputChannel(c.chosen)->getOutputBusOperator());
            EXPECT_EQ(mixer->getSendTargetBus(), chosen);
        }
        mixer->setDefaultInputBus(nullptr);
        mixer->setDefaultOutputBus(nullptr);
        expectEngineResumed();
    }
}

// The open makes "Stereo In" and "Stereo Out" on the first two capture and playback ports, each in
// a channel of its own, and they are the defaults; a second open adds nothing.
TEST_F(DeviceBussesTest, theOpenMakesTheStereoPair) {
    ASSERT_TRUE(mixer->activate());
    ASSERT_EQ(mixer->countInputChannels(), 1);
    ASSERT_EQ(mixer->countOutputChannels(), 1);
    PLUXChannel* in = mixer->getInputChannel(0);
    PLUXChannel* out = mixer->getOutputChannel(0);
    EXPECT_EQ(utf8(String(in->getTitle())), "Stereo In");
    EXPECT_EQ(utf8(String(out->getTitle())), "Stereo Out");
    EXPECT_EQ(mixer->getDefaultInputBus(false), in->getOutputBusOperator());
    EXPECT_EQ(mixer->getDefaultOutputBus(false), out->getInputBusOperator());
    auto* inBus = static_cast<PluxOpHalyxBus*>(in->getInputBusOperator());
    auto* outBus = static_cast<PluxOpHalyxBus*>(out->getOutputBusOperator());
    ASSERT_EQ(inBus->countPins(), 2);
    ASSERT_EQ(outBus->countPins(), 2);
    for (int32 i = 0; i < 2; ++i) {
        EXPECT_EQ(inBus->getPin(i)->getConnectedPort(), capturePort(i));
        EXPECT_EQ(outBus->getPin(i)->getConnectedPort(), playbackPort(i));
    }
    ASSERT_TRUE(mixer->activate());
    EXPECT_EQ(mixer->countChannels(), 2);
    expectEngineResumed();
}

// createDeviceBus: the descriptor's speakers and ports, the tag text, the channel's owner
// interface; no descriptor, no bus. removeDeviceBus: 0 for a channel of the mixer, 1 for a channel
// it does not hold, 0x80070057 for anything else.
TEST_F(DeviceBussesTest, theBusProviderMakesAndRemovesDeviceChannels) {
    void* raw = nullptr;
    ASSERT_EQ(mixer->queryInterface(IDeviceBusProvider::iid, &raw), kResultOk);
    auto* provider = static_cast<IDeviceBusProvider*>(raw);

    struct Case {
        bool input;
        int32 firstPort;
    };
    for (const Case& c : {Case{true, 4}, Case{false, 6}}) {
        SCOPED_TRACE(c.input ? "input" : "output");
        auto* descriptor = new Plux::BusDescriptor;
        descriptor->setSpeakersFrom(ASpeakerArrangement(ASpeakerArrangement::kStereo));
        for (int32 i = 0; i < 2; ++i)
            descriptor->setPinConnection(i, c.input ? capturePort(c.firstPort + i)
                                                    : playbackPort(c.firstPort + i));
        IDeviceBusOwner* owner = provider->createDeviceBus(c.input, u"Matrix", "tag-1", descriptor);
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->isInputChannel(), c.input);
        EXPECT_EQ(provider->createDeviceBus(c.input, u"None", "", nullptr), nullptr);

        PLUXChannel* channel = c.input ? mixer->getInputChannel(mixer->countInputChannels() - 1)
                                       : mixer->getOutputChannel(mixer->countOutputChannels() - 1);
        EXPECT_EQ(utf8(channel->getTagText()), "tag-1");
        PluxOpBus* bus = c.input ? channel->getInputBusOperator() : channel->getOutputBusOperator();
        ASSERT_TRUE(bus->isTypeOf("PluxOpHalyxBus"));
        auto* deviceBus = static_cast<PluxOpHalyxBus*>(bus);
        ASSERT_EQ(deviceBus->countPins(), 2);
        for (int32 i = 0; i < 2; ++i)
            EXPECT_EQ(deviceBus->getPin(i)->getConnectedPort(),
                      c.input ? capturePort(c.firstPort + i) : playbackPort(c.firstPort + i));

        // A descriptor of another arrangement is refused and the pins stay as they were.
        auto* mono = new Plux::BusDescriptor;
        mono->setSpeakersFrom(ASpeakerArrangement(ASpeakerArrangement::kMono));
        EXPECT_FALSE(deviceBus->applyFrom(mono));
        ASSERT_EQ(deviceBus->countPins(), 2);
        EXPECT_NE(deviceBus->getPin(0)->getConnectedPort(), nullptr);
        mono->release();

        // A channel the mixer no longer holds cannot be removed again.
        channel->addRef();
        EXPECT_EQ(provider->removeDeviceBus(channel), kResultOk);
        EXPECT_EQ(mixer->findChannelByBus(bus, c.input), nullptr);
        EXPECT_EQ(provider->removeDeviceBus(channel), kResultFalse);
        channel->release();
        EXPECT_EQ(provider->removeDeviceBus(static_cast<Plux::IBusDescriptor*>(descriptor)),
                  kInvalidArgument);
        EXPECT_EQ(provider->removeDeviceBus(nullptr), kInvalidArgument);
        descriptor->release();
        expectEngineResumed();
    }
    provider->release();
}

// A child bus takes a unique name among its siblings; removing a top-level bus changes nothing,
// removing a child takes it away.
TEST_F(DeviceBussesTest, childBussesComeAndGo) {
    PluxOpHalyxOutputBus* bus = mixer->addOutputBus(String("Surround"), ASpeakerArrangement::k51, false);
    ASSERT_NE(bus, nullptr);
    PLUXChannel* channel = channelOf(bus, false);
    PluxOpBus* mixBus = channel->getInputBusOperator();
    const int32 children = mixBus->countChildBusses();
    ASSERT_EQ(children, 6);
    PluxOpBus* front =
        mixer->addChildBus(channel, String("L"), ASpeakerArrangement(ASpeakerArrangement::kStereo));
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(utf8(front->getName()), "L 2");
    EXPECT_EQ(mixBus->countChildBusses(), children + 1);
    EXPECT_EQ(mixer->addChildBus(nullptr, String("x"), ASpeakerArrangement(ASpeakerArrangement::kStereo)),
              nullptr);
    EXPECT_EQ(mixer->addChildBus(channel, String(), ASpeakerArrangement(ASpeakerArrangement::kStereo)),
              nullptr);

    mixer->removeChildBus(mixBus);
    EXPECT_EQ(channel->getInputBusOperator(), mixBus);
    EXPECT_EQ(mixBus->countChildBusses(), children + 1);
    mixer->removeChildBus(front);
    EXPECT_EQ(mixBus->countChildBusses(), children);
    expectEngineResumed();
}

// Removing a child bus takes the route of whatever uses the child itself; the channels on its
// parent (the output channel on its own mix bus, a channel mixing into it) keep theirs.
TEST_F(DeviceBussesTest, removingAChildUnroutesOnlyItsOwnUsers) {
    PluxOpHalyxOutputBus* bus = mixer->addOutputBus(String("Out"), ASpeakerArrangement::kStereo, false);
    ASSERT_NE(bus, nullptr);
    PLUXChannel* output = channelOf(bus, false);
    PluxOpBus* mixBus = output->getInputBusOperator();
    ASSERT_EQ(mixBus->countChildBusses(), 2);
    PluxOpBus* left = mixBus->getChildBus(0);

    auto* onChild = new BareChannel(PLUXChannel::kKindGroup, "Child", 1);
    auto* onParent = new BareChannel(PLUXChannel::kKindGroup, "Parent", 2);
    ASSERT_TRUE(mixer->adoptChannel(onChild));
    ASSERT_TRUE(mixer->adoptChannel(onParent));
    onChild->setOutputBusOperator(left);
    onChild->getOutputBusValue()->setValue(left->getBusId());
    onParent->setOutputBusOperator(mixBus);
    onParent->getOutputBusValue()->setValue(mixBus->getBusId());
    ASSERT_EQ(onChild->getOutputBusValue()->getValue(), left->getBusId());
    ASSERT_EQ(onParent->getOutputBusValue()->getValue(), mixBus->getBusId());

    mixer->removeChildBus(left);
    EXPECT_EQ(mixBus->countChildBusses(), 1);
    EXPECT_EQ(onChild->getOutputBusValue()->getValue(), 0);
    EXPECT_EQ(onParent->getOutputBusValue()->getValue(), mixBus->getBusId());
    EXPECT_EQ(output->getInputBusOperator(), mixBus);
    expectEngineResumed();
}

// Removing the default output channel clears the default; the next idle pass picks another
// output channel, or makes a new "Stereo Out" when none is left.
class DefaultOutputRepairTest : public DeviceBussesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DefaultOutputRepairTest, theDefaultOutputComesBackAfterItsChannelWent) {
    const bool another = GetParam();
    ASSERT_NE(mixer->addOutputBus(String("Main"), ASpeakerArrangement::kStereo, false), nullptr);
    if (another) {
        ASSERT_NE(mixer->addOutputBus(String("Spare"), ASpeakerArrangement::k51, false), nullptr);
    }
    PLUXChannel* main = mixer->getOutputChannel(0);
    ASSERT_EQ(mixer->getDefaultOutputChannel(), main);

    EXPECT_EQ(mixer->getDeviceBusProvider()->removeDeviceBus(main), kResultOk);
    EXPECT_EQ(mixer->peekDefaultOutputBus(), nullptr);
    expectEngineResumed();
    ASSERT_EQ(mixer->countOutputChannels(), 1);
    PLUXChannel* now = mixer->getOutputChannel(0);
    EXPECT_EQ(mixer->peekDefaultOutputBus(), now->getInputBusOperator());
    EXPECT_EQ(utf8(String(now->getTitle())), another ? "Spare" : "Stereo Out");
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAnotherOutput, DefaultOutputRepairTest, ::testing::Bool());

} // namespace
