// The option menu: a text display over its value that takes the focus with a title, fits its
// content, shows the chosen entry and steps through the choices by keys and the wheel.
#include "sequencer/ui/window/popups/uoptionmenu.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/support/geometryprint.h"
#include "tests/support/text.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/viewframerecorder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Builds UOptionMenu controls over an integer, a string list or a menu and checks the value's
// index, the shown text and the frame width that result. Wheel input is packed into a message by
// optionWheel and goes through handleMessage, keys go straight to onKeyDown, and both show their
// effect in the control's value, whose text optionShown reads. Objects made with new carry a
// reference of the test's own, given back with release while the control is often still alive.
// Only the last test installs a scheme; the exact fitted widths depend on there being none.
TEST(UOptionMenu, isATextDisplayOverItsValueThatTakesTheFocusWithATitle) {
    struct Case {
        const char16* title;
        uint32 style;
        bool focusable;
    };
    const Case cases[] = {{u"Mode", 0, true},
                          {u"Mode", UOptionMenu::kTitleNotFocusable, false},
                          {u"", 0, false},
                          {nullptr, 0, false}};
    for (const Case& c : cases) {
        // The test's reference is released at the end of the loop body, before menu is destroyed,
        // so the control has to hold a reference of its own.
        auto* value = new UIntValue(0, 4);
        UOptionMenu menu(URect(FRect(0, 0, 80, 18)), c.style, value, c.title, 3);
        EXPECT_EQ(menu.isFocusable(), c.focusable) << c.style;
        EXPECT_EQ(menu.getValue(), value);
        EXPECT_EQ(menu.getStyle(), c.style);
        EXPECT_EQ(menu.getTextStyle(), 3);
        // The mouse is taken in each row, also where the control refuses the focus.
        EXPECT_TRUE(menu.onMouseDown(UPoint(2, 2)));
        EXPECT_TRUE(menu.onMouseMove(UPoint(2, 2)));
        value->release();
    }
    UOptionMenu plain(URect(), 0, nullptr, u"", 0);
    EXPECT_EQ(plain.getIntValue(), 0) << "without a value one at 0 is made";
}

namespace {

// A menu of three entries "A", a separator and "B" (leaf indexes 0, 1, 2).
UMenu* optionSeparatedMenu() {
    auto* menu = new UMenu(String(u"choices"));
    menu->addItem(String(u"A"), 0, nullptr);
    // The separator takes up an index of its own, which is why B is 2 and not 1. This counts on
    // insertItem without a position adding at the end.
    menu->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr));
    menu->addItem(String(u"B"), 0, nullptr);
    return menu;
}

// Sends one wheel message and returns what handleMessage answers, 1 for handled. The defaults
// describe an ordinary wheel, so most callers give just the distance.
int32 optionWheel(UOptionMenu& control, double distance, int32 axis = 1, int32 inverted = 0) {
    FMessage message(UOptionMenu::kWheelMessage);
    message.setInt(UOptionMenu::kAxisAttribute, axis);
    message.setFloat(UOptionMenu::kDistanceAttribute, distance);
    message.setInt(UOptionMenu::kInvertedAttribute, inverted);
    return control.handleMessage(&message);
}

// Reads the text as UTF-8 so that it compares directly with a plain literal.
std::string optionShown(UOptionMenu& control) {
    String text;
    control.getText(text);
    return utf8(text);
}

} // namespace

