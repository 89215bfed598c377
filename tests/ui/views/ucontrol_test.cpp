/*
 * Exercises UControl through its effects on the value bound to it, the window around it and
 * controllers that record what they are asked. A test typically binds a value, sends a message or
 * calls the control, then reads the value, the recorded calls or the invalidated areas. The popup
 * tests replace the skin loader, so templates can be followed without a real skin, and close
 * popups from inside the event loop. Values and controllers are counted by reference, and a
 * controller is taken off its value before the test releases it.
 */
#include "sequencer/ui/views/ucontrol.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"
#include "tests/ui/dialogs/modalrunner.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The message is complete on return: axis, signed distance and the inverted flag stand under the
// desktop's keys, ready to be passed to a control's handleMessage.
FMessage wheel(int32 axis, double distance, int32 inverted) {
    FMessage message(UDesktop::kWheelMessage);
    message.setInt(UDesktop::kWheelAxisKey, axis);
    message.setFloat(UDesktop::kWheelDistanceKey, distance);
    message.setInt(UDesktop::kWheelInvertedKey, inverted);
    return message;
}

} // namespace

// Passing null for the value does not leave the control without one: it makes an integer value
// itself, enabled and ranging from 0 to 100, so callers may use getValue() at once.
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

// The count goes from 1 for the creator to 2 with the control and 3 with the copy. Leaving the
// block destroys both controls and brings it back to 1, so neither the constructor nor the copy
// takes over the creator's reference.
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
    // kDestroyed is sent by hand while the test still holds the value, so the count can be read
    // afterwards. The control must drop its reference and bind a value of its own, recognised by
    // its maximum of 100 instead of 10.
    control.notify(value, UValue::kDestroyed);
    EXPECT_NE(control.getValue(), value);
    EXPECT_EQ(control.getMax(), 100);
    EXPECT_EQ(value->getRefCount(), 1) << "the control let go of it";
    value->release();
}

// Rebinding moves two things together: the reference and the registration as a dependent. The
// first value falls back to a count of 1 and the second rises to 2. Disabling the first value
// afterwards must not reach the control, whose state now follows the second one alone.
TEST(UControl, setValueRebindsAndFollowsTheNewValue) {
    auto* first = new UIntValue(0, 10);
    auto* second = new UIntValue(0, 5);
    UControl control(URect(), nullptr, first, 0);
    control.setValue(second);
    EXPECT_EQ(control.getValue(), second);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);
    // Makes the value tell its dependents within the call, so the control's state can be checked
    // on the next line.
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

TEST(UControl, rebindingTheValueItAloneHoldsKeepsThatValue) {
    // A value that tells when it goes.
    struct Watched : public UIntValue {
        explicit Watched(bool& gone) : UIntValue(0, 10), gone(gone) {}
        ~Watched() override { gone = true; }
        bool& gone;
    };
    // Declared before the control because the value's destructor writes to it when the control
    // goes at the end of the test; locals are destroyed in reverse order.
    bool gone = false;
    auto* value = new Watched(gone);
    UControl control(URect(), nullptr, value, 0);
    value->release();
    // The control now holds the only reference. If setValue released the old value before taking
    // the new one, this call would delete the object it is about to bind.
    control.setValue(control.getValue());
    ASSERT_FALSE(gone);
    EXPECT_EQ(control.getValue(), value);
    EXPECT_EQ(value->getRefCount(), 1);
}

// Two ways of getting a built-in value differ. The default constructor binds one without
// registering as its dependent, so a change of it leaves the count at 0; the constructor given a
// null value registers, and the count becomes 1. A value set later on the default-made control is
// observed.
TEST(UControl, aDefaultMadeControlObservesOnlyTheValueItIsGivenLater) {
    struct NotedControl : public UControl {
        using UControl::UControl;
        void notify(CmObject* sender, int32 message) override {
            if (message == UValue::kChanged) ++changes;
            UControl::notify(sender, message);
        }
        int32 changes = 0;
    };
    NotedControl made;
    ASSERT_NE(made.getValue(), nullptr);
    EXPECT_TRUE(made.getValue()->isTypeOf("UIntValue"));
    EXPECT_EQ(made.getMax(), 100);
    EXPECT_EQ(made.getStyle(), 0u);
    made.getValue()->setImmediateNotification(true);
    made.getValue()->plugSetEnabled(false);
    EXPECT_EQ(made.changes, 0) << "its stand-in value is not observed";
    auto* given = new UIntValue(0, 10);
    given->setImmediateNotification(true);
    // setValue alone reports no change here, since the control is in no window; the single count
    // comes from plugSetEnabled.
    made.setValue(given);
    given->plugSetEnabled(false);
    EXPECT_EQ(made.changes, 1);
    EXPECT_FALSE(made.isEnabled());
    NotedControl bound(URect(FRect(0, 0, 20, 10)), u"c", nullptr, 0);
    bound.getValue()->setImmediateNotification(true);
    bound.getValue()->plugSetEnabled(false);
    EXPECT_EQ(bound.changes, 1) << "a value the control makes itself when given none is observed";
    given->release();
}

// The limits come from the value: after the range has become 5 to 20, setting 30 stores 20, and
// constrainValue gives 5 for -3.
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
    // The control sits directly in the window, so the area to redraw in window coordinates is its
    // frame as it stands.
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
    // Any held button keeps a tracking loop going, not only button 1: with 4 alone the answer is
    // still true, and 0 ends the loop.
    const int32 held[] = {1, 4, 0};
    for (int32 buttons : held) {
        platform.buttons = buttons;
        EXPECT_EQ(control->isMouseStillDown(), buttons != 0) << buttons;
    }
}

// The window's last event is put at (12, 22), which is (2, 2) in the control; an answer taken from
// it would fail for the moves below. The platform pointer is set to the control's origin on the
// screen plus each move. (-4, 30) lies outside the 40 x 20 control and is reported all the same.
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

// Ranges below 150 take one step whatever the distance, unless it is 0: distance 3 turns 10 into
// 11. From 150 on the value moves by 0.01 of the range per unit, or 0.002 with shift: ten units
// over 150 add 15, with shift 3. Results stop at the ends, as 3 minus 15 gives 0. Stepwise forces
// single steps over a wide range. The inverted flag and kind 4 turn the direction round.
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
        {"range 150 is continuous", 150, 0, 1, 10, 0, 0, false, false, false, 1, 15},
        {"range 150 with shift", 150, 0, 1, 10, 0, 0, false, true, false, 1, 3},
        {"stops at the lower end", 150, 3, 1, -10, 0, 0, false, false, false, 1, 0},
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
        // A turn is a complete edit: whether handled or not, it must not leave the value in its
        // editing state.
        EXPECT_FALSE(value->isEditing()) << c.name;
        value->release();
    }
    ui.setModifiers(0);
    UControl control(URect(), nullptr, nullptr, 0);
    FMessage other("Timer");
    EXPECT_EQ(control.handleMessage(&other), 0);
}

