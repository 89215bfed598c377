// The text button as dialogs and skins make it: sized to its title when made without a size, the
// keys that press it, made by its class name; and the drawn check box's "radio" and "push"
// options, set by the skin's "checkbox" style words.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// The default scheme the buttons size by, with its fonts and metrics, for the length of a test.
class ButtonScheme : public ::testing::Test {
protected:
    // Colours and fonts are set up before the scheme becomes the default, so a button that asks
    // the default scheme for a font or metric finds it ready.
    void SetUp() override {
        scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        UScheme::setDefaultScheme(scheme);
        UScheme::setDialogScheme(scheme);
    }
    // Both global pointers are cleared before the release, otherwise they would still point at the
    // scheme after the test has given it up.
    void TearDown() override {
        UScheme::setDialogScheme(nullptr);
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
    }
    // Expected widths are worked out from the label font as it is on the machine running the test.
    // The 25 is the room beside the text: a title of 40 pixels needs a button of 65.
    int32 titleWidth(const char16* title) const {
        return scheme->getFont(UScheme::kLabelFont).getStringWidth(title) + 25;
    }
    UScheme* scheme = nullptr;
};

} // namespace

TEST_F(ButtonScheme, aButtonMadeWithoutASizeFitsItsTitleAndIsAtLeastTheSchemesButtonSize) {
    const int32 minimumWidth = scheme->getMetric(UScheme::kButtonWidth);
    const int32 minimumHeight = scheme->getMetric(UScheme::kButtonHeight);
    ASSERT_GT(minimumWidth, 0);
    ASSERT_GT(minimumHeight, 0);
    const char16* longTitle = u"Record every input of the session to its own track";
    ASSERT_GT(titleWidth(longTitle), minimumWidth) << "the fixture needs a title wider than the minimum";
    struct Case {
        const char8* label;
        FRect frame;
        const char16* title;
        FRect expected;
    };
    // Attached to no edge, the centre stays where the given frame had it.
    auto centred = [](int32 centreTwice, int32 top, int32 width, int32 height) {
        // The centre is passed as left plus right, so no half pixel is lost before the one
        // division. A frame from 10 to 200 gives 210; a width of 80 then runs from 65 to 145,
        // whose sum is 210 again. A title wider than the sum gives a negative left edge.
        const int32 left = (centreTwice - width) / 2;
        return FRect(left, top, left + width, top + height);
    };
    // One empty dimension is enough to start the sizing, and the width is then worked out anew:
    // the frame without height is 190 wide but ends at the minimum width. The frame of 20 by 5 is
    // too small for its title and still stays, because neither dimension is empty.
    const Case cases[] = {
        {"empty, short title", FRect(10, 20, 10, 20), u"OK", centred(20, 20, minimumWidth, minimumHeight)},
        {"no width, long title", FRect(10, 20, 10, 60), longTitle,
         centred(20, 20, titleWidth(longTitle), 40)},
        {"no height", FRect(10, 20, 200, 20), u"OK", centred(210, 20, minimumWidth, minimumHeight)},
        {"a size given keeps it", FRect(10, 20, 30, 25), u"Cancel", FRect(10, 20, 30, 25)},
        {"no title keeps the empty size", FRect(10, 20, 10, 20), nullptr, FRect(10, 20, 10, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Nothing but the constructor runs before the frame is checked, so the sizing has to
        // happen there. The smart pointer takes over the reference from new and drops it at the
        // end of each case.
        auto button = SharedPtr<UTextButton>::adopt(new UTextButton(URect(c.frame), nullptr, c.title, 0));
        EXPECT_EQ(button->getFrameRect().rect, c.expected);
    }
}

TEST_F(ButtonScheme, aButtonFitsItsTitleAroundTheEdgeItIsAttachedTo) {
    const char16* longTitle = u"Record every input of the session to its own track";
    const int32 wide = titleWidth(longTitle);
    struct Case {
        const char8* label;
        uint32 attach;
        int32 left; // of the frame (100, 10, 200, 40) after the title grew
    };
    // The frame runs from 100 to 200, so twice its centre is 300. With a title width of 260, left
    // only gives 100 to 360, right only -60 to 200, and the centred cases 20 to 280.
    const Case cases[] = {
        {"left only keeps the left edge", UView::kAttachLeft, 100},
        {"right only keeps the right edge", UView::kAttachRight, 200 - wide},
        {"both keep the centre", UView::kAttachLeft | UView::kAttachRight, (300 - wide) / 2},
        {"none keeps the centre", 0, (300 - wide) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto parent = SharedPtr<UView>::adopt(new UView(URect(FRect(0, 0, 400, 100)), nullptr));
        auto* button = new UTextButton(URect(FRect(100, 10, 200, 40)), nullptr, u"Go", 0);
        // The button needs a parent here because the parent applies the new frame. It also takes
        // the button over, so the test does not release it.
        ASSERT_TRUE(parent->addSubView(button));
        // The attachment has to be set before sizeToContent, which reads it to decide which edge
        // stays. The title alone decides the width; the height of 30 is kept.
        button->setAttach(c.attach);
        button->setTitle(longTitle);
        button->sizeToContent(0, 0);
        EXPECT_EQ(button->getFrameRect().rect, FRect(c.left, 10, c.left + wide, 40))
            << "applied by the parent";
    }
}

TEST(TextButtonKeys, ReturnAndEnterPressAButtonAloneOrWithShiftAndLeaveCommandModifiersToKeyCommands) {
    struct Case {
        const char8* label;
        UKeyCode key;
        bool enabled;
        bool pressed;
    };
    // Space is tried in both forms a key event can have, as a key and as a character, and presses
    // the button in neither. The last case shows that even Return is not taken while the button is
    // disabled.
    const Case cases[] = {
        {"Return", UKeyCode(0, UKeyCode::kReturn, 0), true, true},
        {"Enter", UKeyCode(0, UKeyCode::kEnter, 0), true, true},
        {"Shift+Return", UKeyCode(0, UKeyCode::kReturn, UKeyCode::kShift), true, true},
        {"Ctrl+Return", UKeyCode(0, UKeyCode::kReturn, UKeyCode::kControl), true, false},
        {"Alt+Enter", UKeyCode(0, UKeyCode::kEnter, UKeyCode::kAlternate), true, false},
        {"Meta+Return", UKeyCode(0, UKeyCode::kReturn, UKeyCode::kMeta), true, false},
        {"Space as its key", UKeyCode(0, UKeyCode::kSpace, 0), true, false},
        {"Space as a character", UKeyCode(u' ', 0, 0), true, false},
        {"a letter", UKeyCode(u'o', 0, 0), true, false},
        {"Return on a disabled button", UKeyCode(0, UKeyCode::kReturn, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EditNotes notes;
        // The maximum is 3 so that a press reporting the value's maximum can be told from one that
        // simply reports 1.
        auto* value = new UIntValue(0, 3);
        value->setController(&notes, 0, false);
        {
            UTextButton button(URect(FRect(0, 0, 80, 22)), value, u"OK", 0);
            // The value is disabled after the button was made, so the button has to follow its
            // value's state and cannot rely on what it saw at construction.
            value->plugSetEnabled(c.enabled);
            EXPECT_EQ(button.onKeyDown(c.key), c.pressed);
            // A press reports the maximum and then rests again without a report.
            EXPECT_EQ(notes.states, c.pressed ? std::vector<int32>{3} : std::vector<int32>{});
            // The value is back at its minimum, yet the notes hold only the 3: the return to rest
            // must happen without telling the controller.
            EXPECT_EQ(value->getValue(), 0);
        }
        // The notes live on the stack and end with this case, so the value must let go of them
        // first. The inner block has already destroyed the button by now.
        value->setController(nullptr, 0, false);
        value->release();
    }
}

TEST(TextButtonClass, aButtonIsMadeByItsClassNameAsAFocusableButtonWithAValueOfItsOwn) {
    FUnknown* made = ClassFactory::instance()->createInstance("UTextButton");
    ASSERT_NE(made, nullptr);
    // The cast goes up through FObject one step at a time. A static_cast checks nothing at run
    // time, so the class name is tested before the pointer is used as a UTextButton.
    auto* object = static_cast<CmObject*>(static_cast<FObject*>(made));
    ASSERT_TRUE(object->isTypeOf("UTextButton", false));
    auto* button = static_cast<UTextButton*>(object);
    EXPECT_TRUE(button->isTypeOf("UControl"));
    EXPECT_TRUE(button->isFocusable());
    // The call goes through UControl, so it gives the right answer only if the button overrides
    // the question virtually and does not just hide it.
    EXPECT_TRUE(static_cast<UControl*>(button)->isPushButton()) << "asked as a control";
    UCustomCheckBox box(URect(FRect(0, 0, 80, 18)), nullptr, u"Loop");
    EXPECT_FALSE(static_cast<UControl&>(box).isPushButton()) << "a check box is none";
    EXPECT_FALSE(button->isDefault());
    // No value was passed in, because the class factory takes only a name; the button must have
    // made one itself.
    ASSERT_NE(button->getValue(), nullptr);
    EXPECT_TRUE(button->getTitle().isEmpty());
    UKeyCode key;
    EXPECT_FALSE(button->getKeyCode(key)) << "no key code";
    // The button pointer names the same object as this one, so a single release ends both and
    // neither may be used afterwards.
    made->release();
}

TEST(CustomCheckBoxOptions, radioLeavesACheckedBoxAndPushReportsTheMaximumThenTheMinimum) {
    struct Case {
        const char8* label;
        int16 options;
        int32 start;
        std::vector<int32> reported;
        int32 after;
    };
    // A push box reports 1 and then 0 even when it starts checked, so the maximum is announced
    // although the value already holds it. A checked radio box reports nothing, since only another
    // choice may clear it.
    const Case cases[] = {
        {"plain, unchecked", 0, 0, {1}, 1},
        {"plain, checked", 0, 1, {0}, 0},
        {"radio, unchecked", UCheckBoxBase::kRadio, 0, {1}, 1},
        {"radio, checked", UCheckBoxBase::kRadio, 1, {}, 1},
        {"push, unchecked", UCheckBoxBase::kPush, 0, {1, 0}, 0},
        {"push, checked", UCheckBoxBase::kPush, 1, {1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EditNotes notes;
        auto* value = new UIntValue(0, 1);
        // The start value is set before the controller is attached, so it does not show up among
        // the reported states.
        value->setValue(c.start);
        value->setController(&notes, 0, false);
        {
            ScriptedMouse<UCustomCheckBox> box(URect(FRect(0, 0, 120, 18)), value, u"Loop");
            box.setCheckFlags(c.options);
            // The whole click, press and release, is over when this call returns, which is why the
            // reports can be compared right away.
            box.onMouseDown(UPoint(3, 3));
            EXPECT_EQ(notes.states, c.reported);
            EXPECT_EQ(value->getValue(), c.after);
            // Released outside, nothing changes whatever the options.
            notes.states.clear();
            // The box is 120 wide, so x = 300 lies well outside it. The value is not reset, so
            // this second press starts from the state the first one left.
            box.script = {UPoint(300, 3)};
            box.onMouseDown(UPoint(3, 3));
            EXPECT_TRUE(notes.states.empty());
        }
        value->setController(nullptr, 0, false);
        value->release();
    }
}
