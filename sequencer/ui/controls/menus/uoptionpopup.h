// `UOptionPopup`: the base of option menus whose popup a subclass supplies (the colour-set
// swatches, say). A press on an enabled value opens the subclass's popup (`openPopup`);
// otherwise the press is only taken.
//
// Owned like every view. Main thread only.
#pragma once

#include "sequencer/ui/window/popups/uoptionmenu.h"

class UOptionPopup : public UOptionMenu {
public:
    CMOBJECT_CLASS(UOptionPopup, UOptionMenu)

    UOptionPopup() = default;
    // The option menu's arguments.
    UOptionPopup(const URect& size, uint32 style, UValue* value, const char16* title, int32 textStyle)
        : UOptionMenu(size, style, value, title, textStyle) {}
    UOptionPopup(const UOptionPopup& other) = default;

    // Each subclass copies itself.
    CmObject* clone() const override = 0;

    // openPopup's answer while the value is enabled, else true.
    bool onMouseDown(const UPoint& where) override;

    // Opens the popup and answers whether the press was handled.
    virtual bool openPopup() = 0;
};
