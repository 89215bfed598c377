#include "sequencer/win/window/modalwindowscope.h"

#include "sequencer/win/events/modality.h"

namespace {

// The window procedure of the current modal window enables it again when something else
// disables it; the mark tells it that this change is meant.
void enableMeant(ModalityWindows& windows, plat::HWnd hwnd, bool on) {
    setEnablingInProgress(1);
    windows.enable(hwnd, on);
    setEnablingInProgress(0);
}

} // namespace

ModalWindowScope::ModalWindowScope(plat::HWnd* given) {
    owner = given ? *given : 0;
    findOwnerWindow(owner);
    if (given) *given = owner;
    ModalityWindows& windows = modalityWindows();
    // The hidden frame window stays enabled: it is never shown in the separate-window mode.
    const plat::HWnd frame = windows.frameWindow();
    for (plat::HWnd hwnd : windows.topLevelWindows()) {
        if (hwnd == frame || !windows.isEnabled(hwnd)) continue;
        disabled.push_back(hwnd);
    }
    for (plat::HWnd hwnd : disabled) enableMeant(windows, hwnd, false);
    changeModalSectionCount(1);
}

ModalWindowScope::~ModalWindowScope() {
    changeModalSectionCount(-1);
    ModalityWindows& windows = modalityWindows();
    for (auto it = disabled.rbegin(); it != disabled.rend(); ++it) enableMeant(windows, *it, true);
}
