// Buffer kernels (accumulate, scale, utilities): behaviour at every processor level and the
// generic bits for every count and alignment.
#include "tests/audio/dsp/dsptesthelpers.h"

namespace {

// Runs once for each processor level and holds two sets of kernels: the one of that level and the
// generic one, whose output is the yardstick.
class DspBufferTest : public DspLevelTest {
protected:
    void SetUp() override {
        DspLevelTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before kernels are created for the level.
        if (IsSkipped()) return;
        buffers.reset(createBufferKernel(GetParam()));
        reference.reset(createBufferKernel(kDspLevelNone));
    }
    std::unique_ptr<DspBufferImpl> buffers;
    std::unique_ptr<DspBufferImpl> reference;
};

// Compares bytes and not values: 0.0 and -0.0 count as different, and a NaN matches itself when
// its bits agree. The test for a count of zero or less comes first, since a negative one would
// turn into a huge size for memcmp.
template <typename S> bool sameBits(const S* a, const S* b, int32 count) {
    return count <= 0 || std::memcmp(a, b, sizeof(S) * size_t(count)) == 0;
}

// One case per operation: it runs on the level's kernels and on the generic ones with the same
// inputs and must leave the same bytes in every destination.
template <typename S, class Accumulator, class Scaler, class Utility>
void compareBufferOps(Accumulator& acc, Scaler& scl, Utility& utl, Accumulator& refAcc, Scaler& refScl,
                      Utility& refUtl) {
    // Sources are read from up to 7 samples past their start, so the largest test count plus 7 has
    // to stay within these 128 samples.
    const std::vector<S> a = testSignal<S>(128, 21), b = testSignal<S>(128, 22), c = testSignal<S>(128, 23);
    for (int32 count : testCounts()) {
        for (int32 offset : {0, 1, 3}) {
            // Unity has a meaning of its own, because scaling by it must copy bits; the other two
            // gains need real arithmetic, one of them with a change of sign.
            for (float gain : {1.0f, 0.5f, -1.25f}) {
                SCOPED_TRACE("count " + std::to_string(count) + " offset " + std::to_string(offset) +
                             " gain " + std::to_string(gain));
                // Gives each operation a fresh pair of destinations, both holding b, so adding has
                // something to add to and a skipped write is seen as old data. Only the level's
                // buffer is shifted by offset. The assertions leave just this lambda, so the
                // remaining operations still run after a failure.
                auto run = [&](auto&& op) {
                    GuardedSamples<S> dst(count, offset), ref(count, 0);
                    dst.fill(b);
                    ref.fill(b);
                    op(dst.data(), ref.data());
                    ASSERT_TRUE(sameBits(dst.data(), ref.data(), count));
                    // Catches writes in front of or behind the block, which comparing count
                    // samples can't show.
                    ASSERT_TRUE(dst.guardsIntact());
                };
                run([&](S* d, S* r) {
                    acc.accumulate(count, a.data() + offset, d, gain),
                        refAcc.accumulate(count, a.data() + offset, r, gain);
                });
                // The source starts one sample in whatever offset says, so this entry point gets a
                // source off the vector boundary in the rounds with offset 0 as well.
                run([&](S* d, S* r) {
                    acc.accumulateUnaligned(count, a.data() + 1, d, gain),
                        refAcc.accumulateUnaligned(count, a.data() + 1, r, gain);
                });
                // Source and destination are the same buffer. A kernel must load a sample before
                // it stores to that place, or the sum would be built on changed data.
                run([&](S* d, S* r) {
                    acc.accumulate(count, d, d, gain), refAcc.accumulate(count, r, r, gain);
                });
                run([&](S* d, S* r) {
                    scl.scale(count, a.data() + offset, d, gain),
                        refScl.scale(count, a.data() + offset, r, gain);
                });
                run([&](S* d, S* r) {
                    scl.scaleUnaligned(count, a.data() + 3, d, gain),
                        refScl.scaleUnaligned(count, a.data() + 3, r, gain);
                });
                run([&](S* d, S* r) { scl.scale(count, d, d, gain), refScl.scale(count, r, r, gain); });
                // Nine pointers into three signals at differing offsets, so the sources of one
                // call don't share an alignment. The counts tried below go up to 9 and must not
                // exceed this list.
                const S* sources[] = {a.data(), b.data() + 1, c.data() + 2, a.data() + 3, b.data(),
                                      c.data(), a.data() + 5, b.data() + 6, c.data() + 7};
                // No sources (or a negative count) touch nothing at every level; one to four
                // sources have paths of their own in the vector kernels.
                for (int32 n : {-1, 0, 1, 2, 3, 4, 5, 9}) {
                    run([&](S* d, S* r) {
                        acc.accumulateSum(count, sources, d, n, gain),
                            refAcc.accumulateSum(count, sources, r, n, gain);
                    });
                    run([&](S* d, S* r) {
                        acc.accumulateSumUnaligned(count, sources, d, n, gain),
                            refAcc.accumulateSumUnaligned(count, sources, r, n, gain);
                    });
                    run([&](S* d, S* r) {
                        scl.scaleSum(count, sources, d, n, gain), refScl.scaleSum(count, sources, r, n, gain);
                    });
                    run([&](S* d, S* r) {
                        scl.scaleSumUnaligned(count, sources, d, n, gain),
                            refScl.scaleSumUnaligned(count, sources, r, n, gain);
                    });
                }
                run([&](S* d, S* r) {
                    // Both peaks start at -1, below any magnitude, so the block's own peak
                    // replaces them. When no sample is read, the -1 has to survive at both levels.
                    S dp = S(-1), rp = S(-1);
                    utl.scaleWithPeak(count, a.data() + offset, d, &dp, gain);
                    refUtl.scaleWithPeak(count, a.data() + offset, r, &rp, gain);
                    ASSERT_EQ(bitsOf(dp), bitsOf(rp));
                });
                run([&](S* d, S* r) {
                    utl.fillAlternating(count, d, S(gain)), refUtl.fillAlternating(count, r, S(gain));
                });
                run([&](S* d, S* r) {
                    utl.addAlternating(count, d, S(gain)), refUtl.addAlternating(count, r, S(gain));
                });
                for (float threshold : {0.5f, 0.999f, 1.0f, 2.0f, 1e30f}) {
                    ASSERT_EQ(utl.exceedsThreshold(count, b.data() + offset, threshold),
                              refUtl.exceedsThreshold(count, b.data() + offset, threshold));
                }
            }
            // Several destinations at once.
            for (int32 n : {-1, 0, 1, 2, 9}) {
                std::vector<GuardedSamples<S>> outs, refs;
                std::vector<S*> outPtrs, refPtrs;
                for (int32 k = 0; k < n; ++k) {
                    // Spreads the destinations over three neighbouring alignments, so one call has
                    // to cope with outputs that are not aligned alike.
                    outs.emplace_back(count, offset + k % 3);
                    refs.emplace_back(count, 0);
                }
                // Pointers are taken in a second loop, after both vectors have stopped growing:
                // another emplace_back could move the buffers and leave earlier pointers dangling.
                for (int32 k = 0; k < n; ++k) {
                    outs[k].fill(b), refs[k].fill(b);
                    outPtrs.push_back(outs[k].data()), refPtrs.push_back(refs[k].data());
                }
                acc.accumulateToMany(count, a.data(), outPtrs.data(), n, 0.75f);
                refAcc.accumulateToMany(count, a.data(), refPtrs.data(), n, 0.75f);
                // With several destinations the last one is left out here and written by a call of
                // its own below: for n = 9 eight get c at unity gain and the ninth gets b at half
                // gain. A single destination, none, or a negative n goes through unchanged.
                scl.scaleToMany(count, c.data(), outPtrs.data(), n > 1 ? n - 1 : n, 1.0f);
                refScl.scaleToMany(count, c.data(), refPtrs.data(), n > 1 ? n - 1 : n, 1.0f);
                if (n > 1) {
                    scl.scaleToMany(count, b.data(), outPtrs.data() + n - 1, 1, 0.5f);
                    refScl.scaleToMany(count, b.data(), refPtrs.data() + n - 1, 1, 0.5f);
                }
                for (int32 k = 0; k < n; ++k) {
                    ASSERT_TRUE(sameBits(outs[k].data(), refs[k].data(), count));
                    ASSERT_TRUE(outs[k].guardsIntact());
                }
            }
        }
    }
}

TEST_P(DspBufferTest, floatBufferOpsGiveGenericBitsForAnyCountAndOffset) {
    compareBufferOps<float>(buffers->floatAccumulator(), buffers->floatScaler(), buffers->floatUtility(),
                            reference->floatAccumulator(), reference->floatScaler(),
                            reference->floatUtility());
}

TEST_P(DspBufferTest, doubleBufferOpsGiveGenericBitsForAnyCountAndOffset) {
    compareBufferOps<double>(buffers->doubleAccumulator(), buffers->doubleScaler(), buffers->doubleUtility(),
                             reference->doubleAccumulator(), reference->doubleScaler(),
                             reference->doubleUtility());
}

// Three kinds of values would show a multiplication by 1.0 where a copy is due: a denormal can be
// flushed to zero, a signalling NaN comes back quiet (0x7FA00001 would turn into 0x7FE00001), and
// -0.0 must keep its sign.
TEST_P(DspBufferTest, unityScaleCopiesBitsExactly) {
    std::vector<float> src = {std::numeric_limits<float>::denorm_min(), -0.0f, 1.0f};
    uint32 signalingNan = 0x7FA00001;
    float nan;
    // The bits are copied in as bytes, since converting the integer would give an ordinary large
    // number.
    std::memcpy(&nan, &signalingNan, 4);
    src.push_back(nan);
    std::vector<float> dst(src.size());
    buffers->floatScaler().scale(int32(src.size()), src.data(), dst.data(), 1.0f);
    // Compared as memory, because a NaN is never equal to itself.
    EXPECT_EQ(std::memcmp(src.data(), dst.data(), src.size() * 4), 0);
}

// Values are picked to be exact in binary, so plain equality works. It pins the arithmetic itself,
// which comparing two levels with each other can't do.
TEST_P(DspBufferTest, accumulateAndScaleComputeTheirSums) {
    float src[] = {0.5f, -0.25f, 2.0f}, dst[] = {1.0f, 1.0f, 1.0f};
    buffers->floatAccumulator().accumulate(3, src, dst, 2.0f);
    // The gain applies to the source only: 1 + 0.5 x 2 = 2, 1 - 0.25 x 2 = 0.5 and 1 + 2 x 2 = 5.
    EXPECT_EQ(std::vector<float>(dst, dst + 3), (std::vector<float>{2.0f, 0.5f, 5.0f}));
    const float* sources[] = {src, dst};
    float out[3];
    buffers->floatScaler().scaleSum(3, sources, out, 2, 0.5f);
    // The sources are added before the gain, and the previous content of out plays no part: (0.5 +
    // 2) x 0.5 = 1.25. The second source is the result of the accumulate above.
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1.25f, 0.125f, 3.5f}));
    // No sources means no write, so out keeps its 1.25 and is not cleared.
    buffers->floatAccumulator().accumulateSum(3, sources, out, 0, 1.0f);
    EXPECT_EQ(out[0], 1.25f);
}

