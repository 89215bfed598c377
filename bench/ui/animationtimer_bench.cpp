// Cost of one tick of the shared animation timer. Each figure is a Google Benchmark line: the
// operation, the number of running animations in the name, and the time per iteration.
//
// - animationTimerTick/N: one tick stepping N running value animations, each delivering a new value
//   to its target (the timer ticks every 10 ms, so 50 animations must stay far below 1 ms).
// - animationTimerTickWithIntervals/N: the same with half of them on a 20 ms interval, skipped on
//   every other tick.
// - animationTimerTickJitter/N: the real 10 ms platform timer stepping N running animations from
//   the platform event loop (on the display when there is one) for 100 ticks per iteration. The
//   time is that of the 100 ticks; the counters give the mean, the 99th percentile and the largest
//   distance in ms of a tick from 10 ms after the one before (the goal is under 3 ms).
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace {

class CountingAnimationTarget : public IAnimationTarget {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    bool setAnimatedValue(int32, double value) override {
        last = value;
        ++told;
        return true;
    }
    double last = 0;
    int64 told = 0;
};

class ManualTask : public FObject, public IAnimationTask {
public:
    FOBJECT_DECLARE_UNKNOWN
    bool onTimer(int32 elapsedMs) override {
        benchmark::DoNotOptimize(elapsedMs);
        return true;
    }
};

tresult ManualTask::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTask::iid) {
        addRef();
        *obj = static_cast<IAnimationTask*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

void animationTimerTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CountingAnimationTarget target;
    const int owner = 0;
    for (int i = 0; i < count; ++i)
        animateEaseInOut(&target, i, 0.0, 1.0, std::numeric_limits<int32>::max(), &owner);
    uint32 now = 1000;
    for (auto _ : state) {
        UAnimationTimer::tick(now);
        now += UAnimationTimer::kTimerInterval;
    }
    benchmark::DoNotOptimize(target.last);
    UAnimationTimer::remove(&owner);
}
BENCHMARK(animationTimerTick)->Arg(1)->Arg(50)->Arg(200);

void animationTimerTickWithIntervals(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int owner = 0;
    for (int i = 0; i < count; ++i) {
        auto* task = new ManualTask;
        UAnimationTimer::add(task, &owner, i % 2 ? 20 : 0);
        task->release();
    }
    uint32 now = 1000;
    for (auto _ : state) {
        UAnimationTimer::tick(now);
        now += UAnimationTimer::kTimerInterval;
    }
    UAnimationTimer::remove(&owner);
}
BENCHMARK(animationTimerTickWithIntervals)->Arg(50);

// Notes the time of every tick it is stepped on.
class TickClock : public FObject, public IAnimationTask {
public:
    FOBJECT_DECLARE_UNKNOWN
    bool onTimer(int32) override {
        ticks.push_back(std::chrono::steady_clock::now());
        return true;
    }
    std::vector<std::chrono::steady_clock::time_point> ticks;
};

tresult TickClock::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTask::iid) {
        addRef();
        *obj = static_cast<IAnimationTask*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

void animationTimerTickJitter(benchmark::State& state) {
    constexpr size_t kTicks = 100;
    // Without a display the seam runs headless; its loop and timers work the same.
    const bool onDisplay = plat::open("");
    const int count = static_cast<int>(state.range(0));
    CountingAnimationTarget target;
    const int owner = 0;
    for (int i = 0; i < count; ++i)
        animateEaseInOut(&target, i, 0.0, 1.0, std::numeric_limits<int32>::max(), &owner);
    auto* clock = new TickClock;
    clock->ticks.reserve(kTicks + 1);
    UAnimationTimer::add(clock, &owner, 0);
    std::vector<double> offs;
    for (auto _ : state) {
        clock->ticks.clear();
        plat::Msg msg;
        while (clock->ticks.size() <= kTicks && plat::getMessage(msg)) {
            plat::translateMessage(msg);
            plat::dispatchMessage(msg);
        }
        for (size_t i = 1; i < clock->ticks.size(); ++i) {
            const double ms =
                std::chrono::duration<double, std::milli>(clock->ticks[i] - clock->ticks[i - 1]).count();
            offs.push_back(std::fabs(ms - UAnimationTimer::kTimerInterval));
        }
    }
    std::sort(offs.begin(), offs.end());
    double sum = 0;
    for (double off : offs) sum += off;
    state.counters["jitterMeanMs"] = offs.empty() ? 0.0 : sum / double(offs.size());
    state.counters["jitterP99Ms"] = offs.empty() ? 0.0 : offs[offs.size() * 99 / 100];
    state.counters["jitterMaxMs"] = offs.empty() ? 0.0 : offs.back();
    state.SetLabel(onDisplay ? "on the display" : "headless");
    benchmark::DoNotOptimize(target.last);
    UAnimationTimer::remove(&owner);
    clock->release();
    plat::close();
}
BENCHMARK(animationTimerTickJitter)->Arg(50)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
