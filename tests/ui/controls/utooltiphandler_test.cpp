// The tooltip handler's states on the thread timer queue's clock: a tip pending for 500 ms from
// the moment the mouse came onto a view, shown below it, hidden by presses and window changes,
// replaced at once while shown, and plain texts through the platform window; and the rewriting
// of shortcut hints.
#include "sequencer/base/threads/threadtimerqueue.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/utipexitem.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Opens a plain popup for every tip and reads the mouse from the test.
class TestTips : public UToolTipHandler {
public:
    // The count tells a newly opened window from one that was kept. The popup starts at the
    // origin; the handler moves it to its place by the view, which the position tests check.
    UPopupWindow* openTipWindow() override {
        ++opened;
        return new UPopupWindow(URect(FRect(0, 0, 120, 40)), 0, u"tip");
    }
    // The location is in screen coordinates, and true says that it is known.
    bool getMouseLocation(UPoint& out) override {
        out = mouse;
        return true;
    }
    int32 opened = 0;
    // Starts outside the monitor that SetUp defines, so no view lies under the mouse until a test
    // moves it.
    UPoint mouse{-1000, -1000};
};

class ToolTipStates : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform.setMonitors({FRect(0, 0, 1920, 1080)});
        // The names have to be filled in before a tip text is rewritten, or the hint of the plain
        // view could not become "<Alt+Click>".
        UKeyCode::fillLocalizedNames();
        ASSERT_TRUE(temp.ok());
        // loadTips is given the folder "doc" and the language "us" and reads doc/us/tipex.xml, so
        // the folders are made from the outside in before the file is written.
        temp.makeFolder("doc");
        temp.makeFolder("doc/us");
        temp.writeFile("doc/us/tipex.xml", "<tips><tip ID=\"A\"><title>First</title></tip>"
                                           "<tip ID=\"B\"><title>Second</title></tip>"
                                           "<link ID=\"L\">page.html</link></tips>");
        tips = new TestTips;
        ASSERT_TRUE(tips->loadTips(temp.path("doc", FPath::kFolder), "us"));
        window = openWindow("w");
        // The views don't overlap, and the points (400, 250) and (390, 250) lie below them all,
        // which the tests use for leaving a view. The low view and the tall one share the tip A
        // but differ in height, which decides where the tip goes. The plain view has a text and no
        // identifier.
        a = addView(FRect(0, 0, 100, 20), u"A", nullptr);
        b = addView(FRect(300, 0, 400, 20), u"B", nullptr);
        link = addView(FRect(200, 0, 300, 20), u"L", nullptr);
        tall = addView(FRect(0, 100, 100, 200), u"A", nullptr);
        plain = addView(FRect(0, 50, 100, 80), nullptr, u"Solo [ALT+CLICK]");
    }
    void TearDown() override {
        // The handler goes before the windows of the base fixture. If SetUp stopped before
        // creating it, the pointer is still null and the delete does nothing.
        delete tips;
        WindowTest::TearDown();
    }

public:
    // A null identifier or text is left unset, so a view can have either kind of tip.
    UView* addView(const FRect& frame, const char16* tipId, const char16* text) {
        auto* view = new UView(URect(frame), nullptr);
        if (tipId) view->setTooltipID(tipId);
        if (text) view->setTooltip(text);
        EXPECT_TRUE(window->addSubView(view));
        return view;
    }
    // The mouse moves in the window (client coordinates); the handler sees it there on screen.
    void move(int32 x, int32 y) {
        // Set before the event is sent, because the handler asks getMouseLocation while it deals
        // with the event and would otherwise see the previous place.
        tips->mouse = screenOf(x, y);
        window->handleMouseEvent(UWindow::kMouseMove, UPoint(x, y), 0, 0);
    }
    UPoint screenOf(int32 x, int32 y) {
        UPoint p(x, y);
        // clientToScreen changes the point in place, hence the local copy.
        window->clientToScreen(p);
        return p;
    }
    // Runs the timers due at the show timer's deadline (or the given time).
    void runTimersAt(int64 when) { ThreadTimerQueue::dispatchDue(when); }
    // All three have to be gone. After a press there is neither a timer nor a tip window, yet the
    // handler isn't idle, because it still remembers the view.
    bool isIdle() const { return !tips->getCurrentView() && !tips->getShowTimer() && !tips->getTipWindow(); }
    // Brings the tip of the view under (x, y) on screen at once.
    void showAt(int32 x, int32 y) {
        // Needs a handler with no tip on screen: with one shown, the next tip would replace it
        // without a timer and the check below would fail. A failed ASSERT leaves only this helper,
        // and the calling test goes on.
        move(x, y);
        ASSERT_NE(tips->getShowTimer(), nullptr);
        tips->mouse = screenOf(x, y);
        // Passing the deadline as the current time fires the timer without waiting for the half
        // second.
        runTimersAt(ThreadTimerQueue::nextDeadline());
        ASSERT_NE(tips->getTipWindow(), nullptr);
    }

    TempFolder temp{"tooltips"};
    // Owned by the fixture: made in SetUp and deleted in TearDown.
    TestTips* tips = nullptr;
    JournalWindow* window = nullptr;
    UView* a = nullptr;
    UView* b = nullptr;
    UView* link = nullptr;
    UView* tall = nullptr;
    UView* plain = nullptr;
};

} // namespace

