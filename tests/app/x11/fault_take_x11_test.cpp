// A take cut short as a user meets it, eight tracks on the dummy device's identity inputs:
// - kill -9 five seconds into the take: the next start lists the project; opening it from the
//   start-up view shows its tracks and puts the interrupted take back on them ("8 recordings of an
//   interrupted take were recovered", the project saved with an audio event per track), each
//   file whole by the identity checker and the outside readers up to its last frame on disk, and
//   the next take is numbered after it;
// - the device pulled mid-take (the dummy device is away while its unplug file exists) and plugged
//   back: the user is told, the take keeps the frames captured before, the project is saved with
//   it, the tracks keep their busses, and the next take records on every track.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/newuserroad.h"
#include "tests/support/audiochunkwalk.h"
#include "tests/support/floattake.h"

#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace livetest;

constexpr int kTracks = 8;
constexpr int kRate = 48000;
// The fixture's dummy device with extra keys.
LiveOptions onTheDevice(const std::string& extra) {
    LiveOptions options;
    options.dummy += extra;
    return options;
}

// Every audio track's input or output bus ("InputBusValue", "OutputBusValue") in the project file,
// in track order.
std::vector<std::string> trackBusses(const std::string& project, const char* value) {
    return xmlAttributeValues(project,
                              std::string("//obj[@class='MAudioTrackEvent']/obj[@name='Track Device']"
                                          "/member[@name='DeviceAttributes']/member[@name='") +
                                  value + "']/int[@name='Value']/@value");
}

class TakeCut : public LiveProgramTest<> {
protected:
    TakeCut() : LiveProgramTest("e2e-take") {}

    void SetUp() override {
        LiveProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder = program.workFolder("Gig");
        project = folder + "/Gig.rlpr";
        // The take files are read back with the program's Wave reader, which its start installs.
        WaveFileHandler::registerWaveFiles();
    }

    // A new project, then Easy Record: Ctrl+Return in the main window opens the record panel,
    // Ctrl+Return in the panel records on every track.
    void startTake(const LiveOptions& options) {
        std::string error;
        window = startPastSplash(program, x, options, &error);
        ASSERT_NE(window, 0u) << error << "; the program wrote:\n" << program.log();
        ASSERT_TRUE(makeNewProject(program, x, folder, &error)) << error << "; it wrote:\n" << program.log();
        easyRecord(1);
    }
    void easyRecord(int take) {
        std::string error;
        ASSERT_TRUE(focusWindow(window, &error)) << error;
        ASSERT_TRUE(pressKeys("ctrl+Return", &error)) << error;
        const WindowId panel =
            x.waitForWindow(kRecordPanelTitle, false, program.pid(), kProjectStartTimeoutMs);
        ASSERT_NE(panel, 0u) << "the record panel never opened";
        if (!waitForFile(takeFileOf(folder, 1, take), 2000)) {
            ASSERT_TRUE(answerWindow(panel, "ctrl+Return", &error)) << error;
        }
        if (!waitForFile(takeFileOf(folder, 1, take), 5000)) {
            ASSERT_TRUE(clickView(program, RLRecordPanelController::kNameEasyRecord, &error)) << error;
        }
        for (int k = 1; k <= kTracks; ++k)
            ASSERT_TRUE(waitForFile(takeFileOf(folder, k, take), kProjectStartTimeoutMs))
                << takeFileOf(folder, k, take) << " never appeared; the program wrote:\n"
                << program.log();
    }

    // Waits until every take file of take 1 holds seconds of audio on disk.
    bool waitForSeconds(double seconds) {
        const long long wanted = kMonoTakeHeaderBytes + (long long)(seconds * kMonoTakeBytesPerSecond);
        return waitForTakeFilesHolding(folder, kTracks, 1, wanted, kProjectStartTimeoutMs, 20000);
    }

