// `UTextButton`: the standard push button of the schemes: a control drawn by the scheme as a
// button with its title, pressed while the mouse holds it. A click (press and release inside)
// is a user edit of its value: a push button sets the value to its maximum as an edit (the
// value's controller is told, message 1) and then puts it back to its minimum without telling
// the controller, so every click reports a press; with the toggle style the click switches the
// value between its minimum and maximum instead.
//
// The default button of a dialog (setDefault) is drawn with the default look, and Return or
// Enter in its modal dialog presses it. A key code may name a further key that presses it.
// Return and Enter (with any modifiers) press a focused button; the space bar does not.
//
// Made with an empty rectangle it sizes itself to its title, at least the scheme's button size.
//
// Made by `UScheme::createControl` (kind 0), by its class name ("UTextButton") or directly.
// Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/utextcontrol.h"

class UTextButton : public UTextControl {
public:
    CMOBJECT_CLASS(UTextButton, UTextControl)

    enum Style : uint32 { kToggle = 0x1 };

    // Focusable, with a value of its own and no title; not sized.
    UTextButton();
    // value: see `UControl` (null makes one of its own); title may be null. An empty frame (left
    // at or past right, or top at or past bottom) is sized to the title (sizeToContent).
    UTextButton(const URect& frame, UValue* value, const char16* title, uint32 style);
    UTextButton(const UTextButton& other) = default;

    CmObject* clone() const override { return new UTextButton(*this); }

    bool drawSubViews(const URect& update) override;
    // Tracks the press; a release inside clicks. A disabled button (or value) takes no clicks.
    bool onMouseDown(const UPoint& where) override;
    // Return and Enter, whatever the modifiers, click a focused button.
    bool onKeyDown(const UKeyCode& key) override;
    // Wide enough for the title in the dialog scheme's label font plus 25 and at least the own
    // scheme's "buttonwidth" wide and "buttonheight" high. Attached to the left edge only it
    // keeps its left edge, to the right edge only its right edge, otherwise its centre; the top
    // stays. Nothing without a title.
    void sizeToContent(int32 marginX, int32 marginY) override;
    // The wheel does not step a button's value; every other message goes to the control.
    int32 handleMessage(FMessage* message) override;

    void setDefault(int32 on) override;
    bool isDefault() const override { return defaultButton; }
    bool canBeDefault(bool asStandard) const override;
    bool isPushButton() const override { return true; }
    // False while the key code is all zero.
    bool getKeyCode(UKeyCode& out) const override;
    bool setKeyCode(const UKeyCode& key) override;

    // The click's edit of the value (see above).
    virtual void click();

private:
    bool defaultButton = false;
    uint16 keyCharacter = 0;
    uint8 keyVirtual = 0;
    uint8 keyModifiers = 0;
};
