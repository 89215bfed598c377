#include "sequencer/audio/record/pluxpreloader.h"

#include "sequencer/audio/graph/disk/pluxstreamcache.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "tests/audio/record/recordfakes.h"
#include "tests/support/threadsrefused.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace recordtest;

// A stream's source that logs every read and hands out the position as the sample value.
class LoggingSource : public PluxStreamCache::Source {
public:
    int32 read(int64 position, int32 frameCount, int32 channelCount, float* const* targets) override {
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (firstRead < 0) firstRead = position;
            frames += frameCount;
        }
        {
            std::lock_guard<std::mutex> guard(orderMutex);
            order.push_back(this);
        }
        for (int32 c = 0; c < channelCount; ++c)
            for (int32 i = 0; i < frameCount; ++i) targets[c][i] = float(position + i);
        return frameCount;
    }
    bool prefetch(int64, int64, bool, bool) override { return false; }
    int64 getOffset() override { return 0; }

    void forget() {
        std::lock_guard<std::mutex> guard(mutex);
        firstRead = -1;
        frames = 0;
    }

    std::mutex mutex;
    int64 firstRead = -1;
    int64 frames = 0;
    // Shared by the streams of one test: the order in which the sources were read.
    static std::vector<LoggingSource*> order;
    static std::mutex orderMutex;
};

std::vector<LoggingSource*> LoggingSource::order;
std::mutex LoggingSource::orderMutex;

// A mono stream of 200000 samples with one file behind it.
struct FakeStream {
    FakeStream() : cache(&source) {
        cache.resize(1, 200000);
        cache.setFileCount(1);
    }
    // Loads [start, end) as if an earlier step had, and forgets the reads.
    void preload(int64 start, int64 end) {
        ASSERT_TRUE(cache.fill(start, end));
        source.forget();
    }
    LoggingSource source;
    PluxStreamCache cache;
};

// Samples of the default 2 s of preload at 44100 (no process root here).
constexpr int64 kPreload = 88200;
constexpr int64 kPosition = 100000;
// The forward window at kPosition: [97952, 186152).
constexpr int64 kWindowStart = kPosition - 2048;
constexpr int64 kWindowEnd = kPosition + kPreload - 2048;

class PreloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = std::make_unique<PLUXRecorder>(&host);
        recorder->setTransport(&transport);
        recorder->setUI(&ui);
        recorder->setTakeJournal(nullptr);
        LoggingSource::order.clear();
    }
    void TearDown() override {
        preloader.reset();
        recorder.reset();
    }
    FakeStream& addStream() {
        streams.push_back(std::make_unique<FakeStream>());
        recorder->addExtraStream(&streams.back()->cache);
        return *streams.back();
    }
    void step(int64 position = kPosition, int32 type = PluxPreloader::kStepNormal, bool reverse = false) {
        preloader->preloadStep(position, type, reverse);
    }

    CallLog log;
    FakeRecordMixerSide side;
    FakeRecorderTransport transport;
    FakeRecorderUI ui;
    FakeRecorderHost host;
    std::unique_ptr<PLUXRecorder> recorder;
    std::unique_ptr<PluxPreloader> preloader = std::make_unique<PluxPreloader>();
    std::vector<std::unique_ptr<FakeStream>> streams;
};

