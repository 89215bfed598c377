// The insert slots' operations while the engine plays them on four threads (the slot tests'
// slotoperations.h): loading, editing, bypassing, switching off, moving, copying, freezing and
// removing plug-ins and a linked fader gesture. The ThreadSanitizer run of this program checks
// every hand-over between the main thread, the dummy's audio thread and the engine's slaves; the
// road plays before and after.
#include "tests/plugins/slots/slotoperations.h"

#include <gtest/gtest.h>

namespace {

using PluginSlotThreads = slotoperations::PluginSlotOperations;
using slotoperations::SlotStep;

TEST_F(PluginSlotThreads, slotOperationsWhileFourEngineThreadsPlayTheRoad) {
    ASSERT_TRUE(roadPlays()) << "the road does not play before the steps";
    runSteps([](const SlotStep&) {}, [](const SlotStep&) {});
    EXPECT_TRUE(roadPlays()) << "the road does not play after the steps";
}

} // namespace
