// `UStandardDialog`: builds a dialog window from a skin template through a controller's
// `IController` callbacks (findValue, checkCondition, createView, onViewCreated) and runs it
// modally.
//
// Until skins can be read there is no template to build from: `runDialog` hands the controller to
// the test hook when one is set, and otherwise answers as if the user cancelled (false), as
// `UAlertController` answers its alerts unattended. The hook stands for the user: it may set the
// controller's values, press its buttons and answer true (confirmed) or false (cancelled). Main
// thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <functional>

class FController;
class FSkinManager;

class UStandardDialog {
public:
    // Stands for the user while the dialog runs; answers whether the user confirmed.
    using Hook = std::function<bool(const char8* templateName, FController* controller, const char16* title)>;

    // Runs the dialog of the template with the controller; true when confirmed. A null controller
    // or an empty template name gives false without asking the hook. The controller keeps one
    // extra reference for the length of the run.
    static bool runDialog(const char8* templateName, FController* controller, uint32 windowFlags,
                          const char16* title, FSkinManager* skinManager = nullptr);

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
