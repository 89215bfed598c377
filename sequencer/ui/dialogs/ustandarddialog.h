// `UStandardDialog`: builds a dialog window from a skin template through a controller's
// `IController` callbacks (findValue, checkCondition, createView, onViewCreated) and runs it
// modally.
//
// `runDialog` hands the controller to the test hook when one is set: the hook stands for the
// user; it may set the controller's values, press its buttons and answer true (confirmed) or false
// (cancelled). Without a hook, and with dialog windows shown (`UModalDialog::showsWindows`), it
// builds the template's view (the skin's template, else the controller's own view of that name)
// into a `UModalDialog` with the template's buttons below it (unless the controller's condition
// "skipAddStandardButtons" holds) and runs it: OK confirms; Cancel, Escape and closing the window
// cancel; the controller may end the dialog itself (`endDialog`). The template's "buttons" name
// "ok" and "cancel" (a view the controller makes has both; a template with neither gets OK;
// one with Cancel alone gets Cancel, its default button); without Cancel the dialog always
// counts as confirmed. "cancel-is-default" makes Cancel the default button, first in the row;
// "help" adds a Help button and "sizelimit" limits the window's size. Without a hook, without
// windows or without a view of the template it answers as if the user cancelled (false), as
// `UAlertController` answers its alerts unattended. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <functional>

class FController;
class FSkinManager;
class UModalDialog;
class UView;

class UStandardDialog {
public:
    // The name of the standard buttons' views ("standard.ok", "standard.cancel").
    static constexpr const char8* kButtonRowName = "standard";

    // Stands for the user while the dialog runs; answers whether the user confirmed.
    using Hook = std::function<bool(const char8* templateName, FController* controller, const char16* title)>;

    // Runs the dialog of the template with the controller; true when confirmed. A null controller
    // or an empty template name gives false without asking the hook. The controller keeps one
    // extra reference for the length of the run. windowFlags are added to the dialog style.
    static bool runDialog(const char8* templateName, FController* controller, uint32 windowFlags,
                          const char16* title, FSkinManager* skinManager = nullptr);

    // The dialog window of the template's view, its size and title, with the standard buttons
    // unless the controller skips them; the caller gets the reference. Null without a view.
    static UModalDialog* buildDialog(const char8* templateName, FController* controller, uint32 windowFlags,
                                     const char16* title);
    // The view of the template: the skin's, else the controller's createView of that name, or null.
    static UView* createTemplateView(const char8* templateName, FController* controller);

    // Ends the dialog running for the controller (the innermost when nested): confirmed with
    // OK, else as Cancel. False when no dialog of the controller runs.
    static bool endDialog(FController* controller, bool confirmed);

    // The hook that answers the next dialogs; an empty hook restores the default answer (cancel).
    static void setHook(Hook hook);
    // Whether the standard OK and Cancel buttons would be added for the controller: not when its
    // condition "skipAddStandardButtons" is true.
    static bool addsStandardButtons(FController* controller);

    // The template and title of the last dialog run, and the number of runs since the start, for
    // tests.
    static const char8* getLastTemplateName();
    static int32 countRuns();
};
