// The knobs as the user turns them, headless: where the handle stands for a position, which
// position a point gives (the gap at the bottom, endless knobs), the round hit area, linear,
// circular and relative drags in each knob mode with the jump guard and fine mode, the popup
// slider on Alt, the reset click, the wheel, and the bitmap knob's handle placement and
// rotation. The value's controller records every edit and the "BeginEdit" / "EndEdit" messages,
// so each case shows that a gesture is bracketed exactly once.
#include "sequencer/ui/controls/knobs/uknob.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/sliders/upopupslider.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A knob of 100 x 100: radius 50, centre (50, 50).
const FRect kKnobFrame(10, 10, 110, 110);

// Opens one window on a 1280 x 1024 monitor and lets each test press, move and release through
// `held`, while `recorder` keeps the journal of the bound value. The knob mode is a static shared
// by the whole program, so SetUp stores it and TearDown puts it back.
class KnobTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform.setMonitors({FRect(0, 0, 1280, 1024)});
        window = openWindow("w");
        // The texts made by knobEdit carry the number after the edit, so the recorder has to write
        // numbers too.
        recorder.recordNumbers = true;
        savedMode = GApplication::knobMode;
        // Skins read earlier in the program may have set another mode.
        GApplication::knobMode = UKnob::kModeLinear;
        // A press that opens the popup slider returns only after the popup has closed, so the test
        // can look at the popup only from this hook. Clearing the buttons stands for letting go.
        // It is outside the `if`, so a flush without a popup ends the hold as well.
        held.events.onFlush = [this] {
            if (UPopupSlider* popup = UPopupSlider::getOpenPopup()) {
                popupSeen = true;
                popupValue = popup->getPopupValue();
            }
            held.events.buttons = 0;
        };
    }
    void TearDown() override {
        GApplication::knobMode = savedMode;
        window->close();
        // Messages posted up to here, also by closing the window, are delivered while the fixture
        // is still up.
        deliverPosted();
        WindowTest::TearDown();
    }

    // The value runs from 0 to 1000, so position 0.5 is 500 and one step is a thousandth of the
    // travel. With `withDefault` it also has the default 250 that a reset click returns to. The
    // caller owns the reference and releases it after the knob.
    UIntValue* recordedValue(int32 start, bool withDefault = false) {
        UIntValue* value = withDefault ? new UIntDefValue(0, 1000, 250) : new UIntValue(0, 1000);
        // The start number is set before the controller is attached, so it leaves no entry in the
        // journal.
        value->setValue(start);
        value->setController(&recorder, 7, false);
        // Asks for the begin and end messages that editsOfOneGesture looks for.
        value->setFlag(UValue::kSendEditMessages, true);
        return value;
    }
    // The test keeps the creator's reference to the knob, so each addKnob needs a matching remove.
    template <class Knob = UKnob> Knob* addKnob(uint32 style, UValue* value) {
        auto* knob = new Knob(URect(kKnobFrame), style, value);
        window->addSubView(knob);
        return knob;
    }
    // Taking the knob out of the window leaves the creator's reference, which the release then
    // gives up. The pointer must not be used afterwards.
    void remove(UView* knob) {
        window->removeSubView(knob);
        knob->release();
    }
    // The pointer is moved over the knob first, so the press begins where the mouse already is.
    // The result is kept in pressHandled for a test that wants to check it.
    void press(UKnob& knob, const UPoint& where) {
        held.moveOver(knob, where);
        pressHandled = held.press(knob, HeldButton::kLeft, where);
    }
    Journal take() { return recorder.take(); }
    // The edits between the brackets, which must be exactly one pair.
    Journal editsOfOneGesture() {
        Journal journal = take();
        EXPECT_GE(journal.size(), 2u);
        // Calling front() or back() on an empty vector is undefined, so a short journal is handed
        // back as it is once the failure is noted.
        if (journal.size() < 2) return journal;
        EXPECT_EQ(journal.front(), UValue::kBeginEditMessage);
        EXPECT_EQ(journal.back(), UValue::kEndEditMessage);
        // Only the first and last entries are cut off. A second pair inside would stay in the
        // result and make a comparison with the expected edits fail.
        return Journal(journal.begin() + 1, journal.end() - 1);
    }

    EditRecorder recorder;
    HeldButton held{controller};
    ScopedTestClock clock;
    JournalWindow* window = nullptr;
    bool pressHandled = false;
    // This and popupValue are written by the flush hook and must be cleared before each popup
    // case, or an earlier popup would count for a later one.
    bool popupSeen = false;
    UValue* popupValue = nullptr;
    int16 savedMode = 0;
};

