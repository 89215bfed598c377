// The platform controls as their owners drive them: which control class gets which wrapper,
// what a click does to the owner's value, what a progress bar and a scroll bar show, and the
// messages around a scroll.
#include "sequencer/win/window/mscontrol.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/buttons/uplatformcontrol.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/uscrollbar.h"
#include "sequencer/ui/dialogs/ucustomprogressbar.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "tests/support/text.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The program's platform boxes, made the way the owners below are (frame, title, value, style).
class CountingCheckBox : public UPlatformCheckBox {
public:
    // The four parameters have the order ownerIn passes to whichever owner class it builds. The
    // box takes the value before the title, so they are swapped here, and the style is dropped.
    CountingCheckBox(const URect& frame, const char16* title, UValue* value, uint32)
        : UPlatformCheckBox(frame, value, title) {}
    // Only a kChanged that comes from the box's own value is counted, so other senders and other
    // messages leave the count alone. The message then goes on to the box, which must still do its
    // normal work.
    void notify(CmObject* sender, int32 message) override {
        if (sender == getValue() && message == UValue::kChanged) ++valueChanges;
        UPlatformCheckBox::notify(sender, message);
    }
    int32 valueChanges = 0;
};
// Adds nothing to the radio button but the constructor order that ownerIn needs.
class TitledRadioButton : public UPlatformRadioButton {
public:
    TitledRadioButton(const URect& frame, const char16* title, UValue* value, uint32)
        : UPlatformRadioButton(frame, value, title) {}
};
// The program's platform progress bar made the way the owners below are; every change of its value
// reaches the wrapper, also in busy mode (where the bar itself moves the marquee on its timer), so
// that the wrapper's own answer to a change shows.
class TitledProgressBar : public UPlatformProgressBar {
public:
    // The title is dropped, but the style must be passed on: the marquee test hands
    // kIndeterminateStyle through it.
    TitledProgressBar(const URect& frame, const char16*, UValue* value, uint32 style)
        : UPlatformProgressBar(frame, value, style) {}
    void notify(CmObject* sender, int32 message) override { UPlatformControl::notify(sender, message); }
};
// Answers isDefault from a plain field, so a test can switch the default look at a moment of its
// choosing. Setting the field tells nobody; the wrapper has to be asked to look again.
class DefaultingButton : public UTextButton {
public:
    using UTextButton::UTextButton;
    bool isDefault() const override { return defaultLook; }
    bool defaultLook = false;
};
// The program's scroll bar, vertical, with steps of its own.
class StepsScrollBar : public UScrollBar {
public:
    CMOBJECT_CLASS(StepsScrollBar, UScrollBar)
    StepsScrollBar() = default;
    // The direction is fixed to vertical, which is why the scroll test expects the message
    // "VerticalScroll". Title and style are ignored.
    StepsScrollBar(const URect& frame, const char16*, UValue* value, uint32)
        : UScrollBar(frame, kVertical, value) {}
    // The scroll test's numbers rest on these three answers: the page size of 10 sets the bar's
    // page and its maximum of 59, the line step turns 20 into 22, and the page step turns 20 into
    // 30.
    int32 getScrollPageSize() const override { return 10; }
    int32 getScrollLineStep() const override { return 2; }
    int32 getScrollPageStep() const override { return 10; }
};

CMOBJECT_REGISTER(StepsScrollBar, UScrollBar, 0)

