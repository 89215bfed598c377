// `UAlertWindow`: the alert box: a modal dialog with a text and up to three buttons in a row
// below it, which the box draws itself with the scheme's button element. Button 1 is the default
// button (it carries a ring; Left and Right move the ring); Return presses the default button,
// a click presses the button under the pointer, Escape and closing the window answer 0.
//
// For outside drivers (the desktop's view map) the window is named "alert"; a view "alertText"
// covers the text and holds a label whose name is the text; views "alertButton1".."alertButton3"
// cover the buttons. They draw nothing and take no clicks: the box still handles them.
//
// `UAlertController::alert` shows it when alerts are shown as windows. Owned like every window;
// main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/dialogs/umodaldialog.h"

#include <vector>

class UAlertWindow : public UModalDialog {
public:
    FOBJECT_TYPE(UAlertWindow, UModalDialog)

    static constexpr int32 kMaxButtons = 3;
    static constexpr const char16* kWindowName = u"alert";
    static constexpr const char16* kTextViewName = u"alertText";

    // kind: `UAlertController::Kind`; the window title. Buttons after the first missing one are
    // left out; a missing first button is the translated "OK". Sized to the text and the buttons.
    UAlertWindow(const char16* text, int32 kind, const char16* button1, const char16* button2,
                 const char16* button3);

    CmObject* clone() const override { return nullptr; }

    // The button pressed (1 to 3), 0 while none was or when the box was closed without one.
    int32 getAnswer() const { return getDialogResult(); }
    // Presses button number (1 to countButtons()); other numbers close the box with 0.
    void press(int32 number);

    int32 countButtons() const { return int32(buttons.size()); }
    // number 1 to countButtons(); the empty text outside.
    const String& getButtonTitle(int32 number) const;
    // In client coordinates; empty outside.
    FRect getButtonRect(int32 number) const;
    int32 getDefaultButton() const { return defaultButton; }
    const String& getText() const { return text; }
    int32 getKind() const { return kind; }

    bool onKeyDown(const UKeyCode& key) override;
    bool onMouseDown(const UPoint& where) override;
    bool drawFrame(const URect& update) override;

private:
    struct Button {
        String title;
        FRect rect;
    };
    void layout();
    void addNamedViews();

    String text;
    int32 kind;
    std::vector<Button> buttons;
    FRect textRect;
    int32 defaultButton = 1;
};
