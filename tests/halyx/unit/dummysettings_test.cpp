// The "Halyx Dummy" settings group of the defaults pool shapes the dummy device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "components/halyx/dummy/dummydriver.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "tests/halyx/halyxcontract.h"
#include "tests/support/scopedenv.h"

using namespace halyx;
using namespace halyx::dummy;

namespace {

// Numbers and texts, as a settings file gives them back.
TEST(DummySettings, takesNumbersAndTextsUnderTheTextFormKeys) {
    // The group is a local object handed straight to applySettings, so neither the defaults pool
    // nor a manager takes part.
    FDefaults group(DummyConfig::kSettingsGroup);
    group.setInt("in", int64(64));
    group.setInt("out", int64(8));
    group.setFloat("rate", 96000.0);
    // Block is stored as text and "in" as an integer, yet both must end up as plain integers in
    // the config.
    group.setString("block", "128");
    group.setFloat("speed", 0.5);
    // 1000/1001 has no exact binary form, so its check below allows a few units of rounding, while
    // 96000 and 0.5 are exact and are compared with plain equality.
    group.setFloat("pull", 1000.0 / 1001.0);
    group.setInt("monitor", int64(1));
    group.setString("signal", "silence");
    // The numbers in keys and texts count from one, the config from zero: "signal3" is read back
    // through signalOf(2), and loop(2,4) becomes loopOutput 1 with loopDelay 4. Input 0 has no key
    // of its own here and takes the plain "signal" value.
    group.setString("signal3", "loop(2,4)");
    DummyConfig c;
    std::string error;
    ASSERT_TRUE(c.applySettings(group, error)) << error;
    EXPECT_EQ(c.inputs, 64);
    EXPECT_EQ(c.outputs, 8);
    EXPECT_EQ(c.sampleRate, 96000.0);
    EXPECT_EQ(c.blockSize, 128);
    EXPECT_EQ(c.speed, 0.5);
    EXPECT_DOUBLE_EQ(c.pullFactor, 1000.0 / 1001.0);
    EXPECT_TRUE(c.directMonitoring);
    EXPECT_EQ(c.signalOf(0).kind, InputKind::kSilence);
    EXPECT_EQ(c.signalOf(2).kind, InputKind::kLoop);
    EXPECT_EQ(c.signalOf(2).loopOutput, 1);
    EXPECT_EQ(c.signalOf(2).loopDelay, 4);
    EXPECT_EQ(c.bufferPeriods, DummyConfig().bufferPeriods) << "a missing key keeps its value";
}

// One refused value. A non-null text selects the text form and number is then never read; a null
// text selects number.
struct BadSetting {
    const char8* key;
    const char8* text; // stored as text when set
    double number;     // stored as a number otherwise
    const char8* why;  // part of the error
};

class DummySettingsRefused : public testing::TestWithParam<BadSetting> {};

TEST_P(DummySettingsRefused, namesTheGroupAndTheKeyAndChangesNothing) {
    const BadSetting& b = GetParam();
    FDefaults group(DummyConfig::kSettingsGroup);
    // A valid key goes in beside the bad one, so a config applied halfway fails the last
    // comparison whenever 4 differs from the default input count. In the "in" case the second set
    // uses the same key, so 5000 is the value under test.
    group.setInt("in", int64(4));
    if (b.text) {
        group.setString(b.key, b.text);
    } else {
        group.setFloat(b.key, b.number);
    }
    DummyConfig c;
    const DummyConfig before = c;
    std::string error;
    EXPECT_FALSE(c.applySettings(group, error));
    // Position 0 means that the message must begin with the group name; the reason may stand
    // anywhere after it.
    EXPECT_EQ(error.find("Halyx Dummy settings: "), 0u) << error;
    EXPECT_NE(error.find(b.why), std::string::npos) << error;
    EXPECT_EQ(c, before);
}

// Not every bad value is out of range: 2.5 is refused for being fractional and "big" for not being
// a number, both with the range text of their key. The loop(9) case sets no "out", so it relies on
// the default config having fewer than nine outputs.
INSTANTIATE_TEST_SUITE_P(Values, DummySettingsRefused,
                         testing::Values(BadSetting{"in", nullptr, 5000, "channels must be 0 to 4096"},
                                         BadSetting{"out", nullptr, 2.5, "channels must be 0 to 4096"},
                                         BadSetting{"rate", nullptr, 44000, "not a standard sample rate"},
                                         BadSetting{"block", "big", 0, "block size must be 16 to 8192"},
                                         BadSetting{"pull", nullptr, 1.01, "not a standard pull factor"},
                                         BadSetting{"signal", "noise", 0, "unknown signal"},
                                         BadSetting{"signal2", "loop(9)", 0,
                                                    "loop output 9 does not exist"}));

// The manager reads the group when it is initialised; a bad group makes the dummy refuse to
// open with that text, while the other drivers stay usable.
class DummySettingsInTheManager : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(FDefaultPool::instance(), nullptr);
        group = FDefaultPool::instance()->getDefaults(DummyConfig::kSettingsGroup, 0, true);
        ASSERT_NE(group, nullptr);
    }
    // The pool is shared by the whole process, so a group left behind would configure the dummy in
    // later tests.
    void TearDown() override { FDefaultPool::instance()->removeDefaults(DummyConfig::kSettingsGroup, 0); }

    FDefaults* group = nullptr;
    // The variable beats the group, so one inherited from the shell would change the results. As a
    // member it is constructed before SetUp and destroyed after TearDown, which covers the whole
    // test.
    ScopedEnv noVariable{"HALYX_DUMMY", nullptr};
};

