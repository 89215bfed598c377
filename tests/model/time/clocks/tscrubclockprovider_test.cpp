// The scrub clock: chunked advancing of a block, the phases that move the speed towards the
// history's target (with the smoothing and the ramp), the mouse's update limit, the stop after a
// released mouse and after no input, hold, a copy sharing the scrub input, and the three threads
// running side by side (audio blocks, jog polling and UI input), and jogs the UI thread turns and
// replaces while the Timer thread polls them.
#include "sequencer/model/time/clocks/tscrubclockprovider.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/ui/values/ualphavalue.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/core/uiclock.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/ui/headlessmainloop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The UI clock the provider reads, in milliseconds, set by the test.
std::atomic<uint32> scrubTestTick{0};
uint32 scrubTestTickCount() {
    return scrubTestTick.load(std::memory_order_relaxed);
}
void scrubTestSleep(int32) {}
const UIClock scrubTestClock = {&scrubTestTickCount, &scrubTestSleep};

constexpr int64 kScrubMs = 1000000;

class ScrubClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock = uiclock::set(&scrubTestClock);
        scrubTestTick.store(1000);
        provider = new TScrubClockProvider;
        provider->setSampleRate(48000.0);
    }
    void TearDown() override {
        provider->release();
        uiclock::set(previousClock);
    }
    void at(uint32 milliseconds) { scrubTestTick.store(milliseconds); }

    const UIClock* previousClock = nullptr;
    TScrubClockProvider* provider = nullptr;
};

} // namespace

