// The slider as the user drags, clicks, ramps, keys and wheels it, headless: where the handle
// stands for each orientation and reversal, what a press does in each mouse mode, the ramp's
// timing on the test clock, fine dragging with Shift, the snap onto the default, the keys and
// the wheel. The value's controller records every edit with its number and the "BeginEdit" /
// "EndEdit" messages, so each case shows that a gesture is bracketed exactly once.
#include "sequencer/ui/controls/sliders/uslider.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A horizontal slider of 116 x 20: handle 16, track length 100, so x = 7 + 100 p beside the
// handle (the grab point sits one pixel left of the handle's centre).
const FRect kHorizontalFrame(10, 10, 126, 30);
// A vertical slider of 20 x 116.
const FRect kVerticalFrame(10, 10, 30, 126);

// Gives the tests a window for their sliders, a held mouse button to play gestures with, a
// recorder for the edits and a clock that the tests advance. Most tests follow one pattern: make a
// value, add a slider, press, move and lift, compare the journal, then take the slider out of the
// window and release it and the value.
class SliderTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("w");
        recorder.recordNumbers = true;
        savedMode = GApplication::sliderMode;
        // The mouse mode is shared by the whole program, so the old one is saved first and put
        // back in TearDown. Tests start in Jump; those about another mode set it themselves.
        GApplication::sliderMode = USlider::kModeJump;
        // A gesture with its own message loop does not return to the test until it is over, so its
        // input is fed from inside: each flush runs one scripted step, and nothing once the list
        // is empty.
        held.events.onFlush = [this] {
            if (steps.empty()) return;
            std::function<void()> step = steps.front();
            // Taken off the list before it runs, so a flush caused by the step itself would meet
            // the next step and not this one again.
            steps.pop_front();
            step();
        };
    }
    void TearDown() override {
        GApplication::sliderMode = savedMode;
        // Messages still posted when the window closes are delivered while the base fixture is in
        // place, before its own TearDown runs.
        window->close();
        deliverPosted();
        WindowTest::TearDown();
    }

    // A value reporting its edits and its edit brackets to the recorder; the caller releases it.
    template <class Value, class... Args> Value* recordedValue(Args... args) {
        auto* value = new Value(args...);
        // The 7 is the number that edit() puts into the expected entries. A setValue made by a
        // test does not show up in the journal, so a start value can be set afterwards without
        // clearing anything.
        value->setController(&recorder, 7, false);
        value->setFlag(UValue::kSendEditMessages, true);
        return value;
    }
    // After removeSubView one reference to the slider is left, and the test releases it. The
    // value's reference is not given up here either: the caller still has to release its own.
    USlider* addSlider(uint32 style, UValue* value, const FRect& frame = kHorizontalFrame) {
        auto* slider = new USlider(URect(frame), style, value);
        window->addSubView(slider);
        return slider;
    }
    void press(USlider& slider, const UPoint& where, int32 buttons = HeldButton::kLeft) {
        // The pointer is brought to the place first, so the polled mouse position agrees with the
        // press that follows. With kMessageLoop the whole gesture has run by the time the press
        // returns.
        held.moveOver(slider, where);
        pressHandled = held.press(slider, buttons, where);
    }
    // Also empties the journal, so a second call within one test returns just what was recorded
    // since the first.
    Journal take() { return recorder.take(); }

    EditRecorder recorder;
    HeldButton held{controller};
    ScopedTestClock clock;
    std::deque<std::function<void()>> steps;
    JournalWindow* window = nullptr;
    bool pressHandled = false;
    int16 savedMode = 0;
};

// A change of the value with the number it reached.
std::string edit(int32 number) {
    // For example, edit(500) is "edit 7=500", the form the recorder writes while recordNumbers is
    // set.
    return "edit 7=" + std::to_string(number);
}

//------------------------------------------------------------------------------------------------
// Geometry

