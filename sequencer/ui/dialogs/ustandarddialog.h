// `UStandardDialog`: the modal dialog that wraps one content view (usually built from a skin
// template by name), adds OK and Cancel itself and turns their presses into an answer: confirmed
// or cancelled. It starts cancelled; OK (unless the controller answers -1 to "modal apply") and
// the message "modal ok" confirm it, "modal cancel" cancels it again. Cancel, Escape and the
// window's close button ask the controller first ("MsgCloseRequest"; -1 keeps the dialog open).
//
// `runDialog` builds the template's view (the skin's template, else the controller's own view of
// that name) with the controller's `IController` callbacks (findValue, checkCondition, createView,
// onViewCreated) and runs it; `runWithView` runs an existing view. Both hand the controller to the
// test hook when one is set: the hook stands for the user; it may set the controller's values,
// press its buttons and answer true (confirmed) or false (cancelled). Without a hook, and with
// dialog windows shown (`UModalDialog::showsWindows`), the dialog opens with the template's buttons
// below the view (unless the controller's condition "skipAddStandardButtons" holds). The
// template's "buttons" name "ok" and "cancel" (a view the controller makes has both; a template
// with neither gets OK; one with Cancel alone gets Cancel, its default button); without Cancel
// the dialog always counts as confirmed. "cancel-is-default" makes Cancel the default button,
// first in the row; "help" adds a Help button and "sizelimit" limits the window's size (else the
// size it opens with is its minimum). The controller may end the dialog itself (`endDialog`).
// Without a hook, without windows or without a view of the template it answers as if the user
// cancelled (false), as `UAlertController` answers its alerts unattended. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

#include <functional>

class FController;
class UIWizard;
class UView;

class UStandardDialog : public UModalDialog {
public:
    CMOBJECT_CLASS(UStandardDialog, UModalDialog)

    // The name of the standard buttons' views ("standard.ok", "standard.cancel").
    static constexpr const char8* kButtonRowName = "standard";
    // Messages a content view or controller sends the dialog: confirm it, or cancel it again.
    static constexpr const char8* kModalOkMessage = "modal ok";
    static constexpr const char8* kModalCancelMessage = "modal cancel";
    // The controller's condition that leaves the OK/Cancel row out.
    static constexpr const char8* kSkipButtonsCondition = "skipAddStandardButtons";

    UStandardDialog();
    // Wraps content (the dialog takes the caller's reference): the title, else the view's name;
    // the view's size plus the "dlg.inset" margins and the button row below it; the controller
    // (may be null) hears the window's messages and answers the buttons' questions. The size it
    // gets is its minimum size. hasOk false leaves OK out of the row (a template with Cancel alone).
    UStandardDialog(UView* content, uint32 style, bool hasCancel, const char16* title, const char8* helpId,
                    FController* controller, bool hasOk = true);
    UStandardDialog(const UStandardDialog& other);

    CmObject* clone() const override { return new UStandardDialog(*this); }

    bool isCancelled() const { return cancelled; }
    bool hasCancel() const { return withCancel; }
    // The answer once the dialog has run: confirmed, or no Cancel button to cancel with.
    bool isConfirmed() const { return !withCancel || !cancelled; }

    // OK (tag 1) confirms and closes unless the controller refuses "modal apply"; Cancel (tag -1)
    // asks the controller whether the dialog may close.
    void notify(CmObject* sender, int32 message) override;
    // "modal ok" and "modal cancel"; else the modal dialog's messages.
    int32 handleMessage(FMessage* message) override;
    // The default button comes first in its row.
    void attached(UView* parent) override;
    // Escape asks the controller whether the dialog may close ("MsgCloseRequest") and cancels it.
    bool onKeyDown(const UKeyCode& key) override;

    // Stands for the user while the dialog runs; answers whether the user confirmed.
    using Hook = std::function<bool(const char8* templateName, FController* controller, const char16* title)>;

    // Runs the dialog of the template with the controller; true when confirmed (or the template
    // has no Cancel). A null controller or an empty template name gives false without asking
    // the hook. The controller keeps one extra reference for the length of the run. style 0
    // takes the template's window style; a null or empty title the template's title, else the
    // view's name; wizard null the program's; the window remembers its place under layoutName
    // (null: the template name) and layoutIndex.
    static bool runDialog(const char8* templateName, FController* controller, uint32 style,
                          const char16* title, UIWizard* wizard = nullptr, const char8* layoutName = nullptr,
                          int32 layoutIndex = 0);
    // Runs an existing view (the call takes the caller's reference) in a standard dialog with OK
    // and, with hasCancel, Cancel; true when confirmed. The hook, when set, answers with the
    // view's name as the template name; without windows it answers false.
    static bool runWithView(UView* content, uint32 style, bool hasCancel, const char16* title,
                            FController* controller);

    // The dialog window of the template's view, its size and title, with the standard buttons
    // unless the controller skips them; the caller gets the reference. Null without a view.
    static UStandardDialog* buildDialog(const char8* templateName, FController* controller, uint32 style,
                                        const char16* title, UIWizard* wizard = nullptr);
    // The view of the template: the skin's, else the controller's createView of that name, or null.
    static UView* createTemplateView(const char8* templateName, FController* controller,
                                     UIWizard* wizard = nullptr);

    // Ends the dialog running for the controller (the innermost when nested): confirmed with
    // OK, else as Cancel. False when no dialog of the controller runs.
    static bool endDialog(FController* controller, bool confirmed);
    // Ending with the OK tag confirms (Return where the scheme made no button views, or the
    // controller's own end).
    void endDialog(int32 result) override;

    // The hook that answers the next dialogs; an empty hook restores the default answer (cancel).
    static void setHook(Hook hook);
    // Asks the hook, when one is set: true when it answered (confirmed holds its answer).
    static bool answerByHook(const char8* templateName, FController* controller, const char16* title,
                             bool& confirmed);
    // Whether the standard OK and Cancel buttons would be added for the controller: not when its
    // condition "skipAddStandardButtons" is true.
    static bool addsStandardButtons(FController* controller);

    // Runs a dialog that was built by the caller modally and keeps it findable by its controller
    // for endDialog while it runs; answers the dialog's result.
    static int32 runRegistered(UModalDialog* dialog, FController* controller);

    // The template and title of the last dialog run, and the number of runs since the start, for
    // tests.
    static const char8* getLastTemplateName();
    static int32 countRuns();
    // Counts a run of the template (the dialog controller's runs count too).
    static void noteRun(const char8* templateName);

private:
    bool cancelled = true;
    bool withCancel = true;
};
