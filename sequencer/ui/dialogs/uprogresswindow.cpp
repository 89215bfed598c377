#include "sequencer/ui/dialogs/uprogresswindow.h"

UProgressWindow::UProgressWindow(const char16* title, const char16* text, int32 windowFlags)
    : UProgressDialog(title, &cancelled, windowFlags) {
    setText(text);
}

bool UProgressWindow::start() {
    if (!isShowing()) {
        center();
        if (!open()) return false;
    }
    setModal(true);
    return isShowing();
}

void UProgressWindow::setRange(int32 minimumValue, int32 maximumValue) {
    setMinimum(minimumValue);
    setMaximum(maximumValue);
}
