// The live program's start as a user sees it: from exec of MarrickLive (fresh private folders,
// the dummy device with 8 inputs and 2 outputs, ten projects in the recent list) until its window
// "Marrick Live" is mapped (startToMainWindowMapped), and until that window also shows its
// start-up view drawn (startToStartupViewDrawn). The goal of the second is under one second.
// The splash stays at least UApplication::kMinimumSplashMilliseconds (8 s) unless a button or modifier is
// held, so startToStartupViewDrawnShiftHeld holds Shift (XTest, through xdotool) from before the exec until
// the window is drawn: the program's own start work without the splash's wait.
// Each start is timed by hand from the spawn; writing the folders and ending the child are not
// timed. Skipped without an X display.
#include "tests/app/x11/liveprogram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>

namespace {

using namespace livetest;

constexpr int kRecentProjects = 10;

// A fresh program with ten projects in its recent list.
std::unique_ptr<LiveProgram> programWithRecentProjects(std::string& error) {
    auto program = std::make_unique<LiveProgram>("bench-app");
    std::vector<std::string> recent;
    for (int i = 1; i <= kRecentProjects; ++i) {
        const std::string name = "Show " + std::to_string(i);
        const std::string folder = program->workFolder(name);
        recent.push_back(folder + "/" + name + ".rlpr");
    }
    if (!program->ok() || !program->writeRecentProjects(recent)) {
        error = "the recent list could not be written";
        return nullptr;
    }
    return program;
}

void startTo(benchmark::State& state, bool drawn, bool shiftHeld = false) {
    LiveDisplay x;
    if (!x.isOpen()) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<LiveProgram> program = programWithRecentProjects(error);
        if (!program) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (shiftHeld && !runToolWithin({"xdotool", "keydown", "shift"}).ok()) {
            state.SkipWithError("xdotool could not hold Shift");
            break;
        }
        const auto begin = std::chrono::steady_clock::now();
        if (!program->start({}, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const WindowId window = x.waitForWindow("Marrick Live", false, program->pid());
        const bool reached = window && (!drawn || x.waitUntilDrawn(window));
        const auto end = std::chrono::steady_clock::now();
        if (shiftHeld) runToolWithin({"xdotool", "keyup", "shift"});
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        program->signal(SIGKILL);
        program->waitForExit();
        if (!reached) {
            state.SkipWithError(window ? "the main window was never drawn" : "no main window was mapped");
            break;
        }
    }
    state.SetLabel(std::string(drawn ? "exec to the start-up view drawn" : "exec to the main window mapped") +
                   (shiftHeld ? ", Shift held" : ""));
}

void startToMainWindowMapped(benchmark::State& state) {
    startTo(state, false);
}
void startToStartupViewDrawn(benchmark::State& state) {
    startTo(state, true);
}
void startToStartupViewDrawnShiftHeld(benchmark::State& state) {
    startTo(state, true, true);
}

} // namespace

BENCHMARK(startToMainWindowMapped)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(startToStartupViewDrawn)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(startToStartupViewDrawnShiftHeld)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

BENCHMARK_MAIN();
