/*
 * Drives a real manager with its dummy driver through opening, running, losing and reopening a
 * device, and checks what callers and message posters get to see. The fixture initialises the
 * manager first and then sets the dummy's configuration directly, so these tests don't depend on
 * the defaults group. Messages may arrive from another thread, so a recording poster stores them
 * under a lock and the test thread polls for them. A poster lives on the test's stack and has to
 * be detached before the test returns, because the fixture terminates the manager only afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "components/halyx/core/notification.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/manager/messageposter.h"
#include "tests/halyx/halyxcontract.h"
#include "tests/support/scopedenv.h"

using namespace halyx;

namespace {

class RecordingPoster : public MessagePoster {
public:
    explicit RecordingPoster(IHalyxManager& manager) : manager(manager) {}
    void post(const char8* id, IHalyxDevice* device) override {
        std::lock_guard<std::mutex> lock(mutex);
        // The running state is read at the moment of posting, which lets a test prove that the
        // manager had already stopped. The device pointer is kept for comparison only and holds no
        // reference.
        messages.push_back({id, device, manager.isRunning()});
    }
    // Looks through all messages so far, then sleeps 5 ms and tries again; a timeout of 0 returns
    // false without looking.
    bool waitFor(const std::string& id, int64 timeoutMs) {
        for (int64 t = 0; t < timeoutMs; t += 5) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (const auto& m : messages) {
                    if (m.id == id) return true;
                }
            }
            usleep(5000);
        }
        return false;
    }
    struct Message {
        std::string id;
        IHalyxDevice* device;
        bool runningAtPost;
    };
    IHalyxManager& manager;
    std::mutex mutex;
    std::vector<Message> messages;
};

class HalyxManagerTest : public testing::Test {
protected:
    void SetUp() override {
        manager = new HalyxManager;
        ASSERT_EQ(manager->initialize(nullptr), kResultOk);
        std::string error;
        // Configured after initialize, so it replaces whatever was read there, and before any
        // device is opened.
        ASSERT_TRUE(manager->getDummyDriver()->control().configure("in=4,out=2,block=64,speed=0", error))
            << error;
    }
    void TearDown() override {
        manager->terminate();
        manager->release();
    }
    HalyxManager* manager = nullptr;
};

} // namespace

TEST_F(HalyxManagerTest, listsJackFirstThenTheDummy) {
    ASSERT_EQ(manager->getDriverCount(), 2);
    EXPECT_STREQ(manager->getDriverName(0), "JACK");
    EXPECT_STREQ(manager->getDriverName(1), "Halyx Dummy");
    EXPECT_EQ(manager->getDriverName(-1), nullptr);
    void* extra = nullptr;
    // A successful query hands out a reference, which the next line gives back so that the manager
    // can still be freed in TearDown.
    ASSERT_EQ(manager->queryInterface(IHalyxManagerExtra::iid, &extra), kResultOk);
    static_cast<IHalyxManagerExtra*>(extra)->release();
}

TEST_F(HalyxManagerTest, keepsTheContractOnTheDummy) {
    halyxtest::runContract(*manager, {"Halyx Dummy", 2, "Internal", true, true, true});
}

// The engine hands its callback over before any driver is open.
TEST_F(HalyxManagerTest, processClientSetBeforeOpeningGetsTheBlocks) {
    auto* callback = new halyxtest::CountingCallback;
    manager->setProcessClient(callback);
    String error;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(manager->start(), 0);
    EXPECT_TRUE(callback->waitForBlocks(10, 5000));
    EXPECT_EQ(manager->stop(false), 0);
    manager->closeDevice(device);
    manager->setProcessClient(nullptr);
    // The test's own reference must be the only one left; a higher count would mean that the
    // manager still holds the callback after it was cleared.
    EXPECT_EQ(callback->getRefCount(), 1);
    callback->release();
}

TEST_F(HalyxManagerTest, reportsABadDummyConfiguration) {
    std::string error;
    dummy::DummyConfig bad;
    bad.inputs = 1;
    bad.defaultSignal.kind = dummy::InputKind::kLoop;
    // Zero-based, so this asks for a sixth output, more than the default config is expected to
    // have. setConfig reports nothing; the error appears at openDevice.
    bad.defaultSignal.loopOutput = 5;
    manager->getDummyDriver()->setConfig(bad);
    String text;
    EXPECT_EQ(manager->openDevice("Halyx Dummy", &text), nullptr);
    EXPECT_NE(utf8(text).find("loop output"), std::string::npos) << utf8(text);
}

TEST(HalyxManager, reportsABadHalyxDummyVariableWhenTheDummyOpens) {
    auto* manager = new HalyxManager;
    {
        // Only initialize runs while the variable is set, so the parse error has to survive until
        // the dummy is opened.
        ScopedEnv variable("HALYX_DUMMY", "in=lots");
        manager->initialize(nullptr);
    }
    String error;
    EXPECT_EQ(manager->openDevice("Halyx Dummy", &error), nullptr);
    EXPECT_NE(utf8(error).find("HALYX_DUMMY"), std::string::npos) << utf8(error);
    manager->terminate();
    manager->release();
}

// Loss and return of the device: the messages name the handle, isRunning() is false before
// the loss is posted, and reopening gives new channel objects with the same names while the
// lost ones keep their buffers.
TEST_F(HalyxManagerTest, deviceLossAndReturnArePostedWithTheHandle) {
    RecordingPoster poster(*manager);
    manager->setMessagePoster(&poster);
    String error;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(device, nullptr);
    IHalyxChannel* old = device->getChannel(IHalyxDevice::kCapture, 0);
    ASSERT_EQ(manager->start(), 0);
    manager->getDummyDriver()->control().unplug();
    ASSERT_TRUE(poster.waitFor(halyx::kDeviceWasRemovedMessage, 5000));
    EXPECT_FALSE(manager->isRunning());
    {
        std::lock_guard<std::mutex> lock(poster.mutex);
        // Index 0 requires the removal to be the very first message, whereas waitFor only proved
        // that it is somewhere in the list.
        EXPECT_EQ(poster.messages.at(0).device, device);
        EXPECT_FALSE(poster.messages.at(0).runningAtPost);
    }
    // The loss itself closes the device, so the old handle is never passed to closeDevice; only
    // the reopened one is.
    EXPECT_EQ(manager->isDeviceOpen(), 0);

    manager->getDummyDriver()->control().plugBack();
    ASSERT_TRUE(poster.waitFor(halyx::kRegisteredDeviceArrivedMessage, 5000));
    IHalyxDevice* back = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(back, nullptr) << utf8(error);
    IHalyxChannel* fresh = back->getChannel(IHalyxDevice::kCapture, 0);
    // The old channel is still referenced here, so its address can't have been reused and
    // different pointers do mean different objects.
    EXPECT_NE(fresh, old);
    EXPECT_STREQ(fresh->getName(), old->getName());
    EXPECT_NE(old->getBuffer(), nullptr);
    fresh->release();
    old->release();
    // Detached before closing, so nothing that closeDevice triggers can reach the local poster.
    manager->setMessagePoster(nullptr);
    EXPECT_EQ(manager->closeDevice(back), 0);
}

TEST_F(HalyxManagerTest, controlPanelChangeIsPostedAsReset) {
    RecordingPoster poster(*manager);
    manager->setMessagePoster(&poster);
    String error;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(device, nullptr);
    // Takes the place of a user at the control panel: it edits the config, from 4 inputs to 6, and
    // returns true.
    manager->getDummyDriver()->control().setControlPanelHook([](dummy::DummyConfig& c) {
        c.inputs = 6;
        return true;
    });
    EXPECT_EQ(device->showControlPanel(), kResultOk);
    EXPECT_TRUE(poster.waitFor(halyx::kDeviceWasResetMessage, 5000));
    // The same handle must show the new channel count, without being closed and opened again.
    EXPECT_EQ(device->getChannelCount(IHalyxDevice::kCapture), 6);
    manager->setMessagePoster(nullptr);
    manager->closeDevice(device);
}

TEST_F(HalyxManagerTest, directMonitoringOnMakesTheMonitorActive) {
    String error;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->setDirectMonitoring(true), kResultOk);
    EXPECT_TRUE(device->getDirectMonitoring());
    IHalyxMonitor* monitor = manager->getMonitor(0);
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isActive());
    // getMonitor hands out a reference, which has to be returned before the device is closed.
    monitor->release();
    manager->closeDevice(device);
}
