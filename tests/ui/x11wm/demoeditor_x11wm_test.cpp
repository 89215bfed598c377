// The demo editor (tests/ui/demoeditor) as a user sees it under a window manager (openbox on
// $SEQ_WM_DISPLAY, which scripts/test starts): the program runs as a child process, xdotool finds
// its window, and the screen shows the boxes of both views in their colours below the tool bar
// row. Screenshots go to <build>/test-artefacts/ui/demoeditor/. Skipped without that display.
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"
#include "tests/support/windowpicture.h"
#include "tests/win/x11/spineprogram.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include <X11/Xlib.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

struct ReportedBox {
    int view = 0;
    int id = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct ReportedView {
    int x = 0, y = 0, width = 0, height = 0;
};

class DemoEditorX11Wm : public seamtest::X11WmTest {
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

    // Starts the demo editor with settings of its own; waits until it has reported everything.
    void start() {
        demo = std::make_unique<SpineProgram>(
            std::map<std::string, std::string>{{"DISPLAY", displayName()},
                                               {"XDG_CONFIG_HOME", settings.nativeOf("")}},
            std::vector<std::string>{}, true, SEQ_DEMOEDITOR_PATH);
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
                ReportedView view;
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

    // The colour the screen shows at a point of a view's client area.
    uint32 colourAt(int view, int x, int y) {
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(tester, window, DefaultRootWindow(tester), views[view].x + x, views[view].y + y,
                              &rootX, &rootY, &child);
        const std::vector<uint32> pixel =
            seamtest::readPixels(tester, DefaultRootWindow(tester), rootX, rootY, 1, 1);
        return pixel.empty() ? 0xFFFFFFFF : pixel.front();
    }

    // A left-button drag through points of a viewer's client area (xdotool --sync, on the
    // program's window).
    void drag(int view, const std::vector<std::pair<int, int>>& points) {
        const std::string target = std::to_string(window);
        auto at = [&](const std::pair<int, int>& p) {
            return std::vector<std::string>{"mousemove",
                                            "--sync",
                                            "--window",
                                            target,
                                            std::to_string(views[view].x + p.first),
                                            std::to_string(views[view].y + p.second)};
        };
        xdotool(at(points.front()));
        xdotool({"mousedown", "1"});
        usleep(150000);
        for (size_t i = 1; i < points.size(); ++i) {
            xdotool(at(points[i]));
            usleep(50000);
        }
        xdotool({"mouseup", "1"});
        usleep(200000);
    }
    void screenshot(const char* name) {
        std::string error;
        EXPECT_FALSE(
            saveWindowPicture(window, std::string(SEQ_UI_ARTEFACTS_DIR) + "/demoeditor", name, &error)
                .empty())
            << error;
    }

    // The colour the screen shows at a point of the program window's client area.
    uint32 colourAtWindow(int x, int y) {
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(tester, window, DefaultRootWindow(tester), x, y, &rootX, &rootY, &child);
        const std::vector<uint32> pixel =
            seamtest::readPixels(tester, DefaultRootWindow(tester), rootX, rootY, 1, 1);
        return pixel.empty() ? 0xFFFFFFFF : pixel.front();
    }
    // A click on the n-th switch of the tool bar.
    void clickSwitch(int n) {
        const int x = toolbar.x + n * 30 + 15;
        const int y = toolbar.y + 15;
        xdotool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x),
                 std::to_string(y)});
        xdotool({"click", "1"});
        usleep(200000);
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

    // The program window's client size as the server has it.
    std::pair<int, int> clientSize() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(tester, window, &attributes);
        return {attributes.width, attributes.height};
    }
    // The client size once it is the expected one, or the last one read after 3 s.
    std::pair<int, int> clientSizeSettled(std::pair<int, int> expected) {
        std::pair<int, int> seen = clientSize();
        for (int i = 0; i < 60 && seen != expected; ++i) {
            usleep(50000);
            seen = clientSize();
        }
        return seen;
    }
    // A press on the size handle in the window's bottom-right corner, moves by the offsets, and
    // (unless escape) the release; with escape, Escape is pressed before the release.
    void dragGrip(const std::vector<std::pair<int, int>>& offsets, bool escape) {
        const auto [width, height] = clientSize();
        const std::string target = std::to_string(window);
        const int x = width - 6;
        const int y = height - 6;
        xdotool({"mousemove", "--sync", "--window", target, std::to_string(x), std::to_string(y)});
        xdotool({"mousedown", "1"});
        usleep(200000);
        for (const auto& [dx, dy] : offsets) {
            xdotool({"mousemove", "--window", target, std::to_string(x + dx), std::to_string(y + dy)});
            usleep(80000);
        }
        duringDrag = clientSize();
        if (escape) {
            xdotool({"key", "Escape"});
            usleep(200000);
        }
        xdotool({"mouseup", "1"});
        usleep(300000);
    }

    // The client size just before the end of the last grip drag.
    std::pair<int, int> duringDrag;
    TempFolder settings{"demoeditor"};
    std::unique_ptr<SpineProgram> demo;
    unsigned long window = 0;
    ReportedView views[2];
    ReportedView toolbar;
    std::vector<ReportedBox> boxes;
};