// Each case runs once on the target itself and once through a proxy, and the two results must
// agree. The wrapping case starts at 195 with ten units of 2, which passes the end at 200; a
// control that did not see the target's wrapping behind the proxy would stop at 200 instead.
TEST(UControlWheel, aControlOnAProxyMovesAsOneOnTheProxysTarget) {
    UController ui;
    struct Case {
        const char* name;
        bool stepwise;
        bool wrapping;
        int32 start;
        double distance;
    };
    const Case cases[] = {
        {"a stepwise target steps over a wide range", true, false, 100, 1},
        {"a wrapping target wraps past its end", false, true, 195, 10},
    };
    for (const Case& c : cases) {
        int32 results[2] = {0, 0};
        for (int32 viaProxy = 0; viaProxy < 2; ++viaProxy) {
            auto* target = new UIntValue(0, 200);
            target->setValue(c.start);
            target->setStepwise(c.stepwise);
            target->setWrapping(c.wrapping);
            UValue* bound = viaProxy ? static_cast<UValue*>(new UValueProxy(target)) : target;
            // The proxy holds the target by a reference of its own, so the creator's can go; from
            // here on bound is the only pointer the test has to release, with or without the
            // proxy.
            if (viaProxy) target->release();
            {
                UControl control(URect(), nullptr, bound, 0);
                FMessage message = wheel(1, c.distance, 0);
                EXPECT_EQ(control.handleMessage(&message), 1) << c.name;
                results[viaProxy] = bound->getValue();
            }
            bound->release();
        }
        EXPECT_NE(results[0], c.start) << c.name;
        EXPECT_EQ(results[1], results[0]) << c.name << ": through the proxy";
    }
}

namespace {

// A controller that answers the messages a control asks with what a case sets, and records them.
class AnsweringController : public CmObject {
public:
    // An edit of a value it controls.
    void notify(CmObject*, int32 message) override { edits += message == UValue::kChanged ? 1 : 0; }
    // The message's name is noted before anything is decided, so asked also lists messages that
    // get 0. The answers come from the fields below, which a test sets beforehand.
    int32 handleMessage(FMessage* message) override {
        asked.push_back(message->getID());
        if (message->isMessage(UControl::kGetToolTipMessage)) {
            sawControl = message->getObject(UControl::kToolTipControlKey);
            if (auto* where = static_cast<UPoint*>(message->getObject(UControl::kToolTipWhereKey)))
                sawWhere = *where;
            // The tooltip can come back in two forms. Either a plain text is put under the result
            // key in place of the string object, or the string object found there is filled and
            // left in the message.
            if (tipAnswer == 1 && tipAsText) {
                message->setString(UControl::kToolTipResultKey, tip.c_str());
            } else if (tipAnswer == 1) {
                auto* result = static_cast<CmString*>(message->getObject(UControl::kToolTipResultKey));
                if (result) result->getString().assign(tip.c_str());
            }
            return tipAnswer;
        }
        if (message->isMessage(UControl::kMapPlugValueMessage)) {
            mappedFrom = UValue::cast(message->getObject(UValue::kValueAttribute));
            // The mapped value stays the test's to release. With mapped null the controller can
            // answer 1 and still supply nothing, which is a case of its own for the control.
            if (mapped) message->setObject(UControl::kMappedValueKey, mapped, 0);
            return mapAnswer;
        }
        // The name is written through the IString interface of the object in the message.
        // queryInterface adds a reference when it succeeds, so that one is given back at once. An
        // empty valueName still writes the empty text, but the answer is 0.
        if (message->isMessage(UValue::kGetValueNameMessage)) {
            FUnknown* unknown = message->getUnknown(UValue::kValueNameKey);
            IString* string = nullptr;
            if (unknown &&
                unknown->queryInterface(IString::iid, reinterpret_cast<void**>(&string)) == kResultOk) {
                string->setText16(valueName.c_str());
                string->release();
            }
            return valueName.empty() ? 0 : 1;
        }
        return 0;
    }

    std::vector<std::string> asked;
    int32 edits = 0;
    int32 tipAnswer = 0;
    // Puts a text in place of the string object, as some dialogs' controllers do.
    bool tipAsText = false;
    std::u16string tip;
    CmObject* sawControl = nullptr;
    UPoint sawWhere{-1, -1};
    int32 mapAnswer = 0;
    UValue* mapped = nullptr;
    UValue* mappedFrom = nullptr;
    std::u16string valueName;
};

// A control whose style changes and pressed look are counted, and which may act as a text
// button (canBeDefault) or refuse plugs.
class CountingControl : public UControl {
public:
    CountingControl(const char16* name, UValue* value)
        : UControl(URect(FRect(10, 20, 50, 40)), name, value, 0) {}
    // Counting the virtual setter shows whether addStyle and removeStyle call it at all, which the
    // resulting bits alone would not.
    void setStyle(uint32 bits) override {
        styleCalls++;
        UControl::setStyle(bits);
    }
    void setPressed(bool on) override {
        pressed.push_back(on);
        UControl::setPressed(on);
    }
    bool canBeDefault(bool) const override { return defaultable; }
    bool acceptsPlug() const override { return plugs; }

    int32 styleCalls = 0;
    std::vector<bool> pressed;
    bool defaultable = false;
    bool plugs = true;
};

// Writes the two attributes from which the control reads its command. The command itself need not
// be registered.
void bindCommand(UControl& control, const char8* category, const char8* name) {
    setAttributeValueString8(control.getAttributeList(), UControl::kCommandCategory, category, false);
    setAttributeValueString8(control.getAttributeList(), UControl::kCommandName, name, false);
}

// Commands registered for one test and removed afterwards, with the key bindings they made.
class CommandsTest : public ::testing::Test {
protected:
    // The command manager is shared, so what a test registered is taken out again through the
    // names in made. The key bindings go first, while the command they belong to is still there.
    void TearDown() override {
        GCommandManager* commands = GCommandManager::instance();
        for (const auto& [category, name] : made) {
            commands->unbindKeys(category.c_str(), name.c_str());
            commands->removeCommand(category.c_str(), name.c_str());
        }
    }
    // The pair is noted before the registration, so TearDown has the names whatever the manager
    // returns. An empty key code means a command without keys and is passed on as null.
    GCommand* command(const char8* category, const char8* name, const char16* title, const UKeyCode& key) {
        made.emplace_back(category, name);
        return GCommandManager::instance()->registerCommand(category, name, title,
                                                            key.isEmpty() ? nullptr : &key);
    }
    std::vector<std::pair<std::string, std::string>> made;
};

} // namespace

