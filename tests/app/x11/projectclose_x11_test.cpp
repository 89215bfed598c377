// How the program treats a project the user already has, on the road a new user takes (the
// dummy device, a window manager): a double click on a project in the start-up view's recent
// list opens that project; New Project in the folder of an existing project asks before it
// replaces the file, and a No keeps the file byte for byte; Quit with unsaved changes asks, so
// that a Cancel keeps the program and the project, and a Save keeps the edit, and so does the
// session's end (SIGTERM). Each question is
// kept as a picture in the artefacts folder.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/newuserroad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace livetest;

// The start-up list's rows: "New Project..." first, then the recent projects, the latest first.
// A row is the list font's size plus 8 pixels high (24 with the look's font): this is the middle
// of the second row.
constexpr int kProjectRowY = 36;

class ProjectCloseRoad : public NewUserRoad {
protected:
    // Renames track 1 "Kick" and saves; the file then holds the name.
    void renameAndSave() {
        ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
        ASSERT_TRUE(saveUntil(trackNamePath(1), "Kick")) << "Ctrl+S did not save the renamed track";
    }

    // Ctrl+Q in the main window ends a program that has nothing unsaved.
    void quitSaved() {
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(pressKeys("ctrl+q", &error)) << error;
        ASSERT_EQ(program.waitForExit(), 0)
            << "Quit left the program " << program.endText() << "; it wrote:\n"
            << program.log();
    }

    // Waits for the program's question (an alert whose text holds part); its picture is kept.
    void waitForQuestion(const std::string& part, const std::string& picture) {
        ASSERT_TRUE(waitUntil([&] {
            for (const MappedView& view : program.viewMap())
                if (view.name.find(part) != std::string::npos) return true;
            return false;
        })) << "no question \""
            << part << "\" was shown; the program wrote:\n"
            << program.log();
        const WindowId alert = waitForAlertWindow(x, program.pid());
        ASSERT_NE(alert, 0u) << "the question was not shown in a window";
        EXPECT_TRUE(x.waitUntilDrawn(alert));
        std::string error;
        EXPECT_FALSE(screenshot(alert, picture, &error).empty()) << error;
    }

    // Presses the question's button by its text ("alertButton1".."alertButton3").
    void answer(const std::string& button) {
        std::string error;
        ASSERT_TRUE(clickView(program, button, &error)) << error;
        ASSERT_TRUE(waitForNoView(program, button)) << "the question stays";
    }

    // Double-clicks the recent list's first project row.
    void doubleClickFirstRecentProject() {
        MappedView list;
        ASSERT_TRUE(program.waitForView("recentList", list)) << "the start-up view has no recent list";
        std::string error;
        ASSERT_TRUE(doubleClickAt(list.left + 20, list.top + kProjectRowY, &error)) << error;
    }
};

TEST_F(ProjectCloseRoad, aDoubleClickOnARecentProjectOpensThatProject) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Recent"));
    ASSERT_NO_FATAL_FAILURE(renameAndSave());
    ASSERT_NO_FATAL_FAILURE(quitSaved());
    const std::string saved = fileBytes(projectFile);
    ASSERT_FALSE(saved.empty());

    ASSERT_NO_FATAL_FAILURE(startProgram());
    std::string error;
    EXPECT_FALSE(screenshot(mainWindow, "recent-list", &error).empty()) << error;
    ASSERT_NO_FATAL_FAILURE(doubleClickFirstRecentProject());
    mainWindow = x.waitForWindow("Marrick Live - Recent", false, program.pid());
    EXPECT_TRUE(x.findWindows("Set Project Folder", false, program.pid()).empty())
        << "the double click opened New Project";
    ASSERT_NE(mainWindow, 0u) << "the double click did not open the project; the program wrote:\n"
                              << program.log();
    ASSERT_TRUE(program.waitForViews("TrackName", kTrackCount, trackNames)) << "the project shows no tracks";
    EXPECT_FALSE(screenshot(mainWindow, "recent-opened", &error).empty()) << error;
    EXPECT_EQ(read(trackNamePath(1)), "Kick");
    EXPECT_EQ(fileBytes(projectFile), saved) << "opening the project changed its file";
}

