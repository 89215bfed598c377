/*
 * Checks the dummy device's configuration text, first as plain values and then acting on a running
 * device. The early tests feed parse and applyEnvironment and read the fields back; a refused text
 * must leave the object as it was. The last test carries a text through DummyDriver: its audio
 * thread fills a recording client, a NotifyThread hands the driver's events to a recording
 * notifier, and the test waits on that notifier before it stops the driver and reads the samples.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "components/halyx/core/notifythread.h"
#include "components/halyx/dummy/dummyconfig.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/testsig/checker.h"
#include "tests/halyx/unit/dummytesting.h"
#include "tests/support/scopedenv.h"

using namespace halyx::dummy;

TEST(DummyConfig, parsesTheTextForm) {
    DummyConfig c;
    std::string error;
    ASSERT_TRUE(
        c.parse("in=64, out=8,rate=96000,block=256,speed=4,periods=8,latin=100,latout=200,"
                "clock=1,monitor=1,pull=1.001,bits=16,signal=silence,signal3=loop(2,3),signal4=sine(440)",
                error))
        << error;
    EXPECT_EQ(c.inputs, 64);
    EXPECT_EQ(c.outputs, 8);
    EXPECT_EQ(c.sampleRate, 96000);
    EXPECT_EQ(c.blockSize, 256);
    EXPECT_EQ(c.speed, 4);
    EXPECT_EQ(c.bufferPeriods, 8);
    EXPECT_EQ(c.effectiveInputLatency(), 100);
    EXPECT_EQ(c.effectiveOutputLatency(), 200);
    EXPECT_EQ(c.clockSource, 1);
    EXPECT_TRUE(c.directMonitoring);
    EXPECT_EQ(c.identityBits, 16);
    // Channel numbers in the text count from 1, signalOf counts from 0: signal3=loop(2,3) is read
    // back as signalOf(2) with output index 1 and a delay of 3. Channel 0 has no entry of its own
    // and falls back to the plain signal=silence.
    EXPECT_EQ(c.signalOf(0).kind, InputKind::kSilence);
    const InputSignal loop = c.signalOf(2);
    EXPECT_EQ(loop.kind, InputKind::kLoop);
    EXPECT_EQ(loop.loopOutput, 1);
    EXPECT_EQ(loop.loopDelay, 3);
    EXPECT_EQ(c.signalOf(3).kind, InputKind::kSine);
    EXPECT_EQ(c.signalOf(3).sineHz, 440);
}

TEST(DummyConfig, defaultsToOneBlockOfLatencyAndIdentityInputs) {
    DummyConfig c;
    // Without latin in the text the latency follows the block size.
    EXPECT_EQ(c.effectiveInputLatency(), c.blockSize);
    EXPECT_EQ(c.signalOf(7).kind, InputKind::kIdentity);
    EXPECT_EQ(c.bufferPeriods, 2);
}

TEST(DummyConfig, refusesBadTextsAndKeepsTheOldValues) {
    // The loop(3) text is well formed and fails only against its own out=2.
    const char* bad[] = {
        "in=4097",         "out=-1",          "rate=44000",        "block=15",
        "block=8193",      "speed=-1",        "periods=1",         "pull=1.5",
        "bits=20",         "clock=2",         "colour=blue",       "in",
        "signal=noise",    "signal1=loop(0)", "signal2=loop(1,0)", "in=2,out=2,signal=loop(3)",
        "signal0=silence", "rate=48000x",     "in=12abc",
    };
    for (const char* text : bad) {
        DummyConfig c;
        // The whole object is compared, so the valid in=2,out=2 in front of a bad signal must not
        // stay behind either.
        const DummyConfig before = c;
        std::string error;
        EXPECT_FALSE(c.parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(c, before) << text;
    }
}

TEST(DummyConfig, readsTheEnvironment) {
    ScopedEnv variable("HALYX_DUMMY", "in=3,block=64");
    DummyConfig c;
    std::string error;
    EXPECT_TRUE(c.applyEnvironment(error)) << error;
    EXPECT_EQ(c.inputs, 3);
    EXPECT_EQ(c.blockSize, 64);
    variable.set("in=many");
    EXPECT_FALSE(c.applyEnvironment(error));
    // The message names the variable, which tells a bad environment from a bad text given to
    // parse.
    EXPECT_NE(error.find("HALYX_DUMMY"), std::string::npos);
}

// The injected cable pull of the text form: the blocks are kept; a plug-back needs an unplug
// before it.
TEST(DummyConfig, takesAnUnplugAndAPlugBackBlock) {
    // -1 stands for no such block, also after a refusal: unplug=20,plugback=10 must not leave the
    // 20 behind. Equal blocks are refused, so the plug-back has to come strictly later.
    struct Case {
        const char* text;
        bool valid;
        int64 unplug;
        int64 plugBack;
    } cases[] = {
        {"unplug=0", true, 0, -1},
        {"unplug=1000", true, 1000, -1},
        {"unplug=10,plugback=20", true, 10, 20},
        {"plugback=20", false, -1, -1},
        {"unplug=20,plugback=20", false, -1, -1},
        {"unplug=20,plugback=10", false, -1, -1},
        {"unplug=-1", false, -1, -1},
        {"unplug=soon", false, -1, -1},
    };
    for (const Case& c : cases) {
        DummyConfig config;
        std::string error;
        EXPECT_EQ(config.parse(c.text, error), c.valid) << c.text << ": " << error;
        EXPECT_EQ(config.unplugBlock, c.unplug) << c.text;
        EXPECT_EQ(config.plugBackBlock, c.plugBack) << c.text;
    }
}

// The configured unplug ends the capture before its block and raises "deviceWasRemoved"; the
// plug-back then raises "registeredDeviceArrived", and the device opened again runs on without
// being pulled a second time.
TEST(DummyConfig, anUnplugOfTheTextFormPullsTheDeviceOnceAndThePlugBackReturnsIt) {
    constexpr int32 kBlock = 4096;
    halyxtest::RecordingNotifier notifier;
    halyx::dummy::DummyDriver d;
    halyx::NotifyThread notify(&notifier);
    notify.addDriver(&d);
    std::string error;
    ASSERT_TRUE(
        d.control().configure("in=1,out=1,rate=48000,block=4096,periods=3,unplug=3,plugback=5", error))
        << error;
    ASSERT_TRUE(d.open(error)) << error;
    {
        // Room for 20 blocks, well above the three expected, so the length checked below is set by
        // the unplug and not by a full recording.
        halyxtest::RecordingClient client(d, 0, kBlock * 20);
        d.setProcessClient(&client);
        ASSERT_TRUE(d.start());
        EXPECT_TRUE(notifier.waitFor(halyx::Event::kDeviceWasRemoved, 20000));
        EXPECT_TRUE(notifier.waitFor(halyx::Event::kRegisteredDeviceArrived, 20000));
        d.stop();
        // The client ends with this scope while the driver lives on, so it is detached first.
        d.setProcessClient(nullptr);
        halyx::testsig::Checker checker(0, 0, 24);
        checker.feed(client.samples.data(), client.count.load());
        const halyx::testsig::Checker::Report& report = checker.finish();
        EXPECT_EQ(report.fault, halyx::testsig::Checker::Fault::kNone) << checker.describe();
        // Blocks 0, 1 and 2 arrive: 3 * 4096 = 12288 frames.
        EXPECT_EQ(report.length, 3 * kBlock) << "the capture ends before the unplug's block";
    }
    EXPECT_FALSE(d.isLost());
    ASSERT_TRUE(d.open(error)) << error;
    halyxtest::RecordingClient again(d, 0, kBlock * 20);
    d.setProcessClient(&again);
    ASSERT_TRUE(d.start());
    // Eight blocks go past both configured numbers, 3 and 5, so a second pull would leave the
    // count below 8. The wait ends after about 20 seconds (2000 times 10 ms) or as soon as the
    // driver no longer runs.
    for (int32 i = 0; i < 2000 && again.blocks.load() < 8 && d.isRunning(); ++i) usleep(10000);
    d.stop();
    d.setProcessClient(nullptr);
    EXPECT_GE(again.blocks.load(), 8) << "the device that came back was pulled again";
    EXPECT_EQ(notifier.countOf(halyx::Event::kDeviceWasRemoved), 1);
    notify.removeDriver(&d);
}
