// `UDialogProgressNotifier`: a progress notifier that shows its own `UProgressDialog`. The first
// begin opens the dialog with the title, text and dialog flags given at construction; text,
// range and value go to the dialog while it is open; the last end closes it. Nested begin and
// end pairs share the one dialog.
//
// The dialog's cancel button sets this notifier's own flag, which `isCancelled` reports along
// with a cancel flag a caller installs. The notifier keeps a reference to its open dialog and
// closes it when it goes. Main thread only.
#pragma once

#include "sequencer/foundation/streams/uprogressnotifier.h"

class UProgressDialog;

class UDialogProgressNotifier : public UProgressNotifier {
public:
    FOBJECT_TYPE(UDialogProgressNotifier, UProgressNotifier)

    // text may be null: the dialog then starts without one. flags are the dialog's.
    UDialogProgressNotifier(const char16* title, const char16* text, int32 flags);
    ~UDialogProgressNotifier() override;
    UDialogProgressNotifier(const UDialogProgressNotifier&) = delete;
    UDialogProgressNotifier& operator=(const UDialogProgressNotifier&) = delete;

    bool isCancelled() const override;
    void setPosition(int32 position) override;
    void beginProgress() override;
    void endProgress() override;
    void setInfoText(const ConstString& text) override;
    void setRange(int32 minimum, int32 maximum) override;

    // The open dialog, or null outside the outermost begin and end.
    UProgressDialog* getDialog() const { return dialog; }

private:
    void closeDialog();

    String title;
    String startText;
    int32 flags;
    bool cancelled = false;
    UProgressDialog* dialog = nullptr;
};
