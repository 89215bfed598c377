// Cost of one tick of the shared animation timer. Each figure is a Google Benchmark line: the
// operation, the number of running animations in the name, and the time per iteration.
//
// - animationTimerTick/N: one tick stepping N running value animations, each delivering a new value
//   to its target (the timer ticks every 10 ms, so 50 animations must stay far below 1 ms).
// - animationTimerTickWithIntervals/N: the same with half of them on a 20 ms interval, skipped on
//   every other tick.
#include "sequencer/ui/script/uanimationtimer.h"

#include <benchmark/benchmark.h>

#include <limits>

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

} // namespace
