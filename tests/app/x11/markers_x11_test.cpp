// Markers and the media pool as the user of the live program meets them (the road's steps are
// newuserroad.h, on the dummy device). The song position is moved by the transport's own keys:
// "Return to Zero" (keypad decimal) and "Nudge Right" (Ctrl+keypad plus), which steps one second
// in the project's seconds display. Markers are judged by the saved project, read with xmllint:
// - "Insert Marker" (Shift+M) at 2 s, 5 s and 9 s numbers the markers 1, 2 and 3, each its own
//   undo step: Edit, Undo takes the last away, two more undos the others, and redo brings them
//   back one at a time. "Locate Next Marker" (Shift+N) from 3 s goes to the marker at 5 s: the
//   marker inserted there lies at 5 s.
// - "Show Marker Track" of the Project menu puts the marker track above the tracks, its lane with a
//   line at each marker's time on the ruler, and the menu then offers "Hide Marker Track" (picture
//   "marker-track-shown" in test-artefacts/pool).
// - After a take the saved project is well-formed XML and holds, under "Marker Track", the markers
//   with "ID" 1 and 2, and under "Pool" a "Media Tree" whose "Audio" folder holds the take's clips.
//   Started again on the project, the program saves both back, and the next marker takes ID 3.
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/media/ppool.h"
#include "tests/app/x11/newuserroad.h"
#include "tests/app/x11/windowpixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace livetest;

// The key of each transport command the cases use (the live program's command table).
constexpr const char* kMarkersReturnToZero = "KP_Decimal";
constexpr const char* kMarkersNudgeRight = "ctrl+KP_Add";
constexpr const char* kMarkersInsert = "shift+m";
constexpr const char* kMarkersLocateNext = "shift+n";
constexpr const char* kMarkersUndo = "ctrl+z";
constexpr const char* kMarkersRedo = "ctrl+shift+z";

// The menu bar's titles File, Edit and Project lie side by side from its left end; a point this
// far in lies on each (the titles are drawn at fixed widths for the product's font).
constexpr int kMarkersEditTitleX = 50;
constexpr int kMarkersProjectTitleX = 90;

std::string markersNarrow(const char16_t* text) {
    std::string narrow;
    for (const char16_t* c = text; *c; ++c) narrow += char(*c);
    return narrow;
}

// The marker events of the saved project's marker track, in the track's order.
std::string markersPath() {
    return "//obj[@name='Marker Track']//obj[@class='MMarkerEvent']";
}

// The clips the pool's "Audio" folder holds: the tree keeps each entry apart and names its clip
// by the clip's object ID under "DataObject".
std::string markersAudioFolderClips() {
    const std::string audio = markersNarrow(PPool::kAudioFolderName);
    const std::string folder = "//obj[@class='PPool'][@name='Pool']/obj[@name='" +
                               std::string(PPool::kMediaTreeKey) +
                               "']//obj[@class='GTreeEntry'][string[@name='Name']/@value='" + audio + "']";
    const std::string entries =
        "//obj[@class='GTreeEntry'][@ID = " + folder + "/list[@name='SubEntries']/item/@value]";
    return "//obj[@class='PAudioClip'][@ID = " + entries + "/obj[@name='DataObject']/@ID]";
}

// The columns where a lane's row through its middle leaves the lane's own colour (its most
// common one there): the first column of each run of other colours.
std::vector<int> markersLaneLines(const WindowPixels& picture, const MappedView& lane) {
    const int y = lane.centerY();
    std::map<uint32_t, int> counts;
    for (int x = lane.left; x < lane.left + lane.width; ++x) ++counts[picture.at(x, y)];
    uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            background = colour;
        }
    std::vector<int> lines;
    for (int x = lane.left; x < lane.left + lane.width; ++x)
        if (picture.at(x, y) != background && (x == lane.left || picture.at(x - 1, y) == background))
            lines.push_back(x);
    return lines;
}

// The ruler's first tick, where 0 s lies: the first light column of its bottom row.
int markersRulerZero(const WindowPixels& picture, const MappedView& ruler) {
    const int y = ruler.top + ruler.height - 2;
    for (int x = ruler.left; x < ruler.left + ruler.width; ++x) {
        const uint32_t rgb = picture.at(x, y);
        if (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 3 * 150) return x;
    }
    return -1;
}

class MarkersRoad : public NewUserRoad {
protected:
    // Every marker as "ID@start seconds", separated by spaces, from the project file.
    std::string savedMarkers() {
        const std::string count = read("count(" + markersPath() + ")");
        std::string list;
        for (int k = 1; k <= std::atoi(count.c_str()); ++k) {
            const std::string marker = "(" + markersPath() + ")[" + std::to_string(k) + "]";
            if (!list.empty()) list += ' ';
            list += read("string(" + marker + "/int[@name='" + MMarkerEvent::kIdKey + "']/@value)") + "@" +
                    read("string(" + marker + "/float[@name='Start']/@value)");
        }
        return list;
    }

