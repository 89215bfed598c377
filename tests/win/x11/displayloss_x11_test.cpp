// The seam when its X server goes away under it: the loss reaches the frame as the session's
// critical end (WM_ENDSESSION, 1, ENDSESSION_CRITICAL), then the process ends with exit code 1
// and a line naming the display. Xlib's own handling ended the process from inside whatever call
// noticed the loss, and requests made after it wrote past Xlib's buffer. The seam runs in a child
// process (a death test) on an X server of its own, which the child kills while it draws and
// pumps.
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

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

// Xvfb on the first free display of :140..:149; its pid (0 when none started) and name.
pid_t startServer(std::string& name) {
    for (int number = 140; number <= 149; ++number) {
        if (::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
        name = ":" + std::to_string(number);
        std::string args[] = {"Xvfb", name, "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                        args[5].data(), args[6].data(), args[7].data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return 0;
        // Generous for a loaded machine; a server that ended lost the display to another.
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
            if (Display* probe = XOpenDisplay(name.c_str())) {
                XCloseDisplay(probe);
                return pid;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return 0;
}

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
    std::string name;
    const pid_t server = startServer(name);
    ASSERT_GT(server, 0) << "Xvfb could not be started on :140..:149 (is it installed?)";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(runUntilTheDisplayGoes(name, server), ::testing::ExitedWithCode(1),
                "the frame heard the critical end.*the connection to the X display \"" + name +
                    "\" was lost");
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    const std::string number = name.substr(1);
    ::unlink(("/tmp/.X" + number + "-lock").c_str());
    ::unlink(("/tmp/.X11-unix/X" + number).c_str());
}
