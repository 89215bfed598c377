// The "JACK" settings group of the defaults pool gives the JACK driver its least channel
// counts. None of this needs a server: the group is read before the client is opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "components/halyx/jack/jackdriver.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "tests/halyx/halyxcontract.h"

using namespace halyx;
using halyx::jack::JackDriver;

namespace {

// How a value is stored in the group, as a settings file gives it back.
struct Stored {
    const char8* key;
    const char8* text; // stored as text when set
    double number;     // stored as an integer when integral, else as a float
};

void store(FDefaults& group, const Stored& s) {
    if (s.text) {
        group.setString(s.key, s.text);
    } else if (s.number == static_cast<double>(static_cast<int64>(s.number))) {
        group.setInt(s.key, static_cast<int64>(s.number));
    } else {
        group.setFloat(s.key, s.number);
    }
}

struct GoodCase {
    Stored in;
    Stored out;
    int32 capture;
    int32 playback;
};

class JackSettingsTaken : public testing::TestWithParam<GoodCase> {};

TEST_P(JackSettingsTaken, setsTheLeastChannelCounts) {
    const GoodCase& c = GetParam();
    FDefaults group(JackDriver::kSettingsGroup);
    if (c.in.key) store(group, c.in);
    if (c.out.key) store(group, c.out);
    JackDriver driver;
    std::string error;
    ASSERT_TRUE(driver.applySettings(group, error)) << error;
    EXPECT_EQ(driver.getMinimumChannels(kCapture), c.capture);
    EXPECT_EQ(driver.getMinimumChannels(kPlayback), c.playback);
}

INSTANTIATE_TEST_SUITE_P(Values, JackSettingsTaken,
                         testing::Values(GoodCase{{"in", nullptr, 64}, {"out", nullptr, 8}, 64, 8},
                                         GoodCase{{"in", "16", 0}, {"out", " 4", 0}, 16, 4},
                                         GoodCase{{"in", nullptr, 0}, {nullptr, nullptr, 0}, 0, 2},
                                         GoodCase{{nullptr, nullptr, 0}, {"out", nullptr, 4096}, 2, 4096},
                                         GoodCase{{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, 2, 2}));

class JackSettingsRefused : public testing::TestWithParam<Stored> {};

TEST_P(JackSettingsRefused, namesTheGroupAndTheKeyAndChangesNothing) {
    const Stored& bad = GetParam();
    FDefaults group(JackDriver::kSettingsGroup);
    group.setInt(std::string(bad.key) == "in" ? "out" : "in", int64(6));
    store(group, bad);
    JackDriver driver;
    std::string error;
    EXPECT_FALSE(driver.applySettings(group, error));
    EXPECT_EQ(error, std::string("JACK settings: ") + bad.key + ": channels must be 0 to 4096");
    EXPECT_EQ(driver.getMinimumChannels(kCapture), 2);
    EXPECT_EQ(driver.getMinimumChannels(kPlayback), 2);
}

INSTANTIATE_TEST_SUITE_P(Values, JackSettingsRefused,
                         testing::Values(Stored{"in", nullptr, 5000}, Stored{"out", nullptr, -1},
                                         Stored{"in", nullptr, 2.5}, Stored{"out", "many", 0},
                                         Stored{"in", "8x", 0}, Stored{"out", "", 0},
                                         Stored{"in", "99999999999999999999", 0}));

// The manager reads the group at initialize; a bad group makes JACK refuse to open with that
// text, before any server is asked.
TEST(JackSettingsInTheManager, refusesToOpenJackWithABadGroupAndSaysWhy) {
    FDefaults* group = FDefaultPool::instance()->getDefaults(JackDriver::kSettingsGroup, 0, true);
    ASSERT_NE(group, nullptr);
    group->setInt("out", int64(5000));
    auto* manager = new HalyxManager;
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    EXPECT_EQ(manager->getJackDriver()->getMinimumChannels(kPlayback), 2);
    String error;
    EXPECT_EQ(manager->openDevice("JACK", &error), nullptr);
    EXPECT_EQ(utf8(error), "JACK settings: out: channels must be 0 to 4096");
    manager->terminate();
    manager->release();
    FDefaultPool::instance()->removeDefaults(JackDriver::kSettingsGroup, 0);
}

TEST(JackSettingsInTheManager, givesTheDriverTheGroupsCounts) {
    FDefaults* group = FDefaultPool::instance()->getDefaults(JackDriver::kSettingsGroup, 0, true);
    ASSERT_NE(group, nullptr);
    group->setInt("in", int64(12));
    auto* manager = new HalyxManager;
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    EXPECT_EQ(manager->getJackDriver()->getMinimumChannels(kCapture), 12);
    EXPECT_EQ(manager->getJackDriver()->getMinimumChannels(kPlayback), 2);
    manager->terminate();
    manager->release();
    FDefaultPool::instance()->removeDefaults(JackDriver::kSettingsGroup, 0);
}

} // namespace
