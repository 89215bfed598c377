// The new-user road's steps as one fixture, shared by the end-to-end tests that walk it on the
// dummy device (newuser_x11_test.cpp) and on a JACK server: MarrickLive started past its
// splash, New Project through the folder selector, the first track renamed "Kick", the record
// panel filled with the road's record data, Easy Record (Ctrl+Return), unlock and stop, the
// take checked whole, and the restart through the start-up view's recent list. Each step fails
// the test with what it saw; options (set before the first step) chooses the device.
#pragma once

#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "tests/app/x11/liveprogram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace livetest {

constexpr const char* kRecordPanelTitle = "Record Panel";
// The dummy device's and the JACK test server's inputs: one track each.
constexpr int kTrackCount = 8;
// More than any path or name a field of this road starts with.
constexpr int kEraseCount = 160;

// XPath expressions on the project file. Track k is 1-based.
std::string trackPath(int k);
std::string trackNamePath(int k);
// A value of track k's mixer-channel attributes ("InputBusValue", "OutputBusValue").
std::string trackBusPath(int k, const char* value);
// Where track k's first send goes.
std::string trackSendPath(int k);
// The bus of the mixer's k-th input channel.
std::string inputBusPath(int k);
// The mixer's output channels with one (mono) or two (stereo) pins.
std::string outputChannels(int pins);
// The bus of the k-th mono output channel.
std::string outputBusPath(int k);

// -1 when the file is not there.
long long sizeOf(const std::string& path);
// A mono take of the dummy device's input `input` (0-based) read back as samples: the identity
// signal without a fault, and the file at path as the outside readers see it at sampleRate.
void expectIdentityTake(const std::string& path, const std::vector<float>& samples, int input,
                        int sampleRate);
// The file's identity and time: a save replaces the file, so either changes with a save.
std::string stampOf(const std::string& path);
// The names in the folder (without "." entries).
std::vector<std::string> namesInFolder(const std::string& folder);

class NewUserRoad : public ::testing::Test {
protected:
    void SetUp() override;

    // Starts the program past its splash to the start-up view.
    void startProgram();
    // New Project through the folder selector; the track view then shows the eight tracks.
    void newProject(const std::string& name);
    // Track 1 renamed "Kick" in the track view.
    void renameFirstTrack();
    // Ctrl+R in the main window opens the record panel; its fields get the road's record data
    // and both file-name switches are ticked.
    void fillRecordPanel();
    // Track k's take file in the project's Audio folder: production, artist, track name, take.
    std::string takeFile(int k, int take) const;
    // Waits until the file grows past the size it has now: the take still runs.
    bool takeGoesOn(const std::string& path);
    // Easy Record (Ctrl+Return in the record panel); waits until track 1's take file grows.
    void easyRecord(int take);
    // Unlock, switch Record off (the take ends; the next take's file of track 1 is prepared) and
    // stop the transport; waits until the take's files are closed.
    void unlockAndStop(int take);
    // Waits until the project file is saved with that many audio events.
    void waitForSavedEvents(int events);
    // Each of the take's files is whole by the identity signal and by the four outside readers,
    // all of one length.
    void expectWholeTake(int take);
    // Ctrl+Q ends the program (exit 0); started again, the start-up list's project row (below
    // "New Project...") is selected and loaded; the project's window shows its tracks.
    void quitAndOpenAgain(const std::string& name);
    // Its two halves: Ctrl+Q (exit 0), then the start and the recent list's project row.
    void quit();
    void openAgain(const std::string& name);
    // The text xmllint gives for the expression on the project file.
    std::string read(const std::string& expression);
    // Saves with Ctrl+S in the main window and waits until the project file holds expected at
    // the expression; false when it never did.
    bool saveUntil(const std::string& expression, const std::string& expected);

    struct Field {
        const char* view;
        const char* text;
    };
    static constexpr Field kRecordFields[] = {
        {RLRecordPanelController::kNameProduction, "Festival"},
        {RLRecordPanelController::kNameArtist, "The Band"},
        {RLRecordPanelController::kNameEngineer, "Erin Engineer"},
        {RLRecordPanelController::kNameDirector, "Dana Director"},
    };

    // The device: the dummy (8 in, 2 out, 48 kHz, identity) unless a test sets it otherwise.
    LiveOptions options;
    // The sample rate the take files are expected at.
    int sampleRate = 48000;
    LiveDisplay x;
    LiveProgram program{"e2e-newuser"};
    WindowId mainWindow = 0;
    WindowId panel = 0;
    std::string folder;
    std::string projectFile;
    std::vector<MappedView> trackNames;
};

} // namespace livetest
