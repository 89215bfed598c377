// The controller device's block hand-over: a block with nothing pending, and an edit followed by
// the block that carries it (the edit reaches the processor in the first block after it), for
// plug-ins with 16 and 1024 parameters.
#include "sequencer/plugins/device/pluxctrleffect.h"

#include "tests/support/plugins/treedevice.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Ids run from 0 to count - 1, so a caller can pick a valid one by remainder. The caller deletes
// the returned tree.
treedevice::TreeDevice* makeDevice(int32 count) {
    std::vector<treedevice::ParamRow> params;
    for (int32 id = 0; id < count; ++id) params.push_back({id, 0, 0x1, 0});
    auto* tree = new treedevice::TreeDevice({}, params);
    tree->device->buildParameterTree();
    tree->device->setProcessorAttached(true);
    return tree;
}

void BM_BlockHandOverIdle(benchmark::State& state) {
    treedevice::TreeDevice* tree = makeDevice(static_cast<int32>(state.range(0)));
    PluxCtrlEffect* device = tree->device;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device->prepareEvents(-1., -1., 0, 0.));
        benchmark::DoNotOptimize(device->prepareParameterChanges(-1., -1., false, false));
        // Ends the block inside the timed loop, so the figure covers the whole hand-over.
        device->finishBlock(0, 0, 0., 1. / 48000.);
    }
    delete tree;
}

void BM_EditToTheBlockCarryingIt(benchmark::State& state) {
    const auto count = static_cast<int32>(state.range(0));
    treedevice::TreeDevice* tree = makeDevice(count);
    PluxCtrlEffect* device = tree->device;
    int32 edit = 0;
    for (auto _ : state) {
        // Walks through the parameters in turn: with 16 of them, edit 17 goes to id 1.
        const auto id = static_cast<Plux::ParamID>(edit % count);
        // Values step from 0 to 0.99 (edit 117 gives 0.17). With 16 or 1024 parameters, an id's
        // next edit always brings a different value.
        device->performEdit(id, (edit % 100) / 100.);
        device->prepareEvents(-1., -1., 0, 0.);
        IPluxParameterChanges* changes = device->prepareParameterChanges(-1., -1., false, false);
        // The count is tested first, so entry 0 is read only when exactly one change exists.
        if (changes->getParameterCount() != 1 || changes->getParameterData(0)->getParameterId() != id) {
            state.SkipWithError("the first block after the edit does not carry it");
            // SkipWithError does not leave the loop by itself; after the break the tree is still
            // deleted.
            break;
        }
        device->finishBlock(0, 0, 0., 1. / 48000.);
        ++edit;
    }
    delete tree;
}

} // namespace

BENCHMARK(BM_BlockHandOverIdle)->Arg(16)->Arg(1024);
BENCHMARK(BM_EditToTheBlockCarryingIt)->Arg(16)->Arg(1024);

BENCHMARK_MAIN();
