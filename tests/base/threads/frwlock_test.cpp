#include "sequencer/base/threads/frwlock.h"
#include "sequencer/base/threads/fsyncevent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Gives a blocked thread ample time to (wrongly) get through; the test fails only when it does.
void letOthersRun() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

TEST(FRwLock, writerWaitsForEveryReader) {
    FRwLock lock;
    ASSERT_TRUE(lock.isValid());
    lock.lockRead();
    std::thread secondReader([&] { lock.lockRead(); });
    secondReader.join(); // readers share the lock
    std::atomic<bool> written{false};
    std::thread writer([&] {
        lock.lockWrite();
        written = true;
        lock.unlockWrite();
    });
    letOthersRun();
    EXPECT_FALSE(written.load());
    lock.unlockRead();
    letOthersRun();
    EXPECT_FALSE(written.load());
    lock.unlockRead();
    writer.join();
    EXPECT_TRUE(written.load());
}

TEST(FRwLock, readerWaitsForWriter) {
    FRwLock lock;
    lock.lockWrite();
    std::atomic<bool> read{false};
    std::thread reader([&] {
        lock.lockRead();
        read = true;
        lock.unlockRead();
    });
    letOthersRun();
    EXPECT_FALSE(read.load());
    lock.unlockWrite();
    reader.join();
    EXPECT_TRUE(read.load());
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

    std::atomic<bool> read{false};
    std::thread reader([&] {
        lock.lockRead();
        read = true;
        lock.unlockRead();
    });
    letOthersRun();
    EXPECT_FALSE(read.load()) << "the outer write is still held";
    lock.unlockWrite();
    reader.join();
    EXPECT_TRUE(read.load());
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
