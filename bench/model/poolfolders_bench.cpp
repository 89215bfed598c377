// Speed of the pool's file walks over a pool of 10^4 media (plain media descriptors, one file
// each, in a private temporary folder):
// - the missing-file scan (`PPool::collectMissingFiles` into a list) with every tenth file
//   missing: each medium's files are checked on disk and the missing paths kept in path order;
// - connecting a moved project (`PPool::connectMedia`, not interactive): the stored document
//   path names the folder the project came from, which no longer exists, and every file is
//   found again through the prefix mapper at the new place. Building the pool is not timed.
// The time per iteration is the figure to read; the counter gives media per second.
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32 kPoolMedia = 10000;

// A private folder with "old/show" (the stored project, files every tenth missing) and
// "new/show/Audio" (every file), made once per run.
struct PoolBenchFolder {
    PoolBenchFolder() {
        char pattern[] = "/tmp/poolbench-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        root = pattern;
        for (const char* folder :
             {"/old", "/old/show", "/old/show/Audio", "/new", "/new/show", "/new/show/Audio"})
            ::mkdir((root + folder).c_str(), 0700);
        for (int32 i = 0; i < kPoolMedia; i++) {
            const std::string name = "/take" + std::to_string(i) + ".wav";
            touch(root + "/new/show/Audio" + name);
            if (i % 10 != 0) touch(root + "/old/show/Audio" + name);
        }
    }
    ~PoolBenchFolder() {
        if (!root.empty()) std::system(("rm -rf '" + root + "'").c_str());
    }
    static void touch(const std::string& native) {
        if (FILE* file = std::fopen(native.c_str(), "wb")) std::fclose(file);
    }
    FNPath path(const std::string& relative, int16 kind) const {
        String text = FNFileSystem::fromNativePath((root + "/" + relative).c_str());
        return FNPath(text.text16(), kind);
    }
    std::string root;
};

PoolBenchFolder& poolBenchFolder() {
    static PoolBenchFolder folder;
    return folder;
}

// A pool working in at (relative), with the document path document and one medium per file of
// at's "Audio" folder.
PPool* newBenchPool(const std::string& at, const std::string& document) {
    const PoolBenchFolder& folder = poolBenchFolder();
    const FNPath working = folder.path(at, FPath::kFolder);
    auto* pool = new PPool(&working);
    const FNPath stored = folder.path(document, FPath::kFile);
    pool->setDocumentPath(&stored);
    for (int32 i = 0; i < kPoolMedia; i++) {
        const FNPath file = folder.path(at + "/Audio/take" + std::to_string(i) + ".wav", FPath::kFile);
        auto* medium = new PMediaDescriptor(&file);
        pool->addMedia(medium);
        medium->release();
    }
    return pool;
}

void missingFileScan(benchmark::State& state) {
    PPool* pool = newBenchPool("old/show", "old/show/show.rlpr");
    for (auto _ : state) {
        std::vector<FNPath*> missing;
        benchmark::DoNotOptimize(pool->collectMissingFiles(&missing));
        state.PauseTiming();
        if (missing.size() != size_t(kPoolMedia / 10)) state.SkipWithError("wrong missing count");
        for (FNPath* path : missing) path->release();
        state.ResumeTiming();
    }
    pool->release();
    state.counters["media/s"] =
        benchmark::Counter(double(kPoolMedia), benchmark::Counter::kIsIterationInvariantRate);
}

void connectMovedProject(benchmark::State& state) {
    const FNPath document = poolBenchFolder().path("new/show/show.rlpr", FPath::kFile);
    for (auto _ : state) {
        state.PauseTiming();
        // The stored project lived in "gone/show", which is not there any more.
        PPool* pool = newBenchPool("gone/show", "gone/show/show.rlpr");
        state.ResumeTiming();
        benchmark::DoNotOptimize(pool->connectMedia(&document, 0, 1));
        state.PauseTiming();
        if (!pool->getMedia(0)->checkOnline()) state.SkipWithError("a medium was not found again");
        pool->release();
        state.ResumeTiming();
    }
    state.counters["media/s"] =
        benchmark::Counter(double(kPoolMedia), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(missingFileScan)->Unit(benchmark::kMillisecond);
BENCHMARK(connectMovedProject)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
