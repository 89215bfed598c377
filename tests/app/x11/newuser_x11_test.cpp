// The road a new user takes through the program, in stages: each TEST starts MarrickLive afresh
// on the dummy device (8 inputs, 2 outputs, 48 kHz, identity inputs) with private folders and
// goes the road's earlier steps again (newuserroad.h) before it judges its own, so a stage that
// passes stands on its own.
// - New Project through the start-up view's button and the folder selector window: the project
//   file "<folder>/<folder>.rlpr" is there at once and well-formed XML, with the tracks
//   "Track 001".."Track 008", track k recording from input bus k and playing to output bus k
//   (the device has two outputs: tracks 3..8 play to no bus), every track sending to the stereo
//   main output; the window shows the eight tracks (picture "project-tracks").
// - Track 1 renamed "Kick" in the track view is saved under that name.
// - The record panel (Ctrl+R) takes production, artist, engineer and director and the two
//   file-name switches, and the project keeps them (picture "record-panel").
// - The meter bridge shows one meter per track; Alt+V the meter view (picture "meter-view").
// - Saved and ended, the program started again opens the project from its recent list.
// - Easy Record (Ctrl+Return) and the lock, the take's files, the save after the stop, the next
//   take's number, also after a restart (picture "record-panel-locked").
// What the program writes is read with xmllint and the audio tools; a missing tool fails.
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "tests/app/x11/newuserroad.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace livetest;

constexpr int kDeviceOutputs = 2;

TEST_F(NewUserRoad, NewProjectMakesOneTrackPerInputOnItsBusses) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Gig"));

    // The file is there at once; until the program writes a new file whole under a temporary
    // name, the first look may find it still being written.
    ToolResult wellFormed;
    EXPECT_TRUE(waitUntil([&] {
        return (wellFormed = runToolWithin({"xmllint", "--noout", projectFile})).ok();
    })) << wellFormed.describe({"xmllint", "--noout", projectFile});
    EXPECT_EQ(read("count(//obj[@class='MAudioTrackEvent'])"), std::to_string(kTrackCount));
    EXPECT_EQ(read("count(//obj[@class='PLUXInputChannel'])"), std::to_string(kTrackCount));
    EXPECT_EQ(read("count(" + outputChannels(1) + ")"), std::to_string(kDeviceOutputs));
    // One stereo main output, and every track sends to it.
    ASSERT_EQ(read("count(" + outputChannels(2) + ")"), "1");
    const std::string mainBus =
        read("string(" + outputChannels(2) + "/member[@name='OwnInputBus']/int[@name='Bus UID']/@value)");
    EXPECT_FALSE(mainBus.empty());
    for (int k = 1; k <= kTrackCount; ++k) {
        SCOPED_TRACE("track " + std::to_string(k));
        char name[16];
        std::snprintf(name, sizeof name, "Track %03d", k);
        EXPECT_EQ(read(trackNamePath(k)), name);
        const std::string inputBus = read(inputBusPath(k));
        EXPECT_FALSE(inputBus.empty());
        EXPECT_EQ(read(trackBusPath(k, "InputBusValue")), inputBus);
        // Tracks beyond the device's outputs play to no bus (bus id 0).
        const std::string outputBus = k <= kDeviceOutputs ? read(outputBusPath(k)) : std::string("0");
        EXPECT_FALSE(outputBus.empty());
        EXPECT_EQ(read(trackBusPath(k, "OutputBusValue")), outputBus);
        EXPECT_EQ(read(trackSendPath(k)), mainBus);
    }
    std::string error;
    EXPECT_FALSE(screenshot(mainWindow, "project-tracks", &error).empty()) << error;
}

TEST_F(NewUserRoad, TrackRenamedInTheTrackViewIsSavedUnderItsName) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Rename"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    EXPECT_TRUE(saveUntil(trackNamePath(1), "Kick"))
        << "after Ctrl+S track 1 is still \"" << read(trackNamePath(1)) << "\" in the project file";
    EXPECT_EQ(read(trackNamePath(2)), "Track 002");
}

TEST_F(NewUserRoad, RecordPanelTakesTheRecordDataAndTheProjectKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Panel"));
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    std::string error;
    EXPECT_FALSE(screenshot(panel, "record-panel", &error).empty()) << error;

    const std::string last = "string(//*[@name='director']/@value)";
    EXPECT_TRUE(saveUntil(last, "Dana Director"))
        << "after Ctrl+S the project file holds the director \"" << read(last) << "\"";
    for (const Field& field : kRecordFields) {
        SCOPED_TRACE(field.view);
        EXPECT_EQ(read(std::string("string(//*[@name='") + field.view + "']/@value)"), field.text);
    }
    for (const char* flag : {"productionForFile", "artistForFile"})
        EXPECT_EQ(read(std::string("string(//*[@name='") + flag + "']/@value)"), "1") << flag;
}

// Easy Record (Ctrl+Return) arms every track, records and locks: each track's file grows under
// a name of the record data and the track's name; while locked, Record, closing the panel and
// Quit change nothing.
TEST_F(NewUserRoad, EasyRecordRecordsEveryTrackAndTheLockRefusesRecordCloseAndQuit) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Show"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    for (int k = 2; k <= kTrackCount; ++k) EXPECT_TRUE(takeGoesOn(takeFile(k, 1))) << takeFile(k, 1);
    std::string error;
    EXPECT_FALSE(screenshot(panel, "record-panel-locked", &error).empty()) << error;

    struct Refusal {
        const char* what;
        std::function<bool(std::string*)> act;
    };
    const Refusal refusals[] = {
        {"Record",
         [&](std::string* why) { return clickView(program, RLRecordPanelController::kNameRecord, why); }},
        {"closing the panel",
         [&](std::string* why) { return clickView(program, RLRecordPanelController::kNameClose, why); }},
        {"Quit", [&](std::string* why) { return focusWindow(mainWindow, why) && pressKeys("ctrl+q", why); }},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        ASSERT_TRUE(refusal.act(&error)) << error;
        EXPECT_TRUE(takeGoesOn(takeFile(1, 1))) << refusal.what << " ended the locked take";
        EXPECT_TRUE(program.running()) << program.endText();
        EXPECT_TRUE(x.isViewable(panel)) << refusal.what << " closed the locked record panel";
    }
}