// 149 and 150 lie on either side of the change from steps to moves, so both paths are run. One
// unit is a step of 1 over the first range and 0.01 of 150, that is 1.5, over the second; the
// check asks for any value above 0. The controller must hear of exactly one edit either way.
TEST(UControlWheel, aTurnReachesTheValuesControllerAsAnEdit) {
    UController ui;
    // A step over a narrow range, a move of the position over a wide one.
    for (const int32 max : {149, 150}) {
        auto* value = new UIntValue(0, max);
        auto* controller = new AnsweringController;
        value->setController(controller, 1, false);
        {
            UControl control(URect(), nullptr, value, 0);
            FMessage message = wheel(1, 1, 0);
            EXPECT_EQ(control.handleMessage(&message), 1) << max;
        }
        EXPECT_GT(value->getValue(), 0) << max;
        EXPECT_EQ(controller->edits, 1) << max;
        // The value does not own the controller, so it has to forget it before the controller is
        // released.
        value->setController(nullptr, 1, false);
        controller->release();
        value->release();
    }
}

// Binding in a window sends one change message from the value, which reaches this separate
// dependent as well as the control. The loose control shows the condition: bound outside a window,
// it causes no message.
TEST_F(ControlInWindow, aValueBoundInAnOpenWindowAnnouncesItselfToEveryDependent) {
    auto* value = new UIntValue(0, 10);
    value->setImmediateNotification(true);
    ViewChangeRecorder dependent;
    value->addDependent(&dependent);
    {
        UControl loose(URect(), nullptr, nullptr, 0);
        loose.setValue(value);
    }
    EXPECT_TRUE(dependent.messages.empty()) << "no window open, nothing to refresh";
    auto* control = new UControl(URect(FRect(10, 20, 50, 40)), u"c", nullptr, 0);
    window->addSubView(control);
    window->invalidated.clear();
    control->setValue(value);
    EXPECT_EQ(dependent.messages, std::vector<int32>{UValue::kChanged});
    EXPECT_FALSE(window->invalidated.empty()) << "the control refreshed as well";
    window->removeSubView(control);
    control->release();
    value->removeDependent(&dependent);
    value->release();
}

// setEnabled on the control works through the value: the value is disabled, and its notification
// makes the view set kDisabled and lose the focus. Immediate notification is switched on so that
// the view has followed by the time of the checks.
TEST_F(ControlInWindow, disablingTheValueTakesTheFocusAwayAndEnablingDoesNotGiveItBack) {
    auto* value = new UIntValue(0, 10);
    value->setImmediateNotification(true);
    auto* control = new UControl(URect(FRect(10, 20, 50, 40)), u"c", value, 0);
    control->setFocusable(true);
    window->addSubView(control);
    window->setFocusView(control);
    ASSERT_TRUE(window->isFocusView(control));
    control->setEnabled(false);
    EXPECT_FALSE(value->plugIsEnabled()) << "the control disables through its value";
    EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(control->getFlags() & UView::kDisabled) << "the view followed";
    EXPECT_FALSE(window->isFocusView(control));
    window->invalidated.clear();
    control->setEnabled(true);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(window->invalidated.empty()) << "redrawn";
    EXPECT_FALSE(window->isFocusView(control));
    value->release();
}

// A container has two ways to disable. enableControls changes the values of the controls inside,
// so whatever else is bound to them is affected too. setEnabled on the panel leaves the values
// alone, yet the control answers disabled because its parent is.
TEST_F(ControlInWindow, aContainerEnablesItsControlsThroughTheirValues) {
    auto* value = new UIntValue(0, 10);
    value->setImmediateNotification(true);
    TestView* panel = add("panel", FRect(0, 0, 100, 100));
    auto* control = new UControl(URect(FRect(10, 20, 50, 40)), u"c", value, 0);
    panel->addSubView(control);
    panel->enableControls(false);
    EXPECT_FALSE(value->plugIsEnabled());
    panel->enableControls(true);
    EXPECT_TRUE(value->plugIsEnabled());
    panel->setEnabled(false);
    EXPECT_FALSE(control->isEnabled()) << "inside a disabled panel";
    EXPECT_TRUE(value->plugIsEnabled());
    value->release();
}

// Adding 0x6 changes the bits; adding 0x2 then does not, as it is already set. Removing 0x8 does
// nothing, as it is not set, and removing 0x4 leaves 0x2. Only the two real changes reach
// setStyle.
TEST(UControl, stylesChangeOnlyWhenTheBitsDo) {
    CountingControl control(u"c", nullptr);
    control.addStyle(0x6);
    control.addStyle(0x2);
    EXPECT_EQ(control.getStyle(), 0x6u);
    control.removeStyle(0x8);
    control.removeStyle(0x4);
    EXPECT_EQ(control.getStyle(), 0x2u);
    EXPECT_EQ(control.styleCalls, 2);
}

// setStdDefault(true) has no effect as long as canBeDefault answers false. Once accepted, the
// state is kept as the integer 1 in the control's attribute list, where it can be found under
// kStdDefControl.
TEST(UControl, onlyAControlThatCanBeDefaultBecomesTheStandardDefault) {
    CountingControl control(u"c", nullptr);
    control.setStdDefault(true);
    EXPECT_FALSE(control.isStdDefault());
    control.defaultable = true;
    control.setStdDefault(true);
    EXPECT_TRUE(control.isStdDefault());
    FStringIDAttribute* mark = findAttributeValue(*control.getAttributeList(), UControl::kStdDefControl);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getInt(), 1);
    control.setStdDefault(false);
    EXPECT_FALSE(control.isStdDefault());
    EXPECT_FALSE(control.isDefault());
    // A plain control has no key code to give and refuses one, and it cannot be a default.
    UControl plain;
    EXPECT_FALSE(plain.canBeDefault(true));
    UKeyCode key;
    EXPECT_FALSE(plain.getKeyCode(key));
    EXPECT_FALSE(plain.setKeyCode(UKeyCode(u'a', 0, 0)));
}

// Controller and tag are stored in the value, so they are seen from either side. The controller's
// count stays at 1: the value only points to it, and whoever made the controller must clear it
// from the value before releasing it.
TEST(UControl, controllerAndTagGoToTheValueWhichDoesNotOwnTheController) {
    auto* value = new UIntValue(0, 10);
    auto* controller = new AnsweringController;
    {
        UControl control(URect(), nullptr, value, 0);
        control.setController(controller, 42);
        EXPECT_EQ(value->getController(), controller);
        EXPECT_EQ(control.getTag(), 42);
        EXPECT_FALSE(value->hasFlag(UValue::kOwnsController));
        EXPECT_EQ(controller->getRefCount(), 1);
        control.setTag(7);
        EXPECT_EQ(value->getTag(), 7);
        control.setController(nullptr, 7);
    }
    controller->release();
    value->release();
}

