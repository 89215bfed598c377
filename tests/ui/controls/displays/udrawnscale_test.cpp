// Drawn and bitmap scales: the lit and dark parts and the peak mark they draw, snapped to their
// step; the value position; the mouse tracking of interactive scales; the wheel that never
// changes a display's or a scale's value.
#include "sequencer/ui/controls/displays/udrawnscale.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/displays/ubitmapdisplay.h"
#include "sequencer/ui/controls/displays/ubitmapscale.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/ui/controls/displays/recordingbitmap.h"
#include "tests/ui/graphics/recordingdevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The recorder's lines of a fill of rectangle (l, t, r, b) in palette colour index.
Lines drawnScaleFill(int32 index, int32 l, int32 t, int32 r, int32 b) {
    char colour[32];
    // The longest result is the 13-character prefix plus eight hex digits, 21 characters, so with
    // the closing zero it fits the 32-byte buffer.
    std::snprintf(colour, sizeof colour, "setFillColor %08X", UColor::getStandardColor(index));
    // Callers give edges while the recorder logs a left, a top, a width and a height. Edges (24,
    // 0, 50, 10) therefore become "drawRect 24 0 26 10". The colour line comes first because the
    // comparison depends on order.
    return {colour, "drawRect " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r - l) +
                        " " + std::to_string(b - t) + " mode 2"};
}

Lines join(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Fills and bitmap draws only.
Lines drawnScaleShapesOf(const Lines& calls) {
    Lines shapes;
    // Asking rfind to match at position 0 is a starts-with test, so the remaining calls of the
    // device are dropped and the kept ones stay in drawing order.
    for (const std::string& call : calls)
        if (call.rfind("draw", 0) == 0 || call.rfind("setFillColor", 0) == 0) shapes.push_back(call);
    return shapes;
}

// Draws a scale once on a recording device and hands back its fills. Bitmap draws arrive in
// journal instead, so bitmap tests call drawn first and then look at journal.
class ScaleDrawing : public RecordingTest {
protected:
    Lines drawn(UDrawnScale& scale) {
        auto* device = new UPhysicalDrawDevice(recorder);
        scale.setDrawDevice(device);
        // The test gives up its own reference at once, so the scale's reference has to carry the
        // device through draw, until setDrawDevice(nullptr) lets go of it.
        device->release();
        // Throws away whatever was recorded while the device was being set. With the journal
        // cleared too, a second call of drawn on the same scale shows the second drawing alone.
        recorder->take();
        journal.clear();
        scale.draw(URect(FRect(0, 0, scale.getClientWidth(), scale.getClientHeight())));
        scale.setDrawDevice(nullptr);
        return drawnScaleShapesOf(recorder->take());
    }

    // Lines written by the recording bitmaps, which are handed this vector when they are made. As
    // a fixture member it outlives the scales and bitmaps local to a test body.
    Lines journal;
};

// A value 0..100 at value, enabled; the caller releases it.
UIntValue* percent(int32 value) {
    auto* made = new UIntValue(0, 100);
    made->setValue(value);
    return made;
}

} // namespace

