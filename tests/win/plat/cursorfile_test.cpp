/*
 * Checks how Windows cursor files are decoded, with files built in memory. decodeCursorFile turns
 * a file into premultiplied ARGB pixels, and cursorPlanesFromArgb turns such pixels back into AND
 * and XOR planes. readMonoCursors instead walks the directory through a reader callback and offers
 * each usable 1-bit image until one is accepted. The last test goes through MsResource::loadCursor
 * with resources registered at startup.
 */
#include "sequencer/win/plat/cursorfile.h"

#include "sequencer/win/resources/msresource.h"
#include "tests/support/cursorfiles.h"
#include "tests/support/headlessseam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace plat;

namespace {

// Appends the low 16 bits, low byte first, as the file format stores them; higher bits are
// dropped.
void put16(std::vector<uint8>& out, uint32 v) {
    out.push_back(static_cast<uint8>(v));
    out.push_back(static_cast<uint8>(v >> 8));
}
void put32(std::vector<uint8>& out, uint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A cursor file with one image; pixel(x, y) gives the XOR value (a palette index, or BGRA as
// 0xAARRGGBB for 32 bits) and masked(x, y) the AND bit. Rows are written bottom-up.
std::vector<uint8> makeCursorFile(int32 width, int32 height, uint32 bits, const std::vector<uint32>& palette,
                                  const std::function<uint32(int, int)>& pixel,
                                  const std::function<bool(int, int)>& masked, uint32 hotX = 1,
                                  uint32 hotY = 0) {
    // Rows are padded to whole 32-bit units. Two pixels at 1 bit give (2 + 31) / 32 = 1 unit, 4
    // bytes; at 32 bits they give (64 + 31) / 32 = 2 units, 8 bytes.
    const size_t xorStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    // Header, palette and both planes together: a 2 x 2 image with 1 bit and two colours takes 40
    // + 8 + (4 + 4) * 2 = 64 bytes.
    const uint32 imageBytes = 40 + static_cast<uint32>(palette.size() * 4 + (xorStride + andStride) * height);
    std::vector<uint8> f;
    // The file header: reserved 0, type 2 for a cursor, one image.
    put16(f, 0), put16(f, 2), put16(f, 1);
    // The directory entry holds width and height in one byte each, so sizes above 255 do not fit
    // here.
    f.push_back(static_cast<uint8>(width)), f.push_back(static_cast<uint8>(height)), f.push_back(0),
        f.push_back(0);
    // In a cursor the entry carries the hot spot where an icon has planes and bit count. The image
    // starts at 22, after the 6-byte header and this 16-byte entry.
    put16(f, hotX), put16(f, hotY), put32(f, imageBytes), put32(f, 22);
    // The height is doubled because it counts the XOR and the AND rows together.
    put32(f, 40), put32(f, static_cast<uint32>(width)), put32(f, static_cast<uint32>(height * 2));
    put16(f, 1), put16(f, bits), put32(f, 0), put32(f, 0), put32(f, 0), put32(f, 0);
    put32(f, static_cast<uint32>(palette.size())), put32(f, 0);
    for (uint32 c : palette) put32(f, c);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8> row(xorStride, 0);
        for (int x = 0; x < width; ++x) {
            const uint32 v = pixel(x, y);
            if (bits == 32) {
                // The low byte goes first, so 0xAARRGGBB lands in the file as B, G, R, A.
                for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<uint8>(v >> (8 * i));
            } else if (bits == 1) {
                // The leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1. Depths other
                // than 1 and 32 leave the row zero.
                if (v) row[x / 8] |= static_cast<uint8>(0x80 >> (x % 8));
            }
        }
        f.insert(f.end(), row.begin(), row.end());
    }
    // The AND rows follow all the XOR rows and are 1 bit deep whatever the colour depth.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8> row(andStride, 0);
        for (int x = 0; x < width; ++x)
            if (masked(x, y)) row[x / 8] |= static_cast<uint8>(0x80 >> (x % 8));
        f.insert(f.end(), row.begin(), row.end());
    }
    return f;
}

} // namespace

