/*
 * Tests the thread wrapper against what the kernel reports: start and its failure, nice values,
 * realtime scheduling, affinity, names, waiting and termination. Most tests start a BodyThread,
 * which stays alive after its body so that its handle can be queried, and let it go through finish
 * or its destructor. Where the outcome depends on what the system permits, a probe on a separate
 * thread decides whether a check is made or skipped. The last tests cover per-thread references
 * and the search for threads that appeared after a snapshot.
 */
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/fsyncevent.h"
#include "sequencer/base/threads/fthread.h"
#include "sequencer/base/threads/fthreadlocal.h"
#include "tests/support/threadsrefused.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A thread whose body runs a given function, then waits until it is let go.
class BodyThread : public FThread {
public:
    explicit BodyThread(std::function<void()> body = {}, const char8* name = "Test Thread")
        : FThread(name), body(std::move(body)) {}
    // The running thread uses body and leave, which are destroyed before the base class is. So it
    // is let go and waited for here; a thread that was never started counts as done and holds
    // nothing up.
    ~BodyThread() override {
        finish();
        waitDone(-1);
    }
    uint32 run() override {
        // Calling an empty std::function throws, and the default body is empty.
        if (body) body();
        // Keeps the kernel thread alive while a test asks for its scheduling. A finish that comes
        // before this wait is not lost, because the event stays signalled.
        leave.wait();
        return 7;
    }
    void finish() { leave.signal(); }

    std::function<void()> body;
    FSyncEvent leave;
};

// On Linux the nice value belongs to the single thread, so PRIO_PROCESS with a thread id reads
// that thread and not the whole process.
int niceOf(ThreadHandle thread) {
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

// Whether this process may lower a nice value below 0 or use SCHED_FIFO; probed on a
// throw-away thread so the test's own threads keep their scheduling.
bool probe(const std::function<bool()>& attempt) {
    bool permitted = false;
    std::thread([&] { permitted = attempt(); }).join();
    return permitted;
}

bool mayRaiseNice() {
    return probe([] { return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -5) == 0; });
}

bool mayUseFifo() {
    return probe([] {
        sched_param param{};
        param.sched_priority = 1;
        return sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    });
}

// Reports its deletion through a counter that lives outside it, so a test can still look after the
// object is gone.
class Counted : public FObject {
public:
    explicit Counted(std::atomic<int>& deleted) : deleted(deleted) {}
    ~Counted() override { ++deleted; }
    std::atomic<int>& deleted;
};

} // namespace

TEST(FThread, unstartedThreadIsDoneAndKeepsLevelForStart) {
    BodyThread thread;
    EXPECT_TRUE(thread.waitDone(0));
    EXPECT_EQ(thread.getHandle(), 0);
    EXPECT_TRUE(thread.setPriority(FThread::kLow));
    EXPECT_FALSE(thread.setAffinity(-1)) << "affinity needs a running thread";
    thread.start();
    EXPECT_NE(thread.getHandle(), 0);
    // The level set before the start was kept and applied when the thread came up.
    EXPECT_EQ(niceOf(thread.getHandle()), 5);
}

// A thread the system cannot make is reported: its body never runs, it counts as not started,
// and a later start, when threads can be made again, runs it.
TEST(FThread, startAnswersWhetherTheThreadCouldBeMade) {
    std::atomic<int> runs{0};
    BodyThread thread([&] { ++runs; });
    {
        // Threads are refused for the length of this block, so the second start below runs under
        // normal conditions.
        ThreadsRefused refused;
        ASSERT_TRUE(refused.isHeld());
        EXPECT_FALSE(thread.start());
    }
    EXPECT_FALSE(thread.isStarted());
    EXPECT_EQ(thread.getHandle(), 0);
    EXPECT_TRUE(thread.waitDone(0)) << "nothing to wait for";
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(thread.start());
    EXPECT_TRUE(thread.isStarted());
    EXPECT_TRUE(thread.start()) << "running already";
}

