// The channel meters: the digital scale's curve from a level to a meter position, the colour
// model of breakpoints counted from the top, the live product's three meter colours as the
// application installs them through the editors' hooks, and the meter view that lights its rows
// from the bottom in the model's colours.
#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/editors/mixer/cbreakpointset.h"
#include "sequencer/editors/mixer/pchannelmeterview.h"
#include "sequencer/editors/mixer/pmeterscale.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class MeterColours : public ::testing::Test {
protected:
    void TearDown() override { CBreakPointSet::installDefault(); }
};

// The pieces of the digital scale meet where they change: each boundary level gives the same
// position from either side, and the curve rises everywhere.
TEST(DigitalMeterScale, levelsMapOntoTheMeterPiecewiseAndContinuously) {
    struct Case {
        double decibels;
        double position;
    } cases[] = {
        {6.0, 1.0},    {0.0, 1.0},    {-1.0, 0.9755}, {-18.0, 0.559},
        {-20.0, 0.51}, {-60.0, 0.03}, {-90.0, 0.01},  {-99.0, 0.01 * std::sqrt(0.1)},
        {-100.0, 0.0}, {-200.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decibels);
        EXPECT_NEAR(PMeterScale::dbToPosition(c.decibels), c.position, 1e-9);
    }
    for (double boundary : {-20.0, -60.0, -90.0}) {
        SCOPED_TRACE(boundary);
        EXPECT_NEAR(PMeterScale::dbToPosition(boundary - 1e-9), PMeterScale::dbToPosition(boundary), 1e-6);
    }
    double previous = -1.0;
    for (double level = -100.0; level <= 0.0; level += 0.25) {
        const double position = PMeterScale::dbToPosition(level);
        EXPECT_GE(position, previous) << level;
        previous = position;
    }
    EXPECT_EQ(PMeterScale::dbToPosition(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(DigitalMeterScale, amplitudesAreReadAsDecibelsAndSilenceIsTheBottom) {
    EXPECT_NEAR(PMeterScale::gainToPosition(1.0), 1.0, 1e-12);
    EXPECT_NEAR(PMeterScale::gainToPosition(0.1), PMeterScale::dbToPosition(-20.0), 1e-12);
    EXPECT_EQ(PMeterScale::gainToPosition(0.0), 0.0);
    EXPECT_EQ(PMeterScale::gainToPosition(-0.5), 0.0);
    EXPECT_EQ(PMeterScale::gainToPosition(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

// Each range blends from its first colour at its top to its second at its bottom; the next
// range begins where the previous one ended.
TEST_F(MeterColours, aBreakpointSetBlendsEachRangeFromItsTopToItsBottom) {
    CBreakPointSet set;
    set.add(0xFF000000u, 0xFFFF0000u, 0.5);
    set.add(0xFF00FF00u, 0xFF0000FFu, 1.0);
    struct Case {
        double fromTop;
        uint32 colour;
    } cases[] = {
        {0.0, 0xFF000000u}, {0.25, 0xFF800000u}, {0.5, 0xFFFF0000u}, {0.75, 0xFF008080u},
        {1.0, 0xFF0000FFu}, {-3.0, 0xFF000000u}, {7.0, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromTop);
        EXPECT_EQ(set.colourAt(c.fromTop), c.colour);
    }
    EXPECT_EQ(CBreakPointSet().colourAt(0.3), CBreakPointSet::kDefaultColour)
        << "an empty set draws the default";
}

// Positions out of order or out of range cannot make ranges overlap or leave the meter.
TEST_F(MeterColours, breakpointPositionsStayOnTheMeterAndInOrder) {
    CBreakPointSet set;
    set.add(1, 2, 0.6);
    set.add(3, 4, 0.2);
    set.add(5, 6, std::numeric_limits<double>::quiet_NaN());
    set.add(7, 8, -1.0);
    ASSERT_EQ(set.count(), 4);
    EXPECT_DOUBLE_EQ(set.at(0)->position, 0.6);
    EXPECT_DOUBLE_EQ(set.at(1)->position, 0.6) << "no range above the one before it";
    EXPECT_DOUBLE_EQ(set.at(2)->position, 1.0) << "NaN counts as the bottom";
    EXPECT_DOUBLE_EQ(set.at(3)->position, 1.0);
    EXPECT_EQ(set.at(4), nullptr);
    EXPECT_EQ(set.at(-1), nullptr);
}

// The live product's colours: red down to -1 dB, orange to green down to -18 dB, green below,
// the positions counted from the top of the digital scale.
TEST_F(MeterColours, theLiveColoursAreInstalledForEveryMeterView) {
    ASSERT_NE(EditorHooks::get(), nullptr) << "the editors install their hooks";
    ASSERT_TRUE(EditorHooks::installLiveMeterColours());
    const CBreakPointSet& model = CBreakPointSet::installed();
    ASSERT_EQ(model.count(), 3);
    struct Row {
        uint32 first, second;
        double position;
    } rows[] = {
        {0xFFFF2F00u, 0xFFFFA346u, 1.0 - 0.9755},
        {0xFFFFA346u, 0xFF4BE600u, 1.0 - 0.559},
        {0xFF4BE600u, 0xFF4BE600u, 1.0},
    };
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.at(i)->firstColour, rows[i].first);
        EXPECT_EQ(model.at(i)->secondColour, rows[i].second);
        EXPECT_NEAR(model.at(i)->position, rows[i].position, 1e-9);
    }
    EXPECT_EQ(model.colourAt(0.0), 0xFFFF2F00u) << "the top is red";
    EXPECT_EQ(model.colourAt(0.9), 0xFF4BE600u) << "low levels are green";

    MeterColourBreakpoint many[IEditorHooks::kMaxMeterColours + 5];
    for (int32 i = 0; i < IEditorHooks::kMaxMeterColours + 5; ++i) many[i] = {1u, 2u, 1.0};
    EditorHooks::get()->installMeterColours(many, IEditorHooks::kMaxMeterColours + 5);
    EXPECT_EQ(CBreakPointSet::installed().count(), IEditorHooks::kMaxMeterColours) << "a long list is cut";
    EditorHooks::get()->installMeterColours(nullptr, 3);
    EXPECT_EQ(CBreakPointSet::installed().count(), 0) << "no list installs the default";
}

// The meter view lights as many rows from the bottom as the level's position gives, and a lit
// row near the top takes the top range's colour.
TEST_F(MeterColours, aMeterViewLightsItsRowsFromTheBottomInTheModelsColours) {
    ASSERT_TRUE(EditorHooks::installLiveMeterColours());
    auto* level = new UFloatValue(0.f, 2.f);
    UView* made = EditorHooks::get()->createChannelMeterView(URect(FRect(0, 0, 8, 200)), level);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isTypeOf("PChannelMeterView", true));
    auto* meter = static_cast<PChannelMeterView*>(made);
    struct Case {
        float amplitude;
        int32 litRows;
    } cases[] = {{0.f, 0}, {1.f, 200}, {1.5f, 200}, {0.1f, 102}, {0.001f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        level->plugSetValueFloat(c.amplitude, false);
        EXPECT_EQ(meter->getLitRows(), c.litRows);
    }
    // The top row lies in the red range (red full, green between its two ends, no blue beyond
    // the range's); the bottom rows are the green of the lowest range.
    const uint32 top = meter->getRowColour(0);
    EXPECT_EQ(top >> 16 & 0xFF, 0xFFu);
    EXPECT_GE(top >> 8 & 0xFF, 0x2Fu);
    EXPECT_LT(top >> 8 & 0xFF, 0x60u);
    EXPECT_LE(top & 0xFF, 0x46u);
    EXPECT_EQ(meter->getRowColour(199), 0xFF4BE600u);
    meter->release();
    level->release();

    auto* silent = new PChannelMeterView(URect(FRect(0, 0, 8, 100)), nullptr);
    EXPECT_EQ(silent->getLitRows(), 0) << "without a meter value the view stays dark";
    silent->release();
}

} // namespace
