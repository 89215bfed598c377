#include "sequencer/base/threads/frwlock.h"
#include "sequencer/base/threads/fsyncevent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Gives a blocked thread ample time to (wrongly) get through; the test fails only when it does.
void letOthersRun() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A thread that takes the lock for reading or writing, notes that it got in and lets go again.
class Contender {
public:
    enum Kind { kReads, kWrites };
    Contender(FRwLock& lock, Kind kind)
        : thread([this, &lock, kind] {
              if (kind == kWrites)
                  lock.lockWrite();
              else
                  lock.lockRead();
              got = true;
              if (kind == kWrites)
                  lock.unlockWrite();
              else
                  lock.unlockRead();
          }) {}
    bool gotIn() const { return got.load(); }
    void join() { thread.join(); }
    // Kept out while the lock is held (given ample time to get through wrongly), then in once
    // release let go of it.
    void expectKeptOutUntil(const std::function<void()>& release, const char* why = "") {
        letOthersRun();
        EXPECT_FALSE(gotIn()) << why;
        release();
        join();
        EXPECT_TRUE(gotIn());
    }

private:
    std::atomic<bool> got{false};
    std::thread thread;
};

// Another thread holds a read while the calling thread asks for the write lock: the write must
// wait until that read goes.
void expectWriteWaitsForAnotherThreadsRead(FRwLock& lock) {
    FSyncEvent otherReads;
    FSyncEvent releaseOther;
    std::thread other([&] {
        lock.lockRead();
        otherReads.signal();
        releaseOther.wait();
        lock.unlockRead();
    });
    otherReads.wait();
    std::atomic<bool> written{false};
    std::thread signaller([&] {
        letOthersRun();
        EXPECT_FALSE(written.load()) << "another thread still reads";
        releaseOther.signal();
    });
    lock.lockWrite();
    written = true;
    lock.unlockWrite();
    signaller.join();
    other.join();
}

} // namespace

TEST(FRwLock, writerWaitsForEveryReader) {
    FRwLock lock;
    ASSERT_TRUE(lock.isValid());
    lock.lockRead();
    std::thread secondReader([&] { lock.lockRead(); });
    secondReader.join(); // readers share the lock
    Contender writer(lock, Contender::kWrites);
    letOthersRun();
    EXPECT_FALSE(writer.gotIn());
    lock.unlockRead();
    writer.expectKeptOutUntil([&] { lock.unlockRead(); });
}

TEST(FRwLock, readerWaitsForWriter) {
    FRwLock lock;
    lock.lockWrite();
    Contender reader(lock, Contender::kReads);
    reader.expectKeptOutUntil([&] { lock.unlockWrite(); });
}

TEST(FRwLock, writerReentersForWriteAndRead) {
    FRwLock lock;
    lock.lockWrite();
    lock.lockRead();
    lock.lockWrite(); // with its own read inside: must not wait for itself
    lock.lockRead();
    lock.unlockRead();
    lock.unlockWrite();
    lock.unlockRead();

    Contender reader(lock, Contender::kReads);
    reader.expectKeptOutUntil([&] { lock.unlockWrite(); }, "the outer write is still held");
}

