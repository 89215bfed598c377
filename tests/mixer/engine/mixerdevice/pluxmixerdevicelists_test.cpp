// The mixer device's channels: the eight lists and the global order they are visited in, the
// lookups by kind and by bus, what putting a channel into the mixer does to it, channel numbers,
// the export lists (a channel that could not be made leaves no entry), closing, the published
// values and the "Channels" node's second try for instrument channel names.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"

#include <cstring>
#include <string>
#include <vector>

using namespace halyxtest;

namespace {

// A channel of a given kind with values only (no engine chain): enough for the lists.
using ListedChannel = BareChannel;

class MixerChannelListsTest : public DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        makeFakeManager({FakeDriver::named("FakeA", u"Fake A")});
        mixer = new PLUXMixerDevice;
        idle();
    }
    void TearDown() override {
        PLUXMixerDevice::setExportChannelMakers(nullptr, nullptr);
        DeviceLayerTest::TearDown();
    }
    PLUXChannel* add(int32 kind, const char8* name, int32 number) {
        auto* channel = new ListedChannel(kind, name, number);
        EXPECT_TRUE(mixer->adoptChannel(channel)) << name;
        return channel;
    }
    std::vector<PLUXChannel*> globalOrder() {
        std::vector<PLUXChannel*> seen;
        for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i) seen.push_back(channel);
        return seen;
    }
};

// Whatever order the channels come in, the global index runs inputs, audio, groups, outputs (the
// empty instrument-track, instrument, ReWire and FX lists in between take no index), while the
// "Channels" node keeps them in channel-number order.
TEST_F(MixerChannelListsTest, countsThroughTheListsInTheGlobalOrder) {
    PLUXChannel* out0 = add(PLUXChannel::kKindOutput, "Out", 20000);
    PLUXChannel* audio0 = add(PLUXChannel::kKindAudio, "Audio 1", 3);
    PLUXChannel* group0 = add(PLUXChannel::kKindGroup, "Group 1", 1);
    PLUXChannel* in0 = add(PLUXChannel::kKindInput, "In", 10001);
    PLUXChannel* audio1 = add(PLUXChannel::kKindAudio, "Audio 2", 2);
    PLUXChannel* in1 = add(PLUXChannel::kKindInput, "In 2", 10000);
    PLUXChannel* audio2 = add(PLUXChannel::kKindAudio, "Audio 3", 5);

    const std::vector<PLUXChannel*> expected = {in0, in1, audio0, audio1, audio2, group0, out0};
    EXPECT_EQ(globalOrder(), expected);
    EXPECT_EQ(mixer->getChannel(7), nullptr);
    EXPECT_EQ(mixer->getChannel(-1), nullptr);
    for (int32 i = 0; i < static_cast<int32>(expected.size()); ++i)
        EXPECT_EQ(mixer->indexOfChannel(expected[static_cast<size_t>(i)]), i);
    // The mixer model walks the same order: its channel count is the node's.
    PMixerDevice* model = mixer;
    EXPECT_EQ(model->getChannel(5), group0);
    EXPECT_EQ(mixer->countChannels(), 7);

    PDeviceNode* node = mixer->getChannelsNode();
    ASSERT_NE(node, nullptr);
    std::vector<int32> numbers;
    for (int32 i = 0; i < node->countChildren(); ++i)
        numbers.push_back(static_cast<PMixerChannel*>(node->childAt(i))->getMixerIndex());
    EXPECT_EQ(numbers, (std::vector<int32>{1, 2, 3, 5, 10000, 10001, 20000}));
}

