// The new user's road on JACK instead of the dummy device (the fixture, jacknewuserroad.h, starts
// a server of its own and feeds the identity signal into the program's capture ports):
// - The program's client offers eight capture and eight playback ports, and New Project makes
//   one track per capture port.
// - New Project, track 1 renamed "Kick", the record panel filled, Easy Record (Ctrl+Return),
//   unlock and stop, as on the dummy device (the steps are the road's fixture, newuserroad.h):
//   the project's Audio folder holds one take per track, each whole by the identity signal (the
//   pre-record included), all of one length and read alike by the four outside readers; the
//   project is then saved with the eight events.
// - The same take on a synchronous server with blocks of 256 (5.3 ms cycles that wait for the
//   program), the shape that once kept the program from its first idle step for half a minute.
#include "tests/app/x11/jacknewuserroad.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace livetest;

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

// A synchronous server with short blocks: the program's process callback delays every cycle it
// is late for, and the program still starts, records every capture port whole and saves the take.
class SynchronousJackRoad : public JackNewUserRoad {
protected:
    SynchronousJackRoad() {
        synchronous = true;
        block = 256;
    }
};

TEST_F(SynchronousJackRoad, jackSynchronousServerWithShortBlocksTakesEveryCapturePortWhole) {
    ASSERT_NO_FATAL_FAILURE(recordOneTake("JackSync"));
    ASSERT_NO_FATAL_FAILURE(expectWholeTake(1));
    ASSERT_NO_FATAL_FAILURE(waitForSavedEvents(kTrackCount));
    EXPECT_TRUE(program.running()) << program.endText();
}

} // namespace