namespace {

using PlatformControls = WindowTest;

// Builds an owner with the common constructor order and puts it into the window, because an owner
// outside a window gets no wrapper. It is made focusable so that a click on the wrapper can focus
// it. The tests do not release the result, unlike the owners they keep out of a window.
template <class Owner> Owner* ownerIn(JournalWindow* window, UValue* value, uint32 style = 0) {
    auto* owner = new Owner(URect(FRect(10, 10, 110, 30)), u"Loop", value, style);
    owner->setFocusable(true);
    window->addSubView(owner);
    return owner;
}

// The null result must be let through before the cast, since several cases expect no wrapper. A
// wrapper that is returned belongs to the caller, who releases it. It is not handed to the owner
// here, so the tests pass values and frames to it themselves.
MsControl* wrap(UControl* owner) {
    IPlatformControl* made = MsControl::create(owner, URect(FRect(10, 10, 110, 30)));
    return made ? MsControl::cast(made) : nullptr;
}

TEST_F(PlatformControls, eachControlClassGetsItsWrapperAndOthersNone) {
    JournalWindow* window = openWindow("w");
    struct Case {
        UControl* owner;
        const char* wrapper; // null: no wrapper
    };
    // A bare UControl is in the window like the others, so its missing wrapper can only be due to
    // its class.
    auto* plain = new UControl(URect(FRect(0, 0, 10, 10)), u"plain", nullptr, 0);
    window->addSubView(plain);
    const Case cases[] = {
        {ownerIn<CountingCheckBox>(window, nullptr), "MsCheckBox"},
        {ownerIn<TitledRadioButton>(window, nullptr), "MsRadioButton"},
        {ownerIn<TitledProgressBar>(window, nullptr), "MsProgressBar"},
        {ownerIn<StepsScrollBar>(window, nullptr), "MsScrollBar"},
        {plain, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner->getClassName());
        MsControl* control = wrap(c.owner);
        if (!c.wrapper) {
            EXPECT_EQ(control, nullptr);
            continue;
        }
        // The checks below use the pointer, so a missing wrapper has to end the test here.
        ASSERT_NE(control, nullptr);
        // Each wrapper derives from MsControl alone: no wrapper passes another's type test.
        for (const char* name :
             {"MsTextButton", "MsCheckBox", "MsRadioButton", "MsScrollBar", "MsProgressBar"})
            EXPECT_EQ(control->isTypeOf(name), std::string(name) == c.wrapper) << name;
        EXPECT_TRUE(control->isTypeOf("MsControl"));
        EXPECT_NE(control->getHandle(), nullptr);
        // A successful queryInterface adds a reference, so two releases follow: one for this
        // pointer and one for the wrapper that wrap returned.
        IPlatformControl* again = nullptr;
        EXPECT_EQ(control->queryInterface(IPlatformControl::iid, reinterpret_cast<void**>(&again)),
                  kResultOk);
        again->release();
        control->release();
    }
    // Without a window there is no wrapper, nor in a window that has no platform window yet.
    auto* loose = new CountingCheckBox(URect(FRect(0, 0, 10, 10)), u"x", nullptr, 0);
    // This box was never added to a view, so the test still holds it and has to release it itself.
    EXPECT_EQ(wrap(loose), nullptr);
    loose->release();
    auto* unopened = new JournalWindow("u", UWindow::kDocument);
    auto* inside = ownerIn<CountingCheckBox>(unopened, nullptr);
    // The owner does know its window here. This rules out the first reason for a null wrapper and
    // leaves only the window not being open.
    ASSERT_EQ(inside->getWindow(), unopened);
    EXPECT_EQ(wrap(inside), nullptr);
    unopened->release();
    window->close();
}

// The range is 0 to 3, so a maximum of 3 can be told apart from a plain 1. A check box at 0 goes
// to 3, while a radio button at 0 goes to 1 and not to the maximum.
TEST_F(PlatformControls, aCheckBoxClickTogglesBetweenMinimumAndMaximumAndARadioButtonOnlySets) {
    JournalWindow* window = openWindow("w");
    struct Case {
        bool radio;
        int32 before;
        int32 after;
    };
    const Case cases[] = {
        {false, 0, 3},               // at its minimum: to the maximum
        {false, 3, 0},               // above it: to the minimum
        {false, 1, 0},               // between: to the minimum
        {true, 0, 1},  {true, 1, 1}, // a radio button never unchecks itself
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 3);
        // Set before the owner exists, so this change cannot reach its counter and the count of 1
        // below is left to what follows.
        value->setValue(c.before);
        // The two owner classes differ, so one branch is cast to the common base to give the
        // conditional a single type.
        UControl* owner = c.radio ? static_cast<UControl*>(ownerIn<TitledRadioButton>(window, value))
                                  : ownerIn<CountingCheckBox>(window, value);
        MsControl* control = wrap(owner);
        ASSERT_NE(control, nullptr);
        // Brings the wrapper to the state before the click; the check mark is read from it next.
        control->setValue(value);
        const bool checked = c.radio ? static_cast<MsRadioButton*>(control)->isChecked()
                                     : static_cast<MsCheckBox*>(control)->isChecked();
        // Checked means anything above the minimum, not just the maximum: 1 of 3 shows as checked,
        // which fits the click that then takes it down to 0.
        EXPECT_EQ(checked, c.before != 0);
        control->onCommand();
        EXPECT_EQ(value->getValue(), c.after) << (c.radio ? "radio " : "check ") << c.before;
        if (!c.radio) {
            EXPECT_EQ(static_cast<CountingCheckBox*>(owner)->valueChanges, 1)
                << "the check box tells its owner at once, as if the value had changed";
        }
        EXPECT_TRUE(owner->hasFocus()) << "the click focuses its owner";
        control->release();
        value->release();
    }
    window->close();
}