TEST_F(SliderTest, theHandleStandsWhereTheStyleAndTheValueDirectionPutIt) {
    // The track is the client length less the handle: 116 - 16 = 100, or 106 for the small
    // reversed styles, whose handle is 10. A vertical handle starts at 100 x (1 - p), so a quarter
    // stands at 75. Reversal swaps the ends, and a reversed style with a reversed value still
    // swaps them once.
    struct Case {
        const char* name;
        uint32 style;
        FRect frame;
        bool reversedValue;
        float position;
        // In client coordinates. The small ramp keeps 12 pixels free at each end, so its handle
        // travels 116 - 24 - 10 = 82 pixels and starts at 12 + 82 = 94 for the maximum. The border
        // takes 2 pixels a side and leaves 112 x 16. At 0.255 the start is 25.5, rounded up to 26.
        FRect handle;
    };
    const uint32 v = USlider::kVertical;
    const uint32 h = USlider::kHorizontal;
    const Case cases[] = {
        {"vertical maximum at the top", v, kVerticalFrame, false, 1.f, FRect(0, 0, 20, 16)},
        {"vertical minimum at the bottom", v, kVerticalFrame, false, 0.f, FRect(0, 100, 20, 116)},
        {"vertical quarter", v, kVerticalFrame, false, 0.25f, FRect(0, 75, 20, 91)},
        {"vertical-small-reversed maximum at the bottom", USlider::kVerticalSmallReversed, kVerticalFrame,
         false, 1.f, FRect(0, 106, 20, 116)},
        {"reversed value maximum at the bottom", v, kVerticalFrame, true, 1.f, FRect(0, 100, 20, 116)},
        {"no-reverse ignores the reversed value", v | USlider::kNoReverse, kVerticalFrame, true, 1.f,
         FRect(0, 0, 20, 16)},
        {"reversed style and reversed value do not cancel", USlider::kVerticalSmallReversed, kVerticalFrame,
         true, 1.f, FRect(0, 106, 20, 116)},
        {"horizontal maximum at the right", h, kHorizontalFrame, false, 1.f, FRect(100, 0, 116, 20)},
        {"horizontal quarter", h, kHorizontalFrame, false, 0.25f, FRect(25, 0, 41, 20)},
        {"horizontal rounds the half pixel up", h, kHorizontalFrame, false, 0.255f, FRect(26, 0, 42, 20)},
        {"horizontal-small-reversed maximum at the left", USlider::kHorizontalSmallReversed, kHorizontalFrame,
         false, 1.f, FRect(0, 0, 10, 20)},
        {"small ramp leaves the arrow zones free (start)", h | USlider::kHorizontalSmall | USlider::kRamp,
         kHorizontalFrame, false, 0.f, FRect(12, 0, 22, 20)},
        {"small ramp leaves the arrow zones free (end)", h | USlider::kHorizontalSmall | USlider::kRamp,
         kHorizontalFrame, false, 1.f, FRect(94, 0, 104, 20)},
        {"border insets the client area", h | USlider::kBorder, kHorizontalFrame, false, 1.f,
         FRect(96, 0, 112, 16)},
        {"light strip handle as high as the client", h | USlider::kLightStripLinear, kHorizontalFrame, false,
         1.f, FRect(96, 0, 116, 20)},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 1000);
        if (c.reversedValue) value->setKind(USlider::kReversedDisplay);
        USlider* slider = addSlider(c.style, value, c.frame);
        // The slider holds a reference of its own, so the test can let go at once; it does not
        // need the value again.
        value->release();
        URect handle;
        int32 length = 0;
        // The position is passed in, so the value's number plays no part, although its kind does.
        // The result is the handle's far edge, bottom or right: for a vertical maximum at the top
        // it is 16.
        const int32 far = slider->getHandleRect(handle, c.position, &length);
        EXPECT_EQ(handle.rect, c.handle) << c.name;
        EXPECT_EQ(far, slider->isVertical() ? c.handle.bottom : c.handle.right) << c.name;
        window->removeSubView(slider);
        slider->release();
    }
}

TEST_F(SliderTest, aSliderIsBuiltWithTheSchemeColoursAndTheLookOfItsStyle) {
    // The numbers are the value, the minimum, the maximum and the default. The slider makes its
    // own value from them, at 5 with the default 3.
    auto* slider = new USlider(URect(kHorizontalFrame), USlider::kHorizontal, 5, 0, 10, 3);
    EXPECT_TRUE(slider->isTypeOf("USlider"));
    EXPECT_TRUE(slider->isTypeOf("UControl", true));
    EXPECT_EQ(slider->getValue()->getValue(), 5);
    int32 def = 0;
    EXPECT_TRUE(slider->getValue()->getDefault(def));
    EXPECT_EQ(def, 3);
    // A scheme without the names gives the standard green.
    EXPECT_EQ(slider->getValueBarColor().getARGB(), UColor::getStandardColor(USlider::kUnknownColorIndex));
    EXPECT_EQ(UColor::getStandardColor(USlider::kUnknownColorIndex), 0xFF00FF00u);
    slider->setHandleSize(-3);
    EXPECT_EQ(slider->getHandleSize(), 16) << "negative sizes are ignored";
    // The copy shares the value object instead of getting one of its own. Its handle size is the
    // constructor's 16, since the -3 was refused.
    auto* copy = static_cast<USlider*>(slider->clone());
    EXPECT_EQ(copy->getHandleSize(), 16);
    EXPECT_EQ(copy->getValue(), slider->getValue());
    copy->release();
    slider->release();

    auto* small = new USlider(URect(kVerticalFrame), USlider::kVerticalSmall, nullptr);
    EXPECT_EQ(small->getHandleSize(), 10);
    EXPECT_EQ(small->getValue()->getMax(), 100) << "a slider made without a value gets 0 to 100";
    small->release();

    UScheme scheme;
    UView* made = scheme.createControl(UScheme::kSlider, URect(kHorizontalFrame), USlider::kHorizontal,
                                       nullptr, nullptr);
    // Stops the test on null, because the lines below call through the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("USlider"));
    EXPECT_EQ(static_cast<USlider*>(made)->getStyle(), uint32(USlider::kHorizontal));
    made->release();
}

//------------------------------------------------------------------------------------------------
// Dragging