// One channel of every kind, added in reverse: the global index visits inputs, instrument tracks,
// audio, instrument channels, ReWire, groups, FX and outputs, in that order.
TEST_F(MixerChannelListsTest, visitsEveryKindInItsGlobalPosition) {
    const int32 globalKinds[] = {PLUXChannel::kKindInput,  PLUXChannel::kKindInstrumentTrack,
                                 PLUXChannel::kKindAudio,  PLUXChannel::kKindInstrumentChannel,
                                 PLUXChannel::kKindReWire, PLUXChannel::kKindGroup,
                                 PLUXChannel::kKindFx,     PLUXChannel::kKindOutput};
    for (int32 i = PLUXMixerDevice::kListCount - 1; i >= 0; --i) add(globalKinds[i], "Channel", 0);
    for (int32 i = 0; i < PLUXMixerDevice::kListCount; ++i) {
        PLUXChannel* channel = mixer->getChannel(i);
        ASSERT_NE(channel, nullptr) << i;
        EXPECT_EQ(channel->getKind(), globalKinds[i]) << i;
        EXPECT_EQ(mixer->indexOfChannel(channel), i);
    }
    EXPECT_EQ(mixer->getChannel(PLUXMixerDevice::kListCount), nullptr);
}

TEST_F(MixerChannelListsTest, answersEachKindFromItsOwnList) {
    PLUXChannel* in0 = add(PLUXChannel::kKindInput, "In", 10000);
    PLUXChannel* audio0 = add(PLUXChannel::kKindAudio, "Audio 1", 0);
    PLUXChannel* synth0 = add(PLUXChannel::kKindInstrumentChannel, "Synth", 0);
    PLUXChannel* group0 = add(PLUXChannel::kKindGroup, "Group 1", 0);
    PLUXChannel* fx0 = add(PLUXChannel::kKindFx, "FX 1", 0);
    PLUXChannel* out0 = add(PLUXChannel::kKindOutput, "Out", 20000);
    PLUXMixerDevice& m = *mixer;

    struct Case {
        int32 kind;
        PLUXChannel* first;
        PLUXChannel* byGetter;
        int32 byCounter;
    };
    const Case cases[] = {
        {PLUXChannel::kKindInput, in0, m.getInputChannel(0), m.countInputChannels()},
        {PLUXChannel::kKindInstrumentTrack, nullptr, m.getInstrumentTrackChannel(0),
         m.countInstrumentTrackChannels()},
        {PLUXChannel::kKindAudio, audio0, m.getAudioChannel(0), m.countAudioChannels()},
        {PLUXChannel::kKindInstrumentChannel, synth0, m.getInstrumentChannel(0), m.countInstrumentChannels()},
        {PLUXChannel::kKindReWire, nullptr, m.getReWireChannel(0), m.countReWireChannels()},
        {PLUXChannel::kKindGroup, group0, m.getGroupChannel(0), m.countGroupChannels()},
        {PLUXChannel::kKindFx, fx0, m.getFxChannel(0), m.countFxChannels()},
        {PLUXChannel::kKindOutput, out0, m.getOutputChannel(0), m.countOutputChannels()},
        {0, nullptr, nullptr, 0},
        {9, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int32 count = c.first ? 1 : 0;
        EXPECT_EQ(m.countChannelsOfKind(c.kind), count);
        EXPECT_EQ(m.getChannelOfKind(c.kind, 0), c.first);
        EXPECT_EQ(m.getChannelOfKind(c.kind, 1), nullptr);
        EXPECT_EQ(m.getChannelOfKind(c.kind, -1), nullptr);
        if (c.kind >= 1 && c.kind <= 8) {
            EXPECT_EQ(c.byGetter, c.first);
            EXPECT_EQ(c.byCounter, count);
        }
    }
    EXPECT_EQ(m.countRegisteredChannels(), 0);
    EXPECT_EQ(m.getRegisteredChannel(0), nullptr);
}

// A channel of a kind without a list is refused and its reference released.
TEST_F(MixerChannelListsTest, refusesAChannelOfAnUnlistedKind) {
    for (int32 kind : {0, 9}) {
        EXPECT_FALSE(mixer->adoptChannel(new ListedChannel(kind, "Odd", 1))) << kind;
        EXPECT_EQ(mixer->countChannels(), 0) << kind;
    }
    EXPECT_FALSE(mixer->adoptChannel(nullptr));
}

TEST_F(MixerChannelListsTest, selectsOnlyTheFirstChannel) {
    PLUXChannel* first = add(PLUXChannel::kKindAudio, "Audio 1", 0);
    PLUXChannel* second = add(PLUXChannel::kKindAudio, "Audio 2", 0);
    EXPECT_TRUE(first->isSelected());
    EXPECT_FALSE(second->isSelected());
    EXPECT_EQ(mixer->getParameterValue(PMixerDevice::kTagSelected)->getValue(), 0);
    EXPECT_FALSE(first->isModified());
}

TEST_F(MixerChannelListsTest, givesANewChannelTheWholeFallBackOfTheMeterSpeed) {
    struct Case {
        int32 meterFast;
        float fall;
    };
    for (const Case& c : {Case{1, 4.f}, Case{0, 2.f}}) {
        mixer->getMeterFastValue()->setValue(c.meterFast);
        PLUXChannel* channel = add(PLUXChannel::kKindAudio, "Audio", 0);
        EXPECT_EQ(channel->getMeterFallRate(), c.fall) << c.meterFast;
    }
}

// Kind 1 makes an audio channel "Audio n" in the audio list; the group, FX and instrument
// channel classes do not exist yet, so nothing is made for the other kinds. Either way the
// suspension is ended.
TEST_F(MixerChannelListsTest, makesAudioChannelsOnlyAndResumesTheEngine) {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    ASSERT_EQ(root->getSuspendCount(), 0);
    for (int32 kind : {2, 3, 6, 5, 0, 9}) {
        EXPECT_EQ(mixer->createChannel(0, kind), nullptr) << kind;
        idle();
        EXPECT_EQ(root->getSuspendCount(), 0) << kind;
    }
    EXPECT_EQ(mixer->countChannels(), 0);
    EXPECT_EQ(mixer->getChannel(0), nullptr);
    for (const char* name : {"Audio 1", "Audio 2"}) {
        PLUXChannel* audio = mixer->createChannel(0, PLUXChannel::kKindAudio);
        ASSERT_NE(audio, nullptr) << name;
        EXPECT_TRUE(audio->isTypeOf("PLUXAudioChannel"));
        EXPECT_STREQ(audio->getName(), name);
        // The record-enable summaries are counted again with the new channel.
        EXPECT_TRUE(mixer->isRecountPending());
        idle();
        EXPECT_EQ(root->getSuspendCount(), 0) << name;
    }
    EXPECT_EQ(mixer->countAudioChannels(), 2);
}

TEST_F(MixerChannelListsTest, numbersInputAndOutputChannelsFromOneCounter) {
    const int32 input = PLUXMixerDevice::takeDeviceChannelNumber(PLUXChannel::kKindInput);
    const int32 output = PLUXMixerDevice::takeDeviceChannelNumber(PLUXChannel::kKindOutput);
    const int32 nextInput = PLUXMixerDevice::takeDeviceChannelNumber(PLUXChannel::kKindInput);
    EXPECT_GE(input, PLUXMixerDevice::kFirstInputNumber);
    EXPECT_LT(input, PLUXMixerDevice::kFirstOutputNumber);
    EXPECT_EQ(output - PLUXMixerDevice::kFirstOutputNumber, input - PLUXMixerDevice::kFirstInputNumber + 1);
    EXPECT_EQ(nextInput, input + 2);
}

TEST_F(MixerChannelListsTest, findsTheChannelOfABusOrOfItsChildBus) {
    ASpeakerArrangement surround(ASpeakerArrangement::k51);
    ASpeakerArrangement pair(ASpeakerArrangement::kStereo);
    auto* own = new PluxOpBus(String("Own"));
    own->setArrangements(surround, surround);
    PluxOpBus* child = own->createChildBus(String("Pair"), pair);
    ASSERT_NE(child, nullptr);
    auto* fed = new PluxOpBus(String("Fed"));
    auto* unrelated = new PluxOpBus(String("Unrelated"));
    PLUXChannel* input = add(PLUXChannel::kKindInput, "In", 10000);
    PLUXChannel* audio = add(PLUXChannel::kKindAudio, "Audio 1", 0);
    input->setInputBusOperator(own);
    audio->setInputBusOperator(own);
    audio->setOutputBusOperator(fed);

    struct Case {
        const char8* what;
        PluxOpBus* bus;
        bool inputSide;
        PLUXChannel* found;
    };
    const Case cases[] = {
        {"own input bus, first in global order", own, true, input},
        {"child of an input bus", child, true, input},
        {"output bus", fed, false, audio},
        {"output bus asked on the input side", fed, true, nullptr},
        {"input bus asked on the output side", own, false, nullptr},
        {"unrelated", unrelated, true, nullptr},
        {"none", nullptr, true, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(mixer->findChannelByBus(c.bus, c.inputSide), c.found) << c.what;

    input->setInputBusOperator(nullptr);
    audio->setInputBusOperator(nullptr);
    audio->setOutputBusOperator(nullptr);
    for (PluxOpBus* bus : {own, fed, unrelated}) bus->release();
}

TEST_F(MixerChannelListsTest, takesARemovedChannelOutOfItsList) {
    PLUXChannel* audio0 = add(PLUXChannel::kKindAudio, "Audio 1", 0);
    PLUXChannel* audio1 = add(PLUXChannel::kKindAudio, "Audio 2", 0);
    // The mixer model's removal hands the reference back to the caller.
    PMixerDevice& model = *mixer;
    ASSERT_TRUE(model.removeChannel(audio0));
    audio0->release();
    EXPECT_EQ(mixer->countAudioChannels(), 1);
    EXPECT_EQ(mixer->getChannel(0), audio1);
    EXPECT_EQ(mixer->countChannels(), 1);
}

// The studio's close removes every channel, empties every list and leaves the engine running.
TEST_F(MixerChannelListsTest, closingRemovesEveryChannel) {
    const int32 kinds[] = {7, 7, 1, 1, 1, 3, 2, 6, 6, 8};
    for (int32 kind : kinds) add(kind, "Channel", 0);
    ASSERT_EQ(mixer->countChannels(), 10);
    EXPECT_TRUE(mixer->deactivate());
    EXPECT_EQ(mixer->countChannels(), 0);
    EXPECT_EQ(mixer->getChannel(0), nullptr);
    for (int32 kind = 1; kind <= PLUXMixerDevice::kListCount; ++kind)
        EXPECT_EQ(mixer->countChannelsOfKind(kind), 0) << kind;
    idle();
    idle();
    EXPECT_EQ(PluxProcessRoot::instance()->getSuspendCount(), 0);
}

// Restarting the studio's devices leaves the mixer's channels where they are.
TEST_F(MixerChannelListsTest, keepsItsChannelsThroughADeviceRestart) {
    PLUXChannel* audio = add(PLUXChannel::kKindAudio, "Audio 1", 0);
    EXPECT_TRUE(mixer->restart());
    EXPECT_EQ(mixer->getChannel(0), audio);
    EXPECT_EQ(mixer->countChannels(), 1);
}

// Export channel makers that fail while `failing` is set and note the numbers they were given.
bool failing = false;
std::vector<int32> numbersGiven;

PLUXChannel* makeExport(const char16* /*name*/, PLUXMixerDevice* /*mixer*/, int32 number,
                        int32 /*arrangement*/) {
    numbersGiven.push_back(number);
    return failing ? nullptr : new ListedChannel(PLUXChannel::kKindBase, "Export", number);
}

// A channel that could not be made leaves no entry: the list never holds null, and the next
// channel's number counts only the channels that exist.
TEST_F(MixerChannelListsTest, appendsNoEntryForAnExportChannelThatCouldNotBeMade) {
    EXPECT_EQ(mixer->createExportChannel(u"Export"), nullptr) << "no export channel class yet";
    EXPECT_EQ(mixer->countExportChannels(), 0);

    PLUXMixerDevice::setExportChannelMakers(&makeExport, &makeExport);
    numbersGiven.clear();
    failing = true;
    EXPECT_EQ(mixer->createExportChannel(u"Export"), nullptr);
    EXPECT_EQ(mixer->createDownmixExportChannel(u"Downmix", 1), nullptr);
    EXPECT_EQ(mixer->countExportChannels(), 0);
    EXPECT_EQ(mixer->countDownmixExportChannels(), 0);
    failing = false;
    PLUXChannel* exported = mixer->createExportChannel(u"Export");
    PLUXChannel* downmix = mixer->createDownmixExportChannel(u"Downmix", 1);
    ASSERT_NE(exported, nullptr);
    ASSERT_NE(downmix, nullptr);
    EXPECT_EQ(mixer->getExportChannel(0), exported);
    EXPECT_EQ(mixer->getDownmixExportChannel(0), downmix);
    EXPECT_EQ(mixer->countExportChannels(), 1);
    EXPECT_EQ(numbersGiven, (std::vector<int32>{55555, 66666, 55555, 66666}));
    // Export channels are in neither the lists nor the "Channels" node.
    EXPECT_EQ(mixer->getChannel(0), nullptr);
    EXPECT_EQ(mixer->countChannels(), 0);
}

TEST_F(MixerChannelListsTest, publishesNineValuesAndCountsFive) {
    EXPECT_EQ(mixer->countParameters(), 5);
    struct Case {
        int32 tag;
        const char8* key;
        bool counted;
    };
    const Case cases[] = {
        {4111, "resetMixer", true},   {4097, "diskLoadMeter", true},  {4098, "cpuLoadMeter", true},
        {4099, "diskOverload", true}, {4100, "cpuOverload", true},    {4103, "delayCompConstrained", false},
        {4104, "listenPos", false},   {4105, "listenDisplay", false}, {4107, "routingTarget", false},
    };
    for (int32 i = 0; i < 9; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        UValue* byTag = mixer->getParameterValue(c.tag);
        ASSERT_NE(byTag, nullptr);
        EXPECT_EQ(mixer->findValue(c.key), byTag);
        EXPECT_EQ(mixer->getParameterInfo(kParamTagAt, i, nullptr), c.counted ? c.tag : -1);
    }
    EXPECT_EQ(mixer->getParameterValue(4100), mixer->getCpuOverloadValue());
    EXPECT_EQ(mixer->getParameterValue(4104)->getValue(), 1);
    EXPECT_EQ(mixer->getParameterValue(4103)->getValue(), 0);
    EXPECT_EQ(mixer->getParameterValue(4098)->getMax(), 32767);
    // Beyond the table: the meter position and switches, bound to the mixer.
    UValue* position = mixer->getParameterValue(PLUXMixerDevice::kTagMeterPosition);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->getValue(), 1);
    EXPECT_EQ(position->getMax(), 3);
    EXPECT_EQ(position->getTag(), PLUXMixerDevice::kTagMeterPosition);
    for (int32 tag : {4108, 4109, 4110}) {
        UValue* value = mixer->getParameterValue(tag);
        ASSERT_NE(value, nullptr) << tag;
        EXPECT_EQ(value->getTag(), tag);
    }
    EXPECT_EQ(mixer->getParameterValue(PLUXMixerDevice::kTagMeterFast), mixer->getMeterFastValue());
    EXPECT_EQ(mixer->getParameterValue(4102), nullptr);
}

// Channel references stored under either naming of the instrument channels find them.
TEST_F(MixerChannelListsTest, findsInstrumentChannelsUnderEitherName) {
    PLUXChannel* synth = add(PLUXChannel::kKindInstrumentChannel, "Synth", 0);
    PLUXChannel* older = add(PLUXChannel::kKindInstrumentChannel, "SynthChannel 2", 0);
    PDeviceNode* node = mixer->getChannelsNode();
    ASSERT_NE(node, nullptr);
    struct Case {
        const char8* asked;
        FNode* found;
    };
    const Case cases[] = {
        {"Synth", synth},   {"SynthChannel", synth}, {"SynthChannel 2", older},
        {"Synth 2", older}, {"Synth 3", nullptr},    {"Other", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(node->findChild(c.asked), c.found) << c.asked;
}

TEST_F(MixerChannelListsTest, isRegisteredByNameUnderTheMixerModel) {
    const MetaClass* record = ClassFactory::instance()->findByName("PLUXMixerDevice");
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->getCreator(), nullptr);
    ASSERT_NE(record->getParent(), nullptr);
    EXPECT_STREQ(record->getParent()->getClassName(), "PMixerDevice");
}

TEST_F(MixerChannelListsTest, answersTheFaderScaleAndTheMixerModeOfTheCurrentMixer) {
    void* found = nullptr;
    ASSERT_EQ(mixer->queryInterface(IFaderScale::iid, &found), kResultOk);
    auto* scale = static_cast<IFaderScale*>(found);
    EXPECT_EQ(scale->getFaderTopGain(), 4.0);
    scale->release();

    FUnknown* made = ClassFactory::instance()->createInstance(IMixerMode::kClassId);
    ASSERT_NE(made, nullptr);
    auto* mode = static_cast<IMixerMode*>(made);
    EXPECT_EQ(mode->getMixerMode(), 0);
    mode->setMixerMode(3);
    EXPECT_EQ(mixer->getMixerMode(), 3);
    mode->release();

    mixer->release();
    mixer = nullptr;
    EXPECT_EQ(ClassFactory::instance()->createInstance(IMixerMode::kClassId), nullptr)
        << "no mixer, no interface";
}

// While it sets the engine up the mixer tells the splash window what the start-up waits for, and
// clears the text when it is done.
TEST_F(MixerChannelListsTest, tellsTheSplashWhatTheStartUpWaitsFor) {
    mixer->release();
    mixer = nullptr;
    struct MixerSplashRecorder : IApplicationServices {
        std::vector<std::string> shown;
        void showStartupMessage(const ConstString& text) override { shown.push_back(String(text).text8()); }
    } splash;
    IApplicationServices* before = getApplicationServices();
    setApplicationServices(&splash);
    mixer = new PLUXMixerDevice;
    setApplicationServices(before);
    EXPECT_EQ(splash.shown, (std::vector<std::string>{"PLUX Connections", ""}));
}

// The start-up procedure makes the clipboard with the mixer; it holds its content until replaced
// or cleared, and goes with the mixer.
TEST_F(MixerChannelListsTest, keepsTheClipboardAsLongAsTheMixer) {
    mixer->release();
    mixer = nullptr;
    ASSERT_TRUE(PLUXMixerDevice::startUp());
    MixerClipboard* clipboard = MixerClipboard::instance();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(clipboard->getKind(), MixerClipboard::kEmpty);
    EXPECT_EQ(clipboard->getContent(), nullptr);

    // The clipboard takes over the reference it is handed: the test keeps one of its own.
    auto* inserts = new UValue;
    auto* sends = new UValue;
    inserts->addRef();
    clipboard->set(MixerClipboard::kInsertSlot, inserts);
    EXPECT_EQ(inserts->getRefCount(), 2) << "the handed reference is taken over, none added";
    sends->addRef();
    clipboard->set(MixerClipboard::kSendSlot, sends);
    EXPECT_EQ(inserts->getRefCount(), 1) << "the replaced content is released";
    EXPECT_EQ(clipboard->getKind(), MixerClipboard::kSendSlot);
    clipboard->clear();
    EXPECT_EQ(clipboard->getKind(), MixerClipboard::kEmpty);
    EXPECT_EQ(sends->getRefCount(), 1);
    sends->addRef();
    clipboard->set(MixerClipboard::kSendSlot, sends);

    studio->removeAllDevices();
    EXPECT_EQ(PLUXMixerDevice::instance(), nullptr);
    EXPECT_EQ(MixerClipboard::instance(), nullptr);
    EXPECT_EQ(sends->getRefCount(), 1) << "the clipboard released its content as it went";
    inserts->release();
    sends->release();
}

// A built channel (panner and process channel in the root) that notes its destruction.
int32 channelsDestroyed = 0;

class BuiltChannel : public PLUXChannel {
public:
    BuiltChannel(int32 kind, const char8* name, int32 number) : PLUXChannel(name, nullptr, nullptr, number) {
        setKind(kind);
        build(ChannelSetup{});
    }
    ~BuiltChannel() override { ++channelsDestroyed; }
};

PLUXChannel* makeBuiltExport(const char16* /*name*/, PLUXMixerDevice* /*mixer*/, int32 number,
                             int32 /*arrangement*/) {
    return new BuiltChannel(PLUXChannel::kKindBase, "Export", number);
}

// The mixer goes with channels in its lists and export channels built in the root: each goes
// once, and the suspensions their removal made are all ended by the resumes they scheduled.
TEST_F(MixerChannelListsTest, destroysEachChannelOnceAndLeavesTheEngineRunning) {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    channelsDestroyed = 0;
    for (int32 kind : {7, 1, 1, 2, 8}) ASSERT_TRUE(mixer->adoptChannel(new BuiltChannel(kind, "Built", 0)));
    PLUXMixerDevice::setExportChannelMakers(&makeBuiltExport, &makeBuiltExport);
    ASSERT_NE(mixer->createExportChannel(u"Export"), nullptr);
    ASSERT_NE(mixer->createDownmixExportChannel(u"Downmix", 1), nullptr);
    idle();
    ASSERT_EQ(root->getSuspendCount(), 0);

    mixer->release();
    mixer = nullptr;
    EXPECT_EQ(channelsDestroyed, 7);
    root->applyPendingResumes();
    EXPECT_EQ(root->getSuspendCount(), 0);
}

// The studio restarts its devices (after a driver change, say): the mixer keeps its channels and
// the engine's suspensions come back to 0.
TEST_F(MixerChannelListsTest, keepsItsChannelsWhenTheStudioRestartsItsDevices) {
    mixer->addRef();
    ASSERT_TRUE(studio->addDevice(mixer, PLUXMixerDevice::kStudioFlags));
    studio->startDevices();
    // The open may have made the "Stereo In" and "Stereo Out" channels.
    const int32 opened = mixer->countChannels();
    PLUXChannel* audio =
        mixer->adoptChannel(new BuiltChannel(1, "Audio 1", 0)) ? mixer->getAudioChannel(0) : nullptr;
    ASSERT_NE(audio, nullptr);
    studio->restartAllDevices();
    EXPECT_EQ(mixer->getAudioChannel(0), audio);
    EXPECT_EQ(mixer->countChannels(), opened + 1);
    // Connecting their pins asks for an engine restart, which the pass after the resumes runs.
    idle();
    idle();
    EXPECT_EQ(PluxProcessRoot::instance()->getSuspendCount(), 0);
}

// A record folder that moves takes the audio channels' own record folders inside it along, each
// keeping its place below it; a channel whose folder is the moved folder itself follows it, and
// folders elsewhere (or a channel that records into the device's folder) stay as they are.
TEST_F(MixerChannelListsTest, theChannelsOwnRecordFoldersMoveWithTheirFolder) {
    PluxDeck* deck = new PluxDeck;
    struct Case {
        const char16* folder; // null: the device's folder
        const char* expected; // null: none
    };
    const Case cases[] = {
        {u"\\shows\\old\\drums", "\\shows\\new\\drums"},
        {u"\\shows\\old\\a\\b", "\\shows\\new\\a\\b"},
        {u"\\shows\\old", "\\shows\\new"},
        {u"\\shows\\older", "\\shows\\older"},
        {u"\\elsewhere\\old\\drums", "\\elsewhere\\old\\drums"},
        {nullptr, nullptr},
    };
    std::vector<PLUXAudioChannel*> channels;
    for (const Case& c : cases) {
        auto* channel = dynamic_cast<PLUXAudioChannel*>(deck->createChannel(PluxDeck::kAudioChannel));
        ASSERT_NE(channel, nullptr);
        if (c.folder) {
            FNPath folder(c.folder, FPath::kFolder);
            ASSERT_TRUE(channel->setExternalRecordFolder(&folder));
        }
        channels.push_back(channel);
    }
    deck->replaceRecordPath(FNPath(u"\\shows\\old", FPath::kFolder), FNPath(u"\\shows\\new", FPath::kFolder));
    for (size_t i = 0; i < channels.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.expected ? c.expected : "the device's folder");
        FNPath* folder = channels[i]->getExternalRecordFolder();
        if (!c.expected) {
            EXPECT_EQ(folder, nullptr);
            continue;
        }
        ASSERT_NE(folder, nullptr);
        String text;
        folder->getFullPath(text);
        EXPECT_EQ(std::string(text.text8()), c.expected);
        EXPECT_TRUE(folder->isFolder());
    }
    for (PLUXAudioChannel* channel : channels) EXPECT_TRUE(deck->removeChannel(channel));
    idle();
    deck->release();
}

// The mixer that serves the engine is the multitrack audio device's mixer side while it exists:
// the device makes, counts, finds and removes its channels and sets their monitors through it.
TEST_F(MixerChannelListsTest, servesTheMultitrackDeviceAsItsMixerSide) {
    IDeckMixerSide* side = deckMixerSide();
    ASSERT_TRUE(side->exists());
    PluxDeck* deck = new PluxDeck;
    CmObject* audio = deck->createChannel(PluxDeck::kAudioChannel);
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->isTypeOf("PLUXAudioChannel"));
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kChannelCreated));
    EXPECT_EQ(deck->createChannel(PluxDeck::kGroupChannel), nullptr) << "the mixer makes audio channels only";
    struct Count {
        int32 deckKind, count;
    };
    for (const Count& c : {Count{PluxDeck::kAudioChannel, 1}, Count{PluxDeck::kGroupChannel, 0},
                           Count{PluxDeck::kEffectChannel, 0}, Count{2, 0}})
        EXPECT_EQ(side->countChannels(c.deckKind), c.count) << c.deckKind;
    EXPECT_EQ(side->findAudioChannel(audio), 0);
    EXPECT_EQ(side->findAudioChannel(mixer), -1);
    idle();

    EXPECT_EQ(side->getMonitor(0), 0);
    side->setMonitor(0, 2);
    EXPECT_EQ(side->getMonitor(0), 2);
    side->setMonitor(0, 0);
    EXPECT_EQ(side->getMonitor(0), 0);
    EXPECT_EQ(side->getRecordFolder(0), nullptr) << "the channel records into the device's folder";
    EXPECT_EQ(side->getMonitor(5), 0) << "no such channel";

    EXPECT_FALSE(side->removeChannel(deck)) << "not a mixer channel";
    EXPECT_TRUE(deck->removeChannel(audio));
    EXPECT_EQ(side->countChannels(PluxDeck::kAudioChannel), 0);
    idle();
    deck->release();

    mixer->release();
    mixer = nullptr;
    EXPECT_FALSE(deckMixerSide()->exists()) << "withdrawn with the mixer";
}

} // namespace
