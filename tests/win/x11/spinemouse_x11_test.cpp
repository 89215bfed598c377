// The frame's idle tick on a real X server: the window under the mouse gets its exit once the
// pointer has left it, also when it left while a menu tracked the mouse.
#include "tests/win/x11/x11fixture.h"

#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/fakeplatforminfo.h"

#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/mswindow.h"

#include <vector>

namespace {

// The paint counter lets the fixture wait for a real paint; the drawing itself stays with UWindow.
class HoverWindow : public UWindow {
public:
    explicit HoverWindow(const FRect& frame) : UWindow(URect(frame), kStyleSizable, u"hover") {}
    int32 getWindowType() const override { return kDocumentWindow; }
    CmObject* clone() const override { return nullptr; }
    bool draw(const URect& update) override {
        ++draws;
        return UWindow::draw(update);
    }
    int32 draws = 0;
};

// When the base fixture skips, SetUp returns before anything is created, so controller and window
// stay null and TearDown has to cope with that.
class MouseLeft : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        info.setMonitors(seamtest::serverMonitors());
        controller = new UController(1);
        window = new HoverWindow(FRect(100, 100, 300, 200));
        ASSERT_TRUE(window->open());
        ASSERT_TRUE(pumpUntil([this] { return window->draws > 0; }));
        // The predicate never holds, so this only pumps until the limit of 50 runs out: events
        // still on their way after the first paint are handled before a test moves the mouse.
        pumpUntil([] { return false; }, 50);
    }
    void TearDown() override {
        // The window closes while the controller still exists; the pointer is then only cleared,
        // not deleted.
        if (window && window->isWindowOpen()) window->close();
        window = nullptr;
        delete controller;
        controller = nullptr;
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }

    FakeEventHandler platform;
    FakePlatformInfo info;
    UController* controller = nullptr;
    HoverWindow* window = nullptr;
};

TEST_F(MouseLeft, theWindowUnderTheMouseGetsItsExitOnceThePointerLeft) {
    UDesktop* desktop = UDesktop::instance();
    ASSERT_NE(desktop, nullptr);
    // Pointer positions are computed from where the client area really lies on the screen, not
    // from the frame that was asked for.
    plat::Point origin = plat::clientOrigin(
        static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(window->getPlatformWindow()->getHandle())));
    struct Case {
        const char* what;
        bool tracking; // a menu tracks the mouse while the pointer leaves
    };
    const Case cases[] = {{"left freely", false}, {"left while a menu tracked", true}};
    for (const Case& c : cases) {
        moveMouse(origin.x + 50, origin.y + 50);
        // The mouse window is set by hand, so the case does not depend on motion events being
        // handled first. The tick that follows must leave it alone, as the pointer is 50 pixels
        // inside.
        desktop->setMouseWindow(window);
        MsEventHandler::checkMouseLeft();
        EXPECT_EQ(desktop->getMouseWindow(), window) << c.what << ": still over it";

        // Set before the pointer moves, so that the tick right after the move already finds the
        // menu tracking.
        controller->menuTracking = c.tracking;
        // The window was asked for at 200 by 100, so 400, 300 from its origin lies well outside.
        moveMouse(origin.x + 400, origin.y + 300);
        MsEventHandler::checkMouseLeft();
        if (c.tracking) {
            EXPECT_EQ(desktop->getMouseWindow(), window) << c.what << ": no exit while tracking";
            controller->menuTracking = false;
            // The pointer stays where the tracking left it: the next tick still sees it moved.
            MsEventHandler::checkMouseLeft();
        }
        EXPECT_EQ(desktop->getMouseWindow(), nullptr) << c.what;
    }
}

} // namespace
