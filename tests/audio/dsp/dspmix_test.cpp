// Gain-ramped distribution: ramp shapes, side effects and the generic bits at every level.
#include "tests/audio/dsp/dsptesthelpers.h"

namespace {

// Tests the distributors, which send one source to several outputs with ramped gains and can also
// write a scaled or copied destination. The fixture builds a kernel at the tested level and a
// second one at kDspLevelNone as the reference. Some tests trace short ramps against literal
// values; the larger ones run both kernels, or one kernel on aliased and on separate buffers, and
// compare the results bit for bit. Outputs, destination and source may overlap, and the later
// tests fix which write wins.
class DspMixTest : public DspLevelTest {
protected:
    void SetUp() override {
        DspLevelTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check kernels
        // would be built for a level the processor lacks.
        if (IsSkipped()) return;
        mix.reset(createMixKernel(GetParam()));
        reference.reset(createMixKernel(kDspLevelNone));
    }
    std::unique_ptr<DspMixImpl> mix;
    std::unique_ptr<DspMixImpl> reference;
};

TEST_P(DspMixTest, rampAdvancesBeforeUseAndHoldsItsEnd) {
    const float source[6] = {1, 1, 1, 1, 1, 1};
    float out[6];
    float* outputs[] = {out};
    const float gains[] = {1.0f}, increments[] = {-0.25f};
    EXPECT_EQ(mix->floatDistributor().distribute(6, 4, source, outputs, gains, increments, 1), 1);
    // The gain moves before a frame uses it: frame 0 gets 1 - 0.25 = 0.75 and frame 3, the last of
    // the ramp, gets 0. Frames 4 and 5 lie past the ramp and keep that end value; they neither go
    // on to -0.25 nor return to the start gain.
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f}));
}

TEST_P(DspMixTest, rampToZeroEndsAtExactlyZero) {
    for (int32 ramp : {3, 7, 100, 441}) {
        // The outputs start at 5.0, so a frame the kernel fails to write can't pass for silence.
        std::vector<float> source(ramp + 20, 0.8f), out(ramp + 20, 5.0f);
        float* outputs[] = {out.data()};
        const float gains[] = {0.7f};
        // The step is rounded, so adding it up ramp times need not cancel 0.7 exactly. The kernel
        // still has to land on zero, or a faded-out voice would leave a faint residue in the held
        // part.
        const float increments[] = {-0.7f * (1.0f / float(ramp))};
        mix->floatDistributor().distribute(ramp + 20, ramp, source.data(), outputs, gains, increments, 1);
        // Because the gain advances first, the end is reached at frame ramp - 1: with a ramp of 3
        // that is frame 2. Comparing bits also rejects a negative zero, which == would let
        // through.
        for (int32 i = ramp - 1; i < ramp + 20; ++i)
            ASSERT_EQ(bitsOf(out[i]), 0u) << "ramp " << ramp << " frame " << i;
        std::vector<float> fade(ramp + 20);
        // The destination has its own gain and increment and has to end at zero in the same way,
        // here with no outputs and null lists.
        mix->floatDistributor().distributeAndScale(ramp + 20, ramp, source.data(), fade.data(), nullptr,
                                                   nullptr, nullptr, 0, 1.0f, -1.0f / float(ramp));
        ASSERT_EQ(fade[ramp - 1], 0.0f);
        ASSERT_EQ(fade[ramp + 19], 0.0f);
    }
}

