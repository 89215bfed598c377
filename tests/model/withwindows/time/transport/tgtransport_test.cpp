// The transport engine on a clock the test drives: the command queue, locate, start, cycle,
// punch, timers, the automatic stop, the record lock, offline rendering, clones and the UI
// lock; then the real "Timer" thread running it while the main thread converts times.
#include "sequencer/model/time/clocks/tgtransportclock.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/model/faketransportclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Rounds to three decimals so that entries can be compared as plain text: fmt("locate", 3.0) gives
// "locate 3.000", and a deviation below half a millisecond does not show. Text longer than the
// buffer is cut off, not written past its end.
std::string fmt(const char* what, double value) {
    char text[64];
    snprintf(text, sizeof text, "%s %.3f", what, value);
    return text;
}

// Writes every call it hears into a journal.
class JournalListener : public ITransport, public IRecordListener {
public:
    bool start() override { return log("start"); }
    bool stop() override { return log("stop"); }
    // The position is converted to seconds whatever domain it comes in, so musical and plain
    // positions give comparable entries.
    bool locate(const TTime& position) override {
        return log(fmt("locate", position.convertTo(gSecondsDomain)));
    }
    bool willLocate(const TTime&) override { return log("willLocate"); }
    bool didLocate() override { return log("didLocate"); }
    // Leaves no entry, so a test may move the locators without changing a journal it compares as a
    // whole.
    void setLocators(const TTime&, const TTime&) override {}
    bool didJump() override { return log("didJump"); }
    // A test sets this answer to see the engine's own start latency follow it, or stay at its
    // floor.
    double getStartLatency() override { return latency; }
    // The lock is looked at inside the callback, on the calling thread, because it may be free
    // again once the tick has returned. Without a controller the flag keeps its old value.
    void recordStarted(double time) override {
        log(fmt("recordStarted", time));
        if (UController* controller = UController::instance())
            uiLockedDuringRecord = controller->isLockHeldByCaller();
    }
    void recordStopped(double time) override { log(fmt("recordStopped", time)); }

    // Counts entries equal to the whole text. Entries that carry a time the test cannot predict
    // need a prefix search instead, as the recordStopped loops further down do.
    int count(const std::string& entry) const {
        int found = 0;
        for (const std::string& e : journal) found += e == entry;
        return found;
    }

    std::vector<std::string> journal;
    double latency = 0.0;
    bool uiLockedDuringRecord = false;

private:
    // Returns true so that the bool overrides can log and report success in one statement.
    bool log(const std::string& entry) {
        journal.push_back(entry);
        return true;
    }
};

// The engine's view of the application, reduced to fields: a test writes the answers the engine
// will get, and reads back what the engine asked for in the counter, the tag list and the controls
// flag.
class FakeDevice : public ITransportDevice {
public:
    // Answers with the value from before the switch. With lockAfterNextQuery set and the lock off,
    // the first question gets false and the second gets true; the switch works once and then
    // clears itself.
    bool isRecordLocked() override {
        const bool locked = recordLock;
        if (lockAfterNextQuery) recordLock = true;
        lockAfterNextQuery = false;
        return locked;
    }
    double getTimeUpperBound() override { return upperBound; }
    TTime getDisplayTime() override { return TTime(gSecondsDomain, displayTime); }
    int32 getTimecodeFlags() override { return timecodeFlags; }
    bool isRecordOn() override { return record; }
    bool isSyncActive() override { return syncActive; }
    void resetAuxiliaryRecord() override { auxiliaryResets++; }
    void refreshParameter(int32 tag) override { refreshed.push_back(tag); }
    void lockControls(bool locked) override { controlsLocked = locked; }

    bool recordLock = false;
    // The lock comes on right after the next question: the user's switch between two looks.
    bool lockAfterNextQuery = false;
    double upperBound = kDefaultTimeUpperBound;
    double displayTime = 0.0;
    int32 timecodeFlags = 0;
    bool record = false;
    bool syncActive = false;
    int auxiliaryResets = 0;
    std::vector<int32> refreshed;
    bool controlsLocked = false;
};

// Test positions are given in seconds; the engine converts them itself where its time format is
// musical.
TTime transportAt(double seconds) {
    return TTime(gSecondsDomain, seconds);
}

