// The installed program: the build is installed with `cmake --install` into a private prefix P,
// and P/bin/MarrickLive (a link into P/lib/marrick-live/) runs as a user starts it there. It maps
// its main window with the start-up view from P/lib/marrick-live/Skins/skin/skin.xml, shows what
// the installed files say, and without them tells "Could not load GUI Resources!" and ends. The
// pictures go into <build>/test-artefacts/skin/.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogram.h"
#include "tests/app/x11/windowpixels.h"
#include "tests/support/outsidetool.h"
#include "tests/support/stagedskin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace livetest;

constexpr const char* kMainTitle = "Marrick Live";
// cmake --install copies the program of about 100 MB: generous on a loaded machine.
constexpr int kInstallTimeoutMs = 180000;

class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.isNamed()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(x.isOpen()) << "the display $DISPLAY names cannot be opened";
        ASSERT_TRUE(program.ok());
        prefix = program.workFolder("prefix");
        const std::vector<std::string> install{cmakeCommand(), "--install", buildTreeFolder(), "--prefix",
                                               prefix};
        const ToolRun installed = runTool(install, std::string(), kInstallTimeoutMs);
        ASSERT_TRUE(installed.started && installed.finished && installed.exitCode == 0)
            << "cmake --install failed (exit " << installed.exitCode << "):\n"
            << installed.output;
        options.program = prefix + "/bin/MarrickLive";
    }

    // Starts the installed program and waits for its main window.
    WindowId startToMainWindow() {
        std::string error;
        EXPECT_TRUE(program.start(options, &error)) << error;
        const WindowId window = x.waitForWindow(kMainTitle, false, program.pid());
        EXPECT_NE(window, 0u) << "no window \"" << kMainTitle << "\" was mapped (" << program.endText()
                              << "); the program wrote:\n"
                              << program.log();
        return window;
    }

    // Replaces the first `from` in the file by `to`; false when the file does not hold it.
    static bool replaceInFile(const std::string& path, const std::string& from, const std::string& to) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string content = text.str();
        const size_t at = content.find(from);
        if (at == std::string::npos) return false;
        content.replace(at, from.size(), to);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        return bool(out);
    }

    LiveDisplay x;
    LiveProgram program{"e2e-installed"};
    LiveOptions options;
    std::string prefix;
};

TEST_F(InstalledProgram, LinksTheProgramFromBinAndRunsWithItsStartupView) {
    namespace fs = std::filesystem;
    const fs::path link = options.program;
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/marrick-live/MarrickLive"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/lib/marrick-live/Skins/skin/skin.xml"));

    const WindowId window = startToMainWindow();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(x.waitUntilDrawn(window)) << "the main window holds one colour only: nothing was drawn";
    MappedView view;
    EXPECT_TRUE(program.waitForView("startupView", view)) << "the view map never showed the start-up view";
    std::string error;
    EXPECT_FALSE(screenshot(window, "installed-startup-view", &error, artefactsFolder("skin")).empty())
        << error;
    // The skin it shows is the installed one.
    const std::string loaded = "skin: loaded " + prefix + "/lib/marrick-live/Skins/skin/skin.xml";
    EXPECT_NE(program.log().find(loaded), std::string::npos) << "the program wrote:\n" << program.log();
}

// The installed files are what the program shows: the main window's background colour and a
// title changed there show at the next start.
TEST_F(InstalledProgram, ShowsTheColourAndTitleOfItsInstalledFiles) {
    const std::string skin = prefix + "/lib/marrick-live/Skins/skin/";
    ASSERT_TRUE(replaceInFile(skin + "scheme.xml", "<color name=\"dialogback\" value=\"#F0F0F0\"/>",
                              "<color name=\"dialogback\" value=\"#204060\"/>"));
    ASSERT_TRUE(replaceInFile(skin + "main/parts/startup.xml", "title=\"Recent Projects\"",
                              "title=\"Recent Shows\""));
    const WindowId window = startToMainWindow();
    ASSERT_NE(window, 0u);
    MappedView label;
    EXPECT_TRUE(program.waitForView("Recent Shows", label)) << "the view map shows no label \"Recent Shows\"";
    MappedView startup;
    ASSERT_TRUE(program.waitForView("startupView", startup));
    ASSERT_TRUE(x.waitUntilDrawn(window));
    // A point of the start-up view right of its buttons, where only the background is drawn.
    uint32_t colour = 0;
    EXPECT_TRUE(waitUntil([&] {
        const WindowPixels pixels = grabWindow(x, window);
        colour = pixels.at(startup.left - pixels.screenLeft + 800, startup.top - pixels.screenTop + 400);
        return colour == 0x204060u;
    })) << std::hex
        << "the background is 0x" << colour;
    std::string error;
    EXPECT_FALSE(screenshot(window, "installed-changed-colour", &error, artefactsFolder("skin")).empty())
        << error;
}

// Without its skin the installed program tells so and ends without a main window.
TEST_F(InstalledProgram, WithoutItsSkinsTheStartEndsAfterTheAlert) {
    std::filesystem::remove_all(prefix + "/lib/marrick-live/Skins");
    std::string error;
    ASSERT_TRUE(program.start(options, &error)) << error;
    MappedView text;
    ASSERT_TRUE(program.waitForView("alertText", text)) << "no alert; the program wrote:\n" << program.log();
    EXPECT_NE(program.log().find("skin: no skin loaded (0 skin packs found)"), std::string::npos)
        << program.log();
    const WindowId alert = waitForAlertWindow(x, program.pid());
    ASSERT_NE(alert, 0u);
    EXPECT_FALSE(screenshot(alert, "installed-no-skin-alert", &error, artefactsFolder("skin")).empty())
        << error;
    ASSERT_TRUE(answerWindow(alert, "Return", &error)) << error;
    EXPECT_EQ(program.waitForExit(), 0) << program.endText() << "; the program wrote:\n" << program.log();
    EXPECT_TRUE(x.findWindows(kMainTitle, false, program.pid()).empty());
}

} // namespace