TEST_F(ProjectCloseRoad, newProjectInTheFolderOfAProjectAsksAndNoKeepsTheFile) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Existing"));
    ASSERT_NO_FATAL_FAILURE(renameAndSave());
    ASSERT_NO_FATAL_FAILURE(quitSaved());
    const std::string saved = fileBytes(projectFile);
    ASSERT_FALSE(saved.empty());

    // Started again, New Project offers the folder chosen last: OK at once.
    ASSERT_NO_FATAL_FAILURE(startProgram());
    std::string error;
    ASSERT_TRUE(clickView(program, "newProject", &error)) << error;
    const WindowId selector = x.waitForWindow("Set Project Folder", false, program.pid());
    ASSERT_NE(selector, 0u) << "New Project showed no folder selector";
    ASSERT_TRUE(answerWindow(selector, "Return", &error)) << error;
    ASSERT_NO_FATAL_FAILURE(waitForQuestion("Existing.rlpr", "new-project-over-existing"));
    EXPECT_EQ(fileBytes(projectFile), saved) << "the file was replaced before the answer";
    // "Cancel" (the first button, the default) keeps the project as it was.
    ASSERT_NO_FATAL_FAILURE(answer("alertButton1"));
    EXPECT_TRUE(program.running()) << program.endText();
    EXPECT_FALSE(waitUntil([&] { return fileBytes(projectFile) != saved; }, 3000))
        << "the project file was replaced after No";
    EXPECT_EQ(read(trackNamePath(1)), "Kick");
    // The start-up view comes back.
    MappedView list;
    EXPECT_TRUE(program.waitForView("recentList", list)) << "the start-up view did not come back";
}

// How the user ends the program: Ctrl+Q in the main window, or the session's end (SIGTERM, which
// the program hears as the system's question whether it may end).
struct QuitWay {
    const char* name;
    const char* keys; // null: SIGTERM
};

class QuitWithChanges : public ProjectCloseRoad, public ::testing::WithParamInterface<QuitWay> {
protected:
    void askToQuit() {
        if (!GetParam().keys) {
            program.signal(SIGTERM);
            return;
        }
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(pressKeys(GetParam().keys, &error)) << error;
    }
};

TEST_P(QuitWithChanges, asksCancelKeepsAndSaveKeepsTheEdit) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Unsaved"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    const std::string picture = std::string("quit-with-changes-") + GetParam().name;
    ASSERT_NO_FATAL_FAILURE(askToQuit());
    ASSERT_NO_FATAL_FAILURE(waitForQuestion("Do you want to save", picture));
    // Cancel (the third button): the program, the project and its track view stay.
    ASSERT_NO_FATAL_FAILURE(answer("alertButton3"));
    EXPECT_TRUE(program.running()) << program.endText();
    EXPECT_TRUE(program.waitForViews("TrackName", kTrackCount, trackNames)) << "the project was closed";
    EXPECT_EQ(read(trackNamePath(1)), "Track 001") << "Cancel saved the project";

    ASSERT_NO_FATAL_FAILURE(askToQuit());
    ASSERT_NO_FATAL_FAILURE(waitForQuestion("Do you want to save", picture + "-again"));
    // Save (the first button), then the program ends with the edit in the file.
    ASSERT_NO_FATAL_FAILURE(answer("alertButton1"));
    ASSERT_EQ(program.waitForExit(), 0) << "Quit left the program " << program.endText() << "; it wrote:\n"
                                        << program.log();
    EXPECT_EQ(read(trackNamePath(1)), "Kick") << "the renamed track was lost";
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitWithChanges,
                         ::testing::Values(QuitWay{"CtrlQ", "ctrl+q"}, QuitWay{"Sigterm", nullptr}),
                         [](const ::testing::TestParamInfo<QuitWay>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
