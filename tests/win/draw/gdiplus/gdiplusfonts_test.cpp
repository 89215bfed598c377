// Fonts and text of the GDI+-shaped stand-in over the font core, with the test font set-up:
// installed and private collections, families and their design metrics, fonts from LOGFONTW
// descriptions and DCs, and strings drawn with their first baseline at the cell ascent and
// measured by their advance width.
#include "sequencer/base/strings/codepage.h"
#include "sequencer/win/draw/core/fontcore.h"
#include "sequencer/win/draw/core/gdi.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testfonts.h"
#include "tests/win/draw/gdiplus/gdiplustesting.h"

#include <cmath>
#include <cstdio>

namespace {

using namespace gdiplustesting;

class GdiplusFonts : public GdiplusTest {
protected:
    // The test fonts are chosen before the base set-up runs, so that whatever it starts already
    // finds them.
    void SetUp() override {
        useTestFonts();
        GdiplusTest::SetUp();
    }

    // Looks a family up by its exact name in the installed collection. The list hands out one
    // family object per entry; the first match is returned and belongs to the caller, the others
    // are deleted here. A name that is not listed gives null, which callers test for.
    GpFontFamily* family(const char16_t* name) {
        GpFontCollection* installed = nullptr;
        EXPECT_EQ(GdipNewInstalledFontCollection(&installed), Ok);
        INT count = 0;
        // The count comes first because the list call fills an array that the caller has sized.
        GdipGetFontCollectionFamilyCount(installed, &count);
        std::vector<GpFontFamily*> families(static_cast<size_t>(count), nullptr);
        INT found = 0;
        GdipGetFontCollectionFamilyList(installed, count, families.data(), &found);
        GpFontFamily* wanted = nullptr;
        for (GpFontFamily* f : families) {
            // Once a match is held, a second entry of the same name falls through to the delete,
            // so it does not leak.
            if (!wanted && nameOf(f) == utf16ToUtf8(name, -1))
                wanted = f;
            else
                GdipDeleteFontFamily(f);
        }
        return wanted;
    }

    // A failing call gives "(none)" instead of an empty name, so a failed comparison shows what
    // happened. GdipGetFamilyName takes no buffer size and expects room for LF_FACESIZE
    // characters.
    static std::string nameOf(const GpFontFamily* family) {
        WCHAR name[LF_FACESIZE] = {};
        if (GdipGetFamilyName(family, name, 0) != Ok) return "(none)";
        return utf16ToUtf8(name, -1);
    }
};

TEST_F(GdiplusFonts, theInstalledCollectionOffersTheWindowsNamesAndTheGenericFamily) {
    for (const char16_t* name : {u"Arial", u"Times New Roman", u"Courier New", u"Liberation Sans"}) {
        SCOPED_TRACE(utf16ToUtf8(name, -1));
        GpFontFamily* found = family(name);
        ASSERT_NE(found, nullptr);
        GdipDeleteFontFamily(found);
    }
    GpFontFamily* generic = nullptr;
    ASSERT_EQ(GdipGetGenericFontFamilySansSerif(&generic), Ok);
    EXPECT_EQ(nameOf(generic), "Liberation Sans");
    GpFontFamily* clone = nullptr;
    ASSERT_EQ(GdipCloneFontFamily(generic, &clone), Ok);
    // The clone has to be an object of its own, with the same name but a different address.
    EXPECT_NE(clone, generic);
    EXPECT_EQ(nameOf(clone), "Liberation Sans");
}

TEST_F(GdiplusFonts, familiesAnswerTheirDesignMetrics) {
    struct Case {
        const char16_t* family;
        INT style;
        UINT16 em, ascent, descent, spacing;
    };
    // All values are in design units of an em of 2048. Arial answers the numbers of Liberation
    // Sans, in regular as in bold. The line spacing is larger than ascent plus descent: 1854 + 434
    // = 2288, which leaves 67 units between the lines.
    const Case cases[] = {
        {u"Arial", 0, 2048, 1854, 434, 2355},
        {u"Liberation Sans", FontStyleBold, 2048, 1854, 434, 2355},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf16ToUtf8(c.family, -1));
        GpFontFamily* f = family(c.family);
        ASSERT_NE(f, nullptr);
        UINT16 em = 0, ascent = 0, descent = 0, spacing = 0;
        ASSERT_EQ(GdipGetEmHeight(f, c.style, &em), Ok);
        ASSERT_EQ(GdipGetCellAscent(f, c.style, &ascent), Ok);
        ASSERT_EQ(GdipGetCellDescent(f, c.style, &descent), Ok);
        ASSERT_EQ(GdipGetLineSpacing(f, c.style, &spacing), Ok);
        EXPECT_EQ(em, c.em);
        EXPECT_EQ(ascent, c.ascent);
        EXPECT_EQ(descent, c.descent);
        EXPECT_EQ(spacing, c.spacing);
        GdipDeleteFontFamily(f);
    }
}

