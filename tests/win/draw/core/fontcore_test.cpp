// The process-wide font core over the test fonts (only the Liberation and DejaVu faces): Windows
// family names resolve to their metric twins, the design metrics come from the face, a private
// file adds its family (found in any letter case), measuring follows the text (what is kept between
// calls tells faces, ems, styles and scales apart), drawing puts the baseline where asked, and an
// ASCII text shaped as one run of its face draws and measures as its full layout.
#include "sequencer/win/draw/core/fontcore.h"

#include "sequencer/win/draw/core/surface.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testfonts.h"

#include <gtest/gtest.h>

#include <cairo/cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace win32;
using namespace win32::core;

namespace {

const bool kFontCoreTestFonts = (useTestFonts(), true);

std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// FreeSans is installed but not in the test set: unknown to the font core until a test of this
// process adds it as a private file, and then known for the rest of the process (the core keeps
// every file it was given, as Windows keeps a process's private fonts).
bool privateTestFaceAdded() {
    return FontCore::instance().isPrivateFamily(kPrivateTestFamily);
}

bool listed(const std::u16string& family) {
    const auto& all = FontCore::instance().families();
    return std::find(all.begin(), all.end(), family) != all.end();
}

// The pixels of a short text drawn in the font.
std::vector<uint8_t> inkOfText(const FontSpec& font) {
    Surface* surface = createMemorySurface(120, 30);
    if (!surface) return {};
    cairo_t* cr = beginDraw(surface, nullptr);
    FontCore::instance().draw(cr, font, u"Marrick", 7, 2, 22, 0xFF000000u);
    endDraw(surface, cr);
    const uint8_t* pixels = surfacePixels(surface);
    std::vector<uint8_t> out(pixels, pixels + 120 * 30 * 4);
    release(surface);
    return out;
}

// The pixels of a text drawn in the font, scaled by scale about the origin.
std::vector<uint8_t> inkOfTextScaled(const FontSpec& font, const std::u16string& text, double scale) {
    Surface* surface = createMemorySurface(200, 60);
    if (!surface) return {};
    cairo_t* cr = beginDraw(surface, nullptr);
    cairo_scale(cr, scale, scale);
    FontCore::instance().draw(cr, font, text.data(), int(text.size()), 2, 22, 0xFF000000u);
    endDraw(surface, cr);
    const uint8_t* pixels = surfacePixels(surface);
    std::vector<uint8_t> out(pixels, pixels + 200 * 60 * 4);
    release(surface);
    return out;
}

} // namespace

TEST(FontCore, resolvesWindowsNamesToTheirTwins) {
    struct Case {
        const char16_t* name;
        const char16_t* face;
    } cases[] = {
        {u"Arial", u"Liberation Sans"},
        {u"ARIAL", u"Liberation Sans"},
        {u"Times New Roman", u"Liberation Serif"},
        {u"Courier New", u"Liberation Mono"},
        {u"Microsoft Sans Serif", u"Liberation Sans"},
        {u"System", u"Liberation Sans"},
        {u"Wingdings", u"DejaVu Sans"},
        {u"default", u"Liberation Sans"},
        {u"liberation serif", u"Liberation Serif"}, // a Linux name as listed
        {u"DejaVu Sans Mono", u"DejaVu Sans Mono"},
        {u"No Such Face", u"Liberation Sans"},
        {u"", u"Liberation Sans"},
        {kPrivateTestFamily, privateTestFaceAdded() ? kPrivateTestFamily : u"Liberation Sans"},
    };
    FontCore& core = FontCore::instance();
    for (const Case& c : cases) EXPECT_EQ(narrow(core.resolve(c.name)), narrow(c.face)) << narrow(c.name);
}

TEST(FontCore, listsWindowsNamesFirstThenTheFacesOfTheMachine) {
    FontCore& core = FontCore::instance();
    const auto& all = core.families();
    ASSERT_GE(all.size(), 6u);
    const std::vector<std::u16string> first(all.begin(), all.begin() + 6);
    EXPECT_EQ(first, (std::vector<std::u16string>{u"Arial", u"Times New Roman", u"Courier New",
                                                  u"Microsoft Sans Serif", u"System", u"Wingdings"}));
    EXPECT_TRUE(listed(u"Liberation Sans"));
    EXPECT_TRUE(listed(u"DejaVu Sans"));
    EXPECT_EQ(listed(kPrivateTestFamily), privateTestFaceAdded()) << "only the test set is offered";
    EXPECT_TRUE(core.hasFamily(u"courier new"));
    EXPECT_TRUE(core.hasFamily(u"LIBERATION MONO"));
    EXPECT_FALSE(core.hasFamily(u"default"));
    EXPECT_FALSE(core.hasFamily(u"No Such Face"));
}