// Only a value exactly at the minimum of 2 jumps to the maximum of 9; both 5 and 9 go to 2. A
// disabled value returns 0, keeps its 2 and reports no edit, so the handled column also serves as
// the expected number of edits.
TEST(UControl, aFocusHitTogglesTheValueBetweenItsEndsAsAnEdit) {
    struct Case {
        const char* name;
        int32 start;
        bool enabled;
        int32 handled;
        int32 expected;
    };
    const Case cases[] = {
        {"at the minimum goes to the maximum", 2, true, 1, 9},
        {"at the maximum goes to the minimum", 9, true, 1, 2},
        {"between goes to the minimum", 5, true, 1, 2},
        {"a disabled value is not handled", 2, false, 0, 2},
    };
    for (const Case& c : cases) {
        auto* value = new UIntValue(2, 9);
        value->setValue(c.start);
        value->plugSetEnabled(c.enabled);
        auto* controller = new AnsweringController;
        value->setController(controller, 1, false);
        UControl control(URect(), nullptr, value, 0);
        FMessage hit(UControl::kFocusHitMessage);
        EXPECT_EQ(control.handleMessage(&hit), c.handled) << c.name;
        EXPECT_EQ(value->getValue(), c.expected) << c.name;
        EXPECT_EQ(controller->edits, c.handled) << c.name << ": reported to the controller as an edit";
        value->setController(nullptr, 1, false);
        controller->release();
        value->release();
    }
}

// The value's controller is asked first, then the control's own tooltip is taken, then the title
// of the bound command. A registered command adds its keys behind the text, or [!] if it has none.
// A command unknown to the manager adds nothing, although getCommand still answers true because
// the names are stored in the control.
TEST_F(CommandsTest, tooltipsComeFromTheControllerTheCommandOrTheControl) {
    command("Test Controls", "With Key", u"Keyed", UKeyCode(u'K', 0, UKeyCode::kControl));
    command("Test Controls", "Without Key", u"Keyless", UKeyCode());
    String keys;
    ASSERT_TRUE(GCommandManager::instance()->getKeyText("Test Controls", "With Key", keys));
    // The expected key text is asked from the manager, so the test does not depend on how keys are
    // spelled out.
    const std::string keyed = "Keyed " + utf8(keys);
    struct Case {
        const char* name;
        const char8* commandName; // null: no command bound
        const char16* ownTip;
        int32 controllerAnswer; // -1: no controller
        bool hasTip;
        std::string expected;
    };
    const Case cases[] = {
        {"own tooltip only", nullptr, u"mine", -1, true, "mine"},
        {"no tooltip at all", nullptr, u"", -1, false, ""},
        {"a command with keys shows them", "With Key", u"", -1, true, keyed},
        {"a command without keys is marked", "Without Key", u"", -1, true, "Keyless [!]"},
        {"the own tooltip replaces the title", "Without Key", u"mine", -1, true, "mine [!]"},
        {"an unknown command is no tooltip", "Unknown", u"", -1, false, ""},
        {"the controller answers first", "Without Key", u"mine", 1, true, "from the controller"},
        {"a controller that does not answer", "Without Key", u"", 0, true, "Keyless [!]"},
        {"a controller that puts a text in place", nullptr, u"mine", 2, true, "from the controller"},
    };
    for (const Case& c : cases) {
        auto* controller = new AnsweringController;
        // 2 in the table is not an answer of its own: the controller returns 1 but delivers its
        // tooltip as a plain text instead of filling the string object.
        controller->tipAnswer = c.controllerAnswer == 2 ? 1 : c.controllerAnswer;
        controller->tipAsText = c.controllerAnswer == 2;
        controller->tip = u"from the controller";
        auto* value = new UIntValue(0, 10);
        if (c.controllerAnswer >= 0) value->setController(controller, 1, false);
        {
            UControl control(URect(), u"name", value, 0);
            control.setTooltip(c.ownTip);
            if (c.commandName) bindCommand(control, "Test Controls", c.commandName);
            EXPECT_EQ(control.hasTooltip(), c.hasTip) << c.name;
            String out;
            const UPoint where(3, 4);
            // getTooltip answers true even when the text is empty; hasTooltip is the one that
            // tells whether there is something to show.
            EXPECT_TRUE(control.getTooltip(out, &where));
            EXPECT_EQ(utf8(out), c.expected) << c.name;
            if (c.controllerAnswer >= 0) {
                EXPECT_EQ(controller->sawControl, &control) << c.name;
                EXPECT_EQ(controller->sawWhere.x, 3) << c.name;
            }
            String category, name;
            EXPECT_EQ(control.getCommand(category, name), c.commandName != nullptr) << c.name;
        }
        value->setController(nullptr, 1, false);
        value->release();
        controller->release();
    }
}

// The window's controller is asked before the one of the value, and its answer of 1 ends the
// search: the second controller receives no message at all. The point may be null.
TEST_F(ControlInWindow, theWindowsControllerAnswersTheTooltipBeforeTheValuesController) {
    auto* windowController = new AnsweringController;
    windowController->tipAnswer = 1;
    windowController->tip = u"window";
    auto* valueController = new AnsweringController;
    valueController->tipAnswer = 1;
    valueController->tip = u"value";
    window->setController(windowController);
    auto* value = new UIntValue(0, 10);
    value->setController(valueController, 1, false);
    auto* control = new UControl(URect(FRect(10, 20, 50, 40)), u"c", value, 0);
    window->addSubView(control);
    String out;
    control->getTooltip(out, nullptr);
    EXPECT_EQ(utf8(out), "window");
    EXPECT_TRUE(valueController->asked.empty());
    window->setController(nullptr);
    value->setController(nullptr, 1, false);
    value->release();
    windowController->release();
    valueController->release();
}

