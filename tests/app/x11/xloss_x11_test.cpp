// The program's ends that come from outside, as a user's session brings them:
// - the X display goes away under a running take (the X server ends, the session closes), also
//   while the settings window or the "Open Project" file selector is up over the main window: the
//   take is finished as the user's stop finishes it (every file whole, the project saved with
//   the take's events), and the program ends with exit code 1 and a line on stderr that names
//   the display, instead of Xlib's exit, which aborted in the static destruction under the
//   running engine ("pure virtual method called") with the files' headers never written;
// - the X display goes away with unsaved edits and no take: the track renamed after the last save
//   is in the project's backup copy (which the next opening of the project offers), the project
//   file is as it was saved, and a line on stderr says where the edit went;
// - SIGTERM (the session's end) while a window of the program is up over the main window: the
//   settings window, the folder selector's modal loop and an alert's modal loop each end like
//   the main loop does, with exit code 0.
// The display-loss case runs on an X server of its own (Xvfb with openbox on :140..:149), which it
// kills mid-take.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/newuserroad.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace livetest;

// The server is made before the road's display connection and program, which take it from
// $DISPLAY.
struct OwnXServer {
    PrivateXServer server{140, 149};
};

class DisplayGone : public OwnXServer, public NewUserRoad {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        NewUserRoad::SetUp();
    }
    // The display goes under the running take: the program finishes and saves it, and ends with
    // exit code 1 and the line that names the lost display.
    void killTheDisplayAndExpectTheTakeSaved() {
        const std::string display = server.name();
        server.kill();

        const int code = program.waitForExit();
        ASSERT_NE(code, -2) << "the program still runs without its display; it wrote:\n" << program.log();
        EXPECT_EQ(code, 1) << "the program ended with " << program.endText() << "; it wrote:\n"
                           << program.log();
        EXPECT_NE(program.log().find("the connection to the X display \"" + display + "\" was lost"),
                  std::string::npos)
            << "no message names the lost display; the program wrote:\n"
            << program.log();
        EXPECT_EQ(audioEventCountOf(projectFile), kTrackCount) << "the project was not saved with the take";
        expectWholeTake(1);
    }
};

TEST_F(DisplayGone, aRunningTakeIsFinishedAndSavedAndTheProgramEndsWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Gig"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    // Easy Record locks the take: only the program's own end may stop it now.
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    ASSERT_NO_FATAL_FAILURE(killTheDisplayAndExpectTheTakeSaved());
}

// The same with a window up over the main window during the take: the settings window (F2, a
// floating window) or the "Open Project" file selector (Ctrl+O, a modal dialog, whose loop the
// session ends from inside). The take is finished and saved all the same.
struct WindowUpCase {
    const char* name;
    const char* keys;
    const char* title;
};

void PrintTo(const WindowUpCase& c, std::ostream* out) {
    *out << c.name;
}

class DisplayGoneUnder : public DisplayGone, public ::testing::WithParamInterface<WindowUpCase> {};

TEST_P(DisplayGoneUnder, aRunningTakeIsFinishedAndSaved) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Gig"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys(GetParam().keys, &error)) << error;
    ASSERT_NE(x.waitForWindow(GetParam().title, false, program.pid()), 0u)
        << GetParam().keys << " opened no window \"" << GetParam().title << "\"";
    ASSERT_TRUE(takeGoesOn(takeFile(1, 1))) << "the take stopped when the window opened";
    ASSERT_NO_FATAL_FAILURE(killTheDisplayAndExpectTheTakeSaved());
}

INSTANTIATE_TEST_SUITE_P(Windows, DisplayGoneUnder,
                         ::testing::Values(WindowUpCase{"Settings", "F2", "Settings"},
                                           WindowUpCase{"OpenProject", "ctrl+o", "Open Project"}),
                         [](const ::testing::TestParamInfo<WindowUpCase>& info) {
                             return std::string(info.param.name);
                         });

