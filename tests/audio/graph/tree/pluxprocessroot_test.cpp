#include "sequencer/audio/graph/tree/pluxprocessroot.h"

#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/render/pluxrealtimeslave.h"
#include "sequencer/foundation/modules/fpowermanager.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A root under the fake device and mixer sides, with one test unit.
class RootFixture : public ::testing::Test {
protected:
    RootFixture() : sides(&device, &mixer) {
        unit = new TestProcessUnit(String("unit"));
        root.addChild(unit);
        unit->release();
    }

    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides;
    PluxProcessRoot root;
    TestProcessUnit* unit;
};

TEST_F(RootFixture, isCreatedSuspendedOnceAndAnswersItsCallbackInterface) {
    EXPECT_TRUE(root.isSuspended());
    EXPECT_EQ(root.getSuspendCount(), 1);
    EXPECT_STREQ(root.getName().text8(), "processing root");
    void* callback = nullptr;
    ASSERT_EQ(root.queryInterface(IProcessCallback::iid, &callback), kResultOk);
    EXPECT_EQ(callback, static_cast<IProcessCallback*>(&root));
    root.release();
}

TEST_F(RootFixture, nestedSuspendsRestartProcessingOnceAtTheLastResume) {
    root.resume();
    ASSERT_FALSE(root.isSuspended());
    const int32 starts = unit->countStarts();
    root.suspend();
    root.suspend();
    EXPECT_EQ(root.getSuspendCount(), 2);
    EXPECT_TRUE(unit->isStopped());
    root.resume();
    EXPECT_TRUE(root.isSuspended());
    EXPECT_EQ(unit->countStarts(), starts);
    root.resume();
    EXPECT_FALSE(root.isSuspended());
    EXPECT_EQ(unit->countStarts(), starts + 1);
    // Extra resumes only keep the count at 0.
    root.resume();
    EXPECT_EQ(root.getSuspendCount(), 0);
}

TEST_F(RootFixture, threeScheduledResumesLowerTheCountByThreeAndRebuildOnce) {
    root.suspend();
    root.suspend();
    EXPECT_EQ(root.getSuspendCount(), 3);
    const int32 starts = unit->countStarts();
    for (int i = 0; i < 3; ++i) root.scheduleResume();
    EXPECT_EQ(root.getSuspendCount(), 3);
    root.applyPendingResumes();
    EXPECT_EQ(root.getSuspendCount(), 0);
    EXPECT_EQ(root.getPendingResumes(), 0);
    EXPECT_EQ(unit->countStarts(), starts + 1);
    EXPECT_EQ(root.countListedUnits(), 1);
    root.scheduleResume();
    root.applyPendingResumes();
    EXPECT_EQ(root.getSuspendCount(), 0);
}

