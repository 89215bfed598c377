// The platform boxes and the text button as a dialog uses them: values of their own, the keys
// they take in which window, sizing to the title by their attach flags, the default button and
// its Return (the platform side is in tests/win/window/mscontrol_test.cpp).
#include "sequencer/ui/controls/buttons/uplatformcontrol.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"

#include <gtest/gtest.h>

namespace {

constexpr UKeyCode kSpaceKey(0, UKeyCode::kSpace, 0);
constexpr UKeyCode kReturnKey(0, UKeyCode::kReturn, 0);
constexpr UKeyCode kEnterKey(0, UKeyCode::kEnter, 0);
// Stands for a key that a check box leaves alone.
constexpr UKeyCode kTabKey(0, UKeyCode::kTab, 0);

// The caller owns the one reference this returns, so each use wraps it with adopt, which takes
// that reference over without adding another.
UIntValue* rangeValue(int32 minimum, int32 maximum, int32 now) {
    auto* made = new UIntValue(minimum, maximum);
    made->setValue(now);
    return made;
}

} // namespace

// Both null arguments matter: without a value the control makes a 0 to 1 value starting at 0, and
// without a title the frame stays as given.
TEST(PlatformBoxes, boxesMadeWithoutAValueHaveAnOnOffValueOfTheirOwn) {
    auto box = SharedPtr<UPlatformCheckBox>::adopt(
        new UPlatformCheckBox(URect(FRect(5, 6, 50, 26)), nullptr, nullptr));
    auto radio = SharedPtr<UPlatformRadioButton>::adopt(
        new UPlatformRadioButton(URect(FRect(5, 6, 50, 26)), nullptr, nullptr));
    // The casts give both entries one pointer type; a braced list of two different types could not
    // be looped over.
    for (UPlatformControl* control :
         {static_cast<UPlatformControl*>(box.get()), static_cast<UPlatformControl*>(radio.get())}) {
        ASSERT_NE(control->getValue(), nullptr);
        EXPECT_EQ(control->getValue()->getMin(), 0);
        EXPECT_EQ(control->getValue()->getMax(), 1);
        EXPECT_EQ(control->getValue()->getValue(), 0);
        EXPECT_TRUE(control->isFocusable());
        EXPECT_EQ(control->getFrameRect().rect, FRect(5, 6, 50, 26)) << "no title, no resize";
        EXPECT_EQ(control->getPlatformControl(), nullptr) << "detached";
    }
    EXPECT_EQ(radio->getStyle(), UPlatformRadioButton::kRadioStyle);
    EXPECT_EQ(box->getStyle(), 0u);
    // A clone shares the value and has no platform control.
    auto copy = SharedPtr<CmObject>::adopt(box->clone());
    // Stops the test here on a wrong type, because the static_cast in the next check would not
    // notice it.
    ASSERT_TRUE(copy->isTypeOf("UPlatformCheckBox", false));
    EXPECT_EQ(static_cast<UControl*>(copy.get())->getValue(), box->getValue());
}

