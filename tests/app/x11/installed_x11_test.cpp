// The installed program: the build is installed with `cmake --install` into a private prefix P,
// and P/bin/MarrickLive (a link into P/lib/marrick-live/) runs as a user starts it there. It maps
// its main window with the start-up view; the pictures go into <build>/test-artefacts/skin/.
#include "tests/app/x11/liveprogram.h"
#include "tests/support/outsidetool.h"
#include "tests/support/stagedskin.h"

#include <gtest/gtest.h>

#include <filesystem>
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
}

} // namespace
