// Reading back what the X server shows, for the tests that compare it with what was drawn.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace seamtest {

// The pixels of an area of a window (or of the root window: the screen) as the server shows
// them, 0x00RRGGBB, rows top-down. The connection is synced first, so that what it sent before
// is drawn. Empty when the area cannot be read.
std::vector<uint32> readPixels(Display* display, Drawable drawable, int32 x, int32 y, int32 width,
                               int32 height);

// The positions where two pixel lists of rows of the given width differ, as "x,y" (the first ten),
// and "sizes differ" when their lengths do.
std::vector<std::string> pixelDifferences(const std::vector<uint32>& a, const std::vector<uint32>& b,
                                          int32 width);

// Writes pixels (0x00RRGGBB, rows top-down) as a PNG picture; false when it could not be written.
bool savePng(const std::string& path, const std::vector<uint32>& pixels, int32 width, int32 height);

} // namespace seamtest
