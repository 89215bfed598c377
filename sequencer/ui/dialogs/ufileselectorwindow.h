// `UFileSelectorWindow`: the program's own file selector: a modal dialog with a path field that
// holds the start path, OK and Cancel. Its mode decides what OK accepts: an existing file (open),
// a name in an existing folder that is not a folder itself (save), an existing folder (folder
// selection); a path must be absolute ("/" or "\" separators). A path OK does not accept keeps the
// dialog open with the reason shown under the field.
//
// `UFileSelectorWindow::install` makes it the file system layer's `IFileSelector`, through which
// `FShellActions` and `UFileSelector` select files and folders. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/ui/dialogs/umodaldialog.h"

class FNPath;
class ULabel;
class UStringValue;
class UTextEdit;

class UFileSelectorWindow : public UModalDialog {
public:
    FOBJECT_TYPE(UFileSelectorWindow, UModalDialog)

    // mode: `FileSelectorRequest::Mode`; start may be null (an empty field).
    UFileSelectorWindow(int32 mode, const char16* title, FNPath* start);
    ~UFileSelectorWindow() override;

    CmObject* clone() const override { return nullptr; }

    int32 getMode() const { return mode; }
    // The field's text: typed, else the start path in native form.
    String getPathText() const;
    void setPathText(const char16* text);
    UTextEdit* getPathField() const { return field; }
    // The reason the last OK was refused; empty when none was.
    const String& getProblem() const { return problem; }

    // The path the text names, when the mode accepts it (a new path for the caller); else null
    // with the reason in problem.
    FNPath* acceptPath(const char16* text, String& problem) const;
    // After OK: the accepted path (a new reference for the caller), else null.
    FNPath* takeChosen();

    // OK ends the dialog only with a path the mode accepts.
    void endDialog(int32 result) override;

    // Installs the window as the file selector of `FShellActions` (once per process; again
    // after uninstall).
    static void install();
    static void uninstall();
    static IFileSelector* getSelector();

private:
    int32 mode;
    UStringValue* pathValue = nullptr;
    UTextEdit* field = nullptr;
    ULabel* problemLabel = nullptr;
    String problem;
    FNPath* chosen = nullptr;
};
