// The tree demo (tests/ui/treedemo) under a window manager, driven as a user drives it with
// xdotool --sync: the fixture tree with its lines and expand boxes, a folder opened by its box,
// an entry renamed by a click on its selected title, an entry dragged into another folder, two
// entries deleted, and Ctrl+Z and Ctrl+Shift+Z taking the edits back (the rename too) and doing
// them again step by step. What the program shows is read from the rows it reports and from the screen's
// pixels; screenshots go to <build>/test-artefacts/ui/treedemo/. Skipped without the display.
#include "tests/support/x11/programsession.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A row as the tree demo reports it, in window coordinates.
struct TreeDemoRow {
    std::string title;
    int depth = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int titleX = 0;
    int boxX = 0, boxY = 0;
    std::string state;
    bool expanded() const { return state.find('e') != std::string::npos; }
    bool selected() const { return state.find('s') != std::string::npos; }
    int middleY() const { return (top + bottom) / 2; }
};

class TreeDemoSession : public programtest::ProgramSession {
protected:
    TreeDemoSession() : ProgramSession("treedemo") {}

    void start() {
        startProgram(SEQ_TREEDEMO_PATH, "Tree Demo");
        if (HasFatalFailure()) return;
        // Let the first exposure pass.
        usleep(300000);
    }

    // The rows of the last complete report of a viewer: "row" the tree, "xrow" the explorer's
    // tree pane, "frow" its folder pane.
    std::vector<TreeDemoRow> rows(const std::string& kind = "row") {
        std::vector<TreeDemoRow> last;
        std::vector<TreeDemoRow> building;
        for (const std::string& line : program->allLines(0)) {
            if (line == kind + "s end") {
                last = building;
                building.clear();
                continue;
            }
            if (line.rfind(kind + " ", 0) != 0) continue;
            std::istringstream in(line.substr(kind.size() + 1));
            TreeDemoRow row;
            in >> row.title >> row.depth >> row.left >> row.top >> row.right >> row.bottom >> row.titleX >>
                row.boxX >> row.boxY >> row.state;
            building.push_back(row);
        }
        return last;
    }
    // The titles of the rows, each indented by two spaces per depth.
    static std::vector<std::string> outline(const std::vector<TreeDemoRow>& shown) {
        std::vector<std::string> lines;
        for (const TreeDemoRow& row : shown) lines.push_back(std::string(2 * row.depth, ' ') + row.title);
        return lines;
    }
    // The rows once their outline is the expected one (the program reports each change within
    // 40 ms), or the last report after 5 s.
    std::vector<std::string> waitForOutline(const std::vector<std::string>& expected,
                                            const std::string& kind = "row") {
        std::vector<std::string> seen = outline(rows(kind));
        for (int i = 0; i < 100 && seen != expected; ++i) {
            program->allLines(50);
            seen = outline(rows(kind));
        }
        return seen;
    }
    TreeDemoRow row(const std::string& title, const std::string& kind = "row") {
        // What the program reported until now.
        program->allLines(100);
        for (const TreeDemoRow& each : rows(kind))
            if (each.title == title) return each;
        ADD_FAILURE() << "no " << kind << " " << title;
        return {};
    }
    // The last line reported that starts with prefix once it is the expected one, or the last
    // one after 5 s.
    std::string waitForLast(const std::string& prefix, const std::string& expected) {
        std::string last;
        for (int i = 0; i < 100; ++i) {
            const std::vector<std::string> found = linesStartingWith(prefix);
            last = found.empty() ? std::string() : found.back();
            if (last == expected) break;
            program->allLines(50);
        }
        return last;
    }

    // A click on a point of the window, the modifier (an xdotool key name), if any, held from
    // before the press until the program has taken the click (it reads the held keys then).
    void clickAt(int x, int y, const char* modifier = nullptr) {
        moveInWindow(window, x, y);
        if (modifier) xdotool({"keydown", modifier});
        xdotool({"click", "1"});
        usleep(250000);
        if (modifier) xdotool({"keyup", modifier});
    }
    // A click on a row's title.
    void clickTitle(const std::string& title, const char* modifier = nullptr,
                    const std::string& kind = "row") {
        const TreeDemoRow shown = row(title, kind);
        clickAt(shown.titleX + 8, shown.middleY(), modifier);
    }
    // A key pressed with the pointer over the tree's empty area.
    void key(const char* name) { keyAt(name, 200, 300); }

