/*
 * Feeds mouse events into UWindow::handleMouseEvent and checks which views hear of them, in what
 * order and at which point. MouseView writes its calls into the shared windowJournal, with points
 * relative to the view, and its flags decide the answers. Most comparisons cover the whole
 * journal, so it is cleared after the set-up moves. Beside the views, the tests follow what the
 * desktop keeps (the window under the mouse and the capture) and what the controller keeps (the
 * screen position, the buttons and the flag for a press in progress).
 */
#include "sequencer/ui/window/windows/uwindow.h"

#include "tests/support/ui/uwindowfixture.h"

#include <algorithm>

namespace {

// A view that journals its mouse calls and answers them as a test sets.
class MouseView : public UView {
public:
    MouseView(const char* label, const FRect& frame) : UView(URect(frame), nullptr), label(label) {}

    bool onMouseDown(const UPoint& where) override {
        // Written before the answer is given, so a press the view refuses shows in the journal as
        // well.
        log("down", where);
        return takesPress;
    }
    bool onMouseUp(const UPoint& where) override {
        log("up", where);
        return takesRelease;
    }
    bool onMouseEnter(const UPoint& where) override {
        log("enter", where);
        return takesHover;
    }
    bool onMouseMove(const UPoint& where) override {
        log("move", where);
        return true;
    }
    bool onMouseExit(const UPoint& where) override {
        log("exit", where);
        // False means that the view refuses to give up the hover.
        return letsGo;
    }
    void log(const char* what, const UPoint& where) {
        // Gives entries such as "left enter 10,20". Tests compare these texts exactly, so a change
        // of format breaks them.
        windowJournal.push_back(label + " " + what + " " + std::to_string(where.x) + "," +
                                std::to_string(where.y));
    }

    std::string label;
    // By default a view accepts the hover and lets it go but refuses presses and releases, so
    // hover tests need no set-up and press tests switch on what they use.
    bool takesPress = false;
    bool takesRelease = false;
    bool takesHover = true;
    bool letsGo = true;
};

class WindowMouse : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform.setMonitors({FRect(0, 0, 1920, 1080)});
    }

    MouseView* addView(UWindow* window, const char* label, const FRect& frame) {
        auto* view = new MouseView(label, frame);
        // The tests never release the view themselves; the returned pointer is for use while the
        // window is open.
        EXPECT_TRUE(window->addSubView(view));
        return view;
    }
};

} // namespace

TEST_F(WindowMouse, theHoverViewFollowsTheMouseWithEnterMoveAndExit) {
    JournalWindow* window = openWindow("w");
    MouseView* left = addView(window, "left", FRect(0, 0, 100, 100));
    MouseView* right = addView(window, "right", FRect(100, 0, 200, 100));
    windowJournal.clear();
    struct Step {
        UPoint point;
        std::vector<std::string> journal;
        UView* hover;
    };
    // The points are in the window, the entries in the view. The right view starts at x 100, so
    // 150 becomes 50 on entering and 300 becomes 200 on leaving. An exit is given in the
    // coordinates of the view being left, even when the point lies outside it. The last step hits
    // no view and leaves no hover.
    const Step steps[] = {
        {{10, 20}, {"left enter 10,20"}, left},
        {{30, 40}, {"left move 30,40"}, left},
        {{150, 40}, {"left exit 150,40", "right enter 50,40"}, right},
        {{300, 300}, {"right exit 200,300"}, nullptr},
    };
    for (const Step& step : steps) {
        windowJournal.clear();
        window->handleMouseEvent(UWindow::kMouseMove, step.point, 0, 0);
        EXPECT_EQ(windowJournal, step.journal) << step.point.x;
        EXPECT_EQ(window->getHoverView(), step.hover) << step.point.x;
    }
    EXPECT_EQ(desktop->getMouseWindow(), window);
    window->close();
}