// One scripted gesture step: the pointer to x, with the modifiers held (-1 keeps them).
struct DragStep {
    int32 x;
    int32 modifiers;
};

TEST_F(SliderTest, aDragFollowsTheMouseAndShiftMovesItTenTimesSlower) {
    // Press beside the handle (Jump), drag, then fine with Shift from where Shift was pressed,
    // and back to the mouse when Shift is released.
    const std::vector<DragStep> script = {
        {77, 0}, {97, IMainLoop::kShift}, {107, IMainLoop::kShift}, {98, 0}};
    // The press at 57 gives (57 - 7) / 100, so 500, and 77 gives 700. With Shift the 20 pixels
    // from 77 to 97 count as 2, which gives 720, and 107 gives 730. At 98 without Shift the handle
    // goes straight back to the mouse: 0.91, so 910.
    const Journal expected = {
        UValue::kBeginEditMessage, edit(500), edit(700), edit(720), edit(730), edit(910),
        UValue::kEndEditMessage};
    // The same script runs through window events and through the slider's own message loop. One
    // expected journal for both shows that the two ways edit alike.
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "message loop" : "window events");
        auto* value = recordedValue<UIntValue>(0, 1000);
        USlider* slider = addSlider(USlider::kHorizontal | (modal ? USlider::kMessageLoop : 0u), value);
        if (modal) {
            // Queued before the press, because the press returns only when the loop has ended.
            // Each step is captured by copy, since the loop variable is gone when the lambda runs;
            // the slider can be captured by reference because it outlives the press.
            for (const DragStep& step : script)
                steps.push_back([&, step] {
                    held.holdModifiers(step.modifiers);
                    held.moveOver(*slider, UPoint(step.x, 10));
                });
            // The last step lets the button go, which ends the slider's loop. Without it the loop
            // would go on with an empty script and a held button.
            steps.push_back([&] { held.events.buttons = 0; });
            press(*slider, UPoint(57, 10));
        } else {
            press(*slider, UPoint(57, 10));
            EXPECT_TRUE(slider->isTracking());
            for (const DragStep& step : script) {
                held.holdModifiers(step.modifiers);
                held.moveOn(*slider, UPoint(step.x, 10));
            }
            // Lifted where the last move ended, so the lift adds no edit of its own.
            held.liftOn(*slider, UPoint(98, 10));
        }
        held.holdModifiers(0);
        EXPECT_TRUE(pressHandled);
        EXPECT_FALSE(slider->isTracking());
        EXPECT_EQ(take(), expected);
        window->removeSubView(slider);
        slider->release();
        value->release();
    }
}

TEST_F(SliderTest, aVerticalDragPutsTheMaximumAtTheTopUnlessReversed) {
    struct Case {
        const char* name;
        uint32 style;
        bool reversedValue;
        // Solved for p, y = 83 gives 1 - 75 / 100 = 0.25, which is 250; a reversed value counts
        // from the top and gets 0.75, which is 750.
        int32 y;
        int32 expected;
    };
    // Beside the handle the grab point is its centre: y = 8 + 100 (1 - p).
    const Case cases[] = {
        {"top is the maximum", USlider::kVertical, false, 8, 1000},
        {"a quarter from the bottom", USlider::kVertical, false, 83, 250},
        {"reversed value: the top is the minimum", USlider::kVertical, true, 8, 0},
        {"reversed value: a quarter from the bottom is three quarters", USlider::kVertical, true, 83, 750},
        {"no-reverse keeps the top the maximum", USlider::kVertical | USlider::kNoReverse, true, 8, 1000},
    };
    for (const Case& c : cases) {
        auto* value = recordedValue<UIntValue>(0, 1000);
        value->setValue(500);
        if (c.reversedValue) value->setKind(USlider::kReversedDisplay);
        USlider* slider = addSlider(c.style, value, kVerticalFrame);
        // Press at the end away from the handle (the middle), then drag to the point.
        press(*slider, UPoint(10, 112));
        // The press at 112 lies past the last grab position, 108, and sends the handle to that
        // end. Its edit may stand in the journal before the one looked for, so the final number
        // and the two brackets are checked, not the whole journal.
        held.moveOn(*slider, UPoint(10, c.y));
        held.liftOn(*slider, UPoint(10, c.y));
        EXPECT_EQ(value->getValue(), c.expected) << c.name;
        const Journal journal = take();
        // Reading the front or back of an empty vector is undefined, so the test stops here if
        // nothing was recorded.
        ASSERT_FALSE(journal.empty()) << c.name;
        EXPECT_EQ(journal.front(), UValue::kBeginEditMessage) << c.name;
        EXPECT_EQ(journal.back(), UValue::kEndEditMessage) << c.name;
        window->removeSubView(slider);
        slider->release();
        value->release();
    }
}