    // The pixels of a pane's area as the program reported it ("pane <n> ..."), row by row.
    std::vector<uint32> panePixels(int number) {
        int x = 0, y = 0, width = 0, height = 0;
        for (const std::string& line : linesStartingWith("pane " + std::to_string(number) + " ")) {
            std::istringstream in(line.substr(5));
            int ignored = 0;
            in >> ignored >> x >> y >> width >> height;
        }
        if (width <= 0 || height <= 0) return {};
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(tester, window, DefaultRootWindow(tester), x, y, &rootX, &rootY, &child);
        return seamtest::readPixels(tester, DefaultRootWindow(tester), rootX, rootY, width, height);
    }

    void screenshot(const char* name) { screenshotIn(std::string(SEQ_UI_ARTEFACTS_DIR) + "/treedemo", name); }
};

const std::vector<std::string> kFixtureOutline = {"Library", "  Drums", "    kick", "    snare",
                                                  "  Keys",  "  Empty", "  notes",  "  readme"};

TEST_F(TreeDemoSession, theTreeShowsItsLinesAndExpandBoxes) {
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(waitForOutline(kFixtureOutline), kFixtureOutline);
    const uint32 background = colourAtWindow(200, 300);
    const TreeDemoRow drums = row("Drums");
    const TreeDemoRow keys = row("Keys");
    const TreeDemoRow empty = row("Empty");
    EXPECT_TRUE(drums.expanded());
    EXPECT_FALSE(keys.expanded());
    struct Probe {
        const char* what;
        int x, y;
    };
    const Probe marked[] = {
        {"the middle of Drums' box (its minus)", drums.boxX, drums.boxY},
        {"the middle of Keys' box (its plus)", keys.boxX, keys.boxY},
        {"the line of the root's children beside Empty, which has no box", empty.boxX, empty.middleY()},
        {"the line between Keys and Empty", keys.boxX, (keys.bottom + empty.top) / 2},
    };
    for (const Probe& probe : marked) {
        SCOPED_TRACE(probe.what);
        EXPECT_NE(colourAtWindow(probe.x, probe.y), background);
    }
    screenshot("tree");
    closeAndWait();
}

TEST_F(TreeDemoSession, aFolderOpensAndClosesByItsBox) {
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(waitForOutline(kFixtureOutline), kFixtureOutline);
    const TreeDemoRow keys = row("Keys");
    clickAt(keys.boxX, keys.boxY);
    const std::vector<std::string> opened = {"Library",   "  Drums", "    kick", "    snare", "  Keys",
                                             "    piano", "  Empty", "  notes",  "  readme"};
    EXPECT_EQ(waitForOutline(opened), opened);
    EXPECT_TRUE(row("Keys").expanded());
    EXPECT_FALSE(row("Keys").selected()) << "the box does not select";
    screenshot("expanded");
    const TreeDemoRow drums = row("Drums");
    clickAt(drums.boxX, drums.boxY);
    const std::vector<std::string> closed = {"Library", "  Drums", "  Keys",  "    piano",
                                             "  Empty", "  notes", "  readme"};
    EXPECT_EQ(waitForOutline(closed), closed);
    closeAndWait();
}

