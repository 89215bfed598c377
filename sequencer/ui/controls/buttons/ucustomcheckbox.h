// `UCustomCheckBox`: the scheme's drawn check box: a box (checked while its value is above its
// minimum) with the title to its right. A click (press and release inside), or Space while it
// has the focus, switches the value between its minimum and maximum as a user edit (the value's
// controller is told, message 1).
//
// Two options change that: "radio" (kRadioOption) leaves a checked box as it is, so only a
// click on an unchecked one changes the value; "push" (kPushOption) makes a click report the
// maximum and then the minimum, both as edits, so the box rests unchecked.
//
// Made by `UScheme::createControl` (kind 2) or directly. Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/utextcontrol.h"

class UCustomCheckBox : public UTextControl {
public:
    CMOBJECT_CLASS(UCustomCheckBox, UTextControl)

    // Side of the drawn box in pixels.
    static constexpr int32 kBoxSize = 13;
    // The options a skin's "checkbox" style words "radio" and "push" set.
    enum Option : uint16 { kRadioOption = 0x1, kPushOption = 0x4 };

    // value: see `UControl` (null makes one of its own); title may be null.
    UCustomCheckBox(const URect& frame, UValue* value, const char16* title);
    UCustomCheckBox(const UCustomCheckBox& other) = default;

    CmObject* clone() const override { return new UCustomCheckBox(*this); }

    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;

    bool isChecked() const;
    // Switches the value as a user edit, as the options say.
    virtual void toggle();

    void setOption(uint16 option, bool on);
    uint16 getOptions() const { return options; }

private:
    uint16 options = 0;
};