TEST_F(SliderTest, draggingAcrossTheDefaultLandsOnIt) {
    // The default 333 of 0..1000 lies at 0.333: inside the pixel at x = 40 (0.33 to 0.34), not
    // inside the one at x = 39 (0.32 to 0.33).
    struct Case {
        int32 x;
        int32 expected;
    };
    // One pixel covers 0.01 of the range, ten units here. x = 40 would give 330, but its span
    // holds the default and so gives 333; 39 and 41 keep their plain 320 and 340. The drag starts
    // at x = 90, which is 830, so the move to 39 passes over the default without being held by it.
    const Case cases[] = {{39, 320}, {40, 333}, {41, 340}};
    for (const Case& c : cases) {
        auto* value = recordedValue<UIntDefValue>(0, 1000, 333);
        USlider* slider = addSlider(USlider::kHorizontal, value);
        press(*slider, UPoint(90, 10));
        held.moveOn(*slider, UPoint(c.x, 10));
        held.liftOn(*slider, UPoint(c.x, 10));
        EXPECT_EQ(value->getValue(), c.expected) << c.x;
        window->removeSubView(slider);
        slider->release();
        value->release();
    }
}

TEST_F(SliderTest, aTrackNoLongerThanTheHandleLeavesTheValueAlone) {
    // Track lengths 0 and -6: there is no position to follow, the value keeps its number.
    for (int32 width : {16, 10}) {
        SCOPED_TRACE(width);
        auto* value = recordedValue<UIntValue>(0, 1000);
        value->setValue(300);
        USlider* slider = addSlider(USlider::kHorizontal, value, FRect(10, 10, 10 + width, 30));
        // This point lies on the handle, which fills the slider or is longer than it. The moves
        // then go past both ends, where a division by a track length of 0 or a negative one would
        // send the value astray.
        press(*slider, UPoint(width - 1, 10));
        held.moveOn(*slider, UPoint(width + 30, 10));
        held.moveOn(*slider, UPoint(-20, 10));
        held.liftOn(*slider, UPoint(-20, 10));
        EXPECT_EQ(value->getValue(), 300);
        // The gesture still opens and closes once, with no edit between the brackets.
        EXPECT_EQ(take(), (Journal{UValue::kBeginEditMessage, UValue::kEndEditMessage}));
        window->removeSubView(slider);
        slider->release();
        value->release();
    }
}

//------------------------------------------------------------------------------------------------
// Mouse modes

TEST_F(SliderTest, aPressBesideTheHandleActsAsTheMouseModeSays) {
    struct Case {
        const char* name;
        // The program-wide mode. A mode bit in the style wins over it, as the rows with kJump,
        // kTouch and kRelative show.
        int32 setting;
        uint32 style;
        int32 modifiers;
        // At value 0 the handle covers 0 to 16, so 57 is beside it and 8 is on it. Dragging from 8
        // to 58 moves the handle 50 pixels, to 500. In relative mode 57 to 67 gives 10 pixels and
        // the grab pixel, 11 in all, so 110.
        int32 pressX;
        int32 moveX;
        // What the press itself returned. A touch press beside the handle is taken although it
        // changes nothing; a mousetransparent one is not taken.
        bool handled;
        Journal journal;
    };
    const uint32 h = USlider::kHorizontal;
    const std::string begin = UValue::kBeginEditMessage;
    const std::string end = UValue::kEndEditMessage;
    const Case cases[] = {
        {"jump: the handle jumps to the mouse",
         USlider::kModeJump,
         h,
         0,
         57,
         57,
         true,
         {begin, edit(500), end}},
        {"jump by style over the setting",
         USlider::kModeTouch,
         h | USlider::kJump,
         0,
         57,
         57,
         true,
         {begin, edit(500), end}},
        {"touch: a click beside the handle does nothing", USlider::kModeTouch, h, 0, 57, 67, true, {}},
        {"touch by style", USlider::kModeJump, h | USlider::kTouch, 0, 57, 67, true, {}},
        {"touch with Alt jumps",
         USlider::kModeTouch,
         h,
         IMainLoop::kAlt,
         57,
         57,
         true,
         {begin, edit(500), end}},
        {"touch: a press on the handle drags it",
         USlider::kModeTouch,
         h,
         0,
         8,
         58,
         true,
         {begin, edit(500), end}},
        // The handle moves with the mouse from where it is: 10 pixels on (plus the grab pixel).
        {"relative: no jump, the handle follows the movement",
         USlider::kModeRelative,
         h,
         0,
         57,
         67,
         true,
         {begin, edit(110), end}},
        {"relative by style",
         USlider::kModeJump,
         h | USlider::kRelative,
         0,
         57,
         67,
         true,
         {begin, edit(110), end}},
        {"ramp: one step at once", USlider::kModeRamp, h, 0, 57, 57, true, {begin, edit(10), end}},
        {"ramp with Alt jumps instead",
         USlider::kModeRamp,
         h,
         IMainLoop::kAlt,
         57,
         57,
         true,
         {begin, edit(500), end}},
        {"mousetransparent: a press beside the handle falls through",
         USlider::kModeJump,
         h | USlider::kMouseTransparent,
         0,
         57,
         57,
         false,
         {}},
        {"mousetransparent: a press on the handle drags",
         USlider::kModeJump,
         h | USlider::kMouseTransparent,
         0,
         8,
         58,
         true,
         {begin, edit(500), end}},
    };
    for (const Case& c : cases) {
        GApplication::sliderMode = int16(c.setting);
        auto* value = recordedValue<UIntValue>(0, 1000);
        USlider* slider = addSlider(c.style, value);
        // Held for the press alone: Alt decides there how the gesture runs, and letting it go
        // before the move does not change that.
        held.holdModifiers(c.modifiers);
        press(*slider, UPoint(c.pressX, 10));
        held.holdModifiers(0);
        // Presses that started no gesture get no move and no lift. Where moveX equals pressX the
        // move adds no edit, so the journal shows the effect of the press alone.
        if (slider->isTracking()) {
            held.moveOn(*slider, UPoint(c.moveX, 10));
            held.liftOn(*slider, UPoint(c.moveX, 10));
        }
        EXPECT_EQ(pressHandled, c.handled) << c.name;
        EXPECT_EQ(take(), c.journal) << c.name;
        window->removeSubView(slider);
        slider->release();
        value->release();
    }
}