TEST_F(PlatformControls, aTextButtonClicksToOneAndFollowsItsOwnersDefaultLook) {
    JournalWindow* window = openWindow("w");
    auto* value = new UIntValue(0, 1);
    auto* owner = new DefaultingButton(URect(FRect(10, 10, 90, 30)), value, u"OK", 0);
    owner->setName(u"OK"); // the wrapper's title is the owner view's name
    window->addSubView(owner);
    auto* button = static_cast<MsTextButton*>(wrap(owner));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTypeOf("MsTextButton"));
    EXPECT_FALSE(button->isDefault());
    owner->defaultLook = true;
    // The wrapper takes the default look from its owner when its style is updated, so this call
    // has to follow the change of the field.
    button->updateStyle();
    EXPECT_TRUE(button->isDefault());
    EXPECT_EQ(utf8(button->getTitle()), "OK");
    button->onCommand();
    EXPECT_EQ(value->getValue(), 1);
    // The rectangle starts one pixel wide and high, so a width above 25 and a height of 20 must
    // come from the call. The height is that of the owner's frame, 30 less 10.
    URect preferred(FRect(5, 5, 6, 6));
    EXPECT_TRUE(MsControl::getPreferredSize(owner, preferred));
    EXPECT_GT(preferred.rect.getWidth(), 25) << "the title and 25 pixels";
    EXPECT_EQ(preferred.rect.getHeight(), 20) << "the control's height";
    auto* plain = new UControl(URect(FRect(0, 0, 10, 10)), u"x", nullptr, 0);
    // Four different edges show that a refused request leaves the whole rectangle as it was.
    URect untouched(FRect(1, 2, 3, 4));
    EXPECT_FALSE(MsControl::getPreferredSize(plain, untouched));
    EXPECT_EQ(untouched.rect, FRect(1, 2, 3, 4));
    plain->release();
    button->release();
    value->release();
    window->close();
}

