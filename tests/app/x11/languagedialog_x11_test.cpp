// The interface language as a user switches it: with a string table "translation.xml" (us and
// de) beside the program, the preferences page "General" lists both languages in its "Language"
// menu; choosing "Deutsch" and OK writes "lang.cfg" holding exactly "de" and shows the restart
// message; after a restart the menu bar and the dialog's window title are German (the bar's
// picture differs from the English one). A file "RUZERAZUV" beside the program keeps the program
// in US English and files no "Language" preference. The program runs from a program folder of
// the case's own (a link to the built program beside a copy of its skins); the pictures are kept
// in <build>/test-artefacts/ui/prefs/.
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/windowpixels.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace livetest;

// The table beside the program: the menu bar's titles, the menu entry and the dialog's title.
constexpr const char* kLanguageTable =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Translation><LanguageTable><language key=\"us\">American English</language>"
    "<language key=\"de\">Deutsch</language></LanguageTable><StringTable>\n"
    "<String Key=\"File\"><us>=</us><de>Datei</de></String>\n"
    "<String Key=\"Edit\"><us>=</us><de>Bearbeiten</de></String>\n"
    "<String Key=\"Project\"><us>=</us><de>Projekt</de></String>\n"
    "<String Key=\"Help\"><us>=</us><de>Hilfe</de></String>\n"
    "<String Key=\"Preferences...\"><us>=</us><de>Einstellungen...</de></String>\n"
    "<String Key=\"Preferences\"><us>=</us><de>Einstellungen</de></String>\n"
    "</StringTable></Translation>\n";
// The tree's rows, as the tree viewer draws them.
constexpr int kTreeRowHeight = 16;
constexpr int kTreeFirstRowCentre = 13;
constexpr const char* kRestartMessage =
    "You must restart the application for the language switch to take effect.";

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LiveLanguageDialog : public LiveProgramTest<> {
protected:
    LiveLanguageDialog() : LiveProgramTest("e2e-language") {}

    void SetUp() override {
        LiveProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        options.program = program.makeProgramFolder("prog", &error);
        ASSERT_FALSE(options.program.empty()) << error;
        folder = options.program.substr(0, options.program.find_last_of('/'));
        std::ofstream(folder + "/translation.xml", std::ios::binary) << kLanguageTable;
    }

    bool shows(const std::string& name) const { return !program.findViews(name).empty(); }

    // The menu's entry (by its title) opens the dialog of that title.
    WindowId openPreferences(WindowId mainWindow, const std::string& menu, const std::string& entry,
                             const std::string& title, std::string& error) {
        if (!focusWindow(mainWindow, &error) || !clickView(program, menu, &error, 15000)) return 0;
        if (!clickView(program, entry, &error, 15000)) return 0;
        return x.waitForWindow(title, false, program.pid(), 15000);
    }
    void quit(WindowId mainWindow) {
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(pressKeys("ctrl+q", &error)) << error;
        EXPECT_EQ(program.waitForExit(), 0) << program.log();
    }
    WindowPixels menuBar(WindowId window) {
        MappedView bar;
        EXPECT_TRUE(program.waitForView("MenuBar", bar));
        const WindowPixels whole = grabWindow(x, window);
        WindowPixels part;
        part.width = 200;
        part.height = bar.height;
        for (int y = 0; y < part.height; ++y)
            for (int column = 0; column < part.width; ++column) part.rgb.push_back(whole.at(column, y));
        return part;
    }

    LiveOptions options;
    std::string folder;
};

