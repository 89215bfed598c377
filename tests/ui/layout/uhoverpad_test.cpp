// Hover pads and the window's hover handler: entries and leaves by their timers, "hesitate",
// "persist", "modified" and "off-on-remove", pads of one value keeping it on together, menus and
// text fields freezing the pads, deactivation and document windows in the back switching them off.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/uhoverhandler.h"
#include "sequencer/ui/layout/uhoverpad.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

namespace {

// Drives hover pads by hand: a test polls the window's handler at a chosen point and then delivers
// the tick of the timer which that poll started, so nothing waits for real time. The fixture's
// controller and desktop supply the modifier, menu, text input and active-window state that
// decides what a poll may do. The window reports a settable type: 1 for the panel of most tests, 0
// where a document window is needed.
class PanelWindow : public TestWindow {
public:
    explicit PanelWindow(int32 type) : TestWindow(FRect(300, 200, 500, 400)), type(type) {}
    int32 getWindowType() const override { return type; }
    int32 type;
};

// A panel with the hover handler; pads at (0, 0, 50, 50) and (50, 0, 100, 50).
class HoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        // Deactivation switches pads off, so the application has to count as active before the
        // first poll.
        controller.setApplicationActive(true);
        window = new PanelWindow(1);
        ASSERT_TRUE(window->open());
    }
    // Runs after every test, so a test that closes the window itself has to open it again. The
    // fixture's reference goes last, after the close.
    void TearDown() override {
        window->close();
        window->release();
    }
    // The two zeros leave the show and hide delays to their defaults, and 3 is the setting the
    // value takes while the pad is on. A pad still in the window at the end is left to the window;
    // whoever takes it out with removeSubView releases it.
    UHoverPad* addPad(UValue* value, uint32 style, const FRect& frame = FRect(0, 0, 50, 50)) {
        auto* pad = new UHoverPad(URect(frame), value, style, 0, 0, 3);
        EXPECT_TRUE(window->addSubView(pad));
        return pad;
    }
    // The tests call this after addPad and use the result without a null check.
    HoverHandler* handler() { return HoverHandler::forWindow(window, false); }
    // Delivers the tick of a pad's timer.
    static void tick(UHoverPad* pad, UTimer* timer) {
        // A null timer ends only this helper, not the calling test, whose later checks of the
        // value still run.
        ASSERT_NE(timer, nullptr);
        FMessage message(UTimer::kTimerMessage);
        // The message carries the timer itself, so the pad can tell its enter timer from its leave
        // timer.
        message.setObject(UTimer::kTimerMessage, timer, 0);
        EXPECT_EQ(pad->handleMessage(&message), 1);
    }

    // Both are members of the fixture and so outlive the window, which TearDown closes and
    // releases before they are destroyed.
    UController controller;
    UDesktop desktop;
    PanelWindow* window = nullptr;
};

