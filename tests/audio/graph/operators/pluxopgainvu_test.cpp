// The gain stage (`PluxOpGainVu`): gain changes ramp over one sub-block and are then held, the
// meter keeps the highest peak until it is reset, silent inputs, in place and separate buffers.
#include "sequencer/audio/graph/operators/pluxopgainvu.h"

#include "tests/audio/graph/testoperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Source -> gain stage -> sink over n channels, started.
struct GainChain : OperatorChain<PluxOpGainVu> {
    GainChain(int32 channels, bool separate, int32 blockSize = 256)
        : OperatorChain(numberedChannels(channels), stageOf(channels), numberedChannels(channels), separate,
                        blockSize) {
        graph.start();
    }
    static PluxOpGainVu* stageOf(int32 channels) {
        auto* stage = new PluxOpGainVu(String("gain"));
        stage->setArrangements(numberedChannels(channels), numberedChannels(channels));
        return stage;
    }
};

} // namespace

TEST(PluxOpGainVuTest, gainChangesRampOverOneSubBlockAndAreThenHeld) {
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate" : "in place");
        GainChain chain(2, separate);
        chain.source->setSignal([](int32 channel, int64) { return channel == 0 ? 1.0f : -2.0f; });
        const int32 ramp = chain.graph.root.getSubBlockSize();
        ASSERT_EQ(ramp, 220);
        chain.run(1);
        EXPECT_EQ(chain.sink->samples(0), std::vector<float>(256, 1.0f));

        chain.op->setGain(0.5f);
        chain.sink->clear();
        chain.run(2);
        for (int32 j = 0; j < 2; ++j) {
            const float level = j == 0 ? 1.0f : -2.0f;
            const std::vector<float>& got = chain.sink->samples(j);
            for (int32 i = 0; i + 1 < ramp; ++i) {
                const float expected = level * (1.0f - 0.5f * float(i + 1) / float(ramp));
                ASSERT_NEAR(got[static_cast<size_t>(i)], expected, 1e-5f) << j << " " << i;
            }
            // Strictly falling while it ramps, then held at the new gain.
            for (int32 i = 1; i < ramp; ++i)
                ASSERT_LT(std::fabs(got[static_cast<size_t>(i)]), std::fabs(got[static_cast<size_t>(i - 1)]))
                    << i;
            for (size_t i = static_cast<size_t>(ramp - 1); i < 256; ++i)
                ASSERT_NEAR(got[i], level * 0.5f, 1e-6f) << j << " " << i;
            for (size_t i = 256; i < got.size(); ++i) ASSERT_EQ(got[i], level * 0.5f) << j << " " << i;
        }
        EXPECT_EQ(chain.op->getGain(), 0.5f);
    }
}

TEST(PluxOpGainVuTest, unityWithoutMeterPassesThroughAndSilentInputsGiveSilence) {
    struct Case {
        const char* name;
        bool separate;
        bool produced;
        float expected;
    };
    const Case cases[] = {
        {"in place", false, true, 0.25f},
        {"separate", true, true, 0.25f},
        {"silent input into separate buffers", true, false, 0.0f},
        // In place the buffer is the source's, left as it was.
        {"silent input in place", false, false, kJunk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GainChain chain(1, c.separate);
        chain.source->setSignal([](int32, int64) { return 0.25f; });
        chain.graph.edit();
        chain.source->setProduced(0, c.produced);
        chain.graph.start();
        chain.run(2);
        EXPECT_EQ(chain.sink->samples(0), std::vector<float>(512, c.expected));
    }
}

TEST(PluxOpGainVuTest, meterKeepsTheHighestPeakUntilItIsReset) {
    GainChain chain(2, false);
    // Block k of channel 0 peaks at the k-th value (with either sign), channel 1 at half of it.
    const float peaks[] = {0.3f, 0.8f, 0.5f, 0.1f};
    chain.source->setSignal([&](int32 channel, int64 frame) {
        const float peak = peaks[(frame / 256) % 4] * (channel == 0 ? 1.0f : 0.5f);
        return frame % 256 == 17 ? -peak : peak * 0.25f;
    });
    chain.op->setMeter(true);
    EXPECT_TRUE(chain.op->isMeterOn());
    const float expected[] = {0.3f, 0.8f, 0.8f, 0.8f};
    for (int32 k = 0; k < 4; ++k) {
        chain.run(1);
        EXPECT_EQ(chain.op->getPeak(0), expected[k]) << k;
        EXPECT_EQ(chain.op->getPeak(1), expected[k] * 0.5f) << k;
    }
    // The metered output is the input itself at unity gain.
    EXPECT_EQ(chain.sink->samples(0)[17], -0.3f);

    // A reset starts again from the next block; the gain scales what the meter sees.
    chain.op->setMeter(true);
    EXPECT_EQ(chain.op->getPeak(0), 0.0f);
    chain.op->setGain(2.0f);
    chain.run(2);
    EXPECT_FLOAT_EQ(chain.op->getPeak(0), 2.0f * 0.8f);
    EXPECT_EQ(chain.op->getPeak(2), 0.0f);

    chain.op->setMeter(false);
    EXPECT_EQ(chain.op->getPeak(0), 0.0f);
    chain.run(1);
    EXPECT_EQ(chain.op->getPeak(0), 0.0f);
}

TEST(PluxOpGainVuTest, newCommonSpeakersGiveNewPeaksAndACopyKeepsItsOwn) {
    PluxOpGainVu gain;
    EXPECT_EQ(gain.getGain(), 1.0f);
    EXPECT_FALSE(gain.isMeterOn());
    EXPECT_EQ(gain.countPeaks(), 0);
    EXPECT_TRUE(gain.setArrangements(arrangementOfTypes({1, 2, 3}), arrangementOfTypes({3, 1})));
    EXPECT_EQ(gain.countPeaks(), 2);
    EXPECT_EQ(gain.getInputArrangement(0)->getSpeakerTypeAt(0), 1);
    EXPECT_EQ(gain.getOutputArrangement(0)->getSpeakerTypeAt(1), 3);
    gain.setGain(0.5f);
    gain.setGain(std::nanf(""));
    EXPECT_EQ(gain.getGain(), 0.5f);
    gain.setMeter(true);
    auto* copy = static_cast<PluxOpGainVu*>(gain.clone());
    EXPECT_EQ(copy->getGain(), 0.5f);
    EXPECT_TRUE(copy->isMeterOn());
    EXPECT_EQ(copy->countPeaks(), 2);
    copy->release();
}
