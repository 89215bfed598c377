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

class UControl;
class UValue;

class UModalDialog : public UWindow {
public:
    CMOBJECT_CLASS(UModalDialog, UWindow)

    // The tags addStandardButtons uses unless told others: skin templates and dialog controllers
    // tell OK by 1 and Cancel by -1.
    // kNoCancelTag as the Cancel tag of addStandardButtons leaves the Cancel button out.
    enum StandardTag : int32 { kOkTag = 1, kCancelTag = -1, kNoCancelTag = -2 };
    // The standard button row: height of a button and the margin around the row.
    static constexpr int32 kButtonWidth = 80;
    static constexpr int32 kButtonHeight = 24;
    static constexpr int32 kButtonMargin = 12;

    UModalDialog();
    UModalDialog(const URect& frame, uint32 style, const char16* title);
    // The window part only: the copy has no buttons and no result.
    UModalDialog(const UModalDialog& other);
    ~UModalDialog() override;

    int32 getWindowType() const override { return 2; }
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

    // Grows the client area by one button row and puts OK and Cancel in it at the bottom right
    // (attached to the bottom and right edges); a tag of 0, or kNoCancelTag for Cancel, leaves that
    // button out (Escape then ends the dialog with kNoCancelTag). name, when
    // given, names the row's views ("<name>.ok", "<name>.cancel"). False when the buttons were
    // added already.
    bool addStandardButtons(int32 okTag = kOkTag, int32 cancelTag = kCancelTag, const char8* name = nullptr);
    int32 getOkTag() const { return okTag; }
    int32 getCancelTag() const { return cancelTag; }
    // A button of the dialog: a value whose controller is the dialog and the control the scheme
    // made for it (null when the scheme makes no text buttons). The value is returned, no
    // reference added.
    UValue* addButton(const URect& frame, int32 tag, const char16* title, const char8* name = nullptr);
    // The value of the button with the tag, or null.
    UValue* findButtonValue(int32 tag) const;

    // An edit of a button value ends the dialog with its tag.
    void notify(CmObject* sender, int32 message) override;
    // Return (OK tag) and Escape (Cancel tag) with the standard buttons; without them the
    // default button (Return, Enter) and the Cancel button (Escape); else the window's keys.
    bool onKeyDown(const UKeyCode& key) override;
    // The first control below view (depth first) that is its dialog's default; null for none.
    static UControl* findDefaultControl(const UView* view);

private:
    std::vector<UValue*> buttonValues;
    int32 okTag = 0;
    int32 cancelTag = 0;
    int32 dialogResult = 0;
    bool ended = false;
};
