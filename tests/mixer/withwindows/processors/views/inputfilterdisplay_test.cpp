// The input filter display: its zones, the figure's geometry (the plateau follows the gain, both
// cuts off enclose nothing), clicks and holds on a small display, drags on a large one (a cut
// dragged to its end switches it off, Shift continues without a jump, up raises the gain), and a
// display that misses a value.
#include "sequencer/mixer/processors/views/inputfilterdisplay.h"
#include "tests/mixer/withwindows/processors/views/displaytesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using InputFilterDisplayTest = DisplayTest;

// A small display (40 x 30 client pixels) or a large one (400 x 200), at (10, 10) of the window.
InputFilterDisplay* makeFilter(IController* controller, bool large) {
    // Both sizes include the 20 pixels the display takes off at each side: 440 x 240 leaves 400 x
    // 200, and 80 x 70 leaves 40 x 30.
    const int32 w = large ? 440 : 80, h = large ? 240 : 70;
    return new InputFilterDisplay(URect(FRect(10, 10, 10 + w, 10 + h)), controller, u"filter");
}

// Twice the signed area of a closed figure.
int64 figureArea(const std::vector<UPoint>& points) {
    // The cross products of neighbouring points are summed, the last one joined to the first by
    // the modulo. A path that runs back over itself adds up to 0. The 64-bit products cannot
    // overflow with pixel coordinates.
    int64 sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const UPoint& a = points[i];
        const UPoint& b = points[(i + 1) % points.size()];
        sum += int64(a.x) * b.y - int64(b.x) * a.y;
    }
    return sum;
}

TEST_F(InputFilterDisplayTest, theFrequencyAndGainAxesAreSetUp) {
    values->publishInputFilter();
    InputFilterDisplay* display = makeFilter(values->getController(), true);
    EXPECT_TRUE(display->isReady());
    // The gain axis is fixed by the display: the published gain runs from -48 to 48, but the scale
    // does not take over that range.
    EXPECT_EQ(display->getLinearMin(), -33.333f);
    EXPECT_EQ(display->getLinearMax(), 20.f);
    EXPECT_EQ(display->valueToX(20, EquipmentDisplayBase::kLogarithmic), 0);
    EXPECT_EQ(display->valueToX(20000, EquipmentDisplayBase::kLogarithmic), 399) << "the last of W pixels";
    EXPECT_EQ(display->valueToY(20, EquipmentDisplayBase::kLinear), 0);
    // Measured down from the top of 200 pixels: 200 * 20 / 53.333 = 75.
    EXPECT_EQ(display->valueToY(0, EquipmentDisplayBase::kLinear), 75) << "0 dB at 20 / 53.333 of the height";
    display->release();
}

TEST_F(InputFilterDisplayTest, zonesAreTheHalvesOrTheGainWithAlt) {
    values->publishInputFilter();
    InputFilterDisplay* display = makeFilter(values->getController(), true);
    struct Case {
        int32 x;
        bool alt;
        int32 zone;
    };
    // The halves of 400 pixels meet between 199 and 200. With Alt the position no longer matters,
    // so one point from each half is tried.
    const Case cases[] = {
        {0, false, InputFilterDisplay::kLowCut},    {199, false, InputFilterDisplay::kLowCut},
        {200, false, InputFilterDisplay::kHighCut}, {399, false, InputFilterDisplay::kHighCut},
        {10, true, InputFilterDisplay::kGain},      {390, true, InputFilterDisplay::kGain}};
    for (const Case& c : cases)
        EXPECT_EQ(display->zoneAt(UPoint(c.x, 5), c.alt), c.zone) << c.x << " alt " << c.alt;
    display->release();
}

