// A project with a folder, takes on lanes, a virtual group and coloured tracks, as the live
// program on the dummy device meets it. The project is first the new-user road's (newuserroad.h):
// eight tracks, one take each, the identity signal of the track's input. With the program closed,
// the test rewrites it with the program's own reader and writer (structuredproject.h): the first
// three tracks go into the folder "Band" with their takes on lanes 0, 1 and 2, a virtual group on
// the fourth track binds the fourth and fifth tracks' takes, and those two tracks get colours.
// Opened from the start-up view's recent list and saved, then opened again:
// - the main window shows the project (picture "structured-project" in test-artefacts/model);
// - every take the project's events play reads back whole as its input's identity signal: the
//   tracks have no lanes switched on (the project window that gives tracks lane nodes is not
//   there), so every lane's take plays;
// - saved again, the file's XML equals the fixture's under `xmllint --c14n`: the folder with its
//   tracks and their mixer channels, the lanes, the group with its members and the colours come
//   back as they were stored.
// The fixture is the program's own save of the rewritten file (the rewrite runs without the
// device, which numbers the mixer's busses otherwise); the file holds the structure both as
// written and as the program saved it.
#include "tests/app/x11/newuserroad.h"
#include "tests/app/x11/structuredproject.h"

#include "sequencer/model/edit/events/mvirtualgroupevent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace livetest;

// The file's canonical XML, or "" with the reason in error.
std::string structureCanonical(const std::string& path, std::string* error) {
    const std::vector<std::string> argv = {"xmllint", "--c14n", path};
    const ToolResult run = runToolWithin(argv);
    if (!run.ok()) {
        *error = run.describe(argv);
        return {};
    }
    return run.output;
}

// The first line where two texts differ, with its number, for a message.
std::string structureFirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0, line = 1;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        if (a[at] == '\n') ++line;
        ++at;
    }
    auto lineAround = [at](const std::string& text) {
        const size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = begin == std::string::npos ? 0 : begin + 1;
        return text.substr(from, text.find('\n', at) - from);
    };
    return "line " + std::to_string(line) + ":\n  written: " + lineAround(a) +
           "\n  saved:   " + lineAround(b);
}

class StructuredProjectRoad : public NewUserRoad {
protected:
    // Starts the program again and opens the project from the start-up view's recent list.
    void openFromRecentList(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        MappedView list;
        ASSERT_TRUE(program.waitForView("recentList", list)) << "the start-up view has no recent list";
        std::string error;
        ASSERT_TRUE(clickAt(list.left + 20, list.top + 6, &error)) << error;
        ASSERT_TRUE(pressKeys("Down", &error)) << error;
        ASSERT_TRUE(clickView(program, "loadSelected", &error)) << error;
        mainWindow = x.waitForWindow(std::string("Marrick Live - ") + name, false, program.pid());
        ASSERT_NE(mainWindow, 0u) << "the recent list did not open the project; the program wrote:\n"
                                  << program.log();
    }

    // Ctrl+S in the main window; waits until the file was written anew.
    void save() {
        const std::string before = stampOf(projectFile);
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(pressKeys("ctrl+s", &error)) << error;
        ASSERT_TRUE(waitUntil([&] { return stampOf(projectFile) != before; })) << "Ctrl+S saved nothing";
    }

    // The project file holds the structure the writer gave it, and a mixer channel for each
    // track.
    void expectStructure(const char* when) {
        SCOPED_TRACE(when);
        // The folder's tracks are written after the roots, named by object ID in its list.
        const std::string folder = "//obj[@class='MFolderTrack']";
        EXPECT_EQ(read("string(" + folder + "/obj[@name='Node']/string[@name='Name']/@value)"),
                  kStructuredFolderName);
        EXPECT_EQ(read("count(//obj[@class='MAudioTrackEvent'][@ID = " + folder +
                       "/obj[@name='Node']/list[@name='Tracks']/item/@value])"),
                  std::to_string(kStructuredFolderTracks));
        EXPECT_EQ(read("count(//obj[@class='PLUXAudioChannel'])"), std::to_string(kTrackCount))
            << "a track lost its mixer channel";
        for (int lane = 1; lane < kStructuredFolderTracks; ++lane)
            EXPECT_EQ(read("count(//obj[@class='MAudioEvent'][int[@name='Lane']/@value='" +
                           std::to_string(lane) + "'])"),
                      "1")
                << "no take on lane " << lane;
        EXPECT_EQ(
            read("string(//obj[@class='MVirtualGroupEvent']/obj[@name='Node']/string[@name='Name']/@value)"),
            kStructuredGroupName);
        // Its members are the fourth and fifth tracks' takes.
        const std::string members = "//obj[@class='MVirtualGroupEvent']/obj[@name='Node']/list[@name='" +
                                    std::string(MVirtualGroup::kMembersKey) + "']/item/@value";
        EXPECT_EQ(read("count(//obj[@class='MAudioEvent'][@ID = " + members + "])"), "2")
            << "the group lost its members";
        EXPECT_EQ(read("string(//obj[@class='MAudioTrackEvent']/member[@name='Additional "
                       "Attributes']/int[@name='Farb']/@value)"),
                  std::to_string(kStructuredColorIndex));
        EXPECT_EQ(read("string(//obj[@class='MAudioTrackEvent']/member[@name='Additional "
                       "Attributes']/int[@name='Colr']/@value)"),
                  std::to_string(kStructuredColorValue));
        EXPECT_EQ(read("count(//obj[@class='MAudioEvent'])"), std::to_string(kTrackCount));
    }

    void quit() {
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(pressKeys("ctrl+q", &error)) << error;
        ASSERT_EQ(program.waitForExit(), 0)
            << "Quit left the program " << program.endText() << "; it wrote:\n"
            << program.log();
    }
};

TEST_F(StructuredProjectRoad, aFolderLanesAGroupAndColoursOpenPlayTheirTakesAndSaveAsTheyWereWritten) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Gig"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    ASSERT_NO_FATAL_FAILURE(quit());

    std::string error;
    ASSERT_TRUE(writeStructuredProject(projectFile, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(expectStructure("as written"));

    // The program opens it and saves it as the fixture: the tracks' mixer state is then the
    // program's own (the writer ran without the device, which numbers the busses).
    ASSERT_NO_FATAL_FAILURE(openFromRecentList("Gig"));
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_NO_FATAL_FAILURE(expectStructure("as the program saved it"));
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string fixture = program.workFolder("fixture") + "/Gig.rlpr";
    std::filesystem::copy_file(projectFile, fixture, std::filesystem::copy_options::overwrite_existing);

    ASSERT_NO_FATAL_FAILURE(openFromRecentList("Gig"));
    // The folder is expanded: its tracks show beside the others.
    std::vector<MappedView> names;
    EXPECT_TRUE(program.waitForViews("TrackName", kTrackCount, names))
        << "the project shows " << names.size() << " tracks";
    EXPECT_TRUE(x.waitUntilDrawn(mainWindow));
    EXPECT_FALSE(screenshot(mainWindow, "structured-project", &error, artefactsFolder("model")).empty())
        << error;
    // Every take plays from a whole file of its input's identity signal.
    ASSERT_NO_FATAL_FAILURE(expectWholeTake(1));

    // Saved again, the file is the fixture.
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string expected = structureCanonical(fixture, &error);
    ASSERT_FALSE(expected.empty()) << error;
    const std::string saved = structureCanonical(projectFile, &error);
    ASSERT_FALSE(saved.empty()) << error;
    EXPECT_TRUE(saved == expected) << "the saved project differs from the fixture at "
                                   << structureFirstDifference(expected, saved);
}

} // namespace
