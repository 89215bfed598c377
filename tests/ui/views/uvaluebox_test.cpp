// The numeric field as the user steps it: how far one step moves each kind of value, what a
// click, a right click and a drag do in each mouse mode, when a held button repeats (on the
// controller's clock), the arrows, keys and wheel, the value bar's geometry, closing the window
// after a change, and the one mouse-mode preference.
#include "sequencer/ui/views/uvaluebox.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/sliders/upopupslider.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/urationalvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "tests/support/geometryprint.h"
#include "tests/support/ui/filedpreferences.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Counts the edits its values report (message 1 from the value to its controller).
class StepEditCounter : public FController {
public:
    // The sender is ignored, so one counter serves every box of a test. Messages other than
    // kChanged are not counted.
    void notify(CmObject*, int32 message) override {
        if (message == UValue::kChanged) ++edits;
    }
    // Runs on through a test: cases that check it set it back to 0 after building their box, so
    // that only the stroke or step under test is counted.
    int32 edits = 0;
};

// The mouse mode of a test, put back afterwards.
class ScopedMouseMode {
public:
    // The mode is static, shared by all boxes. It is read into previous before the new one is set,
    // since member initializers run before the constructor's body.
    explicit ScopedMouseMode(int32 mode) : previous(UValueBox::mouseMode()) { UValueBox::setMouseMode(mode); }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so no
    // mode leaks into the next case or test.
    ~ScopedMouseMode() { UValueBox::setMouseMode(previous); }
    // A copy would put the mode back a second time, at the end of its own life.
    ScopedMouseMode(const ScopedMouseMode&) = delete;
    ScopedMouseMode& operator=(const ScopedMouseMode&) = delete;

private:
    int32 previous;
};

constexpr int32 kLeft = HeldButton::kLeft;
constexpr int32 kMiddle = HeldButton::kMiddle;
constexpr int32 kRight = HeldButton::kRight;

// Drives one value box at a time with a held button, a fake pointer and a test clock. A test makes
// a value, puts it in a box with addBox, presses, ticks the clock forward and releases. Values
// stay readable after their box has gone, because the fixture holds its own reference to them
// until TearDown.
class ValueBoxTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("w");
        counter = new StepEditCounter;
    }
    // The order matters: the values let go of the counter first, because a box still in the window
    // may keep its value alive after the release here. The window is then closed and the posted
    // messages are delivered, and the counter goes only after that.
    void TearDown() override {
        for (UValue* v : values) {
            v->setController(nullptr, 0, false);
            v->release();
        }
        window->close();
        deliverPosted();
        counter->release();
        WindowTest::TearDown();
    }

    // A box in the window on value (the box takes its own reference; the test keeps one).
    UValueBox* addBox(UValue* value, uint32 style = 0, const FRect& frame = FRect(10, 10, 90, 30)) {
        // Makes the counter the value's controller, so that user edits on the value are counted.
        value->setController(counter, 5, false);
        // Hands the reference from new over to the fixture, which releases it in TearDown. A value
        // must be entered once only, as each entry costs one release.
        values.push_back(value);
        auto* box = new UValueBox(URect(frame), style, value, nullptr);
        window->addSubView(box);
        return box;
    }
    // The caller owns the result and has to get it into values, either through addBox or by hand.
    // A current value inside min and max is expected.
    UIntValue* intValue(int32 min, int32 max, int32 current) {
        auto* v = new UIntValue(min, max);
        v->setValue(current);
        return v;
    }

    // The button stays down after this call, so a test has to end the gesture with releaseButtons
    // before it starts the next one.
    void press(UValueBox* box, int32 buttons, const UPoint& where = UPoint(5, 5), bool doubleClick = false) {
        held.press(*box, buttons, where, doubleClick);
    }
    // Takes a point in the box's frame, which also covers the arrows and the value bar outside the
    // client area. The button is the left one; the result tells whether the box consumed the
    // press.
    bool pressFrame(UValueBox* box, const UPoint& inFrame) { return held.pressFrame(*box, kLeft, inFrame); }
    // The advance counts from the previous tick, so the times in a test add up: ticks of 299 and 1
    // reach 300 ms.
    void tick(UValueBox* box, uint32 advanceMs = 0) { held.tick(*box, advanceMs); }
    void releaseButtons(UValueBox* box) { held.release(*box); }
    // The "Wheel" message as the window sends it.
    int32 wheel(UValueBox* box, double distance, int32 axis = 1, bool inverted = false) {
        FMessage message("Wheel");
        message.setFloat("Distance", distance);
        message.setInt("Axis", axis);
        message.setInt("Inverted", inverted ? 1 : 0);
        // The message lives on the stack for the length of the call. A result of 1 means that the
        // box consumed the wheel.
        return box->handleMessage(&message);
    }

    // Watches for the popup slider while the platform flushes: the frame (screen) of each popup
    // seen open and the pointer then; the button goes up at the first sight so that its drag
    // ends.
    void watchPopupSlider() {
        // The hook stays installed for the rest of the test and captures the fixture, whose
        // members it fills.
        events.onFlush = [this] {
            UPopupSlider* popup = UPopupSlider::getOpenPopup();
            // Several flushes can come while the same popup is open; comparing with the last one
            // seen records it once.
            if (!popup || popup == lastPopupSeen) return;
            lastPopupSeen = popup;
            UPoint at, size;
            popup->getPosition(at);
            popup->getSize(size);
            // Position and size are joined into one rectangle, so tests can check edges and extent
            // alike.
            popupsSeen.push_back(FRect(at.x, at.y, at.x + size.x, at.y + size.y));
            // Read now, while the popup is open, because the pointer is put back when the popup
            // closes.
            pointerWhileOpen = events.mouse;
            events.buttons = 0;
        };
    }

    // Must be declared before events, which refers into it: members are initialized in the order
    // of their declaration.
    HeldButton held{controller};
    FakeEventHandler& events = held.events;
    std::vector<FRect> popupsSeen;
    // Used for comparison only and not dereferenced, as the popup it points to may be gone.
    const UPopupSlider* lastPopupSeen = nullptr;
    UPoint pointerWhileOpen;
    // Replaces waiting: the repeat delays pass when a test ticks the clock, so the checks at 299
    // and 300 ms are exact.
    ScopedTestClock clock;
    JournalWindow* window = nullptr;
    StepEditCounter* counter = nullptr;
    // The references the fixture owns, one for each value, released in TearDown.
    std::vector<UValue*> values;
};

