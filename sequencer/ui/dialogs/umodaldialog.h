// `UModalDialog`: the window of every modal dialog (type 2): opened with `runModal`, which runs
// until the dialog is closed or its modal state ends.
//
// A dialog ends with a result (`endDialog`): the tag of the button that ended it, or 0 when it
// was closed otherwise. `addStandardButtons` puts OK and Cancel at the bottom right, made by the
// scheme's text button control over values whose controller is the dialog: a press reports an
// edit of the value, and the dialog ends with the value's tag. Return ends it with the OK tag
// and Escape with the Cancel tag once the standard buttons were added, whether or not the scheme
// made button views; without them Return and Enter press the dialog's default button
// (`UControl::isDefault`, the first in the view tree) and Escape presses its Cancel button (the
// first control tagged kCancelTag), ending a dialog without one with kCancelTag.
//
// The dialogs that have an unattended answer for tests (the alert, the standard dialog, the
// number question) show windows only once the program switched them on (`setShowsWindows`), a UI
// controller exists and they are asked on the main thread; otherwise they answer without a
// window.
//
// `endDialog` on a dialog in its own loop leaves that loop at once (a posted close would wait for a
// loop that is not running), so a dialog opened from a posted message closes too.
//
// Owned like every window (an open window holds itself; `runModal` adds a reference for the
// caller). Main thread only.
#pragma once

#include "sequencer/ui/window/windows/uwindow.h"

#include <vector>

class FMessage;
class UControl;
class UValue;

class UModalDialog : public UWindow {
public:
    CMOBJECT_CLASS(UModalDialog, UWindow)

    // The tags addStandardButtons uses unless told others: skin templates and dialog controllers
    // tell OK by 1 and Cancel by -1.
    // kNoCancelTag as the Cancel tag of addStandardButtons leaves the Cancel button out.
    enum StandardTag : int32 { kOkTag = 1, kCancelTag = -1, kNoCancelTag = -2 };
    // What addStandardButtons asks the window's controller: the values the buttons bind to, the
    // flags that keep the remote focus off them, and the enquiries (answered 1 with a title in
    // the message's key) of their titles.
    static constexpr const char8* kOkObject = "ok";
    static constexpr const char8* kCancelObject = "cancel";
    static constexpr const char8* kOkNoRemoteFlag = "actionFocusNoRemote";
    static constexpr const char8* kCancelNoRemoteFlag = "cancelFocusNoRemote";
    static constexpr const char8* kEnquireActionNameMessage = "EnquireActionButtonName";
    static constexpr const char8* kActionNameKey = "ActionButtonName";
    static constexpr const char8* kEnquireCancelNameMessage = "EnquireCancelButtonName";
    static constexpr const char8* kCancelNameKey = "CancelButtonName";
    // Sent to the controller when OK is pressed; the answer -1 keeps the dialog open.
    static constexpr const char8* kModalApplyMessage = "modal apply";
    // The scheme colour a dialog is filled with (a plain window takes "windowback").
    static constexpr const char8* kBackgroundColor = "dialogback";

    // The standard button row: height of a button and the margin around the row.
    static constexpr int32 kButtonWidth = 80;
    static constexpr int32 kButtonHeight = 24;
    static constexpr int32 kButtonMargin = 12;

    UModalDialog();
    // The style gets the dialog look and Tab navigation; the dialog opens centred unless it is
    // placed (setPosition) before it opens.
    UModalDialog(const URect& frame, uint32 style, const char16* title);
    // The window part and the default button: the copy refers to the source's default button
    // (with a reference of its own) and leaves its default look alone; it has no buttons of its
    // own and no result.
    UModalDialog(const UModalDialog& other);
    ~UModalDialog() override;

    int32 getWindowType() const override { return 2; }
    // A dialog draws with the dialog scheme (the default scheme while there is none).
    UScheme* getDefaultScheme() const override;
    // The dialog's own background when one was set, else the scheme's "dialogback".
    const UBrush* getBackgroundBrush(UView* requester) const override;
    CmObject* clone() const override { return new UModalDialog(*this); }

    // Whether the dialogs with an unattended answer show windows: switched on, a UI controller
    // exists and the caller is on the main thread. Off by default.
    static void setShowsWindows(bool on);
    static bool showsWindows();

    // Runs the dialog modally to its end and answers its result; a dialog still open when the
    // loop returned (the program quits) is closed. As with runModal the caller keeps one
    // reference and releases it afterwards.
    int32 run();

    // Records the result and ends the dialog: one in its own loop leaves the loop, and run
    // closes it; another open one is asked to close (posted, so that the dialog never goes away
    // in the middle of its own event handling). The first result counts.
    virtual void endDialog(int32 result);
    // The result the dialog ended with; 0 while running and when closed without one.
    int32 getDialogResult() const { return dialogResult; }
    bool hasEnded() const { return ended; }