TEST(FThread, levelsMapToNiceValuesByProcessClass) {
    struct Case {
        bool highClass;
        int32 level;
        int nice;
    };
    // The high class moves levels 1 to 4 up by 5: level 2 goes from 0 to 5 and level 4 from -10 to
    // -5. Level 0 stays at 19, the weakest nice value there is.
    const Case cases[] = {
        {false, 0, 19}, {false, 1, 5}, {false, 2, 0}, {false, 3, -5}, {false, 4, -10},
        {true, 0, 19},  {true, 1, 10}, {true, 2, 5},  {true, 3, 0},   {true, 4, -5},
    };
    const bool raise = mayRaiseNice();
    for (const Case& c : cases) {
        // A negative nice value needs a permission that the process may lack; the other rows are
        // still checked.
        if (c.nice < 0 && !raise) continue;
        setHighPriorityClass(c.highClass);
        BodyThread thread;
        thread.setPriority(c.level);
        thread.start();
        EXPECT_EQ(niceOf(thread.getHandle()), c.nice) << "level " << c.level << " high " << c.highClass;
    }
    // The class is not tied to one thread object. Left high, it would turn the nice value 5 that
    // other tests expect for kLow into 10.
    setHighPriorityClass(false);
}

TEST(FThread, levelOutsideRangeIsRefusedAndChangesNothing) {
    BodyThread thread;
    thread.start();
    ASSERT_TRUE(thread.setPriority(FThread::kLow));
    EXPECT_FALSE(thread.setPriority(6));
    EXPECT_FALSE(thread.setPriority(-1));
    // Still the value of kLow, so neither refused call fell back to another level or clamped the
    // number.
    EXPECT_EQ(niceOf(thread.getHandle()), 5);
}

TEST(FThread, timeCriticalLevelRunsFifoWherePermitted) {
    if (!mayUseFifo()) GTEST_SKIP() << "SCHED_FIFO is not permitted here (RLIMIT_RTPRIO)";
    BodyThread thread;
    thread.setPriority(FThread::kTimeCritical);
    thread.start();
    sched_param param{};
    EXPECT_EQ(sched_getscheduler(thread.getHandle()), SCHED_FIFO);
    ASSERT_EQ(sched_getparam(thread.getHandle(), &param), 0);
    EXPECT_GT(param.sched_priority, 0);

    // Going back to a normal level has to undo the policy as well as set the nice value.
    EXPECT_TRUE(thread.setPriority(FThread::kNormal));
    EXPECT_EQ(sched_getscheduler(thread.getHandle()), SCHED_OTHER);
    EXPECT_EQ(niceOf(thread.getHandle()), 0);
}

TEST(FThread, proAudioRegistrationUsesFifoAndReverts) {
    int registered = -1, reverted = -1, priority = 0;
    bool available = false;
    BodyThread audio;
    // Assigned after construction because the function uses the thread object itself, and before
    // start because the new thread reads it.
    audio.body = [&] {
        available = isProAudioAvailable();
        audio.setProAudio(true, true);
        // The 0 stands for the calling thread, so this has to run inside the body to see the audio
        // thread's policy.
        registered = sched_getscheduler(0);
        sched_param param{};
        sched_getparam(0, &param);
        priority = param.sched_priority;
        audio.setProAudio(false, false);
        reverted = sched_getscheduler(0);
    };
    audio.start();
    audio.finish();
    // The results are plain variables written by the other thread; they may be read once it is
    // done.
    ASSERT_TRUE(audio.waitDone(5000));
    // Checked ahead of the skip, since the thread must end with normal scheduling whether or not
    // realtime was granted.
    EXPECT_EQ(reverted, SCHED_OTHER);
    if (!available || !mayUseFifo()) {
        EXPECT_EQ(registered, SCHED_OTHER) << "refused: the thread keeps its normal scheduling";
        GTEST_SKIP() << "no realtime scheduling here";
    }
    EXPECT_EQ(registered, SCHED_FIFO);
    EXPECT_GT(priority, 0);
}