// Calls stepValue directly, without mouse or keys, so only the size of a step and the limits of
// the range are at work. The results are compared as text, which lets one table hold integers,
// floats and fractions.
TEST_F(ValueBoxTest, aStepMovesEachKindOfValueByItsOwnAmount) {
    struct Case {
        const char* name;
        std::function<UValue*()> make;
        // The sign gives the direction and the amount the number of steps in one call.
        int32 n;
        std::function<std::string(UValue*)> read;
        std::string expected;
    };
    auto asInt = [](UValue* v) { return std::to_string(v->getValue()); };
    auto asFloat = [](UValue* v) {
        // Thousandths rounded to a whole number keep float noise out of the comparison: 1.03 reads
        // as "1030".
        const float x = static_cast<UFloatValue*>(v)->getValueFloat();
        return std::to_string(std::lround(x * 1000.0));
    };
    auto asFraction = [](UValue* v) {
        // Numerator and denominator are read as they are stored, so a result that was reduced
        // would show: 3/8 less one step must read 2/8, not 1/4.
        auto* r = static_cast<URationalValue*>(v);
        return std::to_string(r->getNumerator()) + "/" + std::to_string(r->getDenominator());
    };
    // In 0..1000 a step is 1000 / 100 = 10, so 995 would go to 1005 and is held at 1000. The
    // narrowest continuous range, 0..150, has a step of 1.5; the case takes two of them, 75 + 3 =
    // 78, to land on a whole number. At 0..149 the same call counts single units.
    const Case cases[] = {
        // A continuous value over a wide range moves by a hundredth of its range...
        {"0..1000 up", [&] { return intValue(0, 1000, 500); }, 1, asInt, "510"},
        {"0..1000 down", [&] { return intValue(0, 1000, 500); }, -1, asInt, "490"},
        {"0..1000 three up", [&] { return intValue(0, 1000, 500); }, 3, asInt, "530"},
        {"0..1000 stops at the top", [&] { return intValue(0, 1000, 995); }, 1, asInt, "1000"},
        // ...or by a twentieth of a percent with the fine flag.
        {"fine 0..10000 up",
         [&] {
             UIntValue* v = intValue(0, 10000, 5000);
             // With the flag a step is 10000 * 0.0005 = 5. The plain hundredth would be 100 and
             // give 5100.
             v->setFlag40000(true);
             return v;
         },
         1, asInt, "5005"},
        // A range of 149 or less, or a stepwise value, moves by whole units.
        {"0..149 up", [&] { return intValue(0, 149, 50); }, 1, asInt, "51"},
        {"0..200 up is continuous", [&] { return intValue(0, 200, 0); }, 1, asInt, "2"},
        {"0..150 is the narrowest continuous range", [&] { return intValue(0, 150, 75); }, 2, asInt, "78"},
        {"stepwise 0..1000 up",
         [&] {
             UIntValue* v = intValue(0, 1000, 500);
             // Overrides the width of the range: without it this range would step by 10 and end at
             // 510.
             v->setStepwise(true);
             return v;
         },
         1, asInt, "501"},
        {"stepwise 0..1000 five down",
         [&] {
             UIntValue* v = intValue(0, 1000, 500);
             // Five steps down are five units, 500 - 5 = 495; as a continuous value they would
             // take off 50.
             v->setStepwise(true);
             return v;
         },
         -5, asInt, "495"},
        {"integer ten up through the plug", [&] { return intValue(0, 100, 50); }, 10, asInt, "60"},
        {"integer limited by its range", [&] { return intValue(0, 100, 95); }, 10, asInt, "100"},
        // A float value steps by its step, else by ten to the minus precision.
        {"float by its precision",
         [&] {
             auto* v = new UFloatValue(0.f, 10.f);
             // Two decimals give a step of 0.01, so three steps lead from 1.0 to 1.03, read as
             // "1030".
             v->setPrecision(2);
             v->setValueFloat(1.f);
             return static_cast<UValue*>(v);
         },
         3, asFloat, "1030"},
        {"float one up by its precision",
         [&] {
             auto* v = new UFloatValue(0.f, 10.f);
             // One decimal gives a step of 0.1: 1.0 becomes 1.1, read as "1100".
             v->setPrecision(1);
             v->setValueFloat(1.f);
             return static_cast<UValue*>(v);
         },
         1, asFloat, "1100"},
        {"float by its step",
         [&] {
             auto* v = new UFloatValue(0.f, 10.f);
             // The step of 0.25 decides here instead of the precision: 1.0 - 2 * 0.25 = 0.5, read
             // as "500".
             v->setStep(0.25f);
             v->setValueFloat(1.f);
             return static_cast<UValue*>(v);
         },
         -2, asFloat, "500"},
        // A fraction steps its numerator.
        {"rational two up",
         [&] {
             auto* v = new URationalValue;
             // Two steps up make 3 + 2 = 5 over an unchanged 4, so a step may carry the fraction
             // past one.
             v->setFraction(3, 4);
             return static_cast<UValue*>(v);
         },
         2, asFraction, "5/4"},
        {"rational one down",
         [&] {
             auto* v = new URationalValue;
             v->setFraction(3, 8);
             return static_cast<UValue*>(v);
         },
         -1, asFraction, "2/8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UValue* value = c.make();
        UValueBox* box = addBox(value);
        // Cleared after the value has been set up and attached, so that only reports from the step
        // count.
        counter->edits = 0;
        box->stepValue(c.n);
        EXPECT_EQ(c.read(value), c.expected);
        // A lower bound, since one step may report more than once; what matters is that the
        // controller hears of it at all.
        EXPECT_GE(counter->edits, 1) << "a step is a user edit";
    }
}

// Checks the value while the button is still down, so a step seen here belongs to the press itself
// and not to the release. Each case ends its gesture and takes its box out before the next one
// starts.
TEST_F(ValueBoxTest, eachMouseModeGivesClicksAndDragsTheirMeaning) {
    struct Case {
        const char* name;
        int32 mode;
        int32 buttons;
        bool doubleClick;
        // Either 0 or the reversed kind, which swaps what the left and right buttons do in mode 1.
        int32 kind;
        int32 valueAfterPress;
        // Whether the text entry is open after the press. A press that steps must leave it closed.
        bool editing;
    };
    const Case cases[] = {
        {"mode 0: a click types", 0, kLeft, false, 0, 50, true},
        {"mode 1: left decrements", 1, kLeft, false, 0, 49, false},
        {"mode 1: right increments", 1, kRight, false, 0, 51, false},
        {"mode 1: reversed kind, left increments", 1, kLeft, false, UValueBox::kReversedKind, 51, false},
        {"mode 1: reversed kind, right decrements", 1, kRight, false, UValueBox::kReversedKind, 49, false},
        {"mode 1: a double-click types", 1, kLeft, true, 0, 50, true},
        {"mode 2: a press alone does not step", 2, kLeft, false, 0, 50, false},
        {"mode 2: right is the text edit's", 2, kRight, false, 0, 50, true},
        {"mode 2: a double-click types", 2, kLeft, true, 0, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the box is built and pressed; the old mode returns at the end of each pass of
        // the loop.
        ScopedMouseMode mode(c.mode);
        UIntValue* value = intValue(0, 100, 50);
        value->setKind(c.kind);
        UValueBox* box = addBox(value);
        press(box, c.buttons, UPoint(5, 5), c.doubleClick);
        EXPECT_EQ(value->getValue(), c.valueAfterPress);
        // A double-click focuses first; the next one opens the entry.
        if (c.doubleClick && !box->isEditing()) press(box, c.buttons, UPoint(5, 5), true);
        // Checked before the release, so the entry is known to open on the press.
        EXPECT_EQ(box->isEditing(), c.editing);
        releaseButtons(box);
        // The text entry may stay open after the release, but the mouse gesture and the value's
        // edit must both be over.
        EXPECT_FALSE(box->isTracking());
        EXPECT_FALSE(value->isEditing()) << "the gesture's edit has ended";
        // Drops the text entry the click opened, so that the box leaves the window with no typing
        // pending.
        if (box->isEditing()) box->revert();
        window->removeSubView(box);
        // Taking the box out of the window does not free it, so the test releases it. The value
        // lives on through the fixture's reference.
        box->release();
    }
}

// The whole popup gesture runs inside the press: when press returns, the popup has opened and
// closed again. That is why its frame and the pointer are recorded by the flush hook and examined
// only afterwards.
TEST_F(ValueBoxTest, anAltClickInTheSteppingModesOpensThePopupSliderInsteadOfStepping) {
    // The popup opens to the right of the box (vertical) or below it (horizontal), the pointer
    // stands on its handle meanwhile and goes back afterwards; the value is not stepped.
    struct Case {
        const char* name;
        int32 mode;
        // Alt has to stand alone: together with Shift the press counts as a plain click, which
        // steps from 50 to 49 in mode 1.
        uint8 modifiers;
        uint32 style;
        int32 valueAfterPress;
        int32 popups;
        bool below;
    };
    const Case cases[] = {
        {"mode 1: Alt opens", 1, UKeyCode::kAlternate, 0, 50, 1, false},
        {"mode 2: Alt opens", 2, UKeyCode::kAlternate, 0, 50, 1, false},
        {"mode 1: Alt opens below too", 1, UKeyCode::kAlternate, UValueBox::kAltPopupBelow, 50, 1, true},
        {"mode 1: no Alt popup, so it steps", 1, UKeyCode::kAlternate, UValueBox::kNoAltPopup, 49, 0, false},
        {"mode 1: Alt with Shift is no Alt-click", 1, UKeyCode::kAlternate | UKeyCode::kShift, 0, 49, 0,
         false},
    };
    // Installed once for all cases; the records it fills are reset at the start of each one.
    watchPopupSlider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popupsSeen.clear();
        // A new popup may be allocated at the address of the one before; without the reset the
        // hook would take it for the same popup and skip it.
        lastPopupSeen = nullptr;
        ScopedMouseMode mode(c.mode);
        UIntValue* value = intValue(0, 100, 50);
        UValueBox* box = addBox(value, c.style);
        const UPoint pointer(3, 4);
        // Set before the press so that there is a known place for the pointer to come back to.
        events.mouse = pointer;
        controller.setModifiers(c.modifiers);
        press(box, kLeft);
        // Alt is held for the press only, so neither the release nor the next case sees it.
        controller.setModifiers(0);
        EXPECT_EQ(value->getValue(), c.valueAfterPress);
        EXPECT_FALSE(box->isEditing());
        // An ASSERT, because the code below takes the first entry, which an empty list does not
        // have.
        ASSERT_EQ(int32(popupsSeen.size()), c.popups);
        if (c.popups) {
            EXPECT_EQ(events.mouse.toPoint(), pointer.toPoint()) << "the pointer is back";
            EXPECT_NE(pointerWhileOpen.toPoint(), pointer.toPoint()) << "the pointer stood on the handle";
            // The right end of the client area, to which the arrow column is joined. With a frame
            // 80 wide the client is 70 wide, so the expected 10 pixels further put the popup at
            // the frame's right edge.
            UPoint corner(box->getClientWidth(), 0);
            box->clientToScreen(corner);
            // The popup below is centred on the client area: half of its 150 pixels, 75, lie to
            // each side of this point.
            UPoint bottomCentre(box->getClientWidth() / 2, box->getClientHeight());
            box->clientToScreen(bottomCentre);
            const FRect& seen = popupsSeen.front();
            if (c.below) {
                EXPECT_EQ(seen.getWidth(), 150);
                EXPECT_EQ(seen.top, bottomCentre.y + 5);
                EXPECT_EQ(seen.left, bottomCentre.x - 75);
            } else {
                EXPECT_EQ(seen.getHeight(), 150);
                EXPECT_EQ(seen.left, corner.x + 10);
            }
        }
        EXPECT_EQ(UPopupSlider::getOpenPopup(), nullptr) << "closed after the gesture";
        // In the cases that step, the button is still down here. Where a popup opened, the hook
        // has already let it go.
        releaseButtons(box);
        EXPECT_FALSE(value->isEditing());
        window->removeSubView(box);
        box->release();
    }
}

// Holds the right button, which increments in this mode, and checks the value on both sides of
// every delay, so a repeat that comes 1 ms early fails as well as one that is missing.
TEST_F(ValueBoxTest, aHeldClickRepeatsAtOnceThenAfter300And100ThenEvery30Ms) {
    ScopedMouseMode mode(UValueBox::kStepOnClick);
    UIntValue* value = intValue(0, 100, 50);
    UValueBox* box = addBox(value);
    press(box, kRight);
    EXPECT_EQ(value->getValue(), 51) << "at once";
    // The edit stays open while the button is held, so the repeats belong to one gesture; it ends
    // with the release.
    EXPECT_TRUE(value->isEditing());
    struct Step {
        uint32 advance;
        int32 value;
    };
    // Added up, the ticks fall at 299, 300, 399, 400, 429, 430, 460, 490 and 500 ms. Steps are due
    // at 300, 400, 430, 460 and 490, which leads from 51 to 56; the last tick comes 10 ms after a
    // step and changes nothing.
    const Step steps[] = {{299, 51}, {1, 52},  {99, 52}, {1, 53}, {29, 53},
                          {1, 54},   {30, 55}, {30, 56}, {10, 56}};
    for (const Step& s : steps) {
        tick(box, s.advance);
        EXPECT_EQ(value->getValue(), s.value) << "at +" << s.advance << " ms";
    }
    releaseButtons(box);
    EXPECT_FALSE(value->isEditing());
    // Far longer than any of the delays, so a repeat left running would show.
    tick(box, 1000);
    EXPECT_EQ(value->getValue(), 56) << "nothing after the release";
}

// The first press is at the upper box, but every repeat looks at where the pointer is at that
// time. The test moves it off the arrows and then onto the lower box without letting the button
// go.
TEST_F(ValueBoxTest, theArrowsStepAtOnceThenAfter200ThenEvery50MsWhileThePointerIsOnThem) {
    UIntValue* value = intValue(0, 100, 50);
    UValueBox* box = addBox(value);
    // Both boxes are in frame coordinates, as pressFrame expects them.
    const FRect upper = box->arrowBox(true);
    const FRect lower = box->arrowBox(false);
    ASSERT_FALSE(upper.isEmpty());
    ASSERT_EQ(upper.getWidth(), UValueBox::kArrowWidth);
    ASSERT_EQ(upper.right, box->getFrameRect().rect.getWidth()) << "the column is the frame's right edge";

    // The pointer as the platform reports it, over the upper box.
    UPoint onUpper(upper.left + 2, upper.top + 2);
    // From frame to screen in two moves: subtracting the client area's origin gives client
    // coordinates, and clientToScreen does the rest.
    UPoint screen(onUpper.x - box->getClientRect().rect.left, onUpper.y - box->getClientRect().rect.top);
    box->clientToScreen(screen);
    // The repeats follow the platform's pointer, not the point of the press, so both must name the
    // same place.
    events.mouse = screen;
    EXPECT_TRUE(pressFrame(box, onUpper));
    EXPECT_EQ(value->getValue(), 51);
    // 1 stands for the upper box, 2 for the lower one and 0 for none.
    EXPECT_EQ(box->getPressedArrow(), 1);
    tick(box, 199);
    EXPECT_EQ(value->getValue(), 51);
    tick(box, 1);
    EXPECT_EQ(value->getValue(), 52);
    tick(box, 50);
    EXPECT_EQ(value->getValue(), 53);
    // Off the arrows: nothing is pressed and nothing steps.
    events.mouse = UPoint(screen.x - 40, screen.y);
    // The pointer is now 40 pixels to the left, over the text. The time for a repeat passes, but
    // the gesture goes on without a step.
    tick(box, 50);
    EXPECT_EQ(value->getValue(), 53);
    EXPECT_EQ(box->getPressedArrow(), 0);
    // Onto the lower box: it decrements.
    UPoint onLower(lower.left + 2, lower.bottom - 2);
    UPoint lowerScreen(onLower.x - box->getClientRect().rect.left, onLower.y - box->getClientRect().rect.top);
    box->clientToScreen(lowerScreen);
    events.mouse = lowerScreen;
    tick(box, 50);
    // The lower box steps after 50 ms; the first delay of 200 ms is not waited for again when the
    // pointer comes back.
    EXPECT_EQ(value->getValue(), 52);
    EXPECT_EQ(box->getPressedArrow(), 2);
    releaseButtons(box);
    EXPECT_EQ(box->getPressedArrow(), 0);
    EXPECT_FALSE(value->isEditing());

    // A reversed value swaps the boxes.
    value->setKind(UValueBox::kReversedKind);
    // The pointer returns to the upper box, which now decrements: 52 becomes 51.
    events.mouse = screen;
    pressFrame(box, onUpper);
    EXPECT_EQ(value->getValue(), 51);
    releaseButtons(box);
}

// Distance alone makes the steps; the clock moves only so that the box gets to look at the
// pointer. What is left after a step is carried on to the next move.
TEST_F(ValueBoxTest, aDragStepsOnceOnItsFirstMoveThenOnceEveryThreePixels) {
    ScopedMouseMode mode(UValueBox::kStepOnDrag);
    UIntValue* value = intValue(0, 100, 50);
    UValueBox* box = addBox(value);
    // The starting point from which the first move is measured.
    events.mouse = UPoint(400, 400);
    press(box, kLeft);
    EXPECT_EQ(value->getValue(), 50);
    struct Move {
        int32 y;
        int32 value;
    };
    // Upward is positive; the first move counts one step and its distance stays in the sum.
    const Move moves[] = {{399, 51}, {399, 51}, {397, 52}, {396, 52},
                          {393, 53}, {402, 51}, {403, 50}, {404, 50}};
    for (const Move& m : moves) {
        events.mouse = UPoint(400, m.y);
        tick(box, 10);
        EXPECT_EQ(value->getValue(), m.value) << "at y " << m.y;
    }
    releaseButtons(box);
    EXPECT_FALSE(value->isEditing());

    // A reversed value: up decrements.
    value->setValue(50);
    value->setKind(UValueBox::kReversedKind);
    events.mouse = UPoint(400, 400);
    press(box, kLeft);
    events.mouse = UPoint(400, 390);
    tick(box, 10);
    // Ten pixels in one go are still a single step, because the first move counts one whatever its
    // length: 50 becomes 49, not 47.
    EXPECT_EQ(value->getValue(), 49);
    releaseButtons(box);
}

// Reads the activation from the calls recorded by the fake platform windows, so it covers what
// reaches the platform and not just the desktop's own idea of the active window.
TEST_F(ValueBoxTest, aDragMakesTheBoxsWindowActiveAndGivesTheActivationBackAfterwards) {
    ScopedMouseMode mode(UValueBox::kStepOnDrag);
    JournalWindow* other = openWindow("other");
    other->activate(true);
    ASSERT_EQ(desktop->getActiveWindow(), other);
    UIntValue* value = intValue(0, 100, 50);
    UValueBox* box = addBox(value);
    FakePlatformWindow* own = factory.fakeOf(window);
    FakePlatformWindow* previous = factory.fakeOf(other);
    // Both pointers are used below, so the test stops here if either window has no fake.
    ASSERT_TRUE(own && previous);
    // Opening and activating the windows has left calls in both lists; only those of the drag are
    // to count.
    own->calls.clear();
    previous->calls.clear();
    events.mouse = UPoint(400, 400);
    press(box, kLeft);
    EXPECT_NE(std::find(own->calls.begin(), own->calls.end(), "activate"), own->calls.end());
    EXPECT_EQ(std::find(previous->calls.begin(), previous->calls.end(), "activate"), previous->calls.end());
    releaseButtons(box);
    EXPECT_NE(std::find(previous->calls.begin(), previous->calls.end(), "activate"), previous->calls.end())
        << "the window active before the drag is active again";
    other->close();
}

// While the button is held, the pointer's height against the press sets the direction at every
// repeat: above steps up, below steps down, and level keeps the last direction. The value runs 50,
// 51, 52, 51, 50, 52.
TEST_F(ValueBoxTest, theMiddleButtonStepsTowardThePointerAndDoublesWithShift) {
    UIntValue* value = intValue(0, 100, 50);
    UValueBox* box = addBox(value);
    events.mouse = UPoint(400, 400);
    press(box, kMiddle);
    EXPECT_EQ(value->getValue(), 51) << "level with the press: upward at first";
    tick(box, UValueBox::kMiddleRepeat);
    EXPECT_EQ(value->getValue(), 52);
    events.mouse = UPoint(400, 420);
    tick(box, UValueBox::kMiddleRepeat);
    EXPECT_EQ(value->getValue(), 51);
    events.mouse = UPoint(400, 400);
    tick(box, UValueBox::kMiddleRepeat);
    EXPECT_EQ(value->getValue(), 50) << "level: the last direction again";
    // Shift goes down in the middle of the gesture and works from the next repeat on: two units up
    // instead of one, 50 to 52.
    controller.setModifiers(UKeyCode::kShift);
    events.mouse = UPoint(400, 380);
    tick(box, UValueBox::kMiddleRepeat);
    EXPECT_EQ(value->getValue(), 52);
    controller.setModifiers(0);
    releaseButtons(box);
    EXPECT_FALSE(value->isEditing());
}

// With a range of 0..100 a step is one unit, so the arrow keys move by 1 and the page keys by 10.
// Each stroke opens and closes its own edit.
TEST_F(ValueBoxTest, keysStepAndCtrlPlusMinusNudge) {
    struct Case {
        const char* name;
        UKeyCode key;
        bool taken;
        int32 value;
    };
    const Case cases[] = {
        {"Up", UKeyCode(0, UKeyCode::kUp, 0), true, 51},
        {"Down", UKeyCode(0, UKeyCode::kDown, 0), true, 49},
        {"PgUp: ten steps", UKeyCode(0, UKeyCode::kPageUp, 0), true, 60},
        {"PgDown: ten steps", UKeyCode(0, UKeyCode::kPageDown, 0), true, 40},
        {"Ctrl +", UKeyCode(u'+', 0, UKeyCode::kControl), true, 51},
        {"Ctrl Shift -", UKeyCode(u'-', 0, UKeyCode::kControl | UKeyCode::kShift), true, 49},
        {"Alt+Up is not a step", UKeyCode(0, UKeyCode::kUp, UKeyCode::kAlternate), false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIntValue* value = intValue(0, 100, 50);
        UValueBox* box = addBox(value);
        counter->edits = 0;
        const bool taken = box->onKeyDown(c.key);
        // Only a taken stroke has its result checked. For Alt+Up the test asks just that the value
        // stays.
        if (c.taken) {
            EXPECT_TRUE(taken);
        }
        EXPECT_EQ(value->getValue(), c.value);
        EXPECT_FALSE(value->isEditing());
        // An expected 50 means that no step was made, so there is no report to ask for.
        if (c.value != 50) {
            EXPECT_GE(counter->edits, 1);
        }
        window->removeSubView(box);
        box->release();
    }
}

// Inverting the wheel and reversing the value each turn the direction round. The boxes carry the
// style that closes the window after a change, which the check after the loop relies on.
TEST_F(ValueBoxTest, theWheelStepsUnlessItIsHorizontalTinyOrTheValueDisabled) {
    struct Case {
        const char* name;
        double distance;
        int32 axis;
        bool inverted;
        int32 kind;
        bool enabled;
        int32 value;
    };
    const Case cases[] = {
        {"up", 1.0, 1, false, 0, true, 51},
        {"down", -1.0, 1, false, 0, true, 49},
        {"inverted", 1.0, 1, true, 0, true, 49},
        {"reversed kind", 1.0, 1, false, UValueBox::kReversedKind, true, 49},
        {"horizontal axis", 1.0, 2, false, 0, true, 50},
        {"too small", 0.000001, 1, false, 0, true, 50},
        {"disabled", 1.0, 1, false, 0, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIntValue* value = intValue(0, 100, 50);
        value->setKind(c.kind);
        UValueBox* box = addBox(value, UValueBox::kCloseAfterChange);
        value->plugSetEnabled(c.enabled);
        // The result is 1 even where the wheel steps nothing, so an ignored wheel movement does
        // not go on to another view.
        EXPECT_EQ(wheel(box, c.distance, c.axis, c.inverted), 1) << "always consumed";
        EXPECT_EQ(value->getValue(), c.value);
        EXPECT_FALSE(value->isEditing());
        window->removeSubView(box);
        box->release();
    }
    // Closing would be a posted message, so it has to be delivered before an open window proves
    // anything.
    deliverPosted();
    EXPECT_TRUE(window->isWindowOpen()) << "wheel steps never close the window";
}

TEST_F(ValueBoxTest, aWheelStepEndsItsEditUnacceptedWhereKeysAndArrowsAccept) {
    // The value reports the end of every edit; the end of an edit not accepted carries the mark.
    struct EndMarks : public FController {
        void notify(CmObject* sender, int32 message) override {
            // The flag is read during the report, so each entry holds the mark as it stood at that
            // moment.
            if (message == UValue::kChanged)
                marked.push_back(static_cast<UValue*>(sender)->hasFlag(UValue::kEditEndMark));
        }
        std::vector<bool> marked;
    };
    auto* marks = new EndMarks;
    UIntValue* value = intValue(0, 100, 50);
    UValueBox* box = addBox(value);
    value->setController(marks, 5, false);
    // Makes the value report the end of an edit too, which is the report whose mark is examined
    // here.
    value->setFlag(UValue::kAlwaysReportEditEnd, true);
    wheel(box, 1.0);
    // Guards the back() that follows, which needs an entry. The last entry is the report of the
    // edit's end.
    ASSERT_FALSE(marks->marked.empty());
    EXPECT_TRUE(marks->marked.back()) << "the wheel's edit ends unaccepted";
    marks->marked.clear();
    box->onKeyDown(UKeyCode(0, UKeyCode::kUp, 0));
    ASSERT_FALSE(marks->marked.empty());
    EXPECT_FALSE(marks->marked.back()) << "a key's edit ends accepted";
    marks->marked.clear();
    const FRect upper = box->arrowBox(true);
    pressFrame(box, UPoint(upper.left + 1, upper.top + 1));
    releaseButtons(box);
    ASSERT_FALSE(marks->marked.empty());
    EXPECT_FALSE(marks->marked.back()) << "an arrow click's edit ends accepted";
    // One step each from the wheel, the key and the arrow: 50 + 3.
    EXPECT_EQ(value->getValue(), 53);
    // The value outlives this listener, so it has to point elsewhere before the listener is
    // released.
    value->setController(counter, 5, false);
    marks->release();
}

// A press on the text and a key are left alone, whereas a press on the arrows is consumed but
// starts no gesture. The value stays at 50 through all three.
TEST_F(ValueBoxTest, aDisabledValueIgnoresClicksKeysAndArrows) {
    ScopedMouseMode mode(UValueBox::kStepOnClick);
    UIntValue* value = intValue(0, 100, 50);
    UValueBox* box = addBox(value);
    value->plugSetEnabled(false);
    press(box, kLeft);
    EXPECT_FALSE(box->isTracking());
    EXPECT_FALSE(box->onKeyDown(UKeyCode(0, UKeyCode::kUp, 0)));
    const FRect upper = box->arrowBox(true);
    EXPECT_TRUE(pressFrame(box, UPoint(upper.left + 1, upper.top + 1))) << "consumed";
    EXPECT_FALSE(box->isTracking());
    EXPECT_EQ(value->getValue(), 50);
    // No gesture began, so there is none to end through the box; the fake button is simply put up.
    events.buttons = 0;
}

TEST_F(ValueBoxTest, closeAfterChangeClosesTheWindowAfterAnArrowClick) {
    // A window of its own, which the close takes away.
    JournalWindow* closing = openWindow("closing");
    UIntValue* value = intValue(0, 100, 50);
    // Done by hand because addBox would put the box in the fixture's window. The reference kept in
    // values lets the value outlive the closing window and its box.
    value->setController(counter, 5, false);
    values.push_back(value);
    auto* box = new UValueBox(URect(FRect(10, 10, 90, 30)), UValueBox::kCloseAfterChange, value, nullptr);
    closing->addSubView(box);
    const FRect upper = box->arrowBox(true);
    pressFrame(box, UPoint(upper.left + 1, upper.top + 1));
    releaseButtons(box);
    EXPECT_EQ(value->getValue(), 51);
    // The close is posted, not carried out within the click. Once it has been delivered, neither
    // box nor closing may be used.
    deliverPosted();
    EXPECT_NE(std::find(windowJournal.begin(), windowJournal.end(), "closing destroyed"),
              windowJournal.end());
}

TEST_F(ValueBoxTest, theLayoutGivesUpTheArrowColumnAndTheBarStrip) {
    struct Case {
        const char* name;
        uint32 style;
        // In frame coordinates, for the default frame of 80 by 20. The arrows take 10 pixels on
        // the right, or 7 in the led style; a value bar takes 2 at the top and 4 at the bottom.
        FRect client;
    };
    const Case cases[] = {
        {"arrows", 0, FRect(0, 0, 70, 20)},
        {"no arrows", UValueBox::kNoArrows, FRect(0, 0, 80, 20)},
        {"led arrows", UTextDisplay::kLed, FRect(0, 0, 73, 20)},
        {"value bar", UValueBox::kValueBar, FRect(0, 2, 70, 16)},
        {"value bar, no arrows", UValueBox::kValueBar | UValueBox::kNoArrows, FRect(0, 2, 80, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UValueBox* box = addBox(intValue(0, 100, 50), c.style);
        EXPECT_EQ(box->getClientRect().rect, c.client);
        window->removeSubView(box);
        box->release();
    }
}

// Here the box sets its own width: the 190 pixels it is given only fix where it starts. The
// expected width is built from the client and caption widths the box reports, so it does not
// depend on the font.
TEST_F(ValueBoxTest, aBoxWithACaptionSizesItselfAroundTextCaptionAndArrows) {
    struct Case {
        const char* name;
        uint32 style;
        int32 besides; // beyond the text area and the caption's 6 pixels
    };
    UScheme* scheme = window->getScheme();
    // The margin on either side of the text, hence counted twice below. Without a scheme the test
    // reckons with 2.
    const int32 m = scheme ? scheme->getMetric(5) : 2;
    const Case cases[] = {
        {"arrows", 0, 2 * m + UValueBox::kArrowWidth},
        {"led", UTextDisplay::kLed, UValueBox::kLedArrowWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = intValue(0, 100, 5);
        // Entered by hand, as addBox makes boxes without a caption. These values have no
        // controller, since no edits are counted.
        values.push_back(value);
        auto* box = new UValueBox(URect(FRect(10, 10, 200, 30)), c.style, value, u"Gain");
        window->addSubView(box);
        ASSERT_TRUE(box->hasCaption());
        EXPECT_EQ(box->getFrameRect().rect.getWidth(),
                  box->getClientWidth() + box->getCaptionWidth() + 6 + c.besides);
        EXPECT_EQ(box->getFrameRect().rect.left, 10) << "the left edge stays";
        window->removeSubView(box);
        box->release();
    }
    // A bar below the text: the frame grows to hold a line of text and the strip.
    auto* value = intValue(0, 100, 5);
    values.push_back(value);
    // The frame is only 4 pixels high, less than the strip and a line of text need, so the box has
    // to grow.
    auto* barred = new UValueBox(URect(FRect(10, 10, 200, 14)), UValueBox::kValueBar, value, u"Gain");
    window->addSubView(barred);
    EXPECT_GT(barred->getClientHeight(), 0) << "the text keeps a line";
    EXPECT_GE(barred->getFrameRect().rect.getHeight(),
              barred->getClientHeight() + UValueBox::kValueBarTop + UValueBox::kValueBarBottom);
    window->removeSubView(barred);
    barred->release();
}

TEST_F(ValueBoxTest, theHandleSitsWhereTheNormalizedValueSays) {
    // 68 pixels wide. The handle's left edge runs from 1 to 66, which leaves 3 pixels for the
    // handle at the right end and 65 for its travel.
    const FRect bar(1, 17, 69, 20);
    struct Case {
        float normalized;
        int32 left;
    };
    // Half of the travel is 1 + 32.5 = 33.5, rounded to 34; a quarter is 1 + 16.25 = 17.25,
    // rounded to 17. Values outside 0..1 are held at the ends.
    const Case cases[] = {{0.f, 1}, {1.f, 66}, {0.5f, 34}, {0.25f, 17}, {-1.f, 1}, {2.f, 66}};
    for (const Case& c : cases)
        EXPECT_EQ(UValueBox::handlePosition(bar, c.normalized), c.left) << c.normalized;
}

TEST_F(ValueBoxTest, aPressOnTheValueBarOpensThePopupSliderBelowTheBox) {
    UIntValue* value = intValue(0, 100, 50);
    UValueBox* box = addBox(value, UValueBox::kValueBar);
    const FRect bar = box->valueBarRect();
    ASSERT_FALSE(bar.isEmpty());
    // The client area ends at 16 with a bar, so the bar begins at 17 and one pixel stays free
    // between text and bar.
    EXPECT_EQ(bar.top, box->getClientRect().rect.bottom + 1);
    watchPopupSlider();
    EXPECT_TRUE(pressFrame(box, UPoint(bar.left + 5, bar.top + 1)));
    // The popup has come and gone within the press; the hook's record is what is left to check,
    // and front() needs an entry.
    ASSERT_EQ(popupsSeen.size(), 1u);
    EXPECT_EQ(popupsSeen.front().getWidth(), 150) << "a horizontal popup";
    EXPECT_FALSE(box->isEditing());
    // Opening the slider and letting go without a move leaves the value as it was.
    EXPECT_EQ(value->getValue(), 50);
    events.buttons = 0;
}

TEST_F(ValueBoxTest, aChangedValueRedrawsTheFrameOfABoxWithAValueBar) {
    UIntValue* value = intValue(0, 100, 50);
    UValueBox* box = addBox(value, UValueBox::kValueBar);
    FakePlatformWindow* fake = factory.fakeOf(window);
    ASSERT_NE(fake, nullptr);
    // Adding the box may have invalidated areas already; only those that follow the change are of
    // interest.
    fake->invalidated.clear();
    value->setValue(60);
    // Hands the box the change message directly, so the test does not wait for the update to be
    // delivered.
    box->notify(value, UValue::kChanged);
    bool frameRedrawn = false;
    // Height tells the two redraws apart: the client area is 14 pixels high with a bar, the frame
    // 20. Redrawing the text alone would leave the handle at its old place.
    for (const FRect& r : fake->invalidated)
        if (r.getHeight() >= box->getFrameRect().rect.getHeight()) frameRedrawn = true;
    EXPECT_TRUE(frameRedrawn);
}

// Only a box whose plain click types takes the focus: mode 0 without a popup style. Each of the
// other cases changes just one of the two conditions.
TEST_F(ValueBoxTest, focusFollowsTheMouseModeAndThePopupStyles) {
    struct Case {
        const char* name;
        int32 mode;
        uint32 style;
        bool focusable;
    };
    const Case cases[] = {
        {"mode 0", 0, 0, true},
        {"mode 1", 1, 0, false},
        {"mode 2", 2, 0, false},
        {"popup below", 0, UValueBox::kPopupBelow, false},
        {"popup right", 0, UValueBox::kPopupRight, false},
    };
    for (const Case& c : cases) {
        ScopedMouseMode mode(c.mode);
        UValueBox* box = addBox(intValue(0, 100, 50), c.style);
        EXPECT_EQ(box->isFocusable(), c.focusable) << c.name;
        window->removeSubView(box);
        box->release();
    }
}

TEST_F(ValueBoxTest, theConstructorWithARangeMakesItsOwnValue) {
    // The numbers are the current value, the minimum and the maximum, in that order. The box makes
    // the value itself, so the test has nothing to release.
    UValueBox box(URect(FRect(0, 0, 60, 18)), 0, 7, 2, 9, nullptr);
    UValue* value = box.getValue();
    ASSERT_TRUE(value->isTypeOf("UIntValue"));
    EXPECT_EQ(value->getValue(), 7);
    EXPECT_EQ(value->getMin(), 2);
    EXPECT_EQ(value->getMax(), 9);
    // Without arguments the box still has a value, with 100 as its upper limit.
    UValueBox plain;
    EXPECT_TRUE(plain.getValue()->isTypeOf("UIntValue"));
    EXPECT_EQ(plain.getValue()->getMax(), 100);
    // The type test also answers for a base class, so a value box passes as a text edit.
    EXPECT_TRUE(box.isTypeOf("UTextEdit"));
}

// Needs no window, only the settings pool and the static mouse mode. Both outlast a test, so the
// stored section is removed before and after, and the mode goes back to 0.
class ValueBoxPreferenceTest : public ::testing::Test {
protected:
    void SetUp() override { FDefaultPool::instance()->removeDefaults(UValueBox::kMouseModeSection); }
    void TearDown() override {
        FDefaultPool::instance()->removeDefaults(UValueBox::kMouseModeSection);
        UValueBox::setMouseMode(0);
    }
};

// Follows the preference through its life: registering, a choice made on the page, a mode set by
// the program, and storing. The list's index and the mode are the same number throughout.
TEST_F(ValueBoxPreferenceTest, theMouseModePreferenceKeepsTheModeAndTheListInStep) {
    // Has to come before the manager is installed, as it checks the answer given without one.
    EXPECT_FALSE(UValueBox::registerMouseModePreference()) << "no manager: nothing to register with";
    GPreferenceManager manager;
    GPreferenceManager::install(&manager);
    ASSERT_TRUE(UValueBox::registerMouseModePreference());
    EXPECT_TRUE(UValueBox::registerMouseModePreference()) << "a second call keeps the one entry";
    EXPECT_EQ(testsupport::countFiled(manager), 1);
    auto* preference =
        static_cast<GPreferenceValue*>(testsupport::filedUnderKey(manager, UValueBox::kMouseModeKey));
    ASSERT_NE(preference, nullptr);
    EXPECT_EQ(std::u16string(preference->getTitle().text16()), u"Value Box/Time Control Mode");
    EXPECT_EQ(preference->getValue()->getTag(), 123);
    EXPECT_EQ(preference->getControlKind(), GPreferenceValue::kOptionMenu);
    EXPECT_STREQ(preference->getGroup().text8(), "UValueBox");
    EXPECT_STREQ(preference->getKey().text8(), "Mouse Mode");
    ASSERT_TRUE(preference->getValue()->isTypeOf("UStringListValue"));
    String entry;
    // Index 2 is the third entry and names the mode of the same number.
    preference->getValue()->textForValue(2, entry);
    EXPECT_EQ(std::u16string(entry.text16()), u"Increment/Decrement on Left-Click and Drag");

    // Written from the page: the mode takes the index.
    preference->getValue()->setValueWith(2, true);
    EXPECT_EQ(UValueBox::mouseMode(), 2);
    // Filled from the program: the list shows the mode.
    UValueBox::setMouseMode(1);
    // Setting the mode does not by itself show in the list here: the callback, called with false,
    // brings the mode into the value.
    preference->getChangeCallback()(preference->getValue(), false);
    EXPECT_EQ(preference->getValue()->getValue(), 1);
    // Saved and read back at the next start.
    preference->store();
    // No valid mode, so a read that failed to fill it in could not pass for a stored one.
    int32 stored = -1;
    ASSERT_TRUE(
        FDefaultPool::instance()->getInt(UValueBox::kMouseModeSection, UValueBox::kMouseModeKey, stored));
    EXPECT_EQ(stored, 1);
}

// The modes run from 0 to 2, and a stored number outside them is moved to the nearer end: 7
// becomes 2 and -3 becomes 0.
TEST_F(ValueBoxPreferenceTest, aStoredModeIsTakenWhenTheSettingsAreRestoredAndBoundedToTheThreeModes) {
    struct Case {
        int64 stored;
        int32 mode;
    };
    const Case cases[] = {{2, 2}, {1, 1}, {0, 0}, {7, 2}, {-3, 0}};
    for (const Case& c : cases) {
        // Stored before the preference is registered, as it would be at the start of the program.
        FDefaultPool::instance()->setInt(UValueBox::kMouseModeSection, UValueBox::kMouseModeKey, c.stored);
        // Clears what the case before left, so a mode of 1 or 2 at the end can only have come from
        // the stored number.
        UValueBox::setMouseMode(0);
        // A new manager for each case, so that each one registers its own entry and restores it
        // from the pool.
        GPreferenceManager manager;
        GPreferenceManager::install(&manager);
        ASSERT_TRUE(UValueBox::registerMouseModePreference());
        // What the settings pool's after-load step does.
        manager.restoreAll();
        EXPECT_EQ(UValueBox::mouseMode(), c.mode) << "stored " << c.stored;
    }
}

} // namespace