TEST_P(DspMixTest, staticOutputsUseStartGainsAndNanIncrementsRamp) {
    const float source[4] = {1, 2, 3, 4};
    float a[4], b[4];
    float* outputs[] = {a, b};
    const float gains[] = {0.5f, 2.0f};
    // Zero of either sign counts as no ramp, so both outputs keep their start gain: 2.0 times 1,
    // 2, 3, 4 gives 2, 4, 6, 8.
    const float still[] = {0.0f, -0.0f};
    mix->floatDistributor().distribute(4, 4, source, outputs, gains, still, 2);
    EXPECT_EQ(std::vector<float>(b, b + 4), (std::vector<float>{2, 4, 6, 8}));
    // NaN does not compare equal to zero, so this output has to take the ramping path, where the
    // first step already makes the gain NaN. A kernel that sorted it among the static outputs
    // would write 2 to b[0]. The neighbour stays unaffected: 4 * 0.5 = 2.
    const float withNan[] = {0.0f, std::numeric_limits<float>::quiet_NaN()};
    mix->floatDistributor().distribute(4, 2, source, outputs, gains, withNan, 2);
    EXPECT_TRUE(std::isnan(b[0]));
    EXPECT_EQ(a[3], 2.0f);
}

TEST_P(DspMixTest, distributeAndScaleInPlaceFeedsOutputsTheUnscaledSource) {
    // 21 frames are more than the ramp of 8 and no multiple of it, so the call covers the ramp,
    // the held part and an uneven rest.
    std::vector<float> buffer(21, 1.0f), out(21);
    float* outputs[] = {out.data()};
    const float gains[] = {1.0f}, increments[] = {0.0f};
    mix->floatDistributor().distributeAndScale(21, 8, buffer.data(), buffer.data(), outputs, gains,
                                               increments, 1, 1.0f, -0.125f);
    // Source and destination are the same buffer. If the scaled value were stored before the
    // outputs had read the frame, out[0] would be 0.875 and not 1.
    for (float v : out) EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(buffer[0], 0.875f);
    // Eight steps of 0.125 take the destination gain from 1 to 0 at frame 7, where it stays up to
    // the last frame.
    EXPECT_EQ(buffer[7], 0.0f);
    EXPECT_EQ(buffer[20], 0.0f);
}

TEST_P(DspMixTest, distributeAndCopyAlwaysWritesThePeakBack) {
    std::vector<float> source = {0.25f, -0.75f, std::numeric_limits<float>::quiet_NaN(), 0.5f}, dst(4);
    float peak = 0.0f;
    mix->floatDistributor().distributeAndCopy(4, 0, source.data(), dst.data(), nullptr, nullptr, nullptr, 0,
                                              &peak);
    // The peak is the largest magnitude, so -0.75 counts as 0.75, and the NaN after it neither
    // replaces nor resets it.
    EXPECT_EQ(peak, 0.75f);
    // Compares the 16 bytes of the four floats, since the NaN sample would never be equal to its
    // copy by value.
    EXPECT_EQ(std::memcmp(source.data(), dst.data(), 16), 0);
    // The value passed in takes part in the maximum: 9 is above every sample, so it comes back
    // unchanged. A caller can carry one peak over several blocks this way.
    peak = 9.0f;
    mix->floatDistributor().distributeAndCopy(4, 0, source.data(), dst.data(), nullptr, nullptr, nullptr, 0,
                                              &peak);
    EXPECT_EQ(peak, 9.0f);
    double dpeak = 0.5;
    // With zero frames the null pointers must not be followed, and the peak passed in has to
    // survive.
    mix->doubleDistributor().distributeAndCopy(0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &dpeak);
    EXPECT_EQ(dpeak, 0.5);
}

