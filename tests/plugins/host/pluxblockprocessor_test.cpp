// "Test Gain" run by the effect operator through the plug-in side of its processor: the set-up the
// operator sends, a stereo sine at -6 dB, bypass and silence through the block device's parameter
// changes, the channels the operator lacks bound to the holder's own buffers, the output guard,
// and no allocation in the block.
#include "sequencer/plugins/host/pluxblockprocessor.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/allocationcount.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/fedeffect.h"
#include "tests/support/plugins/hostedplugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int32 kOperatorBlock = 256;

// The device side of the block: hands the operator the test's parameter changes.
class ChangesDevice : public IPluxBlockDevice {
public:
    IPluxEventList* prepareEvents(double, double, int64, double) override { return nullptr; }
    IPluxParameterChanges* prepareParameterChanges(double, double, bool, bool) override {
        ++prepared;
        return &changes;
    }
    IPluxEventList* getOutputEvents() override { return nullptr; }
    IPluxParameterChanges* getOutputParameterChanges() override { return nullptr; }
    bool finishBlock(int64, int64, double, double) override { return true; }

    fakeplughost::FakeParameterChanges changes;
    int32 prepared = 0;
};

// The test module in a registry of its own; "Test Gain" held, stereo, under an operator.
class TestGainOperator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE));
        holder = PluxAudioComponent::createByClassID(FUID(testplugin::kProcessorClass), &registry);
        ASSERT_NE(holder, nullptr);
        ASSERT_TRUE(holder->initialize());
        ASSERT_TRUE(fedeffect::makeStereo(*holder));
        processor = new PluxBlockProcessor(holder);
        effect = new fedeffect::FedEffect(kOperatorBlock, 48000.);
        effect->setBlockDevice(&device);
        effect->setProcessor(processor);
        ASSERT_TRUE(effect->connectBuffers());
        effect->setActive(true);
        effect->startProcessing();
        for (int32 s = 0; s < kOperatorBlock; s++)
            right[s] = left[s] = float(0.8 * std::sin(2. * M_PI * 1000. * s / 48000.));
    }
    void TearDown() override {
        if (effect) {
            effect->stopProcessing();
            effect->setActive(false);
            effect->release();
        }
        if (processor) processor->release();
        if (holder) holder->release();
        registry.unloadAll();
    }
    const float* output(int32 channel) const { return effect->getOutputBuffers(0)[channel]; }

    FComponentRegistry registry;
    PluxAudioComponent* holder = nullptr;
    PluxBlockProcessor* processor = nullptr;
    fedeffect::FedEffect* effect = nullptr;
    ChangesDevice device;
    float left[kOperatorBlock] = {};
    float right[kOperatorBlock] = {};
};

} // namespace

TEST_F(TestGainOperator, theOperatorSendsItsSetUpAndRunsThePluginOnItsBuffers) {
    EXPECT_TRUE(holder->isSetupDone());
    EXPECT_TRUE(holder->isActive());
    EXPECT_EQ(effect->getFrameCount(), kOperatorBlock);
    EXPECT_EQ(holder->getProcessData().getSilentInputSamples(), kOperatorBlock);
    EXPECT_EQ(effect->getLatencySamples(), 0);

    struct Case {
        const char* name;
        double gainDb;
        double bypass;
        bool silent;
        float factor;
    };
    const Case cases[] = {
        {"-6 dB", -6.0206, 0., false, 0.5f},
        {"bypassed", -6.0206, 1., false, 1.f},
        {"0 dB", 0., 0., false, 1.f},
        {"silent input", 0., 0., true, 0.f},
    };
    effect->feed(left, right);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.changes.clear();
        device.changes.change(testplugin::kGainId, testplugin::gainToNormalized(c.gainDb));
        device.changes.change(testplugin::kBypassId, c.bypass);
        if (c.silent) effect->setInputSilent(0);
        {
            AllocationCount count;
            ASSERT_TRUE(effect->process());
            EXPECT_EQ(count.made(), 0) << "the block allocated";
        }
        // After the gain's ramp.
        for (int32 s = testplugin::kRampSamples; s < kOperatorBlock; s++) {
            ASSERT_NEAR(output(0)[s], c.factor * left[s], 1e-4f) << s;
            ASSERT_NEAR(output(1)[s], c.factor * right[s], 1e-4f) << s;
        }
        EXPECT_EQ(effect->isOutputSilent(0), c.silent);
        // The input is the source's: the plug-in wrote into its own output.
        EXPECT_NE(output(0), left);
    }
    EXPECT_EQ(device.prepared, 4);
}

