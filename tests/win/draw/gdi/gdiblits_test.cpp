// Fills and blits of the GDI-shaped stand-in: FillRect's span in the colour bytes only, BitBlt
// copying all four bytes (also within one bitmap and from partly outside the source),
// StretchBlt by the nearest pixel or bilinear in HALFTONE mode, AlphaBlend OVER with the
// constant alpha, with and without the source's alpha, and the recorder lines.
#include "tests/win/draw/gdi/gditesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win32;
using gditesting::MemoryDC;

namespace {

// A COLORREF keeps red in its low byte, while the pixel values read back through argb keep it in
// bits 16 to 23, so this colour shows up there as 0x00FF0000.
constexpr COLORREF kBlitRed = 0x0000FF;

using GdiBlitsTest = gditesting::GdiDrawTest;

std::vector<uint32_t> row(const MemoryDC& dc, int y) {
    std::vector<uint32_t> values;
    for (int x = 0; x < dc.width; ++x) values.push_back(dc.argb(x, y));
    return values;
}

// Writes straight into the bitmap's memory, so all four bytes land as given, alpha included, with
// no drawing call involved. The values are 0xAARRGGBB, which little-endian memory holds as blue,
// green, red, alpha. There is no bounds check: the list must not be longer than the row.
void setRow(MemoryDC& dc, int y, const std::vector<uint32_t>& values) {
    for (int x = 0; x < int(values.size()); ++x) std::memcpy(dc.pixel(x, y), &values[x], 4);
}

TEST_F(GdiBlitsTest, FillRectFillsTheHalfOpenSpanInTheColourBytesOnly) {
    struct Case {
        const char* name;
        RECT rect;
        std::vector<std::string> pixels;
    };
    // Right and bottom edges are excluded: {1, 1, 4, 3} inks columns 1 to 3 of rows 1 and 2. A
    // rectangle whose edges are swapped is not put in order but draws nothing, and the call still
    // succeeds.
    const Case cases[] = {
        {"[1, 4) x [1, 3)", {1, 1, 4, 3}, {"......", ".###..", ".###..", "......"}},
        {"beyond the surface", {-5, 2, 50, 60}, {"......", "......", "######", "######"}},
        {"empty", {3, 1, 3, 3}, {"......", "......", "......", "......"}},
        {"turned over", {4, 3, 1, 1}, {"......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDC target(6, 4);
        HBRUSH brush = CreateSolidBrush(kBlitRed);
        EXPECT_TRUE(FillRect(target.dc, &c.rect, brush));
        DeleteObject(brush);
        EXPECT_EQ(target.picture(kBlitRed), c.pixels);
    }
    MemoryDC target(2, 1);
    // The alpha byte starts at 77 (0x4D) and must survive the fill. The brush 0x010203 has red 3,
    // green 2 and blue 1, which gives 0x4D030201.
    target.fillBytes(0, 0, 0, 77);
    HBRUSH brush = CreateSolidBrush(0x010203);
    const RECT all{0, 0, 2, 1};
    EXPECT_TRUE(FillRect(target.dc, &all, brush));
    DeleteObject(brush);
    EXPECT_EQ(target.argb(1, 0), 0x4D030201u);
}

// Under a transform the fill goes through a coverage mask, which calls share: a small fill after
// a large one shows its own shape only, never the coverage the large one left.
TEST_F(GdiBlitsTest, aFillThroughTheMaskShowsOnlyItsOwnShape) {
    HBRUSH brush = CreateSolidBrush(kBlitRed);
    // World transforms need GM_ADVANCED, so the mode is set first. Expecting GM_COMPATIBLE as the
    // previous mode means the target must be a DC that has not been through this helper before.
    auto fillUnder = [&](MemoryDC& target, const XFORM& m, const RECT& rect) {
        ASSERT_EQ(SetGraphicsMode(target.dc, GM_ADVANCED), GM_COMPATIBLE);
        ASSERT_TRUE(SetWorldTransform(target.dc, &m));
        EXPECT_TRUE(FillRect(target.dc, &rect, brush));
    };
    const std::vector<std::string> halfMoved = {"......", ".##...", ".##...", "......", "......", "......"};
    // The second round runs the large fill after a small one and the small fill after a large one
    // again, so leftovers from either size would show.
    for (int round = 0; round < 2; ++round) {
        MemoryDC large(64, 64);
        fillUnder(large, XFORM{2, 0, 0, 2, 0, 0}, RECT{0, 0, 32, 32});
        EXPECT_EQ(large.picture(kBlitRed)[63], std::string(64, '#'));
        // [1.5, 3.5) in both directions: the pixels whose centres it holds, in a mask box of 1 to 4.
        MemoryDC small(6, 6);
        // The edges move from 1 and 3 to 1.5 and 3.5. Centres 1.5 and 2.5 fall inside and 3.5 lies
        // on the excluded edge, so pixels 1 and 2 are inked in both directions.
        fillUnder(small, XFORM{1, 0, 0, 1, 0.5f, 0.5f}, RECT{1, 1, 3, 3});
        EXPECT_EQ(small.picture(kBlitRed), halfMoved) << "round " << round;
    }
    DeleteObject(brush);
}

TEST_F(GdiBlitsTest, FillRectTakesNullBrushesAndSystemColourIndexes) {
    MemoryDC target(2, 1);
    const RECT all{0, 0, 2, 1};
    // The stock NULL_BRUSH is a valid brush that paints nothing, so the call succeeds and the
    // pixels stay zero. A null handle, tested last, is refused instead.
    EXPECT_TRUE(FillRect(target.dc, &all, GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(target.argb(0, 0), 0u);
    // A system colour is passed as its index plus one in place of a handle, which keeps index 0
    // apart from null. The fill is white with the alpha byte still 0.
    EXPECT_TRUE(FillRect(target.dc, &all, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1))));
    EXPECT_EQ(target.argb(0, 0), 0x00FFFFFFu);
    EXPECT_FALSE(FillRect(target.dc, nullptr, GetStockObject(WHITE_BRUSH)));
    EXPECT_FALSE(FillRect(nullptr, &all, GetStockObject(WHITE_BRUSH)));
    EXPECT_FALSE(FillRect(target.dc, &all, nullptr));
}

TEST_F(GdiBlitsTest, BitBltCopiesAllFourBytes) {
    MemoryDC source(2, 2);
    setRow(source, 0, {0x80402010, 0xFF0000FF});
    setRow(source, 1, {0x00000000, 0x01010101});
    MemoryDC target(4, 3);
    target.fillBytes(9, 9, 9, 9);
    // The 9s mark what the copy must not touch. A source pixel of 0x00000000 replaces its target
    // too: this is a plain copy, with no blending by alpha.
    ASSERT_TRUE(BitBlt(target.dc, 1, 1, 2, 2, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(row(target, 0), (std::vector<uint32_t>{0x09090909, 0x09090909, 0x09090909, 0x09090909}));
    EXPECT_EQ(row(target, 1), (std::vector<uint32_t>{0x09090909, 0x80402010, 0xFF0000FF, 0x09090909}));
    EXPECT_EQ(row(target, 2), (std::vector<uint32_t>{0x09090909, 0x00000000, 0x01010101, 0x09090909}));
}

TEST_F(GdiBlitsTest, BitBltLeavesTheDestinationWhereTheSourceHasNoPixels) {
    MemoryDC source(2, 1);
    setRow(source, 0, {0xFF000001, 0xFF000002});
    MemoryDC target(4, 1);
    target.fillBytes(9, 9, 9, 9);
    // Target column x reads source column x - 1, so columns 0 and 3 ask for -1 and 2, which do not
    // exist. They keep their 9s and the call still succeeds.
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 4, 1, source.dc, -1, 0, SRCCOPY));
    EXPECT_EQ(row(target, 0), (std::vector<uint32_t>{0x09090909, 0xFF000001, 0xFF000002, 0x09090909}));
}

TEST_F(GdiBlitsTest, BitBltWithinOneBitmapReadsBeforeItWrites) {
    MemoryDC target(4, 1);
    setRow(target, 0, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    // Source columns 0 to 2 overlap target columns 1 to 3. Copying pixel by pixel from the left in
    // place would spread 0xFF000001 over the whole row.
    ASSERT_TRUE(BitBlt(target.dc, 1, 0, 3, 1, target.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(row(target, 0), (std::vector<uint32_t>{0xFF000001, 0xFF000001, 0xFF000002, 0xFF000003}));
}

TEST_F(GdiBlitsTest, StretchBltTakesTheNearestPixelOrFiltersBilinearlyInHalftone) {
    struct Case {
        const char* name;
        int mode;
        int x, width;
        std::vector<uint32_t> pixels;
    };
    // Target centres map to source positions 0.25, 0.75, 1.25 and 1.75, so the nearest pixels are
    // 0, 0, 1, 1. Bilinear weights for the second pixel are 0, 0.25, 0.75 and 1 after clamping at
    // the ends: of 200 (0xC8) that is 0, 50 (0x32), 150 (0x96) and 200. A negative width runs
    // leftwards from x = 4.
    const Case cases[] = {
        {"nearest", COLORONCOLOR, 0, 4, {0xFF000000, 0xFF000000, 0xFFC8C8C8, 0xFFC8C8C8}},
        {"mirrored", COLORONCOLOR, 4, -4, {0xFFC8C8C8, 0xFFC8C8C8, 0xFF000000, 0xFF000000}},
        {"halftone", HALFTONE, 0, 4, {0xFF000000, 0xFF323232, 0xFF969696, 0xFFC8C8C8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDC source(2, 1);
        setRow(source, 0, {0xFF000000, 0xFFC8C8C8});
        MemoryDC target(4, 1);
        SetStretchBltMode(target.dc, c.mode);
        ASSERT_TRUE(StretchBlt(target.dc, c.x, 0, c.width, 1, source.dc, 0, 0, 2, 1, SRCCOPY));
        EXPECT_EQ(row(target, 0), c.pixels);
    }
}

TEST_F(GdiBlitsTest, AlphaBlendCompositesOverWithTheConstantAlpha) {
    struct Case {
        const char* name;
        uint32_t source;
        BYTE constant;
        BYTE format;
        uint32_t result;
    };
    // At constant alpha 128, red gives 255 * 128 / 255 = 128 (0x80) and the blue beneath keeps 127
    // (0x7F), while alpha adds up to 255. Without AC_SRC_ALPHA a source alpha of 0 counts as
    // opaque. With it the colour is taken as already multiplied, so 0x80 is added as it stands.
    const Case cases[] = {
        {"opaque red at 128 over blue", 0xFFFF0000, 128, 0, 0xFF80007F},
        {"alpha bytes left out without AC_SRC_ALPHA", 0x00FF0000, 128, 0, 0xFF80007F},
        {"premultiplied half red over blue", 0x80800000, 255, AC_SRC_ALPHA, 0xFF80007F},
        {"constant alpha 0 leaves the destination", 0xFFFF0000, 0, 0, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDC source(1, 1);
        setRow(source, 0, {c.source});
        MemoryDC target(1, 1);
        setRow(target, 0, {0xFF0000FF});
        BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, c.format};
        ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1, blend));
        EXPECT_EQ(target.argb(0, 0), c.result);
    }
}

TEST_F(GdiBlitsTest, AlphaBlendStretchesASmallBitmapOverAWideBox) {
    MemoryDC brush(16, 16);
    brush.fillBytes(0, 0, 255, 255);
    MemoryDC target(40, 3);
    target.fillBytes(255, 0, 0, 255);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, 0};
    // Sixteen source columns are stretched over forty, so columns 20 and 39 must be blended like
    // column 0. The box starts at y = 1, which leaves row 0 plain blue.
    ASSERT_TRUE(AlphaBlend(target.dc, 0, 1, 40, 2, brush.dc, 0, 0, 16, 2, blend));
    EXPECT_EQ(target.argb(0, 0), 0xFF0000FFu);
    for (int x : {0, 20, 39}) EXPECT_EQ(target.argb(x, 2), 0xFF80007Fu) << x;
}

TEST_F(GdiBlitsTest, BlitsRefuseWhatTheyCannotDo) {
    MemoryDC source(2, 2);
    MemoryDC target(2, 2);
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, 0};
    EXPECT_FALSE(BitBlt(target.dc, 0, 0, 2, 2, source.dc, 0, 0, 0x00EE0086));
    EXPECT_FALSE(BitBlt(target.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 2, 2, source.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 0, 2, source.dc, 0, 0, 2, 2, over));
    // The blend operation must be AC_SRC_OVER, which is 0, and the format either 0 or
    // AC_SRC_ALPHA, which is 1. The call after this one breaks the second rule.
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 2, 2, source.dc, 0, 0, 2, 2, BLENDFUNCTION{1, 0, 255, 0}));
    EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 2, 2, source.dc, 0, 0, 2, 2, BLENDFUNCTION{0, 0, 255, 2}));
    // Zero reports failure here, where a valid mode would return the previous one.
    EXPECT_EQ(SetStretchBltMode(target.dc, 5), 0);
    // No bitmap is selected into this DC, and it is refused both as source and as target.
    HDC empty = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(BitBlt(target.dc, 0, 0, 2, 2, empty, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(empty, 0, 0, 2, 2, source.dc, 0, 0, SRCCOPY));
    DeleteDC(empty);
}

TEST_F(GdiBlitsTest, ModesAnswerTheirPreviousValues) {
    MemoryDC target(2, 2);
    EXPECT_EQ(SetStretchBltMode(target.dc, HALFTONE), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(target.dc, COLORONCOLOR), HALFTONE);
    // Starting from 9 shows that the call really writes the old origin, since the default is 0.
    POINT previous{9, 9};
    EXPECT_TRUE(SetBrushOrgEx(target.dc, 3, 4, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_TRUE(SetBrushOrgEx(target.dc, 0, 0, &previous));
    EXPECT_EQ(previous.x, 3);
    EXPECT_EQ(previous.y, 4);
}

TEST_F(GdiBlitsTest, CallsLeaveTheirRecorderLines) {
    MemoryDC source(2, 2);
    MemoryDC target(2, 2);
    // Both DCs exist before recording starts, so their creation adds no lines to the exact list
    // compared below.
    core::clearRecordedCalls();
    core::setCallRecording(true);
    const RECT rect{0, 0, 1, 2};
    FillRect(target.dc, &rect, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)));
    BitBlt(target.dc, 0, 1, 2, 1, source.dc, 1, 0, SRCCOPY);
    SetStretchBltMode(target.dc, HALFTONE);
    SetBrushOrgEx(target.dc, 0, 0, nullptr);
    StretchBlt(target.dc, 0, 0, 2, 2, source.dc, 0, 0, 1, 1, SRCCOPY);
    AlphaBlend(target.dc, 0, 0, 2, 2, source.dc, 0, 0, 2, 2, BLENDFUNCTION{0, 0, 128, 1});
    core::setCallRecording(false);
    const std::string t = core::handleName(target.dc), s = core::handleName(source.dc);
    // Constants are recorded as decimal numbers: 6 is COLOR_WINDOW + 1, 13369376 is SRCCOPY
    // (0x00CC0020) and 4 is HALFTONE. The blend function is spread out into its four fields at the
    // end of its line.
    const std::vector<std::string> expected = {
        "FillRect(" + t + ",0,0,1,2,6)",
        "BitBlt(" + t + ",0,1,2,1," + s + ",1,0,13369376)",
        "SetStretchBltMode(" + t + ",4)",
        "SetBrushOrgEx(" + t + ",0,0)",
        "StretchBlt(" + t + ",0,0,2,2," + s + ",0,0,1,1,13369376)",
        "AlphaBlend(" + t + ",0,0,2,2," + s + ",0,0,2,2,0,0,128,1)",
    };
    EXPECT_EQ(core::recordedCalls(), expected);
}

} // namespace
