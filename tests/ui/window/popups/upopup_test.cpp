// Popup windows, notifications and UI timers: the close rules on the test clock, the popup loop,
// nested popups and the timer's message, with fake platform windows.
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/window/windowpaint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs a step where the platform would dispatch one event.
class DispatchingPlatform : public FakeEventHandler {
public:
    // A popup loop calls this where it would wait for an event, so onDispatch plays the user for
    // one turn. A loop that doesn't end is cut off at the 1001st call, which ends the whole test
    // program and not just one test.
    void waitAndDispatch() override {
        ++dispatched;
        if (onDispatch) onDispatch();
        // Guards a loop that a broken rule would never end.
        if (dispatched > 1000) std::abort();
    }
    // May stay empty; then a dispatch is only counted.
    std::function<void()> onDispatch;
    int dispatched = 0;
};

// Popups are held by the test as well as by the window system, so that a closed one can still
// be asked whether it is open.
class Popups : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing a popup from a handler is posted as a message. With the messenger tied to idle
        // processing, the idle step in idleAfter carries it out.
        FMessenger::connectToIdle();
        desktop = UDesktop::instance();
        ASSERT_NE(desktop, nullptr);
        // A popup that the pointer is still inside does not arm its leave timer, so the pointer
        // has to start outside for the closing tests.
        platform.mouse = UPoint(5000, 5000); // far from every popup
    }
    // An open popup is closed first, so that the window system drops it, and then the test's own
    // reference goes. This runs before the fixture's controller, clock and platform are destroyed.
    void TearDown() override {
        for (UPopupWindow* p : held) {
            if (p->isWindowOpen()) p->close();
            p->release();
        }
    }

    // Adds the test's reference to the one the popup was created with, which goes when the window
    // closes. The popup must not be null, so the result of a notification that may fail to open
    // does not belong here.
    UPopupWindow* hold(UPopupWindow* popup) {
        popup->addRef();
        held.push_back(popup);
        return popup;
    }
    // The popup covers 100 to 300 by 100 to 200 on the screen, so the client point (10, 10) is
    // inside and (-10, 5) is left of it. The flags are set before opening.
    UPopupWindow* openPopup(uint32 flags) {
        auto* popup = new UPopupWindow(URect(FRect(100, 100, 300, 200)), 0, nullptr);
        popup->setPopupFlag(flags, true);
        EXPECT_TRUE(popup->open());
        return hold(popup);
    }
    // Both the popup and the desktop's list must agree, so a window that is closed but still
    // listed does not count as open.
    bool isOpen(UPopupWindow* popup) const { return popup->isWindowOpen() && desktop->hasWindow(popup); }
    // One idle step after ms of test clock.
    void idleAfter(uint32 ms) {
        // The clock moves first, so that the idle step already sees the new time.
        TestClock::advance(ms);
        controller.idle();
    }

    // Members are destroyed in reverse order, so the platform and the clock outlive the controller
    // and the factory that follow them.
    DispatchingPlatform platform;
    ScopedTestClock clock;
    UController controller;
    FakePlatformWindowFactory factory;
    UDesktop* desktop = nullptr;
    std::vector<UPopupWindow*> held;
};

} // namespace

TEST_F(Popups, aTimedNotificationClosesAtTheFirstIdleStepAfterItsDuration) {
    struct Case {
        int32 duration;
        uint32 firstWait;
        bool openAfterFirst;
        uint32 secondWait;
        bool openAfterSecond;
    };
    // The limit is inclusive: 1499 ms leaves the popup open and one more closes it, since 1500
    // have then passed. With a duration of 1 an idle step at 0 ms is still too early.
    const Case cases[] = {
        {1500, 1499, true, 1, false},
        {1500, 1500, false, 0, false},
        {1, 0, true, 1, false},
        {0, 100000, true, 100000, true}, // untimed: stays until clicked or deactivated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        UPopupWindow* note = hold(UPopupWindow::showNotification(u"Saved", c.duration));
        ASSERT_TRUE(isOpen(note));
        idleAfter(c.firstWait);
        EXPECT_EQ(isOpen(note), c.openAfterFirst);
        idleAfter(c.secondWait);
        EXPECT_EQ(isOpen(note), c.openAfterSecond);
        // Just the untimed row is still open at this point.
        if (isOpen(note)) note->close();
    }
}

