// The size grip under a real window manager (openbox on $SEQ_WM_DISPLAY, which scripts/test
// starts): a press on the grip hands the resize to the window manager, which then follows the
// pointer until the button goes up. Skipped without that display.
#include "tests/win/x11/x11fixture.h"

#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

#include <unistd.h>

using namespace plat;

namespace {

class GripWindow : public UWindow {
public:
    explicit GripWindow(const FRect& frame)
        : UWindow(URect(frame), kStyleFramed | kStyleMinimizeCaption | kStyleSizable | kStyleSizeGrip,
                  u"grip") {}
    int32 getWindowType() const override { return kDocumentWindow; }
    CmObject* clone() const override { return nullptr; }
};

class ManagedSizeGrip : public seamtest::X11WmTest {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bool running = false;
        for (int i = 0; i < 250 && !(running = seamtest::windowManagerRuns(tester)); ++i) usleep(20000);
        ASSERT_TRUE(running) << "no window manager runs on " << displayName();
        // The seam looks for the window manager when it opens the display.
        plat::close();
        ASSERT_TRUE(plat::open(displayName()));
    }
    void pumpFor(uint32 ms) {
        pumpUntil([] { return false; }, ms);
    }
};

TEST_F(ManagedSizeGrip, resizesThroughTheWindowManager) {
    auto* window = new GripWindow(FRect(200, 200, 500, 400));
    IPlatformWindow* platform = MsWindow::create(window, nullptr);
    ASSERT_NE(platform, nullptr);
    MsWindow* object = MsWindow::cast(platform);
    const HWnd hwnd = object->getHwnd();
    const HWnd grip = object->getSizeGrip();
    ASSERT_NE(grip, 0u);
    platform->show(true);
    ASSERT_TRUE(pumpUntil([hwnd] { return isVisible(hwnd); }));
    pumpFor(500); // framed and placed by the window manager
    Rect before;
    ASSERT_TRUE(getClientRect(hwnd, before));
    Point gripAt = clientOrigin(grip);

    XTestFakeMotionEvent(tester, -1, gripAt.x + 4, gripAt.y + 4, CurrentTime);
    XSync(tester, False);
    pumpFor(100);
    XTestFakeButtonEvent(tester, 1, True, CurrentTime);
    XSync(tester, False);
    pumpFor(300); // the grip asks the window manager, which takes the pointer
    for (int step = 1; step <= 6; ++step) {
        XTestFakeMotionEvent(tester, -1, gripAt.x + 4 + step * 10, gripAt.y + 4 + step * 8, CurrentTime);
        XSync(tester, False);
        pumpFor(60);
    }
    XTestFakeButtonEvent(tester, 1, False, CurrentTime);
    XSync(tester, False);
    EXPECT_TRUE(pumpUntil(
        [&] {
            Rect now;
            return getClientRect(hwnd, now) && now.width() > before.width() + 30 &&
                   now.height() > before.height() + 20;
        },
        3000))
        << "the window manager did not resize the window";
    platform->release();
    window->release();
}

} // namespace
