// Radio groups over switches: the group value follows the button turned on and turns the others
// off with one bracketed edit a gesture, a group value set from outside picks its button (or
// none), the range grows with the buttons or is fixed when the group is attached, a copy keeps
// hearing the buttons, and the list-value group builds its buttons along its axis.
#include "sequencer/ui/controls/buttons/uradiogroup.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/buttons/uswitch.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Makes a plain control for each radio button it is asked for and notes the titles.
class RadioScheme : public UScheme {
public:
    // Takes over radio buttons only and passes other types to the base scheme. The plain UControl
    // has no toggling of its own, so changes seen in a button's value come from the test or from
    // the group.
    UView* createControl(int32 type, const URect& size, int32 style, UValue* value,
                         const char16* title) override {
        if (type != kRadioButton) return UScheme::createControl(type, size, style, value, title);
        titles.push_back(String(title));
        return new UControl(size, title, value, 0);
    }
    // In order of creation, one for each radio button asked for, so it also shows that the group
    // built them in the order of the entries.
    std::vector<String> titles;
};

class RadioGroupTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("w");
        // The first flush of events lets the held button go, so a control that waits for the
        // release during a press gets it without a second call from the test.
        held.events.onFlush = [this] { held.events.buttons = 0; };
    }
    // Undoes SetUp in reverse. What closing the window posted is delivered while the fixture still
    // stands, so the base comes last.
    void TearDown() override {
        window->close();
        deliverPosted();
        WindowTest::TearDown();
    }

    // A group over value with three on/off switches of 20 x 20 side by side.
    URadioGroup* makeGroup(UValue* value, uint32 style = 0x1) {
        auto* group = new URadioGroup(URect(FRect(10, 10, 80, 30)), u"group", value, style, -1);
        // The switches get no value from here; the tests reach their values through
        // getButtonValue. All start at the same frame, and the group moves them into place. The
        // caller owns the returned group until it is added to a window.
        for (int32 i = 0; i < 3; ++i)
            group->addSubView(new USwitch(URect(FRect(0, 0, 20, 20)), nullptr, USwitch::kOnOff));
        return group;
    }
    std::vector<int32> states(URadioGroup& group) {
        std::vector<int32> out;
        for (int32 i = 0; i < group.countButtons(); ++i) out.push_back(group.getButtonValue(i)->getValue());
        return out;
    }
    // One full user gesture. The group hears its buttons through deferred updates, so the group
    // value and the other buttons can be checked only after the delivery at the end.
    void click(UControl& control) {
        held.moveOver(control, UPoint(5, 5));
        held.press(control, HeldButton::kLeft, UPoint(5, 5));
        // Makes sure that no button is still held when the next click starts, even if nothing
        // flushed the events.
        held.events.buttons = 0;
        controller.deliverDeferredUpdates();
    }

    HeldButton held{controller};
    ScopedTestClock clock;
    JournalWindow* window = nullptr;
};

TEST_F(RadioGroupTest, clickingTheSecondOfThreeSwitchesMakesTheGroupValueOneAndTheOthersOff) {
    auto* value = new UIntValue(0, 10);
    URadioGroup* group = makeGroup(value);
    // Three buttons take the positions 0 to 2, so the maximum drops from 10 to 2 while the group
    // is being filled, before it is in any window.
    EXPECT_EQ(value->getMax(), 2) << "a value without controller grows with the buttons";
    window->addSubView(group);
    click(*group->getControlAt(0));
    EXPECT_EQ(value->getValue(), 0);
    click(*group->getControlAt(1));
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_EQ(states(*group), (std::vector<int32>{0, 1, 0}));
    EXPECT_EQ(group->getControlAt(1)->getFrameRect().rect.left, 20) << "laid out in a row";

    // Turning a button off by code leaves the group value.
    group->getButtonValue(1)->setValue(0);
    // The group follows a button going on, not one going off. All three switches are now off while
    // the group value still says 1.
    controller.deliverDeferredUpdates();
    EXPECT_EQ(value->getValue(), 1);
    value->release();
}

