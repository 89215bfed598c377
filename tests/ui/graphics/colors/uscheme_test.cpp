/*
 * Checks the base scheme and the system scheme: default colours, fonts and metrics, lookup by name
 * and by index, fallbacks, the controls they create, and the scoped override of the active scheme.
 * Tests that read default colours or fonts get their scheme from readyScheme, which runs the
 * initialisation the constructor leaves out, while metric defaults are read from a scheme that was
 * only constructed. Expected system colours are asked from the platform and converted, so they
 * follow its settings. Schemes made with new are reference counted and released at the end of each
 * test.
 */
#include "sequencer/ui/graphics/colors/uscheme.h"

#include "sequencer/ui/graphics/colors/systemcolors.h"
#include "sequencer/ui/graphics/colors/usystemscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/draw/core/win32types.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace {

using namespace win32;

// A scheme made ready for use, as the application makes its schemes.
template <typename Scheme> Scheme* readyScheme() {
    // The caller owns the new scheme's reference and has to release it. Returning the concrete
    // type lets a test call USystemScheme's own methods without a cast.
    auto* scheme = new Scheme;
    scheme->initColors();
    scheme->initFonts();
    return scheme;
}

uint32 packedOf(const UColor& colour) {
    return colour.getARGB();
}

// 0xAARRGGBB of an opaque system colour.
uint32 systemArgb(int32 constant) {
    // System colours come as 0x00BBGGRR, so red and blue change places and full alpha is added.
    // For example 0x00336699 gives 0x990000 from the low byte, 0x6600 unchanged and 0x33 from the
    // high byte, together 0xFF996633.
    const uint32 bgr = getSystemColor(constant);
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

} // namespace

// The entries the platform layer, the tooltips, the notifications and the link view read.
TEST(UScheme, answersTheEntriesTheWindowsRead) {
    UScheme* scheme = readyScheme<UScheme>();
    struct Case {
        int32 index;
        uint32 argb;
    };
    const Case brushes[] = {
        {12, systemArgb(COLOR_WINDOW)}, {17, systemArgb(COLOR_BTNFACE)}, {19, systemArgb(COLOR_BTNFACE)}};
    for (const Case& c : brushes) {
        // A failed ASSERT leaves the test at once, so the brush is not used on the next line when
        // it is null.
        ASSERT_NE(scheme->getBrush(c.index), nullptr) << c.index;
        EXPECT_EQ(packedOf(scheme->getBrush(c.index)->getColor()), c.argb) << "brush " << c.index;
    }
    // Indexes 35 and 38 do not follow the system: they come from the standard palette, the latter
    // being plain black.
    const Case colours[] = {{13, systemArgb(COLOR_WINDOWTEXT)},
                            {32, systemArgb(COLOR_INFOBK)},
                            {33, systemArgb(COLOR_INFOTEXT)},
                            {35, UColor::getStandardColor(18)},
                            {38, 0xFF000000u}};
    for (const Case& c : colours)
        EXPECT_EQ(packedOf(scheme->getColor(c.index)), c.argb) << "colour " << c.index;
    // The constructor sets this metric to 18; in a scheme that has been initialised it holds the
    // width read from the system instead. The second check pins that width to 17, so the two sides
    // cannot be wrong together.
    EXPECT_EQ(scheme->getMetric(UScheme::kScrollBarWidth), getSystemScrollBarWidth());
    EXPECT_EQ(scheme->getMetric(UScheme::kScrollBarWidth), 17);
    EXPECT_EQ(scheme->getFont(6).getSize(), 10);
    EXPECT_EQ(scheme->getFont(6).getStyle(), UFont::kBold);
    // A text style shares its index with the font: 8 is "dataXL" in both, with size 16.
    EXPECT_EQ(scheme->getTextStyle(8).getSize(), 16);
    EXPECT_EQ(packedOf(scheme->getTextStyle(8).getColor()), 0xFF000000u);
    scheme->release();
}