TEST(UOptionMenu, theWheelStepsThroughTheChoicesPastSeparators) {
    struct Case {
        const char* what;
        uint32 style;
        double distance;
        // A nonzero inverted turns the direction round: 1.0 inverted from A lands on B, as -1.0
        // does without it.
        int32 axis, inverted;
        bool enabled;
        // Leaf indexes before and after. A step from 0 first meets the separator at 1 and goes on
        // to 2, so the expected value is never 1.
        int32 start, after;
    };
    // Over the menu "A", "~-~", "B"; a negative distance is a step to the next choice.
    const Case cases[] = {
        {"one step from A lands on B", 0, -1.0, 1, 0, true, 0, 2},
        {"back from B lands on A", 0, 1.0, 1, 0, true, 2, 0},
        {"inverted", 0, 1.0, 1, 1, true, 0, 2},
        {"at the end nothing moves", 0, -1.0, 1, 0, true, 2, 2},
        {"a tiny distance does nothing", 0, -0.00001, 1, 0, true, 0, 0},
        {"the other axis is taken without effect", 0, -1.0, 2, 0, true, 0, 0},
        {"no wheel", UOptionMenu::kNoWheel, -1.0, 1, 0, true, 0, 0},
        {"a command menu", UOptionMenu::kCommandMenu, -1.0, 1, 0, true, 0, 0},
        {"a disabled value", 0, -1.0, 1, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        UMenu* menu = optionSeparatedMenu();
        UOptionMenu control(URect(FRect(0, 0, 80, 18)), c.style, menu, nullptr, 0, c.start);
        // The control was given a menu, so the value to disable is reached through the control.
        control.getValue()->plugSetEnabled(c.enabled);
        // The answer is 1 even where the index stays, so it can't tell a caller whether something
        // moved.
        EXPECT_EQ(optionWheel(control, c.distance, c.axis, c.inverted), 1) << c.what << ": always handled";
        EXPECT_EQ(control.getValue()->getValue(), c.after) << c.what;
        menu->release();
    }
    // A value of orientation code 4 steps the other way round.
    UMenu* flipped = optionSeparatedMenu();
    UOptionMenu upright(URect(FRect(0, 0, 80, 18)), 0, flipped, nullptr, 0, 2);
    // The same distance of -1.0 from index 2 leaves a value of the default kind at the end; with
    // this kind it goes back past the separator to 0.
    upright.getValue()->setKind(4);
    optionWheel(upright, -1.0);
    EXPECT_EQ(upright.getValue()->getValue(), 0);
    flipped->release();

    // A plain list value whose text is the separator title is stepped past as well.
    const char16* texts[] = {u"A", u"~-~", u"B", nullptr};
    // No count is passed, so the null at the end of the array is what ends the list.
    auto* list = new UStringListValue(texts);
    UOptionMenu control(URect(FRect(0, 0, 80, 18)), 0, list, nullptr, 0);
    optionWheel(control, -1.0);
    // The control moves the list it was given, not a copy, so the step from 0 to 2 shows in the
    // list itself.
    EXPECT_EQ(list->getValue(), 2);
    EXPECT_EQ(optionShown(control), "B");
    list->release();
}

TEST(UOptionMenu, keysChooseTheFirstLastPreviousAndNextChoice) {
    struct Case {
        const char* what;
        UKeyCode key;
        uint32 style;
        int32 start, after;
        // Being handled is apart from being changed: Up at 0 and Down at 4 are handled and leave
        // the value alone.
        bool handled;
    };
    const UKeyCode home(0, UKeyCode::kHome, 0), end(0, UKeyCode::kEnd, 0), up(0, UKeyCode::kUp, 0),
        down(0, UKeyCode::kDown, 0), pageUp(0, UKeyCode::kPageUp, 0), padPlus(0, UKeyCode::kPadPlus, 0);
    // The range is 0 to 4. PgUp steps by one like Up (3 to 2), and Pad + steps by one like Down (1
    // to 2).
    const Case cases[] = {
        {"End", end, 0, 1, 4, true},
        {"Home", home, 0, 3, 0, true},
        {"Up at the first choice changes nothing", up, 0, 0, 0, true},
        {"Up", up, 0, 3, 2, true},
        {"PgUp", pageUp, 0, 3, 2, true},
        {"Down at the last choice changes nothing", down, 0, 4, 4, true},
        {"Pad +", padPlus, 0, 1, 2, true},
        {"with a modifier the key is not handled", UKeyCode(0, UKeyCode::kDown, UKeyCode::kShift), 0, 1, 1,
         false},
        {"a command menu takes no keys", down, UOptionMenu::kCommandMenu, 1, 1, false},
        {"Space opens nothing on a control that takes no focus", UKeyCode(0, UKeyCode::kSpace, 0), 0, 1, 1,
         false},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, 4);
        // The start is set before the control is built, so the key meets a control that already
        // stands on it.
        value->setValue(c.start);
        UOptionMenu control(URect(FRect(0, 0, 80, 18)), c.style, value, nullptr, 0);
        EXPECT_EQ(control.onKeyDown(c.key), c.handled) << c.what;
        EXPECT_EQ(value->getValue(), c.after) << c.what;
        value->release();
    }
    // Over a menu value the steps skip the separator.
    UMenu* menu = optionSeparatedMenu();
    UOptionMenu overMenu(URect(FRect(0, 0, 80, 18)), 0, menu, nullptr, 0, 0);
    // Down from 0 would reach the separator at 1 and goes on to 2.
    EXPECT_TRUE(overMenu.onKeyDown(down));
    EXPECT_EQ(overMenu.getValue()->getValue(), 2);
    EXPECT_EQ(optionShown(overMenu), "B");
    menu->release();
}

