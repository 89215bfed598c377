#include "sequencer/foundation/modules/fpowermanager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakeBackend : public IPowerSchemeBackend {
public:
    bool isAvailable() override { return true; }
    bool setAudioPowerScheme(bool on) override {
        calls.push_back(on);
        return answer;
    }
    std::vector<bool> calls;
    bool answer = true;
};

TEST(FPowerManagerTest, recordsTheStateAndHandsItToTheBackend) {
    FPowerManager* manager = FPowerManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(FPowerManager::instance(), manager);
    EXPECT_FALSE(manager->isAvailable());
    FakeBackend backend;
    FPowerManager::setBackend(&backend);
    EXPECT_TRUE(manager->isAvailable());
    EXPECT_TRUE(manager->setAudioPowerScheme(true));
    EXPECT_TRUE(manager->isAudioPowerSchemeOn());
    backend.answer = false;
    EXPECT_FALSE(manager->setAudioPowerScheme(false));
    EXPECT_FALSE(manager->isAudioPowerSchemeOn());
    EXPECT_EQ(backend.calls, (std::vector<bool>{true, false}));
    FPowerManager::setBackend(nullptr);
    // The built-in backend switches nothing and says so.
    EXPECT_FALSE(manager->isAvailable());
    EXPECT_TRUE(manager->setAudioPowerScheme(false));
}

} // namespace