TEST_F(TestGainOperator, channelsWithoutABufferReadAndWriteTheHoldersOwn) {
    // Unconnected: the operator has no buffer for the input channels.
    effect->feed(nullptr, nullptr);
    ASSERT_TRUE(effect->process());
    const PluxProcessData& data = holder->getProcessData();
    for (int32 c = 0; c < 2; c++) {
        EXPECT_EQ(data.inputs[0].channelBuffers32[c], data.getSilentInput()) << c;
        EXPECT_EQ(output(c)[kOperatorBlock - 1], 0.f);
    }
    EXPECT_TRUE(effect->isOutputSilent(0)) << "the plug-in reports the silence it read";

    // Fed again, the next block binds the sources' buffers.
    effect->feed(left, right);
    ASSERT_TRUE(effect->process());
    EXPECT_EQ(data.inputs[0].channelBuffers32[0], left);
    EXPECT_EQ(data.inputs[0].channelBuffers32[1], right);
    EXPECT_EQ(data.outputs[0].channelBuffers32[0], output(0));
}

TEST_F(TestGainOperator, theSetUpIsSentAgainWhenTheBlockChangesAndFallsBackWithoutOne) {
    struct Case {
        int32 blockSize;
        double rate;
        int32 sent;
    };
    // Without a block size the set-up is for 1024 samples (and 44100 Hz without a rate). The
    // operator is on: each change is sent at once (an operator added to a running graph hears
    // the graph's block and rate after it was switched on).
    const Case cases[] = {{128, 44100., 128}, {0, 0., 1024}, {kOperatorBlock, 48000., kOperatorBlock}};
    ASSERT_TRUE(effect->isActive());
    for (const Case& c : cases) {
        effect->setBlockSize(c.blockSize, c.blockSize);
        effect->setSampleRate(c.rate);
        EXPECT_FALSE(effect->getFlags() & PluxOpEffect::kSetupPending);
        EXPECT_EQ(effect->getFrameCount(), c.sent);
        EXPECT_EQ(holder->getProcessData().getSilentInputSamples(), c.sent);
        EXPECT_TRUE(holder->isActive()) << "switched off around the set-up only";
    }
    // Nothing pending: nothing sent.
    EXPECT_TRUE(effect->setupProcessing(false));
    // An operator that is off keeps the change for its next activation.
    effect->setActive(false);
    effect->setBlockSize(128, 128);
    EXPECT_TRUE(effect->getFlags() & PluxOpEffect::kSetupPending);
    EXPECT_EQ(effect->getFrameCount(), kOperatorBlock);
    effect->setActive(true);
    EXPECT_FALSE(effect->getFlags() & PluxOpEffect::kSetupPending);
    EXPECT_EQ(effect->getFrameCount(), 128);
}

TEST_F(TestGainOperator, parameterFlushesRunWithoutSamplesUntilABlockIsProcessed) {
    effect->feed(left, right);
    device.changes.change(testplugin::kGainId, testplugin::gainToNormalized(-6.0206));
    EXPECT_FALSE(effect->isFlushPending());
    effect->flushParameters();
    EXPECT_EQ(device.prepared, 0) << "no request, no flush";

    effect->requestFlush();
    ASSERT_TRUE(effect->isFlushPending());
    {
        AllocationCount count;
        effect->flushParameters();
        EXPECT_EQ(count.made(), 0);
    }
    EXPECT_EQ(device.prepared, 1);
    EXPECT_TRUE(effect->isOutputSilent(0)) << "a flush produces no output";
    // Without the single-flush wish the flush repeats until a block is processed.
    effect->flushParameters();
    EXPECT_EQ(device.prepared, 2);
    ASSERT_TRUE(effect->process());
    EXPECT_FALSE(effect->isFlushPending());

    effect->setFlag(PluxOpEffect::kSingleFlush, true);
    effect->requestFlush();
    effect->flushParameters();
    EXPECT_FALSE(effect->isFlushPending());
}

