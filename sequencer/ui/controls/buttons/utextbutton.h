// `UTextButton`: the standard push button of the schemes: a control drawn by the scheme as a
// button with its title, pressed while the mouse holds it. A click (press and release inside)
// is a user edit of its value: a push button sets the value to its maximum as an edit (the
// value's controller is told, message 1) and then puts it back to its minimum without telling
// the controller, so every click reports a press; with the toggle style the click switches the
// value between its minimum and maximum instead.
//
// The default button of a dialog (setDefault) is drawn with the default look, and Return or
// Enter in its modal dialog presses it. A key code may name a further key that presses it.
//
// Made by `UScheme::createControl` (kind 0) or directly. Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/utextcontrol.h"

class UTextButton : public UTextControl {
public:
    CMOBJECT_CLASS(UTextButton, UTextControl)

    enum Style : uint32 { kToggle = 0x1 };

    // value: see `UControl` (null makes one of its own); title may be null.
    UTextButton(const URect& frame, UValue* value, const char16* title, uint32 style);
    UTextButton(const UTextButton& other) = default;

    CmObject* clone() const override { return new UTextButton(*this); }

    bool drawSubViews(const URect& update) override;
    // Tracks the press; a release inside clicks. A disabled button (or value) takes no clicks.
    bool onMouseDown(const UPoint& where) override;
    // Return, Enter and Space click a focused button.
    bool onKeyDown(const UKeyCode& key) override;
    // The wheel does not step a button's value; every other message goes to the control.
    int32 handleMessage(FMessage* message) override;

    void setDefault(int32 on) override;
    bool isDefault() const override { return defaultButton; }
    bool canBeDefault(bool asStandard) const override;
    bool isPushButton() const { return true; }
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