TEST_F(GdiplusFonts, fontsKeepSizeStyleAndFamily) {
    GpFontFamily* arial = family(u"Arial");
    ASSERT_NE(arial, nullptr);
    GpFont* font = nullptr;
    // Style 7 is bold 1, italic 2 and underline 4 together, so the read-back shows that no bit is
    // lost.
    ASSERT_EQ(GdipCreateFont(arial, 12, 7, UnitPixel, &font), Ok);
    REAL size = 0;
    INT style = 0;
    GdipGetFontSize(font, &size);
    GdipGetFontStyle(font, &style);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(style, 7);
    GpFont* clone = nullptr;
    ASSERT_EQ(GdipCloneFont(font, &clone), Ok);
    // The family is asked of the clone, not of the font, to show that cloning carries it along.
    GpFontFamily* ofClone = nullptr;
    ASSERT_EQ(GdipGetFamily(clone, &ofClone), Ok);
    EXPECT_EQ(nameOf(ofClone), "Arial");
    // A size of 0 and the display unit are both refused; a font needs a positive size in a unit
    // that can measure text.
    EXPECT_EQ(GdipCreateFont(arial, 0, 0, UnitPixel, &font), InvalidParameter);
    EXPECT_EQ(GdipCreateFont(arial, 10, 0, UnitDisplay, &font), InvalidParameter);
}

TEST_F(GdiplusFonts, descriptionsGiveTheirEmFaceAndStyle) {
    struct Case {
        const char16_t* face;
        LONG height;
        LONG weight;
        BYTE italic;
        const char* family;
        double em;
        INT style;
    };
    // A negative height is the em itself, a positive one the cell height of ascent plus descent:
    // 23 gives 23 * 2048 / 2288 = 20.59. Height 0 falls back to 16. Weight 600 already counts as
    // bold, and an unknown face becomes Liberation Sans.
    const Case cases[] = {
        {u"Arial", -20, FW_NORMAL, 0, "Arial", 20, 0},
        {u"Arial", 23, FW_BOLD, 1, "Arial", 23.0 * 2048 / (1854 + 434), 3},
        {u"No Such Face", -10, 600, 0, "Liberation Sans", 10, 1},
        {u"", 0, FW_NORMAL, 0, "Liberation Sans", 16, 0},
    };
    HDC screen = GetDC(nullptr);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(screen, &graphics), Ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(utf16ToUtf8(c.face, -1));
        LOGFONTW description;
        description.lfHeight = c.height;
        description.lfWeight = c.weight;
        description.lfItalic = c.italic;
        std::u16string face = c.face;
        std::copy(face.begin(), face.end(), description.lfFaceName);
        GpFont* font = nullptr;
        ASSERT_EQ(GdipCreateFontFromLogfontW(screen, &description, &font), Ok);
        REAL size = 0;
        INT style = -1;
        GdipGetFontSize(font, &size);
        GdipGetFontStyle(font, &style);
        // The size is a float and 23 * 2048 / 2288 has no exact value, hence the tolerance.
        EXPECT_NEAR(size, c.em, 1e-4);
        EXPECT_EQ(style, c.style);
        GpFontFamily* f = nullptr;
        ASSERT_EQ(GdipGetFamily(font, &f), Ok);
        EXPECT_EQ(nameOf(f), c.family);
        LOGFONTW back;
        ASSERT_EQ(GdipGetLogFontW(font, graphics, &back), Ok);
        // The way back writes the em as a negative height, rounded to a whole number: 20.59
        // becomes -21. Weight is reduced to the bold bit, so 600 returns as FW_BOLD, and the face
        // is the family really used, not the one asked for.
        EXPECT_EQ(back.lfHeight, -std::lround(c.em));
        EXPECT_EQ(back.lfWeight, (c.style & 1) ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(utf16ToUtf8(back.lfFaceName, -1), c.family);
    }
    GpFont* ofDC = nullptr;
    // No font has been selected into this DC, and its default has the same 16 pixel em that a
    // height of 0 gives above.
    ASSERT_EQ(GdipCreateFontFromDC(screen, &ofDC), Ok);
    REAL size = 0;
    GdipGetFontSize(ofDC, &size);
    EXPECT_EQ(size, 16);
    GdipDeleteGraphics(graphics);
    ReleaseDC(nullptr, screen);
}

