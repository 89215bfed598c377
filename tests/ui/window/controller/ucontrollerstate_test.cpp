// The controller's idle participants, throttle, modifier texts and mouse-event state, driven by a
// test clock so that no case sleeps.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/iidlehandler.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/ucontrollertestclock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> controllerStateJournal;

class Listener : public CmObject {
public:
    explicit Listener(std::string name) : name(std::move(name)) {}
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(UController::kIdleMessage)) return 0;
        controllerStateJournal.push_back(name);
        if (onIdle) onIdle();
        return 1;
    }
    std::string name;
    std::function<void()> onIdle;
};

class Handler : public IIdleHandler {
public:
    explicit Handler(std::string name) : name(std::move(name)) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void onIdle() override { controllerStateJournal.push_back(name); }
    std::string name;
};

// Reports its destruction; optionally hands a successor to releaseLater as it goes.
class ControllerStateReleased : public CmObject {
public:
    ControllerStateReleased(std::string name, UController* controller,
                            ControllerStateReleased* successor = nullptr)
        : name(std::move(name)), controller(controller), successor(successor) {}
    ~ControllerStateReleased() override {
        controllerStateJournal.push_back("released " + name);
        if (successor) controller->releaseLater(successor);
    }
    std::string name;
    UController* controller;
    ControllerStateReleased* successor;
};

class ControllerState : public ::testing::Test {
protected:
    void SetUp() override { controllerStateJournal.clear(); }

    ScopedTestClock clock;
    UController controller;
};

} // namespace

TEST_F(ControllerState, isTheInstanceUntilDestroyed) {
    EXPECT_EQ(UController::instance(), &controller);
    {
        UController other;
        EXPECT_EQ(UController::instance(), &other);
    }
    EXPECT_EQ(UController::instance(), nullptr) << "services asking after the controller went get none";
}

