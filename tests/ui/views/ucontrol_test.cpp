#include "sequencer/ui/views/ucontrol.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

namespace {

FMessage wheel(int32 axis, double distance, int32 inverted) {
    FMessage message(UDesktop::kWheelMessage);
    message.setInt(UDesktop::kWheelAxisKey, axis);
    message.setFloat(UDesktop::kWheelDistanceKey, distance);
    message.setInt(UDesktop::kWheelInvertedKey, inverted);
    return message;
}

} // namespace

TEST(UControl, aControlWithoutAValueGetsAnEnabledIntegerValueFrom0To100) {
    UControl control(URect(FRect(0, 0, 20, 10)), u"c", nullptr, 0);
    ASSERT_NE(control.getValue(), nullptr);
    EXPECT_TRUE(control.getValue()->isTypeOf("UIntValue"));
    EXPECT_EQ(control.getMin(), 0);
    EXPECT_EQ(control.getMax(), 100);
    EXPECT_TRUE(control.isEnabled());
    FUnknown* made = ClassFactory::instance()->createInstance("UControl");
    ASSERT_NE(made, nullptr) << "made by its class name";
    made->release();
}

TEST(UControl, holdsAReferenceOnItsValueAndACopySharesIt) {
    auto* value = new UIntValue(0, 10);
    {
        UControl control(URect(), nullptr, value, 7);
        EXPECT_EQ(value->getRefCount(), 2);
        UControl copy(control);
        EXPECT_EQ(copy.getValue(), value);
        EXPECT_EQ(copy.getStyle(), 7u);
        EXPECT_EQ(value->getRefCount(), 3);
    }
    EXPECT_EQ(value->getRefCount(), 1) << "both released it";
    value->release();
}

TEST(UControl, aValueGoingAwayIsReplacedByAnIntegerValue) {
    auto* value = new UIntValue(0, 10);
    UControl control(URect(), nullptr, value, 0);
    control.notify(value, UValue::kDestroyed);
    EXPECT_NE(control.getValue(), value);
    EXPECT_EQ(control.getMax(), 100);
    EXPECT_EQ(value->getRefCount(), 1) << "the control let go of it";
    value->release();
}

TEST(UControl, setValueRebindsAndFollowsTheNewValue) {
    auto* first = new UIntValue(0, 10);
    auto* second = new UIntValue(0, 5);
    UControl control(URect(), nullptr, first, 0);
    control.setValue(second);
    EXPECT_EQ(control.getValue(), second);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);
    second->setImmediateNotification(true);
    second->plugSetEnabled(false);
    EXPECT_FALSE(control.isEnabled()) << "a dependent of the new value";
    first->setImmediateNotification(true);
    first->plugSetEnabled(false);
    second->plugSetEnabled(true);
    EXPECT_TRUE(control.isEnabled()) << "no longer one of the old";
    first->release();
    second->release();
}

TEST(UControl, valueAccessorsForwardToTheValue) {
    auto* value = new UIntValue(0, 10);
    UControl control(URect(), nullptr, value, 0);
    control.setMax(20);
    control.setMin(5);
    control.setIntValue(30);
    EXPECT_EQ(value->getMax(), 20);
    EXPECT_EQ(control.getMin(), 5);
    EXPECT_EQ(control.getIntValue(), 20) << "the value limits it";
    EXPECT_EQ(control.constrainValue(-3), 5);
    value->release();
}

namespace {

class ControlInWindow : public ViewTreeTest {};

} // namespace

TEST_F(ControlInWindow, followsTheEnabledStateOfItsValueAndRedraws) {
    auto* value = new UIntValue(0, 10);
    value->setImmediateNotification(true);
    auto* control = new UControl(URect(FRect(10, 20, 50, 40)), u"c", value, 0);
    window->addSubView(control);
    window->invalidated.clear();
    value->plugSetEnabled(false);
    EXPECT_FALSE(control->isEnabled());
    ASSERT_FALSE(window->invalidated.empty());
    EXPECT_EQ(window->invalidated.back(), FRect(10, 20, 50, 40));
    window->invalidated.clear();
    value->plugSetEnabled(true);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(window->invalidated.empty());
    value->release();
}