// An engine with the cycle transformer installed as the clock start installs it, ticked by
// the test in 10 ms steps of a fake clock.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The device is in place before the engine is built and is taken away after the engine is
        // destroyed, so no engine call meets a missing device.
        ITransportDevice::setDevice(&device);
        engine = std::make_unique<TGTransport>();
        engine->setClockSource(&clock);
        TCycleTransformer* cycle = new TCycleTransformer;
        TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(cycle);
        TEternalToProjectTransformer::getGlobal()->setTransformer(cycle);
        // The test gives up its own reference only after both installs, so the transformer stays
        // owned while it is being handed over.
        cycle->release();
        engine->addTransportListener(&listener);
        // One object sits on both lists, so the transport calls and the record calls land in a
        // single journal in the order they were made.
        engine->addListener(&listener);
        // Starting at 100 keeps clock time and eternal time apart: a test that expects eternal
        // time 3.0 would notice if clock time leaked into it. The tick gives the engine its first
        // reading before any command is posted.
        clock.now = 100.0;
        engine->tick();
    }
    void TearDown() override {
        engine->removeTransportListener(&listener);
        engine->removeListener(&listener);
        // The global transformer outlives the fixture. Left installed, this test's cycle would
        // still be there when another test begins.
        TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
        TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
        engine.reset();
        ITransportDevice::setDevice(nullptr);
    }

    // Advances the clock in ticks of 10 ms for the given seconds.
    void run(double seconds) {
        const double end = clock.now + seconds;
        // Takes another step only while a full one fits; the 1e-9 absorbs the rounding of repeated
        // additions. From 100.0, run(0.5) makes 50 steps, followed by the closing tick below.
        while (clock.now + 0.01 < end + 1e-9) {
            clock.now += 0.01;
            engine->tick();
        }
        // Setting the clock to the exact end keeps step errors from adding up over many calls. A
        // duration shorter than 10 ms gets this one tick only.
        clock.now = end;
        engine->tick();
    }
    // Locates to position and starts; returns once the engine runs, at the clock time its
    // start took effect.
    void startAt(double position) {
        // The locate gets a tick of its own, so the start that follows finds the engine already at
        // the wanted position.
        engine->locate(transportAt(position));
        engine->tick();
        engine->start();
        engine->tick();
        // In a helper, ASSERT_EQ leaves only the helper: the calling test is marked as failed but
        // carries on.
        ASSERT_EQ(engine->getState(), TGTransport::Starting);
        // The extra microsecond takes the clock surely past the start moment. Playback is
        // therefore about 1e-6 s beyond the position on return, which is why callers compare
        // positions with a tolerance.
        clock.now += engine->getStartLatency() + 1e-6;
        engine->tick();
        ASSERT_EQ(engine->getState(), TGTransport::Running);
        // The calls made by the locate and the start are dropped, so a test counts only what
        // happens during playback.
        listener.journal.clear();
    }
    void cycle(double left, double right) {
        engine->setLocators(transportAt(left), transportAt(right));
        engine->setCycle(true);
    }

    FakeTransportClock clock;
    FakeDevice device;
    JournalListener listener;
    // Declared last, the engine would be destroyed before the listener, device and clock it points
    // to, even if TearDown had not reset it.
    std::unique_ptr<TGTransport> engine;
};

TEST_F(EngineTest, startFromStoppedQueuesStopLocateStartAndRunsAfterTheLatency) {
    struct Case {
        double listenerLatency;
        double expectedLatency;
    };
    // The latency has a floor of 0.2 s: a listener asking for 0.05 changes nothing, while one
    // asking for 0.3 raises it to 0.4.
    const Case cases[] = {{0.0, 0.2}, {0.05, 0.2}, {0.3, 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listenerLatency);
        // Ends the playback left over from the previous case. The journal is cleared afterwards so
        // that this stop is not in it.
        engine->stop();
        engine->tick();
        listener.latency = c.listenerLatency;
        listener.journal.clear();
        ASSERT_EQ(engine->getState(), TGTransport::Stopped);
        engine->start();
        // Posting changes the requested command at once; the state and the listeners follow only
        // with the next tick.
        EXPECT_EQ(engine->getRequested(), TGTransport::kStartRequested);
        EXPECT_DOUBLE_EQ(engine->getStartLatency(), c.expectedLatency);
        const double startedAt = clock.now;
        engine->tick();
        // Read from the engine instead of written down, because each later case starts where the
        // one before it ended.
        const double position = engine->getPositionSeconds();
        EXPECT_EQ(listener.journal,
                  (std::vector<std::string>{"willLocate", fmt("locate", position), "didLocate", "start"}));
        EXPECT_EQ(engine->getState(), TGTransport::Starting);
        // Looks 1 ms before and 1 ms after the start moment. Before it the position must not have
        // moved at all; after it 1 ms has been played, hence the 0.501 once another 0.5 s has run.
        clock.now = startedAt + c.expectedLatency - 0.001;
        engine->tick();
        EXPECT_EQ(engine->getState(), TGTransport::Starting);
        EXPECT_EQ(engine->getPositionSeconds(), position);
        clock.now = startedAt + c.expectedLatency + 0.001;
        engine->tick();
        EXPECT_EQ(engine->getState(), TGTransport::Running);
        run(0.5);
        EXPECT_NEAR(engine->getPositionSeconds(), position + 0.501, 1e-9);
    }
}

TEST_F(EngineTest, queuedLocatesEndAtTheLastAndARepeatedLocateDoesNothing) {
    engine->locate(transportAt(1.0));
    engine->locate(transportAt(2.0));
    engine->locate(transportAt(3.0));
    // All three locates are still queued here, and one tick works them off. Listeners hear a
    // single locate, to 3.0, and nothing of 1.0 or 2.0.
    engine->tick();
    EXPECT_EQ(engine->getState(), TGTransport::Located);
    EXPECT_EQ(engine->getPositionSeconds(), 3.0);
    EXPECT_EQ(engine->getEternalTime(), 3.0);
    EXPECT_EQ(listener.journal, (std::vector<std::string>{"willLocate", "locate 3.000", "didLocate"}));
    EXPECT_TRUE(engine->isIdle());

    listener.journal.clear();
    engine->locate(transportAt(3.0));
    engine->tick();
    // A locate to the place where the engine already stands is accepted, yet no listener is
    // called; only the requested command tells of it.
    EXPECT_TRUE(listener.journal.empty());
    EXPECT_EQ(engine->getRequested(), TGTransport::kLocateRequested);
}

