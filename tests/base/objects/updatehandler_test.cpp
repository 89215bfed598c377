#include "sequencer/base/objects/updatehandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

struct Heard {
    FUnknown* object;
    int32 message;
    bool operator==(const Heard&) const = default;
};

class Watched : public FObject {
public:
    void onChangeDelivered(int32 message) override {
        delivered.push_back(message);
        if (onDelivered) onDelivered(message);
    }
    std::vector<int32> delivered;
    std::function<void(int32)> onDelivered;
};

class Listener : public FObject {
public:
    void update(FUnknown* changed, int32 message) override {
        heard.push_back({changed, message});
        if (onUpdate) onUpdate(changed, message);
    }
    std::vector<Heard> heard;
    std::function<void(FUnknown*, int32)> onUpdate;
};

class UpdateHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = FObject::getUpdateHandler();
        handler = new UpdateHandler;
        FObject::setUpdateHandler(handler);
    }
    void TearDown() override {
        FObject::setUpdateHandler(previous);
        handler->release();
    }

    UpdateHandler* handler = nullptr;
    IUpdateHandler* previous = nullptr;
    Watched object;
    Listener first, second;
};

} // namespace

TEST_F(UpdateHandlerTest, unwatchedObjectHearsOnlyItsOwnDelivery) {
    EXPECT_EQ(handler->triggerUpdates(&object, 1), kResultFalse);
    EXPECT_EQ(handler->triggerUpdates(&object, UpdateHandler::kDestroyed), kResultFalse);
    EXPECT_EQ(handler->deferUpdates(&object, 5), kResultOk);
    EXPECT_EQ(handler->deferUpdates(&object, UpdateHandler::kDestroyed), kResultOk);
    EXPECT_EQ(object.delivered, (std::vector<int32>{1, 5}));
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(object.delivered, (std::vector<int32>{1, 5})) << "nothing was queued";
}

TEST_F(UpdateHandlerTest, immediateDeliveryReachesEveryDependentThenTheObject) {
    object.addDependent(&first);
    object.addDependent(&second);
    object.notifyChanged(7);
    EXPECT_EQ(first.heard, (std::vector<Heard>{{&object, 7}}));
    EXPECT_EQ(second.heard, (std::vector<Heard>{{&object, 7}}));
    EXPECT_EQ(object.delivered, (std::vector<int32>{7}));

    EXPECT_EQ(handler->triggerUpdates(&object, UpdateHandler::kDestroyed), kResultOk);
    EXPECT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(object.delivered.size(), 1u) << "a destroyed object is never called back";
    object.removeDependent(nullptr);
}

TEST_F(UpdateHandlerTest, deferredChangesMergeAndKeepTheirOrder) {
    struct Case {
        std::vector<int32> deferred;
        std::vector<int32> expected;
    };
    const Case cases[] = {
        {{1, 1, 1}, {1}},
        {{1, 3}, {1, 3}},
        {{3, 1, 3, 1}, {3, 1}},
    };
    object.addDependent(&first);
    for (const Case& c : cases) {
        first.heard.clear();
        for (int32 message : c.deferred) object.notifyChangedLater(message);
        EXPECT_TRUE(first.heard.empty());
        handler->deliverDeferedChanges(nullptr);
        std::vector<int32> messages;
        for (const Heard& h : first.heard) messages.push_back(h.message);
        EXPECT_EQ(messages, c.expected);
    }
    object.removeDependent(&first);
}

TEST_F(UpdateHandlerTest, removalDuringDeliveryIsHonouredAndAdditionWaits) {
    Listener added;
    object.addDependent(&first);
    object.addDependent(&second);
    first.onUpdate = [&](FUnknown*, int32) {
        object.removeDependent(&second);
        object.removeDependent(&first);
        object.addDependent(&added);
    };
    object.notifyChanged(1);
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_TRUE(second.heard.empty());
    EXPECT_TRUE(added.heard.empty());
    first.onUpdate = nullptr;
    object.notifyChanged(1);
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(added.heard.size(), 1u);
    object.removeDependent(nullptr);
}

