/*
 * Covers the queue that carries messages to receivers on the dispatching thread: order, delays,
 * cancelling, names, groups, peer forwarding and the lifetime of what is queued. A test posts
 * messages, runs dispatch cycles by hand and then takes the ids that a recorder has noted. The
 * fixture gives its tests a messenger of their own, while the four-thread test and the service
 * test use the shared instance through the idle hook. Several tests start further threads inside a
 * delivery or a destructor, to show which locks are held at that moment and which calls wait for
 * each other.
 */
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"

#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the ids it is handed, in order; may post or cancel from inside a delivery.
class MessengerRecorder : public CmObject {
public:
    // The counter may be null. Otherwise it has to outlive the recorder, because the destructor
    // raises it.
    explicit MessengerRecorder(std::atomic<int>* destroyed = nullptr) : destroyed(destroyed) {}
    ~MessengerRecorder() override {
        if (destroyed) ++*destroyed;
    }

    // The recorder's mutex stays locked while the callback runs. A callback may post or cancel,
    // but it must neither call take() nor cause a nested delivery to the same recorder, since the
    // mutex is not recursive.
    int32 handleMessage(FMessage* message) override {
        std::lock_guard<std::mutex> guard(mutex);
        received.push_back(message->getID());
        if (onMessage) onMessage(message);
        return 1;
    }

    // Empties the record as it reads it, so a call returns just what has arrived since the last
    // one.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> guard(mutex);
        return std::exchange(received, {});
    }

    std::function<void(FMessage*)> onMessage;

private:
    std::mutex mutex;
    std::vector<std::string> received;
    std::atomic<int>* destroyed;
};

// The message starts with one reference. Posting hands that reference to the messenger, whereas
// the direct sends and the filter of a cancel leave it with the test, which must then release the
// message.
FMessage* message(const char* id) {
    return new FMessage(id);
}

using Ids = std::vector<std::string>;

class Messenger : public ::testing::Test {
protected:
    // The receiver is a plain member and is destroyed before the messenger, since it is declared
    // after it. Entries still queued for it hold references to it, so they are removed here while
    // both still exist.
    ~Messenger() override { messenger.cancelMessages(&receiver); }

    FMessenger messenger;
    MessengerRecorder receiver;
};

TEST_F(Messenger, deliversInPostingOrderInTheNextCycle) {
    messenger.postMessage(&receiver, message("A"));
    messenger.postMessage(&receiver, message("B"));
    messenger.postMessage(&receiver, message("C"));
    EXPECT_TRUE(receiver.take().empty());
    messenger.dispatchMessages();
    EXPECT_EQ(receiver.take(), (Ids{"A", "B", "C"}));
    messenger.dispatchMessages();
    EXPECT_TRUE(receiver.take().empty());
}

TEST_F(Messenger, delayedMessageWaitsItsCyclesBehindLaterUndelayedOnes) {
    // A delay of n lets n cycles pass first. With 2, the message skips the first and second cycle
    // and arrives in the third, so the later message without a delay overtakes it.
    messenger.postMessage(&receiver, message("Late"), false, 2);
    messenger.postMessage(&receiver, message("Now"));
    std::vector<Ids> cycles;
    for (int i = 0; i < 4; ++i) {
        messenger.dispatchMessages();
        cycles.push_back(receiver.take());
    }
    EXPECT_EQ(cycles, (std::vector<Ids>{{"Now"}, {}, {"Late"}, {}}));
}

TEST_F(Messenger, uniqueKeepsTheFirstWaitingMessage) {
    struct Case {
        bool unique;
        Ids expected;
    };
    for (const Case& c :
         {Case{true, {"UpdateBusses", "Other"}}, Case{false, {"UpdateBusses", "UpdateBusses", "Other"}}}) {
        FMessage* first = message("UpdateBusses");
        // Only the first message carries n. If the later duplicate took its place, the lookup
        // would give 0 for the missing attribute and the check for 1 below would fail.
        first->setInt("n", 1);
        messenger.postMessage(&receiver, first, c.unique);
        messenger.postMessage(&receiver, message("UpdateBusses"), c.unique);
        messenger.postMessage(&receiver, message("Other"), c.unique);
        int64 seen = -1;
        receiver.onMessage = [&](FMessage* m) {
            // Keeps the value of the first delivery only, since the row without unique delivers
            // the same id twice.
            if (seen < 0) seen = m->getInt("n");
        };
        messenger.dispatchMessages();
        // The callback refers to a variable of this loop pass, so it must be gone before the pass
        // ends.
        receiver.onMessage = nullptr;
        EXPECT_EQ(receiver.take(), c.expected) << "unique " << c.unique;
        EXPECT_EQ(seen, 1) << "the earlier message keeps its place";
    }
}