TEST_F(WindowMouse, enteringAnotherWindowExitsTheFirstBeforeTheSecondTakesTheMouse) {
    struct Case {
        int32 event;
        std::vector<std::string> journal;
    };
    // The first window's view is left at 0,0 and not at its last point 10,10. A press that arrives
    // without a move before it still sends that exit first, but the new view gets the press with
    // no enter.
    const Case cases[] = {
        {UWindow::kMouseMove, {"inA exit 0,0", "inB enter 20,20"}},
        {UWindow::kMouseDown, {"inA exit 0,0", "inB down 20,20"}},
    };
    for (const Case& c : cases) {
        JournalWindow* a = openWindow("a");
        JournalWindow* b = openWindow("b", UWindow::kDocument, 0, FRect(600, 100, 900, 400));
        addView(a, "inA", FRect(0, 0, 100, 100));
        addView(b, "inB", FRect(0, 0, 100, 100));
        // Puts the hover on the first window's view, so there is something to leave when the
        // second window takes over.
        a->handleMouseEvent(UWindow::kMouseMove, UPoint(10, 10), 0, 0);
        windowJournal.clear();
        // Only the press carries a button; the move is sent with none.
        b->handleMouseEvent(c.event, UPoint(20, 20), c.event == UWindow::kMouseDown ? 1 : 0, 0);
        EXPECT_EQ(windowJournal, c.journal) << c.event;
        EXPECT_EQ(desktop->getMouseWindow(), b);
        EXPECT_EQ(a->getHoverView(), nullptr);
        UPoint where;
        EXPECT_TRUE(b->getMousePosition(where));
        EXPECT_EQ(where.x, 20);
        // Leaving the window clears the desktop's record, so the next row starts with no window
        // under the mouse.
        b->handleMouseEvent(UWindow::kMouseExit, UPoint(0, 0), 0, 0);
        EXPECT_EQ(desktop->getMouseWindow(), nullptr);
        a->close();
        b->close();
    }
}

TEST_F(WindowMouse, aViewThatKeepsTheHoverLosesItWhenTheWindowIsDisabled) {
    JournalWindow* window = openWindow("w");
    MouseView* sticky = addView(window, "sticky", FRect(0, 0, 100, 100));
    sticky->letsGo = false;
    window->handleMouseEvent(UWindow::kMouseMove, UPoint(10, 10), 0, 0);
    windowJournal.clear();
    window->handleMouseEvent(UWindow::kMouseMove, UPoint(150, 10), 0, 0);
    // The view refused the exit, so it keeps the hover and receives the move too, at 150, although
    // it is only 100 wide.
    EXPECT_EQ(windowJournal, (std::vector<std::string>{"sticky exit 150,10", "sticky move 150,10"}));
    EXPECT_EQ(window->getHoverView(), sticky) << "it refused to let go";

    window->setEnabled(false);
    windowJournal.clear();
    // A disabled window does not handle the event but still clears up: the view gets its exit and
    // loses the hover, even though letsGo is still false.
    EXPECT_FALSE(window->handleMouseEvent(UWindow::kMouseMove, UPoint(20, 10), 0, 0));
    EXPECT_EQ(windowJournal, (std::vector<std::string>{"sticky exit 20,10"}));
    EXPECT_EQ(window->getHoverView(), nullptr);
    window->close();
}