TEST_F(EngineTest, cycleGrowsEternalTimeWhileThePositionWrapsWithOneJumpPerWrap) {
    struct Case {
        double left, right, running;
        int wraps;
        double endPosition;
    };
    // For 4 to 8 s and 10 s of playback: 4 s up to the first wrap, 4 s up to the second, then 2 s
    // more end at 6.0. Likewise 3 + 3 + 1 ends at 3.0 and 1.5 + 1.5 + 1 ends at 1.0. No case ends
    // on a locator, where rounding could decide the number of wraps.
    const Case cases[] = {{4.0, 8.0, 10.0, 2, 6.0}, {2.0, 5.0, 7.0, 2, 3.0}, {0.0, 1.5, 4.0, 2, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        engine->stop();
        engine->tick();
        cycle(c.left, c.right);
        startAt(c.left);
        EXPECT_TRUE(engine->isCycleActive());
        const double eternalBefore = engine->getEternalTime();
        // Each starts at the opposite locator, so the first sample replaces both. The position is
        // sampled every 0.25 s, 40 times in the first case, to see that it stays between the
        // locators throughout.
        double lowest = c.right, highest = c.left;
        for (double elapsed = 0.0; elapsed < c.running - 1e-9; elapsed += 0.25) {
            run(0.25);
            lowest = std::min(lowest, engine->getPositionSeconds());
            highest = std::max(highest, engine->getPositionSeconds());
        }
        EXPECT_NEAR(engine->getEternalTime() - eternalBefore, c.running, 1e-5);
        EXPECT_GE(lowest, c.left);
        EXPECT_LE(highest, c.right);
        // The tolerance also covers the microsecond by which startAt oversteps. The eternal time
        // above is a difference taken after startAt and does not contain it.
        EXPECT_NEAR(engine->getPositionSeconds(), c.endPosition, 1e-5);
        EXPECT_EQ(listener.count("didJump"), c.wraps);
        engine->setCycle(false);
    }
}

TEST_F(EngineTest, punchEventsCallTheRecordListenersInOrder) {
    struct Case {
        bool cycleOn;
        std::vector<std::string> expected;
        bool recordingAtEnd;
    };
    // A punch-out does nothing while cycle is active: the take runs on across the wraps.
    const Case cases[] = {{false, {"recordStarted 1.000", "recordStopped 2.000"}, false},
                          {true, {"recordStarted 1.000"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycleOn);
        // The 3 s run passes the punch-out at 2.0 but ends before the right locator at 4.0, so the
        // second case shows the ignored punch-out without any wrap taking part.
        if (c.cycleOn) cycle(0.0, 4.0);
        engine->setPunchInTime(transportAt(1.0));
        engine->setPunchOutTime(transportAt(2.0));
        engine->setPunchIn(true);
        engine->setPunchOut(true);
        EXPECT_TRUE(engine->isPunchInOn());
        startAt(0.0);
        run(3.0);
        // Other calls may stand between the record calls, so only entries beginning with "record"
        // are compared, in their order.
        std::vector<std::string> records;
        for (const std::string& e : listener.journal)
            if (e.rfind("record", 0) == 0) records.push_back(e);
        EXPECT_EQ(records, c.expected);
        EXPECT_EQ(engine->isRecording(), c.recordingAtEnd);
        // Cycle does not switch while a take runs.
        engine->setCycle(!c.cycleOn);
        // True in both cases, for different reasons: with no take running, switching cycle on is
        // accepted; with a take running, switching it off is refused.
        EXPECT_EQ(engine->isCycleEnabled(), c.cycleOn || !c.recordingAtEnd);
        engine->setCycle(c.cycleOn);
        engine->stop();
        engine->tick();
        // One stop ends the take together with the playback, including the take that the punch-out
        // left running.
        EXPECT_FALSE(engine->isRecording());
    }
}

TEST_F(EngineTest, playbackStartsRecordingWhenTheDeviceRecordsInSync) {
    struct Case {
        bool record, syncActive, recording;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record << c.syncActive);
        device.record = c.record;
        device.syncActive = c.syncActive;
        // No record request is posted and no punch is set, so a take found here was begun by the
        // start of playback itself. The device must report both recording and active sync; either
        // one alone is not enough.
        startAt(0.0);
        EXPECT_EQ(engine->isRecording(), c.recording);
        engine->stop();
        engine->tick();
        EXPECT_FALSE(engine->isRecording());
    }
}

TEST_F(EngineTest, aRecordStartDuringACyclePassSwitchesCycleOffUnlessCycleIsKept) {
    struct Case {
        const char* name;
        std::optional<bool> keep; // none: the engine's default
        bool cycleOn;
        double startPosition;
        bool record;
        bool cycleAfter;
        double endPosition;
    };
    // Cycle 0..2 s; the take starts 0.5 s into playback, which then runs 2 s on. The default
    // comes first, before any case has set the switch.
    const Case cases[] = {
        {"default keeps cycle", std::nullopt, true, 0.5, true, true, 1.0},
        {"kept", true, true, 0.5, true, true, 1.0},
        {"switched off at the record start", false, true, 0.5, true, false, 3.0},
        {"no cycle", false, false, 0.5, true, false, 3.0},
        {"plain playback", false, true, 0.5, false, true, 1.0},
        {"playback after the right locator is no cycle pass", false, true, 3.0, true, true, 5.5},
    };
    // Starting at 0.5, the take begins at 1.0 and the run goes on for 2 s. With cycle still on,
    // the position wraps at 2.0 and ends at 1.0; with cycle off it goes straight on to 3.0.
    // Started at 3.0, playback is already past the right locator, so it reaches 5.5 and cycle
    // stays enabled although a take began.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keep) engine->setKeepCycleOnRecord(*c.keep);
        if (c.cycleOn) cycle(0.0, 2.0);
        startAt(c.startPosition);
        run(0.5);
        // Only queues the request; the tick after it begins the take, and that is where cycle may
        // be switched off.
        if (c.record) engine->requestRecordOn();
        engine->tick();
        EXPECT_EQ(engine->isRecording(), c.record);
        EXPECT_EQ(engine->isCycleEnabled(), c.cycleAfter);
        run(2.0);
        EXPECT_NEAR(engine->getPositionSeconds(), c.endPosition, 0.05);
        engine->stop();
        engine->tick();
        EXPECT_FALSE(engine->isRecording());
        // The "no cycle" case does not touch the switch, so it depends on this one having turned
        // it off.
        engine->setCycle(false);
    }
}