TEST_F(DummySettingsInTheManager, opensTheDummyAsTheGroupSays) {
    group->setInt("in", int64(6));
    group->setInt("out", int64(3));
    group->setInt("block", int64(32));
    group->setInt("speed", int64(0));
    // The group must be filled before this manager is initialised, since values set later would
    // miss the read.
    auto* manager = new HalyxManager;
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    String error;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(device, nullptr) << utf8(error);
    EXPECT_EQ(device->getChannelCount(IHalyxDevice::kCapture), 6);
    EXPECT_EQ(device->getChannelCount(IHalyxDevice::kPlayback), 3);
    EXPECT_EQ(manager->getBlockSize(), 32);
    manager->closeDevice(device);
    manager->terminate();
    manager->release();
}

TEST_F(DummySettingsInTheManager, environmentOverridesTheGroup) {
    group->setInt("in", int64(6));
    group->setInt("out", int64(3));
    auto* manager = new HalyxManager;
    {
        // The inner scope ends before openDevice, so the variable has to take effect during
        // initialize. It overrides key by key: "in" becomes 5 instead of 6, while "out", which it
        // doesn't mention, stays at the group's 3.
        ScopedEnv variable("HALYX_DUMMY", "in=5,speed=0");
        ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    }
    String error;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(device, nullptr) << utf8(error);
    EXPECT_EQ(device->getChannelCount(IHalyxDevice::kCapture), 5);
    EXPECT_EQ(device->getChannelCount(IHalyxDevice::kPlayback), 3);
    manager->closeDevice(device);
    manager->terminate();
    manager->release();
}

TEST_F(DummySettingsInTheManager, refusesToOpenWithABadGroupAndSaysWhy) {
    group->setInt("rate", int64(12345));
    auto* manager = new HalyxManager;
    // Initialisation still succeeds with the bad rate; the error is kept and only comes out when
    // the dummy is opened.
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    String error;
    EXPECT_EQ(manager->openDevice("Halyx Dummy", &error), nullptr);
    EXPECT_EQ(utf8(error), "Halyx Dummy settings: rate: not a standard sample rate");
    manager->terminate();
    manager->release();
}

} // namespace