TEST_F(WindowMouse, pressesAndReleasesReachTheViewsAtTheirClientPoint) {
    JournalWindow* window = openWindow("w");
    MouseView* button = addView(window, "button", FRect(50, 60, 150, 90));
    button->takesPress = true;
    button->takesRelease = true;
    // Brings the hover to the button beforehand, so its enter entry is cleared away with the
    // journal.
    window->handleMouseEvent(UWindow::kMouseMove, UPoint(60, 70), 0, 0);
    windowJournal.clear();
    EXPECT_TRUE(window->handleMouseEvent(UWindow::kMouseDown, UPoint(60, 70), 1, 0));
    UPoint screen;
    controller.getMousePosition(screen);
    // The press at 60 in the window is kept as 160, so the window's content begins at 100 on the
    // screen.
    EXPECT_EQ(screen.x, 160) << "the controller keeps the press in screen coordinates";
    EXPECT_EQ(controller.getMouseEventButtons(), 1);
    EXPECT_TRUE(window->handleMouseEvent(UWindow::kMouseUp, UPoint(61, 71), 0, 0));
    // The button starts at 50,60, so the press at 60,70 arrives as 10,10 and the release at 61,71
    // as 11,11. The release is followed by a move at the same point, since the button still has
    // the hover.
    EXPECT_EQ(windowJournal,
              (std::vector<std::string>{"button down 10,10", "button up 11,11", "button move 11,11"}));
    EXPECT_EQ(controller.getMouseEventButtons(), 0) << "the release clears the mouse event";
    EXPECT_FALSE(controller.isMouseDispatching());
    window->close();
}

TEST_F(WindowMouse, aPressDuringAnotherPressIsIgnored) {
    JournalWindow* window = openWindow("w");
    MouseView* button = addView(window, "button", FRect(0, 0, 100, 100));
    button->takesPress = true;
    // Puts the controller in the state it has during a press, without the need to nest one event
    // inside another.
    controller.setMouseDispatching(true);
    windowJournal.clear();
    EXPECT_FALSE(window->handleMouseEvent(UWindow::kMouseDown, UPoint(10, 10), 1, 0));
    EXPECT_TRUE(windowJournal.empty());
    // The refused press must not clear a flag that belongs to the press still going on.
    EXPECT_TRUE(controller.isMouseDispatching()) << "the flag keeps its value";
    EXPECT_FALSE(window->handleMouseEvent(UWindow::kMouseMove, UPoint(10, 10), 0, 0))
        << "moves are not dispatched meanwhile";
    // The flag was set by hand, so it is also taken back by hand before the window closes.
    controller.setMouseDispatching(false);
    window->close();
}

// A press starts a drag only where no view takes it. The drag captures the mouse, moves the frame
// with the pointer and ends with the release.
TEST_F(WindowMouse, aClientMovableWindowFollowsTheMouseUntilTheRelease) {
    JournalWindow* window =
        openWindow("w", UWindow::kPopup, UWindow::kClientMovable, FRect(100, 100, 400, 300));
    MouseView* control = addView(window, "control", FRect(0, 0, 50, 50));
    control->takesPress = true;
    control->takesHover = false;

    // The point 20,20 lies in the control, which takes the press, so the window is not dragged.
    EXPECT_TRUE(window->handleMouseEvent(UWindow::kMouseDown, UPoint(20, 20), 1, 0));
    EXPECT_FALSE(window->getStateFlags() & UWindow::kClientDragging) << "a control took the press";
    window->handleMouseEvent(UWindow::kMouseUp, UPoint(20, 20), 0, 0);

    // The point 100,50 is to the right of the control, which ends at 50, so the press is left to
    // the window itself.
    EXPECT_TRUE(window->handleMouseEvent(UWindow::kMouseDown, UPoint(100, 50), 1, 0));
    EXPECT_TRUE(window->getStateFlags() & UWindow::kClientDragging);
    EXPECT_EQ(desktop->getCaptureWindow(), window);
    // The pointer moves 30 right and 20 down: the platform reports the point in the window
    // before it moved.
    EXPECT_TRUE(window->handleMouseEvent(UWindow::kMouseMove, UPoint(130, 70), 1, 0));
    EXPECT_EQ(window->getFrameRect().rect, FRect(130, 120, 430, 320));
    // The window has caught up with the pointer, so the pointer is back at the point where the
    // press took hold.
    EXPECT_TRUE(window->handleMouseEvent(UWindow::kMouseUp, UPoint(100, 50), 0, 0));
    EXPECT_FALSE(window->getStateFlags() & UWindow::kClientDragging);
    EXPECT_EQ(desktop->getCaptureWindow(), nullptr);
    // A move of 10 to the right without a drag; if the dragging state were left over, the frame
    // would shift.
    window->handleMouseEvent(UWindow::kMouseMove, UPoint(110, 50), 0, 0);
    EXPECT_EQ(window->getFrameRect().rect, FRect(130, 120, 430, 320)) << "stops with the release";
    window->close();
}