TEST_F(Messenger, uniqueIgnoresOtherReceiversAndDeliveredMessages) {
    MessengerRecorder other;
    messenger.postMessage(&receiver, message("X"), true);
    // Same id but another receiver, so this is no duplicate. The third post is none either,
    // because the first message has already left the queue by then.
    messenger.postMessage(&other, message("X"), true);
    messenger.dispatchMessages();
    messenger.postMessage(&receiver, message("X"), true);
    messenger.dispatchMessages();
    EXPECT_EQ(receiver.take(), (Ids{"X", "X"}));
    EXPECT_EQ(other.take(), (Ids{"X"}));
}

TEST_F(Messenger, messagePostedDuringDeliveryArrivesNextCycle) {
    receiver.onMessage = [&](FMessage* m) {
        if (m->isMessage("First")) messenger.postMessage(&receiver, message("Second"));
    };
    messenger.postMessage(&receiver, message("First"));
    messenger.dispatchMessages();
    EXPECT_EQ(receiver.take(), (Ids{"First"}));
    messenger.dispatchMessages();
    EXPECT_EQ(receiver.take(), (Ids{"Second"}));
}

TEST_F(Messenger, cancelRemovesOnlyThatReceiversMatchingMessages) {
    struct Case {
        const char* filter;
        Ids left;
    };
    for (const Case& c : {Case{"A", {"B"}}, Case{nullptr, {}}}) {
        MessengerRecorder other;
        messenger.postMessage(&receiver, message("A"));
        // The delay puts this message among those still waiting for their cycle, so the cancel
        // with a null filter has to clear delayed entries too. It is also why two cycles are run
        // below.
        messenger.postMessage(&receiver, message("B"), false, 1);
        messenger.postMessage(&other, message("A"));
        FMessage* filter = c.filter ? message(c.filter) : nullptr;
        messenger.cancelMessages(&receiver, filter);
        if (filter) filter->release();
        messenger.dispatchMessages();
        messenger.dispatchMessages();
        EXPECT_EQ(receiver.take(), c.left);
        EXPECT_EQ(other.take(), (Ids{"A"}));
    }
}

TEST_F(Messenger, cancelFromADeliveryRemovesNotYetDeliveredEntries) {
    receiver.onMessage = [&](FMessage* m) {
        // The cancel comes from the delivering thread itself, so it does not wait for the cycle
        // and can still take out B, which the cycle has already collected. A cancel from another
        // thread behaves differently, as a later test shows.
        if (m->isMessage("A")) messenger.cancelMessages(&receiver);
    };
    messenger.postMessage(&receiver, message("A"));
    messenger.postMessage(&receiver, message("B"));
    messenger.dispatchMessages();
    EXPECT_EQ(receiver.take(), (Ids{"A"}));
}

TEST_F(Messenger, suspendedCyclesDeliverNothingAndDelaysWait) {
    messenger.postMessage(&receiver, message("Delayed"), false, 1);
    // The call returns the state before it: false here, and true when the suspension is lifted
    // below.
    EXPECT_FALSE(messenger.setSuspended(true));
    for (int i = 0; i < 3; ++i) messenger.dispatchMessages();
    EXPECT_TRUE(receiver.take().empty());
    EXPECT_TRUE(messenger.setSuspended(false));
    // The three suspended cycles did not count. The delay of 1 is used up by this cycle, and the
    // message arrives in the next.
    messenger.dispatchMessages();
    EXPECT_TRUE(receiver.take().empty()) << "the delay only counts while not suspended";
    messenger.dispatchMessages();
    EXPECT_EQ(receiver.take(), (Ids{"Delayed"}));
}

