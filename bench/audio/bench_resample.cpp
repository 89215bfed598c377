// Speed and stop-band rejection of the sample-rate converter beside libsamplerate and soxr.
//
// Each converter turns one second of stereo float audio in blocks of 512 frames, for 44.1 to
// 48 kHz, 48 to 44.1 kHz and 96 to 44.1 kHz. The table gives ns per input frame, how many times
// faster than real time that is, the speed ratio to our filter (or, for the linear references,
// to our interpolation; above 1 = the reference is slower), and the stop-band rejection: the
// strongest alias or image that tones beyond the output's band (or images beyond the input's)
// leave in the output, in dB below the tone, worst case over a few tones per rate pair.
#include <benchmark/benchmark.h>

#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sequencer/audio/streams/alsamplerateconverter.h"

namespace {

constexpr int32 kChannels = 2;
constexpr int32 kBlock = 512;

// One converter of one library, fed block by block.
class Runner {
public:
    virtual ~Runner() = default;
    // Converts `frames` frames into out (room for `room` frames); the output frames written.
    virtual int32 run(const float* in, int32 frames, float* out, int32 room, bool last) = 0;
};

class OurRunner : public Runner {
public:
    OurRunner(double inputRate, double outputRate, int32 quality)
        : converter(kChannels, inputRate, outputRate, quality) {}
    int32 run(const float* in, int32 frames, float* out, int32, bool last) override {
        return converter.processFloat(in, out, frames, kChannels, last);
    }

private:
    ALSampleRateConverter converter;
};

class SecretRabbitRunner : public Runner {
public:
    SecretRabbitRunner(double inputRate, double outputRate, int type) : ratio(outputRate / inputRate) {
        int error = 0;
        state = src_new(type, kChannels, &error);
    }
    ~SecretRabbitRunner() override { src_delete(state); }
    int32 run(const float* in, int32 frames, float* out, int32 room, bool last) override {
        int32 written = 0;
        for (;;) {
            SRC_DATA data{};
            data.data_in = in;
            data.input_frames = frames;
            data.data_out = out + static_cast<size_t>(written) * kChannels;
            data.output_frames = room - written;
            data.end_of_input = last ? 1 : 0;
            data.src_ratio = ratio;
            if (src_process(state, &data) != 0) return written;
            written += static_cast<int32>(data.output_frames_gen);
            in += data.input_frames_used * kChannels;
            frames -= static_cast<int32>(data.input_frames_used);
            if (frames == 0 && (!last || data.output_frames_gen == 0)) return written;
            if (written >= room) return written;
        }
    }

private:
    SRC_STATE* state = nullptr;
    double ratio;
};

class SoxrRunner : public Runner {
public:
    SoxrRunner(double inputRate, double outputRate, unsigned long recipe) {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
        resampler = soxr_create(inputRate, outputRate, kChannels, &error, &io, &quality, nullptr);
    }
    ~SoxrRunner() override { soxr_delete(resampler); }
    int32 run(const float* in, int32 frames, float* out, int32 room, bool last) override {
        int32 written = 0;
        while (frames > 0 && written < room) {
            size_t used = 0, made = 0;
            soxr_process(resampler, in, frames, &used, out + static_cast<size_t>(written) * kChannels,
                         room - written, &made);
            written += static_cast<int32>(made);
            in += used * kChannels;
            frames -= static_cast<int32>(used);
            if (used == 0 && made == 0) break;
        }
        while (last && written < room) {
            size_t made = 0;
            soxr_process(resampler, nullptr, 0, nullptr, out + static_cast<size_t>(written) * kChannels,
                         room - written, &made);
            if (made == 0) break;
            written += static_cast<int32>(made);
        }
        return written;
    }

private:
    soxr_t resampler = nullptr;
};

struct Engine {
    std::string name;
    // The engine whose speed this one is compared with.
    std::string against;
    std::function<std::unique_ptr<Runner>(double, double)> make;
};

std::vector<Engine> engines() {
    return {
        {"ours filter", "", [](double i, double o) { return std::make_unique<OurRunner>(i, o, 1); }},
        {"ours linear", "", [](double i, double o) { return std::make_unique<OurRunner>(i, o, 0); }},
        {"src best", "ours filter",
         [](double i, double o) {
             return std::make_unique<SecretRabbitRunner>(i, o, SRC_SINC_BEST_QUALITY);
         }},
        {"src medium", "ours filter",
         [](double i, double o) {
             return std::make_unique<SecretRabbitRunner>(i, o, SRC_SINC_MEDIUM_QUALITY);
         }},
        {"src linear", "ours linear",
         [](double i, double o) { return std::make_unique<SecretRabbitRunner>(i, o, SRC_LINEAR); }},
        {"soxr vhq", "ours filter",
         [](double i, double o) { return std::make_unique<SoxrRunner>(i, o, SOXR_VHQ); }},
        {"soxr hq", "ours filter",
         [](double i, double o) { return std::make_unique<SoxrRunner>(i, o, SOXR_HQ); }},
    };
}

struct RatePair {
    double input;
    double output;
    // Tones whose aliases or images must stay out of the output.
    std::vector<double> stopBandTones;
};

const std::vector<RatePair>& ratePairs() {
    static const std::vector<RatePair> pairs = {
        {44100, 48000, {19000, 20000, 21000}},
        {48000, 44100, {23200, 23600, 23900}},
        {96000, 44100, {25000, 30000, 40000, 47000}},
    };
    return pairs;
}

std::string pairLabel(const RatePair& pair) {
    char text[32];
    std::snprintf(text, sizeof text, "%g>%g", pair.input / 1000, pair.output / 1000);
    return text;
}

// Converts the whole input in blocks, ending the stream with the last one.
std::vector<float> convertAll(Runner& runner, const std::vector<float>& input, double ratio) {
    const int32 frames = static_cast<int32>(input.size() / kChannels);
    const int32 room = static_cast<int32>((kBlock + 256) * ratio) + 4096;
    std::vector<float> output;
    output.reserve(static_cast<size_t>(frames * ratio + 8192) * kChannels);
    std::vector<float> block(static_cast<size_t>(room) * kChannels);
    for (int32 start = 0; start < frames; start += kBlock) {
        const int32 count = std::min(kBlock, frames - start);
        const int32 got = runner.run(input.data() + static_cast<size_t>(start) * kChannels, count,
                                     block.data(), room, start + count >= frames);
        output.insert(output.end(), block.begin(), block.begin() + static_cast<size_t>(got) * kChannels);
    }
    return output;
}

std::vector<float> stereoTone(int32 frames, double frequency, double rate) {
    std::vector<float> samples(static_cast<size_t>(frames) * kChannels);
    for (int32 i = 0; i < frames; i++) {
        const float v = static_cast<float>(std::sin(2 * M_PI * frequency * i / rate));
        for (int32 ch = 0; ch < kChannels; ch++) samples[static_cast<size_t>(i) * kChannels + ch] = v;
    }
    return samples;
}

// The frequency a tone lands on in a signal sampled at `rate`.
double folded(double frequency, double rate) {
    double f = std::fmod(frequency, rate);
    return f > rate / 2 ? rate - f : f;
}

// Level of one frequency in the first channel by the Goertzel recurrence over a Hann-windowed
// stretch, the converter's start and end left out; 1 for a full-scale sine.
double toneLevel(const std::vector<float>& samples, double frequency, double rate) {
    const size_t frames = samples.size() / kChannels;
    const size_t skip = 2048;
    if (frames <= 2 * skip) return 0;
    const size_t n = frames - 2 * skip;
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (size_t i = 0; i < n; i++) {
        const double w = 0.5 * (1 - std::cos(2 * M_PI * (i + 0.5) / n));
        windowSum += w;
        const double s0 = w * samples[(i + skip) * kChannels] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

// The worst alias or image of the pair's stop-band tones, in dB below the tone.
double stopBandRejection(const Engine& engine, const RatePair& pair) {
    double worst = 0;
    for (double tone : pair.stopBandTones) {
        // Downsampling folds the tone itself; upsampling leaves its image at input rate - tone.
        const double lands =
            pair.output < pair.input ? folded(tone, pair.output) : folded(pair.input - tone, pair.output);
        std::unique_ptr<Runner> runner = engine.make(pair.input, pair.output);
        const std::vector<float> out = convertAll(
            *runner, stereoTone(static_cast<int32>(pair.input), tone, pair.input), pair.output / pair.input);
        worst = std::max(worst, toneLevel(out, lands, pair.output));
    }
    return worst > 0 ? -20 * std::log10(worst) : 999;
}

std::map<std::string, double> nsPerIteration;

class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            const size_t options = name.find("/min_time:");
            if (options != std::string::npos) name.resize(options);
            nsPerIteration[name] = run.GetAdjustedRealTime();
            std::fputc('.', stderr);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<Engine> all = engines();
    for (const RatePair& pair : ratePairs()) {
        for (const Engine& engine : all) {
            benchmark::RegisterBenchmark(
                (pairLabel(pair) + "/" + engine.name).c_str(),
                [&engine, &pair](benchmark::State& state) {
                    const std::vector<float> input =
                        stereoTone(static_cast<int32>(pair.input), 997, pair.input);
                    for (auto _ : state) {
                        state.PauseTiming();
                        std::unique_ptr<Runner> runner = engine.make(pair.input, pair.output);
                        state.ResumeTiming();
                        benchmark::DoNotOptimize(convertAll(*runner, input, pair.output / pair.input));
                    }
                })
                ->MinTime(0.2)
                ->Unit(benchmark::kNanosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fputc('\n', stderr);

    std::printf("%-10s %-12s %10s %10s %10s %14s\n", "rates kHz", "converter", "ns/frame", "x realtime",
                "x ours", "stop band dB");
    for (const RatePair& pair : ratePairs()) {
        for (const Engine& engine : all) {
            const std::string name = pairLabel(pair) + "/" + engine.name;
            if (!nsPerIteration.count(name)) continue;
            const double ns = nsPerIteration[name];
            const double perFrame = ns / pair.input;
            const double realtime = 1e9 / ns;
            std::string ratio = "";
            if (!engine.against.empty() && nsPerIteration.count(pairLabel(pair) + "/" + engine.against)) {
                char text[16];
                std::snprintf(text, sizeof text, "%.2f",
                              ns / nsPerIteration[pairLabel(pair) + "/" + engine.against]);
                ratio = text;
            }
            std::printf("%-10s %-12s %10.2f %10.0f %10s %14.1f\n", pairLabel(pair).c_str(),
                        engine.name.c_str(), perFrame, realtime, ratio.c_str(),
                        stopBandRejection(engine, pair));
        }
    }
    return 0;
}
