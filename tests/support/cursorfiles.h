// Windows cursor files written byte by byte for the tests of their readers: a header, one
// directory entry per image and the images, each with a pixel pattern of its own so that a
// test can tell which image a reader took. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>
#include <vector>

struct CursorFileImage {
    uint8 width = 32; // the directory's size bytes
    uint8 height = 32;
    uint16 hotX = 0;
    uint16 hotY = 0;
    uint16 bitCount = 1;    // 1 writes masks; any other count writes zero colour pixels
    uint32 headerSize = 40; // the BITMAPINFOHEADER's size field
    uint32 pattern = 1;     // picks the image's pixels
    int64 offset = -1;      // -1: where the image is written; else stored as it is (int32)
};

// The file: reserved, type, then the count (the number of images unless given), the
// directory and the images in order.
std::string cursorFileBytes(const std::vector<CursorFileImage>& images, uint16 reserved = 0, uint16 type = 2,
                            int32 count = -1);
// The AND or XOR plane of a 1-bit image as a reader gives it: rows top-down, padded to
// 32 bits, most significant bit leftmost.
std::vector<uint8> cursorFilePlane(const CursorFileImage& image, bool andPlane);
