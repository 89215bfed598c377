// The conversion of interleaved frames into channel buffers of another arrangement: splitting,
// spreading, silencing, summing, the surround downmix and the lookup by speaker type.
#include "sequencer/audio/graph/disk/pluxchannelconversion.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Speaker = ASpeakerProperty::SpeakerType;

// Appends the types in list order, so an entry's index is also its channel index in the frames and
// target buffers. Repeated and negative types go in as given; the table below relies on both.
ASpeakerArrangement conversionSpeakers(const std::vector<int32>& types) {
    ASpeakerArrangement arrangement;
    for (int32 type : types) arrangement.appendSpeaker(type);
    return arrangement;
}

const std::vector<int32> kConversionMono = {Speaker::kMono};
const std::vector<int32> kConversionStereo = {Speaker::kLeft, Speaker::kRight};
const std::vector<int32> kFivePointOne = {Speaker::kLeft, Speaker::kRight,        Speaker::kCenter,
                                          Speaker::kLfe,  Speaker::kLeftSurround, Speaker::kRightSurround};
const std::vector<int32> kConversionQuad = {Speaker::kLeft, Speaker::kRight, Speaker::kLeftSurround,
                                            Speaker::kRightSurround};

constexpr float kModeThreeGain = 0.59460354f;
constexpr float kModeOneGain = 0.70710677f;

// The outcome of one conversion: one buffer per target speaker, in the order of the target
// arrangement, with t the channel and k the sample within it.
struct Converted {
    // targets[t][k]
    std::vector<std::vector<float>> targets;
};

// Converts frames frames whose source channel s carries source[s] in every frame; targets start
// filled with 9.0 so that whatever the conversion leaves untouched shows.
Converted convertChannels(const std::vector<int32>& from, const std::vector<float>& source,
                          const std::vector<int32>& to, const PluxConversionGains& gains, int32 frames = 4,
                          int32 startIndex = 0) {
    // The source vector is repeated once per frame, so it must have one value for each speaker in
    // from. {0.25, -0.5} over 4 frames gives 8 floats, left and right alternating.
    std::vector<float> interleaved;
    for (int32 k = 0; k < frames; ++k) interleaved.insert(interleaved.end(), source.begin(), source.end());
    Converted out;
    // Each buffer has room for startIndex samples ahead of the converted frames, because writing
    // begins at that index. With 3 frames from index 2 it is 5 samples long.
    out.targets.assign(to.size(), std::vector<float>(static_cast<size_t>(frames + startIndex), 9.0f));
    // The pointers are collected once all buffers have their final size; resizing a target after
    // this would leave the conversion writing through a stale pointer.
    std::vector<float*> pointers;
    for (auto& target : out.targets) pointers.push_back(target.data());
    convertInterleaved(frames, interleaved.data(), conversionSpeakers(from), pointers.data(),
                       conversionSpeakers(to), startIndex, gains);
    return out;
}

// The surround flag decides how a surround source reaches stereo: false gives the weighted
// downmix, true picks the speakers of the same type and leaves the others out.
PluxConversionGains gainsOf(float panLaw, bool surroundEdition = false) {
    PluxConversionGains gains;
    gains.panLawGain = panLaw;
    gains.surroundEdition = surroundEdition;
    return gains;
}

// A mixer side with a pan law of its own.
class PanLawMixer : public FakeMixerSide {
public:
    // Returns the public field, so a test can choose the gain the engine sees; the default differs
    // from kModeOneGain, which most table rows use.
    float getPanLawGain() override { return gain; }
    float gain = kModeThreeGain;
};

} // namespace