TEST_F(UpdateHandlerTest, removingLastDependentCancelsQueuedChanges) {
    object.addDependent(&first);
    object.addDependent(&second);
    object.notifyChangedLater(1);
    object.removeDependent(&first);
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(second.heard.size(), 1u) << "one of two removed: the change stays queued";

    object.notifyChangedLater(1);
    object.removeDependent(&second);
    object.addDependent(&second);
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(second.heard.size(), 1u) << "the last removed: the change was cancelled";
    object.removeDependent(nullptr);
}

TEST_F(UpdateHandlerTest, doubleRegistrationHearsTwiceAndGoesWithOneRemoval) {
    object.addDependent(&first);
    object.addDependent(&first);
    object.notifyChanged(1);
    EXPECT_EQ(first.heard.size(), 2u);
    object.removeDependent(&first);
    EXPECT_EQ(handler->triggerUpdates(&object, 1), kResultFalse);
    EXPECT_EQ(first.heard.size(), 2u);
}

TEST_F(UpdateHandlerTest, nullObjectRemovalDropsDependentEverywhere) {
    Watched other;
    object.addDependent(&first);
    other.addDependent(&first);
    other.addDependent(&second);
    EXPECT_EQ(handler->removeDependent(nullptr, nullptr), kResultFalse);
    EXPECT_EQ(handler->removeDependent(nullptr, &first), kResultOk);
    object.notifyChanged(1);
    other.notifyChanged(1);
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard.size(), 1u);
    other.removeDependent(nullptr);
}

TEST_F(UpdateHandlerTest, changeDeferredDuringDeliveryArrivesInSameCall) {
    object.addDependent(&first);
    first.onUpdate = [&](FUnknown*, int32 message) {
        if (message == 1) object.notifyChangedLater(4);
    };
    object.notifyChangedLater(1);
    handler->deliverDeferedChanges(nullptr);
    ASSERT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(first.heard[1].message, 4);
    object.removeDependent(nullptr);
}

TEST_F(UpdateHandlerTest, queuedChangesOfObjectBeingDeliveredWaitForLaterCall) {
    Watched other;
    object.addDependent(&first);
    other.addDependent(&second);
    first.onUpdate = [&](FUnknown*, int32 message) {
        if (message != 9) return;
        object.notifyChangedLater(1);
        other.notifyChangedLater(1);
        handler->deliverDeferedChanges(nullptr);
    };
    object.notifyChanged(9);
    EXPECT_EQ(first.heard.size(), 1u) << "its own change must not nest inside its delivery";
    EXPECT_EQ(second.heard.size(), 1u);
    handler->deliverDeferedChanges(nullptr);
    ASSERT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(first.heard[1].message, 1);
    object.removeDependent(nullptr);
    other.removeDependent(nullptr);
}

TEST_F(UpdateHandlerTest, deliveryOfOneObjectLeavesOthersQueued) {
    Watched other;
    object.addDependent(&first);
    other.addDependent(&second);
    other.notifyChangedLater(1);
    object.notifyChangedLater(2);
    object.notifyChangedLater(3);
    handler->deliverDeferedChanges(&object);
    EXPECT_EQ(first.heard.size(), 2u);
    EXPECT_TRUE(second.heard.empty());
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(second.heard.size(), 1u);
    object.removeDependent(nullptr);
    other.removeDependent(nullptr);
}

TEST_F(UpdateHandlerTest, endlessRedeferralDoesNotKeepDeliveryRunning) {
    object.addDependent(&first);
    first.onUpdate = [&](FUnknown*, int32) { object.notifyChangedLater(1); };
    object.notifyChangedLater(1);
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(first.heard.size(), size_t(UpdateHandler::kMaxRedeliveries));
    first.onUpdate = nullptr;
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(first.heard.size(), size_t(UpdateHandler::kMaxRedeliveries) + 1) << "the change stayed queued";
    object.removeDependent(nullptr);
}

