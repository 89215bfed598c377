/*
 * Reads Windows cursor files from raw little-endian bytes. decodeCursorFile takes a whole file in
 * memory and turns its first image into premultiplied, top-down ARGB. readMonoCursors instead
 * walks the directory through a read callback and offers each plain 1-bit 32 x 32 image to the
 * caller. cursorPlanesFromArgb goes the other way, from ARGB to the two mask planes. Nothing is
 * kept between calls.
 */
#include "sequencer/win/plat/cursorfile.h"

namespace plat {
namespace {

constexpr int32 kMaxSide = 256;

// Puts the number together byte by byte, so neither the alignment of p nor the byte order of the
// machine matters: 20 01 reads as 0x0120.
uint32 read16(const uint8* p) {
    return static_cast<uint32>(p[0]) | (static_cast<uint32>(p[1]) << 8);
}
uint32 read32(const uint8* p) {
    return read16(p) | (read16(p + 2) << 16);
}

uint32 premultiply(uint32 a, uint32 r, uint32 g, uint32 b) {
    // Adding 127 rounds to the nearest value: c = 201 at a = 128 gives 25855 / 255 = 101, where
    // plain division would give 100.
    auto scale = [a](uint32 c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
}

} // namespace

int32 cursorEntryCount(const uint8* header) {
    if (read16(header) != 0 || read16(header + 2) != 2) return -1;
    return static_cast<int32>(read16(header + 4));
}

CursorEntry cursorEntry(const uint8* entry) {
    CursorEntry out;
    out.width = entry[0];
    out.height = entry[1];
    // In a cursor's directory entry these two words are the hot spot; an icon file has its plane
    // and bit counts there.
    out.hotX = static_cast<int32>(read16(entry + 4));
    out.hotY = static_cast<int32>(read16(entry + 6));
    // Stored values from 0x80000000 up turn negative here. readMonoCursors skips negative offsets,
    // while decodeCursorFile casts back to unsigned and compares with the data size.
    out.bytes = static_cast<int32>(read32(entry + 8));
    out.offset = static_cast<int32>(read32(entry + 12));
    return out;
}

bool monoCursorPlanes(const uint8* image, uint8* andPlane, uint8* xorPlane) {
    if (read32(image) != 40 || read16(image + 14) != 1) return false;
    constexpr size_t row = kMonoCursorPlaneBytes / kMonoCursorSide;
    // The 48 bytes are the 40-byte header and two 4-byte palette entries. The palette is not
    // looked at: a set XOR bit counts as white whatever colour the file gives it.
    const uint8* xorBits = image + 48;
    const uint8* andBits = xorBits + kMonoCursorPlaneBytes;
    // The file stores rows bottom-up.
    for (int32 y = 0; y < kMonoCursorSide; ++y) {
        // The top row, y = 0, comes from byte 124 of the plane, the last of its 32 rows of 4
        // bytes.
        const size_t from = (kMonoCursorSide - 1 - y) * row;
        for (size_t i = 0; i < row; ++i) {
            xorPlane[y * row + i] = xorBits[from + i];
            andPlane[y * row + i] = andBits[from + i];
        }
    }
    return true;
}

bool readMonoCursors(const CursorFileRead& read, int64 size,
                     const std::function<bool(const MonoCursor&)>& accept) {
    uint8 header[kCursorHeaderBytes];
    if (!read(0, header, sizeof header)) return false;
    const int32 count = cursorEntryCount(header);
    if (count < 0) return false;
    for (int32 i = 0; i < count; ++i) {
        uint8 bytes[kCursorEntryBytes];
        if (!read(static_cast<int64>(kCursorHeaderBytes + kCursorEntryBytes * i), bytes, sizeof bytes))
            return false;
        const CursorEntry entry = cursorEntry(bytes);
        if (entry.width != kMonoCursorSide || entry.height != kMonoCursorSide) continue;
        if (entry.offset < 0) continue;
        // An image needs 304 bytes from its offset, so in a file of 1000 bytes 696 is the last
        // offset accepted. With an unknown size this test is left out, and an image past the end
        // makes the read fail, which ends the whole walk instead of skipping one entry.
        if (size >= 0 && static_cast<int64>(entry.offset) + static_cast<int64>(kMonoCursorImageBytes) > size)
            continue;
        uint8 image[kMonoCursorImageBytes];
        if (!read(entry.offset, image, sizeof image)) return false;
        MonoCursor cursor;
        cursor.hotX = entry.hotX;
        cursor.hotY = entry.hotY;
        if (!monoCursorPlanes(image, cursor.andPlane, cursor.xorPlane)) continue;
        if (accept(cursor)) return true;
    }
    return false;
}

bool decodeCursorFile(const uint8* data, size_t size, CursorImage& out) {
    if (!data || size < kCursorHeaderBytes + kCursorEntryBytes) return false;
    if (cursorEntryCount(data) <= 0) return false;
    const CursorEntry first = cursorEntry(data + kCursorHeaderBytes);
    const uint32 hotX = static_cast<uint32>(first.hotX);
    const uint32 hotY = static_cast<uint32>(first.hotY);
    const uint32 bytes = static_cast<uint32>(first.bytes);
    const uint32 offset = static_cast<uint32>(first.offset);
    // The offset is tested first so that size - offset cannot wrap around. The minimum of 40 bytes
    // covers all the header fields read below.
    if (offset > size || bytes > size - offset || bytes < 40) return false;
    const uint8* image = data + offset;
    if (image[0] == 0x89 && image[1] == 'P') return false; // PNG-compressed
    if (read32(image) < 40) return false;
    const int32 width = static_cast<int32>(read32(image + 4));
    // The height field counts the XOR and AND rows together: a 32 x 32 cursor stores 64, and an
    // odd number cannot be right.
    const int32 doubledHeight = static_cast<int32>(read32(image + 8));
    const uint32 bitCount = read16(image + 14);
    const uint32 compression = read32(image + 16);
    uint32 colorsUsed = read32(image + 32);
    if (width <= 0 || width > kMaxSide || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > kMaxSide || compression != 0)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;
    const int32 height = doubledHeight / 2;
    // Zero means a full palette, so a 4-bit image gets 16 entries; a count above the full palette
    // is cut to it. Deeper images are treated as having no palette.
    if (bitCount <= 8 && (colorsUsed == 0 || colorsUsed > (1u << bitCount))) colorsUsed = 1u << bitCount;
    if (bitCount > 8) colorsUsed = 0;

    const size_t headerSize = read32(image);
    const size_t paletteSize = static_cast<size_t>(colorsUsed) * 4;
    // Rows are padded to 32 bits: at width 20 a 24-bit row has 480 bits and takes 60 bytes, and
    // its AND row takes 4.
    const size_t xorStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    const size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t needed = headerSize + paletteSize + xorStride * height + andStride * height;
    // Past this test the palette and both planes lie inside the entry's bytes; the pixel loops
    // rely on that and check no further.
    if (headerSize > bytes || needed > bytes) return false;
    const uint8* palette = image + headerSize;
    const uint8* xorBits = palette + paletteSize;
    const uint8* andBits = xorBits + xorStride * height;

    std::vector<uint32> pixels(static_cast<size_t>(width) * height);
    bool anyAlpha = false;
    for (int32 y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const uint8* xorRow = xorBits + xorStride * (height - 1 - y);
        const uint8* andRow = andBits + andStride * (height - 1 - y);
        for (int32 x = 0; x < width; ++x) {
            const bool transparent = (andRow[x / 8] >> (7 - x % 8)) & 1;
            uint32 r = 0, g = 0, b = 0, a = 255;
            if (bitCount == 32) {
                const uint8* p = xorRow + x * 4;
                b = p[0], g = p[1], r = p[2], a = p[3];
                anyAlpha |= a != 0;
            } else if (bitCount == 24) {
                const uint8* p = xorRow + x * 3;
                b = p[0], g = p[1], r = p[2];
            } else {
                const uint32 perByte = 8 / bitCount;
                // The leftmost pixel sits in the highest bits: with 4 bits per pixel, x = 0 shifts
                // by 4 and x = 1 by 0.
                const uint32 shift = (perByte - 1 - x % perByte) * bitCount;
                const uint32 index = (xorRow[x / perByte] >> shift) & ((1u << bitCount) - 1);
                // A short palette may leave an index without a colour; such a pixel stays black.
                if (index < colorsUsed)
                    b = palette[index * 4], g = palette[index * 4 + 1], r = palette[index * 4 + 2];
                // Transparent with a set colour bit inverts the screen, which X cannot do: black.
                if (transparent && bitCount == 1 && index == 1)
                    r = g = b = 0, a = 255;
                else if (transparent)
                    a = 0;
            }
            // The 32-bit case is left out on purpose: its alpha decides, and the AND mask counts
            // only in the second pass below.
            if (bitCount == 24 && transparent) a = 0;
            pixels[static_cast<size_t>(y) * width + x] = premultiply(a, r, g, b);
        }
    }
    // A 32-bit image without any alpha is an old one that relies on its AND mask.
    if (bitCount == 32 && !anyAlpha) {
        for (int32 y = 0; y < height; ++y) {
            const uint8* xorRow = xorBits + xorStride * (height - 1 - y);
            const uint8* andRow = andBits + andStride * (height - 1 - y);
            for (int32 x = 0; x < width; ++x) {
                const bool transparent = (andRow[x / 8] >> (7 - x % 8)) & 1;
                const uint8* p = xorRow + x * 4;
                pixels[static_cast<size_t>(y) * width + x] =
                    premultiply(transparent ? 0 : 255, p[2], p[1], p[0]);
            }
        }
    }
    // A hot spot outside the image moves to 0 on that axis, not to the nearest edge.
    out.hotX = static_cast<int32>(hotX < static_cast<uint32>(width) ? hotX : 0);
    out.hotY = static_cast<int32>(hotY < static_cast<uint32>(height) ? hotY : 0);
    out.width = width;
    out.height = height;
    out.argb = std::move(pixels);
    return true;
}

void cursorPlanesFromArgb(const CursorImage& image, std::vector<uint8>& andPlane,
                          std::vector<uint8>& xorPlane) {
    const size_t stride = ((static_cast<size_t>(image.width) + 15) / 16) * 2;
    andPlane.assign(stride * image.height, 0);
    xorPlane.assign(stride * image.height, 0);
    for (int32 y = 0; y < image.height; ++y) {
        for (int32 x = 0; x < image.width; ++x) {
            const uint32 p = image.argb[static_cast<size_t>(y) * image.width + x];
            const uint32 a = p >> 24;
            const uint8 bit = static_cast<uint8>(0x80 >> (x % 8));
            const size_t at = y * stride + x / 8;
            // Transparent pixels keep a clear XOR bit, because AND and XOR both set would mean
            // inverting the screen.
            if (a < 128) {
                andPlane[at] |= bit;
                continue;
            }
            const uint32 light = ((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF); // of 2550
            // Colours are premultiplied, so full white reaches only 10 * a, and the test asks for
            // at least half of that. At a = 200 a grey of 100 gives light 1000: both sides are
            // 255000, so it turns white.
            if (light * 255 >= 1275u * a) xorPlane[at] |= bit;
        }
    }
}

} // namespace plat
