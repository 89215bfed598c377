// The device layer's bracket around every change of its ports: whatever hands out, drops or
// rebinds channels (a driver switch, "No Driver", a failed switch, a reset, a restart, a device
// that goes or comes back, deactivation) runs while the process root is suspended, and the
// matching resume is only scheduled, for the mixer's next idle pass. And the deferred-resume
// guard itself.
#include "components/halyx/core/notification.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"

using namespace halyxtest;

namespace {

class BracketTest;

struct BracketCase {
    const char* name;
    // Brings the manager (FakeA open and running) into the state the change starts from.
    std::function<void(BracketTest&)> prepare;
    // The change.
    std::function<void(BracketTest&)> change;

    friend void PrintTo(const BracketCase& c, std::ostream* out) { *out << c.name; }
};

class BracketTest : public DeviceLayerTest, public testing::WithParamInterface<BracketCase> {
public:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        makeFakeManager({FakeDriver::named("FakeA", u"Fake A"), FakeDriver::named("FakeB", u"Fake B")});
        ASSERT_TRUE(manager->activate());
        ASSERT_NE(manager->getCurrentDevice(), nullptr);
    }
    void TearDown() override {
        fakeCallWatch = nullptr;
        DeviceLayerTest::TearDown();
    }

    // The hardware goes: the component lets go of the device (unwatched: that is the component's
    // doing) and reports it.
    void unplug() {
        FakeDevice* gone = fake->current();
        fake->drivers[0].refusesOpen = true;
        gone->addRef();
        unwatched([&] { fake->closeDevice(gone); });
        deliver(halyx::kDeviceWasRemovedMessage, static_cast<IHalyxDevice*>(gone));
        unwatched([&] { gone->release(); });
        fake->drivers[0].refusesOpen = false;
    }
    static void unwatched(const std::function<void()>& step) {
        std::function<void(const std::string&)> watch = std::move(fakeCallWatch);
        fakeCallWatch = nullptr;
        step();
        fakeCallWatch = std::move(watch);
    }

    PHalyxManager* halyx() const { return manager; }
    FakeHalyxComponent* stand() const { return fake; }
    using DeviceLayerTest::deliver;
};

TEST_P(BracketTest, changesThePortsOnlyWhileTheEngineIsSuspended) {
    const BracketCase& c = GetParam();
    if (c.prepare) c.prepare(*this);
    // The engine runs: the root's own first suspension and every earlier one are over.
    PluxProcessRoot* root = PluxProcessRoot::instance();
    root->scheduleResume();
    root->applyPendingResumes();
    ASSERT_EQ(root->getSuspendCount(), 0);

    std::vector<std::string> calls;
    std::vector<std::string> unsuspended;
    fakeCallWatch = [&](const std::string& call) {
        calls.push_back(call);
        if (root->getSuspendCount() == 0) unsuspended.push_back(call);
    };
    c.change(*this);
    fakeCallWatch = nullptr;

    EXPECT_FALSE(calls.empty()) << "the change touched no channel";
    EXPECT_TRUE(unsuspended.empty()) << "with the engine running: " << testing::PrintToString(unsuspended);
    // The resume is left to the next idle pass.
    EXPECT_GT(root->getSuspendCount(), 0);
    EXPECT_GT(root->getPendingResumes(), 0);
    root->applyPendingResumes();
    EXPECT_EQ(root->getSuspendCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    PortChanges, BracketTest,
    testing::Values(
        BracketCase{
            "driverSwitch", nullptr,
            [](BracketTest& t) { ASSERT_NE(t.halyx()->selectDriver("FakeB", true, nullptr), nullptr); }},
        BracketCase{
            "noDriver", nullptr,
            [](BracketTest& t) { EXPECT_EQ(t.halyx()->selectDriver(nullptr, true, nullptr), nullptr); }},
        BracketCase{
            "refusedSwitch", [](BracketTest& t) { t.stand()->drivers[1].refusesOpen = true; },
            [](BracketTest& t) { EXPECT_EQ(t.halyx()->selectDriver("FakeB", true, nullptr), nullptr); }},
        BracketCase{halyx::kDeviceWasResetMessage,
                    [](BracketTest& t) { t.stand()->current()->makeChannels(); },
                    [](BracketTest& t) { t.deliver(halyx::kDeviceWasResetMessage, nullptr, 0); }},
        BracketCase{"restart", nullptr, [](BracketTest& t) { EXPECT_TRUE(t.halyx()->restart()); }},
        BracketCase{halyx::kDeviceWasRemovedMessage, nullptr, [](BracketTest& t) { t.unplug(); }},
        BracketCase{halyx::kRegisteredDeviceArrivedMessage, [](BracketTest& t) { t.unplug(); },
                    [](BracketTest& t) {
                        t.deliver(halyx::kRegisteredDeviceArrivedMessage);
                        EXPECT_NE(t.halyx()->getCurrentDevice()->getHandle(), nullptr);
                    }},
        BracketCase{"deactivate", nullptr, [](BracketTest& t) { EXPECT_TRUE(t.halyx()->deactivate()); }}),
    [](const testing::TestParamInfo<BracketCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceLayerTest, resumeEngineLaterSchedulesOneResumeAtTheEndOfItsScope) {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    root->scheduleResume();
    root->applyPendingResumes();
    root->suspend();
    {
        resumeEngineLater later;
        EXPECT_EQ(root->getPendingResumes(), 0);
    }
    EXPECT_EQ(root->getPendingResumes(), 1);
    EXPECT_EQ(root->getSuspendCount(), 1) << "the resume waits for the idle pass";
    root->applyPendingResumes();
    EXPECT_EQ(root->getSuspendCount(), 0);
    // Without a root there is nothing to resume.
    PluxProcessRoot::shutDown();
    { resumeEngineLater later; }
    PluxProcessRoot::startUp();
}

} // namespace
