/*
 * Draws and measures text with bitmap fonts and compares the results with numbers worked out by
 * hand. The glyph bitmaps are synthetic: each pixel carries the number of its cell, so a pixel
 * read back from the target tells which glyph landed there. Data runs from makeGlyphGrid through
 * createBitmapFont and a UOffscreen port into a BitmapFontTarget, and cellOf and columnInCell
 * decode what arrives. The shared fixture supplies a ready "standard" font with cells of 10 x 10,
 * and tests that need another bitmap, width or list make their own and release it. The last two
 * tests reuse that fixture for FontTextAdapter.
 */
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/doctool/textsubstitutionhook.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/graphics/fonts/fonttextadapter.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The expected coordinates below are written out as numbers for a 10 x 10 cell and 16 columns, so
// changing either constant means reworking the case tables too.
constexpr int32 kCell = 10;
constexpr int32 kColumns = 16;

// A glyph grid of 10 x 10 cells, 16 to a row: every pixel is opaque and names its cell (cell
// index + 1 in the low 16 bits) and its column within the cell (red).
UBitmap* makeGlyphGrid(int32 rows) {
    return makeBitmap(kCell * kColumns, kCell * rows, [](int32 x, int32 y) {
        const uint32 cell = uint32((y / kCell) * kColumns + x / kCell);
        // Cell 17, for example, starts at (10, 10), and its leftmost pixels are 0xFF000012: column
        // 0 in red and 17 + 1 in the low bits. The largest grid used here has 224 cells, far below
        // what 16 bits hold.
        return 0xFF000000u | uint32(x % kCell) << 16 | (cell + 1);
    });
}

// The cell a drawn pixel came from, -1 for an untouched one.
int32 cellOf(uint32 pixel) {
    return pixel == 0 ? -1 : int32(pixel & 0xFFFF) - 1;
}
int32 columnInCell(uint32 pixel) {
    // Meaningful only where cellOf is not -1, since an untouched pixel also yields column 0.
    return int32(pixel >> 16 & 0xFF);
}

// A target bitmap to draw text into, every pixel 0.
struct BitmapFontTarget {
    // The target holds the reference that new gives it and drops it in the destructor, so a port
    // drawing into the bitmap has to end first. The tests ensure this by opening the port in an
    // inner block.
    BitmapFontTarget(int32 width, int32 height) : bitmap(new UBitmap(UPoint(width, height), 0)) {
        bitmap->clear();
    }
    ~BitmapFontTarget() { bitmap->release(); }
    uint32 at(int32 x, int32 y) const { return pixelAt(bitmap, x, y); }
    bool untouched() const {
        for (uint32 p : allPixels(bitmap))
            if (p != 0) return false;
        return true;
    }
    UBitmap* bitmap;
};

// A glyph bitmap that writes down every draw it is asked for, then draws its delegate.
class RecordingGlyphs : public UDelegatedBitmap {
public:
    // Draws are still forwarded to the delegate, so a test can look at the recorded rectangles and
    // at the pixels of the same run.
    explicit RecordingGlyphs(UBitmap* glyphs) : UDelegatedBitmap(glyphs) {}
    bool draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) override {
        draws.push_back({source.rect, destination.rect, mode});
        return UDelegatedBitmap::draw(device, source, destination, mode);
    }
    struct Draw {
        FRect source;
        FRect destination;
        int16 mode;
    };
    std::vector<Draw> draws;
};

class UBitmapFontTest : public GdiPlusBitmapTest {
protected:
    // The face cache keeps faces of the factory they were made with: each test starts and ends
    // with an empty one.
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the bitmaps, the font and the
        // cached faces live entirely within its lifetime.
        GdiPlusBitmapTest::SetUp();
        UFontFaceCache::clear();
        standardGlyphs = makeGlyphGrid(6);
        // The final 0 asks for no fixed character width, so the advance comes from the cell: 160 /
        // 16 = 10 pixels. The six rows are just enough for the 95 characters of "standard".
        font = createBitmapFont(standardGlyphs, u"standard", kColumns, 0);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        font->release();
        standardGlyphs->release();
        UFontFaceCache::clear();
        GdiPlusBitmapTest::TearDown();
    }

    UBitmap* standardGlyphs = nullptr;
    UBitmapFont* font = nullptr;
};

// Indexes count from the space at 0x20, so 'A' (0x41) is 33, which is row 2, column 1 and hence
// the cell at (10, 20). The two characters just outside the range, 0x1F and 0x7F, pin both ends of
// the list.
TEST_F(UBitmapFontTest, cutsTheGlyphBitmapIntoCellsOfItsCharacterList) {
    // 95 characters in 16 columns: 6 rows of a 160 x 60 bitmap.
    EXPECT_EQ(font->getCellWidth(), 10);
    EXPECT_EQ(font->getCellHeight(), 10);
    EXPECT_EQ(font->getDisplayWidth(), 10);
    EXPECT_EQ(font->getDisplayHeight(), 10);
    struct Case {
        char16 character;
        int16 index;
        FRect cell;
    };
    const Case cases[] = {
        {u' ', 0, FRect(0, 0, 10, 10)},
        {u'A', 33, FRect(10, 20, 20, 30)},
        {u'~', 94, FRect(140, 50, 150, 60)},
        {u'\x1F', -1, FRect()},
        {u'\x7F', -1, FRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.character));
        EXPECT_EQ(font->getGlyphIndex(c.character), c.index);
        URect cell;
        EXPECT_EQ(font->getGlyphRect(c.character, cell), c.index >= 0);
        // The rectangle is compared only when a glyph exists; for a missing one the test relies on
        // the false result alone.
        if (c.index >= 0) {
            EXPECT_EQ(cell.rect, c.cell);
        }
    }
}

