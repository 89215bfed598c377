// Windows cursor files (.cur), as cursor resources hold them: the first image of the file,
// decoded into premultiplied ARGB32 pixels with its hot spot. Images of 1, 4, 8, 24 and 32
// bits per pixel are read; PNG-compressed images are not.
//
// Pure functions over caller memory; any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstddef>
#include <vector>

namespace plat {

struct CursorImage {
    int32 hotX = 0;
    int32 hotY = 0;
    int32 width = 0;
    int32 height = 0;
    std::vector<uint32> argb; // premultiplied, rows top-down
};

// False for anything that is not a whole, supported cursor file (every offset and size is
// checked against the data).
bool decodeCursorFile(const uint8* data, size_t size, CursorImage& out);

// Windows AND and XOR planes (rows padded to 16 bits, most significant bit leftmost) of an
// image, for servers without ARGB cursors: alpha below 128 is transparent, the rest white
// where it is light, else black.
void cursorPlanesFromArgb(const CursorImage& image, std::vector<uint8>& andPlane,
                          std::vector<uint8>& xorPlane);

} // namespace plat