TEST_F(DemoEditorX11Wm, theWindowShowsTheBoxesOfBothViewsBelowTheToolBarRow) {
    start();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(demo->waitForLine("skin loaded"));
    EXPECT_EQ(demo->lineStartingWith("toolbar switches"),
              "toolbar switches tool-left tool-middle tool-right");
    EXPECT_GE(views[0].y, 30) << "the tool bar row comes first";
    EXPECT_GT(views[1].y, views[0].y + views[0].height) << "the second view lies below the first";
    ASSERT_EQ(boxes.size(), 5u);
    struct Expected {
        int view;
        int id;
        uint32 colour;
    };
    const Expected expected[] = {
        {0, 1, 0xD03030}, {0, 2, 0x30A040}, {0, 3, 0x3050D0}, {1, 1, 0xE0A020}, {1, 2, 0x9030C0},
    };
    for (const Expected& e : expected) {
        const ReportedBox* box = nullptr;
        for (const ReportedBox& each : boxes)
            if (each.view == e.view && each.id == e.id) box = &each;
        ASSERT_NE(box, nullptr) << e.view << "/" << e.id;
        const int x = (box->left + box->right) / 2;
        const int y = (box->top + box->bottom) / 2;
        EXPECT_EQ(colourAt(e.view, x, y), e.colour) << "box " << e.view << "/" << e.id;
        EXPECT_EQ(colourAt(e.view, box->right + 4, box->top + 2), 0xF0F0F0u)
            << "the view's background beside it";
    }
    screenshot("start");
}

TEST_F(DemoEditorX11Wm, aRubberBandSelectsTheBoxesItTouchesAndADraggedBoxMovesTheSelection) {
    start();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(demo->waitForLine("tools GSelectTool GSizeTool GDrawTool GLineTool"));
    // From (10, 10) to (150, 50): the band touches boxes 1 and 2, not box 3 (from x 240).
    drag(0, {{10, 10}, {40, 30}, {80, 40}, {120, 50}, {150, 50}});
    ASSERT_TRUE(demo->waitForLine("selection 0 1 2")) << "one change with both boxes";
    screenshot("rubberband");
    // Box 1 dragged 40 pixels right: the selection moves by 40.
    drag(0, {{50, 40}, {60, 40}, {70, 40}, {80, 40}, {90, 40}});
    EXPECT_TRUE(demo->waitForLine("box 0 1 60 20 120 60"));
    EXPECT_TRUE(demo->waitForLine("box 0 2 160 30 240 70"));
    EXPECT_EQ(colourSettledAt(0, 100, 40, 0xD03030u), 0xD03030u) << "box 1 shows at its new place";
    screenshot("moved");
}

TEST_F(DemoEditorX11Wm, withControlTheBandTogglesAndADragKeepsToOneAxis) {
    start();
    if (HasFatalFailure()) return;
    drag(0, {{10, 10}, {80, 40}, {150, 50}});
    ASSERT_TRUE(demo->waitForLine("selection 0 1 2"));
    // With Control the band over boxes 2 and 3 takes 2 out and 3 in, in one change.
    xdotool({"keydown", "ctrl"});
    drag(0, {{100, 10}, {180, 30}, {250, 50}});
    xdotool({"keyup", "ctrl"});
    ASSERT_TRUE(demo->waitForLine("selection 0 1 3"));
    screenshot("toggled");
    // A drag of box 1 by (40, 25) with Control held keeps to the horizontal axis.
    xdotool({"keydown", "ctrl"});
    drag(0, {{50, 30}, {70, 40}, {90, 55}});
    xdotool({"keyup", "ctrl"});
    EXPECT_TRUE(demo->waitForLine("box 0 1 60 20 120 60"));
    EXPECT_TRUE(demo->waitForLine("box 0 3 280 20 340 90"));
    screenshot("constrained");
}

