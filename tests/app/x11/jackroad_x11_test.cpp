// The new user's road on JACK instead of the dummy device: each case starts a JACK server of its
// own (dummy backend, 48 kHz, blocks of 1024, long enough that a loaded machine keeps up with the
// cycles; not synchronous, as a user's server runs) and MarrickLive on it with the driver's port
// minimum at eight each way ("in" and "out" of the "JACK" settings group, written into the
// program's defaults file before it starts). A test client (tests/halyx/jack/identityfeeder.h)
// plays the identity signal through the server into the program's capture_1 .. capture_8,
// channel k - 1 on capture_k, in place of the server's own two capture ports.
// - The program's client offers eight capture and eight playback ports, and New Project makes
//   one track per capture port.
// - New Project, track 1 renamed "Kick", the record panel filled, Easy Record (Ctrl+Return),
//   unlock and stop, as on the dummy device (the steps are the road's fixture, newuserroad.h):
//   the project's Audio folder holds one take per track, each whole by the identity signal (the
//   pre-record included), all of one length and read alike by the four outside readers; the
//   project is then saved with the eight events (disabled until a take through the program
//   leaves its events).
#include "tests/app/x11/newuserroad.h"
#include "tests/halyx/jack/identityfeeder.h"
#include "tests/halyx/jack/jackserver.h"
#include "tests/support/scopedenv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace livetest;

constexpr int kRate = 48000;
constexpr int kBlock = 1024;
constexpr int kIdentityBits = 24;
// The program's pre-record by default: a take begins that long before Record.
constexpr int kPreRecordSeconds = 10;
// The take's length the road waits for before it stops: the pre-record and three seconds more,
// in 24-bit mono frames.
constexpr long long kTakeBytes = (kPreRecordSeconds + 3LL) * kRate * 3;

class JackNewUserRoad : public NewUserRoad {
protected:
    JackNewUserRoad() { options.jack = true; }

    void SetUp() override {
        NewUserRoad::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        serverEnv = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", nullptr);
        server = std::make_unique<halyxtest::JackServer>(
            std::vector<std::string>{"-p", "1024"},
            std::vector<std::string>{"-r", std::to_string(kRate), "-p", std::to_string(kBlock)});
        // jackd is one of the outside programs this test needs: without it the test fails.
        ASSERT_TRUE(server->start()) << "jackd (dummy backend) could not be started";
        // The JACK driver's port minimum, each way: the driver reads the group when the program
        // opens the device.
        ASSERT_TRUE(program.writeDefaults("JACK", {{"in", kTrackCount}, {"out", kTrackCount}}));
    }

    void TearDown() override {
        // The program and the client leave the server before it ends.
        if (program.running()) {
            program.signal(SIGTERM);
            if (program.waitForExit() == -2) program.signal(SIGKILL);
        }
        feeder.reset();
        server.reset();
        serverEnv.reset();
    }

    // The test client plays channel k - 1 into the program's capture_k alone, for k = 1..8;
    // waits until the ports are there and the signal runs through the server.
    void feedTheProgramsCapturePorts() {
        feeder = std::make_unique<halyxtest::IdentityFeeder>("new-user-feeder", kIdentityBits);
        ASSERT_TRUE(feeder->open(kTrackCount)) << "the test client cannot join the server";
        int fed = 0;
        ASSERT_TRUE(waitUntil([&] {
            while (fed < kTrackCount && feeder->feedCapture(fed, "Halyx:capture_" + std::to_string(fed + 1)))
                ++fed;
            return fed == kTrackCount;
        })) << "the program's client offers "
            << fed << " capture ports of " << kTrackCount;
        fedAt = feeder->cycles();
        ASSERT_TRUE(waitUntil([&] { return feeder->cycles() > fedAt + 4; })) << "the server runs no cycles";
    }

    // Waits until the signal has been on the ports for the pre-record and a second more, so that
    // the whole take, pre-record included, holds it (and not the silence from before the client
    // was connected).
    void waitForSignalInPreRecord() {
        const int64_t cycles = fedAt + int64_t(kPreRecordSeconds + 1) * kRate / kBlock;
        ASSERT_TRUE(waitUntil([&] { return feeder->cycles() >= cycles; }))
            << "the server ran " << feeder->cycles() - fedAt << " cycles of " << cycles - fedAt;
    }

    // New Project with the signal on the capture ports, track 1 renamed, the record panel
    // filled, Easy Record, and once the take holds a few seconds unlock and stop.
    void recordOneTake(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_NO_FATAL_FAILURE(newProject(name));
        ASSERT_NO_FATAL_FAILURE(feedTheProgramsCapturePorts());
        ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
        ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
        ASSERT_NO_FATAL_FAILURE(waitForSignalInPreRecord());
        ASSERT_NO_FATAL_FAILURE(easyRecord(1));
        ASSERT_TRUE(waitForFile(takeFile(1, 1), kStartTimeoutMs, kTakeBytes))
            << "the take stopped at " << sizeOf(takeFile(1, 1)) << " bytes; the Audio folder holds "
            << ::testing::PrintToString(namesInFolder(folder + "/Audio")) << "; the program wrote:\n"
            << program.log();
        ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
    }

    std::unique_ptr<ScopedEnv> serverEnv;
    std::unique_ptr<halyxtest::JackServer> server;
    std::unique_ptr<halyxtest::IdentityFeeder> feeder;
    // The client's cycles when it was connected.
    int64_t fedAt = 0;
};

// With the driver's minimum at eight the program's client offers capture_1 .. capture_8 although
// the server has two capture ports, and New Project makes a track for each of them and a mono
// output channel for each of the eight playback ports.
TEST_F(JackNewUserRoad, jackProgramOffersEightPortsEachWayAndATrackPerInput) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("JackPorts"));
    ASSERT_NO_FATAL_FAILURE(feedTheProgramsCapturePorts());
    const std::pair<std::string, const char*> counts[] = {
        {"count(//obj[@class='MAudioTrackEvent'])", "tracks"},
        {"count(//obj[@class='PLUXInputChannel'])", "input channels"},
        {"count(" + outputChannels(1) + ")", "mono output channels"},
    };
    for (const auto& [expression, what] : counts)
        EXPECT_EQ(read(expression), std::to_string(kTrackCount)) << what;
}

// The road's take on JACK: one whole take per track of its capture port, taken under the lock.
TEST_F(JackNewUserRoad, jackEasyRecordTakesEveryCapturePortWhole) {
    ASSERT_NO_FATAL_FAILURE(recordOneTake("JackShow"));
    size_t firstTakes = 0;
    for (const std::string& name : namesInFolder(folder + "/Audio"))
        if (name.find("_01.wav") != std::string::npos) ++firstTakes;
    EXPECT_EQ(firstTakes, size_t(kTrackCount)) << "one file per track";
    ASSERT_NO_FATAL_FAILURE(expectWholeTake(1));
    EXPECT_FALSE(feeder->serverGone());
    EXPECT_TRUE(program.running()) << program.endText();
}

// The stopped take is saved into the project as one event per track.
TEST_F(JackNewUserRoad, jackTakeIsSavedAsOneEventPerTrack) {
    ASSERT_NO_FATAL_FAILURE(recordOneTake("JackSaved"));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
}

} // namespace