TEST_F(UBitmapFontTest, glyphSetsMapCharactersByTheirLastCellOfALowByte) {
    UBitmap* extendedGlyphs = makeGlyphGrid(14);
    struct Case {
        const char16* characters;
        char16 character;
        int16 index;
    };
    // In u"Standard" the letter 'd' occurs at positions 4 and 7, and 7 wins, so the rule of the
    // last cell holds for literal lists as well. In u"ab\x0100" the third character has the low
    // byte 0 and is therefore found under u'\0'.
    const Case cases[] = {
        {u"standard", u'?', 31},
        {u"extended", u'A', 33},
        // "?" is in several cells of "extended": the last one counts.
        {u"extended", u'?', 204},
        // 0x22 is repeated, and U+2122 shares its low byte: the later cell counts for both.
        {u"extended", u'"', 176},
        {u"extended", u'\x2122', 176},
        {u"extended", u'\x00C4', 163},
        {u"extended", u'\x00FB', 215},
        {u"capitals", u'A', 0},
        {u"capitals", u'Z', 25},
        {u"capitals", u'a', -1},
        // Names compare case-sensitively; anything else is the list itself.
        {u"Standard", u'S', 0},
        {u"Standard", u'd', 7},
        {u"Standard", u' ', -1},
        {u"ab\x0100", u'\0', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.characters).text8());
        // The same 14-row bitmap serves lists of every length because only the character mapping
        // is checked in this loop, not the cell size.
        UBitmapFont* made = createBitmapFont(extendedGlyphs, c.characters, kColumns, 0);
        EXPECT_EQ(made->getGlyphIndex(c.character), c.index);
        made->release();
    }
    UBitmapFont* extended = createBitmapFont(extendedGlyphs, u"extended", kColumns, 0);
    // 216 cells in 16 columns: 14 rows of 10.
    EXPECT_EQ(extended->getCellHeight(), 10);
    extended->release();
    extendedGlyphs->release();
}

