/*
 * Checks a test signal whose sample values encode channel and frame, and the checker that reads
 * such a stream back and reports its first fault. The signal tests take single samples through
 * encoding and decoding, compare a filled block with them, and try values that are no code. The
 * checker tests build a stream with one chosen damage, feed it in pieces and compare the report
 * with the expected one. A code has 16 or 24 bits here, so frame numbers come back modulo two to
 * that power, and several tests cross that wrap on purpose.
 */
#include <gtest/gtest.h>

#include <vector>

#include "components/halyx/testsig/checker.h"
#include "components/halyx/testsig/identity.h"

using namespace halyx::testsig;

TEST(IdentitySignal, isExactInFloatAndDecodesChannelAndFrame) {
    for (int32 bits : {16, 24}) {
        for (int32 channel : {0, 1, 63, 1023}) {
            // The last two frames try the wrap. 96000 * 175 is 16800000, which is past 2^24 =
            // 16777216, so frameOf must give 22784. The last frame has the highest number before
            // the wrap, so the step to frame + 1 below crosses it.
            for (int64 frame : {0LL, 1LL, 255LL, 96000LL * 175, (1LL << bits) - 1}) {
                const float s = sample(channel, frame, bits);
                uint32 c = 0;
                ASSERT_TRUE(decodeCode(s, bits, c)) << bits << " " << channel << " " << frame;
                EXPECT_EQ(c, code(channel, frame, bits));
                EXPECT_EQ(frameOf(c, channel, bits), static_cast<uint32>(frame & ((1LL << bits) - 1)));
                int32 found = -1;
                // Two codes in a row are enough to find the channel, whereas frameOf has to be
                // told it.
                ASSERT_TRUE(channelFromStep(c, code(channel, frame + 1, bits), bits, found));
                EXPECT_EQ(found, channel);
            }
        }
    }
}

TEST(IdentitySignal, fillMatchesSampleAcrossTheWrap) {
    std::vector<float> block(512);
    // The block starts at frame 65436, so the 16-bit wrap falls between block[99] and block[100].
    const int64 start = (1LL << 16) - 100;
    fill(block.data(), 5, start, 512, 16);
    for (int32 i = 0; i < 512; ++i) ASSERT_EQ(block[i], sample(5, start + i, 16)) << i;
}

TEST(IdentitySignal, refusesValuesOffTheGrid) {
    uint32 c = 0;
    // The sum is a float distinct from 0.5f but lies far less than one 16-bit step (2/65536, about
    // 0.00003) from it. The decoder must refuse it, not round it to the nearest code.
    EXPECT_FALSE(decodeCode(0.5f + 1e-6f, 16, c));
    // The range is half open: -1.0 is code 0, and +1.0 would be one past the highest code.
    EXPECT_FALSE(decodeCode(1.0f, 24, c));
    EXPECT_TRUE(decodeCode(-1.0f, 24, c));
    EXPECT_EQ(c, 0u);
}

enum class CheckerDamage { kNone, kLateStart, kDropFrames, kRepeatFrames, kOtherChannel, kScaled };

namespace {

// The position counts samples from the start of the stream, while the two frames are frame numbers
// of the signal. A foundFrame of -1 is not compared, and a clean case compares none of these four
// numbers.
struct CheckerCase {
    const char* name;
    CheckerDamage damage;
    Checker::Fault fault;
    int64 position;
    int64 expectedFrame;
    int64 foundFrame;
    int32 foundChannel;
};

// 1000 frames of channel 3 from frame 500, damaged at sample 400.
std::vector<float> stream(CheckerDamage damage) {
    constexpr int32 bits = 24;
    std::vector<float> s;
    int64 frame = damage == CheckerDamage::kLateStart ? 510 : 500;
    for (int32 i = 0; i < 1000; ++i) {
        // Undamaged, sample 400 carries frame 500 + 400 = 900. Skipping 37 frames puts 937 there,
        // and going back 12 puts 888 there, which are the foundFrame values of the gap and
        // duplicate cases.
        if (i == 400 && damage == CheckerDamage::kDropFrames) frame += 37;
        if (i == 400 && damage == CheckerDamage::kRepeatFrames) frame -= 12;
        // The frame count runs on through the change of channel, so the swap case expects and
        // finds frame 900 and only the channel differs.
        const int32 channel = (damage == CheckerDamage::kOtherChannel && i >= 400) ? 4 : 3;
        float value = sample(channel, frame, bits);
        if (damage == CheckerDamage::kScaled && i == 400) value = 0.1f; // between two 24-bit codes
        s.push_back(value);
        ++frame;
    }
    return s;
}

class CheckerReport : public testing::TestWithParam<CheckerCase> {};

} // namespace

TEST_P(CheckerReport, namesTheFirstFaultAndWhereItIs) {
    const CheckerCase& c = GetParam();
    Checker checker(3, 500, 24);
    const std::vector<float> s = stream(c.damage);
    // Fed in uneven pieces, as a writer thread would.
    checker.feed(s.data(), 333);
    // This piece ends just before sample 400, so the damage falls on the first sample of the next
    // piece. The checker finds it only if it carries the expected frame from one feed to the next.
    checker.feed(s.data() + 333, 400 - 333);
    checker.feed(s.data() + 400, static_cast<int64>(s.size()) - 400);
    const Checker::Report& r = checker.finish();
    EXPECT_EQ(r.fault, c.fault) << checker.describe();
    EXPECT_EQ(r.length, 1000);
    if (c.fault == Checker::Fault::kNone) {
        EXPECT_TRUE(checker.isClean());
        return;
    }
    // After a fault the checker has to go on from what it found. If it held to the old count, each
    // of the 600 samples from the gap on would be a fault of its own.
    EXPECT_EQ(r.faults, 1) << checker.describe();
    EXPECT_EQ(r.position, c.position);
    EXPECT_EQ(r.expectedFrame, c.expectedFrame);
    if (c.foundFrame >= 0) {
        EXPECT_EQ(r.foundFrame, c.foundFrame);
    }
    EXPECT_EQ(r.foundChannel, c.foundChannel);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, CheckerReport,
    testing::Values(
        CheckerCase{"clean", CheckerDamage::kNone, Checker::Fault::kNone, -1, -1, -1, -1},
        CheckerCase{"lateStart", CheckerDamage::kLateStart, Checker::Fault::kWrongStart, 0, 500, 510, 3},
        CheckerCase{"gap", CheckerDamage::kDropFrames, Checker::Fault::kGap, 400, 900, 937, 3},
        CheckerCase{"duplicate", CheckerDamage::kRepeatFrames, Checker::Fault::kDuplicate, 400, 900, 888, 3},
        CheckerCase{"swap", CheckerDamage::kOtherChannel, Checker::Fault::kSwap, 400, 900, 900, 4},
        CheckerCase{"notACode", CheckerDamage::kScaled, Checker::Fault::kNotACode, 400, 900, -1, -1}),
    [](const testing::TestParamInfo<CheckerCase>& info) { return std::string(info.param.name); });

TEST(Checker, followsAStreamAcrossTheCodeWrap) {
    // The stream starts at frame 65526, so its code wraps after ten samples, and that must not
    // count as a gap.
    Checker checker(0, (1 << 16) - 10, 16);
    std::vector<float> s(100);
    fill(s.data(), 0, (1 << 16) - 10, 100, 16);
    checker.feed(s.data(), 100);
    EXPECT_TRUE(checker.finish().faults == 0) << checker.describe();
}