// The journal entry expected for one edit. The 7 must match the tag that recordedValue gives to
// setController.
std::string knobEdit(int32 number) {
    return "edit 7=" + std::to_string(number);
}

// A point on the knob's circle at an angle clockwise from 12 o'clock, in degrees.
UPoint onCircle(double degrees, double distance = 40) {
    // The angle starts at the top and y grows downwards, hence the sine for x and the subtracted
    // cosine for y. At the distance 40, 90 degrees gives (90, 50) and 45 degrees gives (78, 22).
    const double a = degrees * 3.14159265358979323846 / 180;
    // Points are whole pixels, so an angle comes back slightly off: half a pixel at 40 px is about
    // 0.7 degrees, or nearly 3 of the 1000 steps on a travel of 270 degrees. The drag tests that
    // use these points allow for it with a tolerance.
    return UPoint(static_cast<int32>(std::lround(50 + std::sin(a) * distance)),
                  static_cast<int32>(std::lround(50 - std::cos(a) * distance)));
}

//------------------------------------------------------------------------------------------------
// Geometry

TEST_F(KnobTest, theHandleRunsFromHalfPastSevenToHalfPastFourOrOnceRoundWhenEndless) {
    struct Case {
        const char* name;
        uint32 style;
        bool wrapping;
        int32 number;
        UPoint handle;
    };
    // A bounded knob covers 270 degrees from 225 (7:30, clockwise from the top), so position 0.5
    // is at 225 + 135 = 360, the top. An endless one covers 360 degrees from 180: position 0.75 is
    // at 180 + 270 = 450, which is 90 degrees or 3 o'clock. At 7:30 the handle is 50 x 0.707 = 35
    // px from the centre on each axis, giving (15, 85).
    const Case cases[] = {
        {"position 0 at 7:30", 0, false, 0, UPoint(15, 85)},
        {"position 0.5 at 12 o'clock", 0, false, 500, UPoint(50, 0)},
        {"position 1 at 4:30", 0, false, 1000, UPoint(85, 85)},
        {"invert puts position 0 at 4:30", UKnob::kInvert, false, 0, UPoint(85, 85)},
        {"invert puts position 1 at 7:30", UKnob::kInvert, false, 1000, UPoint(15, 85)},
        {"alphaDial starts at 6 o'clock", UKnob::kAlphaDial, false, 0, UPoint(50, 100)},
        {"alphaDial at a quarter is at 9 o'clock", UKnob::kAlphaDial, false, 250, UPoint(0, 50)},
        {"a wrapping value turns like alphaDial", 0, true, 750, UPoint(100, 50)},
    };
    for (const Case& c : cases) {
        UIntValue* value = recordedValue(c.number);
        // Wrapping belongs to the value and not to the style: the last case has style 0 and still
        // turns as an endless knob.
        value->setWrapping(c.wrapping);
        UKnob* knob = addKnob(c.style, value);
        EXPECT_EQ(knob->getRadius(), 50) << c.name;
        const UPoint handle = knob->valueToPoint(value);
        EXPECT_EQ(handle.x, c.handle.x) << c.name;
        EXPECT_EQ(handle.y, c.handle.y) << c.name;
        remove(knob);
        value->release();
    }
}

