// The demo editor's popup toolbox, the draw tool's option menu and palette, the context menu, the
// cross-hair and the Alt-drag copy (and its undo) as a user sees them under the window manager.
#include "tests/ui/x11wm/demoeditorsession.h"

#include <algorithm>

namespace {

using demoeditortest::DemoEditorSession;

class DemoEditorMoreX11Wm : public DemoEditorSession {
protected:
    // The cross-hair's pen: black.
    static constexpr uint32 kCrossHairColour = 0x000000u;
    // True once a point of a viewer shows the cross-hair's colour (the overlay is put on screen
    // a moment after the move).
    bool showsCrossHairLine(int view, int x, int y) {
        for (int tries = 0; tries < 20; ++tries) {
            if (colourAt(view, x, y) == kCrossHairColour) return true;
            usleep(50000);
        }
        return false;
    }
};

// A right click, with Shift held or not, on the first view's empty background; the right button
// is released one cell to the right of where it was pressed.
struct RightClickCase {
    const char* name;
    bool popupPreference;
    bool shift;
    bool opensToolbox; // else the context menu pops up
};

TEST_F(DemoEditorMoreX11Wm, aRightClickOpensThePopupToolboxByThePreferenceAndTheKeysHeld) {
    const RightClickCase cases[] = {
        {"on-plain", true, false, true},
        {"on-shift", true, true, false},
        {"off-shift", false, true, true},
        {"off-plain", false, false, false},
    };
    for (const RightClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.popupPreference ? std::map<std::string, std::string>{}
                                : std::map<std::string, std::string>{{"DEMOEDITOR_POPUP_TOOLBOX", "off"}});
        if (HasFatalFailure()) return;
        pointAt(0, 400, 150);
        if (c.shift) xdotool({"keydown", "shift"});
        xdotool({"mousedown", "3"});
        usleep(300000);
        if (c.opensToolbox) {
            // The popup's first cell lies under the pointer; the next one is the size tool's.
            screenshot((std::string("popup-toolbox-") + c.name).c_str(), true);
            pointAt(0, 425, 150, false);
            usleep(200000);
        }
        xdotool({"mouseup", "3"});
        if (c.shift) xdotool({"keyup", "shift"});
        if (c.opensToolbox) {
            EXPECT_TRUE(demo->waitForLine("tool GSizeTool")) << "released over the size tool's button";
            EXPECT_FALSE(demo->waitForLine("menu end", false, 300)) << "no context menu as well";
        } else {
            EXPECT_TRUE(demo->waitForLine("menu end")) << "the context menu instead";
            xdotool({"key", "Escape"});
            EXPECT_FALSE(demo->waitForLine("tool ", true, 300)) << "no tool changed";
        }
        // The toolbox keeps its layout per number of tools when it closes.
        closeAndWait();
        EXPECT_EQ(demo->lineStartingWith("tool popup rows"),
                  c.opensToolbox ? "tool popup rows 1" : "tool popup rows -");
    }
}

TEST_F(DemoEditorMoreX11Wm, theDrawToolsOptionMenuOpensItsOptionsAsAPalette) {
    start();
    if (HasFatalFailure()) return;
    clickSwitch(2);
    ASSERT_TRUE(demo->waitForLine("tool GDrawTool"));
    // A press on the current tool's switch pops up its option menu, "Open as Palette" last.
    clickSwitch(2);
    screenshot("option-menu", true);
    xdotool({"key", "o"});
    const std::string found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Draw$"});
    const unsigned long panel = found.empty() ? 0 : std::stoul(found);
    ASSERT_NE(panel, 0u) << "the palette of the draw tool's options";
    XWindowAttributes attributes{};
    XGetWindowAttributes(tester, panel, &attributes);
    EXPECT_EQ(attributes.width, 3 * 30) << "one switch per option in one row";
    screenshot("option-palette", true);
}

TEST_F(DemoEditorMoreX11Wm, theContextMenuListsTheEditorsCommandsByCategoryWithoutFile) {
    start();
    if (HasFatalFailure()) return;
    // The preference is on: with Shift held a right click asks for the context menu.
    pointAt(0, 400, 150);
    xdotool({"keydown", "shift"});
    xdotool({"click", "3"});
    xdotool({"keyup", "shift"});
    ASSERT_TRUE(demo->waitForLine("menu end"));
    screenshot("context-menu", true);
    xdotool({"key", "Escape"});
    std::vector<std::string> entries = linesStartingWith("menu ");
    const std::vector<std::string> expected{"menu Tool > Tool 1",
                                            "menu Tool > Tool 2",
                                            "menu Tool > Tool 3",
                                            "menu Tool > Tool 4",
                                            "menu Tool > Next Tool",
                                            "menu Tool > Previous Tool",
                                            "menu end"};
    EXPECT_EQ(entries, expected) << "the tool commands in their category's submenu, and the demo's own "
                                    "\"File\" command left out though the editor interprets it";
}