TEST_F(PlatformControls, aProgressBarShowsTheRoundedPercentageAndAMarqueeSteps) {
    JournalWindow* window = openWindow("w");
    struct Case {
        int32 min, max, value;
        int32 position;
    };
    // The position is the value's distance from the minimum as a percentage of the range, halves
    // rounded up. Of 1000, 4 is 0.4 and gives 0, 5 is 0.5 and gives 1, and 995 is 99.5 and gives
    // 100. An empty range such as 5 to 5 gives 0, and a negative minimum counts: 100 in -100 to
    // 100 is 200 of 200.
    const Case cases[] = {
        {0, 1000, 500, 50},  {0, 1000, 4, 0}, {0, 1000, 5, 1},       {0, 1000, 6, 1},
        {0, 1000, 995, 100}, {5, 5, 5, 0},    {-100, 100, 100, 100},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(c.min, c.max);
        value->setValue(c.value);
        MsControl* control = wrap(ownerIn<TitledProgressBar>(window, value));
        ASSERT_NE(control, nullptr);
        control->setValue(value);
        EXPECT_EQ(static_cast<MsProgressBar*>(control)->getPosition(), c.position)
            << c.value << " of " << c.max;
        control->release();
        value->release();
    }
    auto* value = new UIntValue(0, 100);
    auto* marquee = static_cast<MsProgressBar*>(
        wrap(ownerIn<TitledProgressBar>(window, value, MsProgressBar::kIndeterminateStyle)));
    ASSERT_NE(marquee, nullptr);
    EXPECT_TRUE(marquee->isIndeterminate());
    // The three values differ from one another and from the start, so each pass is a real change
    // and three steps are due.
    for (int32 v : {10, 20, 30}) {
        value->setValue(v);
        marquee->setValue(value);
    }
    EXPECT_EQ(marquee->getMarqueeSteps(), 3) << "one step per change";
    EXPECT_EQ(marquee->getPosition(), 0) << "the value itself is ignored";
    marquee->release();
    value->release();
    window->close();
}

TEST_F(PlatformControls, buttonsAndBoxesAreAsWideAsTheirTitleAndAMargin) {
    JournalWindow* window = openWindow("w");
    auto* button = new UTextButton(URect(FRect(10, 10, 110, 34)), nullptr, u"Loop", 0);
    button->setName(u"Loop"); // the width is the name's
    auto* box = new CountingCheckBox(URect(FRect(10, 10, 110, 27)), u"Loop", nullptr, 0);
    auto* radio = new TitledRadioButton(URect(FRect(10, 10, 110, 27)), u"Loop", nullptr, 0);
    auto* bar = new TitledProgressBar(URect(FRect(10, 10, 110, 27)), u"Loop", nullptr, 0);
    auto* longer = new CountingCheckBox(URect(FRect(10, 10, 110, 27)), u"Loop recording", nullptr, 0);
    // The starting rectangle lies away from the origin and is one pixel in size. A left edge still
    // at 40 shows that the position is kept, while the size has to come from the call.
    auto preferred = [](UControl* owner, bool& answered) {
        URect rect(FRect(40, 50, 41, 51));
        answered = MsControl::getPreferredSize(owner, rect);
        return rect.rect;
    };
    bool answered = false;
    const FRect buttonSize = preferred(button, answered);
    EXPECT_TRUE(answered);
    const FRect boxSize = preferred(box, answered);
    EXPECT_TRUE(answered);
    const FRect radioSize = preferred(radio, answered);
    EXPECT_TRUE(answered);
    // Both titles are "Loop", so the text width cancels out and only the margins remain: 25 less
    // 20 is 5. The check therefore does not depend on the font.
    EXPECT_EQ(buttonSize.getWidth() - boxSize.getWidth(), 5) << "a button's margin is 25, a box's 20";
    EXPECT_GE(boxSize.getWidth(), 20);
    EXPECT_EQ(radioSize, boxSize);
    EXPECT_EQ(buttonSize.left, 40);
    EXPECT_EQ(buttonSize.getHeight(), 24) << "as high as the control's frame";
    EXPECT_EQ(boxSize.getHeight(), 17);
    EXPECT_GT(preferred(longer, answered).getWidth(), boxSize.getWidth()) << "a longer title, a wider box";
    EXPECT_EQ(preferred(bar, answered), FRect(40, 50, 41, 51)) << "other controls are left alone";
    // Reads the answer of the call for the bar just above. It was true before that call, so it
    // must have been cleared by it.
    EXPECT_FALSE(answered);
    // None of these owners was added to the window, so each is released by hand.
    for (UControl* owner :
         {static_cast<UControl*>(button), static_cast<UControl*>(box), static_cast<UControl*>(radio),
          static_cast<UControl*>(bar), static_cast<UControl*>(longer)})
        owner->release();
    window->close();
}

