// The manager's listener messages travel through the program's messenger: posted on the
// "Halyx Notify" thread, delivered on the thread that runs the idle step's dispatch (here the
// test's main thread).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "components/halyx/core/notification.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/manager/messengerposter.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/ihostservices.h"
#include "tests/halyx/halyxcontract.h"
#include "tests/halyx/halyxlistener.h"

using namespace halyx;
using halyxtest::Listener;

namespace {

class HalyxMessages : public testing::Test {
protected:
    void SetUp() override {
        FMessenger::connectToIdle();
        manager = new HalyxManager;
        listener = new Listener(manager);
        // The device layer's order: the listener first, then initialize.
        manager->addListener(listener);
        ASSERT_EQ(manager->initialize(nullptr), kResultOk);
        ASSERT_NE(manager->getMessengerPoster(), nullptr) << "the program's messenger was not found";
        std::string error;
        ASSERT_TRUE(manager->getDummyDriver()->control().configure("in=2,out=2,block=64,speed=0", error))
            << error;
    }
    void TearDown() override {
        manager->terminate();
        manager->release();
        EXPECT_EQ(listener->getRefCount(), 1) << "a queued message still holds the listener";
        listener->release();
    }

    FUnknown* receiver() const { return static_cast<IMessageReceiver*>(listener); }

    // Waits until the message is queued for the listener; nothing may be delivered meanwhile.
    bool waitQueued(const char8* id) {
        for (int32 t = 0; t < 1000; ++t) {
            if (FMessenger::instance()->isMessagePending(receiver(), id)) return true;
            usleep(5000);
        }
        return false;
    }

    HalyxManager* manager = nullptr;
    Listener* listener = nullptr;
};

} // namespace

// Loss and return: posted on the notify thread (queued, not yet delivered), delivered on the
// main thread at the next dispatch with the device's handle, and isRunning() is false from
// the moment the loss is queued.
TEST_F(HalyxMessages, deliversDeviceLossAndReturnOnTheMainThread) {
    String error;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(device, nullptr) << utf8(error);
    ASSERT_EQ(manager->start(), 0);
    ASSERT_TRUE(manager->getDummyDriver()->control().waitForCycles(10, 5000));
    ASSERT_TRUE(manager->isRunning());

    manager->getDummyDriver()->control().unplug(manager->getDummyDriver()->control().getCycles() + 5);
    ASSERT_TRUE(waitQueued(halyx::kDeviceWasRemovedMessage));
    EXPECT_FALSE(manager->isRunning());
    EXPECT_TRUE(listener->arrivals.empty()) << "delivered before the idle step ran";

    dispatchPostedMessages();
    ASSERT_EQ(listener->arrivals.size(), 1u);
    const Listener::Arrival removed = listener->arrivals[0];
    EXPECT_EQ(removed.id, halyx::kDeviceWasRemovedMessage);
    EXPECT_EQ(removed.thread, std::this_thread::get_id());
    EXPECT_FALSE(removed.running);
    EXPECT_EQ(removed.device, device);
    EXPECT_EQ(removed.deviceIndex, 0);
    EXPECT_EQ(manager->isDeviceOpen(), 0);

    manager->getDummyDriver()->control().plugBack();
    ASSERT_TRUE(waitQueued(halyx::kRegisteredDeviceArrivedMessage));
    EXPECT_EQ(listener->arrivals.size(), 1u);
    dispatchPostedMessages();
    ASSERT_EQ(listener->arrivals.size(), 2u);
    EXPECT_EQ(listener->arrivals[1].id, halyx::kRegisteredDeviceArrivedMessage);
    EXPECT_EQ(listener->arrivals[1].thread, std::this_thread::get_id());
    EXPECT_FALSE(listener->arrivals[1].running);

    // The device layer's answer to the arrival: reopen and run again.
    IHalyxDevice* back = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(back, nullptr) << utf8(error);
    ASSERT_EQ(manager->start(), 0);
    EXPECT_TRUE(manager->getDummyDriver()->control().waitForCycles(
        manager->getDummyDriver()->control().getCycles() + 10, 5000));
    EXPECT_TRUE(manager->isRunning());
    EXPECT_EQ(manager->stop(false), 0);
    EXPECT_EQ(manager->closeDevice(back), 0);
}

// Overloads that pile up before the main thread gets round to them are one message.
TEST_F(HalyxMessages, postsOverloadUniqueWhileOneIsWaiting) {
    auto* poster = manager->getMessengerPoster();
    IHalyxDevice* none = nullptr;
    poster->post(halyx::kOverloadDetectedMessage, none);
    poster->post(halyx::kOverloadDetectedMessage, none);
    poster->post(halyx::kLatencyChangedMessage, none);
    poster->post(halyx::kLatencyChangedMessage, none);
    dispatchPostedMessages();
    std::vector<std::string> ids;
    for (const auto& a : listener->arrivals) ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<std::string>{halyx::kOverloadDetectedMessage, halyx::kLatencyChangedMessage,
                                             halyx::kLatencyChangedMessage}));
    EXPECT_EQ(listener->arrivals[0].deviceIndex, -1) << "no device, no device attributes";
}

// A message still queued when the component terminates names a handle that is gone: it is
// dropped, together with its references to the listener and the device.
TEST_F(HalyxMessages, terminateDropsWhatIsStillQueued) {
    String error;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &error);
    ASSERT_NE(device, nullptr) << utf8(error);
    manager->getDummyDriver()->control().unplug();
    ASSERT_TRUE(waitQueued(halyx::kDeviceWasRemovedMessage));
    manager->terminate();
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(receiver()));
    dispatchPostedMessages();
    EXPECT_TRUE(listener->arrivals.empty());
}

// Without a listener the component posts nothing.
TEST_F(HalyxMessages, queuesNothingWithoutAListener) {
    manager->addListener(nullptr);
    manager->getMessengerPoster()->post(halyx::kHalyxStoppedMessage, nullptr);
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(nullptr));
}

namespace {

// A host context whose service provider hands out a messenger of its own.
class HostContext final : public IHostServiceProvider {
public:
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IHostServiceProvider::iid) {
            *obj = static_cast<IHostServiceProvider*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult getService(const TUID& classId, FUnknown** out) override {
        void* service = nullptr;
        if (classId == IMessengerService::iid &&
            messenger.queryInterface(IMessengerService::iid, &service) == kResultOk) {
            *out = static_cast<IMessengerService*>(service);
            return kResultOk;
        }
        *out = nullptr;
        return kResultFalse;
    }

    FMessenger messenger;
};

} // namespace

TEST(HalyxMessagesThroughTheHost, postsThroughTheMessengerOfTheHostContext) {
    HostContext host;
    auto* manager = new HalyxManager;
    auto* listener = new Listener(manager);
    manager->addListener(listener);
    ASSERT_EQ(manager->initialize(&host), kResultOk);
    ASSERT_NE(manager->getMessengerPoster(), nullptr);
    manager->getMessengerPoster()->post(halyx::kSampleRateChangedMessage, nullptr);
    EXPECT_TRUE(host.messenger.isMessagePending(static_cast<IMessageReceiver*>(listener),
                                                halyx::kSampleRateChangedMessage));
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(static_cast<IMessageReceiver*>(listener)));
    host.messenger.dispatchMessages();
    ASSERT_EQ(listener->arrivals.size(), 1u);
    EXPECT_EQ(listener->arrivals[0].id, halyx::kSampleRateChangedMessage);
    manager->terminate();
    manager->release();
    listener->release();
}
