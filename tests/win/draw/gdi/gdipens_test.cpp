// Pens and lines of the GDI-shaped stand-in: the integer stepper of solid one-pixel pens that
// leaves out each polyline's last point, styled and wide pens through the mask path, colour
// bytes written with the alpha bytes left alone, pens refused for bad arguments, and the
// recorder lines of the calls.
#include "tests/win/draw/gdi/gditesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win32;
using gditesting::MemoryDC;

namespace {

// Draws with pens into small in-memory bitmaps and compares the pixels with pictures written as
// rows of text. A typical test makes a MemoryDC, hands it a pen through use(), strokes with
// Polyline or PolyPolyline, and reads the result back with picture() or argb(). use() selects the
// pen and keeps it for deletion after the DC. A pen or brush that never goes through use() has to
// be deleted by the test itself, because the shared fixture checks that no handle is left alive.
constexpr COLORREF kPenRed = 0x0000FF;

class GdiPensTest : public gditesting::GdiDrawTest {
protected:
    // The caller owns the returned pen. The tests pass it straight to MemoryDC::use(), which
    // deletes it once the DC has let go of it.
    static HPEN solidPen(COLORREF colour, LONG width = 1) {
        LOGPEN pen;
        pen.lopnStyle = PS_SOLID;
        pen.lopnWidth.x = width;
        pen.lopnColor = colour;
        return CreatePenIndirect(&pen);
    }
};

// One polyline and the two rows of twelve pixels it should leave on a 12 x 2 surface.
struct LineCase {
    const char* name;
    std::vector<POINT> points;
    std::vector<std::string> pixels;
};

// Each segment draws its start and stops before its end, so the next segment begins on a pixel not
// yet drawn. In the corner case the first segment draws (0, 0) and (1, 0), the second (2, 0) and
// (2, 1), and (2, 2) is left out. Halves go up: from (0, 0) to (1, 2) the exact x in row 1 is 0.5,
// which becomes 1, and from (0, 0) to (4, 1) the exact y at x 2 is 0.5, so the line changes row
// there. The last case spans 4000000000 pixels, more than a 32-bit signed difference can hold.
TEST_F(GdiPensTest, SolidOnePixelPenStepsEachSegmentLeavingOutTheLastPoint) {
    const LineCase cases[] = {
        {"to (11, 0) draws x 0 to 10", {{0, 0}, {11, 0}}, {"###########.", "............"}},
        {"reversed leaves out (0, 0)", {{11, 0}, {0, 0}}, {".###########", "............"}},
        {"one point long draws one pixel", {{3, 1}, {4, 1}}, {"............", "...#........"}},
        {"no length draws nothing", {{3, 1}, {3, 1}}, {"............", "............"}},
        {"steep rounds halves up", {{0, 0}, {1, 2}}, {"#...........", ".#.........."}},
        {"shallow rounds halves up", {{0, 0}, {4, 1}}, {"##..........", "..##........"}},
        {"a corner is drawn once", {{0, 0}, {2, 0}, {2, 2}}, {"###.........", "..#........."}},
        {"outside the surface is left out",
         {{-2000000000, 1}, {2000000000, 1}},
         {"............", "############"}},
    };
    // Every case gets a fresh zeroed surface, so pixels of one line can't hide a gap in the next.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDC target(12, 2);
        target.use(solidPen(kPenRed));
        EXPECT_TRUE(Polyline(target.dc, c.points.data(), int(c.points.size())));
        EXPECT_EQ(target.picture(kPenRed), c.pixels);
    }
}

// The ring closes on its own first point. The last segment stops at (0, 1), and (0, 0) is filled
// all the same because the first segment started there. Rows 0 and 9 are therefore ten pixels
// wide, and rows 1 to 8 hold just the two sides.
TEST_F(GdiPensTest, FivePointPolylineDrawsTheRingOfTheSquare) {
    MemoryDC target(12, 12);
    target.use(solidPen(kPenRed));
    const POINT ring[] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}};
    ASSERT_TRUE(Polyline(target.dc, ring, 5));
    std::vector<std::string> expected(12, "............");
    expected[0] = expected[9] = "##########..";
    for (int y = 1; y < 9; ++y) expected[y] = "#........#..";
    EXPECT_EQ(target.picture(kPenRed), expected);
}

