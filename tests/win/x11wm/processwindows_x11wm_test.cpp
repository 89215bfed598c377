// The window finder of child processes under a real window manager (openbox on the display
// named in $SEQ_WM_DISPLAY, which scripts/test starts): starting a program that already runs
// brings its window to the front instead of starting it again. The cases without a display run
// everywhere.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fsystemprocess.h"
#include "sequencer/foundation/modules/iprocesswindows.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/processwindows.h"
#include "tests/win/x11/x11fixture.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <typename Condition> bool waitUntil(Condition condition, std::chrono::seconds patience) {
    const auto deadline = Clock::now() + patience;
    while (!condition()) {
        if (Clock::now() > deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

const char* wmDisplay() {
    const char* name = std::getenv("SEQ_WM_DISPLAY");
    return name && *name ? name : nullptr;
}

class ProcessWindowsOnWm : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wmDisplay()) GTEST_SKIP() << "SEQ_WM_DISPLAY names no display with a window manager";
        tester = XOpenDisplay(wmDisplay());
        ASSERT_NE(tester, nullptr) << "cannot open " << wmDisplay();
        // openbox may still be starting; its absence after that is a failure.
        ASSERT_TRUE(waitUntil([&] { return seamtest::windowManagerRuns(tester); }, std::chrono::seconds(5)))
            << "no window manager runs on " << wmDisplay();
        ASSERT_TRUE(plat::open(wmDisplay()));
    }
    void TearDown() override {
        plat::close();
        for (Window window : ownWindows) XDestroyWindow(tester, window);
        if (tester) XCloseDisplay(tester);
    }

    std::vector<Window> property(Window window, const char* name, Atom type) {
        std::vector<Window> out;
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(tester, window, XInternAtom(tester, name, False), 0, 4096, False, type,
                               &actualType, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            out.assign(values, values + count);
        }
        if (data) XFree(data);
        return out;
    }
    Window activeWindow() {
        std::vector<Window> active = property(DefaultRootWindow(tester), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active.empty() ? 0 : active[0];
    }
    // The managed window that names processId; 0 while there is none.
    Window clientOf(int32 processId) {
        for (Window window : property(DefaultRootWindow(tester), "_NET_CLIENT_LIST", XA_WINDOW)) {
            std::vector<Window> pid = property(window, "_NET_WM_PID", XA_CARDINAL);
            if (!pid.empty() && static_cast<int32>(pid[0]) == processId) return window;
        }
        return 0;
    }
    bool isManaged(Window window) {
        for (Window client : property(DefaultRootWindow(tester), "_NET_CLIENT_LIST", XA_WINDOW))
            if (client == window) return true;
        return false;
    }
    // A window of the test's own, made active the way a pager does it.
    Window activateOwnWindow() {
        const Window window =
            XCreateSimpleWindow(tester, DefaultRootWindow(tester), 400, 300, 150, 100, 0, 0, 0);
        ownWindows.push_back(window);
        XMapWindow(tester, window);
        XSync(tester, False);
        if (!waitUntil([&] { return isManaged(window); }, std::chrono::seconds(10))) return 0;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(tester, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(tester, DefaultRootWindow(tester), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(tester, False);
        return window;
    }

    Display* tester = nullptr;
    std::vector<Window> ownWindows;
};

FNPath windowHelperPath() {
    String text = FNFileSystem::fromNativePath(SEQ_WINDOW_HELPER_FILE);
    return FNPath(text.text16(), FPath::kFile);
}

struct DisplayArgument {
    CmArray array;
    explicit DisplayArgument(const char* display) {
        array.setOwnership(CmContainer::kOwning);
        String value;
        value.fromUTF8(display);
        array.add(new CmString(value));
    }
};

} // namespace

TEST_F(ProcessWindowsOnWm, startOnARunningWindowedProgramActivatesItsWindowAndStartsNothing) {
    EXPECT_NE(getProcessWindows(), nullptr) << "opening the display installs the finder";
    DisplayArgument arguments(wmDisplay());
    auto* process = new FSystemProcess(windowHelperPath(), nullptr, 0);
    ASSERT_TRUE(process->launch(&arguments.array));
    const int32 pid = process->getProcessId();
    Window helperWindow = 0;
    EXPECT_TRUE(waitUntil([&] { return (helperWindow = clientOf(pid)) != 0; }, std::chrono::seconds(10)))
        << "the helper's window was never managed";
    const Window other = activateOwnWindow();
    EXPECT_NE(other, 0u);
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == other; }, std::chrono::seconds(10)));

    // The test process has no window of its own that names it.
    EXPECT_FALSE(showProcessWindows(static_cast<int32>(::getpid())));

    EXPECT_FALSE(process->start(&arguments.array)) << "the running program was started again";
    EXPECT_EQ(process->getProcessId(), pid);
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == helperWindow; }, std::chrono::seconds(10)))
        << "active is " << activeWindow() << ", the helper's window " << helperWindow;
    process->release();

    plat::close();
    EXPECT_EQ(getProcessWindows(), nullptr) << "closing the display removes the finder";
}

// Without a display no window is found, and nothing is asked of a server.
TEST(ProcessWindowsWithoutDisplay, answersFalse) {
    const int32 self = static_cast<int32>(::getpid());
    struct Case {
        const char* display;
        int32 processId;
    };
    const Case cases[] = {
        {"", self},       // none named
        {":65000", self}, // a display no server runs
        {":65000", 0},    // no process
        {":65000", -1},
    };
    for (const Case& c : cases) {
        plat::ProcessWindows finder(c.display);
        EXPECT_FALSE(finder.showWindows(c.processId))
            << "display \"" << c.display << "\", process " << c.processId;
    }

    // A headless seam installs no finder.
    ASSERT_FALSE(plat::open(nullptr));
    EXPECT_EQ(getProcessWindows(), nullptr);
    EXPECT_FALSE(showProcessWindows(self));
    plat::close();
}