    // Each file of take 1 carries the identity signal of its input without a fault from its first
    // frame to its last, at least minimumFrames of them, and the outside readers agree.
    void expectWholeTakes(long long minimumFrames) {
        for (int k = 1; k <= kTracks; ++k) {
            const std::string file = takeFileOf(folder, k, 1);
            SCOPED_TRACE(file);
            const std::vector<float> samples = readFloatTake(file);
            EXPECT_GE((long long)samples.size(), minimumFrames);
            expectIdentityTake(file, samples, k - 1, kRate);
        }
        if (HasFailure()) ADD_FAILURE() << "the program wrote:\n" << program.log();
    }

    // A new project, Easy Record, and kill -9 once every track has 5 s of its take on disk; the
    // frames the shortest file held then.
    long long killMidTake() {
        startTake({});
        if (HasFatalFailure()) return -1;
        // The files begin with the pre-record: the take's own 5 s come after its place in them.
        const double offset = waitForTakeOffset();
        EXPECT_GE(offset, 0.0) << "the take journal never named where the take begins";
        EXPECT_TRUE(waitForSeconds(std::max(offset, 0.0) + 5.0))
            << "the take never had 5 s on disk; the program wrote:\n"
            << program.log();
        long long framesOnDisk = -1;
        for (int k = 1; k <= kTracks; ++k) {
            const long long frames = (sizeOf(takeFileOf(folder, k, 1)) - kMonoTakeHeaderBytes) / 3;
            framesOnDisk = framesOnDisk < 0 ? frames : std::min(framesOnDisk, frames);
        }
        program.signal(SIGKILL);
        EXPECT_EQ(program.waitForExit(), -1) << program.endText();
        return framesOnDisk;
    }

    // The take's place in its files (seconds after their first frame) once the recorder's take
    // journal names it for track 1; -1 when it never did.
    double waitForTakeOffset() {
        return waitForJournaledTakeOffset(program, takeFileOf(folder, 1, 1), false);
    }

    std::string folder;
    std::string project;
    WindowId window = 0;
};

TEST_F(TakeCut, aKillMidTakeIsPutBackWhenTheProjectOpensAgain) {
    const long long framesOnDisk = killMidTake();
    if (HasFatalFailure()) return;
    LiveOptions reopen;
    reopen.arguments = {project};
    ASSERT_NO_FATAL_FAILURE(expectTheTakeRecoveredOnReopen(program, x, reopen, kTracks, window));
    EXPECT_TRUE(waitForAudioEventCount(project, kTracks))
        << "the project was not saved with the recovered take";
    expectWholeTakes(framesOnDisk);
    // Each file is finished as a closed take is: its iXML after the samples, and in its "bext" the
    // date and time of the take's start (which the kill came before the close could write).
    for (int k = 1; k <= kTracks; ++k) {
        const std::string file = takeFileOf(folder, k, 1);
        SCOPED_TRACE(file);
        AudioChunkWalk walk;
        ASSERT_TRUE(walkAudioChunks(file, walk));
        const AudioChunk* ixml = walk.find("iXML");
        EXPECT_NE(ixml, nullptr) << "the recovered take has no iXML";
        const AudioChunk* bext = walk.find("bext");
        ASSERT_NE(bext, nullptr);
        const std::string payload = readChunkPayload(file, *bext);
        ASSERT_GE(payload.size(), size_t(338));
        // OriginationDate (10 characters, the year first) and OriginationTime (8, the hour
        // first) after the three texts.
        const std::string stamp = payload.substr(320, 18);
        const auto digits = [&](size_t at, size_t count) {
            for (size_t i = at; i < at + count; ++i)
                if (stamp[i] < '0' || stamp[i] > '9') return false;
            return true;
        };
        EXPECT_TRUE(digits(0, 4) && digits(5, 2) && digits(8, 2)) << "no date: " << stamp;
        EXPECT_TRUE(digits(10, 2) && digits(13, 2) && digits(16, 2)) << "no time: " << stamp;
    }

    // The next take follows the one put back.
    easyRecord(2);
}