TEST_F(ToolTipStates, aTipShowsHalfASecondAfterTheMouseCameOntoTheView) {
    // Read before the move, while the upper bound below reads the clock after it, so the deadline
    // is held between the two even as time passes. If the mouse arrives at 1000 and the check runs
    // at 1002, the deadline has to lie from 1500 to 1502.
    const int64 arrived = ThreadTimerQueue::now();
    move(10, 10);
    EXPECT_EQ(tips->getCurrentView(), a);
    ASSERT_NE(tips->getCurrentTip(), nullptr);
    EXPECT_EQ(tips->getCurrentTip()->title, String(u"First"));
    Timer* timer = tips->getShowTimer();
    ASSERT_NE(timer, nullptr);
    const int64 deadline = ThreadTimerQueue::nextDeadline();
    EXPECT_GE(deadline, arrived + 500);
    EXPECT_LE(deadline, ThreadTimerQueue::now() + 500);

    move(60, 15);
    EXPECT_EQ(tips->getShowTimer(), timer) << "moves within the view do not restart the delay";
    EXPECT_EQ(ThreadTimerQueue::nextDeadline(), deadline);
    // One millisecond early nothing may fire; the same timer then fires exactly at its deadline.
    runTimersAt(deadline - 1);
    EXPECT_EQ(tips->getTipWindow(), nullptr);

    tips->mouse = screenOf(60, 15);
    runTimersAt(deadline);
    UPopupWindow* shown = tips->getTipWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(tips->opened, 1);
    EXPECT_EQ(tips->getShowTimer(), nullptr);
    EXPECT_TRUE(shown->hasPopupFlag(UPopupWindow::kStayWhileUnderMouse));
    EXPECT_EQ(shown->getCloseDelay(), 30000) << "the tip closes by itself after 30 s";
    // A low view gets its tip just below its bottom edge.
    const UPoint bottomRight = screenOf(100, 20);
    EXPECT_EQ(shown->getFrameRect().rect.top, bottomRight.y);
    // The tip starts 10 to the right of the mouse but no further than 10 before the view's right
    // edge. In client coordinates the mouse at 60 gives 70, below the limit of 90, so 70 counts.
    EXPECT_EQ(shown->getFrameRect().rect.left, std::min(tips->mouse.x + 10, bottomRight.x - 10));
}

TEST_F(ToolTipStates, theTipOfATallViewSitsBelowTheMouseAndInsideTheView) {
    struct Case {
        UPoint where;
    };
    // At (20, 120) both sides follow the mouse: left is min(30, 90) = 30 and top is min(130, 200)
    // = 130. At (95, 195) both are held by the view: left is min(105, 90) = 90 and top is min(205,
    // 200) = 200, all in client coordinates.
    const Case cases[] = {{{20, 120}}, {{95, 195}}};
    for (const Case& c : cases) {
        showAt(c.where.x, c.where.y);
        const UPoint mouse = screenOf(c.where.x, c.where.y);
        const UPoint bottomRight = screenOf(100, 200);
        const FRect& frame = tips->getTipWindow()->getFrameRect().rect;
        EXPECT_EQ(frame.left, std::min(mouse.x + 10, bottomRight.x - 10)) << c.where.x;
        EXPECT_EQ(frame.top, std::min(mouse.y + 10, bottomRight.y)) << c.where.y;
        // Leaving the view brings the handler back to idle, which showAt needs in the next round.
        move(400, 250);
        ASSERT_TRUE(isIdle());
    }
}

