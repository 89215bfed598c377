// Speed of the value family's change path. Each figure is a Google Benchmark line: the operation,
// its size in the name, and the time per iteration; the reference lines do the same number of
// plain virtual calls, the least a broadcast to that many dependents can cost.
//
// - setValueDeferred/N: one setValue on an integer value with N dependents, then the idle step
//   that delivers the deferred change to all of them.
// - idleStep/10000: one idle step delivering 10,000 changed values (a 1024-track meter bridge
//   and more), each with one dependent; it has to stay well under a 10 ms frame.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class CountingDependent : public FObject {
public:
    void update(FUnknown*, int32 message) override { heard += message; }
    int64 heard = 0;
};

// The reference: the same calls through a plain virtual function.
class PlainValueListener {
public:
    virtual ~PlainValueListener() = default;
    virtual void changed(int32 message) { heard += message; }
    int64 heard = 0;
};

void setValueDeferred(benchmark::State& state) {
    const int32 dependents = int32(state.range(0));
    UController controller;
    UpdateHandler::instance(true);
    UIntValue value(0, 1);
    std::vector<std::unique_ptr<CountingDependent>> listeners;
    for (int32 i = 0; i < dependents; i++) {
        listeners.push_back(std::make_unique<CountingDependent>());
        value.addDependent(listeners.back().get());
    }
    int32 next = 1;
    for (auto _ : state) {
        value.setValue(next);
        next = 1 - next;
        controller.idle();
    }
    for (auto& listener : listeners) value.removeDependent(listener.get());
    state.SetLabel("setValue + idle step");
}

void plainCallsReference(benchmark::State& state) {
    const int32 calls = int32(state.range(0));
    std::vector<std::unique_ptr<PlainValueListener>> listeners;
    for (int32 i = 0; i < calls; i++) listeners.push_back(std::make_unique<PlainValueListener>());
    for (auto _ : state) {
        for (auto& listener : listeners) listener->changed(1);
        benchmark::ClobberMemory();
    }
    state.SetLabel("plain virtual calls (reference)");
}

void idleStep(benchmark::State& state) {
    const int32 count = int32(state.range(0));
    UController controller;
    UpdateHandler::instance(true);
    std::vector<std::unique_ptr<UIntValue>> values;
    std::vector<std::unique_ptr<CountingDependent>> listeners;
    for (int32 i = 0; i < count; i++) {
        values.push_back(std::make_unique<UIntValue>(0, 1000));
        listeners.push_back(std::make_unique<CountingDependent>());
        values.back()->addDependent(listeners.back().get());
    }
    int32 level = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level = (level + 1) % 1000;
        for (auto& value : values) value->setValue(level);
        state.ResumeTiming();
        controller.idle();
    }
    for (int32 i = 0; i < count; i++) values[size_t(i)]->removeDependent(listeners[size_t(i)].get());
    state.SetLabel("one idle step delivering every change");
}

} // namespace

BENCHMARK(setValueDeferred)->Arg(1)->Arg(10)->Arg(1000);
BENCHMARK(plainCallsReference)->Arg(1)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(idleStep)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