// The plug-in gets the operator's context of the block, not a zeroed record: here, without a
// process root, the operator's sample rate; with one the engine's transport and positions.
TEST_F(TestGainOperator, thePluginGetsTheBlocksContextWithEveryBlockAndFlush) {
    ASSERT_EQ(holder->getProcessContext().sampleRate, 0.) << "nothing handed in yet";
    effect->feed(left, right);
    ASSERT_TRUE(effect->process());
    EXPECT_EQ(holder->getProcessContext().sampleRate, 48000.);
    EXPECT_EQ(holder->getProcessData().processContext, &holder->getProcessContext());
    EXPECT_EQ(effect->getBlockContext().sampleRate, 48000.);

    effect->setSampleRate(44100.);
    effect->requestFlush();
    {
        AllocationCount count;
        effect->flushParameters();
        EXPECT_EQ(count.made(), 0);
    }
    EXPECT_EQ(holder->getProcessContext().sampleRate, 44100.) << "a flush brings the context too";
}

TEST_F(TestGainOperator, theOutputGuardSilencesNonFiniteBlocksAndLiftsDenormalOnes) {
    struct Case {
        const char* name;
        float last;
        bool zeroed;
        bool lifted;
    };
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), true, false},
        {"infinite", std::numeric_limits<float>::infinity(), true, false},
        {"denormal", std::numeric_limits<float>::denorm_min(), false, true},
        {"plain", 0.25f, false, false},
    };
    effect->feed(left, right);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bypassed, the plug-in passes the last sample through.
        device.changes.clear();
        device.changes.change(testplugin::kBypassId, 1.);
        std::vector<float> input(left, left + kOperatorBlock);
        input[kOperatorBlock - 1] = c.last;
        effect->feed(input.data(), right);
        ASSERT_TRUE(effect->process());
        const float* out = output(0);
        if (c.zeroed) {
            EXPECT_EQ(out[0], 0.f);
            EXPECT_EQ(out[kOperatorBlock - 1], 0.f);
        } else if (c.lifted) {
            // +1e-10 on even samples, -1e-10 on odd ones.
            EXPECT_EQ(input[0], 0.f);
            EXPECT_FLOAT_EQ(out[0], 1e-10f);
            EXPECT_NEAR(out[kOperatorBlock - 1], -1e-10f, 1e-12f);
        } else {
            EXPECT_EQ(out[1], input[1]);
            EXPECT_EQ(out[kOperatorBlock - 1], c.last);
        }
        // The other channel is left alone.
        EXPECT_EQ(output(1)[1], right[1]);
    }
}

TEST_F(TestGainOperator, inputsEndingInExactlyZeroAreLiftedBeforeThePluginRuns) {
    struct Case {
        const char* name;
        float last;
        bool lifted;
    };
    const Case cases[] = {
        {"exactly 0", 0.f, true},
        {"negative 0", -0.f, true},
        {"tiny, not 0", 1e-20f, false},
        {"plain", 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.changes.clear();
        device.changes.change(testplugin::kBypassId, 1.);
        std::vector<float> input(left, left + kOperatorBlock);
        input[kOperatorBlock - 1] = c.last;
        effect->feed(input.data(), right);
        ASSERT_TRUE(effect->process());
        // Bypassed, the plug-in shows what it read; sample 0 of the sine is 0.
        EXPECT_EQ(output(0)[0], c.lifted ? 1e-10f : 0.f);
        EXPECT_EQ(input[0], c.lifted ? 1e-10f : 0.f) << "the offset goes into the block itself";
        if (c.lifted) {
            EXPECT_NEAR(output(0)[kOperatorBlock - 1], -1e-10f, 1e-12f);
        }
    }
}

TEST_F(TestGainOperator, aCloneRunsTheSameProcessorWithAReferenceOfItsOwn) {
    auto* copy = static_cast<PluxOpEffect*>(effect->clone());
    EXPECT_EQ(copy->getProcessor(), processor);
    EXPECT_EQ(copy->getBlockDevice(), nullptr) << "the device is not the copy's";
    // The test's, the operator's and the copy's.
    EXPECT_EQ(processor->addRef(), 4u);
    processor->release();
    copy->release();
    EXPECT_EQ(processor->addRef(), 3u);
    processor->release();
}
