#include <gtest/gtest.h>

#include <cstdlib>

#include "components/halyx/dummy/dummyconfig.h"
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
    EXPECT_EQ(c.effectiveInputLatency(), c.blockSize);
    EXPECT_EQ(c.signalOf(7).kind, InputKind::kIdentity);
    EXPECT_EQ(c.bufferPeriods, 2);
}

TEST(DummyConfig, refusesBadTextsAndKeepsTheOldValues) {
    const char* bad[] = {
        "in=4097",         "out=-1",          "rate=44000",        "block=15",
        "block=8193",      "speed=-1",        "periods=1",         "pull=1.5",
        "bits=20",         "clock=2",         "colour=blue",       "in",
        "signal=noise",    "signal1=loop(0)", "signal2=loop(1,0)", "in=2,out=2,signal=loop(3)",
        "signal0=silence", "rate=48000x",     "in=12abc",
    };
    for (const char* text : bad) {
        DummyConfig c;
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
    EXPECT_NE(error.find("HALYX_DUMMY"), std::string::npos);
}
