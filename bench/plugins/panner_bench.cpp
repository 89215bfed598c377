// The built-in standard panner's process call in ns per sample (items per second), for each
// processing kind and pan law, at 64 and 1024 samples, held (the constant part only) and with a
// pan change in every block (which starts a ramp; the ramp is min(10 ms, one block) long). Before
// the runs, the mono-to-stereo output of one block is checked against its law gains; a difference
// ends the program with exit status 1. After the runs a table gives the ns per sample of each
// kind and law, held and ramping, at the largest block run, with the goal for the mono-to-stereo
// constant part (under 1 ns per sample on one core). --quick: the check and 64 samples only (the
// CTest case).
#include "bench/benchoptions.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"

#include "tests/support/plugins/fakeplughost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Layout {
    const char* name;
    uint64 in, out;
    int32 stereoMode;
};

const Layout kLayouts[] = {
    {"monoToStereo", 0x80000, 3, 2},
    {"balance", 3, 3, 2},
    {"dual", 3, 3, 0},
    {"stereoToMono", 3, 0x80000, 2},
    {"monoCopy", 0x80000, 0x80000, 2},
    {"threeToMono", 7, 0x80000, 2},
    {"threeToFive", 7, 0x1F, 2},
};
const char* const kLawNames[] = {"-6dB", "-3dB", "0dB", "-4.5dB", "equalPower"};

// One panner with its own buffers, set up for blocks of `samples` at 48 kHz.
struct BenchPanner {
    Plux::StandardPanner* panner = new Plux::StandardPanner;
    std::vector<std::vector<float>> ins, outs;
    std::vector<float*> inPointers, outPointers;
    Plux::AudioBusBuffers inBus{}, outBus{};
    Plux::ProcessData data{};
    fakeplughost::FakeParameterChanges changes;

    BenchPanner(const Layout& layout, int32 law, int32 samples) {
        panner->initialize(nullptr);
        Plux::SpeakerArrangement in[1] = {layout.in}, out[1] = {layout.out};
        panner->setBusArrangements(in, 1, out, 1);
        Plux::ProcessSetup setup{0, Plux::kSample32, samples, 48000.};
        panner->setupProcessing(&setup);
        fakeplughost::FakeStream* state = new fakeplughost::FakeStream;
        Plux::writePannerState(state, Plux::PannerState{0.3f, 0.7f, law, layout.stereoMode, 0});
        state->seek(0, 0, nullptr);
        panner->setState(state);
        state->release();
        const int32 a = Plux::countSpeakers(layout.in), b = Plux::countSpeakers(layout.out);
        ins.assign(size_t(a), std::vector<float>(size_t(samples), 0.25f));
        outs.assign(size_t(b), std::vector<float>(size_t(samples), 0.f));
        for (auto& channel : ins) inPointers.push_back(channel.data());
        for (auto& channel : outs) outPointers.push_back(channel.data());
        inBus.numChannels = a;
        inBus.channelBuffers32 = inPointers.data();
        outBus.numChannels = b;
        outBus.channelBuffers32 = outPointers.data();
        data.numSamples = samples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        panner->setActive(true);
        panner->setProcessing(true);
        panner->process(&data);
    }
    ~BenchPanner() {
        panner->setProcessing(false);
        panner->terminate();
        panner->release();
    }
    BenchPanner(const BenchPanner&) = delete;
    BenchPanner& operator=(const BenchPanner&) = delete;
};

