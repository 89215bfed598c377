/*
 * Tests job queues served by a worker thread, with and without an owner per job, and a fixed-size
 * pointer ring. Jobs write what happens to them into a shared journal, so one string shows the
 * order of runs, cancels and destroys. A gated job holds the worker inside execute while the test
 * arranges the queue or calls pause, abort or stop; opening the gate lets the rest follow. Workers
 * are made with new and given up through stopAndDelete, after which the pointer must not be used.
 */
#include "sequencer/base/containers/fpointerring.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/fpreferworkerthread.h"
#include "sequencer/base/threads/fworkerthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace {

// Lets a test make the n-th following nothrow allocation of its own thread fail.
thread_local int32 nothrowFailCountdown = -1;

} // namespace

// Replaces the nothrow form for the whole test program, but the countdown belongs to one thread,
// so a worker's own allocations are not hit. With 1, the first call passes and leaves 0, the
// second fails and leaves -1, and from then on nothing fails.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (nothrowFailCountdown >= 0 && nothrowFailCountdown-- == 0) return nullptr;
    try {
        // Goes through the ordinary form so that the memory fits the ordinary delete.
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// What the jobs of one test did, in order; shared between the test and the worker thread.
struct Journal {
    std::mutex mutex;
    std::condition_variable changed;
    std::string events;

    void add(const std::string& event) {
        std::lock_guard<std::mutex> guard(mutex);
        events += event;
        changed.notify_all();
    }
    // Looks through everything written so far, so an event that came before the call counts too.
    // Answers false when the part has not appeared in time.
    bool waitFor(const std::string& part, int32 ms = 5000) {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, std::chrono::milliseconds(ms),
                                [&] { return events.find(part) != std::string::npos; });
    }
    std::string get() {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
};

// A job that writes "<name>" when it runs, "~<name>" when destroyed and "!<name>" when cancelled.
// A gated job waits for its gate (or, when it honours cancel, for a cancel) before it returns.
struct Job : IWorkerTask {
    Journal& journal;
    char name;
    bool gated = false;
    bool honoursCancel = true;
    std::atomic<bool> gate{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> started{false};
    std::atomic<int32> runs{0};
    std::atomic<int32> destroys{0};
    // Read again after the gate opens; another value would mean that the memory was reused during
    // the run.
    const uint32 canary = 0xC0FFEE;

    Job(Journal& journal, char name, bool gated = false) : journal(journal), name(name), gated(gated) {}

    void execute(uintptr_t) override {
        runs++;
        started = true;
        journal.add(std::string(1, name));
        // An ungated job passes straight through. A gated one that ignores cancel can be ended by
        // its gate alone, which lets a test keep it running past an abort or a stop.
        while (gated && !gate && !(honoursCancel && cancelled))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Still our own memory: nothing freed the job while it ran.
        if (canary != 0xC0FFEE) journal.add("CORRUPT");
    }
    // Frees nothing, because the jobs are local variables of the tests. That is why the counters
    // can still be read after the worker has destroyed a job.
    void destroy() override {
        destroys++;
        journal.add(std::string("~") + name);
    }
    void cancel() override {
        cancelled = true;
        journal.add(std::string("!") + name);
    }
    void waitStarted() {
        while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

TEST(FWorkerThread, runsJobsInOrderAndPostFirstJumpsTheQueue) {
    Journal journal;
    Job a(journal, 'A', true), b(journal, 'B'), c(journal, 'C'), d(journal, 'D');
    auto* worker = new FWorkerThread(nullptr, 0);
    EXPECT_EQ(worker->getName(), "Worker Thread");
    ASSERT_TRUE(worker->post(&a, 0));
    ASSERT_TRUE(worker->post(&b, 0));
    ASSERT_TRUE(worker->post(&c, 0));
    // Until A is running it is itself a waiting job, and D could get ahead of it.
    a.waitStarted();
    ASSERT_TRUE(worker->postFirst(&d, 0));
    a.gate = true;
    ASSERT_TRUE(journal.waitFor("~C"));
    // D was posted last but runs right after A, ahead of B and C. Each job is destroyed before the
    // next one runs.
    EXPECT_EQ(journal.get(), "A~AD~DB~BC~C");
    worker->stopAndDelete();
    for (Job* job : {&a, &b, &c, &d}) EXPECT_EQ(job->destroys, 1) << job->name;
}

TEST(FWorkerThread, workerWithoutJobsHasNoThreadAndStopsAtOnce) {
    auto* worker = new FWorkerThread("Idle", 0);
    // The thread is not made by the constructor, so there is nothing to wait for when no job was
    // posted.
    EXPECT_FALSE(worker->isStarted());
    EXPECT_TRUE(worker->waitDone(0));
    const auto begin = std::chrono::steady_clock::now();
    worker->stopAndDelete();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500));
}

TEST(FWorkerThread, pauseLetsTheRunningJobFinishAndHoldsTheNext) {
    Journal journal;
    Job a(journal, 'A', true), b(journal, 'B');
    auto* worker = new FWorkerThread(nullptr, 0);
    worker->post(&a, 0);
    worker->post(&b, 0);
    a.waitStarted();
    worker->pause();
    a.gate = true;
    ASSERT_TRUE(journal.waitFor("~A"));
    // Time in which B would run if the pause did not hold it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(b.runs, 0);
    worker->resume();
    ASSERT_TRUE(journal.waitFor("~B"));
    worker->stopAndDelete();
}

TEST(FWorkerThread, stopDropsWaitingJobsAndCancelsTheRunningOne) {
    Journal journal;
    Job running(journal, 'R', true);
    Job waiting[5] = {{journal, '1'}, {journal, '2'}, {journal, '3'}, {journal, '4'}, {journal, '5'}};
    auto* worker = new FWorkerThread(nullptr, 0);
    worker->post(&running, 0);
    for (Job& job : waiting) worker->post(&job, 0);
    // Without this the stop could find R still in the queue and drop it unrun like the others.
    running.waitStarted();
    worker->stopAndDelete();
    EXPECT_TRUE(running.cancelled);
    EXPECT_EQ(running.destroys, 1);
    for (Job& job : waiting) {
        // A dropped job is told of the cancel and destroyed without ever being executed.
        EXPECT_EQ(job.runs, 0) << job.name;
        EXPECT_TRUE(job.cancelled) << job.name;
        EXPECT_EQ(job.destroys, 1) << job.name;
    }
}

TEST(FWorkerThread, abortCurrentWithoutDiscardRunsTheJobAgain) {
    Journal journal;
    Job a(journal, 'A', true);
    // The cancel must not end the run, so that the abort surely meets a job still inside execute.
    a.honoursCancel = false;
    auto* worker = new FWorkerThread(nullptr, 0);
    worker->post(&a, 0);
    a.waitStarted();
    worker->abortCurrent(false);
    a.gate = true;
    ASSERT_TRUE(journal.waitFor("~A"));
    // Run, cancel, second run, destroy: the first return is not followed by a destroy because the
    // job is due again. The gate stays open, so the second run ends at once.
    EXPECT_EQ(journal.get(), "A!AA~A");
    worker->stopAndDelete();
    EXPECT_EQ(a.destroys, 1);
}

// Discarding a job that is still inside execute must not free it under its feet.
TEST(FWorkerThread, abortCurrentWithDiscardDestroysTheJobOnlyWhenItReturns) {
    Journal journal;
    Job a(journal, 'A', true), b(journal, 'B');
    a.honoursCancel = false;
    auto* worker = new FWorkerThread(nullptr, 0);
    worker->post(&a, 0);
    worker->post(&b, 0);
    a.waitStarted();
    worker->abortCurrent(true);
    EXPECT_EQ(a.destroys, 0);
    a.gate = true;
    ASSERT_TRUE(journal.waitFor("~B"));
    // One run of A, unlike the abort without discard, and its destroy comes before B begins.
    EXPECT_EQ(journal.get(), "A!A~AB~B");
    worker->stopAndDelete();
}

// A job that ignores cancel: the stop returns after its time-out, kills nothing and frees
// nothing the job still uses; the job finishes on its own and is destroyed once.
TEST(FWorkerThread, stopLeavesAStubbornJobRunningWithinTheTimeOut) {
    Journal journal;
    Job stubborn(journal, 'S', true);
    stubborn.honoursCancel = false;
    auto* worker = new FWorkerThread(nullptr, 0);
    worker->post(&stubborn, 0);
    stubborn.waitStarted();
    const auto begin = std::chrono::steady_clock::now();
    worker->stopAndDelete();
    const auto took = std::chrono::steady_clock::now() - begin;
    // The stop has to use up its time-out here; 50 ms are allowed for timer inaccuracy and a
    // second above for a busy machine.
    EXPECT_GE(took, std::chrono::milliseconds(FWorkerThread::kStopTimeout - 50));
    EXPECT_LT(took, std::chrono::milliseconds(FWorkerThread::kStopTimeout + 1000));
    EXPECT_EQ(stubborn.destroys, 0);
    stubborn.gate = true;
    // The job and the journal are local to this test, so it must not end while the worker still
    // uses them.
    ASSERT_TRUE(journal.waitFor("~S"));
    EXPECT_EQ(journal.get(), "S!S~S");
    // The orphaned worker deletes itself after the job; give its thread time to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stubborn.destroys, 1);
}

TEST(FWorkerThread, postReportsAFailedAllocation) {
    struct Case {
        int32 failingAllocation; // 0: the job record, 1: the queue node
    };
    for (Case c : {Case{0}, Case{1}}) {
        Journal journal;
        Job a(journal, 'A');
        auto* worker = new FWorkerThread(nullptr, 0);
        // Set after the worker exists, so that allocations made by its constructor do not use up
        // the count.
        nothrowFailCountdown = c.failingAllocation;
        EXPECT_FALSE(worker->post(&a, 0)) << c.failingAllocation;
        nothrowFailCountdown = -1;
        // A failed post leaves the job with the caller: it is not destroyed and can be posted
        // again.
        EXPECT_EQ(a.destroys, 0);
        ASSERT_TRUE(worker->post(&a, 0));
        ASSERT_TRUE(journal.waitFor("~A"));
        worker->stopAndDelete();
        EXPECT_EQ(a.runs, 1);
    }
}

TEST(FWorkerThread, firstWorkerBecomesTheDefaultUntilItStops) {
    if (FWorkerThread::getDefaultWorker()) GTEST_SKIP() << "another default worker exists";
    auto* first = new FWorkerThread(nullptr, 0);
    auto* second = new FWorkerThread(nullptr, 0);
    // The second worker does not replace the first, nor does it move up when the first stops.
    EXPECT_EQ(FWorkerThread::getDefaultWorker(), first);
    first->stopAndDelete();
    EXPECT_EQ(FWorkerThread::getDefaultWorker(), nullptr);
    second->stopAndDelete();
}

TEST(FPreferWorkerThread, keepsOneJobPerOwnerAndPreferMovesItAhead) {
    Journal journal;
    Job gate(journal, 'G', true), a(journal, 'A'), b(journal, 'B'), twice(journal, 'T'), c(journal, 'C');
    auto* ownerA = new FObject;
    auto* ownerC = new FObject;
    auto* worker = new FPreferWorkerThread;
    EXPECT_EQ(worker->getName(), "Prefer Worker Thread");
    ASSERT_TRUE(worker->post(&gate, 0));
    // With the worker held inside G, the jobs posted next stay in the queue and can be reordered.
    gate.waitStarted();
    ASSERT_TRUE(worker->postFor(&a, ownerA, 0));
    // The owner already has a waiting job. The refused one stays with the caller, so it is neither
    // run nor destroyed.
    EXPECT_FALSE(worker->postFor(&twice, ownerA, 0));
    ASSERT_TRUE(worker->post(&b, 0));
    ASSERT_TRUE(worker->postFor(&c, ownerC, 0));
    // One reference is the test's and one is kept for the waiting job, so the owner cannot vanish
    // before it.
    EXPECT_EQ(ownerA->getRefCount(), 2);
    EXPECT_TRUE(worker->prefer(ownerC));
    auto* stranger = new FObject;
    EXPECT_FALSE(worker->prefer(stranger));
    stranger->release();
    gate.gate = true;
    ASSERT_TRUE(journal.waitFor("~B"));
    // Queued as A, B, C; preferring the owner of C puts it in front, while A and B keep their
    // order.
    EXPECT_EQ(journal.get(), "G~GC~CA~AB~B");
    EXPECT_EQ(twice.runs, 0);
    EXPECT_EQ(twice.destroys, 0);
    worker->stopAndDelete();
    EXPECT_EQ(ownerA->getRefCount(), 1);
    EXPECT_EQ(ownerC->getRefCount(), 1);
    ownerA->release();
    ownerC->release();
}

TEST(FPreferWorkerThread, cancelAllDropsWaitingJobsAndStopOrphansAStubbornOne) {
    Journal journal;
    Job stubborn(journal, 'S', true), waiting(journal, 'W');
    stubborn.honoursCancel = false;
    auto* owner = new FObject;
    auto* worker = new FPreferWorkerThread("Prefer");
    worker->post(&stubborn, 0);
    stubborn.waitStarted();
    worker->postFor(&waiting, owner, 0);
    worker->cancelAll();
    // Seen right after the call although the worker is still busy with S, so the waiting job was
    // dropped on the calling thread and its owner let go.
    EXPECT_EQ(waiting.destroys, 1);
    EXPECT_EQ(waiting.runs, 0);
    EXPECT_EQ(owner->getRefCount(), 1);
    const auto begin = std::chrono::steady_clock::now();
    worker->stopAndDelete();
    EXPECT_LT(std::chrono::steady_clock::now() - begin,
              std::chrono::milliseconds(FWorkerThread::kStopTimeout + 1000));
    EXPECT_EQ(stubborn.destroys, 0);
    stubborn.gate = true;
    ASSERT_TRUE(journal.waitFor("~S"));
    // Time for a second, wrong destroy to show up before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stubborn.destroys, 1);
    owner->release();
}

TEST(FPreferWorkerThread, workerThatNeverRanStopsAtOnce) {
    auto* worker = new FPreferWorkerThread;
    EXPECT_FALSE(worker->isStarted());
    worker->stopAndDelete();
}

TEST(FPointerRing, capacityFourHoldsThreeAndDisposesTheRest) {
    // Static so that a lambda without captures can reach it, and therefore set back to 0 for
    // repeated runs.
    static int32 disposed = 0;
    disposed = 0;
    int32 values[5] = {};
    {
        FPointerRing ring(4, [](void*) { disposed++; });
        EXPECT_TRUE(ring.push(&values[0]));
        EXPECT_TRUE(ring.push(&values[1]));
        EXPECT_TRUE(ring.push(&values[2]));
        // Three pointers fill a ring of capacity 4. The refused one is not disposed, and it fits
        // once a pop has made room.
        EXPECT_FALSE(ring.push(&values[3]));
        EXPECT_EQ(ring.pop(), &values[0]);
        EXPECT_TRUE(ring.push(&values[3]));
        void* out[4] = {};
        EXPECT_EQ(ring.read(out, 2), 2);
        EXPECT_EQ(out[0], &values[1]);
        EXPECT_EQ(out[1], &values[2]);
        EXPECT_TRUE(ring.push(&values[4]));
    }
    // Of the five pointers accepted, one was popped and two were read; the destructor disposes the
    // remaining two, values 3 and 4.
    EXPECT_EQ(disposed, 2);
}
