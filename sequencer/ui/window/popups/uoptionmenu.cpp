#include "sequencer/ui/window/popups/uoptionmenu.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UOptionMenu, UControl, 0)

UOptionMenu::UOptionMenu() = default;

UOptionMenu::UOptionMenu(const URect& size, uint32 style, UValue* value, const char16* title, int32 textStyle)
    : UControl(size, title, value, style), textStyle(textStyle) {
    if (!getName().isEmpty() && !(style & kTitleNotFocusable)) setFocusable(true);
}

bool UOptionMenu::onMouseDown(const UPoint&) {
    return true;
}

bool UOptionMenu::onMouseMove(const UPoint&) {
    return true;
}