TEST_F(Popups, anUntimedNotificationClosesAtTheNextClickOrWhenItLosesTheActivation) {
    UPopupWindow* clicked = hold(UPopupWindow::showNotification(u"Copied", 0));
    EXPECT_EQ(clicked->getStyle() & UWindow::kNoActivate, 0u) << "an untimed one may take the activation";
    // The click is answered as handled, and the popup stays usable until the next idle step, so
    // the handler does not lose its window while it runs.
    EXPECT_TRUE(clicked->onMouseDown(UPoint(3, 3)));
    EXPECT_TRUE(isOpen(clicked)) << "the close is posted, never done inside the handler";
    idleAfter(10);
    EXPECT_FALSE(isOpen(clicked));

    UPopupWindow* left = hold(UPopupWindow::showNotification(u"Copied", 0));
    EXPECT_TRUE(left->activate(false));
    // The flag goes at once while the window is still open; the window itself closes in the idle
    // step that follows.
    EXPECT_FALSE(left->hasPopupFlag(UPopupWindow::kCloseOnDeactivate));
    idleAfter(10);
    EXPECT_FALSE(isOpen(left));

    // Left open on purpose; TearDown closes it.
    UPopupWindow* timed = hold(UPopupWindow::showNotification(u"Copied", 800));
    EXPECT_NE(timed->getStyle() & UWindow::kNoActivate, 0u) << "a timed one never takes the activation";
}

TEST_F(Popups, aNotificationIsItsLabelWithAMarginCentredAndMarked) {
    struct Case {
        int32 duration;
        uint32 style;
    };
    // Only these two style bits are compared; the rest of the style is masked out in the check.
    const Case cases[] = {{0, UWindow::kFrame}, {1500, UWindow::kFrame | UWindow::kNoActivate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        UPopupWindow* note = hold(UPopupWindow::showNotification(u"Saved", c.duration));
        EXPECT_EQ(note->getStyle() & (UWindow::kFrame | UWindow::kNoActivate), c.style);
        EXPECT_TRUE(note->hasPopupFlag(UPopupWindow::kCloseOnDeactivate | UPopupWindow::kCloseOnPress));
        // The timer is armed for a positive duration, so 0 means no timer and not an immediate
        // close.
        EXPECT_EQ(note->hasPopupFlag(UPopupWindow::kCloseTimerArmed), c.duration > 0);
        FStringIDAttribute* mark = findAttributeValue(static_cast<const UWindow*>(note)->getAttributeList(),
                                                      UPopupWindow::kNotificationMark);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->getInt(), 1);
        UView* label = note->getFirstSubView();
        ASSERT_NE(label, nullptr);
        const FRect text = label->getFrameRect().rect;
        const FRect frame = note->getFrameRect().rect;
        // The label starts at the popup's origin and has its size. The margin is therefore part of
        // the label and not a gap around it.
        EXPECT_EQ(text.left, 0);
        EXPECT_EQ(text.top, 0);
        EXPECT_EQ(frame.getWidth(), text.getWidth());
        EXPECT_EQ(frame.getHeight(), text.getHeight());
        EXPECT_GT(text.getWidth(), 10) << "the text's width and a margin of 5 on each side";
        const FRect area = desktop->getMainScreenArea().rect;
        // The area's own left is subtracted because a screen area need not start at 0. The
        // division truncates, so with an odd difference the spare pixel falls on the right.
        EXPECT_EQ(frame.left - area.left, (area.getWidth() - frame.getWidth()) / 2);
        EXPECT_EQ(frame.top - area.top, (area.getHeight() - frame.getHeight()) / 2);
        note->close();
    }
}

