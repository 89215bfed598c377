// The alert box on a real X server: with dialog windows shown, UAlertController::alert runs the
// box's modal loop on the program's own event handling until the user answers. A second client
// stands for the user: it points at the middle of the screen, where the box opens, and presses
// keys until the box has gone.
#include "tests/win/x11/x11fixture.h"

#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/modality.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Presses the key every 200 ms on its own connection until stopped (at most 30 s).
class KeyPresser {
public:
    explicit KeyPresser(KeySym keysym) : thread([this, keysym] { run(keysym); }) {}
    ~KeyPresser() {
        stop = true;
        thread.join();
    }
    std::atomic<int> presses{0};

private:
    void run(KeySym keysym) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        const KeyCode code = XKeysymToKeycode(display, keysym);
        const int width = DisplayWidth(display, DefaultScreen(display));
        const int height = DisplayHeight(display, DefaultScreen(display));
        // The focus the other tests expect comes back afterwards.
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        for (int i = 0; i < 150 && !stop; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (stop) break;
            // Keys go to the window under the pointer: the box, centred on the screen.
            XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
            XTestFakeMotionEvent(display, DefaultScreen(display), width / 2, height / 2, CurrentTime);
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            XSync(display, False);
            ++presses;
        }
        XSetInputFocus(display, focus, revert, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
    }

    std::atomic<bool> stop{false};
    std::thread thread;
};

class AlertBoxOnX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        controller = new UController(1);
        UModalDialog::setShowsWindows(true);
    }
    void TearDown() override {
        UModalDialog::setShowsWindows(false);
        if (controller) {
            controller->idle(false);
            delete controller;
        }
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }
    UController* controller = nullptr;
};

TEST_F(AlertBoxOnX11, theUsersKeyEndsTheModalLoopWithItsAnswer) {
    struct Case {
        KeySym key;
        int32 answer;
    };
    for (const Case& c : {Case{XK_Return, 1}, Case{XK_Escape, 0}}) {
        SCOPED_TRACE(c.key);
        int32 answer = -1;
        {
            KeyPresser user(c.key);
            answer = UAlertController::alert(u"Quit Marrick Live?", UAlertController::kQuestion, u"Quit",
                                             u"Cancel");
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(UDesktop::instance()->findWindowOfType(UWindow::kModal), nullptr) << "the box has gone";
    }
}

} // namespace
