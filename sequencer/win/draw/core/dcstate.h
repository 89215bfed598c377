// What the drawing calls keep in the handle table beside the core's objects: the drawing state
// of a DC, the record of a pen and the rectangle of a region. Plain data; the drawing calls
// (draw/gdi) give the numbers their meaning.
#pragma once

#include "sequencer/win/draw/core/win32types.h"

#include <vector>

namespace win32::core {

// A DC's drawing state, as a new DC starts: black text on an opaque white background, stretch
// mode 1 (BLACKONWHITE), compatible graphics mode (1), MM_TEXT (1), identity transform, no clip.
struct DCDrawState {
    COLORREF textColour = 0x000000;
    COLORREF backgroundColour = 0xFFFFFF;
    int backgroundMode = 2;
    int stretchMode = 1;
    POINT brushOrigin;
    int graphicsMode = 1;
    int mapMode = 1;
    // m11, m12, m21, m22, dx, dy: x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy.
    float transform[6] = {1, 0, 0, 1, 0, 0};
    bool hasClip = false;
    RECT clip; // device coordinates
};

// A pen: its style bits as made (PS_* of the drawing calls), width in pixels (at least 1),
// colour and user dash lengths; stock pens are solid 1-pixel pens or the null pen.
struct PenRecord {
    DWORD style = 0;
    int width = 1;
    COLORREF colour = 0;
    bool extended = false; // made by ExtCreatePen
    std::vector<DWORD> dashes;
};

} // namespace win32::core