// The range of 0 to 4 shows what a 0 to 1 range would hide. A check box goes to the maximum only
// from the minimum and otherwise to the minimum, so 0 gives 4 but 2 gives 0. A radio button goes
// to the maximum from anywhere, so 1 gives 4, and it takes Space in an ordinary window as well.
TEST(PlatformBoxes, spaceTogglesACheckBoxOnlyInAModalDialogAndSetsARadioButton) {
    struct Case {
        const char8* label;
        bool modal;
        bool radio;
        UKeyCode key;
        int32 before;
        int32 after;
        bool handled;
    };
    const Case cases[] = {
        {"check box in a dialog, at its minimum", true, false, kSpaceKey, 0, 4, true},
        {"check box in a dialog, between", true, false, kSpaceKey, 2, 0, true},
        {"check box in a dialog, at its maximum", true, false, kSpaceKey, 4, 0, true},
        {"check box in an ordinary window", false, false, kSpaceKey, 0, 0, false},
        {"check box, another key", true, false, kTabKey, 0, 0, false},
        {"radio button in a window", false, true, kSpaceKey, 1, 4, true},
        {"radio button at its maximum", true, true, kSpaceKey, 4, 4, true},
        {"radio button, Return", true, true, kReturnKey, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto window = SharedPtr<UWindow>::adopt(
            c.modal ? static_cast<UWindow*>(new UModalDialog(URect(FRect(0, 0, 200, 100)), 0, u"Dialog"))
                    : new UDocWindow(URect(FRect(0, 0, 200, 100)), 0, u"Window"));
        auto value = SharedPtr<UIntValue>::adopt(rangeValue(0, 4, c.before));
        UControl* control =
            c.radio ? static_cast<UControl*>(
                          new UPlatformRadioButton(URect(FRect(10, 10, 90, 30)), value.get(), nullptr))
                    : new UPlatformCheckBox(URect(FRect(10, 10, 90, 30)), value.get(), nullptr);
        // From here the window owns the control, so the test does not release it. The control must
        // be in the window before the key is sent, since the kind of window decides whether a
        // check box takes Space.
        ASSERT_TRUE(window->addSubView(control));
        EXPECT_EQ(control->onKeyDown(c.key), c.handled);
        EXPECT_EQ(value->getValue(), c.after);
    }
}

// The starting frame is 200 wide, from 100 to 300, so a fitted title shrinks it. The attach flags
// then decide which part of the frame stays in place.
TEST(PlatformBoxes, aRadioButtonFitsItsTitleAroundTheEdgeItIsAttachedTo) {
    struct Case {
        uint32 attach;
        const char8* label;
    };
    const Case cases[] = {{UView::kAttachLeft, "left"},
                          {UView::kAttachRight, "right"},
                          {UView::kAttachLeft | UView::kAttachRight, "both"},
                          {0, "none"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto radio = SharedPtr<UPlatformRadioButton>::adopt(
            new UPlatformRadioButton(URect(FRect(100, 10, 300, 30)), nullptr, nullptr));
        radio->setAttach(c.attach);
        radio->setName(u"Loop");
        // Called explicitly after the attach flags and the name are set, because the result
        // depends on both.
        radio->sizeToContent(0, 0);
        const FRect narrow = radio->getFrameRect().rect;
        EXPECT_GT(narrow.getWidth(), 20) << "the title and the box";
        EXPECT_LT(narrow.getWidth(), 200);
        EXPECT_EQ(narrow.top, 10);
        EXPECT_EQ(narrow.bottom, 30);
        if (c.attach == UView::kAttachLeft) {
            EXPECT_EQ(narrow.left, 100);
        } else if (c.attach == UView::kAttachRight) {
            EXPECT_EQ(narrow.right, 300);
        } else {
            // Attached to both sides or to neither, the button keeps its centre: a width of 60
            // would put the left edge at (400 - 60) / 2 = 170 and the right edge at 230.
            EXPECT_EQ(narrow.left, (100 + 300 - narrow.getWidth()) / 2);
        }
        // A longer title grows it from the same edge.
        radio->setName(u"Loop recording in the background");
        // This second fit starts from the narrow frame, not from the original one, so the fixed
        // edge must survive repeated sizing. For the centred cases only the growth is checked.
        radio->sizeToContent(0, 0);
        const FRect wide = radio->getFrameRect().rect;
        EXPECT_GT(wide.getWidth(), narrow.getWidth());
        if (c.attach == UView::kAttachLeft) {
            EXPECT_EQ(wide.left, 100);
        } else if (c.attach == UView::kAttachRight) {
            EXPECT_EQ(wide.right, 300);
        }
    }
    // A check box keeps its left edge whatever it is attached to.
    auto box = SharedPtr<UPlatformCheckBox>::adopt(
        new UPlatformCheckBox(URect(FRect(100, 10, 300, 30)), nullptr, u"Loop"));
    // No sizeToContent call comes before this: a title passed to the constructor is enough to fit
    // a check box.
    EXPECT_EQ(box->getFrameRect().rect.left, 100);
    EXPECT_LT(box->getFrameRect().rect.right, 300);
}

TEST(TextButtonDefault, theDefaultButtonIsPressedByReturnInItsDialogAndKeepsItsKeyCode) {
    auto dialog =
        SharedPtr<UModalDialog>::adopt(new UModalDialog(URect(FRect(0, 0, 200, 100)), 0, u"Dialog"));
    // Each button has its own value, so a key press that reached the wrong button would show up in
    // cancelValue.
    auto okValue = SharedPtr<UIntValue>::adopt(rangeValue(0, 1, 0));
    auto cancelValue = SharedPtr<UIntValue>::adopt(rangeValue(0, 1, 0));
    // The buttons sit one level down in this view, so findDefaultControl has to search below the
    // direct children of the dialog.
    auto* group = new UView(URect(FRect(0, 0, 200, 100)), nullptr);
    ASSERT_TRUE(dialog->addSubView(group));
    auto* cancel =
        new UTextButton(URect(FRect(10, 60, 90, 84)), cancelValue.get(), u"Cancel", UTextButton::kToggle);
    auto* ok = new UTextButton(URect(FRect(100, 60, 180, 84)), okValue.get(), u"OK", UTextButton::kToggle);
    ASSERT_TRUE(group->addSubView(cancel));
    ASSERT_TRUE(group->addSubView(ok));
    EXPECT_EQ(UModalDialog::findDefaultControl(dialog.get()), nullptr);
    EXPECT_FALSE(dialog->onKeyDown(kReturnKey)) << "no default button, nothing pressed";
    EXPECT_TRUE(ok->canBeDefault(true));
    // Return does nothing before this call and presses the button after it, so the same key on the
    // same dialog shows that the default mark alone makes the difference.
    ok->setDefault(1);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(ok->isPushButton());
    EXPECT_EQ(UModalDialog::findDefaultControl(dialog.get()), ok);
    // The key goes to the dialog, not to the button. Both buttons are toggles, so each press flips
    // the value: Return takes it from 0 to 1, and Enter below takes it back to 0.
    EXPECT_TRUE(dialog->onKeyDown(kReturnKey));
    EXPECT_EQ(okValue->getValue(), 1) << "Return pressed the default button";
    EXPECT_TRUE(dialog->onKeyDown(kEnterKey));
    EXPECT_EQ(okValue->getValue(), 0) << "and Enter too";
    EXPECT_EQ(cancelValue->getValue(), 0);
    // A key code all zero is no key code.
    UKeyCode key;
    // False means that no key code is set, so being the default button does not give it one. The
    // later call must return true before the contents of key are read.
    EXPECT_FALSE(ok->getKeyCode(key));
    EXPECT_TRUE(ok->setKeyCode(UKeyCode(u'o', 0, UKeyCode::kAlternate)));
    ASSERT_TRUE(ok->getKeyCode(key));
    EXPECT_EQ(key.character, u'o');
    EXPECT_EQ(key.modifiers, UKeyCode::kAlternate);
}
