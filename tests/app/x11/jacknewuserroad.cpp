/*
 * Runs a recording against a private JACK server, from server start to a stopped take. SetUp
 * starts the server and writes the port minimums, startOneTake drives the program until the take
 * file is long enough, and TearDown ends the program, then the feeder, then the server. The cycle
 * count kept in fedAt links feeding to the pre-record wait, so the ports must be fed before that
 * wait.
 */
#include "tests/app/x11/jacknewuserroad.h"

#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/base/strings/codepage.h"

#include <csignal>
#include <vector>

namespace livetest {

namespace {

// The program's JACK client takes the application's name: patchbays list its ports under it.
std::string programsClientName() {
    String name(PMarrickLiveApplication::kProductName);
    name.toMultiByte(kCodePageUtf8);
    return name.text8();
}

} // namespace

JackNewUserRoad::JackNewUserRoad() {
    options.jack = true;
}

void JackNewUserRoad::SetUp() {
    NewUserRoad::SetUp();
    // A fatal failure or skip in the base SetUp only returns from that function, so it has to be
    // checked here before a server is started.
    if (IsSkipped() || HasFatalFailure()) return;
    serverEnv = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", nullptr);
    std::vector<std::string> serverOptions{"-p", "1024"};
    if (synchronous) serverOptions.insert(serverOptions.begin(), "-S");
    // block and synchronous are read here, so changing them after SetUp has no effect on the
    // server.
    server = std::make_unique<halyxtest::JackServer>(
        serverOptions, std::vector<std::string>{"-r", std::to_string(kRate), "-p", std::to_string(block)});
    // jackd is one of the outside programs this test needs: without it the test fails.
    ASSERT_TRUE(server->start()) << "jackd (dummy backend) could not be started";
    // The JACK driver's port minimum, each way: the driver reads the group when the program
    // opens the device.
    ASSERT_TRUE(program.writeDefaults("JACK", {{"in", kTrackCount}, {"out", kTrackCount}}));
}

void JackNewUserRoad::TearDown() {
    if (program.running()) {
        program.signal(SIGTERM);
        if (program.waitForExit() == -2) program.signal(SIGKILL);
    }
    feeder.reset();
    server.reset();
    serverEnv.reset();
}

void JackNewUserRoad::feedTheProgramsCapturePorts() {
    feeder = std::make_unique<halyxtest::IdentityFeeder>("new-user-feeder", kIdentityBits);
    ASSERT_TRUE(feeder->open(kTrackCount)) << "the test client cannot join the server";
    // The count outlives each poll, so a retry resumes at the first port not yet connected: with
    // three fed, the next poll starts at capture_4.
    int fed = 0;
    ASSERT_TRUE(waitUntil([&] {
        while (fed < kTrackCount &&
               feeder->feedCapture(fed, programsClientName() + ":capture_" + std::to_string(fed + 1)))
            ++fed;
        return fed == kTrackCount;
    })) << "the program's client offers "
        << fed << " capture ports of " << kTrackCount;
    fedAt = feeder->cycles();
    ASSERT_TRUE(waitUntil([&] { return feeder->cycles() > fedAt + 4; })) << "the server runs no cycles";
}

void JackNewUserRoad::waitForSignalInPreRecord() {
    // With blocks of 1024 this is 11 * 48000 / 1024 = 515 cycles after fedAt, rounded down, or
    // just under 11 seconds.
    const int64_t cycles = fedAt + int64_t(kPreRecordSeconds + 1) * kRate / block;
    ASSERT_TRUE(waitUntil([&] { return feeder->cycles() >= cycles; }))
        << "the server ran " << feeder->cycles() - fedAt << " cycles of " << cycles - fedAt;
}

void JackNewUserRoad::startOneTake(const std::string& name, long long minimumBytes) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject(name));
    ASSERT_NO_FATAL_FAILURE(feedTheProgramsCapturePorts());
    ASSERT_NO_FATAL_FAILURE(renameFirstTrack());
    ASSERT_NO_FATAL_FAILURE(fillRecordPanel());
    // The wait counts from fedAt, so time spent renaming and filling the panel already counts
    // towards it.
    ASSERT_NO_FATAL_FAILURE(waitForSignalInPreRecord());
    ASSERT_NO_FATAL_FAILURE(easyRecord(1));
    ASSERT_TRUE(waitForFile(takeFile(1, 1), kStartTimeoutMs, minimumBytes))
        << "the take stopped at " << sizeOf(takeFile(1, 1)) << " bytes; the Audio folder holds "
        << ::testing::PrintToString(namesInFolder(folder + "/Audio")) << "; the program wrote:\n"
        << program.log();
}

void JackNewUserRoad::recordOneTake(const std::string& name) {
    // kTakeBytes is 13 seconds of 144000 bytes, 1872000 in all.
    ASSERT_NO_FATAL_FAILURE(startOneTake(name, kTakeBytes));
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(1));
}

} // namespace livetest
