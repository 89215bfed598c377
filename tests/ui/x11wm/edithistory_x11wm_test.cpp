// The edit history window of the demo editor (tests/ui/demoeditor) under a window manager, driven
// with xdotool --sync: two moves of a box, Ctrl+H ("Edit" > "History") opens "Edit History -
// <window title>" once, a click on row 0 undoes both moves and a click on the extra last row redoes
// them. Screenshots go to <build>/test-artefacts/ui/prefs/. Skipped without the display.
#include "tests/ui/x11wm/demoeditorsession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    // A click at a point of the history window.
    void clickIn(unsigned long target, int x, int y) {
        moveInWindow(target, x, y);
        xdotool({"click", "1"});
        usleep(300000);
    }
};

// Where the table's rows lie in the history window: below the column header.
constexpr int kHistoryRowX = 60;
constexpr int kHistoryFirstRowY = 27;
constexpr int kHistoryRowPitch = 16;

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

} // namespace