TEST_F(GdiplusFonts, measuringAnswersTheAdvanceAndTheLineSpacing) {
    GpFontFamily* arial = family(u"Arial");
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(arial, 20, 0, UnitPixel, &font), Ok);
    GpStringFormat* format = nullptr;
    // The typographic format adds no margin around the text, so the width can be compared with the
    // plain advance.
    ASSERT_EQ(GdipStringFormatGetGenericTypographic(&format), Ok);
    Drawing drawing(4, 4);
    // A width and height of 0 set no limit on the text; just the corner (3, 4) matters, and it
    // comes back as the corner of the bounds.
    RectF layout{3, 4, 0, 0};
    RectF bounds;
    INT fitted = 0, lines = 0;
    ASSERT_EQ(
        GdipMeasureString(drawing.graphics, u"Hello", -1, font, &layout, format, &bounds, &fitted, &lines),
        Ok);
    core::FontSpec spec{u"Arial", 20, 0};
    // Both sides come from the same font core, so this alone would hold if both were 0. The next
    // check, wider than one em for five letters, rules that out.
    EXPECT_FLOAT_EQ(bounds.Width, float(core::FontCore::instance().measure(spec, u"Hello", 5)));
    EXPECT_GT(bounds.Width, 20);
    // The height is the line spacing at this size, 2355 * 20 / 2048, or about 23 pixels, not the
    // height of the letters.
    EXPECT_FLOAT_EQ(bounds.Height, 2355.0f * 20 / 2048);
    EXPECT_EQ(bounds.X, 3);
    EXPECT_EQ(bounds.Y, 4);
    EXPECT_EQ(fitted, 5);
    EXPECT_EQ(lines, 1);
    // Length -1 above reads up to the terminator, while 0 means no characters at all, even though
    // the text is not empty. The two counts are optional and may be null.
    ASSERT_EQ(
        GdipMeasureString(drawing.graphics, u"Hello", 0, font, &layout, format, &bounds, nullptr, nullptr),
        Ok);
    EXPECT_EQ(bounds.Width, 0);
}

TEST_F(GdiplusFonts, stringsSitOnTheBaselineAtTheCellAscent) {
    GpFontFamily* arial = family(u"Arial");
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(arial, 20, 0, UnitPixel, &font), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF000000, &brush);
    GpStringFormat* format = nullptr;
    GdipStringFormatGetGenericTypographic(&format);
    // Draws an H at height y on a fresh bitmap and returns the first and last row with any ink, or
    // -1 for both if nothing was drawn.
    auto rows = [&](REAL y) {
        Drawing drawing(30, 40);
        RectF layout{2, y, 0, 0};
        EXPECT_EQ(GdipDrawString(drawing.graphics, u"H", 1, font, &layout, format, brush), Ok);
        std::vector<uint32_t> pixels = readPixels(drawing.bitmap);
        int top = -1, bottom = -1;
        for (int row = 0; row < 40; ++row)
            for (int x = 0; x < 30; ++x)
                if (pixels[size_t(row) * 30 + x] >> 24) {
                    if (top < 0) top = row;
                    bottom = row;
                }
        return std::pair<int, int>(top, bottom);
    };
    // The baseline lies at 1854 / 2048 x 20 = 18.1: the H ends on the row above it, its cap
    // height (about 0.72 em) above that.
    auto [top, bottom] = rows(0);
    EXPECT_GE(bottom, 17);
    EXPECT_LE(bottom, 18);
    EXPECT_GE(top, 2);
    EXPECT_LE(top, 5);
    // A shift by whole pixels must move both rows by exactly that much. The bitmap's 40 rows leave
    // room, as the H then ends near row 28.
    auto moved = rows(10);
    EXPECT_EQ(moved.first, top + 10);
    EXPECT_EQ(moved.second, bottom + 10);
}