// Each case runs a whole cycle on a fresh pad: poll inside, enter tick, poll outside, leave tick,
// removal. A style slows one direction only: with kPersist the enter interval is still 1 while the
// leave interval is 500.
TEST_F(HoverTest, theDelaysTakeTheirDefaultsAndTheStyleChoosesWhichIsUsed) {
    struct Case {
        const char* name;
        uint32 style;
        int32 enter;
        int32 leave;
    };
    const Case cases[] = {
        {"neither: at once both ways", 0, 1, 1},
        {"hesitate: the show delay", UHoverPad::kHesitate, 75, 1},
        {"persist: the hide delay", UHoverPad::kPersist, 1, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UIntValue(0, 10);
        UHoverPad* pad = addPad(value, c.style);
        EXPECT_EQ(pad->getShowDelay(), 75);
        EXPECT_EQ(pad->getHideDelay(), 500);
        ASSERT_EQ(handler()->getPads(), std::vector<UHoverPad*>{pad}) << "the pad joined the handler";
        handler()->pollAt(UPoint(10, 10), false);
        ASSERT_NE(pad->getEnterTimer(), nullptr);
        EXPECT_EQ(pad->getEnterTimer()->getInterval(), c.enter);
        EXPECT_EQ(pad->getEnterTimer()->getTimerId(), UHoverPad::kEnterTimerId);
        // The entry step asks the mouse itself; here it is held, so the last poll's point counts.
        handler()->pollAt(UPoint(10, 11), true);
        tick(pad, pad->getEnterTimer());
        EXPECT_EQ(value->getValue(), 3) << "on: the setting";
        // 150 is beyond the pad's right edge at 50 but within the 200 wide window, so the mouse
        // leaves the pad and not the window.
        handler()->pollAt(UPoint(150, 10), false);
        ASSERT_NE(pad->getLeaveTimer(), nullptr);
        EXPECT_EQ(pad->getLeaveTimer()->getInterval(), c.leave);
        tick(pad, pad->getLeaveTimer());
        EXPECT_EQ(value->getValue(), 0);
        EXPECT_EQ(pad->getLeaveTimer(), nullptr) << "one-shot";
        window->removeSubView(pad);
        EXPECT_TRUE(handler()->getPads().empty());
        pad->release();
        value->release();
    }
}

TEST_F(HoverTest, padsOfOneValueKeepItOnTogether) {
    auto* value = new UIntValue(0, 10);
    UHoverPad* left = addPad(value, 0);
    UHoverPad* right = addPad(value, 0, FRect(50, 0, 100, 50));
    handler()->pollAt(UPoint(10, 10), true);
    tick(left, left->getEnterTimer());
    EXPECT_EQ(value->getValue(), 3);
    // 60 lies in the right pad (50 to 100), so the left pad is left and the right one entered in a
    // single poll.
    handler()->pollAt(UPoint(60, 10), true);
    EXPECT_EQ(left->getLeaveTimer(), nullptr) << "the other pad of the value holds it";
    EXPECT_EQ(right->getEnterTimer(), nullptr) << "already on: hovering";
    EXPECT_EQ(value->getValue(), 3);
    // Now neither pad is under the mouse. Both counted as hovering, so each starts its own leave
    // timer.
    handler()->pollAt(UPoint(150, 10), false);
    EXPECT_NE(left->getLeaveTimer(), nullptr);
    EXPECT_NE(right->getLeaveTimer(), nullptr);
    value->release();
}

TEST_F(HoverTest, modifiedNeedsAModifierKeyAndAnUnmovedMouseIsIgnored) {
    auto* value = new UIntValue(0, 10);
    UHoverPad* pad = addPad(value, UHoverPad::kModified);
    controller.setModifiers(0);
    handler()->pollAt(UPoint(10, 10), false);
    EXPECT_EQ(pad->getEnterTimer(), nullptr);
    // The refused poll has still recorded (10, 10). Pressing the key over a resting mouse
    // therefore starts nothing, and a move of one unit to (11, 10) is enough.
    controller.setModifiers(UKeyCode::kShift);
    handler()->pollAt(UPoint(10, 10), false);
    EXPECT_EQ(pad->getEnterTimer(), nullptr) << "the mouse did not move";
    handler()->pollAt(UPoint(11, 10), false);
    EXPECT_NE(pad->getEnterTimer(), nullptr);
    controller.setModifiers(0);
    value->release();
}

TEST_F(HoverTest, menusAndTextFieldsFreezeThePadsAndDeactivationSwitchesThemOff) {
    struct Case {
        const char* name;
        void (*before)(UController&, UDesktop&, UView*);
        void (*after)(UController&, UDesktop&, UView*);
        bool stays;
    };
    const Case cases[] = {
        {"a menu open: frozen", [](UController& ui, UDesktop&, UView*) { ui.menuTracking = true; },
         [](UController& ui, UDesktop&, UView*) { ui.menuTracking = false; }, true},
        {"a text field holds the input: frozen",
         [](UController&, UDesktop& desktop, UView* edit) { desktop.setEditingView(edit); },
         [](UController&, UDesktop& desktop, UView*) { desktop.setEditingView(nullptr); }, true},
        {"the application deactivated: off",
         [](UController&, UDesktop&, UView*) {
             // The matching after step undoes nothing, which is enough while this is the last
             // case.
             UEventHandlerRegistry::getCurrent()->onApplicationActivated(false);
         },
         [](UController&, UDesktop&, UView*) {}, false},
    };
    // The field is never added to the window; it only serves as the desktop's editing view, so one
    // object does for all cases.
    auto* edit = new UTextEdit(URect(FRect(0, 60, 50, 80)), 0u, static_cast<UValue*>(nullptr),
                               static_cast<const char16*>(nullptr), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UIntValue(0, 10);
        UHoverPad* pad = addPad(value, 0);
        handler()->pollAt(UPoint(10, 10), true);
        tick(pad, pad->getEnterTimer());
        ASSERT_EQ(value->getValue(), 3);
        c.before(controller, desktop, edit);
        handler()->pollAt(UPoint(150, 10), false);
        // Switching off may show as a pending leave timer or as a value already at 0. The next
        // check is stricter: no leave tick is delivered here, so the value must have left 3 by
        // itself.
        EXPECT_EQ(pad->getLeaveTimer() != nullptr || value->getValue() == 0, !c.stays);
        EXPECT_EQ(value->getValue() == 3, c.stays);
        c.after(controller, desktop, edit);
        window->removeSubView(pad);
        pad->release();
        value->release();
    }
    edit->release();
}

TEST_F(HoverTest, aDocumentWindowTakesPartOnlyWhileItIsTheActiveFrontOne) {
    window->type = 0;
    auto* value = new UIntValue(0, 10);
    UHoverPad* pad = addPad(value, 0);
    // Set directly, without a tick, so that the 0 below can only come from the poll.
    value->setValue(3);
    desktop.setActiveWindow(nullptr);
    handler()->pollAt(UPoint(10, 10), false);
    EXPECT_EQ(value->getValue(), 0) << "not the active document window: off";
    EXPECT_EQ(pad->getEnterTimer(), nullptr);
    desktop.setActiveWindow(window);
    // The entry is checked only if the desktop reports this window as the front one of its type.
    // The poll uses x = 12 because a mouse still at (10, 10) would be ignored.
    if (desktop.isFrontOfType(window)) {
        handler()->pollAt(UPoint(12, 10), false);
        EXPECT_NE(pad->getEnterTimer(), nullptr);
    }
    // Cleared before TearDown closes the window, so the desktop does not keep it as the active
    // one.
    desktop.setActiveWindow(nullptr);
    value->release();
}

// Both cases remove the pad while its leave is pending. With kOffOnRemove the value is 0 at once;
// without it the value stays 3 until the leave tick arrives.
TEST_F(HoverTest, offOnRemoveSwitchesTheValueOffAtOnceAndOtherwiseAPendingLeaveStill) {
    struct Case {
        uint32 style;
        int32 afterRemove;
    };
    for (const Case& c : {Case{UHoverPad::kOffOnRemove, 0}, Case{0, 3}}) {
        auto* value = new UIntValue(0, 10);
        UHoverPad* pad = addPad(value, c.style);
        handler()->pollAt(UPoint(10, 10), true);
        tick(pad, pad->getEnterTimer());
        handler()->pollAt(UPoint(150, 10), false);
        // Fetched before the removal, to be delivered after it. The pad can still take the tick
        // then because the test holds its reference until the release below.
        UTimer* leave = pad->getLeaveTimer();
        ASSERT_NE(leave, nullptr);
        window->removeSubView(pad);
        EXPECT_EQ(value->getValue(), c.afterRemove) << c.style;
        tick(pad, leave);
        EXPECT_EQ(value->getValue(), 0) << "the pending leave";
        pad->release();
        value->release();
    }
}

TEST_F(HoverTest, theHandlerLivesInTheWindowAndItsPollEndsWithTheWindow) {
    // Asked for before any pad exists, so here it is the call and not a pad that brings the
    // handler into being.
    HoverHandler* made = HoverHandler::forWindow(window);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(HoverHandler::forWindow(window), made) << "one per window";
    EXPECT_TRUE(made->isPolling());
    EXPECT_EQ(HoverHandler::forWindow(nullptr), nullptr);
    FMessage wheel(UDesktop::kWheelMessage);
    auto* value = new UIntValue(0, 10);
    UHoverPad* pad = addPad(value, 0);
    // 0 means not handled, against the 1 that tick expects for a timer message.
    EXPECT_EQ(pad->handleMessage(&wheel), 0);
    EXPECT_FALSE(pad->isValueTarget());
    window->removeSubView(pad);
    pad->release();
    value->release();
    window->close();
    // The fixture still holds the closed window, and with it the handler, so made can be read
    // here.
    EXPECT_FALSE(made->isPolling());
    ASSERT_TRUE(window->open()) << "open again for the fixture's own close";
}

} // namespace
