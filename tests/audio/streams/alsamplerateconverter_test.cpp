// The sample-rate converter: the same frames whatever the block size, the frequency, level and
// stop-band rejection of converted tones, the interpolation positions, readiness, sizing and the
// end of a stream.
#include "sequencer/audio/streams/alsamplerateconverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A deterministic test signal: three tones and a little noise, interleaved, at half scale.
template <class T> std::vector<T> testSignal(int32 frames, int32 channels, double rate) {
    std::vector<T> samples(static_cast<size_t>(frames) * channels);
    // A fixed seed gives the same signal on each call, which the sample-exact comparisons between
    // two runs rely on.
    uint32 noise = 12345;
    for (int32 i = 0; i < frames; i++) {
        for (int32 ch = 0; ch < channels; ch++) {
            // Unsigned arithmetic wraps around by definition. The state advances per sample, not
            // per frame, so the channels get different noise.
            noise = noise * 1664525u + 1013904223u;
            const double t = i / rate;
            // The upper 24 bits of the state give a value from 0 up to 1, so the noise stays
            // within 0.01. The peaks add up to at most 0.3 + 0.1 + 0.05 + 0.01 = 0.46, about 15073
            // in 16 bits and 58 either side of 128 in 8 bits, so no format clips.
            double v = 0.3 * std::sin(2 * M_PI * (440.0 + 100 * ch) * t) +
                       0.1 * std::sin(2 * M_PI * 5000.0 * t) + 0.05 * std::sin(2 * M_PI * 15000.0 * t + ch) +
                       0.02 * ((noise >> 8) / 16777216.0 - 0.5);
            if constexpr (std::is_same_v<T, float>)
                samples[static_cast<size_t>(i) * channels + ch] = static_cast<float>(v);
            else if constexpr (std::is_same_v<T, int16>)
                samples[static_cast<size_t>(i) * channels + ch] = static_cast<int16>(std::lround(v * 32767));
            else
                samples[static_cast<size_t>(i) * channels + ch] =
                    static_cast<uint8>(std::lround(128 + v * 127));
        }
    }
    return samples;
}

// Picks the converter's method by sample type at compile time. The 8-bit method has no parameter
// for the end of the stream, so last is dropped there.
template <class T>
int32 process(ALSampleRateConverter& converter, const T* input, T* output, int32 frames, int32 channels,
              bool last) {
    if constexpr (std::is_same_v<T, float>)
        return converter.processFloat(input, output, frames, channels, last);
    else if constexpr (std::is_same_v<T, int16>)
        return converter.processInt16(input, output, frames, channels, last);
    else
        return converter.processUInt8(input, output, frames, channels);
}

// Converts the whole input in blocks of `block` frames (one block when 0), the last one marked
// as the end of the stream. Each call's output must fit the sizing bound.
template <class T>
std::vector<T> resampleThrough(ALSampleRateConverter& converter, const std::vector<T>& input, int32 channels,
                               int32 block, int32 boundQuality) {
    const int32 frames = static_cast<int32>(input.size() / channels);
    // With empty input the block stays 0, which does no harm because the loop does not run.
    if (block == 0) block = frames;
    std::vector<T> result;
    for (int32 start = 0; start < frames; start += block) {
        const int32 count = std::min(block, frames - start);
        // The rates are read from the converter, but the quality comes from the caller: the
        // converter may filter although it was made for linear interpolation, and then needs the
        // larger bound.
        const int32 bound = ALSampleRateConverter::maxOutputFrameCount(count, converter.inputRate,
                                                                       converter.outputRate, boundQuality);
        // The extra frame leaves room for a result one above the bound, which the check below then
        // reports.
        std::vector<T> out(static_cast<size_t>(bound + 1) * channels);
        const int32 got = process(converter, input.data() + static_cast<size_t>(start) * channels, out.data(),
                                  count, channels, start + count >= frames);
        EXPECT_LE(got, bound) << "block at " << start;
        // A negative result would move the end before the beginning, so it counts as no frames.
        result.insert(result.end(), out.begin(),
                      out.begin() + static_cast<size_t>(std::max(got, 0)) * channels);
    }
    return result;
}

struct RateCase {
    const char* name;
    double inputRate;
    double outputRate;
    int32 quality;
    int32 channels;
};

