/*
 * Drives the running program with real clicks and keys, then judges it by its take files and its
 * saved project file. The steps hand state on through the fixture's members: the start sets
 * mainWindow, a new project sets folder and trackNames, and filling the record panel sets panel,
 * which recording needs. The path builders only make XPath text, which read and saveUntil evaluate
 * on projectFile. Most steps are void and use fatal assertions, which end only the step itself, so
 * a caller wraps each step in ASSERT_NO_FATAL_FAILURE to stop as well.
 */
#include "tests/app/x11/newuserroad.h"

#include "components/halyx/testsig/checker.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/floattake.h"

#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>

namespace livetest {

// The XPath of track k's (1-based) object in the project file.
std::string trackPath(int k) {
    // The parentheses make [k] count over the whole document; without them it would pick the k-th
    // match under each parent.
    return "(//obj[@class='MAudioTrackEvent'])[" + std::to_string(k) + "]";
}

std::string trackNamePath(int k) {
    return "string(" + trackPath(k) + "/obj[@name='Node']/string[@name='Name']/@value)";
}

// A value of track k's mixer-channel attributes ("InputBusValue", "OutputBusValue").
std::string trackBusPath(int k, const char* value) {
    return "string(" + trackPath(k) +
           "/obj[@name='Track Device']/member[@name='DeviceAttributes']/member[@name='" + value +
           "']/int[@name='Value']/@value)";
}

// Where track k's first send goes.
std::string trackSendPath(int k) {
    return "string(" + trackPath(k) +
           "/obj[@name='Track "
           "Device']/member[@name='DeviceAttributes']/member[@name='SendFolder']/list[@name='Slot']/"
           "item[1]/member[@name='Output']/int[@name='Value']/@value)";
}

// The mixer's input channels, and its output channels with one (mono) or two (stereo) pins.
std::string inputBusPath(int k) {
    return "string((//obj[@class='PLUXInputChannel'])[" + std::to_string(k) +
           "]/member[@name='OutputBus']/int[@name='Bus UID']/@value)";
}

std::string outputChannels(int pins) {
    // The predicate counts the arrangement's list items, so a channel without that list counts 0
    // and matches neither 1 nor 2.
    return "//obj[@class='PLUXOutputChannel'][count(member[@name='OwnInputBus']/member[@name='Input "
           "Arrangement']/list/item)=" +
           std::to_string(pins) + "]";
}

std::string outputBusPath(int k) {
    // The index counts mono channels only, because the pin filter is applied inside the
    // parentheses.
    return "string((" + outputChannels(1) + ")[" + std::to_string(k) +
           "]/member[@name='OwnInputBus']/int[@name='Bus UID']/@value)";
}

long long sizeOf(const std::string& path) {
    struct stat info {};
    // -1 keeps a missing file apart from an empty one, which gives 0; takeGoesOn relies on this.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// The file's identity and time: a save replaces the file, so either changes with a save.
std::string stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    // The nanoseconds are not padded: inode 12 at 5 s and 7 ns gives "12:5.7". Compare stamps for
    // equality only, not for order.
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// A folder that cannot be opened gives an empty list, just like an empty one. The names come in
// readdir's order, unsorted.
std::vector<std::string> namesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

void expectIdentityTake(const std::string& path, const std::vector<float>& samples, int input,
                        int sampleRate) {
    halyx::testsig::Checker checker(input, -1, 24);
    checker.feed(samples.data(), int64(samples.size()));
    checker.finish();
    EXPECT_TRUE(checker.isClean()) << checker.describe();
    ExpectedAudio expected;
    expected.channels = 1;
    expected.sampleRate = sampleRate;
    // The length comes from the samples already read, so the file check must agree with the
    // program's own reader.
    expected.frames = int64_t(samples.size());
    EXPECT_TRUE(checkAudioFile(path, expected));
}

void NewUserRoad::SetUp() {
    // With no display named the test is skipped; a display that is named but cannot be opened is a
    // failure.
    if (!x.isNamed()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x.isOpen()) << "the display $DISPLAY names cannot be opened";
    ASSERT_TRUE(program.ok());
    // The take files are read back with the program's own reader, which knows a file type
    // once it is registered.
    ASSERT_TRUE(WaveFileHandler::registerWaveFiles());
}

void NewUserRoad::startProgram() {
    std::string error;
    mainWindow = startPastSplashToStartupView(program, x, options, &error);
    ASSERT_NE(mainWindow, 0u) << error;
}

void NewUserRoad::newProject(const std::string& name) {
    std::string error;
    ASSERT_TRUE(newProjectThroughSelector(program, x, name, projectFile, mainWindow, &error)) << error;
    folder = program.workFolder(name);
    ASSERT_TRUE(program.waitForViews("TrackName", kTrackCount, trackNames))
        << "the track view never showed " << kTrackCount << " tracks";
}

void NewUserRoad::renameFirstTrack() {
    std::string error;
    // takeFile expects this same name in track 1's file names, so the rename must come before the
    // first recording.
    ASSERT_TRUE(replaceFieldText(trackNames.front(), "Kick", kEraseCount, &error)) << error;
}

void NewUserRoad::fillRecordPanel() {
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+r", &error)) << error;
    panel = x.waitForWindow(kRecordPanelTitle, false, program.pid());
    ASSERT_NE(panel, 0u) << "Ctrl+R opened no record panel";
    for (const Field& field : kRecordFields) {
        MappedView view;
        ASSERT_TRUE(program.waitForView(field.view, view)) << "the record panel has no field " << field.view;
        ASSERT_TRUE(replaceFieldText(view, field.text, kEraseCount, &error)) << error;
    }
    // These two switches put "Festival" and "The Band" into the file names, the prefix takeFile
    // builds.
    for (const char* box :
         {RLRecordPanelController::kNameProductionInFileName, RLRecordPanelController::kNameArtistInFileName})
        ASSERT_TRUE(clickView(program, box, &error)) << error;
}

// For example, takeFile(1, 2) ends in "Kick_02.wav" and takeFile(3, 1) in "Track 003_01.wav". The
// path follows folder, so a test that records elsewhere sets folder first.
std::string NewUserRoad::takeFile(int k, int take) const {
    char name[64];
    if (k == 1)
        std::snprintf(name, sizeof name, "Kick_%02d.wav", take);
    else
        std::snprintf(name, sizeof name, "Track %03d_%02d.wav", k, take);
    return folder + "/Audio/Festival - The Band - " + name;
}

bool NewUserRoad::takeGoesOn(const std::string& path) {
    const long long before = sizeOf(path);
    // A missing file fails at once, without waiting.
    return before >= 0 && waitUntil([&] { return sizeOf(path) > before; });
}

// The take number is not sent to the program; it only says which file to expect, so it must be the
// number the program uses next.
void NewUserRoad::easyRecord(int take) {
    std::string error;
    ASSERT_TRUE(focusWindow(panel, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+Return", &error)) << error;
    ASSERT_TRUE(waitForFile(takeFile(1, take), kStartTimeoutMs, 64 * 1024))
        << "Easy Record wrote no growing take " << takeFile(1, take) << "; the Audio folder holds "
        << namesInFolder(folder + "/Audio").size() << " files";
    ASSERT_TRUE(takeGoesOn(takeFile(1, take))) << "the take does not go on";
}

void NewUserRoad::unlockAndStop(int take) {
    std::string error;
    ASSERT_TRUE(clickView(program, RLRecordPanelController::kNameLock, &error)) << error;
    ASSERT_TRUE(clickView(program, RLRecordPanelController::kNameRecord, &error)) << error;
    // Track 1's next file is the sign that the take has ended: for take 1 this waits for
    // "Kick_02.wav".
    ASSERT_TRUE(waitForFile(takeFile(1, take + 1)))
        << "after unlock and Record the take did not end: no next take " << takeFile(1, take + 1);
    // Record off ends the take; the transport plays on. The user's Stop ends it: the save after
    // the take waits for the transport to stop.
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("KP_0", &error)) << error;
    // The recorder closes the files after the stop: each reads back as a take and stops growing.
    for (int k = 1; k <= kTrackCount; ++k) {
        const std::string path = takeFile(k, take);
        long long last = -1;
        int still = 0;
        EXPECT_TRUE(waitUntil([&] {
            const long long now = sizeOf(path);
            // Counts polls in a row with an unchanged size: 100, 200, 200, 200, 200, 200, 200
            // gives 0, 0, 1, 2, 3, 4, 5 and passes on the seventh. A missing file also counts as
            // unchanged (-1), but reads back empty and so never passes.
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 5 && !readFloatTake(path).empty();
        })) << path
            << " was never closed as a whole take";
    }
}

void NewUserRoad::waitForSavedEvents(int events) {
    const std::string count = "count(//obj[@class='MAudioEvent'])";
    // The count covers the whole project, not one take: two takes of eight tracks need 16. xpathOf
    // is polled directly because read would record a test failure for a try that did not finish.
    ASSERT_TRUE(waitUntil([&] { return xpathOf(projectFile, count).output == std::to_string(events); }))
        << "after the stop the project was not saved with " << events << " audio events (it holds "
        << read(count) << ")";
}

void NewUserRoad::expectWholeTake(int take) {
    int64_t frames = -1;
    for (int k = 1; k <= kTrackCount; ++k) {
        const std::string path = takeFile(k, take);
        SCOPED_TRACE(path);
        const std::vector<float> samples = readFloatTake(path);
        ASSERT_FALSE(samples.empty()) << "no mono take there";
        // The first track's length becomes the measure for the others.
        if (frames < 0) frames = int64_t(samples.size());
        EXPECT_EQ(int64_t(samples.size()), frames) << "the tracks' takes differ in length";
        // Tracks count from 1 and inputs from 0, so track 1 must carry input 0's signal.
        expectIdentityTake(path, samples, k - 1, sampleRate);
    }
}

void NewUserRoad::quitAndOpenAgain(const std::string& name) {
    // Without this check a failed quit would return here and a second program would be started.
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_NO_FATAL_FAILURE(openAgain(name));
}

void NewUserRoad::quit() {
    std::string error;
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(pressKeys("ctrl+q", &error)) << error;
    ASSERT_EQ(program.waitForExit(), 0) << "Quit left the program " << program.endText() << "; it wrote:\n"
                                        << program.log();
}

void NewUserRoad::openAgain(const std::string& name) {
    std::string error;
    ASSERT_NO_FATAL_FAILURE(startProgram());
    MappedView list;
    ASSERT_TRUE(program.waitForView("recentList", list)) << "the start-up view has no recent list";
    ASSERT_TRUE(clickAt(list.left + 20, list.top + 6, &error)) << error;
    // The click lands near the top of the list, and Down then moves on to the project's row.
    ASSERT_TRUE(pressKeys("Down", &error)) << error;
    ASSERT_TRUE(clickView(program, "loadSelected", &error)) << error;
    // Replaces the window id startProgram stored, so later steps focus the project's window.
    mainWindow = x.waitForWindow(std::string("Marrick Live - ") + name, false, program.pid());
    ASSERT_NE(mainWindow, 0u) << "the recent list did not open the project";
    ASSERT_TRUE(program.waitForViews("TrackName", kTrackCount, trackNames)) << "the project shows no tracks";
}

std::string NewUserRoad::read(const std::string& expression) {
    const ToolResult result = xpathOf(projectFile, expression);
    // Not fatal, since the method returns a value: the failure is recorded and the caller still
    // gets the output.
    EXPECT_TRUE(result.started && result.finished)
        << result.describe({"xmllint", "--xpath", expression, projectFile});
    return result.output;
}

// Ctrl+S is sent once and only the check is repeated. Pass an expression whose value the save
// changes; one that already gives expected ends the wait at once.
bool NewUserRoad::saveUntil(const std::string& expression, const std::string& expected) {
    std::string error;
    EXPECT_TRUE(focusWindow(mainWindow, &error)) << error;
    EXPECT_TRUE(pressKeys("ctrl+s", &error)) << error;
    return waitUntil([&] { return xpathOf(projectFile, expression).output == expected; });
}

} // namespace livetest
