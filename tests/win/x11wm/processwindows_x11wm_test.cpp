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
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

class ProcessWindowsOnWm : public ::testing::Test {
protected:
    void SetUp() override {
        if (!seamtest::windowManagerDisplay())
            GTEST_SKIP() << "SEQ_WM_DISPLAY names no display with a window manager";
        tester = XOpenDisplay(seamtest::windowManagerDisplay());
        ASSERT_NE(tester, nullptr) << "cannot open " << seamtest::windowManagerDisplay();
        // openbox may still be starting; its absence after that is a failure.
        ASSERT_TRUE(waitUntil([&] { return seamtest::windowManagerRuns(tester); }, std::chrono::seconds(5)))
            << "no window manager runs on " << seamtest::windowManagerDisplay();
        ASSERT_TRUE(plat::open(seamtest::windowManagerDisplay()));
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
    DisplayArgument arguments(seamtest::windowManagerDisplay());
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

// The client list and the process ids are read from what the server sends: a reply is read no
// further than its own length, whatever count it names, and only in the asked type and format.
TEST(ProcessWindowsPropertyReply, isReadWithinItsLength) {
    struct Case {
        const char* what;
        uint32_t type;
        uint8_t format;
        uint32_t valueCount;  // as the reply names it
        uint32_t lengthWords; // the value words the reply really carries
        uint32_t maxValues;
        size_t expected;
    };
    const Case cases[] = {
        {"values as named", XCB_ATOM_WINDOW, 32, 3, 3, 16, 3},
        {"no values", XCB_ATOM_WINDOW, 32, 0, 2, 16, 0},
        {"more named than carried", XCB_ATOM_WINDOW, 32, 100, 2, 16, 2},
        {"a count whose byte size overflows", XCB_ATOM_WINDOW, 32, (1u << 29) + 1, 2, 4096, 2},
        {"a count of 2^32-1", XCB_ATOM_WINDOW, 32, 0xffffffffu, 1, 4096, 1},
        {"more than asked for", XCB_ATOM_WINDOW, 32, 10, 10, 4, 4},
        {"another type", XCB_ATOM_CARDINAL, 32, 3, 3, 16, 0},
        {"8-bit values", XCB_ATOM_WINDOW, 8, 12, 3, 16, 0},
        {"16-bit values", XCB_ATOM_WINDOW, 16, 6, 3, 16, 0},
    };
    for (const Case& c : cases) {
        // A reply as the connection hands it out: the 32-byte header, then lengthWords words.
        std::vector<uint32_t> words(8 + c.lengthWords, 0);
        xcb_get_property_reply_t header{};
        header.response_type = 1;
        header.format = c.format;
        header.length = c.lengthWords;
        header.type = c.type;
        header.value_len = c.valueCount;
        std::memcpy(words.data(), &header, sizeof header);
        for (uint32_t i = 0; i < c.lengthWords; ++i) words[8 + i] = 0x1000 + i;
        const auto* reply = reinterpret_cast<const xcb_get_property_reply_t*>(words.data());
        const std::vector<uint32> values =
            plat::detail::propertyValues32(reply, XCB_ATOM_WINDOW, c.maxValues);
        ASSERT_EQ(values.size(), c.expected) << c.what;
        for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], 0x1000 + i) << c.what;
    }
    EXPECT_TRUE(plat::detail::propertyValues32(nullptr, XCB_ATOM_WINDOW, 16).empty());
}