TEST_F(SliderTest, theResetClickReturnsToTheDefaultInOneEdit) {
    // Sets up the click that resets to the default; the press below makes it with Control held.
    // Without the binding the test has nothing to check, so it stops.
    ASSERT_NE(bindResetClick(), nullptr);
    auto* value = recordedValue<UIntDefValue>(0, 1000, 250);
    value->setValue(800);
    USlider* slider = addSlider(USlider::kHorizontal, value);
    held.holdModifiers(IMainLoop::kControl);
    // A jump to x = 30 would give 230, so the 250 expected below cannot come from the mouse
    // position.
    press(*slider, UPoint(30, 10));
    held.holdModifiers(0);
    // The reset leaves no gesture running, so the button state is cleared by hand instead of being
    // lifted on the slider.
    held.events.buttons = 0;
    EXPECT_FALSE(slider->isTracking());
    EXPECT_EQ(value->getValue(), 250);
    EXPECT_EQ(take(), (Journal{UValue::kBeginEditMessage, edit(250), UValue::kEndEditMessage}));
    window->removeSubView(slider);
    slider->release();
    value->release();
}

TEST_F(SliderTest, aDisabledValueMakesTheSliderInert) {
    auto* value = recordedValue<UIntValue>(0, 1000);
    value->setValue(100);
    USlider* slider = addSlider(USlider::kHorizontal, value);
    // A slider without focus refuses keys anyway, so it has to be focusable for the key below to
    // say something about the disabled value.
    slider->setFocusable(true);
    value->plugSetEnabled(false);
    press(*slider, UPoint(57, 10));
    held.events.buttons = 0;
    UKeyCode home;
    home.virtualKey = UKeyCode::kHome;
    EXPECT_TRUE(slider->onKeyDown(home)) << "the key is swallowed";
    EXPECT_TRUE(pressHandled);
    EXPECT_FALSE(slider->isTracking());
    EXPECT_EQ(value->getValue(), 100);
    // The press and the key both counted as handled, yet not even an empty pair of brackets may
    // reach the controller.
    EXPECT_EQ(take(), Journal{});
    window->removeSubView(slider);
    slider->release();
    value->release();
}

//------------------------------------------------------------------------------------------------
// Ramp

TEST_F(SliderTest, aRampStepsAtOnceThenAfterHalfASecondThenEveryFiftyMilliseconds) {
    // Steps of 0.01 (30 units of 0..3000), a third as large with Shift; the idle step polls
    // every millisecond.
    for (bool fine : {false, true}) {
        SCOPED_TRACE(fine ? "Shift" : "plain");
        GApplication::sliderMode = USlider::kModeRamp;
        // With 3000 units the coarse and the fine step are both whole numbers, so each step shows
        // as a change of the integer and the loop below can count steps by comparing values.
        auto* value = recordedValue<UIntValue>(0, 3000);
        USlider* slider = addSlider(USlider::kHorizontal, value);
        // The grab point can get no further than 107, so at 110 the mouse is out of its reach and
        // the ramp is still running when the 800 ms are over.
        press(*slider, UPoint(110, 10));
        if (fine) held.holdModifiers(IMainLoop::kShift);
        const uint32 pressed = TestClock::now;
        // The 0 stands for the step made by the press itself, before the loop starts.
        std::vector<uint32> stepTimes = {0};
        int32 last = value->getValue();
        // The clock moves one millisecond at a time with an idle call after each, so the time of a
        // step is known to the millisecond. No real time passes.
        while (TestClock::now - pressed < 800) {
            TestClock::advance(1);
            slider->onIdle(TestClock::now);
            if (value->getValue() != last) {
                stepTimes.push_back(TestClock::now - pressed);
                last = value->getValue();
            }
        }
        held.holdModifiers(0);
        held.liftOn(*slider, UPoint(110, 10));
        ASSERT_GE(stepTimes.size(), 5u);
        EXPECT_GT(stepTimes[1], 500u);
        EXPECT_LE(stepTimes[1], 505u);
        // A wait has to be over, hence more than 50, and up to 5 ms late is accepted. Within these
        // limits seven steps fit into the 800 ms, which ends at 30 + 6 x 30 = 210, or at 30 + 6 x
        // 10 = 90 with Shift.
        for (size_t i = 2; i < stepTimes.size(); ++i) {
            EXPECT_GT(stepTimes[i] - stepTimes[i - 1], 50u) << i;
            EXPECT_LE(stepTimes[i] - stepTimes[i - 1], 55u) << i;
        }
        // The first step is coarse (Shift came after the press); the rest as Shift says.
        EXPECT_EQ(value->getValue(), 30 + int32(stepTimes.size() - 1) * (fine ? 10 : 30));
        const Journal journal = take();
        EXPECT_EQ(journal.front(), UValue::kBeginEditMessage);
        EXPECT_EQ(journal.back(), UValue::kEndEditMessage);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string(UValue::kBeginEditMessage)), 1);
        window->removeSubView(slider);
        slider->release();
        value->release();
    }
}

