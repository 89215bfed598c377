// `UValueOptionMenu`: the option menu of a value's choices. It shows the value's text with the
// option menu's drop-down arrow; a press on an enabled value pops up one entry per state of the
// value's range (at most kMaxChoices, each with the text the value gives that state, `UValue::textForValue`),
// the current state highlighted, below the control and at least as wide; the entry chosen there becomes the
// value's state as a user edit. A `UMenuValue` offers its menu's leaves instead (separators stay
// separators). Nothing changes on a cancel.
//
// The skin's "OptionMenu" view class. Owned like every view. Main thread only.
#pragma once

#include "sequencer/ui/controls/menus/uoptionpopup.h"

class UMenu;
class UMenuItem;

class UValueOptionMenu : public UOptionPopup {
public:
    CMOBJECT_CLASS(UValueOptionMenu, UOptionPopup)

    static constexpr int32 kMaxChoices = 512;

    UValueOptionMenu() = default;
    UValueOptionMenu(const URect& size, uint32 style, UValue* value, const char16* title, int32 textStyle)
        : UOptionPopup(size, style, value, title, textStyle) {}
    UValueOptionMenu(const UValueOptionMenu& other) = default;

    CmObject* clone() const override { return new UValueOptionMenu(*this); }

    bool openPopup() override;

    // The choices as the popup offers them: a new menu (the caller's reference) whose entries'
    // tags are the value's states; current is set to the entry of the value's state (or null).
    UMenu* makeChoices(UMenuItem*& current) const;
    // Makes the chosen entry's state the value's, as a user edit; false for an entry that is no
    // choice of the menu makeChoices made.
    bool applyChoice(const UMenuItem* chosen);
};