TEST_F(Messenger, pendingTests) {
    MessengerRecorder other;
    // A null receiver or a null id matches anything, so two nulls ask whether the queue holds any
    // message at all.
    EXPECT_FALSE(messenger.isMessagePending(nullptr, nullptr));
    messenger.postMessage(&receiver, message("A"));
    EXPECT_TRUE(messenger.isMessagePending(nullptr, nullptr));
    EXPECT_TRUE(messenger.isMessagePending(&receiver, nullptr));
    EXPECT_TRUE(messenger.isMessagePending(nullptr, "A"));
    EXPECT_FALSE(messenger.isMessagePending(&receiver, "B"));
    EXPECT_FALSE(messenger.isMessagePending(&other, nullptr));
    // The second flag starts as true, so the check that it is false also proves that the callback
    // ran. The first flag alone could not tell.
    bool pendingDuringDelivery = false, readyStillSeen = true;
    receiver.onMessage = [&](FMessage*) {
        pendingDuringDelivery = messenger.isMessagePending(nullptr, nullptr);
        readyStillSeen = messenger.isMessagePending(&receiver, "A");
    };
    messenger.dispatchMessages();
    EXPECT_FALSE(pendingDuringDelivery) << "every posted message was taken into the cycle";
    EXPECT_FALSE(readyStillSeen) << "the entry being delivered has left the ready queue";
}

