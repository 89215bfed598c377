// The seam when its X server goes away under it: the loss reaches the frame as the session's
// critical end (WM_ENDSESSION, 1, ENDSESSION_CRITICAL), then the process ends with exit code 1
// and a line naming the display. Xlib's own handling ended the process from inside whatever call
// noticed the loss, and requests made after it wrote past Xlib's buffer. The seam runs in a child
// process (a death test) on an X server of its own, which the child kills while it draws and
// pumps.
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "tests/support/privatexserver.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace plat;

namespace {

int64 frameProc(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    if (message == WM_ENDSESSION && wParam == 1 && (lParam & ENDSESSION_CRITICAL)) {
        std::fprintf(stderr, "the frame heard the critical end\n");
        std::fflush(stderr);
        return 0;
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}

// In the child: the seam on the server, a frame and a window that keeps painting, the server
// killed, then the loop until the process ends.
void runUntilTheDisplayGoes(const std::string& name, pid_t server) {
    // A loaded machine may keep a new connection waiting: try again for a while.
    bool opened = false;
    for (int i = 0; i < 200 && !opened; ++i) {
        opened = open(name.c_str());
        if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!opened) std::_Exit(3);
    registerClass("DisplayLossFrame", &frameProc);
    CreateParams params;
    params.cls = "DisplayLossFrame";
    params.role = Role::Normal;
    params.client = Rect{10, 10, 210, 160};
    const HWnd frame = createWindow(params);
    if (!frame) std::_Exit(4);
    setLeaderWindow(frame);
    showWindow(frame, SW_SHOW);
    ::kill(server, SIGKILL);
    // Gone once it takes no connection (the parent reaps it).
    for (int i = 0; i < 250; ++i) {
        Display* probe = XOpenDisplay(name.c_str());
        if (!probe) break;
        XCloseDisplay(probe);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A call that waits for the server's answer notices the loss, as a handler deep in the
    // program would; the program goes on making requests before the loop turns again: far more
    // than Xlib's buffer holds.
    Point where;
    cursorPos(where);
    for (int i = 0; i < 100000; ++i) setWindowPos(frame, 0, 10 + i % 50, 10, 200, 150, SWP_NOZORDER);
    Msg msg;
    while (getMessage(msg)) dispatchMessage(msg);
    std::_Exit(5);
}

} // namespace

TEST(DisplayLoss, theFrameHearsTheCriticalEndAndTheProcessEndsNamingTheDisplay) {
    PrivateXServer xserver("640x480x24", 140, 149);
    ASSERT_TRUE(xserver.ok()) << "Xvfb could not be started on :140..:149 (is it installed?)";
    const std::string name = xserver.name();
    const pid_t server = xserver.getPid();
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(runUntilTheDisplayGoes(name, server), ::testing::ExitedWithCode(1),
                "the frame heard the critical end.*the connection to the X display \"" + name +
                    "\" was lost");
}
