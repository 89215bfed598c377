// Speed of window layouts with 50 tool windows on a real X server (skipped without one):
// - captureLayout/50: one capture of the 50 open panels (each stores its position, size and
//   show state through its factory).
// - restoreLayout/50: one restore of that capture taken on a 2560 x 1440 screen: every state
//   finds its open panel again through the factory, which restores its attributes, the panel is
//   moved and resized by the screen scaling, and all panels are restacked in the stored order.
// The goal for both is well under 50 ms.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/window/application/uwindowfactory.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr const char8* kBenchPanelID = "BenchPanel";

// The factory of the bench's panels: a state names the panel by its index; restoring finds the
// open panel instead of making a new one.
class BenchPanelFactory : public UWindowFactory {
public:
    const char8* getFactoryID() override { return kBenchPanelID; }
    bool isFactoryOf(UWindow* window) override { return indexOf(window) >= 0; }
    bool isDisposable(UWindow*, FObject*) override { return false; }
    UWindow* openWindow(FAttributes& state, FObject* context) override {
        int32 index = -1;
        state.getInt("Index", index);
        pending = index;
        return UWindowFactory::openWindow(state, context);
    }
    UWindow* createWindow(FObject*) override {
        return pending >= 0 && pending < int32(panels.size()) ? panels[size_t(pending)] : nullptr;
    }
    bool storeWindowState(UWindow* window, FAttributes& state, FObject* context) override {
        state.setInt("Index", indexOf(window));
        return UWindowFactory::storeWindowState(window, state, context);
    }
    int32 indexOf(UWindow* window) const {
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i] == window) return int32(i);
        return -1;
    }
    std::vector<UWindow*> panels;
    int32 pending = -1;
};

class LayoutBenchSession {
public:
    bool open(int32 count) {
        if (!plat::open("")) return false;
        opened = true;
        controller = new UController(1);
        factory = new BenchPanelFactory;
        for (int32 i = 0; i < count; ++i) {
            const int32 x = 20 + (i % 10) * 90, y = 20 + (i / 10) * 90;
            auto* panel = new UPanel(URect(FRect(x, y, x + 80, y + 60)), UWindow::kSizable, u"bench");
            if (!panel->open()) return false;
            factory->panels.push_back(panel);
        }
        pump();
        return true;
    }
    ~LayoutBenchSession() {
        if (factory) {
            for (UWindow* panel : factory->panels) panel->close();
            if (UWindowManager* manager = UWindowManager::instance()) manager->unregisterFactory(factory);
            factory->release();
        }
        delete controller;
        if (opened) plat::close();
    }
    void pump() {
        plat::Msg msg;
        while (plat::peekMessage(msg, 0, 0, 0, plat::PM_REMOVE)) {
            plat::translateMessage(msg);
            plat::dispatchMessage(msg);
        }
    }
    bool opened = false;
    UController* controller = nullptr;
    BenchPanelFactory* factory = nullptr;
};

void captureLayout(benchmark::State& state) {
    LayoutBenchSession session;
    if (!session.open(int32(state.range(0)))) {
        state.SkipWithError("no X display");
        return;
    }
    UWindowLayout layout;
    for (auto _ : state) {
        layout.capture(nullptr);
        benchmark::DoNotOptimize(layout.countStates());
    }
    state.SetLabel(std::to_string(layout.countStates()) + " states");
}

void restoreLayout(benchmark::State& state) {
    LayoutBenchSession session;
    if (!session.open(int32(state.range(0)))) {
        state.SkipWithError("no X display");
        return;
    }
    UWindowLayout layout;
    layout.capture(nullptr);
    layout.setScreenSize(2560, 1440);
    for (auto _ : state) {
        if (!layout.restore(nullptr)) state.SkipWithError("the layout was not restored");
        state.PauseTiming();
        session.pump();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(layout.countStates()) + " states, scaled");
}

BENCHMARK(captureLayout)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(restoreLayout)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