// A part's length is the value's share of the scale's length, cut down to a whole number of steps.
// At value 20 on 50 pixels with step 4, 10 pixels become 8. The lit part is filled before the dark
// one, an empty part gives no call, and the peak mark comes last, on top of both.
TEST_F(ScaleDrawing, fillsThePartUpToTheValueAndTheRestDarkSnappedToTheStep) {
    struct Case {
        const char* name;
        uint32 style;
        int32 width, height, step;
        int32 value;
        int32 peak; // -1: no peak value
        Lines shapes;
    };
    // Palette index 16 is the lit colour and 0 the dark one. Vertical lengths count from the
    // bottom: 24 lit pixels of 50 start at y 26. A peak at 1.0 snaps to 48, so horizontally its
    // mark would end at 52 and is cut at 50, while vertically it runs down from y 2 to 6 and fits
    // whole. With step 1 the peak's place is 50 itself, which leaves no pixel to fill.
    const Case cases[] = {
        {"half of 50 with step 4 is 24", 0, 50, 10, 4, 50, -1,
         join({drawnScaleFill(16, 0, 0, 24, 10), drawnScaleFill(0, 24, 0, 50, 10)})},
        {"step 1 keeps every pixel", 0, 50, 10, 1, 50, -1,
         join({drawnScaleFill(16, 0, 0, 25, 10), drawnScaleFill(0, 25, 0, 50, 10)})},
        {"value 0 is all dark", 0, 50, 10, 4, 0, -1, drawnScaleFill(0, 0, 0, 50, 10)},
        {"the full value is all lit", 0, 50, 10, 1, 100, -1, drawnScaleFill(16, 0, 0, 50, 10)},
        {"vertical fills from the bottom", UDrawnScale::kVertical, 10, 50, 4, 50, -1,
         join({drawnScaleFill(16, 0, 26, 10, 50), drawnScaleFill(0, 0, 0, 10, 26)})},
        {"a peak at 1.0 is clipped at the width", 0, 50, 10, 4, 0, 100,
         join({drawnScaleFill(0, 0, 0, 50, 10), drawnScaleFill(16, 48, 0, 50, 10)})},
        {"a peak one step long at its snapped place", 0, 50, 10, 4, 20, 50,
         join({drawnScaleFill(16, 0, 0, 8, 10), drawnScaleFill(0, 8, 0, 50, 10),
               drawnScaleFill(16, 24, 0, 28, 10)})},
        {"a peak at 0 draws no mark", 0, 50, 10, 4, 20, 0,
         join({drawnScaleFill(16, 0, 0, 8, 10), drawnScaleFill(0, 8, 0, 50, 10)})},
        {"a peak at the very end of a step-1 scale has no room", 0, 50, 10, 1, 0, 100,
         drawnScaleFill(0, 0, 0, 50, 10)},
        {"a vertical peak", UDrawnScale::kVertical, 10, 50, 4, 0, 50,
         join({drawnScaleFill(0, 0, 0, 10, 50), drawnScaleFill(16, 0, 26, 10, 30)})},
        {"a vertical peak at 1.0", UDrawnScale::kVertical, 10, 50, 4, 0, 100,
         join({drawnScaleFill(0, 0, 0, 10, 50), drawnScaleFill(16, 0, 2, 10, 6)})},
    };
    for (const Case& c : cases) {
        UIntValue* value = percent(c.value);
        UIntValue* peak = c.peak >= 0 ? percent(c.peak) : nullptr;
        // The scale sits at (3, 4) in its parent, yet the expected rectangles start at 0, 0. This
        // holds drawing to the client's own coordinates; a leaked offset would show up in every
        // case.
        UDrawnScale scale(URect(FRect(3, 4, 3 + c.width, 4 + c.height)), value, peak, c.style);
        scale.setStep(c.step);
        EXPECT_EQ(drawn(scale), c.shapes) << c.name;
        // The peak position is the plain fraction of the range, not the snapped pixel place: a
        // peak of 50 gives 0.5 although its mark is drawn at 24. Both a missing peak value and a
        // peak of 0 give 0.
        EXPECT_FLOAT_EQ(scale.getPeakPosition(), c.peak > 0 ? c.peak / 100.0f : 0.0f) << c.name;
        // The scale is still alive here and goes at the end of the loop body, so it has to manage
        // without the test's references to both values.
        value->release();
        if (peak) peak->release();
    }
}

