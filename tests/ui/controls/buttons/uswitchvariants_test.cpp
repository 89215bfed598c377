// The switch variants: a blinking switch's period and when it blinks at all (rates that give no
// whole period never blink), a text switch that sizes itself to its title and edits it in place,
// the texts of a state-text switch, the icon an icon switch shows and when a transparent button
// draws anything.
#include "sequencer/ui/controls/buttons/ublinkswitch.h"
#include "sequencer/ui/controls/buttons/uiconswitch.h"
#include "sequencer/ui/controls/buttons/utextswitch.h"
#include "sequencer/ui/controls/buttons/utransparentbutton.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test runs with an open window and a clock that moves only when a test sets TestClock::now.
// Idle messages are also sent by hand, so a blink phase depends on the numbers in the test and not
// on how fast it runs.
class SwitchVariantsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("w");
    }
    // Closing the window can leave posted messages behind. They are delivered here, before the
    // base fixture is taken down, so that none of them arrives after what it refers to is gone.
    void TearDown() override {
        window->close();
        deliverPosted();
        WindowTest::TearDown();
    }

    // The pressed state of a blinking switch at each millisecond of one period, after an idle
    // step at that tick.
    std::vector<bool> pressedOverPeriod(UBlinkSwitch& blink, int32 period) {
        std::vector<bool> pressed;
        FMessage idle(IMainLoop::kIdleMessage);
        for (int32 ms = 0; ms < period; ++ms) {
            // The tick is a whole multiple of the period plus ms, so ms is the phase itself: for a
            // period of 500 the ticks run from 500000 to 500499, and 500000 divides by 500 without
            // remainder.
            TestClock::now = uint32(period * 1000 + ms);
            blink.handleMessage(&idle);
            pressed.push_back(blink.getVisualState() == USwitch::kPressedState);
        }
        return pressed;
    }

    // The base fixture is constructed before this member, so its controller already exists when it
    // is handed over here.
    HeldButton held{controller};
    ScopedTestClock clock;
    JournalWindow* window = nullptr;
};

TEST_F(SwitchVariantsTest, aBlinkingSwitchShowsItsPressedFrameInTheSecondHalfOfEachPeriod) {
    auto* value = new UIntValue(0, 1);
    value->setValue(1);
    auto* blinkValue = new UIntValue(0, 1);
    // The switch is on and the blink value is 0, which together make it blink. A rate of 120 a
    // minute gives 60000 / 120 = 500 ms for a period.
    auto* blink = new UBlinkSwitch(URect(FRect(0, 0, 10, 10)), nullptr, value, blinkValue, nullptr, 120);
    window->addSubView(blink);
    EXPECT_EQ(blink->getInterval(), 500);
    EXPECT_TRUE(blink->isBlinking());
    const std::vector<bool> pressed = pressedOverPeriod(*blink, 500);
    // The change comes strictly after the half: tick 250 still shows the normal frame and 251 is
    // the first pressed one, so a period has 251 normal and 249 pressed ticks.
    for (int32 ms = 0; ms < 500; ++ms) EXPECT_EQ(pressed[size_t(ms)], ms >= 251) << ms << " ms";

    // The blink value going on stops the blinking; the switch stays in its normal on frame.
    blinkValue->setValue(1);
    // The change is passed on by hand, so this test does not depend on deferred updates being
    // delivered; the copy test below covers that path.
    blink->notify(blinkValue, UValue::kChanged);
    EXPECT_FALSE(blink->isBlinking());
    EXPECT_EQ(blink->getVisualState(), USwitch::kNormal);
    // Frames are grouped by value, with one group of getStatesPerValue() frames for each. Value 1
    // therefore starts one whole group in, and the normal state adds nothing to that.
    EXPECT_EQ(blink->getFrameIndex(), blink->getStatesPerValue() * 1);
    blinkValue->release();
    value->release();
}