// A COLORREF holds red in its lowest byte, while argb() reads blue from the lowest byte of the
// pixel. So 0x010203 comes back as 030201, below the 0x4D (77) that fillBytes put into the alpha
// byte.
TEST_F(GdiPensTest, LinesWriteColourBytesAndLeaveAlphaAlone) {
    MemoryDC target(4, 1);
    target.fillBytes(0, 0, 0, 77);
    target.use(solidPen(0x010203));
    const POINT line[] = {{0, 0}, {3, 0}};
    ASSERT_TRUE(Polyline(target.dc, line, 2));
    EXPECT_EQ(target.argb(0, 0), 0x4D030201u);
    EXPECT_EQ(target.argb(2, 0), 0x4D030201u);
    // The line's end point is left out, so this pixel still has what fillBytes wrote.
    EXPECT_EQ(target.argb(3, 0), 0x4D000000u);
}

// Each polyline leaves out its own last point, and no line joins the end of one to the start of
// the next. The separate calls step through the same array two points at a time.
TEST_F(GdiPensTest, PolyPolylineDrawsWhatItsPolylinesDrawOneByOne) {
    const POINT points[] = {{0, 0}, {5, 0}, {1, 2}, {1, 5}, {7, 6}, {2, 1}};
    const DWORD counts[] = {2, 2, 2};
    MemoryDC together(8, 8);
    together.use(solidPen(kPenRed));
    ASSERT_TRUE(PolyPolyline(together.dc, points, counts, 3));
    MemoryDC apart(8, 8);
    apart.use(solidPen(kPenRed));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Polyline(apart.dc, points + 2 * i, 2));
    EXPECT_EQ(together.picture(kPenRed), apart.picture(kPenRed));
}