TEST(CursorFile, monochromeCursorKeepsItsFourKindsOfPixel) {
    // Row 0: black, white; row 1: transparent, inverting (shown black).
    const std::vector<uint8> file = makeCursorFile(
        2, 2, 1, {0x000000, 0xFFFFFF}, [](int x, int) { return uint32(x); },
        [](int, int y) { return y == 1; });
    CursorImage image;
    ASSERT_TRUE(decodeCursorFile(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.hotX, 1);
    // The decoded pixels run top-down although the file stores the bottom row first, so the row 0
    // pair comes first.
    EXPECT_EQ(image.argb, (std::vector<uint32>{0xFF000000u, 0xFFFFFFFFu, 0x00000000u, 0xFF000000u}));
}

TEST(CursorFile, trueColourCursorUsesItsAlphaOrElseItsMask) {
    struct Case {
        const char* name;
        uint32 topLeft; // 0xAARRGGBB in the file
        bool masked;
        uint32 expected; // premultiplied
    };
    // Premultiplying scales each colour by alpha: red 0xFF at alpha 0x80 becomes 0x80, hence
    // 0x80800000.
    const Case cases[] = {
        {"alpha", 0x80FF0000u, false, 0x80800000u},
        {"opaque alpha wins over the mask", 0xFF00FF00u, true, 0xFF00FF00u},
        {"no alpha anywhere: the mask decides", 0x000000FFu, false, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second pixel repeats the alpha of the first. In the last case alpha is therefore
        // zero in the whole image, which is what makes the decoder turn to the mask.
        const std::vector<uint8> file = makeCursorFile(
            2, 1, 32, {}, [&](int x, int) { return x == 0 ? c.topLeft : (c.topLeft & 0xFF000000u); },
            [&](int x, int) { return x == 0 ? c.masked : true; });
        CursorImage image;
        ASSERT_TRUE(decodeCursorFile(file.data(), file.size(), image));
        EXPECT_EQ(image.argb[0], c.expected);
    }
}

TEST(CursorFile, refusesTruncatedAndForeignData) {
    const std::vector<uint8> file = makeCursorFile(
        32, 32, 1, {0, 0xFFFFFF}, [](int x, int) { return uint32(x & 1); }, [](int, int) { return false; });
    CursorImage image;
    ASSERT_TRUE(decodeCursorFile(file.data(), file.size(), image));
    // The cuts fall at nothing, inside the 6-byte header, one byte short of the 22 before the
    // image, inside the 40-byte image header (22 to 62), and one byte before the end.
    for (size_t cut : {size_t(0), size_t(5), size_t(21), size_t(60), file.size() - 1})
        EXPECT_FALSE(decodeCursorFile(file.data(), cut, image)) << "cut at " << cut;
    std::vector<uint8> icon = file;
    // Byte 2 is the low byte of the type field.
    icon[2] = 1; // an icon file, not a cursor
    EXPECT_FALSE(decodeCursorFile(icon.data(), icon.size(), image));
    std::vector<uint8> huge = file;
    // The width field starts 4 bytes into the image header; the bytes 0x00, 0x10 make it 0x1000.
    huge[22 + 4] = 0, huge[22 + 5] = 0x10; // 4096 pixels wide
    EXPECT_FALSE(decodeCursorFile(huge.data(), huge.size(), image));
    std::vector<uint8> png = file;
    // Overwrites the start of the image header with the first two bytes of the PNG signature.
    png[22] = 0x89, png[23] = 'P';
    EXPECT_FALSE(decodeCursorFile(png.data(), png.size(), image));
}

TEST(CursorFile, planesForServersWithoutArgbCursors) {
    CursorImage image;
    image.width = 3;
    image.height = 1;
    image.argb = {0x00000000u, 0xFFFFFFFFu, 0xFF101010u};
    std::vector<uint8> andPlane, xorPlane;
    cursorPlanesFromArgb(image, andPlane, xorPlane);
    ASSERT_EQ(andPlane.size(), 2u); // rows padded to 16 bits
    // Pixel 0 is transparent and sets the top AND bit. Pixel 1 is white and sets XOR bit 0x40. The
    // dark grey pixel 2 counts as black and sets neither.
    EXPECT_EQ(andPlane[0], 0x80);
    EXPECT_EQ(xorPlane[0], 0x40);
}

namespace {

// What the walk offered, in order, of a file held in memory; the reader may read only what
// lies inside it.
struct Walk {
    bool accepted = false;
    std::vector<MonoCursor> offered;
};

// Runs readMonoCursors over the bytes and accepts the image with index acceptAt. The default -1
// matches no index, so the walk goes on to its end. The size is passed separately from the bytes
// so that a test can claim an unknown one.
Walk walk(const std::string& file, int64 size, int32 acceptAt = -1) {
    Walk out;
    auto read = [&file](int64 offset, uint8* into, size_t n) {
        // The offset is checked before the subtraction, which would otherwise wrap around for an
        // offset past the end.
        if (offset < 0 || static_cast<uint64>(offset) > file.size() || n > file.size() - offset) return false;
        std::copy(file.begin() + offset, file.begin() + offset + static_cast<int64>(n), into);
        return true;
    };
    out.accepted = readMonoCursors(read, size, [&](const MonoCursor& image) {
        out.offered.push_back(image);
        // The image has just been appended, so size - 1 is its index; true accepts it.
        return static_cast<int32>(out.offered.size()) - 1 == acceptAt;
    });
    return out;
}

std::vector<uint8> planeOf(const MonoCursor& image, bool andPlane) {
    const uint8* p = andPlane ? image.andPlane : image.xorPlane;
    return std::vector<uint8>(p, p + kMonoCursorPlaneBytes);
}

} // namespace

TEST(MonoCursorWalk, offersEveryOneBitThirtyTwoSquareImageAndSkipsTheRest) {
    CursorFileImage small{16, 16, 1, 1, 1, 40, 1};
    CursorFileImage first{32, 32, 3, 4, 1, 40, 2};
    CursorFileImage colour{32, 32, 5, 5, 4, 40, 3};
    CursorFileImage large{48, 48, 0, 0, 1, 40, 4};
    CursorFileImage second{32, 32, 31, 0, 1, 40, 5};
    CursorFileImage otherHeader{32, 32, 0, 0, 1, 108, 6};
    // As a signed 32-bit number, 0xFFFFFFF0 is -16.
    CursorFileImage negative{32, 32, 0, 0, 1, 40, 7, 0xFFFFFFF0};
    CursorFileImage pastEnd{32, 32, 0, 0, 1, 40, 8, 1u << 20};
    struct Case {
        const char* name;
        std::vector<CursorFileImage> images;
        std::vector<CursorFileImage> offered;
    };
    const Case cases[] = {
        {"16 x 16 then 32 x 32: the second", {small, first}, {first}},
        {"a colour entry is skipped, not read as masks", {colour, first}, {first}},
        {"only colour: nothing", {colour}, {}},
        {"only 48 x 48: nothing", {large}, {}},
        {"a header of another size is not a 1-bit image", {otherHeader, second}, {second}},
        {"a negative offset is skipped", {negative, first}, {first}},
        {"an offset past the end is skipped", {pastEnd, second}, {second}},
        {"every usable one, in order", {first, colour, small, second}, {first, second}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = cursorFileBytes(c.images);
        const Walk all = walk(file, static_cast<int64>(file.size()));
        // Being offered images is not enough: the walk reports success when one of them is
        // accepted.
        EXPECT_FALSE(all.accepted);
        ASSERT_EQ(all.offered.size(), c.offered.size());
        for (size_t i = 0; i < c.offered.size(); ++i) {
            EXPECT_EQ(all.offered[i].hotX, c.offered[i].hotX);
            EXPECT_EQ(all.offered[i].hotY, c.offered[i].hotY);
            EXPECT_EQ(planeOf(all.offered[i], true), cursorFilePlane(c.offered[i], true));
            EXPECT_EQ(planeOf(all.offered[i], false), cursorFilePlane(c.offered[i], false));
        }
        if (!c.offered.empty()) {
            // Accepting index 0 must stop the walk at once, even in the last case, where a second
            // usable image follows.
            const Walk taken = walk(file, static_cast<int64>(file.size()), 0);
            EXPECT_TRUE(taken.accepted);
            EXPECT_EQ(taken.offered.size(), 1u) << "the walk ends with the image taken";
        }
    }
}

TEST(MonoCursorWalk, wrongHeadersAndShortReadsEndTheWalk) {
    const CursorFileImage image{32, 32, 2, 2, 1, 40, 1};
    const CursorFileImage colour{32, 32, 0, 0, 8, 40, 2};
    const CursorFileImage pastEnd{32, 32, 0, 0, 1, 40, 3, 1u << 20};
    struct Case {
        const char* name;
        std::string file;
        int64 size; // what the source says; -2: the bytes' own size
    };
    const std::string good = cursorFileBytes({image});
    const Case cases[] = {
        {"reserved 1", cursorFileBytes({image}, 1), -2},
        {"type 1 (an icon)", cursorFileBytes({image}, 0, 1), -2},
        {"no header", good.substr(0, 4), -2},
        {"a directory longer than the file", cursorFileBytes({colour}, 0, 2, 40), -2},
        {"cut inside the directory", good.substr(0, 6 + 8), -2},
        {"the image cut off, the size unknown", good.substr(0, good.size() - 1), -1},
        {"an image past the end, the size unknown, ends before the next", cursorFileBytes({pastEnd, image}),
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Here -2 is replaced by the real length, while -1 is passed on as an unknown size. Any
        // image offered would be accepted, so a wrongly usable one shows up in both checks.
        const Walk w = walk(c.file, c.size == -2 ? static_cast<int64>(c.file.size()) : c.size, 0);
        EXPECT_FALSE(w.accepted);
        EXPECT_TRUE(w.offered.empty());
    }
    EXPECT_TRUE(walk(good, -1, 0).accepted) << "a whole file needs no size";
    // With no images the file is just its 6-byte header.
    const Walk none = walk(cursorFileBytes({}), 6, 0);
    EXPECT_FALSE(none.accepted);
}

namespace {
// Four bytes, fewer than the 6-byte file header, so decoding has to fail.
const uint8 kCursorBytes[] = {0, 0, 2, 0};
const char kCursorFileModuleTag = 0;
const ModuleResourceEntry kCursorFileEntries[] = {{0, 7, nullptr, kCursorBytes, kCursorBytes + 4},
                                                  {1, 7, nullptr, kCursorBytes, kCursorBytes + 4}};
// The tag's address, not its value, tells the module's resources apart; the test passes the same
// address to MsResource.
const ModuleResources kRegistration(&kCursorFileModuleTag, kCursorFileEntries, 2);
} // namespace

using CursorFileHeadless = HeadlessSeamTest;

TEST_F(CursorFileHeadless, loadCursorAnswersNothingForBitmapsBrokenDataAndWithoutADisplay) {
    EXPECT_EQ(MsResource(MsResource::kBitmap, 7, &kCursorFileModuleTag).loadCursor(), 0u);
    EXPECT_EQ(MsResource(MsResource::kCursor, 7, &kCursorFileModuleTag).loadCursor(), 0u);
    // No entry has the id 8, so this lookup finds no data at all.
    EXPECT_EQ(MsResource(MsResource::kCursor, 8, &kCursorFileModuleTag).loadCursor(), 0u);
}
