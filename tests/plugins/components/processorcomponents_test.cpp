// The program's processing components in the component registry: each processor and its
// controller part once under their class ids, created through the host's holders as any
// plug-in is, the controller part answering the name lookup; and what the host relies on of
// every processor (sample size, latency, arrangements, channels alike).
#include "sequencer/mixer/processors/components/processorcomponents.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/processors/components/compressorcomponent.h"
#include "sequencer/mixer/processors/components/eqcomponent.h"
#include "sequencer/mixer/processors/components/inputfiltercomponent.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "tests/support/plugins/componentrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ProcessorComponents;

TEST(ProcessorComponents, registerBothPartsUnderTheirClassIdsOnce) {
    EXPECT_EQ(countProcedures(true, kProcedureName, 50), 1);
    FComponentRegistry registry;
    ASSERT_TRUE(registerComponents(&registry));
    ASSERT_TRUE(registerComponents(&registry));
    struct Case {
        const char* what;
        const TUID* processor;
        const TUID* controller;
        const char8* lookedUp; // a control name the controller part answers, or null
    } cases[] = {
        {"input filter", &kInputFilterClass, &kInputFilterControllerClass, nullptr},
        {"compressor", &kCompressorClass, &kCompressorControllerClass, kCompThreshold},
        {"EQ", &kEqClass, &kEqControllerClass, kEqResetAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32 found = 0;
        for (int32 i = 0; i < registry.countAllComponents(); i++)
            if (registry.getComponentAt(i)->getClassID() == FUID(*c.processor)) found++;
        EXPECT_EQ(found, 1);

        PluxAudioComponent* processor = PluxAudioComponent::createByClassID(FUID(*c.processor), &registry);
        ASSERT_NE(processor, nullptr);
        ASSERT_TRUE(processor->initialize());
        TUID controllerClass{};
        ASSERT_EQ(processor->getComponent()->getControllerClassId(&controllerClass), kResultOk);
        EXPECT_EQ(FUID(controllerClass), FUID(*c.controller));
        PluxEditController* controller =
            PluxEditController::createForClassID(FUID(controllerClass), &registry);
        ASSERT_NE(controller, nullptr);
        if (c.lookedUp) {
            FUnknown* object = controller->getPlugObject();
            IParameterNameLookup* lookup = nullptr;
            ASSERT_NE(object, nullptr);
            ASSERT_EQ(object->queryInterface(IParameterNameLookup::iid, reinterpret_cast<void**>(&lookup)),
                      kResultOk);
            Plux::ParamID id = 99;
            EXPECT_EQ(lookup->getParameterIdByName(c.lookedUp, &id), kResultOk);
            lookup->release();
        }
        processor->release();
        controller->release();
    }
}

namespace {

// Each processor with a setting that changes the sound, so that every channel's path is used.
struct ContractCase {
    const char* what;
    Plux::AudioEffect* (*make)();
    Plux::ParamID ids[3];
    double values[3];
    Plux::ParamID bypass;
};

const ContractCase kContractCases[] = {
    {"input filter",
     [] { return static_cast<Plux::AudioEffect*>(new InputFilterProcessor); },
     {kInputGain, kLowCutOn, kLowCutFrequency},
     {0.6, 1., 0.5},
     kInputFilterBypass},
    {"compressor",
     [] { return static_cast<Plux::AudioEffect*>(new CompressorProcessor); },
     {kThreshold, kRatio, kAttack},
     {0.5, 1., 0.},
     kCompressorBypass},
    {"EQ",
     [] { return static_cast<Plux::AudioEffect*>(new EqProcessor); },
     {kEqBandOn + 1, kEqBandGain + 1, kEqBandFrequency + 1},
     {1., 0.8, 0.5},
     kEqBypass},
};

} // namespace

// What the host relies on of every processor: 32-bit samples only, no latency, one bus in and
// one out of the same arrangement, and any channel count processed alike.
TEST(ProcessorComponents, everyProcessorTakesAnyChannelCountAlikeAndWithoutLatency) {
    for (const ContractCase& c : kContractCases) {
        SCOPED_TRACE(c.what);
        Plux::AudioEffect* processor = c.make();
        fakeplughost::FakeHostApplication host;
        ASSERT_EQ(processor->initialize(&host), kResultOk);
        EXPECT_EQ(processor->canProcessSampleSize(Plux::kSample32), kResultOk);
        EXPECT_NE(processor->canProcessSampleSize(Plux::kSample64), kResultOk);
        EXPECT_EQ(processor->getLatencySamples(), 0u);
        Plux::SpeakerArrangement stereo = 3, mono = 1, none = 0;
        EXPECT_NE(processor->setBusArrangements(&mono, 1, &stereo, 1), kResultOk);
        EXPECT_NE(processor->setBusArrangements(&none, 1, &none, 1), kResultOk);
        processor->terminate();
        processor->release();
        for (int32 channels : {1, 2, 6, 64}) {
            SCOPED_TRACE(channels);
            componentrunner::Runner run(c.make(), 48000., 128, channels);
            ASSERT_EQ(run.setLayout, kResultOk);
            for (int32 k = 0; k < 3; k++) run.change(c.ids[k], c.values[k]);
            auto signal = componentrunner::sine(300., 0.8, 48000., 128 * 6, 1);
            std::vector<std::vector<float>> in(size_t(channels), signal[0]);
            auto out = run.runAll(in);
            EXPECT_NE(std::memcmp(out[0].data(), in[0].data(), in[0].size() * sizeof(float)), 0);
            for (int32 ch = 1; ch < channels; ch++)
                EXPECT_EQ(std::memcmp(out[size_t(ch)].data(), out[0].data(), out[0].size() * sizeof(float)),
                          0)
                    << "channel " << ch;
        }
    }
}

// Bypassing drops what the filters held: after the bypass a silent (unflagged) signal stays
// exactly silent instead of ringing out the sound from before the bypass.
TEST(ProcessorComponents, leavingTheBypassDoesNotReplayTheSoundFromBeforeIt) {
    for (const ContractCase& c : kContractCases) {
        SCOPED_TRACE(c.what);
        componentrunner::Runner run(c.make(), 48000., 128);
        for (int32 k = 0; k < 3; k++) run.change(c.ids[k], c.values[k]);
        auto loud = componentrunner::sine(40., 0.9, 48000., 128 * 4, 2);
        run.runAll(loud);
        run.change(c.bypass, 1.);
        std::vector<std::vector<float>> zeros(2, std::vector<float>(128 * 2, 0.f));
        run.runAll(zeros);
        run.change(c.bypass, 0.);
        auto after = run.runAll(zeros);
        for (const auto& channel : after)
            for (float sample : channel) ASSERT_EQ(sample, 0.f);
    }
}

// Switching the bypass is a change like any other: the output moves from the processed to the
// plain signal over the ramp, without a step, and is the input bit for bit from the next block;
// switching it off moves back alike.
TEST(ProcessorComponents, theBypassRampsInBothDirections) {
    for (const ContractCase& c : kContractCases) {
        SCOPED_TRACE(c.what);
        componentrunner::Runner run(c.make(), 48000., 960);
        for (int32 k = 0; k < 3; k++) run.change(c.ids[k], c.values[k]);
        auto in = componentrunner::sine(330., 0.8, 48000., 960 * 8, 2);
        // The largest step between neighbouring samples of the plain signal.
        float plainStep = 0.f;
        for (size_t n = 1; n < in[0].size(); n++)
            plainStep = std::max(plainStep, std::fabs(in[0][n] - in[0][n - 1]));
        std::vector<float> out;
        for (int32 b = 0; b < 8; b++) {
            if (b == 3) run.change(c.bypass, 1.);
            if (b == 6) run.change(c.bypass, 0.);
            run.run(in, size_t(b) * 960, 960);
            out.insert(out.end(), run.outputs[0].begin(), run.outputs[0].end());
            if (b == 4 || b == 5) {
                EXPECT_EQ(std::memcmp(run.outputs[0].data(), in[0].data() + b * 960, 960 * sizeof(float)), 0)
                    << "block " << b;
            }
        }
        // The processed signal is louder or softer than the plain one by a few times at most, so
        // a step of more than four plain steps at a switch is a jump.
        for (size_t n : {size_t(3 * 960), size_t(6 * 960)}) {
            float step = 0.f;
            for (size_t k = n; k < n + 480; k++) step = std::max(step, std::fabs(out[k] - out[k - 1]));
            EXPECT_LT(step, 4.f * plainStep) << "at " << n;
        }
    }
}
