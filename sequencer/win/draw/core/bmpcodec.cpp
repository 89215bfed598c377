// The BMP codec, our own. Reading takes the file header and an OS/2 core header (12 bytes), the
// info header (40) or its longer forms (52, 56, V4 108, V5 124 bytes); 1, 4 and 8 bits through
// a palette, uncompressed or run-length encoded (RLE8 and RLE4); 16 and 32 bits as 5-5-5 and
// x-8-8-8 or with bit-field masks; 24 bits; rows bottom-up or (uncompressed only) top-down.
// A 32-bit file has alpha only when a bit-field mask names it: a 32-bit file without masks keeps
// its fourth byte unused, as Windows itself reads it.
//
// Writing makes a 24-bit file with the info header for an image without alpha, and for one with
// alpha a 32-bit file with the V5 header and bit-field masks (red 0x00FF0000, green 0x0000FF00,
// blue 0x000000FF, alpha 0xFF000000): the form Windows and the common image programs read as
// straight alpha, where a plain 32-bit file would have its alpha ignored. Rows bottom-up.
//
// Every field is bounded before use: the pixel offset, the palette, the rows and every run lie
// inside the file, and the size is checked before the pixel memory is allocated.
#include "sequencer/win/draw/core/imagecodecs.h"

#include "sequencer/foundation/streams/littleendianbytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace win32::core {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kV5HeaderBytes = 124;
constexpr uint32_t kRgb = 0;       // BI_RGB
constexpr uint32_t kRle8 = 1;      // BI_RLE8
constexpr uint32_t kRle4 = 2;      // BI_RLE4
constexpr uint32_t kBitFields = 3; // BI_BITFIELDS
constexpr uint32_t kAlphaBitFields = 6;
constexpr uint32_t kSRgbSpace = 0x73524742; // LCS_sRGB, "sRGB"
constexpr uint32_t kGamutImages = 4;        // LCS_GM_IMAGES
constexpr double kBmpMetresPerInch = 0.0254;