TEST_F(KnobTest, aPointGivesThePositionOfItsAngleAndTheBottomGapItsNearerEnd) {
    struct Case {
        const char* name;
        uint32 style;
        UPoint point;
        float position;
    };
    // The position is the angle past the start divided by the travel. At 9 o'clock 270 - 225 = 45
    // degrees of 270 give 1/6; at 3 o'clock 450 - 225 = 225 degrees give 5/6. The lowest 90
    // degrees belong to no position, so each half of the gap takes the end on its own side.
    const Case cases[] = {
        {"12 o'clock is the middle", 0, UPoint(50, 0), 0.5f},
        {"9 o'clock", 0, UPoint(0, 50), 1.f / 6},
        {"3 o'clock", 0, UPoint(100, 50), 5.f / 6},
        {"7:30 is the start", 0, UPoint(15, 85), 0.f},
        {"4:30 is the end", 0, UPoint(85, 85), 1.f},
        {"the gap left of 6 o'clock gives 0", 0, UPoint(40, 90), 0.f},
        {"the gap right of 6 o'clock gives 1", 0, UPoint(60, 90), 1.f},
        {"exactly 6 o'clock gives 1", 0, UPoint(50, 100), 1.f},
        {"endless: 6 o'clock is the end of the turn", UKnob::kAlphaDial, UPoint(50, 100), 1.f},
        {"endless: 9 o'clock is a quarter", UKnob::kAlphaDial, UPoint(0, 50), 0.25f},
        {"endless: 12 o'clock is the middle", UKnob::kAlphaDial, UPoint(50, 0), 0.5f},
        {"endless: 3 o'clock", UKnob::kAlphaDial, UPoint(100, 50), 0.75f},
        {"invert leaves the display position as it is", UKnob::kInvert, UPoint(0, 50), 1.f / 6},
    };
    UIntValue* value = recordedValue(0);
    for (const Case& c : cases) {
        UKnob* knob = addKnob(c.style, value);
        // pointToValue ignores kInvert although valueToPoint follows it. On an inverted knob the
        // result is therefore the place on the dial and not yet the position of the value.
        EXPECT_NEAR(knob->pointToValue(c.point), c.position, 0.015f) << c.name;
        remove(knob);
    }
    value->release();
}

TEST_F(KnobTest, onlyTheCircleTakesClicksNotTheCornersOfItsSquare) {
    struct Case {
        const char* name;
        UPoint point;
        bool inside;
    };
    // Measured from the centre, (86, 86) is 36 x 1.414 = 50.9 px away, just beyond the radius of
    // 50. The corner (3, 3) is 66.5 px away although it lies within the view's frame.
    const Case cases[] = {
        {"centre", UPoint(50, 50), true},
        {"top edge", UPoint(50, 1), true},
        {"left edge", UPoint(1, 50), true},
        {"top-left corner", UPoint(3, 3), false},
        {"bottom-right corner", UPoint(97, 97), false},
        {"just outside the circle", UPoint(86, 86), false},
    };
    UIntValue* value = recordedValue(0);
    UKnob* knob = addKnob(0, value);
    for (const Case& c : cases) {
        EXPECT_EQ(knob->isInside(c.point), c.inside) << c.name;
        // The hit test has to agree with the circle, or a click in a corner would be taken by the
        // knob.
        EXPECT_EQ(knob->hitTest(c.point), c.inside) << c.name;
    }
    remove(knob);
    value->release();
}

//------------------------------------------------------------------------------------------------
// Drags

TEST_F(KnobTest, aLinearDragMovesByPixelsAndShiftSwitchesResolutionWithoutAJump) {
    GApplication::knobMode = UKnob::kModeLinear;
    UIntValue* value = recordedValue(500);
    UKnob* knob = addKnob(0, value);
    // The press makes no edit; it sets the point from which the next move is measured.
    press(*knob, UPoint(50, 50));
    EXPECT_TRUE(pressHandled);
    EXPECT_TRUE(knob->isTracking());
    // One pixel is 0.005 of the travel, so 200 px cover all of it. Right and up both raise the
    // value.
    held.moveOn(*knob, UPoint(70, 50)); // 20 px right: +0.1
    EXPECT_EQ(value->getValue(), 600);
    held.moveOn(*knob, UPoint(70, 40)); // 10 px up: +0.05
    EXPECT_EQ(value->getValue(), 650);
    // The first step after Shift changes re-anchors where the mouse is: no jump.
    held.holdModifiers(IMainLoop::kShift);
    held.moveOn(*knob, UPoint(90, 40));
    EXPECT_EQ(value->getValue(), 650);
    held.moveOn(*knob, UPoint(110, 40)); // 20 px, fine: +0.01
    EXPECT_EQ(value->getValue(), 660);
    // Letting go of Shift is a change of resolution too: the move to 120 is spent on the new
    // anchor, and only the one to 130 counts. Without a new anchor, distance already moved in fine
    // mode would be counted again at the coarse rate and the value would leap.
    held.holdModifiers(0);
    held.moveOn(*knob, UPoint(120, 40));
    EXPECT_EQ(value->getValue(), 660);
    held.moveOn(*knob, UPoint(130, 40)); // 10 px, coarse again: +0.05
    EXPECT_EQ(value->getValue(), 710);
    held.liftOn(*knob, UPoint(130, 40));
    EXPECT_FALSE(knob->isTracking());
    // The two anchoring moves and the release leave no entry, since the number did not change.
    EXPECT_EQ(editsOfOneGesture(), (Journal{knobEdit(600), knobEdit(650), knobEdit(660), knobEdit(710)}));
    remove(knob);
    value->release();
}