TEST_F(PlatformControls, aControlItsAncestorsClipAwayIsHiddenUntilItComesBack) {
    JournalWindow* window = openWindow("w");
    auto* box = new UView(URect(FRect(0, 0, 150, 60)), u"box");
    window->addSubView(box);
    auto* owner = new CountingCheckBox(URect(FRect(10, 10, 110, 30)), u"Loop", nullptr, 0);
    box->addSubView(owner);
    MsControl* control = wrap(owner);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isShown());
    // The box ends at 150 and the owner now starts at 200, so nothing of it is inside, although
    // its own size is unchanged. The view is moved first and the wrapper is then given the same
    // rectangle; both steps are needed, as the wrapper here is driven by the test.
    owner->setSize(URect(FRect(200, 10, 300, 30)), true);
    control->setFrame(URect(FRect(200, 10, 300, 30)));
    EXPECT_FALSE(control->isShown()) << "outside its box";
    owner->setSize(URect(FRect(20, 10, 120, 30)), true);
    control->setFrame(URect(FRect(20, 10, 120, 30)));
    EXPECT_TRUE(control->isShown()) << "back inside";
    control->release();
    window->close();
}

TEST_F(PlatformControls, theProgramsBoxesMakeTheirPlatformControlInAWindowAndFollowTheirView) {
    for (const bool noActivate : {false, true}) {
        SCOPED_TRACE(noActivate ? "noactivate" : "ordinary window");
        JournalWindow* window =
            openWindow("w", UWindow::kDocument, noActivate ? static_cast<uint32>(UWindow::kNoActivate) : 0u);
        auto* value = new UIntValue(0, 1);
        // The box keeps a reference of its own to the value, which is why the value can still be
        // changed below after the test has released it.
        auto* box = new UPlatformCheckBox(URect(FRect(10, 10, 110, 30)), value, u"Loop");
        value->release();
        // Disabled while detached: the platform control is made disabled.
        box->setViewEnabled(false);
        ASSERT_TRUE(window->addSubView(box));
        // This pointer is borrowed from the box and is not released here. It must not be used once
        // the box has left the window.
        MsControl* control = MsControl::cast(box->getPlatformControl());
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isTypeOf("MsCheckBox"));
        EXPECT_FALSE(control->isEnabled());
        EXPECT_EQ(box->isFocusable(), !noActivate) << "a noactivate window's controls take no focus";
        box->setViewEnabled(true);
        EXPECT_TRUE(control->isEnabled());
        // Value, title and rectangle follow the view.
        value->setValue(1);
        // The message is delivered by hand, so the check does not depend on when the value itself
        // would send it.
        box->notify(value, UValue::kChanged);
        EXPECT_TRUE(static_cast<MsCheckBox*>(control)->isChecked());
        box->setName(u"Loop all");
        EXPECT_EQ(control->getTitle(), String(u"Loop all"));
        // The new edges give a width of 170 less 20 and a height of 75 less 40, both different
        // from the old 100 by 20.
        box->setSize(URect(FRect(20, 40, 170, 75)), false);
        EXPECT_EQ(control->getFrame().rect.getWidth(), 150);
        EXPECT_EQ(control->getFrame().rect.getHeight(), 35);
        // Removed from the window, the platform control goes.
        window->removeSubView(box);
        EXPECT_EQ(box->getPlatformControl(), nullptr);
        // After the removal the test holds the box again, so closing the window no longer takes
        // care of it.
        box->release();
        window->close();
    }
}

