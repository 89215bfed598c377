// The meter bridge's layout arithmetic: how many meters a page holds, how wide they are, and
// where each channel view goes.
#include "sequencer/app/live/meterbridgeview.h"
#include "sequencer/app/live/skin/liveskin.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uiviewelement.h"

#include <gtest/gtest.h>

namespace {

// Builds the settings for checks of MeterBridgeView's static layout calls, so no view has to be
// constructed. The calculator's steps are tested alone first, then computeLayout, which turns a
// width, these settings and the controller's choice into meters per page, meters per row and a
// meter width. placeFrames makes rectangles from such a layout, here filled by hand so that its
// result doesn't depend on computeLayout. The last test reads the same settings from a skin
// element. Divisions are integer divisions, so the expected numbers depend on the order in which
// they are done.
MeterBridgeView::Settings settingsOf(int32 perGroup, int32 groupMargin, bool fixed) {
    MeterBridgeView::Settings settings;
    settings.meterPerGroup = perGroup;
    settings.marginMeterGroup = groupMargin;
    settings.isMeterLayoutFixed = fixed;
    return settings;
}

} // namespace

TEST(MeterLayoutCalculator, fitsCountsAndWidthsWithinTheirLimits) {
    struct FitCase {
        int32 length, fallback, unit, reserved, minimum, maximum, expected;
    };
    // The unit grows by one before it divides, and the limits apply to the quotient: a unit of 9
    // gives 1000 / 10 = 100, which the maximum cuts to 50.
    const FitCase fits[] = {
        {1000, 0, 40, 16, 6, 96, 24},                                // floor(984 / 41)
        {1000, 0, 40, 16, 30, 96, 30},                               // below the minimum
        {1000, 0, 9, 0, 1, 50, 50},                                  // above the maximum
        {0, 7, 40, 0, 1, 96, 7},                                     // no length: the fallback
        {-5, 3, 40, 0, 1, 96, 3},      {100, 0, -1, 0, 1, 500, 100}, // a unit of -1 divides by 1, not by 0
    };
    for (const FitCase& c : fits)
        EXPECT_EQ(
            MeterLayoutCalculator::fitCount(c.length, c.fallback, c.unit, c.reserved, c.minimum, c.maximum),
            c.expected)
            << "length " << c.length << " unit " << c.unit;

    struct WidthCase {
        int32 length, count, expected;
    };
    // A meter gets its share of the length less one pixel: 984 / 24 - 1 = 40. The result is held
    // between 9 and 149, so 5000 / 2 stops at 149 and 100 / 50 rises to 9, but a length of 9 or a
    // count of 0 gives 0.
    const WidthCase widths[] = {
        {984, 24, 40}, {9, 1, 0}, {5000, 2, 149}, {100, 50, 9}, {500, 0, 0},
    };
    for (const WidthCase& c : widths)
        EXPECT_EQ(MeterLayoutCalculator::meterWidthFor(c.length, c.count), c.expected)
            << "length " << c.length << " count " << c.count;

    struct RangeCase {
        int32 length, unit;
        bool produced;
        int32 minimum, maximum;
    };
    const RangeCase ranges[] = {
        {1000, 40, true, 6, 96},
        {100, 40, true, 1, 6},
        {45, 40, true, 1, 1},
        {0, 40, false, -9, -9},
    };
    for (const RangeCase& c : ranges) {
        // No successful case expects -9, so the case with length 0 shows that both outputs stay
        // untouched when no range is produced.
        int32 minimum = -9, maximum = -9;
        EXPECT_EQ(MeterLayoutCalculator::countRange(c.length, c.unit, minimum, maximum), c.produced)
            << c.length;
        EXPECT_EQ(minimum, c.minimum) << c.length;
        EXPECT_EQ(maximum, c.maximum) << c.length;
    }
}

