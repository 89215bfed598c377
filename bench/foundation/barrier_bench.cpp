// Hand-over latency of the thread barriers: the time for one cycle in which every participant
// arrives and leaves again, with the benchmark's thread as one participant and helper threads
// as the others. References: std::barrier and pthread_barrier_t for the same group.
#include "sequencer/base/threads/fbarrier.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

// Runs helpers that wait on the same barrier as the benchmark's thread; after the timed cycles
// the thread names the number of the last cycle and the helpers leave once they passed it.
template <typename Wait> void runCycles(benchmark::State& state, Wait wait) {
    const int threads = static_cast<int>(state.range(0));
    std::atomic<int64_t> lastCycle{INT64_MAX};
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; t++) {
        helpers.emplace_back([&] {
            for (int64_t cycle = 1;; cycle++) {
                wait();
                if (cycle >= lastCycle.load()) break;
            }
        });
    }
    int64_t cycles = 0;
    for (auto _ : state) {
        wait();
        cycles++;
    }
    lastCycle = cycles + 1;
    wait();
    for (auto& helper : helpers) helper.join();
    state.counters["threads"] = threads;
}

void semaphoreBarrier(benchmark::State& state) {
    FSemaphoreBarrier barrier(static_cast<int32>(state.range(0)));
    runCycles(state, [&] { barrier.wait(); });
}

void stdBarrier(benchmark::State& state) {
    std::barrier<> barrier(state.range(0));
    runCycles(state, [&] { barrier.arrive_and_wait(); });
}

void pthreadBarrier(benchmark::State& state) {
    pthread_barrier_t barrier;
    pthread_barrier_init(&barrier, nullptr, static_cast<unsigned>(state.range(0)));
    runCycles(state, [&] { pthread_barrier_wait(&barrier); });
    pthread_barrier_destroy(&barrier);
}

// The audio engine's pattern: the workers wait at the threshold barrier, the benchmark's thread
// completes the work and opens it; a semaphore barrier then lets the owner set the counter back.
void thresholdBarrier(benchmark::State& state) {
    const int32 threads = static_cast<int32>(state.range(0));
    const int32 sleepers = static_cast<int32>(state.range(1));
    FThresholdBarrier barrier(threads, sleepers);
    FSemaphoreBarrier separator(threads);
    barrier.setThreshold(1);
    bool owner = true;
    thread_local bool isOwner = false;
    isOwner = owner;
    runCycles(state, [&] {
        if (isOwner) barrier.advanceProgress();
        barrier.wait();
        separator.wait();
        if (isOwner) barrier.setProgress(0);
        separator.wait();
    });
    state.counters["sleepers"] = sleepers;
}

} // namespace

BENCHMARK(semaphoreBarrier)->Arg(2)->Arg(4)->Arg(7)->Arg(8)->UseRealTime();
BENCHMARK(stdBarrier)->Arg(2)->Arg(4)->Arg(7)->Arg(8)->UseRealTime();
BENCHMARK(pthreadBarrier)->Arg(2)->Arg(4)->Arg(7)->Arg(8)->UseRealTime();
BENCHMARK(thresholdBarrier)->Args({2, 0})->Args({2, 2})->Args({8, 0})->Args({8, 8})->UseRealTime();