// A receiver whose owner lets go while a message is still queued for it is kept alive by the
// queue entry, so the delivery never touches freed memory; afterwards it goes away.
TEST_F(Messenger, queuedEntryKeepsItsReceiverAlive) {
    std::atomic<int> destroyed{0};
    auto* transient = new MessengerRecorder(&destroyed);
    // The ids go to a list outside the receiver, because the receiver no longer exists once the
    // cycle is over and cannot be asked with take().
    std::vector<std::string> seen;
    transient->onMessage = [&](FMessage* m) { seen.push_back(m->getID()); };
    messenger.postMessage(transient, message("Closing"));
    // Gives up the test's reference, which leaves the one held by the queue entry as the last.
    transient->release();
    EXPECT_EQ(destroyed.load(), 0);
    messenger.dispatchMessages();
    EXPECT_EQ(seen, (Ids{"Closing"}));
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(Messenger, cancelReleasesTheReceiverAndTheMessage) {
    std::atomic<int> destroyed{0};
    auto* transient = new MessengerRecorder(&destroyed);
    FMessage* posted = message("A");
    // The extra reference lets the test watch the count after the message is handed over: 2 while
    // it is queued, 1 once the cancel has dropped the queue's share.
    posted->addRef();
    messenger.postMessage(transient, posted);
    EXPECT_EQ(posted->getRefCount(), 2);
    messenger.cancelMessages(transient);
    EXPECT_EQ(posted->getRefCount(), 1);
    transient->release();
    EXPECT_EQ(destroyed.load(), 1);
    messenger.dispatchMessages();
    posted->release();
}

// What a delivered entry's release destroys runs after the cycle gave the ready lock back: a
// destructor that takes a lock which another thread holds while it cancels messages cannot
// deadlock the two. Here the destructor waits for another thread that asks the messenger.
TEST_F(Messenger, aDeliveredEntryIsReleasedAfterTheCycleGaveItsLockBack) {
    class LastReleaseProbe : public CmObject {
    public:
        explicit LastReleaseProbe(std::function<void()> onDestroyed) : onDestroyed(std::move(onDestroyed)) {}
        ~LastReleaseProbe() override { onDestroyed(); }

    private:
        std::function<void()> onDestroyed;
    };
    std::atomic<bool> asked{false};
    // A plain bool is enough here, as the destructor runs on the thread that dispatches. The other
    // flag is set by the second thread and has to be atomic.
    bool askedFromTheDestructor = false;
    std::thread asking;
    auto* transient = new LastReleaseProbe([&] {
        asking = std::thread([&] {
            messenger.isMessagePending(nullptr, "Other");
            asked = true;
        });
        // The wait has a limit, so a lock that is still held makes the test fail instead of
        // hanging. The thread is joined only after the cycle, when it can finish in either case.
        askedFromTheDestructor = waitFor([&] { return asked.load(); }, 5);
    });
    messenger.postMessage(transient, message("Last"));
    transient->release();
    messenger.dispatchMessages();
    // The thread exists only if the destructor ran, and joining one that was never started would
    // throw.
    if (asking.joinable()) asking.join();
    EXPECT_TRUE(asked.load());
    EXPECT_TRUE(askedFromTheDestructor) << "the receiver went while the cycle held the ready lock";
}

// What a delivery starts inside the cycle that runs it hands its released entries to that outer
// cycle, which still holds the ready lock: a dispatch cycle of a modal loop, a cancel. Those
// entries are released too once no cycle of this thread holds the lock, so the destructor of a
// receiver released there may wait for another thread that asks the messenger.
TEST_F(Messenger, entriesReleasedInsideADeliveryGoOnceTheOuterCycleGaveItsLockBack) {
    class MessengerNestedReleaseProbe : public CmObject {
    public:
        explicit MessengerNestedReleaseProbe(std::function<void()> onDestroyed)
            : onDestroyed(std::move(onDestroyed)) {}
        ~MessengerNestedReleaseProbe() override { onDestroyed(); }

    private:
        std::function<void()> onDestroyed;
    };
    struct Case {
        const char* name;
        // Run inside the outer delivery, after the probe's only reference passed to its entry.
        std::function<void(FMessenger&, CmObject* probe)> inside;
    };
    const Case cases[] = {
        {"a modal loop's dispatch cycle delivers it", [](FMessenger& m, CmObject*) { m.dispatchMessages(); }},
        {"a cancel takes it out of the queue",
         [](FMessenger& m, CmObject* probe) { m.cancelMessages(probe); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> asked{false};
        bool destroyed = false;
        bool askedFromTheDestructor = false;
        std::thread asking;
        receiver.onMessage = [&](FMessage* m) {
            // The inner cycle runs while this recorder's mutex is locked, so the inner message
            // goes to the probe and not to the recorder.
            if (!m->isMessage("Outer")) return;
            auto* probe = new MessengerNestedReleaseProbe([&] {
                destroyed = true;
                asking = std::thread([&] {
                    messenger.isMessagePending(nullptr, "Other");
                    asked = true;
                });
                askedFromTheDestructor = waitFor([&] { return asked.load(); }, 5);
            });
            messenger.postMessage(probe, message("Inner"));
            // From here on the queue entry holds the only reference. The pointer passed on below
            // is valid just as long as that entry exists.
            probe->release();
            c.inside(messenger, probe);
        };
        messenger.postMessage(&receiver, message("Outer"));
        messenger.dispatchMessages();
        if (asking.joinable()) asking.join();
        receiver.onMessage = nullptr;
        // The destructor must have run by now, but not while the inner call was still inside the
        // outer delivery. Releasing the entry there would make the second thread wait for the
        // lock, and the limited wait would end without an answer.
        EXPECT_TRUE(destroyed) << "the entry was not released by the end of the outer cycle";
        EXPECT_TRUE(askedFromTheDestructor) << "the probe went while a cycle held the ready lock";
        EXPECT_EQ(receiver.take(), (Ids{"Outer"}));
    }
}

// Another thread that cancels while a cycle is delivering waits for the cycle; once the cancel
// has returned the receiver is never called again.
TEST_F(Messenger, cancelFromAnotherThreadWaitsForTheRunningDelivery) {
    // The second flag is set only after the cancel has returned, so a delivery that sees it set
    // would be one that came too late.
    std::atomic<bool> inDelivery{false}, cancelled{false}, calledAfterCancel{false};
    receiver.onMessage = [&](FMessage* m) {
        if (cancelled) calledAfterCancel = true;
        if (m->isMessage("Slow")) {
            inDelivery = true;
            // Holds the delivery open long enough for the other thread to enter its cancel while
            // the cycle is running.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    messenger.postMessage(&receiver, message("Slow"));
    messenger.postMessage(&receiver, message("Next"));
    std::thread canceller([&] {
        while (!inDelivery) std::this_thread::yield();
        messenger.cancelMessages(&receiver);
        cancelled = true;
    });
    messenger.dispatchMessages();
    canceller.join();
    // One more cycle after the cancel has returned would bring to light an entry that it had left
    // in the queue.
    messenger.dispatchMessages();
    EXPECT_FALSE(calledAfterCancel);
    // The cycle that was running delivers what it had taken; the cancel cannot take it back.
    EXPECT_EQ(receiver.take(), (Ids{"Slow", "Next"}));
}

// Four threads post at once; every thread's messages arrive in its own order, each once.
TEST(MessengerThreads, messagesFromFourThreadsArriveInOrderThroughTheIdleSeam) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    // Links the shared messenger to the idle hook, so that dispatchPostedMessages below runs its
    // cycles.
    FMessenger::connectToIdle();
    MessengerRecorder receiver;
    constexpr int kPerThread = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                FMessage* m = message(("T" + std::to_string(t)).c_str());
                m->setInt("i", i);
                // Every third message is delayed by one cycle, so i = 3 may arrive after i = 4 and
                // 5. That is why the two kinds are checked apart from each other.
                messenger->postMessage(&receiver, m, false, i % 3 == 0 ? 1 : 0);
            }
        });
    std::vector<std::vector<int>> perThread(4);
    receiver.onMessage = [&](FMessage* m) {
        // The digit in the id selects the list, so "T2" goes to index 2; this holds for up to ten
        // threads. The lists need no lock of their own, because deliveries happen only on the
        // dispatching thread, which also reads them.
        perThread[size_t(m->getID()[1] - '0')].push_back(int(m->getInt("i")));
    };
    std::atomic<bool> done{false};
    // The joining is left to a thread of its own, so that this one can go on dispatching while the
    // others post.
    std::thread joiner([&] {
        for (auto& poster : posters) poster.join();
        done = true;
    });
    while (!done) EXPECT_TRUE(dispatchPostedMessages());
    joiner.join();
    // A message posted last with a delay of 1 still needs two cycles after the posters have ended,
    // so these three are enough to empty the queue.
    for (int i = 0; i < 3; ++i) dispatchPostedMessages();
    receiver.onMessage = nullptr;
    for (int t = 0; t < 4; ++t) {
        ASSERT_EQ(perThread[size_t(t)].size(), size_t(kPerThread)) << "thread " << t;
        // Delayed entries wait a cycle, so only the undelayed and the delayed messages are each in
        // posting order among themselves.
        std::vector<int> undelayed, delayed;
        for (int i : perThread[size_t(t)]) (i % 3 == 0 ? delayed : undelayed).push_back(i);
        EXPECT_TRUE(std::is_sorted(undelayed.begin(), undelayed.end())) << "thread " << t;
        EXPECT_TRUE(std::is_sorted(delayed.begin(), delayed.end())) << "thread " << t;
    }
    // Nothing may stay queued in the shared messenger, since the receiver ends with this test.
    EXPECT_FALSE(messenger->isMessagePending(nullptr, nullptr));
}

TEST_F(Messenger, namedReceivers) {
    EXPECT_TRUE(messenger.registerReceiver("Mixer", &receiver));
    MessengerRecorder other;
    // The first registration of a name wins, and a second one is refused without replacing it.
    EXPECT_FALSE(messenger.registerReceiver("Mixer", &other));
    FMessage* sent = message("Direct");
    EXPECT_EQ(messenger.sendToNamed("Mixer", sent), 1);
    EXPECT_EQ(messenger.sendToNamed("Nobody", sent), 0);
    EXPECT_EQ(sent->getRefCount(), 1) << "the sender keeps its message";
    sent->release();
    EXPECT_EQ(receiver.take(), (Ids{"Direct"}));

    messenger.postToNamed("Mixer", message("Posted"));
    messenger.postToNamed("Nobody", message("Lost"));
    messenger.dispatchMessages();
    EXPECT_EQ(receiver.take(), (Ids{"Posted"}));

    // The message is already queued when the name is removed. Unregistering also drops what waits
    // for that receiver, so the next cycle delivers nothing.
    messenger.postToNamed("Mixer", message("Cancelled"));
    EXPECT_TRUE(messenger.unregisterReceiver("Mixer"));
    EXPECT_FALSE(messenger.unregisterReceiver("Mixer"));
    messenger.dispatchMessages();
    EXPECT_TRUE(receiver.take().empty());
}

// The forwarder stands for the network messenger: it sends from threads of its own after the
// caller has let go of the message, so it must hold a reference for every send.
class ThreadedForwarder : public IPeerMessageForwarder {
public:
    void forwardMessage(const char8* name, FMessage* message) override {
        for (int peer = 0; peer < 3; ++peer) {
            // The reference is taken on the calling thread before the new one starts. Taken inside
            // the thread it could come too late, after the queue has released the message.
            message->addRef();
            // The name is copied into the thread, since the pointer need not stay valid after this
            // call returns.
            sends.emplace_back([this, name = std::string(name), message] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (message->isMessage("Hello") && name == "Mixer") ++delivered;
                message->release();
            });
        }
    }
    // Has to be called before the forwarder is destroyed: the threads use its counter, and
    // destroying a thread object that is still joinable ends the program.
    void join() {
        for (auto& send : sends) send.join();
    }

    std::vector<std::thread> sends;
    std::atomic<int> delivered{0};
};