TEST_F(EngineTest, musicalLocatorsKeepTheirBarsWhenTheTempoChanges) {
    auto* tempo = new TSingleTempoTrack(120.0f);
    engine->setTempoSignatureTracks(tempo, nullptr);
    // The musical format has to be chosen before the locators are set for them to be held to bars
    // and not to seconds.
    engine->setTimeFormat(TTimeDomain::kMusicalTicks);
    EXPECT_TRUE(engine->getTimeFormat().isMusical());
    engine->setLocators(transportAt(2.0), transportAt(4.0));
    engine->setPunchInTime(transportAt(2.0));
    engine->setPunchIn(true);
    // At 120 beats per minute, 2 s and 4 s are beats 4 and 8. At 60 the same beats fall on 4 s and
    // 8 s, which is what the locators and the punch-in must report after being reapplied.
    tempo->setRehearsalTempo(60.0f);
    engine->reapplyMusicalLocators();
    EXPECT_DOUBLE_EQ(engine->getLeftLocator().value, 4.0);
    EXPECT_DOUBLE_EQ(engine->getRightLocator().value, 8.0);
    EXPECT_DOUBLE_EQ(engine->getPunchInTime().convertTo(gSecondsDomain), 4.0);
    // One beat per second at tempo 60 makes 480 ticks per beat. The 960 after the reset is the
    // same resolution at two beats per second.
    EXPECT_DOUBLE_EQ(engine->secondsToTicks(1.0), 480.0);
    // Back to the engine's own maps.
    engine->setTempoSignatureTracks(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(engine->secondsToTicks(1.0), 960.0);
    // The test's reference is given up only after the engine has gone back to its own maps and no
    // longer needs this one.
    tempo->release();
}

TEST_F(EngineTest, aTimerPassedBySeveralPeriodsInOneStepFiresOnceAndRestartsItsGrid) {
    struct Timer : ITransportTimer {
        void onTimer(int32 id, double time) override { fired.push_back({id, time}); }
        std::vector<std::pair<int32, double>> fired;
    } handler;
    // A period of zero, a zero fourth argument and a missing handler are each refused with null.
    // None of them may leave a timer behind, as the counts below would then be too high.
    EXPECT_EQ(engine->addTimer(&handler, 1, 0.0, 1, true), nullptr);
    EXPECT_EQ(engine->addTimer(&handler, 1, 1.0, 0, true), nullptr);
    EXPECT_EQ(engine->addTimer(nullptr, 1, 1.0, 1, true), nullptr);
    TransportTimer* timer = engine->addTimer(&handler, 7, 1.0, 1, true);
    ASSERT_NE(timer, nullptr);
    struct Step {
        double clock;
        size_t firedSoFar;
    };
    // The first tick fires at once. At 105.5 five periods have gone by, yet the timer fires once
    // and counts its next period from there, so 106.0 and 106.49 are too early and 106.5 is due.
    // On the old grid, 106.0 would have fired.
    const Step steps[] = {{100.0, 1}, {105.5, 2}, {106.0, 2}, {106.49, 2}, {106.5, 3}};
    for (const Step& s : steps) {
        clock.now = s.clock;
        engine->tick();
        EXPECT_EQ(handler.fired.size(), s.firedSoFar) << s.clock;
    }
    // The handler is given the time of the tick that found the timer due, not one of the grid
    // times between 101 and 105 that were passed over.
    EXPECT_EQ(handler.fired[1], std::make_pair(int32(7), 105.5));
    // After removal even a jump of more than 90 s must not reach the handler again.
    EXPECT_TRUE(engine->removeTimer(timer));
    EXPECT_FALSE(engine->removeTimer(nullptr));
    clock.now = 200.0;
    engine->tick();
    EXPECT_EQ(handler.fired.size(), 3u);
}

TEST_F(EngineTest, aTimerMayRemoveItselfWhileItFires) {
    struct Once : ITransportTimer {
        // The removal happens while the engine is still working through its timers, so the engine
        // must not touch the timer again after this call returns.
        void onTimer(int32, double) override {
            fired++;
            engine->removeTimer(self);
        }
        TGTransport* engine = nullptr;
        TransportTimer* self = nullptr;
        int fired = 0;
    } first, second;
    first.engine = second.engine = engine.get();
    // Both timers have the same period and come due in the same tick, so the first one's removal
    // must not make the engine pass over the second. Storing the result in self is early enough,
    // as nothing fires until run ticks.
    first.self = engine->addTimer(&first, 1, 0.5, 1, true);
    second.self = engine->addTimer(&second, 2, 0.5, 1, true);
    run(2.0);
    EXPECT_EQ(first.fired, 1);
    EXPECT_EQ(second.fired, 1);
}

TEST_F(EngineTest, stopAtStopsByItselfAndOptionallyLocatesThere) {
    struct Case {
        bool locateAfter;
        int32 state;
        double stopAtAfter;
        int32 requested;
    };
    // A stop time of -1.0 means that none is set. The requested command shows how the automatic
    // stop ended: as a locate when it was to return to the stop position, otherwise as a stop.
    const Case cases[] = {{true, TGTransport::Located, -1.0, TGTransport::kLocateRequested},
                          {false, TGTransport::Stopped, -1.0, TGTransport::kStopRequested}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locateAfter);
        startAt(0.0);
        engine->setStopAt(2.0, c.locateAfter);
        run(1.5);
        EXPECT_EQ(engine->getState(), TGTransport::Running);
        run(1.0);
        EXPECT_EQ(engine->getState(), c.state);
        EXPECT_EQ(engine->getStopAt(), c.stopAtAfter);
        EXPECT_EQ(engine->getRequested(), c.requested);
        EXPECT_EQ(listener.count("stop"), 1);
        if (c.locateAfter) {
            EXPECT_EQ(engine->getPositionSeconds(), 2.0);
            EXPECT_EQ(listener.count("locate 2.000"), 1);
        } else {
            // Without the locate the engine stays where the tick caught it. Ticks are 10 ms apart,
            // so it may be up to one step past 2.0.
            EXPECT_NEAR(engine->getPositionSeconds(), 2.0, 0.011);
        }
        // The stop is spent: a start past it plays on.
        startAt(5.0);
        run(1.0);
        EXPECT_EQ(engine->getState(), TGTransport::Running) << "no stale stop";
        // Playback is ended by hand here so that the next case begins with a stopped engine.
        engine->stop();
        run(0.1);
    }
    // Offline rendering never stops by itself.
    engine->setMode(ITransport::Offline);
    // The request is dropped as a whole: neither the time nor the wish to locate afterwards is
    // kept.
    engine->setStopAt(5.0, true);
    EXPECT_EQ(engine->getStopAt(), -1.0);
    EXPECT_FALSE(engine->getLocateAfterStop());
}

