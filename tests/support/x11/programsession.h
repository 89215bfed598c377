// A session with a demo program under a window manager (openbox on $SEQ_WM_DISPLAY, which
// scripts/test starts): the program runs as a child process with settings of its own, xdotool
// (--sync) drives it, the test reads the lines it reports and probes the screen's pixels. The
// window cases of the demo programs (the demo editor, the tree demo) derive their sessions from
// it. Skipped without that display. Header only; for the x11wm test program.
#pragma once

#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"
#include "tests/support/windowpicture.h"
#include "tests/support/x11/windowclose.h"
#include "tests/win/x11/spineprogram.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace programtest {

class ProgramSession : public seamtest::X11WmTest {
protected:
    // settingsName: the name of the program's settings folder (a fresh one per test).
    explicit ProgramSession(const char* settingsName) : settings(settingsName) {}

    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(toolInstalled("xdotool"));
        bool running = false;
        for (int i = 0; i < 250 && !(running = seamtest::windowManagerRuns(tester)); ++i) usleep(20000);
        ASSERT_TRUE(running) << "no window manager runs on " << displayName();
        ASSERT_TRUE(settings.ok());
    }

    // Runs xdotool on the test's display; its output.
    std::string xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"env", std::string("DISPLAY=") + displayName(), "xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const ToolRun run = runTool(argv, std::string(), 15000);
        EXPECT_TRUE(run.started && run.finished && run.exitCode == 0) << "xdotool " << arguments.front();
        return run.output;
    }

    // Starts the program at path with the extra environment, waits until it reports "ready" and
    // finds its visible window by the exact title.
    void startProgram(const std::string& path, const std::string& title,
                      const std::map<std::string, std::string>& environment = {}) {
        std::map<std::string, std::string> all{{"DISPLAY", displayName()},
                                               {"XDG_CONFIG_HOME", settings.nativeOf("")}};
        all.insert(environment.begin(), environment.end());
        program = std::make_unique<SpineProgram>(all, std::vector<std::string>{}, true, path);
        ASSERT_TRUE(program->running());
        ASSERT_TRUE(program->waitForLine("ready", false, 20000)) << "the program did not come up";
        const std::string found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
        window = std::stoul(found);
        ASSERT_NE(window, 0u);
    }

    // The pointer to a point of a window (xdotool's --window coordinates). With sync it waits (up
    // to 3 s) until the server has the pointer there; xdotool's own --sync waits for a movement
    // and hangs when the pointer is there already. Without sync it does not wait (a grab by a
    // popup may hold the pointer back), and the caller waits.
    void moveInWindow(unsigned long target, int x, int y, bool sync = true) {
        xdotool({"mousemove", "--window", std::to_string(target), std::to_string(x), std::to_string(y)});
        for (int i = 0; sync && i < 150; ++i) {
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
            unsigned int buttons = 0;
            if (XQueryPointer(tester, target, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons) &&
                windowX == x && windowY == y)
                break;
            usleep(20000);
        }
    }

    // A key (xdotool's name, "ctrl+z") pressed in the program's window with the pointer at that
    // point of it.
    void keyAt(const char* name, int x, int y) {
        xdotool({"windowactivate", "--sync", std::to_string(window)});
        moveInWindow(window, x, y, false);
        usleep(100000);
        xdotool({"key", name});
        usleep(200000);
    }

    // The colour the screen shows at a point of the root window.
    uint32 colourOnScreen(int x, int y) {
        const std::vector<uint32> pixel = seamtest::readPixels(tester, DefaultRootWindow(tester), x, y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFF : pixel.front();
    }
    // The colour the screen shows at a point of the program window's client area.
    uint32 colourAtWindow(int x, int y) {
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(tester, window, DefaultRootWindow(tester), x, y, &rootX, &rootY, &child);
        return colourOnScreen(rootX, rootY);
    }

    // The window's picture in <artefacts>/<folder>/; with wholeScreen the root window's (popups
    // and menus over it).
    void screenshotIn(const std::string& folder, const char* name, bool wholeScreen = false) {
        std::string error;
        const unsigned long shown = wholeScreen ? DefaultRootWindow(tester) : window;
        EXPECT_FALSE(saveWindowPicture(shown, folder, name, &error).empty()) << error;
    }

    // Asks the window to close as the window manager's close button does (WM_DELETE_WINDOW) and
    // waits for the program's end; its lines.
    const std::vector<std::string>& closeAndWait() {
        EXPECT_TRUE(requestWindowClose(tester, window)) << "the window does not take WM_DELETE_WINDOW";
        EXPECT_TRUE(program->waitForLine("exit", false, 10000)) << "the program did not end";
        return program->allLines(0);
    }

    // The lines starting with prefix, in their order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : program->allLines(0))
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }

    // How many reported lines equal text, once there are at least count of them (or after 5 s).
    int waitForCount(const std::string& text, int count) {
        int seen = 0;
        for (int i = 0; i < 100; ++i) {
            seen = 0;
            for (const std::string& line : program->allLines(50))
                if (line == text) ++seen;
            if (seen >= count) break;
        }
        return seen;
    }

    TempFolder settings;
    std::unique_ptr<SpineProgram> program;
    unsigned long window = 0;
};

} // namespace programtest