// The rows cover rates going up and down, both methods, and one, two and three channels. The
// three-channel linear rows stay linear for float but are filtered for 16-bit data.
const RateCase kRateCases[] = {
    {"filter 44.1 to 48 mono", 44100, 48000, 1, 1},   {"filter 48 to 44.1 stereo", 48000, 44100, 1, 2},
    {"filter 96 to 44.1 stereo", 96000, 44100, 1, 2}, {"filter 44.1 to 48 three", 44100, 48000, 1, 3},
    {"linear 44.1 to 48 mono", 44100, 48000, 0, 1},   {"linear 44.1 to 48 stereo", 44100, 48000, 0, 2},
    {"linear 48 to 44.1 stereo", 48000, 44100, 0, 2}, {"linear 96 to 44.1 stereo", 96000, 44100, 0, 2},
    {"linear 96 to 44.1 mono", 96000, 44100, 0, 1},   {"linear 48 to 44.1 three", 48000, 44100, 0, 3},
    {"linear 44.1 to 48 three", 44100, 48000, 0, 3},  {"linear 96 to 44.1 three", 96000, 44100, 0, 3},
};

// One run over the whole input is the reference, and runs in small blocks must match it exactly,
// floating point included. That holds only if the converter carries its position and past samples
// from call to call without a trace of where the blocks were cut.
template <class T> void expectSameInEveryBlockSize(const RateCase& c) {
    SCOPED_TRACE(c.name);
    const std::vector<T> input = testSignal<T>(1500, c.channels, c.inputRate);
    ALSampleRateConverter whole(c.channels, c.inputRate, c.outputRate, c.quality);
    // 16-bit data of more than two channels is always filtered.
    const bool filtered = c.quality > 0 || (std::is_same_v<T, int16> && c.channels > 2);
    // The bound for quality 0 is smaller and does not allow for what a filter adds in its last
    // block, so a filtered 16-bit row cannot use its own quality here.
    const int32 boundQuality = filtered ? 3 : 0;
    const std::vector<T> reference = resampleThrough(whole, input, c.channels, 0, boundQuality);
    // Keeps two empty results from passing as equal. The shortest output comes from 96000 to
    // 44100: 1500 frames become about 689.
    ASSERT_GT(reference.size(), 600u * c.channels);
    const int32 z = whole.getZeroCrossings();
    // Covers blocks shorter than, equal to and a little longer than the zero crossings: sizes 1 to
    // 67 for a filter of 64.
    for (int32 block = 1; block <= z + 3; block++) {
        // A new converter for each size, since the old one still holds the position and samples of
        // the previous stream.
        ALSampleRateConverter blocks(c.channels, c.inputRate, c.outputRate, c.quality);
        const std::vector<T> got = resampleThrough(blocks, input, c.channels, block, boundQuality);
        ASSERT_EQ(got, reference) << "blocks of " << block;
    }
}

TEST(ALSampleRateConverter, convertsFloatStreamsAlikeInEveryBlockSize) {
    for (const RateCase& c : kRateCases) expectSameInEveryBlockSize<float>(c);
}

TEST(ALSampleRateConverter, convertsInt16StreamsAlikeInEveryBlockSize) {
    for (const RateCase& c : kRateCases) expectSameInEveryBlockSize<int16>(c);
}

TEST(ALSampleRateConverter, convertsUInt8StreamsAlikeInEveryBlockSize) {
    // Restricted to linear rows of one or two channels; 8-bit data with three channels is refused
    // with 0 frames.
    for (const RateCase& c : kRateCases)
        if (c.quality <= 0 && c.channels <= 2) expectSameInEveryBlockSize<uint8>(c);
}

// A filtered stream ends with as many frames as its input scaled by the rates.
TEST(ALSampleRateConverter, filterStreamLengthFollowsTheRates) {
    for (const RateCase& c : kRateCases) {
        if (c.quality <= 0) continue;
        SCOPED_TRACE(c.name);
        const std::vector<float> input = testSignal<float>(1500, c.channels, c.inputRate);
        ALSampleRateConverter converter(c.channels, c.inputRate, c.outputRate, c.quality);
        const std::vector<float> out = resampleThrough(converter, input, c.channels, 0, 3);
        // The scaled length is cut, not rounded: 1500 frames give 1632 from 44100 to 48000
        // (1632.65), 1378 from 48000 to 44100 and 689 from 96000 to 44100.
        EXPECT_EQ(out.size() / c.channels, static_cast<size_t>(1500 * c.outputRate / c.inputRate));
    }
}

