// Text and fonts of the GDI-shaped stand-in: metrics rounded up from the face's design values,
// DrawTextW's integer placement (left, right, centre; top, bottom, middle; baseline at top plus
// ascent), its clipping, background and untouched alpha bytes, the family list with the Windows
// names first, private font files, and the recorder lines.
#include "tests/win/draw/gdi/gditesting.h"

#include "sequencer/win/draw/core/fontcore.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testfonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace win32;
using gditesting::MemoryDC;

namespace {

// Measures and draws text and checks it against font metrics, against other drawings of the same
// text, and against a blending formula. The initializer calls useTestFonts() while the program
// starts, before any test runs, so that the expected numbers rest on known fonts. Drawn wraps a
// MemoryDC that is ready for text and lists the inked pixels, which lets tests compare placement
// without knowing glyph shapes. enumerated() gathers family names through the enumeration callback
// for the tests of font lists.
const bool kGdiTextTestFonts = (useTestFonts(), true);

class GdiTextTest : public gditesting::GdiDrawTest {
protected:
    // A negative height asks for the size of the em square, a positive one would mean the whole
    // cell. The name is cut at LF_FACESIZE - 1 characters, so the last element stays as the
    // terminator.
    static HFONT font(const char16_t* face, LONG height, LONG weight = FW_NORMAL) {
        LOGFONTW description;
        description.lfHeight = height;
        description.lfWeight = weight;
        for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) description.lfFaceName[i] = face[i];
        return CreateFontIndirectW(&description);
    }
};

// Each value is scaled by size / 2048 and rounded up by itself. At 16 the ascent is 14.48 and
// becomes 15, the descent is 3.39 and becomes 4, and the gap is 0.52 and becomes 1. The height is
// the sum of the rounded parts, 19, and not the rounded sum, as 17.875 would give 18.
TEST_F(GdiTextTest, MetricsRoundTheFacesDesignValuesUp) {
    // Liberation Sans (Arial's face): 2048 units, win ascent 1854, win descent 434, gap 67.
    struct Case {
        const char16_t* face;
        LONG height;
        // The trailing underscore sets the expected tmHeight apart from the requested height
        // above.
        LONG ascent, descent, height_, externalLeading;
    };
    const Case cases[] = {
        {u"Arial", -16, 15, 4, 19, 1},
        {u"Arial", -12, 11, 3, 14, 1},
        {u"Arial", -32, 29, 7, 36, 2},
        {u"Liberation Sans", -1, 1, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        MemoryDC target(1, 1);
        target.use(font(c.face, c.height));
        TEXTMETRICW tm;
        ASSERT_TRUE(GetTextMetricsW(target.dc, &tm));
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.descent);
        EXPECT_EQ(tm.tmHeight, c.height_);
        EXPECT_EQ(tm.tmExternalLeading, c.externalLeading);
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    }
}

