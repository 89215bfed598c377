// Speed of the object core: addRef/release on one shared object from 1, 2, 4 and 8 threads, next to
// the same traffic on a bare std::atomic counter (the reference: what the hardware allows), and the
// creation of objects by class name, by class id and with a plain `new` (the reference).
// Figures are Google Benchmark lines: "Time" is the wall time of one operation (one addRef/release
// pair) as each thread sees it, "pairs/s" counts the pairs of all threads together.
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/metaclass.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string_view>
#include <unordered_map>

namespace {

FObject* sharedObject = nullptr;
std::atomic<int32> sharedCounter{1};

void addRefRelease(benchmark::State& state) {
    if (state.thread_index() == 0) sharedObject = new FObject;
    for (auto _ : state) {
        sharedObject->addRef();
        sharedObject->release();
    }
    state.counters["pairs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (state.thread_index() == 0) {
        state.SetLabel("FObject");
        sharedObject->release();
        sharedObject = nullptr;
    }
}

// The same two locked instructions on a bare counter.
void atomicCounterReference(benchmark::State& state) {
    for (auto _ : state) {
        sharedCounter.fetch_add(1, std::memory_order_relaxed);
        benchmark::DoNotOptimize(sharedCounter.fetch_sub(1, std::memory_order_acq_rel));
    }
    state.counters["pairs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (state.thread_index() == 0) state.SetLabel("std::atomic reference");
}

// Each thread on an object of its own: the count without contention.
void addRefReleaseUncontended(benchmark::State& state) {
    FObject* own = new FObject;
    for (auto _ : state) {
        own->addRef();
        own->release();
    }
    own->release();
    state.counters["pairs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (state.thread_index() == 0) state.SetLabel("one object per thread");
}

void createByName(benchmark::State& state) {
    ClassFactory* factory = ClassFactory::instance(true);
    for (auto _ : state) {
        FUnknown* object = factory->createInstance("CmUID");
        benchmark::DoNotOptimize(object);
        object->release();
    }
    state.SetLabel("createInstance (\"CmUID\") + release");
}

void createByClassIdText(benchmark::State& state) {
    ClassFactory* factory = ClassFactory::instance(true);
    // An unknown name: the text is then read as a class id, which is looked up and not found.
    for (auto _ : state)
        benchmark::DoNotOptimize(factory->createInstance("6A534E7EFB5C424C8FA860356CAA9C13"));
    state.SetLabel("createInstance (unknown 32-digit id)");
}

void findByName(benchmark::State& state) {
    ClassFactory* factory = ClassFactory::instance(true);
    for (auto _ : state) benchmark::DoNotOptimize(factory->findByName("CmDelegatingUnknown"));
    state.SetLabel("lookup only");
}

// The same lookup in a standard hash map of the registered names.
void findInStandardMapReference(benchmark::State& state) {
    std::unordered_map<std::string_view, int> names;
    const char8* registered[] = {"CmObject",      "CmUID",   "CmDelegatingUnknown", "CmString",
                                 "FAttributes",   "CmArray", "CmLinkedList",        "FMessage",
                                 "FMemoryStream", "CmBuffer"};
    for (const char8* name : registered) names.emplace(name, 0);
    for (auto _ : state) benchmark::DoNotOptimize(names.find("CmDelegatingUnknown"));
    state.SetLabel("std::unordered_map find (reference)");
}

void createWithNewReference(benchmark::State& state) {
    for (auto _ : state) {
        CmObject* object = new CmUID;
        benchmark::DoNotOptimize(object);
        object->release();
    }
    state.SetLabel("new CmUID + release (reference)");
}

} // namespace

BENCHMARK(addRefRelease)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(atomicCounterReference)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(addRefReleaseUncontended)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(createByName);
BENCHMARK(createByClassIdText);
BENCHMARK(findByName);
BENCHMARK(findInStandardMapReference);
BENCHMARK(createWithNewReference);
