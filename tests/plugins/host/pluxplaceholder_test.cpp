// Placeholders for missing plug-ins: what their process call makes of each bus layout, the state
// bytes they keep through the host's holders, their arrangement answers, and how their classes are
// registered and marked.
#include "sequencer/plugins/host/pluxplaceholder.h"

#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "tests/support/allocationcount.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/hostedplugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fakeplughost::FakeStream;

namespace {

constexpr int32 kPlaceholderSamples = 8;

// One bus of a process call: its channels' samples (an empty channel is a null pointer).
struct BusSamples {
    std::vector<std::vector<float>> channels;
    uint64 silence = 0;
};

struct ProcessCase {
    const char* what;
    bool instrument;
    std::vector<BusSamples> inputs;
    std::vector<BusSamples> outputs;
    // The outputs after the call, and their silence flags.
    std::vector<std::vector<std::vector<float>>> expected;
    std::vector<uint64> expectedSilence;
};

std::vector<float> rampFrom(float from) {
    std::vector<float> samples(kPlaceholderSamples);
    for (int32 s = 0; s < kPlaceholderSamples; s++) samples[size_t(s)] = from + float(s);
    return samples;
}

const std::vector<float> kJunk(kPlaceholderSamples, 9.f);
const std::vector<float> kZero(kPlaceholderSamples, 0.f);
const std::vector<float> kNoChannel;

// Buffers for one direction of the call, kept alive by the holder.
struct BusBuffers {
    std::vector<std::vector<float>> samples;
    std::vector<std::vector<float*>> pointers;
    std::vector<Plux::AudioBusBuffers> busses;

    explicit BusBuffers(const std::vector<BusSamples>& layout) {
        for (const BusSamples& bus : layout)
            for (const std::vector<float>& channel : bus.channels) samples.push_back(channel);
        size_t next = 0;
        for (const BusSamples& bus : layout) {
            std::vector<float*> channels;
            for (const std::vector<float>& channel : bus.channels) {
                float* at = samples[next++].data();
                channels.push_back(channel.empty() ? nullptr : at);
            }
            pointers.push_back(channels);
        }
        for (size_t b = 0; b < layout.size(); b++) {
            Plux::AudioBusBuffers bus{};
            bus.numChannels = int32(pointers[b].size());
            bus.silenceFlags = layout[b].silence;
            bus.channelBuffers32 = pointers[b].data();
            busses.push_back(bus);
        }
    }
};

} // namespace

// Effects pass each input bus to the output bus of the same index, instruments are silent.
TEST(MissingPluginComponent, processPassesInputBussesThroughAndInstrumentsStaySilent) {
    const std::vector<ProcessCase> cases = {
        {"stereo effect",
         false,
         {{{rampFrom(1), rampFrom(20)}, 0}},
         {{{kJunk, kJunk}, 0x5}},
         {{rampFrom(1), rampFrom(20)}},
         {0x5}},
        {"mono input into a stereo output: the second channel is cleared",
         false,
         {{{rampFrom(1)}, 0}},
         {{{kJunk, kJunk}, 0}},
         {{rampFrom(1), kZero}},
         {0}},
        {"an output bus without an input bus is silent",
         false,
         {{{rampFrom(1), rampFrom(2)}, 0}},
         {{{kJunk, kJunk}, 0}, {{kJunk}, 0}},
         {{rampFrom(1), rampFrom(2)}, {kZero}},
         {0, PluxPlaceholder::kAllSilent}},
        {"a missing output channel is skipped",
         false,
         {{{rampFrom(1), rampFrom(2)}, 0}},
         {{{kNoChannel, kJunk}, 0}},
         {{kNoChannel, rampFrom(2)}},
         {0}},
        {"a missing input channel leaves the output as it was",
         false,
         {{{kNoChannel, rampFrom(2)}, 0}},
         {{{kJunk, kJunk}, 0}},
         {{kJunk, rampFrom(2)}},
         {0}},
        {"an instrument clears every output",
         true,
         {{{rampFrom(1), rampFrom(2)}, 0}},
         {{{kJunk, kJunk}, 0}, {{kJunk, kNoChannel}, 0}},
         {{kZero, kZero}, {kZero, kNoChannel}},
         {PluxPlaceholder::kAllSilent, PluxPlaceholder::kAllSilent}},
        {"no busses at all", false, {}, {}, {}, {}},
    };
    for (const ProcessCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* placeholder = new Plux::MissingPluginComponent(c.instrument);
        BusBuffers in(c.inputs), out(c.outputs);
        Plux::ProcessData data{};
        data.numSamples = kPlaceholderSamples;
        data.numInputs = int32(in.busses.size());
        data.numOutputs = int32(out.busses.size());
        data.inputs = in.busses.data();
        data.outputs = out.busses.data();
        {
            AllocationCount count;
            EXPECT_EQ(placeholder->process(&data), kResultOk);
            EXPECT_EQ(count.made(), 0);
        }
        for (size_t b = 0; b < c.expected.size(); b++) {
            EXPECT_EQ(out.busses[b].silenceFlags, c.expectedSilence[b]) << "bus " << b;
            for (size_t ch = 0; ch < c.expected[b].size(); ch++) {
                if (c.expected[b][ch].empty()) continue;
                std::vector<float> got(out.pointers[b][ch], out.pointers[b][ch] + kPlaceholderSamples);
                EXPECT_EQ(got, c.expected[b][ch]) << "bus " << b << " channel " << ch;
            }
        }
        placeholder->release();
    }
}

