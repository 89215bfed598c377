/*
 * Checks how a bitmap font element turns its attributes into a font: the width text, the defaults,
 * the build over a glyph bitmap and the fallback font. The width tests call applyWidthText
 * directly on small fonts with clear or painted cells. The building tests go the whole way, from
 * attribute pairs over a bitmap resource in a UIDescription to build(). Fonts and bitmaps are
 * reference counted, so a test that creates one releases it, but a font returned by build() stays
 * the element's.
 */
#include "sequencer/ui/skin/uibitmapfontelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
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
using skintest::readElement;
using skintest::utf8Of;

// A glyph bitmap of `columns` cells of width x height in one row, every pixel clear.
UBitmap* clearGlyphs(int32 cellWidth, int32 cellHeight, int32 columns) {
    // The caller owns the new reference and must release it. Three columns of 12 x 8 give a bitmap
    // of 36 x 8.
    return new UBitmap(UPoint(cellWidth * columns, cellHeight), 0);
}

class BitmapFontWidths : public imagetest::ImageFileTest {};

TEST_F(BitmapFontWidths, widthTextSetsKeysAndRangesOnlyForEndedEntries) {
    // The standard set over a 16 x 6 grid of 10 x 10 cells: every character starts at 10.
    UBitmap* glyphs = clearGlyphs(10, 10, 16);
    struct Case {
        const char16* text;
        std::u16string characters; // whose widths are checked
        // Paired with characters by index, so both need the same length.
        std::vector<int16> widths;
    };
    // An entry counts once a comma or semicolon ends it, which is why "x=9" changes nothing.
    // Values of 0.5 and 1.0 are shares of the cell (5 and 10 of 10), 0.25 gives 2.5 and is cut to
    // 2, while 1.5 is cut to 1 pixel. Outside a closed range the first character of the key
    // counts, so "[a-c=4," sets the bracket itself. A backward range sets nothing, and 99999 stops
    // at the int16 limit.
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
        // Each case gets a fresh font, because applyWidthText changes the widths in place and
        // characters it does not name keep what they had.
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
    // The right and bottom edges are exclusive: 0 to 6 inks columns 0 to 5, and the 7 expected
    // below is that last column plus 2, which leaves one clear column after the ink. For "c" the
    // same sum would be 13, more than the cell.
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

TEST(UIBitmapFontElement, readsItsAttributesWithTheirDefaults) {
    const std::vector<XmlTag> tags = fixtureTags("elements/bitmapfonts.xml");
    struct Case {
        const char* name;
        const char* bitmap;
        const char* chars;
        const char* widths;
        int16 columns, givenWidth;
        const char* fallback;
    };
    const Case cases[] = {
        {"digits", "glyphs", "0123456789", "[0-9]=7;", 10, 5, "face:Sans|size:14"},
        {"defaults", "glyphs", "", "", 1, 0, ""},
        {"unreadable", "", "", "", 1, 0, ""},
    };
    for (const Case& c : cases) {
        const XmlTag* tag = findTag(tags, "bitmapfont", c.name);
        ASSERT_NE(tag, nullptr) << c.name;
        std::unique_ptr<UIElement> element = readElement(*tag);
        auto& font = static_cast<UIBitmapFontElement&>(*element);
        // Holds for "unreadable" too, whose bitmap name is empty.
        EXPECT_TRUE(font.isValid());
        EXPECT_EQ(utf8Of(font.getBitmapName()), c.bitmap) << c.name;
        EXPECT_EQ(utf8Of(font.getChars()), c.chars) << c.name;
        EXPECT_EQ(utf8Of(font.getCharWidths()), c.widths) << c.name;
        EXPECT_EQ(font.getColumns(), c.columns) << c.name;
        EXPECT_EQ(font.getGivenWidth(), c.givenWidth) << c.name;
        EXPECT_EQ(utf8Of(font.getFallback()), c.fallback) << c.name;
    }
}

class BitmapFontBuilding : public skintest::SkinPackTest {
protected:
    void SetUp() override {
        // The test fonts come before initFonts(), and the scheme becomes the default last, when
        // its fonts are set up.
        useTestFonts();
        skintest::SkinPackTest::SetUp();
        description = new UIDescription;
        scheme = new UScheme;
        scheme->initFonts();
        UScheme::setDefaultScheme(scheme);
    }
    void TearDown() override {
        // Cleared before the release, so the default never points at a scheme this fixture has let
        // go.
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
        description->release();
        skintest::SkinPackTest::TearDown();
    }

    // A bitmap resource named name of the file path, in the description's resources.
    void addBitmap(const char* name, const char* path) {
        XmlTag tag;
        tag.attributes = {{"name", name}, {"path", path}};
        auto* element = new UIBitmapElement;
        element->readAttributes(*attributesOf(tag));
        // The image file need not exist yet; the last test writes it after this call. The element
        // is handed over and not deleted here.
        description->getResources().addChild(element);
    }
    std::unique_ptr<UIBitmapFontElement> font(std::vector<std::pair<std::string, std::string>> attributes) {
        XmlTag tag;
        tag.attributes = std::move(attributes);
        auto element = std::make_unique<UIBitmapFontElement>();
        element->readAttributes(*attributesOf(tag));
        return element;
    }

    UIDescription* description = nullptr;
    UScheme* scheme = nullptr;
};

TEST_F(BitmapFontBuilding, buildsTheFontOverItsGlyphBitmapWithWidthsAndFallback) {
    // Ten cells of 8 x 12 in two rows of five.
    writePatternedImage("fonts/digits.png", 40, 24);
    addBitmap("glyphs", "fonts/digits.png");
    // Five columns for ten characters make two rows: 40 / 5 = 8 wide and 24 / 2 = 12 high. Of the
    // fallback text, face, size and style come through, while the entry without a colon and the
    // one with an empty key are passed over.
    auto element = font({{"name", "digits"},
                         {"bitmap", "glyphs"},
                         {"chars", "0123456789"},
                         {"columns", "5"},
                         {"givenwidth", "6"},
                         {"charwidth", "1=0.5,[2-3]=3;"},
                         {"fallback", "face:DejaVu Sans|size:14| style:bold |nocolon|:x| size :99"}});
    UBitmapFont* built = element->build(*description, files());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(element->build(*description, files()), built) << "built once, then kept";
    EXPECT_EQ(built->getCellWidth(), 8);
    EXPECT_EQ(built->getCellHeight(), 12);
    EXPECT_EQ(built->getGlyphBitmap(), description->findBitmapElement("glyphs")->getBitmap());
    EXPECT_EQ(built->getAdvanceWidth(u'0'), 6) << "the given width";
    // The share is taken of the 8 pixel cell; half the given width of 6 would be 3.
    EXPECT_EQ(built->getAdvanceWidth(u'1'), 4) << "half the cell";
    EXPECT_EQ(built->getAdvanceWidth(u'2'), 3);
    EXPECT_EQ(built->getAdvanceWidth(u'3'), 3);
    ASSERT_NE(built->getFallbackFont(), nullptr);
    EXPECT_TRUE(built->getFallbackFont()->getFaceName() == u"DejaVu Sans");
    // Entries are trimmed, keys are not: "size " is no attribute.
    EXPECT_EQ(built->getFallbackFont()->getSize(), 14);
    EXPECT_EQ(built->getFallbackFont()->getStyle(), UFont::kBold);
    ASSERT_NE(element->getFallbackFont(), nullptr);
    EXPECT_EQ(element->getFallbackFont()->getSize(), 14);

    // Read again, the element lets its font go and the next build uses the new attributes.
    built->addRef();
    XmlTag again;
    again.attributes = {{"name", "digits"}, {"bitmap", "glyphs"}, {"chars", "0123456789"}, {"columns", "10"}};
    element->readAttributes(*attributesOf(again));
    EXPECT_EQ(element->getFont(), nullptr);
    EXPECT_EQ(element->getFallbackFont(), nullptr);
    EXPECT_EQ(built->getRefCount(), 1) << "the element's reference is released";
    UBitmapFont* rebuilt = element->build(*description, files());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, built);
    EXPECT_EQ(rebuilt->getCellWidth(), 4) << "ten cells in one row";
    EXPECT_EQ(rebuilt->getCellHeight(), 24);
    built->release();
}

