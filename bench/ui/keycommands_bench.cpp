// Speed of a key press reaching the command manager: handleKey over 2,000 bindings (200 commands
// of 10 keys each), for the key of the array's last entry ("Command 99" sorts last) and for a
// key bound to none; both scan every binding. The performed command is answered by the dispatch
// seam, so the figure is the lookup and the perform step without any window or target. Goal:
// under 20 us either way.
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32 kBenchCommands = 200;
constexpr int32 kBenchKeysPerCommand = 10;

int32 answerHandled(GCommand&, int32, bool) {
    return 1;
}

// A character without letter case, one per binding.
UKeyCode benchKey(int32 index) {
    return UKeyCode(static_cast<char16>(0x4E00 + index), 0, UKeyCode::kControl);
}

void fillBindings(GCommandManager& manager) {
    for (int32 c = 0; c < kBenchCommands; ++c) {
        const std::string name = "Command " + std::to_string(c);
        manager.registerCommand("Bench", name.c_str());
        for (int32 k = 0; k < kBenchKeysPerCommand; ++k)
            manager.bindKey("Bench", name.c_str(), benchKey(c * kBenchKeysPerCommand + k));
    }
}

void handleKey(benchmark::State& state, bool bound) {
    GCommandManager manager;
    fillBindings(manager);
    GCommandManager::setDispatchHook(&answerHandled);
    const UKeyCode key = bound ? benchKey(99 * kBenchKeysPerCommand + kBenchKeysPerCommand - 1)
                               : UKeyCode(0, UKeyCode::kF1, 0);
    for (auto _ : state) benchmark::DoNotOptimize(manager.handleKey(key));
    GCommandManager::setDispatchHook(nullptr);
    state.counters["bindings"] = double(manager.keyCommands.count());
}

void handleBoundKey(benchmark::State& state) {
    handleKey(state, true);
}

void handleUnboundKey(benchmark::State& state) {
    handleKey(state, false);
}

} // namespace

BENCHMARK(handleBoundKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(handleUnboundKey)->Unit(benchmark::kMicrosecond);