// The amplitude of one frequency in a signal, by a Hann-windowed DFT over `samples` (one
// channel of an interleaved buffer), scaled so that a sine of amplitude A gives A.
double amplitudeAt(const std::vector<float>& samples, int32 channels, int32 channel, double frequency,
                   double rate, size_t skip) {
    // skip frames are left out at both ends, where the start and end of the stream disturb the
    // tone. The subtraction is unsigned, so the signal must have more than 2 * skip frames.
    const size_t frames = samples.size() / channels - 2 * skip;
    std::complex<double> sum = 0;
    double windowSum = 0;
    for (size_t i = 0; i < frames; i++) {
        // The window fades the section in and out, which keeps a strong tone from spilling into
        // the frequencies measured beside it.
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * (i + 0.5) / frames);
        // The time counts from the start of the section, not of the signal. That changes just the
        // phase of the sum, and only its magnitude is used.
        const double angle = -2 * M_PI * frequency * static_cast<double>(i) / rate;
        sum += w * static_cast<double>(samples[(i + skip) * channels + channel]) *
               std::complex<double>(std::cos(angle), std::sin(angle));
        windowSum += w;
    }
    // A real sine splits evenly between the positive and the negative frequency, so the sum
    // reaches half the amplitude: for 0.5 it is 0.25 * windowSum, and the factor 2 restores 0.5.
    return 2 * std::abs(sum) / windowSum;
}

std::vector<float> sine(int32 frames, int32 channels, double frequency, double rate, double amplitude) {
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    // The channel number is added to the phase in radians, so mixed-up channels do not cancel out
    // unnoticed.
    for (int32 i = 0; i < frames; i++)
        for (int32 ch = 0; ch < channels; ch++)
            samples[static_cast<size_t>(i) * channels + ch] =
                static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * i / rate + ch));
    return samples;
}

double decibels(double ratio) {
    // For amplitude ratios: -60 dB is one thousandth, -80 dB one ten-thousandth. The ratio must be
    // above zero to give a finite value.
    return 20 * std::log10(ratio);
}

struct ToneCase {
    double inputRate;
    double outputRate;
    int32 quality;
    double frequency;
    double toleranceDb;
};

// A passband tone keeps its frequency and level; the neighbourhood 200 Hz off holds far less.
TEST(ALSampleRateConverter, keepsFrequencyAndLevelOfPassbandTones) {
    // The linear rows stay near 1000 Hz with a wider tolerance, because linear interpolation
    // weakens a tone more the higher it is: about 0.015 dB at 1000 Hz from 44100, but several dB
    // at 18000 Hz. The filter rows go close to the band edge instead.
    const ToneCase cases[] = {
        {44100, 48000, 1, 1000, 0.01},  {44100, 48000, 1, 18000, 0.05}, {48000, 44100, 1, 997, 0.01},
        {48000, 44100, 1, 19000, 0.05}, {96000, 44100, 1, 3000, 0.01},  {96000, 44100, 1, 19500, 0.05},
        {44100, 48000, 0, 1000, 0.1},   {48000, 44100, 0, 997, 0.1},    {96000, 44100, 0, 1000, 0.1},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.inputRate) + " to " + std::to_string(c.outputRate) + " quality " +
                     std::to_string(c.quality) + " at " + std::to_string(c.frequency));
        const double amplitude = 0.5;
        // The length matters for the check beside the tone: 8192 frames from 96000 to 44100 leave
        // about 3760, or 3500 after skipping. One DFT step is then about 12.6 Hz, so 200 Hz is
        // some 16 steps away, well outside the window's main lobe.
        const std::vector<float> input = sine(8192, 2, c.frequency, c.inputRate, amplitude);
        ALSampleRateConverter converter(2, c.inputRate, c.outputRate, c.quality);
        const std::vector<float> out = resampleThrough(converter, input, 2, 256, c.quality > 0 ? 3 : 0);
        for (int32 ch = 0; ch < 2; ch++) {
            const double level = amplitudeAt(out, 2, ch, c.frequency, c.outputRate, 128);
            EXPECT_NEAR(decibels(level / amplitude), 0.0, c.toleranceDb) << "channel " << ch;
            const double beside = std::max(amplitudeAt(out, 2, ch, c.frequency - 200, c.outputRate, 128),
                                           amplitudeAt(out, 2, ch, c.frequency + 200, c.outputRate, 128));
            EXPECT_LT(decibels(beside / amplitude), -60.0) << "channel " << ch;
        }
    }
}

