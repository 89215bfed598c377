// The value controls the skin places: the text button and the drawn check box (a click is a user
// edit the value's controller hears, a press released outside is none), the value text display and
// the switch view that shows one child by its value.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/displays/uvaluedisplay.h"
#include "sequencer/ui/controls/displays/uvalueswitchview.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

TEST(UTextButton, aClickReportsAPressAndRestsAgainAndAPressReleasedOutsideReportsNothing) {
    struct Case {
        const char8* name;
        // An empty list releases the mouse where it was pressed.
        std::deque<UPoint> drag; // where the held mouse goes after the press at (5, 5)
        uint32 style;
        int32 start;
        std::vector<int32> reported;
        // A plain button is back at 0 although only the 1 was reported: its return to rest is no
        // edit. A toggle keeps its new value.
        int32 after;
    };
    // The button is 80 wide, so (90, 5) is outside and (6, 6) inside. The last place alone
    // decides: out and back in is still a click, in and then out is none.
    const Case cases[] = {
        {"a click", {}, 0, 0, {1}, 0},
        {"dragged out and back in", {UPoint(90, 5), UPoint(6, 6)}, 0, 0, {1}, 0},
        {"released outside", {UPoint(6, 6), UPoint(90, 5)}, 0, 0, {}, 0},
        {"toggle on", {}, UTextButton::kToggle, 0, {1}, 1},
        {"toggle off", {}, UTextButton::kToggle, 1, {0}, 0},
    };
    for (const Case& c : cases) {
        EditNotes notes;
        auto* value = new UValue;
        // The start value is set before the controller listens, so the notes hold nothing but what
        // the click reports.
        value->setValue(c.start);
        value->setController(&notes, 3, false);
        ScriptedMouse<UTextButton> button(URect(FRect(0, 0, 80, 22)), value, u"New", c.style);
        button.script = c.drag;
        button.onMouseDown(UPoint(5, 5));
        EXPECT_EQ(notes.states, c.reported) << c.name;
        EXPECT_EQ(value->getValue(), c.after) << c.name;
        EXPECT_EQ(button.getFlags() & UView::kPressed, 0u) << c.name << ": not left pressed";
        // The controller is detached while notes still exists, because the button may keep the
        // value alive until the end of the round.
        value->setController(nullptr, 0, false);
        value->release();
    }
}

TEST(UTextButton, aDisabledButtonTakesNoClickAndReturnClicksAFocusedOne) {
    EditNotes notes;
    auto* value = new UValue;
    value->setController(&notes, 0, false);
    UTextButton button(URect(FRect(0, 0, 80, 22)), value, u"Quit", 0);
    // The button is disabled through its value, not directly, and has to ignore both the mouse and
    // the keyboard for it.
    value->plugSetEnabled(false);
    button.onMouseDown(UPoint(5, 5));
    button.onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0));
    EXPECT_TRUE(notes.states.empty());
    value->plugSetEnabled(true);
    EXPECT_TRUE(button.onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)));
    EXPECT_TRUE(button.onKeyDown(UKeyCode(0, UKeyCode::kReturn, UKeyCode::kShift))) << "with modifiers too";
    EXPECT_FALSE(button.onKeyDown(UKeyCode(0, UKeyCode::kSpace, 0))) << "the space bar presses no button";
    // One entry for each Return, both 1, since a plain button comes back to rest in between. The
    // space bar adds none, and neither did the attempts while disabled.
    EXPECT_EQ(notes.states, (std::vector<int32>{1, 1}));
    value->setController(nullptr, 0, false);
    value->release();
}

