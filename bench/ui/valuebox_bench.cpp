// Speed of value boxes on a real X server ($DISPLAY, e.g. an Xvfb; skipped without one): a
// panel of 500 value boxes with borders, arrows and value bars.
// - valueBoxOneChange: one box's value changes; the change message is delivered and the pending
//   paint dispatched, as the main loop does. The goal is well under 1 ms. The counter "drawn"
//   tells how many boxes painted for the change: 1, only the changed one.
// - valueBoxFullRedraw: the whole panel redrawn, as the window redraw measure times it.
// bench_editors adds 100 time controls to such a panel.
#include "bench/ui/controlpanel.h"

#include "sequencer/ui/values/uintvalue.h"

namespace {

using benchpanel::ControlPanel;
using CountedValueBox = benchpanel::Counted<UValueBox>;

constexpr int32 kBoxCount = 500;
constexpr int32 kColumns = 20;
constexpr int32 kBoxWidth = 60;
constexpr int32 kBoxHeight = 24;

bool openBoxes(ControlPanel& session, std::vector<UIntValue*>& values) {
    const int32 rows = (kBoxCount + kColumns - 1) / kColumns;
    const FRect frame(20, 20, 20 + kColumns * (kBoxWidth + 2), 20 + rows * (kBoxHeight + 2));
    return session.open(frame, [&](UPanel& panel) {
        for (int32 i = 0; i < kBoxCount; ++i) {
            const int32 x = (i % kColumns) * (kBoxWidth + 2), y = (i / kColumns) * (kBoxHeight + 2);
            auto* value = session.keep(new UIntValue(0, 1000));
            value->setValue(i);
            values.push_back(value);
            panel.addSubView(new CountedValueBox(URect(FRect(x, y, x + kBoxWidth, y + kBoxHeight)),
                                                 UTextDisplay::kBorder | UValueBox::kValueBar, value,
                                                 nullptr));
        }
    });
}

void valueBoxOneChange(benchmark::State& state) {
    ControlPanel session;
    std::vector<UIntValue*> values;
    if (!openBoxes(session, values)) {
        state.SkipWithError("no X display");
        return;
    }
    session.timeChanges(state, [&](int64 iteration) {
        UIntValue* value = values[size_t((iteration * 37) % kBoxCount)];
        value->setValue((value->getValue() + 1) % 1000);
        return value;
    });
    state.SetLabel("one of 500 value boxes changes and repaints");
}

void valueBoxFullRedraw(benchmark::State& state) {
    ControlPanel session;
    std::vector<UIntValue*> values;
    if (!openBoxes(session, values)) {
        state.SkipWithError("no X display");
        return;
    }
    session.timeFullRedraws(state);
    state.SetLabel("500 value boxes redrawn");
}

} // namespace

BENCHMARK(valueBoxOneChange)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(valueBoxFullRedraw)->Unit(benchmark::kMicrosecond)->UseManualTime();
