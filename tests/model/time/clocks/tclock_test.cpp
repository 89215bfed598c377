// Clocks: chaining by priority, periods, copies that own nothing of the original, the
// transport clock and the reference clock whose two references travel together.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/time/clocks/tclock.h"
#include "sequencer/model/time/clocks/tgtransportclock.h"
#include "sequencer/model/time/clocks/treferenceclock.h"
#include "sequencer/model/time/clocks/ttimer.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <limits>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

// Collects what hangs behind the head, without the head itself, so index 0 is the first clock
// after it. The walk ends only at a null next pointer.
std::vector<TClock*> chainOf(const TClock& head) {
    std::vector<TClock*> chain;
    for (TClock* at = head.getNext(); at; at = at->getNext()) chain.push_back(at);
    return chain;
}

TEST(TClockTest, insertByPriorityOrdersHigherFirstAndKeepsEqualOnesInOrder) {
    struct Case {
        const char* name;
        std::vector<int32> priorities;
        // In the "mixed" case the two clocks of priority 3 were inserted as numbers 1 and 3 and
        // keep that order, followed by priority 2 (number 2), 1 (number 0) and 0 (number 4), which
        // gives {1, 3, 2, 0, 4}.
        std::vector<int32> order; // indexes into priorities
    } cases[] = {
        {"one", {5}, {0}},
        {"rising", {1, 2, 3}, {2, 1, 0}},
        {"falling", {3, 2, 1}, {0, 1, 2}},
        {"equal keep insertion order", {2, 2, 2}, {0, 1, 2}},
        {"mixed", {1, 3, 2, 3, 0}, {1, 3, 2, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClock head(0.01, false);
        // Declared after the head, so the chained clocks are destroyed before it when a case ends.
        std::vector<std::unique_ptr<TClock>> clocks;
        for (int32 priority : c.priorities) {
            clocks.push_back(std::make_unique<TClock>(0.01, false));
            clocks.back()->setPriority(priority);
            EXPECT_TRUE(head.insertByPriority(clocks.back().get()));
        }
        const std::vector<TClock*> chain = chainOf(head);
        ASSERT_EQ(chain.size(), c.order.size());
        // The back links are checked along with the order; the first clock must point back to the
        // head, not to null.
        TClock* previous = &head;
        for (size_t i = 0; i < chain.size(); i++) {
            EXPECT_EQ(chain[i], clocks[c.order[i]].get()) << i;
            EXPECT_EQ(chain[i]->getPrevious(), previous) << i;
            previous = chain[i];
        }
        EXPECT_FALSE(head.insertByPriority(clocks[0].get())) << "already chained";
        EXPECT_FALSE(head.insertByPriority(&head));
        EXPECT_FALSE(head.insertByPriority(nullptr));
    }
}

TEST(TClockTest, periodsMustBeFiniteAndPositive) {
    TClock clock(0.01, false);
    for (double bad :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // A refused period must also leave the old one untouched, hence the exact comparison with
        // 0.01 after each bad value.
        EXPECT_FALSE(clock.setPeriod(bad));
        EXPECT_EQ(clock.getPeriod(), 0.01);
    }
    // 20 samples at 1000 a second make 0.02 s. Reading it back uses the domain the caller put into
    // the time: 0.02 s at 48000 a second is 960.
    EXPECT_TRUE(clock.setIntervalTime(TTime(TTimeDomain(TTimeDomain::kSamples, 1000.0), 20.0)));
    EXPECT_DOUBLE_EQ(clock.getPeriod(), 0.02);
    TTime out(TTimeDomain(TTimeDomain::kSamples, 48000.0), 0.0);
    EXPECT_TRUE(clock.getIntervalTime(out));
    EXPECT_DOUBLE_EQ(out.value, 960.0);

    TClock unset(0.0, false);
    EXPECT_FALSE(unset.start()) << "no timer for a clock without a period";
    EXPECT_EQ(unset.getTimer(), nullptr);
    // The result does not report success: it is false here although the clock runs afterwards.
    EXPECT_FALSE(clock.setRunning(true));
    EXPECT_TRUE(clock.isRunning());
}

// A copy of a clock that created and runs its timer: the copy has no timer and is not chained,
// the original keeps ticking, and each frees only its own (AddressSanitizer sees a double free).
TEST(TClockTest, copiesOwnNothingOfTheOriginal) {
    struct Case {
        const char* name;
        bool transportClock;
    } cases[] = {{"clock", false}, {"transport clock", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClock head(0.01, false);
        TClock* original = c.transportClock ? new TGTransportClock(nullptr, 0.005) : new TClock(0.005, false);
        original->setPriority(4);
        // Chained behind the head, so that the copy's null neighbours below show that links are
        // not copied; an unchained original would prove nothing.
        head.insertByPriority(original);
        ASSERT_TRUE(original->start());
        ASSERT_NE(original->getTimer(), nullptr);
        EXPECT_TRUE(original->ownsItsTimer());
        EXPECT_GT(original->getSystemTime(), 0.0);
        EXPECT_FALSE(original->isExternallyPaced());

        // Cloned while the timer runs. Priority and period come along, but the running state, the
        // timer and the system time start afresh.
        auto* copy = static_cast<TClock*>(original->clone());
        EXPECT_STREQ(copy->getClassName(), original->getClassName());
        EXPECT_EQ(copy->getTimer(), nullptr);
        EXPECT_FALSE(copy->ownsItsTimer());
        EXPECT_FALSE(copy->isRunning());
        EXPECT_EQ(copy->getNext(), nullptr);
        EXPECT_EQ(copy->getPrevious(), nullptr);
        EXPECT_EQ(copy->getPriority(), 4);
        EXPECT_EQ(copy->getPeriod(), 0.005);
        EXPECT_EQ(copy->getSystemTime(), 0.0);
        copy->release();

        EXPECT_TRUE(original->getTimer()->isRunning()) << "the original's timer survives the copy";
        EXPECT_TRUE(original->stop());
        // Stopping ends the running state but keeps the timer object.
        EXPECT_NE(original->getTimer(), nullptr) << "kept for the next start";
        EXPECT_FALSE(original->isRunning());
        original->release();
    }
}

TEST(TClockTest, transportClockWithoutTransportTicksWithoutEffect) {
    TGTransportClock clock(nullptr, 0.01);
    EXPECT_EQ(clock.getPeriod(), 0.01);
    EXPECT_EQ(clock.getTransport(), nullptr);
    clock.tick();
    EXPECT_EQ(clock.handleMessage(nullptr), 1);
    EXPECT_TRUE(clock.isTypeOf("TClock"));
    // With false as the second argument only the exact class counts, so the base class name no
    // longer matches.
    EXPECT_FALSE(clock.isTypeOf("TClock", false));

    for (const char* name : {"TGTransportClock", "TReferenceClock"}) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(castToCmObject(made)->getClassName(), name);
        made->release();
    }
}

// A tick stuck in the engine longer than the timer waits on stop: the timer gives its thread
// up, yet the transport clock being destroyed waits until that tick has left the engine, so that
// neither the clock nor the engine is freed under it (AddressSanitizer watches the engine).
TEST(TClockTest, destroyingATransportClockWaitsForAStuckTickToLeaveTheEngine) {
    struct SlowLocate : ITransport {
        bool start() override { return true; }
        bool stop() override { return true; }
        bool locate(const TTime&) override { return true; }
        void setLocators(const TTime&, const TTime&) override {}
        // The two flags bracket the sleep: entered without left means that a call is still inside
        // the listener.
        bool didLocate() override {
            entered.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(1300));
            left.store(true);
            return true;
        }
        std::atomic<bool> entered{false};
        std::atomic<bool> left{false};
    } listener;
    auto* engine = new TGTransport;
    engine->addTransportListener(&listener);
    engine->locate(TTime(gSecondsDomain, 1.0));
    auto* clock = new TGTransportClock(engine, 0.005);
    ASSERT_TRUE(clock->start());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Releasing the clock before a tick is inside the listener would make the test pass without
    // testing anything. The deadline keeps it from hanging if no tick ever gets there.
    while (!listener.entered.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(listener.entered.load());
    // Nothing else waits between this release and the check of left, so only the clock's
    // destruction can have held the test back until the call was over.
    clock->release();
    EXPECT_TRUE(listener.left.load()) << "the clock went while its tick was still in the engine";
    EXPECT_EQ(engine->getPositionSeconds(), 1.0);
    // The listener lives on the stack, so the engine has to drop its pointer before the test
    // returns.
    engine->removeTransportListener(&listener);
    engine->release();
}

TEST(TReferenceClockTest, mapsClockTimeToEternalTimeByOneOffset) {
    struct Case {
        const char* name;
        bool set;
        double clock, eternal;
        // The offset is eternal minus clock reference: 12.5 - 100 = -87.5, so 101 maps to 13.5 and
        // 99 to 11.5. The way back adds 87.5 again.
        double clockTime, expectedEternal;
    } cases[] = {
        {"fresh: identity", false, 0, 0, 101.0, 101.0},
        {"after a reference", true, 100.0, 12.5, 101.0, 13.5},
        {"before the reference", true, 100.0, 12.5, 99.0, 11.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* clock = new TReferenceClock;
        if (c.set) {
            EXPECT_EQ(clock->setReference(c.clock, c.eternal), 0);
        }
        EXPECT_DOUBLE_EQ(clock->clockToEternal(c.clockTime), c.expectedEternal);
        EXPECT_DOUBLE_EQ(clock->eternalToClock(c.expectedEternal), c.clockTime);

        IReferenceClock* face = nullptr;
        ASSERT_EQ(clock->queryInterface(IReferenceClock::iid, reinterpret_cast<void**>(&face)), kResultOk);
        auto* copy = static_cast<TReferenceClock*>(clock->clone());
        EXPECT_DOUBLE_EQ(copy->clockToEternal(c.clockTime), c.expectedEternal);
        copy->release();
        // The successful query handed out a reference of its own, which is given back separately
        // from the one made by new.
        face->release();
        clock->release();
    }
}

// One thread keeps setting pairs whose eternal reference is the negated clock reference; a
// reader must never see the clock reference of one call with the eternal one of another.
TEST(TReferenceClockTest, readersSeeBothReferencesOfOneCall) {
    auto* clock = new TReferenceClock;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int32 i = 1; i <= 200000; i++) clock->setReference(i, -i);
        done = true;
    });
    int64 torn = 0;
    while (!done.load()) {
        const TReferenceClock::References read = clock->getReferences();
        // A clock value of 7 read with an eternal value of -6 counts as torn. A fresh clock's 0
        // and 0 pass, so reads before the first write do no harm.
        if (read.eternal != -read.clock) torn++;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    clock->release();
}

// The writer is held by a signal at whatever point of `setReference` it was, again and again;
// each time a reader on another thread must get a whole pair at once. A reader that waited
// for a write to finish would hang behind a writer it preempted, as an audio thread may.
std::atomic<bool> writerHeld{false};
// Both flags are at file scope because a signal handler receives nothing but the signal number.
std::atomic<bool> letWriterGo{false};

// Runs on the writer's own thread, on top of the interrupted call, so that call stays frozen until
// the flag lets it go. It only spins on atomics, since locks and most library calls are not
// allowed in a signal handler.
void holdWriter(int) {
    writerHeld.store(true);
    while (!letWriterGo.load()) {
    }
    writerHeld.store(false);
}

TEST(TReferenceClockTest, aReaderNeverWaitsForAWriterStoppedHalfway) {
    using Steady = std::chrono::steady_clock;
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = &holdWriter;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    auto* clock = new TReferenceClock;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The counter runs from 1 to 1000000 and starts over at 1, so it cannot overflow however
        // long the trials take.
        for (int32 i = 1; !done.load(std::memory_order_relaxed); i = i % 1000000 + 1)
            clock->setReference(i, -i);
    });
    // A handshake by trial number: the test publishes a number in asked, and the reader makes one
    // read and echoes it in answered. Trials start at 1 because 0 means nothing asked yet.
    std::atomic<int32> asked{0};
    std::atomic<int32> answered{0};
    std::atomic<int32> torn{0};
    std::thread reader([&] {
        for (int32 seen = 0; !done.load();) {
            const int32 request = asked.load();
            if (request == seen) {
                std::this_thread::yield();
                continue;
            }
            const TReferenceClock::References read = clock->getReferences();
            if (read.eternal != -read.clock) torn++;
            seen = request;
            // Stored after the read, so a matching number proves that the read came back.
            answered.store(request);
        }
    });

    auto waitFor = [](auto done, double seconds) {
        const auto deadline = Steady::now() + std::chrono::duration<double>(seconds);
        while (!done() && Steady::now() < deadline) std::this_thread::yield();
        // Asked once more after the loop, so a condition met right at the deadline still counts.
        // The parameter hides the test's own done flag.
        return done();
    };
    int32 held = 0;
    int32 stuck = 0;
    for (int32 trial = 1; trial <= 200; trial++) {
        // Cleared before the signal is sent; otherwise the handler would find the flag of the last
        // trial still set and return at once.
        letWriterGo = false;
        pthread_kill(writer.native_handle(), SIGUSR1);
        if (waitFor([] { return writerHeld.load(); }, 1.0)) held++;
        asked = trial;
        // The writer is still held during this wait, so a reader depending on it could not answer
        // within the 0.2 s.
        if (!waitFor([&] { return answered.load() == trial; }, 0.2)) stuck++;
        letWriterGo = true;
        // The handler must have left before the next trial clears the flag, or it would go on
        // spinning. Waiting for the answer as well keeps a late one from spilling into the next
        // trial.
        waitFor([&] { return answered.load() == trial && !writerHeld.load(); }, 2.0);
    }
    done = true;
    // A writer caught in the handler cannot see done, so without this the join could hang.
    letWriterGo = true;
    writer.join();
    reader.join();
    // Restored only after the writer is joined: a signal arriving late under the default action
    // would end the process.
    sigaction(SIGUSR1, &previous, nullptr);
    // Without one trial that really held the writer, the zero for stuck readers would mean
    // nothing.
    EXPECT_GT(held, 0);
    EXPECT_EQ(stuck, 0) << "a reader waited for the held writer";
    EXPECT_EQ(torn.load(), 0);
    clock->release();
}

} // namespace
