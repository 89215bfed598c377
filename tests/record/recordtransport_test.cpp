// The recording road under the program's own transport engine: eight channels of the dummy
// driver at 96 kHz record between the transport's punch-in and punch-out, with nothing standing
// in for the transport or for the engine's clock.
//
// The multitrack device hands the engine's clock to the transport as its time source, so that
// the transport's start places the engine's position and its eternal time runs on the driver's
// samples; the device hears the transport's locates and stops; the recorder hears the takes
// through the record listener it registers with the transport. Every take must then be whole:
// the pre-record plus (t2 - t1) x rate frames rounded up, every sample the identity code of its
// capture channel, all files starting on the same frame. A stop the transport tells only after
// the engine left its time behind (a punch-out, the user's stop) leaves no frame past it in the
// files.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

using namespace recordroad;

namespace {

constexpr double kTransportTakeSeconds = kSanitizedBuild ? 2.0 : 10.0;

TTime secondsAt(double seconds) {
    return TTime(gSecondsDomain, seconds);
}

// The transport's clock time: the system's (the clock the driver stamps its blocks with), or held
// at one reading, so that the transport stands still while the engine runs on.
class HoldableClock : public ITransportClockSource {
public:
    double getClockTime() override {
        const double held = heldAt.load();
        return held >= 0.0 ? held : now();
    }
    void hold() { heldAt = now(); }
    void letGo() { heldAt = -1.0; }

private:
    static double now() { return double(PluxProcessTimer::nowNanoseconds()) * 1e-9; }
    std::atomic<double> heldAt{-1.0};
};

// The road with the application's transport engine on its own 10 ms clock: it is made before
// the multitrack device, as the application makes it at start-up, and the recorder uses its
// default transport over it.
class TransportRoad : public RecordRoad {
protected:
    TransportRoad() {
        road.tracks = 8;
        road.speed = kSanitizedBuild ? 1 : 4;
        road.bits = 24;
        road.fileTypeIndex = 1;
        road.preRecordSeconds = 1.0;
    }

    void SetUp() override {
        engine = std::make_unique<TGTransport>();
        RecordRoad::SetUp();
        if (HasFatalFailure()) return;
        // No stand-ins: the recorder's default transport, and the engine's clock without the
        // fixture's position source, so that only the transport's start can place it.
        recorder->setTransport(nullptr);
        if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) timer->setPositionSource(nullptr);
        ASSERT_TRUE(engine->setSampleRate(road.rate));
        ASSERT_TRUE(engine->startClock());
    }

    void TearDown() override {
        if (engine) {
            engine->setClockSource(nullptr);
            engine->setPunchIn(false);
            engine->setPunchOut(false);
            engine->stop();
            engine->waitUntilIdle();
        }
        RecordRoad::TearDown();
        if (engine) engine->stopClock();
        engine.reset();
    }

    bool anyChannel(bool recording) const {
        for (PLUXAudioChannel* c : channels)
            if (c->isRecording() == recording) return true;
        return false;
    }

    // Record-enables every channel and sets the punch-in and punch-out of a take of `seconds`:
    // t1 leaves the transport's start time to settle and the rings the time to hold the whole
    // pre-record, and the stop falls between two frames, so the files end on the next one.
    void armPunch(Take& take, double seconds) {
        recordEnableAll();
        if (HasFatalFailure()) return;
        take.t1 = road.preRecordSeconds + 2.0;
        take.t2 = take.t1 + seconds + 0.3 / road.rate;
        engine->setPunchInTime(secondsAt(take.t1));
        engine->setPunchOutTime(secondsAt(take.t2));
        engine->setPunchIn(true);
        engine->setPunchOut(true);
    }

    // Locates the transport to 0 and starts it; waits until it runs on the engine's clock, which
    // its start placed before t1, and then until every channel began its take at the punch-in.
    void startTransport(Take& take) {
        ASSERT_TRUE(engine->locate(secondsAt(0.0)));
        ASSERT_TRUE(idleWhile([&] { return engine->getState() != TGTransport::Located; }))
            << "the transport locates";
        ASSERT_TRUE(engine->start());
        ASSERT_TRUE(idleWhile([&] {
            PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
            return engine->getState() != TGTransport::Running || !timer || !timer->isLocked();
        })) << "the transport runs on the engine's clock";
        ASSERT_LT(enginePosition(), int64(take.t1 * road.rate)) << "the machine is too slow";
        ASSERT_TRUE(idleWhile([&] { return anyChannel(false); })) << "every channel begins its take";
        EXPECT_TRUE(engine->isRecording());
        take.paths.clear();
        for (PLUXAudioChannel* c : channels) {
            String path;
            ASSERT_TRUE(c->getRecordFilePath(path));
            take.paths.emplace_back(path.text8());
        }
    }