// The limit is in decibels relative to a tone of amplitude 1.
struct StopBandCase {
    double inputRate;
    double outputRate;
    double frequency;
    double imageFrequency; // where what leaks through lands in the output
    double maxDb;
};

// Tones the output cannot carry are filtered out before they alias (downsampling), and the
// images of upsampling stay out of the output.
TEST(ALSampleRateConverter, rejectsTonesInTheStopBand) {
    // In downsampling a tone folds around the output rate: 30000 lands at 44100 - 30000 = 14100.
    // In upsampling the image lies at the input rate minus the tone: 21000 gives 23100, which fits
    // below 24000, while 19000 gives 25100, which folds again to 48000 - 25100 = 22900. Tones
    // nearer to 22050 sit closer to the filter's edge and get the looser limit of -80.
    const StopBandCase cases[] = {
        {96000, 44100, 30000, 14100, -85}, {96000, 44100, 40000, 4100, -85},
        {48000, 44100, 23900, 20200, -85}, {48000, 44100, 23300, 20800, -80},
        {44100, 48000, 19000, 22900, -85}, {44100, 48000, 21000, 23100, -80},
    };
    for (const StopBandCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.inputRate) + " to " + std::to_string(c.outputRate) + " tone " +
                     std::to_string(c.frequency));
        const std::vector<float> input = sine(8192, 1, c.frequency, c.inputRate, 1.0);
        ALSampleRateConverter converter(1, c.inputRate, c.outputRate, 1);
        const std::vector<float> out = resampleThrough(converter, input, 1, 512, 3);
        // The input has amplitude 1, so the measured level needs no division before it is turned
        // into decibels.
        const double leak = amplitudeAt(out, 1, 0, c.imageFrequency, c.outputRate, 256);
        EXPECT_LT(decibels(leak), c.maxDb);
    }
}

// Linear interpolation puts its outputs `ratio` input frames apart, across calls as well.
struct LinearCase {
    const char* name;
    double inputRate;
    double outputRate;
    std::vector<int32> blocks;
    std::vector<int16> expected;
};

TEST(ALSampleRateConverter, interpolatesAtRatioSpacedPositions) {
    // Input frame k holds 10 * k, so an output divided by 10 is its position. An output waits
    // until the frame after its position has arrived: at ratio 0.5, three frames give 0, 0.5, 1
    // and 1.5, and position 2 is held back. A fourth frame then releases 2 and 2.5, as the second
    // row shows.
    const LinearCase cases[] = {
        {"ratio 0.5 holds the last frame for the next call", 24000, 48000, {3}, {0, 5, 10, 15}},
        {"ratio 0.5 over two calls", 24000, 48000, {3, 1}, {0, 5, 10, 15, 20, 25}},
        {"ratio 3 takes frames 1, 4, 7", 144000, 48000, {10}, {10, 40, 70}},
        {"ratio 3 across calls", 144000, 48000, {2, 3, 5}, {10, 40, 70}},
        {"ratio 1.5 at 1, 2.5, 4, 5.5", 72000, 48000, {8}, {10, 25, 40, 55}},
        {"ratio 1.5 across calls", 72000, 48000, {3, 3, 2}, {10, 25, 40, 55}},
    };
    for (const LinearCase& c : cases) {
        SCOPED_TRACE(c.name);
        ALSampleRateConverter converter(1, c.inputRate, c.outputRate, 0);
        std::vector<int16> got;
        // Counts on across the blocks of a case, so the values form one ramp however the input is
        // cut.
        int16 next = 0;
        for (int32 block : c.blocks) {
            std::vector<int16> in(block), out(64);
            for (int16& v : in) v = static_cast<int16>(10 * next++);
            const int32 n = converter.processInt16(in.data(), out.data(), block, 1, false);
            got.insert(got.end(), out.begin(), out.begin() + n);
        }
        EXPECT_EQ(got, c.expected);
    }
}

