/*
 * Drives a proxy placed between two connection points and checks what reaches the far one, when
 * and on which thread. A notify on the test's own thread goes straight to the peer, while one from
 * another thread waits in a bounded queue until deliverQueued runs on the test's thread. Pair
 * builds the connected trio, sendFromOtherThread supplies the foreign thread, and RecordingPoint
 * notes what arrives. Reference counts serve as evidence throughout: an accepted message holds one
 * extra reference until it is delivered or cancelled.
 */
#include "sequencer/plugins/host/plx3connectionproxy.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/plugins/host/pluxmessage.h"
#include "tests/support/allocationcount.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// A plug-in half's connection point: records what reaches it and on which thread.
class RecordingPoint : public FObject, public IPluxConnectionPoint {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluxConnectionPoint::iid) {
            addRef();
            *obj = static_cast<IPluxConnectionPoint*>(this);
            return kResultOk;
        }
        // An interface of the plug-in half that the proxy itself does not have.
        if (iid == IPluxAttributeList::iid) return marker.queryInterface(iid, obj);
        return FObject::queryInterface(iid, obj);
    }
    // Both bases declare the counting methods; sending them to FObject keeps one count whichever
    // pointer type releases the object.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // Stores the pointer even when connectAnswer is a refusal, and takes no reference on it.
    tresult connect(IPluxConnectionPoint* other) override {
        connectedTo = other;
        return connectAnswer;
    }
    // Clears the pointer only for the object passed to connect, so a null connectedTo afterwards
    // shows that the proxy handed over itself both times.
    tresult disconnect(IPluxConnectionPoint* other) override {
        if (other == connectedTo) connectedTo = nullptr;
        return kResultOk;
    }
    // The vectors have no lock: this relies on messages arriving on the test's thread only. A null
    // id is replaced, since a std::string cannot be built from a null pointer.
    tresult notify(IPluxMessage* message) override {
        received.push_back(message->getMessageID() ? message->getMessageID() : "<none>");
        threads.push_back(std::this_thread::get_id());
        return notifyAnswer;
    }

    // Each point has its own marker, so the address a query returns tells which of the two points
    // answered.
    PluxAttributeList marker;
    IPluxConnectionPoint* connectedTo = nullptr;
    tresult connectAnswer = kResultOk;
    tresult notifyAnswer = kResultOk;
    std::vector<std::string> received;
    std::vector<std::thread::id> threads;
};

// A component and a controller paired through a proxy that stands in for the component.
struct Pair {
    // The member initializers below run before this body, so the proxy already exists here.
    Pair() { EXPECT_EQ(proxy->connect(controller), kResultOk); }
    // Some tests disconnect on their own, hence the check. Disconnecting comes first, while both
    // points are still alive, and then each object loses its creator's reference.
    ~Pair() {
        if (proxy->isConnected()) proxy->disconnect(controller);
        proxy->release();
        component->release();
        controller->release();
    }
    // Declaration order matters: the proxy's initializer uses component, so component must come
    // before it.
    RecordingPoint* component = new RecordingPoint;
    RecordingPoint* controller = new RecordingPoint;
    PLX3ConnectionProxy* proxy = new PLX3ConnectionProxy(component, false);
};

// The join makes it valid to capture by reference and to read result afterwards. The sender drops
// its own reference after notify, so an accepted message then lives only through the queue's
// reference.
tresult sendFromOtherThread(PLX3ConnectionProxy* proxy, const char8* id) {
    tresult result = kResultFalse;
    std::thread sender([&] {
        PluxMessage* message = new PluxMessage(id);
        result = proxy->notify(message);
        message->release();
    });
    sender.join();
    return result;
}

} // namespace