// Uses an origin of (3, 4) rather than (0, 0), so that a glyph drawn without the offset, or one
// pixel off, shows up in the border checks.
TEST_F(UBitmapFontTest, drawsEachCharacterFromItsCellAndAdvancesPastMissingGlyphs) {
    UBitmap* extendedGlyphs = makeGlyphGrid(14);
    UBitmapFont* extended = createBitmapFont(extendedGlyphs, u"extended", kColumns, 0);
    struct Case {
        const char* name;
        UBitmapFont* font;
        const char16* text;
        std::vector<int32> cells; // per 10-pixel step from x = 3; -1 for nothing drawn
    };
    // Some literals are split in two because a hex escape takes in as many hex digits as follow:
    // "\x01B" would be the single character U+001B instead of U+0001 and then 'B'.
    const Case cases[] = {
        {"standard", font, u"AB", {33, 34}},
        {"a character without glyph only advances",
         font,
         u"A\x01"
         u"B",
         {33, -1, 34}},
        {"extended", extended, u"\x00C4?\"", {163, 204, 176}},
        // Without a fallback font, U+0100 is taken by its low byte, which has no glyph here.
        {"above 255 without fallback",
         font,
         u"A\x0100"
         u"B",
         {33, -1, 34}},
        {"above 255 by its low byte", extended, u"\x2122", {176}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapFontTarget target(80, 20);
        {
            UOffscreen port(target.bitmap, nullptr);
            c.font->drawString(c.text, &port, UPoint(3, 4), 0);
        }
        for (size_t i = 0; i < c.cells.size(); i++) {
            const int32 x = 3 + int32(i) * kCell;
            // The first and last pixel of each 10 x 10 step are sampled, (x, 4) and (x + 9, 13).
            // Together with column 9 at the far corner they show that the cell arrives whole and
            // unscaled.
            EXPECT_EQ(cellOf(target.at(x, 4)), c.cells[i]) << "step " << i;
            EXPECT_EQ(cellOf(target.at(x + 9, 13)), c.cells[i]) << "step " << i;
            if (c.cells[i] >= 0) {
                EXPECT_EQ(columnInCell(target.at(x + 9, 13)), 9);
            }
        }
        // Nothing above, left of or past the text.
        EXPECT_EQ(target.at(3, 3), 0u);
        EXPECT_EQ(target.at(2, 4), 0u);
        EXPECT_EQ(target.at(3 + int32(c.cells.size()) * kCell, 4), 0u);
        EXPECT_EQ(target.at(3, 14), 0u);
    }
    extended->release();
    extendedGlyphs->release();
}

TEST_F(UBitmapFontTest, measuresTheAdvanceWidthsOfEveryCharacter) {
    // With a given width of 7 the advance no longer follows the 10-pixel cell: "ABC" measures 3 *
    // 7 = 21, and a character without a glyph takes 7 too.
    UBitmapFont* given = createBitmapFont(standardGlyphs, u"standard", kColumns, 7);
    struct Case {
        const char* name;
        UBitmapFont* font;
        const char16* text;
        int32 width;
    };
    const Case cases[] = {
        {"standard", font, u"AB", 20},
        {"a missing glyph has the default width", font, u"A\x01", 20},
        {"empty", font, u"", 0},
        {"null", font, nullptr, 0},
        {"given width", given, u"ABC", 21},
        {"given width for a missing glyph", given, u"\x01", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.font->getStringWidth(c.text), c.width);
    }
    given->release();
}

// As the cases show, 0x01 alone means left, 0x02 alone right, 0x10 alone top and 0x20 alone
// bottom. Any other combination on an axis centres, so 0x13 is neither left nor right. Combining
// flags carelessly therefore moves text to the middle instead of favouring one side.
TEST_F(UBitmapFontTest, alignsOneLineByItsExactFlagTests) {
    // "AB" is 20 x 10; the rectangle (0, 0, 100, 40) or (0, 0, 101, 41), margin 3.
    struct Case {
        const char* name;
        int32 flags;
        FRect rect;
        int32 x;
        int32 y;
    };
    // Right alignment gives 100 - 3 - 20 = 77 and bottom gives 40 - 10 = 30. In the moved
    // rectangle, 101 wide and 41 high, the text sits at 10 + 81 / 2 = 50 and 20 + 31 / 2 = 35,
    // both halves rounded down.
    const Case cases[] = {
        {"left top", 0x11, FRect(0, 0, 100, 40), 3, 0},
        {"right: the margin inside the right edge", 0x12, FRect(0, 0, 100, 40), 77, 0},
        {"centred ignores the margin", 0x10, FRect(0, 0, 100, 40), 40, 0},
        {"left and right together centre", 0x13, FRect(0, 0, 100, 40), 40, 0},
        {"other low bits centre", 0x14, FRect(0, 0, 100, 40), 40, 0},
        {"bottom: the last row on bottom - 1", 0x21, FRect(0, 0, 100, 40), 3, 30},
        {"vertically centred", 0x01, FRect(0, 0, 100, 40), 3, 15},
        {"top and bottom together centre", 0x31, FRect(0, 0, 100, 40), 3, 15},
        {"odd sizes round down", 0x00, FRect(0, 0, 101, 41), 40, 15},
        {"moved rectangle", 0x00, FRect(10, 20, 111, 61), 50, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapFontTarget target(120, 70);
        {
            UOffscreen port(target.bitmap, nullptr);
            font->drawText(u"AB", &port, URect(c.rect), c.flags, 3, 0);
        }
        EXPECT_EQ(cellOf(target.at(c.x, c.y)), 33);
        EXPECT_EQ(columnInCell(target.at(c.x, c.y)), 0);
        // The last pixel of "AB" is 19 right of and 9 below its start and must belong to 'B'; the
        // checks after it make sure the text does not spread past its 20 x 10 box.
        EXPECT_EQ(cellOf(target.at(c.x + 19, c.y + 9)), 34);
        EXPECT_EQ(target.at(c.x - 1, c.y), 0u);
        EXPECT_EQ(target.at(c.x, c.y - 1), 0u);
        EXPECT_EQ(target.at(c.x + 20, c.y), 0u);
        EXPECT_EQ(target.at(c.x, c.y + 10), 0u);
    }
}

// Flag 0x40 turns on the multi-line layout, and the remaining bits align as for one line. The
// layout has to measure with the bitmap font's own advances, otherwise the breaks would fall
// elsewhere.
TEST_F(UBitmapFontTest, laysSeveralLinesOutWithTheGlyphWidths) {
    struct Case {
        const char* name;
        const char16* text;
        int32 flags;
        FRect rect;
        std::vector<UPoint> lineStarts; // where the first glyph of each line lands
        std::vector<int32> firstCells;
    };
    // At a width of 25 the 50 pixels of "AB CD" do not fit but "AB" with 20 does, hence two lines.
    // Right aligned in 35 pixels, "AB" starts at 35 - 20 = 15 and "CDE" at 35 - 30 = 5. At the
    // bottom, two lines take 20 of 40 rows and start at row 20.
    const Case cases[] = {
        {"breaks between words",
         u"AB CD",
         0x51,
         FRect(0, 0, 25, 40),
         {UPoint(0, 0), UPoint(0, 10)},
         {33, 35}},
        {"bottom", u"AB CD", 0x61, FRect(0, 0, 25, 40), {UPoint(0, 20), UPoint(0, 30)}, {33, 35}},
        {"right", u"AB CDE", 0x52, FRect(0, 0, 35, 40), {UPoint(15, 0), UPoint(5, 10)}, {33, 35}},
        {"own line breaks", u"AB\nC", 0x51, FRect(0, 0, 100, 40), {UPoint(0, 0), UPoint(0, 10)}, {33, 35}},
        {"words that fit stay together", u"A B", 0x51, FRect(0, 0, 100, 40), {UPoint(0, 0)}, {33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapFontTarget target(120, 70);
        {
            UOffscreen port(target.bitmap, nullptr);
            font->drawText(c.text, &port, URect(c.rect), c.flags, 0, 0);
        }
        for (size_t i = 0; i < c.lineStarts.size(); i++) {
            EXPECT_EQ(cellOf(target.at(c.lineStarts[i].x, c.lineStarts[i].y)), c.firstCells[i])
                << "line " << i;
            EXPECT_EQ(columnInCell(target.at(c.lineStarts[i].x, c.lineStarts[i].y)), 0) << "line " << i;
        }
        // Measuring has to agree with drawing: only the bottom edge follows the number of lines,
        // while the right edge keeps the width the text was wrapped to. getTextHeight must reach
        // the same height from the width alone.
        URect measured(c.rect);
        font->measureText(c.text, measured, c.flags);
        EXPECT_EQ(measured.rect.bottom, c.rect.top + 10 * int32(c.lineStarts.size()));
        EXPECT_EQ(measured.rect.right, c.rect.right);
        EXPECT_EQ(font->getTextHeight(c.text, c.rect.getWidth(), 0x40), 10 * int32(c.lineStarts.size()));
    }
}

// Contrasts measureText without the multi-line flag, which treats the text as a single line, with
// measureLines, which splits at line breaks but never at the width.
TEST_F(UBitmapFontTest, measuresTextLinesAndHeights) {
    struct Case {
        const char* name;
        const char16* text;
        int32 flags;
        FRect expectedText;
        FRect expectedLines;
        int32 height;
    };
    // In "AB\nCDE\r\nF" the three control characters have no glyph yet still advance, so
    // measureText gets 9 * 10 = 90 and a right edge of 95. measureLines sees three lines, the
    // widest being "CDE": right edge 5 + 30, bottom 6 + 30. For empty text measureText still
    // reports one line of height and measureLines none.
    const Case cases[] = {
        {"one line", u"ABC", 0, FRect(5, 6, 35, 16), FRect(5, 6, 35, 16), 10},
        {"line breaks", u"AB\nCDE\r\nF", 0, FRect(5, 6, 95, 16), FRect(5, 6, 35, 36), 10},
        {"a long line is never wrapped by measureLines", u"AAAA AAAA AAAA", 0, FRect(5, 6, 145, 16),
         FRect(5, 6, 145, 16), 10},
        {"empty", u"", 0, FRect(5, 6, 5, 16), FRect(5, 6, 5, 6), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting rectangle is deliberately too small. Its left and top are kept as the
        // origin, while right and bottom are replaced by the measured extent.
        URect text(FRect(5, 6, 20, 7));
        font->measureText(c.text, text, c.flags);
        EXPECT_EQ(text.rect, c.expectedText);
        URect lines(FRect(5, 6, 20, 7));
        font->measureLines(c.text, lines, c.flags);
        EXPECT_EQ(lines.rect, c.expectedLines);
        EXPECT_EQ(font->getTextHeight(c.text, 20, c.flags), c.height);
    }
}

TEST_F(UBitmapFontTest, charWidthSettersBoundTheAdvance) {
    struct Case {
        const char* name;
        bool fraction;
        // Holds either a fraction of the cell width or a whole number of pixels, depending on the
        // flag before it.
        float value;
        int16 advance;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The 0.7f case depends on float arithmetic: the product with 10 rounds to exactly 7 in single
    // precision, whereas in double it stays just below 7 and would truncate to 6. Results are
    // bounded to 0 to 32767, the non-negative range of int16, and NaN becomes 0.
    const Case cases[] = {
        {"fraction truncates", true, 0.55f, 5},
        {"fraction in single precision", true, 0.7f, 7},
        {"fraction just below a whole pixel", true, 0.69f, 6},
        {"whole cell", true, 1.0f, 10},
        {"above the cell", true, 1.5f, 15},
        {"negative fraction", true, -0.5f, 0},
        {"not a number", true, nan, 0},
        {"huge fraction", true, 1e9f, 32767},
        {"pixels", false, 4, 4},
        {"negative pixels", false, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UBitmapFont* made = createBitmapFont(standardGlyphs, u"standard", kColumns, 0);
        if (c.fraction)
            made->setCharWidthFraction(u'A', c.value);
        else
            made->setCharWidth(u'A', int16(c.value));
        EXPECT_EQ(made->getAdvanceWidth(u'A'), c.advance);
        // The setters reach the slot of the low byte, and only it.
        EXPECT_EQ(made->getAdvanceWidth(u'\x0141'), c.advance);
        EXPECT_EQ(made->getAdvanceWidth(u'B'), 10);
        EXPECT_EQ(made->getStringWidth(u"AB"), c.advance + 10);
        made->release();
    }
}

// Shows that narrowing crops rather than squeezes: half of the cell of 'A', from x = 10 to 15, is
// copied at its own size. 'B' then starts at 2 + 5 = 7 with its full cell.
TEST_F(UBitmapFontTest, aNarrowedGlyphIsCutFromItsCellAndTheNextFollowsAtOnce) {
    auto* glyphs = new RecordingGlyphs(standardGlyphs);
    UBitmapFont* made = createBitmapFont(glyphs, u"standard", kColumns, 0);
    made->setCharWidthFraction(u'A', 0.5f);
    BitmapFontTarget target(60, 20);
    {
        UOffscreen port(target.bitmap, nullptr);
        made->drawString(u"AB", &port, UPoint(2, 3), 5);
    }
    // An ASSERT is needed here because the lines below index into the recorded draws.
    ASSERT_EQ(glyphs->draws.size(), 2u);
    EXPECT_EQ(glyphs->draws[0].source, FRect(10, 20, 15, 30));
    EXPECT_EQ(glyphs->draws[0].destination, FRect(2, 3, 7, 13));
    EXPECT_EQ(glyphs->draws[1].source, FRect(20, 20, 30, 30));
    EXPECT_EQ(glyphs->draws[1].destination, FRect(7, 3, 17, 13));
    // The caller's draw mode reaches the glyphs.
    EXPECT_EQ(glyphs->draws[0].mode, 5);
    made->release();
    glyphs->release();
}

// Recording is what makes this visible: a glyph drawn outside the clip would leave no pixels
// either way, so only the list of draw calls tells whether it was skipped.
TEST_F(UBitmapFontTest, glyphsOutsideTheClipAreNotDrawn) {
    auto* glyphs = new RecordingGlyphs(standardGlyphs);
    UBitmapFont* made = createBitmapFont(glyphs, u"standard", kColumns, 0);
    BitmapFontTarget target(100, 20);
    {
        UOffscreen port(target.bitmap, nullptr);
        port.setClipRect(URect(FRect(20, 0, 30, 20)));
        // Glyphs at 0, 10, 20, 30, 40: the clip (20, 30) meets the second (touching), third and
        // fourth (touching).
        made->drawString(u"ABCDE", &port, UPoint(0, 0), 0);
    }
    // 'A' ends at 10 and 'E' starts at 40, both clear of the clip. 'B' ends exactly at 20 and 'D'
    // starts exactly at 30, and such a shared edge still counts as meeting it.
    ASSERT_EQ(glyphs->draws.size(), 3u);
    EXPECT_EQ(glyphs->draws[0].destination.left, 10);
    EXPECT_EQ(glyphs->draws[2].destination.left, 30);
    made->release();
    glyphs->release();
}

TEST_F(UBitmapFontTest, aColumnCountBelowOneIsTakenAsOne) {
    // 95 cells in one column of a 10 x 950 bitmap.
    UBitmap* column = makeBitmap(10, 950, [](int32, int32 y) { return 0xFF000000u | uint32(y / 10 + 1); });
    // A column count of 0 would otherwise be a divisor when the cell size is worked out. Taken as
    // 1 it gives cells of 10 / 1 by 950 / 95, and 'A' at index 33 lies at y = 330.
    UBitmapFont* made = createBitmapFont(column, u"standard", 0, 0);
    EXPECT_EQ(made->getColumns(), 1);
    EXPECT_EQ(made->getCellWidth(), 10);
    EXPECT_EQ(made->getCellHeight(), 10);
    URect cell;
    ASSERT_TRUE(made->getGlyphRect(u'A', cell));
    EXPECT_EQ(cell.rect, FRect(0, 330, 10, 340));
    EXPECT_EQ(made->getStringWidth(u"AB"), 20);
    BitmapFontTarget target(30, 10);
    {
        UOffscreen port(target.bitmap, nullptr);
        made->drawString(u"A", &port, UPoint(0, 0), 0);
    }
    EXPECT_EQ(target.at(5, 5), 0xFF000000u | 34u);
    made->release();
    column->release();

    // Constructed directly, a column count out of the int16 range is bounded as well.
    UBitmapFont wide(standardGlyphs, u"standard", 70000, 0);
    EXPECT_EQ(wide.getColumns(), 32767);
    EXPECT_EQ(wide.getCellWidth(), 0);
}

// Eight pixels shared by 16 columns give a cell width of 0 in integer division. Measuring then
// collapses to the left edge, 4 here, and a fraction of the cell is 0 as well.
TEST_F(UBitmapFontTest, aGlyphBitmapNarrowerThanItsColumnsMeasuresZeroAndDrawsNothing) {
    UBitmap* narrow = makeFilledBitmap(8, 60, 0xFF00FF00);
    UBitmapFont* made = createBitmapFont(narrow, u"standard", kColumns, 0);
    EXPECT_EQ(made->getCellWidth(), 0);
    EXPECT_EQ(made->getStringWidth(u"AB"), 0);
    URect extent(FRect(4, 4, 9, 9));
    made->measureText(u"AB", extent, 0);
    EXPECT_EQ(extent.rect.right, 4);
    made->measureLines(u"AB\nCD", extent, 0);
    EXPECT_EQ(extent.rect.right, 4);
    made->setCharWidthFraction(u'A', 0.5f);
    EXPECT_EQ(made->getAdvanceWidth(u'A'), 0);
    // An explicit width gives 'A' an advance of 5 although its cell stays empty. Drawing must
    // still leave the target alone in all three ways: at a position, on one line and with the
    // multi-line layout, which has to cope with zero-width characters.
    made->setCharWidth(u'A', 5);
    BitmapFontTarget target(40, 20);
    {
        UOffscreen port(target.bitmap, nullptr);
        made->drawString(u"AB", &port, UPoint(0, 0), 0);
        made->drawText(u"AB", &port, URect(FRect(0, 0, 40, 20)), 0x11, 0, 0);
        made->drawText(u"AB CD", &port, URect(FRect(0, 0, 40, 20)), 0x51, 0, 0);
    }
    EXPECT_TRUE(target.untouched());
    made->release();
    narrow->release();
}

// One character above 255 is enough to hand the whole string to the fallback font, including
// letters the glyph bitmap has. Without a fallback the low byte selects the glyph.
TEST_F(UBitmapFontTest, fallbackFontTakesTextWithCharactersAbove255) {
    UFont fallback(u"Arial", 12, 0, UFont::kTransparent, 1.0f);
    UBitmap* customGlyphs = makeGlyphGrid(1);
    // U+0100 has the slot of 0x00, which this list gives a glyph.
    UBitmapFont* custom = createBitmapFont(customGlyphs, u"A\x0100", kColumns, 0);
    struct Case {
        const char* name;
        UBitmapFont* font;
        bool withFallback;
        const char16* text;
        // The marker is -2 because -1 already means an untouched pixel in cellOf.
        int32 firstCell; // at (0, 0), or -2 for fallback text
    };
    const Case cases[] = {
        {"fallback draws the whole text", font, true, u"A\x0100", -2},
        {"without a wide character the glyphs draw", font, true, u"AB", 33},
        {"without fallback the low byte's glyph", custom, false,
         u"\x0100"
         u"A",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on a clone, so setting a fallback does not carry over to the fixture's
        // font or to the next case.
        UBitmapFont* made = static_cast<UBitmapFont*>(c.font->clone());
        if (c.withFallback) made->setFallbackFont(&fallback);
        BitmapFontTarget target(120, 40);
        {
            UOffscreen port(target.bitmap, nullptr);
            made->drawText(c.text, &port, URect(FRect(0, 0, 120, 40)), 0x11, 0, 0);
        }
        if (c.firstCell == -2) {
            EXPECT_EQ(made->getStringWidth(c.text), fallback.getStringWidth(c.text));
            // Text pixels, none of them from a glyph cell.
            bool drawn = false;
            for (uint32 p : allPixels(target.bitmap)) {
                if (p == 0) continue;
                drawn = true;
                // Grid pixels are fully opaque and those of 'A' hold 33 + 1 = 34 in the low bits,
                // so either value would betray a glyph cell in what should be fallback text.
                EXPECT_NE(p >> 24, 0xFFu);
                EXPECT_NE(p & 0xFFFF, 34u);
            }
            EXPECT_TRUE(drawn);
        } else {
            EXPECT_EQ(cellOf(target.at(0, 0)), c.firstCell);
        }
        made->release();
    }
    custom->release();
    customGlyphs->release();
}

// For fallback text the y of the position is the baseline, unlike glyph cells, whose top edge sits
// at that y. U+0100 is a capital A with a macron and has no descender, so ink below the baseline
// would mean a wrong offset.
TEST_F(UBitmapFontTest, fallbackTextAtAPositionStartsAtTheBaseline) {
    UFont fallback(u"Arial", 20, 0, UFont::kTransparent, 1.0f);
    font->setFallbackFont(&fallback);
    BitmapFontTarget target(120, 60);
    {
        UOffscreen port(target.bitmap, nullptr);
        font->drawString(u"\x0100\x0100\x0100", &port, UPoint(2, 40), 0);
    }
    // The text stands on row 40: ink above it, nothing well below.
    int32 above = 0, below = 0;
    for (int32 y = 0; y < 60; y++)
        for (int32 x = 0; x < 120; x++)
            if (target.at(x, y) != 0) (y < 41 ? above : below)++;
    EXPECT_GT(above, 0);
    EXPECT_EQ(below, 0);
}

// The fallback is compared by address to prove separate objects and by value to prove equal
// settings, while the glyph bitmap must be the very same object. Widths set per character are
// carried over too.
TEST_F(UBitmapFontTest, cloneOwnsItsOwnFallbackCopyAndSharesTheGlyphs) {
    UFont fallback(u"Arial", 14, 0, UFont::kTransparent, 1.0f);
    font->setFallbackFont(&fallback);
    font->setCharWidth(u'Q', 3);
    auto* copy = static_cast<UBitmapFont*>(font->clone());
    ASSERT_NE(copy->getFallbackFont(), nullptr);
    EXPECT_NE(copy->getFallbackFont(), font->getFallbackFont());
    EXPECT_NE(copy->getFallbackFont(), &fallback);
    EXPECT_EQ(*copy->getFallbackFont(), fallback);
    EXPECT_EQ(copy->getGlyphBitmap(), standardGlyphs);
    EXPECT_EQ(copy->getAdvanceWidth(u'Q'), 3);
    EXPECT_EQ(copy->getCellWidth(), 10);
    // Replacing the original's fallback leaves the copy's.
    font->setFallbackFont(nullptr);
    EXPECT_EQ(font->getFallbackFont(), nullptr);
    EXPECT_EQ(copy->getFallbackFont()->getSize(), 14);
    EXPECT_STREQ(copy->getClassName(), "UBitmapFont");
    EXPECT_TRUE(copy->isTypeOf("CmObject"));
    copy->release();
}

// The state starts at 0 for not scanned and becomes 1 for transparent or 2 for opaque at the first
// question. The answer then holds for the life of the font, so a bitmap has to be finished before
// its font is asked.
TEST_F(UBitmapFontTest, transparencyIsScannedOnce) {
    UBitmap* translucent = makeGlyphGrid(6);
    // This is the very last pixel of the 160 x 60 grid, so the scan finds it only if it covers the
    // whole bitmap.
    setPixel(translucent, 159, 59, 0x80FFFFFF);
    struct Case {
        UBitmap* glyphs;
        bool transparent;
        int32 state;
    };
    const Case cases[] = {{standardGlyphs, false, 2}, {translucent, true, 1}};
    for (const Case& c : cases) {
        UBitmapFont* made = createBitmapFont(c.glyphs, u"standard", kColumns, 0);
        EXPECT_EQ(made->getTransparencyState(), 0);
        EXPECT_EQ(made->hasTransparency(), c.transparent);
        EXPECT_EQ(made->getTransparencyState(), c.state);
        // Later pixel changes are not seen: the state is kept.
        setPixel(c.glyphs, 0, 0, c.transparent ? 0xFF000001 : 0x10000001);
        EXPECT_EQ(made->hasTransparency(), c.transparent);
        made->release();
    }
    translucent->release();
    UBitmapFont empty;
    // Without a glyph bitmap there is nothing to scan: the answer is false and the state stays at
    // 0.
    EXPECT_FALSE(empty.hasTransparency());
    EXPECT_EQ(empty.getTransparencyState(), 0);
}

// The result follows character codes, not the order of the list, which is why "cab" comes back as
// "abc".
TEST_F(UBitmapFontTest, listsTheCharactersThatHaveGlyphs) {
    struct Case {
        const char16* characters;
        std::u16string listed;
    };
    const Case cases[] = {
        {u"capitals", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {u"cab", u"abc"},
        // A character above 255 is listed by its low byte; the slot of 0 is left out, as it
        // would end the text.
        {u"\x0141\x0100z", u"Az"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        UBitmapFont* made = createBitmapFont(standardGlyphs, c.characters, kColumns, 0);
        String listed;
        made->getGlyphCharacters(listed);
        EXPECT_EQ(std::u16string(listed.text16()), c.listed);
        made->release();
    }
    String all;
    font->getGlyphCharacters(all);
    EXPECT_EQ(all.length(), 95);
}

// Glyph indexes are int16, so the list is cut to 32767 entries and the last 'a' that counts has
// index 32766. Uncut, the later positions would not fit the index type.
TEST_F(UBitmapFontTest, aCharacterListLongerThanTheCellIndexReachesIsCut) {
    const std::u16string list(40000, u'a');
    UBitmapFont made(standardGlyphs, list.c_str(), 1, 0);
    EXPECT_EQ(made.getGlyphIndex(u'a'), 32766);
    // 32767 rows of a 60-pixel bitmap: cells of height 0, no negative row count.
    EXPECT_EQ(made.getCellHeight(), 0);
    EXPECT_EQ(made.getCellWidth(), 160);
}

TEST_F(UBitmapFontTest, withoutGlyphBitmapNoFontIsMade) {
    EXPECT_EQ(createBitmapFont(nullptr, u"standard", kColumns, 0), nullptr);
    UBitmapFont empty;
    EXPECT_EQ(empty.getStringWidth(u"AB"), 0);
    BitmapFontTarget target(10, 10);
    {
        UOffscreen port(target.bitmap, nullptr);
        empty.drawString(u"AB", &port, UPoint(0, 0), 0);
        // The null device shows that a font without glyphs returns from drawText before it needs
        // one.
        empty.drawText(u"AB", nullptr, URect(FRect(0, 0, 10, 10)), 0, 0, 0);
    }
    EXPECT_TRUE(target.untouched());
}

// The hook swaps any text for "ABC", so a width of 30 or a glyph at x = 20 can only come from the
// replacement; the single "x" would end at 10.
TEST_F(UBitmapFontTest, everyOperationAsksTheSubstitutionHookFirst) {
    struct Hook : TextSubstitutionHook {
        const char16* replaceText(UDrawDevice*, const char16*, const URect&, int32) override {
            calls++;
            return u"ABC";
        }
        int32 getStringWidth(const UFont&, const char16*) override { return 0; }
        int32 getStringExtent(const UFont&, const char16*, URect&) override { return 0; }
        // Counts replacements so that a second substitution within one operation is noticed.
        int32 calls = 0;
    } hook;
    // The hook is global and lives on this test's stack, so the previous one has to be put back
    // before the test returns. Only EXPECT checks lie in between, so a failed check does not skip
    // that step.
    TextSubstitutionHook* before = TextSubstitutionHook::install(&hook);
    EXPECT_EQ(font->getStringWidth(u"x"), 30);
    URect extent(FRect(0, 0, 1, 1));
    font->measureText(u"x", extent, 0);
    EXPECT_EQ(extent.rect.right, 30);
    BitmapFontTarget target(100, 40);
    {
        UOffscreen port(target.bitmap, nullptr);
        font->drawString(u"x", &port, UPoint(0, 0), 0);
        // Multi-line drawing substitutes once, before the layout; the lines are not substituted
        // again.
        font->drawText(u"x", &port, URect(FRect(0, 20, 100, 40)), 0x51, 0, 0);
    }
    // One call each for getStringWidth, measureText, drawString and the multi-line drawText.
    EXPECT_EQ(hook.calls, 4);
    EXPECT_EQ(cellOf(target.at(20, 0)), 35);
    EXPECT_EQ(cellOf(target.at(20, 20)), 35);
    EXPECT_EQ(TextSubstitutionHook::install(before), &hook);
}

// Creation by class name yields an FUnknown, which is first cast to a CmObject and then down to
// the font. Such a font has no bitmap and one column, and measuring it must work before anything
// is set.
TEST_F(UBitmapFontTest, registeredCreatorMakesAnEmptyFont) {
    FUnknown* made = ClassFactory::instance()->createInstance("UBitmapFont");
    ASSERT_NE(made, nullptr);
    auto* created = static_cast<UBitmapFont*>(castToCmObject(made));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->isTypeOf("UBitmapFont"));
    EXPECT_EQ(created->getGlyphBitmap(), nullptr);
    EXPECT_EQ(created->getColumns(), 1);
    EXPECT_EQ(created->getStringWidth(u"AB"), 0);
    created->release();
}

// --- FontTextAdapter ---

using FontTextAdapterTest = UBitmapFontTest;

// Registers under its own suite name, although the fixture is the same class as above. The adapter
// must leave the port's font alone here, yet it still passes the text colour to the port's brush.
TEST_F(FontTextAdapterTest, measuresAndDrawsThroughTheBitmapFontWhenItHasOne) {
    UFont plain(u"Arial", 12, 0, UFont::kTransparent, 1.0f);
    BitmapFontTarget target(100, 20);
    {
        UOffscreen port(target.bitmap, nullptr);
        const UFont before = port.getFont();
        FontTextAdapter adapter(port, &plain, font);
        // With a bitmap font the port keeps its font.
        EXPECT_EQ(port.getFont(), before);
        EXPECT_EQ(adapter.getTextWidth(u"ABC"), 30);
        adapter.setTextColor(UColor(0xFF112233u));
        EXPECT_EQ(port.getBrush().getColor().getDeviceARGB(), 0xFF112233u);
        // Flags 0x12 are right and top, and the last argument is the margin, so the text starts at
        // 100 - 4 - 20 = 76. The glyphs keep their own pixels in spite of the colour set before,
        // which is why cellOf can still decode them.
        adapter.drawText(u"AB", URect(FRect(0, 0, 100, 20)), 0x12, 4);
    }
    // Right aligned, 4 pixels inside: "AB" covers 76 to 95.
    EXPECT_EQ(cellOf(target.at(76, 0)), 33);
    EXPECT_EQ(cellOf(target.at(95, 0)), 34);
    EXPECT_EQ(target.at(75, 0), 0u);
    EXPECT_EQ(target.at(96, 0), 0u);
}

// With a null bitmap font the adapter selects the plain font into the port when it is constructed,
// and widths must then match what that font measures itself.
TEST_F(FontTextAdapterTest, withoutBitmapFontThePortAndItsFontDoTheText) {
    UFont plain(u"Arial", 12, 0, UFont::kTransparent, 1.0f);
    BitmapFontTarget target(100, 20);
    {
        UOffscreen port(target.bitmap, nullptr);
        FontTextAdapter adapter(port, &plain, nullptr);
        EXPECT_EQ(port.getFont(), plain);
        EXPECT_EQ(adapter.getTextWidth(u"ABC"), plain.getStringWidth(u"ABC"));
        adapter.drawText(u"AB", URect(FRect(0, 0, 100, 20)), 0x11, 0);
    }
    bool drawn = false;
    // The exact shapes depend on the Arial font of the system, so it is enough that some pixel was
    // drawn.
    for (uint32 p : allPixels(target.bitmap)) drawn |= p != 0;
    EXPECT_TRUE(drawn);
}

} // namespace