    // Waits until the punch-out ended every take; the transport runs on.
    void waitForPunchOut() {
        ASSERT_TRUE(idleWhile([&] {
            return engine->isRecording() || recorder->countPendingRequests() > 0 || anyChannel(true);
        })) << "every take ends at the punch-out";
        EXPECT_EQ(engine->getState(), TGTransport::Running) << "nothing stopped the transport";
        expectNoAlerts();
    }

    std::unique_ptr<TGTransport> engine;
    // What the transport reads its clock time from, when a test installs it.
    HoldableClock clock;
};

// At the dummy's real-time speed, so that the engine's lead over a transport that stands still
// stays well within what the writers hold back for it.
class RealTimeTransportRoad : public TransportRoad {
protected:
    RealTimeTransportRoad() { road.speed = 1; }
};

} // namespace

// Punch-in at t1 and punch-out at t2 on the running transport: every channel records exactly
// that stretch plus its pre-record, and the takes end without an alert while the transport runs
// on.
TEST_F(TransportRoad, eightTracksRecordWholeTakesFromThePunchInToThePunchOut) {
    Take take;
    armPunch(take, kTransportTakeSeconds);
    if (HasFatalFailure()) return;
    startTransport(take);
    if (HasFatalFailure()) return;
    waitForPunchOut();
    if (HasFatalFailure()) return;
    expectWholeTakes(take, expectedFrames(take));
}

// The user's stop while the take runs: the recorder hears it at the transport's time of the
// stop, which the engine has passed by then. Every take ends exactly there, on one stop time.
TEST_F(TransportRoad, aStopOfTheTransportEndsEveryTakeAtItsTime) {
    Take take;
    armPunch(take, kTransportTakeSeconds);
    if (HasFatalFailure()) return;
    engine->setPunchOut(false);
    startTransport(take);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForPosition(int64((take.t1 + kTransportTakeSeconds / 2) * road.rate)));
    ASSERT_TRUE(engine->stop());
    ASSERT_TRUE(idleWhile([&] {
        return engine->getState() != TGTransport::Stopped || recorder->countPendingRequests() > 0 ||
               anyChannel(true);
    })) << "every take ends at the stop";
    expectNoAlerts();
    take.t2 = channels[0]->getStopTime();
    EXPECT_GT(take.t2, take.t1 + kTransportTakeSeconds / 4);
    for (PLUXAudioChannel* c : channels) EXPECT_EQ(c->getStopTime(), take.t2) << "one stop time";
    // The transport stops on a frame: its time in seconds is that frame give or take the rounding
    // of the division, so the take holds the nearest whole number of frames.
    const double stopFrames = (take.t2 - take.t1) * road.rate;
    EXPECT_NEAR(stopFrames, std::round(stopFrames), 1e-3);
    expectWholeTakes(take, int64(std::llround(road.preRecordSeconds * road.rate)) +
                               int64(std::llround(stopFrames)));
}

// The transport stands still shortly before the punch-out while the engine records on past it;
// when it moves again the punch-out comes with the engine far beyond t2. The frames after the
// transport's time wait in the rings meanwhile, so the files still end at t2.
TEST_F(RealTimeTransportRoad, aPunchOutToldAfterTheEngineLeftItBehindEndsTheFilesAtIt) {
    engine->setClockSource(&clock);
    Take take;
    armPunch(take, 2.0);
    if (HasFatalFailure()) return;
    startTransport(take);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitForPosition(int64((take.t2 - 0.3) * road.rate)));
    clock.hold();
    ASSERT_TRUE(waitForPosition(int64((take.t2 + 0.3) * road.rate)));
    // Less than a second past the transport's time: the writers hold back no more than that.
    ASSERT_LT(enginePosition(), int64((engine->getSettledTime() + 0.9) * road.rate))
        << "the machine is too slow";
    EXPECT_TRUE(engine->isRecording()) << "the transport has not reached the punch-out";
    clock.letGo();
    waitForPunchOut();
    if (HasFatalFailure()) return;
    expectWholeTakes(take, expectedFrames(take));
}
