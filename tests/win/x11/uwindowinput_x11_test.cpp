// UI windows on a real X server, driven by the user's keys and wheel from a second connection:
// Tab walks the focus, a wheel notch sticks to its view, Escape closes a dialog, the panels go
// when another client takes the focus and come back with the program, and notification popups
// close by their time or at a click. The program's own controller and event handler run, on the
// controller's test clock, so that no case waits for real time to pass.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/ui/ucontrollertestclock.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <X11/keysym.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A view that takes the focus and counts the wheel notches it is sent.
class InputView : public UView {
public:
    InputView(const char16* name, const FRect& frame, bool focusable = true) : UView(URect(frame), name) {
        setFocusable(focusable);
    }
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(UDesktop::kWheelMessage)) return UView::handleMessage(message);
        ++notches;
        return 1;
    }
    CmObject* clone() const override { return nullptr; }
    int32 notches = 0;
};

using InputWindow = seamtest::TypedWindow;
using seamtest::handleOf;

std::string nameOf(const UView* view) {
    return view ? std::string(view->getName().text8()) : std::string("none");
}

class WindowInput : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        clock = std::make_unique<ScopedTestClock>();
        // The real event handler: it makes the hidden frame, whose timer drives the idle step.
        if (asApplication) {
            application = new UApplication(1, u"Window input test");
            controller = application->getController();
        } else {
            controller = new UController(1);
        }
        ASSERT_NE(controller, nullptr);
        desktop = UDesktop::instance();
        ASSERT_NE(desktop, nullptr);
    }
    void TearDown() override {
        for (InputWindow* window : opened)
            if (window->isWindowOpen()) window->close();
        if (controller) {
            // Closes posted by the cases are delivered before the desktop goes.
            controller->idle(false);
            if (application)
                application->release(); // and the controller with it
            else
                delete controller;
        }
        application = nullptr;
        for (InputWindow* window : opened) window->release();
        opened.clear();
        controller = nullptr;
        desktop = nullptr;
        clock.reset();
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }

    // Pumps as the program's loop does: keys are offered to the controller before the window.
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 2000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    // Pumps for a short while so that input sent by the tester arrives or surely does not.
    void settle(uint32 ms = 150) {
        const uint32 end = plat::getTickCount() + ms;
        pump([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
    }

    InputWindow* open(int32 type, uint32 style, const FRect& frame) {
        auto* window = new InputWindow(type, style, frame);
        EXPECT_TRUE(window->open());
        // Held here as well, so that a case may ask a window that closed.
        window->addRef();
        opened.push_back(window);
        EXPECT_TRUE(pump([window] { return window->draws > 0; })) << "the window was never painted";
        settle(50);
        return window;
    }
    // Gives the keyboard focus to a native window from the tester's connection.
    void focusOn(plat::HWnd hwnd) {
        XSetInputFocus(tester, hwnd, RevertToParent, CurrentTime);
        XSync(tester, False);
        EXPECT_TRUE(pump([hwnd] { return plat::getFocus() == hwnd; }));
    }
    // Presses a key, with Shift held until the program has seen the key (done holds), as a user
    // holds it: the program reads the modifiers held when it handles the key.
    void press(unsigned long keysym, bool shift, const std::function<bool()>& done) {
        if (shift) key(XK_Shift_L, true);
        key(keysym, true);
        key(keysym, false);
        pump(done);
        if (shift) key(XK_Shift_L, false);
    }
    void wheelNotch(int x, int y) {
        moveMouse(x, y);
        button(5, true);
        button(5, false);
    }

    // Set by fixtures whose cases need the application: it makes the controller then.
    bool asApplication = false;
    std::unique_ptr<ScopedTestClock> clock;
    UApplication* application = nullptr;
    UController* controller = nullptr;
    UDesktop* desktop = nullptr;
    std::deque<InputWindow*> opened;
};

// The program's activation is the application's: only with one does it go and come back.
class ApplicationWindowInput : public WindowInput {
protected:
    ApplicationWindowInput() { asApplication = true; }
};

constexpr uint32 kWindowInputDialogStyle = UWindow::kFrame | UWindow::kTitle;

TEST_F(WindowInput, tabAndShiftTabWalkTheFocusableViewsAndWrap) {
    InputWindow* window = open(UWindow::kDocument, UWindow::kFocusNavigation, FRect(100, 100, 500, 400));
    auto* group = new UView(URect(FRect(0, 0, 300, 100)), u"group");
    auto* a = new InputView(u"a", FRect(0, 0, 50, 20));
    auto* b = new InputView(u"b", FRect(60, 0, 110, 20));
    auto* skipped = new InputView(u"skipped", FRect(120, 0, 170, 20), false);
    auto* c = new InputView(u"c", FRect(0, 150, 50, 170));
    group->addSubView(a);
    group->addSubView(b);
    group->addSubView(skipped);
    window->addSubView(group);
    window->addSubView(c);
    const plat::HWnd hwnd = handleOf(window);
    ASSERT_NE(hwnd, 0u);
    focusOn(hwnd);

    struct Step {
        bool shift;
        UView* focus;
    };
    const Step steps[] = {
        {false, a},             // no focus yet: the first focusable view
        {false, b}, {false, c}, // out of the group to the next view, past the one that takes no focus
        {false, a},             // wraps around to the first
        {true, c},              // backwards wraps to the last
        {true, b},  {true, a},
    };
    for (const Step& s : steps) {
        auto arrived = [&] { return desktop->getFocusView() == s.focus; };
        press(XK_Tab, s.shift, arrived);
        EXPECT_TRUE(arrived()) << (s.shift ? "Shift+Tab" : "Tab") << " gave "
                               << nameOf(desktop->getFocusView()) << " for " << nameOf(s.focus);
        settle(30); // the key-up arrives before the next press
    }
}

TEST_F(WindowInput, wheelNotchSticksToItsViewWithinASecondAndFivePixels) {
    InputWindow* window = open(UWindow::kDocument, 0, FRect(100, 100, 400, 400));
    auto* list = new InputView(u"list", FRect(0, 0, 100, 100));
    auto* knob = new InputView(u"knob", FRect(0, 100, 100, 200));
    window->addSubView(list);
    window->addSubView(knob);
    const plat::HWnd hwnd = handleOf(window);
    ASSERT_NE(hwnd, 0u);
    const plat::Point origin = plat::clientOrigin(hwnd);
    moveMouse(origin.x + 50, origin.y + 50);
    ASSERT_TRUE(pump([&] { return desktop->getMouseWindow() == window; })) << "the pointer never reached it";

    struct Step {
        uint32 after; // test-clock milliseconds since the previous notch
        int32 x, y;   // client point of the notch
        InputView* taker;
    };
    const Step steps[] = {
        {0, 50, 98, list},     {200, 50, 101, list}, // 3 pixels on, onto the knob: the list keeps the wheel
        {999, 53, 105, list},                        // 5 pixels from the last notch, 999 ms later
        {1001, 53, 105, knob}, // over a second later the view under the pointer takes it
        {10, 50, 30, list},    // more than 5 pixels away
    };
    for (const Step& s : steps) {
        TestClock::advance(s.after);
        const int32 listBefore = list->notches, knobBefore = knob->notches;
        wheelNotch(origin.x + s.x, origin.y + s.y);
        EXPECT_TRUE(pump([&] { return list->notches + knob->notches > listBefore + knobBefore; }))
            << "no view got the notch at " << s.x << "," << s.y;
        EXPECT_EQ(list->notches - listBefore, s.taker == list ? 1 : 0) << s.x << "," << s.y;
        EXPECT_EQ(knob->notches - knobBefore, s.taker == knob ? 1 : 0) << s.x << "," << s.y;
        EXPECT_EQ(desktop->getWheelTarget(), s.taker) << nameOf(desktop->getWheelTarget());
    }
}

TEST_F(WindowInput, escapeClosesOnlyADialogThatClosesOnEscape) {
    struct Case {
        const char* what;
        uint32 style;
        bool shift;
        bool closes;
    };
    const Case cases[] = {
        {"close-on-escape dialog", kWindowInputDialogStyle | UWindow::kCloseOnEscape, false, true},
        {"plain dialog", kWindowInputDialogStyle, false, false},
        {"Shift+Escape", kWindowInputDialogStyle | UWindow::kCloseOnEscape, true, false},
    };
    for (const Case& c : cases) {
        InputWindow* dialog = open(UWindow::kModal, c.style, FRect(200, 200, 400, 320));
        const plat::HWnd hwnd = handleOf(dialog);
        ASSERT_NE(hwnd, 0u) << c.what;
        focusOn(hwnd);
        press(XK_Escape, c.shift, [dialog] { return !dialog->isWindowOpen(); });
        if (c.closes) {
            EXPECT_TRUE(pump([dialog] { return !dialog->isWindowOpen(); })) << c.what;
            EXPECT_FALSE(plat::isWindow(hwnd)) << c.what;
        } else {
            settle();
            controller->idle(false); // a posted close would be delivered now
            EXPECT_TRUE(dialog->isWindowOpen()) << c.what;
            EXPECT_TRUE(plat::isWindow(hwnd)) << c.what;
            dialog->close();
        }
    }
}

TEST_F(ApplicationWindowInput, anotherClientTakingTheFocusHidesTheVisiblePanelsAndTheProgramShowsThemAgain) {
    InputWindow* document = open(UWindow::kDocument, 0, FRect(50, 50, 350, 300));
    InputWindow* shown = open(UWindow::kFloating, 0, FRect(400, 50, 550, 200));
    InputWindow* hidden = open(UWindow::kFloating, 0, FRect(600, 50, 750, 200));
    hidden->hide();
    const plat::HWnd documentHandle = handleOf(document);
    ASSERT_NE(documentHandle, 0u);
    focusOn(documentHandle);
    ASSERT_TRUE(controller->isApplicationActive());
    ASSERT_TRUE(shown->isShowing());
    ASSERT_FALSE(hidden->isShowing());

    auto restoreMark = [](UWindow* window) {
        FStringIDAttribute* mark =
            findAttributeValue(*window->getAttributeList(), MsEventHandler::kRestoreVisible);
        return mark ? mark->getInt() : 0;
    };

    const Window foreign = XCreateSimpleWindow(tester, DefaultRootWindow(tester), 800, 600, 50, 50, 0, 0, 0);
    XMapWindow(tester, foreign);
    XSync(tester, False);
    ASSERT_TRUE(pump([&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(tester, foreign, &attributes);
        return attributes.map_state == IsViewable;
    }));
    XSetInputFocus(tester, foreign, RevertToParent, CurrentTime);
    XSync(tester, False);
    EXPECT_TRUE(pump([&] { return !controller->isApplicationActive(); })) << "the program stayed active";
    EXPECT_FALSE(shown->isShowing());
    EXPECT_EQ(restoreMark(shown), 1);
    EXPECT_FALSE(hidden->isShowing());
    EXPECT_EQ(restoreMark(hidden), 0) << "a panel hidden before is not marked";
    EXPECT_TRUE(document->isShowing()) << "only panels go";

    focusOn(documentHandle);
    EXPECT_TRUE(pump([&] { return controller->isApplicationActive(); })) << "the program never came back";
    EXPECT_TRUE(shown->isShowing());
    EXPECT_EQ(restoreMark(shown), 0) << "the mark goes once the panel is back";
    EXPECT_FALSE(hidden->isShowing()) << "a panel hidden before stays hidden";
    EXPECT_TRUE(document->isShowing());

    XDestroyWindow(tester, foreign);
    XSync(tester, False);
}

// A view that notes the modifiers the controller tells while it handles a press and a release.
class PressModifiersView : public UView {
public:
    explicit PressModifiersView(const FRect& frame) : UView(URect(frame), u"press") {}
    bool onMouseDown(const UPoint&) override {
        ++presses;
        if (UController* ui = UController::instance()) seen = ui->getModifiers();
        return true;
    }
    bool onMouseUp(const UPoint&) override {
        ++releases;
        if (UController* ui = UController::instance()) seenAtRelease = ui->getModifiers();
        return true;
    }
    CmObject* clone() const override { return nullptr; }
    int32 presses = 0;
    int32 releases = 0;
    int32 seen = -1;
    int32 seenAtRelease = -1;
};

// A press carries the modifier keys held when it comes, even when the program saw no key event
// for them (Shift pressed while another client had the focus, or released there).
TEST_F(WindowInput, aPressCarriesTheModifiersHeldNowNotTheLastKeysSeen) {
    constexpr int32 kShift = IPlatformEventHandler::kShiftKey;
    struct Case {
        const char* name;
        bool shiftHeld;
        int32 noted; // the controller's modifiers from the keys it saw last
        int32 expected;
    };
    const Case cases[] = {
        {"Shift held, never seen", true, 0, kShift},
        {"Shift seen, released elsewhere", false, kShift, 0},
    };
    InputWindow* window = open(UWindow::kDocument, 0, FRect(100, 100, 400, 300));
    auto* view = new PressModifiersView(FRect(0, 0, 300, 200));
    window->addSubView(view);
    const plat::Point origin = plat::clientOrigin(handleOf(window));
    for (const Case& c : cases) {
        if (c.shiftHeld) key(XK_Shift_L, true);
        settle();
        controller->setModifiers(c.noted);
        const int32 before = view->presses;
        click(origin.x + 50, origin.y + 50);
        EXPECT_TRUE(pump([view, before] { return view->presses > before; })) << c.name;
        EXPECT_EQ(view->seen & kShift, c.expected) << c.name;
        if (c.shiftHeld) key(XK_Shift_L, false);
        settle();
    }
}

// A quick click with a modifier let go straight after it (all of it sent before the program pumps,
// as on a loaded machine) keeps its modifier: the press and the release carry the keys their events
// came with, not those held when the program gets to them.
TEST_F(WindowInput, aQuickClickKeepsTheModifierReleasedBeforeItIsHandled) {
    constexpr int32 kShift = IPlatformEventHandler::kShiftKey;
    constexpr int32 kCtrl = IPlatformEventHandler::kControlKey;
    struct Case {
        const char* name;
        std::vector<unsigned long> keysyms;
        int32 expected;
    };
    const Case cases[] = {
        {"Ctrl+click", {XK_Control_L}, kCtrl},
        {"Shift+click", {XK_Shift_L}, kShift},
        {"Ctrl+Shift+click", {XK_Control_L, XK_Shift_L}, kCtrl | kShift},
        {"plain click", {}, 0},
    };
    InputWindow* window = open(UWindow::kDocument, 0, FRect(100, 100, 400, 300));
    auto* view = new PressModifiersView(FRect(0, 0, 300, 200));
    window->addSubView(view);
    const plat::Point origin = plat::clientOrigin(handleOf(window));
    for (const Case& c : cases) {
        settle();
        const int32 before = view->presses;
        const int32 releasesBefore = view->releases;
        moveMouse(origin.x + 50, origin.y + 50);
        for (unsigned long keysym : c.keysyms) key(keysym, true);
        button(1, true);
        button(1, false);
        for (unsigned long keysym : c.keysyms) key(keysym, false);
        EXPECT_TRUE(pump([view, releasesBefore] { return view->releases > releasesBefore; })) << c.name;
        EXPECT_EQ(view->presses, before + 1) << c.name;
        EXPECT_EQ(view->seen, c.expected) << c.name << ": the press";
        EXPECT_EQ(view->seenAtRelease, c.expected) << c.name << ": the release";
    }
}

TEST_F(WindowInput, notificationClosesAfterItsTimeOrAtTheNextClick) {
    struct Case {
        int32 duration;
        uint32 closesAfter; // test-clock milliseconds; 0: only a click closes it
    };
    const Case cases[] = {{1500, 1500}, {0, 0}};
    for (const Case& c : cases) {
        controller->postPopupMessage(u"Take saved", c.duration);
        ASSERT_TRUE(pump([&] { return desktop->findWindowOfType(UWindow::kPopup) != nullptr; }))
            << c.duration;
        UWindow* popup = desktop->findWindowOfType(UWindow::kPopup);
        ASSERT_TRUE(popup->isTypeOf("UPopupWindow", true));
        popup->addRef(); // held here, so that it can be asked after the window system let it go
        const plat::HWnd hwnd = handleOf(popup);
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(pump([hwnd] { return plat::isVisible(hwnd); }));

        if (c.closesAfter > 0) {
            TestClock::advance(c.closesAfter - 1);
            controller->idle(false);
            settle(50); // the frame's own idle steps see the same time
            EXPECT_TRUE(popup->isWindowOpen()) << "closed before its time";
            TestClock::advance(1);
            controller->idle(false);
            EXPECT_FALSE(popup->isWindowOpen()) << "still open at the first idle step after its time";
        } else {
            TestClock::advance(60000);
            controller->idle(false);
            settle(50);
            EXPECT_TRUE(popup->isWindowOpen()) << "a notification without a time closed by itself";
            plat::Rect client;
            ASSERT_TRUE(plat::getClientRect(hwnd, client));
            const plat::Point origin = plat::clientOrigin(hwnd);
            click(origin.x + client.width() / 2, origin.y + client.height() / 2);
            EXPECT_TRUE(pump([popup] { return !popup->isWindowOpen(); })) << "the click left it open";
        }
        EXPECT_FALSE(plat::isWindow(hwnd));
        popup->release();
    }
}

} // namespace