TEST_F(SliderTest, aRampStopsWhenTheHandleReachesTheMouse) {
    // The grab point (7 pixels into the handle) passes x = 40 after 34 steps of 0.01.
    GApplication::sliderMode = USlider::kModeRamp;
    auto* value = recordedValue<UIntValue>(0, 3000);
    USlider* slider = addSlider(USlider::kHorizontal, value);
    // Each step moves the handle one pixel. After 33 steps the grab point is at 40, level with the
    // mouse; the 34th takes it to 41, past the mouse, and the ramp ends at 34 x 30 = 1020.
    press(*slider, UPoint(40, 10));
    // The limit keeps a ramp that does not end from hanging the test. At a little over 50 ms a
    // step, the 34 steps need somewhat more than two seconds of test clock, well inside 5000 ms.
    for (int32 i = 0; i < 5000 && slider->isTracking(); ++i) {
        TestClock::advance(1);
        slider->onIdle(TestClock::now);
    }
    EXPECT_FALSE(slider->isTracking()) << "the gesture ends with the button still held";
    EXPECT_EQ(value->getValue(), 34 * 30);
    const Journal journal = take();
    EXPECT_EQ(journal.back(), UValue::kEndEditMessage);
    held.events.buttons = 0;
    window->removeSubView(slider);
    slider->release();
    value->release();
}

TEST_F(SliderTest, aRampBelowTheHandleOfAVerticalSliderLowersTheValue) {
    GApplication::sliderMode = USlider::kModeRamp;
    auto* value = recordedValue<UIntValue>(0, 3000);
    value->setValue(3000);
    USlider* slider = addSlider(USlider::kVertical, value, kVerticalFrame);
    // At 3000 the handle is at the top, 0 to 16, so y = 100 is below it. The lift follows with no
    // time passing, which leaves the one step of the press: 3000 - 30 = 2970.
    press(*slider, UPoint(10, 100));
    held.liftOn(*slider, UPoint(10, 100));
    EXPECT_EQ(take(), (Journal{UValue::kBeginEditMessage, edit(2970), UValue::kEndEditMessage}));
    window->removeSubView(slider);
    slider->release();
    value->release();
}

TEST_F(SliderTest, aMouseReleaseSeenAtIdleEndsTheDrag) {
    auto* value = recordedValue<UIntValue>(0, 1000);
    USlider* slider = addSlider(USlider::kHorizontal, value);
    press(*slider, UPoint(57, 10));
    // The button state changes without a mouse event, as when the release is never delivered to
    // the slider. The idle call has to notice it from the polled buttons and close the edit.
    held.events.buttons = 0;
    slider->onIdle(TestClock::now);
    EXPECT_FALSE(slider->isTracking());
    EXPECT_EQ(take(), (Journal{UValue::kBeginEditMessage, edit(500), UValue::kEndEditMessage}));
    // A slider taken out of its window while dragging ends the edit as well.
    press(*slider, UPoint(77, 10));
    EXPECT_EQ(desktop->getCaptureWindow(), window) << "the window holds the mouse while dragging";
    // The slider is still asked for its state after it has left the window, so the test takes one
    // more reference first. That is why release is called twice at the end.
    slider->addRef();
    // Removal has to do the work of a lift. Otherwise the edit would stay open and the window
    // would keep the mouse captured for a slider it no longer holds.
    window->removeSubView(slider);
    EXPECT_FALSE(slider->isTracking());
    EXPECT_EQ(desktop->getCaptureWindow(), nullptr) << "and lets it go with the slider";
    EXPECT_EQ(take(), (Journal{UValue::kBeginEditMessage, edit(700), UValue::kEndEditMessage}));
    held.events.buttons = 0;
    slider->release();
    slider->release();
    value->release();
}

//------------------------------------------------------------------------------------------------
// Keys and wheel