// Processing in place (the input buffer is the output buffer) leaves the samples as they are.
TEST(MissingPluginComponent, processingInPlaceKeepsTheSamples) {
    auto* placeholder = new Plux::MissingPluginComponent(false);
    std::vector<float> samples = rampFrom(3);
    float* channels[1] = {samples.data()};
    Plux::AudioBusBuffers bus{1, 0, {channels}};
    Plux::ProcessData data{};
    data.numSamples = kPlaceholderSamples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = data.outputs = &bus;
    EXPECT_EQ(placeholder->process(&data), kResultOk);
    EXPECT_EQ(samples, rampFrom(3));
    data.numSamples = -5;
    EXPECT_EQ(placeholder->process(&data), kResultOk) << "a negative block length does nothing";
    EXPECT_EQ(placeholder->process(nullptr), kResultOk);
    placeholder->release();
}

namespace {

// A registry of the test's own with one missing effect registered in it.
class MissingPluginThroughTheHost : public ::testing::Test {
protected:
    void SetUp() override {
        registry = new FComponentRegistry;
        ASSERT_TRUE(registerMissingPluginClass(String(u"Test Gain"), cid, false, nullptr, registry));
    }
    void TearDown() override {
        registry->unloadAll();
        delete registry;
    }
    FComponentRegistry* registry = nullptr;
    const FUID cid{0x504C5841, 0x11111111, 0x22222222, 0x33333333};
};

std::vector<uint8> allByteValues() {
    std::vector<uint8> bytes;
    for (int32 round = 0; round < 3; round++)
        for (int32 b = 0; b < 256; b++) bytes.push_back(uint8(b));
    return bytes;
}

} // namespace

// The processor and controller holders made by class id keep the state bytes byte for byte: the
// bytes from the stream's position on, replacing those given before, with zero bytes and all
// byte values; a null stream is refused.
TEST_F(MissingPluginThroughTheHost, bothHalvesKeepTheirStateBytesUnchanged) {
    PluxAudioComponent* processor = PluxAudioComponent::createByClassID(cid, registry);
    ASSERT_NE(processor, nullptr);
    ASSERT_TRUE(processor->initialize());
    FUID controllerId;
    ASSERT_TRUE(processor->getControllerClassID(controllerId));
    EXPECT_EQ(controllerId, FUID(PluxPlaceholder::kControllerClass));
    PluxEditController* controller = PluxEditController::createForClassID(controllerId, registry);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->initialize());
    EXPECT_EQ(controller->getParameterCount(), 0);

    struct StateCase {
        const char* what;
        std::vector<uint8> given;
        int64 startAt;
        std::vector<uint8> kept;
    };
    const std::vector<StateCase> cases = {
        {"every byte value", allByteValues(), 0, allByteValues()},
        {"from the stream's position on", {1, 2, 3, 4, 5}, 2, {3, 4, 5}},
        {"zero bytes inside", {0, 0, 7, 0}, 0, {0, 0, 7, 0}},
        {"nothing replaces what was kept", {}, 0, {}},
    };
    auto* placeholder = PlugInstance::queryObject<IPluxComponent>(processor->getPlugObject());
    ASSERT_NE(placeholder, nullptr);
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* processorState = new FakeStream(c.given);
        processorState->seek(c.startAt, 0, nullptr);
        EXPECT_TRUE(processor->setState(processorState));
        auto* controllerState = new FakeStream(c.given);
        controllerState->seek(c.startAt, 0, nullptr);
        EXPECT_TRUE(controller->setState(controllerState));
        auto* processorOut = new FakeStream;
        auto* controllerOut = new FakeStream;
        EXPECT_TRUE(processor->getState(processorOut));
        EXPECT_TRUE(controller->getState(controllerOut));
        EXPECT_EQ(processorOut->bytes, c.kept);
        EXPECT_EQ(controllerOut->bytes, c.kept);
        // The controller is not changed by the processor's state.
        auto* other = new FakeStream({42});
        EXPECT_TRUE(controller->setComponentState(other));
        auto* again = new FakeStream;
        EXPECT_TRUE(controller->getState(again));
        EXPECT_EQ(again->bytes, c.kept);
        for (FakeStream* s : {processorState, controllerState, processorOut, controllerOut, other, again})
            s->release();
    }
    EXPECT_EQ(placeholder->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(placeholder->getState(nullptr), kInvalidArgument);
    placeholder->release();
    controller->release();
    processor->release();
}

