// One output pin on two playback ports, played by four engine threads (sharedpinroad.h): the
// barrier stands once per thread before the device outputs unit, and both ports carry the road's
// identity signal whole, the same channel's frames with no gap, duplicate or swap. The engine's
// ThreadSanitizer run checks that the threads meet at the barrier, and that the further port's
// buffer is written, without a race.
#include "tests/mixer/engine/sharedpinroad.h"

#include <string>

namespace {

using SharedPinRoad = SharedPinRoadTest;

TEST_F(SharedPinRoad, theBarrierStandsOncePerThreadAndBothPortsOfThePinPlayTheIdenticalSignal) {
    EXPECT_EQ(barrierEntriesBeforeOutputs(), kBarrierThreads);
    const struct Port {
        int32 index;
        SinkTap* tap;
    } ports[] = {{0, &sink}, {kSecondPort, &shared}};
    for (const Port& port : ports) {
        SCOPED_TRACE("playback port " + std::to_string(port.index + 1));
        EXPECT_EQ(playsTheRoadWhole(*port.tap, port.index), "");
    }
    EXPECT_EQ(barrierEntriesBeforeOutputs(), kBarrierThreads);
}

} // namespace
