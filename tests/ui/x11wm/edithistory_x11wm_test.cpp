// The edit history window of the demo editor (tests/ui/demoeditor) under a window manager, driven
// with xdotool --sync: two moves of a box, Ctrl+H ("Edit" > "History") opens "Edit History -
// <window title>" once, a click on row 0 undoes both moves and a click on the extra last row redoes
// them. With undo branches on, an edit after an undo forks the history: the branch diagram draws
// the fork, and a double click on its other row makes that branch the active one. Screenshots go
// to <build>/test-artefacts/ui/prefs/. Skipped without the display.
#include "tests/ui/x11wm/demoeditorsession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Where the table's rows lie in the history window: below the column header.
constexpr int kHistoryRowX = 60;
constexpr int kHistoryFirstRowY = 27;
constexpr int kHistoryRowPitch = 16;
// The branch diagram: a row every 40 pixels, blobs 18 high in the test skin's colours.
constexpr int kDiagramRowPitch = 40;
constexpr int kBlobHalfHeight = 8;
constexpr uint32 kExecutedBlobColour = 0x2E8B57;
constexpr uint32 kUndoneBlobColour = 0xB0B0B0;

class EditHistoryX11Wm : public demoeditortest::DemoEditorSession {
protected:
    void shot(const char* name) { screenshotIn(std::string(SEQ_UI_ARTEFACTS_DIR) + "/prefs", name, true); }
    // The history window, once it shows.
    unsigned long historyWindow() {
        const std::string found =
            xdotool({"search", "--sync", "--onlyvisible", "--name", "^Edit History - "});
        return found.empty() ? 0 : std::stoul(found);
    }
    int countHistoryWindows() {
        const std::string found = xdotool({"search", "--onlyvisible", "--name", "^Edit History - "});
        int lines = 0;
        for (char c : found) lines += c == '\n';
        return lines;
    }
    // A row of the branch diagram: where it lies in the history window, and whether it shows an
    // undone action.
    struct DiagramRow {
        int x = 0, y = 0;
        bool undone = false;
    };
    // The diagram's rows as the window shows them: lines holding the executed blob's colour, a
    // row's lines next to each other.
    std::vector<DiagramRow> diagramRows(unsigned long target) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(tester, target, &attributes)) return {};
        const std::vector<uint32> pixels =
            seamtest::readPixels(tester, target, 0, 0, attributes.width, attributes.height);
        if (pixels.size() != size_t(attributes.width) * size_t(attributes.height)) return {};
        std::vector<DiagramRow> rows;
        int lastLine = -kDiagramRowPitch;
        for (int y = 0; y < attributes.height; ++y) {
            int executedX = -1;
            bool undone = false;
            for (int x = 0; x < attributes.width; ++x) {
                const uint32 colour = pixels[size_t(y) * size_t(attributes.width) + size_t(x)];
                if (colour == kExecutedBlobColour && executedX < 0) executedX = x;
                if (colour == kUndoneBlobColour) undone = true;
            }
            if (executedX < 0) continue;
            if (y - lastLine > 2) rows.push_back({executedX, y, false});
            rows.back().undone = rows.back().undone || undone;
            lastLine = y;
        }
        // A row's point: the middle of its blobs' height, on its undone blob when it has one.
        for (DiagramRow& row : rows) row.y += kBlobHalfHeight;
        for (DiagramRow& row : rows)
            if (row.undone)
                for (int x = 0; x < attributes.width; ++x)
                    if (pixels[size_t(row.y) * size_t(attributes.width) + size_t(x)] == kUndoneBlobColour) {
                        row.x = x + 2;
                        break;
                    }
        return rows;
    }
    // The rows once there are count of them (the window may still be drawing), or the last seen.
    std::vector<DiagramRow> waitForDiagramRows(unsigned long target, size_t count) {
        std::vector<DiagramRow> rows;
        for (int i = 0; i < 100 && (rows = diagramRows(target)).size() != count; ++i) usleep(50000);
        return rows;
    }
    // A click at a point of the history window.
    void clickIn(unsigned long target, int x, int y) {
        moveInWindow(target, x, y);
        xdotool({"click", "1"});
        usleep(300000);
    }
};