TEST_F(ToolTipStates, aPressHidesTheTipUntilTheMouseLeavesTheView) {
    showAt(10, 10);
    window->handleMouseEvent(UWindow::kMouseDown, UPoint(10, 10), 1, 0);
    window->handleMouseEvent(UWindow::kMouseUp, UPoint(10, 10), 0, 0);
    EXPECT_EQ(tips->getTipWindow(), nullptr);
    // Remembering the view is what keeps the tip away: a move inside it is no new arrival and
    // starts no timer. Only leaving the view forgets it.
    EXPECT_EQ(tips->getCurrentView(), a) << "the view is remembered";
    move(30, 12);
    EXPECT_EQ(tips->getShowTimer(), nullptr) << "no tip again on the same view";
    EXPECT_EQ(tips->getTipWindow(), nullptr);
    move(400, 250);
    EXPECT_TRUE(isIdle());
    move(30, 12);
    EXPECT_NE(tips->getShowTimer(), nullptr) << "back on the view after leaving it";
}

TEST_F(ToolTipStates, anotherTipReplacesAShownOneAtOnce) {
    showAt(10, 10);
    // The mouse has to be away from the shown tip here, or the handler would keep the first tip as
    // theTipStaysWhileTheMouseIsNearIt shows.
    move(350, 10);
    EXPECT_EQ(tips->getCurrentView(), b);
    EXPECT_EQ(tips->getShowTimer(), nullptr);
    ASSERT_NE(tips->getTipWindow(), nullptr);
    EXPECT_EQ(tips->getCurrentTip()->title, String(u"Second"));
    // The second tip gets a window of its own; the first one isn't reused.
    EXPECT_EQ(tips->opened, 2);
    // Without a shown tip the next one waits again.
    move(400, 250);
    move(10, 10);
    EXPECT_NE(tips->getShowTimer(), nullptr);
    EXPECT_EQ(tips->getTipWindow(), nullptr);
}

TEST_F(ToolTipStates, aPlainTextGoesToThePlatformWindowWithItsShortcutHintRewritten) {
    FakePlatformWindow* fake = factory.fakeOf(window);
    ASSERT_NE(fake, nullptr);
    // Drops the calls made while the window was set up, so that the exact comparisons below see
    // only those of this tip.
    fake->calls.clear();
    move(20, 60);
    EXPECT_EQ(tips->getCurrentView(), plain);
    EXPECT_EQ(tips->getCurrentTip(), nullptr);
    EXPECT_EQ(tips->getCurrentText(), String(u"Solo <Alt+Click>"));
    // A plain text takes no delay in the handler: it is passed to the platform window during the
    // move itself.
    EXPECT_EQ(tips->getShowTimer(), nullptr);
    EXPECT_EQ(fake->callsStartingWith("addTooltip"), std::vector<std::string>{"addTooltip Solo <Alt+Click>"});
    move(400, 250);
    EXPECT_TRUE(isIdle());
    EXPECT_EQ(fake->callsStartingWith("removeTooltip").size(), 1u);
}

TEST_F(ToolTipStates, windowChangesAndTheViewGoingEndTheTip) {
    struct Case {
        const char* label;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as an
        // argument. They reach its members through the base type, which is why those are public:
        // protected access from the derived test class would not compile this way.
        void (*act)(ToolTipStates&);
        bool ends;
    };
    // In the pending round the press in the tip window passes a null window, since no tip is open
    // yet, and the pending tip has to survive that too.
    const Case cases[] = {
        {"window moved", [](ToolTipStates& t) { t.tips->onWindowMoved(t.window); }, true},
        {"a window opens", [](ToolTipStates& t) { t.tips->onWindowOpened(t.window, true); }, true},
        {"a window closes", [](ToolTipStates& t) { t.tips->onWindowOpened(t.window, false); }, true},
        {"application deactivated", [](ToolTipStates& t) { t.tips->onApplicationActivated(false); }, true},
        {"the view goes", [](ToolTipStates& t) { t.tips->viewGone(t.a); }, true},
        {"disabled", [](ToolTipStates& t) { t.tips->setEnabled(false); }, true},
        {"another view goes", [](ToolTipStates& t) { t.tips->viewGone(t.b); }, false},
        {"application activated", [](ToolTipStates& t) { t.tips->onApplicationActivated(true); }, false},
        {"window resized", [](ToolTipStates& t) { t.tips->onWindowResized(t.window); }, false},
        {"a press in the tip window",
         [](ToolTipStates& t) { t.tips->onMouseDown(t.tips->getTipWindow(), 1); }, false},
    };
    // Each event is tried against a pending tip and then against a shown one, with the same
    // outcome expected.
    for (bool shown : {false, true}) {
        for (const Case& c : cases) {
            if (shown)
                showAt(10, 10);
            else
                move(10, 10);
            ASSERT_EQ(tips->getCurrentView(), a) << c.label;
            c.act(*this);
            EXPECT_EQ(isIdle(), c.ends) << c.label << (shown ? " (shown)" : " (pending)");
            // Undoes the row that disables the handler. hide(true) then also forgets the view, so
            // the next move to (10, 10) counts as a new arrival.
            tips->setEnabled(true);
            tips->hide(true);
        }
    }
    tips->setEnabled(false);
    move(10, 10);
    EXPECT_TRUE(isIdle()) << "nothing while disabled";
}