TEST_F(ScaleDrawing, aPeakValueGoingAwayIsForgotten) {
    UIntValue* value = percent(0);
    UIntValue* peak = percent(50);
    UDrawnScale scale(URect(FRect(0, 0, 50, 10)), value, peak, 0);
    EXPECT_EQ(scale.getPeakValue(), peak);
    // Releasing the test's reference is enough to make the scale drop its pointer, so the scale
    // must not be counted on to keep a peak value alive.
    peak->release();
    EXPECT_EQ(scale.getPeakValue(), nullptr);
    EXPECT_EQ(drawn(scale), drawnScaleFill(0, 0, 0, 50, 10)) << "no mark any more";
    value->release();
}

// Without a lit bitmap the position is measured along the client area. With one it is measured
// along the bitmap, even where the client is longer.
TEST_F(ScaleDrawing, theValuePositionIsSnappedAndCountsFromTheTopWhenVertical) {
    struct Case {
        const char* name;
        uint32 style;
        int32 width, height, step, value;
        bool lit;
        int32 position;
    };
    // Over the 40 by 20 bitmap, half the width is 20, already a multiple of 4. Half the height is
    // 10, which snaps to 8, and counted from the top that is 20 - 8 = 12. Using the client's
    // height of 50 would give 26 instead.
    const Case cases[] = {
        {"horizontal", 0, 50, 10, 4, 50, false, 24},
        {"vertical", UDrawnScale::kVertical, 10, 50, 4, 50, false, 26},
        {"over the lit bitmap's width", 0, 50, 10, 4, 50, true, 20},
        {"over the lit bitmap's height", UDrawnScale::kVertical, 10, 50, 4, 50, true, 12},
    };
    for (const Case& c : cases) {
        UIntValue* value = percent(c.value);
        const URect size(FRect(0, 0, c.width, c.height));
        RecordingBitmap* lit = c.lit ? new RecordingBitmap("lit", 40, 20, journal) : nullptr;
        UBitmapScale scale(size, value, c.style, lit, nullptr, UPoint());
        if (lit) lit->release();
        scale.setStep(c.step);
        EXPECT_EQ(scale.getValuePosition(), c.position) << c.name;
        value->release();
    }
}

// Each expected line names the bitmap and its size, then the source rectangle and the target
// rectangle. The lit part uses the same coordinates in both; the unlit source is the target moved
// by the offset (2, 3) given to the constructor.
TEST_F(ScaleDrawing, aBitmapScaleCutsTheLitAndTheUnlitPartFromItsBitmaps) {
    struct Case {
        const char* name;
        uint32 style;
        int32 width, height;
        int32 litWidth, litHeight;
        bool unlit;
        int32 value, peak;
        Lines draws;
    };
    // In the first case half of the lit bitmap's 40 pixels is 20, so the unlit part covers 20 to
    // the client's 50 and is read from 22 to 52. In the last case a quarter of 40 is 10, snapped
    // to 8, and the peak at 20 is one step wide, cut from the same place of the lit bitmap.
    const Case cases[] = {
        {"horizontal, the unlit part to the client width",
         0,
         50,
         10,
         40,
         10,
         true,
         50,
         -1,
         {"lit 40x10 (0,0,20,10) -> (0,0,20,10) mode 0", "unlit 60x60 (22,3,52,13) -> (20,0,50,10) mode 0"}},
        {"vertical, lit from the bottom",
         UDrawnScale::kVertical,
         10,
         50,
         10,
         40,
         true,
         50,
         -1,
         {"lit 10x40 (0,20,10,40) -> (0,20,10,40) mode 0", "unlit 60x60 (2,3,12,23) -> (0,0,10,20) mode 0"}},
        {"no unlit bitmap",
         0,
         50,
         10,
         40,
         10,
         false,
         50,
         -1,
         {"lit 40x10 (0,0,20,10) -> (0,0,20,10) mode 0"}},
        {"value 0 draws only the unlit part",
         0,
         40,
         10,
         40,
         10,
         true,
         0,
         -1,
         {"unlit 60x60 (2,3,42,13) -> (0,0,40,10) mode 0"}},
        {"the peak mark from the lit bitmap",
         0,
         40,
         10,
         40,
         10,
         false,
         25,
         50,
         {"lit 40x10 (0,0,8,10) -> (0,0,8,10) mode 0", "lit 40x10 (20,0,24,10) -> (20,0,24,10) mode 0"}},
    };
    for (const Case& c : cases) {
        UIntValue* value = percent(c.value);
        UIntValue* peak = c.peak >= 0 ? percent(c.peak) : nullptr;
        auto* lit = new RecordingBitmap("lit", c.litWidth, c.litHeight, journal);
        // At 60 by 60 the unlit bitmap covers the largest source rectangle of the cases even after
        // the offset is added.
        RecordingBitmap* unlit = c.unlit ? new RecordingBitmap("unlit", 60, 60, journal) : nullptr;
        UBitmapScale scale(URect(FRect(0, 0, c.width, c.height)), value, peak, c.style, lit, unlit,
                           UPoint(2, 3));
        lit->release();
        if (unlit) unlit->release();
        scale.setStep(4);
        // This check has to come first, since drawn is what clears the journal and fills it for
        // the comparison below.
        EXPECT_EQ(drawnScaleShapesOf(drawn(scale)), Lines{}) << c.name << ": nothing filled";
        EXPECT_EQ(journal, c.draws) << c.name;
        value->release();
        if (peak) peak->release();
    }
}

