// Clip regions and world transforms of the GDI-shaped stand-in: a selected region is copied and
// limits every call (fills, lines, blits, text), whole-pixel translations move output exactly,
// other transforms go through the mask path, the modes guard the transform, and the recorder
// lines.
#include "tests/win/draw/gdi/gditesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace win32;
using gditesting::MemoryDC;

namespace {

// Checks where output lands once a DC has a clip region or a world transform. The tests set that
// state on a MemoryDC, draw with the shared helpers fillAll() and redPen() or with a blit or text,
// and compare the pixels with expected pictures or with an unshifted drawing. The order of calls
// matters: a DC has to be in GM_ADVANCED before it takes a transform, and it can go back to
// GM_COMPATIBLE only after the transform is the identity again.
constexpr COLORREF kRegionRed = 0x0000FF;

using GdiRegionsTest = gditesting::GdiDrawTest;

// Sets just the colour and leaves the other fields as LOGPEN starts them. The caller owns the pen
// and passes it to MemoryDC::use().
HPEN redPen() {
    LOGPEN pen;
    pen.lopnColor = kRegionRed;
    return CreatePenIndirect(&pen);
}

// Paints far past the edges of these small surfaces, so what stays unpainted was held back by the
// clip. The brush is passed to FillRect without being selected, so it can be deleted right after.
void fillAll(HDC dc) {
    HBRUSH brush = CreateSolidBrush(kRegionRed);
    const RECT all{-100, -100, 100, 100};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

// Every case tries to cover the whole 6 x 4 surface and must leave the same picture. Right and
// bottom edges are exclusive, so the region (1, 1)-(4, 3) lets through columns 1 to 3 of rows 1
// and 2.
TEST_F(GdiRegionsTest, TheClipRegionLimitsEveryCall) {
    struct Case {
        const char* name;
        std::function<void(MemoryDC&)> draw;
    };
    const Case cases[] = {
        {"FillRect", [](MemoryDC& target) { fillAll(target.dc); }},
        {"Polyline",
         [](MemoryDC& target) {
             target.use(redPen());
             for (int y = 0; y < 4; ++y) {
                 // Both ends lie outside the surface, so the end point the pen leaves out can't
                 // shorten the visible line.
                 const POINT line[] = {{-5, y}, {20, y}};
                 Polyline(target.dc, line, 2);
             }
         }},
        {"BitBlt",
         [](MemoryDC& target) {
             MemoryDC source(6, 4);
             fillAll(source.dc);
             BitBlt(target.dc, 0, 0, 6, 4, source.dc, 0, 0, SRCCOPY);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDC target(6, 4);
        HRGN region = CreateRectRgn(4, 3, 1, 1); // turned over: (1, 1)-(4, 3)
        ASSERT_EQ(SelectClipRgn(target.dc, region), SIMPLEREGION);
        // Deleting the region before the drawing proves the copy: a DC that merely kept the handle
        // would have lost its clip by now.
        DeleteObject(region); // the DC keeps its own copy
        c.draw(target);
        EXPECT_EQ(target.picture(kRegionRed),
                  (std::vector<std::string>{"......", ".###..", ".###..", "......"}));
    }
}

// An empty region and no region are opposites. With left equal to right the region holds no pixel
// and blocks all drawing, while a null handle removes the clip and opens the whole surface.
TEST_F(GdiRegionsTest, ClipsChangeAndGo) {
    MemoryDC target(4, 1);
    HRGN empty = CreateRectRgn(2, 0, 2, 1);
    EXPECT_EQ(SelectClipRgn(target.dc, empty), NULLREGION);
    fillAll(target.dc);
    EXPECT_EQ(target.picture(kRegionRed), std::vector<std::string>{"...."});
    EXPECT_EQ(SelectClipRgn(target.dc, nullptr), SIMPLEREGION);
    fillAll(target.dc);
    EXPECT_EQ(target.picture(kRegionRed), std::vector<std::string>{"####"});
    DeleteObject(empty);
    // The handle is used after its deletion on purpose, to see that it is refused.
    EXPECT_EQ(SelectClipRgn(target.dc, empty), RGN_ERROR) << "a deleted region";
    EXPECT_EQ(SelectClipRgn(nullptr, nullptr), RGN_ERROR);
}

// Takes the fields in the order of XFORM. A point (x, y) goes to (m11 * x + m21 * y + dx, m12 * x
// + m22 * y + dy).
XFORM transform(float m11, float m12, float m21, float m22, float dx, float dy) {
    XFORM m;
    m.eM11 = m11;
    m.eM12 = m12;
    m.eM21 = m21;
    m.eM22 = m22;
    m.eDx = dx;
    m.eDy = dy;
    return m;
}

// The rectangle (1, 1)-(3, 3) moves to (4, 2)-(6, 4) under the translation and grows to (2, 2)-(6,
// 6) under the scale. The line from (1, 1) to (4, 1) becomes (2, 2) to (8, 2) when scaled and
// fills columns 2 to 7, but stays one row thick.
TEST_F(GdiRegionsTest, WorldTransformsMoveAndScaleTheOutput) {
    struct Case {
        const char* name;
        XFORM m;
        std::vector<std::string> fill;
        std::vector<std::string> line;
    };
    const Case cases[] = {
        {"translation by whole pixels",
         transform(1, 0, 0, 1, 3, 1),
         {"........", "........", "....##..", "....##..", "........", "........"},
         {"........", "........", "....###.", "........", "........", "........"}},
        {"scale by 2",
         transform(2, 0, 0, 2, 0, 0),
         {"........", "........", "..####..", "..####..", "..####..", "..####.."},
         {"........", "........", "..######", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDC filled(8, 6);
        // SetGraphicsMode answers the previous mode, which also shows that a new DC starts in
        // GM_COMPATIBLE.
        ASSERT_EQ(SetGraphicsMode(filled.dc, GM_ADVANCED), GM_COMPATIBLE);
        ASSERT_TRUE(SetWorldTransform(filled.dc, &c.m));
        HBRUSH brush = CreateSolidBrush(kRegionRed);
        const RECT rect{1, 1, 3, 3};
        FillRect(filled.dc, &rect, brush);
        DeleteObject(brush);
        EXPECT_EQ(filled.picture(kRegionRed), c.fill);

        // A second surface keeps the line apart from the fill, which would cover part of it.
        MemoryDC lined(8, 6);
        SetGraphicsMode(lined.dc, GM_ADVANCED);
        SetWorldTransform(lined.dc, &c.m);
        lined.use(redPen());
        const POINT line[] = {{1, 1}, {4, 1}};
        Polyline(lined.dc, line, 2);
        EXPECT_EQ(lined.picture(kRegionRed), c.line);
    }
}

// The blit is checked against a picture. The text is checked against the same text drawn without a
// transform, so the test needs no knowledge of the glyphs' shapes.
TEST_F(GdiRegionsTest, BlitsAndTextFollowAWholePixelTranslation) {
    MemoryDC source(2, 2);
    fillAll(source.dc);
    MemoryDC moved(6, 4);
    SetGraphicsMode(moved.dc, GM_ADVANCED);
    const XFORM by = transform(1, 0, 0, 1, 3, 1);
    SetWorldTransform(moved.dc, &by);
    ASSERT_TRUE(BitBlt(moved.dc, 0, 0, 2, 2, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(moved.picture(kRegionRed), (std::vector<std::string>{"......", "...##.", "...##.", "......"}));

    MemoryDC plain(60, 30), shifted(60, 30);
    SetGraphicsMode(shifted.dc, GM_ADVANCED);
    SetWorldTransform(shifted.dc, &by);
    for (MemoryDC* dc : {&plain, &shifted}) {
        SetTextColor(dc->dc, kRegionRed);
        SetBkMode(dc->dc, TRANSPARENT);
        // Moved by (3, 1), this box ends at (53, 26) and still fits the 60 x 30 surface, so no
        // text is cut off in the shifted copy.
        RECT rect{0, 0, 50, 25};
        DrawTextW(dc->dc, u"Hg", -1, &rect, DT_SINGLELINE | DT_NOPREFIX);
    }
    // The bounds keep x + 3 and y + 1 inside the surface. All four bytes of each pair of pixels
    // must agree.
    for (int y = 0; y + 1 < 30; ++y)
        for (int x = 0; x + 3 < 60; ++x)
            ASSERT_EQ(plain.argb(x, y), shifted.argb(x + 3, y + 1)) << x << "," << y;
}

// The offset isn't scaled: the 2 x 1 blit becomes 4 x 2 and starts at x 1, filling columns 1 to 4
// of rows 0 and 1.
TEST_F(GdiRegionsTest, BlitsScaleWithTheTransform) {
    MemoryDC source(2, 1);
    fillAll(source.dc);
    MemoryDC target(6, 3);
    SetGraphicsMode(target.dc, GM_ADVANCED);
    const XFORM twice = transform(2, 0, 0, 2, 1, 0);
    SetWorldTransform(target.dc, &twice);
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 2, 1, source.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(target.picture(kRegionRed), (std::vector<std::string>{".####.", ".####.", "......"}));
}

// The steps build on each other, since each call depends on the mode and transform left by those
// before it.
TEST_F(GdiRegionsTest, ModesGuardTheTransform) {
    MemoryDC target(2, 2);
    const XFORM by = transform(1, 0, 0, 1, 3, 1);
    EXPECT_FALSE(SetWorldTransform(target.dc, &by)) << "needs GM_ADVANCED";
    EXPECT_EQ(SetGraphicsMode(target.dc, GM_ADVANCED), GM_COMPATIBLE);
    EXPECT_TRUE(SetWorldTransform(target.dc, &by));
    EXPECT_EQ(SetGraphicsMode(target.dc, GM_COMPATIBLE), 0) << "not while the transform moves";
    // With all factors 0 every point would fall on one spot, and such a matrix can't be inverted.
    // It is refused.
    const XFORM flat = transform(0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(SetWorldTransform(target.dc, &flat));
    // An XFORM left as it starts serves as the identity, which lets the next call return to
    // GM_COMPATIBLE.
    const XFORM one;
    EXPECT_TRUE(SetWorldTransform(target.dc, &one));
    EXPECT_EQ(SetGraphicsMode(target.dc, GM_COMPATIBLE), GM_ADVANCED);
    EXPECT_EQ(SetGraphicsMode(target.dc, 3), 0);
    EXPECT_EQ(SetMapMode(target.dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(target.dc, 2), 0);
    EXPECT_FALSE(SetWorldTransform(target.dc, nullptr));
}

TEST_F(GdiRegionsTest, CallsLeaveTheirRecorderLines) {
    MemoryDC target(2, 2);
    core::clearRecordedCalls();
    core::setCallRecording(true);
    HRGN region = CreateRectRgn(0, 1, 2, 3);
    SelectClipRgn(target.dc, region);
    SetGraphicsMode(target.dc, GM_ADVANCED);
    // The fraction 1.5 and the negative offset show how numbers are recorded: whole values without
    // a decimal point, others with their fraction.
    const XFORM m = transform(1, 0, 0, 1.5f, 10, -2);
    SetWorldTransform(target.dc, &m);
    SetMapMode(target.dc, MM_TEXT);
    core::setCallRecording(false);
    const std::string dc = core::handleName(target.dc);
    const std::vector<std::string> expected = {
        "CreateRectRgn(0,1,2,3)",        "SelectClipRgn(" + dc + "," + core::handleName(region) + ")",
        "SetGraphicsMode(" + dc + ",2)", "SetWorldTransform(" + dc + ",1,0,0,1.5,10,-2)",
        "SetMapMode(" + dc + ",1)",
    };
    EXPECT_EQ(core::recordedCalls(), expected);
    // The region can't be deleted earlier, because its handle is named in the expected lines.
    DeleteObject(region);
}

} // namespace