TEST_F(ToolTipStates, theTipStaysWhileTheMouseIsNearIt) {
    showAt(10, 10);
    // A copy, because the loop closes this window and opens others. It holds for those as well,
    // since showAt(10, 10) puts each tip in the same place.
    const FRect frame = tips->getTipWindow()->getFrameRect().rect;
    // The margin around the tip window within which the mouse counts as near it.
    const int32 m = 20;
    struct Case {
        UPoint mouse;
        bool near;
    };
    // The near area includes its left and top edges and excludes its right and bottom ones. A tip
    // from 20 to 140 would have the mouse near it from 0 to 159, and no longer at 160.
    const Case cases[] = {
        {{int32(frame.left) - m, int32(frame.top) - m}, true},
        {{int32(frame.right) + m - 1, int32(frame.bottom) + m - 1}, true},
        {{int32(frame.right) + m, int32(frame.top)}, false},
        {{int32(frame.left), int32(frame.bottom) + m}, false},
    };
    for (const Case& c : cases) {
        tips->hide(true);
        showAt(10, 10);
        // Set by hand instead of through move(), so that the place the handler reads differs from
        // the one in the event: the event is over the second view while the mouse may still count
        // as near the tip.
        tips->mouse = c.mouse;
        window->handleMouseEvent(UWindow::kMouseMove, UPoint(350, 10), 0, 0);
        EXPECT_EQ(tips->getCurrentView(), c.near ? a : b) << c.mouse.x << "," << c.mouse.y;
        // The second half tries the same places with the mouse leaving the window: near the tip it
        // stays, elsewhere everything ends.
        tips->hide(true);
        showAt(10, 10);
        tips->mouse = c.mouse;
        tips->onMouseLeave(window);
        EXPECT_EQ(isIdle(), !c.near) << "leaving the window " << c.mouse.x << "," << c.mouse.y;
    }
}

TEST_F(ToolTipStates, aLinkOnlyTipGoesWhenTheMouseMovesOverIt) {
    // The entry L in the tip file is a link without a title or brief text, which gives its tip the
    // kLinkOnly flag.
    showAt(250, 10);
    ASSERT_TRUE(tips->getCurrentTip()->flags & UTipExItem::kLinkOnly);
    tips->onMouseMove(tips->getTipWindow());
    EXPECT_TRUE(isIdle());
    showAt(10, 10);
    tips->onMouseMove(tips->getTipWindow());
    EXPECT_FALSE(isIdle()) << "an ordinary tip stays while the mouse is over it";
}

TEST_F(ToolTipStates, withoutDelayATipShowsAtOnce) {
    // Has to come before the move, which decides between starting the timer and opening the tip.
    tips->setShowDelay(0);
    move(10, 10);
    EXPECT_EQ(tips->getShowTimer(), nullptr);
    EXPECT_NE(tips->getTipWindow(), nullptr);
}