// The lit bitmap decides the way of drawing: without it the unlit one is ignored as well, and the
// fills are those of a drawn scale of the same size, step and value.
TEST_F(ScaleDrawing, aBitmapScaleWithoutALitBitmapDrawsAsADrawnScale) {
    UIntValue* value = percent(50);
    auto* unlit = new RecordingBitmap("unlit", 60, 60, journal);
    UBitmapScale scale(URect(FRect(0, 0, 50, 10)), value, 0, nullptr, unlit, UPoint());
    unlit->release();
    scale.setStep(4);
    EXPECT_EQ(drawn(scale), join({drawnScaleFill(16, 0, 0, 24, 10), drawnScaleFill(0, 24, 0, 50, 10)}));
    EXPECT_TRUE(journal.empty());
    value->release();
}

TEST_F(ScaleDrawing, scaledBitmapsFollowTheClientSize) {
    UIntValue* value = percent(100);
    auto* lit = new RecordingBitmap("lit", 40, 10, journal);
    // At the full value the whole lit bitmap is drawn, so the logged size tells whether the scale
    // used a copy stretched to its client area (50x20) or the 40x10 original.
    UBitmapScale scale(URect(FRect(0, 0, 50, 20)), value, UDrawnScale::kScaleBitmaps, lit, nullptr, UPoint());
    drawn(scale);
    EXPECT_EQ(journal, Lines{"lit 50x20 (0,0,50,20) -> (0,0,50,20) mode 0"});
    // A copy kept from the first drawing would still be logged as 50x20, so the resize has to make
    // the scale build a new one.
    scale.setSize(URect(FRect(0, 0, 60, 30)), false);
    drawn(scale);
    EXPECT_EQ(journal, Lines{"lit 60x30 (0,0,60,30) -> (0,0,60,30) mode 0"})
        << "scaled again after the resize";

    // The test keeps its reference to the bitmap until this second scale has been made from it.
    // Without the scaling style the full value reaches 40 pixels, not 50, and with no unlit bitmap
    // the rest stays undrawn.
    UBitmapScale unscaled(URect(FRect(0, 0, 50, 20)), value, 0, lit, nullptr, UPoint());
    lit->release();
    drawn(unscaled);
    EXPECT_EQ(journal, Lines{"lit 40x10 (0,0,40,10) -> (0,0,40,10) mode 0"})
        << "a copy at the bitmap's own size";
    value->release();
}