TEST_F(DemoEditorMoreX11Wm, aBoxDraggedWithAltHeldIsCopied) {
    start();
    if (HasFatalFailure()) return;
    // Box 1 of the first view (20, 20, 80, 60) dragged 40 pixels right with Alt held.
    xdotool({"keydown", "alt"});
    drag(0, {{50, 40}, {60, 40}, {70, 40}, {80, 40}, {90, 40}});
    xdotool({"keyup", "alt"});
    EXPECT_TRUE(demo->waitForLine("box 0 4 60 20 120 60")) << "a copy under a new id, 40 to the right";
    EXPECT_FALSE(demo->waitForLine("box 0 1 60 20 120 60", false, 300)) << "the original stays where it was";
    EXPECT_EQ(colourAt(0, 30, 40), 0xD03030u) << "the original";
    uint32 copy = colourAt(0, 110, 40);
    for (int i = 0; i < 60 && copy != 0xD03030u; ++i) {
        usleep(50000);
        copy = colourAt(0, 110, 40);
    }
    EXPECT_EQ(copy, 0xD03030u) << "the copy";
    screenshot("alt-copy");
    // Ctrl+Z takes the copy away again and leaves the original.
    key("ctrl+z");
    EXPECT_TRUE(demo->waitForLine("removed 0 4")) << "the copy's undo";
    uint32 gone = colourAt(0, 110, 40);
    for (int i = 0; i < 60 && gone != 0xF0F0F0u; ++i) {
        usleep(50000);
        gone = colourAt(0, 110, 40);
    }
    EXPECT_EQ(gone, 0xF0F0F0u) << "the view's background where the copy was";
    EXPECT_EQ(colourAt(0, 30, 40), 0xD03030u) << "the original";
    EXPECT_FALSE(demo->waitForLine("removed 0 1", false, 300));
    screenshot("alt-copy-undone");
}

TEST_F(DemoEditorMoreX11Wm, theCrossHairFollowsThePointerInBothViewersTheOtherWithItsVerticalLineOnly) {
    // Both lines switched on in the cross-hair's settings; the draw tool shows it.
    start({{"DEMOEDITOR_CROSSHAIR", "on"}});
    if (HasFatalFailure()) return;
    clickSwitch(2);
    ASSERT_TRUE(demo->waitForLine("tool GDrawTool"));
    // The second viewer lies this far below the first in the window.
    const int below = views[1].y - views[0].y;
    struct Point {
        int x, y;
    };
    const Point path[] = {{200, 100}, {330, 140}};
    for (const Point& p : path) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        pointAt(0, p.x - 5, p.y);
        pointAt(0, p.x, p.y);
        const std::string own = "crosshair 0 " + std::to_string(p.x) + " " + std::to_string(p.y) + " VH";
        const std::string other =
            "crosshair 1 " + std::to_string(p.x) + " " + std::to_string(p.y - below) + " V";
        EXPECT_TRUE(demo->waitForLine(own)) << "both lines through the pointer";
        EXPECT_TRUE(demo->waitForLine(other)) << "the other viewer: the vertical line at the same x";
        // The lines reach the screen, in black: the vertical one below the pointer and the
        // horizontal one right of it; in the other viewer the vertical one only.
        EXPECT_TRUE(showsCrossHairLine(0, p.x, p.y + 15)) << "the vertical line";
        EXPECT_TRUE(showsCrossHairLine(0, p.x + 15, p.y)) << "the horizontal line";
        EXPECT_TRUE(showsCrossHairLine(1, p.x, 30)) << "the other viewer's vertical line";
        EXPECT_NE(colourAt(1, p.x + 15, 30), kCrossHairColour) << "beside it, no line";
    }
    // The window's own picture: a picture of the whole screen leaves the overlay's area black.
    screenshot("crosshair");
    // Out of the viewers it goes in both.
    moveInWindow(window, views[0].x + 300, 10);
    EXPECT_TRUE(demo->waitForLine("crosshair 1 none"));
}

} // namespace
