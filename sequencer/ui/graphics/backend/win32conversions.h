// Conversions between the UI's value types and their Win32 forms, used wherever the platform
// layer hands rectangles, points, colours and mouse-button states across.
//
// Plain functions over plain values; any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/win/draw/core/win32types.h"

class URect;
class UPoint;
class UColor;

// left, top, right and bottom one to one, both ways.
win32::RECT toRECT(const URect& rect);
void toURect(const win32::RECT& rect, URect& out);

// x and y copied.
win32::POINT toPOINT(const UPoint& point);
void toUPoint(const win32::POINT& point, UPoint& out);
void toUPoint(const UPoint& point, UPoint& out);

// The high byte of red, green and blue packed as red | green << 8 | blue << 16; alpha dropped.
win32::COLORREF toCOLORREF(const UColor& color);
// Each 8-bit channel becomes the 16-bit channel value × 256; the colour's alpha is left alone.
void fromCOLORREF(win32::COLORREF color, UColor& out);

// MK_LBUTTON → 1, MK_MBUTTON → 2, MK_RBUTTON → 4; every other bit dropped.
int32 toMouseButtons(uint32 keyState);
