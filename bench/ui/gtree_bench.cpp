// Speed of the tree model at the size of a large media pool: 1,000 folders of 100 entries each,
// added in scrambled order to a sorted tree (every entry goes in by sorted insertion); the walk
// a tree view makes over its visible rows (flags 0x39: recursive, expanded folders only,
// filtered by the tree's informer) with every folder expanded; and re-sorting the whole tree in
// the other direction. Goal of the walk: under 5 ms for the 101,001 rows.
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/gtreeiterator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32 kTreeBenchFolders = 1000;
constexpr int32 kTreeBenchEntries = 100;

// A name whose order differs from the order of adding: i times a number prime to the count.
std::u16string treeBenchName(const char* prefix, int32 i, int32 count) {
    const int32 scrambled = int32((int64(i) * 7919) % count);
    std::string text = prefix + std::to_string(100000 + scrambled);
    return std::u16string(text.begin(), text.end());
}

GTree* treeBenchBuild() {
    auto* tree = new GTree(u"Pool", nullptr, GTree::kSorted);
    GTreeEntry* root = tree->getRoot();
    root->setSortKey(1);
    for (int32 f = 0; f < kTreeBenchFolders; f++) {
        GTreeEntry* folder = tree->addEntry(root, treeBenchName("Folder ", f, kTreeBenchFolders).c_str(), -1);
        folder->setSortKey(1);
        for (int32 e = 0; e < kTreeBenchEntries; e++) {
            GTreeEntry* entry =
                tree->addEntry(folder, treeBenchName("Take ", e, kTreeBenchEntries).c_str(), -1);
            entry->setFlag(GTreeEntry::kExpandable, false);
        }
    }
    return tree;
}

void buildSortedTree(benchmark::State& state) {
    for (auto _ : state) {
        GTree* tree = treeBenchBuild();
        benchmark::DoNotOptimize(tree->getRoot());
        state.PauseTiming();
        tree->release();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(kTreeBenchFolders) * (kTreeBenchEntries + 1);
}

void walkVisibleRows(benchmark::State& state) {
    GTree* tree = treeBenchBuild();
    auto* informer = new GTreeInformer(tree, 0);
    tree->setAllExpanded(true);
    const int32 flags = GTreeIterator::kAll | GTreeIterator::kRecursive | GTreeIterator::kExpandedOnly |
                        GTreeIterator::kFiltered;
    int32 rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (GTreeIterator it(tree, flags); !it.done(); it.next()) rows++;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    informer->release();
    tree->release();
}

void resortTree(benchmark::State& state) {
    GTree* tree = treeBenchBuild();
    int16 key = 1;
    for (auto _ : state) {
        key = int16(-key);
        tree->getRoot()->setSortKey(key);
        tree->sortAll();
        benchmark::DoNotOptimize(tree->getRoot()->getFirstSubEntry());
    }
    tree->release();
}

} // namespace

BENCHMARK(buildSortedTree)->Unit(benchmark::kMillisecond);
BENCHMARK(walkVisibleRows)->Unit(benchmark::kMillisecond);
BENCHMARK(resortTree)->Unit(benchmark::kMillisecond);