// Metrics and extents work on the screen DC too, with no bitmap of the test's own. The width is
// the measured fractional width rounded to the nearest integer, and the height is the line height
// of 19, as for the regular weight.
TEST_F(GdiTextTest, TheScreenDCMeasuresWithItsFont) {
    HDC screen = GetDC(nullptr);
    HFONT arial = font(u"Arial", -16, FW_BOLD);
    HGDIOBJ previous = SelectObject(screen, arial);
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(screen, &tm));
    EXPECT_EQ(tm.tmHeight, 19);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32W(screen, u"Hello", 5, &size));
    const double width = core::FontCore::instance().measure({u"Arial", 16, core::kFontBold}, u"Hello", 5);
    EXPECT_EQ(size.cx, std::lround(width));
    EXPECT_EQ(size.cy, 19);
    ASSERT_TRUE(GetTextExtentPoint32W(screen, u"", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_FALSE(GetTextExtentPoint32W(screen, u"x", -1, &size));
    EXPECT_FALSE(GetTextMetricsW(screen, nullptr));
    // The font goes out of the DC before the DC is released and the font deleted, so it is never
    // deleted while selected.
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    DeleteObject(arial);
}

// Text drawn in a memory DC: black text, transparent background.
struct Drawn {
    explicit Drawn(int width, int height) : dc(width, height) {
        dc.use(arial16());
        SetBkMode(dc.dc, TRANSPARENT);
        // The colour is red and the surface starts zeroed, so ink() can tell inked pixels by their
        // red byte alone.
        SetTextColor(dc.dc, 0x0000FF);
    }
    // Static, so that tests with a plain MemoryDC can use the same font. The caller owns it.
    static HFONT arial16() {
        LOGFONTW description;
        description.lfHeight = -16;
        const char16_t face[] = u"Arial";
        for (int i = 0; face[i]; ++i) description.lfFaceName[i] = face[i];
        return CreateFontIndirectW(&description);
    }
    // The pixels with ink, as (x, y) pairs.
    std::vector<std::pair<int, int>> ink() const {
        std::vector<std::pair<int, int>> points;
        for (int y = 0; y < dc.height; ++y)
            for (int x = 0; x < dc.width; ++x)
                if (dc.pixel(x, y)[2]) points.emplace_back(x, y);
        return points;
    }
    MemoryDC dc;
};

// The text is drawn once at the origin, and each alignment must give the same ink moved by (dx,
// dy). For the middle the top is (5 + 46 - 19) / 2 = 16. The answer is the distance from the top
// of the box to the bottom of the line: 16 + 19 - 5 = 30 for the middle, and the full 41 for the
// bottom. Clipping is off so that ink reaching past the box isn't lost.
TEST_F(GdiTextTest, DrawTextPlacesTheLineWithIntegerArithmetic) {
    const char16_t* text = u"Hg";
    Drawn reference(120, 60);
    RECT origin{0, 0, 120, 60};
    ASSERT_EQ(DrawTextW(reference.dc.dc, text, -1, &origin, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX), 19);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32W(reference.dc.dc, text, 2, &size));
    const LONG cx = size.cx, height = 19;
    const std::vector<std::pair<int, int>> base = reference.ink();
    // Without ink the comparisons below would hold for two blank surfaces.
    ASSERT_FALSE(base.empty());

    struct Case {
        const char* name;
        UINT align;
        int dx, dy;
        int answer;
    };
    const RECT box{10, 5, 91, 46};
    const Case cases[] = {
        {"left top", DT_LEFT | DT_TOP, 10, 5, height},
        {"right", DT_RIGHT, 91 - cx, 5, height},
        {"centre", DT_CENTER, (10 + 91 - cx) / 2, 5, height},
        {"bottom", DT_BOTTOM, 10, 46 - height, 46 - 5},
        {"middle", DT_VCENTER, 10, (5 + 46 - height) / 2, (5 + 46 - height) / 2 + height - 5},
        {"centre middle", DT_CENTER | DT_VCENTER, (10 + 91 - cx) / 2, (5 + 46 - height) / 2,
         (5 + 46 - height) / 2 + height - 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn placed(120, 60);
        RECT rect = box;
        EXPECT_EQ(DrawTextW(placed.dc.dc, text, 2, &rect, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | c.align),
                  c.answer);
        std::vector<std::pair<int, int>> moved;
        // The copy keeps the order of the reference list, as ink() would give it.
        for (auto [x, y] : base) moved.emplace_back(x + c.dx, y + c.dy);
        EXPECT_EQ(placed.ink(), moved);
    }
}

// One & disappears, a doubled one leaves a single &, and one at the end vanishes. The ink equals
// that of the plain text, so no underline is drawn under the marked letter either.
TEST_F(GdiTextTest, DrawTextWithoutNoPrefixDropsTheMarkers) {
    struct Case {
        const char16_t* marked;
        const char16_t* plain;
    };
    const Case cases[] = {{u"&Hg", u"Hg"}, {u"H&&g", u"H&g"}, {u"Hg&", u"Hg"}};
    for (const Case& c : cases) {
        Drawn marked(60, 30), plain(60, 30);
        RECT rect{0, 0, 60, 30};
        DrawTextW(marked.dc.dc, c.marked, -1, &rect, DT_SINGLELINE);
        DrawTextW(plain.dc.dc, c.plain, -1, &rect, DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(marked.ink(), plain.ink());
    }
}

// The H has no part below the baseline, so its lowest row is the last one above it: top 3 plus
// ascent 15, minus 1, is row 17. Its top stays below the rectangle's top, because the ascent
// leaves room above capitals.
TEST_F(GdiTextTest, DrawTextPutsTheBaselineAtTopPlusAscent) {
    Drawn drawn(40, 30);
    RECT rect{2, 3, 40, 30};
    ASSERT_GT(DrawTextW(drawn.dc.dc, u"H", 1, &rect, DT_SINGLELINE | DT_NOPREFIX), 0);
    // These start values lie outside the surface, so a drawing without ink fails the check of the
    // lowest row.
    int lowest = -1, highest = 1000;
    for (auto [x, y] : drawn.ink()) {
        lowest = std::max(lowest, y);
        highest = std::min(highest, y);
    }
    EXPECT_EQ(lowest, 3 + 15 - 1) << "the H stands on the baseline";
    EXPECT_GT(highest, 3);
}

// Four wide letters need far more than the 6 pixels of the rectangle. Clipped ink ends at column 5
// at the latest, and with DT_NOCLIP it goes on past the edge.
TEST_F(GdiTextTest, DrawTextClipsToItsRectangleUnlessNoClip) {
    for (UINT noClip : {0u, UINT(DT_NOCLIP)}) {
        SCOPED_TRACE(noClip);
        Drawn drawn(60, 30);
        RECT rect{0, 0, 6, 30};
        DrawTextW(drawn.dc.dc, u"WWWW", -1, &rect, DT_SINGLELINE | DT_NOPREFIX | noClip);
        int right = -1;
        for (auto [x, y] : drawn.ink()) right = std::max(right, x);
        if (noClip)
            EXPECT_GT(right, 6);
        else
            EXPECT_LT(right, 6);
    }
}

// The opaque background fills just the text's cell, size.cx by 19 pixels, and not the whole
// rectangle. Pixels are checked on both sides of the cell's right and bottom edges, and 0x4D is
// the alpha value 77 put in beforehand.
TEST_F(GdiTextTest, DrawTextWritesColourBytesOnlyAndPaintsAnOpaqueBackground) {
    MemoryDC target(40, 30);
    target.fillBytes(0, 0, 0, 77);
    target.use(Drawn::arial16());
    SetTextColor(target.dc, 0x0000FF);
    RECT rect{0, 0, 40, 30};
    ASSERT_GT(DrawTextW(target.dc, u"H", 1, &rect, DT_SINGLELINE | DT_NOPREFIX), 0); // opaque: the default
    SIZE size;
    GetTextExtentPoint32W(target.dc, u"H", 1, &size);
    EXPECT_EQ(target.argb(0, 0), 0x4DFFFFFFu) << "background white, alpha kept";
    EXPECT_EQ(target.argb(size.cx - 1, 18), 0x4DFFFFFFu);
    EXPECT_EQ(target.argb(size.cx, 0), 0x4D000000u) << "nothing beside the cell";
    EXPECT_EQ(target.argb(0, 19), 0x4D000000u) << "nothing below it";
    bool red = false;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < size.cx; ++x) {
            EXPECT_EQ(target.pixel(x, y)[3], 77);
            // This needs at least one fully covered pixel, as edge pixels mix red with the white
            // background.
            red = red || target.argb(x, y) == 0x4DFF0000u;
        }
    EXPECT_TRUE(red) << "the ink is the text colour";
}

// The ink blends each colour byte by its coverage, rounded to the nearest value: white text on
// black shows the coverage itself, and then every pixel of another colour over another
// background is (text * coverage + background * (255 - coverage) + 127) / 255, byte by byte.
TEST_F(GdiTextTest, TextInkBlendsEachColourByteByItsCoverage) {
    const std::u16string text = u"Marrick Live & co";
    // Returns a pointer because a MemoryDC can't be copied. Text, font and position are the same
    // in each call, so the coverage of a pixel is the same too.
    auto drawn = [&](COLORREF ink, const uint8_t background[4]) {
        auto target = std::make_unique<MemoryDC>(160, 24);
        target->fillBytes(background[0], background[1], background[2], background[3]);
        target->use(Drawn::arial16());
        SetBkMode(target->dc, TRANSPARENT);
        SetTextColor(target->dc, ink);
        RECT rect{2, 2, 160, 24};
        // The text contains an &, which DT_NOPREFIX keeps as an ordinary character.
        EXPECT_GT(DrawTextW(target->dc, text.data(), int(text.size()), &rect, DT_SINGLELINE | DT_NOPREFIX),
                  0);
        return target;
    };
    const uint8_t black[4] = {0, 0, 0, 0};
    const auto coverage = drawn(0xFFFFFF, black);
    const struct {
        COLORREF ink;
        uint8_t background[4]; // blue, green, red, fourth
    } cases[] = {
        {0x0000FF, {0xFF, 0xFF, 0xFF, 0x4D}},
        {0x123456, {0xF0, 0x80, 0x01, 0xFF}},
        {0xFFFFFF, {0x10, 0x20, 0x30, 0x00}},
    };
    int partial = 0;
    for (const auto& c : cases) {
        const auto target = drawn(c.ink, c.background);
        // Split into the order of the bytes in memory: blue, green, red.
        const int ink[3] = {int(c.ink >> 16 & 0xFF), int(c.ink >> 8 & 0xFF), int(c.ink & 0xFF)};
        for (int y = 0; y < target->height; ++y)
            for (int x = 0; x < target->width; ++x) {
                // Any of the three colour bytes would do here, since white ink on black makes them
                // equal.
                const int a = coverage->pixel(x, y)[0];
                partial += a > 0 && a < 255;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(target->pixel(x, y)[k], (ink[k] * a + c.background[k] * (255 - a) + 127) / 255)
                        << "byte " << k << " at " << x << ", " << y << " of ink " << std::hex << c.ink;
                // The fourth byte must survive even under full coverage.
                ASSERT_EQ(target->pixel(x, y)[3], c.background[3]);
            }
    }
    EXPECT_GT(partial, 0) << "the text has edges that are partly covered";
}

// Each answer shows the state left by the call before it. Mode 7 is refused with 0 and changes
// nothing, as the next call still answers TRANSPARENT.
TEST_F(GdiTextTest, TextSettingsAnswerTheirPreviousValues) {
    MemoryDC target(1, 1);
    EXPECT_EQ(SetTextColor(target.dc, 0x123456), 0u);
    EXPECT_EQ(SetTextColor(target.dc, 0), 0x123456u);
    EXPECT_EQ(SetBkMode(target.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(target.dc, 7), 0);
    EXPECT_EQ(SetBkMode(target.dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
    RECT rect{0, 0, 1, 1};
    EXPECT_EQ(DrawTextW(target.dc, nullptr, -1, &rect, 0), 0);
    EXPECT_EQ(DrawTextW(target.dc, u"x", 1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextW(nullptr, u"x", 1, &rect, 0), 0);
}

// Walk carries the list and the limit through the callback's LPARAM, because a lambda that serves
// as a plain function pointer can't capture. It lives on this stack frame, which is enough as the
// names are read after the enumeration returns.
std::vector<std::u16string> enumerated(HDC dc, const char16_t* face, int stopAfter = 100000) {
    struct Walk {
        std::vector<std::u16string> names;
        int stopAfter;
    } walk{{}, stopAfter};
    LOGFONTW wanted;
    wanted.lfCharSet = DEFAULT_CHARSET;
    for (int i = 0; face[i]; ++i) wanted.lfFaceName[i] = face[i];
    EnumFontFamiliesExW(
        dc, &wanted,
        [](const LOGFONTW* font, const TEXTMETRICW* tm, DWORD type, LPARAM value) -> int {
            auto* w = reinterpret_cast<Walk*>(value);
            EXPECT_EQ(type, DWORD(TRUETYPE_FONTTYPE));
            EXPECT_EQ(font->lfCharSet, ANSI_CHARSET);
            EXPECT_GT(tm->tmHeight, 0);
            w->names.push_back(font->lfFaceName);
            // The name is added before the limit is checked, so a limit of 2 gives exactly two
            // names when there are that many.
            return int(w->names.size()) < w->stopAfter ? 1 : 0;
        },
        reinterpret_cast<LPARAM>(&walk), 0);
    return walk.names;
}

// The order of the first six names is fixed, and other families may follow. A search for a name
// ignores case and answers the family's own spelling, once.
TEST_F(GdiTextTest, FamiliesListTheWindowsNamesFirst) {
    HDC screen = GetDC(nullptr);
    const std::vector<std::u16string> all = enumerated(screen, u"");
    ASSERT_GE(all.size(), 6u);
    EXPECT_EQ(std::vector<std::u16string>(all.begin(), all.begin() + 6),
              (std::vector<std::u16string>{u"Arial", u"Times New Roman", u"Courier New",
                                           u"Microsoft Sans Serif", u"System", u"Wingdings"}));
    EXPECT_NE(std::find(all.begin(), all.end(), u"Liberation Sans"), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), u"default"), all.end());
    EXPECT_EQ(enumerated(screen, u"arial"), std::vector<std::u16string>{u"Arial"});
    EXPECT_TRUE(enumerated(screen, u"No Such Face").empty());
    EXPECT_EQ(enumerated(screen, u"", 2).size(), 2u) << "a callback answering 0 stops";
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiTextTest, PrivateFontFilesJoinTheFamilies) {
    TempFolder folder("gditext");
    ASSERT_TRUE(folder.ok());
    const std::string path = copyPrivateTestFont(folder.native);
    ASSERT_FALSE(path.empty());
    // Widens byte by byte, which is right for a path of ASCII characters.
    const std::u16string wide(path.begin(), path.end());
    // Without FR_PRIVATE the call adds nothing and answers 0, although the file exists.
    EXPECT_EQ(AddFontResourceExW(wide.c_str(), 0, nullptr), 0) << "only for this process";
    EXPECT_EQ(AddFontResourceExW(u"/no/such/file.ttf", FR_PRIVATE, nullptr), 0);
    EXPECT_EQ(AddFontResourceExW(nullptr, FR_PRIVATE, nullptr), 0);
    EXPECT_GE(AddFontResourceExW(wide.c_str(), FR_PRIVATE, nullptr), 1);
    // Adding the same file twice still succeeds, and the enumeration below must list the family
    // once.
    EXPECT_GE(AddFontResourceExW(wide.c_str(), FR_PRIVATE, nullptr), 1) << "again: already there";
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(enumerated(screen, u"FreeSans"), std::vector<std::u16string>{u"FreeSans"});
    ReleaseDC(nullptr, screen);
}

// The text is recorded in quotes with the count as passed, here -1, and not the length found. The
// flags are one decimal number: 32 for DT_SINGLELINE, 256 for DT_NOCLIP, 2048 for DT_NOPREFIX and
// 1 for DT_CENTER make 2337.
TEST_F(GdiTextTest, CallsLeaveTheirRecorderLines) {
    MemoryDC target(20, 20);
    core::clearRecordedCalls();
    core::setCallRecording(true);
    SetTextColor(target.dc, 0x0000FF);
    SetBkMode(target.dc, TRANSPARENT);
    RECT rect{1, 2, 18, 19};
    DrawTextW(target.dc, u"Ab", -1, &rect, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_CENTER);
    TEXTMETRICW tm;
    GetTextMetricsW(target.dc, &tm);
    SIZE size;
    GetTextExtentPoint32W(target.dc, u"Ab", 2, &size);
    // Recording stops before the results are compared and the DC is torn down, so the cleanup adds
    // no lines.
    core::setCallRecording(false);
    const std::string dc = core::handleName(target.dc);
    const std::vector<std::string> expected = {
        "SetTextColor(" + dc + ",0x0000FF)",
        "SetBkMode(" + dc + ",1)",
        "DrawTextW(" + dc + ",\"Ab\",-1,1,2,18,19,2337)",
        "GetTextMetricsW(" + dc + ")",
        "GetTextExtentPoint32W(" + dc + ",\"Ab\",2)",
    };
    EXPECT_EQ(core::recordedCalls(), expected);
}

} // namespace
