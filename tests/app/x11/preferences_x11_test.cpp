// The preferences dialog as a user meets it: File > Preferences... opens "Preferences" at
// 550 x 350 on its first page ("General" with its language menu), a click on a tree row shows that
// page, the transport switch "Return to Start Position on Stop" changed there is written by OK,
// and after a restart the switch is still set and the dialog opens on the page shown last. Judged
// by the window's geometry, the view map (the value controls that carry their titles as names),
// the pixels of the language menu and the settings file; the pictures are kept in
// <build>/test-artefacts/ui/prefs/.
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/windowpixels.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace livetest;

constexpr const char* kPrefsTitle = "Preferences";
// Named controls of two pages: "General" shows the language menu, "PLUX" its monitoring menu.
constexpr const char* kGeneralControl = "Language";
constexpr const char* kPluxControl = "Auto Monitoring";
// The value preferences' width unit (the interface language is not an Asian one), an option
// menu's arrow area, and room enough for a short title.
constexpr int kWidthUnit = 80;
constexpr int kArrowArea = 12;
constexpr int kTitleRoom = 30;
// The tree's rows, as the tree viewer draws them.
constexpr int kPrefsRowHeight = 16;
constexpr int kPrefsFirstRowCentre = 13;

class LivePreferences : public LiveProgramTest<> {
protected:
    LivePreferences() : LiveProgramTest("e2e-prefs") {}

    bool shows(const std::string& name) const { return !program.findViews(name).empty(); }

    // File > Preferences... by the keyboard and the menu entry's view; the dialog's window.
    WindowId openPreferences(WindowId mainWindow, std::string& error) {
        if (!focusWindow(mainWindow, &error) || !pressKeys("alt+f", &error)) return 0;
        if (!clickView(program, "Preferences...", &error, 15000)) return 0;
        return x.waitForWindow(kPrefsTitle, false, program.pid(), 15000);
    }

    // The client size of a window.
    static void sizeOf(Display* display, WindowId window, int& width, int& height) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        width = attributes.width;
        height = attributes.height;
    }

    // The transport switch as the settings file holds it; "" when it holds none.
    std::string storedSwitch() const {
        const ToolResult run = xpathOf(program.settingsFolder() + "/Defaults.xml",
                                       "string(//*[@name='Return to Start Position on Stop']/@value)");
        return run.ok() ? run.output : std::string();
    }

    // The language menu's value part (its text and arrow) is two width units wide: the text ends
    // before the arrow (plain background between them), and the title follows the value part.
    void expectTitleBesideTheLanguageMenu(WindowId dialog) {
        const std::vector<MappedView> found = program.findViews(kGeneralControl);
        ASSERT_FALSE(found.empty());
        const MappedView& menu = found.front();
        const WindowPixels pixels = grabWindow(x, dialog);
        ASSERT_TRUE(pixels.ok());
        const int left = menu.left - pixels.screenLeft;
        const int top = menu.top - pixels.screenTop + 4;
        const int bottom = menu.top - pixels.screenTop + menu.height - 4;
        const int valueRight = left + 2 * kWidthUnit;
        EXPECT_GT(menu.width, 2 * kWidthUnit + kTitleRoom) << "the title has room beside the value part";
        EXPECT_EQ(pixels.countColours(valueRight - kArrowArea - 10, top, valueRight - kArrowArea - 3, bottom),
                  1u)
            << "\"American English\" ends before the arrow";
        EXPECT_GT(pixels.countColours(valueRight + 2, top, left + menu.width, bottom), 1u)
            << "the title is drawn beside the value part";
    }

    void quit(WindowId mainWindow) {
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(pressKeys("ctrl+q", &error)) << error;
        EXPECT_EQ(program.waitForExit(), 0) << program.log();
    }
};

