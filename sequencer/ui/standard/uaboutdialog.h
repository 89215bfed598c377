// `UAboutDialog`: the window of the splash screen and of the about box: the product picture with
// text labels over it. The splash screen stays open without blocking, on top of the other
// windows, while the program starts, and shows the start-up steps in its status label; the about
// box runs modally until the user clicks it or presses Return or Escape.
//
// `showDialog` hands the creation reference to the window system: a splash window is held by itself
// until it is closed (`close`), an about box is released when its run ends. A caller that keeps
// the pointer of a splash window adds a reference of its own. Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

class UBitmap;
class UFont;
class ULabel;

class UAboutDialog : public UModalDialog {
public:
    FOBJECT_TYPE(UAboutDialog, UModalDialog)

    // picture: a reference is taken; the client area takes its size (400 x 300 without one).
    UAboutDialog(bool splashMode, const char16* titleText, UBitmap* picture);
    ~UAboutDialog() override;

    CmObject* clone() const override { return nullptr; }

    // A label over the picture (the dialog owns it); style: `ULabel` alignment bits (1 left). The
    // label, no reference added.
    ULabel* addLabel(const URect& rect, const char16* text, const UFont& font, int32 style);
    // The label the splash screen shows its progress in; null until set. Not owned separately.
    void setStatusLabel(ULabel* label) { statusLabel = label; }
    ULabel* getStatusLabel() const { return statusLabel; }
    // The status label's text, painted at once; nothing without a status label.
    void setStatusText(const char16* text);
    // Paints the whole window now, also while no main loop runs (the splash during start-up).
    void paintNow();

    bool isSplash() const { return splash; }
    UBitmap* getPicture() const { return picture; }

    // Splash: opens the window on top without a loop and without taking the focus, and paints
    // it. About box: runs it modally, then releases it. (The window's own show() opens it as any
    // window.)
    void showDialog();

    // The about box ends on a click and on Return or Escape; the splash screen takes no input.
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool drawFrame(const URect& update) override;

private:
    bool splash;
    UBitmap* picture;
    ULabel* statusLabel = nullptr;
};