// Keeps the scroll messages the window's controller gets.
class ScrollJournal : public FController {
public:
    // Every message is recorded by name in order of arrival and reported as handled with 1.
    int32 handleMessage(FMessage* message) override {
        messages.push_back(message->getID());
        return 1;
    }
    std::vector<std::string> messages;
};

TEST_F(PlatformControls, aScrollSequenceIsBracketedOnceAndStepsTheValueWithinItsRange) {
    JournalWindow* window = openWindow("w");
    auto* journal = new ScrollJournal;
    window->setController(journal);
    auto* value = new UIntValue(0, 50);
    value->setValue(20);
    auto* bar = static_cast<MsScrollBar*>(wrap(ownerIn<StepsScrollBar>(window, value)));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVertical());
    bar->setValue(value);
    // With a range up to 50 and a page of 10 this is 50 + 10 - 1 = 59. A scroll bar's thumb stops
    // at its maximum less the page plus one, so the furthest position is 50 again, the value's own
    // maximum.
    EXPECT_EQ(bar->getMaximum(), 59) << "the maximum plus the page less one";
    EXPECT_EQ(bar->getPage(), 10);
    struct Step {
        int32 code;
        int32 value;
    };
    // Each step starts from the value the last one left, so the order matters: 20, 22, 20, 30, 20,
    // 50. The line down at 50 stays at 50 because the value is held in its range.
    const Step steps[] = {
        {MsControl::kLineDown, 22}, {MsControl::kLineUp, 20},    {MsControl::kPageDown, 30},
        {MsControl::kPageUp, 20},   {MsControl::kBottom, 50},    {MsControl::kLineDown, 50},
        {MsControl::kTop, 0},       {MsControl::kThumbTrack, 0}, {MsControl::kThumbTrack, 0},
    };
    for (const Step& s : steps) {
        // Only a thumb move needs a position from outside; the other codes work from the current
        // value and the bar's steps.
        if (s.code == MsControl::kThumbTrack) bar->setTrackPosition(s.value);
        bar->onScroll(s.code);
        EXPECT_EQ(value->getValue(), s.value) << s.code;
        // Tracking starts with the first code, also for line and page steps, and lasts until
        // kEndScroll.
        EXPECT_TRUE(bar->isTracking());
    }
    bar->setTrackPosition(33);
    bar->onScroll(MsControl::kThumbTrack);
    // Changes the value from outside while the thumb is held at 33. The bar must not jump away
    // under the mouse.
    value->setValue(5);
    bar->setValue(value);
    EXPECT_EQ(bar->getPosition(), 33) << "while tracking, a value change does not move the thumb";
    auto* emptyRange = new UIntValue(4, 4);
    bar->updateScrollInfo(emptyRange);
    EXPECT_TRUE(bar->isBarEnabled()) << "nor does it change whether the bar is enabled";
    emptyRange->release();
    bar->onScroll(MsControl::kEndScroll);
    EXPECT_FALSE(bar->isTracking());
    // Ten scroll codes and the end code were sent, yet only two messages arrive: one when tracking
    // starts and one when it ends.
    EXPECT_EQ(journal->messages, (std::vector<std::string>{"VerticalScroll", "ScrollDone"}));
    // The same call that was ignored at 33 now moves the thumb to 5, since tracking is over.
    bar->setValue(value);
    EXPECT_EQ(bar->getPosition(), 5);

    // An empty range disables the bar but not the control.
    auto* empty = new UIntValue(4, 4);
    bar->updateScrollInfo(empty);
    EXPECT_FALSE(bar->isBarEnabled());
    EXPECT_TRUE(bar->isEnabled());
    empty->release();
    bar->release();
    value->release();
    // The window has to let go of the journal before the test gives up its reference and the
    // window closes.
    window->setController(nullptr);
    journal->release();
    window->close();
}

} // namespace
