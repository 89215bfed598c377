// The block timing of the engine benchmarks: 96 kHz, 256 frames (a period of 2667 us), each
// block timed with the monotonic clock and summarised as mean, 99th percentile and maximum, kept
// per run under its name for the program's own table. Shared by bench_engine and
// bench_mixerengine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "bench/halyx/cycleports.h"
#include "components/halyx/core/scheduling.h"
#include "sequencer/base/objects/ftypes.h"

namespace enginebench {

inline constexpr double kRate = 96000.0;
inline constexpr int32 kBlock = 256;
inline constexpr double kPeriodUs = kBlock * 1e6 / kRate;

// How many blocks a run times, after how many untimed ones, within how many seconds.
struct RunLength {
    int32 blocks;
    int32 warmUpBlocks;
    double budgetSeconds;
};
inline const RunLength kFullRun = {3000, 64, 30.0};
inline const RunLength kQuickRun = {150, 16, 5.0};
inline RunLength runLength = kFullRun;

// With --realtime[=priority]: the benchmark thread runs its blocks under SCHED_FIFO and the device
// side reports that scheduling, which the slaves take over, as under a realtime audio server.
// 0: every thread keeps the normal scheduling.
inline constexpr int32 kDefaultRealtimePriority = 70;
inline int32 realtimePriority = 0;
inline bool realtimeRefused = false;

// --- timing ---

struct BlockStats {
    double meanUs = 0.0;
    double p99Us = 0.0;
    double maxUs = 0.0;
    int32 blocks = 0;
    // Blocks the root did not process (a late slave, or suspended).
    int32 unprocessed = 0;
    bool budgetHit = false;
    // Empty when the run's output was checked and right, or had nothing to check.
    std::string failure;
};

inline std::map<std::string, BlockStats> results;

// The mean, 99th percentile and maximum of one run's block durations (us, sorted in place);
// nothing for a run without blocks.
inline void summarize(std::vector<double>& us, BlockStats& stats) {
    if (us.empty()) return;
    double sum = 0.0;
    for (double value : us) sum += value;
    stats.blocks = static_cast<int32>(us.size());
    stats.meanUs = sum / static_cast<double>(us.size());
    std::sort(us.begin(), us.end());
    const size_t at = std::min(us.size() - 1, static_cast<size_t>(std::ceil(0.99 * double(us.size())) - 1));
    stats.p99Us = us[at];
    stats.maxUs = us.back();
}

// The run's figures as shares of the period, in the Google Benchmark counters.
inline void setShareCounters(benchmark::State& state, const BlockStats& stats) {
    state.counters["mean_pct"] = 100.0 * stats.meanUs / kPeriodUs;
    state.counters["p99_pct"] = 100.0 * stats.p99Us / kPeriodUs;
    state.counters["max_pct"] = 100.0 * stats.maxUs / kPeriodUs;
}

// The calling thread under SCHED_FIFO for the scope, when --realtime asks for it.
class RealtimeScope {
public:
    RealtimeScope() {
        if (realtimePriority <= 0) return;
        on = halyx::applyRealtimeScheduling(pthread_self(), realtimePriority);
        if (!on) realtimeRefused = true;
    }
    ~RealtimeScope() {
        if (!on) return;
        sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    }
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;

private:
    bool on = false;
};

// Runs the warm-up blocks, then one timed block per iteration until the iterations or the time
// budget end; the figures go to results[key] and the run's counters. block answers false for a
// block that was not processed. settle runs untimed before each block (the time a driver leaves
// between two blocks).
template <typename BlockFn, typename SettleFn>
inline BlockStats& timeBlocks(benchmark::State& state, const std::string& key, BlockFn block,
                              SettleFn settle) {
    using Clock = std::chrono::steady_clock;
    RealtimeScope realtime;
    // Under realtime scheduling the blocks come once per period, as a driver delivers them: a
    // thread that never sleeps would be throttled by the system and would hold its processor.
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(kPeriodUs));
    auto due = Clock::now();
    auto pace = [&] {
        if (realtimePriority <= 0) return;
        std::this_thread::sleep_until(due);
        due = std::max(due + period, Clock::now());
    };
    for (int32 i = 0; i < runLength.warmUpBlocks; ++i) {
        settle();
        pace();
        block();
    }
    std::vector<double> us;
    us.reserve(static_cast<size_t>(runLength.blocks));
    BlockStats stats;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(runLength.budgetSeconds));
    for (auto _ : state) {
        settle();
        pace();
        const auto start = Clock::now();
        if (start > deadline) {
            stats.budgetHit = true;
            state.SkipWithError("time budget used up");
            break;
        }
        const bool processed = block();
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
        if (!processed) ++stats.unprocessed;
    }
    summarize(us, stats);
    setShareCounters(state, stats);
    return results[key] = stats;
}
template <typename BlockFn>
inline BlockStats& timeBlocks(benchmark::State& state, const std::string& key, BlockFn block) {
    return timeBlocks(state, key, block, [] {});
}

// A run's name: "kind/channels" or "kind/channels/threads".
inline std::string runName(const char* kind, int32 channels) {
    return std::string(kind) + "/" + std::to_string(channels);
}
inline std::string runName(const char* kind, int32 channels, int32 threads) {
    return runName(kind, channels) + "/" + std::to_string(threads);
}

// The processors this process may run on.
inline int32 systemProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    return sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 1;
}

// The audio component's own cycle around a block (capture copied in, playback copied out and
// zeroed) for the given channels, timed block by block into results[key].
inline void runCopyCycle(benchmark::State& state, const std::string& key, int32 captures, int32 playbacks) {
    halyxbench::CopyCycle cycle(captures, playbacks, kBlock);
    timeBlocks(state, key, [&cycle] {
        cycle.run();
        benchmark::ClobberMemory();
        return true;
    });
}

// The goal line of a table: the run under key against its goals for the mean and the 99th
// percentile (per cent of the block), each figure beside its goal. True when both are met.
inline bool printGoal(const std::string& key, const std::string& what, double meanGoal, double p99Goal) {
    auto goal = results.find(key);
    if (goal == results.end() || goal->second.blocks == 0) {
        std::printf("goal: %s: mean <= %.0f %%, p99 <= %.0f %%: not run\n", what.c_str(), meanGoal, p99Goal);
        return false;
    }
    const BlockStats& s = goal->second;
    const double mean = 100.0 * s.meanUs / kPeriodUs;
    const double p99 = 100.0 * s.p99Us / kPeriodUs;
    const bool met = s.failure.empty() && mean <= meanGoal && p99 <= p99Goal;
    std::printf("goal: %s: mean %.1f %% (goal <= %.0f %%), p99 %.1f %% (goal <= %.0f %%): %s%s\n",
                what.c_str(), mean, meanGoal, p99, p99Goal,
                !s.failure.empty() ? "the run failed: "
                : met              ? "met"
                                   : "missed",
                s.failure.c_str());
    return met;
}

// The runs whose output check failed or that left blocks unprocessed, one line each on stderr;
// the program's exit status is not 0 when there is one.
inline int32 reportFailures() {
    int32 failed = 0;
    for (const auto& [key, stats] : results) {
        if (stats.failure.empty()) continue;
        std::fprintf(stderr, "FAILED %s: %s\n", key.c_str(), stats.failure.c_str());
        ++failed;
    }
    return failed;
}

} // namespace enginebench