bool matchesBmp(const uint8_t* data, size_t size) {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

// One channel of a bit-field pixel: where its bits are and how many; none when the mask is 0.
struct Channel {
    uint32_t shift = 0;
    uint32_t bits = 0;

    // False when the mask's bits are not one contiguous run.
    bool set(uint32_t mask) {
        shift = bits = 0;
        if (!mask) return true;
        while (!(mask & 1)) mask >>= 1, ++shift;
        while (mask & 1) mask >>= 1, ++bits;
        return mask == 0;
    }
    uint8_t of(uint32_t pixel) const {
        if (!bits) return 0;
        const uint32_t value = (pixel >> shift) & ((bits >= 32 ? 0 : (1u << bits)) - 1);
        if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
        const uint32_t maximum = (1u << bits) - 1;
        return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
    }
};

struct BmpLayout {
    uint32_t headerBytes = 0;
    int64_t width = 0;
    int64_t height = 0; // positive; topDown says which way the rows run
    bool topDown = false;
    uint32_t bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t pixelOffset = 0;
    double dpiX = 96;
    double dpiY = 96;
    Channel red, green, blue, alpha;
    // The palette as BGRA, alpha 255; an index past its end reads as black.
    uint8_t palette[256][4] = {};
    uint32_t paletteSize = 0;
};

double dpiFrom(uint32_t pelsPerMetre) {
    const auto value = static_cast<int32_t>(pelsPerMetre);
    return value > 0 ? value * kBmpMetresPerInch : 96;
}

// Reads the headers, masks and palette; false for anything this reader does not take.
bool readLayout(const uint8_t* data, size_t size, BmpLayout& layout) {
    if (size < kFileHeaderBytes + 4 || !matchesBmp(data, size)) return false;
    layout.pixelOffset = LittleEndianBytes::read32(data + 10);
    const uint8_t* header = data + kFileHeaderBytes;
    layout.headerBytes = LittleEndianBytes::read32(header);
    const size_t afterFileHeader = size - kFileHeaderBytes;
    if (layout.headerBytes > afterFileHeader) return false;
    uint32_t paletteCount = 0;
    uint32_t paletteEntryBytes = 4;
    if (layout.headerBytes == kCoreHeaderBytes) {
        layout.width = LittleEndianBytes::read16(header + 4);
        layout.height = LittleEndianBytes::read16(header + 6);
        if (LittleEndianBytes::read16(header + 8) != 1) return false;
        layout.bitCount = LittleEndianBytes::read16(header + 10);
        paletteEntryBytes = 3;
        if (layout.bitCount <= 8) paletteCount = 1u << layout.bitCount;
        if (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8 && layout.bitCount != 24)
            return false;
    } else if (layout.headerBytes == kInfoHeaderBytes || layout.headerBytes == 52 ||
               layout.headerBytes == 56 || layout.headerBytes == 108 ||
               layout.headerBytes == kV5HeaderBytes) {
        layout.width = static_cast<int32_t>(LittleEndianBytes::read32(header + 4));
        const int32_t height = static_cast<int32_t>(LittleEndianBytes::read32(header + 8));
        layout.topDown = height < 0;
        layout.height = height < 0 ? -static_cast<int64_t>(height) : height;
        if (LittleEndianBytes::read16(header + 12) != 1) return false;
        layout.bitCount = LittleEndianBytes::read16(header + 14);
        layout.compression = LittleEndianBytes::read32(header + 16);
        layout.dpiX = dpiFrom(LittleEndianBytes::read32(header + 24));
        layout.dpiY = dpiFrom(LittleEndianBytes::read32(header + 28));
        const uint32_t used = LittleEndianBytes::read32(header + 32);
        if (layout.bitCount <= 8) {
            const uint32_t most = 1u << layout.bitCount;
            paletteCount = used == 0 || used > most ? most : used;
        }
    } else {
        return false;
    }
    if (layout.width <= 0 || layout.height <= 0) return false;
    if (!imageSizeAllowed(static_cast<uint64_t>(layout.width), static_cast<uint64_t>(layout.height)))
        return false;

    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
        if (layout.compression == kRle8 && layout.bitCount != 8) return false;
        if (layout.compression == kRle4 && layout.bitCount != 4) return false;
        if (layout.compression != kRgb && layout.compression != kRle8 && layout.compression != kRle4)
            return false;
        break;
    case 16:
    case 24:
    case 32:
        if (layout.compression != kRgb &&
            !((layout.compression == kBitFields || layout.compression == kAlphaBitFields) &&
              layout.bitCount != 24))
            return false;
        break;
    default:
        return false;
    }
    // Run-length encoded bitmaps are bottom-up only.
    if (layout.topDown && (layout.compression == kRle8 || layout.compression == kRle4)) return false;

    // The masks: inside the longer headers, or after the info header.
    size_t after = kFileHeaderBytes + layout.headerBytes;
    if (layout.bitCount == 16 || layout.bitCount == 32) {
        uint32_t masks[4] = {0, 0, 0, 0};
        if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
            const uint32_t maskCount = layout.compression == kAlphaBitFields ? 4 : 3;
            if (layout.headerBytes == kInfoHeaderBytes) {
                if (size - after < maskCount * 4) return false;
                for (uint32_t i = 0; i < maskCount; ++i)
                    masks[i] = LittleEndianBytes::read32(data + after + 4 * i);
                after += maskCount * 4;
            } else {
                for (uint32_t i = 0; i < 3; ++i) masks[i] = LittleEndianBytes::read32(header + 40 + 4 * i);
                if (layout.headerBytes >= 56) masks[3] = LittleEndianBytes::read32(header + 52);
            }
        } else if (layout.bitCount == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
        }
        if (layout.bitCount == 16)
            for (uint32_t& mask : masks) mask &= 0xFFFF;
        if (!layout.red.set(masks[0]) || !layout.green.set(masks[1]) || !layout.blue.set(masks[2]) ||
            !layout.alpha.set(masks[3]))
            return false;
    }

    if (paletteCount) {
        // A file may hold fewer entries than it names; those present are used.
        const size_t room = layout.pixelOffset > after ? layout.pixelOffset - after : 0;
        const size_t available = std::min<size_t>(room, size - after) / paletteEntryBytes;
        layout.paletteSize = static_cast<uint32_t>(std::min<size_t>(paletteCount, available));
        for (uint32_t i = 0; i < layout.paletteSize; ++i) {
            const uint8_t* entry = data + after + i * paletteEntryBytes;
            layout.palette[i][0] = entry[0];
            layout.palette[i][1] = entry[1];
            layout.palette[i][2] = entry[2];
            layout.palette[i][3] = 0xFF;
        }
        if (!layout.paletteSize) return false;
    }
    for (uint32_t i = layout.paletteSize; i < 256; ++i) layout.palette[i][3] = 0xFF;
    return layout.pixelOffset >= kFileHeaderBytes + layout.headerBytes && layout.pixelOffset < size;
}

