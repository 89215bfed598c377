// The cost of the test plug-in's "Test Gain" process call on its own, at 64 and 1024 samples of
// stereo, steady and with a gain change in every block (which starts a 64-sample ramp): the base
// line for the host's cost per call around it.
#include "tests/plugins/testplugin/testplugin.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/hostedplugin.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Keeps one plug-in instance ready to process for the length of a run. The constructor stops early
// when the factory or component is missing, so a null processor tells the caller that loading
// failed; the destructor undoes only the steps that were reached.
struct LoadedGain {
    FModule* module = nullptr;
    IPluxComponent* component = nullptr;
    IPluxAudioProcessor* processor = nullptr;

    explicit LoadedGain(int32 blockSize) {
        module = hostedplugin::loadModule(SEQ_TEST_PLUGIN_FILE);
        IPluginFactory* factory = module->getFactory(true);
        if (!factory) return;
        void* object = nullptr;
        factory->createInstance(reinterpret_cast<const char8*>(testplugin::kProcessorClass.bytes),
                                reinterpret_cast<const char8*>(IPluxComponent::iid.bytes), &object);
        component = static_cast<IPluxComponent*>(object);
        if (!component) return;
        component->initialize(nullptr);
        component->queryInterface(IPluxAudioProcessor::iid, &object);
        processor = static_cast<IPluxAudioProcessor*>(object);
        // The setup comes before activation and processing, and its block size is the sample count
        // that later process calls use.
        Plux::ProcessSetup setup{0, Plux::kSample32, blockSize, 48000.};
        processor->setupProcessing(&setup);
        component->setActive(true);
        processor->setProcessing(true);
    }
    ~LoadedGain() {
        if (processor) {
            processor->setProcessing(false);
            // This gives back the reference that queryInterface took, apart from the component's
            // own reference released below.
            processor->release();
        }
        if (component) {
            component->setActive(false);
            component->terminate();
            component->release();
        }
        module->setKeepLoaded(false);
        // The module goes last, since the code of the objects released above lives in it.
        module->release();
    }
};

void runProcess(benchmark::State& state, bool changeEveryBlock) {
    const auto samples = static_cast<int32>(state.range(0));
    LoadedGain gain(samples);
    if (!gain.processor) {
        state.SkipWithError("the test plug-in did not load");
        return;
    }
    std::vector<float> left(size_t(samples), 0.25f), right(size_t(samples), -0.25f);
    std::vector<float> outLeft(static_cast<size_t>(samples)), outRight(static_cast<size_t>(samples));
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    fakeplughost::FakeParameterChanges changes;
    fakeplughost::StereoBlock block(inputs, outputs, samples, &changes);
    double level = 0.5;
    for (auto _ : state) {
        // The block was built once with the address of this list, so it is emptied and refilled in
        // place; in the steady run it stays empty.
        changes.clear();
        if (changeEveryBlock) {
            // The level starts at 0.5, so the blocks get 0.7, 0.5, 0.7 and so on: no block repeats
            // the value before it. A 64-sample ramp fills a whole block of 64 but a sixteenth of
            // one of 1024.
            level = level > 0.6 ? 0.5 : 0.7;
            changes.change(testplugin::kGainId, level);
        }
        gain.processor->process(&block.data);
        benchmark::DoNotOptimize(outLeft.data());
    }
    // A stereo pair counts as one item: 64 per call, not 128.
    state.SetItemsProcessed(state.iterations() * samples);
}

void BM_TestGainProcessSteady(benchmark::State& state) {
    runProcess(state, false);
}

void BM_TestGainProcessWithGainChange(benchmark::State& state) {
    runProcess(state, true);
}

} // namespace

BENCHMARK(BM_TestGainProcessSteady)->Arg(64)->Arg(1024);
BENCHMARK(BM_TestGainProcessWithGainChange)->Arg(64)->Arg(1024);

BENCHMARK_MAIN();
