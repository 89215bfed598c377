/*
 * Builds cursor files in memory and, separately, the planes a reader should give back for them.
 * Both sides take each pixel of a 1-bit image from bitAt, so they differ only in row order:
 * bottom-up in the file, top-down in the plane. cursorFileBytes renders the image bodies before it
 * writes the directory, because the entries hold their sizes and offsets.
 */
#include "tests/support/cursorfiles.h"

namespace {

void put16(std::string& out, uint32 v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A size byte cannot hold 256, so the format stores that side as 0.
int32 sideOf(uint8 stored) {
    return stored == 0 ? 256 : stored;
}

// Bytes per row, padded to whole 32-bit units: 33 one-bit pixels give (33 + 31) / 32 = 2 units, so
// 8 bytes.
size_t stride(int32 width, uint32 bits) {
    return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
}

// With pattern 1, pixel (1, 0) sums to 18: set in the XOR plane (18 % 3 = 0), clear in the AND
// plane (18 % 4 = 2). Patterns 12 apart draw the same pixels.
bool bitAt(const CursorFileImage& image, bool andPlane, int32 x, int32 y) {
    const uint32 salt = andPlane ? 5 : 3;
    return ((static_cast<uint32>(x) * 7 + static_cast<uint32>(y) * salt + image.pattern * 11) %
            (andPlane ? 4 : 3)) == 0;
}

std::string imageBytes(const CursorFileImage& image) {
    const int32 width = sideOf(image.width);
    const int32 height = sideOf(image.height);
    const uint32 bits = image.bitCount == 0 ? 1 : image.bitCount;
    const uint32 colours = bits <= 8 ? (1u << bits) : 0;
    std::string out;
    put32(out, image.headerSize);
    put32(out, static_cast<uint32>(width));
    // The header's height covers both planes, so 32 rows are stored as 64.
    put32(out, static_cast<uint32>(height * 2));
    put16(out, 1);
    put16(out, image.bitCount);
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (uint32 i = 0; i < colours; ++i) put32(out, i == 0 ? 0x000000u : 0xFFFFFFu);
    if (image.bitCount == 1) {
        // The XOR plane comes first in the file, then the AND plane.
        for (bool andPlane : {false, true}) {
            for (int32 y = height - 1; y >= 0; --y) {
                std::string row(stride(width, 1), '\0');
                for (int32 x = 0; x < width; ++x)
                    if (bitAt(image, andPlane, x, y))
                        row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
                out += row;
            }
        }
    } else {
        out.append(stride(width, bits) * height + stride(width, 1) * height, '\0');
    }
    return out;
}

} // namespace

std::string cursorFileBytes(const std::vector<CursorFileImage>& images, uint16 reserved, uint16 type,
                            int32 count) {
    std::string file;
    put16(file, reserved);
    put16(file, type);
    put16(file, static_cast<uint32>(count < 0 ? static_cast<int32>(images.size()) : count));
    std::vector<std::string> bodies;
    for (const CursorFileImage& image : images) bodies.push_back(imageBytes(image));
    // Bodies start behind the 6-byte header and the 16-byte entries, at 38 for two images,
    // whatever count was stored.
    size_t at = 6 + 16 * images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        const CursorFileImage& image = images[i];
        file.push_back(static_cast<char>(image.width));
        file.push_back(static_cast<char>(image.height));
        file.push_back(0);
        file.push_back(0);
        put16(file, image.hotX);
        put16(file, image.hotY);
        put32(file, static_cast<uint32>(bodies[i].size()));
        // A given offset changes only the entry; the body stays where it was.
        put32(file, image.offset < 0 ? static_cast<uint32>(at) : static_cast<uint32>(image.offset));
        at += bodies[i].size();
    }
    for (const std::string& body : bodies) file += body;
    return file;
}

std::vector<uint8> cursorFilePlane(const CursorFileImage& image, bool andPlane) {
    const int32 width = sideOf(image.width);
    const int32 height = sideOf(image.height);
    const size_t row = stride(width, 1);
    std::vector<uint8> plane(row * height, 0);
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x)
            if (bitAt(image, andPlane, x, y)) plane[y * row + x / 8] |= static_cast<uint8>(0x80 >> (x % 8));
    return plane;
}