TEST_F(GdiplusFonts, aLayoutBoxClipsTheString) {
    GpFontFamily* arial = family(u"Arial");
    GpFont* font = nullptr;
    ASSERT_EQ(GdipCreateFont(arial, 20, 0, UnitPixel, &font), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF000000, &brush);
    Drawing drawing(40, 30);
    // The first W alone is wider than the 8 pixel box, so unclipped text would run past it. The
    // format is null, so this checks what happens by default.
    RectF layout{0, 0, 8, 30};
    ASSERT_EQ(GdipDrawString(drawing.graphics, u"WWW", 3, font, &layout, nullptr, brush), Ok);
    std::vector<uint32_t> pixels = readPixels(drawing.bitmap);
    bool inside = false, outside = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The conditional picks which of the two flags is updated, so each pixel with ink
            // counts for its own side of x = 8.
            bool on = (pixels[size_t(y) * 40 + x] >> 24) != 0;
            (x < 8 ? inside : outside) |= on;
        }
    // Without this check a drawing that stayed blank would pass as well clipped.
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
}

TEST_F(GdiplusFonts, privateCollectionsAddFontFiles) {
    TempFolder folder("gdiplusfonts");
    ASSERT_TRUE(folder.ok());
    std::string face = copyPrivateTestFont(folder.nativeOf(""), "A.TTF");
    ASSERT_FALSE(face.empty());
    std::string notAFont = folder.nativeOf("b.ttf");
    std::FILE* out = std::fopen(notAFont.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The file exists but holds no font, which has to give a different status from a path that
    // leads nowhere.
    std::fputs("no font here", out);
    std::fclose(out);

    GpFontCollection* collection = nullptr;
    ASSERT_EQ(GdipNewPrivateFontCollection(&collection), Ok);
    struct Case {
        std::string path;
        GpStatus status;
    };
    // The same file goes in twice on purpose: both calls succeed, yet the collection must count
    // one family below. The two failures must not add anything either.
    for (const Case& c : {Case{face, Ok}, Case{face, Ok}, Case{notAFont, NotTrueTypeFont},
                          Case{folder.nativeOf("missing.ttf"), FileNotFound}}) {
        SCOPED_TRACE(c.path);
        // Each byte becomes one UTF-16 unit, which is right for ASCII paths.
        std::u16string wide(c.path.begin(), c.path.end());
        EXPECT_EQ(GdipPrivateAddFontFile(collection, wide.c_str()), c.status);
    }
    INT count = 0;
    ASSERT_EQ(GdipGetFontCollectionFamilyCount(collection, &count), Ok);
    ASSERT_EQ(count, 1);
    GpFontFamily* added = nullptr;
    INT found = 0;
    ASSERT_EQ(GdipGetFontCollectionFamilyList(collection, 1, &added, &found), Ok);
    EXPECT_EQ(found, 1);
    // The family name comes from inside the font, not from the name of the file.
    EXPECT_EQ(nameOf(added), "FreeSans");
    // The family stays out of the installed collection.
    GpFontFamily* listed = family(u"FreeSans");
    EXPECT_EQ(listed, nullptr);

    GpFontCollection* installed = nullptr;
    GdipNewInstalledFontCollection(&installed);
    // The installed collection cannot be deleted through the private call. For a private one the
    // call also sets the caller's pointer to null.
    EXPECT_EQ(GdipDeletePrivateFontCollection(&installed), InvalidParameter);
    ASSERT_EQ(GdipDeletePrivateFontCollection(&collection), Ok);
    EXPECT_EQ(collection, nullptr);
}

} // namespace
