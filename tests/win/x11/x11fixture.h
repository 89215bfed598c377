// Fixture of the tests that need an X server: the seam on its own connection, a second
// connection that drives the server with XTest the way a user would, and a window class
// that records every message it gets. Skips when no display can be opened.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace seamtest {

struct Seen {
    plat::HWnd hwnd;
    uint32 message;
    uint64 wParam;
    int64 lParam;
    uint32 keys = 0; // the queued message's plat::KEYS_ bits
};

class X11Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The display both connections open: "" is $DISPLAY; null skips the test.
    virtual const char* displayName() const { return ""; }

    // A visible top-level window with the given client rectangle, painted once.
    // Class "SeamTest" records; "SeamTestDbl" records too and has CS_DBLCLKS.
    plat::HWnd makeWindow(const plat::Rect& client, plat::Role role = plat::Role::Popup,
                          const char* cls = "SeamTest");
    // Pumps the seam (translate and dispatch) until pred holds; false after timeoutMs.
    bool pumpUntil(const std::function<bool()>& pred, uint32 timeoutMs = 2000);
    // Pumps until the server shows the window (a loaded machine may take a while, at most 3 s),
    // then a while longer so that its first exposure passes.
    void waitUntilShown(plat::HWnd hwnd);
    // Messages seen since the last clear, optionally only one kind.
    std::vector<Seen> seen(uint32 message = 0, plat::HWnd hwnd = 0) const;
    bool hasSeen(uint32 message, plat::HWnd hwnd = 0) const { return !seen(message, hwnd).empty(); }
    void clearSeen();

    // Driving the server from the second connection; each call ends with XSync.
    void moveMouse(int x, int y);
    void button(unsigned int button, bool press);
    void click(int x, int y, unsigned int button = 1);
    void key(unsigned long keysym, bool press);

    // Runs xclip with the arguments while the seam's loop keeps running (pumped by pump, by
    // default pumpUntil), so that the loop can answer the requests xclip sends us. output gets
    // what xclip printed; false when it could not be started, failed or did not end in 5 s.
    bool runXclip(std::vector<std::string> args, const std::string& input, std::string& output,
                  const std::function<bool(const std::function<bool()>&, uint32)>& pump = nullptr);

    // Runs argv[0] (looked up on $PATH) with input on its standard input while the seam's loop
    // keeps running (pumped by pump, by default pumpUntil) until the program closes its output;
    // output gets what it printed (and its errors when mergeErrors). Its exit code, or -1 when it
    // could not be started, a signal ended it or it did not end within timeoutMs (it is killed).
    int runPumping(const std::vector<std::string>& argv, const std::string& input, std::string& output,
                   const std::function<bool(const std::function<bool()>&, uint32)>& pump, uint32 timeoutMs,
                   bool mergeErrors);

    // The window's client rectangle as the server has it, in root coordinates.
    plat::Rect serverClientRect(plat::HWnd hwnd);

    Display* tester = nullptr;
};

// The display that scripts/test starts with a window manager on it ($SEQ_WM_DISPLAY); null when
// none is named.
const char* windowManagerDisplay();

// The fixture of the tests that need a window manager: X11Test on that display, so that the
// test skips when none is named.
class X11WmTest : public X11Test {
protected:
    const char* displayName() const override { return windowManagerDisplay(); }
    // Whether the window manager frames a probe window, tried with a fresh probe 25 times (a map
    // request sent while openbox is still starting can be lost for good): it announces itself
    // before it manages windows.
    bool windowManagerFrames();
    // Asks the window manager to move a window's frame to x, y, as a pager or the user would.
    void moveByWindowManager(plat::HWnd hwnd, int x, int y);
};

// The server's monitors as the seam reports them, in its order.
std::vector<FRect> serverMonitors();

// A monitor named name over rect (a 160 x 256 mm panel) on the screen of display (RandR 1.5);
// given an output, the monitor takes that output over.
void addServerMonitor(Display* display, const char* name, const plat::Rect& rect, unsigned long output = 0);

// Whether a window manager has announced itself on the display (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRuns(Display* display);

// What the test window class does for WM_PAINT; the default fills nothing and validates.
extern std::function<void(plat::HWnd)> gPaint;
// Answer the test window class gives for a message, when set.
extern std::function<bool(plat::HWnd, uint32, uint64, int64, int64&)> gAnswer;

} // namespace seamtest