TEST_F(SliderTest, keysSetTheEndsAndStepTheValue) {
    struct Case {
        const char* name;
        int32 key;
        int32 modifiers;
        bool focusable;
        bool handled;
        // The start is 50 in 0 to 100, so a step of 0.01 is 1 and ten steps are 10. Rows whose key
        // is not taken expect the 50 unchanged.
        int32 expected;
    };
    const Case cases[] = {
        {"Home is the maximum", UKeyCode::kHome, 0, true, true, 100},
        {"End is the minimum", UKeyCode::kEnd, 0, true, true, 0},
        {"PgUp is ten steps up", UKeyCode::kPageUp, 0, true, true, 60},
        {"PgDown is ten steps down", UKeyCode::kPageDown, 0, true, true, 40},
        {"Left steps down", UKeyCode::kLeft, 0, true, true, 49},
        {"Down steps down", UKeyCode::kDown, 0, true, true, 49},
        {"Up steps up", UKeyCode::kUp, 0, true, true, 51},
        {"Right steps up", UKeyCode::kRight, 0, true, true, 51},
        {"Space resets to the default", UKeyCode::kSpace, 0, true, true, 30},
        {"a modified key is not the slider's", UKeyCode::kHome, IMainLoop::kShift, true, false, 50},
        {"a slider that takes no focus takes no keys", UKeyCode::kHome, 0, false, false, 50},
        {"another key is not handled", UKeyCode::kReturn, 0, true, false, 50},
    };
    for (const Case& c : cases) {
        auto* value = recordedValue<UIntDefValue>(0, 100, 30);
        value->setValue(50);
        USlider* slider = addSlider(USlider::kHorizontal, value);
        slider->setFocusable(c.focusable);
        UKeyCode key;
        key.virtualKey = c.key;
        // Modifiers travel in the key code here, not through the held button as in the mouse
        // tests.
        key.modifiers = c.modifiers;
        EXPECT_EQ(slider->onKeyDown(key), c.handled) << c.name;
        EXPECT_EQ(value->getValue(), c.expected) << c.name;
        const Journal journal = take();
        // Space has its whole journal compared, to show the reset as one bracketed edit. For the
        // other keys the number is enough; the take above still clears their entries before the
        // next row.
        if (c.key == UKeyCode::kSpace) {
            EXPECT_EQ(journal, (Journal{UValue::kBeginEditMessage, edit(30), UValue::kEndEditMessage}))
                << c.name;
        }
        window->removeSubView(slider);
        slider->release();
        value->release();
    }
}

TEST_F(SliderTest, theWheelMovesTheValueAlongTheSlider) {
    struct Case {
        const char* name;
        uint32 style;
        // 1 is the vertical wheel and 2 the horizontal one. A horizontal slider takes both; a
        // vertical one leaves 2 alone.
        int32 axis;
        int32 modifiers;
        int32 expected;
    };
    const uint32 h = USlider::kHorizontal;
    const Case cases[] = {
        {"vertical wheel on a horizontal slider", h, 1, 0, 510},
        {"horizontal wheel on a horizontal slider acts alike", h, 2, 0, 510},
        {"horizontal wheel on a vertical slider is not taken", USlider::kVertical, 2, 0, 500},
        {"Shift makes the step 0.002", h, 1, IMainLoop::kShift, 502},
        {"a reversed small style turns the wheel round", USlider::kHorizontalSmallReversed, 1, 0, 490},
        {"no-reverse keeps the direction", USlider::kHorizontalSmallReversed | USlider::kNoReverse, 1, 0,
         510},
    };
    for (const Case& c : cases) {
        auto* value = recordedValue<UIntValue>(0, 1000);
        value->setValue(500);
        USlider* slider = addSlider(c.style, value);
        // Held while the message is handled, because the message carries just a distance and an
        // axis; the slider has to ask for the modifiers itself.
        held.holdModifiers(c.modifiers);
        FMessage wheel(UDesktop::kWheelMessage);
        // A distance of 1.0 is one step: 0.01 of 1000 takes 500 to 510, and 0.002 with Shift takes
        // it to 502. A reversed direction gives 490.
        wheel.setFloat(UDesktop::kWheelDistanceKey, 1.0);
        wheel.setInt(UDesktop::kWheelAxisKey, c.axis);
        slider->handleMessage(&wheel);
        held.holdModifiers(0);
        EXPECT_EQ(value->getValue(), c.expected) << c.name;
        const Journal journal = take();
        // Each wheel step that is taken is a complete edit with its own brackets. The row that
        // stays at 500 has only its number checked.
        if (c.expected != 500) {
            EXPECT_EQ(journal,
                      (Journal{UValue::kBeginEditMessage, edit(c.expected), UValue::kEndEditMessage}))
                << c.name;
        }
        window->removeSubView(slider);
        slider->release();
        value->release();
    }
}

//------------------------------------------------------------------------------------------------
// Light strips

