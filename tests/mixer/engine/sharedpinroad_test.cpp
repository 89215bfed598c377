// One output pin on two playback ports, played by four engine threads (sharedpinroad.h): the
// barrier stands once per thread before the device outputs unit, and both ports carry the road's
// identity signal whole, the same channel's frames with no gap, duplicate or swap. The engine's
// ThreadSanitizer run checks that the threads meet at the barrier, and that the further port's
// buffer is written, without a race.
#include "tests/mixer/engine/sharedpinroad.h"

namespace {

using SharedPinRoad = SharedPinRoadTest;

TEST_F(SharedPinRoad, theBarrierStandsOncePerThreadAndBothPortsOfThePinPlayTheIdenticalSignal) {
    expectTheBarrierAndBothPortsWhole([](auto read) { read(); });
}

} // namespace
