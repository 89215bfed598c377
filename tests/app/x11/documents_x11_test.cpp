// The project as a document of the frame, as a user meets it:
// - File / "Save New Version" (Ctrl+Alt+S) writes "<folder>/<folder>-01.rlpr" beside the
//   original, which stays as it was; both are well-formed XML, and the window title and the
//   recent list name the new file;
// - after a track rename the Edit menu's first entry reads "Undo" and the step's title; after
//   Ctrl+Z it reads "Undo" alone, greyed, and the second entry "Redo" and the title. The entries
//   are read from the menu popup's named rows in the view map; the open menus are kept as
//   <build>/test-artefacts/frame/edit-undo.png and edit-redo.png;
// - a save onto a disk that became read-only first offers a new file ("The project file is read
//   only!"); on "New" it shows "The project could not be saved, because:" with the system's
//   reason, the file on the disk stays the one saved before, and the change still counts as
//   unsaved: once the disk is writable again the next Ctrl+S stores it.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/newuserroad.h"
#include "tests/app/x11/windowpixels.h"
#include "tests/support/privatetmpfs.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace livetest;

class LiveDocuments : public LiveProgramTest<> {
protected:
    LiveDocuments() : LiveProgramTest("e2e-documents") {}

    // Starts the program and makes the project "<work>/<name>/<name>.rlpr" through the folder
    // selector; the main window through window.
    void startWithNewProject(const std::string& name) {
        std::string error;
        window = startPastSplashToStartupView(program, x, {}, &error);
        ASSERT_NE(window, 0u) << error;
        ASSERT_TRUE(newProjectThroughSelector(program, x, name, projectFile, window, &error))
            << error << "; the program wrote:\n"
            << program.log();
        folder = projectFile.substr(0, projectFile.rfind('/'));
        ASSERT_TRUE(program.waitForViews("TrackName", 8, trackNames)) << "the track view shows no tracks";
    }

    // Track 1 renamed in the track view: one step of the project's history.
    void renameFirstTrack(const std::string& name) {
        std::string error;
        ASSERT_TRUE(replaceFieldText(trackNames.front(), name, 160, &error)) << error;
    }

    // The names of the views the map shows now, in map order.
    std::vector<std::string> mapNames() const {
        std::vector<std::string> names;
        for (const MappedView& view : program.viewMap()) names.push_back(view.name);
        return names;
    }
    std::string describeMap() const {
        std::string text;
        for (const std::string& name : mapNames()) text += "\n  " + name;
        return text;
    }
    // The first view whose name starts with start; an empty view when there is none.
    MappedView viewStarting(const std::string& start) const {
        for (const MappedView& view : program.viewMap())
            if (view.name.rfind(start, 0) == 0) return view;
        return MappedView{};
    }

    // Opens the Edit menu with Alt+E and waits until its first entry starts with "Undo".
    void openEditMenu() {
        std::string error;
        ASSERT_TRUE(focusWindow(window, &error)) << error;
        ASSERT_TRUE(pressKeys("alt+e", &error)) << error;
        ASSERT_TRUE(waitUntil([&] { return viewStarting("Undo").width > 0; }, 15000))
            << "Alt+E opened no Edit menu; the map shows:" << describeMap();
    }
    void closeMenu() {
        std::string error;
        ASSERT_TRUE(pressKeys("Escape", &error)) << error;
        ASSERT_TRUE(waitUntil([&] { return viewStarting("Undo").width == 0; }, 15000))
            << "Escape left the menu open:" << describeMap();
    }

    std::string projectFile;
    std::string folder;
    WindowId window = 0;
    std::vector<MappedView> trackNames;
};

// The recent list as the program keeps it: the text of the defaults file that holds it.
std::string recentListText(const LiveProgram& program) {
    const std::string settings = program.settingsFolder();
    std::string text;
    if (DIR* dir = opendir(settings.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind("Defaults", 0) == 0)
                text += fileBytes(settings + "/" + entry->d_name);
        closedir(dir);
    }
    return text;
}

// How many pixels of the row's text stand out strongly from the row's own colour: a greyed
// (disabled) entry has far fewer than an enabled one.
int strongInk(const WindowPixels& screen, const MappedView& row) {
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    const uint32_t background = screen.at(row.left + 1, row.top + row.height / 2);
    int count = 0;
    for (int y = row.top + 1; y < row.top + row.height - 1; ++y)
        for (int x = row.left + 1; x < row.left + row.width / 2; ++x) {
            const uint32_t pixel = screen.at(x, y);
            int difference = 0;
            for (int shift : {0, 8, 16})
                difference += std::abs(channel(pixel, shift) - channel(background, shift));
            if (difference > 300) ++count;
        }
    return count;
}