// Each index has a pen and a brush that must show the same colour, both as initialised and after
// setColor. The loop only compares the two with each other, so the last check also pins the colour
// that was set; otherwise a pair that both kept the old colour would pass.
TEST(UScheme, keepsEveryPenAndBrushOfOneColour) {
    UScheme* scheme = readyScheme<UScheme>();
    scheme->setColor(20, UColor(0xFF123456u));
    for (int32 i = 0; i < UScheme::kColorCount; ++i)
        EXPECT_EQ(packedOf(scheme->getPen(i).getColor()), packedOf(scheme->getBrush(i)->getColor())) << i;
    EXPECT_EQ(packedOf(scheme->getColor(20)), 0xFF123456u);
    scheme->release();
}

TEST(UScheme, constructorSetsTheMetricDefaults) {
    struct Case {
        int32 index;
        int32 value;
    };
    const Case cases[] = {{0, 8}, {1, 22}, {2, 80}, {5, 2}, {6, 18}, {15, 16}, {16, 0}, {23, 18}};
    // No initColors or initFonts here, so metric 6 still has the constructor's 18 and not the
    // system's width.
    UScheme scheme;
    for (const Case& c : cases) EXPECT_EQ(scheme.getMetric(c.index), c.value) << c.index;
    // The return value is the index, not the old or new metric. Zero is stored like any other
    // value.
    EXPECT_EQ(scheme.setMetric(6, 0), 6);
    EXPECT_EQ(scheme.getMetric(6), 0);
}