// The row the file's row number y (in file order) lands on.
uint8_t* targetRow(const BmpLayout& layout, DecodedImage& image, int64_t y) {
    const int64_t row = layout.topDown ? y : layout.height - 1 - y;
    return image.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(layout.width) * 4;
}

bool readUncompressed(const uint8_t* data, size_t size, const BmpLayout& layout, DecodedImage& image) {
    const uint64_t stride = (static_cast<uint64_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
    if (stride * static_cast<uint64_t>(layout.height) > size - layout.pixelOffset) return false;
    image.pixels.resize(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height) * 4);
    for (int64_t y = 0; y < layout.height; ++y) {
        const uint8_t* source = data + layout.pixelOffset + static_cast<size_t>(y * stride);
        uint8_t* target = targetRow(layout, image, y);
        for (int64_t x = 0; x < layout.width; ++x, target += 4) {
            switch (layout.bitCount) {
            case 1:
            case 4:
            case 8: {
                const uint64_t bit = static_cast<uint64_t>(x) * layout.bitCount;
                const uint32_t shift = 8 - layout.bitCount - static_cast<uint32_t>(bit % 8);
                const uint32_t index = (source[bit / 8] >> shift) & ((1u << layout.bitCount) - 1);
                std::memcpy(target, layout.palette[index], 4);
                break;
            }
            case 24:
                target[0] = source[x * 3], target[1] = source[x * 3 + 1], target[2] = source[x * 3 + 2];
                target[3] = 0xFF;
                break;
            default: {
                const uint32_t pixel = layout.bitCount == 16 ? LittleEndianBytes::read16(source + x * 2)
                                                             : LittleEndianBytes::read32(source + x * 4);
                target[0] = layout.blue.of(pixel);
                target[1] = layout.green.of(pixel);
                target[2] = layout.red.of(pixel);
                target[3] = layout.alpha.bits ? layout.alpha.of(pixel) : 0xFF;
                break;
            }
            }
        }
    }
    return true;
}

// RLE8 and RLE4: pairs of (count, index) runs and escapes (0 end of line, 1 end of bitmap, 2
// delta, 3 and more a literal run padded to 16 bits). Pixels a run or delta skips keep palette
// entry 0. Runs past the end of a row are cut; data that ends before the end-of-bitmap escape is
// a truncated file.
bool readRunLength(const uint8_t* data, size_t size, const BmpLayout& layout, DecodedImage& image) {
    image.pixels.resize(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height) * 4);
    for (size_t at = 0; at < image.pixels.size(); at += 4)
        std::memcpy(&image.pixels[at], layout.palette[0], 4);
    const bool four = layout.compression == kRle4;
    size_t at = layout.pixelOffset;
    int64_t x = 0, y = 0;
    auto put = [&](uint32_t index) {
        if (x < layout.width && y < layout.height)
            std::memcpy(targetRow(layout, image, y) + x * 4, layout.palette[index], 4);
        ++x;
    };
    while (true) {
        if (size - at < 2) return false;
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count) {
            for (uint32_t i = 0; i < count && x < layout.width; ++i)
                put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (size - at < 2) return false;
            x += data[at], y += data[at + 1];
            at += 2;
        } else {
            const size_t bytes = four ? (value + 1u) / 2 : value;
            const size_t padded = (bytes + 1) & ~size_t(1);
            if (size - at < padded) return false;
            for (uint32_t i = 0; i < value; ++i) {
                const uint8_t byte = data[at + (four ? i / 2 : i)];
                put(four ? (i % 2 ? byte & 0x0F : byte >> 4) : byte);
            }
            at += padded;
        }
        // Past the last row nothing more can be drawn.
        if (y >= layout.height) return true;
    }
}

