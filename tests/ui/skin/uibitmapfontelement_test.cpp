#include "sequencer/ui/skin/uibitmapfontelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "tests/support/testfonts.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using skintest::attributesOf;
using skintest::findTag;
using skintest::fixtureTags;

// A glyph bitmap of `columns` cells of width x height in one row, every pixel clear.
UBitmap* clearGlyphs(int32 cellWidth, int32 cellHeight, int32 columns) {
    return new UBitmap(UPoint(cellWidth * columns, cellHeight), 0);
}

class BitmapFontWidths : public imagetest::ImageFileTest {};

TEST_F(BitmapFontWidths, widthTextSetsKeysAndRangesOnlyForEndedEntries) {
    // The standard set over a 16 x 6 grid of 10 x 10 cells: every character starts at 10.
    UBitmap* glyphs = clearGlyphs(10, 10, 16);
    struct Case {
        const char16* text;
        std::u16string characters; // whose widths are checked
        std::vector<int16> widths;
    };
    const Case cases[] = {
        {u"a=0.5,[0-9]=7;", u"a09b", {5, 7, 7, 10}},
        {u"[a-c]=0.5,", u"abcd", {5, 5, 5, 10}},
        {u"[c-a]=5,", u"abc", {10, 10, 10}},
        {u"x=9", u"x", {10}},
        {u"x=12px,", u"x", {12}},
        {u"x9,y=3,", u"xy", {10, 3}},
        {u"x=abc,y=4;", u"xy", {10, 4}},
        {u"x=1.5,y=1.0,z=0.25,", u"xyz", {1, 10, 2}},
        {u"x junk=6,", u"x", {6}},
        {u"[a-c=4,", u"[a", {4, 10}},
        {u"a=3,,=2,", u"a,", {3, 2}},
        {u"w=99999,", u"w", {32767}},
        {u"", u"a", {10}},
    };
    for (const Case& c : cases) {
        UBitmapFont* font = createBitmapFont(glyphs, u"standard", 16, 0);
        ASSERT_NE(font, nullptr);
        UIBitmapFontElement::applyWidthText(*font, c.text);
        for (size_t i = 0; i < c.characters.size(); i++)
            EXPECT_EQ(font->getAdvanceWidth(c.characters[i]), c.widths[i])
                << String(c.text).text8() << " character " << char(c.characters[i]);
        font->release();
    }
    glyphs->release();
}

TEST_F(BitmapFontWidths, autoMeasuresTheRightmostInkOfEachGlyph) {
    // Cells of 12 x 8: "a" inked up to column 5, "b" empty, "c" inked to its last column.
    UBitmap* glyphs = clearGlyphs(12, 8, 3);
    paint(*glyphs, 0, 2, 6, 5, 0xFF000000u);
    paint(*glyphs, 24, 0, 36, 8, 0x80FF0000u);
    UBitmapFont* font = createBitmapFont(glyphs, u"abc", 3, 0);
    ASSERT_NE(font, nullptr);
    UIBitmapFontElement::applyWidthText(*font, u"auto");
    EXPECT_EQ(font->getAdvanceWidth(u'a'), 7);
    EXPECT_EQ(font->getAdvanceWidth(u'b'), 10);
    EXPECT_EQ(font->getAdvanceWidth(u'c'), 12) << "ink in the last column leaves the width";
    font->release();

    // Only the exact word measures.
    font = createBitmapFont(glyphs, u"abc", 3, 0);
    UIBitmapFontElement::applyWidthText(*font, u"Auto");
    EXPECT_EQ(font->getAdvanceWidth(u'a'), 12);
    font->release();
    glyphs->release();
}

} // namespace