TEST_F(ControllerState, throttledStepsSleepWhenTheyFollowTooClosely) {
    struct Case {
        uint32 gap;
        std::vector<int32> sleeps;
        int32 lastTickAfterGap;
    };
    const Case cases[] = {
        {0, {5}, 5},
        {4, {5}, 9},
        {5, {}, 5},
        {30, {}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        TestClock::now += 1000;
        ASSERT_TRUE(controller.idle(true)); // sets the mark 10 ms ahead
        TestClock::sleeps.clear();
        const int32 start = static_cast<int32>(TestClock::now);
        TestClock::now += c.gap;
        ASSERT_TRUE(controller.idle(true));
        EXPECT_EQ(TestClock::sleeps, c.sleeps);
        EXPECT_EQ(controller.getLastIdleTick() - start, c.lastTickAfterGap);
    }
}

TEST_F(ControllerState, unthrottledStepsNeverSleepNorMoveTheMark) {
    ASSERT_TRUE(controller.idle(true));
    TestClock::sleeps.clear();
    TestClock::now += 1;
    EXPECT_TRUE(controller.idle(false));
    EXPECT_EQ(controller.getLastIdleTick(), static_cast<int32>(TestClock::now));
    EXPECT_TRUE(controller.idle(true)) << "still within the mark of the first throttled step";
    EXPECT_EQ(TestClock::sleeps, std::vector<int32>{5});
}

TEST_F(ControllerState, listenersAndHandlersAreToldOncePerStepInOrder) {
    Listener a("a"), b("b");
    Handler h1("h1"), h2("h2");
    controller.addIdleListener(&a);
    controller.addIdleListener(&b);
    EXPECT_EQ(controller.addIdleHandler(&h1), kResultOk);
    EXPECT_EQ(controller.addIdleHandler(&h2), kResultOk);
    controller.idle();
    EXPECT_EQ(controllerStateJournal, (std::vector<std::string>{"a", "b", "h1", "h2"}));

    controllerStateJournal.clear();
    controller.removeIdleListener(&a);
    EXPECT_EQ(controller.removeIdleHandler(&h1), kResultOk);
    EXPECT_EQ(controller.removeIdleHandler(&h1), kInvalidArgument) << "no longer registered";
    controller.idle();
    EXPECT_EQ(controllerStateJournal, (std::vector<std::string>{"b", "h2"}));

    EXPECT_EQ(controller.removeIdleHandler(&h2), kResultOk);
    controller.removeIdleListener(&b);
    EXPECT_EQ(controller.addIdleHandler(nullptr), kInvalidArgument);
}

TEST_F(ControllerState, aListenerMayChangeTheListenersWhileTheyAreTold) {
    Listener first("first"), late("late"), next("next");
    first.onIdle = [&] {
        controller.removeIdleListener(&first);
        controller.addIdleListener(&late);
    };
    controller.addIdleListener(&first);
    controller.addIdleListener(&next);
    controller.idle();
    // Removing itself moved "next" into its slot; it is still told in this step, and the count
    // is read again, so "late" is told too.
    EXPECT_EQ(controllerStateJournal, (std::vector<std::string>{"first", "next", "late"}));
    controllerStateJournal.clear();
    controller.idle();
    EXPECT_EQ(controllerStateJournal, (std::vector<std::string>{"next", "late"}));
    controller.removeIdleListener(&next);
    controller.removeIdleListener(&late);
}

TEST_F(ControllerState, aSuspendedStepTellsNobody) {
    Listener a("a");
    controller.addIdleListener(&a);
    controller.releaseLater(new ControllerStateReleased("x", &controller));
    EXPECT_FALSE(controller.suspendIdle(true));
    EXPECT_FALSE(controller.idle());
    EXPECT_TRUE(controllerStateJournal.empty());
    EXPECT_TRUE(controller.suspendIdle(false)) << "answers the previous state";
    EXPECT_TRUE(controller.idle());
    EXPECT_EQ(controllerStateJournal, (std::vector<std::string>{"a", "released x"}));
    controller.removeIdleListener(&a);
}

TEST_F(ControllerState, aStepEnteredAgainByAListenerStillReleasesButTellsNobodyTwice) {
    Listener pumping("pumping");
    int nested = 0;
    pumping.onIdle = [&] {
        if (nested++) return;
        controller.releaseLater(new ControllerStateReleased("inner", &controller));
        EXPECT_TRUE(controller.idle());
        controllerStateJournal.push_back("back");
    };
    controller.addIdleListener(&pumping);
    controller.idle();
    EXPECT_EQ(controllerStateJournal, (std::vector<std::string>{"pumping", "released inner", "back"}));
    EXPECT_EQ(nested, 1);
    controller.removeIdleListener(&pumping);
}

TEST_F(ControllerState, releasedObjectsGoInTheNextStepWithWhatTheyLeaveBehind) {
    auto* second = new ControllerStateReleased("second", &controller);
    controller.releaseLater(new ControllerStateReleased("first", &controller, second));
    EXPECT_TRUE(controllerStateJournal.empty());
    controller.idle();
    EXPECT_EQ(controllerStateJournal, (std::vector<std::string>{"released first", "released second"}));
}

TEST_F(ControllerState, objectsNotYetReleasedGoWithTheController) {
    {
        UController shortLived;
        shortLived.releaseLater(new ControllerStateReleased("left", &shortLived));
    }
    EXPECT_EQ(controllerStateJournal, std::vector<std::string>{"released left"});
}

TEST_F(ControllerState, modifierTextsNameTheBitsInTheirOrder) {
    struct Case {
        int32 bits;
        const char8* text;
    };
    const Case cases[] = {
        {0, ""},     {1, "Shift"},    {2, "Alt"},       {4, "Ctrl"},
        {8, "Meta"}, {6, "Ctrl+Alt"}, {10, "Alt+Meta"}, {15, "Shift+Ctrl+Alt+Meta"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(UController::getModifierText(c.bits)), String(c.text)) << c.bits;
    }
    for (int32 bits = 0; bits < 16; ++bits) {
        EXPECT_EQ(UController::parseModifierText(UController::getModifierText(bits)), bits);
    }
}

TEST_F(ControllerState, modifierTextsAcceptTheOtherNames) {
    struct Case {
        const char16* text;
        int32 bits;
    };
    const Case cases[] = {
        {u"Command+Option", 6}, {u"Control", 8}, {u"Option", 2},        {u"Shift+Command", 5},
        {u"shift", 0},          {u"", 0},        {u"Ctrl+Control", 12}, {u"Alt+Option", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UController::parseModifierText(c.text), c.bits) << String(c.text).text8();
    }
    EXPECT_EQ(UController::parseModifierText(nullptr), 0);

    // The controller's words are those of key texts: a key text's modifiers read back the same.
    for (int32 bits = 1; bits < 16; ++bits) {
        String keyText;
        UKeyCode(0, 0, static_cast<uint8>(bits)).toString(keyText, false, true);
        EXPECT_EQ(UController::parseModifierText(keyText.text16()), bits) << keyText.text8();
    }
}

TEST_F(ControllerState, modifierBitsAndMouseEventState) {
    controller.setModifiers(UController::kShift);
    controller.setModifier(UController::kControl | UController::kMeta, true);
    controller.setModifier(UController::kShift | UController::kMeta, false);
    EXPECT_EQ(controller.getModifiers(), UController::kControl);

    controller.setMouseEvent(UPoint(12, -3), 0x11);
    UPoint position;
    controller.getMousePosition(position);
    EXPECT_EQ(position.x, 12);
    EXPECT_EQ(position.y, -3);
    EXPECT_EQ(controller.getMouseEventButtons(), 0x11);

    EXPECT_FALSE(controller.setMouseDispatching(true));
    EXPECT_TRUE(controller.setMouseDispatching(false));
    EXPECT_FALSE(controller.isMouseDispatching());
}

TEST_F(ControllerState, sleepUntilWaitsOnlyForAFutureTick) {
    const int32 now = static_cast<int32>(TestClock::now);
    UController::sleepUntil(now - 10);
    UController::sleepUntil(now);
    EXPECT_TRUE(TestClock::sleeps.empty());
    UController::sleepUntil(now + 7);
    EXPECT_EQ(TestClock::sleeps, std::vector<int32>{7});
}

namespace {

class IdleView : public UView {
public:
    explicit IdleView(std::string name) : name(std::move(name)) {}
    void onIdle(int64 tick) override {
        controllerStateJournal.push_back(name + " " + std::to_string(tick));
        if (onStep) onStep();
    }
    std::string name;
    std::function<void()> onStep;
};

class IdleDesktop : public UDesktop {};

} // namespace

TEST_F(ControllerState, theDesktopsIdleViewsRunInEachStepWithItsTick) {
    IdleDesktop desktop;
    ASSERT_EQ(UDesktop::instance(), &desktop);
    auto* a = new IdleView("a");
    auto* b = new IdleView("b");
    auto* c = new IdleView("c");
    desktop.enableIdle(a, true);
    desktop.enableIdle(b, true);
    desktop.enableIdle(c, true);
    a->onStep = [&] { desktop.enableIdle(b, false); };
    TestClock::now = 5000;
    controller.idle();
    EXPECT_EQ(controllerStateJournal, (std::vector<std::string>{"a 5000", "c 5000"}))
        << "b left the list on the way";
    desktop.enableIdle(a, false);
    desktop.enableIdle(c, false);
    a->release();
    b->release();
    c->release();
}

TEST_F(ControllerState, aDragStartsOnceTheMouseLeavesTheBoxOfItsTime) {
    // The press is at (100, 100) with the primary button; each flush moves the mouse one step
    // along the path and advances the clock. When the path ends the button goes up.
    struct Case {
        const char* name;
        int32 dragDelay;
        std::vector<UPoint> path;
        uint32 msPerStep;
        bool started;
    };
    const Case cases[] = {
        {"right by one at once", 0, {{101, 100}}, 1, true},
        {"down by one at once", 0, {{100, 101}}, 1, true},
        {"left by one never", 0, {{99, 100}, {99, 99}}, 1, false},
        {"up by one never", 0, {{100, 99}}, 1, false},
        {"small moves before the delay", 200, {{103, 100}, {110, 105}, {119, 81}}, 10, false},
        {"out of the far box before the delay", 200, {{105, 100}, {120, 100}}, 10, true},
        {"left edge of the far box stays in", 200, {{80, 80}}, 10, false},
        {"a small move after the delay", 200, {{100, 100}, {100, 100}, {102, 100}}, 150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEventHandler platform;
        controller.dragDelay = c.dragDelay;
        controller.setMouseEvent(UPoint(100, 100), 1);
        platform.buttons = 1;
        platform.mouse = UPoint(100, 100);
        size_t step = 0;
        platform.onFlush = [&] {
            TestClock::now += c.msPerStep;
            if (step < c.path.size())
                platform.mouse = c.path[step++];
            else
                platform.buttons = 0;
        };
        EXPECT_EQ(controller.isDragStarted(), c.started);
        if (c.started) {
            platform.buttons = 0;
            EXPECT_TRUE(controller.isDragStarted()) << "a started drag stays started for its event";
        }
    }
}

TEST_F(ControllerState, noDragWithoutTheButtonsOfTheEvent) {
    FakeEventHandler platform;
    platform.mouse = UPoint(500, 500);
    struct Case {
        int32 held;
        uint16 eventButtons;
    };
    const Case cases[] = {{0, 1}, {4, 1}, {1, 5}, {0, 0}};
    for (const Case& c : cases) {
        controller.setMouseEvent(UPoint(0, 0), c.eventButtons);
        platform.buttons = c.held;
        EXPECT_FALSE(controller.isDragStarted()) << c.held << " " << c.eventButtons;
    }
    EXPECT_EQ(platform.flushes, 0);
}

TEST_F(ControllerState, theDoubleClickAnswerIsAskedOncePerMouseEvent) {
    FakeEventHandler platform;
    platform.doubleClick = true;
    controller.setMouseEvent(UPoint(1, 1), 1);
    EXPECT_TRUE(controller.isDoubleClick());
    platform.doubleClick = false;
    EXPECT_TRUE(controller.isDoubleClick());
    EXPECT_EQ(platform.doubleClickQuestions, 1);
    controller.setMouseEvent(UPoint(1, 1), 1);
    EXPECT_FALSE(controller.isDoubleClick());
    EXPECT_EQ(platform.doubleClickQuestions, 2);
}

TEST_F(ControllerState, flushingReadsTheModifiersHeldNow) {
    FakeEventHandler platform;
    controller.setModifiers(UController::kMeta | UController::kShift);
    platform.heldModifiers = UController::kControl | UController::kAlt;
    bool flushingInside = false;
    platform.onFlush = [&] { flushingInside = controller.isFlushingEvents(); };
    EXPECT_TRUE(controller.flushEvents());
    EXPECT_EQ(controller.getModifiers(), UController::kControl | UController::kAlt);
    EXPECT_TRUE(flushingInside);
    EXPECT_FALSE(controller.isFlushingEvents());
    EXPECT_EQ(platform.flushes, 1);
}