// Where no window can be made (a program without a display), a notification is not shown: it
// answers null and leaves nothing behind, and the one that was visible is closed all the same.
TEST_F(Popups, aNotificationThatCannotOpenAnswersNullAndTheVisibleOneStillCloses) {
    UPopupWindow* visible = hold(UPopupWindow::showNotification(u"Saved", 0));
    ASSERT_TRUE(isOpen(visible));
    // Set after the first notification is open, as that one needs a window.
    factory.refuse = true;
    for (int32 duration : {0, 1500}) {
        SCOPED_TRACE(duration);
        // The result stays out of hold, which would call through the null. The first round closes
        // the visible notification, and the second runs with none visible.
        EXPECT_EQ(UPopupWindow::showNotification(u"Copied", duration), nullptr);
        EXPECT_FALSE(isOpen(visible));
    }
}

TEST_F(Popups, aNotificationPaintsItsWholeAreaInItsBackgroundAndGoesWhenClosed) {
    // The application's scheme, whose brush 12 and colour 13 a notification takes.
    auto* scheme = new UScheme;
    // The default keeps its own reference, so scheme stays usable after the release below until
    // the default is reset at the end.
    UScheme::setDefaultScheme(scheme);
    scheme->release();
    // The long duration keeps the timer out of the test, so the close further down can come only
    // from closeNotification.
    UPopupWindow* note = hold(UPopupWindow::showNotification(u"Saving Project...", 10000));
    const PaintedPixels pixels = paintWindow(note, scheme->getColor(12).getARGB());
    EXPECT_EQ(pixels.beneath, 0) << "what lay beneath the notification shows through";
    EXPECT_GT(pixels.coloured, 0) << "the background is the scheme's notification brush";

    // The end of what it told (a save) takes it away before its time is up.
    UPopupWindow::closeNotification();
    EXPECT_FALSE(isOpen(note));
    UPopupWindow::closeNotification(); // none visible: nothing to do
    // Drops the last reference held here to the scheme, so this comes after the final use of
    // scheme.
    UScheme::setDefaultScheme(nullptr);
}

TEST_F(Popups, aSecondNotificationReplacesTheFirst) {
    UPopupWindow* first = hold(UPopupWindow::showNotification(u"One", 0));
    UPopupWindow* second = hold(UPopupWindow::showNotification(u"Two", 0));
    // The first one is closed by the second call itself; no idle step runs in between.
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(second));
    ASSERT_EQ(second->countSubViews(), 1);
    EXPECT_EQ(second->getFirstSubView()->getName(), String(u"Two"));
    // The label fills the popup: its text grown by 5 pixels left and right, 2 above and below.
    EXPECT_EQ(second->getFirstSubView()->getFrameRect().rect.left, 0);
    EXPECT_EQ(second->getClientWidth(), second->getFirstSubView()->getFrameRect().rect.getWidth());
}

TEST_F(Popups, aCloseOnLeavePopupCloses500msAfterThePointerLeavesUnlessItReturns) {
    UPopupWindow* popup = openPopup(UPopupWindow::kCloseOnLeave);
    struct Step {
        // Runs before the wait, so the wait counts from this action.
        std::function<void()> act;
        uint32 wait;
        bool open;
    };
    // The first leave is undone by the enter within 499 ms, so 1000 ms more change nothing. An
    // enter at a point outside answers false. The second leave starts a new 500 ms: open after
    // 499, closed after 1 more.
    const Step steps[] = {
        {[&] { popup->onMouseExit(UPoint(-1, -1)); }, 499, true},
        {[&] { EXPECT_TRUE(popup->onMouseEnter(UPoint(10, 10))); }, 1000, true}, // came back in time
        {[&] { EXPECT_FALSE(popup->onMouseEnter(UPoint(-5, 10))); }, 10, true},  // not inside: no enter
        {[&] { popup->onMouseExit(UPoint(-1, -1)); }, 499, true},
        {[] {}, 1, false},
    };
    for (const Step& s : steps) {
        s.act();
        idleAfter(s.wait);
        EXPECT_EQ(isOpen(popup), s.open);
    }
}

