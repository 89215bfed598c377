// The media pool as a user meets it, through the program on the dummy device (the take is the
// new-user road's, newuserroad.h; the pool's own steps are poolroad.h); pictures are kept in
// <build>/test-artefacts/pool:
// - A take whose "Audio" folder was renamed while the program was closed: reopening the project
//   shows "Resolve Missing Files" with the take's files ("missing-files"); its "Folder" button on
//   the renamed folder relinks every file and closes the panel, and the project saved then names
//   the renamed folder's files, which are the recorded takes byte for byte (the identity signal
//   of each input, read back whole).
// - A copied project folder opened from its new place asks "The project file has been moved!"
//   with both folders ("moved-question"): "Cancel" opens nothing and leaves the copy's file as it
//   was; "New (1)" opens the project working in the copy (the copy's stored record folder, the
//   original's, is refused when the program asks about it), and its saved file names the copy's
//   takes only, which are the recorded ones.
// - "Delete Unused Audio Files" after two takes, one in a record folder outside the project's
//   folder and one in its "Audio" folder, both played by the project's events: no take goes to
//   the freedesktop Trash of the program's data folder, every take stays where it is byte for
//   byte, and nothing is asked. The project opened again on a device of fewer inputs and
//   "Restore Default Setup" (its data-loss question answered "Remove") leaves one track per
//   input: the command then moves the removed tracks' takes inside the project's folder to the
//   Trash (each file byte for byte, its ".trashinfo" naming where it was), leaves the kept
//   tracks' takes where they are, and lets every take outside the project's folder be, without a
//   question.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/poolroad.h"

#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlrecordfolderprompt.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/editors/media/pmissingfilespanel.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/ppool.h"
#include "tests/support/floattake.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace livetest;

// The program's texts (plain ASCII) for the view map and window titles.
std::string poolAscii(const char16* text) {
    std::string out;
    for (; text && *text; ++text) out += char(*text);
    return out;
}

// The tracks the device of fewer inputs keeps (one per input) when the project is set up again.
constexpr int kPoolKeptTracks = 5;

std::string poolText8(const char8* text) {
    return text ? std::string(text) : std::string();
}

// The question's first line, as the view map begins its name.
std::string poolFirstLine(const char8* text) {
    const std::string whole = poolText8(text);
    return whole.substr(0, whole.find('\n'));
}