TEST_F(ScrubClockTest, aBlockAdvancesInChunksOf32WithTheSpeedSteppingAndNeverBelowZero) {
    struct Case {
        const char* name;
        int32 mode;
        double previous, speed, start;
        int32 samples;
        int32 chunk;
        double firstSpeed, increment, end;
    } cases[] = {
        {"16 samples at the current speed", TScrubClockProvider::kScrubbing, 0.0, 0.5, 100, 16, 16, 0.5, 0.0,
         108},
        // 32 at 0.25, 32 at 0.5, 32 at 0.75 and 4 at 1.0.
        {"100 samples ramp over 32, 32, 32 and 4", TScrubClockProvider::kScrubbing, 0.0, 1.0, 100, 100, 32,
         0.25, 0.25, 152},
        {"free running ignores the ramp", TScrubClockProvider::kFreeRunning, 0.0, 1.0, 100, 100, 32, 0.25,
         0.25, 200},
        {"backwards past 0 stops at 0 (scrubbing)", TScrubClockProvider::kScrubbing, -1.0, -1.0, 10, 100, 32,
         -1.0, 0.0, 0},
        {"backwards past 0 stops at 0 (free running)", TScrubClockProvider::kFreeRunning, -2.0, -2.0, 10, 16,
         16, -2.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A restarting movement makes the provider scrub; a plain one leaves it free running.
        TScrubClockProvider clock;
        clock.setSampleRate(48000.0);
        clock.setPosition(0.0, c.mode == TScrubClockProvider::kScrubbing, 0.5, 0);
        clock.setSpeed(c.previous);
        clock.setSpeed(c.speed);
        clock.setPositionSamples(c.start);
        ASSERT_EQ(clock.getMode(), c.mode);

        int32 chunk = 0;
        double firstSpeed = 0.0;
        EXPECT_DOUBLE_EQ(clock.blockSize(c.samples, chunk, firstSpeed), c.increment);
        EXPECT_EQ(chunk, c.chunk);
        EXPECT_DOUBLE_EQ(firstSpeed, c.firstSpeed);
        clock.processBlock(c.samples);
        EXPECT_DOUBLE_EQ(clock.getPosition(), c.end);
    }
}

TEST_F(ScrubClockTest, blocksDoNothingWithoutSamplesOrWithoutAnEngine) {
    struct Case {
        const char* name;
        double rate;
        int32 samples;
    } cases[] = {{"no samples", 48000.0, 0}, {"no engine", 0.0, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScrubClockProvider clock;
        clock.setSampleRate(c.rate);
        clock.setSpeed(1.0);
        clock.setPositionSamples(10.0);
        clock.processBlock(c.samples);
        EXPECT_EQ(clock.getPosition(), 10.0);
        EXPECT_EQ(clock.getSpeed(), 1.0);
    }
}

// Blocks of 480 samples at 48 kHz (10 ms): a phase of 5 ms is one block and no ramp is spread.
TEST_F(ScrubClockTest, theSpeedStartsMovesAndStopsThroughThePhasesWithSmoothing) {
    provider->setEnabled(true);
    provider->setPosition(1.0, true, 0.5, 1000 * kScrubMs);
    ASSERT_EQ(provider->getMode(), TScrubClockProvider::kScrubbing);
    ASSERT_TRUE(provider->isScrubbing());
    EXPECT_EQ(provider->getPosition(), 48000.0);

    struct Step {
        uint32 ms;
        // -1: the target falls back to 0 at this block's time before it runs.
        int32 event;
        double speed;
        int32 phase;
    } steps[] = {
        // Target 0.5 reached over 50 ms from the entry before it: 0.1 after 10 ms, smoothed
        // 0.4 x 0.1 + 0.6 x 0.
        {1010, 0, 0.04, TScrubClockProvider::kStarting},
        // 0.4 x 0.2 + 0.6 x 0.04.
        {1020, 0, 0.104, TScrubClockProvider::kMoving},
        // 0.4 x 0.3 + 0.6 x 0.104.
        {1030, 0, 0.1824, TScrubClockProvider::kMoving},
        // The target is 0 now (from 0.5, 0 ms into a 40 ms gap the entry before still counts):
        // 0.4 x 0.5 + 0.6 x 0.1824.
        {1040, -1, 0.30944, TScrubClockProvider::kMoving},
        // Far past the last entry the target is 0: stopping over one block, (1 - 1) / 1 x speed.
        {1200, 0, 0.0, TScrubClockProvider::kStopping},
        // The stop count becomes max(2, 50 ms of blocks) = 5; back to idle at speed 0.
        {1210, 0, 0.0, TScrubClockProvider::kIdle},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        at(s.ms);
        if (s.event < 0) provider->setPosition(0.0, true, 0.0, -1);
        provider->processBlock(480);
        EXPECT_NEAR(provider->getSpeed(), s.speed, 1e-12);
        EXPECT_EQ(provider->getPhase(), s.phase);
    }
    EXPECT_EQ(provider->getStopCount(), 5);
    // Idle with target 0: the stop count runs down, then the clock runs free again.
    for (int32 block = 0; block < 4; ++block) provider->processBlock(480);
    EXPECT_EQ(provider->getMode(), TScrubClockProvider::kScrubbing);
    provider->processBlock(480);
    EXPECT_EQ(provider->getMode(), TScrubClockProvider::kFreeRunning);
}

// Blocks of 128 samples: 5 ms are two blocks, and a move spreads over 512 / 128 = 4 blocks.
TEST_F(ScrubClockTest, aMoveSpreadsItsChangeOverTheRampBlocks) {
    provider->setEnabled(true);
    provider->setPosition(0.0, true, 0.5, 0);
    // Long after the entry: the target is a steady 0.5.
    at(2000);
    provider->processBlock(128); // idle -> starting: 0.4 x 0.5 = 0.2
    EXPECT_NEAR(provider->getSpeed(), 0.2, 1e-12);
    provider->processBlock(128); // starting, count 2 -> 1: 0.4 x 0.5 + 0.6 x 0.2 = 0.32
    EXPECT_NEAR(provider->getSpeed(), 0.32, 1e-12);
    EXPECT_EQ(provider->getPhase(), TScrubClockProvider::kStarting);
    // Count 1 -> 0: moving with a ramp of 3 more blocks. The smoothed 0.392 is spread: the step
    // is (0.392 - 0.32) / 4 and this block keeps the previous step (0).
    provider->processBlock(128);
    EXPECT_EQ(provider->getPhase(), TScrubClockProvider::kMoving);
    EXPECT_EQ(provider->getRampLeft(), 3);
    EXPECT_NEAR(provider->getStep(), 0.018, 1e-12);
    EXPECT_NEAR(provider->getSpeed(), 0.32, 1e-12);
    const double expected[] = {0.338, 0.356, 0.374};
    for (double speed : expected) {
        provider->processBlock(128);
        EXPECT_NEAR(provider->getSpeed(), speed, 1e-12);
    }
    EXPECT_EQ(provider->getRampLeft(), 0);
}

TEST_F(ScrubClockTest, mouseUpdatesFasterThan25ASecondWaitForTheNextOne) {
    struct Step {
        uint32 ms;
        int32 movement;
        bool fed;
    } steps[] = {
        {1000, 3, false}, // the first input has no rate yet: nothing is fetched
        {1020, 0, false}, // 50 updates a second: left for the next one
        {1050, 0, true},  // 20 a second: the movement of 3 is fed
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        at(s.ms);
        provider->getScrubInput()->addMovement(s.movement);
        provider->mouseInput();
        EXPECT_EQ(provider->isScrubbing(), s.fed);
    }
    // (0.2 x 0 + 3 x 20 x 0.8) x 1, held to 1.
    EXPECT_EQ(provider->getLastOutput(TScrubClockProvider::kMouse), 1.0);
    EXPECT_EQ(provider->getScrubInput()->takeMovement(), 0);
    EXPECT_EQ(provider->getMode(), TScrubClockProvider::kScrubbing);
}

TEST_F(ScrubClockTest, aReleasedMouseStopsTheScrub50msAfterItsLastMovement) {
    at(1000);
    provider->mouseInput();
    at(1050);
    provider->getScrubInput()->addMovement(2);
    provider->mouseInput();
    ASSERT_EQ(provider->getLastOutput(TScrubClockProvider::kMouse), 1.0);
    struct Step {
        uint32 ms;
        double output;
        bool inputKept;
    } steps[] = {
        {1100, 0.2, true},  // stopped moving: the stop is due 50 ms later; the speed decays
        {1150, 0.04, true}, // not yet past it
        {1200, 0.0, false}, // past: stopped at the position with target 0
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        at(s.ms);
        provider->mouseInput();
        EXPECT_NEAR(provider->getLastOutput(TScrubClockProvider::kMouse), s.output, 1e-12);
        EXPECT_EQ(provider->getLastInputNs() != 0, s.inputKept);
    }
    EXPECT_EQ(provider->targetAt(1300 * kScrubMs), 0.0);
}

TEST_F(ScrubClockTest, theIdleHandlerStopsAScrubWithoutInputForMoreThanATenthOfASecond) {
    struct Case {
        const char* name;
        uint32 idleAt;
        bool stopped;
    } cases[] = {{"0.099 s", 1099, false}, {"0.1 s", 1100, true}};
    FMessage idle(IMainLoop::kIdleMessage);
    FMessage other("Other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScrubClockProvider clock;
        clock.setSampleRate(48000.0);
        at(1000);
        clock.setPosition(1.0, true, 0.5, -1);
        clock.getScrubInput()->addMovement(0);
        clock.mouseInput();
        ASSERT_NE(clock.getLastInputNs(), 0);
        at(c.idleAt);
        EXPECT_EQ(clock.handleMessage(&other), 0);
        EXPECT_EQ(clock.handleMessage(&idle), 1);
        EXPECT_EQ(clock.getLastInputNs() == 0, c.stopped);
        EXPECT_EQ(clock.targetAt(2000 * kScrubMs), c.stopped ? 0.0 : 0.5);
    }
}

TEST_F(ScrubClockTest, holdForcesSpeedZeroAndStopsInOneBlock) {
    provider->setEnabled(true);
    provider->setPosition(0.0, true, 0.5, 0);
    at(2000);
    for (int32 block = 0; block < 4; ++block) provider->processBlock(480);
    ASSERT_EQ(provider->getPhase(), TScrubClockProvider::kMoving);
    provider->setHold(true);
    EXPECT_TRUE(provider->isHold());
    provider->processBlock(480);
    EXPECT_EQ(provider->getPhase(), TScrubClockProvider::kStopping);
    EXPECT_EQ(provider->getSpeed(), 0.0);
    // A held clock takes no new target.
    provider->setPosition(1.0, true, 0.7, -1);
    EXPECT_EQ(provider->targetAt(3000 * kScrubMs), 0.0);
}

TEST_F(ScrubClockTest, positionsFollowTheTimeOnlyWhileFreeRunningOrForced) {
    provider->setPositionFrom(TTime(gSecondsDomain, 2.0), false);
    EXPECT_EQ(provider->getPosition(), 96000.0);
    EXPECT_EQ(provider->getPositionSeconds(), 2.0);
    provider->setPosition(1.0, true, 0.5, -1);
    provider->setPositionFrom(TTime(gSecondsDomain, 3.0), false);
    EXPECT_EQ(provider->getPosition(), 48000.0);
    provider->setPositionFrom(TTime(gSecondsDomain, 3.0), true);
    EXPECT_EQ(provider->getPosition(), 144000.0);
    provider->stopScrub(true);
    EXPECT_EQ(provider->getMode(), TScrubClockProvider::kFreeRunning);
    EXPECT_FALSE(provider->isScrubbing());
}

// start and end register and remove the clock as an idle listener of the main loop, once however
// often they are called; while registered, the loop's idle step stops a scrub without input. A
// clock that goes while registered leaves the loop first.
TEST_F(ScrubClockTest, startAndEndRegisterTheClockWithTheMainLoopOnce) {
    struct Case {
        const char* name;
        int32 starts;
        int32 ends;
        bool listening;
    } cases[] = {{"never started", 0, 0, false},
                 {"started", 1, 0, true},
                 {"started twice", 2, 0, true},
                 {"started and ended", 1, 1, false},
                 {"started twice, ended once", 2, 1, false},
                 {"ended without a start", 0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMainLoop loop;
        auto* clock = new TScrubClockProvider;
        clock->setSampleRate(48000.0);
        for (int32 i = 0; i < c.starts; ++i) clock->start();
        for (int32 i = 0; i < c.ends; ++i) clock->end();
        EXPECT_EQ(loop.isListening(clock), c.listening);
        at(1000);
        clock->setPosition(1.0, true, 0.5, -1);
        clock->getScrubInput()->addMovement(0);
        clock->mouseInput();
        at(1200);
        loop.idle(false);
        EXPECT_EQ(clock->getLastInputNs() == 0, c.listening) << "the idle step stops the scrub";
        clock->release();
        EXPECT_FALSE(loop.isListening(clock));
    }
}

// Without a main loop (headless) start registers nothing and end has nothing to remove.
TEST_F(ScrubClockTest, startWithoutAMainLoopRegistersNothing) {
    ASSERT_EQ(IMainLoop::instance(), nullptr);
    provider->start();
    HeadlessMainLoop later;
    provider->end();
    provider->start();
    EXPECT_TRUE(later.isListening(provider));
    provider->end();
    EXPECT_FALSE(later.isListening(provider));
}

// The process-wide clock: start-up makes it once, shut-down lets it go and ends its idle
// listening; whoever advances it keeps it alive with a reference of its own.
TEST_F(ScrubClockTest, startUpMakesOneProcessClockThatAHolderKeepsPastShutDown) {
    ASSERT_EQ(TScrubClockProvider::processClock(), nullptr);
    HeadlessMainLoop loop;
    ASSERT_TRUE(TScrubClockProvider::startUp());
    TScrubClockProvider* clock = TScrubClockProvider::processClock();
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(TScrubClockProvider::startUp());
    EXPECT_EQ(TScrubClockProvider::processClock(), clock) << "a second start-up makes no second clock";
    EXPECT_EQ(clock->getMode(), TScrubClockProvider::kFreeRunning);
    EXPECT_EQ(clock->getSampleRate(), 0.0) << "no engine until the mixer hands it the rate";
    clock->addRef();
    clock->start();
    ASSERT_TRUE(loop.isListening(clock));
    ASSERT_TRUE(TScrubClockProvider::shutDown());
    EXPECT_EQ(TScrubClockProvider::processClock(), nullptr);
    EXPECT_FALSE(loop.isListening(clock));
    clock->setSampleRate(48000.0);
    clock->setSpeed(1.0);
    clock->processBlock(64);
    EXPECT_EQ(clock->getPosition(), 64.0) << "the holder's reference keeps it working";
    clock->release();
    EXPECT_TRUE(TScrubClockProvider::shutDown()) << "a second shut-down has nothing to let go";
}

// Each copy holds the scrub input it shares, so the last one to go frees it.
TEST_F(ScrubClockTest, aCopySharesTheScrubInputAndOutlivesTheOriginal) {
    auto* original = new TScrubClockProvider;
    original->setSampleRate(44100.0);
    original->setPositionSamples(12.0);
    auto* copy = static_cast<TScrubClockProvider*>(original->clone());
    EXPECT_EQ(copy->getScrubInput(), original->getScrubInput());
    EXPECT_EQ(copy->getPosition(), 12.0);
    EXPECT_EQ(copy->getSampleRate(), 44100.0);
    original->release();
    copy->getScrubInput()->addMovement(4);
    copy->attachPreview(copy);
    EXPECT_EQ(copy->getScrubInput()->getPreview(), copy);
    EXPECT_EQ(copy->getScrubInput()->takeMovement(), 4);
    copy->detachPreview();
    copy->release();
}

// The audio thread advances blocks, the "Timer" thread polls a jog value and the UI thread feeds
// mouse input and idle steps, all at once.
TEST_F(ScrubClockTest, audioJogAndMouseRunSideBySide) {
    auto* jog = new UAlphaValue;
    provider->setEnabled(true);
    provider->setTarget(jog);
    std::atomic<bool> running{true};
    std::thread audio([&] {
        while (running.load()) provider->processBlock(64);
    });
    std::thread timer([&] {
        for (int32 i = 0; i < 20000; ++i) provider->onTimer(0, 1.0 + i * TScrubClockProvider::kJogPeriod);
    });
    FMessage idle(IMainLoop::kIdleMessage);
    for (int32 i = 0; i < 20000; ++i) {
        scrubTestTick.store(1000 + 20 * i);
        provider->getScrubInput()->addMovement(i % 3 - 1);
        provider->mouseInput();
        provider->handleMessage(&idle);
        if (i % 100 == 0) provider->stopScrub(i % 200 == 0);
    }
    timer.join();
    running.store(false);
    audio.join();
    EXPECT_GE(provider->getPosition(), 0.0);
    jog->release();
}

// The UI thread turns the jog and hands the provider fresh jog values while the "Timer" thread
// polls it: every turn made reaches the Timer thread, which sees each new jog whole (run under
// ThreadSanitizer by scripts/test --tsan).
TEST_F(ScrubClockTest, theTimerThreadTakesTheTurnsOfJogsTheUIThreadTurnsAndReplaces) {
    std::vector<UAlphaValue*> jogs;
    std::atomic<bool> polling{true};
    std::atomic<int32> polls{0};
    std::thread timer([&] {
        for (int32 i = 0; polling.load(std::memory_order_acquire); ++i) {
            provider->onTimer(0, 1.0 + i * TScrubClockProvider::kJogPeriod);
            polls.fetch_add(1, std::memory_order_release);
        }
    });
    while (polls.load(std::memory_order_acquire) == 0) std::this_thread::yield();
    for (int32 i = 0; i < 400; ++i) {
        if (i % 40 == 0) {
            jogs.push_back(new UAlphaValue);
            provider->setTarget(jogs.back());
        }
        UAlphaValue* jog = jogs.back();
        jog->stepForward(1);
        // The Timer thread takes the turn with one of its next polls.
        while (jog->getTurns() != 0.0f) std::this_thread::yield();
    }
    polling.store(false, std::memory_order_release);
    timer.join();
    EXPECT_TRUE(provider->isScrubbing());
    for (UAlphaValue* jog : jogs) jog->release();
}

using ScrubJogTest = TransportFixture;

// The transport's timer polls the jog value every 40 ms: the first poll only notes its time, the
// next feeds the turns made since then; once the provider ends, nothing polls.
TEST_F(ScrubJogTest, aJogValueIsPolledByTheTransportAndItsTurnsBecomeTheSpeedTarget) {
    auto* jog = new UAlphaValue;
    auto* scrub = new TScrubClockProvider;
    scrub->setSampleRate(48000.0);
    scrub->setTarget(jog);
    ASSERT_TRUE(scrub->isPolling());
    run(0.05);
    EXPECT_FALSE(scrub->isScrubbing());
    jog->stepForward(1);
    run(0.05);
    EXPECT_TRUE(scrub->isScrubbing());
    EXPECT_GT(scrub->getLastOutput(TScrubClockProvider::kJog), 0.0);
    EXPECT_EQ(jog->takeTurns(), 0.0f);

    scrub->end();
    EXPECT_FALSE(scrub->isPolling());
    jog->stepForward(1);
    run(0.1);
    EXPECT_NE(jog->takeTurns(), 0.0f);
    scrub->release();
    jog->release();
}
