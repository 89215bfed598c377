// `UDialogController`: the controller of a modal dialog built from a skin template. The template
// binds its controls to the controller's values by name (`findValue`), asks it for conditions and
// custom views, and the controller hears the user's edits through `notify`; subclasses add the
// values and the reactions.
//
// `runDialog` builds a `UModalDialog` around the template's view (with the dialog scheme active
// while it is built), adds the buttons the template's "buttons" ask for ("ok", "cancel", "help";
// a view the controller makes itself, with no template, gets OK and Cancel), makes the control
// tagged `getDefaultButtonTag` the default button (not with "cancel-is-default", which makes
// Cancel the default, first in its row) and runs it modally. The standard dialog's test hook
// answers first when one is set (ustandarddialog.h), so that a dialog's controller runs, and is
// tested, without a window. A reaction that ends the dialog calls `closeDialog`. The controller
// outlives the dialog and keeps the values its controls were bound to. Reference counted like
// every controller; main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

class UControl;
class UModalDialog;
class UValue;
class UIViewElement;
class UScheme;
class UView;

class UDialogController : public FController {
public:
    CMOBJECT_CLASS(UDialogController, FController)

    // The skin template the dialog is built from and the scheme its views draw with (may be null).
    explicit UDialogController(const char8* templateName = nullptr, UScheme* scheme = nullptr);
    UDialogController(const UDialogController& other);
    UDialogController& operator=(const UDialogController&) = delete;
    ~UDialogController() override;

    CmObject* clone() const override { return new UDialogController(*this); }

    // Builds and runs the dialog modally with the window style and title (null: the template's
    // title, else the template name); the window remembers its place under layoutName (null: the
    // template name). True when the user confirmed (OK, or a template without Cancel), false when
    // cancelled or when the dialog could not be shown. A dialog already running refuses a second
    // run (false). A template whose view cannot be built still runs, empty.
    virtual bool runDialog(uint32 windowFlags, const char16* title, const char8* layoutName = nullptr);
    // The value a control of the template binds to by name; the base has none. The controller
    // interface's value lookup asks here first.
    virtual UValue* getValue(const char8* name);
    // The tag of the control that becomes the default button; 1 (OK) in the base.
    virtual int32 getDefaultButtonTag() { return 1; }
    // The dialog while runDialog runs, else null (no reference).
    UModalDialog* getDialog() const { return dialog; }

    // Ends the running dialog with the given answer (confirmed: OK); its window, when it has
    // one, closes. Outside a run it changes nothing.
    virtual void closeDialog(bool confirmed);

    // Ends the running dialog with a dialog result: the OK tag (1) confirms, any other cancels.
    virtual void close(int32 result);
    // The dialog may always close.
    virtual bool canClose() { return true; }
    // The controller's template built by the current skin manager with this controller; null
    // when it has no such template. The caller owns the view.
    using FController::createView;
    virtual UView* createView();
    // The controller's template in the current skin manager's description; null for none.
    virtual UIViewElement* findTemplate();
    // The first control below view, depth first in subview order, whose tag is tag; null for none.
    static UControl* findControlByTag(UView* view, int32 tag);

    const String& getTemplateName() const { return templateName; }
    UScheme* getScheme() const { return scheme; }
    UValue* findValue(const char8* name) override;
    // The title and layout name of the running or last run.
    const String& getTitle() const { return title; }
    const String& getLayoutName() const { return layoutName; }
    uint32 getWindowFlags() const { return windowFlags; }
    bool isRunning() const { return running; }
    // Whether `closeDialog` ended the current run, and with which answer.
    bool isCloseRequested() const { return closeRequested; }
    bool getCloseAnswer() const { return closeAnswer; }

private:
    String templateName;
    UScheme* scheme = nullptr;
    String title;
    String layoutName;
    UModalDialog* dialog = nullptr;
    uint32 windowFlags = 0;
    bool running = false;
    bool closeRequested = false;
    bool closeAnswer = false;
};