TEST_P(DspBufferTest, scaleWithPeakMergesTheScaledPeak) {
    float src[] = {0.5f, -0.75f}, dst[2], peak = -1.0f;
    buffers->floatUtility().scaleWithPeak(2, src, dst, &peak, 2.0f);
    // The peak is the magnitude after the gain: |-0.75 x 2| = 1.5.
    EXPECT_EQ(peak, 1.5f);
    float zeros[9] = {};
    float out[9];
    peak = -1.0f;
    // Silence has a peak of 0, which still replaces the -1. Nine samples leave one over after a
    // vector of eight, so the remainder takes part too.
    buffers->floatUtility().scaleWithPeak(9, zeros, out, &peak, 1.0f);
    EXPECT_EQ(peak, 0.0f);
    // The incoming peak is a running maximum: 1.5 from this block must not lower 7, and neither
    // must an empty block.
    peak = 7.0f;
    buffers->floatUtility().scaleWithPeak(2, src, dst, &peak, 2.0f);
    EXPECT_EQ(peak, 7.0f);
    buffers->floatUtility().scaleWithPeak(0, src, dst, &peak, 2.0f);
    EXPECT_EQ(peak, 7.0f);
}

// The first sample gets the value as given and the sign flips from there on. The odd count ends
// within a pair, where a kernel writing pairs would run one sample too far into the guard.
TEST_P(DspBufferTest, alternatingFillsWriteExactlyCountSamples) {
    GuardedSamples<float> buf(5, 1);
    buffers->floatUtility().fillAlternating(5, buf.data(), 0.25f);
    EXPECT_EQ(std::vector<float>(buf.data(), buf.data() + 5),
              (std::vector<float>{0.25f, -0.25f, 0.25f, -0.25f, 0.25f}));
    buffers->floatUtility().addAlternating(5, buf.data(), 0.0f);
    EXPECT_EQ(buf.data()[1], -0.25f);
    buffers->floatUtility().fillAlternating(5, buf.data(), 0.0f);
    // Checks bits because 0.0 == -0.0: the negated samples of a zero fill must be +0 as well,
    // without the sign bit.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bitsOf(buf.data()[i]), 0u);
    EXPECT_TRUE(buf.guardsIntact());
    double d[3] = {};
    // A negative value also starts with its own sign and not with the positive one.
    buffers->doubleUtility().fillAlternating(3, d, -0.25);
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{-0.25, 0.25, -0.25}));
}

