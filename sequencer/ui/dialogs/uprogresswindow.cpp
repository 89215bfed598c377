/*
 * Installs the window's own cancel flag only on request, and in the constructor body, where that
 * member already exists; start centres and opens the window unless it is already showing.
 */
#include "sequencer/ui/dialogs/uprogresswindow.h"

UProgressWindow::UProgressWindow(const char16* title, const char16* text, int32 windowFlags, bool withCancel)
    : UProgressDialog(title, nullptr, windowFlags) {
    if (withCancel) setCancelFlag(&cancelled);
    setText(text);
}

bool UProgressWindow::start() {
    if (!isShowing()) {
        center();
        if (!open()) return false;
    }
    return isShowing();
}

void UProgressWindow::setRange(int32 minimumValue, int32 maximumValue) {
    setMin(minimumValue);
    setMax(maximumValue);
}
