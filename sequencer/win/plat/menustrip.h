// The menu strip of a top-level window (see `setNonClientTop`): the titles of its menu bar from
// left to right, each with its mnemonic underlined and the open one framed. `layoutMenuStrip`
// answers where each title lies in the strip; `drawMenuStrip` paints them from a strip painter.
// UI thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace plat {

struct MenuStripTitle {
    std::u16string text;   // as shown, without marks
    int32 mnemonicAt = -1; // index of the underlined character, -1 for none
    bool open = false;     // its drop-down is open
    bool enabled = true;
};

// The height a strip needs for one line of titles.
constexpr int32 kMenuStripHeight = 22;

// The titles' rectangles in strip coordinates, in order.
std::vector<Rect> layoutMenuStrip(const std::vector<MenuStripTitle>& titles, int32 height);
void drawMenuStrip(cairo_t* cr, int32 width, int32 height, const std::vector<MenuStripTitle>& titles);

} // namespace plat
