// The JACK server killed under the program mid-take, as a user meets it (the JACK road's fixture,
// jacknewuserroad.h: eight tracks, the identity signal fed into the program's capture ports):
// - the take keeps every frame captured before the loss, each file whole by the identity checker
//   and the outside readers, all of one length; the program neither hangs nor ends, tells the
//   user that the driver is not running (the recorder's own alert), and saves the project with
//   the take's eight events;
// - a server started again under the same name is found by the driver, which opens its client
//   anew with the same ports: the next take records on every track, each file named as the take
//   after the cut one ("_02") and whole by the identity checker.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/jacknewuserroad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace livetest;

class JackLoss : public JackNewUserRoad {
protected:
    // Track 1's take holds the pre-record and two seconds more, and every other track's take
    // is on disk, when the server is killed; what track 1's file held then was captured before.
    void killTheServerMidTake(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(startOneTake(name, (kPreRecordSeconds + 2LL) * kBytesPerSecond));
        for (int k = 2; k <= kTrackCount; ++k)
            ASSERT_TRUE(waitForFile(takeFile(k, 1), kStartTimeoutMs, 64 * 1024)) << takeFile(k, 1);
        bytesBeforeLoss = sizeOf(takeFile(1, 1));
        server->kill();
    }

    // The recorder's alert names the lost driver; its OK button closes it.
    void answerTheLossAlert() {
        // The alert's text is the name of a label in its text view (a label the map lists
        // without a size).
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::vector<std::string> names = namesOf(program.viewMap());
                return std::find(names.begin(), names.end(), kDriverNotRunning) != names.end();
            },
            kProjectStartTimeoutMs))
            << "the loss was not shown; the view map holds "
            << ::testing::PrintToString(namesOf(program.viewMap())) << "; the program wrote:\n"
            << program.log();
        std::string error;
        ASSERT_TRUE(clickView(program, "alertButton1", &error)) << error;
        ASSERT_TRUE(waitForNoView(program, "alert")) << "the alert stays";
    }

    static std::vector<std::string> namesOf(const std::vector<MappedView>& views) {
        std::vector<std::string> names;
        for (const MappedView& view : views) names.push_back(view.name);
        return names;
    }

    long long bytesBeforeLoss = -1;
    // What the recorder tells the user when the driver stopped under a take.
    static constexpr const char* kDriverNotRunning = "Recording Error: Zulo driver is not running.";
};

TEST_F(JackLoss, aServerKilledMidTakeKeepsTheTakeAndTheProjectIsSavedWithIt) {
    ASSERT_NO_FATAL_FAILURE(killTheServerMidTake("JackLost"));
    ASSERT_NO_FATAL_FAILURE(answerTheLossAlert());
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    // Closed at the last captured frame: each file is whole, and all end on the same frame.
    ASSERT_NO_FATAL_FAILURE(expectWholeTake(1));
    EXPECT_GE(sizeOf(takeFile(1, 1)), bytesBeforeLoss) << "frames captured before the loss are missing";
    EXPECT_TRUE(program.running()) << program.endText() << "; it wrote:\n" << program.log();
}

TEST_F(JackLoss, aServerBackUnderTheSameNameTakesTheNextTake) {
    ASSERT_NO_FATAL_FAILURE(killTheServerMidTake("JackBack"));
    ASSERT_NO_FATAL_FAILURE(answerTheLossAlert());
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    ASSERT_TRUE(server->start()) << "jackd could not be started again under " << server->getName();
    // The driver looks for the server once a second and opens its client with the same ports.
    ASSERT_NO_FATAL_FAILURE(feedTheProgramsCapturePorts());
    ASSERT_NO_FATAL_FAILURE(waitForSignalInPreRecord());
    ASSERT_NO_FATAL_FAILURE(easyRecord(2));
    for (int k = 1; k <= kTrackCount; ++k)
        EXPECT_TRUE(takeGoesOn(takeFile(k, 2))) << takeFile(k, 2) << ": no take after the server came back";
    ASSERT_NO_FATAL_FAILURE(unlockAndStop(2));
    ASSERT_NO_FATAL_FAILURE(expectWholeTake(2));
    EXPECT_TRUE(program.running()) << program.endText();
}

} // namespace
