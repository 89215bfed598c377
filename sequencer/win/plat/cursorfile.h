// Windows cursor files (.cur), as cursor resources hold them: the first image of the file,
// decoded into premultiplied ARGB32 pixels with its hot spot. Images of 1, 4, 8, 24 and 32
// bits per pixel are read; PNG-compressed images are not.
//
// The pieces of the file's layout are also offered one by one (header, directory entry, a
// 1-bit 32 x 32 image) for readers that walk a file through a stream.
//
// Pure functions over caller memory; any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace plat {

struct CursorImage {
    int32 hotX = 0;
    int32 hotY = 0;
    int32 width = 0;
    int32 height = 0;
    std::vector<uint32> argb; // premultiplied, rows top-down
};

// The file starts with a 6-byte header (reserved 0, type 2, entry count), then one 16-byte
// directory entry per image; all numbers little-endian.
constexpr size_t kCursorHeaderBytes = 6;
constexpr size_t kCursorEntryBytes = 16;
// A 1-bit 32 x 32 image: the 40-byte header, two palette entries, then 128 bytes of XOR and
// 128 bytes of AND plane.
constexpr int32 kMonoCursorSide = 32;
constexpr size_t kMonoCursorPlaneBytes = 128;
constexpr size_t kMonoCursorImageBytes = 48 + 2 * kMonoCursorPlaneBytes;

struct CursorEntry {
    int32 width = 0;  // as stored: 0 stands for 256
    int32 height = 0; // as stored
    int32 hotX = 0;
    int32 hotY = 0;
    int32 bytes = 0;  // may be negative in a broken file
    int32 offset = 0; // from the start of the file; may be negative in a broken file
};

// The entry count of a 6-byte header; -1 unless reserved is 0 and type is 2 (a cursor).
int32 cursorEntryCount(const uint8* header);
// One 16-byte directory entry.
CursorEntry cursorEntry(const uint8* entry);
// The planes of a 1-bit 32 x 32 image from kMonoCursorImageBytes bytes at its offset, each
// turned top-down (rows of 4 bytes, most significant bit leftmost), as cursorFromMasks takes
// them. False, planes untouched, unless the image header is the 40-byte one with 1 bit per
// pixel: a colour image read as masks would be garbage.
bool monoCursorPlanes(const uint8* image, uint8* andPlane, uint8* xorPlane);

// A 1-bit 32 x 32 image of a cursor file: its hot spot and its planes as monoCursorPlanes
// gives them.
struct MonoCursor {
    int32 hotX = 0;
    int32 hotY = 0;
    uint8 andPlane[kMonoCursorPlaneBytes] = {};
    uint8 xorPlane[kMonoCursorPlaneBytes] = {};
};
// Reads n bytes at offset (from the start of the file) into `into`; false when fewer are
// there.
using CursorFileRead = std::function<bool(int64 offset, uint8* into, size_t n)>;
// Walks a cursor file of size bytes (-1 when the source cannot tell) and hands every directory
// entry of exactly 32 x 32 pixels that holds a 1-bit image to accept, in directory order, until
// accept answers true. Its counts and offsets come from outside: an entry whose offset is
// negative or whose image lies past the end is skipped, so is a colour image. Answers whether
// accept took an image; false at once for a wrong header (reserved not 0, type not 2) and
// when a read comes up short.
bool readMonoCursors(const CursorFileRead& read, int64 size,
                     const std::function<bool(const MonoCursor&)>& accept);

// False for anything that is not a whole, supported cursor file (every offset and size is
// checked against the data).
bool decodeCursorFile(const uint8* data, size_t size, CursorImage& out);

// Windows AND and XOR planes (rows padded to 16 bits, most significant bit leftmost) of an
// image, for servers without ARGB cursors: alpha below 128 is transparent, the rest white
// where it is light, else black.
void cursorPlanesFromArgb(const CursorImage& image, std::vector<uint8>& andPlane,
                          std::vector<uint8>& xorPlane);

} // namespace plat