// getPlugValue answers true in these cases; what varies is the value returned. The window's
// controller is asked for a mapping only when the value is connected to a plug target rather than
// an ordinary controller, and the value is replaced only by an answer of 1 that comes with a value
// in the message.
TEST_F(ControlInWindow, aPlugBindsTheValueTheWindowsControllerMapsAPlugTargetsValueTo) {
    // Lives on the stack, so its counts are fixed and release never deletes it. It denies having
    // any interface and sets the result pointer to null.
    struct FakePlugTarget : public FUnknown {
        tresult queryInterface(const TUID&, void** obj) override {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
    } outside;
    auto* windowController = new AnsweringController;
    window->setController(windowController);
    auto* mapped = new UIntValue(0, 5);
    struct Case {
        const char* name;
        bool plugTarget;
        int32 mapAnswer;
        bool mappedValue;
        bool mapped;
    };
    const Case cases[] = {
        {"a plug target's value is mapped", true, 1, true, true},
        {"a refused mapping keeps the value", true, -1, true, false},
        {"an answer without a value keeps it", true, 1, false, false},
        {"an ordinary controller is not asked", false, 1, true, false},
    };
    for (const Case& c : cases) {
        windowController->asked.clear();
        windowController->mapAnswer = c.mapAnswer;
        windowController->mapped = c.mappedValue ? mapped : nullptr;
        auto* value = new UIntValue(0, 10);
        auto* plain = new AnsweringController;
        if (c.plugTarget)
            value->setPlugTarget(&outside, 3);
        else
            value->setController(plain, 3, false);
        auto* control = new UControl(URect(FRect(10, 20, 50, 40)), u"Gain", value, 0);
        window->addSubView(control);
        UValue* out = nullptr;
        String name;
        EXPECT_TRUE(control->getPlugValue(UPoint(1, 1), true, out, name)) << c.name;
        EXPECT_EQ(out, c.mapped ? static_cast<UValue*>(mapped) : value) << c.name;
        EXPECT_EQ(utf8(name), "Gain") << c.name;
        const bool asked = std::find(windowController->asked.begin(), windowController->asked.end(),
                                     UControl::kMapPlugValueMessage) != windowController->asked.end();
        EXPECT_EQ(asked, c.plugTarget) << c.name;
        if (asked) {
            EXPECT_EQ(windowController->mappedFrom, value) << c.name;
        }
        window->removeSubView(control);
        control->release();
        // The value is disconnected by the same kind of call that connected it, before the value
        // and the controller are released.
        if (c.plugTarget)
            value->setPlugTarget(nullptr, 0);
        else
            value->setController(nullptr, 0, false);
        value->release();
        plain->release();
    }
    window->setController(nullptr);
    mapped->release();
    windowController->release();
}

// The name is sought in order: the control's own, the one the value's controller gives, the
// tooltip. A row empties the sources that come before the one it expects. With true as the second
// argument a control refusing plugs gives false and no name; with false the refusal is passed over
// and the value is found.
TEST(UControl, aPlugNamesTheValueByTheControlTheValuesControllerOrTheTooltip) {
    struct Case {
        const char* name;
        const char16* controlName;
        const char16* valueName;
        const char16* tip;
        bool accepts;
        bool found;
        std::string expected;
    };
    const Case cases[] = {
        {"the control's name", u"Volume", u"Gain", u"tip", true, true, "Volume"},
        {"the value's name from its controller", u"", u"Gain", u"tip", true, true, "Gain"},
        {"else the tooltip", u"", u"", u"tip", true, true, "tip"},
        {"a control refusing plugs", u"Volume", u"Gain", u"tip", false, false, ""},
    };
    for (const Case& c : cases) {
        auto* controller = new AnsweringController;
        controller->valueName = c.valueName;
        auto* value = new UIntValue(0, 10);
        value->setController(controller, 1, false);
        {
            CountingControl control(c.controlName, value);
            control.setTooltip(c.tip);
            control.plugs = c.accepts;
            UValue* out = nullptr;
            String name;
            EXPECT_EQ(control.getPlugValue(UPoint(0, 0), true, out, name), c.found) << c.name;
            EXPECT_EQ(utf8(name), c.expected) << c.name;
            if (!c.accepts) {
                EXPECT_TRUE(control.getPlugValue(UPoint(0, 0), false, out, name)) << "unchecked";
                EXPECT_EQ(out, value);
            }
        }
        value->setController(nullptr, 1, false);
        value->release();
        controller->release();
    }
}

namespace {

// A skin loader that records what a popup template is built with and builds nothing, so that no
// popup opens.
class RecordingWizard : public UIWizard {
public:
    // Returning null stops the opening after the template has been asked for, which is enough to
    // see the name and the controller it would be bound to. A null name is recorded as an empty
    // text, since a std::string cannot be made from null.
    UView* createView(const char8* templateName, UIViewElement*, IController* controller) override {
        built.push_back(templateName ? templateName : "");
        boundTo = controller;
        return nullptr;
    }
    std::vector<std::string> built;
    IController* boundTo = nullptr;
};

// A controller component of the registry, made for each opening; the last one made and the object
// it was made for are noted.
constexpr const char8* kPopupControllerClass = "Test Popup Controller";
const FUID kPopupControllerId(0x7C0B51A2, 0x0E2D4F61, 0x9A3C55D0, 0x6B14E7F9);
// Set by the factory below and cleared before each case; null afterwards means that no controller
// was made.
FController* madePopupController = nullptr;
// The made controller's interface, kept when it is made: the control may release the controller
// before the case compares what the popup was bound to, so only the address is kept.
IController* madePopupInterface = nullptr;
FObject* popupControllerTarget = nullptr;

// Runs when the component is instantiated, not when it is registered. The target is noted so that
// a case can tell which controller was handed over, and the interface is fetched here while the
// new controller surely exists.
FUnknown* makePopupController(FObject* target, FComponentDescription*) {
    popupControllerTarget = target;
    madePopupController = new FController;
    madePopupInterface = madePopupController->getController();
    return static_cast<CmObject*>(madePopupController);
}

// Registers the controller component while it lives.
struct PopupControllerComponent {
    // Clears what an earlier opening left, then registers the factory. The destructor removes it
    // by its id, so this object has to outlive the openings that are to find the class.
    PopupControllerComponent() {
        madePopupController = nullptr;
        madePopupInterface = nullptr;
        popupControllerTarget = nullptr;
        EXPECT_TRUE(FComponentRegistry::instance().registerCompiledIn(
            IController::kComponentCategory, kPopupControllerClass, FComponentDescription::kManyInstances,
            &makePopupController, &kPopupControllerId));
    }
    ~PopupControllerComponent() { FComponentRegistry::instance().removeComponent(kPopupControllerId); }
};

class PopupTemplateTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        wizard = new RecordingWizard;
        // The added reference is the fixture's own; it keeps the wizard readable by the tests
        // until TearDown, which first takes it out as the instance and then releases it.
        wizard->addRef();
        UIWizard::setInstance(wizard);
    }
    void TearDown() override {
        UIWizard::setInstance(nullptr);
        wizard->release();
        ViewTreeTest::TearDown();
    }
    RecordingWizard* wizard = nullptr;
};

} // namespace

