/*
 * Couples the begin/end nesting of the base notifier to the life of one dialog. Changes made on
 * the notifier reach the dialog through the sink, which drops them while there is no dialog.
 * makeDialog and closeDialog attach and detach dialog and sink together, so the pointer is null
 * between an outermost end and the next begin. Only advance reads back, taking the dialog's own
 * progress as its starting point.
 */
#include "sequencer/ui/dialogs/uprogressdialognotifier.h"

#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "sequencer/ui/views/ucontrol.h"

UProgressDialogNotifier::UProgressDialogNotifier(const char16* dialogTitle, const char16* text,
                                                 int32 dialogFlags)
    : title(dialogTitle ? dialogTitle : u""), flags(dialogFlags) {
    // The sink must be in place before the text is set, or the text would not reach the dialog.
    // createDialog is virtual, but a call from here resolves to this class's version; an override
    // applies from the next makeDialog in begin.
    makeDialog();
    if (text) setText(ConstString(text));
}

UProgressDialogNotifier::~UProgressDialogNotifier() {
    closeDialog();
}

UProgressDialog* UProgressDialogNotifier::createDialog() {
    return new UProgressDialog(title.isEmpty() ? nullptr : title.text16(), nullptr, flags);
}

void UProgressDialogNotifier::makeDialog() {
    dialog = createDialog();
    setProgressSink(&sink);
    if (std::atomic<bool>* flag = getCancelFlag()) dialog->setCancelFlag(flag);
}

void UProgressDialogNotifier::begin() {
    const bool outermost = !isActive();
    UProgressNotifier::begin();
    if (!outermost) return;
    // Only the outermost begin clears the flag, so a nested begin keeps an abort already
    // requested; a caller's own flag is left alone.
    if (getCancelFlag() == &ownCancel) ownCancel.store(false);
    if (!dialog) {
        // A fresh dialog for a later operation takes what the notifier holds.
        makeDialog();
        dialog->setText(getText().text16());
        dialog->setMin(getMinimum());
        dialog->setMax(getMaximum());
        dialog->setProgress(getValue());
        if (isBusy()) setBusy(true);
    }
    // The open dialog holds itself (the reference it was made with); ours keeps it valid when
    // somebody else closes it first.
    dialog->addRef();
    // A failed open gives back the reference just added; the notifier's own stays, so the hidden
    // dialog still takes progress until end.
    if (!dialog->open()) dialog->release();
}

void UProgressDialogNotifier::end() {
    UProgressNotifier::end();
    if (!isActive()) closeDialog();
}

void UProgressDialogNotifier::setCancelFlag(std::atomic<bool>* flag) {
    if (dialog) dialog->setCancelFlag(flag);
    UProgressNotifier::setCancelFlag(flag);
}

void UProgressDialogNotifier::useOwnCancelFlag() {
    ownCancel.store(false);
    setCancelFlag(&ownCancel);
}

void UProgressDialogNotifier::advance(int32 delta) {
    if (!dialog) {
        UProgressNotifier::advance(delta);
        return;
    }
    UProgressNotifier::setValue(static_cast<int32>(int64(dialog->getProgress()) + delta));
}

void UProgressDialogNotifier::setBusy(bool busy) {
    UProgressNotifier::setBusy(busy);
    if (!dialog) return;
    if (UControl* bar = dialog->getProgressBar()) {
        const uint32 style = bar->getStyle();
        bar->setStyle(busy ? (style | UProgressDialog::kBusy) : (style & ~uint32(UProgressDialog::kBusy)));
    }
}

void UProgressDialogNotifier::closeDialog() {
    // Sink and pointer are cleared before the window closes, so nothing that runs during the close
    // reaches this dialog through the notifier.
    setProgressSink(nullptr);
    if (!dialog) return;
    UProgressDialog* closing = dialog;
    dialog = nullptr;
    if (closing->isWindowOpen()) {
        closing->closeNow();
        // The window's own reference went with the close; ours follows.
        closing->release();
    } else {
        closing->release();
    }
}

void UProgressDialogNotifier::DialogSink::setProgressMin(int32 value) {
    if (owner->dialog) owner->dialog->setMin(value);
}

void UProgressDialogNotifier::DialogSink::setProgressMax(int32 value) {
    if (owner->dialog) owner->dialog->setMax(value);
}

void UProgressDialogNotifier::DialogSink::setProgressValue(int32 value) {
    if (owner->dialog) owner->dialog->setProgress(value);
}

void UProgressDialogNotifier::DialogSink::setProgressText(const ConstString& text) {
    if (owner->dialog) owner->dialog->setText(String(text).text16());
}