TEST_F(RadioGroupTest, eachClickGivesTheGroupsControllerOneBeginEditEndEditPair) {
    EditRecorder recorder;
    auto* value = new UIntValue(0, 2);
    // Attached before the group is made: a value with a controller keeps its own range, so it is
    // given the right one, 0 to 2, from the start.
    value->setController(&recorder, 3, false);
    value->setFlag(UValue::kSendEditMessages, true);
    URadioGroup* group = makeGroup(value);
    window->addSubView(group);
    // The value starts at 0, so beginning with button 1 and ending with 0 makes each click a real
    // change.
    for (int32 button : {1, 2, 0}) {
        recorder.journal.clear();
        click(*group->getControlAt(button));
        EXPECT_EQ(value->getValue(), button);
        // Turning the other switches off belongs to the same gesture and must not open a pair of
        // its own. The checks on the first and last entries below make sure that nothing is
        // reported outside the pair.
        EXPECT_EQ(std::count(recorder.journal.begin(), recorder.journal.end(), "BeginEdit"), 1) << button;
        EXPECT_EQ(std::count(recorder.journal.begin(), recorder.journal.end(), "EndEdit"), 1) << button;
        EXPECT_EQ(recorder.journal.front(), "BeginEdit");
        EXPECT_EQ(recorder.journal.back(), "EndEdit");
    }
    value->release();
}

TEST_F(RadioGroupTest, aGroupValueFromOutsidePicksItsButtonOrTurnsAllOff) {
    EditRecorder recorder;
    auto* value = new UIntValue(0, 10);
    value->setController(&recorder, 3, false);
    URadioGroup* group = makeGroup(value);
    window->addSubView(group);
    EXPECT_EQ(value->getMax(), 10) << "a value with a controller keeps its range";
    EXPECT_EQ(states(*group), (std::vector<int32>{1, 0, 0})) << "the buttons start from the group value";
    value->setValue(2);
    controller.deliverDeferredUpdates();
    EXPECT_EQ(states(*group), (std::vector<int32>{0, 0, 1}));
    // The controller kept the maximum at 10, so 5 is within the range of the value although the
    // buttons stop at 2. No button matches, and the one that was on goes off too.
    value->setValue(5);
    controller.deliverDeferredUpdates();
    EXPECT_EQ(states(*group), (std::vector<int32>{0, 0, 0})) << "a value outside the buttons";

    // The group's enabled state reaches every button.
    value->getPlug()->setEnabled(false);
    controller.deliverDeferredUpdates();
    for (int32 i = 0; i < 3; ++i) EXPECT_FALSE(group->getButtonValue(i)->plugIsEnabled()) << i;
    // A button that joins a disabled group is disabled too.
    group->addSubView(new USwitch(URect(FRect(0, 0, 20, 20)), nullptr, USwitch::kOnOff));
    // No deferred updates are delivered after the fourth switch is added, so it must take over the
    // disabled state while joining.
    ASSERT_EQ(group->countButtons(), 4);
    EXPECT_FALSE(group->getButtonValue(3)->plugIsEnabled());
    value->release();
}

TEST_F(RadioGroupTest, aFixedRangeIsSetWhenTheGroupIsAttached) {
    auto* value = new UIntValue(0, 7);
    URadioGroup* group = makeGroup(value, 0x1 | URadioGroup::kFixedRange);
    // With kFixedRange, adding the buttons leaves the maximum alone. Attaching the group then sets
    // it to the number of buttons less one, 3 - 1 = 2.
    EXPECT_EQ(value->getMax(), 7);
    window->addSubView(group);
    EXPECT_EQ(value->getMax(), 2);
    value->release();
}

TEST_F(RadioGroupTest, aCopyKeepsHearingTheButtonsAndTheWheelAlongTheRowIsDeclined) {
    auto* value = new UIntValue(0, 10);
    URadioGroup* group = makeGroup(value);
    // The clone works on the same button values as the original, which is what lets it be tested
    // after the original is gone.
    auto* copy = static_cast<URadioGroup*>(group->clone());
    controller.deliverDeferredUpdates();
    EXPECT_EQ(copy->countButtons(), 3);
    UValue* buttons[3];
    for (int32 i = 0; i < 3; ++i) {
        buttons[i] = group->getButtonValue(i);
        // Keeps the button values alive past the release of the original group, which would
        // otherwise take them along.
        buttons[i]->addRef();
    }
    group->release();
    buttons[1]->setValue(1);
    controller.deliverDeferredUpdates();
    EXPECT_EQ(value->getValue(), 1) << "the copy depends on the button values";
    // A button value that goes away leaves the copy.
    buttons[2]->release();
    EXPECT_EQ(copy->countButtons(), 2);
    buttons[0]->release();
    buttons[1]->release();

    FMessage wheel(UDesktop::kWheelMessage);
    wheel.setInt(UDesktop::kWheelAxisKey, 1);
    wheel.setFloat(UDesktop::kWheelDistanceKey, 1.0);
    // A result of 0 means declined, and the value stays at 1. Below, the same message with only
    // the axis changed from 1 to 0 is taken and answers 1.
    EXPECT_EQ(copy->handleMessage(&wheel), 0);
    EXPECT_EQ(value->getValue(), 1);
    wheel.setInt(UDesktop::kWheelAxisKey, 0);
    EXPECT_EQ(copy->handleMessage(&wheel), 1);
    copy->release();
    value->release();
}