TEST(PreloadWindowTest, WindowsAndWhatTheyMiss) {
    struct Case {
        const char* what;
        int64 position;
        bool reverse;
        int64 loadedStart, loadedEnd;
        int64 start, end, missing;
    };
    const Case cases[] = {
        {"nothing loaded misses the whole window", 100000, false, 0, 0, 97952, 186152, 88200},
        {"a range apart misses the whole window", 100000, false, 0, 1000, 97952, 186152, 88200},
        {"a loaded window misses nothing", 100000, false, 97952, 186152, 97952, 186152, 0},
        {"a tail gap below 4096 counts as none", 100000, false, 97952, 186152 - 4095, 97952, 186152, 0},
        {"a tail gap of 4096 counts", 100000, false, 97952, 186152 - 4096, 97952, 186152, 4096},
        {"the larger of head and tail", 100000, false, 97952 + 5000, 186152 - 6000, 97952, 186152, 6000},
        // Scrubbing backwards: the window ends 2048 samples after the position.
        {"reverse window", 100000, true, 0, 0, 13848, 102048, 88200},
        // ... and starts at 0 near the beginning; its 3048 samples are below the smallest gap.
        {"reverse window near 0 starts at 0", 1000, true, 0, 0, 0, 3048, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PluxPreloadWindow window = PluxPreloadWindow::at(c.position, kPreload, c.reverse);
        EXPECT_EQ(window.start, c.start);
        EXPECT_EQ(window.end, c.end);
        EXPECT_EQ(window.missing(c.loadedStart, c.loadedEnd), c.missing);
    }
}

TEST_F(PreloaderTest, StreamsAreLoadedByWhatTheyMiss) {
    struct Case {
        const char* what;
        int64 tailGap;
        int64 firstRead; // -1: nothing read
        int64 frames;
    };
    const Case cases[] = {
        {"a loaded window makes no task", 0, -1, 0},
        {"a gap of exactly 4096 is left alone", 4096, -1, 0},
        {"a gap of 4097 is loaded", 4097, kWindowEnd - 4097, 4097},
        // A small gap loads at most 8192 samples.
        {"a small gap loads 8192", 20000, kWindowEnd - 20000, 8192},
        // A gap above half the window loads up to 1.3 s.
        {"a large gap loads 1.3 s", 60000, kWindowEnd - 60000, 57330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStream stream;
        stream.preload(kWindowStart, kWindowEnd - c.tailGap);
        recorder->addExtraStream(&stream.cache);
        step();
        recorder->removeExtraStream(&stream.cache);
        EXPECT_EQ(stream.source.firstRead, c.firstRead);
        EXPECT_EQ(stream.source.frames, c.frames);
    }
}

TEST_F(PreloaderTest, FarSmallerCandidatesAreDroppedAndTheRestRunSmallestFirst) {
    struct Case {
        int64 first, second;
        bool secondLoads;
    };
    for (const Case c : {Case{20000, 5000, false}, Case{20000, 15000, true}}) {
        SCOPED_TRACE(c.second);
        streams.clear();
        FakeStream& a = addStream();
        FakeStream& b = addStream();
        a.preload(kWindowStart, kWindowEnd - c.first);
        b.preload(kWindowStart, kWindowEnd - c.second);
        LoggingSource::order.clear();
        step();
        recorder->removeExtraStream(&a.cache);
        recorder->removeExtraStream(&b.cache);
        EXPECT_GT(a.source.frames, 0);
        EXPECT_EQ(b.source.frames > 0, c.secondLoads);
        if (c.secondLoads) {
            ASSERT_GE(LoggingSource::order.size(), 2u);
            EXPECT_EQ(LoggingSource::order.front(), &b.source);
        }
    }
}

TEST_F(PreloaderTest, ScrubbingBackwardsLoadsTheReverseWindow) {
    FakeStream& stream = addStream();
    transport.mode = IRecorderTransport::kModeScrubbing;
    step(kPosition, PluxPreloader::kStepScrub, true);
    // Nothing was loaded: the window is loaded from its start, 1.3 s of it.
    EXPECT_EQ(stream.source.firstRead, kPosition + 2048 - kPreload);
    EXPECT_EQ(stream.source.frames, 57330);
}

TEST_F(PreloaderTest, DirectStepLoadsTheWholeWindowOnTheCallingThread) {
    FakeStream& stream = addStream();
    stream.preload(kWindowStart + 10000, kWindowEnd - 10000);
    preloader->preloadAt(kPosition);
    EXPECT_TRUE(stream.cache.isRangeLoaded(kWindowStart, kWindowEnd));
    EXPECT_EQ(stream.source.frames, 20000);
}

TEST_F(PreloaderTest, StreamsWithoutFilesAreSkipped) {
    FakeStream& stream = addStream();
    stream.cache.setFileCount(0);
    step();
    EXPECT_EQ(stream.source.frames, 0);
}

TEST_F(PreloaderTest, HeldProcessingLockKeepsTheStepAway) {
    FakeStream& stream = addStream();
    FakeRecordChannel channel("c0", log);
    channel.flags = IRecordChannel::kRecordRunning;
    side.channels.push_back(&channel);
    preloader->lockProcessing(true);
    step();
    EXPECT_EQ(stream.source.frames, 0);
    EXPECT_EQ(channel.writes, 0);
    preloader->lockProcessing(false);
    step();
    EXPECT_GT(stream.source.frames, 0);
    EXPECT_EQ(channel.writes, 1);
}

TEST_F(PreloaderTest, RecordingFilesAreSyncedEveryInterval) {
    int64 clockNow = 1000;
    static int64* clockSource = nullptr;
    clockSource = &clockNow;
    preloader->setClock([] { return *clockSource; });
    FakeRecordChannel recording("c0", log);
    recording.flags = IRecordChannel::kRecordRunning;
    recording.writesSomething = true;
    FakeRecordChannel idle("c1", log);
    side.channels = {&recording, &idle};
    struct Advance {
        int64 nanoseconds;
        int32 syncs;
    };
    const Advance steps[] = {
        {0, 1},
        {PluxPreloader::kSyncIntervalNs - 1, 1},
        {1, 2},
        {PluxPreloader::kSyncIntervalNs / 2, 2},
        {PluxPreloader::kSyncIntervalNs, 3},
    };
    for (const Advance& a : steps) {
        clockNow += a.nanoseconds;
        step();
        EXPECT_EQ(recording.syncs, a.syncs);
    }
    // Only files being recorded are synced; every channel is asked to write.
    EXPECT_EQ(idle.syncs, 0);
    EXPECT_EQ(idle.writes, int32(std::size(steps)));
}

// A sync that waits long for the disk is followed by a write of every ring before the next
// file's sync, so that the rings do not fill while many files are synced one after the other; a
// quick sync adds no write.
TEST_F(PreloaderTest, ASlowSyncLetsTheRingsBeWrittenBeforeTheNextFile) {
    int64 clockNow = 1000000000;
    static int64* clockSource = nullptr;
    clockSource = &clockNow;
    preloader->setClock([] { return *clockSource; });
    struct Case {
        const char* name;
        int64 syncNs;
        int32 writesEach;
    };
    const Case cases[] = {
        {"quick syncs: one write per step", PluxPreloader::kSlowSyncNs / 2, 1},
        {"slow syncs: a write after each of the two", PluxPreloader::kSlowSyncNs + 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecordChannel first("c0", log), second("c1", log);
        for (FakeRecordChannel* channel : {&first, &second}) {
            channel->flags = IRecordChannel::kRecordRunning;
            channel->writesSomething = true;
            channel->onSync = [&clockNow, &c] { clockNow += c.syncNs; };
        }
        side.channels = {&first, &second};
        clockNow += PluxPreloader::kSyncIntervalNs;
        step();
        EXPECT_EQ(first.syncs, 1);
        EXPECT_EQ(second.syncs, 1);
        EXPECT_EQ(first.writes, c.writesEach);
        EXPECT_EQ(second.writes, c.writesEach);
        side.channels.clear();
    }
}

// A round first writes every recording file's header and starts its writing, then waits for
// each file: the disk takes all files at once. Every file of the round is on the disk when the
// round ends, so that at most the interval and one round pass between two flushes of a file.
TEST_F(PreloaderTest, ARoundBeginsEveryFileBeforeItWaitsForTheFirst) {
    int64 clockNow = 1000000000;
    static int64* clockSource = nullptr;
    clockSource = &clockNow;
    preloader->setClock([] { return *clockSource; });
    std::vector<std::string> order;
    FakeRecordChannel first("c0", log), idle("c1", log), second("c2", log);
    for (FakeRecordChannel* channel : {&first, &idle, &second}) channel->syncOrder = &order;
    first.flags = IRecordChannel::kRecordRunning;
    second.flags = IRecordChannel::kRecordRunning;
    side.channels = {&first, &idle, &second};
    clockNow += PluxPreloader::kSyncIntervalNs;
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"begin c0", "begin c2", "finish c0", "finish c2"}));
    // The next round comes with the interval, not before.
    order.clear();
    clockNow += PluxPreloader::kSyncIntervalNs - 1;
    step();
    EXPECT_TRUE(order.empty());
    clockNow += 1;
    step();
    EXPECT_EQ(order.size(), 4u);
    side.channels.clear();
}