namespace {

// One pass of a scripted drag: where the mouse is and whether Shift is held.
struct DrawnScaleStep {
    UPoint where;
    bool fine = false;
};

// A scale whose mouse follows a script: each fetch takes the next point, the button is held
// while points are left, and the values after each pass are kept.
class ScriptedScale : public UDrawnScale {
public:
    ScriptedScale(const URect& size, UValue* value, uint32 style, std::deque<DrawnScaleStep> script)
        : UDrawnScale(size, value, style), script(std::move(script)) {}

    bool getMousePosition(UPoint& out) override {
        // Counted even when the script has run out, so the number of fetches equals the number of
        // passes of the tracking loop.
        ++fetches;
        if (script.empty()) return false;
        // The point is read but left in the script. It is getMouseButtons, called after the fetch
        // in each pass, that removes it.
        out = script.front().where;
        return true;
    }
    int32 getMouseButtons() const override {
        // The overridden method is const, but it is the one call made at the end of each pass, so
        // it both records the pass and moves the script on.
        auto* self = const_cast<ScriptedScale*>(this);
        // Recorded before the check for an empty script, so the last pass counts too: a press
        // followed by three points gives four values.
        self->values.push_back(getValue()->getValue());
        self->editing.push_back(getValue()->hasFlag(UValue::kEditing));
        if (script.empty()) return 0;
        // Shift is set from the point that was just fetched, before that point is popped. The next
        // pass then applies the position together with its own Shift state.
        if (UController* ui = UController::instance())
            ui->setModifiers(script.front().fine ? UController::kShift : 0);
        self->script.pop_front();
        return 1;
    }

    std::deque<DrawnScaleStep> script;
    std::vector<int32> values;
    std::vector<bool> editing;
    int32 fetches = 0;
};

class ScaleTracking : public ::testing::Test {
protected:
    UController controller;
};

} // namespace

// Values are the share of the 100-pixel scale times the range, plus the minimum, rounded to the
// nearest whole: x 54 on 0..10 is 5.4 and gives 5, x 55 gives 6. Vertical scales count from the
// bottom, so y 30 is 70 percent and gives 7. Points outside are held to the ends of the range.
TEST_F(ScaleTracking, theMouseSetsTheValueAlongTheScale) {
    using Values = std::vector<int32>;
    const uint32 interactive = UDrawnScale::kInteractive;
    const uint32 vertical = UDrawnScale::kVertical | interactive;
    struct Case {
        const char* name;
        uint32 style;
        int32 min, max, start;
        bool inverted;
        // The Shift case starts from the value 5: x 50 is 45 away from it, a tenth of that is 4.5,
        // and 9.5 gives 9. At x 70 the sum is 11.5 and gives 11. Letting Shift go jumps to 70,
        // which becomes the new anchor, so x 80 with Shift gives 71.
        std::vector<DrawnScaleStep> steps; // the first point is the press, the rest follow
        Values values;
    };
    // clang-format off
    const Case cases[] = {
        {"horizontal rounds to the nearest step", interactive, 0, 10, 0, false,
         {{UPoint(50, 5)}, {UPoint(54, 5)}, {UPoint(55, 5)}, {UPoint(0, 5)}}, Values{5, 5, 6, 0}},
        {"horizontal inverted", interactive, 0, 10, 0, true, {{UPoint(30, 5)}}, Values{7}},
        {"vertical from the bottom", vertical, 0, 10, 0, false, {{UPoint(5, 30)}, {UPoint(5, 100)}},
         Values{7, 0}},
        {"vertical inverted", vertical, 0, 10, 0, true, {{UPoint(5, 30)}}, Values{3}},
        {"limited to the range", interactive, 0, 10, 5, false, {{UPoint(150, 5)}, {UPoint(-40, 5)}},
         Values{10, 0}},
        {"counted from the minimum", interactive, 5, 15, 5, false, {{UPoint(50, 5)}}, Values{10}},
        {"Shift moves ten times finer around the anchor", interactive, 0, 100, 5, false,
         {{UPoint(50, 5), true}, {UPoint(70, 5), true}, {UPoint(70, 5), false}, {UPoint(80, 5), true}},
         Values{9, 11, 70, 71}},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto* value = new UIntValue(c.min, c.max);
        value->setValue(c.start);
        // The flag belongs to the value, not to the scale's style. With it the scale counts from
        // the other end, so x 30 gives 7 where it would otherwise give 3.
        value->setFlag(0x4, c.inverted);
        // The press is the first pass; the script feeds the others.
        std::deque<DrawnScaleStep> script;
        for (size_t i = 1; i < c.steps.size(); ++i) script.push_back({c.steps[i].where, c.steps[i].fine});
        // The press does not pass through the script, so its Shift state has to be set by hand
        // before onMouseDown.
        controller.setModifiers(c.steps[0].fine ? UController::kShift : 0);
        ScriptedScale scale(URect(FRect(0, 0, 100, 100)), value, c.style, script);
        EXPECT_TRUE(scale.onMouseDown(c.steps[0].where)) << c.name;
        EXPECT_EQ(scale.values, c.values) << c.name;
        EXPECT_TRUE(scale.editing.front()) << c.name << ": within one edit";
        EXPECT_FALSE(value->hasFlag(UValue::kEditing)) << c.name << ": the edit ended";
        // One reference is the test's and one the scale's; tracking must not leave a further one
        // behind.
        EXPECT_EQ(value->getRefCount(), 2) << c.name;
        value->release();
    }
}

