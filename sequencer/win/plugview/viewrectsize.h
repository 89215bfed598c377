// The size a plug-in gives in a `ViewRect`, read safely: a plug-in is outside code, and an
// inverted or overflowing rectangle must not become a window size. Sizes run from 0 to 32767
// pixels, the most an X window can have. Any thread.
#pragma once

#include "sequencer/foundation/modules/ipluginview.h"

// The width and height of r; false (out untouched) when either is negative or above 32767.
inline bool viewRectSize(const ViewRect& r, int32& width, int32& height) {
    const int64 w = static_cast<int64>(r.right) - r.left;
    const int64 h = static_cast<int64>(r.bottom) - r.top;
    if (w < 0 || h < 0 || w > 32767 || h > 32767) return false;
    width = static_cast<int32>(w);
    height = static_cast<int32>(h);
    return true;
}