TEST_F(PreloaderTest, PauseAfterAStepFollowsHowBusyItWas) {
    // A test clock that only the stream's reads move, and a sleeper that notes the pauses.
    static int64 clockNow = 0;
    static int64 readCost = 0;
    static std::vector<int32> pauses;
    struct CostlySource : LoggingSource {
        int32 read(int64 position, int32 frameCount, int32 channelCount, float* const* targets) override {
            clockNow += readCost;
            return LoggingSource::read(position, frameCount, channelCount, targets);
        }
    };
    preloader->setClock([] { return clockNow; });
    preloader->setSleeper([](int32 milliseconds) { pauses.push_back(milliseconds); });
    struct Case {
        const char* what;
        bool wroteRecord;
        bool locked;
        int64 tailGap;
        int64 readNs;
        int32 pause;
    };
    const Case cases[] = {
        {"a step with nothing to do", false, false, 0, 0, 10},
        {"a batch shorter than 10 ms", false, false, 20000, 9999999, 10},
        {"a batch of 10 ms", false, false, 20000, 10000000, 4},
        {"record data written", true, false, 0, 0, 4},
        {"the processing lock held", false, true, 20000, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CostlySource source;
        PluxStreamCache cache(&source);
        cache.resize(1, 200000);
        cache.setFileCount(1);
        ASSERT_TRUE(cache.fill(kWindowStart, kWindowEnd - c.tailGap));
        FakeRecordChannel channel("c0", log);
        channel.writesSomething = c.wroteRecord;
        side.channels = {&channel};
        recorder->addExtraStream(&cache);
        readCost = c.readNs;
        pauses.clear();
        if (c.locked) preloader->lockProcessing(true);
        step();
        if (c.locked) preloader->lockProcessing(false);
        recorder->removeExtraStream(&cache);
        side.channels.clear();
        EXPECT_EQ(pauses, std::vector<int32>{c.pause});
    }
}

TEST_F(PreloaderTest, WritingChannelsNearTheirLimitBecomeSplitCandidates) {
    FakeRecordChannel channel("c0", log);
    channel.flags = IRecordChannel::kRecordRunning;
    channel.writesSomething = true;
    channel.nearlyFull = true;
    side.channels.push_back(&channel);
    step();
    EXPECT_EQ(recorder->countSplitCandidates(), 1);
    recorder->forgetChannel(&channel);
}

TEST(PreloadLoadMeterTest, AverageOverTheLastThreeSeconds) {
    constexpr int64 kSecond = 1000000000;
    PluxLoadMeter meter;
    EXPECT_EQ(meter.getAverageLoad(), 0.f);
    // One step of 0.25 s busy: the first bucket starts a second before it.
    meter.update(10 * kSecond, 10 * kSecond - kSecond / 4);
    EXPECT_FLOAT_EQ(meter.getAverageLoad(), 0.25f);
    // Four seconds of steps, each second half busy: the newest 3 s are half busy.
    for (int32 i = 1; i <= 8; ++i)
        meter.update(10 * kSecond + i * kSecond / 2, 10 * kSecond + i * kSecond / 2 - kSecond / 4);
    EXPECT_NEAR(meter.getAverageLoad(), 0.5f, 0.01f);
}

TEST_F(PreloaderTest, UrgencyFollowsTheShortfall) {
    const double w = double(kPreload - 6144);
    struct Case {
        double shortfall;
        bool full;
        float urgency;
        bool overloaded;
    };
    const Case cases[] = {
        {0.125 * w, false, 0.f, false},
        {0.5 * w, false, 0.5f, false},
        {2.0 * w, false, 1.f, false},
        {0.0, true, 1.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortfall);
        PluxPreloader fresh;
        fresh.reportTaskResult(int64(c.shortfall), c.full);
        EXPECT_NEAR(fresh.getDiskLoad(), c.urgency, 1e-4);
        EXPECT_EQ(fresh.isDiskOverloaded(), c.overloaded);
    }
}

TEST_F(PreloaderTest, ThreadsLoadTogetherAndRunAgainAfterAStop) {
    for (int32 i = 0; i < 12; ++i) addStream();
    FakeRecordChannel channel("c0", log);
    side.channels.push_back(&channel);
    for (int32 round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int32 writes = channel.writes;
        preloader->startThreads();
        EXPECT_TRUE(preloader->isRunning());
        EXPECT_EQ(preloader->countLoaders(), PluxPreloader::kLoaderCount);
        // Without a process root the play position is 0: every window is [-2048, 86152).
        EXPECT_TRUE(waitFor([&] {
            for (auto& stream : streams)
                if (!stream->cache.isRangeLoaded(-2048, -2048 + 8192)) return false;
            return channel.writes > writes + 1;
        }));
        preloader->stopThreads();
        EXPECT_FALSE(preloader->isRunning());
        EXPECT_EQ(preloader->countLoaders(), 0);
        for (auto& stream : streams) stream->cache.invalidate();
    }
}

// Holds the first thread that passes while armed until the test opens it.
class Latch {
public:
    void arm() {
        std::lock_guard<std::mutex> guard(mutex);
        armed = true;
    }
    void pass() {
        std::unique_lock<std::mutex> guard(mutex);
        if (!armed) return;
        armed = false;
        entered = true;
        changed.notify_all();
        changed.wait(guard, [this] { return opened; });
    }
    void open() {
        std::lock_guard<std::mutex> guard(mutex);
        opened = true;
        changed.notify_all();
    }
    bool hasEntered() {
        std::lock_guard<std::mutex> guard(mutex);
        return entered;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool entered = false;
    bool opened = false;
};

class StallingChannel : public FakeRecordChannel {
public:
    StallingChannel(CallLog& log, Latch& latch) : FakeRecordChannel("c0", log), latch(latch) {}
    bool writeRecordedAudio() override {
        latch.pass();
        return FakeRecordChannel::writeRecordedAudio();
    }
    Latch& latch;
};

class StallingSource : public LoggingSource {
public:
    explicit StallingSource(Latch& latch) : latch(latch) {}
    int32 read(int64 position, int32 frameCount, int32 channelCount, float* const* targets) override {
        latch.pass();
        return LoggingSource::read(position, frameCount, channelCount, targets);
    }
    Latch& latch;
};

// A preloader stuck in a step (a write, or a load in the middle of a batch) is given up when
// streaming stops. Streaming starts again before it comes loose: once loose, the old threads end
// on their own, and the new ones run and stop as if the old had never been.
TEST_F(PreloaderTest, GivenUpThreadsEndWithoutMeetingTheNextStart) {
    enum Stall { kInAWrite, kInALoad };
    for (const Stall stall : {kInAWrite, kInALoad}) {
        SCOPED_TRACE(stall == kInAWrite ? "stuck in a write" : "stuck in a load");
        for (int32 i = 0; i < 12; ++i) addStream();
        // Only the case's latch is armed: the other object passes straight away.
        Latch latch, unarmed;
        latch.arm();
        StallingChannel channel(log, stall == kInAWrite ? latch : unarmed);
        side.channels.push_back(&channel);
        StallingSource source(stall == kInALoad ? latch : unarmed);
        PluxStreamCache stalling(&source);
        stalling.resize(1, 200000);
        stalling.setFileCount(1);
        recorder->addExtraStream(&stalling);

        preloader->startThreads();
        ASSERT_TRUE(waitFor([&] { return latch.hasEntered(); }));
        const std::weak_ptr<const void> old = preloader->watchThreads();
        EXPECT_FALSE(preloader->stopThreads());
        EXPECT_FALSE(preloader->isRunning());
        EXPECT_FALSE(old.expired());

        preloader->startThreads();
        EXPECT_NE(preloader->watchThreads().lock(), old.lock());
        latch.open();
        EXPECT_TRUE(waitFor([&] { return old.expired(); }));
        const int32 writes = channel.writes;
        EXPECT_TRUE(waitFor([&] { return channel.writes > writes + 1; }));
        EXPECT_TRUE(preloader->stopThreads());
        EXPECT_FALSE(preloader->isRunning());

        recorder->removeExtraStream(&stalling);
        for (auto& stream : streams) recorder->removeExtraStream(&stream->cache);
        streams.clear();
        side.channels.clear();
    }
}

// An inner time transformer whose split holds the thread that calls it until the test lets it
// go: a step held there is inside the process root's refresh of its segment lists.
class PreloaderHoldingTransformer : public CmObject, public ITimeTransformer {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == ITimeTransformer::iid) {
            addRef();
            *obj = static_cast<ITimeTransformer*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    void update(bool) override {}
    int32 getChangeCount() override { return 1; }
    bool split(double, double, const TTimeDomain&, TTimePieceList&) override {
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [this] { return letGoNow; });
        return false;
    }
    double toProject(double eternal, const TTimeDomain&) override { return eternal; }
    void notifyLocate(const TTime&) override {}
    void notifyStep() override {}
    double getTimeOffset(const TTimeDomain&) override { return 0.0; }
    double getEndLimit(const TTimeDomain&) override { return -1.0; }
    void notifyPosition(const TTime&) override {}
    void notifyOther(int32, double, void*) override {}
    bool isBusy() override { return false; }

    bool waitUntilHeld() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return held; });
    }
    void letGo() {
        std::lock_guard<std::mutex> lock(mutex);
        letGoNow = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool letGoNow = false;
};