    // Saves (Ctrl+S) until the project file holds these markers; fails the case when it never did.
    void expectSavedMarkers(const std::string& expected) {
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(pressKeys("ctrl+s", &error)) << error;
        std::string last;
        EXPECT_TRUE(waitUntil([&] { return (last = savedMarkers()) == expected; }))
            << "the saved markers are \"" << last << "\", not \"" << expected << "\"";
    }

    // The song position to whole seconds: back to zero, then one nudge per second.
    void locate(int seconds) {
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(pressKeys(kMarkersReturnToZero, &error)) << error;
        if (seconds > 0) {
            ASSERT_TRUE(pressKeysRepeated(kMarkersNudgeRight, seconds, &error)) << error;
        }
    }

    void press(const char* keys) {
        std::string error;
        ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
        ASSERT_TRUE(pressKeys(keys, &error)) << error;
    }

    void insertMarkerAt(int seconds) {
        ASSERT_NO_FATAL_FAILURE(locate(seconds));
        ASSERT_NO_FATAL_FAILURE(press(kMarkersInsert));
    }

    // Opens the menu below the title at that point of the menu bar; the rows then show in the
    // view map under their titles.
    void openMenu(int titleX) {
        MappedView bar;
        ASSERT_TRUE(program.waitForView("MenuBar", bar)) << "the main window has no menu bar";
        std::string error;
        ASSERT_TRUE(clickAt(bar.left + titleX, bar.centerY(), &error)) << error;
    }

    // The pool's "Audio" folder of the saved project holds one clip per take file of the first
    // take, each naming its file.
    void expectTakeClipsInAudioFolder() {
        EXPECT_EQ(read("count(" + markersAudioFolderClips() + ")"), std::to_string(kTrackCount));
        for (int k = 1; k <= kTrackCount; ++k) {
            const std::string file = takeFile(k, 1);
            const std::string name = file.substr(file.find_last_of('/') + 1);
            EXPECT_EQ(read("count(" + markersAudioFolderClips() +
                           "[obj[@name='Path']/string[@name='Name']/@value='" + name + "'])"),
                      "1")
                << "the Audio folder holds no clip of " << name;
        }
    }
};

TEST_F(MarkersRoad, InsertMarkerNumbersEachAsAnUndoStepAndLocateNextMarkerGoesToTheNext) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Marks"));
    for (int seconds : {2, 5, 9}) ASSERT_NO_FATAL_FAILURE(insertMarkerAt(seconds));
    ASSERT_NO_FATAL_FAILURE(expectSavedMarkers("1@2 2@5 3@9"));

    // Edit, Undo in the menu (its entry names the step: "Undo" and the step's title) takes the
    // last marker away.
    ASSERT_NO_FATAL_FAILURE(openMenu(kMarkersEditTitleX));
    std::string error;
    MappedView undo;
    ASSERT_TRUE(waitUntil([&] {
        for (const MappedView& view : program.viewMap())
            if (view.name.rfind("Undo ", 0) == 0 && view.width > 0) {
                undo = view;
                return true;
            }
        return false;
    })) << "the Edit menu shows no entry that undoes a step";
    ASSERT_TRUE(clickAt(undo.centerX(), undo.centerY(), &error)) << error;
    ASSERT_NO_FATAL_FAILURE(expectSavedMarkers("1@2 2@5"));

    // Each insertion was a step of its own: undo and redo go one marker at a time.
    const std::pair<const char*, const char*> steps[] = {
        {kMarkersUndo, "1@2"}, {kMarkersUndo, ""}, {kMarkersRedo, "1@2"}, {kMarkersRedo, "1@2 2@5"}};
    for (const auto& [keys, markers] : steps) {
        SCOPED_TRACE(std::string(keys) + " to \"" + markers + "\"");
        ASSERT_NO_FATAL_FAILURE(press(keys));
        ASSERT_NO_FATAL_FAILURE(expectSavedMarkers(markers));
    }

    // From 3 s the next marker is the one at 5 s; a marker inserted there shows where the song
    // position went, and takes the free ID 3.
    ASSERT_NO_FATAL_FAILURE(locate(3));
    ASSERT_NO_FATAL_FAILURE(press(kMarkersLocateNext));
    ASSERT_NO_FATAL_FAILURE(press(kMarkersInsert));
    ASSERT_NO_FATAL_FAILURE(expectSavedMarkers("1@2 2@5 3@5"));
}

