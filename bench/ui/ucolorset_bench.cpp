// Speed of reading a stored colour set. Each figure is a Google Benchmark line: the number of
// entries in the name and the time to load them from the binary form (the set emptied, every
// entry added again). A stored set may hold up to 65,536 entries; reading one that large must
// grow linearly with its size, never quadratically.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/ucolorset.h"

#include <benchmark/benchmark.h>

namespace {

void loadColorSet(benchmark::State& state) {
    const int32 count = int32(state.range(0));
    auto* stored = new UColorSet(u"Stored");
    for (int32 i = 0; i < count; i++) stored->addColor(u"Colour", UColor(0xFF000000u | uint32(i)), -1);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        stored->save(writer);
    }
    stored->release();
    auto* target = new UColorSet;
    for (auto _ : state) {
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        benchmark::DoNotOptimize(target->load(reader));
    }
    target->release();
    state.SetLabel("binary form read back, entry by entry");
}

} // namespace

BENCHMARK(loadColorSet)->Arg(64)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