TEST_F(DemoEditorX11Wm, theSizeHandleResizesTheWindowDownToItsMinimumAndEscapeRestoresIt) {
    start();
    if (HasFatalFailure()) return;
    const std::pair<int, int> original = clientSize();
    // The editor's limits: 300 wide, and the window's own height less 150.
    const std::pair<int, int> minimum{300, original.second - 150};
    dragGrip({{-100, -50}, {-300, -200}, {-600, -600}}, false);
    EXPECT_EQ(clientSizeSettled(minimum), minimum);
    screenshot("sizehandle-minimum");
    dragGrip({{40, 30}, {80, 60}}, true);
    EXPECT_EQ(duringDrag, std::make_pair(minimum.first + 80, minimum.second + 60)) << "the window followed";
    EXPECT_EQ(clientSizeSettled(minimum), minimum) << "Escape puts the frame from before the drag back";
}

TEST_F(DemoEditorX11Wm, theToolBarsSwitchesSelectTheToolAndShowWhichIsCurrent) {
    start();
    if (HasFatalFailure()) return;
    ASSERT_GT(toolbar.width, 0) << "the tool group was built from \"ToolBarSwitches\"";
    EXPECT_EQ(toolbar.width, 4 * 30) << "one 30-pixel switch per tool";
    // The skin's strips: frame 0 (off) 0x505050, frame 2 (on) 0x3070D0.
    constexpr uint32 kOff = 0x505050;
    constexpr uint32 kOn = 0x3070D0;
    auto switchColour = [&](int n) { return colourAtWindow(toolbar.x + n * 30 + 15, toolbar.y + 10); };
    for (int i = 0; i < 60 && switchColour(0) != kOn; ++i) usleep(50000);
    EXPECT_EQ(switchColour(0), kOn) << "the select tool is current";
    EXPECT_EQ(switchColour(2), kOff);
    clickSwitch(2);
    EXPECT_TRUE(demo->waitForLine("tool GDrawTool"));
    for (int i = 0; i < 60 && switchColour(2) != kOn; ++i) usleep(50000);
    EXPECT_EQ(switchColour(2), kOn) << "the draw tool's switch is on";
    EXPECT_EQ(switchColour(0), kOff);
    screenshot("toolbar-draw");
    clickSwitch(0);
    EXPECT_TRUE(demo->waitForLine("tool GSelectTool"));
}

TEST_F(DemoEditorX11Wm, theToolKeysSwitchTheToolNextAndPreviousWrappingRound) {
    start();
    if (HasFatalFailure()) return;
    const std::string target = std::to_string(window);
    xdotool({"windowactivate", "--sync", target});
    xdotool({"mousemove", "--sync", "--window", target, "300", "150"});
    usleep(300000);
    struct Step {
        const char* key;
        const char* tool;
    };
    // "Tool 2", then "Next Tool" twice, once more wrapping round, and "Previous Tool" back.
    const Step steps[] = {
        {"2", "GSizeTool"}, {"n", "GDrawTool"}, {"n", "GLineTool"}, {"n", "GSelectTool"}, {"p", "GLineTool"}};
    int heard = 0;
    for (const Step& step : steps) {
        xdotool({"key", step.key});
        std::string last;
        for (int i = 0; i < 40; ++i) {
            int count = 0;
            for (const std::string& line : demo->allLines(50))
                if (line.rfind("tool ", 0) == 0) {
                    ++count;
                    last = line;
                }
            if (count > heard) {
                heard = count;
                break;
            }
        }
        EXPECT_EQ(last, std::string("tool ") + step.tool) << "key " << step.key;
    }
    screenshot("toolkeys");
    // "Tool 3" makes the draw tool current; again, it steps through the tool's options.
    xdotool({"key", "3"});
    EXPECT_TRUE(demo->waitForLine("tool GDrawTool"));
    xdotool({"key", "3"});
    EXPECT_TRUE(demo->waitForLine("option GDrawTool 1"));
    xdotool({"key", "3"});
    EXPECT_TRUE(demo->waitForLine("option GDrawTool 2"));
    xdotool({"key", "3"});
    EXPECT_TRUE(demo->waitForLine("option GDrawTool 0")) << "round to the first option";
}

} // namespace