// With a ratio of 1 or more the output may be written over the input.
TEST(ALSampleRateConverter, interpolatesInPlaceAsIntoSeparateBuffers) {
    // Below 1 there would be more output than input, so the output would overtake the frames still
    // to be read; such ratios are left out.
    const double ratios[] = {1.0, 1.001, 1.25, 1.5, 1.999, 2.0, 3.7};
    for (double ratio : ratios) {
        for (int32 channels : {1, 2, 3}) {
            SCOPED_TRACE("ratio " + std::to_string(ratio) + " channels " + std::to_string(channels));
            const std::vector<float> input = testSignal<float>(1000, channels, 48000);
            ALSampleRateConverter separate(channels, 48000 * ratio, 48000, 0);
            ALSampleRateConverter inPlace(channels, 48000 * ratio, 48000, 0);
            std::vector<float> expected, got;
            // Blocks of 7 do not divide 1000, so the last one has 6 frames, and positions fall
            // differently in each block.
            for (int32 start = 0; start < 1000; start += 7) {
                const int32 count = std::min(7, 1000 - start);
                std::vector<float> buffer(input.begin() + start * channels,
                                          input.begin() + (start + count) * channels);
                std::vector<float> out(buffer.size() + channels);
                // This call has to come first: the in-place call below overwrites the buffer that
                // both converters read.
                const int32 n = separate.processFloat(buffer.data(), out.data(), count, channels, false);
                expected.insert(expected.end(), out.begin(), out.begin() + n * channels);
                const int32 m = inPlace.processFloat(buffer.data(), buffer.data(), count, channels, false);
                got.insert(got.end(), buffer.begin(), buffer.begin() + m * channels);
            }
            EXPECT_EQ(got, expected);
        }
    }
}

struct NotReadyCase {
    const char* name;
    double inputRate;
    double outputRate;
    int32 channels;
};

TEST(ALSampleRateConverter, convertsNothingWhenNotReady) {
    // The refused ratios, 0.009 and 101, lie far outside the 0.5 to 3.7 converted elsewhere in
    // these tests. Rates of zero or below and a channel count of zero are refused as well.
    const NotReadyCase cases[] = {
        {"input rate 0", 0, 48000, 2},  {"output rate 0", 44100, 0, 2},   {"ratio 0.009", 441, 49000, 2},
        {"ratio 101", 101000, 1000, 2}, {"no channels", 44100, 48000, 0}, {"negative rate", -44100, 48000, 2},
    };
    for (const NotReadyCase& c : cases) {
        for (int32 quality : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " quality " + std::to_string(quality));
            ALSampleRateConverter converter(c.channels, c.inputRate, c.outputRate, quality);
            std::vector<float> f(512, 0.25f), fo(2048);
            std::vector<int16> s(512, 100), so(2048);
            std::vector<uint8> u(512, 130), uo(2048);
            // A ratio of 0 marks a converter that was not ready when made, also when the channels
            // and not the rates are the reason.
            EXPECT_EQ(converter.getRatio(), 0.0);
            EXPECT_EQ(converter.processFloat(f.data(), fo.data(), 256, 2, true), 0);
            EXPECT_EQ(converter.processInt16(s.data(), so.data(), 256, 2, true), 0);
            EXPECT_EQ(converter.processUInt8(u.data(), uo.data(), 256, 2), 0);
        }
    }
}

// Calls the converter's own state cannot serve give 0 instead of reading or writing wrongly.
TEST(ALSampleRateConverter, refusesCallsItsStateCannotServe) {
    // The converter itself is ready; what is refused here are the arguments of single calls, which
    // have to match the channel count it was made for.
    ALSampleRateConverter mono(1, 44100, 48000, 0);
    std::vector<int16> in(64, 100), out(256);
    std::vector<uint8> bytes(64, 100), byteOut(256);
    EXPECT_EQ(mono.processInt16(in.data(), out.data(), 32, 2, false), 0) << "stereo data on a mono converter";
    EXPECT_EQ(mono.processInt16(in.data(), out.data(), -1, 1, false), 0) << "negative frames";
    EXPECT_EQ(mono.processInt16(nullptr, out.data(), 32, 1, false), 0) << "no input";
    EXPECT_EQ(mono.processInt16(in.data(), nullptr, 32, 1, false), 0) << "no output";
    EXPECT_EQ(mono.processUInt8(bytes.data(), byteOut.data(), 16, 3), 0) << "three 8-bit channels";

    // A converter without channels that gets its rates again stays unable to convert.
    ALSampleRateConverter none(0, 44100, 48000, 1);
    // This sets a ratio although there are still no channels, so a ratio other than 0 does not
    // prove by itself that the converter can convert.
    none.updateRatio();
    EXPECT_NE(none.getRatio(), 0.0);
    EXPECT_EQ(none.processInt16(in.data(), out.data(), 32, 1, true), 0);
}