TEST_F(LivePreferences, OpensAt550By350ShowsAClickedPageAndReopensOnItAfterARestart) {
    std::string error;
    WindowId window = startPastSplashToStartupView(program, x, {}, &error);
    ASSERT_NE(window, 0u) << error;
    WindowId dialog = openPreferences(window, error);
    ASSERT_NE(dialog, 0u) << "File > Preferences... opened no dialog " << error << "\n" << program.log();
    int width = 0, height = 0;
    sizeOf(x.get(), dialog, width, height);
    EXPECT_EQ(width, 550);
    EXPECT_EQ(height, 350);
    ASSERT_TRUE(waitUntil([&] { return shows(kGeneralControl); }, 15000))
        << "the first page is not \"General\"";
    ASSERT_TRUE(x.waitUntilDrawn(dialog));
    EXPECT_FALSE(screenshot(dialog, "prefs-general", &error, artefactsFolder("ui/prefs")).empty()) << error;
    ASSERT_NO_FATAL_FAILURE(expectTitleBesideTheLanguageMenu(dialog));

    // The rows one by one until the PLUX page shows.
    MappedView tree;
    ASSERT_TRUE(program.waitForView("preferencesTree", tree, 15000));
    bool found = false;
    int lastRowY = 0;
    for (int row = 0; !found && row * kPrefsRowHeight + kPrefsFirstRowCentre < tree.height; ++row) {
        ASSERT_TRUE(clickAt(tree.left + 60, tree.top + kPrefsFirstRowCentre + row * kPrefsRowHeight, &error))
            << error;
        found = waitUntil([&] { return shows(kPluxControl); }, 1500);
        if (found) lastRowY = tree.top + kPrefsFirstRowCentre + row * kPrefsRowHeight;
    }
    ASSERT_TRUE(found) << "no row of the tree shows the PLUX page";
    EXPECT_FALSE(shows(kGeneralControl)) << "one page at a time";
    EXPECT_FALSE(screenshot(dialog, "prefs-plux", &error, artefactsFolder("ui/prefs")).empty()) << error;
    // The page's first control stands where PLUX's first control does; on "Transport" (the next
    // row) that is the check box of the switch, its box at the left.
    const MappedView first = program.findViews(kPluxControl).front();
    // "Transport" is the row below PLUX and its "Plug-ins" page.
    ASSERT_TRUE(clickAt(tree.left + 60, lastRowY + 2 * kPrefsRowHeight, &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return !shows(kPluxControl); }, 15000)) << "the row shows no other page";
    ASSERT_TRUE(clickAt(first.left + 7, first.top + first.height / 2, &error)) << error;
    usleep(300000);
    EXPECT_FALSE(screenshot(dialog, "prefs-transport", &error, artefactsFolder("ui/prefs")).empty()) << error;
    ASSERT_TRUE(clickAt(tree.left + 60, lastRowY, &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return shows(kPluxControl); }, 15000));

    ASSERT_TRUE(focusWindow(dialog, &error)) << error;
    ASSERT_TRUE(pressKeys("Return", &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return x.findWindows(kPrefsTitle, false, program.pid()).empty(); }, 15000))
        << "OK did not close the dialog";
    EXPECT_EQ(storedSwitch(), "1") << "OK writes the settings file";
    quit(window);

    window = startPastSplashToStartupView(program, x, {}, &error);
    ASSERT_NE(window, 0u) << error;
    dialog = openPreferences(window, error);
    ASSERT_NE(dialog, 0u) << error;
    EXPECT_TRUE(waitUntil([&] { return shows(kPluxControl); }, 15000)) << "not reopened on the last page";
    EXPECT_FALSE(screenshot(dialog, "prefs-reopened", &error, artefactsFolder("ui/prefs")).empty()) << error;
    ASSERT_TRUE(focusWindow(dialog, &error)) << error;
    ASSERT_TRUE(pressKeys("Escape", &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return x.findWindows(kPrefsTitle, false, program.pid()).empty(); }, 15000));
    quit(window);
    EXPECT_EQ(storedSwitch(), "1") << "the switch came back after the restart and was written again";
}

} // namespace