TEST_F(Messenger, peerSendsKeepThePostedMessageAlive) {
    ThreadedForwarder forwarder;
    FMessenger::setPeerForwarder(&forwarder);
    messenger.registerReceiver("Mixer", &receiver);
    // The last argument also passes the message to the forwarder, which sends it to three peers,
    // next to the one local delivery.
    messenger.postToNamed("Mixer", message("Hello"), true);
    // Local delivery releases the queue's reference while the peer sends are still running.
    messenger.dispatchMessages();
    forwarder.join();
    // The forwarder is a local object, so the messenger must let go of it before the test ends.
    FMessenger::setPeerForwarder(nullptr);
    messenger.unregisterReceiver("Mixer");
    EXPECT_EQ(forwarder.delivered.load(), 3);
    EXPECT_EQ(receiver.take(), (Ids{"Hello"}));
}

// A forwarder that blocks inside forwardMessage until it is let go; it may also replace itself
// from inside, as a network messenger being destroyed by its last send would.
class BlockingForwarder : public IPeerMessageForwarder {
public:
    void forwardMessage(const char8*, FMessage*) override {
        // The flag is true for as long as the forward runs, which lets a test wait until a thread
        // is inside and later see that it has left.
        inside = true;
        while (!letGo) std::this_thread::yield();
        if (replaceItself) FMessenger::setPeerForwarder(nullptr);
        inside = false;
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> letGo{false};
    bool replaceItself = false;
};

TEST_F(Messenger, replacingTheForwarderWaitsForTheForwardsThatStillUseIt) {
    BlockingForwarder forwarder;
    FMessenger::setPeerForwarder(&forwarder);
    messenger.registerReceiver("Mixer", &receiver);
    // Forwarding happens inside the post, on the posting thread. A thread of its own is needed, as
    // this call does not return until the forwarder is let go.
    std::thread sender([&] { messenger.postToNamed("Mixer", message("Hello"), true); });
    ASSERT_TRUE(waitFor([&] { return forwarder.inside.load(); }));

    std::atomic<bool> replaced{false};
    std::thread replacer([&] {
        FMessenger::setPeerForwarder(nullptr);
        replaced = true;
    });
    // Whatever the timing, the replacement cannot end while the forward still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(replaced.load());
    forwarder.letGo = true;
    replacer.join();
    sender.join();
    EXPECT_TRUE(replaced.load());
    EXPECT_FALSE(forwarder.inside.load());

    // A forwarder that removes itself from inside its own forward does not wait for itself.
    BlockingForwarder self;
    // Set before the post, because this part runs on one thread and nobody else could end the
    // waiting loop.
    self.letGo = true;
    self.replaceItself = true;
    FMessenger::setPeerForwarder(&self);
    messenger.postToNamed("Mixer", message("Again"), true);
    // Reaching this line shows that the replacement from inside did not wait for its own forward
    // to end.
    EXPECT_FALSE(self.inside.load());
    messenger.unregisterReceiver("Mixer");
}

TEST_F(Messenger, groups) {
    // With no group at all the send reports false, yet once groups exist an unknown number such as
    // 9 counts as success. The result therefore does not tell whether anybody received the
    // message.
    EXPECT_FALSE(messenger.sendToGroup(1, nullptr)) << "no group exists yet";
    EXPECT_FALSE(messenger.addToGroup(1, &receiver));
    EXPECT_EQ(messenger.createGroup(), 1);
    EXPECT_EQ(messenger.createGroup(), 2);
    EXPECT_EQ(messenger.createGroup(), 3);
    MessengerRecorder other;
    EXPECT_TRUE(messenger.addToGroup(2, &receiver));
    EXPECT_TRUE(messenger.addToGroup(2, &other));
    FMessage* sent = message("Sent");
    EXPECT_TRUE(messenger.sendToGroup(2, sent));
    EXPECT_TRUE(messenger.sendToGroup(9, sent)) << "a missing group number is no failure";
    sent->release();
    EXPECT_EQ(receiver.take(), (Ids{"Sent"}));
    EXPECT_EQ(other.take(), (Ids{"Sent"}));

    FMessage* lost = message("Lost");
    // The second reference keeps the message readable after the post, and the count falling from 2
    // to 1 proves that the post took its share.
    lost->addRef();
    messenger.postToGroup(9, lost);
    EXPECT_EQ(lost->getRefCount(), 1) << "consumed although the group does not exist";
    lost->release();
    EXPECT_FALSE(messenger.isMessagePending(nullptr, nullptr));

    messenger.postToGroup(2, message("Posted"));
    messenger.dispatchMessages();
    EXPECT_EQ(receiver.take(), (Ids{"Posted"}));
    EXPECT_EQ(other.take(), (Ids{"Posted"}));
    EXPECT_TRUE(messenger.removeFromGroup(2, &other));
    EXPECT_FALSE(messenger.removeFromGroup(2, &other));
    // Group numbers are positions counted from 1. Deleting group 1 turns groups 2 and 3 into 1 and
    // 2, so number 3 no longer exists and numbers kept by callers change their meaning.
    EXPECT_TRUE(messenger.deleteGroup(1));
    EXPECT_FALSE(messenger.deleteGroup(3)) << "later groups moved up";
}

// A receiver as a component would write it: it joins an object base with the receiver interface
// and gets its messages through notify. It notes the id followed by the number, so "Level" with
// the value 7 becomes "Level7", and it skips messages without that number.
class ComponentReceiver : public FObject, public IMessageReceiver {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IMessageReceiver::iid) {
            // The interface is handed out with a reference of its own, which the asker has to
            // release.
            addRef();
            *obj = static_cast<IMessageReceiver*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // Both bases declare the reference counting methods, so they are overridden once and led to
    // the object base. Either pointer then changes the same count.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    int32 notify(IMessageData* message) override {
        int64 value = 0;
        if (message->getInt("value", &value) == kResultOk)
            ids.push_back(std::string(message->getMessageID()) + std::to_string(value));
        return 1;
    }

