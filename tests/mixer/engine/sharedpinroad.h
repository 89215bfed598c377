// `SharedPinRoadTest`: the signal road ("Stereo In" through a stand-in audio channel to "Stereo
// Out") played by four engine threads, with "Stereo Out"'s left pin also feeding a third
// playback port of the dummy device. The device outputs unit then stands behind the shared-pin
// barrier once per thread in the process list, and the pin's two ports carry the same signal.
//
// The engine tests run it as it is (also under ThreadSanitizer); the realtime tests count the
// realtime threads' calls around the same blocks. Header-only; main (test) thread.
#pragma once

#include "components/halyx/testsig/checker.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/audio/graph/sharedpinbarrier.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/mixer/engine/threadedroad.h"

#include <string>

class SharedPinRoadTest : public ThreadedRoadTest {
protected:
    static constexpr int32 kBarrierThreads = 4;
    // The third playback port, free in the product's set-up ("Stereo Out" takes the first two).
    static constexpr int32 kSecondPort = 2;
    // Blocks played before a port's signal is read, then the blocks read, and how often a read
    // with unprocessed blocks is tried.
    static constexpr int64 kSettleBlocks = 16;
    static constexpr int64 kReadBlocks = 64;
    static constexpr int32 kReadAttempts = 5;

    void SetUp() override {
        SignalRoadTest::SetUp();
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

    // The barrier's entries before the device outputs unit, checked before and after each of the
    // pin's two ports is read in turn (playsTheRoadWhole); aroundRead(read) runs each read, so a
    // caller can count what happens around it.
    template <typename AroundRead> void expectTheBarrierAndBothPortsWhole(AroundRead aroundRead) {
        EXPECT_EQ(barrierEntriesBeforeOutputs(), kBarrierThreads);
        const struct Port {
            int32 index;
            SinkTap* tap;
        } ports[] = {{0, &sink}, {kSecondPort, &shared}};
        for (const Port& port : ports) {
            SCOPED_TRACE("playback port " + std::to_string(port.index + 1));
            aroundRead([&] { EXPECT_EQ(playsTheRoadWhole(*port.tap, port.index), ""); });
        }
        EXPECT_EQ(barrierEntriesBeforeOutputs(), kBarrierThreads);
    }

    // "" when the blocks port plays, read through tap, are channel 1's identity signal (the
    // road's left channel) with no gap, duplicate or swap and no silence; else what is wrong. A
    // read during which the engine left blocks unprocessed (a slave stalled by a loaded host, or
    // by a sanitizer's slowness: the mixer restarts the engine at its idle passes) is tried again,
    // a few times; a fault in a read whose every block was processed is the answer at once. The
    // device taps one port at a time.
    std::string playsTheRoadWhole(SinkTap& tap, int32 port) {
        tap.attach(dummy()->control(), port);
        std::string fault;
        for (int32 attempt = 0; attempt < kReadAttempts; ++attempt) {
            if (!runBlocks(kSettleBlocks)) return "the engine stopped";
            const int64 streamBefore = root->streamSamples();
            const int64 processedBefore = root->processedSamples();
            tap.skip();
            if (!runBlocks(kReadBlocks)) return "the engine stopped";
            tap.drain();
            const bool everyBlock =
                root->streamSamples() - streamBefore == root->processedSamples() - processedBefore;
            fault = wholeRoad(tap);
            if (fault.empty() || everyBlock) return fault;
        }
        return fault + " (blocks were left unprocessed in every read)";
    }

    // "" when what the tap took is channel 1's identity signal, whole and never silent.
    static std::string wholeRoad(SinkTap& tap) {
        if (tap.samples.size() < size_t(kReadBlocks / 2 * kBlock))
            return "only " + std::to_string(tap.samples.size()) + " samples played";
        if (tap.silentFrom(0) != tap.samples.size()) return "the port falls silent";
        halyx::testsig::Checker checker(0, -1, kIdentityBits);
        checker.feed(tap.samples.data(), int64(tap.samples.size()));
        checker.finish();
        return checker.isClean() ? std::string() : checker.describe();
    }

    StandInChannel* standIn = nullptr;
    PluxProcessUnit* outputsUnit = nullptr;
    // Members: the device writes into them until the fixture's tear-down detaches the tap.
    SinkTap sink{kBlock};
    SinkTap shared{kBlock};
};