TEST_F(Popups, leavingDoesNotArmTheTimerWhileThePointerIsStillInside) {
    UPopupWindow* popup = openPopup(UPopupWindow::kCloseOnLeave);
    UPoint inside(10, 10);
    // Converts the point in place from the popup's coordinates to the screen's, in which the
    // platform reports its pointer.
    popup->windowToScreen(inside);
    platform.mouse = inside;
    EXPECT_TRUE(popup->onMouseExit(UPoint(10, 10)));
    // An exit event alone is not enough: the real pointer position is asked too, and it still lies
    // in the popup.
    EXPECT_FALSE(popup->hasPopupFlag(UPopupWindow::kCloseTimerArmed));
    EXPECT_TRUE(popup->onMouseMove(UPoint(10, 10))) << "keeps receiving the mouse";
}

TEST_F(Popups, aPopupUnderTheMouseWaitsUntilTheMouseHasLeft) {
    UPopupWindow* popup = openPopup(UPopupWindow::kStayWhileUnderMouse);
    popup->setAutoClose(300);
    desktop->setMouseWindow(popup);
    idleAfter(1000);
    EXPECT_TRUE(isOpen(popup)) << "the delay has passed, but the mouse is over it";
    desktop->setMouseWindow(nullptr);
    // No time passes here. The 300 ms ran out long ago, so the first idle step without the mouse
    // over the popup closes it.
    idleAfter(0);
    EXPECT_FALSE(isOpen(popup));

    UPopupWindow* disarmed = openPopup(0);
    disarmed->setAutoClose(300);
    // A delay of 0 disarms the earlier 300 ms and also takes the popup out of idle processing.
    disarmed->setAutoClose(0);
    idleAfter(1000);
    EXPECT_TRUE(isOpen(disarmed));
    EXPECT_FALSE(desktop->isIdleEnabled(disarmed));
}