TEST_F(TreeDemoSession, renameDragAndDeleteAreTakenBackAndDoneAgainStepByStep) {
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(waitForOutline(kFixtureOutline), kFixtureOutline);

    // A click selects notes; a second click on its selected title, well after the double-click
    // time, opens the rename with the title selected.
    clickTitle("notes");
    EXPECT_TRUE(row("notes").selected());
    usleep(700000);
    clickTitle("notes");
    usleep(300000);
    xdotool({"type", "--delay", "30", "memo"});
    xdotool({"key", "Return"});
    const std::vector<std::string> renamed = {"Library", "  Drums", "    kick", "    snare",
                                              "  Keys",  "  Empty", "  memo",   "  readme"};
    ASSERT_EQ(waitForOutline(renamed), renamed);
    screenshot("renamed");

    // snare dragged onto the Keys folder.
    const TreeDemoRow snare = row("snare");
    const TreeDemoRow keys = row("Keys");
    moveInWindow(window, snare.titleX + 8, snare.middleY());
    xdotool({"mousedown", "1"});
    usleep(150000);
    for (int step = 1; step <= 4; ++step) {
        moveInWindow(window, snare.titleX + 8,
                     snare.middleY() + step * (keys.middleY() - snare.middleY()) / 4);
        usleep(60000);
    }
    xdotool({"mouseup", "1"});
    usleep(300000);
    const std::vector<std::string> moved = {"Library", "  Drums", "    kick", "  Keys",
                                            "  Empty", "  memo",  "  readme"};
    ASSERT_EQ(waitForOutline(moved), moved);
    clickAt(row("Keys").boxX, row("Keys").boxY);
    const std::vector<std::string> movedOpen = {"Library",   "  Drums", "    kick", "  Keys",  "    piano",
                                                "    snare", "  Empty", "  memo",   "  readme"};
    ASSERT_EQ(waitForOutline(movedOpen), movedOpen);
    screenshot("dragged");

    // Empty and memo, two entries of one folder, selected together (a Ctrl click adds a sibling)
    // and deleted.
    clickTitle("Empty");
    clickTitle("memo", "ctrl");
    EXPECT_TRUE(row("Empty").selected());
    EXPECT_TRUE(row("memo").selected());
    key("Delete");
    const std::vector<std::string> deleted = {"Library",   "  Drums",   "    kick", "  Keys",
                                              "    piano", "    snare", "  readme"};
    ASSERT_EQ(waitForOutline(deleted), deleted);
    screenshot("deleted");

    // Each Ctrl+Z takes one edit back: the deletion, the move, then the rename; each
    // Ctrl+Shift+Z does one again.
    struct Step {
        const char* key;
        std::vector<std::string> outline;
        const char* picture;
    };
    // The deleted entries come back at the end of their folder, the last deleted first.
    const std::vector<std::string> restored = {"Library",   "  Drums",  "    kick", "  Keys", "    piano",
                                               "    snare", "  readme", "  memo",   "  Empty"};
    const std::vector<std::string> moveUndone = {"Library",   "  Drums",  "    kick", "    snare", "  Keys",
                                                 "    piano", "  readme", "  memo",   "  Empty"};
    const std::vector<std::string> renameUndone = {"Library",   "  Drums",  "    kick", "    snare", "  Keys",
                                                   "    piano", "  readme", "  notes",  "  Empty"};
    const Step steps[] = {
        {"ctrl+z", restored, "undo-delete"},     {"ctrl+z", moveUndone, "undo-move"},
        {"ctrl+z", renameUndone, "undo-rename"}, {"ctrl+shift+z", moveUndone, "redo-rename"},
        {"ctrl+shift+z", restored, "redo-move"}, {"ctrl+shift+z", deleted, "redo-delete"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.picture);
        key(step.key);
        EXPECT_EQ(waitForOutline(step.outline), step.outline);
        screenshot(step.picture);
    }
    closeAndWait();
}

const std::vector<std::string> kExplorerOutline = {"Library", "  Drums", "  Keys", "  Empty"};