// The first arrangement proposal answers false and lays the busses out as proposed; proposing
// what it then reports is accepted, anything else is not. Audio passes through the holder.
TEST_F(MissingPluginThroughTheHost, takesTheLayoutOfTheFirstProposalAndPassesAudio) {
    PluxAudioComponent* processor = PluxAudioComponent::createByClassID(cid, registry);
    ASSERT_NE(processor, nullptr);
    ASSERT_TRUE(processor->initialize());
    EXPECT_EQ(processor->getBusCount(Plux::kAudio, Plux::kInput), 1);
    EXPECT_EQ(processor->getBusCount(Plux::kAudio, Plux::kOutput), 1);

    auto* processorInterface = processor->getProcessor();
    Plux::SpeakerArrangement ins[2] = {3, 0x80000};
    Plux::SpeakerArrangement outs[1] = {3};
    EXPECT_EQ(processorInterface->setBusArrangements(ins, 2, outs, 1), kResultFalse);
    EXPECT_EQ(processor->getBusCount(Plux::kAudio, Plux::kInput), 2);
    EXPECT_EQ(processor->getBusCount(Plux::kAudio, Plux::kOutput), 1);
    Plux::SpeakerArrangement reported = 0;
    EXPECT_EQ(processorInterface->getBusArrangement(Plux::kInput, 1, &reported), kResultOk);
    EXPECT_EQ(reported, 0x80000u);
    EXPECT_EQ(processorInterface->setBusArrangements(ins, 2, outs, 1), kResultOk);
    EXPECT_EQ(processorInterface->setBusArrangements(ins, 1, outs, 1), kResultFalse) << "one bus short";
    Plux::SpeakerArrangement swapped[2] = {0x80000, 3};
    EXPECT_EQ(processorInterface->setBusArrangements(swapped, 2, outs, 1), kResultFalse) << "order";
    EXPECT_EQ(processorInterface->setBusArrangements(ins, 2, outs, 1), kResultOk);

    ASSERT_TRUE(processor->setupProcessing({0, Plux::kSample32, kPlaceholderSamples, 48000.}));
    processor->setActive(true);
    processor->setProcessing(true);
    std::vector<float> left = rampFrom(1), right = rampFrom(100), outLeft(kJunk), outRight(kJunk);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    float** inputs[1] = {in};
    float** outputs[1] = {out};
    ASSERT_TRUE(hostedplugin::prepareStereoBuffers(*processor, inputs, outputs));
    PluxMaskedProcessRecord record;
    record.numSamples = kPlaceholderSamples;
    processor->processMasked(record);
    EXPECT_EQ(outLeft, left);
    EXPECT_EQ(outRight, right);
    processor->setProcessing(false);
    processor->setActive(false);
    processor->release();
}

