// A session with the demo editor (tests/ui/demoeditor) under a window manager (openbox on
// $SEQ_WM_DISPLAY, which scripts/test starts), on the program session of tests/support: the
// program runs as a child process with settings of its own, xdotool (--sync) drives it, the test
// reads what it reports and probes the screen's pixels. Screenshots go to
// <build>/test-artefacts/ui/demoeditor/. Skipped without that display.
#pragma once

#include "tests/support/x11/programsession.h"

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

class DemoEditorSession : public programtest::ProgramSession {
protected:
    DemoEditorSession() : ProgramSession("demoeditor") {}

    // Starts the demo editor with the extra environment; waits until it has reported everything.
    void start(const std::map<std::string, std::string>& environment = {}) {
        startProgram(SEQ_DEMOEDITOR_PATH, "Demo Editor", environment);
        if (HasFatalFailure()) return;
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
    void key(const char* name) { keyAt(name, 300, 150); }

    // The colour the screen shows at a point of a view's client area.
    uint32 colourAt(int view, int x, int y) {
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(tester, window, DefaultRootWindow(tester), views[view].x + x, views[view].y + y,
                              &rootX, &rootY, &child);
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
        screenshotIn(std::string(SEQ_UI_ARTEFACTS_DIR) + "/demoeditor", name, wholeScreen);
    }

    // The demo editor's run.
    std::unique_ptr<SpineProgram>& demo = program;
    ViewArea views[2];
    ViewArea toolbar;
    std::vector<ReportedBox> boxes;
};

} // namespace demoeditortest