TEST_F(UpdateHandlerTest, objectsSharingBucketKeepTheirOwnDependents) {
    // Two objects whose addresses differ only above bit 19 land in the same bucket.
    constexpr size_t kStride = size_t(1) << 20;
    auto* block = static_cast<char*>(::operator new(2 * kStride, std::align_val_t(kStride)));
    auto* low = new (block) Watched;
    auto* high = new (block + kStride) Watched;
    low->addDependent(&first);
    high->addDependent(&second);
    high->addDependent(&first);
    low->notifyChanged(1);
    EXPECT_EQ(first.heard, (std::vector<Heard>{{low, 1}}));
    EXPECT_TRUE(second.heard.empty());
    high->notifyChanged(2);
    EXPECT_EQ(second.heard, (std::vector<Heard>{{high, 2}}));
    EXPECT_EQ(first.heard.size(), 2u);
    low->removeDependent(nullptr);
    high->removeDependent(nullptr);
    low->~Watched();
    high->~Watched();
    ::operator delete(block, std::align_val_t(kStride));
}

TEST_F(UpdateHandlerTest, everyDependentBeyondTenThousandIsNotified) {
    constexpr int32 kCount = 10240 + 50;
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int32 i = 0; i < kCount; ++i) {
        listeners.push_back(std::make_unique<Listener>());
        object.addDependent(listeners.back().get());
    }
    object.notifyChanged(1);
    int32 notified = 0;
    for (auto& listener : listeners) notified += static_cast<int32>(listener->heard.size());
    EXPECT_EQ(notified, kCount);
    object.removeDependent(nullptr);
}

TEST_F(UpdateHandlerTest, unwatchedDeliveryRunsWithoutHandlerLock) {
    // Another thread must be able to use the handler while the object's callback runs.
    std::atomic<bool> otherDone{false};
    object.onDelivered = [&](int32) {
        std::thread([&] {
            Watched elsewhere;
            handler->triggerUpdates(&elsewhere, 1);
            otherDone = true;
        }).detach();
        for (int i = 0; i < 400 && !otherDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    object.notifyChangedLater(1);
    EXPECT_TRUE(otherDone.load());
    while (!otherDone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(UpdateHandlerTest, answersItsInterfacesAndType) {
    void* out = nullptr;
    ASSERT_EQ(handler->queryInterface(IUpdateManager::iid, &out), kResultOk);
    EXPECT_EQ(out, static_cast<IUpdateManager*>(handler));
    handler->release();
    ASSERT_EQ(handler->queryInterface(IUpdateHandler::iid, &out), kResultOk);
    EXPECT_EQ(out, static_cast<IUpdateHandler*>(handler));
    handler->release();
    EXPECT_TRUE(handler->isA("UpdateHandler"));
    EXPECT_TRUE(handler->isTypeOf("FObject", true));
    EXPECT_FALSE(handler->isA("FObject"));
    EXPECT_EQ(handler->getRefCount(), 1);
}

TEST_F(UpdateHandlerTest, concurrentRegistrationAndDeliveryStayConsistent) {
    constexpr int kRounds = 2000;
    std::atomic<int> heard{0};
    class Counter : public FObject {
    public:
        explicit Counter(std::atomic<int>& heard) : count(heard) {}
        void update(FUnknown*, int32) override { ++count; }
        std::atomic<int>& count;
    };
    Counter steady(heard), churning(heard);
    object.addDependent(&steady);
    std::thread churn([&] {
        for (int i = 0; i < kRounds; ++i) {
            handler->addDependent(&object, &churning);
            handler->removeDependent(&object, &churning);
        }
    });
    std::thread deferring([&] {
        for (int i = 0; i < kRounds; ++i) handler->deferUpdates(&object, i % 3);
    });
    for (int i = 0; i < kRounds; ++i) {
        handler->triggerUpdates(&object, 1, true);
        handler->deliverDeferedChanges(nullptr);
    }
    churn.join();
    deferring.join();
    handler->deliverDeferedChanges(nullptr);
    EXPECT_GE(heard.load(), kRounds);
    object.removeDependent(nullptr);
}

TEST(UpdateHandlerInstance, isMadeOnceAndBecomesTheObjectsHandler) {
    UpdateHandler* made = UpdateHandler::instance(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(UpdateHandler::instance(false), made);
    EXPECT_EQ(UpdateHandler::instance(true), made);
    EXPECT_EQ(FObject::getUpdateHandler(), static_cast<IUpdateHandler*>(made));
}