TEST_F(EngineTest, theRecordLockRefusesStopsAndTheAutomaticStopWaitsForIt) {
    startAt(0.0);
    EXPECT_TRUE(engine->requestRecordOn());
    // The auxiliary reset is done while the request is being posted; the take itself begins only
    // in the tick that follows.
    EXPECT_EQ(device.auxiliaryResets, 1);
    engine->tick();
    ASSERT_TRUE(engine->isRecording());

    // A stop queued before the lock came on is dropped when it runs.
    EXPECT_TRUE(engine->stop());
    device.recordLock = true;
    // The lock is asked about twice, when a stop is posted and when it runs. This stop passed the
    // first question and fails the second, so playback continues.
    engine->tick();
    EXPECT_EQ(engine->getState(), TGTransport::Running);

    // With the lock already on, both requests are refused at the door and nothing enters the
    // queue.
    EXPECT_FALSE(engine->stop());
    EXPECT_FALSE(engine->requestRecordOff());
    EXPECT_TRUE(engine->isIdle());
    // A locate posted under the lock must not end playback either.
    engine->locate(transportAt(0.5));
    run(0.1);
    EXPECT_EQ(engine->getState(), TGTransport::Running);

    // The automatic stop waits while the lock keeps the take going: no stopped engine that
    // still records.
    const double stopAt = engine->getEternalTime() + 0.5;
    // The stop time is in eternal time, so it is set relative to the present value. The run then
    // goes about 0.5 s past it with the lock still on.
    engine->setStopAt(stopAt, false);
    run(1.0);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_TRUE(engine->isRecording());
    EXPECT_EQ(listener.count("stop"), 0);

    device.recordLock = false;
    // The overdue stop is still pending, so a few ticks without the lock are enough for it to end
    // playback and take together.
    run(0.02);
    EXPECT_EQ(engine->getState(), TGTransport::Stopped);
    EXPECT_FALSE(engine->isRecording());
    EXPECT_EQ(listener.count("stop"), 1);
    int stopped = 0;
    // The time in this entry depends on when the lock went off, so only its beginning is compared.
    for (const std::string& e : listener.journal) stopped += e.rfind("recordStopped", 0) == 0;
    EXPECT_EQ(stopped, 1);

    // The lock comes on between the queued stop's look at it and its record-off: the stop is
    // dropped as a locked one is, and the take goes on.
    startAt(0.0);
    engine->requestRecordOn();
    engine->tick();
    ASSERT_TRUE(engine->isRecording());
    EXPECT_TRUE(engine->stop());
    // Set after stop() has returned, so that the question asked while posting cannot use it up. In
    // the tick, the queued stop first sees the lock off, and the look after it sees the lock on.
    device.lockAfterNextQuery = true;
    engine->tick();
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_TRUE(engine->isRecording());
    EXPECT_EQ(listener.count("stop"), 0);
    device.recordLock = false;
}

TEST_F(EngineTest, listenersMayLeaveWhileTheyAreCalled) {
    // Each leaves both lists when it hears the call; the others still hear it exactly once.
    struct Leaving : JournalListener {
        bool stop() override {
            // Written to the journal before leaving, so that the call which triggers the removal
            // is itself counted.
            JournalListener::stop();
            return engine->removeTransportListener(this);
        }
        void recordStopped(double time) override {
            JournalListener::recordStopped(time);
            engine->removeListener(this);
        }
        TGTransport* engine = nullptr;
    } first, last;
    // A listener that stays stands between two that leave. If the removal of the first shifted the
    // list under the running loop, this one would be skipped or called twice.
    JournalListener middle;
    first.engine = last.engine = engine.get();
    // The fixture's listener is taken off so that the lists hold just these three, and put back at
    // the end because TearDown removes it.
    engine->removeTransportListener(&listener);
    engine->removeListener(&listener);
    for (JournalListener* l : std::initializer_list<JournalListener*>{&first, &middle, &last}) {
        engine->addTransportListener(l);
        engine->addListener(l);
    }
    startAt(0.0);
    engine->requestRecordOn();
    engine->tick();
    engine->stop();
    engine->tick();
    ASSERT_EQ(engine->getState(), TGTransport::Stopped);
    for (JournalListener* l : std::initializer_list<JournalListener*>{&first, &middle, &last}) {
        EXPECT_EQ(l->count("stop"), 1);
        int stopped = 0;
        for (const std::string& e : l->journal) stopped += e.rfind("recordStopped", 0) == 0;
        EXPECT_EQ(stopped, 1);
    }
    // Only the middle one is left on both lists.
    startAt(0.0);
    engine->stop();
    engine->tick();
    // The two that left keep one stop each from the first round, while the middle one hears a
    // second.
    EXPECT_EQ(first.count("stop") + last.count("stop"), 2);
    EXPECT_EQ(middle.count("stop"), 2);
    // Removing a listener that is no longer on the list is harmless and reported with false.
    EXPECT_FALSE(engine->removeListener(&first));
    // The middle listener is a local that dies before the engine does, so it has to leave both
    // lists here.
    engine->removeTransportListener(&middle);
    engine->removeListener(&middle);
    engine->addTransportListener(&listener);
    engine->addListener(&listener);
}