TEST_P(DspBufferTest, thresholdIsExclusiveAndEmptyBlocksAreNotRead) {
    float at[17];
    for (float& v : at) v = -0.5f;
    // Samples exactly at the threshold do not exceed it.
    EXPECT_FALSE(buffers->floatUtility().exceedsThreshold(17, at, 0.5f));
    // Only the last of 17 samples is over the limit, one past a multiple of 16, so it is missed if
    // the remainder behind the vectors is not looked at.
    at[16] = 0.5000001f;
    EXPECT_TRUE(buffers->floatUtility().exceedsThreshold(17, at, 0.5f));
    // Comparisons with NaN are false, so it doesn't count as exceeding, in the vector code too.
    at[16] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(buffers->floatUtility().exceedsThreshold(17, at, 0.5f));
    // With a count of zero the pointer may be null, so nothing may be loaded before the count is
    // checked.
    EXPECT_FALSE(buffers->floatUtility().exceedsThreshold(0, nullptr, 0.5f));
    EXPECT_FALSE(buffers->doubleUtility().exceedsThreshold(0, nullptr, 0.5f));
}

// Positions are slots within the ring. The rows cover a block shorter than the ring, one that goes
// round it more than twice, a read position ahead of the write position, equal positions and a
// ring of a single slot.
struct RingCase {
    const char* name;
    int32 ringSize, writePos, readPos, count;
};

