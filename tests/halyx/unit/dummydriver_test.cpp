/*
 * Drives DummyDriver through its life: configure, open, start, cycles, stop, and the ways a device
 * changes or vanishes in between. Most tests attach a ProcessClient whose onAudioBlock runs on the
 * driver's audio thread, wait through an atomic counter or waitForCycles, and read plain buffers
 * only after stop, which ends that thread's work. Event tests put a NotifyThread between the
 * driver and a recording notifier and wait for the message, since it arrives on another thread.
 * With speed=0 the device runs free, so those tests wait for counts and not for time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sched.h>
#include <unistd.h>

#include "components/halyx/core/notifythread.h"
#include "components/halyx/core/scheduling.h"
#include "components/halyx/core/spscring.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/testsig/checker.h"
#include "components/halyx/testsig/identity.h"
#include "tests/halyx/restartwatch.h"
#include "tests/halyx/unit/dummytesting.h"

using namespace halyx;
using namespace halyx::dummy;
using halyx::testsig::Checker;
using halyxtest::RecordingClient;
using halyxtest::RecordingNotifier;

namespace {

// Configures first, because open builds the device from the configuration. A failed ASSERT leaves
// only this helper, not the test that called it.
void openWith(DummyDriver& d, const char* text) {
    std::string error;
    ASSERT_TRUE(d.control().configure(text, error)) << error;
    ASSERT_TRUE(d.open(error)) << error;
}

} // namespace

TEST(DummyDriver, answersBlockSize64AndNoRateWithoutDevice) {
    DummyDriver d;
    // Before open there is no device: the block size still has a usable answer, the rate is 0, and
    // start refuses.
    EXPECT_EQ(d.getBlockSize(), 64);
    EXPECT_EQ(d.getSampleRate(), 0.0);
    EXPECT_FALSE(d.start());
    EXPECT_FALSE(d.isRunning());
    EXPECT_EQ(d.getChannel(kCapture, 0), nullptr);
}

TEST(DummyDriver, namesChannelsAndAnswersNullOutOfRange) {
    DummyDriver d;
    openWith(d, "in=3,out=2,block=64");
    ASSERT_EQ(d.getChannelCount(kCapture), 3);
    ASSERT_EQ(d.getChannelCount(kPlayback), 2);
    // Names count from 1 and indexes from 0, so index 2 is "capture_3".
    EXPECT_EQ(d.getChannel(kCapture, 2)->getName(), "capture_3");
    EXPECT_EQ(d.getChannel(kPlayback, 1)->getName(), "playback_2");
    EXPECT_EQ(d.getChannel(kPlayback, 1)->getIndex(), 1);
    EXPECT_EQ(d.getChannel(kCapture, 3), nullptr);
    EXPECT_EQ(d.getChannel(kPlayback, -1), nullptr);
    // 7 is neither kCapture nor kPlayback; a bad direction gives null just as a bad index does.
    EXPECT_EQ(d.getChannel(7, 0), nullptr);
    // The sample buffer starts on a 64-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d.getChannel(kCapture, 0)->getBuffer()) % 64, 0u);
    int64 in = 0, out = 0;
    // No latency is configured, so both directions report one block, 64 frames.
    ASSERT_TRUE(d.getLatencies(in, out));
    EXPECT_EQ(in, 64);
    EXPECT_EQ(out, 64);
}

TEST(DummyDriver, deliversIdentityFromPositionZeroWithoutClientSilence) {
    DummyDriver d;
    openWith(d, "in=2,out=2,rate=48000,block=64,speed=0");
    // Records capture channel 1, with room for 200 blocks of 64 frames.
    RecordingClient client(d, 1, 64 * 200);
    d.setProcessClient(&client);
    ASSERT_TRUE(d.start());
    while (client.blocks.load() < 200) usleep(1000);
    // The audio thread must have ended before the samples and positions, which are plain memory,
    // are read here.
    d.stop();
    // The exchange hands back the client that was attached, so the caller knows which one it has
    // taken out.
    EXPECT_EQ(d.setProcessClient(nullptr), &client);
    Checker checker(1, 0, 24);
    checker.feed(client.samples.data(), client.count.load());
    EXPECT_TRUE(checker.finish().faults == 0) << checker.describe();
    // Positions count frames without a gap from 0: block 2 starts at 128.
    for (int64 b = 0; b < client.blocks.load(); ++b) ASSERT_EQ(client.positions[b], b * 64);
}

TEST(DummyDriver, stopIsSynchronous) {
    DummyDriver d;
    openWith(d, "in=1,out=1,block=16,speed=0");
    RecordingClient client(d, 0, 16 * 100000);
    d.setProcessClient(&client);
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.control().waitForCycles(50, 5000));
    d.stop();
    const uint64 cycles = d.control().getCycles();
    // A free-running thread would get through many cycles in 20 ms, so an unchanged count shows
    // that none was left running when stop returned.
    usleep(20000);
    EXPECT_EQ(d.control().getCycles(), cycles);
    EXPECT_FALSE(d.isRunning());
    d.setProcessClient(nullptr);
}

// The loop-back input returns output o after exactly d blocks, like JACK's loop-back.
TEST(DummyDriver, loopInputReturnsTheOutputAfterItsDelay) {
    // Reads the input before it writes the output, so a block sees only what earlier blocks
    // played. Block b plays the constant b + 1, which lets each captured value name the block it
    // came from.
    struct Writer : ProcessClient {
        DummyDriver* d;
        std::vector<float> seen = std::vector<float>(64 * 50);
        std::atomic<int32> block{0};
        int32 onAudioBlock(int64, int64) override {
            const int32 b = block.load(std::memory_order_relaxed);
            // The device runs on past block 50 until stop, so later blocks must not be copied
            // beyond the end of seen.
            if (b < 50) std::copy_n(d->getChannel(kCapture, 0)->getBuffer(), 64, seen.begin() + b * 64);
            // Index 1 is the output that loop(2,3) calls 2.
            std::fill_n(d->getChannel(kPlayback, 1)->getBuffer(), 64, static_cast<float>(b + 1));
            // The release makes the samples copied above visible to the test once it reads the new
            // count.
            block.store(b + 1, std::memory_order_release);
            return 0;
        }
    } writer;
    writer.d = nullptr;
    DummyDriver d;
    writer.d = &d;
    openWith(d, "in=1,out=2,block=64,speed=0,signal1=loop(2,3)");
    d.setProcessClient(&writer);
    ASSERT_TRUE(d.start());
    while (writer.block.load() < 50) usleep(1000);
    d.stop();
    d.setProcessClient(nullptr);
    for (int32 b = 0; b < 50; ++b) {
        // The first three blocks come before anything has gone round the loop and are silent.
        // Block 3 returns the 1 played in block 0, block 49 the 47 played in block 46.
        const float expected = b < 3 ? 0.0f : static_cast<float>(b - 3 + 1);
        ASSERT_EQ(writer.seen[b * 64], expected) << b;
        // The first and last frame are both checked, so a delay off by a few frames would show at
        // a block's edge.
        ASSERT_EQ(writer.seen[b * 64 + 63], expected) << b;
    }
}

TEST(DummyDriver, mixesCommittedMonitorRoutesIntoTheSink) {
    DummyDriver d;
    openWith(d, "in=2,out=1,block=64,speed=0,monitor=1,signal=silence,signal2=sine(1000)");
    SpscRing tap(1 << 16);
    // The tap collects what output 0 finally plays, after the monitor route has been mixed in; the
    // channel's own buffer is only what the client wrote.
    d.control().setPlaybackTap(0, &tap);
    struct Silent : ProcessClient {
        DummyDriver* d;
        int32 onAudioBlock(int64, int64) override {
            std::fill_n(d->getChannel(kPlayback, 0)->getBuffer(), 64, 0.25f);
            return 0;
        }
    } client;
    client.d = &d;
    d.setProcessClient(&client);
    EXPECT_TRUE(d.canRouteDirectly(d.getChannel(kCapture, 1), d.getChannel(kPlayback, 0)));
    // A route runs from a capture channel to a playback channel, so the swapped pair is refused.
    EXPECT_FALSE(d.canRouteDirectly(d.getChannel(kPlayback, 0), d.getChannel(kCapture, 1)));
    d.setDirectRoute(d.getChannel(kCapture, 1), d.getChannel(kPlayback, 0), 2.0);
    // The routes are set and committed before start, so the first blocks in the tap can already
    // carry the sine.
    d.commitDirectRoutes();
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.control().waitForCycles(20, 5000));
    d.stop();
    // The ring is destroyed before the driver, so the driver lets go of it here.
    d.control().setPlaybackTap(-1, nullptr);
    d.setProcessClient(nullptr);
    std::vector<float> out(64 * 4);
    ASSERT_EQ(tap.read(out.data(), 64 * 4), 64 * 4);
    float peak = 0;
    // The client's constant 0.25 is taken off, which leaves the routed sine alone: 0.5 * 2.0 = 1.0
    // at its peak.
    for (float v : out) peak = std::max(peak, std::fabs(v - 0.25f));
    // Sine at 0.5 through gain 2 on top of the program's 0.25.
    EXPECT_NEAR(peak, 1.0f, 0.01f);
}

TEST(DummyDriver, resetKeepsChannelObjectsByNameAndPlugBackMakesNewOnes) {
    DummyDriver d;
    openWith(d, "in=2,out=2,block=64");
    Channel* first = d.getChannel(kCapture, 0);
    // The test's own reference keeps the object alive after the driver drops it. It also keeps its
    // address from being used again, without which the comparison of pointers after the plug-back
    // would prove nothing.
    first->addRef();
    std::string error;
    ASSERT_TRUE(d.control().configure("in=3,block=128", error));
    // The new configuration reaches the open device through reset: the channel of the same name
    // stays the same object with room for 128 frames, and the third input is added.
    ASSERT_TRUE(d.reset(error)) << error;
    EXPECT_EQ(d.getChannel(kCapture, 0), first);
    EXPECT_EQ(first->getCapacity(), 128);
    EXPECT_EQ(d.getChannelCount(kCapture), 3);

    d.control().unplug();
    EXPECT_TRUE(d.isLost());
    // A lost device cannot be opened until it is plugged back.
    EXPECT_FALSE(d.open(error));
    d.control().plugBack();
    ASSERT_TRUE(d.open(error)) << error;
    EXPECT_NE(d.getChannel(kCapture, 0), first);
    EXPECT_EQ(d.getChannel(kCapture, 0)->getName(), first->getName());
    // The old object is still whole for whoever holds it.
    EXPECT_NE(first->getBuffer(), nullptr);
    first->release();
}

TEST(DummyDriver, recordsTheAudioThreadsSchedulingOnItsFirstCycle) {
    DummyDriver d;
    openWith(d, "in=1,out=1,block=64,rate=96000");
    int32 policy = -1, priority = -1;
    // Nothing is recorded before a thread has run, so the call must not answer kResultOk with
    // made-up values.
    EXPECT_NE(d.getProcessThreadScheduling(policy, priority), kResultOk);
    ASSERT_TRUE(d.start());
    // The audio thread records its scheduling itself, so the test waits for cycles and not just
    // for start to return.
    ASSERT_TRUE(d.control().waitForCycles(3, 5000));
    ASSERT_EQ(d.getProcessThreadScheduling(policy, priority), kResultOk);
    // SCHED_FIFO 70 where permitted, else SCHED_OTHER; either way the real policy.
    if (policy == SCHED_FIFO) {
        EXPECT_EQ(priority, 70);
    } else {
        EXPECT_EQ(policy, SCHED_OTHER);
    }
    d.stop();
}

// A paced audio thread asks for SCHED_FIFO (70, 80 with boost) as it starts. Where the system
// refuses it, the thread runs at normal scheduling, the engine records that policy, and the
// driver keeps the priority it was refused for the program's audio status; a granted request
// leaves no refusal, and a free-running device asks for nothing.
TEST(DummyDriver, keepsTheRealtimePriorityTheSystemRefused) {
    // refusal and asked are the priorities the driver must report afterwards, with 0 for none. The
    // free-running row has a refusing system and still expects 0 for both, because no request is
    // made.
    struct Case {
        const char* what;
        const char* config;
        bool boost;
        bool refuse;
        int32 refusal;
        int32 asked;
    };
    const Case cases[] = {
        {"refused", "in=1,out=1,block=64,rate=96000", false, true, 70, 70},
        {"refused with boost", "in=1,out=1,block=64,rate=96000", true, true, 80, 80},
        {"granted", "in=1,out=1,block=64,rate=96000", false, false, 0, 70},
        {"free-running", "in=1,out=1,block=64,rate=96000,speed=0", false, true, 0, 0},
    };
    // Takes the replaced request function out again even when an ASSERT leaves the test early;
    // otherwise later tests in this process would start their threads through it.
    struct Seam {
        ~Seam() { setRealtimeRequestForTests(nullptr); }
    } seam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both replacements only return a result, EPERM or success, and leave the thread's
        // scheduling alone. The outcome therefore does not depend on the rights of the user
        // running the test.
        setRealtimeRequestForTests(c.refuse ? [](pthread_t, int32) { return EPERM; }
                                            : [](pthread_t, int32) { return 0; });
        DummyDriver d;
        // A driver that has never started a thread answers with a value of its own, distinct from
        // the 0 of a thread that asked for nothing.
        EXPECT_EQ(d.getRealtimeAsked(), Driver::kRealtimeNotTold) << "no thread has started";
        openWith(d, c.config);
        // Set before start, so the thread's first request is already for 80.
        d.setAudioBoost(c.boost);
        ASSERT_TRUE(d.start());
        ASSERT_TRUE(d.control().waitForCycles(3, 5000));
        int32 policy = -1, priority = -1;
        ASSERT_EQ(d.getProcessThreadScheduling(policy, priority), kResultOk);
        // The seam changes nothing: the thread keeps the test's normal scheduling.
        EXPECT_EQ(policy, SCHED_OTHER);
        EXPECT_EQ(d.getRealtimeRefusal(), c.refusal);
        EXPECT_EQ(d.getRealtimeAsked(), c.asked);
        d.stop();
    }
}

// Boost raises the running audio thread to 80 at once and lowering it gives 70 again, where
// the system permits realtime scheduling at all.
TEST(DummyDriver, audioBoostChangesTheRunningThreadsPriority) {
    DummyDriver d;
    openWith(d, "in=1,out=1,block=64,rate=96000");
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.control().waitForCycles(3, 5000));
    int32 policy = -1, priority = -1;
    ASSERT_EQ(d.getProcessThreadScheduling(policy, priority), kResultOk);
    if (policy != SCHED_FIFO) GTEST_SKIP() << "no realtime scheduling here";
    struct Step {
        bool boost;
        int32 priority;
    };
    // The last step ends on boost again, so the restart below has a raised priority to keep.
    for (const Step& step : {Step{true, 80}, Step{false, 70}, Step{true, 80}}) {
        d.setAudioBoost(step.boost);
        // There is no wait for a cycle here: the new priority must be readable as soon as
        // setAudioBoost returns.
        ASSERT_EQ(d.getProcessThreadScheduling(policy, priority), kResultOk);
        EXPECT_EQ(policy, SCHED_FIFO);
        EXPECT_EQ(priority, step.priority) << "boost " << step.boost;
    }
    d.stop();
    // A new thread starts at the boosted priority.
    ASSERT_TRUE(d.start());
    // The target is counted from the present value, so cycles of the first run cannot satisfy the
    // wait. Three more cycles mean the new thread has recorded its own scheduling.
    const uint64 cycles = d.control().getCycles();
    ASSERT_TRUE(d.control().waitForCycles(cycles + 3, 5000));
    ASSERT_EQ(d.getProcessThreadScheduling(policy, priority), kResultOk);
    EXPECT_EQ(priority, 80);
    d.stop();
}

// Device loss and return: isRunning() is false before the message, and each arrives once.
TEST(DummyDriver, unplugAndPlugBackAreNotified) {
    RecordingNotifier notifier;
    DummyDriver d;
    NotifyThread notify(&notifier);
    notify.addDriver(&d);
    openWith(d, "in=1,out=1,block=64,speed=0");
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.control().waitForCycles(10, 5000));
    d.control().unplug();
    ASSERT_TRUE(notifier.waitFor(Event::kDeviceWasRemoved, 5000));
    EXPECT_FALSE(d.isRunning());
    // Holds what isRunning answered while the first message was being delivered; the check above
    // alone would miss a driver that stopped only afterwards.
    EXPECT_FALSE(notifier.runningAtDelivery.at(0));
    d.control().plugBack();
    ASSERT_TRUE(notifier.waitFor(Event::kRegisteredDeviceArrived, 5000));
    std::string error;
    // The plug-back only makes the device available again; it has to be opened and started anew.
    ASSERT_TRUE(d.open(error)) << error;
    ASSERT_TRUE(d.start());
    d.stop();
    notify.removeDriver(&d);
    // Counted at the very end, so a message repeated during the reopening or the stop would be
    // seen as well.
    EXPECT_EQ(notifier.countOf(Event::kDeviceWasRemoved), 1);
    EXPECT_EQ(notifier.countOf(Event::kRegisteredDeviceArrived), 1);
}

// A device that restarts itself (a rate change behind the program) is resetting from before it
// stops until it runs again, so at no moment of the restart does it look stopped: the program
// takes a device that is neither running nor resetting for a lost one. A device that went is
// neither.
TEST(DummyDriver, restartIsRunningOrResettingAtEveryMoment) {
    DummyDriver d;
    openWith(d, "in=1,out=1,block=64,speed=0");
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.control().waitForCycles(10, 5000));
    bool restarted = false;
    const int64 lookedStopped = halyxtest::momentsLookingStopped(
        d,
        [&] {
            // The two rates alternate, so each call asks for a different rate than the one before
            // it. A hundred restarts give the watching thread many chances to catch a gap.
            for (int32 i = 0; i < 100; ++i) d.control().setRateBehindProgram(i % 2 ? 44100.0 : 48000.0);
            return true;
        },
        restarted);
    EXPECT_EQ(lookedStopped, 0);
    EXPECT_TRUE(d.isRunning());
    EXPECT_FALSE(d.isResetting());

    d.control().unplug();
    // With a running device the loss may show only a little after unplug returns, so it is polled
    // for up to 5 seconds.
    for (int32 waited = 0; waited < 5000 && !d.isLost(); ++waited) usleep(1000);
    ASSERT_TRUE(d.isLost());
    EXPECT_FALSE(d.isRunningOrResetting());
}

TEST(DummyDriver, controlPanelChangeRestartsAndReportsReset) {
    RecordingNotifier notifier;
    DummyDriver d;
    NotifyThread notify(&notifier);
    notify.addDriver(&d);
    openWith(d, "in=1,out=1,block=64");
    ASSERT_TRUE(d.start());
    // The hook stands in for a user at the panel: it edits the configuration, and returning true
    // reports a change.
    d.control().setControlPanelHook([](DummyConfig& c) {
        c.blockSize = 128;
        return true;
    });
    d.showControlPanel();
    // The restart is complete when showControlPanel returns, so the state is checked at once,
    // while the message still has to be waited for.
    EXPECT_TRUE(d.isRunning());
    EXPECT_EQ(d.getBlockSize(), 128);
    EXPECT_TRUE(notifier.waitFor(Event::kDeviceWasReset, 5000));
    d.control().setLatencies(10, 20);
    EXPECT_TRUE(notifier.waitFor(Event::kLatencyChanged, 5000));
    d.control().setRateBehindProgram(96000);
    EXPECT_TRUE(notifier.waitFor(Event::kSampleRateChanged, 5000));
    EXPECT_EQ(d.getSampleRate(), 96000);
    d.control().loseWordClock();
    EXPECT_TRUE(notifier.waitFor(Event::kResyncRequested, 5000));
    // The thread ends by itself here, unlike a stop or an unplug. The device is not lost, so start
    // works again below without another open.
    d.control().endThreadAt(0);
    EXPECT_TRUE(notifier.waitFor(Event::kHalyxStopped, 5000));
    EXPECT_FALSE(d.isRunning());
    EXPECT_TRUE(d.start());
    d.stop();
    notify.removeDriver(&d);
}

TEST(DummyDriver, clockSourcesAndPullFactors) {
    DummyDriver d;
    openWith(d, "in=1,out=1");
    char8 name[128];
    ASSERT_EQ(d.getClockSourceCount(), 2);
    ASSERT_TRUE(d.getClockSourceName(1, name, sizeof(name)));
    EXPECT_STREQ(name, "Word Clock (simulated)");
    EXPECT_FALSE(d.getClockSourceName(2, name, sizeof(name)));
    // Starts as true so that the check below proves the call wrote its answer; false from the
    // start would pass even if nothing were written.
    bool external = true;
    EXPECT_EQ(d.getExternalClock(external), kResultOk);
    EXPECT_FALSE(external);
    ASSERT_TRUE(d.setClockSource(1));
    d.getExternalClock(external);
    EXPECT_TRUE(external);
    // 1000/1001 is about 0.999 and is accepted, while 1.01, just as plausible at a glance, is not:
    // a factor's closeness to 1 does not decide it.
    EXPECT_TRUE(d.isPullFactorSupported(1000.0 / 1001.0));
    EXPECT_FALSE(d.isPullFactorSupported(1.01));
    EXPECT_TRUE(d.setPullFactor(0.96));
    EXPECT_EQ(d.getPullFactor(), 0.96);
    EXPECT_TRUE(d.isSampleRateSupported(384000));
    EXPECT_FALSE(d.isSampleRateSupported(50000));
}

TEST(DummyDriver, inactiveCaptureChannelIsZeroedOnceAndNoLongerFilled) {
    DummyDriver d;
    openWith(d, "in=2,out=1,block=64,rate=96000");
    RecordingClient client(d, 1, 64 * 4000);
    d.setProcessClient(&client);
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.control().waitForCycles(20, 5000));
    // Switched off from the test's thread while the audio thread is running, so blocks around this
    // moment may still carry signal.
    d.getChannel(kCapture, 1)->setActive(false);
    // The recorded length just after the switch; later samples are judged against it.
    const int64 mark = client.count.load();
    ASSERT_TRUE(d.control().waitForCycles(d.control().getCycles() + 20, 5000));
    d.stop();
    d.setProcessClient(nullptr);
    // The last blocks recorded are silence: an identity block is never all zero.
    const int64 n = client.count.load();
    // More than four blocks must have been recorded since the switch. Without this the loop below
    // could look at samples from before it, or at a recording that had stopped growing.
    ASSERT_GT(n, mark + 64 * 4);
    for (int64 i = n - 64 * 4; i < n; ++i) ASSERT_EQ(client.samples[i], 0.0f) << i;
    // The other channel is still filled.
    const float* other = d.getChannel(kCapture, 0)->getBuffer();
    EXPECT_FALSE(std::all_of(other, other + 64, [](float v) { return v == 0.0f; }));
}

TEST(DummyDriver, pinsItsThreadToTheRequestedProcessor) {
    // Asks from inside the callback, because only there does sched_getcpu answer for the audio
    // thread.
    struct WhereAmI : ProcessClient {
        std::atomic<int32> cpu{-1};
        int32 onAudioBlock(int64, int64) override {
            cpu.store(sched_getcpu(), std::memory_order_relaxed);
            return 0;
        }
    } client;
    DummyDriver d;
    openWith(d, "in=1,out=1,block=64,rate=96000");
    // Chosen before start, so the new thread is already bound when its first block runs.
    ASSERT_TRUE(d.setDriverThreadProcessor(0));
    d.setProcessClient(&client);
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.control().waitForCycles(10, 5000));
    EXPECT_EQ(client.cpu.load(), 0);
    d.stop();
    d.setProcessClient(nullptr);
    // -1 takes the binding away again and is a valid request, not an error.
    EXPECT_TRUE(d.setDriverThreadProcessor(-1));
}
