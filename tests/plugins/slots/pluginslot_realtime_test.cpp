// Nothing the insert slots do stalls the audio (slotoperations.h): while the main thread loads,
// edits, bypasses, switches off, moves, copies, freezes and removes plug-ins and drags a linked
// fader, with the engine on four threads, the realtime threads make no allocation, lock,
// condition wait or file call during any of the steps, counted by the interposed C library
// functions; the road plays throughout.
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/mixer/realtime/realtimereport.h"
#include "tests/plugins/slots/slotoperations.h"

#include <gtest/gtest.h>

namespace {

using PluginSlotsRealtime = slotoperations::PluginSlotOperations;
using slotoperations::SlotStep;

TEST_F(PluginSlotsRealtime,
       loadingBypassingMovingFreezingAndLinkedFadersMakeNoForbiddenCallOnARealtimeThread) {
    ASSERT_TRUE(roadPlays()) << "the road does not play before the steps";
    runSteps([](const SlotStep&) { RealtimeCalls::reset(); },
             [](const SlotStep&) { EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls(); });
    EXPECT_TRUE(roadPlays()) << "the road does not play after the steps";
}

} // namespace