TEST_F(SwitchVariantsTest, aRateThatGivesNoWholePeriodNeverBlinks) {
    struct Case {
        const char* name;
        int32 rate;
        int32 interval;
        bool blinking;
    };
    // The period is the whole-number quotient of 60000 and the rate: 60000 gives 1 ms, the
    // shortest that can blink, and 60001 would give 0. Zero cannot be divided by, and -30 would
    // give -2000; both have to end as interval 0 and no blinking.
    const Case cases[] = {
        {"120 a minute", 120, 500, true}, {"60000 a minute", 60000, 1, true},        {"zero", 0, 0, false},
        {"negative", -30, 0, false},      {"above 60000 a minute", 60001, 0, false},
    };
    for (const Case& c : cases) {
        // Given at construction.
        auto* value = new UIntValue(0, 1);
        value->setValue(1);
        auto* blinkValue = new UIntValue(0, 1);
        auto* blink =
            new UBlinkSwitch(URect(FRect(0, 0, 10, 10)), nullptr, value, blinkValue, nullptr, c.rate);
        window->addSubView(blink);
        EXPECT_EQ(blink->getInterval(), c.interval) << c.name;
        EXPECT_EQ(blink->isBlinking(), c.blinking) << c.name;
        FMessage idle(IMainLoop::kIdleMessage);
        // At 12345 a 500 ms period would be at phase 345, in its pressed half. A switch that
        // wrongly kept blinking at the old rate would show it here, which gives the check for the
        // normal state its meaning.
        TestClock::now = 12345;
        blink->handleMessage(&idle);
        if (!c.blinking) {
            EXPECT_EQ(blink->getVisualState(), USwitch::kNormal) << c.name;
        }
        // The view is taken out of the window before it is released, so the window does not keep a
        // pointer to it into the next case.
        window->removeSubView(blink);
        blink->release();

        // Read from a rate value that changes while the switch blinks.
        auto* rate = new UIntValue(-100000, 100000);
        rate->setValue(120);
        // Starting from a valid 120 makes the switch really blink first, so the invalid cases test
        // stopping and not just a failure to start.
        blink = new UBlinkSwitch(URect(FRect(0, 0, 10, 10)), nullptr, value, blinkValue, rate, 120);
        window->addSubView(blink);
        ASSERT_TRUE(blink->isBlinking()) << c.name;
        rate->setValue(c.rate);
        blink->notify(rate, UValue::kChanged);
        EXPECT_EQ(blink->getInterval(), c.interval) << c.name << " (rate value)";
        EXPECT_EQ(blink->isBlinking(), c.blinking) << c.name << " (rate value)";
        // The clock still stands at 12345, so phase 345 of the earlier 500 ms period applies here
        // too: a leftover interval would give the pressed frame.
        blink->handleMessage(&idle);
        if (!c.blinking) {
            EXPECT_EQ(blink->getVisualState(), USwitch::kNormal) << c.name << " (rate value)";
        }
        window->removeSubView(blink);
        blink->release();
        rate->release();
        blinkValue->release();
        value->release();
    }
}

TEST_F(SwitchVariantsTest, aCopyBlinksWithTheValuesAndForgetsABlinkValueThatGoesAway) {
    auto* value = new UIntValue(0, 1);
    value->setValue(1);
    auto* blinkValue = new UIntValue(0, 1);
    // The blink value starts at 1, so the copy must begin without blinking. That shows it has
    // taken over the blink value and not only the rate.
    blinkValue->setValue(1);
    auto* rate = new UIntValue(0, 1000);
    rate->setValue(120);
    auto* blink = new UBlinkSwitch(URect(FRect(0, 0, 10, 10)), nullptr, value, blinkValue, rate, 120);
    auto* copy = static_cast<UBlinkSwitch*>(blink->clone());
    // The original goes before the copy is used, so whatever the copy hears later has to come
    // through its own connection to the values.
    blink->release();
    window->addSubView(copy);
    EXPECT_FALSE(copy->isBlinking());

    // The copy hears the blink value and the rate value of the original.
    blinkValue->setValue(0);
    // No notify call is made by hand here. The copy learns of the change only if it is registered
    // with the value, and then when the deferred updates are delivered.
    controller.deliverDeferredUpdates();
    EXPECT_TRUE(copy->isBlinking());
    rate->setValue(60);
    controller.deliverDeferredUpdates();
    // The new rate of 60 gives 60000 / 60 = 1000 ms; the 120 passed to the constructor would still
    // give 500.
    EXPECT_EQ(copy->getInterval(), 1000);

    // A blink value that goes away is forgotten: blinking stops and later changes are safe.
    blinkValue->release();
    // The blink value stood at 0, the state that lets the switch blink, when it was released.
    // Blinking has to end at once, with no deferred update delivered in between.
    EXPECT_FALSE(copy->isBlinking());
    // Off and on again is a change that could start the blinking anew. With the blink value gone
    // the switch must neither start nor touch the old pointer.
    value->setValue(0);
    controller.deliverDeferredUpdates();
    value->setValue(1);
    controller.deliverDeferredUpdates();
    EXPECT_FALSE(copy->isBlinking());
    window->removeSubView(copy);
    copy->release();
    rate->release();
    value->release();
}