TEST_F(ScaleTracking, onlyAnInteractiveScaleWithAnEnabledValueTracks) {
    struct Case {
        uint32 style;
        bool enabled;
        bool tracks;
    };
    const Case cases[] = {
        {UDrawnScale::kInteractive, true, true}, {UDrawnScale::kInteractive, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 10);
        value->plugSetEnabled(c.enabled);
        // An empty script means the button reads as released after the first pass. A tracking
        // scale therefore fetches the mouse once and takes 5 from x 50 of 100, while the others
        // neither fetch nor change the value.
        ScriptedScale scale(URect(FRect(0, 0, 100, 10)), value, c.style, {});
        scale.onMouseDown(UPoint(50, 5));
        EXPECT_EQ(value->getValue(), c.tracks ? 5 : 0) << c.style << " enabled " << c.enabled;
        EXPECT_EQ(scale.fetches, c.tracks ? 1 : 0);
        value->release();
    }
}

TEST(ValueControls, theWheelNeverChangesADisplayOrAScale) {
    auto* value = new UIntValue(0, 10);
    // The middle of the range leaves room both ways, so a wheel step in either direction would be
    // noticed.
    value->setValue(5);
    // These controls are deleted directly by unique_ptr rather than released, which is why nothing
    // else may still refer to them when the vector is cleared.
    std::vector<std::unique_ptr<UControl>> controls;
    controls.emplace_back(
        new UBitmapDisplay(URect(FRect(0, 0, 10, 10)), value, nullptr, 0, nullptr, nullptr));
    controls.emplace_back(new UDrawnScale(URect(FRect(0, 0, 10, 10)), value, UDrawnScale::kInteractive));
    controls.emplace_back(new UBitmapScale(URect(FRect(0, 0, 10, 10)), value, 0, nullptr, nullptr, UPoint()));
    for (const auto& control : controls) {
        for (double distance : {1.0, -1.0}) {
            FMessage wheel(UDesktop::kWheelMessage);
            wheel.setFloat(UDesktop::kWheelDistanceKey, distance);
            // The result 1 says the control took the message although it did nothing with it. Even
            // the interactive scale, which does follow the mouse button, behaves this way.
            EXPECT_EQ(control->handleMessage(&wheel), 1) << control->getClassName();
            EXPECT_EQ(value->getValue(), 5) << control->getClassName();
        }
    }
    // The controls go first, while the test still holds its own reference to the value they share.
    controls.clear();
    value->release();
}
