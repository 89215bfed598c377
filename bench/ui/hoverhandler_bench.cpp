// Cost of one poll of a window's hover handler. Each figure is a Google Benchmark line: the number
// of hover pads in the name, and the time per poll.
//
// - hoverHandlerPoll/N: a poll with the mouse moving between two of N pads (each on a value of its
//   own, laid out in rows of ten 20 x 20 cells): every pad is told the point, the pad left starts
//   its leave and the pad entered its entry. The handler polls every 100 ms, so 100 pads must stay
//   far below 1 ms.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/layout/uhoverhandler.h"
#include "sequencer/ui/layout/uhoverpad.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/eventloop.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A panel that stands in for its platform window.
class HoverBenchWindow : public UWindow {
public:
    HoverBenchWindow() : UWindow(URect(FRect(0, 0, 400, 400)), 0, u"hover") {}
    int32 getWindowType() const override { return 1; }

protected:
    bool createPlatformWindow() override { return true; }
};

void hoverHandlerPoll(benchmark::State& state) {
    plat::open(nullptr);
    UpdateHandler::instance(true);
    {
        UController controller;
        auto* desktop = new UDesktop;
        auto* window = new HoverBenchWindow;
        window->open();
        const int32 count = static_cast<int32>(state.range(0));
        for (int32 i = 0; i < count; ++i) {
            const int32 x = (i % 10) * 20;
            const int32 y = (i / 10) * 20;
            auto* value = new UIntValue(0, 1);
            auto* pad = new UHoverPad(URect(FRect(x, y, x + 20, y + 20)), value, 0, 0, 0, 1);
            value->release();
            if (!window->addSubView(pad)) pad->release();
        }
        HoverHandler* handler = HoverHandler::forWindow(window);
        bool first = true;
        for (auto _ : state) {
            handler->pollAt(first ? UPoint(5, 5) : UPoint(25, 5), false);
            first = !first;
        }
        state.SetLabel(std::to_string(handler->getPads().size()) + " pads");
        window->close();
        window->release();
        desktop->release();
    }
    plat::close();
}
BENCHMARK(hoverHandlerPoll)->Arg(10)->Arg(100);

} // namespace
