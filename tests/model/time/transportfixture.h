// A studio with the transport device its start-up procedure made and started, over the real
// engine on a clock the test advances in 10 ms ticks, with an idle step every 100 ms.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/transport/ttransportmachine.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "tests/support/model/faketransportclock.h"

#include <gtest/gtest.h>

#include <memory>

// Builds a studio, a real engine and a started transport device for each test, and moves them by
// hand through a fake clock. Time passes only when a test changes the clock and ticks the engine;
// results then travel through deferred changes, which is why settle(), run() and locateTo() all
// finish with an idle step. Set-up and tear-down also set and clear process-wide objects, so one
// test leaves none of them to the next.
inline TTime secondsAt(double seconds) {
    return TTime(gSecondsDomain, seconds);
}

inline void deliverChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

class TransportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        studio = new PStudio;
        engine = std::make_unique<TGTransport>();
        engine->setClockSource(&clock);
        auto* cycleTransformer = new TCycleTransformer;
        TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(cycleTransformer);
        TEternalToProjectTransformer::getGlobal()->setTransformer(cycleTransformer);
        // Drops the creating reference only after both setters have been given the transformer.
        cycleTransformer->release();
        TSoftwareMachine::instance().reset();
        // The clock gets its start value before the first tick, so the engine never sees a jump
        // from another time.
        clock.now = 100.0;
        engine->tick();
        ASSERT_TRUE(TransportDevice::startUp());
        device = TransportDevice::getInstance();
        ASSERT_NE(device, nullptr);
        studio->startDevices();
        settle();
    }
    void TearDown() override {
        studio->stopDevices();
        studio->removeAllDevices();
        studio->release();
        PStudio::clearInstance();
        TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
        TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
        engine.reset();
        // Comes last, to flush the changes queued during the tear-down before the next test
        // starts.
        deliverChanges();
    }

    // Delivers twice: first so that onIdle() works on up-to-date state, then so that changes made
    // by onIdle() reach their dependents.
    void idle() {
        deliverChanges();
        device->onIdle();
        deliverChanges();
    }
    void settle() {
        engine->tick();
        idle();
    }
    void run(double seconds) {
        // The 0.5 rounds to the nearest tick. For 0.29 seconds the product falls just below 29,
        // and a plain cast would lose a tick.
        const int steps = static_cast<int>(seconds * 100.0 + 0.5);
        for (int i = 1; i <= steps; ++i) {
            clock.now += 0.01;
            engine->tick();
            if (i % 10 == 0) idle();
        }
        idle();
    }
    void locateTo(double seconds) {
        device->locate(secondsAt(seconds), TransportDevice::kLocateUser);
        settle();
    }
    double display() const { return device->displayTime->getSeconds(); }

    FakeTransportClock clock;
    PStudio* studio = nullptr;
    std::unique_ptr<TGTransport> engine;
    TransportDevice* device = nullptr;
};