TEST(UOptionMenu, theTextAreaLeavesRoomForTheArrowAsTheStyleSays) {
    struct Case {
        uint32 style;
        int32 clientWidth; // of an 80-wide control without a title
    };
    // Only the two arrow widths are taken off the 80. The last three styles reserve nothing, so
    // the text may use the full width.
    const Case cases[] = {
        {0, 80 - UOptionMenu::kArrowWidth},
        {UOptionMenu::kCompactArrow, 80 - UOptionMenu::kCompactArrowWidth},
        {UOptionMenu::kNoArrow, 80},
        {UOptionMenu::kButtonLook, 80},
        {UOptionMenu::kInvisible, 80},
    };
    for (const Case& c : cases) {
        // The null title matters: a titled control of style 0 would fit itself to its content, and
        // the 80 would no longer be the base to subtract from.
        UOptionMenu control(URect(FRect(0, 0, 80, 18)), c.style, nullptr, nullptr, 0);
        EXPECT_EQ(control.getClientWidth(), c.clientWidth) << c.style;
        EXPECT_EQ(control.getFrameRect().rect.getWidth(), 80) << c.style << ": no title, no size to content";
    }
}

TEST(UOptionMenu, aTitledControlFitsItsContentUnlessTheStyleKeepsItsSize) {
    struct Case {
        uint32 style;
        bool keepsSize;
    };
    const Case cases[] = {
        {0, false},
        {UOptionMenu::kNoSizeToContent, true},
        {UOptionMenu::kCommandMenu, true},
        {UOptionMenu::kTitleNotFocusable, true},
    };
    for (const Case& c : cases) {
        // A width of 300 lies well above what the content needs, so a fitted control has to come
        // out narrower.
        UOptionMenu control(URect(FRect(0, 0, 300, 18)), c.style, nullptr, u"Mode", 0);
        if (c.keepsSize)
            EXPECT_EQ(control.getFrameRect().rect.getWidth(), 300) << c.style;
        else
            EXPECT_LT(control.getFrameRect().rect.getWidth(), 300)
                << c.style << ": fitted to its text area and title";
    }
}

