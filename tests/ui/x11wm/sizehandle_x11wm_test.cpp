// The size handle in its corner of a window under a window manager (openbox on $SEQ_WM_DISPLAY,
// which scripts/test starts), as a user drags it: the window follows the pointer, stops at its
// minimum size with the moving edges pinned, and Escape puts the frame from before the drag back.
// The drag is a modal loop, so the user's hand moves at the loop's idle steps. Skipped without
// that display.
#include "tests/support/windowpicture.h"
#include "tests/win/x11/controlwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/layout/usizehandle.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>

namespace {

class SizeHandleX11Wm : public seamtest::ControlWindowTest {
protected:
    const char* displayName() const override { return seamtest::windowManagerDisplay(); }
    uint32 windowStyle() const override { return kStyleFramed | kStyleMinimizeCaption | kStyleSizable; }
    void SetUp() override {
        ControlWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        controller->addIdleListener(&script);
        window->setSizeLimits(URect(FRect(kMinimumWidth, kMinimumHeight, 0, 0)));
        settle(300); // framed and placed by the window manager
        original = window->getFrameRect().rect;
    }
    void addControls() override {
        const int32 width = window->getClientWidth();
        const int32 height = window->getClientHeight();
        grip = new USizeHandle(URect(FRect(width - 12, height - 12, width, height)), 1, 1, false);
        window->addSubView(grip);
    }
    // Presses on the grip; the drag then runs the steps at its idle steps, each after pause
    // steps that let the server's events arrive.
    void pressOnGrip(std::initializer_list<std::function<void()>> hand) {
        for (const auto& step : hand) {
            for (int i = 0; i < kPauseSteps; ++i) script.steps.push_back([] {});
            script.steps.push_back(step);
        }
        const UPoint at = screenOf(grip, UPoint(6, 6));
        moveMouse(at.x, at.y);
        settle(60);
        button(1, true);
        EXPECT_TRUE(pump([this] { return script.steps.empty(); }, 8000)) << "the drag ended early";
        settle(100);
    }
    static constexpr int32 kMinimumWidth = 220;
    static constexpr int32 kMinimumHeight = 150;
    static constexpr int kPauseSteps = 12;
    USizeHandle* grip = nullptr;
    FRect original;
};

TEST_F(SizeHandleX11Wm, draggingTheGripResizesTheWindowDownToItsMinimum) {
    UPoint start = screenOf(grip, UPoint(6, 6));
    FRect grown;
    FRect smallest;
    UPoint smallestClient;
    pressOnGrip({[&] { moveMouse(start.x + 40, start.y + 30); }, [&] { grown = window->getFrameRect().rect; },
                 [&] { moveMouse(start.x - 600, start.y - 600); },
                 [&] {
                     smallest = window->getFrameRect().rect;
                     window->getSize(smallestClient);
                 },
                 [this] { button(1, false); }});
    EXPECT_EQ(grown, FRect(original.left, original.top, original.right + 40, original.bottom + 30));
    // The limits are the client area's; the frame around it keeps its border and caption.
    EXPECT_EQ(smallestClient.x, kMinimumWidth);
    EXPECT_EQ(smallestClient.y, kMinimumHeight);
    EXPECT_EQ(smallest.left, original.left) << "the left and top edges stay";
    EXPECT_EQ(smallest.top, original.top);
    EXPECT_EQ(window->getFrameRect().rect, smallest) << "the frame stays where the button came up";
    std::string error;
    EXPECT_FALSE(saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "sizehandle-minimum", &error).empty())
        << error;
}

TEST_F(SizeHandleX11Wm, escapeDuringTheDragPutsTheFrameBack) {
    UPoint start = screenOf(grip, UPoint(6, 6));
    FRect grown;
    pressOnGrip({[&] { moveMouse(start.x + 70, start.y + 50); }, [&] { grown = window->getFrameRect().rect; },
                 [this] { key(XK_Escape, true); }});
    key(XK_Escape, false);
    button(1, false);
    settle(100);
    EXPECT_EQ(grown, FRect(original.left, original.top, original.right + 70, original.bottom + 50));
    EXPECT_EQ(window->getFrameRect().rect, original);
    std::string error;
    EXPECT_FALSE(saveWindowPicture(hwnd, SEQ_UI_ARTEFACTS_DIR, "sizehandle-escaped", &error).empty())
        << error;
}

} // namespace