TEST_F(RadioGroupTest, aListValueGroupBuildsOneButtonPerEntryAlongItsAxis) {
    auto* scheme = new RadioScheme;
    // Must come before the group is made, because its constructor already asks the default scheme
    // for the buttons.
    UScheme::setDefaultScheme(scheme);
    // The null at the end closes the list, so there are three entries.
    const char16* entries[] = {u"Left", u"Centre", u"Right", nullptr};
    auto* list = new UStringListValue(entries);
    list->setValue(1);
    auto* group =
        new URadioGroupControl(URect(FRect(0, 0, 300, 20)), URadioGroupControl::kHorizontal, list, nullptr);
    EXPECT_FALSE(group->isTypeOf("UControl"));
    EXPECT_TRUE(group->isTypeOf("UView"));
    ASSERT_EQ(group->countSubViews(), 3);
    // The width of 300 is shared equally among three entries, so button 2 runs from 200 to 300.
    for (int32 i = 0; i < 3; ++i)
        EXPECT_EQ(group->getButton(i)->getFrameRect().rect, FRect(i * 100, 0, i * 100 + 100, 20)) << i;
    EXPECT_EQ(list->getValue(), 1) << "the entry chosen before stays";
    EXPECT_EQ(scheme->titles, (std::vector<String>{String(u"Left"), String(u"Centre"), String(u"Right")}));
    window->addSubView(group);
    controller.deliverDeferredUpdates();
    EXPECT_NE(group->getButton(1)->getValue()->getValue(), 0) << "the chosen entry's button is on";

    // A button turned on turns the others off and picks its entry.
    group->getButton(0)->getValue()->setValue(1);
    controller.deliverDeferredUpdates();
    EXPECT_EQ(list->getValue(), 0);
    EXPECT_EQ(group->getButton(1)->getValue()->getValue(), 0);
    UValue* last = group->getButton(2)->getValue();
    last->getPlug()->setValueEdited(last->getMax());
    controller.deliverDeferredUpdates();
    EXPECT_EQ(list->getValue(), 2);
    EXPECT_EQ(group->getButton(0)->getValue()->getValue(), 0);
    list->release();

    // With a bitmap collection each button is a switch of its bitmap's size.
    Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
    ASSERT_NE(factory, nullptr);
    // The factory is in place before the bitmaps are made, and the test gives up its own reference
    // once it is installed.
    Graphics::setFactory(factory);
    factory->release();
    auto* collection = new UBitmapCollection(new UBitmap(UPoint(30, 16), 0), "a");
    collection->add(new UBitmap(UPoint(30, 16), 0), "b");
    collection->add(new UBitmap(UPoint(30, 16), 0), "c");
    list = new UStringListValue(entries);
    URadioGroupControl switches(URect(FRect(0, 0, 20, 300)), URadioGroupControl::kVertical, list, collection);
    ASSERT_EQ(switches.countSubViews(), 3);
    EXPECT_TRUE(switches.getButton(2)->isTypeOf("USwitch"));
    // The height of 300 is divided by three, which puts button 2 at 200. The width is the bitmap's
    // 30, although the group itself is only 20 wide.
    EXPECT_EQ(switches.getButton(2)->getFrameRect().rect.top, 200);
    EXPECT_EQ(switches.getButton(2)->getFrameRect().rect.getWidth(), 30);
    list->release();
    collection->release();
    // Factory and scheme are global, so both are reset for the tests that follow. The scheme is
    // uninstalled before its release, so the default does not point at a deleted object.
    Graphics::setFactory(nullptr);
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
}

} // namespace
