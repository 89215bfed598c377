// The main menu bar as a user meets it: Alt+F opens File, whose entries show their mnemonics
// underlined and their shortcuts at the right edge; the arrow keys walk the bar from File to Edit,
// Project and Help, and Escape closes the menu. Judged by the view map (each entry of an open
// menu is a view named by its title) and by pixel probes of the screen; the open File menu is
// kept as <build>/test-artefacts/ui/menu-file.png.
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/windowpixels.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace livetest;

// An entry's row as the screen shows it: the columns and rows of its text's pixels.
struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool any() const { return right >= 0; }
};

bool isInk(uint32_t pixel, uint32_t background) {
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    int difference = 0;
    for (int shift : {0, 8, 16}) difference += std::abs(channel(pixel, shift) - channel(background, shift));
    return difference > 150;
}

// The text's pixels inside columns [from, to) of the row (screen coordinates); the row's own
// colour is taken at its left edge.
Ink inkOf(const WindowPixels& screen, const MappedView& row, int from, int to) {
    Ink ink;
    const uint32_t background = screen.at(row.left + 1, row.top + row.height / 2);
    for (int y = row.top + 1; y < row.top + row.height - 1; ++y)
        for (int x = std::max(from, row.left + 1); x < std::min(to, row.left + row.width - 1); ++x)
            if (isInk(screen.at(x, y), background)) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// The ink columns in one screen row of the entry's row.
std::vector<int> inkColumns(const WindowPixels& screen, const MappedView& row, int y, int from, int to) {
    std::vector<int> columns;
    const uint32_t background = screen.at(row.left + 1, row.top + row.height / 2);
    for (int x = std::max(from, row.left + 1); x < std::min(to, row.left + row.width - 1); ++x)
        if (isInk(screen.at(x, y), background)) columns.push_back(x);
    return columns;
}

class LiveMenuBar : public LiveProgramTest<> {
protected:
    LiveMenuBar() : LiveProgramTest("e2e-menu") {}

    // Whether the view map shows a view of that name now.
    bool shows(const std::string& name) const { return !program.findViews(name).empty(); }
    // Waits until the map shows the entry named open and none named gone.
    bool waitForMenu(const std::string& open, const std::string& gone) const {
        return waitUntil([&] { return shows(open) && (gone.empty() || !shows(gone)); }, 15000);
    }
    std::string describeMap() const {
        std::string text;
        for (const MappedView& view : program.viewMap())
            text += "\n  " + view.name + " (" + view.className + ")";
        return text;
    }
    MappedView row(const std::string& name) const {
        const std::vector<MappedView> found = program.findViews(name);
        return found.empty() ? MappedView{} : found.front();
    }
};

TEST_F(LiveMenuBar, AltFOpensFileWithItsMnemonicsAndShortcutsAndTheArrowsWalkTheBar) {
    std::string error;
    const WindowId window = startPastSplashToStartupView(program, x, {}, &error);
    ASSERT_NE(window, 0u) << error;
    MappedView bar;
    ASSERT_TRUE(program.waitForView("MenuBar", bar)) << "the main window shows no menu bar:" << describeMap();
    ASSERT_TRUE(focusWindow(window, &error)) << error;

    ASSERT_TRUE(pressKeys("alt+f", &error)) << error;
    ASSERT_TRUE(waitForMenu("Open...", "")) << "Alt+F opened no File menu; the map shows:" << describeMap();
    const MappedView open = row("Open...");
    const MappedView close = row("Close");
    const MappedView saveAs = row("Save As...");
    ASSERT_GT(close.width, 0);
    ASSERT_GT(saveAs.width, 0);
    EXPECT_LT(open.top, close.top) << "the entries in their order";
    EXPECT_GE(open.top, bar.top + bar.height - 2) << "the menu opens below the bar";

    Display* display = x.get();
    const WindowId root = DefaultRootWindow(display);
    const std::string picture = screenshot(root, "menu-file", &error, artefactsFolder("ui"));
    EXPECT_FALSE(picture.empty()) << error;
    const WindowPixels screen = grabWindow(x, root);
    ASSERT_TRUE(screen.ok());

    // The mnemonic: "Close" has no descender, so the lowest row of its title's ink is the
    // underline below its "C" alone; without it that row would run under every letter.
    const int titleEnd = close.left + close.width / 2;
    const Ink closeTitle = inkOf(screen, close, close.left, titleEnd);
    ASSERT_TRUE(closeTitle.any()) << "the entry \"Close\" shows no text";
    const std::vector<int> lowest = inkColumns(screen, close, closeTitle.bottom, close.left, titleEnd);
    ASSERT_FALSE(lowest.empty());
    const int lowestSpan = lowest.back() - lowest.front();
    const int titleSpan = closeTitle.right - closeTitle.left;
    EXPECT_GE(lowestSpan, 3) << "no underline under the mnemonic";
    EXPECT_LT(lowestSpan * 2, titleSpan) << "the lowest ink runs under the whole title, not under its \"C\"";
    EXPECT_LE(lowest.front() - closeTitle.left, 2) << "the underline starts at the title's first letter";

    // The shortcuts end at the same right edge, near the menu's right side.
    const int keysFrom = open.left + open.width / 2;
    const Ink openKey = inkOf(screen, open, keysFrom, open.left + open.width);
    const Ink saveAsKey = inkOf(screen, saveAs, keysFrom, saveAs.left + saveAs.width);
    ASSERT_TRUE(openKey.any()) << "\"Open...\" shows no shortcut on its right";
    ASSERT_TRUE(saveAsKey.any()) << "\"Save As...\" shows no shortcut on its right";
    EXPECT_LE(std::abs(openKey.right - saveAsKey.right), 2) << "the shortcuts are right-aligned";
    EXPECT_NE(openKey.left, saveAsKey.left) << "texts of different widths, aligned at their right ends";
    EXPECT_GT(openKey.right, open.left + open.width - 40) << "the shortcut stands at the right edge";

    // The arrows walk the bar: each step shows the next menu's first entry (Help's about entry
    // names the product, so entries are matched by the start of their names) and closes the one
    // before.
    struct Step {
        const char* key;
        const char* shown;
        const char* gone;
    };
    const Step steps[] = {
        {"Right", "Undo", "Open..."},
        {"Right", "Add Audio Tracks...", "Undo"},
        {"Right", "About ", "Add Audio Tracks..."},
        {"Left", "Add Audio Tracks...", "About "},
    };
    auto showsStart = [&](const std::string& start) {
        const std::vector<MappedView> map = program.viewMap();
        return std::any_of(map.begin(), map.end(),
                           [&](const MappedView& view) { return view.name.rfind(start, 0) == 0; });
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to " + step.shown);
        ASSERT_TRUE(pressKeys(step.key, &error)) << error;
        EXPECT_TRUE(waitUntil([&] { return showsStart(step.shown) && !showsStart(step.gone); }, 15000))
            << "the map shows:" << describeMap();
    }

    ASSERT_TRUE(pressKeys("Escape", &error)) << error;
    EXPECT_TRUE(waitUntil(
        [&] { return !shows("Add Audio Tracks...") && !shows("Undo") && !shows("Open..."); }, 15000))
        << "Escape left a menu open:" << describeMap();
}

} // namespace
