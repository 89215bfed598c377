/*
 * Opens a real UI window for a test, runs the program loop until a condition holds, and has XTest
 * play pointer gestures on the window. SetUp finds where the client area lies on the screen, and
 * queueGesture adds that origin to each point it is given. Gestures go out on the tester
 * connection, while reader is a separate one. TearDown closes the window while the controller
 * still exists, and copes with a SetUp that stopped early.
 */
#include "tests/win/x11/graphics/onscreenwindowfixture.h"

#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <X11/extensions/XTest.h>

namespace seamtest {

// Defined here because the header only forward-declares ScopedTestClock, and unique_ptr needs the
// complete type to destroy it.
OnScreenWindowTest::OnScreenWindowTest() = default;
OnScreenWindowTest::~OnScreenWindowTest() = default;

void OnScreenWindowTest::SetUp() {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    reader = XOpenDisplay(nullptr);
    ASSERT_NE(reader, nullptr);
    Graphics::setFactory(nullptr);
    Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
    ASSERT_NE(factory, nullptr);
    Graphics::setFactory(factory);
    factory->release();
    ModalWindowStack::reset();
    clock = std::make_unique<ScopedTestClock>();
    controller = new UController(1);
    ASSERT_NE(UDesktop::instance(), nullptr);
    window = new TypedWindow(UWindow::kDocument, 0, FRect(200, 200, 500, 400));
    ASSERT_TRUE(window->open());
    // The test's own reference keeps the window valid after it closes, until TearDown releases it.
    window->addRef();
    ASSERT_TRUE(pump([this] { return window->draws > 0; })) << "the window was never painted";
    IPlatformWindow* platform = window->getPlatformWindow();
    ASSERT_NE(platform, nullptr);
    origin = plat::clientOrigin(static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle())));
}

void OnScreenWindowTest::TearDown() {
    if (window) {
        if (window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        window->release();
    }
    delete controller;
    controller = nullptr;
    clock.reset();
    ModalWindowStack::reset();
    Graphics::setFactory(nullptr);
    if (reader) XCloseDisplay(reader);
    X11Test::TearDown();
}

bool OnScreenWindowTest::pump(const std::function<bool()>& pred, uint32 timeoutMs) {
    return pumpProgramLoop(pred, timeoutMs);
}

// Each XTest delay counts from the event before it. With two moves and a step of 150 ms, the press
// comes at once, the moves at 150 and 300, and the release at 450.
void OnScreenWindowTest::queueGesture(const FPoint& press, const std::vector<FPoint>& moves,
                                      unsigned long stepMs) {
    XTestFakeMotionEvent(tester, -1, origin.x + press.x, origin.y + press.y, CurrentTime);
    XTestFakeButtonEvent(tester, 1, True, CurrentTime);
    for (const FPoint& p : moves) XTestFakeMotionEvent(tester, -1, origin.x + p.x, origin.y + p.y, stepMs);
    XTestFakeButtonEvent(tester, 1, False, stepMs);
    XFlush(tester);
}

} // namespace seamtest