TEST_F(KnobTest, aCircularDragFollowsTheAngleAndStopsAtTheEndInTheGap) {
    struct Case {
        const char* name;
        uint32 style;
        std::vector<double> angles;
        int32 expected;
    };
    // Traced for the first case: 108 degrees is (108 + 360 - 225) / 270 = 0.9. Then 150 and 200
    // lie in the gap, and 230 would be position 0.02 beyond it, yet the value has to stay at 1. In
    // the second, 45 degrees is 180 / 270 = 0.667. On the endless knob 210 degrees is 30 / 360 =
    // 0.083.
    const Case cases[] = {
        // From 0.9 (about 4:00) through the bottom gap towards 7:30: stays at the end.
        {"bounded stops at 1 instead of wrapping", 0, {108, 150, 200, 230}, 1000},
        {"bounded follows the angle", 0, {0, 45}, 667},
        // alphaDial: 6 o'clock is 0/1; turning on past it comes round to the small positions.
        {"alphaDial turns on through 6 o'clock", UKnob::kAlphaDial, {150, 170, 190, 210}, 83},
    };
    GApplication::knobMode = UKnob::kModeCircular;
    for (const Case& c : cases) {
        // The second case presses at 12 o'clock, far from the 900 the value starts with. Ending at
        // 667 shows that the angle itself counts: a turn of 45 degrees added to 900 would have
        // ended at 1000.
        UIntValue* value = recordedValue(900);
        UKnob* knob = addKnob(c.style, value);
        press(*knob, onCircle(c.angles.front()));
        for (double angle : c.angles) held.moveOn(*knob, onCircle(angle));
        held.liftOn(*knob, onCircle(c.angles.back()));
        EXPECT_NEAR(value->getValue(), c.expected, 6) << c.name;
        const Journal journal = take();
        ASSERT_GE(journal.size(), 2u) << c.name;
        // Just the brackets are compared; how many edits lie between them is left open.
        EXPECT_EQ(journal.front(), UValue::kBeginEditMessage) << c.name;
        EXPECT_EQ(journal.back(), UValue::kEndEditMessage) << c.name;
        remove(knob);
        value->release();
    }
}

TEST_F(KnobTest, aRelativeDragStartsWithoutAJumpAndTurnsByTheMouseAngle) {
    GApplication::knobMode = UKnob::kModeRelative;
    UIntValue* value = recordedValue(500); // handle at 12 o'clock
    UKnob* knob = addKnob(0, value);
    // 90 degrees is position 5/6, so a circular drag would go to about 833 here. The relative one
    // counts only the turn: 27 / 270 = 0.1 takes 500 to 600.
    press(*knob, onCircle(90)); // far from the handle
    EXPECT_EQ(value->getValue(), 500) << "no jump at the press";
    held.moveOn(*knob, onCircle(117)); // 27 degrees clockwise = a tenth of the travel
    EXPECT_NEAR(value->getValue(), 600, 12) << "within the pixel rounding of the rotated point";
    held.liftOn(*knob, onCircle(117));
    const Journal edits = editsOfOneGesture();
    // The one entry belongs to the move; neither the press nor the release at the same point adds
    // another.
    EXPECT_EQ(edits.size(), 1u);
    remove(knob);
    value->release();
}