TEST_F(WindowMouse, aRightClickGoesToTheControllerWhenNoViewTakesIt) {
    struct Case {
        const char* what;
        bool viewTakesRight;
        int32 controllerAnswer;
        bool handled;
        bool controllerAsked;
    };
    // The controller is asked only after the views have passed the press on, and its answer then
    // becomes the result of the event.
    const Case cases[] = {
        {"a view that takes right presses", true, 0, true, false},
        {"the controller handles it", false, 1, true, true},
        {"nobody handles it", false, 0, false, true},
    };
    for (const Case& c : cases) {
        JournalWindow* window = openWindow("w");
        MouseView* view = addView(window, "view", FRect(0, 0, 100, 100));
        if (c.viewTakesRight) {
            // The two settings are separate: this one opts the view in to right presses, the next
            // one makes it accept the press.
            view->setTakesRightClicks(true);
            view->takesPress = true;
        }
        auto* recorder = new RecordingController("c");
        recorder->answers[WindowMessage::kRightMouseClick] = c.controllerAnswer;
        window->setController(recorder);
        recorder->release();
        windowJournal.clear();
        // Button value 4 is the right button here; the other presses in these tests use 1.
        EXPECT_EQ(window->handleMouseEvent(UWindow::kMouseDown, UPoint(10, 10), 4, 0), c.handled) << c.what;
        bool asked = std::find(windowJournal.begin(), windowJournal.end(),
                               std::string("c ") + WindowMessage::kRightMouseClick) != windowJournal.end();
        EXPECT_EQ(asked, c.controllerAsked) << c.what;
        // Ends the press while the recorder is still attached, so the row does not close a window
        // with a press open.
        window->handleMouseEvent(UWindow::kMouseUp, UPoint(10, 10), 0, 0);
        window->setController(nullptr);
        window->close();
    }
}

TEST_F(WindowMouse, renderWindowsStayOutOfTheMouseBookkeeping) {
    JournalWindow* render = openWindow("render", UWindow::kRender);
    addView(render, "view", FRect(0, 0, 100, 100));
    // Values that none of the events below would produce, so any write by the render window would
    // show.
    controller.setMouseEvent(UPoint(1, 2), 2);
    render->handleMouseEvent(UWindow::kMouseMove, UPoint(10, 10), 0, 0);
    render->handleMouseEvent(UWindow::kMouseDown, UPoint(10, 10), 1, 0);
    render->handleMouseEvent(UWindow::kMouseUp, UPoint(10, 10), 0, 0);
    EXPECT_EQ(desktop->getMouseWindow(), nullptr);
    UPoint stored;
    controller.getMousePosition(stored);
    // Still 1 and not a position derived from 10, and the buttons are still 2: the release has not
    // cleared them as it does for other windows.
    EXPECT_EQ(stored.x, 1);
    EXPECT_EQ(controller.getMouseEventButtons(), 2);
    render->close();
}

TEST_F(WindowMouse, theLastPositionIsForgottenOnExit) {
    JournalWindow* window = openWindow("w");
    window->handleMouseEvent(UWindow::kMouseMove, UPoint(40, 50), 0, 0);
    UPoint where;
    ASSERT_TRUE(window->getMousePosition(where));
    EXPECT_EQ(where.y, 50);
    window->handleMouseEvent(UWindow::kMouseExit, UPoint(0, 0), 0, 0);
    // The variable still holds y 50 from the call above. A false return is enough to pass, and a
    // true one has to bring a different y.
    EXPECT_FALSE(window->getMousePosition(where) && where.y == 50);
    window->close();
}