// Each name is looked up in all three tables, so a colour's name must give -1 as a metric and as a
// font. Case matters, and an empty or null name gives -1 everywhere.
TEST(UScheme, namesIndexesExactly) {
    struct Case {
        const char8* name;
        int32 colour;
        int32 metric;
        int32 font;
    };
    const Case cases[] = {
        {"hyperlink", 35, -1, -1},
        {"Hyperlink", -1, -1, -1},
        {"dlg.btn.sizer.inset", -1, 23, -1},
        {"dataXL", -1, -1, 8},
        {"datafieldback", 12, -1, -1},
        {"scrollbarwidth", -1, 6, -1},
        {"tooltipfore", 33, -1, -1},
        {"progressbar", 39, -1, -1},
        {"column", -1, -1, 13},
        {"", -1, -1, -1},
        {nullptr, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const char* shown = c.name ? c.name : "(null)";
        EXPECT_EQ(UScheme::getColorIndex(c.name), c.colour) << shown;
        EXPECT_EQ(UScheme::getMetricIndex(c.name), c.metric) << shown;
        EXPECT_EQ(UScheme::getFontIndex(c.name), c.font) << shown;
    }
    EXPECT_STREQ(UScheme::getColorName(17), "windowback");
    EXPECT_STREQ(UScheme::getMetricName(6), "scrollbarwidth");
    EXPECT_STREQ(UScheme::getFontName(5), "data");
    // 40 is one past the last colour. The name lookup answers null here, unlike the colour getters
    // of a scheme, which fall back to entry 0.
    EXPECT_EQ(UScheme::getColorName(40), nullptr);
}

// Every index of the three tables: its name both ways and the default the scheme gives it.
TEST(UScheme, everyIndexHasItsNameAndDefault) {
    UScheme* scheme = readyScheme<UScheme>();
    // -1 stands for a palette entry: 35 blue (18), 36 (9), 38 black (0).
    struct ColourCase {
        const char8* name;
        int32 system;
        int32 palette;
    };
    // A row's position is the index it checks, so the rows must stay in index order. Each row
    // fills either the system constant or the palette entry and leaves the other at -1.
    const ColourCase colours[UScheme::kColorCount] = {
        {"buttonface", COLOR_BTNFACE, -1},
        {"buttonhilight", COLOR_BTNHIGHLIGHT, -1},
        {"buttontop", COLOR_3DLIGHT, -1},
        {"buttonbottom", COLOR_BTNSHADOW, -1},
        {"buttontop2", COLOR_BTNHIGHLIGHT, -1},
        {"buttonbottom2", COLOR_3DDKSHADOW, -1},
        {"frame", COLOR_WINDOWFRAME, -1},
        {"frametop", COLOR_BTNHIGHLIGHT, -1},
        {"framebottom", COLOR_BTNSHADOW, -1},
        {"frame2", COLOR_WINDOWFRAME, -1},
        {"frametop2", COLOR_BTNHIGHLIGHT, -1},
        {"framebottom2", COLOR_BTNSHADOW, -1},
        {"datafieldback", COLOR_WINDOW, -1},
        {"datafieldfore", COLOR_WINDOWTEXT, -1},
        {"datafieldforeinactive", COLOR_GRAYTEXT, -1},
        {"datafieldtop", COLOR_BTNSHADOW, -1},
        {"datafieldbottom", COLOR_BTNHIGHLIGHT, -1},
        {"windowback", COLOR_BTNFACE, -1},
        {"dialogback", COLOR_BTNFACE, -1},
        {"panelback", COLOR_BTNFACE, -1},
        {"labelcolor", COLOR_WINDOWTEXT, -1},
        {"labelcolorinactive", COLOR_GRAYTEXT, -1},
        {"workarea", COLOR_WINDOW, -1},
        {"multipane", COLOR_WINDOW, -1},
        {"focus", COLOR_HIGHLIGHT, -1},
        {"select", COLOR_HIGHLIGHT, -1},
        {"text", COLOR_WINDOWTEXT, -1},
        {"textselect", COLOR_HIGHLIGHTTEXT, -1},
        {"listback", COLOR_WINDOW, -1},
        {"listfore", COLOR_WINDOWTEXT, -1},
        {"listselect", COLOR_HIGHLIGHT, -1},
        {"listselecttext", COLOR_HIGHLIGHTTEXT, -1},
        {"tooltipback", COLOR_INFOBK, -1},
        {"tooltipfore", COLOR_INFOTEXT, -1},
        {"menuback", COLOR_MENU, -1},
        {"hyperlink", -1, 18},
        {"preferenceheader", -1, 9},
        {"sortmarker", COLOR_BTNFACE, -1},
        {"datafieldledback", -1, 0},
        {"progressbar", COLOR_BTNTEXT, -1},
    };
    for (int32 i = 0; i < UScheme::kColorCount; ++i) {
        const ColourCase& c = colours[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UScheme::getColorIndex(c.name), i);
        EXPECT_STREQ(UScheme::getColorName(i), c.name);
        // The test is >= 0 because zero is itself a valid system colour constant; only -1 sends
        // the row to the palette.
        EXPECT_EQ(packedOf(scheme->getColor(i)),
                  c.system >= 0 ? systemArgb(c.system) : UColor::getStandardColor(c.palette));
    }
    struct FontCase {
        const char8* name;
        int32 size;
        int16 style;
    };
    // Again in index order. Style 1 equals UFont::kBold, so the four data fonts are the bold ones.
    const FontCase fonts[UScheme::kFontCount] = {
        {"message", 12, 0},    {"label", 11, 0},      {"smalllabel", 10, 0},      {"tinylabel", 9, 0},
        {"largelabel", 12, 0}, {"data", 11, 1},       {"smalldata", 10, 1},       {"largedata", 13, 1},
        {"dataXL", 16, 1},     {"monospaced", 12, 0}, {"smallmonospaced", 10, 0}, {"list", 11, 0},
        {"tab", 12, 0},        {"column", 11, 0}};
    for (int32 i = 0; i < UScheme::kFontCount; ++i) {
        const FontCase& c = fonts[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UScheme::getFontIndex(c.name), i);
        EXPECT_STREQ(UScheme::getFontName(i), c.name);
        EXPECT_EQ(scheme->getFont(i).getSize(), c.size);
        EXPECT_EQ(scheme->getFont(i).getStyle(), c.style);
        EXPECT_TRUE(scheme->getFont(i).getFaceName().isEmpty()) << "the default face";
        EXPECT_EQ(packedOf(scheme->getFont(i).getColor()), 0xFF000000u);
    }
    struct MetricCase {
        const char8* name;
        int32 value;
    };
    const MetricCase metrics[UScheme::kMetricCount] = {{"margin", 8},
                                                       {"buttonheight", 22},
                                                       {"buttonwidth", 80},
                                                       {"datafieldheight", 20},
                                                       {"datafieldwidth", 80},
                                                       {"datafieldborder", 2},
                                                       {"scrollbarwidth", 18},
                                                       {"listrowheight", 16},
                                                       {"radiobuttonheight", 20},
                                                       {"checkboxheight", 20},
                                                       {"texteditframe", 2},
                                                       {"listboxframe", 2},
                                                       {"tabheight", 20},
                                                       {"tabwidth", 50},
                                                       {"taboverlap", 2},
                                                       {"columnheaderheight", 16},
                                                       {"columnheaderspacing", 0},
                                                       {"expansionboxwidth", 9},
                                                       {"expansionboxheight", 9},
                                                       {"dlg.inset", 8},
                                                       {"dlg.btn.inset.h", 8},
                                                       {"dlg.btn.inset.v", 8},
                                                       {"dlg.btn.spacing", 8},
                                                       {"dlg.btn.sizer.inset", 18}};
    // The metrics are read from a scheme that was only constructed: the table expects 18 for
    // "scrollbarwidth", which the initialised scheme above no longer holds.
    UScheme fresh;
    for (int32 i = 0; i < UScheme::kMetricCount; ++i) {
        const MetricCase& c = metrics[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UScheme::getMetricIndex(c.name), i);
        EXPECT_STREQ(UScheme::getMetricName(i), c.name);
        EXPECT_EQ(fresh.getMetric(i), c.value);
    }
    scheme->release();
}

// Reads outside an index range answer the entry of index 0; writes there change nothing.
TEST(UScheme, indexesOutsideTheirRangeReadEntryZeroAndWriteNothing) {
    UScheme* scheme = readyScheme<UScheme>();
    // Entry 0 gets a colour, a colour value and a metric of its own, so an answer taken from it
    // can be told from a default.
    scheme->setColor(0, UColor(0xFF101010u), 5);
    scheme->setMetric(0, 11);
    // Just below and just above each range, and far off.
    for (int32 index : {-1, UScheme::kColorCount, 1000}) {
        SCOPED_TRACE(index);
        // Addresses are compared, not colours: an index out of range must give the very object of
        // index 0, not an equal one.
        EXPECT_EQ(scheme->getBrush(index), scheme->getBrush(0));
        EXPECT_EQ(&scheme->getPen(index), &scheme->getPen(0));
        EXPECT_EQ(&scheme->getColor(index), &scheme->getColor(0));
        EXPECT_EQ(scheme->getColorValue(index), 5);
        // Reads are redirected to entry 0 but writes are dropped. If this write were redirected
        // too, entry 0 would turn to 0xFF202020 with value 9, which the checks after the loops
        // would catch.
        scheme->setColor(index, UColor(0xFF202020u), 9);
    }
    for (int32 index : {-1, UScheme::kFontCount, 1000})
        EXPECT_EQ(&scheme->getFont(index), &scheme->getFont(0));
    for (int32 index : {-1, UScheme::kMetricCount, 1000}) {
        EXPECT_EQ(scheme->getMetric(index), 11) << index;
        // The index comes back even though nothing was stored, 1000 for 1000, so the result does
        // not tell a caller whether the write took effect.
        EXPECT_EQ(scheme->setMetric(index, 99), index);
    }
    EXPECT_EQ(packedOf(scheme->getColor(0)), 0xFF101010u);
    EXPECT_EQ(scheme->getColorValue(0), 5);
    EXPECT_EQ(scheme->getMetric(0), 11);
    // No metric has 99 as its default, so finding it would mean that a write outside the range
    // landed on some other entry.
    for (int32 i = 1; i < UScheme::kMetricCount; ++i) EXPECT_NE(scheme->getMetric(i), 99) << i;
    scheme->release();
}

TEST(UScheme, findColorOrFallsBackByKind) {
    UScheme* scheme = readyScheme<UScheme>();
    scheme->setNamedColor("meter.peak", UColor(0xFFFF2000u));
    // Set to a colour of the test's own, so the fallback is seen to use the scheme's present
    // colour for that index.
    scheme->setColor(UScheme::kHyperlink, UColor(0xFF0000EEu));
    struct Case {
        const char8* name;
        // In the order of the calls below: fallback to a scheme index, to a standard colour, and
        // to a packed colour.
        uint32 expected[3];
    };
    // A name that is found wins over all three fallbacks. An unknown name and a null name both
    // take the fallback.
    const Case cases[] = {
        {"meter.peak", {0xFFFF2000u, 0xFFFF2000u, 0xFFFF2000u}},
        {"meter.clip", {0xFF0000EEu, UColor::getStandardColor(2), 0x80123456u}},
        {nullptr, {0xFF0000EEu, UColor::getStandardColor(2), 0x80123456u}},
    };
    for (const Case& c : cases) {
        UColor out;
        // The type of the second argument decides its meaning: int32 is a scheme index, uint32 a
        // packed colour. The cast makes the index reading explicit.
        scheme->findColorOr(c.name, int32(UScheme::kHyperlink), out);
        EXPECT_EQ(packedOf(out), c.expected[0]);
        // A palette index is an int32 as well and could not be told from a scheme index, hence the
        // separate method.
        scheme->findColorOrStandard(c.name, 2, out);
        EXPECT_EQ(packedOf(out), c.expected[1]);
        // The alpha of 0x80 must come through unchanged, so the packed fallback is not made
        // opaque.
        scheme->findColorOr(c.name, 0x80123456u, out);
        EXPECT_EQ(packedOf(out), c.expected[2]);
    }
    scheme->release();
}

// Types 6 and 7 yield no control, and neither do 9 and -1, which lie outside the known kinds. The
// two schemes differ in types 2 and 3 only: the base scheme draws its check box and radio button,
// the system scheme uses the platform's.
TEST(UScheme, makesTheControlOfEachKindAndNothingForTheOptionButtons) {
    UScheme* scheme = readyScheme<UScheme>();
    USystemScheme* system = readyScheme<USystemScheme>();
    const URect size(FRect(0, 0, 80, 22));
    struct Case {
        int32 type;
        const char8* made;       // by the base scheme; null: none
        const char8* madeSystem; // by the system scheme, whose boxes are the platform's
    };
    const Case cases[] = {{0, "UTextButton", "UTextButton"},
                          {2, "UCustomCheckBox", "UPlatformCheckBox"},
                          {1, "UHelpButton", "UHelpButton"},
                          {3, "UCustomRadioButton", "UPlatformRadioButton"},
                          {4, "UScrollBar", "UScrollBar"},
                          {5, "USlider", "USlider"},
                          {6, nullptr, nullptr},
                          {7, nullptr, nullptr},
                          {8, "UPlatformProgressBar", "UPlatformProgressBar"},
                          {9, nullptr, nullptr},
                          {-1, nullptr, nullptr}};
    for (const Case& c : cases) {
        // Both pointers are cast to UScheme* so that the two pairs have one type, which the braced
        // list of the loop requires. It also means createControl is called through the base class
        // and must still reach the system scheme's version.
        for (auto [from, expected] : {std::pair{static_cast<UScheme*>(scheme), c.made},
                                      std::pair{static_cast<UScheme*>(system), c.madeSystem}}) {
            UView* view = from->createControl(c.type, size, 0, nullptr, u"OK");
            if (!expected) {
                EXPECT_EQ(view, nullptr) << c.type;
                // Without a view there is nothing to inspect or release.
                continue;
            }
            ASSERT_NE(view, nullptr) << c.type;
            EXPECT_STREQ(view->getClassName(), expected);
            // Platform and drawn boxes fit their width to the title; the rest take the size given.
            if (view->isTypeOf("UPlatformControl") || view->isTypeOf("UCheckBoxBase"))
                EXPECT_EQ(view->getFrameRect().rect.top, size.rect.top);
            else
                EXPECT_EQ(view->getFrameRect().rect, size.rect);
            // The view was never added to a parent, so the test itself has to release it.
            view->release();
        }
    }
    system->release();
    scheme->release();
}

TEST(UScheme, namedColoursOverwriteAndGoWithTheDefaults) {
    UScheme* scheme = readyScheme<UScheme>();
    scheme->setNamedColor("track.audio", UColor(0xFF0000FFu));
    // The same name again: the colour is replaced and the count stays at 1.
    scheme->setNamedColor("track.audio", UColor(0xFF00FF00u));
    UColor found;
    ASSERT_TRUE(scheme->findColor("track.audio", found));
    EXPECT_EQ(found.getARGB(), 0xFF00FF00u);
    EXPECT_EQ(scheme->countNamedColors(), 1);
    EXPECT_FALSE(scheme->findColor("Track.audio", found));

    // Cloned while the list still holds the colour. The reset below is done on the original alone,
    // to show that the two lists are separate.
    auto* copy = static_cast<UScheme*>(scheme->clone());
    EXPECT_TRUE(copy->findColor("track.audio", found));
    scheme->resetToDefaults();
    EXPECT_FALSE(scheme->findColor("track.audio", found));
    EXPECT_EQ(scheme->countNamedColors(), 0);
    // The copy has its own list.
    EXPECT_TRUE(copy->findColor("track.audio", found));
    copy->release();
    scheme->release();
}

TEST(SchemeOverrideScope, nestsAndRestoresAlsoAfterAnException) {
    auto* outer = new UScheme;
    auto* inner = new UScheme;
    {
        // While a scope is open, its scheme is the answer when no scheme is passed in.
        SchemeOverrideScope first(outer);
        EXPECT_EQ(UScheme::getActiveScheme(nullptr), outer);
        try {
            // The exception leaves this block early, and unwinding runs the destructor of second,
            // which must make outer the active scheme again.
            SchemeOverrideScope second(inner);
            EXPECT_EQ(UScheme::getActiveScheme(nullptr), inner);
            throw std::runtime_error("building failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(UScheme::getActiveScheme(nullptr), outer);
        {
            // A scope given null overrides nothing: outer stays active inside it, and also after
            // it ends, so its destructor must not undo the enclosing scope.
            SchemeOverrideScope none(nullptr);
            EXPECT_EQ(UScheme::getActiveScheme(nullptr), outer);
        }
        EXPECT_EQ(UScheme::getActiveScheme(nullptr), outer);
    }
    // With all scopes closed, the scheme passed in is the answer.
    EXPECT_EQ(UScheme::getActiveScheme(inner), inner);
    // A count of 1 means that no scope has kept a reference, so the single release below is
    // enough.
    EXPECT_EQ(outer->getRefCount(), 1);
    outer->release();
    inner->release();
}

// The system scheme redirects some lookups to another index. Fonts 5 and 6 answer the object of
// font 0, while 7 keeps its own; comparing addresses shows this even where the fonts are alike.
TEST(USystemScheme, answersMessageFontForDataAndWindowBackInsideAWorkArea) {
    USystemScheme* scheme = readyScheme<USystemScheme>();
    // Two different greys, so the answer for index 8 shows which of the two entries it came from.
    scheme->setColor(8, UColor(0xFF111111u));
    scheme->setColor(17, UColor(0xFF777777u));
    EXPECT_EQ(&scheme->getFont(5), &scheme->getFont(0));
    EXPECT_EQ(&scheme->getFont(6), &scheme->getFont(0));
    EXPECT_NE(&scheme->getFont(7), &scheme->getFont(0));
    EXPECT_EQ(scheme->getPen(8).getColor().getARGB(), 0xFF111111u);
    // From here index 8 answers the colour of index 17, 0xFF777777, and pen, brush and colour have
    // to agree on it.
    scheme->setWorkAreaMode(true);
    EXPECT_EQ(scheme->getPen(8).getColor().getARGB(), 0xFF777777u);
    EXPECT_EQ(scheme->getBrush(8)->getColor().getARGB(), 0xFF777777u);
    EXPECT_EQ(scheme->getColor(8).getARGB(), 0xFF777777u);
    scheme->setWorkAreaMode(false);
    // The cast relies on clone making a full USystemScheme and not a base UScheme. The font
    // redirection must then lead to the copy's own font 0.
    auto* copy = static_cast<USystemScheme*>(scheme->clone());
    EXPECT_TRUE(copy->isTypeOf("USystemScheme"));
    EXPECT_EQ(&copy->getFont(5), &copy->getFont(0));
    copy->release();
    scheme->release();
}
