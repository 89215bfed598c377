// The program as a new user starts and ends it: MarrickLive runs as a child on the test's display
// with private folders and the dummy device (8 in, 2 out, 48 kHz, identity inputs), maps its
// window "Marrick Live" with the start-up view drawn (a screenshot is kept), and ends with exit
// code 0 when the user quits with Ctrl+Q or the start-up view's Quit button, or closes the window.
#include "tests/app/x11/liveprogram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using namespace livetest;

constexpr const char* kStartupMainTitle = "Marrick Live";

class LiveStartup : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.isNamed()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(x.isOpen()) << "the display $DISPLAY names cannot be opened";
        ASSERT_TRUE(program.ok());
    }

    // Starts the program and waits for its main window to be mapped.
    WindowId startToMainWindow(const LiveOptions& options = {}) {
        std::string error;
        EXPECT_TRUE(program.start(options, &error)) << error;
        const WindowId window = x.waitForWindow(kStartupMainTitle, false, program.pid());
        EXPECT_NE(window, 0u) << "no window \"" << kStartupMainTitle << "\" was mapped (" << program.endText()
                              << "); the program wrote:\n"
                              << program.log();
        return window;
    }
    void expectCleanExit(const char* how) {
        const int code = program.waitForExit();
        EXPECT_EQ(code, 0) << how << " left the program " << program.endText() << "; it wrote:\n"
                           << program.log();
    }

    LiveDisplay x;
    LiveProgram program{"e2e-startup"};
};

// The child is killed by the fixture; these judge only the start.
// The picture shows the start-up view with two recent projects in its list.
TEST_F(LiveStartup, MapsTheMainWindowDrawnAndKeepsItsPicture) {
    const std::string gig = program.workFolder("Gig") + "/Gig.rlpr";
    const std::string rehearsal = program.workFolder("Rehearsal") + "/Rehearsal.rlpr";
    ASSERT_TRUE(program.writeRecentProjects({gig, rehearsal}));
    const WindowId window = startToMainWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(x.titleOf(window), kStartupMainTitle);
    EXPECT_TRUE(x.waitUntilDrawn(window)) << "the main window holds one colour only: nothing was drawn";
    MappedView view;
    EXPECT_TRUE(program.waitForView("startupView", view)) << "the view map never showed the start-up view";
    std::string error;
    const std::string picture = screenshot(window, "startup-view", &error);
    EXPECT_FALSE(picture.empty()) << error;
}

// On the JACK server of scripts/test (JACK_DEFAULT_SERVER) instead of the dummy device.
TEST_F(LiveStartup, MapsTheMainWindowOnTheJackServer) {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    if (!server || !*server) GTEST_SKIP() << "no JACK server named (scripts/test starts one)";
    LiveOptions options;
    options.jack = true;
    const WindowId window = startToMainWindow(options);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(x.waitUntilDrawn(window)) << "the main window holds one colour only: nothing was drawn";
    EXPECT_TRUE(program.running()) << program.endText() << "; the program wrote:\n" << program.log();
}

// The start-up view's buttons, each a named view the user can click.
TEST_F(LiveStartup, ShowsTheStartupViewWithItsButtons) {
    const WindowId window = startToMainWindow();
    ASSERT_NE(window, 0u);
    for (const char* name : {"loadSelected", "openOther", "newProject", "settings", "quitProgram"}) {
        MappedView button;
        EXPECT_TRUE(program.waitForView(name, button)) << "the view map never showed \"" << name << "\"";
    }
}

// How a user ends the program from its start-up view; each must end it with exit code 0.
enum class Ending { kCtrlQ, kCloseWindow, kQuitButton };

struct EndingWay {
    const char* name;
    Ending how;
};

// The way's name in the test's name and messages.
void PrintTo(const EndingWay& way, std::ostream* out) {
    *out << way.name;
}

class LiveEnding : public LiveStartup, public ::testing::WithParamInterface<EndingWay> {};

TEST_P(LiveEnding, EndsWithExitCodeZero) {
    const EndingWay& way = GetParam();
    const WindowId window = startToMainWindow();
    ASSERT_NE(window, 0u);
    std::string error;
    MappedView view;
    switch (way.how) {
    case Ending::kCtrlQ:
        // Keys count once the start has finished: the view map is written by the first idle step.
        ASSERT_TRUE(program.waitForView("startupView", view)) << "the program never reached its idle step";
        ASSERT_TRUE(focusWindow(window, &error)) << error;
        ASSERT_TRUE(pressKeys("ctrl+q", &error)) << error;
        break;
    case Ending::kCloseWindow:
        ASSERT_TRUE(x.requestClose(window)) << "the main window does not take WM_DELETE_WINDOW";
        break;
    case Ending::kQuitButton:
        ASSERT_TRUE(clickView(program, "quitProgram", &error)) << error;
        break;
    }
    expectCleanExit(way.name);
}

INSTANTIATE_TEST_SUITE_P(Ways, LiveEnding,
                         ::testing::Values(EndingWay{"CtrlQ", Ending::kCtrlQ},
                                           EndingWay{"CloseWindow", Ending::kCloseWindow},
                                           EndingWay{"QuitButton", Ending::kQuitButton}),
                         [](const ::testing::TestParamInfo<EndingWay>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