TEST_F(InputFilterDisplayTest, thePlateauFollowsTheGainAndTheSlopesTheCuts) {
    struct Case {
        float l, c, g;
        InputFilterDisplay::Geometry expected;
    };
    // W = 240, H = 100: q = 60, e = 30, s = 10.
    const Case cases[] = {
        {0.f, 1.f, 0.f, {75, 100, 0, 0, 10, 40, 240, 230, 200, 240}}, // gain minimum: three quarters down
        {0.f, 1.f, 1.f, {0, 25, 0, 30, 40, 70, 210, 200, 170, 240}},  // gain maximum: the top edge
        {0.5f, 0.5f, 0.5f, {37, 62, 30, 45, 55, 85, 195, 185, 155, 210}},
    };
    for (const Case& c : cases) {
        // Traced for the third row: xLS = 0.5 * 60 = 30, xLF adds 0.5 * 30 and gives 45, xLK adds
        // 10, xLE another 30. The high side mirrors this from 240: 210, 195, 185, 155. yP = 0.5 *
        // 75 = 37.5 becomes 37, and yF = 37.5 + 25 = 62.5 becomes 62, so the cut comes after the
        // sum.
        const InputFilterDisplay::Geometry g = InputFilterDisplay::geometryAt(c.l, c.c, c.g, 240, 100);
        // Both lists name the points in the same order as the expected rows, so the index in a
        // failure message tells which one is off.
        const int32 got[] = {g.yP, g.yF, g.xLS, g.xLF, g.xLK, g.xLE, g.xHF, g.xHK, g.xHS, g.xHE};
        const InputFilterDisplay::Geometry& e = c.expected;
        const int32 want[] = {e.yP, e.yF, e.xLS, e.xLF, e.xLK, e.xLE, e.xHF, e.xHK, e.xHS, e.xHE};
        for (int32 i = 0; i < 10; ++i)
            EXPECT_EQ(got[i], want[i]) << c.l << "/" << c.c << "/" << c.g << " point " << i;
    }
    std::vector<UPoint> points;
    const InputFilterDisplay::Geometry g = InputFilterDisplay::geometryAt(0.5f, 0.5f, 0.5f, 240, 100);
    // The two flags switch the low and the high cut. The geometry is the same in both calls, so
    // the difference in area comes from the flags.
    InputFilterDisplay::figurePoints(g, 240, 100, false, false, points);
    EXPECT_EQ(figureArea(points), 0) << "both cuts off: the figure runs along the plateau and back";
    InputFilterDisplay::figurePoints(g, 240, 100, true, false, points);
    EXPECT_NE(figureArea(points), 0) << "the low cut's slope encloses an area";
    // The figure starts and ends on the plateau's height at the two side edges, so the line that
    // closes it runs along the plateau.
    EXPECT_EQ(points.front().toPoint(), FPoint(0, g.yP));
    EXPECT_EQ(points.back().toPoint(), FPoint(240, g.yP));
}

TEST_F(InputFilterDisplayTest, aClickOnASmallDisplayTogglesTheBandOfItsHalf) {
    struct Case {
        const char* what;
        int32 x;
        int32 modifiers;
        float lowBefore, highBefore;
        float lowAfter, highAfter;
    };
    // The small client area is 40 pixels wide, so 5 and 35 lie well inside its two halves. Each
    // row also checks that the other cut keeps its state.
    const Case cases[] = {
        {"left half switches the low cut on", 5, 0, 0.f, 0.f, 1.f, 0.f},
        {"left half again switches it off", 5, 0, 1.f, 0.f, 0.f, 0.f},
        {"right half toggles the high cut", 35, 0, 0.f, 1.f, 0.f, 0.f},
        {"Alt toggles nothing", 5, IMainLoop::kAlt, 0.f, 1.f, 0.f, 1.f},
    };
    for (const Case& c : cases) {
        // New values and a new display for each case, so that nothing carries over from the click
        // before.
        values->publishInputFilter();
        values->lowOn->setNormalized(c.lowBefore);
        values->highOn->setNormalized(c.highBefore);
        InputFilterDisplay* display = place(makeFilter(values->getController(), false));
        display->setPopupTemplate("InputFilterPopup");
        held.holdModifiers(c.modifiers);
        held.moveOver(*display, UPoint(c.x, 10));
        // The button comes up at the first pass of the hold: a click.
        EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(c.x, 10))) << c.what;
        EXPECT_EQ(values->lowOn->plugGetNormalized(), c.lowAfter) << c.what;
        EXPECT_EQ(values->highOn->plugGetNormalized(), c.highAfter) << c.what;
        // The drag zone is static, shared by all displays of this class, so a click that left it
        // set would reach the next display too.
        EXPECT_EQ(InputFilterDisplay::getPopupDragZone(), InputFilterDisplay::kNoZone) << c.what;
        window->removeSubView(display);
        display->release();
        held.holdModifiers(0);
    }
}

TEST_F(InputFilterDisplayTest, aHoldOnTheRightHalfLeavesTheHighCutOn) {
    values->publishInputFilter();
    // The high cut starts on. A plain toggle would therefore end at 0, and only a hold that takes
    // the toggle back ends at 1.
    values->highOn->setNormalized(1.f);
    InputFilterDisplay* display = place(makeFilter(values->getController(), false));
    display->setPopupTemplate("InputFilterPopup");
    held.moveOver(*display, UPoint(35, 10));
    // The waits move the test clock by 600 ms in all while the button stays down and the pointer
    // does not move.
    stepWait(200);
    stepWait(200);
    stepWait(200); // past the hold: the popup would take the drag
    EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(35, 10)));
    EXPECT_EQ(values->highOn->plugGetNormalized(), 1.f) << "toggled off at the press, then on for the popup";
    EXPECT_EQ(InputFilterDisplay::getPopupDragZone(), InputFilterDisplay::kNoZone)
        << "set only around the popup";
}

