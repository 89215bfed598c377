// One output pin on two playback ports, played by four engine threads (the engine tests'
// sharedpinroad.h): the device outputs unit stands behind the shared-pin barrier once per thread
// in the process list of the running engine, the pin's two ports play the road whole (the
// identical identity signal with no gap, duplicate or swap), and the threads meet at the barrier
// without an allocation, a lock, a wait or a file call.
#include "tests/mixer/engine/sharedpinroad.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/mixer/realtime/realtimereport.h"

namespace {

using DeviceOutputsBarrierRealtime = SharedPinRoadTest;

TEST_F(DeviceOutputsBarrierRealtime, theBarrierStandsOncePerThreadAndBothPortsOfThePinPlayTheRoadWhole) {
    expectTheBarrierAndBothPortsWhole([](auto read) {
        RealtimeCalls::reset();
        read();
        EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
    });
}

} // namespace