// Coordinates stand for pixel centres, so a line from x 1 to x 9 with flat ends covers pixels 1 to
// 8. The pattern of 2 on and 1 off fills that length of 8 exactly, as 2+1+2+1+2. A width of 3
// around row 2 reaches rows 1 to 3. Square ends add half the width, 1.5 pixels, at both sides,
// which takes the stroke to the edges of the 10-pixel surface.
TEST_F(GdiPensTest, StyledAndWidePensStrokeAtPixelCentresWithoutAntialiasing) {
    struct Case {
        const char* name;
        DWORD style;
        DWORD width;
        std::vector<DWORD> dashes;
        std::vector<std::string> pixels;
    };
    const Case cases[] = {
        {"user style 2 on, 1 off, flat",
         PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT,
         1,
         {2, 1},
         {"..........", ".##.##.##.", "..........", "..........", ".........."}},
        {"3 pixels wide, flat ends",
         PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT,
         3,
         {},
         {"..........", ".########.", ".########.", ".########.", ".........."}},
        {"3 pixels wide, square ends",
         PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE,
         3,
         {},
         {"..........", "##########", "##########", "##########", ".........."}},
        {"cosmetic solid",
         PS_COSMETIC | PS_SOLID,
         1,
         {},
         {"..........", "..........", ".########.", "..........", ".........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDC target(10, 5);
        LOGBRUSH brush{BS_SOLID, kPenRed, 0};
        // The lengths pointer is null when there are no dashes, to go with a count of 0.
        HPEN pen = ExtCreatePen(c.style, c.width, &brush, DWORD(c.dashes.size()),
                                c.dashes.empty() ? nullptr : c.dashes.data());
        ASSERT_NE(pen, nullptr);
        target.use(pen);
        // The dashed case is drawn in row 1 and the others in row 2, as their pictures expect.
        const int y = c.width == 1 ? (c.dashes.empty() ? 2 : 1) : 2;
        const POINT line[] = {{1, y}, {9, y}};
        ASSERT_TRUE(Polyline(target.dc, line, 2));
        EXPECT_EQ(target.picture(kPenRed), c.pixels);
    }
}

// The pattern is 18 pixels on and 6 off. A line of 32 pixels shows one whole period of 24 and the
// first 8 pixels of the next, which proves that it repeats.
TEST_F(GdiPensTest, DashedStylesOfCreatePenIndirectRepeatTheirPattern) {
    MemoryDC target(32, 1);
    LOGPEN dashed;
    dashed.lopnStyle = PS_DASH;
    dashed.lopnColor = kPenRed;
    target.use(CreatePenIndirect(&dashed));
    const POINT line[] = {{0, 0}, {32, 0}};
    ASSERT_TRUE(Polyline(target.dc, line, 2));
    EXPECT_EQ(target.picture(kPenRed), std::vector<std::string>{"##################......########"});
}

TEST_F(GdiPensTest, NullPenDrawsNothingAndSucceeds) {
    MemoryDC target(4, 4);
    // A stock object isn't the test's to delete, so it is selected directly and not through use().
    SelectObject(target.dc, GetStockObject(NULL_PEN));
    const POINT line[] = {{0, 0}, {3, 3}};
    EXPECT_TRUE(Polyline(target.dc, line, 2));
    EXPECT_EQ(target.picture(0).front(), "####"); // colour 0 everywhere: nothing drawn
    // The diagonal would cross (1, 1). All four bytes are compared here, alpha included.
    EXPECT_EQ(target.argb(1, 1), 0u);
}

// The counts {2, 1} begin with a polyline that could be drawn, yet the surface must stay blank:
// one count below 2 fails the whole call before its first line is stroked.
TEST_F(GdiPensTest, BadArgumentsFailWithoutDrawing) {
    MemoryDC target(4, 4);
    target.use(solidPen(kPenRed));
    const POINT line[] = {{0, 0}, {3, 0}, {3, 3}};
    const DWORD shortCount[] = {2, 1};
    EXPECT_FALSE(Polyline(target.dc, nullptr, 2));
    EXPECT_FALSE(Polyline(target.dc, line, 1));
    EXPECT_FALSE(Polyline(nullptr, line, 2));
    EXPECT_FALSE(PolyPolyline(target.dc, line, shortCount, 2));
    EXPECT_FALSE(PolyPolyline(target.dc, line, nullptr, 1));
    EXPECT_EQ(target.picture(kPenRed), std::vector<std::string>(4, "...."));
}

// Each row breaks one rule and must give a null pen. A pen made by mistake would also be left
// alive for the fixture to find.
TEST_F(GdiPensTest, PensWithImpossibleSettingsAreRefused) {
    const LOGBRUSH solid{BS_SOLID, kPenRed, 0};
    const LOGBRUSH hatched{2, kPenRed, 0};
    const DWORD dashes[17] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    struct Case {
        const char* name;
        DWORD style;
        DWORD width;
        const LOGBRUSH* brush;
        DWORD count;
        const DWORD* styles;
    };
    const Case cases[] = {
        {"no brush", PS_GEOMETRIC, 1, nullptr, 0, nullptr},
        {"a brush other than solid", PS_GEOMETRIC, 1, &hatched, 0, nullptr},
        {"a wide cosmetic pen", PS_COSMETIC, 3, &solid, 0, nullptr},
        {"a user style without lengths", PS_GEOMETRIC | PS_USERSTYLE, 1, &solid, 0, nullptr},
        {"more than 16 lengths", PS_GEOMETRIC | PS_USERSTYLE, 1, &solid, 17, dashes},
        {"lengths without a user style", PS_GEOMETRIC | PS_DASH, 1, &solid, 2, dashes},
        {"an unknown type", 0x20000, 1, &solid, 0, nullptr},
        {"an unknown end cap", PS_GEOMETRIC | 0x300, 1, &solid, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtCreatePen(c.style, c.width, c.brush, c.count, c.styles), nullptr);
    }
    LOGPEN unknown;
    // A LOGPEN has no place for dash lengths, so the user style can't be made this way.
    unknown.lopnStyle = PS_USERSTYLE;
    EXPECT_EQ(CreatePenIndirect(&unknown), nullptr);
    EXPECT_EQ(CreatePenIndirect(nullptr), nullptr);
}

TEST_F(GdiPensTest, CallsLeaveTheirRecorderLines) {
    // The DC is made before recording starts, which keeps its own creation and bitmap selection
    // out of the expected lines.
    MemoryDC target(4, 4);
    core::clearRecordedCalls();
    core::setCallRecording(true);
    HPEN pen = target.use(solidPen(kPenRed));
    const POINT line[] = {{0, 0}, {11, 0}};
    Polyline(target.dc, line, 2);
    const DWORD counts[] = {2};
    PolyPolyline(target.dc, line, counts, 1);
    LOGBRUSH brush{BS_SOLID, 0x123456, 0};
    const DWORD dashes[] = {3, 1};
    HPEN dashed = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &brush, 2, dashes);
    HBRUSH solid = CreateSolidBrush(0xABCDEF);
    core::setCallRecording(false);
    const std::string dc = core::handleName(target.dc);
    // Colours are written as six hex digits and the pen style as a decimal number: 65543 is
    // 0x10000 for PS_GEOMETRIC plus 7 for PS_USERSTYLE. The line calls give their count first and
    // then the coordinates of the points. The last 2 of ExtCreatePen is the number of dash
    // lengths.
    const std::vector<std::string> expected = {
        "CreatePenIndirect(0,1,0x0000FF)",    "SelectObject(" + dc + "," + core::handleName(pen) + ")",
        "Polyline(" + dc + ",2,0,0,11,0)",    "PolyPolyline(" + dc + ",1,0,0,11,0)",
        "ExtCreatePen(65543,1,0x123456,0,2)", "CreateSolidBrush(0xABCDEF)",
    };
    EXPECT_EQ(core::recordedCalls(), expected);
    // These two were never selected into a DC, so nothing else deletes them.
    DeleteObject(dashed);
    DeleteObject(solid);
}

} // namespace
