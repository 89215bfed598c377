// One output pin on two playback ports, played by four engine threads: "Stereo Out"'s left pin
// also feeds a third playback port of the dummy device, so that the device outputs unit stands
// behind the shared-pin barrier once per thread in the process list of the running engine. The
// pin's two ports play the road ("Stereo In" through a stand-in audio channel to "Stereo Out")
// whole meanwhile: the identical identity signal with no gap, duplicate or swap.
#include "components/halyx/testsig/checker.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/audio/graph/sharedpinbarrier.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/mixer/realtime/realtimereport.h"
#include "tests/mixer/realtime/threadedroad.h"

namespace {

constexpr int32 kBarrierThreads = 4;
// The third playback port, free in the product's set-up ("Stereo Out" takes the first two).
constexpr int32 kSecondPort = 2;

class DeviceOutputsBarrierRealtime : public ThreadedRoadTest {
protected:
    void SetUp() override {
        ThreadedRoadTest::SetUp();
        startRoad(4.0);
        if (HasFatalFailure()) return;
        standIn = StandInChannel::addTo(*mixer, "Audio 1", 1);
        ASSERT_NE(standIn, nullptr);
        route(standIn, input, output);
        ASSERT_TRUE(standIn->setMonitoring(true));

        PluxOpBus* deviceBus = output->getDeviceBus();
        ASSERT_TRUE(deviceBus && deviceBus->isTypeOf("PluxOpHalyxOutputBus", true));
        auto* bus = static_cast<PluxOpHalyxOutputBus*>(deviceBus);
        PluxHalyxBusPin* left = bus->getPin(0);
        ASSERT_NE(left, nullptr);
        PPort* first = left->getConnectedPort();
        ASSERT_NE(first, nullptr);
        auto* device = static_cast<PDevice*>(first->getOwner());
        ASSERT_TRUE(device && device->isTypeOf("PDevice", true));
        PPort* second = device->getInput(kSecondPort);
        ASSERT_NE(second, nullptr);
        left->setFlag(PPort::kPortMulti, true);
        ASSERT_TRUE(left->addConnection(second));
        outputsUnit = bus->getProcessUnit();
        ASSERT_NE(outputsUnit, nullptr);

        runOnThreads(kBarrierThreads);
    }

    // The entries of the shared-pin barrier right before the device outputs unit.
    int32 barrierEntriesBeforeOutputs() const {
        return sharedPinBarrierEntriesBefore(root, static_cast<PluxProcessUnit*>(outputsUnit));
    }

    StandInChannel* standIn = nullptr;
    PluxProcessUnit* outputsUnit = nullptr;
    // A member: the device writes into it until the fixture's tear-down detaches it.
    SinkTap sink{kBlock};
    SinkTap shared{kBlock};
};

TEST_F(DeviceOutputsBarrierRealtime, theBarrierStandsOncePerThreadAndBothPortsOfThePinPlayTheRoadWhole) {
    EXPECT_EQ(barrierEntriesBeforeOutputs(), kBarrierThreads);
    sink.attach(dummy()->control(), 0);
    ASSERT_TRUE(runBlocks(16));
    sink.skip();
    RealtimeCalls::reset();
    ASSERT_TRUE(runBlocks(64));
    // The threads meet at the barrier without a lock, a wait or an allocation.
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
    sink.drain();
    ASSERT_GE(sink.samples.size(), size_t(32 * kBlock));
    EXPECT_EQ(sink.silentFrom(0), sink.samples.size()) << "the port falls silent";
    halyx::testsig::Checker checker(0, -1, kIdentityBits);
    checker.feed(sink.samples.data(), int64(sink.samples.size()));
    checker.finish();
    EXPECT_TRUE(checker.isClean()) << checker.describe();
    // The further port plays the same road (it stayed silent while only the first connection's
    // buffer was written). The device taps one channel at a time.
    shared.attach(dummy()->control(), kSecondPort);
    ASSERT_TRUE(runBlocks(16));
    shared.skip();
    ASSERT_TRUE(runBlocks(64));
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
    shared.drain();
    ASSERT_GE(shared.samples.size(), size_t(32 * kBlock));
    EXPECT_EQ(shared.silentFrom(0), shared.samples.size()) << "the second port falls silent";
    halyx::testsig::Checker second(0, -1, kIdentityBits);
    second.feed(shared.samples.data(), int64(shared.samples.size()));
    second.finish();
    EXPECT_TRUE(second.isClean()) << second.describe();
    EXPECT_EQ(barrierEntriesBeforeOutputs(), kBarrierThreads);
}

} // namespace