TEST(ALSampleRateConverter, filterLengthFollowsQuality) {
    struct Case {
        int32 constructed;
        int32 set; // 99: not set afterwards
        int32 zeroCrossings;
    };
    // Quality means different things in the two places. The constructor gives 16 zero crossings
    // for 0 and 64 for the positive values tried here, while setQuality gives 16 for 0 and 1, 32
    // for 2 and 128 for 4. A converter made with 1 therefore has a longer filter than one set to
    // 1.
    const Case cases[] = {{0, 99, 16}, {1, 99, 64}, {2, 99, 64}, {7, 99, 64},
                          {0, 1, 16},  {0, 2, 32},  {3, 0, 16},  {0, 4, 128}};
    for (const Case& c : cases) {
        ALSampleRateConverter converter(2, 44100, 48000, c.constructed);
        if (c.set != 99) converter.setQuality(c.set);
        EXPECT_EQ(converter.getZeroCrossings(), c.zeroCrossings) << c.constructed << " then " << c.set;
    }
}

TEST(ALSampleRateConverter, int16WithMoreThanTwoChannelsSwitchesToTheShortFilter) {
    ALSampleRateConverter converter(3, 44100, 48000, 0);
    const std::vector<int16> input = testSignal<int16>(500, 3, 44100);
    // 500 frames come to about 544 at the new rate, so 700 per channel leaves room to spare.
    std::vector<int16> out(3 * 700);
    EXPECT_GT(converter.processInt16(input.data(), out.data(), 500, 3, false), 0);
    // The converter was made with quality 0; the call itself changed it, and the change stays
    // visible afterwards.
    EXPECT_EQ(converter.getQuality(), 1);
    EXPECT_EQ(converter.getZeroCrossings(), 16);
}

// At equal rates the filter passes a constant unchanged, to the last frame of the stream, also
// when the block that ends the stream brings no samples.
TEST(ALSampleRateConverter, filterPassesAConstantToTheEnd) {
    for (int32 lastBlock : {0, 1, 100}) {
        SCOPED_TRACE("last block of " + std::to_string(lastBlock));
        ALSampleRateConverter converter(1, 48000, 48000, 1);
        std::vector<int16> in(1000, 1000), out(1200);
        // This call may return fewer frames than it was given, because the filter needs samples
        // after each output. The last call supplies that tail.
        int32 total = converter.processInt16(in.data(), out.data(), 1000 - lastBlock, 1, false);
        // Reading from the start of the input again is fine, as its samples are all 1000. With a
        // last block of 0 this call only flushes.
        total += converter.processInt16(in.data(), out.data() + total, lastBlock, 1, true);
        ASSERT_EQ(total, 1000);
        for (int32 i = 0; i < total; i++) ASSERT_EQ(out[i], 1000) << "frame " << i;
    }
}

// A last block without samples pads and returns only what still fits under the scaled length.
TEST(ALSampleRateConverter, emptyLastBlockEndsTheStreamAtItsScaledLength) {
    const std::vector<float> input = testSignal<float>(1000, 2, 44100);
    ALSampleRateConverter converter(2, 44100, 48000, 1);
    std::vector<float> out(2 * 1200);
    const int32 first = converter.processFloat(input.data(), out.data(), 1000, 2, false);
    // No new frames arrive, so what comes out stems from samples kept by the first call. The total
    // is 1000 * 48000 / 44100 = 1088.4, cut to 1088.
    const int32 rest = converter.processFloat(input.data(), out.data() + 2 * first, 0, 2, true);
    EXPECT_GT(rest, 0);
    EXPECT_EQ(first + rest, 1088);

    ALSampleRateConverter whole(2, 44100, 48000, 1);
    std::vector<float> reference(2 * 1200);
    ASSERT_EQ(whole.processFloat(input.data(), reference.data(), 1000, 2, true), 1088);
    // Ending with an empty block must give the same samples as marking the full block as the last,
    // not just the same count.
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2 * 1088, reference.begin()));
}