// A child of the root that tells when the root released it: the root is gone.
class PreloaderRootWatcher : public PluxProcessNode {
public:
    explicit PreloaderRootWatcher(std::atomic<bool>& gone) : gone(gone) {}
    ~PreloaderRootWatcher() override { gone.store(true); }

private:
    std::atomic<bool>& gone;
};

// The root's shut-down makes it unreachable at once but releases it only after a disk step that
// is inside it has let go of it: before, the step went on in freed segment lists.
TEST_F(PreloaderTest, TheRootOutlivesAStepThatUsesItWhileItShutsDown) {
    if (PluxProcessRoot::instance()) GTEST_SKIP() << "needs a root of its own";
    TEternalToProjectTransformer* global = TEternalToProjectTransformer::getGlobal();
    auto holding = SharedPtr<PreloaderHoldingTransformer>::adopt(new PreloaderHoldingTransformer);
    global->setTransformer(holding);
    // Nothing retired earlier is left to be counted below.
    ASSERT_TRUE(FReclaimer::synchronize());
    PluxProcessRoot::startUp();
    std::atomic<bool> rootGone{false};
    auto* watcher = new PreloaderRootWatcher(rootGone);
    PluxProcessRoot::instance()->addChild(watcher);
    watcher->release();

    std::thread stepping([this] { preloader->preloadAt(kPosition); });
    const bool held = holding->waitUntilHeld();
    EXPECT_TRUE(held) << "the step never refreshed the root's segments";
    std::thread shuttingDown([] { PluxProcessRoot::shutDown(); });
    // Shut-down unpublished the root and waits for the step, or it released the root at once.
    EXPECT_TRUE(waitFor([&] {
        return rootGone.load() || (!PluxProcessRoot::instance() && FReclaimer::getPendingCount() > 0);
    }));
    EXPECT_FALSE(rootGone.load()) << "released while a step was inside it";
    EXPECT_EQ(PluxProcessRoot::instance(), nullptr);
    holding->letGo();
    stepping.join();
    shuttingDown.join();
    EXPECT_TRUE(rootGone.load()) << "released once the step let go of it";
    global->setTransformer(nullptr);
}

