// `UOptionMenu`: the control that shows the current choice of a list of choices and lets the user
// pick another from a popup. Option menus over other popups (grids of cells, colour swatches)
// derive from it and fall back on its mouse and drawing operations for what they do not change.
//
// This is its least form: the control over its value with the style, the title (the view's name)
// and the text style. The text display it shows, the menu value and the menu, list and tree
// popups come with the rest of the option menu; until then a press opens nothing. Owned like
// every view. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class UOptionMenu : public UControl {
public:
    CMOBJECT_CLASS(UOptionMenu, UControl)

    // Style bits the least form reads.
    enum Style : uint32 {
        kTitleNotFocusable = 0x2, // with a title the control still does not take the focus
    };

    UOptionMenu();
    // A control over value (null: a new integer value at 0); with a title and without
    // kTitleNotFocusable it becomes focusable.
    UOptionMenu(const URect& size, uint32 style, UValue* value, const char16* title, int32 textStyle);
    UOptionMenu(const UOptionMenu& other) = default;

    CmObject* clone() const override { return new UOptionMenu(*this); }

    // Handled (true); the choice popup comes with the menu value.
    bool onMouseDown(const UPoint& where) override;
    // True: the option menu takes every move over it.
    bool onMouseMove(const UPoint& where) override;

    int32 getTextStyle() const { return textStyle; }

private:
    int32 textStyle = 0;
};
