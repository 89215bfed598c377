// The host's cost per process call: "Test Gain" run through the processor holder's masked
// process call, beside the same plug-in's bare process call on the same buffers, at 64 and 1024
// samples of stereo with a gain change in every block. The difference is the host's overhead per
// call (goal: under 1 us).
#include "sequencer/plugins/host/pluxaudiocomponent.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/hostedplugin.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// "Test Gain" made and set up through the host, with its buses bound to the block's buffers.
struct HostedGain {
    FComponentRegistry registry;
    PluxAudioComponent* holder = nullptr;
    std::vector<float> left, right, outLeft, outRight;
    float* inputs[2] = {};
    float* outputs[2] = {};

    explicit HostedGain(int32 samples)
        : left(size_t(samples), 0.25f), right(size_t(samples), -0.25f), outLeft(size_t(samples)),
          outRight(size_t(samples)) {
        if (!hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE)) return;
        holder = PluxAudioComponent::createByClassID(FUID(testplugin::kProcessorClass), &registry);
        if (!holder || !holder->initialize()) return;
        holder->setupProcessing({0, Plux::kSample32, samples, 48000.});
        holder->setActive(true);
        holder->setProcessing(true);
        inputs[0] = left.data();
        inputs[1] = right.data();
        outputs[0] = outLeft.data();
        outputs[1] = outRight.data();
        float** in[1] = {inputs};
        float** out[1] = {outputs};
        hostedplugin::prepareStereoBuffers(*holder, in, out);
    }
    ~HostedGain() {
        if (holder) {
            holder->setProcessing(false);
            holder->setActive(false);
            holder->release();
        }
        registry.unloadAll();
    }
};

void runHosted(benchmark::State& state, bool throughHost) {
    const auto samples = static_cast<int32>(state.range(0));
    HostedGain gain(samples);
    if (!gain.holder || !gain.holder->isInitialized()) {
        state.SkipWithError("the test plug-in did not load");
        return;
    }
    fakeplughost::FakeParameterChanges changes;
    PluxMaskedProcessRecord record;
    record.numSamples = samples;
    record.inputParameterChanges = &changes;
    // The bare call sees the same record the host fills.
    Plux::ProcessData bare = gain.holder->getProcessData();
    bare.numSamples = samples;
    bare.inputParameterChanges = &changes;
    IPluxAudioProcessor* processor = gain.holder->getProcessor();
    double level = 0.5;
    for (auto _ : state) {
        changes.clear();
        level = level > 0.6 ? 0.5 : 0.7;
        changes.change(testplugin::kGainId, level);
        if (throughHost)
            gain.holder->processMasked(record);
        else
            processor->process(&bare);
        benchmark::DoNotOptimize(gain.outLeft.data());
    }
    state.SetItemsProcessed(state.iterations() * samples);
}

void BM_HostProcessMasked(benchmark::State& state) {
    runHosted(state, true);
}

void BM_BareProcessSameBuffers(benchmark::State& state) {
    runHosted(state, false);
}

} // namespace

BENCHMARK(BM_BareProcessSameBuffers)->Arg(64)->Arg(1024);
BENCHMARK(BM_HostProcessMasked)->Arg(64)->Arg(1024);

BENCHMARK_MAIN();
