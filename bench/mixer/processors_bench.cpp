// The program's processing components (input filter, compressor, EQ): one stereo process call
// at 64 and 1024 samples, set as a channel uses them (the input filter with gain and both cuts,
// the compressor reducing a loud tone, the EQ with all four bands on), steady and with a change
// of every control each block (the ramps and the designs on the audio thread).
//
// Before measuring, each component's output is checked (finite, and changed by its settings);
// a failed check ends the program with exit status 1. --quick runs the check and a short
// measurement (the CTest case).
#include "sequencer/mixer/processors/components/compressorcomponent.h"
#include "sequencer/mixer/processors/components/eqcomponent.h"
#include "sequencer/mixer/processors/components/inputfiltercomponent.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "tests/support/plugins/componentrunner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

using namespace ProcessorComponents;

namespace {

constexpr double kRate = 48000.;

struct Component {
    const char* name;
    std::function<Plux::AudioEffect*()> make;
    // Sets the component as a channel uses it.
    std::function<void(componentrunner::Runner&)> set;
    int32 parameterCount;
};

void setInputFilter(componentrunner::Runner& run) {
    run.change(kInputGain, 0.55);
    run.change(kLowCutOn, 1.);
    run.change(kLowCutFrequency, 0.3);
    run.change(kHighCutOn, 1.);
    run.change(kHighCutFrequency, 0.8);
}

void setCompressor(componentrunner::Runner& run) {
    run.change(kThreshold, 0.5);
    run.change(kRatio, 0.4);
    run.change(kAutoRelease, 1.);
    run.change(kAutoMakeUp, 1.);
}

void setEq(componentrunner::Runner& run) {
    for (int32 b = 0; b < kEqBands; b++) {
        run.change(Plux::ParamID(kEqBandOn + b), 1.);
        run.change(Plux::ParamID(kEqBandGain + b), b % 2 ? 0.35 : 0.7);
        run.change(Plux::ParamID(kEqBandFrequency + b), 0.2 + 0.2 * b);
    }
}

const Component kComponents[] = {
    {"InputFilter", [] { return new InputFilterProcessor; }, setInputFilter, kInputFilterParamCount},
    {"Compressor", [] { return new CompressorProcessor; }, setCompressor, kCompressorParamCount},
    {"EQ", [] { return new EqProcessor; }, setEq, kEqParamCount},
};

// A loud stereo tone of one block.
std::vector<std::vector<float>> tone(int32 samples) {
    return componentrunner::sine(997., 0.7, kRate, size_t(samples));
}

void runComponent(benchmark::State& state, const Component& component, bool moving) {
    const auto samples = int32(state.range(0));
    componentrunner::Runner run(component.make(), kRate, samples);
    component.set(run);
    run.run(tone(samples), 0, samples);
    // The process call alone, on the runner's buffers (the tone stays in its inputs).
    float* inputs[2] = {run.inputs[0].data(), run.inputs[1].data()};
    float* outputs[2] = {run.outputs[0].data(), run.outputs[1].data()};
    fakeplughost::StereoBlock block(inputs, outputs, samples, &run.changes);
    block.data.outputParameterChanges = &run.outputChanges;
    int32 n = 0;
    for (auto _ : state) {
        if (moving) {
            // Every control but the bypass moves, a little, each block.
            for (int32 id = 0; id + 1 < component.parameterCount; id++)
                run.change(Plux::ParamID(id), 0.4 + 0.05 * ((n + id) % 4));
            n++;
        }
        run.outputChanges.clear();
        run.processor->process(&block.data);
        run.changes.clear();
        benchmark::DoNotOptimize(outputs[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * samples);
}

// Each component's output: finite, and not the input.
bool checkOutputs() {
    bool ok = true;
    for (const Component& component : kComponents) {
        componentrunner::Runner run(component.make(), kRate, 1024);
        component.set(run);
        const auto in = tone(1024);
        for (int block = 0; block < 8; block++) run.run(in, 0, 1024);
        bool finite = true, changed = false;
        for (int32 c = 0; c < 2; c++)
            for (size_t s = 0; s < 1024; s++) {
                finite = finite && std::isfinite(run.outputs[size_t(c)][s]);
                changed = changed || run.outputs[size_t(c)][s] != in[size_t(c)][s];
            }
        if (!finite || !changed) {
            std::fprintf(stderr, "%s: the output is %s\n", component.name,
                         finite ? "the input unchanged" : "not finite");
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (!checkOutputs()) return 1;
    for (const Component& component : kComponents) {
        for (bool moving : {false, true}) {
            std::string name = std::string("BM_") + component.name + (moving ? "/moving" : "/steady");
            auto* bench =
                benchmark::RegisterBenchmark(name.c_str(), [&component, moving](benchmark::State& state) {
                    runComponent(state, component, moving);
                });
            bench->Arg(64)->Arg(1024);
            if (quick) bench->MinTime(0.01);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
