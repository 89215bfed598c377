#include "sequencer/editors/media/pstepprogresswindow.h"

#include "sequencer/ui/dialogs/umultistepprogressdialog.h"

PStepProgressWindow::PStepProgressWindow(const char16* dialogTitle, int32 dialogFlags)
    : title(dialogTitle ? dialogTitle : u""), flags(dialogFlags) {}

PStepProgressWindow::~PStepProgressWindow() {
    closeDialog();
}

bool PStepProgressWindow::isCancelled() const {
    return cancelled || PStepProgress::isCancelled();
}

void PStepProgressWindow::setPosition(int32 position) {
    PStepProgress::setPosition(position);
    if (dialog) dialog->setProgress(position);
}

void PStepProgressWindow::beginProgress() {
    PStepProgress::beginProgress();
    if (getDepth() != 1 || dialog) return;
    cancelled = false;
    dialog = new UMultiStepProgressDialog(title.text16(), &cancelled, flags);
    dialog->setText(getInfoText().text16());
    dialog->setMinimum(getMinimum());
    dialog->setMaximum(getMaximum());
    dialog->setProgress(getPosition());
    dialog->setStepText(getStepText().text16());
    dialog->setStepCount(getStepCount());
    dialog->setStepPosition(getStepPosition());
    // The open dialog holds itself (the reference it was made with); ours keeps it valid when
    // somebody else closes it first.
    dialog->addRef();
    if (!dialog->open()) dialog->release();
}

void PStepProgressWindow::endProgress() {
    PStepProgress::endProgress();
    if (getDepth() == 0) closeDialog();
}

void PStepProgressWindow::setInfoText(const ConstString& text) {
    PStepProgress::setInfoText(text);
    if (dialog) dialog->setText(String(text).text16());
}

void PStepProgressWindow::setRange(int32 minimum, int32 maximum) {
    PStepProgress::setRange(minimum, maximum);
    if (!dialog) return;
    dialog->setMinimum(minimum);
    dialog->setMaximum(maximum);
}

void PStepProgressWindow::setStepText(const ConstString& text) {
    PStepProgress::setStepText(text);
    if (dialog) dialog->setStepText(String(text).text16());
}

void PStepProgressWindow::setStepCount(int32 count) {
    PStepProgress::setStepCount(count);
    if (dialog) dialog->setStepCount(count);
}

void PStepProgressWindow::setStepPosition(int32 position) {
    PStepProgress::setStepPosition(position);
    if (dialog) dialog->setStepPosition(position);
}

void PStepProgressWindow::closeDialog() {
    if (!dialog) return;
    UMultiStepProgressDialog* closing = dialog;
    dialog = nullptr;
    if (closing->isWindowOpen()) closing->close();
    closing->release();
}
