// Speed of the controller's idle step with many participants. Each figure is a Google Benchmark
// line: the operation, its size in the name, and the time per iteration; the reference line makes
// the same number of plain virtual calls, the least telling that many objects can cost.
//
// - idleStepListeners/N: one idle step telling N idle listeners "Idle" (the frame's 10 ms timer
//   runs one per tick, so 1000 listeners must stay far below a millisecond).
// - idleStepHandlers/N: the same with N idle handlers of components.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/controller/iidlehandler.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class CountingListener : public CmObject {
public:
    int32 handleMessage(FMessage*) override {
        ++told;
        return 1;
    }
    int64 told = 0;
};

class CountingHandler : public IIdleHandler {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void onIdle() override { ++told; }
    int64 told = 0;
};

class PlainListener {
public:
    virtual ~PlainListener() = default;
    virtual void idle() { ++told; }
    int64 told = 0;
};

void idleStepListeners(benchmark::State& state) {
    const int32 count = int32(state.range(0));
    UController controller;
    std::vector<std::unique_ptr<CountingListener>> listeners;
    for (int32 i = 0; i < count; ++i) {
        listeners.push_back(std::make_unique<CountingListener>());
        controller.addIdleListener(listeners.back().get());
    }
    for (auto _ : state) controller.idle();
    for (auto& listener : listeners) controller.removeIdleListener(listener.get());
    state.SetLabel("idle step, listeners told \"Idle\"");
}

void idleStepHandlers(benchmark::State& state) {
    const int32 count = int32(state.range(0));
    UController controller;
    std::vector<std::unique_ptr<CountingHandler>> handlers;
    for (int32 i = 0; i < count; ++i) {
        handlers.push_back(std::make_unique<CountingHandler>());
        controller.addIdleHandler(handlers.back().get());
    }
    for (auto _ : state) controller.idle();
    for (auto& handler : handlers) controller.removeIdleHandler(handler.get());
    state.SetLabel("idle step, idle handlers called");
}

void plainIdleCallsReference(benchmark::State& state) {
    const int32 count = int32(state.range(0));
    std::vector<std::unique_ptr<PlainListener>> listeners;
    for (int32 i = 0; i < count; ++i) listeners.push_back(std::make_unique<PlainListener>());
    for (auto _ : state) {
        for (auto& listener : listeners) listener->idle();
        benchmark::ClobberMemory();
    }
    state.SetLabel("plain virtual calls (reference)");
}

} // namespace

BENCHMARK(idleStepListeners)->Arg(1000);
BENCHMARK(idleStepHandlers)->Arg(1000);
BENCHMARK(plainIdleCallsReference)->Arg(1000);