// Starts the threads by plan: bit i of the plan refuses the i-th start (the six loaders first,
// then the preloader), as the system refuses a thread when it runs out of threads or memory.
uint32 refusedStartPlan = 0;
int32 plannedStartIndex = 0;
bool startByPlan(FThread& thread) {
    const int32 index = plannedStartIndex++;
    if ((refusedStartPlan >> index) & 1u) return false;
    return thread.start();
}

// Loaders the system refuses leave the others and the preloader working: the barriers count
// only the loaders that run (with a barrier for seven, the preloader would wait at it for ever
// and no recording would be written). A preloader the system refuses leaves nothing running.
TEST_F(PreloaderTest, ThreadsTheSystemRefusesAreNotWaitedFor) {
    struct Case {
        const char* name;
        uint32 refused;
        bool answer;
        int32 loaders;
        bool running;
    };
    const Case cases[] = {
        {"two loaders refused", 0x14u, true, PluxPreloader::kLoaderCount - 2, true},
        {"every loader refused: the preloader works alone", 0x3Fu, false, 0, true},
        {"the preloader refused", 0x40u, false, 0, false},
    };
    for (int32 i = 0; i < 12; ++i) addStream();
    FakeRecordChannel channel("c0", log);
    side.channels.push_back(&channel);
    preloader->setThreadStarter(&startByPlan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refusedStartPlan = c.refused;
        plannedStartIndex = 0;
        const int32 writes = channel.writes;
        EXPECT_EQ(preloader->startThreads(), c.answer);
        EXPECT_EQ(preloader->countLoaders(), c.loaders);
        EXPECT_EQ(preloader->isRunning(), c.running);
        if (c.running) {
            EXPECT_TRUE(waitFor(
                [&] {
                    for (auto& stream : streams)
                        if (!stream->cache.isRangeLoaded(-2048, -2048 + 8192)) return false;
                    return channel.writes > writes + 1;
                },
                5));
        }
        EXPECT_TRUE(preloader->stopThreads()) << "a thread waited for one that never ran";
        EXPECT_FALSE(preloader->isRunning());
        for (auto& stream : streams) stream->cache.invalidate();
    }
}