TEST(FThread, affinityFollowsProcessMask) {
    BodyThread thread;
    thread.start();
    // -1 stands for all processors of the process; other negative numbers are refused.
    EXPECT_FALSE(thread.setAffinity(-2));
    EXPECT_TRUE(thread.setAffinity(-1));
    const ProcessorInfo info = getProcessorInfo();
    ASSERT_GT(info.processors, 0);
    EXPECT_GT(info.usable, 0);
    // The process may be barred from processor 0, but then fewer processors are usable than exist.
    EXPECT_TRUE(isProcessorAvailable(info, 0) || info.usable < info.processors);
    // Processors count from 0, so with 8 of them the last is 7 and 8 is already outside.
    EXPECT_FALSE(isProcessorAvailable(info, info.processors));
    if (info.processors < 64) {
        EXPECT_FALSE(thread.setAffinity(info.processors)) << "outside the mask";
    }
    if (isProcessorAvailable(info, 0)) {
        EXPECT_TRUE(thread.setAffinity(0));
    }
}

// The main thread bound to one processor narrows no other thread: a thread may still take any
// processor of the process, and "all of them" is the process's mask, not the main thread's.
TEST(FThread, affinityIsTheProcessesMaskAlsoWhenTheMainThreadIsBound) {
    cpu_set_t processMask;
    CPU_ZERO(&processMask);
    ASSERT_EQ(sched_getaffinity(0, sizeof processMask, &processMask), 0);
    if (CPU_COUNT(&processMask) < 2) GTEST_SKIP() << "one processor only";
    int32 first = -1, second = -1;
    // Finds the two lowest processors the process may use. With a mask of 2, 5 and 6, first
    // becomes 2, second becomes 5 and the loop ends.
    for (int32 i = 0; i < 64 && second < 0; i++) {
        if (!CPU_ISSET(i, &processMask)) continue;
        (first < 0 ? first : second) = i;
    }
    if (second < 0) GTEST_SKIP() << "no two processors below 64";
    cpu_set_t mainOnly;
    CPU_ZERO(&mainOnly);
    CPU_SET(first, &mainOnly);
    ASSERT_EQ(sched_setaffinity(0, sizeof mainOnly, &mainOnly), 0);

    // A new thread inherits the mask of the thread that creates it, so this one begins bound to
    // first. Moving it to second works only if setAffinity does not take that narrowed mask as the
    // limit.
    BodyThread thread;
    thread.start();
    cpu_set_t taken;
    const bool toSecond = thread.setAffinity(second);
    CPU_ZERO(&taken);
    sched_getaffinity(thread.getHandle(), sizeof taken, &taken);
    const bool onSecondOnly = CPU_COUNT(&taken) == 1 && CPU_ISSET(second, &taken);
    const bool toAll = thread.setAffinity(-1);
    CPU_ZERO(&taken);
    sched_getaffinity(thread.getHandle(), sizeof taken, &taken);
    const bool onAll = CPU_EQUAL(&taken, &processMask);

    // The main thread gets its full mask back before the results are checked, so that threads made
    // by later tests do not inherit the narrow one.
    sched_setaffinity(0, sizeof processMask, &processMask);
    EXPECT_TRUE(toSecond);
    EXPECT_TRUE(onSecondOnly);
    EXPECT_TRUE(toAll);
    EXPECT_TRUE(onAll);
}

TEST(FThread, isNamedWithFirstFifteenCharacters) {
    char name[32] = {};
    // The name is read by the thread itself. Linux keeps 15 characters and a closing zero, so the
    // 20 characters given here lose their last five.
    BodyThread thread([&] { pthread_getname_np(pthread_self(), name, sizeof name); }, "Prefer Worker Thread");
    thread.start();
    thread.finish();
    ASSERT_TRUE(thread.waitDone(5000));
    EXPECT_STREQ(name, "Prefer Worker T");
}