// The stored controller comes before the value's. If a class name is given and the registry knows
// it, a new controller is made with that choice as its target, null if there was none, and the
// popup is bound to the new one; an unknown class leaves the choice as it was. Nothing is built
// without a template name, without any controller, with a disabled value or outside a window.
TEST_F(PopupTemplateTest, thePopupTemplateIsBuiltWithTheStoredTheValuesOrAMadeController) {
    PopupControllerComponent component;
    auto* owner = new FController;
    auto* stored = new FController;
    enum class Bound { nothing, owner, stored, made };
    struct Case {
        const char* name;
        const char8* templateName;
        bool storeController;
        // A text under the controller's key, as an older skin wrote it: no controller.
        const char8* controllerText;
        const char8* createClass;
        bool valueController;
        bool enabled;
        bool inWindow;
        Bound bound;
        // The object the made controller was made for.
        Bound madeFor;
    };
    const Case cases[] = {
        {"the value's controller", "Popup", false, nullptr, nullptr, true, true, true, Bound::owner,
         Bound::nothing},
        {"a stored controller first", "Popup", true, nullptr, nullptr, true, true, true, Bound::stored,
         Bound::nothing},
        {"a text is no controller", "Popup", false, "sub", nullptr, true, true, true, Bound::owner,
         Bound::nothing},
        {"a class the registry does not know", "Popup", false, nullptr, "No Such Controller", true, true,
         true, Bound::owner, Bound::nothing},
        {"a made controller, handed the value's", "Popup", false, nullptr, kPopupControllerClass, true, true,
         true, Bound::made, Bound::owner},
        {"a made controller, handed the stored one", "Popup", true, nullptr, kPopupControllerClass, true,
         true, true, Bound::made, Bound::stored},
        {"a made controller without any other", "Popup", false, nullptr, kPopupControllerClass, false, true,
         true, Bound::made, Bound::nothing},
        {"no controller at all", "Popup", false, nullptr, nullptr, false, true, true, Bound::nothing,
         Bound::nothing},
        {"no template name", nullptr, false, nullptr, nullptr, true, true, true, Bound::nothing,
         Bound::nothing},
        {"a disabled value", "Popup", false, nullptr, kPopupControllerClass, true, false, true,
         Bound::nothing, Bound::nothing},
        {"in no window", "Popup", false, nullptr, nullptr, true, true, false, Bound::nothing, Bound::nothing},
    };
    for (const Case& c : cases) {
        wizard->built.clear();
        wizard->boundTo = nullptr;
        madePopupController = nullptr;
        madePopupInterface = nullptr;
        popupControllerTarget = nullptr;
        auto* value = new UIntValue(0, 10);
        if (c.valueController) value->setController(owner, 1, false);
        value->plugSetEnabled(c.enabled);
        auto* control = new UControl(URect(FRect(0, 0, 20, 10)), u"c", value, 0);
        if (c.inWindow) window->addSubView(control);
        if (c.templateName)
            control->setPopupTemplate(String(c.templateName).text16(),
                                      c.storeController ? stored->getController() : nullptr,
                                      c.createClass ? String(c.createClass).text16() : nullptr);
        // The text is written straight into the attribute, after setPopupTemplate, whose parameter
        // takes a controller object. It must count as no controller, so the value's own is used.
        if (c.controllerText)
            setAttributeValueString8(control->getAttributeList(), UControl::kPopupTemplateController,
                                     c.controllerText, false);
        // The answer is false in every case because the wizard returns no view, so what happened
        // is told by built and boundTo.
        EXPECT_FALSE(control->openPopupTemplate()) << c.name << ": the template builds no view";
        EXPECT_EQ(wizard->built.size(), c.bound == Bound::nothing ? 0u : 1u) << c.name;
        const auto controllerOf = [&](Bound bound) -> IController* {
            switch (bound) {
            case Bound::owner:
                return owner->getController();
            case Bound::stored:
                return stored->getController();
            case Bound::made:
                return madePopupController ? madePopupInterface : nullptr;
            default:
                return nullptr;
            }
        };
        if (c.bound != Bound::nothing) {
            EXPECT_EQ(wizard->built[0], "Popup") << c.name;
            EXPECT_EQ(wizard->boundTo, controllerOf(c.bound)) << c.name;
        }
        if (c.bound == Bound::made) {
            const CmObject* expectedTarget = c.madeFor == Bound::owner    ? static_cast<CmObject*>(owner)
                                             : c.madeFor == Bound::stored ? static_cast<CmObject*>(stored)
                                                                          : nullptr;
            EXPECT_EQ(popupControllerTarget, expectedTarget) << c.name;
        }
        if (c.inWindow) window->removeSubView(control);
        control->release();
        value->setController(nullptr, 1, false);
        value->release();
    }
    stored->release();
    owner->release();
}

// An empty name clears the controller and the class together with the name. If the stored
// controller stayed behind, the later opening under the bare name would be bound to it and not to
// the value's controller.
TEST_F(PopupTemplateTest, anEmptyTemplateNameRemovesAStoredController) {
    auto* owner = new FController;
    auto* stored = new FController;
    auto* value = new UIntValue(0, 10);
    value->setController(owner, 1, false);
    auto* control = new UControl(URect(FRect(0, 0, 20, 10)), u"c", value, 0);
    window->addSubView(control);
    control->setPopupTemplate(u"Popup", stored->getController(), u"UValueContainer");
    EXPECT_EQ(String(control->getPopupTemplateName()), String(u"Popup"));
    control->openPopupTemplate();
    ASSERT_EQ(wizard->built.size(), 1u);
    EXPECT_EQ(wizard->boundTo, stored->getController()) << "the stored controller comes first";

    control->setPopupTemplate(u"", nullptr, nullptr);
    EXPECT_EQ(control->getPopupTemplateName(), nullptr);
    for (const char8* key : {UControl::kPopupTemplateName, UControl::kPopupTemplateController,
                             UControl::kPopupTemplateCreateController})
        EXPECT_EQ(findAttributeValue(*control->getAttributeList(), key), nullptr) << key;
    wizard->built.clear();
    EXPECT_FALSE(control->openPopupTemplate());
    EXPECT_TRUE(wizard->built.empty());
    // The name alone again: the value's controller, the stored one is gone.
    control->setPopupTemplate(u"Popup", nullptr, nullptr);
    control->openPopupTemplate();
    ASSERT_EQ(wizard->built.size(), 1u);
    EXPECT_EQ(wizard->boundTo, owner->getController());
    value->setController(nullptr, 1, false);
    value->release();
    stored->release();
    owner->release();
}

