// A panel of controls on a real X server for the redraw benchmarks: the seam on the display, a
// default scheme, the UI controller and one open panel whose controls count their paints. A
// control's change is timed from the value's change through the delivery of its change message
// to the dispatch of the paint it asked for, as the main loop does it.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/ui/window/windows/uwindowredrawmeasure.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

namespace benchpanel {

// Paints of every counted control.
inline int64 paints = 0;

// A control of class Base that counts its paints in `paints`.
template <class Base> class Counted : public Base {
public:
    using Base::Base;
    bool draw(const URect& update) override {
        ++paints;
        return Base::draw(update);
    }
};

inline int64 nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class ControlPanel {
public:
    // False without a display. The panel is sized to hold the controls the caller adds in fill.
    bool open(const FRect& frame, const std::function<void(UPanel&)>& fill) {
        if (!plat::open("")) return false;
        opened = true;
        UpdateHandler::instance(true);
        scheme = new UScheme;
        UScheme::setDefaultScheme(scheme);
        controller = new UController(1);
        panel = new UPanel(URect(frame), 0, u"controls");
        fill(*panel);
        if (!panel->open()) return false;
        pump(300);
        return true;
    }
    ~ControlPanel() {
        if (panel && panel->isWindowOpen()) panel->close();
        delete controller;
        for (UValue* v : values) v->release();
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        if (opened) plat::close();
    }
    void pump(int32 ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        plat::Msg msg;
        while (std::chrono::steady_clock::now() < end)
            while (plat::peekMessage(msg, 0, 0, 0, plat::PM_REMOVE)) {
                plat::translateMessage(msg);
                plat::dispatchMessage(msg);
            }
    }
    // Keeps a reference on the value until the panel goes.
    template <class V> V* keep(V* value) {
        values.push_back(value);
        return value;
    }

    // Times change (which changes one control's value) through its repaint, for every
    // iteration; the counter "drawn" is the number of controls painted per change.
    void timeChanges(benchmark::State& state, const std::function<UValue*(int64 iteration)>& change) {
        UController* ui = UController::instance();
        const bool wasSuspended = ui->suspendIdle(true);
        int64 drawn = 0;
        int64 count = 0;
        for (auto _ : state) {
            const int64 before = paints;
            const int64 begin = nanosecondsNow();
            UValue* value = change(count);
            UpdateHandler::instance(true)->deliverDeferedChanges(value);
            ui->flushEvents();
            const int64 end = nanosecondsNow();
            state.SetIterationTime(double(end - begin) / 1e9);
            drawn += paints - before;
            ++count;
        }
        ui->suspendIdle(wasSuspended);
        state.counters["drawn"] = count ? double(drawn) / double(count) : 0.0;
    }
    // Times full redraws of the panel, as the window redraw measure does them.
    void timeFullRedraws(benchmark::State& state) {
        auto* measure = new UWindowRedrawMeasure;
        for (auto _ : state) {
            const int64 ns = measure->measure(panel->getWindowInterface());
            if (ns < 0) {
                state.SkipWithError("the window is not open");
                break;
            }
            state.SetIterationTime(double(ns) / 1e9);
        }
        measure->release();
    }

    UScheme* scheme = nullptr;
    UController* controller = nullptr;
    UPanel* panel = nullptr;
    std::vector<UValue*> values;

private:
    bool opened = false;
};

} // namespace benchpanel