// Event bus names replace the event busses, 16 channels each; a name without its terminating
// zero is cut at the buffer's end.
TEST(MissingPluginComponent, eventBusNamesReplaceTheEventBusses) {
    auto* placeholder = new Plux::MissingPluginComponent(true);
    ASSERT_EQ(placeholder->initialize(nullptr), kResultOk);
    Plux::String128 inNames[2] = {u"Input 1", u"Input 2"};
    Plux::String128 outNames[1];
    for (char16& unit : outNames[0]) unit = u'x';
    EXPECT_EQ(placeholder->setEventBusNames(2, inNames, 1, outNames), kResultOk);
    EXPECT_EQ(placeholder->getBusCount(Plux::kEvent, Plux::kInput), 2);
    EXPECT_EQ(placeholder->getBusCount(Plux::kEvent, Plux::kOutput), 1);
    Plux::BusInfo info{};
    ASSERT_EQ(placeholder->getBusInfo(Plux::kEvent, Plux::kInput, 1, &info), kResultOk);
    EXPECT_EQ(std::u16string(info.name), u"Input 2");
    EXPECT_EQ(info.channelCount, 16);
    ASSERT_EQ(placeholder->getBusInfo(Plux::kEvent, Plux::kOutput, 0, &info), kResultOk);
    EXPECT_EQ(std::u16string(info.name).size(), size_t(Plux::kString128Units - 1));
    EXPECT_EQ(placeholder->setEventBusNames(1, inNames, 0, nullptr), kResultOk);
    EXPECT_EQ(placeholder->getBusCount(Plux::kEvent, Plux::kInput), 1);
    EXPECT_EQ(placeholder->getBusCount(Plux::kEvent, Plux::kOutput), 0);
    placeholder->terminate();
    placeholder->release();
}

// The registry entries: marked by their sub-category, numbered, with the SDK version when given;
// one controller class for every missing plug-in; the instrument choice reaches the processor;
// a class a module offers is never marked nor covered.
TEST(RegisterMissingPluginClass, marksTheEntryAndSharesOneControllerClass) {
    FComponentRegistry registry;
    struct RegistrationCase {
        const char16* name;
        FUID cid;
        bool instrument;
        const char8* sdk;
        const char8* subCategory;
        const char8* sdkText;
    };
    const std::vector<RegistrationCase> cases = {
        {u"Missing Effect", FUID(1, 2, 3, 4), false, nullptr, PluxPlaceholder::kMissingEffect, ""},
        {u"Missing Synth", FUID(5, 6, 7, 8), true, PluxPlaceholder::kOlderSdkVersion,
         PluxPlaceholder::kMissingInstrument, PluxPlaceholder::kOlderSdkVersion},
    };
    for (const RegistrationCase& c : cases) {
        SCOPED_TRACE(std::string(c.subCategory));
        EXPECT_TRUE(registerMissingPluginClass(String(c.name), c.cid, c.instrument, c.sdk, &registry));
        FComponentDescription* description = registry.findComponent(c.cid);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->getCategory(), String("Audio Module Class"));
        EXPECT_EQ(description->getName(), String(c.name));
        EXPECT_EQ(description->getCardinality(), int32(FComponentDescription::kManyInstances));
        EXPECT_EQ(description->subCategories, String(c.subCategory));
        EXPECT_EQ(description->sdkVersion, String(c.sdkText));
        EXPECT_GT(description->number, 0);
        EXPECT_TRUE(PluxPlaceholder::isMissingClass(description));

        PluxAudioComponent* holder = PluxAudioComponent::createByClassID(c.cid, &registry);
        ASSERT_NE(holder, nullptr);
        auto* effect = dynamic_cast<Plux::MissingPluginComponent*>(
            static_cast<Plux::AudioEffect*>(holder->getProcessor()));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->isInstrumentPlaceholder(), c.instrument);
        holder->release();
    }
    EXPECT_EQ(registry.countComponents(PluxPlugInfoManager::kControllerCategory), 1)
        << "the placeholder controller class is registered once and reused";
    EXPECT_NE(registry.findComponent(FUID(PluxPlaceholder::kControllerClass)), nullptr);

    // Registering the same missing class again adds no second entry.
    const int32 before = registry.countAllComponents();
    EXPECT_TRUE(
        registerMissingPluginClass(String(u"Missing Effect"), FUID(1, 2, 3, 4), false, nullptr, &registry));
    EXPECT_EQ(registry.countAllComponents(), before);

    // A class offered by a module stays as it is.
    FUID installed(9, 9, 9, 9);
    auto* real = new FComponentDescription("Audio Module Class", u"Installed", 0, nullptr, &installed);
    real->setSubCategories("Fx|Dynamics");
    ASSERT_TRUE(registry.addComponent(real));
    EXPECT_TRUE(registerMissingPluginClass(String(u"Installed"), installed, false, "PLUX 2.x", &registry));
    EXPECT_EQ(registry.findComponent(installed), real);
    EXPECT_EQ(real->subCategories, String("Fx|Dynamics"));
    EXPECT_FALSE(PluxPlaceholder::isMissingClass(real));
    EXPECT_EQ(registry.countAllComponents(), before + 1);
    registry.unloadAll();
}