// 16-bit filter output is the float sum saturated and rounded half away from zero.
TEST(ALSampleRateConverter, int16FilterOutputRoundsAndSaturatesTheFloatResult) {
    std::vector<int16> input(2000);
    // Ten samples low, then ten high: a full-scale square wave, whose steep edges make the filter
    // overshoot.
    for (size_t i = 0; i < input.size(); i++) input[i] = (i / 10) % 2 ? 32767 : -32768;
    // Same numbers, not scaled to 1, so the float result can be compared with the 16-bit limits
    // directly.
    std::vector<float> floats(input.begin(), input.end());
    ALSampleRateConverter wide(1, 44100, 48000, 1), narrow(1, 44100, 48000, 1);
    std::vector<float> f(2400);
    std::vector<int16> s(2400);
    const int32 n = wide.processFloat(floats.data(), f.data(), 2000, 1, true);
    ASSERT_EQ(narrow.processInt16(input.data(), s.data(), 2000, 1, true), n);
    int32 clipped = 0;
    for (int32 i = 0; i < n; i++) {
        const double v = f[i];
        // The limits are tested before rounding. Adding or subtracting a half and cutting toward
        // zero takes 2.5 to 3 and -2.5 to -3; at the limit itself, 32767.5 is cut back to 32767
        // and still fits.
        const int16 expected = v > 32767    ? 32767
                               : v < -32768 ? -32768
                                            : static_cast<int16>(v < 0 ? v - 0.5 : v + 0.5);
        ASSERT_EQ(s[i], expected) << "frame " << i << " sum " << v;
        // Counted so that the test cannot pass without having exercised the saturation.
        if (v > 32767 || v < -32768) clipped++;
    }
    EXPECT_GT(clipped, 0) << "the square wave's overshoot reaches beyond the 16-bit range";
}

// A block larger than the history carries the kept samples over into the grown history.
TEST(ALSampleRateConverter, growingTheHistoryKeepsTheStreamContinuous) {
    const std::vector<float> input = testSignal<float>(70130, 1, 48000);
    ALSampleRateConverter whole(1, 48000, 44100, 1), blocks(1, 48000, 44100, 1);
    std::vector<float> reference(80000), got(80000);
    const int32 n = whole.processFloat(input.data(), reference.data(), 70130, 1, true);
    int32 m = blocks.processFloat(input.data(), got.data(), 100, 1, false);
    // The small first block leaves the capacity at 65536, so the 70000 frames of the next call
    // cannot fit without growing. Had it started larger, the test would miss the growth it is
    // about.
    ASSERT_EQ(blocks.getCapacity(), 65536);
    m += blocks.processFloat(input.data() + 100, got.data() + m, 70000, 1, false);
    EXPECT_GT(blocks.getCapacity(), 70000);
    // The blocks of 100, 70000 and 30 add up to the 70130 frames that the other converter gets in
    // one call.
    m += blocks.processFloat(input.data() + 70100, got.data() + m, 30, 1, true);
    ASSERT_EQ(m, n);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, reference.begin()));
}

// A clone goes on from the same state with arrays of its own.
TEST(ALSampleRateConverter, cloneContinuesTheStream) {
    for (int32 quality : {0, 1}) {
        const std::vector<float> input = testSignal<float>(600, 2, 44100);
        ALSampleRateConverter original(2, 44100, 48000, quality);
        std::vector<float> head(2 * 400);
        // Stops in mid-stream so that there is state to copy: a position and a held frame for
        // linear interpolation, past samples for the filter. Its output is not needed.
        original.processFloat(input.data(), head.data(), 300, 2, false);
        ALSampleRateConverter* copy = static_cast<ALSampleRateConverter*>(original.clone());
        EXPECT_TRUE(copy->isTypeOf("ALSampleRateConverter"));
        EXPECT_TRUE(copy->isTypeOf("CmObject"));
        EXPECT_TRUE(copy->isTypeOf("FObject"));
        std::vector<float> a(2 * 400), b(2 * 400);
        // The original goes on first. If the clone shared its arrays, this call would alter them
        // and the clone's output below would differ.
        const int32 n = original.processFloat(input.data() + 600, a.data(), 300, 2, true);
        const int32 m = copy->processFloat(input.data() + 600, b.data(), 300, 2, true);
        EXPECT_EQ(n, m);
        EXPECT_EQ(a, b) << "quality " << quality;
        // The clone carries a reference that belongs to the caller and is kept here as a plain
        // pointer, so it has to be released by hand.
        copy->release();
    }
}