TEST_F(RootFixture, endSetupTakesTheSubBlockFromTheRateAndTheDriversBlock) {
    struct Case {
        double rate;
        double pull;
        int32 block;
        int32 subBlock;
    };
    const Case cases[] = {
        {44100.0, 1.0, 512, 220},
        {48000.0, 1.0, 128, 128},
        {48000.0, 1.001, 1024, 240},
        {96000.0, 1.0, 64, 64},
    };
    for (const Case& c : cases) {
        device.sampleRate = c.rate;
        device.pullFactor = c.pull;
        device.blockSize = c.block;
        root.beginSetup();
        root.endSetup();
        root.applyPendingResumes();
        EXPECT_EQ(root.getBlockSize(), c.block) << c.rate;
        EXPECT_EQ(root.getSubBlockSize(), c.subBlock) << c.rate << " " << c.block;
        EXPECT_DOUBLE_EQ(root.getSampleRate(), c.rate * c.pull);
        EXPECT_DOUBLE_EQ(unit->getSampleRate(), c.rate * c.pull);
        ASSERT_NE(root.getSilenceBuffer(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(root.getSilenceBuffer()) % 16, 0u);
        for (int32 i = 0; i < c.block; ++i) ASSERT_EQ(root.getSilenceBuffer()[i], 0.0f);
    }
    EXPECT_EQ(mixer.playbackRefreshes.load(), 4);
    // Only the construction's suspension is left.
    EXPECT_EQ(root.getSuspendCount(), 1);
}

TEST_F(RootFixture, endSetupWithoutADriverConfiguresSixtyFourSamples) {
    setEngineDeviceSide(nullptr);
    root.beginSetup();
    root.endSetup();
    EXPECT_EQ(root.getBlockSize(), 64);
    EXPECT_DOUBLE_EQ(root.getSampleRate(), 44100.0);
    EXPECT_EQ(root.getSubBlockSize(), 64);
}

TEST_F(RootFixture, nestedSetUpTakesTheConfigurationAtTheOutermostEnd) {
    device.blockSize = 256;
    root.beginSetup();
    root.beginSetup();
    root.endSetup();
    EXPECT_EQ(root.getBlockSize(), 0);
    EXPECT_EQ(root.getSetupNesting(), 1);
    root.endSetup();
    EXPECT_EQ(root.getBlockSize(), 256);
    root.applyPendingResumes();
    EXPECT_EQ(root.getSuspendCount(), 1);
}

TEST_F(RootFixture, setOfflineTwiceSuspendsOnceAndPassesTheMode) {
    root.resume();
    root.setOffline(true);
    root.setOffline(true);
    EXPECT_EQ(root.getSuspendCount(), 1);
    EXPECT_EQ(root.getPendingResumes(), 1);
    EXPECT_TRUE(root.isOffline());
    EXPECT_TRUE(root.isRunning());
    root.applyPendingResumes();
    EXPECT_FALSE(root.isSuspended());
}

TEST_F(RootFixture, processOfflineAdvancesByTheBlockOr1024) {
    struct Case {
        int32 block;
        int64 step;
    };
    const Case cases[] = {{0, 1024}, {256, 256}};
    for (const Case& c : cases) {
        PluxProcessRoot offlineRoot;
        auto* u = new TestProcessUnit;
        offlineRoot.addChild(u);
        u->release();
        offlineRoot.setBlockSize(c.block, 0);
        offlineRoot.setOffline(true);
        offlineRoot.applyPendingResumes();
        offlineRoot.resume();
        const int64 before = offlineRoot.getOfflinePosition();
        EXPECT_TRUE(offlineRoot.processOffline());
        EXPECT_EQ(offlineRoot.getOfflinePosition() - before, c.step);
        EXPECT_EQ(offlineRoot.getSamplePosition(false), before + c.step);
        EXPECT_EQ(u->countProcessed(), 1);
    }
}

TEST_F(RootFixture, processOfflineOnASuspendedRootOnlyMovesOn) {
    root.setOffline(true);
    root.applyPendingResumes();
    root.resume();
    root.suspend();
    EXPECT_FALSE(root.processOffline());
    EXPECT_EQ(root.getOfflinePosition(), 1024);
    EXPECT_EQ(unit->countProcessed(), 0);
}

TEST_F(RootFixture, suspendBeforeAnyBlockReturnsWithoutWaiting) {
    device.running = true;
    root.resume();
    PluxProcessRoot::setSuspendTimeoutForTests(60000);
    const auto start = std::chrono::steady_clock::now();
    root.suspend();
    PluxProcessRoot::setSuspendTimeoutForTests(-1);
    // Far below the time-out: no handshake without a callback ever seen.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(root.hasSeenCallback());
    EXPECT_EQ(device.stopCalls.load(), 0);
}

TEST_F(RootFixture, stoppedDriverCostsNoWait) {
    // A driver that called back once and then stopped by itself.
    device.running = true;
    root.resume();
    root.onAudioBlock(0, 0);
    device.running = false;
    PluxProcessRoot::setSuspendTimeoutForTests(60000);
    const auto start = std::chrono::steady_clock::now();
    root.suspend();
    PluxProcessRoot::setSuspendTimeoutForTests(-1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(root.isSuspended());
    EXPECT_EQ(device.stopCalls.load(), 0);
}

TEST_F(RootFixture, blocksWhileAcknowledgedOnlyAdvanceTheClock) {
    root.setBlockSize(64, 64);
    root.resume();
    root.onAudioBlock(0, 0);
    EXPECT_EQ(unit->countProcessed(), 1);
    root.suspend();
    const int64 position = PluxProcessTimer::getProcessTimer()->getPosition();
    root.onAudioBlock(0, 64);
    EXPECT_EQ(unit->countCalls(), 1);
    EXPECT_EQ(PluxProcessTimer::getProcessTimer()->getPosition(), position + 64);
}

// A root is made suspended. A driver may call it before its first resume (the audio device
// hands the root to a driver that already runs): those blocks only advance the clock, and never
// walk the process lists that the first resume builds meanwhile on the main thread.
TEST_F(RootFixture, blocksBeforeTheFirstResumeOnlyAdvanceTheClock) {
    root.setBlockSize(64, 64);
    root.onAudioBlock(0, 0);
    root.onAudioBlock(0, 64);
    EXPECT_EQ(mixer.blocks.load(), 0) << "a block ran while the root was still suspended";
    EXPECT_EQ(root.processedSamples(), 0);
    root.resume();
    root.onAudioBlock(0, 128);
    EXPECT_EQ(unit->countProcessed(), 1);
    EXPECT_EQ(mixer.blocks.load(), 1);
}

// The handshake against a thread that calls the block entry like a driver.
class HandshakeFixture : public RootFixture {
protected:
    HandshakeFixture() : audio(&root, 64, 300) {
        device.audioThread = &audio;
        device.blockSize = 64;
        startTestEngine(root);
        audio.start();
    }
    ~HandshakeFixture() override {
        audio.stop();
        PluxProcessRoot::setSuspendTimeoutForTests(-1);
    }

    FakeAudioThread audio;
};

TEST_F(HandshakeFixture, suspendStopsTheAudioThreadsProcessingWithOneLastBlock) {
    ASSERT_TRUE(audio.waitForBlocks(5));
    root.suspend();
    const int32 processed = unit->countProcessed();
    const int32 stops = unit->countStops();
    EXPECT_EQ(stops, 1);
    ASSERT_TRUE(audio.waitForBlocks(5));
    // Blocks go on arriving and only advance the clock.
    EXPECT_EQ(unit->countProcessed(), processed);
    EXPECT_EQ(device.stopCalls.load(), 0);
    root.resume();
    ASSERT_TRUE(audio.waitForBlocks(5));
    EXPECT_GT(unit->countProcessed(), processed);
    EXPECT_EQ(unit->countRestarts(), 1);
}

TEST_F(HandshakeFixture, driverThatStopsCallingBackIsStoppedAndStartedAgain) {
    ASSERT_TRUE(audio.waitForBlocks(5));
    audio.setStalled(true);
    // Let a block that was under way end.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int32 processed = unit->countProcessed();
    PluxProcessRoot::setSuspendTimeoutForTests(200);
    root.suspend();
    EXPECT_EQ(device.stopCalls.load(), 1);
    EXPECT_FALSE(audio.isRunning());
    EXPECT_TRUE(root.isSuspended());
    EXPECT_EQ(unit->countProcessed(), processed);
    audio.setStalled(false);
    root.resume();
    EXPECT_EQ(device.startCalls.load(), 1);
    ASSERT_TRUE(audio.waitForBlocks(5));
    EXPECT_GT(unit->countProcessed(), processed);
}

// A unit whose block does not end until the test lets it: a driver stuck inside the callback.
class StuckUnit : public TestProcessUnit {
public:
    bool process() override {
        if (stick.load()) {
            inside.store(true);
            while (!letGo.load()) std::this_thread::yield();
            inside.store(false);
        }
        return TestProcessUnit::process();
    }
    std::atomic<bool> stick{false};
    std::atomic<bool> letGo{false};
    std::atomic<bool> inside{false};
};

TEST_F(HandshakeFixture, suspendNeverReturnsWhileABlockIsStillRunning) {
    root.suspend();
    auto* stuck = new StuckUnit;
    root.addChild(stuck);
    stuck->release();
    root.resume();
    ASSERT_TRUE(audio.waitForBlocks(3));
    stuck->stick.store(true);
    while (!stuck->inside.load()) std::this_thread::yield();
    PluxProcessRoot::setSuspendTimeoutForTests(50);
    std::atomic<bool> suspended{false};
    std::thread control([&] {
        root.suspend();
        suspended.store(true);
    });
    // Well past the time-out the block is still inside: suspend must still wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(suspended.load());
    stuck->letGo.store(true);
    control.join();
    EXPECT_TRUE(suspended.load());
    EXPECT_FALSE(audio.isInsideCallback());
    EXPECT_FALSE(audio.isRunning());
    EXPECT_EQ(device.stopCalls.load(), 1);
    stuck->stick.store(false);
    root.resume();
    EXPECT_EQ(device.startCalls.load(), 1);
    ASSERT_TRUE(audio.waitForBlocks(3));
}

// The exporter's thread is inside an offline block when the main thread suspends: suspend must
// not return (and let the caller change the graph) before that block has ended.
TEST_F(RootFixture, suspendWaitsForTheOfflineBlockUnderWay) {
    auto* stuck = new StuckUnit;
    root.addChild(stuck);
    stuck->release();
    root.setOffline(true);
    root.applyPendingResumes();
    root.resume();
    ASSERT_FALSE(root.isSuspended());
    stuck->stick.store(true);
    std::thread exporter([&] { root.processOffline(); });
    while (!stuck->inside.load()) std::this_thread::yield();
    std::atomic<bool> returned{false};
    std::atomic<bool> blockInsideAtReturn{false};
    std::thread control([&] {
        root.suspend();
        blockInsideAtReturn.store(stuck->inside.load());
        returned.store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!returned.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stuck->letGo.store(true);
    exporter.join();
    control.join();
    EXPECT_FALSE(blockInsideAtReturn.load());
    EXPECT_TRUE(root.isSuspended());
    // Later blocks of the suspended root only move on.
    stuck->stick.store(false);
    const int32 processed = stuck->countProcessed();
    EXPECT_FALSE(root.processOffline());
    EXPECT_EQ(stuck->countProcessed(), processed);
}

TEST_F(HandshakeFixture, haltOnTheRunningEngineWaitsForTheBlockAndSettles) {
    ASSERT_TRUE(audio.waitForBlocks(5));
    ASSERT_TRUE(unit->halt());
    const int32 processed = unit->countProcessed();
    ASSERT_TRUE(audio.waitForBlocks(5));
    EXPECT_EQ(unit->countProcessed(), processed);
    EXPECT_FALSE(unit->hasProcessed());
    unit->unhalt();
    ASSERT_TRUE(audio.waitForBlocks(5));
    EXPECT_GT(unit->countProcessed(), processed);
}

// The per-block step hands the mixer side each block's samples and the engine's rate, the
// driver's rate times its pull factor, as the latest set-up took them (the scrub clock the mixer
// advances needs both).
TEST_F(RootFixture, perBlockStepTellsTheMixerSideTheBlocksSamplesAndTheEnginesRate) {
    struct Case {
        const char* name;
        double rate;
        double pull;
        int32 block;
    } cases[] = {{"44.1 kHz", 44100.0, 1.0, 64},
                 {"48 kHz pulled up", 48000.0, 1.001, 128},
                 {"96 kHz pulled down", 96000.0, 0.999, 256}};
    startTestEngine(root);
    int64 position = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.sampleRate = c.rate;
        device.pullFactor = c.pull;
        device.blockSize = c.block;
        root.beginSetup();
        root.endSetup();
        root.applyPendingResumes();
        ASSERT_FALSE(root.isSuspended());
        const int32 blocks = mixer.blocks.load();
        const int64 samples = mixer.samplesSeen.load();
        root.onAudioBlock(0, position);
        position += c.block;
        EXPECT_EQ(mixer.blocks.load(), blocks + 1);
        EXPECT_EQ(mixer.samplesSeen.load(), samples + c.block);
        EXPECT_DOUBLE_EQ(mixer.rateSeen.load(), c.rate * c.pull);
    }
}

TEST_F(HandshakeFixture, perBlockStepReachesTheMixerSide) {
    ASSERT_TRUE(audio.waitForBlocks(5));
    EXPECT_GT(mixer.blocks.load(), 0);
    EXPECT_EQ(mixer.samplesSeen.load(), int64(mixer.blocks.load()) * 64);
}

// Multiprocessing stops processing for overload in a block that began before suspend asked for
// the handshake: that block acknowledges nothing and the blocks after it only advance the
// clock. Suspend must neither wait out its time-out nor stop the driver for it.
class OverloadDuringSuspend : public ::testing::Test {
protected:
    // Counts the looks at the driver: suspend's second look comes after its stop request.
    class CountingDeviceSide : public FakeDeviceSide {
    public:
        bool isDriverRunning() override {
            looks.fetch_add(1);
            return FakeDeviceSide::isDriverRunning();
        }
        std::atomic<int32> looks{0};
    };
    // Holds the block whose per-block step is call number stickAt until letGo.
    class StickyMixerSide : public FakeMixerSide {
    public:
        void onProcessBlock(int32 samples, double sampleRate) override {
            FakeMixerSide::onProcessBlock(samples, sampleRate);
            if (calls.fetch_add(1) + 1 != stickAt.load()) return;
            inside.store(true);
            while (!letGo.load()) std::this_thread::yield();
            inside.store(false);
        }
        std::atomic<int32> calls{0};
        std::atomic<int32> stickAt{-1};
        std::atomic<bool> inside{false};
        std::atomic<bool> letGo{false};
    };

    // The one slave stalls after its fourth block until released.
    static constexpr int64 kStallPosition = 3 * 64;
    static inline std::atomic<int32> slaveBlocks{0};
    static inline std::atomic<bool> releaseSlave{false};
    static void stallHook(PluxRealtimeSlave*, int64 position) {
        slaveBlocks.fetch_add(1);
        if (position != kStallPosition) return;
        while (!releaseSlave.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    OverloadDuringSuspend() {
        slaveBlocks.store(0);
        releaseSlave.store(false);
        setProcessorInfoForTests(2, ~uint64(0));
        PluxRealtimeSlave::setLoopHookForTests(&stallHook);
        auto* sink = new TestProcessUnit(String("sink"));
        auto* source = new TestProcessUnit(String("source"));
        auto* other = new TestProcessUnit(String("other"));
        sink->addInputUnit(source);
        sink->addInputUnit(other);
        for (TestProcessUnit* unit : {source, other, sink}) {
            root.addChild(unit);
            unit->release();
        }
        device.running = true;
        root.setMultiprocessing(true);
        root.applyPendingResumes();
        startTestEngine(root);
    }
    ~OverloadDuringSuspend() override {
        releaseSlave.store(true);
        root.suspend();
        PluxRealtimeSlave::setLoopHookForTests(nullptr);
        PluxProcessRoot::setSuspendTimeoutForTests(-1);
        clearProcessorInfoForTests();
    }

    void block() {
        root.onAudioBlock(PluxProcessTimer::nowNanoseconds(), position);
        position += 64;
    }
    // Blocks until the slave stalled, each one waited for, so that the slave never falls
    // behind by chance.
    void blocksUntilTheSlaveStalls() {
        for (int32 n = 1; n <= 4; ++n) {
            block();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (slaveBlocks.load() < n && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Then until the stall stops processing; answers the per-block steps taken.
    int32 blocksUntilOverload() {
        blocksUntilTheSlaveStalls();
        for (int32 n = 0; n < 64 && !root.isOverloadStopped(); ++n) block();
        return mixer.calls.load();
    }

    CountingDeviceSide device;
    StickyMixerSide mixer;
    ScopedEngineSides sides{&device, &mixer};
    PluxProcessRoot root;
    int64 position = 0;
};

TEST_F(OverloadDuringSuspend, costsNoTimeOutAndNoDriverStop) {
    // Learn which block stops for overload, then restart the engine.
    const int32 overloadBlock = blocksUntilOverload();
    ASSERT_TRUE(root.isOverloadStopped());
    releaseSlave.store(true);
    root.suspend();
    releaseSlave.store(false);
    slaveBlocks.store(0);
    mixer.calls.store(0);
    root.resume();
    ASSERT_FALSE(root.isOverloadStopped());

    // The same run, with the overload block held inside until suspend waits for its answer.
    mixer.stickAt.store(overloadBlock);
    blocksUntilTheSlaveStalls();
    for (int32 n = 0; n < 64 && mixer.calls.load() < overloadBlock - 1; ++n) block();
    ASSERT_EQ(mixer.calls.load(), overloadBlock - 1);
    std::thread driver([&] { block(); });
    const auto held = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!mixer.inside.load() && std::chrono::steady_clock::now() < held) std::this_thread::yield();
    if (!mixer.inside.load()) {
        mixer.letGo.store(true);
        driver.join();
        FAIL() << "the overload block was not held";
    }
    PluxProcessRoot::setSuspendTimeoutForTests(2000);
    const int32 looks = device.looks.load();
    std::thread control([&] { root.suspend(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (device.looks.load() < looks + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    mixer.letGo.store(true);
    driver.join();
    // The held block has decided; the slave may end with the suspend.
    releaseSlave.store(true);
    control.join();
    // The held block was the one that stopped for overload, and no block came after it.
    EXPECT_TRUE(root.isOverloadStopped());
    EXPECT_EQ(mixer.calls.load(), overloadBlock);
    EXPECT_TRUE(root.isSuspended());
    EXPECT_EQ(device.stopCalls.load(), 0);
    EXPECT_EQ(device.startCalls.load(), 0);
}

class FakePowerBackend : public IPowerSchemeBackend {
public:
    bool isAvailable() override { return true; }
    bool setAudioPowerScheme(bool on) override {
        calls.push_back(on);
        return true;
    }
    std::vector<bool> calls;
};

TEST(PluxProcessRootTest, energySavingFollowsTheOptionAndEndsWithTheRoot) {
    FakePowerBackend backend;
    FPowerManager::setBackend(&backend);
    {
        PluxProcessRoot root;
        root.setDisableCpuEnergySaving(true);
        root.setDisableCpuEnergySaving(true);
        EXPECT_EQ(backend.calls, (std::vector<bool>{true}));
    }
    EXPECT_EQ(backend.calls, (std::vector<bool>{true, false}));
    FPowerManager::setBackend(nullptr);
}

} // namespace