TEST_F(KnobTest, modifiersChooseTheKindOfDragForThatGesture) {
    struct Case {
        const char* name;
        int16 mode;
        uint32 style;
        int32 modifiers;
        int32 expected; // after a press at 12 o'clock and a move 20 px right along the top
    };
    // An expected number of -1 marks a gesture that has to end up circular; its result is compared
    // with the angle instead.
    const Case cases[] = {
        {"linear mode moves by pixels", UKnob::kModeLinear, 0, 0, 700},
        {"Alt with Shift turns a linear drag circular", UKnob::kModeLinear, 0,
         IMainLoop::kAlt | IMainLoop::kShift, -1},
        {"Alt with Control turns a circular drag linear", UKnob::kModeCircular, 0,
         IMainLoop::kAlt | IMainLoop::kControl, 700},
        {"the linear style drags by pixels in circular mode", UKnob::kModeCircular, UKnob::kLinear, 0, 700},
        {"alphaDial never drags linearly", UKnob::kModeLinear, UKnob::kAlphaDial, 0, -1},
    };
    for (const Case& c : cases) {
        GApplication::knobMode = c.mode;
        UIntValue* value = recordedValue(500);
        UKnob* knob = addKnob(c.style, value);
        // The modifiers are held before the press and let go only after the button, so the whole
        // gesture runs under them.
        held.holdModifiers(c.modifiers);
        press(*knob, UPoint(50, 2));
        // The pointer goes 40 px to the right: 40 x 0.005 = 0.2, which takes a linear drag from
        // 500 to 700.
        held.moveOn(*knob, UPoint(90, 2));
        held.liftOn(*knob, UPoint(90, 2));
        held.holdModifiers(0);
        if (c.expected >= 0) {
            EXPECT_EQ(value->getValue(), c.expected) << c.name;
        } else {
            // Circular: the value follows the angle of (90, 2), well past a tenth of the travel
            // but not 40 px x 0.005.
            const float angleValue = knob->pointToValue(UPoint(90, 2));
            // The angle of (90, 2) is about 40 degrees, so the bounded knob gives about 0.65 and
            // the endless one about 0.61. Neither can be mistaken for the linear 0.7.
            EXPECT_NEAR(value->getValue() / 1000.f, angleValue, 0.002f) << c.name;
            EXPECT_NE(value->getValue(), 700) << c.name;
        }
        EXPECT_FALSE(knob->isTracking()) << c.name;
        take();
        remove(knob);
        value->release();
    }
}

TEST_F(KnobTest, anIdleCallAfterAMissedReleaseEndsTheDrag) {
    UIntValue* value = recordedValue(500);
    UKnob* knob = addKnob(0, value);
    press(*knob, UPoint(50, 50));
    held.moveOn(*knob, UPoint(60, 50));
    // The button state is cleared without a release being sent to the knob. onIdle has to notice
    // that no button is down and end the drag, or the knob would go on tracking and the closing
    // message would not come.
    held.events.buttons = 0;
    knob->onIdle(0);
    EXPECT_FALSE(knob->isTracking());
    // The move was 10 px: 10 x 0.005 = 0.05 on top of 500.
    EXPECT_EQ(editsOfOneGesture(), (Journal{knobEdit(550)}));
    remove(knob);
    value->release();
}

//------------------------------------------------------------------------------------------------
// Clicks that do not drag

TEST_F(KnobTest, altAloneOrAPopupKnobsClickOpensThePopupSliderForTheValue) {
    struct Case {
        const char* name;
        uint32 style;
        int32 modifiers;
    };
    const Case cases[] = {
        {"Alt alone", 0, IMainLoop::kAlt},
        {"popup-slider style with a plain click", UKnob::kPopupSlider, 0},
    };
    for (const Case& c : cases) {
        UIntValue* value = recordedValue(500);
        UKnob* knob = addKnob(c.style, value);
        popupSeen = false;
        popupValue = nullptr;
        held.holdModifiers(c.modifiers);
        const UPoint where(50, 50);
        held.moveOver(*knob, where);
        // Taken after moveOver, which moves the mouse itself, so the later comparison shows only
        // what the popup did to the pointer.
        const UPoint pointerBefore = held.events.mouse;
        EXPECT_TRUE(held.press(*knob, HeldButton::kLeft, where)) << c.name;
        held.holdModifiers(0);
        EXPECT_TRUE(popupSeen) << c.name;
        // The popup works on the knob's own value object, not on a copy of its number.
        EXPECT_EQ(popupValue, value) << c.name;
        EXPECT_EQ(UPopupSlider::getOpenPopup(), nullptr) << c.name << ": closed when the button is up";
        // The press counts as handled but starts no drag, so this test sends no release.
        EXPECT_FALSE(knob->isTracking()) << c.name;
        EXPECT_EQ(held.events.mouse.x, pointerBefore.x) << c.name << ": the pointer returns";
        EXPECT_EQ(held.events.mouse.y, pointerBefore.y) << c.name;
        take();
        remove(knob);
        value->release();
    }
}