TEST(ALSampleRateConverter, sizesBuffersForAConversion) {
    struct Case {
        const char* name;
        int32 got;
        int32 expected;
    };
    // Both directions cut the fraction, so they do not undo each other: 1000 becomes 1088, but
    // 1088 * 44100 / 48000 = 999.6 becomes 999. The filter bounds add the zero crossings: 1000 +
    // 64 frames scale to 1158, and 1178 leaves 20 to spare, just as 1148 does over 1000 + 128.
    const Case cases[] = {
        {"output of 1000 at 44.1 to 48", ALSampleRateConverter::outputFrameCount(1000, 44100, 48000), 1088},
        {"input for 1088 at 44.1 to 48", ALSampleRateConverter::inputFrameCount(1088, 44100, 48000), 999},
        {"linear bound", ALSampleRateConverter::maxOutputFrameCount(1000, 44100, 48000, 0), 1099},
        {"filter bound", ALSampleRateConverter::maxOutputFrameCount(1000, 44100, 48000, 1), 1178},
        {"filter bound of quality 3", ALSampleRateConverter::maxOutputFrameCount(1000, 44100, 48000, 3),
         1178},
        {"filter bound of 128 zero crossings",
         ALSampleRateConverter::maxOutputFrameCount(1000, 48000, 48000, 4), 1148},
        {"no input rate", ALSampleRateConverter::outputFrameCount(1000, 0, 48000), 0},
        {"no output rate", ALSampleRateConverter::inputFrameCount(1000, 44100, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// A longer filter's last block still fits the bound for its quality.
TEST(ALSampleRateConverter, lastBlockOfALongFilterFitsItsBound) {
    ALSampleRateConverter converter(1, 48000, 44100, 1);
    // Raises the filter above the length the constructor gives, so the last block has a longer
    // tail to flush.
    converter.setQuality(5);
    const std::vector<float> input = testSignal<float>(4000, 1, 48000);
    // The result is not used: the check is the comparison with the bound made inside for each
    // block, here for quality 5.
    resampleThrough(converter, input, 1, 1000, 5);
}

// New rates take effect with the next call, from the position of the next output.
TEST(ALSampleRateConverter, changedRateContinuesFromTheNextOutput) {
    ALSampleRateConverter converter(1, 72000, 48000, 0);
    std::vector<int16> in(10), out(16);
    for (int32 i = 0; i < 10; i++) in[i] = static_cast<int16>(10 * i);
    std::vector<int16> got;
    // At ratio 1.5 the first three frames yield position 1, value 10. The next position, 2.5,
    // needs frame 3 and stays pending.
    int32 n = converter.processInt16(in.data(), out.data(), 3, 1, false);
    got.insert(got.end(), out.begin(), out.begin() + n);
    converter.inputRate = 144000;
    // Assigning the rate does not refresh the ratio; this call does, to 144000 / 48000 = 3. The
    // pending position 2.5 is kept, and the new spacing applies after it: 2.5, 5.5 and 8.5 give
    // 25, 55 and 85.
    converter.updateRatio();
    EXPECT_EQ(converter.getRatio(), 3.0);
    n = converter.processInt16(in.data() + 3, out.data(), 7, 1, false);
    got.insert(got.end(), out.begin(), out.begin() + n);
    EXPECT_EQ(got, (std::vector<int16>{10, 25, 55, 85}));
}

// A filter converter given new rates designs its filter for them: a downsampling after an
// upsampling filters at the new output's band edge.
TEST(ALSampleRateConverter, newRatesRedesignTheFilter) {
    ALSampleRateConverter converter(1, 44100, 48000, 1);
    EXPECT_EQ(converter.getRatio(), 44100.0 / 48000.0);
    converter.inputRate = 96000;
    converter.outputRate = 44100;
    // One call after both rates are set, so the filter is designed for the final pair and not for
    // a mix of old and new.
    converter.updateRatio();
    converter.reset();
    const std::vector<float> out = resampleThrough(converter, sine(8192, 1, 30000, 96000, 1.0), 1, 512, 3);
    // 30000 Hz would fold to 44100 - 30000 = 14100. A filter still designed for 44100 to 48000
    // would have its edge in the wrong place for this input rate.
    EXPECT_LT(decibels(amplitudeAt(out, 1, 0, 14100, 44100, 256)), -85.0);
}

} // namespace
