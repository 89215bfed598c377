// Speed of a panel of 500 value boxes and 100 time controls on a real X server ($DISPLAY,
// e.g. an Xvfb; skipped without one). The time controls live with the editors,
// which is why this panel is timed here and not in bench_ui.
// - panelTimeControlChange, panelValueBoxChange: one control's value changes; the change is
//   delivered and its paint dispatched. Goal: well under 1 ms; "drawn" counts the controls
//   painted per change (1: only the changed one).
// - panelFullRedraw: the whole panel redrawn, as the window redraw measure times it.
#include "bench/ui/controlpanel.h"

#include "sequencer/editors/time/ttimecontrol.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/values/uintvalue.h"

namespace {

using benchpanel::ControlPanel;
using CountedTimeControl = benchpanel::Counted<TTimeControl>;
using CountedValueBox = benchpanel::Counted<UValueBox>;

constexpr int32 kBoxes = 500;
constexpr int32 kTimeControls = 100;
constexpr int32 kBoxColumns = 20;
constexpr int32 kTimeColumns = 5;
constexpr int32 kBoxWidth = 60;
constexpr int32 kTimeWidth = 240;
constexpr int32 kRowHeight = 26;

struct Controls {
    std::vector<UIntValue*> boxes;
    std::vector<TTimeValue*> times;
};

bool openPanel(ControlPanel& session, Controls& controls) {
    const int32 boxRows = kBoxes / kBoxColumns;
    const int32 timeRows = kTimeControls / kTimeColumns;
    const FRect frame(10, 10, 10 + kBoxColumns * (kBoxWidth + 2), 10 + (boxRows + timeRows) * kRowHeight);
    return session.open(frame, [&](UPanel& panel) {
        for (int32 i = 0; i < kBoxes; ++i) {
            const int32 x = (i % kBoxColumns) * (kBoxWidth + 2), y = (i / kBoxColumns) * kRowHeight;
            auto* value = session.keep(new UIntValue(0, 1000));
            value->setValue(i);
            controls.boxes.push_back(value);
            panel.addSubView(new CountedValueBox(URect(FRect(x, y, x + kBoxWidth, y + kRowHeight - 2)),
                                                 UTextDisplay::kBorder | UValueBox::kValueBar, value,
                                                 nullptr));
        }
        for (int32 i = 0; i < kTimeControls; ++i) {
            const int32 x = (i % kTimeColumns) * (kTimeWidth + 8);
            const int32 y = (boxRows + i / kTimeColumns) * kRowHeight;
            auto* value =
                session.keep(new TTimeValue(TTime(TTimeDomain(TTimeDomain::kSeconds, 48000.0), 60.0 * i)));
            value->setNoOffset(true);
            controls.times.push_back(value);
            panel.addSubView(new CountedTimeControl(URect(FRect(x, y, x + kTimeWidth, y + kRowHeight - 2)), 0,
                                                    value, nullptr));
        }
    });
}

void panelTimeControlChange(benchmark::State& state) {
    ControlPanel session;
    Controls controls;
    if (!openPanel(session, controls)) {
        state.SkipWithError("no X display");
        return;
    }
    session.timeChanges(state, [&](int64 iteration) {
        TTimeValue* value = controls.times[size_t((iteration * 7) % kTimeControls)];
        value->setTime(TTime(TTimeDomain(TTimeDomain::kSeconds, 48000.0), value->getTimeValue() + 1.0));
        return static_cast<UValue*>(value);
    });
    state.SetLabel("one of 100 time controls changes among 500 value boxes");
}

void panelValueBoxChange(benchmark::State& state) {
    ControlPanel session;
    Controls controls;
    if (!openPanel(session, controls)) {
        state.SkipWithError("no X display");
        return;
    }
    session.timeChanges(state, [&](int64 iteration) {
        UIntValue* value = controls.boxes[size_t((iteration * 37) % kBoxes)];
        value->setValue((value->getValue() + 1) % 1000);
        return static_cast<UValue*>(value);
    });
    state.SetLabel("one of 500 value boxes changes beside 100 time controls");
}

void panelFullRedraw(benchmark::State& state) {
    ControlPanel session;
    Controls controls;
    if (!openPanel(session, controls)) {
        state.SkipWithError("no X display");
        return;
    }
    session.timeFullRedraws(state);
    state.SetLabel("500 value boxes and 100 time controls redrawn");
}

} // namespace

BENCHMARK(panelTimeControlChange)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(panelValueBoxChange)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(panelFullRedraw)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_MAIN();
