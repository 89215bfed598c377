// Speed of the media pool with 10^4 media, as a large project has them:
// - insert: a new pool takes 10^4 media one by one into its Audio folder through `addMedia`, each
//   numbered apart from the media of its file by a walk of the pool (a project being opened joins
//   its media as a batch instead: bench_poolopen);
// - walk: every medium visited in tree order (what every media operation starts with);
// - cache: the pool cache file's writer and reader over 10^4 stand-in media with a block each, in
//   memory; cacheFile: the pool's own cache file of 10^4 media with two words each, written to
//   and read from a private folder;
// - commandState: the state of a pool command ("Empty Trash", as a menu asks it) with every
//   medium in the Trash (after "Trash Unused Media", say): each state looks for a medium outside;
// - storedForm: the pool of 10^4 media written and read back in the binary form and in the
//   attribute form of an XML archive (the form and the direction are the arguments).
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/ppoolcache.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/trees/gtree.h"
#include "tests/support/model/poolcachemedia.h"
#include "tests/support/model/poolhelpers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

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

// A medium whose cache data is two words, as an audio clip's overview keeps its block.
class PoolBenchCachedMedium : public PMediaDescriptor {
public:
    using PMediaDescriptor::PMediaDescriptor;
    bool writeCacheData(FStream& stream) override { return stream.writeInt32(7) && stream.writeInt32(11); }
    bool readCacheData(FStream& stream) override {
        int32 first = 0, second = 0;
        return stream.readInt32(first) && stream.readInt32(second);
    }
};

// A pool of 10^4 media, each over a file of its own, in the Audio folder or (inTrash) in the
// Trash; with cached, media with cache data.
PPool* poolBenchPool(bool cached, bool inTrash = false) {
    auto* pool = new PPool(static_cast<MRoot*>(nullptr));
    GTree* tree = pool->getMediaTree();
    for (int32 i = 0; i < kPoolMedia; i++) {
        const std::string name = "/takes/take" + std::to_string(i) + ".wav";
        const FNPath path(std::u16string(name.begin(), name.end()).c_str(), FPath::kFile);
        PMediaDescriptor* medium = cached ? new PoolBenchCachedMedium(&path) : new PMediaDescriptor(&path);
        // Straight into the tree (which takes the reference): the pool's own insertion is the
        // insert benchmark. What is stored and cached is the tree's media.
        tree->addEntry(inTrash ? pool->getTrashFolder() : pool->getAudioFolder(), medium, u"take", -1);
    }
    return pool;
}

std::string poolBenchWrite(PPool* pool, bool xml) {
    FMemoryStream stream;
    if (xml) {
        FXmlRootArchive writer(&stream, 1);
        if (!writer.addRoot("Pool", pool) || !writer.write("Document")) return {};
    } else {
        CmBinaryArchive writer(&stream, true);
        if (!writer.writeObject(pool)) return {};
    }
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

PPool* poolBenchRead(const std::string& bytes, bool xml) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), int64(bytes.size()));
    stream.rewind();
    if (xml) {
        auto* back = new PPool;
        FXmlRootArchive reader(&stream, 0);
        if (reader.read("Document") && reader.restoreRoot("Pool", back)) return back;
        back->release();
        return nullptr;
    }
    CmBinaryArchive reader(&stream, false);
    CmObject* back = reader.readObject("PPool");
    if (back && !back->isTypeOf("PPool")) {
        back->release();
        return nullptr;
    }
    return static_cast<PPool*>(back);
}

// Arg 0: the binary form or (1) XML; arg 1: writing or (1) reading.
void poolStoredForm(benchmark::State& state) {
    const bool xml = state.range(0) != 0;
    const bool reading = state.range(1) != 0;
    PPool* pool = poolBenchPool(false);
    const std::string bytes = poolBenchWrite(pool, xml);
    if (bytes.empty()) state.SkipWithError("the pool was not written");
    for (auto _ : state) {
        if (!reading) {
            benchmark::DoNotOptimize(poolBenchWrite(pool, xml).size());
            continue;
        }
        PPool* back = poolBenchRead(bytes, xml);
        state.PauseTiming();
        const int32 count = back ? back->countMedia() : 0;
        if (back) back->release();
        state.ResumeTiming();
        if (count != kPoolMedia) {
            state.SkipWithError("the pool read back without every medium");
            break;
        }
    }
    pool->release();
    state.SetLabel(std::string(xml ? "XML" : "binary") + (reading ? ", read" : ", write"));
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(poolStoredForm)
    ->ArgNames({"xml", "read"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

void poolCommandState(benchmark::State& state) {
    PPool* pool = poolBenchPool(false, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            sendPoolCommand(*pool, GAction::kCanInterpretMessage, PPool::kEmptyTrashCommand));
    if (sendPoolCommand(*pool, GAction::kCanInterpretMessage, PPool::kEmptyTrashCommand) != 1)
        state.SkipWithError("Empty Trash is not offered");
    pool->release();
}
BENCHMARK(poolCommandState)->Unit(benchmark::kMillisecond);

// Arg 0: writing the cache file or (1) reading it.
void poolCacheFile(benchmark::State& state) {
    const bool reading = state.range(0) != 0;
    char pattern[] = "/tmp/poolcache-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no private folder");
        return;
    }
    const std::string folder = pattern;
    const String native = FNFileSystem::fromNativePath((folder + "/Show.rlpr").c_str());
    const FNPath project(native.text16(), FPath::kFile);
    const FFileType& type = getPoolFileType(kPoolCacheFile);
    PPool* pool = poolBenchPool(true);
    if (!pool->writeCacheFile(project, type) || ::access((folder + "/Show.pch").c_str(), R_OK) != 0)
        state.SkipWithError("no cache file was written");
    for (auto _ : state)
        benchmark::DoNotOptimize(reading ? pool->readCacheFile(project, type)
                                         : pool->writeCacheFile(project, type));
    pool->release();
    std::system(("rm -rf '" + folder + "'").c_str());
    state.SetLabel(reading ? "read" : "write");
}
BENCHMARK(poolCacheFile)->ArgName("read")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