    // Adds the standard button bar below the content: a row of OK and Cancel (made by the
    // scheme's text button control, titled "OK" and "Cancel" or what the controller answers to
    // "EnquireActionButtonName" / "EnquireCancelButtonName"), right aligned in a bar attached to
    // the left, right and bottom edges; OK becomes the default button. The window grows by the
    // bar (not with the scheme flag "styleDialogButtonsOnContent", where the bar lies over the
    // bottom of the content) and widens when the row and the Help button leave less than four
    // margins free. The controller's objects "ok" and "cancel" are values the buttons bind to in
    // place of the dialog's own; its flags "actionFocusNoRemote" and "cancelFocusNoRemote" keep
    // the remote focus off them. cancelTag kNoCancelTag leaves Cancel out (Escape then ends the
    // dialog with kNoCancelTag); a helpId adds a Help button at the bar's left once the online
    // help exists; okPosition, when given, receives the OK button's top-left corner in window
    // coordinates. False when the buttons were added already.
    bool addStandardButtons(int32 okTag = kOkTag, int32 cancelTag = kCancelTag, const char8* helpId = nullptr,
                            UPoint* okPosition = nullptr);
    int32 getOkTag() const { return okTag; }
    int32 getCancelTag() const { return cancelTag; }
    // A button of the dialog: a value whose controller is the dialog and the control the scheme
    // made for it (null when the scheme makes no text buttons). The value is returned, no
    // reference added.
    UValue* addButton(const URect& frame, int32 tag, const char16* title, const char8* name = nullptr);
    // Names the standard buttons' views "<name>.ok" and "<name>.cancel" for outside drivers;
    // takes effect at the next addStandardButtons.
    void setButtonRowName(const char8* name);
    // The Help button alone at the bottom left (once the online help exists); false without.
    bool addHelpButton(const char8* helpId);

    // The scheme metrics of the button bar.
    struct ButtonBarMetrics {
        int32 insetH = 8;      // "dlg.btn.inset.h"
        int32 insetV = 8;      // "dlg.btn.inset.v"
        int32 sizerInset = 18; // "dlg.btn.sizer.inset"
    };
    // The bar's rectangle in client coordinates of a client area clientWidth x clientHeight that
    // has not grown for the bar yet: below the client area, or with onContent over its bottom;
    // sizeGrip keeps the bar's right edge off the size grip.
    static URect getButtonBarRect(int32 clientWidth, int32 clientHeight, int32 rowHeight,
                                  const ButtonBarMetrics& metrics, bool onContent, bool sizeGrip);

    // The control that Return presses and that shows the default look, or null.
    void setDefaultButton(UControl* control);
    UControl* getDefaultButton() const { return defaultButton; }
    // The first control (depth first below view) whose tag is tag; null when none.
    static UControl* findControlByTag(const UView* view, int32 tag);
    // The value of the button with the tag, or null.
    UValue* findButtonValue(int32 tag) const;

    // An edit of a button value ends the dialog with its tag (OK unless the controller answers
    // -1 to kModalApplyMessage); every other notification goes on to the window's controller.
    void notify(CmObject* sender, int32 message) override;
    // The focus messages of the desktop move the default look: a focused control that can be a
    // default shows it, and the default button shows it again once anything else has the focus.
    int32 handleMessage(FMessage* message) override;
    // Chooses the default button when none is set (the control marked as the standard default,
    // else the lowest, then leftmost, button), gives the buttons letter shortcuts, opens the
    // window and focuses the default button when nothing has the focus yet.
    bool open() override;
    // Return and Enter press the default button (without one, the OK tag ends a dialog with the
    // standard buttons); Escape ends it with the Cancel tag unless the controller refuses the close
    // request, and without the standard buttons
    // presses the dialog's own Cancel button (or ends it cancelled when it has none); a button's
    // shortcut letter presses it; else the window's keys.
    bool onKeyDown(const UKeyCode& key) override;
    // The first control below view (depth first) that is its dialog's default; null for none.
    static UControl* findDefaultControl(const UView* view);
    // Gives each button below view, in tree order, the first letter of its title (of its English
    // text in an East Asian language) that no earlier button took; a button without a free
    // letter loses its shortcut.
    static void assignShortcuts(UView* view, bool eastAsian);

protected:
    // The close request without the close: asks canClose and the controller ("MsgCloseRequest";
    // -1 refuses). True when the dialog may close.
    bool mayClose();

private:
    std::vector<UValue*> buttonValues;
    int32 okTag = 0;
    int32 cancelTag = 0;
    UControl* defaultButton = nullptr;
    // The default button came with a copy of another dialog, which still shows it as its default.
    bool defaultButtonShared = false;
    String rowName;
    int32 dialogResult = 0;
    bool ended = false;
};