TEST(FontCore, designMetricsComeFromTheFace) {
    FontCore& core = FontCore::instance();
    for (const char16_t* name : {u"Arial", u"Liberation Sans", u"default"}) {
        const FaceMetrics m = core.metrics({name, 12, 0});
        EXPECT_EQ(m.unitsPerEm, 2048) << narrow(name);
        EXPECT_EQ(m.ascent, 1854) << narrow(name);
        EXPECT_EQ(m.descent, 434) << narrow(name);
        EXPECT_EQ(m.lineGap, 67) << narrow(name);
    }
    const FaceMetrics m = core.metrics({u"Arial", 12, 0});
    EXPECT_DOUBLE_EQ(m.cellAscent(2048), 1854);
    EXPECT_DOUBLE_EQ(m.lineSpacing(2048), 1854 + 434 + 67);
    EXPECT_DOUBLE_EQ(m.cellAscent(m.unitsPerEm / 2) + m.cellDescent(m.unitsPerEm / 2) + m.lineGap / 2,
                     m.lineSpacing(m.unitsPerEm / 2));
}

TEST(FontCore, emFromLogfontHeight) {
    const FaceMetrics liberation; // 2048 units, 1854 + 434 cell
    struct Case {
        int32_t height;
        double em;
    } cases[] = {
        {-16, 16},    {-1, 1}, {0, 16}, {2288, 2048}, // a positive height is the cell: ascent + descent
        {1144, 1024},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(emFromLogfontHeight(c.height, liberation), c.em) << c.height;
}

TEST(FontCore, measuringGrowsWithTheText) {
    FontCore& core = FontCore::instance();
    const FontSpec font{u"Arial", 12, 0};
    const double one = core.measure(font, u"M", 1);
    const double two = core.measure(font, u"MM", 2);
    const double three = core.measure(font, u"MMM", -1); // to the end
    EXPECT_GT(one, 0);
    EXPECT_GT(two, one);
    EXPECT_GT(three, two);
    EXPECT_DOUBLE_EQ(core.measure(font, u"MMMM", 2), two) << "the length limits the text";
    EXPECT_EQ(core.measure(font, u"", 0), 0);
    EXPECT_EQ(core.measure(font, nullptr, 3), 0);
    EXPECT_EQ(core.measure({u"Arial", 0, 0}, u"M", 1), 0);
    EXPECT_GT(core.measure({u"Arial", 24, 0}, u"M", 1), one) << "and with the em";
    EXPECT_GE(core.measure({u"Arial", 12, kFontBold}, u"MMM", 3), three);
    const char16_t broken[] = {u'a', 0xD800, u'b'}; // an unpaired surrogate
    EXPECT_GT(core.measure(font, broken, 3), 0);
}

// Widths and layouts are kept between calls: a text measured in one face, em or style never
// answers for another, whatever came first.
TEST(FontCore, keptMeasuresTellFacesEmsAndStylesApart) {
    FontCore& core = FontCore::instance();
    const std::u16string text = u"mmmmiiiiii";
    struct Case {
        FontSpec first;
        FontSpec second;
    } cases[] = {
        {{u"Arial", 12, 0}, {u"Arial", 15.5, 0}},
        {{u"Arial", 24, 0}, {u"Arial", 24, kFontBold}},
        {{u"Arial", 24, 0}, {u"Courier New", 24, 0}},
        {{u"Times New Roman", 24, 0}, {u"Times New Roman", 24, kFontItalic}},
    };
    for (const Case& c : cases) {
        const std::string label = narrow(c.first.family) + " / " + narrow(c.second.family);
        for (int round = 0; round < 2; ++round) { // the second round answers from what was kept
            const double first = core.measure(c.first, text.data(), int(text.size()));
            const double second = core.measure(c.second, text.data(), int(text.size()));
            EXPECT_NE(first, second) << label;
            EXPECT_GT(core.measure({c.first.family, c.first.emPixels * 2, c.first.style}, text.data(),
                                   int(text.size())),
                      first)
                << label;
        }
    }
}

// A text drawn under a scale is laid out for that scale (its advances hinted at the size it
// shows), also when the same text was measured and drawn without one before.
TEST(FontCore, aScaledDrawDoesNotReuseTheUnscaledLayout) {
    FontCore& core = FontCore::instance();
    // An "i" is 2 pixels wide at 11 pixels and 4 at 16.5: ten of them show the difference.
    const std::u16string text = u"iiiiiiiiii";
    const FontSpec font{u"Arial", 11, 0};
    auto rightmostInk = [](const std::vector<uint8_t>& ink) {
        int32_t right = -1;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (ink[size_t(y * 200 + x) * 4 + 3]) right = std::max(right, x);
        return right;
    };
    core.measure(font, text.data(), int(text.size()));
    const int32_t plain = rightmostInk(inkOfTextScaled(font, text, 1));
    const int32_t scaled = rightmostInk(inkOfTextScaled(font, text, 1.5));
    // The same text at the em it shows in, starting one pixel further left (2 instead of 3).
    const int32_t shown = rightmostInk(inkOfTextScaled({u"Arial", 16.5, 0}, text, 1));
    ASSERT_GT(plain, 0);
    EXPECT_GT(scaled, plain);
    EXPECT_NEAR(scaled, shown + 1, 1);
}

TEST(FontCore, privateFileAddsOneFamilyFoundInAnyCase) {
    TempFolder folder("fontcore");
    ASSERT_TRUE(folder.ok());
    const std::string path = copyPrivateTestFont(folder.native);
    ASSERT_FALSE(path.empty()) << "FreeSans is missing (fonts-freefont-ttf)";
    FontCore& core = FontCore::instance();
    EXPECT_EQ(core.familiesOfFile(path), (std::vector<std::u16string>{kPrivateTestFamily}));
    const bool addedBefore = privateTestFaceAdded();
    EXPECT_EQ(core.hasFamily(u"FreeSans"), addedBefore);
    const size_t before = core.families().size();
    const size_t added = addedBefore ? 0 : 1;
    const std::vector<uint8_t> fallback = inkOfText({u"FreeSans", 20, 0});

    ASSERT_TRUE(core.addPrivateFile(path));
    EXPECT_TRUE(core.addPrivateFile(path)) << "once per path";
    EXPECT_EQ(core.families().size(), before + added);
    EXPECT_TRUE(listed(u"FreeSans"));
    EXPECT_TRUE(core.hasFamily(u"freesans"));
    EXPECT_TRUE(core.isPrivateFamily(u"freesans")) << "only the private file brings it";
    EXPECT_FALSE(core.isPrivateFamily(u"Liberation Sans"));
    EXPECT_FALSE(core.isPrivateFamily(u"Arial"));
    EXPECT_EQ(narrow(core.resolve(u"FREESANS")), "FreeSans");
    const FaceMetrics m = core.metrics({u"freesans", 20, 0});
    EXPECT_EQ(m.unitsPerEm, 1000) << "the private face, not the default one";
    // FreeSans has the advances of the Liberation face it fell back to; its outlines differ.
    if (!addedBefore) {
        EXPECT_TRUE(inkOfText({u"FreeSans", 20, 0}) != fallback) << "the text layout sees the new face";
    }

    folder.writeFile("b.otf", "not a font at all");
    EXPECT_TRUE(core.familiesOfFile(folder.nativeOf("b.otf")).empty());
    EXPECT_FALSE(core.addPrivateFile(folder.nativeOf("b.otf")));
    EXPECT_FALSE(core.addPrivateFile(folder.nativeOf("missing.ttf")));
    EXPECT_FALSE(core.addPrivateFile(""));
    EXPECT_EQ(core.families().size(), before + added);
}

TEST(FontCore, aPrivateFaceAddedAgainFromAnotherCopyDrawsWithIt) {
    FontCore& core = FontCore::instance();
    std::vector<uint8_t> drawn;
    {
        TempFolder first("fontcore");
        ASSERT_TRUE(first.ok());
        const std::string path = copyPrivateTestFont(first.native);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(core.addPrivateFile(path));
        drawn = inkOfText({u"FreeSans", 20, 0});
    } // the folder and the face in it go
    TempFolder second("fontcore");
    ASSERT_TRUE(second.ok());
    const std::string path = copyPrivateTestFont(second.native);
    ASSERT_TRUE(core.addPrivateFile(path));
    EXPECT_TRUE(inkOfText({u"FreeSans", 20, 0}) == drawn) << "drawn from the copy that is there";
    EXPECT_EQ(core.metrics({u"FreeSans", 20, 0}).unitsPerEm, 1000);
    const auto& all = core.families();
    EXPECT_EQ(std::count(all.begin(), all.end(), std::u16string(u"FreeSans")), 1);
}

TEST(FontCore, drawPutsTheBaselineAtTheGivenRow) {
    Surface* surface = createMemorySurface(80, 40);
    ASSERT_NE(surface, nullptr);
    cairo_t* cr = beginDraw(surface, nullptr);
    ASSERT_NE(cr, nullptr);
    FontCore::instance().draw(cr, {u"Arial", 20, 0}, u"HHH", 3, 5, 25, 0xFF000000u);
    endDraw(surface, cr);
    // "H" sits on the baseline and reaches up its cap height (1409 / 2048 em, about 14 px).
    int top = -1, bottom = -1, left = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            if (surfacePixels(surface)[y * surfaceStride(surface) + 4 * x + 3]) {
                if (top < 0) top = y;
                bottom = y;
                if (left < 0 || x < left) left = x;
            }
    // A flattened transform draws nothing (and does not upset the layout).
    cr = beginDraw(surface, nullptr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, 0, 1);
    FontCore::instance().draw(cr, {u"Arial", 20, 0}, u"HHH", 3, 5, 25, 0xFF000000u);
    endDraw(surface, cr);
    bool blank = true;
    for (int i = 0; i < 40 * surfaceStride(surface); ++i) blank = blank && surfacePixels(surface)[i] == 0;
    EXPECT_TRUE(blank);
    release(surface);
    EXPECT_EQ(bottom, 24) << "the last row of ink is just above the baseline";
    EXPECT_NEAR(top, 25 - 14, 1);
    EXPECT_NEAR(left, 5 + 1, 1) << "the side bearing of H";
}

// Texts of printable ASCII are shaped as one run of their face's font instead of laid out one by
// one: their widths and every drawn pixel are those of the full layout, at whole and fractional
// positions, in every face and style, for texts that come before and after the run is known.
TEST(FontCore, aShapedRunDrawsAndMeasuresAsItsLayout) {
    FontCore& core = FontCore::instance();
    const FontSpec fonts[] = {
        {u"Arial", 12, 0},       {u"Arial", 15.5, kFontBold}, {u"Times New Roman", 19, kFontItalic},
        {u"Courier New", 11, 0}, {u"Wingdings", 14, 0},       {u"Arial", 13, kFontUnderline},
    };
    const std::u16string texts[] = {
        u"Row 1 / 0",
        u"Row 9999 / 3",
        u"AVAST Type To",
        u"1234567890",
        u"(a) [b] {c} #*!?",
        u" lead and trail ",
        u"ffi fl WAVE",
        u"x",
        u"\u00e9t\u00e9 caf\u00e9",
        u"tab\there",
    };
    const struct { double x, y; } places[] = {{2, 22}, {2.5, 22.25}, {3.3, 21.7}};
    auto inkAt = [&](const FontSpec& font, const std::u16string& text, double x, double y) {
        Surface* surface = createMemorySurface(240, 40);
        cairo_t* cr = beginDraw(surface, nullptr);
        core.draw(cr, font, text.data(), int(text.size()), x, y, 0xFF000000u);
        endDraw(surface, cr);
        const uint8_t* pixels = surfacePixels(surface);
        std::vector<uint8_t> out(pixels, pixels + 240 * 40 * 4);
        release(surface);
        return out;
    };
    for (const FontSpec& font : fonts) {
        for (const std::u16string& text : texts) {
            const std::string label =
                narrow(font.family) + " " + std::to_string(font.emPixels) + " \"" + narrow(text) + "\"";
            core.setShapedRuns(false);
            const double laidOut = core.measure(font, text.data(), int(text.size()));
            std::vector<std::vector<uint8_t>> expected;
            for (const auto& at : places) expected.push_back(inkAt(font, text, at.x, at.y));
            core.setShapedRuns(true);
            for (int round = 0; round < 2; ++round) { // the first text of a face teaches its run
                EXPECT_EQ(core.measure(font, text.data(), int(text.size())), laidOut) << label;
                for (size_t i = 0; i < std::size(places); ++i)
                    EXPECT_TRUE(inkAt(font, text, places[i].x, places[i].y) == expected[i])
                        << label << " at " << places[i].x << ", " << places[i].y;
            }
        }
    }
}