TEST_F(MarkersRoad, ShowMarkerTrackPutsTheMarkerTrackIntoTheTrackView) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Shown"));
    for (int seconds : {2, 5}) ASSERT_NO_FATAL_FAILURE(insertMarkerAt(seconds));
    ASSERT_NO_FATAL_FAILURE(expectSavedMarkers("1@2 2@5"));
    EXPECT_EQ(program.findViews("TrackName").size(), size_t(kTrackCount)) << "the marker track shows already";

    ASSERT_NO_FATAL_FAILURE(openMenu(kMarkersProjectTitleX));
    std::string error;
    ASSERT_TRUE(clickView(program, "Show Marker Track", &error)) << error;
    // The marker track's row comes first, above the tracks, and carries no track number.
    std::vector<MappedView> names;
    ASSERT_TRUE(program.waitForViews("TrackName", kTrackCount + 1, names))
        << "the track view shows " << names.size() << " rows after \"Show Marker Track\"";
    std::vector<MappedView> rows = program.findViews("TrackRow");
    ASSERT_EQ(rows.size(), size_t(kTrackCount + 1));
    for (const MappedView& row : rows) EXPECT_GE(row.top, rows.front().top);
    for (const MappedView& number : program.findViews("1"))
        EXPECT_GT(number.top, rows.front().top) << "the first row is numbered 1: it is no marker track";
    EXPECT_FALSE(screenshot(mainWindow, "marker-track-shown", &error, artefactsFolder("pool")).empty())
        << error;
    // Its lane draws a line at each marker: at 2 s and 5 s of the ruler, the second two and a
    // half times as far from the ruler's zero as the first, whatever the zoom.
    const std::vector<MappedView> rulers = program.findViews("Ruler");
    std::vector<MappedView> lanes = program.findViews("Events");
    ASSERT_FALSE(rulers.empty());
    ASSERT_EQ(lanes.size(), size_t(kTrackCount + 1));
    std::vector<int> lines;
    int zero = -1;
    EXPECT_TRUE(waitUntil([&] {
        const WindowPixels picture = grabWindow(x, mainWindow);
        lines = markersLaneLines(picture, lanes.front());
        zero = markersRulerZero(picture, rulers.front());
        return lines.size() == 2 && zero >= 0;
    })) << "the marker lane shows "
        << lines.size() << " lines";
    if (lines.size() == 2 && zero >= 0) {
        EXPECT_GT(lines[0], zero);
        EXPECT_NEAR(double(lines[1] - zero), 2.5 * double(lines[0] - zero), 2.0)
            << "lines at " << lines[0] << " and " << lines[1] << ", the ruler's zero at " << zero;
    }

    // The Project menu now offers to hide it, and hiding it takes the row away again.
    ASSERT_NO_FATAL_FAILURE(openMenu(kMarkersProjectTitleX));
    MappedView hide;
    ASSERT_TRUE(program.waitForView("Hide Marker Track", hide, 10000))
        << "the Project menu still offers \"Show Marker Track\" while the marker track shows";
    ASSERT_TRUE(clickAt(hide.centerX(), hide.centerY(), &error)) << error;
    EXPECT_TRUE(waitUntil([&] { return program.findViews("TrackName").size() == size_t(kTrackCount); }))
        << "\"Hide Marker Track\" left the marker track in the track view";
}

TEST_F(MarkersRoad, TheSavedProjectKeepsMarkersAndTakesInItsPoolAndARestartBringsThemBack) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Kept"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    for (int seconds : {2, 5}) ASSERT_NO_FATAL_FAILURE(insertMarkerAt(seconds));
    ASSERT_NO_FATAL_FAILURE(expectSavedMarkers("1@2 2@5"));

    for (const char* session : {"recorded", "reopened"}) {
        SCOPED_TRACE(std::string("the session that ") + session);
        const ToolResult wellFormed = runToolWithin({"xmllint", "--noout", projectFile});
        EXPECT_TRUE(wellFormed.ok()) << wellFormed.describe({"xmllint", "--noout", projectFile});
        for (const char* id : {"1", "2"})
            EXPECT_EQ(read("count(" + markersPath() + "[int[@name='" + MMarkerEvent::kIdKey + "']/@value='" +
                           id + "'])"),
                      "1")
                << "the marker track holds no marker with ID " << id;
        ASSERT_NO_FATAL_FAILURE(expectTakeClipsInAudioFolder());
        if (std::string(session) == "reopened") break;

        ASSERT_NO_FATAL_FAILURE(quitAndOpenAgain("Kept"));
        // The reopened program holds both markers: the next one takes ID 3, and its save
        // writes the markers and the pool back.
        ASSERT_NO_FATAL_FAILURE(insertMarkerAt(9));
        ASSERT_NO_FATAL_FAILURE(expectSavedMarkers("1@2 2@5 3@9"));
    }
}

} // namespace
