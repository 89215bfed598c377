// `UProgressDialogNotifier`: the progress notifier most long operations are handed. It makes its
// `UProgressDialog` (title, flags) at construction, hidden; the outermost begin opens it and the
// outermost end closes it at once (a later begin makes a fresh one). Range, value and text go to
// the dialog through the notifier's progress sink, so that settings made before the first begin
// reach it too; `setBusy` switches the bar's busy animation.
//
// A cancel flag installed with `setCancelFlag` gives the dialog its Abort button (and Escape),
// which set the flag; a caller without a flag of its own lets the notifier hold one
// (`useOwnCancelFlag`). The notifier closes an open dialog when it goes. Main thread only.
#pragma once

#include "sequencer/foundation/streams/uprogressnotifier.h"

class UProgressDialog;

class UProgressDialogNotifier : public UProgressNotifier {
public:
    FOBJECT_TYPE(UProgressDialogNotifier, UProgressNotifier)

    // text may be null: the dialog then starts without one. flags are the dialog's (16: the time
    // remaining; 4: busy).
    UProgressDialogNotifier(const char16* title, const char16* text, int32 flags);
    ~UProgressDialogNotifier() override;
    UProgressDialogNotifier(const UProgressDialogNotifier&) = delete;
    UProgressDialogNotifier& operator=(const UProgressDialogNotifier&) = delete;

    void begin() override;
    void end() override;
    void setCancelFlag(std::atomic<bool>* flag) override;
    void advance(int32 delta) override;
    void setBusy(bool busy) override;
    // A new dialog with the title and flags, no cancel flag.
    virtual UProgressDialog* createDialog();

    // Installs a cancel flag the notifier holds (cleared at each outermost begin).
    void useOwnCancelFlag();
    // The dialog: made at construction and at a begin after an end; null after the last end.
    UProgressDialog* getDialog() const { return dialog; }

private:
    // Range, value and text of the notifier go to the dialog.
    class DialogSink : public IProgressSink {
    public:
        explicit DialogSink(UProgressDialogNotifier* owner) : owner(owner) {}
        void setProgressMin(int32 value) override;
        void setProgressMax(int32 value) override;
        void setProgressValue(int32 value) override;
        void setProgressText(const ConstString& text) override;

    private:
        UProgressDialogNotifier* owner;
    };

    void makeDialog();
    void closeDialog();

    String title;
    int32 flags;
    UProgressDialog* dialog = nullptr;
    DialogSink sink{this};
    std::atomic<bool> ownCancel{false};
};