// No take runs: the renamed track cannot be asked about any more, so it goes into "Gig.bak" and the
// project file stays as New Project saved it.
TEST_F(DisplayGone, anUnsavedEditGoesIntoTheBackupCopyAndTheProjectFileStays) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Gig"));
    const std::string saved = fileBytes(projectFile);
    ASSERT_FALSE(saved.empty());
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    // The record panel opens after the rename's Return was handled: the edit is in the project.
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+r", &error)) << error;
    ASSERT_NE(x.waitForWindow(kRecordPanelTitle, false, program.pid()), 0u)
        << "Ctrl+R opened no record panel";

    const std::string display = server.name();
    server.kill();
    const int code = program.waitForExit();
    ASSERT_NE(code, -2) << "the program still runs without its display; it wrote:\n" << program.log();
    EXPECT_EQ(code, 1) << "the program ended with " << program.endText() << "; it wrote:\n" << program.log();
    const std::string backup = folder + "/Gig.bak";
    const std::vector<std::string> kept = trackNamesOf(backup);
    ASSERT_FALSE(kept.empty()) << backup << " holds no project; the program wrote:\n" << program.log();
    EXPECT_EQ(kept.front(), "Kick") << "the backup copy lacks the renamed track";
    EXPECT_EQ(fileBytes(projectFile), saved) << "the project file was written without being asked";
    EXPECT_NE(program.log().find("are in the backup copy \"" + backup + "\""), std::string::npos)
        << "no line says where the edit went; the program wrote:\n"
        << program.log();
    EXPECT_NE(program.log().find("the connection to the X display \"" + display + "\" was lost"),
              std::string::npos)
        << program.log();
}

// Where the user is when the session ends.
enum class Place { kSettingsWindow, kFolderSelector, kAlert };

struct SessionEndCase {
    const char* name;
    Place place;
};

void PrintTo(const SessionEndCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionEnd : public LiveProgramTest<::testing::TestWithParam<SessionEndCase>> {
protected:
    SessionEnd() : LiveProgramTest("e2e-sessionend") {}
};

TEST_P(SessionEnd, sigtermEndsTheProgramWhateverWindowIsUp) {
    std::string error;
    switch (GetParam().place) {
    case Place::kSettingsWindow:
        ASSERT_NE(startPastSplashToStartupView(program, x, {}, &error), 0u) << error;
        ASSERT_TRUE(clickView(program, "settings", &error)) << error;
        ASSERT_NE(x.waitForWindow("Settings", false, program.pid()), 0u)
            << "the settings window never showed";
        break;
    case Place::kFolderSelector:
        ASSERT_NE(startPastSplashToStartupView(program, x, {}, &error), 0u) << error;
        ASSERT_TRUE(clickView(program, "newProject", &error)) << error;
        ASSERT_NE(x.waitForWindow("Set Project Folder", false, program.pid()), 0u)
            << "the folder selector never showed";
        break;
    case Place::kAlert: {
        // A file of an older program from the command line: its refusal is an alert.
        const std::string path = program.workFolder("Foreign") + "/Old.mpr";
        ASSERT_TRUE(writeChunkProjectFile(path, nullptr, nullptr, 0)) << path;
        LiveOptions options;
        options.arguments = {path};
        ASSERT_TRUE(program.start(options, &error)) << error;
        ASSERT_NE(waitForAlertWindow(x, program.pid()), 0u) << "the alert never showed";
        break;
    }
    }
    program.signal(SIGTERM);
    const int code = program.waitForExit();
    EXPECT_EQ(code, 0) << "SIGTERM left the program " << program.endText() << "; it wrote:\n"
                       << program.log();
}

INSTANTIATE_TEST_SUITE_P(Places, SessionEnd,
                         ::testing::Values(SessionEndCase{"SettingsWindow", Place::kSettingsWindow},
                                           SessionEndCase{"FolderSelector", Place::kFolderSelector},
                                           SessionEndCase{"Alert", Place::kAlert}),
                         [](const ::testing::TestParamInfo<SessionEndCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
