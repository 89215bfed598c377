// The demo editor (tests/ui/demoeditor) as a user sees it under a window manager (openbox on
// $SEQ_WM_DISPLAY, which scripts/test starts): the program runs as a child process, xdotool finds
// its window, and the screen shows the boxes of both views in their colours below the tool bar
// row; its edits undo with Ctrl+Z and redo with Ctrl+Shift+Z, the size tool snaps to the demo's
// 10-pixel grid (not with Control held) and sizes the selection together, and its label beside
// the pointer is gone when the drag ends. Screenshots go to <build>/test-artefacts/ui/demoeditor/.
// Skipped without that display.
#include "tests/ui/x11wm/demoeditorsession.h"

namespace {

using demoeditortest::DemoEditorSession;
using demoeditortest::ReportedBox;

class DemoEditorX11Wm : public DemoEditorSession {
protected:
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
        moveInWindow(window, x, y);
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
    moveInWindow(window, 300, 150);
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

// The edits of the tools are undoable: each Ctrl+Z puts the boxes back, each Ctrl+Shift+Z does
// the edit again, for a drop, a Control drag keeping to one axis and a size drag alike.
TEST_F(DemoEditorX11Wm, controlZUndoesEachEditAndControlShiftZRedoesIt) {
    start();
    if (HasFatalFailure()) return;
    const std::string moved = "box 0 1 60 20 120 60";
    const std::string back = "box 0 1 20 20 80 60";
    // Box 1 alone dragged 40 pixels right.
    drag(0, {{50, 40}, {60, 40}, {70, 40}, {80, 40}, {90, 40}});
    ASSERT_TRUE(demo->waitForLine(moved));
    EXPECT_TRUE(demo->waitForLine("action Move"));
    key("ctrl+z");
    EXPECT_EQ(waitForCount(back, 2), 2) << "the start, then the undo";
    EXPECT_EQ(colourSettledAt(0, 30, 40, 0xD03030u), 0xD03030u) << "box 1 shows at its old place";
    screenshot("undo-move");
    key("ctrl+shift+z");
    EXPECT_EQ(waitForCount(moved, 2), 2) << "the drop, then the redo";
    EXPECT_EQ(colourSettledAt(0, 100, 40, 0xD03030u), 0xD03030u);
    screenshot("redo-move");
    // A Control drag by (40, 25) keeps to the horizontal axis; its undo puts the box back.
    key("ctrl+z");
    ASSERT_EQ(waitForCount(back, 3), 3);
    xdotool({"keydown", "ctrl"});
    drag(0, {{50, 30}, {70, 40}, {90, 55}});
    xdotool({"keyup", "ctrl"});
    EXPECT_EQ(waitForCount(moved, 3), 3) << "moved along the axis only";
    key("ctrl+z");
    EXPECT_EQ(waitForCount(back, 4), 4);
    key("ctrl+shift+z");
    EXPECT_EQ(waitForCount(moved, 4), 4);
    // The size tool: box 3's right edge from 300 to 357 snaps to 360; undo and redo.
    clickSwitch(1);
    ASSERT_TRUE(demo->waitForLine("tool GSizeTool"));
    drag(0, {{295, 50}, {320, 50}, {340, 50}, {357, 50}});
    ASSERT_TRUE(demo->waitForLine("box 0 3 240 20 360 90"));
    EXPECT_EQ(colourSettledAt(0, 350, 50, 0x3050D0u), 0x3050D0u) << "box 3 shows sized";
    screenshot("sized");
    key("ctrl+z");
    EXPECT_EQ(waitForCount("box 0 3 240 20 300 90", 2), 2);
    EXPECT_EQ(colourSettledAt(0, 350, 50, 0xF0F0F0u), 0xF0F0F0u) << "the sized part is gone again";
    key("ctrl+shift+z");
    EXPECT_EQ(waitForCount("box 0 3 240 20 360 90", 2), 2);
    // Undo twice more: the size, then the second move; box 1 is back where it started.
    key("ctrl+z");
    key("ctrl+z");
    EXPECT_EQ(waitForCount(back, 5), 5);
}

// The size tool's edge snaps to the 10-pixel grid; with Control held ("Disable Snapping") it
// follows the pointer and the action says "No Snapping".
TEST_F(DemoEditorX11Wm, theSizedEdgeSnapsToTheGridButNotWithControlHeld) {
    start();
    if (HasFatalFailure()) return;
    clickSwitch(1);
    ASSERT_TRUE(demo->waitForLine("tool GSizeTool"));
    // Box 1's right edge, one drag after the other (each pressed just inside the edge, at a
    // height where box 2 does not reach once box 1 is wider).
    struct Case {
        const char* held;
        int from;
        int to;
        const char* box;
        const char* action;
    };
    const Case cases[] = {
        {nullptr, 75, 123, "box 0 1 20 20 120 60", "action Size SizeSelection"},
        {nullptr, 115, 127, "box 0 1 20 20 130 60", "action Size SizeSelection"},
        {"ctrl", 125, 147, "box 0 1 20 20 147 60", "action Size No Snapping SizeSelection"},
    };
    for (const Case& c : cases) {
        drag(0, {{c.from, 25}, {(c.from + c.to) / 2, 25}, {c.to, 25}}, c.held);
        EXPECT_TRUE(demo->waitForLine(c.box)) << "to " << c.to << ", last: " << demo->allLines(0).back();
        EXPECT_TRUE(demo->waitForLine(c.action)) << "to " << c.to;
    }
    screenshot("snapping");
}

// With three boxes selected the size tool moves the same edge of each by as much; with "Common
// Position" bound (Shift, for this case) and held, every sized edge goes to the one position.
TEST_F(DemoEditorX11Wm, theSizeToolSizesTheSelectedBoxesTogetherOrToOneEdge) {
    start({{"DEMOEDITOR_COMMON_POSITION", "1"}});
    if (HasFatalFailure()) return;
    // All three boxes of the first view.
    drag(0, {{10, 10}, {150, 50}, {310, 95}});
    ASSERT_TRUE(demo->waitForLine("selection 0 1 2 3"));
    clickSwitch(1);
    ASSERT_TRUE(demo->waitForLine("tool GSizeTool"));
    // Box 1's right edge 30 pixels on: every right edge follows by 30.
    drag(0, {{75, 40}, {90, 40}, {108, 40}});
    EXPECT_TRUE(demo->waitForLine("box 0 1 20 20 110 60"));
    EXPECT_TRUE(demo->waitForLine("box 0 2 120 30 230 70"));
    EXPECT_TRUE(demo->waitForLine("box 0 3 240 20 330 90"));
    EXPECT_EQ(colourSettledAt(0, 320, 50, 0x3050D0u), 0x3050D0u);
    screenshot("size-selection");
    // Box 3's right edge to 380 with Shift held: all three right edges at 380, box 3 on top.
    drag(0, {{325, 50}, {350, 50}, {380, 50}}, "shift");
    EXPECT_TRUE(demo->waitForLine("action Size Common Position SizeSelection"));
    EXPECT_TRUE(demo->waitForLine("box 0 1 20 20 380 60"));
    EXPECT_TRUE(demo->waitForLine("box 0 2 120 30 380 70"));
    EXPECT_TRUE(demo->waitForLine("box 0 3 240 20 380 90"));
    screenshot("size-common-position");
    // One undo takes the whole common sizing back.
    key("ctrl+z");
    EXPECT_EQ(waitForCount("box 0 2 120 30 230 70", 2), 2);
    EXPECT_EQ(waitForCount("box 0 1 20 20 110 60", 2), 2);
}

// While the size tool drags, a label beside the pointer shows the position; when the drag ends
// it is erased: the screen there is as it was before the drag.
TEST_F(DemoEditorX11Wm, theFeedbackLabelShowsBesideThePointerAndIsErasedAtTheEnd) {
    start();
    if (HasFatalFailure()) return;
    clickSwitch(1);
    ASSERT_TRUE(demo->waitForLine("tool GSizeTool"));
    // Right of and below the farthest point of the drag (380, 50), where the label lies: only
    // background before.
    const int x = 383, y = 45, width = 90, height = 45;
    const std::vector<uint32> before = pixelsAt(0, x, y, width, height);
    ASSERT_EQ(before.size(), size_t(width * height));
    screenshot("feedback-before");
    const std::string target = std::to_string(window);
    auto moveTo = [&](int px, int py) {
        moveInWindow(window, views[0].x + px, views[0].y + py);
        usleep(80000);
    };
    moveTo(295, 50);
    xdotool({"mousedown", "1"});
    usleep(150000);
    moveTo(330, 50);
    moveTo(380, 50);
    usleep(300000);
    const std::vector<uint32> during = pixelsAt(0, x, y, width, height);
    screenshot("feedback-during");
    EXPECT_NE(during, before) << "the label shows beside the pointer";
    // Back to where the drag began, and up: no change, and the label is gone.
    moveTo(330, 50);
    moveTo(295, 50);
    xdotool({"mouseup", "1"});
    usleep(300000);
    std::vector<uint32> after = pixelsAt(0, x, y, width, height);
    for (int i = 0; i < 60 && after != before; ++i) {
        usleep(50000);
        after = pixelsAt(0, x, y, width, height);
    }
    screenshot("feedback-after");
    EXPECT_EQ(after, before) << "the label was erased";
    EXPECT_EQ(demo->lineStartingWith("action Size"), "") << "a drag back to its start changes nothing";
}

// The line tool's line becomes a dark box, which Ctrl+Z takes away and Ctrl+Shift+Z brings back.
TEST_F(DemoEditorX11Wm, aDrawnLineIsAnUndoableBox) {
    start();
    if (HasFatalFailure()) return;
    clickSwitch(3);
    ASSERT_TRUE(demo->waitForLine("tool GLineTool"));
    drag(0, {{100, 150}, {150, 150}, {250, 150}, {300, 150}});
    ASSERT_TRUE(demo->waitForLine("action LineManipulation"));
    EXPECT_TRUE(demo->waitForLine("box 0 4 100 150 300 156"));
    EXPECT_EQ(colourSettledAt(0, 200, 153, 0x202020u), 0x202020u) << "the line's box shows";
    screenshot("line");
    key("ctrl+z");
    EXPECT_TRUE(demo->waitForLine("removed 0 4"));
    EXPECT_EQ(colourSettledAt(0, 200, 153, 0xF0F0F0u), 0xF0F0F0u) << "the undo took it away";
    key("ctrl+shift+z");
    EXPECT_EQ(waitForCount("box 0 4 100 150 300 156", 2), 2);
    EXPECT_EQ(colourSettledAt(0, 200, 153, 0x202020u), 0x202020u) << "the redo brought it back";
}

} // namespace
