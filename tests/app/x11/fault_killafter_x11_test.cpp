// A kill after a take ended but before a saved project held it, as kill -9 or a power cut meets
// it, on two tracks of the dummy device's identity inputs, short takes:
// - 0, 0.1 and 5 s after Record off (the lock undone, the panel's Record), the transport rolling on;
// - during the save after Stop, the moment the save's new file is made (the old project file whole).
// The take's files are whole on disk and the old project file lacks them. The next start with the
// project puts the take back on its tracks ("2 recordings of an interrupted take were
// recovered"), the project is saved with it, and the next take is numbered after it ("_02",
// never "_01-01").
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/liveprogramtest.h"
#include "tests/app/x11/newuserroad.h"
#include "tests/support/floattake.h"

#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace livetest;

constexpr int kKillTracks = 2;
constexpr int kKillRate = 48000;

struct KillAfterTake {
    const char* name;
    // Record off, then the kill this long after the take ended, the transport rolling on.
    int afterRecordOffMs;
    // Stop instead, and the kill the moment the save's new file is made.
    bool duringSave;
};

void PrintTo(const KillAfterTake& moment, std::ostream* out) {
    *out << moment.name;
}

class KillAfterTheTake : public LiveProgramTest<::testing::TestWithParam<KillAfterTake>> {
protected:
    KillAfterTheTake() : LiveProgramTest("e2e-killafter") {}

    void SetUp() override {
        LiveProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder = program.workFolder("Gig");
        project = folder + "/Gig.rlpr";
        options.dummy = "in=2,out=2,rate=48000,signal=identity,periods=64";
        // The take files are read back with the program's Wave reader.
        WaveFileHandler::registerWaveFiles();
    }

    // How long a take may take to begin after Easy Record before its keys count as lost.
    static constexpr int kKillAfterKeysLostMs = 20000;

    // Easy Record: Ctrl+Return in the main window opens the record panel and records (and locks)
    // on every track; waits until the take's files grow.
    void easyRecord(int take) {
        std::string error;
        ASSERT_TRUE(focusWindow(window, &error)) << error;
        ASSERT_TRUE(pressKeys("ctrl+Return", &error)) << error;
        panel = x.waitForWindow(kRecordPanelTitle, false, program.pid(), kProjectStartTimeoutMs);
        ASSERT_NE(panel, 0u) << "the record panel never opened";
        // Pressed again while the take runs, Ctrl+Return toggles the lock: the panel gets the
        // keys again only when the take has not begun long after the first press (the keys were
        // lost), never on a slow start.
        if (!waitForFile(takeFileOf(folder, 1, take), kKillAfterKeysLostMs, kMonoTakeHeaderBytes + 1)) {
            ASSERT_TRUE(answerWindow(panel, "ctrl+Return", &error)) << error;
        }
        for (int k = 1; k <= kKillTracks; ++k)
            ASSERT_TRUE(waitForFile(takeFileOf(folder, k, take), kProjectStartTimeoutMs,
                                    kMonoTakeHeaderBytes + kMonoTakeBytesPerSecond / 4))
                << takeFileOf(folder, k, take) << " never grew; the program wrote:\n"
                << program.log();
    }

    // The take's place in its files once the journal names it for track 1, past the files'
    // first frame; -1 when it never did.
    double waitForTakeOffset() { return waitForJournaledTakeOffset(program, takeFileOf(folder, 1, 1), true); }

    // Every take file of take 1 holds seconds of audio after the pre-record.
    bool waitForTakeSeconds(double offset, double seconds) {
        const long long wanted =
            kMonoTakeHeaderBytes + (long long)((offset + seconds) * kMonoTakeBytesPerSecond);
        return waitForTakeFilesHolding(folder, kKillTracks, 1, wanted, kProjectStartTimeoutMs,
                                       kProjectStartTimeoutMs);
    }

    LiveOptions options;
    std::string folder;
    std::string project;
    WindowId window = 0;
    WindowId panel = 0;
};

TEST_P(KillAfterTheTake, bringsTheTakeBackOnItsTracksAndTheNextTakeFollowsIt) {
    const KillAfterTake& moment = GetParam();
    std::string error;
    window = startPastSplash(program, x, options, &error);
    ASSERT_NE(window, 0u) << error << "; the program wrote:\n" << program.log();
    ASSERT_TRUE(makeNewProject(program, x, folder, &error, kKillTracks)) << error << "; it wrote:\n"
                                                                         << program.log();
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    const double offset = waitForTakeOffset();
    ASSERT_GE(offset, 0.0) << "the take journal never named where the take begins";
    ASSERT_TRUE(waitForTakeSeconds(offset, 1.0)) << "the take never had 1 s on disk; the program wrote:\n"
                                                 << program.log();
    const std::string before = fileBytes(project);
    ASSERT_EQ(audioEventCountOf(project), 0);

    ASSERT_TRUE(clickView(program, RLRecordPanelController::kNameLock, &error)) << error;
    if (moment.duringSave) {
        // Stop ends the take and the transport; the save after it is cut the moment it made its
        // new file.
        const std::string seen =
            killAtSaveEvent(program, folder, IN_CREATE, false, "Gig.rlpr", window, "KP_0", 60000);
        ASSERT_FALSE(seen.empty()) << "the save after the stop never began; the program wrote:\n"
                                   << program.log();
    } else {
        // Record off: the take ends (the next take's files are made), the transport rolls on.
        ASSERT_TRUE(clickView(program, RLRecordPanelController::kNameRecord, &error)) << error;
        for (int k = 1; k <= kKillTracks; ++k)
            ASSERT_TRUE(waitForFile(takeFileOf(folder, k, 2), kProjectStartTimeoutMs))
                << "after Record off the take did not end; the program wrote:\n"
                << program.log();
        if (moment.afterRecordOffMs > 0) usleep(useconds_t(moment.afterRecordOffMs) * 1000);
        program.signal(SIGKILL);
    }
    EXPECT_EQ(program.waitForExit(), -1) << program.endText();
    EXPECT_EQ(fileBytes(project), before) << "the project file was saved with the take before the kill";

    LiveOptions reopen = options;
    reopen.arguments = {project};
    ASSERT_NO_FATAL_FAILURE(expectTheTakeRecoveredOnReopen(program, x, reopen, kKillTracks, window));
    EXPECT_TRUE(waitForAudioEventCount(project, kKillTracks))
        << "the project was not saved with the recovered take";
    for (int k = 1; k <= kKillTracks; ++k) {
        const std::string file = takeFileOf(folder, k, 1);
        SCOPED_TRACE(file);
        const std::vector<float> samples = readFloatTake(file);
        EXPECT_GE((long long)samples.size(), (long long)((offset + 1.0) * kKillRate));
        expectIdentityTake(file, samples, k - 1, kKillRate);
    }

    // The next take follows the one put back.
    ASSERT_NO_FATAL_FAILURE(easyRecord(2));
    for (const std::string& name : namesInFolder(folder + "/Audio"))
        EXPECT_EQ(name.find("-01.wav"), std::string::npos) << name << ": a take file name was used again";
}

INSTANTIATE_TEST_SUITE_P(Moments, KillAfterTheTake,
                         ::testing::Values(KillAfterTake{"AtRecordOff", 0, false},
                                           KillAfterTake{"TenthOfASecondAfterRecordOff", 100, false},
                                           KillAfterTake{"FiveSecondsAfterRecordOff", 5000, false},
                                           KillAfterTake{"DuringTheSaveAfterStop", 0, true}),
                         [](const ::testing::TestParamInfo<KillAfterTake>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
