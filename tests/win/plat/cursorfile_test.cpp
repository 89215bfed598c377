#include "sequencer/win/plat/cursorfile.h"

#include "sequencer/win/msresource.h"
#include "tests/support/headlessseam.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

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
    const size_t xorStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const uint32 imageBytes = 40 + static_cast<uint32>(palette.size() * 4 + (xorStride + andStride) * height);
    std::vector<uint8> f;
    put16(f, 0), put16(f, 2), put16(f, 1);
    f.push_back(static_cast<uint8>(width)), f.push_back(static_cast<uint8>(height)), f.push_back(0),
        f.push_back(0);
    put16(f, hotX), put16(f, hotY), put32(f, imageBytes), put32(f, 22);
    put32(f, 40), put32(f, static_cast<uint32>(width)), put32(f, static_cast<uint32>(height * 2));
    put16(f, 1), put16(f, bits), put32(f, 0), put32(f, 0), put32(f, 0), put32(f, 0);
    put32(f, static_cast<uint32>(palette.size())), put32(f, 0);
    for (uint32 c : palette) put32(f, c);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8> row(xorStride, 0);
        for (int x = 0; x < width; ++x) {
            const uint32 v = pixel(x, y);
            if (bits == 32) {
                for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<uint8>(v >> (8 * i));
            } else if (bits == 1) {
                if (v) row[x / 8] |= static_cast<uint8>(0x80 >> (x % 8));
            }
        }
        f.insert(f.end(), row.begin(), row.end());
    }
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
    EXPECT_EQ(image.argb, (std::vector<uint32>{0xFF000000u, 0xFFFFFFFFu, 0x00000000u, 0xFF000000u}));
}

TEST(CursorFile, trueColourCursorUsesItsAlphaOrElseItsMask) {
    struct Case {
        const char* name;
        uint32 topLeft; // 0xAARRGGBB in the file
        bool masked;
        uint32 expected; // premultiplied
    };
    const Case cases[] = {
        {"alpha", 0x80FF0000u, false, 0x80800000u},
        {"opaque alpha wins over the mask", 0xFF00FF00u, true, 0xFF00FF00u},
        {"no alpha anywhere: the mask decides", 0x000000FFu, false, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    for (size_t cut : {size_t(0), size_t(5), size_t(21), size_t(60), file.size() - 1})
        EXPECT_FALSE(decodeCursorFile(file.data(), cut, image)) << "cut at " << cut;
    std::vector<uint8> icon = file;
    icon[2] = 1; // an icon file, not a cursor
    EXPECT_FALSE(decodeCursorFile(icon.data(), icon.size(), image));
    std::vector<uint8> huge = file;
    huge[22 + 4] = 0, huge[22 + 5] = 0x10; // 4096 pixels wide
    EXPECT_FALSE(decodeCursorFile(huge.data(), huge.size(), image));
    std::vector<uint8> png = file;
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
    EXPECT_EQ(andPlane[0], 0x80);
    EXPECT_EQ(xorPlane[0], 0x40);
}

namespace {
const uint8 kCursorBytes[] = {0, 0, 2, 0};
const char kModuleTag = 0;
const ModuleResourceEntry kEntries[] = {{0, 7, nullptr, kCursorBytes, kCursorBytes + 4},
                                        {1, 7, nullptr, kCursorBytes, kCursorBytes + 4}};
const ModuleResources kRegistration(&kModuleTag, kEntries, 2);
} // namespace

using CursorFileHeadless = HeadlessSeamTest;

TEST_F(CursorFileHeadless, loadCursorAnswersNothingForBitmapsBrokenDataAndWithoutADisplay) {
    EXPECT_EQ(MsResource(MsResource::kBitmap, 7, &kModuleTag).loadCursor(), 0u);
    EXPECT_EQ(MsResource(MsResource::kCursor, 7, &kModuleTag).loadCursor(), 0u);
    EXPECT_EQ(MsResource(MsResource::kCursor, 8, &kModuleTag).loadCursor(), 0u);
}
