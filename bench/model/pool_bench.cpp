// Speed of the media pool with 10^4 media, as a large project has them:
// - insert: a new pool takes 10^4 media one by one into its Audio folder (what joining the
//   events' media does when a project is opened);
// - walk: every medium visited in tree order (what every media operation starts with);
// - cache write and read: the pool cache file of 10^4 media with a block each, in memory;
// - binary form: the pool with a tree of 10^4 folder entries written and read back.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolcache.h"
#include "sequencer/ui/trees/gtree.h"
#include "tests/support/model/poolcachemedia.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int32 kPoolMedia = 10000;

std::vector<PAudioClip*> poolBenchClips() {
    std::vector<PAudioClip*> clips;
    for (int32 i = 0; i < kPoolMedia; i++) {
        auto* clip = new PAudioClip;
        const std::u16string name =
            u"/takes/take" + std::u16string(std::to_string(i).begin(), std::to_string(i).end()) + u".wav";
        FNPath path(name.c_str(), FPath::kFile);
        clip->PMediaDescriptor::setPath(&path);
        clips.push_back(clip);
    }
    return clips;
}

void poolInsert(benchmark::State& state) {
    std::vector<PAudioClip*> clips = poolBenchClips();
    for (auto _ : state) {
        auto* pool = new PPool(static_cast<MRoot*>(nullptr));
        for (PAudioClip* clip : clips) pool->addMedia(clip);
        benchmark::DoNotOptimize(pool->countMedia());
        state.PauseTiming();
        pool->release();
        state.ResumeTiming();
    }
    for (PAudioClip* clip : clips) clip->release();
}
BENCHMARK(poolInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

void poolWalk(benchmark::State& state) {
    std::vector<PAudioClip*> clips = poolBenchClips();
    auto* pool = new PPool(static_cast<MRoot*>(nullptr));
    for (PAudioClip* clip : clips) pool->addMedia(clip);
    for (auto _ : state) benchmark::DoNotOptimize(pool->countMedia("PAudioClip"));
    pool->release();
    for (PAudioClip* clip : clips) clip->release();
}
BENCHMARK(poolWalk)->Unit(benchmark::kMillisecond);

void poolCache(benchmark::State& state) {
    PoolCacheMediaStandIn media(std::vector<int32>(kPoolMedia, 7));
    for (auto _ : state) {
        FMemoryStream stream;
        PPoolCache::write(stream, media);
        stream.rewind();
        benchmark::DoNotOptimize(PPoolCache::read(stream, media));
    }
}
BENCHMARK(poolCache)->Unit(benchmark::kMillisecond);

void poolBinaryForm(benchmark::State& state) {
    auto* pool = new PPool(static_cast<MRoot*>(nullptr));
    GTree* tree = pool->getMediaTree();
    for (int32 i = 0; i < kPoolMedia; i++)
        tree->addEntry(pool->getAudioFolder(), new FNPath(u"/takes/", FPath::kFolder), u"take", -1);
    for (auto _ : state) {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            writer.writeObject(pool);
        }
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        CmObject* back = reader.readObject("PPool");
        benchmark::DoNotOptimize(back);
        if (back) back->release();
    }
    pool->release();
}
BENCHMARK(poolBinaryForm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