TEST_F(SwitchVariantsTest, anAutoWidthTextSwitchGrowsToItsTitleAndNeverShrinks) {
    struct Case {
        const char* name;
        int32 alignment;
        int32 offsetX;
        uint32 attach;
        // The room beside the title's width, and how far the frame grows (-1: from 20 pixels).
        int32 room;
        int32 growth;
        // The frame's new left and right edge relative to the old ones.
        int32 leftMove, rightMove;
    };
    // With both edges attached the growth is shared between them, while a single attached edge
    // lets only that edge move.
    const uint32 both = UView::kAttachLeft | UView::kAttachRight;
    const Case cases[] = {
        // A 40-pixel title gives 65, 50 and 75.
        {"no alignment", 0, 0, 0, 25, -1, 0, 0},
        {"aligned", UDrawDevice::kLeft, 0, 0, 10, -1, 0, 0},
        {"text offset 5", 0, 5, 0, 35, -1, 0, 0},
        // Growing by 11 about the centre, truncated toward zero: 5 to the left, 6 to the right.
        {"attached both sides", 0, 0, both, 25, 11, -5, 6},
        {"attached right", 0, 0, UView::kAttachRight, 25, 11, -11, 0},
        {"attached left", 0, 0, UView::kAttachLeft, 25, 11, 0, 11},
    };
    for (const Case& c : cases) {
        auto* text =
            new UTextSwitch(URect(FRect(0, 0, 20, 20)), nullptr, u"", USwitch::kPush | USwitch::kAutoWidth);
        window->addSubView(text);
        text->setAttach(c.attach);
        text->setAlignment(c.alignment);
        text->setTextOffset(UPoint(c.offsetX, 0));
        text->setTitle(u"abcd");
        // The text is measured and not assumed to be 40 pixels, so the test holds for any font.
        // The room of 35 for an offset of 5 is the plain 25 plus the offset counted twice.
        const int32 needed = text->getTextWidth() + c.room;
        EXPECT_EQ(text->getNeededWidth(), needed) << c.name;
        FRect expected(0, 0, needed, 20);
        if (c.growth > 0) {
            // From a frame 11 pixels narrower than the title asks for.
            const FRect start(0, 0, needed - c.growth, 20);
            // The title is emptied first so that setting "abcd" again is a real change. The width
            // has to be set directly, because a shorter title does not shrink the frame. With a
            // need of 65 the start is 0 to 54; attached both sides it becomes -5 to 60, attached
            // right -11 to 54, attached left 0 to 65.
            text->setTitle(u"");
            text->setSize(URect(start), false);
            text->setTitle(u"abcd");
            expected = FRect(start.left + c.leftMove, 0, start.right + c.rightMove, 20);
        }
        EXPECT_EQ(text->getFrameRect().rect, expected) << c.name;
        // The constructor call above does not name kRespectWidth; it has to be set by the time the
        // switch has sized itself.
        EXPECT_TRUE(text->hasOption(USwitch::kRespectWidth)) << c.name;
        text->setTitle(u"ab");
        EXPECT_EQ(text->getFrameRect().rect, expected) << c.name << ": a shorter title keeps the width";
        window->removeSubView(text);
        text->release();
    }
}

TEST_F(SwitchVariantsTest, aDoubleClickEditsTheTitleInPlaceUntilTheDeferredRemoval) {
    auto* text =
        new UTextSwitch(URect(FRect(10, 10, 90, 30)), nullptr, u"Take", USwitch::kPush | USwitch::kEdit);
    window->addSubView(text);
    held.moveOver(*text, UPoint(5, 5));
    // The last argument marks the press as a double click, which is what opens the editor; the
    // same press with false is tried at the end of the test.
    EXPECT_TRUE(held.press(*text, HeldButton::kLeft, UPoint(5, 5), true));
    held.events.buttons = 0;
    UTextEdit* editor = text->getEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getParent(), text);

    text->getTextValue()->setString(u"Take 2");
    // This message comes from the editor itself, so the editor must still exist when the call
    // returns. That is why its removal is posted and not done inside the notification.
    text->notify(editor, UValue::kChanged);
    EXPECT_NE(text->getEditor(), nullptr) << "removed only by the posted message";
    deliverPosted();
    EXPECT_EQ(text->getEditor(), nullptr);
    // Besides the cleared editor pointer, the view itself must be gone from the switch's children.
    EXPECT_EQ(text->countSubViews(), 0);
    EXPECT_EQ(text->getTitle(), String(u"Take 2"));

    // A switch that follows the held button in a loop of its own would not return while the button
    // stays down. Letting go from within the flush ends such a loop.
    held.events.onFlush = [this] { held.events.buttons = 0; };
    // A single click is not an edit: with the same bit the switch acts on press and passes the
    // click on.
    EXPECT_FALSE(held.press(*text, HeldButton::kLeft, UPoint(5, 5), false));
    held.events.buttons = 0;
    EXPECT_EQ(text->getEditor(), nullptr);
}