TEST_F(BitmapFontBuilding, fallbacksResolveLikeFontElements) {
    struct Case {
        const char* what;
        const char16* text;
        int32 size;
        int32 style;
        const char16* face;
        bool standard; // the standard font 0 at 12
    };
    const UFont& label = scheme->getFont(UScheme::getFontIndex("label"));
    // Without a face or name the other entries are dropped, so "size:14" still gives 12. A scheme
    // font found by name keeps its own size, and the style is set on top.
    const Case cases[] = {
        {"nothing gives the standard font at 12", u"", 12, 0, nullptr, true},
        {"a size alone names no font", u"size:14", 12, 0, nullptr, true},
        {"a scheme font by its name", u"name:label|style:italic", label.getSize(), UFont::kItalic, nullptr,
         false},
        {"an installed face", u"face:Liberation Mono|size:9", 9, 0, u"Liberation Mono", false},
        {"the first entry of a key counts", u"face:Liberation Mono|size:9|size:20|face:Missing", 9, 0,
         u"Liberation Mono", false},
    };
    for (const Case& c : cases) {
        // Starts with a face and size of its own, so a result that was left untouched shows up.
        UFont out(u"Kept", 30, 0, 0, 1.0f);
        UIBitmapFontElement::resolveFallback(c.text, out);
        EXPECT_EQ(out.getSize(), c.size) << c.what;
        EXPECT_EQ(out.getStyle(), c.style) << c.what;
        if (c.face) {
            EXPECT_TRUE(out.getFaceName() == c.face) << c.what << ": " << String(out.getFaceName()).text8();
        }
        if (c.standard) {
            EXPECT_TRUE(out == UFont(0, 12, 0, 0, 1.0f)) << c.what;
        }
    }
}

TEST_F(BitmapFontBuilding, aMissingGlyphBitmapLeavesTheFontUnbuiltUntilItCanBeRead) {
    addBitmap("glyphs", "fonts/later.png");
    addBitmap("outside", "../outside.png");
    // An image really is written under this name, so the null result for the "../" path is not
    // down to the lack of one.
    temp.writeFile("outside.png", encoded("PNG", 10, 10));
    auto later = font({{"bitmap", "glyphs"}, {"chars", "standard"}});
    auto escaping = font({{"bitmap", "outside"}});
    auto unnamed = font({{"chars", "abc"}});
    auto unknown = font({{"bitmap", "nothing"}});
    EXPECT_EQ(later->build(*description, files()), nullptr);
    EXPECT_EQ(escaping->build(*description, files()), nullptr);
    EXPECT_EQ(unnamed->build(*description, files()), nullptr);
    EXPECT_EQ(unknown->build(*description, files()), nullptr);
    EXPECT_EQ(later->getFallbackFont(), nullptr);
    writePatternedImage("fonts/later.png", 10, 10);
    // A failed build is not remembered: the same element tries again and finds the file.
    EXPECT_NE(later->build(*description, files()), nullptr);
}

} // namespace