// The recent list is written with the defaults when it changes: after a kill it holds the project
// made before.
TEST_F(TakeCut, theStartAfterAKillMidTakeListsTheProject) {
    killMidTake();
    if (HasFatalFailure()) return;
    std::string error;
    window = startPastSplash(program, x, {}, &error);
    ASSERT_NE(window, 0u) << error << "; the program wrote:\n" << program.log();
    // The defaults file keeps each path in the path's own form: the name, and the folder in the
    // program's form, with backslashes.
    const size_t slash = project.rfind('/');
    ASSERT_NE(slash, std::string::npos);
    std::string folder = project.substr(0, slash + 1);
    std::replace(folder.begin(), folder.end(), '/', '\\');
    const std::string defaults = fileBytes(program.settingsFolder() + "/Defaults.xml");
    EXPECT_NE(defaults.find("\"" + project.substr(slash + 1) + "\""), std::string::npos)
        << "the recent list does not hold the project:\n"
        << defaults;
    EXPECT_NE(defaults.find("\"" + folder + "\""), std::string::npos)
        << "the recent list does not hold the project's folder:\n"
        << defaults;
}

// The cable is pulled once the take is on the disk (the dummy device is away while its unplug
// file exists) and plugged back once the project was saved with the take.
TEST_F(TakeCut, aDevicePulledMidTakeKeepsTheTakeAndTheBusses) {
    // Beside the project folder (workFolder makes the folder it names).
    const std::string cable = folder + "-cable-pulled";
    startTake(onTheDevice(",unplugfile=" + cable));
    if (HasFatalFailure()) return;
    const std::vector<std::string> inputs = trackBusses(project, "InputBusValue");
    const std::vector<std::string> outputs = trackBusses(project, "OutputBusValue");
    ASSERT_EQ(inputs.size(), size_t(kTracks));
    ASSERT_EQ(outputs.size(), size_t(kTracks));
    ASSERT_TRUE(waitForSeconds(1.0)) << "the take never reached the disk; the program wrote:\n"
                                     << program.log();
    // Pulled: the take ends with what was captured and the project is saved with it.
    {
        FILE* pulled = std::fopen(cable.c_str(), "w");
        ASSERT_NE(pulled, nullptr) << cable;
        std::fclose(pulled);
    }
    // The user is told that the device is gone and reads it (the alert is found by its title: the
    // record panel stays open beside it; its OK button is clicked through the view map).
    const WindowId alert = x.waitForWindow("alert", false, program.pid(), kProjectStartTimeoutMs);
    ASSERT_NE(alert, 0u) << "the lost device was not told; the program wrote:\n" << program.log();
    std::string error;
    ASSERT_TRUE(clickView(program, "alertButton1", &error)) << error;
    ASSERT_TRUE(waitForAudioEventCount(project, kTracks))
        << "the project was not saved with the take; the program wrote:\n"
        << program.log();
    expectWholeTakes(kRate);
    EXPECT_TRUE(program.running()) << program.endText() << "; it wrote:\n" << program.log();
    // The saved project kept every track on its busses while the device was gone.
    EXPECT_EQ(trackBusses(project, "InputBusValue"), inputs);
    EXPECT_EQ(trackBusses(project, "OutputBusValue"), outputs);
    // Back: the next take records on every track again.
    ASSERT_EQ(std::remove(cable.c_str()), 0) << cable;
    easyRecord(2);
    if (HasFatalFailure()) return;
    for (int k = 1; k <= kTracks; ++k)
        EXPECT_TRUE(waitForFile(takeFileOf(folder, k, 2), kProjectStartTimeoutMs,
                                kMonoTakeHeaderBytes + kMonoTakeBytesPerSecond))
            << takeFileOf(folder, k, 2) << ": no take after the device came back; the program wrote:\n"
            << program.log();
}

} // namespace
