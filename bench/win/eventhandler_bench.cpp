// Speed of the platform event handler's queue work and of the program's start. Each line is a
// Google Benchmark line: the operation, its size in the name, the time per iteration; the
// reference lines do the same number of pushes and pops on a std::deque of the same records,
// the least a queue of messages can cost.
//
// - postAndTake/10000: 10,000 posted messages taken out again, on the seam without a display.
// - flushMoves/1000: one flush over 1000 queued pointer moves (all of them are dispatched).
// - startToFirstWindow: MarrickLive started on the display until its first top-level window is
//   mapped (goal: under 1 s); skipped without a display.
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/eventloop.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <chrono>
#include <deque>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr plat::HWnd kSomeWindow = 0x4001;

void postAndTake(benchmark::State& state) {
    plat::open(nullptr);
    const int32 count = int32(state.range(0));
    plat::Msg msg;
    for (auto _ : state) {
        for (int32 i = 0; i < count; ++i) plat::postMessage(kSomeWindow, plat::WM_USER + 1, uint64(i), 0);
        while (plat::peekMessage(msg, 0, 0, 0, plat::PM_REMOVE)) benchmark::DoNotOptimize(msg.wParam);
    }
    state.counters["messages/s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.SetLabel("postMessage + peekMessage");
    plat::close();
}

void referenceDeque(benchmark::State& state) {
    const int32 count = int32(state.range(0));
    std::deque<plat::Msg> queue;
    for (auto _ : state) {
        for (int32 i = 0; i < count; ++i) {
            plat::Msg msg;
            msg.hwnd = kSomeWindow;
            msg.wParam = uint64(i);
            queue.push_back(msg);
        }
        while (!queue.empty()) {
            benchmark::DoNotOptimize(queue.front().wParam);
            queue.pop_front();
        }
    }
    state.counters["messages/s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.SetLabel("reference: std::deque push + pop");
}

void flushMoves(benchmark::State& state) {
    plat::open(nullptr);
    const int32 count = int32(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int32 i = 0; i < count; ++i)
            plat::postMessage(kSomeWindow, plat::WM_MOUSEMOVE, 0, plat::makeLParam(i % 500, i % 300));
        state.ResumeTiming();
        MsEventHandler::instance()->flush();
    }
    state.counters["messages/s"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate);
    state.SetLabel("MsEventHandler::flush over queued moves");
    plat::close();
}

// Waits for a MapNotify of a top-level window; false after the time.
bool waitForMap(Display* display, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) return true;
        }
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        ::poll(&p, 1, 10);
    }
    return false;
}

void startToFirstWindow(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    for (auto _ : state) {
        char program[] = SEQ_PROGRAM_PATH;
        char* argv[] = {program, nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("MarrickLive could not be started");
            break;
        }
        const bool mapped = waitForMap(display, 5000);
        state.PauseTiming();
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Events of this start's windows going away.
        XSync(display, True);
        state.ResumeTiming();
        if (!mapped) {
            state.SkipWithError("no window was mapped within 5 s");
            break;
        }
    }
    state.SetLabel("exec MarrickLive to its first mapped window");
    XCloseDisplay(display);
}

} // namespace

BENCHMARK(postAndTake)->Arg(10000);
BENCHMARK(referenceDeque)->Arg(10000);
BENCHMARK(flushMoves)->Arg(1000);
BENCHMARK(startToFirstWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
