// The compressor curve display: its scale and grid read from the threshold's texts, the curve's
// points, the info box's texts and place, the drag that sweeps the threshold and the ratio (300
// pixels, or 3000 with Shift; restarted when it turns or Shift changes), and a display that finds
// no compressor values.
#include "sequencer/mixer/processors/views/compressordisplay.h"
#include "tests/mixer/withwindows/processors/views/displaytesting.h"

#include <gtest/gtest.h>

namespace {

using CompressorDisplayTest = DisplayTest;

// A display of a 300 x 200 client area at (10, 10) of the window.
CompressorDisplay* makeCompressor(IController* controller) {
    // The frame is 340 x 240; the 20 pixels the display takes off at each side leave 300 x 200,
    // the size the expected pixels below are computed from. The caller gets the reference and
    // either releases it or hands it to the window with place().
    return new CompressorDisplay(URect(FRect(10, 10, 350, 250)), controller);
}

TEST_F(CompressorDisplayTest, theThresholdTextsGiveTheScaleAndTheGrid) {
    // No call between construction and the checks hands the display its values, so they have to be
    // published first.
    values->publishCompressor();
    CompressorDisplay* display = makeCompressor(values->getController());
    EXPECT_TRUE(display->isBound());
    EXPECT_EQ(display->getLinearMin(), -60.f);
    EXPECT_EQ(display->getLinearMax(), 0.f);
    EXPECT_EQ(display->getClientWidth(), 300) << "20-pixel margins";
    const int32 lines[] = {-60, -50, -40, -30, -20, -10, 0};
    for (int32 i = 0; i < 7; ++i) {
        // 60 dB over 300 pixels make 5 pixels per dB, with the minimum at the left edge: -50 lands
        // on 50, 0 on 300.
        EXPECT_EQ(display->valueToX(lines[i], EquipmentDisplayBase::kLinear), 50 * i) << lines[i];
        // The vertical axis is turned over: the minimum lies at the bottom (200), the maximum at
        // 0. The steps are not whole pixels (-50 gives 200 * 5 / 6 = 166.67), so the expected
        // value goes through UValue::cutToInt32 too.
        EXPECT_EQ(display->valueToY(lines[i], EquipmentDisplayBase::kLinear),
                  UValue::cutToInt32(200.0 * (1.0 - i / 6.0)))
            << lines[i];
    }
    // The normalized threshold is spread over the scale just read: -60 + 0.5 * 60 = -30.
    EXPECT_EQ(display->thresholdDb(0.5f), -30) << "the info box at t = 0.5";
    EXPECT_EQ(display->thresholdDb(1.f), 0);
    EXPECT_EQ(display->thresholdDb(0.f), -60);
    display->release();
}

TEST_F(CompressorDisplayTest, theCurveFollowsThresholdAndRatio) {
    struct Case {
        // The threshold and the ratio are normalized here, 0 to 1, not in dB or as 1 : n.
        float t, r;
        int32 x1, y1, y2, level;
    };
    // Traced for t = 0.25 and r = 0.5: x1 = 0.25 * 300 = 75, y1 = 0.75 * 200 = 150, level = 95 %
    // of 150 = 142.5, cut to 142, and y2 is half of it, 71. With t = 1 the height y1 is 0, so the
    // ratio no longer changes anything.
    const Case cases[] = {
        {0.5f, 0.f, 150, 100, 0, 95},  // r = 0 ends in the top right corner
        {0.5f, 1.f, 150, 100, 95, 95}, // r = 1 at 95 % of P1's height
        {1.f, 0.5f, 300, 0, 0, 0},     // the vertical guide on the right edge
        {0.f, 0.5f, 0, 200, 95, 190},  {0.25f, 0.5f, 75, 150, 71, 142},
    };
    for (const Case& c : cases) {
        const CompressorDisplay::Curve curve = CompressorDisplay::curveAt(c.t, c.r, 300, 200);
        EXPECT_EQ(curve.x1, c.x1) << c.t << "/" << c.r;
        EXPECT_EQ(curve.y1, c.y1) << c.t << "/" << c.r;
        EXPECT_EQ(curve.y2, c.y2) << c.t << "/" << c.r;
        EXPECT_EQ(curve.level, c.level) << c.t << "/" << c.r;
    }
}

TEST_F(CompressorDisplayTest, theInfoBoxReadsThresholdAndRatioAndStaysInside) {
    struct TextCase {
        int32 db;
        const char16* ratio;
        const char* thresholdText;
        const char* ratioText;
    };
    // The two leading blanks belong to the threshold text. The ratio is read from the number at
    // the start of its text and written with one decimal: "1.55" becomes 1.6, what follows the
    // number in "8.0 : 1" is dropped, and a text without a number gives 0.0.
    const TextCase texts[] = {
        {-30, u"4", "  -30 dB", "1 : 4.0"},
        {0, u"1.55", "  0 dB", "1 : 1.6"},
        {-60, u"8.0 : 1", "  -60 dB", "1 : 8.0"},
        {-7, u"x", "  -7 dB", "1 : 0.0"},
    };
    for (const TextCase& c : texts) {
        String text;
        CompressorDisplay::thresholdText(c.db, text);
        EXPECT_STREQ(text.text8(), c.thresholdText);
        CompressorDisplay::ratioText(c.ratio, text);
        EXPECT_STREQ(text.text8(), c.ratioText);
    }
    values->publishCompressor();
    CompressorDisplay* display = makeCompressor(values->getController());
    struct BoxCase {
        int32 x, y;
        FRect box;
    };
    // For (150, 100) and a box of 60 x 20: left = 150 + 1 - 30 = 121, top = 100 - 22 = 78. For
    // (300, 200) the left edge would be 271 and the right one 331, past the client's 300, so the
    // box moves left to 240; its bottom at 198 still fits.
    const BoxCase boxes[] = {
        {150, 100, FRect(121, 78, 181, 98)}, // centred on x + 1, 22 pixels up
        {0, 10, FRect(0, 0, 60, 20)},        // moved inside at the top left
        {300, 200, FRect(240, 178, 300, 198)},
    };
    for (const BoxCase& c : boxes)
        EXPECT_EQ(display->infoBoxAt(c.x, c.y, 60, 20).rect, c.box) << c.x << "," << c.y;
    // At 400 pixels the box is wider than the client, so no shift could bring it inside. Its place
    // is then left as computed in both directions: left = 1 - 200 = -199, and top = -22 although
    // the height alone would fit.
    EXPECT_EQ(display->infoBoxAt(0, 0, 400, 20).rect, FRect(-199, -22, 201, -2)) << "too large: it stays";
    display->release();
}

TEST_F(CompressorDisplayTest, aHorizontalDragSweepsTheThreshold) {
    struct Case {
        const char* what;
        int32 modifiers;
        int32 distance; // pixels to the right
        float expected;
    };
    const Case cases[] = {
        {"300 pixels sweep the whole range", 0, 300, 1.f},
        {"150 pixels half of it", 0, 150, 0.5f},
        {"with Shift 300 pixels a tenth", IMainLoop::kShift, 300, 0.1f},
        {"with Shift 3000 pixels the whole range", IMainLoop::kShift, 3000, 1.f},
    };
    for (const Case& c : cases) {
        values->publishCompressor();
        // Each case starts from the same values, with the threshold at the bottom so that the
        // distance alone gives the result, and the ratio in the middle so that a change either way
        // would show.
        values->threshold->setNormalized(0.f);
        values->ratio->setNormalized(0.5f);
        CompressorDisplay* display = place(makeCompressor(values->getController()));
        // The modifiers are held before the press, so that the whole drag runs at one step size
        // and no restart comes into it.
        held.holdModifiers(c.modifiers);
        held.moveOver(*display, UPoint(0, 100));
        // Moves in steps of 10 pixels, as a hand does.
        for (int32 x = 10; x <= c.distance; x += 10) stepTo(*display, x, 100);
        // press() returns only when the drag is over: the display's loop runs one queued step at
        // each flush, and the button goes up when none is left. The steps therefore have to be
        // queued before this call.
        EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(0, 100)));
        EXPECT_NEAR(values->threshold->plugGetNormalized(), c.expected, 0.002f) << c.what;
        EXPECT_FLOAT_EQ(values->ratio->plugGetNormalized(), 0.5f) << c.what << ": the ratio stays";
        EXPECT_FALSE(values->threshold->isEditing()) << c.what << ": the edit ends with the press";
        // Taking the display out of the window gives its reference back to the test, which must
        // then release it.
        window->removeSubView(display);
        display->release();
        held.holdModifiers(0);
    }
}