TEST_F(Popups, aPressOutsideAnArmedPopupDeactivatesIt) {
    struct Case {
        uint32 flags;
        // In the popup's client coordinates; a negative x lies left of the window.
        UPoint press;
        bool closes;
    };
    const Case cases[] = {
        {UPopupWindow::kCloseOnDeactivate, UPoint(-10, 5), true},
        {0, UPoint(-10, 5), false}, // deactivated, but it does not close for that
        {UPopupWindow::kCloseOnDeactivate, UPoint(10, 5), false}, // inside: an ordinary press
        {UPopupWindow::kCloseOnPress, UPoint(10, 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        UPopupWindow* popup = openPopup(c.flags);
        // Arms the popup so that a press outside counts as one. The delay is far longer than the 1
        // ms waited below, so a close can't come from the timer. The row that closes on any press
        // needs no arming.
        if (!(c.flags & UPopupWindow::kCloseOnPress)) popup->setAutoClose(100000);
        popup->onMouseDown(c.press);
        idleAfter(1);
        EXPECT_EQ(isOpen(popup), !c.closes);
        if (isOpen(popup)) popup->close();
    }
}

TEST_F(Popups, aDoubleClickClosesAPopupThatAsksForIt) {
    for (bool doubleClick : {false, true}) {
        UPopupWindow* popup = openPopup(UPopupWindow::kCloseOnDoubleClick);
        platform.doubleClick = doubleClick;
        // The screen point (110, 110) is the client point (10, 10) of a popup at (100, 100), so
        // the event and the press agree.
        controller.setMouseEvent(UPoint(110, 110), 1);
        popup->onMouseDown(UPoint(10, 10));
        idleAfter(1);
        EXPECT_EQ(isOpen(popup), !doubleClick);
        if (isOpen(popup)) popup->close();
    }
}

TEST_F(Popups, onlyOnePopupLoopRunsAtATime) {
    UPopupWindow* first = hold(new UPopupWindow(URect(FRect(0, 0, 50, 50)), 0, nullptr));
    UPopupWindow* second = hold(new UPopupWindow(URect(FRect(0, 0, 50, 50)), 0, nullptr));
    // Starts as true so that the false expected below can come only from the nested call.
    bool nestedAnswer = true;
    platform.onDispatch = [&] {
        EXPECT_EQ(UPopupWindow::getRunningPopup(), first);
        // Neither this flag nor the escape style was asked for when first was created; both are on
        // by the time its loop dispatches.
        EXPECT_TRUE(first->hasPopupFlag(UPopupWindow::kCloseOnDeactivate));
        EXPECT_NE(first->getStyle() & UWindow::kCloseOnEscape, 0u);
        EXPECT_FALSE(controller.isMouseDispatching());
        nestedAnswer = UPopupWindow::runPopup(second);
    };
    // Turned on beforehand so that the loop has something to switch off and to give back.
    controller.setMouseDispatching(true);
    EXPECT_TRUE(UPopupWindow::runPopup(first));
    EXPECT_FALSE(nestedAnswer) << "another popup was running";
    EXPECT_FALSE(first->isWindowOpen());
    EXPECT_FALSE(second->isWindowOpen());
    EXPECT_EQ(UPopupWindow::getRunningPopup(), nullptr);
    EXPECT_TRUE(controller.isMouseDispatching()) << "given back after the loop";
}

TEST_F(Popups, anArmedRunningPopupHoldsTheCaptureForItsLoop) {
    UPopupWindow* popup = hold(new UPopupWindow(URect(FRect(0, 0, 50, 50)), 0, nullptr));
    // Arming comes before the loop starts; the capture is then held from the first dispatch and
    // let go with the loop.
    popup->setAutoClose(5000);
    platform.onDispatch = [&] {
        EXPECT_EQ(desktop->getCaptureWindow(), popup);
        popup->close();
    };
    EXPECT_TRUE(UPopupWindow::runPopup(popup));
    EXPECT_EQ(desktop->getCaptureWindow(), nullptr);
}

TEST_F(Popups, aGuardedParentStaysOpenWhileItsChildRuns) {
    UPopupWindow* parent = openPopup(UPopupWindow::kCloseOnDeactivate);
    UPopupWindow* child = hold(new UPopupWindow(URect(FRect(0, 0, 50, 50)), 0, nullptr));
    // Forgets the calls made while the parent opened, so that the count below covers just what
    // happens from here on.
    factory.fakeOf(parent)->calls.clear();
    {
        // The guard works by scope: it takes the flag off the parent here and puts it back in its
        // destructor.
        PopupActivationGuard guard(parent);
        EXPECT_FALSE(parent->hasPopupFlag(UPopupWindow::kCloseOnDeactivate));
        platform.onDispatch = [&] {
            // With the flag off, losing the activation posts no close for the parent, which the
            // idle step after the scope would otherwise carry out.
            parent->activate(false); // the child took the activation
            child->close();
        };
        EXPECT_TRUE(guard.run(child));
        EXPECT_TRUE(child->hasPopupFlag(UPopupWindow::kCloseOnDeactivate));
    }
    idleAfter(1);
    EXPECT_TRUE(isOpen(parent));
    EXPECT_TRUE(parent->hasPopupFlag(UPopupWindow::kCloseOnDeactivate)) << "given back as it was";
    EXPECT_EQ(factory.fakeOf(parent)->callsStartingWith("activate").size(), 1u) << "back in front";
}

namespace {

// Tells when it is destroyed.
class MortalPopup : public UPopupWindow {
public:
    MortalPopup(bool& destroyed)
        : UPopupWindow(URect(FRect(100, 100, 300, 200)), 0, nullptr), destroyed(destroyed) {}
    // Writes through the reference, so the caller's bool has to outlive the popup.
    ~MortalPopup() override { destroyed = true; }
    bool& destroyed;
};

} // namespace

TEST_F(Popups, aGuardedParentThatClosesWhileItsChildRunsLivesUntilTheGuardEnds) {
    // Only the window system holds the parent: its close inside the child's loop releases it.
    bool destroyed = false;
    // Kept out of hold on purpose, since a reference of the test's own would keep the parent alive
    // whatever the guard does.
    auto* parent = new MortalPopup(destroyed);
    parent->setPopupFlag(UPopupWindow::kCloseOnDeactivate, true);
    ASSERT_TRUE(parent->open());
    UPopupWindow* child = hold(new UPopupWindow(URect(FRect(0, 0, 50, 50)), 0, nullptr));
    {
        PopupActivationGuard guard(parent);
        platform.onDispatch = [&] {
            // This gives up the window system's reference; from here the guard's reference alone
            // keeps the parent alive.
            parent->close();
            child->close();
        };
        EXPECT_TRUE(guard.run(child));
        EXPECT_FALSE(destroyed) << "the guard still has to give the parent its flag back";
        // The parent may still be asked because the guard has not ended; after the scope the
        // pointer is no longer usable.
        EXPECT_FALSE(parent->isWindowOpen());
    }
    EXPECT_TRUE(destroyed) << "and lets it go when it ends";
    EXPECT_FALSE(desktop->hasWindow(parent));
}

TEST_F(Popups, popupsKeepToTheMonitorsUnlessFreed) {
    // Lives on the stack and is never opened, so no reference to it is given to the window system.
    UPopupWindow popup;
    EXPECT_EQ(popup.getWindowType(), UWindow::kPopup);
    EXPECT_TRUE(popup.canClose());
    EXPECT_TRUE(popup.constrainsToMonitors());
    popup.setPopupFlag(UPopupWindow::kFreeOfMonitors, true);
    EXPECT_FALSE(popup.constrainsToMonitors());
}

TEST_F(Popups, aPopupOrAFullScreenWindowNeverBecomesTheActiveWindow) {
    auto* doc = new JournalWindow("doc", UWindow::kDocument);
    ASSERT_TRUE(doc->open());
    UPopupWindow* popup = openPopup(0);
    // The activation reports are made by hand, in the order a platform would send them: the
    // document first, then the popup over it.
    desktop->windowActivated(doc, true);
    desktop->windowActivated(popup, true);
    EXPECT_EQ(desktop->activeWindow(), doc);
    desktop->windowActivated(popup, false);
    EXPECT_EQ(desktop->activeWindow(), doc) << "nor does its deactivation clear the record";
    doc->close();
}

namespace {

class TimerTarget : public CmObject {
public:
    // Answers 0 to messages other than Timer. The sender travels in the message as an object, so
    // one target can serve several timers.
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage("Timer")) return 0;
        ticks.push_back(static_cast<UTimer*>(message->getObject("Timer")));
        return 1;
    }
    // Plain pointers used for comparison; the target holds no references to the timers.
    std::vector<UTimer*> ticks;
};

class UITimer : public ::testing::Test {
protected:
    // These tests run on the platform's own event loop and not on the fake handler, so it is
    // opened before each test and closed after it.
    void SetUp() override { plat::open(nullptr); }
    void TearDown() override { plat::close(); }
};

} // namespace

