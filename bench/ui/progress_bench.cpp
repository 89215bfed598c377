// Cost of one progress step of a long operation on the UI thread while its dialog is shown and no
// input is pending (the goal is well under 0.2 ms, so that reporting progress never slows the
// work down). Each figure is a Google Benchmark line with the time per iteration.
//
// - progressStepWithDialogShown: `UProgressNotifier::setValue` on a `UProgressDialogNotifier`
//   whose dialog (flags 16: with the estimated time remaining, and a cancel flag) is open on the
//   X server: the bar's value, the UI's breathing check (which dispatches at most every 50 ms)
//   and the time-remaining update. Skipped without a display.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "sequencer/ui/dialogs/uprogressdialognotifier.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

namespace {

void pumpFor(int32 ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    plat::Msg msg;
    while (std::chrono::steady_clock::now() < end)
        while (plat::peekMessage(msg, 0, 0, 0, plat::PM_REMOVE)) {
            plat::translateMessage(msg);
            plat::dispatchMessage(msg);
        }
}

void progressStepWithDialogShown(benchmark::State& state) {
    if (!plat::open("")) {
        state.SkipWithError("no display");
        return;
    }
    UpdateHandler::instance(true);
    auto* scheme = new UScheme;
    UScheme::setDefaultScheme(scheme);
    {
        UController controller(1);
        auto* progress =
            new UProgressDialogNotifier(u"Exporting", u"Take 1.wav", UProgressDialog::kShowTimeLeft);
        std::atomic<bool> cancel{false};
        progress->setCancelFlag(&cancel);
        progress->setRange(0, 2147483647);
        progress->begin();
        pumpFor(300);
        int32 step = 0;
        for (auto _ : state) {
            progress->setValue(++step);
            benchmark::DoNotOptimize(progress->isCancelled());
        }
        state.SetLabel(progress->getDialog() && progress->getDialog()->isShowing() ? "dialog shown"
                                                                                   : "no dialog");
        progress->end();
        progress->release();
        pumpFor(100);
    }
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
    plat::close();
}

} // namespace

BENCHMARK(progressStepWithDialogShown)->Unit(benchmark::kMicrosecond);