TEST(MeterBridgeLayout, followsTheWidthWhenFixedAndTheChoiceOtherwise) {
    // The controller's meters and rows count only when the layout is not fixed and a controller
    // exists; two cases pass 128 and 4 without meeting both conditions and still expect 24.
    struct Case {
        const char* what;
        int32 width, contentWidth, perGroup, groupMargin;
        bool fixed, hasController;
        int32 controllerMeters, controllerRows;
        int32 perPage, perRow, meterWidth;
    };
    // The space reserved for group gaps follows the width, not the chosen count. For "chosen 32",
    // 2000 / 41 / 8 = 6 groups reserve 7 gaps of 4, or 28 pixels, and 1972 / 16 - 1 = 122.
    const Case cases[] = {
        // groups = 1000 / 41 / 8 = 3, 16 reserved: 24 meters of 40 pixels in one row.
        {"fixed", 1000, 40, 8, 4, true, true, 128, 4, 24, 24, 40},
        {"fixed without controller", 1000, 40, 8, 4, true, false, 0, 0, 24, 24, 40},
        // The choice "128": 128 meters in 4 rows of 32.
        {"chosen 128", 1000, 40, 8, 4, false, true, 128, 4, 128, 32, 29},
        {"chosen 32", 2000, 40, 8, 4, false, true, 32, 2, 32, 16, 122},
        {"not fixed, no controller", 1000, 40, 8, 4, false, false, 128, 4, 24, 24, 40},
        // The skin's divisors of 0 count as 1: no division by zero.
        {"meterPerGroup 0", 1000, 40, 0, 0, true, false, 0, 0, 24, 24, 40},
        {"content width -1", 100, -1, 1, 0, true, false, 0, 0, 10, 10, 9},
        {"no rows chosen", 1000, 40, 8, 0, false, true, 64, 0, 64, 64, 14},
        {"no width", 0, 40, 8, 4, true, true, 64, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const MeterBridgeView::Layout layout = MeterBridgeView::computeLayout(
            c.width, c.contentWidth, settingsOf(c.perGroup, c.groupMargin, c.fixed), c.hasController,
            c.controllerMeters, c.controllerRows);
        EXPECT_EQ(layout.metersPerPage, c.perPage) << c.what;
        EXPECT_EQ(layout.metersPerRow, c.perRow) << c.what;
        EXPECT_EQ(layout.meterWidth, c.meterWidth) << c.what;
    }
}

TEST(MeterBridgeLayout, placesRowsAndGroupGapsOverTheWholePage) {
    // Meter 3 shows how the margins add up: meter 2 ends at 39, then 2 for the meter and 5 for the
    // new group put it at 46. Groups are counted over the page, so row two starts at 0 without a
    // gap and its gap comes before meter 6.
    MeterBridgeView::Settings settings = settingsOf(3, 5, false);
    settings.marginMeter = 2;
    settings.marginMeterRow = 4;
    MeterBridgeView::Layout layout;
    layout.metersPerPage = 8;
    layout.metersPerRow = 4;
    layout.meterWidth = 10;
    // Two rows of 104 / 2 - 4 = 48 pixels; a group starts at the page's meters 0, 3 and 6.
    const std::vector<FRect> frames = MeterBridgeView::placeFrames(7, layout, 104, settings);
    const FRect expected[] = {
        {5, 0, 15, 48},   {17, 0, 27, 48},   {29, 0, 39, 48},   {46, 0, 56, 48},
        {0, 52, 10, 100}, {12, 52, 22, 100}, {29, 52, 39, 100},
    };
    ASSERT_EQ(frames.size(), std::size(expected));
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], expected[i]) << "meter " << i;

    // A layout without meters per row or groups still places: one meter per row, no gaps.
    MeterBridgeView::Layout empty;
    // With zero meters per row, the second meter drops a full 50 pixel row below the first.
    const std::vector<FRect> none = MeterBridgeView::placeFrames(2, empty, 50, settingsOf(0, 0, true));
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[1].top, 50);
}

TEST(MeterBridgeLayout, takesItsSettingsFromTheSkinElement) {
    UIViewElement skin("MeterBridgeView", "MeterBridge", FRect(0, 0, 800, 200));
    UIViewElement* element = &skin;
    element->setProperty("contentTemplate", LiveSkin::kMeterContent);
    element->setProperty("marginMeterGroup", 6);
    element->setProperty("meterPerGroup", 0);
    // A number written as text must be read like a plain one, since the border is set as "3" and
    // expected as 3.
    element->setProperty("meterChannelBorder", "3");
    MeterBridgeView::Settings settings = MeterBridgeView::settingsOf(*element);
    EXPECT_STREQ(settings.contentTemplate.text8(), LiveSkin::kMeterContent);
    EXPECT_TRUE(settings.peakTextTemplate.isEmpty());
    EXPECT_EQ(settings.marginMeterGroup, 6);
    EXPECT_EQ(settings.meterPerGroup, 0) << "kept as the skin says; the layout counts it as 1";
    EXPECT_EQ(settings.meterChannelBorder, 3);
    EXPECT_TRUE(settings.isMeterLayoutFixed) << "fixed unless the skin says otherwise";
    element->setProperty("isMeterLayoutFixed", "false");
    EXPECT_FALSE(MeterBridgeView::settingsOf(*element).isMeterLayoutFixed);
}