TEST(FRwLock, writersExcludeEachOther) {
    FRwLock lock;
    int64 counter = 0;
    auto work = [&] {
        for (int i = 0; i < 5000; ++i) {
            lock.lockWrite();
            ++counter;
            lock.unlockWrite();
            lock.lockRead();
            [[maybe_unused]] volatile int64 seen = counter;
            lock.unlockRead();
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 15000);
}

// A thread that reads may write when no other thread reads: its own reads do not hold it up.
TEST(FRwLock, readerTakesWriteLockWhenAloneAndKeepsItsRead) {
    FRwLock lock;
    lock.lockRead();
    lock.lockRead();
    lock.lockWrite(); // must not wait for its own two reads
    Contender reader(lock, Contender::kReads);
    // Once the write goes, the remaining reads are shared again.
    reader.expectKeptOutUntil([&] { lock.unlockWrite(); }, "the write keeps other readers out");

    Contender writer(lock, Contender::kWrites);
    letOthersRun();
    lock.unlockRead();
    writer.expectKeptOutUntil([&] { lock.unlockRead(); }, "one of the two reads is still held");
}

TEST(FRwLock, readerWaitsForOtherThreadsReadsBeforeWriting) {
    FRwLock lock;
    lock.lockRead();
    expectWriteWaitsForAnotherThreadsRead(lock);
    lock.unlockRead();
}

// A read taken on one thread and released on another is gone: a writer gets in, and the thread
// that took it waits for a later reader like any writer.
TEST(FRwLock, aReadReleasedOnAnotherThreadIsGone) {
    FRwLock lock;
    lock.lockRead();
    std::thread releaser([&] { lock.unlockRead(); });
    releaser.join();
    Contender writer(lock, Contender::kWrites);
    writer.join(); // would hang while the read still counted
    expectWriteWaitsForAnotherThreadsRead(lock);
}

// Threads that read, then write inside their read, still write one at a time (run under
// ThreadSanitizer to see the counter is guarded). Only one of them holds a read while asking.
TEST(FRwLock, writesInsideReadsStayExclusive) {
    FRwLock lock;
    int64 counter = 0;
    auto plainWriter = [&] {
        for (int i = 0; i < 3000; ++i) {
            lock.lockWrite();
            ++counter;
            lock.unlockWrite();
        }
    };
    auto readingWriter = [&] {
        for (int i = 0; i < 3000; ++i) {
            lock.lockRead();
            [[maybe_unused]] volatile int64 seen = counter;
            lock.lockWrite();
            ++counter;
            lock.unlockWrite();
            lock.unlockRead();
        }
    };
    std::thread a(readingWriter), b(plainWriter), c(plainWriter);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 9000);
}

// Two threads that hold reads both ask for the write lock: the first to ask writes first and the
// other after it, inside its own reads again; neither waits for the other for ever (the test
// would hang). Repeated, and with a plain writer beside them, every write stays exclusive.
TEST(FRwLock, twoReadersThatAskToWriteBothWrite) {
    FRwLock lock;
    {
        FSyncEvent firstReads, secondReads, firstAsks;
        int64 written = 0;
        std::thread first([&] {
            lock.lockRead();
            firstReads.signal();
            secondReads.wait();
            firstAsks.signal();
            lock.lockWrite();
            ++written;
            lock.unlockWrite();
            lock.unlockRead();
        });
        firstReads.wait();
        lock.lockRead();
        secondReads.signal();
        firstAsks.wait();
        letOthersRun(); // the first asker is most likely waiting by now; either order must end
        lock.lockWrite();
        ++written;
        // Its reads are its own again inside the write: another writer waits for them.
        lock.unlockWrite();
        Contender writer(lock, Contender::kWrites);
        writer.expectKeptOutUntil([&] { lock.unlockRead(); }, "the second asker still reads");
        first.join();
        EXPECT_EQ(written, 2);
    }

    int64 counter = 0;
    auto readingWriter = [&] {
        for (int i = 0; i < 3000; ++i) {
            lock.lockRead();
            lock.lockRead();
            [[maybe_unused]] volatile int64 seen = counter;
            lock.lockWrite();
            ++counter;
            lock.unlockWrite();
            lock.unlockRead();
            lock.unlockRead();
        }
    };
    auto plainWriter = [&] {
        for (int i = 0; i < 3000; ++i) {
            lock.lockWrite();
            ++counter;
            lock.unlockWrite();
        }
    };
    std::thread a(readingWriter), b(readingWriter), c(readingWriter), d(plainWriter);
    a.join();
    b.join();
    c.join();
    d.join();
    EXPECT_EQ(counter, 12000);
}