TEST_F(SliderTest, theValueBarRunsFromTheEndTheStyleNames) {
    struct Case {
        const char* name;
        uint32 style;
        FRect frame;
        // A minimum of -1 makes the range -1 to 1, with zero in the middle; that is what turns the
        // automatic strip into a bilinear one.
        float min;
        float position;
        // A bilinear bar runs between the centre, 116 / 2 = 58, and the near edge of the handle.
        // At 0.75 the handle starts at 0.75 x 96 = 72, so the bar is 58 to 72; at 0.25 it ends at
        // 24 + 20 = 44, so the bar is 44 to 58.
        FRect bar;
    };
    const uint32 h = USlider::kHorizontal;
    // Horizontal: handle 20 wide, track 96; at 0.5 the handle spans 48..68.
    const Case cases[] = {
        {"linear: from the minimum to the handle", h | USlider::kLightStripLinear, kHorizontalFrame, 0.f,
         0.5f, FRect(0, 0, 48, 20)},
        {"linear max: from the handle to the maximum", h | USlider::kLightStripLinearMax, kHorizontalFrame,
         0.f, 0.5f, FRect(68, 0, 116, 20)},
        {"bilinear right of the centre", h | USlider::kLightStripBilinear, kHorizontalFrame, 0.f, 0.75f,
         FRect(58, 0, 72, 20)},
        {"bilinear left of the centre", h | USlider::kLightStripBilinear, kHorizontalFrame, 0.f, 0.25f,
         FRect(44, 0, 58, 20)},
        {"auto on a bipolar value is bilinear", h | USlider::kLightStripAuto, kHorizontalFrame, -1.f, 0.75f,
         FRect(58, 0, 72, 20)},
        {"auto on a plain value is linear", h | USlider::kLightStripAuto, kHorizontalFrame, 0.f, 0.75f,
         FRect(0, 0, 72, 20)},
        {"popup is linear", h | USlider::kPopup, kHorizontalFrame, 0.f, 0.5f, FRect(0, 0, 48, 20)},
        {"vertical linear: below the handle", USlider::kVertical | USlider::kLightStripLinear, kVerticalFrame,
         0.f, 0.5f, FRect(0, 68, 20, 116)},
        {"vertical linear max: above the handle", USlider::kVertical | USlider::kLightStripLinearMax,
         kVerticalFrame, 0.f, 0.5f, FRect(0, 0, 20, 48)},
        {"vertical bilinear above the centre", USlider::kVertical | USlider::kLightStripBilinear,
         kVerticalFrame, 0.f, 0.75f, FRect(0, 44, 20, 58)},
        {"vertical bilinear below the centre", USlider::kVertical | USlider::kLightStripBilinear,
         kVerticalFrame, 0.f, 0.25f, FRect(0, 58, 20, 72)},
    };
    for (const Case& c : cases) {
        auto* value = new UFloatValue(c.min, 1.f);
        USlider* slider = addSlider(c.style, value, c.frame);
        value->release();
        URect handle, bar;
        slider->getHandleRect(handle, c.position);
        // The bar is worked out from the handle's rectangle, so getHandleRect has to come first.
        // The position of the case reaches the bar through that rectangle alone; the value is left
        // where it was made.
        slider->getValueBarRect(handle, bar);
        EXPECT_EQ(bar.rect, c.bar) << c.name;
        window->removeSubView(slider);
        slider->release();
    }
}

TEST_F(SliderTest, aColourValueColoursTheLightStripAndALighterHandle) {
    auto* value = new UIntValue(0, 100);
    value->setValue(50);
    USlider* slider = addSlider(USlider::kHorizontal | USlider::kLightStripLinear, value);
    value->release();
    slider->setForeColor(UColor(0xFF0000C0u));
    slider->setHandleColor(UColor(0xFF00C000u));
    URect handle;
    slider->getHandleRect(handle, 0.5f);
    // Without a colour value: the value bar colour and the handle colour.
    RecordingDrawDevice plain;
    // Two fills are expected, the bar up to the handle and then the handle itself, and the checks
    // rely on that order. At 0.5 the bar ends at 48, the handle's left edge.
    slider->drawHandle(plain, handle);
    ASSERT_EQ(plain.fills.size(), 2u);
    EXPECT_EQ(plain.fills[0].rect, FRect(0, 0, handle.rect.left, 20));
    EXPECT_EQ(plain.fills[0].color, 0xFF0000C0u);
    EXPECT_EQ(plain.fills[1].rect, handle.rect);
    EXPECT_EQ(plain.fills[1].color, 0xFF00C000u);
    // A colour value's colour instead, its handle lighter with the hue kept.
    auto* colour = new UColorValue(UColor(0xFF802020u));
    // From here on the colour value stands in for both colours set above: as it is for the bar,
    // and lightened for the handle.
    slider->setColorValue(colour);
    EXPECT_EQ(slider->getColorValue(), colour);
    RecordingDrawDevice coloured;
    slider->drawHandle(coloured, handle);
    ASSERT_EQ(coloured.fills.size(), 2u);
    EXPECT_EQ(coloured.fills[0].color, 0xFF802020u);
    // Hue and luminance are compared instead of one exact colour, so the test leaves open how much
    // lighter the handle gets.
    UColor lighter(coloured.fills[1].color);
    UColor base(0xFF802020u);
    EXPECT_EQ(lighter.getHue(), base.getHue());
    EXPECT_GT(lighter.getLuminance(), base.getLuminance());
    // Null makes the slider drop its reference at once, so the count is back at the test's own 1
    // while the slider still exists.
    slider->setColorValue(nullptr);
    EXPECT_EQ(colour->getRefCount(), 1) << "the slider lets its colour value go";
    colour->release();
    window->removeSubView(slider);
    slider->release();
}

} // namespace