// The action must match the bound command in both category and name, and a popup template must be
// set. Then the control is pressed, the template is asked for, and the press is taken back. The
// message counts as handled although the wizard builds no view and nothing opens.
TEST_F(PopupTemplateTest, theBoundActionOpensThePopupTemplatePressedMeanwhile) {
    struct Case {
        const char* name;
        bool popupTemplate;
        const char8* actionCategory;
        const char8* actionName;
        int32 handled;
    };
    const Case cases[] = {
        {"its own action", true, "Test Controls", "Open", 1},
        {"another action", true, "Test Controls", "Close", 0},
        {"another category", true, "Other", "Open", 0},
        {"no popup template", false, "Test Controls", "Open", 0},
    };
    auto* owner = new FController;
    for (const Case& c : cases) {
        wizard->built.clear();
        auto* value = new UIntValue(0, 10);
        value->setController(owner, 1, false);
        auto* control = new CountingControl(u"c", value);
        window->addSubView(control);
        bindCommand(*control, "Test Controls", "Open");
        if (c.popupTemplate)
            setAttributeValueString8(control->getAttributeList(), UControl::kPopupTemplateName, "Popup",
                                     false);
        FMessage interpret(GAction::kInterpretMessage);
        interpret.setObject(GAction::kActionAttribute, new GAction(c.actionCategory, c.actionName), 1);
        EXPECT_EQ(control->handleMessage(&interpret), c.handled) << c.name;
        const std::vector<bool> expected = c.handled ? std::vector<bool>{true, false} : std::vector<bool>();
        EXPECT_EQ(control->pressed, expected) << c.name;
        EXPECT_EQ(wizard->built.size(), c.handled ? 1u : 0u) << c.name;
        window->removeSubView(control);
        control->release();
        value->setController(nullptr, 1, false);
        value->release();
    }
    owner->release();
}

// The left button has to be held alone and the modifiers must equal the bound ones exactly:
// buttons 5 and Ctrl with Shift both fail. The binding is read at the click, so once Alt has been
// bound Ctrl no longer resets. A reset takes 8 to the default 3; the other clicks leave 8.
TEST(UControl, aLeftClickWithTheResetModifiersResetsTheValue) {
    GEditModifiers* group = bindResetClick();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getModifier(UControl::kResetFunction), UController::kControl) << "Ctrl at first";
    UController ui;
    struct Case {
        const char* name;
        int32 bound;
        int32 modifiers;
        uint16 buttons;
        bool consumed;
    };
    const Case cases[] = {
        {"Ctrl and the left button", UController::kControl, UController::kControl, 1, true},
        {"no modifier", UController::kControl, 0, 1, false},
        {"Shift instead", UController::kControl, UController::kShift, 1, false},
        {"the right button", UController::kControl, UController::kControl, 4, false},
        {"the left button with another", UController::kControl, UController::kControl, 5, false},
        {"Ctrl and Shift", UController::kControl, UController::kControl | UController::kShift, 1, false},
        {"Ctrl after the user bound Alt", UController::kAlt, UController::kControl, 1, false},
        {"Alt after the user bound Alt", UController::kAlt, UController::kAlt, 1, true},
    };
    for (const Case& c : cases) {
        group->setModifier(UControl::kResetFunction, c.bound);
        auto* value = new UIntDefValue(0, 10, 3);
        value->setValue(8);
        UControl control(URect(), nullptr, value, 0);
        ui.setModifiers(c.modifiers);
        ui.setMouseEvent(UPoint(1, 1), c.buttons);
        EXPECT_EQ(control.isResetClick(), c.consumed) << c.name;
        EXPECT_EQ(control.resetToDefaultClick(UPoint(1, 1)), c.consumed) << c.name;
        EXPECT_EQ(value->getValue(), c.consumed ? 3 : 8) << c.name;
        value->release();
    }
    // Without a default the value has nothing to return to.
    group->setModifier(UControl::kResetFunction, UControl::kResetModifiers);
    ui.setModifiers(UController::kControl);
    ui.setMouseEvent(UPoint(1, 1), 1);
    // Button and modifier are the right ones here, yet a UIntValue has no default, so resetOnClick
    // answers false and 8 stays.
    auto* plain = new UIntValue(0, 10);
    plain->setValue(8);
    UControl control(URect(), nullptr, plain, 0);
    EXPECT_FALSE(control.resetOnClick());
    EXPECT_EQ(plain->getValue(), 8);
    plain->release();
    ui.setModifiers(0);
}

namespace {

// A skin loader whose templates all build a 120 x 40 content view bound to the controller, as the
// template builder makes it, holding a disabled and then an enabled focusable view; or, with
// plainView, a plain view of that size.
class SizedPopupWizard : public UIWizard {
public:
    // The disabled control comes before the enabled one, so giving the focus to the first
    // focusable subview without asking whether it is enabled would pick the wrong one. The
    // pointers kept here serve for comparison; the returned view and its children belong to the
    // caller.
    UView* createView(const char8*, UIViewElement*, IController* controller) override {
        if (plainView) {
            content = new UView(URect(FRect(0, 0, 120, 40)), u"popup content");
        } else {
            auto* base = new UBaseView(URect(FRect(0, 0, 120, 40)), 0, u"popup content");
            if (controller) base->setController(controller);
            content = base;
        }
        auto* disabled = new UControl(URect(FRect(0, 0, 20, 10)), u"disabled", nullptr, 0);
        disabled->setFocusable(true);
        disabled->setEnabled(false);
        focusable = new UControl(URect(FRect(20, 0, 40, 10)), u"focusable", nullptr, 0);
        focusable->setFocusable(true);
        content->addSubView(disabled);
        content->addSubView(focusable);
        return content;
    }
    bool plainView = false;
    UView* content = nullptr;
    UView* focusable = nullptr;
};

class PopupPlacementTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        wizard = new SizedPopupWizard;
        wizard->addRef();
        UIWizard::setInstance(wizard);
    }
    void TearDown() override {
        UIWizard::setInstance(nullptr);
        wizard->release();
        WindowTest::TearDown();
    }
    SizedPopupWizard* wizard = nullptr;
};

// What the popup's loop saw: the popup's loop waits for the platform, and this one notes the
// running popup and closes it, as a click elsewhere would.
struct PopupSeen : public FakeEventHandler {
    // The popup's state is copied first and close() comes last, since it ends the popup. The
    // pointers are kept for comparing addresses after the popup has gone and are not followed.
    // Without a running popup there is nothing to note.
    void waitAndDispatch() override {
        UPopupWindow* popup = UPopupWindow::getRunningPopup();
        if (!popup) return;
        seen = true;
        frame = popup->getFrameRect().rect;
        style = popup->getStyle();
        controller = popup->getController();
        content = popup->getFirstSubView();
        if (UDesktop* desktop = UDesktop::instance()) focus = desktop->getFocusView();
        popup->close();
    }
    bool seen = false;
    FRect frame;
    uint32 style = 0;
    FUnknown* controller = nullptr;
    UView* content = nullptr;
    UView* focus = nullptr;
};

} // namespace