TEST_F(EditHistoryX11Wm, aClickOnRowZeroUndoesEverythingAndTheExtraRowRedoesIt) {
    start();
    if (HasFatalFailure()) return;
    const std::string start = "box 0 1 20 20 80 60";
    const std::string moved = "box 0 1 100 20 160 60";
    drag(0, {{50, 40}, {60, 40}, {70, 40}, {80, 40}, {90, 40}});
    ASSERT_TRUE(demo->waitForLine("box 0 1 60 20 120 60"));
    drag(0, {{90, 40}, {100, 40}, {110, 40}, {120, 40}, {130, 40}});
    ASSERT_TRUE(demo->waitForLine(moved));

    key("ctrl+h");
    const unsigned long history = historyWindow();
    ASSERT_NE(history, 0u);
    usleep(300000);
    shot("history-opened");
    key("ctrl+h");
    EXPECT_EQ(countHistoryWindows(), 1) << "the same window again";

    clickIn(history, kHistoryRowX, kHistoryFirstRowY);
    EXPECT_EQ(waitForCount(start, 2), 2) << "the start, then everything undone";
    shot("history-row0-undone");

    clickIn(history, kHistoryRowX, kHistoryFirstRowY + 2 * kHistoryRowPitch);
    EXPECT_EQ(waitForCount(moved, 2), 2) << "the second move, then everything redone";
    shot("history-all-redone");
}

// With undo branches on (the demo's DEMOEDITOR_UNDO_BRANCHES), an undo followed by a new edit
// forks the history: the window already open redraws its branch diagram with a second row. A
// click on the table's row 0 undoes the active branch, the extra row redoes it, and a double click
// on the other row of the diagram makes that branch the active one: the undone move comes back.
// The diagram's rows are found by the test skin's blob colours (makeimages.py).
TEST_F(EditHistoryX11Wm, anEditAfterAnUndoForksTheHistoryAndTheDiagramSwitchesBranches) {
    start({{"DEMOEDITOR_UNDO_BRANCHES", "on"}});
    if (HasFatalFailure()) return;
    const std::string start = "box 0 1 20 20 80 60";
    const std::string first = "box 0 1 60 20 120 60";
    const std::string second = "box 0 1 100 20 160 60";
    const std::string down = "box 0 1 60 60 120 100";
    drag(0, {{50, 40}, {60, 40}, {70, 40}, {80, 40}, {90, 40}});
    ASSERT_TRUE(demo->waitForLine(first));
    drag(0, {{90, 40}, {100, 40}, {110, 40}, {120, 40}, {130, 40}});
    ASSERT_TRUE(demo->waitForLine(second));
    key("ctrl+h");
    const unsigned long history = historyWindow();
    ASSERT_NE(history, 0u);
    std::vector<DiagramRow> rows = waitForDiagramRows(history, 1);
    EXPECT_EQ(rows.size(), 1u) << "one branch before the fork";

    key("ctrl+z");
    ASSERT_EQ(waitForCount(first, 2), 2);
    drag(0, {{90, 40}, {90, 50}, {90, 60}, {90, 70}, {90, 80}});
    ASSERT_TRUE(demo->waitForLine(down));
    rows = waitForDiagramRows(history, 2);
    ASSERT_EQ(rows.size(), 2u) << "the fork draws a second row";
    EXPECT_EQ(rows[1].y - rows[0].y, kDiagramRowPitch);
    shot("history-branches");

    // The table shows the active branch: the first move and the one down.
    clickIn(history, kHistoryRowX, kHistoryFirstRowY);
    EXPECT_EQ(waitForCount(start, 2), 2) << "row 0 undoes the active branch";
    clickIn(history, kHistoryRowX, kHistoryFirstRowY + 2 * kHistoryRowPitch);
    EXPECT_EQ(waitForCount(down, 2), 2) << "the extra row redoes it";

    // The row holding the undone move is the other branch; activated, its move is done again.
    const auto inactive =
        std::find_if(rows.begin(), rows.end(), [](const DiagramRow& row) { return row.undone; });
    ASSERT_NE(inactive, rows.end()) << "no row shows the undone move";
    moveInWindow(history, inactive->x, inactive->y);
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_EQ(waitForCount(second, 2), 2) << "the other branch is active: its move is back";
    usleep(300000);
    shot("history-branch-activated");
}

} // namespace