TEST_F(TreeDemoSession, theExplorersFolderPaneFollowsTheFolderSelectedInItsTreePane) {
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(waitForOutline(kExplorerOutline, "xrow"), kExplorerOutline)
        << "the tree pane shows folders only";
    EXPECT_EQ(waitForLast("folder ", "folder -"), "folder -") << "no folder shown yet";
    struct Step {
        const char* folder;
        std::vector<std::string> contents;
        const char* path;
        const char* picture;
    };
    const Step steps[] = {
        {"Drums", {"kick", "snare"}, "folder Library\\Drums", "explorer-drums"},
        {"Keys", {"piano"}, "folder Library\\Keys", "explorer-keys"},
        {"Library", {"Drums", "Keys", "Empty", "notes", "readme"}, "folder Library", "explorer-library"},
    };
    // The caption (pane 4) shows "Viewing: " and the path: its picture changes with the path.
    std::vector<uint32> caption = panePixels(4);
    ASSERT_FALSE(caption.empty());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.folder);
        clickTitle(step.folder, nullptr, "xrow");
        EXPECT_TRUE(row(step.folder, "xrow").selected());
        EXPECT_EQ(waitForOutline(step.contents, "frow"), step.contents);
        EXPECT_EQ(waitForLast("folder ", step.path), step.path);
        // The folder's contents start with the focus on the first of them and nothing selected.
        const std::vector<TreeDemoRow> shown = rows("frow");
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown.front().state.find('f'), std::string::npos);
        for (const TreeDemoRow& each : shown) EXPECT_FALSE(each.selected()) << each.title;
        std::vector<uint32> now = panePixels(4);
        for (int i = 0; i < 40 && now == caption; ++i) {
            usleep(50000);
            now = panePixels(4);
        }
        EXPECT_NE(now, caption) << "the caption shows the new path";
        caption = now;
        screenshot(step.picture);
    }
    closeAndWait();
}

TEST_F(TreeDemoSession, tabMovesAnOpenEditBetweenTheCellsOfTheFolderPane) {
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(waitForOutline(kExplorerOutline, "xrow"), kExplorerOutline);
    clickTitle("Drums", nullptr, "xrow");
    const std::vector<std::string> drums = {"kick", "snare"};
    ASSERT_EQ(waitForOutline(drums, "frow"), drums);
    const TreeDemoRow kick = row("kick", "frow");
    const TreeDemoRow snare = row("snare", "frow");

    // A click on kick's Size cell (right of its name cell) opens the informer's edit there.
    clickAt(kick.right + 30, kick.middleY());
    const auto opened = [&](const std::string& prefix) {
        for (int i = 0; i < 100; ++i) {
            const std::vector<std::string> found = linesStartingWith("edit ");
            if (!found.empty() && found.back().rfind(prefix, 0) == 0) return found.back();
            program->allLines(50);
        }
        const std::vector<std::string> found = linesStartingWith("edit ");
        return found.empty() ? std::string() : found.back();
    };
    std::string edit = opened("edit kick 1 ");
    ASSERT_EQ(edit.rfind("edit kick 1 ", 0), 0u) << edit;
    EXPECT_NE(edit.find(" cell"), std::string::npos) << edit;
    screenshot("explorer-cell-edit");

    // Tab from the last cell goes to the first cell of the row below: snare's name, which the
    // informer leaves to the rename; the rename covers the title. Tab again: snare's Size; Tab
    // from the last row's last cell wraps to the first row; Shift+Tab goes back.
    struct Step {
        const char* key;
        const char* edit; // the start of the reported edit
        const char* kind;
        const char* picture;
    };
    const Step steps[] = {
        {"Tab", "edit snare 0 ", "rename", "explorer-tab-rename"},
        {"Tab", "edit snare 1 ", "cell", "explorer-tab-cell"},
        {"Tab", "edit kick 0 ", "rename", "explorer-tab-wrap"},
        {"shift+Tab", "edit snare 1 ", "cell", "explorer-shift-tab"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.picture);
        keyAt(step.key, kick.right + 30, snare.bottom + 100);
        edit = opened(step.edit);
        ASSERT_EQ(edit.rfind(step.edit, 0), 0u) << edit;
        std::istringstream in(edit.substr(std::string(step.edit).size()));
        int left = 0, top = 0, right = 0, bottom = 0;
        std::string kind;
        in >> left >> top >> right >> bottom >> kind;
        EXPECT_EQ(kind, step.kind);
        const TreeDemoRow& at = std::string(step.edit).find("kick") != std::string::npos ? kick : snare;
        EXPECT_LE(top, at.top) << "over the row";
        EXPECT_GE(bottom, at.bottom);
        if (kind == "rename") {
            EXPECT_EQ(left, at.titleX - 2) << "the rename starts at the title";
        } else {
            EXPECT_GE(left, at.right - 1) << "the Size cell lies right of the name cell";
        }
        screenshot(step.picture);
    }
    keyAt("Escape", kick.right + 30, snare.bottom + 100);
    EXPECT_EQ(opened("edit none"), "edit none");
    closeAndWait();
}

} // namespace
