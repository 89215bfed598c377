/*
 * Runs window tests against a live X display, with two connections to it: the window layer under
 * test uses its own, while tester injects input and asks the server what really happened. A window
 * procedure logs messages into one shared list, then lets per-test hooks answer them. Waiting is
 * done by pumping the message loop until a condition holds or time runs out, so input sent through
 * tester shows up in the log only after pumping. Helpers for outside tools and window managers
 * build on the same two connections.
 */
#include "tests/win/x11/x11fixture.h"

#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/outsidetool.h"

#include <X11/Xatom.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace plat;

namespace seamtest {

// When set, it replaces the default WM_PAINT handling.
std::function<void(HWnd)> gPaint;
// Returning true makes the last argument the message's result and skips paint, close and default
// handling; returning false lets them go on.
std::function<bool(HWnd, uint32, uint64, int64, int64&)> gAnswer;

namespace {

std::vector<Seen> gSeen;

int64 recordingProc(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    // A message taken from the queue (not sent) also shows the modifiers it was queued with.
    const Msg& current = currentMessage();
    const bool queued = current.hwnd == hwnd && current.message == message && current.wParam == wParam &&
                        current.lParam == lParam;
    // Logged before the hooks run, so a message that gAnswer swallows is still seen. The keys are
    // 0 for a sent message.
    gSeen.push_back({hwnd, message, wParam, lParam, queued ? current.keys : 0u});
    int64 answer = 0;
    if (gAnswer && gAnswer(hwnd, message, wParam, lParam, answer)) return answer;
    if (message == WM_PAINT) {
        if (gPaint) {
            gPaint(hwnd);
            return 0;
        }
    }
    if (message == WM_CLOSE) return 0; // the program decides; closing never destroys by itself
    return defWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

// A skip returns at once and leaves the later steps undone, so tester may still be null when
// TearDown runs.
void X11Test::SetUp() {
    gSeen.clear();
    gPaint = nullptr;
    gAnswer = nullptr;
    const char* name = displayName();
    if (!name) GTEST_SKIP() << "no display for this test";
    if (!plat::open(name)) GTEST_SKIP() << "no X display";
    // Xlib takes a null name to mean the DISPLAY variable, so an empty name is turned into null.
    tester = XOpenDisplay(*name ? name : nullptr);
    if (!tester) GTEST_SKIP() << "no second X connection";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(tester, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
    ASSERT_TRUE(registerClass("SeamTest", recordingProc));
    ASSERT_TRUE(registerClass("SeamTestDbl", recordingProc, CS_DBLCLKS));
}

void X11Test::TearDown() {
    plat::close();
    unregisterClass("SeamTest");
    unregisterClass("SeamTestDbl");
    if (tester) XCloseDisplay(tester);
    tester = nullptr;
    gPaint = nullptr;
    gAnswer = nullptr;
}

HWnd X11Test::makeWindow(const Rect& client, Role role, const char* cls) {
    CreateParams params;
    params.cls = cls;
    params.title = u"seam test";
    params.style = WS_POPUP | WS_VISIBLE;
    params.role = role;
    params.client = client;
    const HWnd hwnd = createWindow(params);
    EXPECT_NE(hwnd, 0u);
    // The log is not cleared here, so the messages of creation stay in it until clearSeen.
    EXPECT_TRUE(pumpUntil([&] { return hasSeen(WM_PAINT, hwnd); })) << "the window was never exposed";
    return hwnd;
}

// Viewable means that the window and all its ancestors are mapped, which includes a window
// manager's frame. Running out of time is not reported.
void X11Test::waitUntilShown(plat::HWnd hwnd) {
    pumpUntil(
        [&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(tester, hwnd, &attributes) && attributes.map_state == IsViewable;
        },
        3000);
    // This condition never holds, so the loop pumps for the full 100 ms and handles messages that
    // trail the mapping.
    pumpUntil([] { return false; }, 100);
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of 0.
bool X11Test::pumpUntil(const std::function<bool()>& pred, uint32 timeoutMs) {
    const uint32 end = getTickCount() + timeoutMs;
    // A heartbeat bounds every wait, so that the deadline is checked even when nothing comes.
    const uint64 heartbeat = setTimer(0, 0, 20, nullptr);
    bool ok = true;
    while (!pred()) {
        // The signed difference survives a wrap of the tick counter. With a start at 0xFFFFFFF0
        // and 50 ms, end is 0x22; ten ticks later the difference is -40, so the wait goes on.
        if (static_cast<int32>(getTickCount() - end) >= 0) {
            ok = false;
            break;
        }
        Msg msg;
        if (getMessage(msg)) {
            translateMessage(msg);
            dispatchMessage(msg);
        }
    }
    killTimer(0, heartbeat);
    return ok;
}

// Zero is a wildcard for either argument, so seen(0, 0) returns the whole log in order of arrival.
std::vector<Seen> X11Test::seen(uint32 message, HWnd hwnd) const {
    std::vector<Seen> out;
    for (const Seen& s : gSeen) {
        if ((message == 0 || s.message == message) && (hwnd == 0 || s.hwnd == hwnd)) out.push_back(s);
    }
    return out;
}

void X11Test::clearSeen() {
    gSeen.clear();
}

// XSync returns once the server has processed the motion, which keeps it ahead of later requests.
void X11Test::moveMouse(int x, int y) {
    XTestFakeMotionEvent(tester, -1, x, y, CurrentTime);
    XSync(tester, False);
}

void X11Test::button(unsigned int number, bool press) {
    XTestFakeButtonEvent(tester, number, press ? True : False, CurrentTime);
    XSync(tester, False);
}

bool X11Test::runXclip(std::vector<std::string> args, const std::string& input, std::string& output,
                       const std::function<bool(const std::function<bool()>&, uint32)>& pump) {
    args.insert(args.begin(), "xclip");
    return runPumping(args, input, output, pump, 5000, false) == 0;
}

// Returns the tool's exit code, or -1 if it did not start, timed out or died by a signal. Messages
// are pumped meanwhile because the tool may need an answer from this process, as when it asks for
// a selection owned here; a blocking read would leave both waiting.
int X11Test::runPumping(const std::vector<std::string>& argv, const std::string& input, std::string& output,
                        const std::function<bool(const std::function<bool()>&, uint32)>& pump,
                        uint32 timeoutMs, bool mergeErrors) {
    StartedTool tool;
    if (!startTool(argv, tool, mergeErrors)) return -1;
    const pid_t pid = tool.pid;
    [[maybe_unused]] ssize_t written = ::write(tool.input, input.data(), input.size());
    ::close(tool.input);
    struct Reader {
        std::string* out;
        bool done = false;
    } reader{&output};
    // The hang-up flag wakes the watch even when the tool prints nothing; the read then gives 0
    // and sets done. The callback holds a pointer to the local reader, so the watch must be
    // removed before returning.
    const uint32 watch = addWatch(
        tool.output, 0x001 /* POLLIN */ | 0x010 /* POLLHUP */,
        [](int fd, uint32, void* context) {
            auto* r = static_cast<Reader*>(context);
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                r->out->append(buffer, static_cast<size_t>(n));
            else
                r->done = true;
        },
        &reader);
    auto finished = [&] { return reader.done; };
    const bool ended = pump ? pump(finished, timeoutMs) : pumpUntil(finished, timeoutMs);
    removeWatch(watch);
    ::close(tool.output);
    // Without the kill, waitpid would block on a tool that is still running.
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void X11Test::click(int x, int y, unsigned int number) {
    moveMouse(x, y);
    button(number, true);
    button(number, false);
}

// The keysym only selects a physical key: XK_a and XK_A usually give the same one, so a capital
// needs Shift pressed first.
void X11Test::key(unsigned long keysym, bool press) {
    XTestFakeKeyEvent(tester, XKeysymToKeycode(tester, keysym), press ? True : False, CurrentTime);
    XSync(tester, False);
}

std::vector<FRect> serverMonitors() {
    std::vector<FRect> rects;
    for (const MonitorInfo& m : monitors())
        rects.push_back(FRect(m.monitor.left, m.monitor.top, m.monitor.right, m.monitor.bottom));
    return rects;
}

void addServerMonitor(Display* display, const char* name, const plat::Rect& rect, unsigned long output) {
    // The monitor info wants a pointer to its outputs, so the value needs a local that outlives
    // the call. With 0 the monitor is made without any output.
    RROutput taken = output;
    XRRMonitorInfo info{};
    info.name = XInternAtom(display, name, False);
    info.x = rect.left;
    info.y = rect.top;
    info.width = rect.width();
    info.height = rect.height();
    info.mwidth = 160;
    info.mheight = 256;
    if (taken) {
        info.noutput = 1;
        info.outputs = &taken;
    }
    XRRSetMonitor(display, DefaultRootWindow(display), &info);
}

const char* windowManagerDisplay() {
    const char* name = std::getenv("SEQ_WM_DISPLAY");
    return name && *name ? name : nullptr;
}

// XGetGeometry gives a position relative to the parent, which may be a frame, so the origin is
// translated to the root instead. A 300 by 200 client at (4, 24) in a borderless frame at (100,
// 100) gives {104, 124, 404, 324}.
plat::Rect X11Test::serverClientRect(plat::HWnd hwnd) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(tester, hwnd, DefaultRootWindow(tester), 0, 0, &x, &y, &child);
    Window root = 0;
    int gx = 0, gy = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(tester, hwnd, &root, &gx, &gy, &width, &height, &border, &depth);
    return {x, y, x + int(width), y + int(height)};
}

void X11WmTest::moveByWindowManager(plat::HWnd hwnd, int x, int y) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = hwnd;
    ev.xclient.message_type = XInternAtom(tester, "_NET_MOVERESIZE_WINDOW", False);
    ev.xclient.format = 32;
    // Bits 8 and 9 mark x and y as present; the width and height bits stay clear, so the size is
    // kept.
    ev.xclient.data.l[0] = NorthWestGravity | (1 << 8) | (1 << 9) | (2 << 12); // x, y; from a pager
    ev.xclient.data.l[1] = x;
    ev.xclient.data.l[2] = y;
    // Sent to the root with these masks, the event reaches the window manager, which moves the
    // window in its own time. Callers must wait for the result.
    XSendEvent(tester, DefaultRootWindow(tester), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &ev);
    XSync(tester, False);
}

// A framing window manager reparents the probe, so a parent other than the root proves it. The 25
// probes with 10 looks 20 ms apart give it about 5 seconds to start.
bool X11WmTest::windowManagerFrames() {
    const Window root = DefaultRootWindow(tester);
    for (int attempt = 0; attempt < 25; ++attempt) {
        const Window probe = XCreateSimpleWindow(tester, root, 10, 10, 20, 20, 0, 0, 0);
        XMapWindow(tester, probe);
        XSync(tester, False);
        bool framed = false;
        for (int i = 0; i < 10 && !framed; ++i) {
            Window rootReturn = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(tester, probe, &rootReturn, &parent, &children, &count)) framed = parent != root;
            if (children) XFree(children);
            if (!framed) usleep(20000);
        }
        XDestroyWindow(tester, probe);
        XSync(tester, False);
        if (framed) return true;
    }
    return false;
}

bool windowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reading an absent property also returns Success, so the item count is what tells.
    const bool running = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                            XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                         count == 1;
    if (data) XFree(data);
    return running;
}

} // namespace seamtest