TEST_F(SwitchVariantsTest, aStateTextSwitchShowsTheOnTextWhilePressedOrOn) {
    struct Case {
        const char* name;
        uint32 mode;
        int32 value;
        bool pressed;
        const char16* shown;
    };
    // An on/off switch shows the on text when exactly one of "value on" and "pressed" holds, so
    // pressing previews the state a release would bring. A push switch goes by the press alone.
    const Case cases[] = {
        {"push at rest", USwitch::kPush, 0, false, u"Off"},
        {"push pressed", USwitch::kPush, 0, true, u"On"},
        {"onoff off", USwitch::kOnOff, 0, false, u"Off"},
        {"onoff off pressed", USwitch::kOnOff, 0, true, u"On"},
        {"onoff on", USwitch::kOnOff, 1, false, u"On"},
        {"onoff on pressed", USwitch::kOnOff, 1, true, u"Off"},
        {"increment draws no text", USwitch::kIncrement, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 1);
        value->setValue(c.value);
        UStateTextSwitch control(URect(FRect(0, 0, 40, 20)), nullptr, u"Off", u"On", value, c.mode);
        control.setPressed(c.pressed);
        const char16* shown = control.getShownText();
        // No text is a result of its own, different from an empty one, so it is compared as a
        // pointer and no String is made from it.
        if (c.shown)
            EXPECT_EQ(String(shown), String(c.shown)) << c.name;
        else
            EXPECT_EQ(shown, nullptr) << c.name;
        value->release();
    }
}

TEST_F(SwitchVariantsTest, anIconSwitchShowsItsSecondIconOnlyWhenOnAndOneExists) {
    auto* first = new UBitmap;
    auto* second = new UBitmap;
    auto* value = new UIntValue(0, 1);
    value->setValue(1);
    UIconSwitch single(URect(FRect(0, 0, 20, 20)), nullptr, first, nullptr, USwitch::kOnOff, value);
    // The value is on but there is no second icon to show, so the first one has to stand in for
    // it.
    EXPECT_EQ(single.getCurrentIcon(), first) << "only the first icon: shown while on";
    single.setIcon2(second);
    EXPECT_EQ(single.getCurrentIcon(), second);
    value->setValue(0);
    // No deferred update is delivered between the change and this check, so the icon has to follow
    // the value without one.
    EXPECT_EQ(single.getCurrentIcon(), first);
    value->release();
    second->release();
    first->release();
}

TEST_F(SwitchVariantsTest, aNoDrawRolloverButtonIsInvisibleUntilHoveredPressedOrActive) {
    struct Case {
        const char* name;
        uint32 options;
        bool hover, pressed;
        int32 value;
        bool drawn;
    };
    const uint32 nodraw = USwitch::kNoDraw;
    const uint32 rollover = USwitch::kRollover;
    // Hover, press and value are tried one at a time with kRollover, since each must be enough by
    // itself. Without kRollover all three together must not bring a kNoDraw button into view.
    const Case cases[] = {
        {"idle", nodraw | rollover, false, false, 0, false},
        {"hovered", nodraw | rollover, true, false, 0, true},
        {"pressed", nodraw | rollover, false, true, 0, true},
        {"active", nodraw | rollover, false, false, 1, true},
        {"nodraw alone never", nodraw, true, true, 1, false},
        {"plain always", 0, false, false, 0, true},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 1);
        value->setValue(c.value);
        // kOnOff is added in each case so that a value of 1 counts as active.
        UTransparentButton button(URect(FRect(0, 0, 20, 20)), value, nullptr, USwitch::kOnOff | c.options,
                                  u"B");
        if (c.hover) button.onMouseEnter(UPoint(1, 1));
        button.setPressed(c.pressed);
        EXPECT_EQ(button.isDrawn(), c.drawn) << c.name;
        EXPECT_TRUE(button.acceptsPlug()) << c.name << ": a titled button owns its value";
        value->release();
    }
    // This button has neither a title nor a value, and it must refuse a plug.
    UTransparentButton bare(URect(FRect(0, 0, 20, 20)), nullptr, nullptr, USwitch::kDragTransparent, nullptr);
    EXPECT_FALSE(bare.acceptsPlug());
}

} // namespace