TEST_F(EngineTest, positionsThatAreNoFiniteNumberMoveNothing) {
    engine->locate(transportAt(2.0));
    engine->tick();
    const double targets[] = {NAN, INFINITY, -INFINITY};
    for (double target : targets) {
        SCOPED_TRACE(target);
        // The position is refused when it is posted, so there is nothing in the queue for the tick
        // to carry out.
        EXPECT_FALSE(engine->locate(transportAt(target)));
        EXPECT_TRUE(engine->isIdle());
        engine->tick();
        EXPECT_EQ(engine->getPositionSeconds(), 2.0);
        EXPECT_EQ(engine->getEternalTime(), 2.0);
        // An export block whose end is no finite number leaves eternal time where it was.
        engine->setMode(ITransport::Offline);
        engine->advanceTo(target);
        EXPECT_EQ(engine->getEternalTime(), 2.0);
        // A finite target afterwards must work as usual. Had a NaN got into eternal time, every
        // later comparison with it would fail.
        engine->advanceTo(2.5);
        EXPECT_EQ(engine->getEternalTime(), 2.5);
        engine->setMode(ITransport::Realtime);
        // Brings the engine back to 2.0, where the next target expects to find it.
        engine->locate(transportAt(2.0));
        engine->tick();
    }
}

TEST_F(EngineTest, anEventFiresOnceEvenWhenItsHandlerSchedulesAnotherWhileItFires) {
    struct Rescheduling : ITransportTimer {
        void onTimer(int32 id, double time) override {
            fired.push_back(id);
            // Only the first firing schedules a follower. Without this condition, a follower at
            // the same time would schedule another one for ever within a single pass.
            if (fired.size() == 1) engine->addEvent(this, 2, time + follow, true);
        }
        TGTransport* engine = nullptr;
        double follow = 0.0;
        std::vector<int32> fired;
    };
    struct Case {
        double follow;
        std::vector<int32> expected;
    };
    // Eternal time stands on the event's time; a follower at that time fires in the same pass,
    // a later one not yet.
    const Case cases[] = {{0.0, {1, 2}}, {0.5, {1}}};
    // With follow 0.0 the second event is set for 1.0, where eternal time already stands, and
    // fires in the same tick: 1, 2. With 0.5 it is set for 1.5, which has not been reached, so
    // only 1 fires.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.follow);
        Rescheduling handler;
        handler.engine = engine.get();
        handler.follow = c.follow;
        // Since a locate to the present position does nothing, the second case first moves to 1.5;
        // the engine still stands at 1.0 from the case before.
        engine->locate(transportAt(1.0 + c.follow));
        engine->tick();
        engine->locate(transportAt(1.0));
        engine->tick();
        TransportEvent* event = engine->addEvent(&handler, 1, 1.0, false);
        // The engine is not playing here. A tick delivers events that are due even while eternal
        // time stands still.
        engine->tick();
        EXPECT_EQ(handler.fired, c.expected);
        engine->removeEvent(event);
    }
}