// The threshold and the ratio share one drag, and the direction of the movement decides which of
// them follows.
TEST_F(CompressorDisplayTest, aDragThatTurnsOrChangesShiftRestartsFromTheValuesReached) {
    values->publishCompressor();
    values->threshold->setNormalized(0.f);
    values->ratio->setNormalized(0.f);
    CompressorDisplay* display = place(makeCompressor(values->getController()));
    held.moveOver(*display, UPoint(0, 0));
    for (int32 x = 10; x <= 90; x += 10) stepTo(*display, x, 0);   // right: threshold 0.3
    // x stays at 90, so these moves are purely vertical. Their 150 pixels would be worth 0.5 if
    // all of them counted at 1 / 300 each.
    for (int32 y = 10; y <= 150; y += 10) stepTo(*display, 90, y); // then down: the ratio
    EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(0, 0)));
    const float threshold = values->threshold->plugGetNormalized();
    const float ratio = values->ratio->plugGetNormalized();
    // The horizontal part is worth at most 90 / 300 = 0.3. The lower bound leaves room for
    // movement lost where the drag restarts.
    EXPECT_GT(threshold, 0.2f);
    EXPECT_LT(threshold, 0.31f);
    EXPECT_GT(ratio, 0.3f) << "turned vertical, the ratio follows";
    EXPECT_LT(ratio, 0.5f) << "from the turning point, not from the press";

    // Shift pressed in the middle of a horizontal drag: no jump, then ten times finer.
    values->threshold->setNormalized(0.f);
    // A second press on the same display; the threshold was put back to 0 so that the sum below
    // starts from nothing.
    held.moveOver(*display, UPoint(0, 50));
    for (int32 x = 10; x <= 100; x += 10) stepTo(*display, x, 50);
    // Shift stays held for the steps after this one. The 10 pixels of this move arrive together
    // with Shift, where the drag restarts, and count for neither step size.
    stepWith(*display, 110, 50, IMainLoop::kShift);
    for (int32 x = 120; x <= 200; x += 10) stepTo(*display, x, 50);
    EXPECT_TRUE(held.press(*display, HeldButton::kLeft, UPoint(0, 50)));
    // Pixels 0 to 100 count at the normal step and 110 to 200 at the fine one: 100 / 300 + 90 /
    // 3000 = 0.363. Rescaling the whole distance at the change would give about 0.02 instead.
    EXPECT_NEAR(values->threshold->plugGetNormalized(),
                100 * CompressorDisplay::kDragStep + 90 * CompressorDisplay::kFineDragStep, 0.002f);
    held.holdModifiers(0);
}

