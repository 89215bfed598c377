// `UFileSelectorWindow`: the program's own file selector: a modal dialog with a path field that
// holds the start path (the system's text of it), OK and Cancel. Its mode decides what OK
// accepts: an existing file (open); a name in an existing folder that is not a folder itself
// (save): without an extension of the offered types it gets the chosen type's extension, and a
// file of that name is replaced only when the user answers "Replace"; an existing folder (folder
// selection), or a missing one in an existing folder, made when the user answers "Create". A
// path must be absolute. A path OK does not accept keeps the dialog open with the reason shown
// under the field.
//
// It holds one path in every mode, so opening several files answers the one path it holds.
// While it runs it tells the selection's listener (`IFileSelectorEvents`) of the path OK took
// ("NewSelectedPath") and, once the run's list holds that path, of the close ("OkClicked" or
// "kCancelClicked").
//
// `UFileSelectorWindow::install` makes it the file system layer's `IFileSelector`, through which
// `FShellActions` and `UFileSelector` select files and folders. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/ui/dialogs/umodaldialog.h"

class CmContainer;
class FNPath;
class ULabel;
class UStringValue;
class UTextEdit;

class UFileSelectorWindow : public UModalDialog {
public:
    FOBJECT_TYPE(UFileSelectorWindow, UModalDialog)

    // The name of the button row's views ("fileSelector.ok", "fileSelector.cancel").
    static constexpr const char8* kButtonsName = "fileSelector";
    static constexpr const char16* kReplaceText = u"\"%s\" already exists. Do you want to replace it?";
    static constexpr const char16* kCreateFolderText =
        u"The folder \"%s\" does not exist. Do you want to create it?";

    // mode: `FileSelectorRequest::Mode`; start may be null (an empty field). types (`FFileType`
    // objects, not owned, may be null) and initialType: the request's, for the save extension.
    UFileSelectorWindow(int32 mode, const char16* title, FNPath* start, const CmContainer* types = nullptr,
                        int16 initialType = 0);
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
    // with the reason in problem. Asks the replace and create questions (`UAlertController`);
    // a folder the user agreed to is made here.
    FNPath* acceptPath(const char16* text, String& problem) const;
    // After OK: the accepted path (a new reference for the caller), else null.
    FNPath* takeChosen();

    // Told of the path OK takes; not owned, may be null.
    void setEvents(IFileSelectorEvents* listener) { events = listener; }

    // OK ends the dialog only with a path the mode accepts.
    void endDialog(int32 result) override;

    // Installs the window as the file selector of `FShellActions` (once per process; again
    // after uninstall).
    static void install();
    static void uninstall();
    static IFileSelector* getSelector();

private:
    // Asks to make the missing folder (its parent must exist) and makes it on "Create". False
    // when not asked, declined, or not made (why tells).
    bool offerNewFolder(FNPath& folder, String& why) const;

    int32 mode;
    const CmContainer* types;
    int16 initialType;
    UStringValue* pathValue = nullptr;
    UTextEdit* field = nullptr;
    ULabel* problemLabel = nullptr;
    String problem;
    FNPath* chosen = nullptr;
    IFileSelectorEvents* events = nullptr;
};
