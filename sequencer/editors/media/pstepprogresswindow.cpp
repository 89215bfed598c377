/*
 * Mirrors the state of a PStepProgress into a dialog that exists only between the outermost begin
 * and end. Each setter updates the base first and then the dialog if there is one, so values set
 * before begin are kept and shown when it opens.
 */
#include "sequencer/editors/media/pstepprogresswindow.h"

#include "sequencer/ui/dialogs/umultistepprogressdialog.h"

PStepProgressWindow::PStepProgressWindow(const char16* dialogTitle, int32 dialogFlags, bool cancellable)
    : title(dialogTitle ? dialogTitle : u""), flags(dialogFlags), withCancel(cancellable) {}

PStepProgressWindow::~PStepProgressWindow() {
    closeDialog();
}

bool PStepProgressWindow::isCancelled() const {
    // Either source is enough: the flag set by the dialog, or the base's own cancel state.
    return cancelled.load() || PStepProgress::isCancelled();
}

void PStepProgressWindow::setValue(int32 position) {
    PStepProgress::setValue(position);
    if (dialog) dialog->setProgress(position);
}

void PStepProgressWindow::begin() {
    PStepProgress::begin();
    // Nested begins only raise the count; the dialog of the outermost one goes on being used.
    if (getNesting() != 1 || dialog) return;
    // Clears a cancel left from an earlier run before the dialog gets the flag's address.
    cancelled = false;
    dialog = new UMultiStepProgressDialog(title.text16(), withCancel ? &cancelled : nullptr, flags);
    dialog->setText(getText().text16());
    dialog->setMin(getMinimum());
    dialog->setMax(getMaximum());
    dialog->setProgress(getValue());
    dialog->setStepText(getStepText().text16());
    dialog->setStepMax(getStepCount());
    dialog->setStep(getStepPosition());
    // The open dialog holds itself (the reference it was made with); ours keeps it valid when
    // somebody else closes it first.
    dialog->addRef();
    // If opening fails, the creation reference is dropped here. Ours remains, so `dialog` stays
    // usable until closeDialog.
    if (!dialog->open()) dialog->release();
}

void PStepProgressWindow::end() {
    PStepProgress::end();
    if (getNesting() == 0) closeDialog();
}

void PStepProgressWindow::setText(const ConstString& text) {
    PStepProgress::setText(text);
    if (dialog) dialog->setText(String(text).text16());
}

void PStepProgressWindow::setMin(int32 value) {
    PStepProgress::setMin(value);
    if (dialog) dialog->setMin(value);
}

void PStepProgressWindow::setMax(int32 value) {
    PStepProgress::setMax(value);
    if (dialog) dialog->setMax(value);
}

void PStepProgressWindow::setStepText(const ConstString& text) {
    PStepProgress::setStepText(text);
    if (dialog) dialog->setStepText(String(text).text16());
}

void PStepProgressWindow::setStepCount(int32 count) {
    PStepProgress::setStepCount(count);
    if (dialog) dialog->setStepMax(count);
}

void PStepProgressWindow::setStepPosition(int32 position) {
    PStepProgress::setStepPosition(position);
    if (dialog) dialog->setStep(position);
}

void PStepProgressWindow::closeDialog() {
    if (!dialog) return;
    UMultiStepProgressDialog* closing = dialog;
    // Cleared first, so that a call coming back in while the window closes finds no dialog and
    // cannot release it twice.
    dialog = nullptr;
    // Somebody else may have closed the window already; the reference must be released in either
    // case.
    if (closing->isWindowOpen()) closing->closeNow();
    closing->release();
}