TEST_F(UITimer, eachTickSendsTheTimerToItsTarget) {
    TimerTarget target;
    auto* timer = new UTimer(&target, 7, 40);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->getTimerId(), 7);
    // The tick is called directly, so the test doesn't wait the 40 ms.
    timer->onTimer(nullptr);
    timer->onTimer(nullptr);
    EXPECT_EQ(target.ticks, (std::vector<UTimer*>{timer, timer}));

    auto* silent = new UTimer(nullptr, 1, 40);
    silent->onTimer(nullptr); // no target: ticks silently
    // Timers made with new are given up through the static stop; no release follows.
    UTimer::stop(silent);
    UTimer::stop(timer);
}

TEST_F(UITimer, startReplacesTheIntervalOnlyWhenGivenOne) {
    TimerTarget target;
    auto* timer = new UTimer(&target, 0, 40);
    struct Step {
        int32 argument;
        int32 interval;
        bool running;
    };
    // The steps build on one another. 0 keeps the interval, 25 replaces it, and -5 is stored as
    // well but stops the timer. The next 0 therefore keeps -5 and still does not run, until 30
    // starts it again.
    const Step steps[] = {{0, 40, true},   {25, 25, true}, {0, 25, true},
                          {-5, -5, false}, {0, -5, false}, {30, 30, true}};
    for (const Step& s : steps) {
        EXPECT_EQ(timer->start(s.argument), s.running) << s.argument;
        EXPECT_EQ(timer->getInterval(), s.interval);
        EXPECT_EQ(timer->isRunning(), s.running);
    }
    UTimer::stop(timer);
}