TEST_F(KnobTest, theResetClickReturnsToTheDefaultInOneEditAndOtherwiseDrags) {
    // The Control click below relies on this binding, so the test stops here if there is none.
    ASSERT_NE(bindResetClick(), nullptr);
    UIntValue* value = recordedValue(800, true);
    UKnob* knob = addKnob(0, value);
    held.holdModifiers(IMainLoop::kControl);
    press(*knob, UPoint(50, 50));
    held.holdModifiers(0);
    // No drag is running, so the button is cleared by hand instead of through liftOn.
    held.events.buttons = 0;
    EXPECT_FALSE(knob->isTracking());
    EXPECT_EQ(value->getValue(), 250);
    // The whole journal is compared: the jump from 800 to 250 is a single edit, and it is
    // bracketed although nothing was dragged.
    EXPECT_EQ(take(), (Journal{UValue::kBeginEditMessage, knobEdit(250), UValue::kEndEditMessage}));
    remove(knob);
    value->release();

    // Without a default the click drags as any other.
    value = recordedValue(800);
    knob = addKnob(0, value);
    held.holdModifiers(IMainLoop::kControl);
    press(*knob, UPoint(50, 50));
    held.holdModifiers(0);
    // The same Control click finds no default on this value, so the press goes on to start a drag.
    EXPECT_TRUE(knob->isTracking());
    held.liftOn(*knob, UPoint(50, 50));
    take();
    remove(knob);
    value->release();
}

TEST_F(KnobTest, theHorizontalWheelTurnsTheKnobAsTheVerticalOne) {
    for (int32 axis : {1, 2}) {
        UIntValue* value = recordedValue(500);
        UKnob* knob = addKnob(0, value);
        FMessage wheel(UDesktop::kWheelMessage);
        wheel.setFloat(UDesktop::kWheelDistanceKey, 1.0);
        wheel.setInt(UDesktop::kWheelAxisKey, axis);
        // A result other than 0 means that the knob took the message. A distance of 1 on either
        // axis is 0.01 of the travel, from 500 to 510.
        EXPECT_NE(knob->handleMessage(&wheel), 0) << axis;
        EXPECT_EQ(value->getValue(), 510) << axis;
        take();
        remove(knob);
        value->release();
    }
}

TEST_F(KnobTest, aCopyHasADragStateOfItsOwnAndSharesTheValue) {
    UIntValue* value = recordedValue(500);
    UKnob* knob = addKnob(0, value);
    // The clone points to the same value object, so the value must outlive both knobs here. The
    // test owns the clone and removes it as it does the original.
    auto* copy = static_cast<UKnob*>(knob->clone());
    EXPECT_EQ(copy->getValue(), value);
    EXPECT_EQ(copy->getRadius(), 50);
    window->addSubView(copy);
    press(*knob, UPoint(50, 50));
    EXPECT_TRUE(knob->isTracking());
    EXPECT_FALSE(copy->isTracking());
    held.liftOn(*knob, UPoint(50, 50));
    take();
    remove(copy);
    remove(knob);
    value->release();
}

//------------------------------------------------------------------------------------------------
// Bitmap knobs