TEST_F(ToolTipStates, theSpyShowsTheIdentifierOfTheViewUnderTheMouse) {
    AlertRecorder alerts;
    UToolTipHandler::installSpy();
    // Installing twice must act as once: each matching key below raises exactly one alert, and a
    // single removeSpy ends it.
    UToolTipHandler::installSpy();
    ASSERT_TRUE(UToolTipHandler::isSpyInstalled());
    UEventHandler* events = UEventHandlerRegistry::getCurrent();
    ASSERT_NE(events, nullptr);
    struct Case {
        UPoint where;
        UKeyCode key;
        bool used;
        const char* alert; // null: none
    };
    // The key is used up even where no view lies under the mouse, as at (390, 250), and the alert
    // then says so. With a modifier missing or another key, it is left for others and no alert
    // comes.
    const Case cases[] = {
        {{10, 10}, {0, UKeyCode::kF1, UKeyCode::kControl | UKeyCode::kAlternate}, true, "TipExID: A"},
        {{350, 10}, {0, UKeyCode::kF1, UKeyCode::kControl | UKeyCode::kAlternate}, true, "TipExID: B"},
        {{390, 250}, {0, UKeyCode::kF1, UKeyCode::kControl | UKeyCode::kAlternate}, true, "No TipEx"},
        {{10, 10}, {0, UKeyCode::kF1, UKeyCode::kControl}, false, nullptr},
        {{10, 10}, {0, uint8(UKeyCode::kF1 + 1), UKeyCode::kControl | UKeyCode::kAlternate}, false, nullptr},
    };
    for (const Case& c : cases) {
        move(c.where.x, c.where.y);
        // Clears the tip and the remembered view, so the spy's answer can't depend on a pending or
        // shown tip.
        tips->hide(true);
        const int32 before = alerts.countAlerts();
        EXPECT_EQ(events->onKeyDown(c.key), c.used) << c.where.x;
        EXPECT_EQ(alerts.countAlerts(), before + (c.alert ? 1 : 0)) << c.where.x;
        if (c.alert) {
            EXPECT_EQ(alerts.getLastText(), String(c.alert));
        }
    }
    UToolTipHandler::removeSpy();
    EXPECT_FALSE(UToolTipHandler::isSpyInstalled());
}

TEST(ShortcutHints, bracketedModifierAndClickWordsBecomeTheUsersNames) {
    UKeyCode::fillLocalizedNames();
    struct Case {
        const char16* text;
        const char16* expanded;
        bool changed;
    };
    // Only the first pair of brackets counts, and in it each known word is replaced once, whatever
    // its case: "[ALT+ALT]" becomes "<Alt+ALT>". The brackets turn into angle brackets only if a
    // word was replaced. "[Ctrl+Drag]" counts as changed although Ctrl keeps its spelling. Words
    // outside the brackets, a missing end and a reversed pair leave the text as it is.
    const Case cases[] = {
        {u"Solo [ALT+CLICK]", u"Solo <Alt+Click>", true},
        {u"Mute [shift+ctrl+click]", u"Mute <Shift+Ctrl+Click>", true},
        {u"Fine [Ctrl+Drag]", u"Fine <Ctrl+Drag>", true},
        {u"[ALT] and [CTRL]", u"<Alt> and [CTRL]", true},
        {u"[ALT+ALT]", u"<Alt+ALT>", true},
        {u"ALT before [x] ALT", u"ALT before [x] ALT", false},
        {u"[nothing here]", u"[nothing here]", false},
        {u"no brackets ALT+CLICK", u"no brackets ALT+CLICK", false},
        {u"open [ALT", u"open [ALT", false},
        {u"x ] [", u"x ] [", false},
        {u"[] ALT", u"[] ALT", false},
        {u"", u"", false},
    };
    for (const Case& c : cases) {
        // The text is rewritten in place, so each case starts from a fresh copy.
        String text(c.text);
        EXPECT_EQ(UToolTipHandler::expandShortcutText(text), c.changed) << String(c.text).text8();
        EXPECT_EQ(text, String(c.expanded)) << String(c.text).text8();
    }
}

TEST(ShortcutHints, useTheLocalizedModifierNames) {
    // The function gets keys such as "Ctrl[Key]" and returns the name in the same form; the
    // "[Key]" part doesn't reach the text. Returning the key itself keeps the built-in name.
    UKeyCode::fillLocalizedNames([](const char16* key) -> const char16* {
        return String(key).compare(ConstString("Ctrl[Key]")) == 0 ? u"Strg[Key]" : key;
    });
    String text(u"Zoom [CTRL+CLICK]");
    EXPECT_TRUE(UToolTipHandler::expandShortcutText(text));
    EXPECT_EQ(text, String(u"Zoom <Strg+Click>"));
    // The names are shared by all tests in the process, so the built-in ones are put back, or
    // later hints would read "Strg".
    UKeyCode::fillLocalizedNames();
}