bool decodeBmp(const uint8_t* data, size_t size, DecodedImage& out) {
    out = DecodedImage();
    if (!data) return false;
    BmpLayout layout;
    if (!readLayout(data, size, layout)) return false;
    DecodedImage image;
    image.width = static_cast<int32_t>(layout.width);
    image.height = static_cast<int32_t>(layout.height);
    image.hasAlpha = layout.alpha.bits != 0;
    image.dpiX = layout.dpiX;
    image.dpiY = layout.dpiY;
    bool read = false;
    try {
        read = layout.compression == kRle8 || layout.compression == kRle4
                   ? readRunLength(data, size, layout, image)
                   : readUncompressed(data, size, layout, image);
    } catch (const std::bad_alloc&) {
        // An image the memory cannot hold is refused like a broken file.
        read = false;
    }
    if (!read) return false;
    out = std::move(image);
    return true;
}

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

uint32_t pelsPerMetre(double dpi) {
    if (!(dpi > 0) || dpi > 1e6) return 0;
    return static_cast<uint32_t>(std::lround(dpi / kBmpMetresPerInch));
}

bool encodeBmp(const DecodedImage& image, std::vector<uint8_t>& out) {
    if (image.width <= 0 || image.height <= 0) return false;
    if (!imageSizeAllowed(static_cast<uint64_t>(image.width), static_cast<uint64_t>(image.height)))
        return false;
    const size_t width = static_cast<size_t>(image.width), height = static_cast<size_t>(image.height);
    if (image.pixels.size() < width * height * 4) return false;
    const bool alpha = image.hasAlpha;
    const uint32_t headerBytes = alpha ? kV5HeaderBytes : kInfoHeaderBytes;
    const size_t stride = alpha ? width * 4 : (width * 3 + 3) & ~size_t(3);
    const uint64_t imageBytes = static_cast<uint64_t>(stride) * height;
    const uint64_t fileBytes = kFileHeaderBytes + headerBytes + imageBytes;
    if (fileBytes > 0xFFFFFFFFu) return false;

    out.reserve(out.size() + static_cast<size_t>(fileBytes));
    out.push_back('B'), out.push_back('M');
    put32(out, static_cast<uint32_t>(fileBytes));
    put32(out, 0);
    put32(out, static_cast<uint32_t>(kFileHeaderBytes + headerBytes));
    put32(out, headerBytes);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, alpha ? 32 : 24);
    put32(out, alpha ? kBitFields : kRgb);
    put32(out, static_cast<uint32_t>(imageBytes));
    put32(out, pelsPerMetre(image.dpiX));
    put32(out, pelsPerMetre(image.dpiY));
    put32(out, 0); // colours used
    put32(out, 0); // colours important
    if (alpha) {
        put32(out, 0x00FF0000), put32(out, 0x0000FF00), put32(out, 0x000000FF), put32(out, 0xFF000000);
        put32(out, kSRgbSpace);
        for (int i = 0; i < 9 + 3; ++i) put32(out, 0); // end points and gamma: unused with sRGB
        put32(out, kGamutImages);
        put32(out, 0), put32(out, 0), put32(out, 0); // profile data, profile size, reserved
    }
    for (size_t row = height; row-- > 0;) {
        const uint8_t* source = image.pixels.data() + row * width * 4;
        if (alpha) {
            out.insert(out.end(), source, source + width * 4);
            continue;
        }
        for (size_t x = 0; x < width; ++x) out.insert(out.end(), source + x * 4, source + x * 4 + 3);
        out.resize(out.size() + (stride - width * 3), 0);
    }
    return true;
}

} // namespace

ImageCodec makeBmpCodec() {
    ImageCodec codec;
    codec.name = u"BMP";
    codec.extensions = {u"bmp", u"dib"};
    codec.mimeType = u"image/bmp";
    codec.canDecode = true;
    codec.decode = decodeBmp;
    codec.matches = matchesBmp;
    codec.canEncode = true;
    codec.encode = encodeBmp;
    return codec;
}

} // namespace win32::core