TEST_F(CompressorDisplayTest, withoutTheCompressorValuesItIgnoresTheMouse) {
    // One of the two values is not enough: the threshold is there with its usual range, yet the
    // display stays unbound.
    values->publish(ProcessorComponents::kCompThreshold, new UFloatValue(-60.f, 0.f));
    CompressorDisplay* display = place(makeCompressor(values->getController()));
    EXPECT_FALSE(display->isBound()) << "no \"Comp:Ratio\"";
    stepTo(*display, 200, 100);
    // The press is refused, so no drag loop starts to run the step queued above.
    EXPECT_FALSE(held.press(*display, HeldButton::kLeft, UPoint(0, 100)));
    EXPECT_EQ(display->getLinearMin(), 0.f) << "no scale is read";
}

TEST_F(CompressorDisplayTest, aValueChangeDirtiesTheCurve) {
    values->publishCompressor();
    CompressorDisplay* display = makeCompressor(values->getController());
    display->drawSubViews(URect(FRect(0, 0, 300, 200))); // no window: nothing to draw on
    // Whether a draw without a window clears the scale's bit does not matter here; the state is
    // noted and compared afterwards.
    const int32 before = display->getDirtyBits();
    // The change is reported directly, without touching the value, so the bit can be put down to
    // notify() alone.
    display->notify(values->ratio, UValue::kChanged);
    EXPECT_NE(display->getDirtyBits() & EquipmentDisplayBase::kCurveDirty, 0);
    // A new value moves the curve, not the axis, so the scale layer must keep the state it had.
    EXPECT_EQ(before & EquipmentDisplayBase::kScaleDirty,
              display->getDirtyBits() & EquipmentDisplayBase::kScaleDirty);
    display->release();
}

} // namespace
