// A session with the demo editor (tests/ui/demoeditor) under a window manager (openbox on
// $SEQ_WM_DISPLAY, which scripts/test starts): the program runs as a child process with settings
// of its own, xdotool (--sync) drives it, the test reads what it reports and probes the screen's
// pixels. Screenshots go to <build>/test-artefacts/ui/demoeditor/. Skipped without that display.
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
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace demoeditortest {

// A viewer's client area in the window, as the demo reports it.
struct ViewArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// A box of a view, as the demo reports it at the start.
struct ReportedBox {
    int view = 0;
    int id = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

class DemoEditorSession : public seamtest::X11WmTest {
protected:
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

    // Starts the demo editor with the extra environment; waits until it has reported everything.
    void start(const std::map<std::string, std::string>& environment = {}) {
        std::map<std::string, std::string> all{{"DISPLAY", displayName()},
                                               {"XDG_CONFIG_HOME", settings.nativeOf("")}};
        all.insert(environment.begin(), environment.end());
        demo = std::make_unique<SpineProgram>(all, std::vector<std::string>{}, true, SEQ_DEMOEDITOR_PATH);
        ASSERT_TRUE(demo->running());
        ASSERT_TRUE(demo->waitForLine("ready", false, 20000)) << "the demo editor did not come up";
        const std::string found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Demo Editor$"});
        window = std::stoul(found);
        ASSERT_NE(window, 0u);
        for (const std::string& line : demo->allLines(0)) {
            std::istringstream in(line);
            std::string word;
            in >> word;
            if (word == "view") {
                int number = 0;
                ViewArea view;
                in >> number >> view.x >> view.y >> view.width >> view.height;
                if (number >= 0 && number < 2) views[number] = view;
            } else if (word == "toolbar") {
                std::string next;
                in >> next;
                if (next != "switches") {
                    toolbar.x = std::stoi(next);
                    in >> toolbar.y >> toolbar.width >> toolbar.height;
                }
            } else if (word == "box") {
                ReportedBox box;
                in >> box.view >> box.id >> box.left >> box.top >> box.right >> box.bottom;
                boxes.push_back(box);
            }
        }
        // Let the first exposure pass.
        usleep(300000);
    }

    // The pointer to a point of a window (xdotool's --window coordinates). xdotool --sync waits
    // for the pointer to move and would wait for ever when it is there already, so it first goes
    // a pixel beside the point. Without sync xdotool does not wait for the pointer's arrival (a
    // grab by a popup may hold it back), and the caller waits.
    void moveInWindow(unsigned long target, int x, int y, bool sync = true) {
        const std::string id = std::to_string(target);
        if (sync) {
            xdotool({"mousemove", "--window", id, std::to_string(x + 1), std::to_string(y)});
            usleep(30000);
            xdotool({"mousemove", "--sync", "--window", id, std::to_string(x), std::to_string(y)});
        } else {
            xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y)});
        }
    }
    // The pointer to a point of a viewer's client area.
    void pointAt(int view, int x, int y, bool sync = true) {
        moveInWindow(window, views[view].x + x, views[view].y + y, sync);
    }
    // A drag with that button through points of a viewer's client area; the key (an xdotool key
    // name), if any, is held from just after the press until just after the release.
    void drag(int view, const std::vector<std::pair<int, int>>& points, int button = 1,
              const char* heldAfterPress = nullptr) {
        pointAt(view, points.front().first, points.front().second);
        xdotool({"mousedown", std::to_string(button)});
        usleep(150000);
        if (heldAfterPress) xdotool({"keydown", heldAfterPress});
        for (size_t i = 1; i < points.size(); ++i) {
            pointAt(view, points[i].first, points[i].second);
            usleep(50000);
        }
        xdotool({"mouseup", std::to_string(button)});
        usleep(200000);
        if (heldAfterPress) xdotool({"keyup", heldAfterPress});
    }
    // A left-button drag with the key held (none when null).
    void drag(int view, const std::vector<std::pair<int, int>>& points, const char* heldAfterPress) {
        drag(view, points, 1, heldAfterPress);
    }
    // A click on the n-th switch of the tool bar.
    void clickSwitch(int n) {
        moveInWindow(window, toolbar.x + n * 30 + 15, toolbar.y + 15);
        xdotool({"click", "1"});
        usleep(300000);
    }

    // A key (xdotool's name, "ctrl+z") pressed in the program's window, with the pointer over it.
    void key(const char* name) {
        const std::string target = std::to_string(window);
        xdotool({"windowactivate", "--sync", target});
        moveInWindow(window, 300, 150, false);
        usleep(100000);
        xdotool({"key", name});
        usleep(200000);
    }

    // The colour the screen shows at a point of the root window.
    uint32 colourOnScreen(int x, int y) {
        const std::vector<uint32> pixel = seamtest::readPixels(tester, DefaultRootWindow(tester), x, y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFF : pixel.front();
    }
    // The colour the screen shows at a point of a view's client area.
    uint32 colourAt(int view, int x, int y) {
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(tester, window, DefaultRootWindow(tester), views[view].x + x, views[view].y + y,
                              &rootX, &rootY, &child);
        return colourOnScreen(rootX, rootY);
    }

    // The colour the screen shows at a point of the program window's client area.
    uint32 colourAtWindow(int x, int y) {
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(tester, window, DefaultRootWindow(tester), x, y, &rootX, &rootY, &child);
        return colourOnScreen(rootX, rootY);
    }
    // The colour at the point once it is the expected one (the other program may still be
    // painting), or the last one read after 3 s.
    uint32 colourSettledAt(int view, int x, int y, uint32 expected) {
        uint32 seen = colourAt(view, x, y);
        for (int i = 0; i < 60 && seen != expected; ++i) {
            usleep(50000);
            seen = colourAt(view, x, y);
        }
        return seen;
    }
    // The screen's pixels of a rect of a view's client area, row by row.
    std::vector<uint32> pixelsAt(int view, int x, int y, int width, int height) {
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(tester, window, DefaultRootWindow(tester), views[view].x + x, views[view].y + y,
                              &rootX, &rootY, &child);
        return seamtest::readPixels(tester, DefaultRootWindow(tester), rootX, rootY, width, height);
    }

    // The window's picture; with wholeScreen the root window's (popups and menus over it).
    void screenshot(const char* name, bool wholeScreen = false) {
        std::string error;
        const unsigned long shown = wholeScreen ? DefaultRootWindow(tester) : window;
        EXPECT_FALSE(
            saveWindowPicture(shown, std::string(SEQ_UI_ARTEFACTS_DIR) + "/demoeditor", name, &error).empty())
            << error;
    }

    // Asks the window to close as the window manager's close button does (WM_DELETE_WINDOW) and
    // waits for the program's end; its lines.
    const std::vector<std::string>& closeAndWait() {
        EXPECT_TRUE(requestWindowClose(tester, window)) << "the window does not take WM_DELETE_WINDOW";
        EXPECT_TRUE(demo->waitForLine("exit", false, 10000)) << "the demo editor did not end";
        return demo->allLines(0);
    }

    // The lines starting with prefix, in their order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : demo->allLines(0))
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }

    // How many reported lines equal text, once there are at least count of them (or after 5 s).
    int waitForCount(const std::string& text, int count) {
        int seen = 0;
        for (int i = 0; i < 100; ++i) {
            seen = 0;
            for (const std::string& line : demo->allLines(50))
                if (line == text) ++seen;
            if (seen >= count) break;
        }
        return seen;
    }

    TempFolder settings{"demoeditor"};
    std::unique_ptr<SpineProgram> demo;
    unsigned long window = 0;
    ViewArea views[2];
    ViewArea toolbar;
    std::vector<ReportedBox> boxes;
};

} // namespace demoeditortest