TEST(FThread, waitDoneTimesOutWhileBodyRuns) {
    BodyThread thread;
    thread.start();
    EXPECT_FALSE(thread.waitDone(20));
    thread.finish();
    EXPECT_TRUE(thread.waitDone(5000));
    // Being done is a lasting state: the successful wait before did not use it up.
    EXPECT_TRUE(thread.waitDone(0));
}

TEST(FThread, terminateLeavesBodyRunningToItsEnd) {
    std::atomic<bool> ended{false};
    FSyncEvent go;
    // A class of its own, since the destructor of BodyThread would release the body and wait for
    // it.
    class Lingering : public FThread {
    public:
        Lingering(FSyncEvent& go, std::atomic<bool>& ended) : FThread("Lingering"), go(go), ended(ended) {}
        uint32 run() override {
            go.wait();
            ended = true;
            return 0;
        }
        FSyncEvent& go;
        std::atomic<bool>& ended;
    } thread(go, ended);
    thread.start();
    thread.terminate();
    // Terminating gives up the handle at once, though the body still waits for go and the object
    // still counts as started.
    EXPECT_EQ(thread.getHandle(), 0);
    EXPECT_TRUE(thread.isStarted());
    go.signal();
    while (!ended) std::this_thread::yield();
    SUCCEED() << "the body was not killed";
}

// The 800 objects are never started: this puts construction and destruction under load from four
// threads at once.
TEST(FThread, threadObjectsComeAndGoFromManyThreads) {
    std::vector<std::thread> makers;
    for (int m = 0; m < 4; ++m)
        makers.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                FThread thread("Churn");
                (void)isProAudioAvailable();
            }
        });
    for (auto& maker : makers) maker.join();
    SUCCEED();
}

TEST(FThreadLocal, keepsOneReferencePerThreadAndReleasesAtThreadEnd) {
    FThreadLocal* slot = FThreadLocal::create();
    ASSERT_NE(slot, nullptr);
    std::atomic<int> deleted{0};
    auto* value = new Counted(deleted);
    EXPECT_TRUE(slot->set(value));
    // Setting the value already held takes no further reference: one belongs to the test and one
    // to the slot, which makes 2.
    EXPECT_TRUE(slot->set(value));
    EXPECT_EQ(value->getRefCount(), 2);
    EXPECT_EQ(slot->get(), value);
    EXPECT_TRUE(slot->set(nullptr));
    EXPECT_EQ(value->getRefCount(), 1);

    // Begins as non-null, so the null found later must have been written by the thread.
    FUnknown* seenInThread = value;
    BodyThread thread([&] {
        seenInThread = slot->get();
        slot->set(value);
    });
    thread.start();
    thread.finish();
    ASSERT_TRUE(thread.waitDone(5000));
    EXPECT_EQ(seenInThread, nullptr) << "each thread has its own value";
    EXPECT_EQ(value->getRefCount(), 1) << "the thread's reference went with the thread";
    value->release();
    EXPECT_EQ(deleted.load(), 1);
    slot->destroy();
}

TEST(FThreadSnapshot, findsAtMostThirtyTwoNewThreads) {
    FThreadSnapshot snapshot;
    ASSERT_TRUE(snapshot.take());
    EXPECT_GT(snapshot.getKnownCount(), 0);
    FSyncEvent release;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    std::atomic<int> started{0};
    // More threads than the snapshot can report, so the list has to stop at kMaxNew. They stay
    // alive until done is set, after the queries.
    for (int i = 0; i < 40; ++i)
        threads.emplace_back([&] {
            ++started;
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    while (started < 40) std::this_thread::yield();
    snapshot.findNew();
    EXPECT_EQ(snapshot.getNewCount(), FThreadSnapshot::kMaxNew);
    EXPECT_NE(snapshot.openNew(0), 0);
    // Valid indexes run from 0 to kMaxNew - 1; one past either end gives 0 instead of a handle.
    EXPECT_EQ(snapshot.openNew(FThreadSnapshot::kMaxNew), 0);
    EXPECT_EQ(snapshot.openNew(-1), 0);
    done = true;
    for (auto& t : threads) t.join();
}