    std::vector<std::string> ids;
};

TEST(MessengerService, componentsPostThroughTheServiceAndReceiveThroughNotify) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    FMessenger::connectToIdle();
    FUnknown* made = ClassFactory::instance()->createInstance(IMessengerService::iid);
    ASSERT_NE(made, nullptr);
    auto* service = static_cast<IMessengerService*>(made);
    FUnknown* data = ClassFactory::instance()->createInstance(IMessageData::iid);
    ASSERT_NE(data, nullptr);
    auto* component = static_cast<IMessageData*>(data);
    component->setMessageID("Level");
    component->setInt("value", 7);
    ComponentReceiver receiver;
    service->post(static_cast<IMessageReceiver*>(&receiver), component);
    // The post only queues the message, so it is still pending here and arrives with the dispatch
    // that follows.
    EXPECT_TRUE(service->isPending(static_cast<IMessageReceiver*>(&receiver)));
    dispatchPostedMessages();
    EXPECT_EQ(receiver.ids, (std::vector<std::string>{"Level7"}));

    // Something that is not a message is refused and stays with the caller.
    ComponentReceiver notAMessage;
    service->post(static_cast<IMessageReceiver*>(&receiver),
                  reinterpret_cast<IMessageData*>(static_cast<IMessageReceiver*>(&notAMessage)));
    EXPECT_FALSE(service->isPending(static_cast<IMessageReceiver*>(&receiver)));
    made->release();
}

} // namespace