TEST(UOptionMenu, showsTheChosenEntryAndACommandMenuItsTitleWithoutOne) {
    UMenu* menu = optionSeparatedMenu();
    UOptionMenu plain(URect(FRect(0, 0, 80, 18)), 0, menu, nullptr, 0, 2);
    EXPECT_EQ(optionShown(plain), "B");
    EXPECT_EQ(plain.getMenu(), menu);
    // Two controls share one menu here, each with its own chosen index: this one stands on 0 and
    // plain on 2.
    UOptionMenu command(URect(FRect(0, 0, 80, 18)), UOptionMenu::kCommandMenu, menu, u"Actions", 0, 0);
    EXPECT_EQ(optionShown(command), "A");
    // Index 0 names no entry in an empty menu, so the text falls back to the title.
    auto* empty = new UMenu(String(u"nothing"));
    UOptionMenu commandWithout(URect(FRect(0, 0, 80, 18)), UOptionMenu::kCommandMenu, empty, u"Actions", 0,
                               0);
    EXPECT_EQ(optionShown(commandWithout), "Actions") << "no entry chosen: the control's title";
    empty->release();

    // A new menu takes over the current value.
    UMenu* other = optionSeparatedMenu();
    // The index 2 is carried over and looked up in the new menu, so the text comes from there.
    plain.setMenu(other);
    EXPECT_EQ(plain.getMenu(), other);
    EXPECT_EQ(plain.getValue()->getValue(), 2);
    EXPECT_EQ(optionShown(plain), "B");
    other->release();
    menu->release();

    UOptionMenu bare(URect(FRect(0, 0, 80, 18)), 0, nullptr, nullptr, 0);
    // Stops the test on null, because the next check calls through the pointer.
    ASSERT_NE(bare.getMenu(), nullptr);
    EXPECT_EQ(bare.getMenu()->countItems(), 0) << "the value made for it has no choices";
    // Without a value there is nothing to choose from, and the answer is -1, which is no entry's
    // index.
    EXPECT_EQ(UOptionMenu::popupValueMenu(UPoint(0, 0), nullptr, false, false), -1);
}

TEST(UOptionMenu, fitsItsTextAreaTitleAndArrowAllowance) {
    // Without a scheme the title measures 0 and metric 5 is 0: the width is the text area (the
    // text display's 100, less the arrow area) plus 18, or 13 with the compact arrow, plus 1 for
    // a framed compact control.
    struct Case {
        uint32 style;
        // The allowance of 18 stays with kNoArrow although no arrow area is taken off, which gives
        // 118. The frame adds its 1 only together with the compact arrow.
        int32 width;
    };
    const Case cases[] = {
        {0, 100 - UOptionMenu::kArrowWidth + 18},
        {UOptionMenu::kCompactArrow, 100 - UOptionMenu::kCompactArrowWidth + 13},
        {UOptionMenu::kFramed, 100 - UOptionMenu::kArrowWidth + 18},
        {UOptionMenu::kFramed | UOptionMenu::kCompactArrow, 100 - UOptionMenu::kCompactArrowWidth + 13 + 1},
        {UOptionMenu::kNoArrow, 100 + 18},
    };
    for (const Case& c : cases) {
        UOptionMenu control(URect(FRect(0, 0, 300, 18)), c.style, nullptr, u"Mode", 0);
        EXPECT_EQ(control.getFrameRect().rect.getWidth(), c.width) << c.style;
    }
}

// The title follows the arrow area, which sits inside the border beside the text: a title drawn
// from the text's right edge would start under the arrow.
TEST(UOptionMenu, theTitleFollowsTheArrowAndTheBorderEnclosesIt) {
    // The title needs a real measured width here, which it lacks without a scheme.
    ScopedDefaultScheme scheme;
    for (const uint32 style : {uint32(UOptionMenu::kFramed), uint32(0), uint32(UOptionMenu::kCompactArrow)}) {
        SCOPED_TRACE(style);
        UOptionMenu control(URect(FRect(0, 0, 300, 18)), style, nullptr, u"Mode", 0);
        auto* device = new ViewFrameRecorder;
        control.setDrawDevice(device);
        control.drawFrame(URect(FRect(0, 0, 300, 18)));
        // The recorder is detached once the drawing is done, before its reference is released
        // below.
        control.setDrawDevice(nullptr);
        // Stops the test unless exactly one polygon was drawn, since the element is read next.
        ASSERT_EQ(device->polygons.size(), 1u) << "the arrow";
        const FRect arrow = device->polygons[0];
        ASSERT_EQ(device->strings, std::vector<std::u16string>{u"Mode"});
        EXPECT_GT(device->stringBoxes[0].left, arrow.right) << "the title starts after the arrow";
        // The border checks apply to the framed style alone; the other two go through the title
        // check only.
        if (style & UOptionMenu::kFramed) {
            EXPECT_GE(device->borderRight, arrow.right) << "the border reaches past the arrow";
            EXPECT_LE(device->borderRight, device->stringBoxes[0].left);
        }
        device->release();
    }
}