// Writes of recording channels that wait (a while at most) for a write on another thread, until
// two have met once.
class WriteMeeting {
public:
    void enter() {
        std::unique_lock<std::mutex> guard(mutex);
        if (met) return;
        ++inside;
        changed.notify_all();
        met = changed.wait_for(guard, std::chrono::milliseconds(300), [this] { return inside >= 2 || met; });
        --inside;
    }
    bool haveMet() {
        std::lock_guard<std::mutex> guard(mutex);
        return met;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int32 inside = 0;
    bool met = false;
};

class MeetingChannel : public FakeRecordChannel {
public:
    MeetingChannel(const std::string& name, CallLog& log, WriteMeeting& meeting)
        : FakeRecordChannel(name, log), meeting(meeting) {}
    bool writeRecordedAudio() override {
        meeting.enter();
        return FakeRecordChannel::writeRecordedAudio();
    }
    WriteMeeting& meeting;
};

// Many recording files are written on several threads at once: the loaders write beside the
// preloader (one thread alone never lets two writes meet). Still every step asks each channel
// once, and no write happens outside a step: none while the processing lock is held.
TEST_F(PreloaderTest, ManyRecordingChannelsAreWrittenOnSeveralThreadsInsideTheSteps) {
    WriteMeeting meeting;
    std::vector<std::unique_ptr<MeetingChannel>> channels;
    for (int32 i = 0; i < 2 * PluxPreloader::kParallelWriteChannels; ++i) {
        channels.push_back(std::make_unique<MeetingChannel>("c" + std::to_string(i), log, meeting));
        channels.back()->flags = IRecordChannel::kRecordRunning;
        channels.back()->writesSomething = true;
        side.channels.push_back(channels.back().get());
    }
    const auto writes = [&] {
        int32 total = 0;
        for (const auto& channel : channels) total += channel->writes.load();
        return total;
    };
    ASSERT_TRUE(preloader->startThreads());
    EXPECT_TRUE(waitFor([&] { return meeting.haveMet(); }, 10)) << "every write ran on one thread";
    preloader->lockProcessing(true);
    const int32 held = writes();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(writes(), held) << "a write outside a step";
    preloader->lockProcessing(false);
    EXPECT_TRUE(waitFor([&] { return writes() > held + int32(channels.size()); }));
    EXPECT_TRUE(preloader->stopThreads());
    for (const auto& channel : channels) EXPECT_EQ(channel->writes.load(), channels[0]->writes.load());
}

TEST_F(PreloaderTest, NoThreadAtAllIsAnErrorAndNothingRuns) {
    ThreadsRefused refused;
    if (!refused.isHeld()) GTEST_SKIP() << "the thread defaults cannot be changed here";
    EXPECT_FALSE(preloader->startThreads());
    EXPECT_FALSE(preloader->isRunning());
    EXPECT_EQ(preloader->countLoaders(), 0);
    EXPECT_TRUE(preloader->stopThreads());
}

} // namespace
