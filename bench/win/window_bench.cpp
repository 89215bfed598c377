// Speed of windows on a real X server (skipped without one):
// - pressToMouseDown: an XTest button press on a second connection until the view under it
//   has its onMouseDown, through the server, the seam, the native window and the window's
//   mouse dispatch.
// - redrawMeasure/1000: a full redraw of a window holding 1000 filled views, as the window
//   redraw measure times it (invalidate, then one flush that paints).
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/ui/window/windows/uwindowredrawmeasure.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>

namespace {

class CountingView : public UView {
public:
    explicit CountingView(const FRect& frame) : UView(URect(frame), u"count") {}
    bool onMouseDown(const UPoint& where) override {
        ++downs;
        return UView::onMouseDown(where);
    }
    bool draw(const URect& update) override {
        {
            UDrawPort port(this);
            port.setFillColor(UColor(0xFF336699u));
            port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        }
        return UView::draw(update);
    }
    CmObject* clone() const override { return nullptr; }
    int32 downs = 0;
};

// The seam on the display, the UI controller (which makes the desktop) and one panel.
class Session {
public:
    bool open(int32 views, FRect frame) {
        if (!plat::open("")) return false;
        controller = new UController(1);
        panel = new UPanel(URect(frame), 0, u"bench");
        // One view fills the client area; more are laid out 40 to a row.
        const int32 columns = views > 1 ? 40 : 1;
        const int32 side = frame.getWidth() / columns;
        for (int32 i = 0; i < views; ++i) {
            const int32 x = (i % columns) * side, y = (i / columns) * side;
            auto* view = new CountingView(FRect(x, y, x + side - 1, y + side - 1));
            if (!first) first = view;
            if (!panel->addSubView(view)) view->release();
        }
        if (!panel->open()) return false;
        pump(200);
        return true;
    }
    ~Session() {
        if (panel) panel->close();
        delete controller;
        plat::close();
    }
    // Dispatches what the seam has for up to ms milliseconds, or until done answers true.
    template <class Done> bool pumpUntil(Done done, int32 ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        plat::Msg msg;
        while (std::chrono::steady_clock::now() < end) {
            while (plat::peekMessage(msg, 0, 0, 0, plat::PM_REMOVE)) {
                plat::translateMessage(msg);
                plat::dispatchMessage(msg);
                if (done()) return true;
            }
            if (done()) return true;
        }
        return false;
    }
    void pump(int32 ms) {
        pumpUntil([] { return false; }, ms);
    }

    UController* controller = nullptr;
    UPanel* panel = nullptr;
    CountingView* first = nullptr;
};

void pressToMouseDown(benchmark::State& state) {
    Display* tester = XOpenDisplay(nullptr);
    Session session;
    if (!tester || !session.open(1, FRect(100, 100, 500, 400))) {
        state.SkipWithError("no X display");
        if (tester) XCloseDisplay(tester);
        return;
    }
    XTestFakeMotionEvent(tester, -1, 150, 150, 0);
    XSync(tester, False);
    session.pump(100);
    for (auto _ : state) {
        const int32 before = session.first->downs;
        XTestFakeButtonEvent(tester, 1, True, 0);
        XFlush(tester);
        const bool reached = session.pumpUntil([&] { return session.first->downs > before; }, 2000);
        state.PauseTiming();
        XTestFakeButtonEvent(tester, 1, False, 0);
        XSync(tester, False);
        session.pump(5);
        state.ResumeTiming();
        if (!reached) {
            state.SkipWithError("the press never reached the view");
            break;
        }
    }
    state.SetLabel("XTest press to onMouseDown");
    XCloseDisplay(tester);
}

void redrawMeasure(benchmark::State& state) {
    Session session;
    if (!session.open(int32(state.range(0)), FRect(50, 50, 850, 650))) {
        state.SkipWithError("no X display");
        return;
    }
    auto* measure = new UWindowRedrawMeasure;
    for (auto _ : state) {
        const int64 ns = measure->measure(session.panel->getWindowInterface());
        if (ns < 0) {
            state.SkipWithError("the window is not open");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
    measure->release();
    state.SetLabel("UWindowRedrawMeasure over the views");
}

} // namespace

BENCHMARK(pressToMouseDown)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(redrawMeasure)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime();