TEST_F(EngineTest, offlineBlocksLandEternalTimeOnEachTarget) {
    struct Case {
        double block;
        bool cycleOn;
    };
    const Case cases[] = {
        {64.0 / 44100.0, false}, {4096.0 / 48000.0, false}, {0.5, false}, {4096.0 / 48000.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        // Offline ticks do nothing, so the engine has to be back in realtime mode before the stop
        // and its tick can bring it to rest.
        engine->setMode(ITransport::Realtime);
        engine->stop();
        engine->tick();
        if (c.cycleOn) cycle(1.0, 2.0);
        engine->setMode(ITransport::Offline);
        // Commands run at once on the posting thread; ticks are ignored.
        engine->locate(transportAt(1.0));
        EXPECT_EQ(engine->getState(), TGTransport::Located);
        EXPECT_TRUE(engine->isIdle());
        // A jump of 50 s on the clock would show at once if an offline tick still moved the
        // engine. The clock time the engine reports is then its eternal time, not that of the
        // clock source.
        clock.now += 50.0;
        engine->tick();
        EXPECT_EQ(engine->getEternalTime(), 1.0);
        EXPECT_EQ(engine->getClockTime(), 1.0);
        double target = 1.0;
        for (int block = 0; block < 100; block++) {
            target += c.block;
            engine->advanceTo(target);
            // Compared exactly, although 64/44100 has no exact binary form: eternal time has to
            // take over the target itself, because adding up block lengths separately could drift
            // away from it.
            ASSERT_EQ(engine->getEternalTime(), target) << block;
            // An export renders straight through: the cycle plays no part offline.
            ASSERT_NEAR(engine->getPositionSeconds(), target, 1e-9) << block;
        }
        EXPECT_FALSE(engine->isCycleActive());
        // With the cycle at 1 to 2 s, 100 blocks of 4096/48000 s run to about 9.5 s, well past the
        // right locator, and still no jump may be reported.
        EXPECT_EQ(listener.count("didJump"), 0);
        engine->setMode(ITransport::Realtime);
        engine->setCycle(false);
    }
}

TEST_F(EngineTest, startAtRefusesPositionsOutOfRangeOfflineModeAndASyncedRecordingStart) {
    struct Case {
        const char* name;
        double position;
        int32 mode;
        bool recordingWithSyncFlag;
        int32 expected;
    };
    // The upper bound itself is already out of range, so 1800.0 is refused just like -0.5 and NaN.
    // Each kind of refusal has its own result, so a caller can tell them apart.
    const Case cases[] = {
        {"negative", -0.5, ITransport::Realtime, false, TGTransport::kStartAtOutOfRange},
        {"at the bound", 1800.0, ITransport::Realtime, false, TGTransport::kStartAtOutOfRange},
        {"not a number", NAN, ITransport::Realtime, false, TGTransport::kStartAtOutOfRange},
        {"offline", 1.0, ITransport::Offline, false, TGTransport::kStartAtOffline},
        {"start pending while recording", 1.0, ITransport::Realtime, true, TGTransport::kStartAtRefused},
        {"posted", 1.0, ITransport::Realtime, false, TGTransport::kStartAtPosted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->setMode(c.mode);
        device.timecodeFlags = 0;
        if (c.recordingWithSyncFlag) {
            // The take is begun with a tick, but the start is left in the queue and the flag is
            // raised only after that. This gives a pending start during a take.
            engine->requestRecordOn();
            engine->tick();
            engine->start();
            device.timecodeFlags = 0x4;
        }
        // A refused call must leave the queue as it was. In the recording case the queue already
        // holds the start, so the engine is not idle before or after.
        const bool idleBefore = engine->isIdle();
        EXPECT_EQ(engine->startAt(clock.now + 1.0, transportAt(c.position)), c.expected);
        EXPECT_EQ(engine->isIdle(), c.expected == TGTransport::kStartAtPosted ? false : idleBefore);
        // Realtime comes first, because the stop that clears up would otherwise not be carried out
        // by the tick.
        engine->setMode(ITransport::Realtime);
        engine->stop();
        engine->tick();
        engine->recordOff(0.0);
    }
    // The posted start begins playback exactly at the clock time asked for.
    const double when = clock.now + 1.0;
    ASSERT_EQ(engine->startAt(when, transportAt(7.0)), TGTransport::kStartAtPosted);
    engine->tick();
    EXPECT_EQ(engine->getState(), TGTransport::Starting);
    // Half a second after the requested moment the position must be 7.0 + 0.5. Any start latency
    // added on top would show as a smaller value.
    clock.now = when + 0.5;
    engine->tick();
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_NEAR(engine->getPositionSeconds(), 7.5, 1e-9);
}

TEST_F(EngineTest, aCloneOwnsNothingOfTheOriginal) {
    engine->setPunchInTime(transportAt(1.0));
    engine->setPunchIn(true);
    engine->setLocators(transportAt(2.0), transportAt(6.0));
    {
        // The caller owns the clone. It dies at the end of this block, and neither its creation
        // nor its destruction may change which engine getTransport returns.
        std::unique_ptr<TGTransport> copy(static_cast<TGTransport*>(engine->clone()));
        EXPECT_EQ(TGTransport::getTransport(), engine.get());
        EXPECT_TRUE(copy->isPunchInOn());
        EXPECT_EQ(copy->getRightLocator().value, 6.0);
        // The copy has no clock source of its own: its tick reads no clock of the original.
        copy->tick();
    }
    EXPECT_EQ(TGTransport::getTransport(), engine.get());
    // The punch-in was set before the copy was made and the copy is gone by now. The original must
    // still start its take at 1.0, and do so once.
    startAt(0.0);
    run(1.5);
    EXPECT_EQ(listener.count("recordStarted 1.000"), 1);
}

TEST_F(EngineTest, recordListenersRunWithTheUiLockedAndTheUiThreadMustNotHoldItWhenItLocks) {
    // From here on UController::instance() finds a controller, which lets the listener check the
    // lock from inside recordStarted.
    UController controller;
    startAt(0.0);
    engine->requestRecordOn();
    engine->tick();
    ASSERT_TRUE(engine->isRecording());
    EXPECT_TRUE(listener.uiLockedDuringRecord);
    EXPECT_FALSE(controller.isLockHeldByCaller());
    engine->stop();
    engine->tick();
    // The engine takes its state lock first and the UI lock second. A thread holding only the UI
    // lock would take them the other way round, so this is false with neither lock held and true
    // in the next block.
    EXPECT_FALSE(engine->wouldInvertUiLockOrder());
    {
        FLockGuard ui(controller.getLock());
        EXPECT_TRUE(engine->wouldInvertUiLockOrder());
    }
    // The order state, then UI, is the engine's own.
    engine->lock();
    {
        FLockGuard ui(controller.getLock());
        // Holding both is fine when the state lock was taken first, so the answer depends on the
        // state lock too and not on the UI lock alone.
        EXPECT_FALSE(engine->wouldInvertUiLockOrder());
    }
    engine->unlock();
#ifndef NDEBUG
    // Checked in debug builds only. The statement runs in a child process, so neither the abort
    // nor the lock held at that moment reaches this one; the text must appear in the child's error
    // output.
    EXPECT_DEATH(
        {
            FLockGuard ui(controller.getLock());
            engine->setLocators(transportAt(0.0), transportAt(1.0));
        },
        "UI controller");
#endif
}

// Holds a lock on a thread of its own from construction to destruction, so that the main
// thread meets it busy.
class EngineIdleLockHolder {
public:
    // Returns only after the other thread has reported that take() is done, so the caller can rely
    // on the lock being busy. Both callables run on that one thread, because a lock has to be
    // given back by the thread that took it.
    template <class Take, class Give> EngineIdleLockHolder(Take take, Give give) {
        holder = std::thread([this, take, give] {
            take();
            held.store(true);
            while (!release.load()) std::this_thread::yield();
            give();
        });
        while (!held.load()) std::this_thread::yield();
    }
    // Waits for the thread to end, so the lock is free again when the destructor returns.
    ~EngineIdleLockHolder() {
        release.store(true);
        holder.join();
    }

private:
    // Both flags are initialised before the constructor's body starts the thread that uses them.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder;
};

// The engine's clock ticks it on the UI controller's idle step too; that tick never waits: with
// the state lock or the UI lock busy on another thread the step skips it (a waiting main thread
// could deadlock with a record start on the "Timer" thread, which takes them in that order), and
// it never runs inside an engine operation of the main thread itself.
TEST_F(EngineTest, theControllersIdleStepTicksTheEngineUnlessItsLocksAreBusyElsewhere) {
    // The cases differ in which lock is held and by which thread. The UI lock held by the main
    // thread itself does not count as busy, whereas its own state lock means that an engine
    // operation is in progress.
    enum Held { kNothing, kStateElsewhere, kUiElsewhere, kUiOnTheMainThread, kStateOnTheMainThread };
    struct Case {
        Held held;
        bool ticks;
    };
    const Case cases[] = {
        {kNothing, true},
        {kStateElsewhere, false},
        {kUiElsewhere, false},
        {kUiOnTheMainThread, true},
        // An idle step pumped inside an engine operation of the main thread.
        {kStateOnTheMainThread, false},
    };
    UController controller;
    // The clock's own thread would tick first in an hour: every tick here is the idle step's.
    TGTransportClock driver(engine.get(), 3600.0);
    ASSERT_TRUE(driver.start());
    double target = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.held));
        // A new target for each case makes every locate a real move, so the position alone tells
        // whether the idle step ticked the engine.
        target += 1.0;
        engine->locate(transportAt(target));
        const double before = engine->getPositionSeconds();
        {
            // Lives until the end of the block, so the other thread keeps its lock for the whole
            // idle step and has released it before the position is read.
            std::optional<EngineIdleLockHolder> holder;
            if (c.held == kStateElsewhere)
                holder.emplace([this] { engine->lock(); }, [this] { engine->unlock(); });
            if (c.held == kUiElsewhere)
                holder.emplace([&controller] { controller.getLock().lock(); },
                               [&controller] { controller.getLock().unlock(); });
            if (c.held == kUiOnTheMainThread) controller.getLock().lock();
            if (c.held == kStateOnTheMainThread) engine->lock();
            controller.idle(false);
            if (c.held == kStateOnTheMainThread) engine->unlock();
            if (c.held == kUiOnTheMainThread) controller.getLock().unlock();
        }
        EXPECT_EQ(engine->getPositionSeconds(), c.ticks ? target : before);
        // The queued locate is not lost: the next free step runs it.
        controller.idle(false);
        EXPECT_EQ(engine->getPositionSeconds(), target);
    }
    EXPECT_FALSE(controller.isLockHeldByCaller());
}