// After unlock and stop each track's file is whole by the identity signal and the four readers
// and carries the record data; the project is saved with the take's events once the recorder
// is idle; a stop with nothing changed does not save again; the next take ends in "_02".
TEST_F(NewUserRoad, TheStoppedTakeIsWholeSavedOnceAndTheNextIsNumberedOn) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Saved"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    size_t firstTakes = 0;
    for (const std::string& name : namesInFolder(folder + "/Audio"))
        if (name.find("_01.wav") != std::string::npos) ++firstTakes;
    EXPECT_EQ(firstTakes, size_t(kTrackCount)) << "one file per track";
    ASSERT_NO_FATAL_FAILURE(expectWholeTake(1));
    const ToolResult info = runToolWithin({"mediainfo", takeFile(1, 1)});
    ASSERT_TRUE(info.ok()) << info.describe({"mediainfo", takeFile(1, 1)});
    EXPECT_NE(info.output.find("Festival - The Band - Director: Dana Director"), std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("Erin Engineer"), std::string::npos) << "the engineer is not the author:\n"
                                                                    << info.output;
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));

    const std::string saved = stampOf(projectFile);
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("KP_0", &error)) << error;
    EXPECT_FALSE(waitUntil([&] { return stampOf(projectFile) != saved; }, 3000))
        << "a stop without changes saved the project again";

    ASSERT_NO_FATAL_FAILURE(easyRecord(2));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(2));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(2 * kTrackCount));
    ASSERT_NO_FATAL_FAILURE(expectWholeTake(2));
}

// The main window's meter bridge shows one meter per track; Alt+V shows the meter view
// (picture "meter-view").
TEST_F(NewUserRoad, MeterBridgeShowsOneMeterPerTrack) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Meters"));
    MappedView bridge;
    ASSERT_TRUE(program.waitForView("MeterBridge", bridge)) << "the main window has no meter bridge";
    std::vector<MappedView> meters;
    EXPECT_TRUE(program.waitForViews("channelMeter", kTrackCount, meters))
        << "the meter bridge shows " << meters.size() << " meters";
    for (const MappedView& meter : meters) {
        EXPECT_GE(meter.left, bridge.left);
        EXPECT_GE(meter.top, bridge.top);
        EXPECT_LE(meter.left + meter.width, bridge.left + bridge.width);
        EXPECT_LE(meter.top + meter.height, bridge.top + bridge.height);
    }
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("alt+v", &error)) << error;
    // The meter view: the track view goes and a bridge taller than the track view's fills the
    // page with the same eight meters.
    EXPECT_TRUE(waitUntil([&] {
        if (!program.findViews("TrackName").empty()) return false;
        for (const MappedView& view : program.findViews("MeterBridgeView", true))
            if (view.height > bridge.height)
                return program.findViews("channelMeter").size() == size_t(kTrackCount);
        return false;
    })) << "Alt+V showed no meter view with "
        << kTrackCount << " meters";
    EXPECT_FALSE(screenshot(mainWindow, "meter-view", &error).empty()) << error;
}

// Saved and ended, the program started again opens the project from its recent list ("New
// Project..." first, the project below it) with its tracks' names and its record data: an edit
// saved after the opening keeps them.
TEST_F(NewUserRoad, RestartOpensTheProjectFromTheRecentListWithItsNamesAndRecordData) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Return"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    const std::string director = "string(//*[@name='director']/@value)";
    ASSERT_TRUE(saveUntil(director, "Dana Director"));
    ASSERT_NO_FATAL_FAILURE(quitAndOpenAgain("Return"));

    std::string error;
    ASSERT_TRUE(replaceFieldText(trackNames[1], "Snare", kEraseCount, &error)) << error;
    EXPECT_TRUE(saveUntil(trackNamePath(2), "Snare")) << "the opened project was not saved";
    EXPECT_EQ(read(trackNamePath(1)), "Kick");
    for (const Field& field : kRecordFields) {
        SCOPED_TRACE(field.view);
        EXPECT_EQ(read(std::string("string(//*[@name='") + field.view + "']/@value)"), field.text);
    }
    EXPECT_EQ(read("count(//obj[@class='MAudioTrackEvent'])"), std::to_string(kTrackCount));
}

// After a take the program ends; started again, its recent list opens the project with its
// tracks' names, its events and its record data, and the next take is numbered on.
TEST_F(NewUserRoad, RestartOpensTheProjectFromTheRecentListAndTheTakesGoOn) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Again"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    ASSERT_NO_FATAL_FAILURE(quitAndOpenAgain("Again"));
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+r", &error)) << error;
    panel = x.waitForWindow(kRecordPanelTitle, false, program.pid());
    ASSERT_NE(panel, 0u) << "Ctrl+R opened no record panel";
    // Named "…Kick_02": the track's name, the record data and the take count came back.
    ASSERT_NO_FATAL_FAILURE(easyRecord(2));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(2));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(2 * kTrackCount));
    ASSERT_NO_FATAL_FAILURE(expectWholeTake(2));
}

} // namespace