TEST(PLX3ConnectionProxy, deliversAtOnceOnTheMainThreadAndFromTheQueueForOtherThreads) {
    Pair pair;
    EXPECT_EQ(pair.component->connectedTo, pair.proxy) << "the component sends to the proxy";
    PluxMessage* message = new PluxMessage("TextMessage");
    // An answer other than kResultOk tells the peer's reply apart from one the proxy makes up.
    pair.controller->notifyAnswer = kResultFalse;
    EXPECT_EQ(pair.proxy->notify(message), kResultFalse) << "the peer's own answer";
    EXPECT_EQ(pair.controller->received, (std::vector<std::string>{"TextMessage"}));
    message->release();

    // The peer still answers kResultFalse here, so kResultOk means only that the message was
    // queued.
    EXPECT_EQ(sendFromOtherThread(pair.proxy, "first"), kResultOk);
    EXPECT_EQ(sendFromOtherThread(pair.proxy, "second"), kResultOk);
    EXPECT_EQ(pair.controller->received.size(), 1u) << "nothing arrives before the main loop runs";
    EXPECT_EQ(pair.proxy->deliverQueued(), 2);
    EXPECT_EQ(pair.controller->received, (std::vector<std::string>{"TextMessage", "first", "second"}));
    for (std::thread::id thread : pair.controller->threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(PLX3ConnectionProxy, nothingSentBeforeADisconnectIsDeliveredAfterIt) {
    Pair pair;
    EXPECT_EQ(sendFromOtherThread(pair.proxy, "late"), kResultOk);
    // Keeping a reference in the test lets the count be read after the queue has let go.
    PluxMessage* held = new PluxMessage("held");
    std::thread sender([&] { pair.proxy->notify(held); });
    sender.join();
    EXPECT_EQ(held->getRefCount(), 2) << "the queue keeps a reference";
    EXPECT_EQ(pair.proxy->disconnect(pair.controller), kResultOk);
    EXPECT_EQ(held->getRefCount(), 1) << "disconnecting gives the queued messages back";
    EXPECT_EQ(pair.component->connectedTo, nullptr);
    EXPECT_EQ(pair.proxy->deliverQueued(), 0);
    EXPECT_TRUE(pair.controller->received.empty());
    EXPECT_EQ(sendFromOtherThread(pair.proxy, "after"), kResultFalse) << "no peer";
    // Without a peer the direct path on this thread refuses too, not only the queued one.
    EXPECT_EQ(pair.proxy->notify(held), kResultFalse);
    held->release();

    // Connected again, the proxy starts with an empty queue.
    EXPECT_EQ(pair.proxy->connect(pair.controller), kResultOk);
    EXPECT_EQ(pair.proxy->deliverQueued(), 0);
}

TEST(PLX3ConnectionProxy, aFullQueueRefusesAndCountsWithoutLosingTheMessagesQueued) {
    Pair pair;
    std::vector<tresult> answers;
    std::thread sender([&] {
        PluxMessage* message = new PluxMessage("burst");
        // One message is sent again and again; each accepted send adds a reference and a refused
        // one adds none. Nothing drains the queue meanwhile, because the test's thread is waiting
        // in join, so exactly the last five sends are refused.
        for (int32 i = 0; i < PLX3ConnectionProxy::kQueueSize + 5; i++)
            answers.push_back(pair.proxy->notify(message));
        EXPECT_EQ(message->getRefCount(), 1 + PLX3ConnectionProxy::kQueueSize);
        message->release();
    });
    sender.join();
    int32 accepted = 0;
    for (tresult answer : answers) accepted += answer == kResultOk;
    EXPECT_EQ(accepted, PLX3ConnectionProxy::kQueueSize);
    EXPECT_EQ(answers.back(), kResultFalse);
    EXPECT_EQ(pair.proxy->countDropped(), 5u);
    EXPECT_EQ(pair.proxy->deliverQueued(), PLX3ConnectionProxy::kQueueSize);
    EXPECT_EQ(sendFromOtherThread(pair.proxy, "room again"), kResultOk);
    EXPECT_EQ(pair.proxy->deliverQueued(), 1);
}

// A message from the audio thread is queued without an allocation or a lock (posting it to the
// messenger would allocate a message object and take the messenger's lock).
TEST(PLX3ConnectionProxy, sendingFromAnotherThreadAllocatesNothing) {
    Pair pair;
    PluxMessage* message = new PluxMessage("meter");
    // A value no count can have, so the check fails if the thread never stores its result.
    int64_t made = -1;
    tresult result = kResultFalse;
    std::thread audio([&] {
        // Counting starts inside the thread, after the message and the thread were made, so it
        // covers the notify alone.
        AllocationCount count;
        result = pair.proxy->notify(message);
        made = count.made();
    });
    audio.join();
    EXPECT_EQ(result, kResultOk);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(pair.proxy->deliverQueued(), 1);
    message->release();
}

TEST(PLX3ConnectionProxy, manySendersAtOnceLoseNothingThatWasAccepted) {
    Pair pair;
    constexpr int32 kSenders = 4;
    constexpr int32 kEach = 5000;
    std::atomic<int32> accepted{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> senders;
    for (int32 s = 0; s < kSenders; s++)
        senders.emplace_back([&] {
            PluxMessage* message = new PluxMessage("m");
            for (int32 i = 0; i < kEach; i++)
                if (pair.proxy->notify(message) == kResultOk) accepted++;
            message->release();
        });
    int32 delivered = 0;
    // Joining blocks, and this thread has to go on delivering, so a helper thread waits for the
    // senders.
    std::thread finisher([&] {
        for (std::thread& sender : senders) sender.join();
        done = true;
    });
    while (!done) delivered += pair.proxy->deliverQueued();
    finisher.join();
    // Messages queued after the loop's last delivery but before done was seen are still waiting;
    // this pass collects them.
    delivered += pair.proxy->deliverQueued();
    EXPECT_EQ(delivered, accepted.load());
    // Every send is either delivered or counted as dropped: 4 * 5000 = 20000 in total.
    EXPECT_EQ(uint32(delivered) + pair.proxy->countDropped(), uint32(kSenders * kEach));
}

// A disconnect while other threads go on sending: what they sent before it is given back
// undelivered, nothing reaches the peer after it, and every message ends with only its sender's
// reference (none kept, none released twice).
TEST(PLX3ConnectionProxy, aDisconnectWhileOthersSendCancelsWhatTheyQueued) {
    Pair pair;
    constexpr int32 kSenders = 3;
    std::atomic<bool> stop{false};
    std::atomic<int32> sent{0};
    // One message per sender, created and held by the test, so that each count can be read once
    // the threads have ended.
    std::vector<PluxMessage*> messages;
    for (int32 s = 0; s < kSenders; s++) messages.push_back(new PluxMessage("m"));
    std::vector<std::thread> senders;
    for (int32 s = 0; s < kSenders; s++)
        senders.emplace_back([&, s] {
            while (!stop.load(std::memory_order_acquire))
                if (pair.proxy->notify(messages[s]) == kResultOk) sent++;
        });
    while (sent.load() < 1000) pair.proxy->deliverQueued();
    ASSERT_EQ(pair.proxy->disconnect(pair.controller), kResultOk);
    const size_t atDisconnect = pair.controller->received.size();
    // The senders are still running, so these rounds would expose a message accepted after the
    // disconnect.
    for (int32 i = 0; i < 100; i++) pair.proxy->deliverQueued();
    stop.store(true, std::memory_order_release);
    for (std::thread& sender : senders) sender.join();
    pair.proxy->deliverQueued();
    EXPECT_EQ(pair.controller->received.size(), atDisconnect) << "delivered after the disconnect";
    // Rules out a run in which nothing was ever delivered, where the equality above would prove
    // nothing.
    EXPECT_GT(atDisconnect, 0u);
    for (PluxMessage* message : messages) {
        EXPECT_EQ(message->getRefCount(), 1);
        message->release();
    }
}

TEST(PLX3ConnectionProxy, connectRulesAndPassThroughQueries) {
    RecordingPoint* component = new RecordingPoint;
    RecordingPoint* controller = new RecordingPoint;
    PLX3ConnectionProxy* proxy = new PLX3ConnectionProxy(component, true);
    EXPECT_EQ(proxy->connect(nullptr), kInvalidArgument);
    component->connectAnswer = kResultFalse;
    EXPECT_EQ(proxy->connect(controller), kResultFalse) << "the source's answer";
    EXPECT_FALSE(proxy->isConnected());
    // A refused connect must leave no reference on the peer; after a successful one the count is
    // 2, the test's and the proxy's, and a repeated connect adds none.
    EXPECT_EQ(controller->getRefCount(), 1);
    component->connectAnswer = kResultOk;
    EXPECT_EQ(proxy->connect(controller), kResultOk);
    EXPECT_EQ(proxy->connect(controller), kResultFalse) << "already connected";
    EXPECT_EQ(controller->getRefCount(), 2);

    void* answer = nullptr;
    ASSERT_EQ(proxy->queryInterface(IPluxConnectionPoint::iid, &answer), kResultOk);
    // The cast matters: with several bases the interface pointer may differ from the object's
    // address, and a void pointer compares raw addresses.
    EXPECT_EQ(answer, static_cast<IPluxConnectionPoint*>(proxy));
    // Gives back the reference that the successful query added.
    proxy->release();
    // An interface only the peer answers, through the pass-through (and not without it).
    ASSERT_EQ(proxy->queryInterface(IPluxAttributeList::iid, &answer), kResultOk);
    EXPECT_EQ(answer, static_cast<IPluxAttributeList*>(&controller->marker));
    static_cast<FUnknown*>(answer)->release();
    {
        Pair plain;
        EXPECT_NE(plain.proxy->queryInterface(IPluxAttributeList::iid, &answer), kResultOk);
    }

    EXPECT_EQ(proxy->disconnect(component), kInvalidArgument) << "not the peer";
    EXPECT_EQ(proxy->disconnect(controller), kResultOk);
    EXPECT_EQ(controller->getRefCount(), 1);
    proxy->release();
    component->release();
    controller->release();

    struct Case {
        const char8* version;
        bool passThrough;
    };
    // A bare "3" is treated like 3.0, while 3.1 is already outside the range that wants the
    // pass-through.
    const Case cases[] = {{"PLUX 3.0", true},  {"PLUX 3.0.2", true}, {"PLUX 3.1", false},
                          {"PLUX 2.4", false}, {"3", true},          {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PLX3ConnectionProxy::wantsPassThrough(c.version), c.passThrough) << c.version;
}
