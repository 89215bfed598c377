// The device output bus's unit in the multiprocessing lists: when one of its pins feeds more than
// one device port, every engine thread meets at a barrier of its own just before the unit; with
// one connection per pin, or on one thread, the root places it as any unit.
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/devicebustesting.h"
#include "tests/audio/graph/sharedpinbarrier.h"

using namespace devicebustesting;

namespace {

class DeviceOutputsBarrier : public DeviceBusBlockTest {
protected:
    void TearDown() override {
        root->setMultiprocessing(false);
        root->applyPendingResumes();
        clearProcessorInfoForTests();
        DeviceBusBlockTest::TearDown();
    }
};

} // namespace

TEST_F(DeviceOutputsBarrier, standsOncePerThreadBeforeAUnitWhosePinFeedsTwoPorts) {
    struct Case {
        const char* name;
        bool multiprocessing;
        int32 connections;
        int32 expected;
    };
    constexpr int32 kThreads = 4;
    const Case cases[] = {
        {"four threads, one pin on two ports", true, 2, kThreads},
        {"four threads, one port per pin", true, 1, 0},
        {"one thread, one pin on two ports", false, 2, 0},
    };
    setProcessorInfoForTests(kThreads, ~uint64(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine's start below resumes the root once.
        if (!root->isSuspended()) root->suspend();
        auto* outputs = new PluxProcessHalyxOutputs(String("Stereo Out"), false);
        root->addChild(outputs);
        outputs->release();
        auto* bus = static_cast<PluxOpHalyxOutputBus*>(outputs->getBusOperator());
        const ASpeakerArrangement stereo = ASpeakerArrangement::ofChannels(2);
        bus->setArrangements(stereo, stereo);
        ASSERT_EQ(bus->countPins(), 2);
        // The first pin keeps several connections, as a pin routed to more than one port does.
        bus->getPin(0)->setFlag(PPort::kPortMulti, true);
        for (int32 k = 0; k < c.connections; ++k) bus->getPin(0)->addConnection(playback(k));
        bus->getPin(1)->addConnection(playback(2));
        EXPECT_EQ(outputs->hasSharedPin(), c.connections > 1);
        root->setMultiprocessing(c.multiprocessing);
        start();
        if (c.multiprocessing) {
            EXPECT_EQ(root->countThreads(), kThreads);
        }
        ASSERT_GE(root->indexInProcessOrder(outputs), 0) << "the unit is not listed";
        EXPECT_EQ(sharedPinBarrierEntriesBefore(root, outputs), c.expected);
        root->suspend();
        root->removeChild(outputs);
        root->resume();
    }
}