TEST_F(LiveLanguageDialog, ChoosingDeutschStoresDeAndTheNextStartIsGerman) {
    std::string error;
    WindowId window = startPastSplashToStartupView(program, x, options, &error);
    ASSERT_NE(window, 0u) << error;
    ASSERT_TRUE(x.waitUntilDrawn(window));
    const WindowPixels english = menuBar(window);
    EXPECT_FALSE(screenshot(window, "language-us", &error, artefactsFolder("ui/prefs")).empty()) << error;
    WindowId dialog = openPreferences(window, "File", "Preferences...", "Preferences", error);
    ASSERT_NE(dialog, 0u) << error << "\n" << program.log();
    ASSERT_TRUE(clickView(program, "Language", &error, 15000))
        << "no language menu on the first page " << error;
    ASSERT_TRUE(waitUntil([&] { return shows("American English") && shows("Deutsch"); }, 15000))
        << "the menu does not list both languages of the table";
    ASSERT_TRUE(clickView(program, "Deutsch", &error)) << error;
    ASSERT_TRUE(focusWindow(dialog, &error)) << error;
    ASSERT_TRUE(pressKeys("Return", &error)) << error;
    const std::string stored = program.settingsFolder() + "/lang.cfg";
    ASSERT_TRUE(waitForFile(stored, 15000, 2)) << "OK stored no language";
    EXPECT_EQ(fileBytes(stored), "de") << "exactly the two bytes of the code";
    ASSERT_TRUE(waitUntil([&] { return shows(kRestartMessage); }, 15000)) << "no restart message";
    const WindowId alert = x.waitForWindow("alert", false, program.pid(), 15000);
    ASSERT_NE(alert, 0u);
    ASSERT_TRUE(focusWindow(alert, &error)) << error;
    ASSERT_TRUE(pressKeys("Return", &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return x.findWindows("Preferences", false, program.pid()).empty(); }, 15000));
    quit(window);

    window = startPastSplashToStartupView(program, x, options, &error);
    ASSERT_NE(window, 0u) << error;
    ASSERT_TRUE(waitUntil([&] { return shows("Datei") && shows("Bearbeiten") && shows("Hilfe"); }, 15000))
        << "the menu bar is not German";
    EXPECT_FALSE(shows("File"));
    ASSERT_TRUE(x.waitUntilDrawn(window));
    const WindowPixels german = menuBar(window);
    EXPECT_FALSE(screenshot(window, "language-de", &error, artefactsFolder("ui/prefs")).empty()) << error;
    ASSERT_TRUE(english.ok() && german.ok());
    EXPECT_NE(english.rgb, german.rgb) << "the German menu bar looks like the English one";
    dialog = openPreferences(window, "Datei", "Einstellungen...", "Einstellungen", error);
    EXPECT_NE(dialog, 0u) << "the dialog's window title is not German " << error;
    if (dialog) {
        ASSERT_TRUE(focusWindow(dialog, &error)) << error;
        ASSERT_TRUE(pressKeys("Escape", &error)) << error;
        ASSERT_TRUE(
            waitUntil([&] { return x.findWindows("Einstellungen", false, program.pid()).empty(); }, 15000));
    }
    quit(window);
}

TEST_F(LiveLanguageDialog, TheMarkerBesideTheProgramKeepsUsEnglishAndFilesNoLanguage) {
    std::ofstream(folder + "/RUZERAZUV") << "";
    std::string error;
    // A stored German choice does not count with the marker.
    ASSERT_TRUE(program.writeDefaults("Unused", {}));
    std::ofstream(program.settingsFolder() + "/lang.cfg", std::ios::binary) << "de";
    const WindowId window = startPastSplashToStartupView(program, x, options, &error);
    ASSERT_NE(window, 0u) << error;
    ASSERT_TRUE(waitUntil([&] { return shows("File") && shows("Help"); }, 15000)) << "not US English";
    const WindowId dialog = openPreferences(window, "File", "Preferences...", "Preferences", error);
    ASSERT_NE(dialog, 0u) << error;
    ASSERT_TRUE(x.waitUntilDrawn(dialog));
    EXPECT_FALSE(screenshot(dialog, "language-marker", &error, artefactsFolder("ui/prefs")).empty()) << error;
    // Without the language, filed first, "Editing" comes first: the rows one by one until the
    // General page ("Maximum Undo Steps") shows.
    MappedView tree;
    ASSERT_TRUE(program.waitForView("preferencesTree", tree, 15000));
    bool general = false;
    for (int row = 0; !general && row * kTreeRowHeight + kTreeFirstRowCentre < tree.height; ++row) {
        ASSERT_TRUE(clickAt(tree.left + 60, tree.top + kTreeFirstRowCentre + row * kTreeRowHeight, &error))
            << error;
        general = waitUntil([&] { return shows("Maximum Undo Steps"); }, 1500);
    }
    ASSERT_TRUE(general) << "no General page";
    EXPECT_FALSE(shows("Language")) << "no language preference is filed";
    ASSERT_TRUE(focusWindow(dialog, &error)) << error;
    ASSERT_TRUE(pressKeys("Escape", &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return x.findWindows("Preferences", false, program.pid()).empty(); }, 15000));
    quit(window);
    EXPECT_EQ(fileBytes(program.settingsFolder() + "/lang.cfg"), "de") << "the stored choice stays";
}

} // namespace
