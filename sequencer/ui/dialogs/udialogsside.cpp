// The dialogs' side of `IDialogs`, installed while static data is initialised: the standard
// dialog of a skin template, the progress dialog and the common text prompt.
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/dialogs/uprogressdialognotifier.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/window/core/idialogs.h"

// Forwards each request to the dialog code that answers it and keeps no state. Constructing the
// object installs it and destroying it installs null, so `IDialogs` is not left with a dangling
// pointer at shutdown.
class UDialogsSide : public IDialogs {
public:
    UDialogsSide() { IDialogs::install(this); }
    ~UDialogsSide() { IDialogs::install(nullptr); }

    bool runDialog(const char8* templateName, FController* controller, uint32 windowFlags,
                   const char16* title) override {
        return UStandardDialog::runDialog(templateName, controller, windowFlags, title);
    }
    void runTemplateView(const char8* templateName, IController* controller) override {
        UIWizard* wizard = UIWizard::current();
        if (!wizard) return;
        // The view belongs to this function and is released on every path after it is made. Only a
        // template whose root is a `UModalDialog` is run; any other is built and dropped unseen.
        UView* view = wizard->createView(templateName, nullptr, controller);
        if (!view) return;
        if (view->isTypeOf("UModalDialog")) static_cast<UModalDialog*>(view)->runModal();
        view->release();
    }
    bool numberInput(int32& value, const char16* prompt, int32 flags, int32 firstTimeoutMs,
                     int32 keyTimeoutMs) override {
        return UPopupInput::numberInput(value, prompt, flags, firstTimeoutMs, keyTimeoutMs);
    }
    UProgressNotifier* createProgressDialog(const char16* title, const char16* text, int32 flags) override {
        auto* progress = new UProgressDialogNotifier(title, text, flags);
        // The interface offers no parameter for a cancel flag, so the notifier is told to use its
        // own.
        progress->useOwnCancelFlag();
        return progress;
    }
    bool inputText(const char16* title, const char16* prompt, const char16* initial, String& out) override {
        return askText(title, prompt, initial, out);
    }
};

namespace {
// Nothing refers to this object by name; it exists for its constructor and destructor.
UDialogsSide dialogsSide;
} // namespace