// A dialog needs both a made controller and buttons in the template; either alone gives a popup. A
// title, frame or rememberpos style leaves the position to the window. Otherwise the top-left
// corner goes to the control's top-right one: (80, 30) in the window for the frame (20, 30, 80,
// 50), converted to the screen.
TEST_F(PopupPlacementTest, theTemplateOpensAsAPopupOrWithAMadeControllerAndButtonsAsADialog) {
    PopupControllerComponent component;
    struct Case {
        const char* name;
        const char8* style;
        const char8* buttons;
        bool makeController;
        bool plainView;
        bool dialog;
        bool atCorner;
        // With the dialog: whether it has a Cancel button.
        bool cancel;
    };
    const Case cases[] = {
        {"a plain popup", "", "", false, false, false, true, false},
        {"a view that is no content view", "", "", false, true, false, true, false},
        {"a title places itself", "title", "", false, false, false, false, false},
        {"a frame places itself", "frame", "", false, false, false, false, false},
        {"a remembered position places itself", "rememberpos", "", false, false, false, false, false},
        {"a made controller without buttons", "", "", true, false, false, true, false},
        {"buttons without a made controller", "", "ok", false, false, false, true, false},
        {"a dialog with OK", "", "ok", true, false, true, true, false},
        {"a dialog with OK and Cancel", "", "ok cancel", true, false, true, true, true},
        {"a dialog that places itself", "title", "ok", true, false, true, false, false},
    };
    int32 index = 0;
    for (const Case& c : cases) {
        // A template of its own name for each case, with the style and buttons asked.
        const std::string templateName = "Popup" + std::to_string(index++);
        // Style and buttons are read from the skin description, while the view itself comes from
        // the wizard's createView, so a row has to set up both: the description's text here and
        // plainView below.
        wizard->addDescription(("<skin><templates><template name=\"" + templateName + "\" style=\"" +
                                c.style + "\" buttons=\"" + c.buttons + "\"/></templates></skin>")
                                   .c_str());
        ASSERT_NE(wizard->getDescription()->findTemplate(templateName.c_str()), nullptr) << c.name;
        wizard->plainView = c.plainView;
        wizard->content = nullptr;

        struct DialogSeen {
            bool seen = false;
            FRect frame;
            UWindow* owner = nullptr;
            bool ok = false;
            bool cancel = false;
            bool noCancel = false;
            bool positionGiven = false;
        } dialogSeen;
        // Called while the modal dialog is up. What the checks need is copied out here, since the
        // dialog has ended when onMouseDown returns, and endDialog is what ends it.
        ModalUser user([&](UModalDialog& dialog) {
            dialogSeen.seen = true;
            dialogSeen.frame = dialog.getFrameRect().rect;
            dialogSeen.owner = dialog.getOwner();
            dialogSeen.ok = dialog.findButtonValue(UModalDialog::kOkTag) != nullptr;
            dialogSeen.cancel = dialog.findButtonValue(UModalDialog::kCancelTag) != nullptr;
            dialogSeen.noCancel = dialog.findButtonValue(UModalDialog::kNoCancelTag) != nullptr;
            dialogSeen.positionGiven = (dialog.getStateFlags() & UWindow::kStateRestored) != 0;
            dialog.endDialog(UModalDialog::kOkTag);
        });
        PopupSeen popupSeen;
        JournalWindow* window = openWindow("frame");
        auto* owner = new FController;
        auto* value = new UIntValue(0, 10);
        value->setController(owner, 1, false);
        auto* control = new UControl(URect(FRect(20, 30, 80, 50)), u"c", value, 0);
        const String name(templateName.c_str());
        control->setPopupTemplate(name.text16(), nullptr,
                                  c.makeController ? String(kPopupControllerClass).text16() : nullptr);
        window->addSubView(control);
        UPoint corner(80, 30);
        window->clientToScreen(corner);

        // The popup or dialog runs its own loop inside this call, so its record is filled by the
        // time the call returns.
        ASSERT_TRUE(control->onMouseDown(UPoint(5, 5))) << c.name;
        EXPECT_EQ(popupSeen.seen, !c.dialog) << c.name;
        EXPECT_EQ(dialogSeen.seen, c.dialog) << c.name;
        const FRect& frame = c.dialog ? dialogSeen.frame : popupSeen.frame;
        EXPECT_EQ(frame.left == corner.x && frame.top == corner.y, c.atCorner)
            << c.name << ": the top-left corner at the control's top-right one";
        if (c.dialog) {
            EXPECT_EQ(dialogSeen.owner, window) << c.name;
            EXPECT_TRUE(dialogSeen.ok) << c.name;
            EXPECT_EQ(dialogSeen.cancel, c.cancel) << c.name;
            EXPECT_FALSE(dialogSeen.noCancel) << c.name << ": no button without Cancel";
            // A dialog placed at the corner must carry the flag of a window whose position was
            // given, so that opening it does not place it anew.
            EXPECT_TRUE(dialogSeen.positionGiven || !c.atCorner) << c.name << ": not moved back";
        } else {
            EXPECT_EQ(popupSeen.frame.getWidth(), 120) << c.name;
            EXPECT_EQ(popupSeen.frame.getHeight(), 40) << c.name;
            EXPECT_EQ(popupSeen.style & (UWindow::kCloseOnEnter | UWindow::kCloseOnEscape),
                      UWindow::kCloseOnEnter | UWindow::kCloseOnEscape)
                << c.name;
            EXPECT_EQ(popupSeen.controller != nullptr, c.makeController)
                << c.name << ": only a made controller belongs to the popup";
            EXPECT_EQ(popupSeen.focus, wizard->focusable)
                << c.name << ": the first view that takes the focus";
            // For a plain view the popup's first subview is not compared with it; only a content
            // view is required to be that subview itself.
            EXPECT_TRUE(c.plainView || popupSeen.content == wizard->content) << c.name;
        }
        EXPECT_EQ(UPopupWindow::getRunningPopup(), nullptr) << c.name;
        if (c.makeController) {
            ASSERT_NE(madePopupController, nullptr) << c.name;
        }
        window->close();
        deliverPosted();
        value->setController(nullptr, 1, false);
        value->release();
        owner->release();
    }
}

// The control is otherwise ready to open: it has a controller, a template name and a window.
// Content staying null shows that the refusal comes before the wizard is asked, not after a view
// was built.
TEST_F(PopupPlacementTest, aDisabledValueNeverOpensItsPopup) {
    JournalWindow* window = openWindow("frame");
    auto* control = new UControl(URect(FRect(20, 30, 80, 50)), u"c", nullptr, 0);
    auto* owner = new FController;
    control->getValue()->setController(owner, 1, false);
    control->setPopupTemplate(u"Popup", nullptr, nullptr);
    window->addSubView(control);
    control->getValue()->plugSetEnabled(false);
    EXPECT_FALSE(control->openPopupTemplate());
    EXPECT_EQ(wizard->content, nullptr) << "nothing is built";
    // The value belongs to the control, which the window still holds, so the controller is taken
    // off here before it is released.
    control->getValue()->setController(nullptr, 1, false);
    owner->release();
}
