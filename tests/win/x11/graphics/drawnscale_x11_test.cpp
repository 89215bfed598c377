// An interactive drawn scale on a real X server: the user presses on the scale, drags along it
// and lets go; XTest plays the user with timed events, so the whole drag runs while the scale
// tracks the real pointer and buttons. The scale draws through the "GDI+" back end, and its level
// is read back from the screen after the drag.
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "tests/ui/window/ucontrollertestclock.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/udrawnscale.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/graphics/ucolor.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/ucontroller.h"
#include "sequencer/ui/window/udesktop.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A scale that writes down its value after every tracking pass.
class WatchedScale : public UDrawnScale {
public:
    WatchedScale(const URect& size, UValue* value) : UDrawnScale(size, value, kInteractive) {}
    int32 getMouseButtons() const override {
        const int32 buttons = UDrawnScale::getMouseButtons();
        auto* self = const_cast<WatchedScale*>(this);
        if (self->passes.empty() || self->passes.back() != getValue()->getValue())
            self->passes.push_back(getValue()->getValue());
        if (!buttons) self->released = true;
        return buttons;
    }
    std::vector<int32> passes;
    bool released = false;
};

class DrawnScaleOnScreen : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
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
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(200, 200, 500, 400));
        ASSERT_TRUE(window->open());
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; })) << "the window was never painted";
        IPlatformWindow* platform = window->getPlatformWindow();
        ASSERT_NE(platform, nullptr);
        origin =
            plat::clientOrigin(static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(platform->getHandle())));
    }
    void TearDown() override {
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
        seamtest::X11Test::TearDown();
    }

    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 3000) {
        const uint32 end = plat::getTickCount() + timeoutMs;
        const uint64 heartbeat = plat::setTimer(0, 0, 20, nullptr);
        bool ok = true;
        while (!pred()) {
            if (static_cast<int32>(plat::getTickCount() - end) >= 0) {
                ok = false;
                break;
            }
            plat::Msg msg;
            if (plat::getMessage(msg)) MsEventHandler::dispatchMessage(msg, false);
        }
        plat::killTimer(0, heartbeat);
        return ok;
    }

    // Queues the drag on the server: press at the window point, each move a while after the one
    // before, then the release. The server plays it while the scale tracks.
    void queueDrag(const FPoint& press, const std::vector<FPoint>& moves) {
        XTestFakeMotionEvent(tester, -1, origin.x + press.x, origin.y + press.y, CurrentTime);
        XTestFakeButtonEvent(tester, 1, True, CurrentTime);
        for (const FPoint& p : moves) XTestFakeMotionEvent(tester, -1, origin.x + p.x, origin.y + p.y, 150);
        XTestFakeButtonEvent(tester, 1, False, 150);
        XFlush(tester);
    }

    // The screen pixel at the window point, 0xRRGGBB.
    uint32 screenPixel(int32 x, int32 y) {
        const std::vector<uint32> pixel =
            seamtest::readPixels(reader, DefaultRootWindow(reader), origin.x + x, origin.y + y, 1, 1);
        return pixel.empty() ? 0 : pixel[0];
    }

    Display* reader = nullptr;
    std::unique_ptr<ScopedTestClock> clock;
    UController* controller = nullptr;
    seamtest::TypedWindow* window = nullptr;
    plat::Point origin{};
};

} // namespace

TEST_F(DrawnScaleOnScreen, aDragAlongTheScaleSetsTheValueAndTheLevelFollows) {
    // The scale lies at (10, 10) in the window, 100 pixels wide for the values 0 to 10: a point
    // x pixels into it is the value (x / 5 + 1) / 2.
    auto* value = new UIntValue(0, 10);
    auto* scale = new WatchedScale(URect(FRect(10, 10, 110, 20)), value);
    window->addSubView(scale);
    queueDrag(FPoint(10 + 50, 15), {FPoint(10 + 30, 15), FPoint(10 + 80, 15)});
    EXPECT_TRUE(pump([&] { return scale->released; })) << "the drag never ended";
    EXPECT_EQ(value->getValue(), 8);
    EXPECT_EQ(scale->passes, (std::vector<int32>{5, 3, 8})) << "the value follows the pointer";

    // The level: 80 pixels lit, the rest dark.
    const uint32 lit = UColor::getStandardColor(16) & 0xFFFFFF;
    const uint32 dark = UColor::getStandardColor(0) & 0xFFFFFF;
    ASSERT_NE(lit, dark);
    EXPECT_TRUE(pump([&] { return screenPixel(10 + 79, 15) == lit && screenPixel(10 + 80, 15) == dark; }))
        << std::hex << screenPixel(10 + 79, 15) << " " << screenPixel(10 + 80, 15);
    window->removeSubView(scale);
    scale->release();
    value->release();
}