// The real "Timer" thread ticks the engine while the main thread converts times, moves the
// locators, switches cycle and gives the engine new maps; run under ThreadSanitizer this shows the engine's
// readers race with nothing.
TEST(TGTransportTimerThread, runsOnTheTimerThreadWhileTheMainThreadConverts) {
    // Built without the fixture, since the fixture's fake clock would stand still and only the
    // test would tick. Here startClock supplies the ticks, so the commands below are merely posted
    // and the other thread carries them out.
    auto engine = std::make_unique<TGTransport>();
    JournalListener listener;
    engine->addTransportListener(&listener);
    ASSERT_TRUE(engine->startClock());
    engine->locate(transportAt(0.0));
    engine->start();
    auto* tempo = new TSingleTempoTrack(90.0f);
    auto* signature = new TSimpleSignatureTrack(3, 4);
    // This domain uses the test's own two maps, not the engine's, so they have to stay alive until
    // the last conversion; they are released at the very end.
    const TTimeDomain bars(tempo, signature, TTimeDomain::kMusicalBars);
    const auto begin = std::chrono::steady_clock::now();
    // Collects every result so that no conversion goes unused. A single NaN or infinity from any
    // round would stay in the sum and fail the check at the end.
    double checksum = 0.0;
    int round = 0;
    while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(1500)) {
        const double now = engine->getPositionSeconds();
        checksum += TTimeDomain::convert(gSecondsDomain, bars, now);
        checksum += engine->secondsToTicks(now) + engine->clockToProject(engine->getClockTime());
        checksum += engine->getMusicalPosition() + engine->getPositionInSamples();
        if (++round % 50 == 0) {
            // At rounds 50, 100, 150 and 200 the right locator is 1.5, 2.0, 2.5 and 1.0 s. Cycle
            // goes on at rounds 100 and 200, so it also meets a range of no length, and goes off
            // again at the other two.
            engine->setLocators(transportAt(1.0), transportAt(1.0 + (round % 200) / 100.0));
            engine->setCycle(round % 100 == 0);
        }
        if (round % 20 == 0) {
            // New maps while the Timer thread converts through the ones they replace.
            auto* newTempo = new TSingleTempoTrack(float(60 + round % 120));
            auto* newSignature = new TSimpleSignatureTrack(2 + round % 5, 4);
            engine->setTempoSignatureTracks(newTempo, newSignature);
            // The test lets go at once, so the maps' lifetime is up to the engine, even if the
            // next exchange comes while the other thread is converting.
            newTempo->release();
            newSignature->release();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(std::isfinite(checksum));
    // Playback may have been reached or still be starting; what counts is that no locator, cycle
    // or map change has stopped the engine.
    EXPECT_NE(engine->getState(), TGTransport::Stopped);
    // Of the 1.5 s of real time the start latency takes only a fraction, which leaves a wide
    // margin for a slow machine.
    EXPECT_GT(engine->getEternalTime(), 0.5);
    // Destroying the engine with its clock still running stops the clock first.
    engine->removeTransportListener(&listener);
    // Once this returns no thread may tick the engine any more, and getTransport must not hand out
    // the destroyed one.
    engine.reset();
    EXPECT_EQ(TGTransport::getTransport(), nullptr);
    tempo->release();
    signature->release();
}

} // namespace