void runPanner(benchmark::State& state, const Layout& layout, int32 law, bool ramp) {
    const auto samples = static_cast<int32>(state.range(0));
    BenchPanner bench(layout, law, samples);
    double pan = 0.3;
    for (auto _ : state) {
        bench.changes.clear();
        if (ramp) {
            pan = pan > 0.5 ? 0.3 : 0.7;
            bench.changes.change(Plux::StandardPannerIds::kPanId, pan);
        }
        bench.panner->process(&bench.data);
        benchmark::DoNotOptimize(bench.outPointers[0][0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * samples);
}

// The mono-to-stereo output of a held block equals input x law gains.
bool checkOutput() {
    for (int32 law = 0; law < 5; law++) {
        BenchPanner bench(kLayouts[0], law, 64);
        bench.changes.clear();
        bench.panner->process(&bench.data);
        float gainL = 0, gainR = 0;
        Plux::pannerLawGains(Plux::kKindMonoToStereo, law, 0.3f, gainL, gainR);
        for (int32 s = 0; s < 64; s++) {
            if (bench.outs[0][size_t(s)] != 0.25f * gainL || bench.outs[1][size_t(s)] != 0.25f * gainR) {
                std::fprintf(stderr, "bench_panner: law %d sample %d gives %g, %g for %g, %g\n", law, s,
                             double(bench.outs[0][size_t(s)]), double(bench.outs[1][size_t(s)]),
                             double(0.25f * gainL), double(0.25f * gainR));
                return false;
            }
        }
    }
    return true;
}

constexpr double kGoalNsPerSample = 1.0;

// The console's report, and beside it each run's ns per sample under its name without the block
// size ("monoToStereo/-6dB/held"), from the largest block size run.
class NsPerSampleReporter : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, as the library's own console report.
    NsPerSampleReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            const size_t options = name.find("/min_time:");
            if (options != std::string::npos) name.resize(options);
            const size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            const int samples = std::atoi(name.c_str() + slash + 1);
            if (samples <= 0) continue;
            name.resize(slash);
            Figure& figure = figures[name];
            if (samples < figure.samples) continue;
            figure.samples = samples;
            figure.ns = run.GetAdjustedRealTime() * nsPerUnit(run.time_unit) / double(samples);
        }
    }

    struct Figure {
        int samples = 0;
        double ns = 0.0;
    };
    // A run that did not happen gives a figure of 0 samples.
    Figure figure(const std::string& name) const {
        auto found = figures.find(name);
        return found == figures.end() ? Figure{} : found->second;
    }

private:
    static double nsPerUnit(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
        }
    }
    std::map<std::string, Figure> figures;
};

void printTable(const NsPerSampleReporter& reporter) {
    std::printf("\nns per sample (per frame of the input), one process call\n");
    std::printf("%-14s %-11s %8s %8s %8s\n", "kind", "law", "samples", "held", "ramp");
    for (const Layout& layout : kLayouts) {
        for (int32 law = 0; law < 5; law++) {
            const std::string base = std::string(layout.name) + "/" + kLawNames[law];
            const auto held = reporter.figure(base + "/held");
            const auto ramp = reporter.figure(base + "/ramp");
            if (held.samples == 0 && ramp.samples == 0) continue;
            std::printf("%-14s %-11s %8d %8.3f %8.3f\n", layout.name, kLawNames[law],
                        held.samples ? held.samples : ramp.samples, held.ns, ramp.ns);
        }
    }
    double worst = 0.0;
    int ran = 0;
    for (int32 law = 0; law < 5; law++) {
        const auto held = reporter.figure(std::string(kLayouts[0].name) + "/" + kLawNames[law] + "/held");
        if (held.samples == 0) continue;
        ++ran;
        if (held.ns > worst) worst = held.ns;
    }
    if (ran == 0)
        std::printf("goal: mono-to-stereo held under %.0f ns per sample: not run\n", kGoalNsPerSample);
    else
        std::printf("goal: mono-to-stereo held under %.0f ns per sample: at most %.3f ns over the laws: %s\n",
                    kGoalNsPerSample, worst, worst < kGoalNsPerSample ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    const bool quick = benchoptions::takeFlag(argc, argv, "--quick");
    if (!checkOutput()) return 1;
    std::printf("the mono-to-stereo output is the input times the law gains\n");
    for (const Layout& layout : kLayouts) {
        for (int32 law = 0; law < 5; law++) {
            for (bool ramp : {false, true}) {
                std::string name =
                    std::string(layout.name) + "/" + kLawNames[law] + (ramp ? "/ramp" : "/held");
                auto* run =
                    benchmark::RegisterBenchmark(name.c_str(), [&layout, law, ramp](benchmark::State& state) {
                        runPanner(state, layout, law, ramp);
                    });
                run->Arg(64);
                if (!quick) run->Arg(1024);
                if (quick) run->MinTime(0.001);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    NsPerSampleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter);
    benchmark::Shutdown();
    return 0;
}