// The original path a ".trashinfo" file names (its "Path=" line, percent escapes undone); "" when
// it names none.
std::string poolTrashedFrom(const std::string& info) {
    const std::string key = "\nPath=";
    const size_t at = info.find(key);
    if (info.compare(0, 12, "[Trash Info]") != 0 || at == std::string::npos) return {};
    std::string path;
    for (size_t i = at + key.size(); i < info.size() && info[i] != '\n'; ++i) {
        if (info[i] == '%' && i + 2 < info.size()) {
            path += char(std::stoi(info.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += info[i];
        }
    }
    return path;
}

// Whether the view map shows the record-folder question for the folder (its text's line breaks
// as blanks).
bool poolRecordFolderAsked(const LiveProgram& program, const std::string& nativeFolder) {
    const FNPath folder(FNFileSystem::fromNativePath(nativeFolder.c_str()).text16(), FPath::kFolder);
    String question;
    RLRecordFolderPrompt::makeQuestion(folder, question);
    const std::string text = question.text8();
    const std::string lead = text.substr(0, text.find('\n')) + " " + nativeFolder;
    for (const MappedView& view : program.viewMap())
        if (view.name.compare(0, lead.size(), lead) == 0) return true;
    return false;
}

// Every take file of the project names the folder, and no other folder is named.
void expectTakesIn(const std::string& projectFile, const std::string& nativeFolder) {
    const std::vector<std::string> folders = poolWaveFolders(projectFile);
    ASSERT_FALSE(folders.empty()) << projectFile << " names no take file";
    for (const std::string& stored : folders) EXPECT_EQ(stored, poolStoredFolderText(nativeFolder));
}

// The files are what was recorded, byte for byte, and each reads back as its input's identity
// signal.
void expectRecordedTakes(const std::vector<std::string>& paths, const std::vector<std::string>& recorded) {
    ASSERT_EQ(paths.size(), recorded.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        ASSERT_FALSE(recorded[i].empty()) << "the take was not recorded";
        EXPECT_TRUE(fileBytes(paths[i]) == recorded[i]) << "the file is not the recorded take";
        const std::vector<float> samples = readFloatTake(paths[i]);
        ASSERT_FALSE(samples.empty());
        expectIdentityTake(paths[i], samples, int(i), 48000);
    }
}

using PoolRelink = PoolRoad;

TEST_F(PoolRelink, aRenamedAudioFolderIsListedAsMissingAndFolderRelinksEveryTake) {
    ASSERT_NO_FATAL_FAILURE(recordOneTake("Relink"));
    const std::vector<std::string> recorded = takeBytes(1);
    ASSERT_NO_FATAL_FAILURE(quit());
    // No blanks: the selector's path field types none yet.
    const std::string renamed = folder + "/AudioMoved";
    std::error_code failed;
    std::filesystem::rename(folder + "/" + poolAscii(PPool::kAudioFolderName), renamed, failed);
    ASSERT_FALSE(failed) << failed.message();

    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_NO_FATAL_FAILURE(loadFirstRecentProject());
    const WindowId panel =
        x.waitForWindow(poolAscii(PMissingFilesPanel::kTitle), false, program.pid(), kProjectStartTimeoutMs);
    ASSERT_NE(panel, 0u) << "no \"Resolve Missing Files\" panel; the program wrote:\n" << program.log();
    EXPECT_TRUE(x.waitUntilDrawn(panel));
    // One line of the list per take file.
    MappedView list;
    ASSERT_TRUE(program.waitForView(PMissingFilesPanel::kListName, list)) << "the panel has no list";
    int lines = -1;
    EXPECT_TRUE(waitUntil([&] { return (lines = poolCountTextLines(x, list)) == kTrackCount; }))
        << "the list shows " << lines << " lines for " << kTrackCount << " missing take files";
    std::string error;
    EXPECT_FALSE(poolScreenshot(panel, "missing-files", &error).empty()) << error;

    ASSERT_TRUE(clickView(program, PMissingFilesPanel::kFolderButtonName, &error)) << error;
    const WindowId selector = x.waitForWindow("Select folder with file: ", true, program.pid());
    ASSERT_NE(selector, 0u) << "\"Folder\" showed no folder selector";
    MappedView field;
    ASSERT_TRUE(program.waitForView("path", field)) << "the folder selector has no path field";
    ASSERT_TRUE(replaceFieldText(field, renamed, kEraseCount, &error)) << error;
    EXPECT_TRUE(waitUntil([&] { return !x.isViewable(panel); }))
        << "the panel stayed open: a file was not relinked";
    ASSERT_NO_FATAL_FAILURE(waitForProjectWindow("Relink"));

    // The relinked project saved names the renamed folder's files only.
    const std::string stale = "count(//obj[@class='FNPath'][string[@name='Path']/@value='" +
                              poolStoredFolderText(folder + "/" + poolAscii(PPool::kAudioFolderName)) + "'])";
    ASSERT_TRUE(saveUntil(stale, "0")) << "the saved project still names the old folder";
    ASSERT_NO_FATAL_FAILURE(expectTakesIn(projectFile, renamed));
    EXPECT_EQ(audioEventCountOf(projectFile), kTrackCount);
    std::vector<std::string> relinked;
    for (int k = 1; k <= kTrackCount; ++k)
        relinked.push_back(renamed + "/" + std::filesystem::path(takeFile(k, 1)).filename().string());
    expectRecordedTakes(relinked, recorded);
}

// The answers to the moved-project question, in the order they are given to one program.
struct MovedAnswer {
    const char* what;
    const char* button; // the alert's button place of the answer
    bool opens;
};

using PoolMoved = PoolRoad;

TEST_F(PoolMoved, aCopiedProjectAsksForItsFolderAndCancelOpensNothingWhileNewWorksInTheCopy) {
    ASSERT_NO_FATAL_FAILURE(recordOneTake("Band"));
    const std::vector<std::string> recorded = takeBytes(1);
    const std::string original = folder;
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string copy = program.workFolder("BandCopy");
    std::error_code failed;
    std::filesystem::copy(original, copy, std::filesystem::copy_options::recursive, failed);
    ASSERT_FALSE(failed) << failed.message();
    const std::string copiedFile = copy + "/Band.rlpr";
    const std::string copiedBytes = fileBytes(copiedFile);
    ASSERT_FALSE(copiedBytes.empty());
    ASSERT_TRUE(program.writeRecentProjects({copiedFile}));
    ASSERT_NO_FATAL_FAILURE(startAgain());

    const MovedAnswer answers[] = {
        {"Cancel", "alertButton3", false},
        {"New (1)", "alertButton1", true},
    };
    const std::string prefix = "The project file has been moved!";
    bool pictured = false;
    for (const MovedAnswer& answer : answers) {
        SCOPED_TRACE(answer.what);
        ASSERT_NO_FATAL_FAILURE(loadFirstRecentProject());
        MappedView question;
        ASSERT_TRUE(waitForPoolQuestion(program, prefix, question))
            << "no moved-project question; the screen shows " << poolViewNames(program)
            << "; the program wrote:\n"
            << program.log();
        // The question names the copy as the new folder and the original as the old one.
        // (The view map writes the text's line breaks and tabs as blanks.)
        for (const std::string& named : {"New (1): " + copy + " ", "Old (2): " + original})
            EXPECT_NE(question.name.find(named), std::string::npos) << named << " in " << question.name;
        std::vector<MappedView> buttons;
        EXPECT_TRUE(program.waitForViews("alertButton3", 1, buttons)) << "the question has no third button";
        const WindowId alert = waitForAlertWindow(x, program.pid());
        ASSERT_NE(alert, 0u);
        std::string error;
        if (!pictured) {
            EXPECT_TRUE(x.waitUntilDrawn(alert));
            EXPECT_FALSE(poolScreenshot(alert, "moved-question", &error).empty()) << error;
            pictured = true;
        }
        ASSERT_TRUE(clickViewInWindow(program, x, alert, answer.button, &error)) << error;
        if (!answer.opens) {
            ASSERT_TRUE(waitForNoView(program, "alertButton1")) << "the question stayed";
            EXPECT_TRUE(program.findViews("TrackName").empty()) << "a project was opened";
            EXPECT_FALSE(program.findViews("recentList").empty()) << "the start-up view went";
            EXPECT_TRUE(x.findWindows("Marrick Live - Band", false, program.pid()).empty());
            EXPECT_TRUE(fileBytes(copiedFile) == copiedBytes) << "the copy's project file was changed";
            continue;
        }
        // The copy's stored record folder is still the original's "Audio" folder, outside the
        // copy: the program may ask before it records there ("Cancel" keeps the takes in the copy)
        // and then tell that it records into the project's folder (one button).
        const std::string originalAudio = original + "/" + poolAscii(PPool::kAudioFolderName);
        for (int answered = 0;; ++answered) {
            bool recordAsked = false;
            bool told = false;
            ASSERT_TRUE(waitUntil(
                [&] {
                    recordAsked = poolRecordFolderAsked(program, originalAudio);
                    told = !recordAsked && !program.findViews("alertButton1").empty() &&
                           program.findViews("alertButton2").empty();
                    return recordAsked || told ||
                           !x.findWindows("Marrick Live - Band", false, program.pid()).empty();
                },
                kProjectStartTimeoutMs))
                << "after \"New (1)\" the screen shows " << poolViewNames(program);
            if (!recordAsked && !told) break;
            ASSERT_LT(answered, 2) << "more alerts than expected: " << poolViewNames(program);
            // The next alert can follow at once with buttons of the same names: wait for the
            // answered alert's own window to go.
            const WindowId asking = waitForAlertWindow(x, program.pid());
            ASSERT_NE(asking, 0u);
            ASSERT_TRUE(
                clickViewInWindow(program, x, asking, recordAsked ? "alertButton2" : "alertButton1", &error))
                << error;
            ASSERT_TRUE(waitUntil([&] { return !x.isViewable(asking); })) << "the answered alert stayed";
        }
        ASSERT_NO_FATAL_FAILURE(waitForProjectWindow("Band"));
        projectFile = copiedFile;
        const std::string stale = "count(//obj[@class='FNPath'][string[@name='Path']/@value='" +
                                  poolStoredFolderText(original + "/" + poolAscii(PPool::kAudioFolderName)) +
                                  "'])";
        ASSERT_TRUE(saveUntil(stale, "0")) << "the saved copy still names the original's takes";
        ASSERT_NO_FATAL_FAILURE(expectTakesIn(copiedFile, copy + "/" + poolAscii(PPool::kAudioFolderName)));
        std::vector<std::string> copied;
        for (int k = 1; k <= kTrackCount; ++k)
            copied.push_back(copy + "/" + poolAscii(PPool::kAudioFolderName) + "/" +
                             std::filesystem::path(takeFile(k, 1)).filename().string());
        expectRecordedTakes(copied, recorded);
    }
}

using PoolCleanUp = PoolRoad;

TEST_F(PoolCleanUp, deleteUnusedAudioFilesLeavesUsedTakesInsideAndOutsideTheProjectWhereTheyAre) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Clean"));
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    const std::string project = folder;
    // No blanks: the selector's path field types none yet.
    const std::string elsewhere = program.workFolder("Elsewhere");
    const std::string audio = poolAscii(PPool::kAudioFolderName);
    std::string error;
    ASSERT_TRUE(clickView(program, "chooseRecordFolder", &error)) << error;
    ASSERT_NE(x.waitForWindow(poolAscii(RLRecordPanelController::kSelectFolderTitle), false, program.pid()),
              0u)
        << "\"Choose...\" showed no folder selector";
    MappedView field;
    ASSERT_TRUE(program.waitForView("path", field)) << "the folder selector has no path field";
    ASSERT_TRUE(replaceFieldText(field, elsewhere, kEraseCount, &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::is_directory(elsewhere + "/" + audio); }))
        << "the record folder outside the project was not taken";

    // Take 1 outside the project's folder (the road names the take files in `folder`), take 2
    // in its own "Audio" folder.
    folder = elsewhere;
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    const std::vector<std::string> outsideBytes = takeBytes(1);
    std::vector<std::string> outside;
    for (int k = 1; k <= kTrackCount; ++k) outside.push_back(takeFile(k, 1));
    folder = project;
    ASSERT_TRUE(clickView(program, RLRecordPanelController::kNameResetRecordFolder, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(easyRecord(2));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(2));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(2 * kTrackCount));
    const std::vector<std::string> insideBytes = takeBytes(2);
    ASSERT_TRUE(clickView(program, RLRecordPanelController::kNameClose, &error)) << error;

    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(runPoolMenuItem(program, "Delete Unused Audio Files", &error)) << error;
    // The command runs on the click; the view map is written again after it, without the menu.
    ASSERT_TRUE(waitForNoView(program, "Delete Unused Audio Files"));
    EXPECT_TRUE(namesInFolder(program.dataHome() + "/Trash/files").empty())
        << "a used take went to the Trash";
    for (int k = 1; k <= kTrackCount; ++k) {
        SCOPED_TRACE("track " + std::to_string(k));
        EXPECT_TRUE(fileBytes(outside[size_t(k - 1)]) == outsideBytes[size_t(k - 1)])
            << "the take outside the project was touched";
        EXPECT_TRUE(fileBytes(takeFile(k, 2)) == insideBytes[size_t(k - 1)])
            << "the project's take was touched";
    }
    EXPECT_TRUE(noAlertWindow(x, program.pid())) << "a question was asked: " << poolViewNames(program);

    // Fewer inputs than tracks: the default set-up has one track per input, so the last tracks go.
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string shape = options.dummy;
    ASSERT_EQ(shape.compare(0, 3, "in="), 0) << shape;
    options.dummy = "in=" + std::to_string(kPoolKeptTracks) + shape.substr(shape.find(','));
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_NO_FATAL_FAILURE(loadFirstRecentProject());
    ASSERT_NO_FATAL_FAILURE(waitForProjectWindow("Clean"));
    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(
        runPoolMenuItem(program, poolText8(PMarrickLiveApplication::kCommandRestoreDefaultSetup), &error))
        << error;
    MappedView question;
    ASSERT_TRUE(waitForPoolQuestion(program, poolFirstLine(RLAudioPortHandler::kDataLossQuestion), question))
        << "the tracks with takes went without a question; the screen shows " << poolViewNames(program);
    // The first button removes them.
    ASSERT_TRUE(clickView(program, "alertButton1", &error)) << error;
    ASSERT_TRUE(waitUntil([&] { return program.findViews("TrackName").size() == size_t(kPoolKeptTracks); }))
        << "the project shows " << program.findViews("TrackName").size() << " tracks after the restore";

    ASSERT_TRUE(focusWindow(mainWindow, &error)) << error;
    ASSERT_TRUE(runPoolMenuItem(program, "Delete Unused Audio Files", &error)) << error;
    ASSERT_TRUE(waitForNoView(program, "Delete Unused Audio Files"));
    const std::string trash = program.dataHome() + "/Trash";
    const size_t removed = size_t(kTrackCount - kPoolKeptTracks);
    EXPECT_TRUE(waitUntil([&] { return namesInFolder(trash + "/files").size() == removed; }))
        << "the Trash holds " << namesInFolder(trash + "/files").size() << " files for " << removed
        << " removed tracks' takes";
    const std::string canonicalAudio = std::filesystem::canonical(project + "/" + audio).string();
    for (int k = 1; k <= kTrackCount; ++k) {
        SCOPED_TRACE("track " + std::to_string(k));
        const std::string inside = takeFile(k, 2);
        const std::string name = std::filesystem::path(inside).filename().string();
        EXPECT_TRUE(fileBytes(outside[size_t(k - 1)]) == outsideBytes[size_t(k - 1)])
            << "the take outside the project was touched";
        if (k <= kPoolKeptTracks) {
            EXPECT_TRUE(fileBytes(inside) == insideBytes[size_t(k - 1)]) << "a kept track's take was touched";
            EXPECT_FALSE(std::filesystem::exists(trash + "/files/" + name))
                << "a kept track's take is in the Trash";
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists(inside)) << "the removed track's take is still in the project";
        EXPECT_TRUE(fileBytes(trash + "/files/" + name) == insideBytes[size_t(k - 1)])
            << "the Trash does not hold the recorded take";
        EXPECT_EQ(poolTrashedFrom(fileBytes(trash + "/info/" + name + ".trashinfo")),
                  canonicalAudio + "/" + name);
    }
    EXPECT_TRUE(noAlertWindow(x, program.pid())) << "a question was asked: " << poolViewNames(program);
}

} // namespace