// The delay line of a ring: destination sample t is source sample t - D, D = (write - read) mod
// size, earlier samples coming from the ring as it was; equal positions pass the source through.
TEST_P(DspBufferTest, delayThroughRingIsADelayLineForEveryPositionPair) {
    const std::vector<RingCase> cases = {
        {"shortBlock", 8, 3, 0, 4},   {"wrapBoth", 8, 6, 2, 4},        {"blockLongerThanRing", 8, 4, 0, 20},
        {"readAhead", 8, 1, 6, 13},   {"equalPositions", 8, 5, 5, 11}, {"oneSlot", 1, 0, 0, 3},
        {"delayOfOne", 16, 7, 6, 40},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> ring(c.ringSize), src(c.count), dst(c.count, -99.0f);
        // Ring contents start at 1000 and source samples at 0, while dst holds -99, so a wrong
        // value tells at once whether it came from the ring, from the source or was never written.
        for (int32 i = 0; i < c.ringSize; ++i) ring[i] = 1000.0f + float(i);
        for (int32 i = 0; i < c.count; ++i) src[i] = float(i);
        // The call writes into the ring, so the expected early samples need a copy from before.
        const std::vector<float> before = ring;
        buffers->floatUtility().delayThroughRing(c.count, src.data(), dst.data(), ring.data(), c.ringSize,
                                                 c.writePos, c.readPos);
        // The remainder of a negative number is negative in C++, hence the second step: for
        // readAhead (1 - 6) % 8 = -5, and adding 8 gives a delay of 3.
        int32 delay = ((c.writePos - c.readPos) % c.ringSize + c.ringSize) % c.ringSize;
        for (int32 t = 0; t < c.count; ++t) {
            // In readAhead the first three samples come from slots 6, 7 and 0 of the old ring, and
            // sample 3 is the first one of the source.
            float expected = t >= delay ? src[t - delay] : before[(c.readPos + t) % c.ringSize];
            EXPECT_EQ(dst[t], expected) << t;
        }
    }
    float ring[4] = {}, src[2] = {1, 2}, dst[2] = {7, 7};
    // Position 4 lies outside a ring of 4 slots. The call returns true and leaves dst alone, as
    // the 7 below shows; a ring of size 0 returns before its null pointers are used.
    EXPECT_TRUE(buffers->floatUtility().delayThroughRing(2, src, dst, ring, 4, 4, 0));
    EXPECT_TRUE(buffers->doubleUtility().delayThroughRing(2, nullptr, nullptr, nullptr, 0, 0, 0));
    EXPECT_EQ(dst[0], 7.0f);
}

// Creates each test above once per level in the list, with the level's name in the test name, so a
// failure tells which kernels it belongs to.
INSTANTIATE_TEST_SUITE_P(Levels, DspBufferTest, ::testing::ValuesIn(allDspLevels()), DspLevelName());

} // namespace
