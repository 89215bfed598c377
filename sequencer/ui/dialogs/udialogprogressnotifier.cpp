/*
 * Shows progress in a dialog that opens at the outermost begin and closes at the matching end.
 * Each override calls the base first and then passes the change on, so the base state stays
 * complete even without a dialog and can fill a new one.
 */
#include "sequencer/ui/dialogs/udialogprogressnotifier.h"

#include "sequencer/ui/dialogs/uprogressdialog.h"

UDialogProgressNotifier::UDialogProgressNotifier(const char16* dialogTitle, const char16* text,
                                                 int32 dialogFlags)
    : title(dialogTitle ? dialogTitle : u""), startText(text ? text : u""), flags(dialogFlags) {}

UDialogProgressNotifier::~UDialogProgressNotifier() {
    closeDialog();
}

bool UDialogProgressNotifier::isCancelled() const {
    return cancelled || UProgressNotifier::isCancelled();
}

void UDialogProgressNotifier::setPosition(int32 position) {
    UProgressNotifier::setPosition(position);
    if (dialog) dialog->setProgress(position);
}

void UDialogProgressNotifier::beginProgress() {
    UProgressNotifier::beginProgress();
    if (getDepth() != 1 || dialog) return;
    // Cleared for each outermost run, or an earlier cancel would end the next one at once.
    cancelled = false;
    dialog = new UProgressDialog(title.text16(), &cancelled, flags);
    const String& info = getInfoText();
    dialog->setText(info.isEmpty() ? startText.text16() : info.text16());
    dialog->setMinimum(getMinimum());
    dialog->setMaximum(getMaximum());
    dialog->setProgress(getPosition());
    // The open dialog holds itself (the reference it was made with); ours keeps it valid when
    // somebody else closes it first.
    dialog->addRef();
    // A dialog that failed to open does not hold itself, so its creation reference is dropped
    // here; ours remains until `closeDialog`.
    if (!dialog->open()) dialog->release();
}

void UDialogProgressNotifier::endProgress() {
    UProgressNotifier::endProgress();
    if (getDepth() == 0) closeDialog();
}

void UDialogProgressNotifier::setInfoText(const ConstString& text) {
    UProgressNotifier::setInfoText(text);
    if (dialog) dialog->setText(String(text).text16());
}

void UDialogProgressNotifier::setRange(int32 minimum, int32 maximum) {
    UProgressNotifier::setRange(minimum, maximum);
    if (!dialog) return;
    dialog->setMinimum(minimum);
    dialog->setMaximum(maximum);
}

void UDialogProgressNotifier::closeDialog() {
    if (!dialog) return;
    UProgressDialog* closing = dialog;
    // Cleared first, so that calls arriving during the close find no dialog.
    dialog = nullptr;
    if (closing->isWindowOpen()) closing->close();
    closing->release();
}