TEST_P(DspMixTest, zeroOutputsTouchNothingButTheDestination) {
    // With a count of 0 the data pointer is already at the first guard byte behind the buffer, so
    // a single byte written there shows up in guardsIntact.
    GuardedSamples<float> dst(0, 0);
    float source = 1.0f;
    EXPECT_EQ(mix->floatDistributor().distribute(1, 1, &source, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(mix->floatDistributor().distributeAndScale(0, 0, &source, dst.data(), nullptr, nullptr, nullptr,
                                                         0, 1.0f, 0.5f),
              1);
    EXPECT_TRUE(dst.guardsIntact());
}

// Every output count, ramp length, frame count and alignment against the generic kernels, bit
// for bit, with guards around every output and the caller's gains left as they were.
template <typename S, class Distributor> void compareDistribution(Distributor& level, Distributor& generic) {
    // The longest read is 130 frames from offset 3, which is 133 samples, so 160 are enough.
    const std::vector<S> source = testSignal<S>(160, 31);
    std::vector<float> gains(20), increments(20);
    for (int32 k = 0; k < 20; ++k) {
        gains[k] = 0.1f * float(k) - 0.3f;
        // Every third output, beginning with the second, gets a zero increment. Static and ramping
        // outputs are thus mixed within one call, and rising ramps stand beside falling ones:
        // output 0 steps by -0.02 and output 3 by about 0.019.
        increments[k] = (k % 3 == 1) ? 0.0f : 0.013f * float(k % 5) - 0.02f;
    }
    // The kernels get the gains as start values and must not store the advanced ones back; this
    // copy shows whether they did.
    const std::vector<float> gainsBefore = gains;
    const std::vector<float> still(20, 0.0f);
    // The counts lie on and around 8 and 16, so full groups of outputs and leftover ones are both
    // reached.
    for (int32 outputs : {0, 1, 2, 3, 7, 8, 9, 16, 17}) {
        for (int32 frames : {0, 1, 7, 13, 16, 17, 64, 65, 130}) {
            // -1 and 0 leave no frame to ramp, while frames + 3 is a ramp that the block cuts off
            // before its end.
            for (int32 ramp : {-1, 0, 1, 2, 5, 8, 9, frames, frames + 3}) {
                for (int32 offset : {0, 1, 3}) {
                    for (int32 op = 0; op < 3; ++op) {
                        for (bool moving : {true, false}) {
                            SCOPED_TRACE("outputs " + std::to_string(outputs) + " frames " +
                                         std::to_string(frames) + " ramp " + std::to_string(ramp) +
                                         " offset " + std::to_string(offset) + " op " + std::to_string(op));
                            const float* inc = moving ? increments.data() : still.data();
                            std::vector<GuardedSamples<S>> outs, refs;
                            std::vector<S*> outPtrs, refPtrs;
                            for (int32 k = 0; k < outputs; ++k) {
                                // Outputs of one call start at different sample offsets: with
                                // offset 1 they are at 1, 2, 3, 0 and so on. The references stay
                                // at 0, so the result may not depend on alignment.
                                outs.emplace_back(frames, (offset + k) % 4);
                                refs.emplace_back(frames, 0);
                            }
                            // Pointers are collected in a second pass, when the vectors have
                            // stopped growing, so that a reallocation can't leave one stale.
                            for (int32 k = 0; k < outputs; ++k) {
                                outPtrs.push_back(outs[k].data());
                                refPtrs.push_back(refs[k].data());
                            }
                            GuardedSamples<S> dst(frames, offset), refDst(frames, 0);
                            S peak = S(0.25), refPeak = S(0.25);
                            const S* src = source.data() + offset;
                            if (op == 0) {
                                level.distribute(frames, ramp, src, outPtrs.data(), gains.data(), inc,
                                                 outputs);
                                generic.distribute(frames, ramp, src, refPtrs.data(), gains.data(), inc,
                                                   outputs);
                            } else if (op == 1) {
                                // The destination gain of 0.9 would reach zero after about 7
                                // steps, so a ramp of 5 stops at about 0.257 and a ramp of 8 or 9
                                // carries on below zero.
                                level.distributeAndScale(frames, ramp, src, dst.data(), outPtrs.data(),
                                                         gains.data(), inc, outputs, 0.9f, -0.9f / 7.0f);
                                generic.distributeAndScale(frames, ramp, src, refDst.data(), refPtrs.data(),
                                                           gains.data(), inc, outputs, 0.9f, -0.9f / 7.0f);
                            } else {
                                level.distributeAndCopy(frames, ramp, src, dst.data(), outPtrs.data(),
                                                        gains.data(), inc, outputs, &peak);
                                generic.distributeAndCopy(frames, ramp, src, refDst.data(), refPtrs.data(),
                                                          gains.data(), inc, outputs, &refPeak);
                            }
                            for (int32 k = 0; k < outputs; ++k) {
                                // Bytes are compared because the test signal contains NaN, which
                                // is unequal to itself, and zeros of both signs, which == can't
                                // tell apart.
                                ASSERT_EQ(outs[k].bytes(), refs[k].bytes()) << "output " << k;
                                ASSERT_TRUE(outs[k].guardsIntact()) << "output " << k;
                            }
                            if (op != 0) {
                                ASSERT_EQ(dst.bytes(), refDst.bytes());
                                ASSERT_TRUE(dst.guardsIntact());
                            }
                            // Operations 0 and 1 take no peak, so there both values are still
                            // 0.25; the check matters for distributeAndCopy.
                            ASSERT_EQ(bitsOf(peak), bitsOf(refPeak));
                            ASSERT_EQ(gains, gainsBefore);
                        }
                    }
                }
            }
        }
    }
}

TEST_P(DspMixTest, floatDistributionGivesGenericBitsForEveryShape) {
    compareDistribution<float>(mix->floatDistributor(), reference->floatDistributor());
}

TEST_P(DspMixTest, doubleDistributionGivesGenericBitsForEveryShape) {
    compareDistribution<double>(mix->doubleDistributor(), reference->doubleDistributor());
}

// Distributions large enough to be written past the caches: the same bits as the generic
// kernels at every output alignment, ramps that end inside a chunk and past the end, the
// destination and a source that is also an output kept as ever, no byte beside the outputs.
TEST_P(DspMixTest, largeDistributionsGiveGenericBits) {
    struct Case {
        const char* name;
        int32 outputs;
        int32 frames;
        int32 ramp;
        int32 op; // 0 distribute, 1 with a scaled destination, 2 with the source also an output
    };
    // Each row writes a little over 8 MiB of float output: 8 * 262157 * 4 = 8389024 bytes in the
    // first. Keep that total when changing a row, as it is what makes the distribution large. The
    // second ramp is 3 frames longer than the block and never completes.
    const Case cases[] = {
        {"8 outputs", 8, 262157, 70001, 0},
        {"16 outputs, the ramp past the end", 16, 131101, 131104, 0},
        {"3 outputs and a destination", 3, 700001, 65541, 1},
        {"5 outputs, one of them the source", 5, 420001, 99, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> signal = testSignal<float>(size_t(c.frames), 77);
        std::vector<float> gains(size_t(c.outputs)), increments(size_t(c.outputs));
        for (int32 k = 0; k < c.outputs; ++k) {
            gains[size_t(k)] = 0.07f * float(k) - 0.2f;
            // The steps are tiny because the ramps are long: 2e-6 over 131101 frames moves a gain
            // by about 0.26. As in the smaller test, every third increment is zero.
            increments[size_t(k)] = k % 3 == 1 ? 0.0f : 1e-6f * float(k % 5) - 2e-6f;
        }
        std::vector<GuardedSamples<float>> outs, refs;
        for (int32 k = 0; k < c.outputs; ++k) {
            // The outputs begin 0 to 3 floats into their buffers, which is 0, 4, 8 or 12 bytes, so
            // they can't all share one 16-byte alignment.
            outs.emplace_back(c.frames, k % 4);
            refs.emplace_back(c.frames, 0);
        }
        GuardedSamples<float> source(c.frames, 1), refSource(c.frames, 0), dst(c.frames, 2),
            refDst(c.frames, 0);
        source.fill(signal);
        refSource.fill(signal);
        std::vector<float*> outPtrs, refPtrs;
        for (int32 k = 0; k < c.outputs; ++k) {
            outPtrs.push_back(outs[size_t(k)].data());
            refPtrs.push_back(refs[size_t(k)].data());
        }
        if (c.op == 2) {
            // Only the pointer is replaced, on both sides alike. The buffers outs[2] and refs[2]
            // then take no part in the call, and the result of output 2 ends up in the source.
            outPtrs[2] = source.data();
            refPtrs[2] = refSource.data();
        }
        if (c.op == 1) {
            mix->floatDistributor().distributeAndScale(c.frames, c.ramp, source.data(), dst.data(),
                                                       outPtrs.data(), gains.data(), increments.data(),
                                                       c.outputs, 0.9f, -1e-6f);
            reference->floatDistributor().distributeAndScale(c.frames, c.ramp, refSource.data(),
                                                             refDst.data(), refPtrs.data(), gains.data(),
                                                             increments.data(), c.outputs, 0.9f, -1e-6f);
            ASSERT_EQ(dst.bytes(), refDst.bytes());
            ASSERT_TRUE(dst.guardsIntact());
        } else {
            mix->floatDistributor().distribute(c.frames, c.ramp, source.data(), outPtrs.data(), gains.data(),
                                               increments.data(), c.outputs);
            reference->floatDistributor().distribute(c.frames, c.ramp, refSource.data(), refPtrs.data(),
                                                     gains.data(), increments.data(), c.outputs);
        }
        // When the source is no output, this compares two buffers that should have been left
        // alone. For op 2 it is the check of output 2.
        ASSERT_EQ(source.bytes(), refSource.bytes());
        ASSERT_TRUE(source.guardsIntact());
        for (int32 k = 0; k < c.outputs; ++k) {
            if (c.op == 2 && k == 2) continue;
            ASSERT_EQ(outs[size_t(k)].bytes(), refs[size_t(k)].bytes()) << "output " << k;
            ASSERT_TRUE(outs[size_t(k)].guardsIntact()) << "output " << k;
        }
    }
}

TEST_P(DspMixTest, moreThanEightOutputsMatchTheFirstEight) {
    std::vector<float> source = testSignal<float>(40, 41);
    std::vector<std::vector<float>> outs(9, std::vector<float>(40)), eight(8, std::vector<float>(40));
    std::vector<float*> ptrs, eightPtrs;
    for (auto& o : outs) ptrs.push_back(o.data());
    for (auto& o : eight) eightPtrs.push_back(o.data());
    // A step of -1/16 over 16 frames lowers each gain by 1, so the first fades from 1 to 0 and the
    // second runs from 0.5 through zero to -0.5.
    std::vector<float> gains = {1, 0.5f, 0.25f, 0, 1, 1, 1, 1, 1}, increments(9, -1.0f / 16);
    mix->floatDistributor().distribute(40, 16, source.data(), ptrs.data(), gains.data(), increments.data(),
                                       9);
    mix->floatDistributor().distribute(40, 16, source.data(), eightPtrs.data(), gains.data(),
                                       increments.data(), 8);
    // 160 bytes are the 40 floats of an output. Adding a ninth output must not change a bit of the
    // other eight, however the kernel groups them.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(std::memcmp(outs[k].data(), eight[k].data(), 160), 0) << k;
    EXPECT_EQ(gains[8], 1.0f);
}

// The source may also be one of the outputs: every other output, the destination and the peak
// still see the unscaled source, as if each frame were read before any of its outputs is
// written. The expected values come from the same call on a separate copy of the source.
template <typename S, class Distributor> void checkSourceAsOutput(Distributor& distributor) {
    constexpr int32 kFrames = 37;
    const float gains[] = {0.5f, 2.0f, -1.0f}, increments[] = {0.01f, 0.0f, -0.02f};
    for (int32 op = 0; op < 3; ++op) {
        for (int32 aliased = 0; aliased < 3; ++aliased) {
            SCOPED_TRACE("op " + std::to_string(op) + " output " + std::to_string(aliased));
            // The source is copied before the first call, because that call overwrites buffer
            // through the aliased output.
            std::vector<S> buffer = testSignal<S>(kFrames, 7), copy = buffer;
            std::vector<std::vector<S>> outs(3, std::vector<S>(kFrames)), refs = outs;
            std::vector<S> dst(kFrames), refDst(kFrames);
            std::vector<S*> ptrs, refPtrs;
            for (int32 k = 0; k < 3; ++k) {
                // For the aliased index the pointer leads to the source, so the comparison loop
                // below checks the source buffer against what a separate output would have
                // received.
                ptrs.push_back(k == aliased ? buffer.data() : outs[k].data());
                refPtrs.push_back(refs[k].data());
            }
            S peak = S(0), refPeak = S(0);
            if (op == 0) {
                // The aliased call is made first and the reference second; they share no buffer,
                // only the constant gains and increments.
                distributor.distribute(kFrames, 8, buffer.data(), ptrs.data(), gains, increments, 3);
                distributor.distribute(kFrames, 8, copy.data(), refPtrs.data(), gains, increments, 3);
            } else if (op == 1) {
                distributor.distributeAndScale(kFrames, 8, buffer.data(), dst.data(), ptrs.data(), gains,
                                               increments, 3, 0.75f, -0.05f);
                distributor.distributeAndScale(kFrames, 8, copy.data(), refDst.data(), refPtrs.data(), gains,
                                               increments, 3, 0.75f, -0.05f);
            } else {
                distributor.distributeAndCopy(kFrames, 8, buffer.data(), dst.data(), ptrs.data(), gains,
                                              increments, 3, &peak);
                distributor.distributeAndCopy(kFrames, 8, copy.data(), refDst.data(), refPtrs.data(), gains,
                                              increments, 3, &refPeak);
            }
            // Compared bit for bit: the test signal holds NaN samples.
            const size_t bytes = sizeof(S) * kFrames;
            for (int32 k = 0; k < 3; ++k)
                EXPECT_EQ(std::memcmp(ptrs[k], refs[k].data(), bytes), 0) << "output " << k;
            // For op 0 neither destination is written and both are still zero, so this says
            // something only for the scaled and the copied one.
            EXPECT_EQ(std::memcmp(dst.data(), refDst.data(), bytes), 0);
            EXPECT_EQ(std::memcmp(&peak, &refPeak, sizeof(S)), 0);
        }
    }
}

TEST_P(DspMixTest, sourceThatIsAlsoAnOutputFeedsTheOthersUnscaled) {
    checkSourceAsOutput<float>(mix->floatDistributor());
    checkSourceAsOutput<double>(mix->doubleDistributor());
}

// When the source buffer is written more than once (two outputs, or an output and the in-place
// destination), it ends as a frame-by-frame evaluation leaves it: every write takes the unscaled
// source, and the last writer of the frame (outputs in index order, then the destination) wins.
// The expected values come from the same call on separate buffers.
template <typename S, class Distributor> void checkSourceWrittenTwice(Distributor& distributor) {
    constexpr int32 kFrames = 41;
    enum Op { kDistribute, kScale, kCopy };
    struct Case {
        const char* what;
        Op op;
        int32 first, second; // outputs that are the source (-1: none)
        bool inPlace;        // the destination is the source
        int32 winner;        // what the source holds after: an output, 3 the destination, 4 the source
    };
    // The winner follows from the write order. With outputs 0 and 2 on the source, output 2 writes
    // last; with an in-place destination, the destination does. In the last row the destination is
    // an unscaled copy, so its write puts the original samples back over the output's, and the
    // source ends as it began.
    const Case cases[] = {
        {"two outputs", kDistribute, 0, 2, false, 2},
        {"two outputs, separate destination", kScale, 0, 1, false, 1},
        {"two outputs, copy elsewhere", kCopy, 1, 2, false, 2},
        {"an output and the destination", kScale, 1, -1, true, 3},
        {"two outputs and the destination", kScale, 0, 2, true, 3},
        {"an output and the copy in place", kCopy, 2, -1, true, 4},
    };
    const float gains[] = {0.5f, 2.0f, -1.0f}, increments[] = {0.01f, 0.0f, -0.02f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<S> buffer = testSignal<S>(kFrames, 11), original = buffer;
        std::vector<std::vector<S>> outs(3, std::vector<S>(kFrames)), refs = outs;
        std::vector<S> dst(kFrames), refDst(kFrames);
        std::vector<S*> ptrs, refPtrs;
        for (int32 k = 0; k < 3; ++k) {
            // A second of -1 never equals an index, so those rows alias one output only.
            ptrs.push_back(k == c.first || k == c.second ? buffer.data() : outs[k].data());
            refPtrs.push_back(refs[k].data());
        }
        S* destination = c.inPlace ? buffer.data() : dst.data();
        // Taken from original, so the reference call sees the samples as they were whatever the
        // first call does to buffer.
        std::vector<S> copy = original;
        S peak = S(0), refPeak = S(0);
        if (c.op == kDistribute) {
            distributor.distribute(kFrames, 9, buffer.data(), ptrs.data(), gains, increments, 3);
            distributor.distribute(kFrames, 9, copy.data(), refPtrs.data(), gains, increments, 3);
        } else if (c.op == kScale) {
            distributor.distributeAndScale(kFrames, 9, buffer.data(), destination, ptrs.data(), gains,
                                           increments, 3, 0.75f, -0.05f);
            distributor.distributeAndScale(kFrames, 9, copy.data(), refDst.data(), refPtrs.data(), gains,
                                           increments, 3, 0.75f, -0.05f);
        } else {
            distributor.distributeAndCopy(kFrames, 9, buffer.data(), destination, ptrs.data(), gains,
                                          increments, 3, &peak);
            distributor.distributeAndCopy(kFrames, 9, copy.data(), refDst.data(), refPtrs.data(), gains,
                                          increments, 3, &refPeak);
        }
        // Compared bit for bit: the test signal holds NaN samples.
        const size_t bytes = sizeof(S) * kFrames;
        // refDst holds the scaled destination from a call without overlap. For winner 4 the
        // untouched original is the expectation, because an in-place copy has to restore it.
        const S* expected = c.winner == 3   ? refDst.data()
                            : c.winner == 4 ? original.data()
                                            : refs[c.winner].data();
        EXPECT_EQ(std::memcmp(buffer.data(), expected, bytes), 0) << "the source buffer";
        for (int32 k = 0; k < 3; ++k) {
            // An output that shares the source buffer has no result of its own left: in the first
            // row output 0 was overwritten by output 2, and comparing it with refs[0] would fail.
            // The check of the source buffer covers these.
            if (ptrs[k] != buffer.data()) {
                EXPECT_EQ(std::memcmp(ptrs[k], refs[k].data(), bytes), 0) << "output " << k;
            }
        }
        // With an in-place destination dst was never passed to the kernel, and distribute has no
        // destination at all.
        if (!c.inPlace && c.op != kDistribute) {
            EXPECT_EQ(std::memcmp(dst.data(), refDst.data(), bytes), 0);
        }
        // The peak has to come from the unscaled source too, although an output may write into the
        // buffer during the same call.
        EXPECT_EQ(std::memcmp(&peak, &refPeak, sizeof(S)), 0);
    }
}

TEST_P(DspMixTest, aSourceWrittenTwiceKeepsTheLastWriteOfTheUnscaledSource) {
    checkSourceWrittenTwice<float>(mix->floatDistributor());
    checkSourceWrittenTwice<double>(mix->doubleDistributor());
}

INSTANTIATE_TEST_SUITE_P(Levels, DspMixTest, ::testing::ValuesIn(allDspLevels()), DspLevelName());

} // namespace
