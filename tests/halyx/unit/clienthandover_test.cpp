// setProcessClient against a free-running device: once the exchange returned, the old client
// is never entered again. Run under ASan and TSan: the old clients are freed at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/manager/halyxmanager.h"
#include "tests/halyx/halyxcontract.h"

using namespace halyx;

namespace {

std::atomic<int64> callsAfterRelease{0};

struct CountingClient final : ProcessClient {
    std::atomic<bool> released{false};
    std::atomic<int64> calls{0};
    int32 onAudioBlock(int64, int64) override {
        if (released.load(std::memory_order_acquire)) callsAfterRelease.fetch_add(1);
        calls.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
};

} // namespace

TEST(ClientHandOver, neverEntersTheOldClientAfterTheExchange) {
    dummy::DummyDriver d;
    std::string error;
    ASSERT_TRUE(d.control().configure("in=2,out=2,block=16,speed=0", error)) << error;
    ASSERT_TRUE(d.open(error)) << error;
    ASSERT_TRUE(d.start());
    std::vector<std::unique_ptr<CountingClient>> kept;
    int64 entered = 0;
    for (int32 i = 0; i < 3000; ++i) {
        auto* client = new CountingClient;
        EXPECT_EQ(d.setProcessClient(client), nullptr);
        // Let the device pick it up now and then, so that exchanges meet running calls.
        if (i % 8 == 0) d.control().waitForCycles(d.control().getCycles() + 2, 1000);
        ProcessClient* old = d.setProcessClient(nullptr);
        ASSERT_EQ(old, client);
        client->released.store(true, std::memory_order_release);
        entered += client->calls.load() > 0;
        if (i % 2) {
            delete client;
        } else {
            kept.emplace_back(client);
        }
    }
    d.stop();
    EXPECT_EQ(callsAfterRelease.load(), 0);
    EXPECT_GT(entered, 0);
    EXPECT_GT(d.getEngine().getClientSlot().getWaitCount(), 0u);
}

TEST(ClientHandOver, silenceWithoutClientStillCountsCycles) {
    dummy::DummyDriver d;
    std::string error;
    ASSERT_TRUE(d.control().configure("in=1,out=1,block=16,speed=0", error)) << error;
    ASSERT_TRUE(d.open(error));
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.control().waitForCycles(100, 5000));
    d.stop();
    EXPECT_EQ(d.getEngine().getCounters().clientCalls.load(), 0u);
    EXPECT_GE(d.control().getFramesPlayed(), 100u * 16);
}

namespace {

// The engine's callback as the manager gets it: reference counted, freed by its last release.
class Callback final : public halyxtest::ProcessCallbackObject {
public:
    int32 onAudioBlock(int64, int64) override {
        if (released.load(std::memory_order_acquire)) callsAfterRelease.fetch_add(1);
        calls.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    std::atomic<bool> released{false};
    std::atomic<int64> calls{0};
};

} // namespace

// Through the component: once setProcessClient(null) returned, the manager has let go of the
// callback and no block enters it; half of them are freed at once (ASan sees any late call).
TEST(ClientHandOver, managerNeverEntersACallbackItLetGo) {
    callsAfterRelease.store(0);
    auto* manager = new HalyxManager;
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    std::string error;
    ASSERT_TRUE(manager->getDummyDriver()->control().configure("in=2,out=2,block=16,speed=0", error))
        << error;
    String text;
    IHalyxDevice* device = manager->openDevice("Halyx Dummy", &text);
    ASSERT_NE(device, nullptr) << utf8(text);
    ASSERT_EQ(manager->start(), 0);
    dummy::Control& control = manager->getDummyDriver()->control();
    std::vector<Callback*> kept;
    int64 entered = 0;
    for (int32 i = 0; i < 2000; ++i) {
        auto* callback = new Callback;
        manager->setProcessClient(callback);
        if (i % 8 == 0) control.waitForCycles(control.getCycles() + 2, 1000);
        manager->setProcessClient(nullptr);
        EXPECT_EQ(callback->getRefCount(), 1) << "the manager still holds the callback";
        callback->released.store(true, std::memory_order_release);
        entered += callback->calls.load() > 0;
        if (i % 2) {
            callback->release();
        } else {
            kept.push_back(callback);
        }
    }
    // Give a late call every chance to happen before the count is read.
    control.waitForCycles(control.getCycles() + 100, 1000);
    EXPECT_EQ(manager->stop(false), 0);
    EXPECT_EQ(callsAfterRelease.load(), 0);
    EXPECT_GT(entered, 0);
    for (Callback* c : kept) c->release();
    manager->closeDevice(device);
    manager->terminate();
    manager->release();
}