TEST_F(ControlInWindow, trackingLoopsSeeTheButtonsHeldNow) {
    UController ui;
    FakeEventHandler platform;
    auto* control = new UControl(URect(FRect(10, 20, 50, 40)), u"c", nullptr, 0);
    window->addSubView(control);
    const int32 held[] = {1, 4, 0};
    for (int32 buttons : held) {
        platform.buttons = buttons;
        EXPECT_EQ(control->isMouseStillDown(), buttons != 0) << buttons;
    }
}

TEST_F(ControlInWindow, trackingLoopsReadThePointerNowAndNotTheWindowsLastEvent) {
    UController ui;
    FakeEventHandler platform;
    auto* control = new UControl(URect(FRect(10, 20, 50, 40)), u"c", nullptr, 0);
    window->addSubView(control);
    UPoint origin;
    control->clientToScreen(origin);
    // The window saw the pointer last at its point (12, 22); the pointer has moved on since.
    window->handleMouseEvent(UWindow::kMouseMove, UPoint(12, 22), 0, 0);
    const UPoint moves[] = {UPoint(7, 3), UPoint(-4, 30), UPoint(0, 0)};
    for (const UPoint& p : moves) {
        platform.mouse = UPoint(origin.x + p.x, origin.y + p.y);
        UPoint where;
        ASSERT_TRUE(control->getMouseLocation(where));
        EXPECT_EQ(where.x, p.x);
        EXPECT_EQ(where.y, p.y);
    }
}

TEST(UControlWheel, stepsOrMovesTheValueAsItsRangeAndKindSay) {
    UController ui;
    struct Case {
        const char* name;
        int32 max;
        int32 start;
        int32 axis;
        double distance;
        int32 inverted;
        int32 kind;
        bool stepwise;
        bool shift;
        bool disabled;
        int32 handled;
        int32 expected;
    };
    const Case cases[] = {
        {"range 149 steps by one", 149, 10, 1, 3, 0, 0, false, false, false, 1, 11},
        {"a negative distance steps down", 149, 10, 1, -2, 0, 0, false, false, false, 1, 9},
        {"distance 0 changes nothing", 149, 10, 1, 0, 0, 0, false, false, false, 1, 10},
        {"range 200 moves 0.01 a unit", 200, 100, 1, 1, 0, 0, false, false, false, 1, 102},
        {"shift moves 0.002 a unit", 200, 100, 1, 5, 0, 0, false, true, false, 1, 102},
        {"stops at the range end", 200, 199, 1, 10, 0, 0, false, false, false, 1, 200},
        {"stepwise steps even over a wide range", 200, 100, 1, 1, 0, 0, true, false, false, 1, 101},
        {"inverted reverses", 149, 10, 1, 1, 1, 0, false, false, false, 1, 9},
        {"kind 4 reverses", 149, 10, 1, 1, 0, 4, false, false, false, 1, 9},
        {"axis 2 is not handled", 149, 10, 2, 1, 0, 0, false, false, false, 0, 10},
        {"kind 1 is not handled", 149, 10, 1, 1, 0, 1, false, false, false, 0, 10},
        {"a disabled value is not handled", 149, 10, 1, 1, 0, 0, false, false, true, 0, 10},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(0, c.max);
        value->setValue(c.start);
        value->setKind(c.kind);
        value->setStepwise(c.stepwise);
        if (c.disabled) value->plugSetEnabled(false);
        ui.setModifiers(c.shift ? UController::kShift : 0);
        UControl control(URect(), nullptr, value, 0);
        FMessage message = wheel(c.axis, c.distance, c.inverted);
        EXPECT_EQ(control.handleMessage(&message), c.handled) << c.name;
        EXPECT_EQ(value->getValue(), c.expected) << c.name;
        EXPECT_FALSE(value->isEditing()) << c.name;
        value->release();
    }
    ui.setModifiers(0);
    UControl control(URect(), nullptr, nullptr, 0);
    FMessage other("Timer");
    EXPECT_EQ(control.handleMessage(&other), 0);
}