TEST_F(LiveDocuments, saveNewVersionWritesTheNumberedFileBesideTheUntouchedOriginal) {
    ASSERT_NO_FATAL_FAILURE(startWithNewProject("Gig"));
    const std::string original = fileBytes(projectFile);
    ASSERT_FALSE(original.empty());
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack("Kick"));

    std::string error;
    ASSERT_TRUE(focusWindow(window, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+alt+s", &error)) << error;
    const std::string version = folder + "/Gig-01.rlpr";
    ASSERT_TRUE(waitForFile(version, kStartTimeoutMs, 1)) << "no new version; the program wrote:\n"
                                                          << program.log();
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<std::string> names = trackNamesOf(version);
        return !names.empty() && names.front() == "Kick";
    })) << "the new version does not hold the renamed track";

    EXPECT_EQ(fileBytes(projectFile), original) << "the original was changed";
    for (const std::string& file : {projectFile, version}) {
        const ToolResult lint = runToolWithin({"xmllint", "--noout", file});
        EXPECT_TRUE(lint.ok()) << file << ": " << lint.describe({"xmllint", "--noout", file});
    }
    EXPECT_TRUE(waitUntil([&] { return x.titleOf(window) == "Marrick Live - Gig-01"; }, 15000))
        << "the title reads \"" << x.titleOf(window) << "\"";
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string recent = recentListText(program);
            const size_t fresh = recent.find("Gig-01.rlpr");
            const size_t older = recent.find("Gig.rlpr");
            return fresh != std::string::npos && (older == std::string::npos || fresh < older);
        },
        15000))
        << "the recent list does not lead with the new version:\n"
        << recentListText(program);
    std::vector<std::string> names = namesInFolder(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Audio", "Gig-01.rlpr", "Gig.rlpr"}))
        << "nothing else is left";
    EXPECT_FALSE(screenshot(window, "save-new-version", &error, artefactsFolder("frame")).empty()) << error;
    program.signal(SIGKILL);
    program.waitForExit();
}