TEST_F(KnobTest, theBitmapKnobsRadiusAndHalfHandleFollowTheHandleAndTheOffset) {
    struct Case {
        const char* name;
        bool handle;
        UPoint offset;
        int32 radius;
        int32 halfHandle;
        bool sameSize;
    };
    // The half handle comes from the height of 10, not from the width of 8. With an offset the
    // radius shrinks by that half, 50 - 5 = 45; the size of the offset, 4, does not enter.
    const Case cases[] = {
        {"handle moving inside the knob", true, UPoint(0, 0), 50, 5, false},
        {"an offset leaves room for the handle", true, UPoint(4, 4), 45, 5, false},
        {"no handle: half the width", false, UPoint(4, 4), 50, 0, false},
    };
    auto* handle = new UBitmap(UPoint(8, 10), 0);
    auto* background = new UBitmap(UPoint(100, 100), 0);
    for (const Case& c : cases) {
        UIntValue* value = recordedValue(500);
        auto* knob =
            new UBitmapKnob(URect(kKnobFrame), 0, value, c.handle ? handle : nullptr, background, c.offset);
        EXPECT_EQ(knob->getRadius(), c.radius) << c.name;
        EXPECT_EQ(knob->getHalfHandle(), c.halfHandle) << c.name;
        EXPECT_EQ(knob->isSameSize(), c.sameSize) << c.name;
        // These knobs are never put into the window, so a plain release is enough. The bitmaps
        // serve several knobs, and the test keeps its own references to them until the end.
        knob->release();
        value->release();
    }
    auto* same = new UBitmap(UPoint(100, 100), 0);
    UIntValue* value = recordedValue(500);
    auto* knob = new UBitmapKnob(URect(kKnobFrame), 0, value, same, background, UPoint(0, 0));
    // Handle and background are both 100 x 100 here, unlike the 8 x 10 handle above.
    EXPECT_TRUE(knob->isSameSize());
    knob->release();
    value->release();
    same->release();
    handle->release();
    background->release();
}

TEST_F(KnobTest, theHandleIsPulledInsideTheKnobAndANarrowKnobKeepsItAtTheCentre) {
    auto* handle = new UBitmap(UPoint(10, 10), 0);
    struct Case {
        const char* name;
        FRect frame;
        UPoint point;
        UPoint fitted;
    };
    // Both coordinates move towards the centre by the same factor: 50 + (100 - 50) x 0.9 = 95.
    // With a radius of 0 that factor would need a division by zero, so the given point does not
    // count. A width of 1 halves to 0 and a height of 30 to 15, hence (0, 15).
    const Case cases[] = {
        // f = (50 - 5) / 50 = 0.9 towards the centre (50, 50).
        {"top pulled down by a tenth", kKnobFrame, UPoint(50, 0), UPoint(50, 5)},
        {"right pulled left", kKnobFrame, UPoint(100, 50), UPoint(95, 50)},
        {"centre stays", kKnobFrame, UPoint(50, 50), UPoint(50, 50)},
        // Radius 0: there is no circle, the handle stands at the centre.
        {"one pixel wide", FRect(10, 10, 11, 40), UPoint(1, 0), UPoint(0, 15)},
        {"no width", FRect(10, 10, 10, 40), UPoint(3, 7), UPoint(0, 15)},
    };
    for (const Case& c : cases) {
        UIntValue* value = recordedValue(500);
        auto* knob = new UBitmapKnob(URect(c.frame), 0, value, handle, nullptr, UPoint(0, 0));
        window->addSubView(knob);
        const UPoint fitted = knob->fitHandlePoint(c.point);
        EXPECT_EQ(fitted.x, c.fitted.x) << c.name;
        EXPECT_EQ(fitted.y, c.fitted.y) << c.name;
        remove(knob);
        value->release();
    }
    handle->release();
}

TEST_F(KnobTest, theRotatedHandleTurnsWithTheValue) {
    struct Case {
        int32 number;
        uint32 style;
        float degrees;
    };
    // The angle runs counter-clockwise from the top: 135 - 270 x position, with 360 added when
    // that is negative. Position 0.25 gives 67.5, and position 1 gives -135, which is 225.
    // Inverting swaps the two ends.
    const Case cases[] = {
        {0, 0, 135.f}, {500, 0, 0.f}, {1000, 0, 225.f}, {250, 0, 67.5f}, {0, UKnob::kInvert, 225.f},
    };
    for (const Case& c : cases) {
        UIntValue* value = recordedValue(c.number);
        // No bitmap is needed, as the angle follows from the value and the style.
        auto* knob = new UBitmapKnob(URect(kKnobFrame), c.style, value, nullptr, nullptr, UPoint(0, 0));
        EXPECT_NEAR(knob->getHandleAngle(), c.degrees, 0.01f) << c.number;
        knob->release();
        value->release();
    }
}

} // namespace