TEST(UCustomCheckBox, aClickSwitchesTheValueAsAnEdit) {
    EditNotes notes;
    auto* value = new UIntValue(0, 1);
    value->setController(&notes, 0, false);
    ScriptedMouse<UCustomCheckBox> box(URect(FRect(0, 0, 120, 18)), value, u"Use");
    EXPECT_FALSE(box.isChecked());
    box.onMouseDown(UPoint(3, 3));
    EXPECT_TRUE(box.isChecked());
    box.onMouseDown(UPoint(3, 3));
    EXPECT_FALSE(box.isChecked());
    // The box is 120 wide, so the mouse is let go outside it. The value then stays at 0 and the
    // notes keep just the two edits of the clicks before.
    box.script = {UPoint(200, 3)};
    box.onMouseDown(UPoint(3, 3));
    EXPECT_FALSE(box.isChecked()) << "released outside";
    EXPECT_EQ(notes.states, (std::vector<int32>{1, 0}));
    // Space reaches a box only in a window (tests/ui/controls/buttons/ucheckboxes_test.cpp).
    value->setController(nullptr, 0, false);
    value->release();
}

TEST(UValueDisplay, showsItsValuesTextAsItIsNow) {
    auto* text = new UStringValue(u"Kick");
    UValueDisplay display(URect(FRect(0, 0, 100, 20)), text, 1);
    String shown;
    display.getText(shown);
    EXPECT_TRUE(shown == u"Kick");
    text->setString(u"Snare");
    // The value changes after the display was made, and the second call has to give the new text,
    // so the display may not hold on to the one it started with.
    display.getText(shown);
    EXPECT_TRUE(shown == u"Snare");
    text->release();
}

TEST(UValueSwitchView, showsTheChildAtTheValuesIndexFromItsMinimum) {
    struct Case {
        int32 min;
        int32 max;
        int32 value;
        int32 shown; // -1: none
    };
    // The index is the value less its minimum: -1 in -1..1 shows child 0, and 4 in 2..4 shows
    // child 2. In 0..5 the value 3 is allowed but there are only three children, so nothing is
    // shown.
    const Case cases[] = {{0, 1, 0, 0},  {0, 1, 1, 1},   {0, 5, 2, 2},
                          {0, 5, 3, -1}, {-1, 1, -1, 0}, {2, 4, 4, 2}};
    for (const Case& c : cases) {
        auto* value = new UIntValue(c.min, c.max);
        value->setImmediateNotification(true);
        value->setValue(c.value);
        UValueSwitchView view(URect(FRect(0, 0, 100, 100)), value);
        // The children come after the value is set, so the view has to bring its selection up to
        // date as they are added and not only when the value changes.
        for (int32 i = 0; i < 3; ++i) view.addSubView(new UView(URect(FRect(0, 0, 100, 100)), nullptr));
        EXPECT_EQ(view.getSelectedIndex(), c.shown) << c.min << ".." << c.max << " at " << c.value;
        // Checks the hidden children too: exactly one is visible, or none where -1 is expected.
        for (int32 i = 0; i < 3; ++i) EXPECT_EQ(view.getSubViewAt(i)->isVisible(), i == c.shown) << i;
        value->release();
    }
}

TEST(UValueSwitchView, followsItsValueAndANewValue) {
    auto* value = new UValue;
    // Lets a change reach the view within setValue itself, as the checks follow on the next line.
    value->setImmediateNotification(true);
    value->setValue(1);
    UValueSwitchView view(URect(FRect(0, 0, 100, 100)), value);
    // The order of adding gives the index: "project" is shown at 0 and "startup" at 1.
    view.addSubView(new UView(URect(), u"project"));
    view.addSubView(new UView(URect(), u"startup"));
    EXPECT_TRUE(view.getSelectedView()->getName() == u"startup");
    value->setValue(0);
    EXPECT_TRUE(view.getSelectedView()->getName() == u"project");
    auto* other = new UIntValue(0, 1);
    // Set to 1 before the view gets it, so no later change can prompt the view: taking the new
    // value has to select the child by itself.
    other->setValue(1);
    view.setValue(other);
    EXPECT_TRUE(view.getSelectedView()->getName() == u"startup") << "a new value selects at once";
    EXPECT_FALSE(view.getSubViewAt(0)->isVisible());
    other->release();
    value->release();
}