TEST_F(LiveDocuments, theEditMenuNamesTheStepToUndoAndAfterCtrlZTheStepToRedo) {
    ASSERT_NO_FATAL_FAILURE(startWithNewProject("Show"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack("Kick"));

    ASSERT_NO_FATAL_FAILURE(openEditMenu());
    std::string error;
    ASSERT_TRUE(waitUntil([&] { return viewStarting("Undo ").width > 0; }, 15000))
        << "the first entry names no step:" << describeMap();
    const std::string undoTitle = viewStarting("Undo ").name;
    const std::string step = undoTitle.substr(5);
    EXPECT_FALSE(step.empty());
    const std::vector<std::string> before = mapNames();
    const auto undoAt = std::find(before.begin(), before.end(), undoTitle);
    ASSERT_NE(undoAt, before.end());
    ASSERT_NE(undoAt + 1, before.end());
    EXPECT_EQ(*(undoAt + 1), "Redo") << "nothing to redo yet";
    const WindowId root = x.rootWindow();
    EXPECT_FALSE(screenshot(root, "edit-undo", &error, artefactsFolder("frame")).empty()) << error;
    ASSERT_NO_FATAL_FAILURE(closeMenu());

    ASSERT_TRUE(focusWindow(window, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+z", &error)) << error;
    ASSERT_NO_FATAL_FAILURE(openEditMenu());
    ASSERT_TRUE(waitUntil([&] { return viewStarting("Redo ").width > 0; }, 15000))
        << "the second entry names no step after Ctrl+Z:" << describeMap();
    EXPECT_EQ(viewStarting("Redo ").name, "Redo " + step);
    const std::vector<std::string> after = mapNames();
    const auto redoAt = std::find(after.begin(), after.end(), "Redo " + step);
    ASSERT_NE(redoAt, after.end());
    ASSERT_NE(redoAt, after.begin());
    EXPECT_EQ(*(redoAt - 1), "Undo") << "the first entry reads \"Undo\" alone";

    const WindowPixels screen = grabWindow(x, root);
    ASSERT_TRUE(screen.ok());
    EXPECT_FALSE(screenshot(root, "edit-redo", &error, artefactsFolder("frame")).empty()) << error;
    const MappedView undo = program.findViews("Undo").front();
    const MappedView redo = viewStarting("Redo ");
    EXPECT_LT(strongInk(screen, undo) * 2, strongInk(screen, redo)) << "\"Undo\" is not shown disabled";
    ASSERT_NO_FATAL_FAILURE(closeMenu());
    program.signal(SIGKILL);
    program.waitForExit();
}

TEST_F(LiveDocuments, aSaveOnAReadOnlyDiskShowsWhyAndKeepsTheFileAndTheChange) {
    if (runInPrivateMountNamespace()) return;
    const std::string disk = program.workFolder("disk");
    PrivateTmpfs tmpfs(disk, 2 * 1024 * 1024);
    ASSERT_TRUE(tmpfs.isMounted()) << tmpfs.error();
    folder = disk + "/Gig";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    projectFile = folder + "/Gig.rlpr";

    std::string error;
    window = startPastSplash(program, x, {}, &error);
    ASSERT_NE(window, 0u) << error << "; the program wrote:\n" << program.log();
    // The small disk holds less than ten minutes of recording: the folder is taken on "Continue".
    ASSERT_TRUE(makeNewProject(program, x, folder, &error, 8, true)) << error << "; the program wrote:\n"
                                                                     << program.log();
    const std::string saved = fileBytes(projectFile);
    ASSERT_FALSE(saved.empty());
    ASSERT_TRUE(clickView(program, "TrackName", &error)) << error;
    ASSERT_TRUE(runToolWithin({"xdotool", "key", "--repeat", "20", "--delay", "2", "BackSpace"}).ok());
    ASSERT_TRUE(runToolWithin({"xdotool", "type", "--delay", "20", "Kick"}).ok());
    ASSERT_TRUE(pressKeys("Return", &error)) << error;

    ASSERT_TRUE(tmpfs.setReadOnly(true)) << tmpfs.error();
    ASSERT_TRUE(focusWindow(window, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+s", &error)) << error;
    // The file cannot be replaced: the program offers a new file beside it first ("New").
    std::string shown;
    ASSERT_TRUE(waitForProjectMessage(program, "The project file is read only!", &shown))
        << "the save did not notice the read-only file; it wrote:\n"
        << program.log();
    const WindowId question = waitForAlertWindow(x, program.pid());
    ASSERT_NE(question, 0u) << "the question was not shown in a window";
    ASSERT_TRUE(answerWindow(question, "Return", &error)) << error;
    ASSERT_TRUE(waitForProjectMessage(program, "The project could not be saved, because:\n", &shown))
        << "the failed save told nothing; it wrote:\n"
        << program.log();
    EXPECT_NE(shown.find("Read-only file system"), std::string::npos) << "the system's reason: " << shown;
    WindowId alert = 0;
    ASSERT_TRUE(waitUntil([&] {
        alert = waitForAlertWindow(x, program.pid(), 100);
        return alert != 0 && alert != question;
    })) << "the message was not shown in a window";
    EXPECT_TRUE(x.waitUntilDrawn(alert));
    EXPECT_FALSE(screenshot(alert, "read-only-save", &error, artefactsFolder("frame")).empty()) << error;
    ASSERT_TRUE(answerWindow(alert, "Return", &error)) << error;
    EXPECT_EQ(fileBytes(projectFile), saved) << "the file on the disk was changed";
    std::vector<std::string> left = namesInFolder(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Audio", "Gig.rlpr"}));

    // Writable again: the change that could not be stored still counts as unsaved.
    ASSERT_TRUE(tmpfs.setReadOnly(false)) << tmpfs.error();
    ASSERT_TRUE(waitForNoView(program, "Saving Project...")) << "the notification of the failed save stays";
    ASSERT_TRUE(focusWindow(window, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+s", &error)) << error;
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<std::string> names = trackNamesOf(projectFile);
        return !names.empty() && names.front() == "Kick";
    })) << "the renamed track never reached the file; it wrote:\n"
        << program.log();
    EXPECT_EQ(projectMessages(program.log()).size(), 2u) << "the question and the reason only:\n"
                                                         << program.log();
    program.signal(SIGKILL);
    program.waitForExit();
}

} // namespace
