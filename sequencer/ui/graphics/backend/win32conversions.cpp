/*
 * Copies values field by field between the UI types and Win32 structures; only colours and button
 * states change form on the way.
 */
#include "sequencer/ui/graphics/backend/win32conversions.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/win/urect.h"

win32::RECT toRECT(const URect& rect) {
    win32::RECT out;
    out.left = rect.rect.left;
    out.top = rect.rect.top;
    out.right = rect.rect.right;
    out.bottom = rect.rect.bottom;
    return out;
}

void toURect(const win32::RECT& rect, URect& out) {
    out.rect.left = rect.left;
    out.rect.top = rect.top;
    out.rect.right = rect.right;
    out.rect.bottom = rect.bottom;
}

win32::POINT toPOINT(const UPoint& point) {
    win32::POINT out;
    out.x = point.x;
    out.y = point.y;
    return out;
}

void toUPoint(const win32::POINT& point, UPoint& out) {
    out.x = point.x;
    out.y = point.y;
}

void toUPoint(const UPoint& point, UPoint& out) {
    out.x = point.x;
    out.y = point.y;
}

win32::COLORREF toCOLORREF(const UColor& color) {
    // Red 0x8040, green 0x20FF and blue 0xFF00 give 0x80, 0x20 and 0xFF, packed as 0xFF2080. The
    // low bytes are lost.
    return win32::COLORREF(color.red >> 8) | win32::COLORREF(color.green >> 8) << 8 |
           win32::COLORREF(color.blue >> 8) << 16;
}

void fromCOLORREF(win32::COLORREF color, UColor& out) {
    // Full intensity 0xFF becomes 0xFF00, not 0xFFFF, so a colour taken through COLORREF and back
    // can come out slightly darker.
    out.red = uint16((color & 0xFF) << 8);
    out.green = uint16(((color >> 8) & 0xFF) << 8);
    out.blue = uint16(((color >> 16) & 0xFF) << 8);
}

int32 toMouseButtons(uint32 keyState) {
    // Buttons held together add up: left and right give 1 | 4 = 5.
    int32 buttons = 0;
    if (keyState & win32::MK_LBUTTON) buttons |= 1;
    if (keyState & win32::MK_MBUTTON) buttons |= 2;
    if (keyState & win32::MK_RBUTTON) buttons |= 4;
    return buttons;
}