TEST_F(InputFilterDisplayTest, dragsOnALargeDisplayMoveTheZonesValue) {
    values->publishInputFilter();
    InputFilterDisplay* display = place(makeFilter(values->getController(), true));

    // The low cut from 0.1 down to 0 switches it off; back above 0 on again.
    values->lowFreq->setNormalized(0.1f);
    values->lowOn->setNormalized(1.f);
    // The press is in the left half, so the drag moves the low cut.
    held.moveOver(*display, UPoint(100, 100));
    // A drag is worth 1 / 200 per pixel here. 30 pixels to the left take off 0.15, more than the
    // 0.1 there is, so the value must stop at 0.
    for (int32 x = 90; x >= 70; x -= 10) stepTo(*display, x, 100);
    EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(100, 100)));
    EXPECT_EQ(values->lowFreq->plugGetNormalized(), 0.f);
    EXPECT_EQ(values->lowOn->plugGetNormalized(), 0.f) << "dragged to 0, the low cut is off";
    // The distance is counted from the press at x = 100, not from where the last drag ended: 10
    // pixels to the right give 0.05. That the cut is off does not keep the drag from moving its
    // frequency.
    stepTo(*display, 110, 100);
    EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(100, 100)));
    EXPECT_NEAR(values->lowFreq->plugGetNormalized(), 0.05f, 1e-5f);
    EXPECT_EQ(values->lowOn->plugGetNormalized(), 1.f) << "back above 0, on again";

    // The high cut dragged right to its end switches off.
    values->highFreq->setNormalized(0.9f);
    values->highOn->setNormalized(1.f);
    // In the right half, 30 pixels to the right would take 0.9 to 1.05; it stops at 1, the end at
    // which the high cut is off.
    held.moveOver(*display, UPoint(300, 100));
    for (int32 x = 310; x <= 330; x += 10) stepTo(*display, x, 100);
    EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(300, 100)));
    EXPECT_EQ(values->highFreq->plugGetNormalized(), 1.f);
    EXPECT_EQ(values->highOn->plugGetNormalized(), 0.f);

    // Alt: upward movement raises the gain, the cuts stay.
    values->gain->setNormalized(0.5f);
    // Without Alt, x = 200 would belong to the high cut. The 20 pixels upwards raise the gain by
    // 0.1.
    held.holdModifiers(IMainLoop::kAlt);
    held.moveOver(*display, UPoint(200, 100));
    stepTo(*display, 200, 80);
    EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(200, 100)));
    EXPECT_NEAR(values->gain->plugGetNormalized(), 0.6f, 1e-5f);
    // Still off from the drag before; the gain drag must not switch it back on.
    EXPECT_EQ(values->highOn->plugGetNormalized(), 0.f);
    held.holdModifiers(0);
}

TEST_F(InputFilterDisplayTest, shiftInTheMiddleOfADragContinuesWithoutAJump) {
    values->publishInputFilter();
    InputFilterDisplay* display = place(makeFilter(values->getController(), true));
    values->highFreq->setNormalized(0.2f);
    held.moveOver(*display, UPoint(300, 100));
    stepTo(*display, 320, 100);                      // +0.1
    // Shift comes without any movement, so this step must leave the value at 0.3.
    stepWith(*display, 320, 100, IMainLoop::kShift); // Shift: no jump
    stepTo(*display, 340, 100);                      // +0.01
    EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(300, 100)));
    // 0.2 + 20 / 200 + 20 / 2000 = 0.31. Counting all 40 pixels at the fine step from the press
    // would give 0.22.
    EXPECT_NEAR(values->highFreq->plugGetNormalized(), 0.31f, 1e-5f);
    held.holdModifiers(0);
}

TEST_F(InputFilterDisplayTest, aMissingValueLeavesTheDisplayBlankAndDeaf) {
    // Five of the six values are there, and one missing is enough to make the display not ready.
    values->publishInputFilter(PluxCtrlInputFilter::kHighCutFreqName);
    InputFilterDisplay* display = place(makeFilter(values->getController(), false));
    display->setPopupTemplate("InputFilterPopup");
    EXPECT_FALSE(display->isReady());
    EXPECT_EQ(display->getValue(InputFilterDisplay::kHighCutFreq), nullptr);
    // The low cut's switch is itself published and lies under the press, so an unchanged value
    // shows that the display ignored the button as a whole.
    const float before = values->lowOn->plugGetNormalized();
    EXPECT_FALSE(held.press(*display, HeldButton::kLeft, UPoint(5, 10)));
    EXPECT_EQ(values->lowOn->plugGetNormalized(), before);
}

TEST_F(InputFilterDisplayTest, theHoverZoneFollowsThePointer) {
    values->publishInputFilter();
    InputFilterDisplay* display = place(makeFilter(values->getController(), true));
    display->onMouseMove(UPoint(10, 10));
    // Read from the class, not from the display: the hover zone is one shared state, which the
    // next mouse move on any such display overwrites.
    EXPECT_EQ(InputFilterDisplay::getHoverZone(), InputFilterDisplay::kLowCut);
    display->onMouseMove(UPoint(300, 10));
    EXPECT_EQ(InputFilterDisplay::getHoverZone(), InputFilterDisplay::kHighCut);
    EXPECT_NE(display->getDirtyBits() & EquipmentDisplayBase::kCurveDirty, 0);
}

} // namespace