TEST(PluxChannelConversion, adaptsTheChannelCountAsTheArrangementsRequire) {
    // The downmix of a source at 0.1 in every channel. The weights 1, 0.707, 0.2511 and 0.707 add
    // up to the divisor 2.6651, so 0.26651 / 2.6651 gives 0.1 again, and a full-scale source comes
    // out at exactly 1.
    const float downmixed = (0.1f + 0.0707f + 0.02511f + 0.0707f) / 2.6651f;
    // Source has one value per speaker in from, and expected one per speaker in to. Each value
    // stands for a whole channel, as all frames of a case are alike.
    struct Case {
        const char* name;
        std::vector<int32> from;
        std::vector<float> source;
        std::vector<int32> to;
        PluxConversionGains gains;
        std::vector<float> expected;
    };
    // The rows pin down which rule applies. Mono feeds only the first two targets, scaled by the
    // pan-law gain. Quad to 5.1 goes by position, so the left surround's 0.3 lands in the centre,
    // while 5.1 to quad goes by type and takes 0.5 and 0.6 from channels 4 and 5. The downmix
    // divides by 2.6651 even when centre and LFE are absent: (0.2 + 0.0707) / 2.6651 is about
    // 0.1016. Without a right speaker both sides are silent, and a second left speaker replaces
    // the first.
    const Case cases[] = {
        {"mono to stereo with pan-law mode 3",
         kConversionMono,
         {0.5f},
         kConversionStereo,
         gainsOf(kModeThreeGain),
         {0.5f * kModeThreeGain, 0.5f * kModeThreeGain}},
        {"mono to 5.1",
         kConversionMono,
         {0.5f},
         kFivePointOne,
         gainsOf(kModeOneGain),
         {0.5f * kModeOneGain, 0.5f * kModeOneGain, 0, 0, 0, 0}},
        {"stereo to 5.1",
         kConversionStereo,
         {0.25f, -0.5f},
         kFivePointOne,
         gainsOf(kModeOneGain),
         {0.25f, -0.5f, 0, 0, 0, 0}},
        {"quad to 5.1 by position",
         kConversionQuad,
         {0.1f, 0.2f, 0.3f, 0.4f},
         kFivePointOne,
         gainsOf(kModeOneGain),
         {0.1f, 0.2f, 0.3f, 0.4f, 0, 0}},
        {"stereo to mono", kConversionStereo, {0.25f, 0.5f}, kConversionMono, gainsOf(0.5f), {0.375f}},
        {"stereo unchanged",
         kConversionStereo,
         {0.25f, -0.5f},
         kConversionStereo,
         gainsOf(kModeOneGain),
         {0.25f, -0.5f}},
        {"5.1 unchanged",
         kFivePointOne,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f},
         kFivePointOne,
         gainsOf(kModeOneGain),
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
        {"three numbered channels unchanged",
         {-1, -2, -3},
         {1, 2, 3},
         {-1, -2, -3},
         gainsOf(kModeOneGain),
         {1, 2, 3}},
        // Multiplying by 2.6651 would give 0.71 here and clip a full-scale source at +8.5 dB.
        {"5.1 at 0.1 to stereo",
         kFivePointOne,
         {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
         kConversionStereo,
         gainsOf(kModeOneGain),
         {downmixed, downmixed}},
        {"5.1 at full scale to stereo stays at full scale",
         kFivePointOne,
         {1, 1, 1, 1, 1, 1},
         kConversionStereo,
         gainsOf(kModeOneGain),
         {1.0f, 1.0f}},
        {"5.1 to mono",
         kFivePointOne,
         {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
         kConversionMono,
         gainsOf(0.5f),
         {downmixed}},
        {"quad without centre and LFE to stereo",
         kConversionQuad,
         {0.2f, 0.4f, 0.1f, 0.3f},
         kConversionStereo,
         gainsOf(kModeOneGain),
         {(0.2f + 0.707f * 0.1f) / 2.6651f, (0.4f + 0.707f * 0.3f) / 2.6651f}},
        {"surround without a right speaker to stereo is silent",
         {Speaker::kLeft, Speaker::kCenter, Speaker::kLfe, Speaker::kLeftSurround},
         {0.5f, 0.5f, 0.5f, 0.5f},
         kConversionStereo,
         gainsOf(kModeOneGain),
         {0, 0}},
        {"the last speaker of a type wins",
         {Speaker::kLeft, Speaker::kRight, Speaker::kLeft},
         {0.9f, 0.3f, 0.6f},
         kConversionStereo,
         gainsOf(kModeOneGain),
         {0.6f / 2.6651f, 0.3f / 2.6651f}},
        {"5.1 to quad takes the speakers of the same type",
         kFivePointOne,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f},
         kConversionQuad,
         gainsOf(kModeOneGain),
         {0.1f, 0.2f, 0.5f, 0.6f}},
        {"5.1 to an arrangement it lacks a speaker of",
         kFivePointOne,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f},
         {Speaker::kLeft, Speaker::kRight, Speaker::kCenterSurround},
         gainsOf(kModeOneGain),
         {0.1f, 0.2f, 0}},
        {"with the surround edition, 5.1 to stereo by type",
         kFivePointOne,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f},
         kConversionStereo,
         gainsOf(kModeOneGain, true),
         {0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted out = convertChannels(c.from, c.source, c.to, c.gains);
        // Stops the case before the loop indexes the targets by the expected values, which would
        // run past the end if a row listed more values than speakers.
        ASSERT_EQ(out.targets.size(), c.expected.size());
        // Checks all frames of a channel, not just the first, so a conversion that stops early
        // shows up as a remaining 9.0. The tolerance covers float rounding in the weighted sums.
        for (size_t t = 0; t < c.expected.size(); ++t)
            for (float value : out.targets[t]) EXPECT_NEAR(value, c.expected[t], 1e-6f) << "target " << t;
    }
}

TEST(PluxChannelConversion, writesFromTheStartIndexAndNothingForNoFrames) {
    // Three frames from index 2 fill samples 2 to 4 of a 5-sample buffer. Samples 0 and 1 must
    // keep the fill value 9.0, and sample 4 is the last frame written.
    const Converted offset =
        convertChannels(kConversionStereo, {0.25f, 0.5f}, kConversionStereo, gainsOf(kModeOneGain), 3, 2);
    for (const auto& target : offset.targets) {
        EXPECT_EQ(target[0], 9.0f);
        EXPECT_EQ(target[1], 9.0f);
    }
    EXPECT_EQ(offset.targets[0][2], 0.25f);
    EXPECT_EQ(offset.targets[1][4], 0.5f);

    // With no frames the interleaved source is empty too, so there is nothing valid to read. The
    // start index 1 gives each target one sample, in which a stray write would show.
    const Converted none =
        convertChannels(kConversionMono, {0.5f}, kFivePointOne, gainsOf(kModeOneGain), 0, 1);
    for (const auto& target : none.targets) EXPECT_EQ(target[0], 9.0f) << "frameCount 0 writes nothing";
}

// The six-argument form takes the pan-law gain from the mixer.
TEST(PluxChannelConversion, readsThePanLawGainFromTheMixer) {
    FakeDeviceSide device;
    PanLawMixer mixer;
    // Declared after the device and the mixer it points to, so it is destroyed before them.
    ScopedEngineSides sides(&device, &mixer);
    EXPECT_FLOAT_EQ(currentConversionGains().panLawGain, kModeThreeGain);
    EXPECT_FALSE(currentConversionGains().surroundEdition) << "this product has no surround edition";
    // Two mono frames, not one stereo frame: the source arrangement below has a single speaker.
    const float source[] = {0.5f, 0.5f};
    float left[2] = {};
    float right[2] = {};
    float* targets[] = {left, right};
    // No gains are passed here, so the factor can only come from the mixer side: 0.5 x 0.59460354
    // is about 0.2973. The checks take the second frame on the left and the first on the right,
    // which covers both frames and both targets.
    convertInterleaved(2, source, conversionSpeakers(kConversionMono), targets,
                       conversionSpeakers(kConversionStereo), 0);
    EXPECT_FLOAT_EQ(left[1], 0.5f * kModeThreeGain);
    EXPECT_FLOAT_EQ(right[0], 0.5f * kModeThreeGain);
}
