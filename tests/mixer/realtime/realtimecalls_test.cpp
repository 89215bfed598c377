// The counting forwarders themselves: a marked thread's allocation, lock and file call are
// counted, an unmarked thread's are not. This shows that a count of 0 in the engine test means
// the engine made no such call, not that the hook missed it.
#include "tests/mixer/realtime/realtimeinterpose.h"

#include "sequencer/base/threads/frealtimethread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// Runs work on a fresh thread, marked as realtime or not.
template <typename Work> void onThread(bool marked, Work work) {
    std::thread t([&] {
        if (marked) FRealtimeThread::mark();
        work();
    });
    t.join();
}

struct Case {
    const char* what;
    RealtimeCalls::Kind kind;
    void (*work)();
};

void allocateOnce() {
    // volatile keeps the pair from being optimised away.
    void* volatile p = std::malloc(64);
    std::free(p);
}
void newOnce() {
    auto p = std::make_unique<int[]>(16);
}
void lockOnce() {
    static std::mutex m;
    std::lock_guard<std::mutex> hold(m);
}
void readOnce() {
    int fd = ::open("/proc/self/stat", O_RDONLY);
    char c;
    if (fd >= 0) {
        [[maybe_unused]] auto n = ::read(fd, &c, 1);
        ::close(fd);
    }
}

const Case cases[] = {
    {"malloc and free", RealtimeCalls::kAllocation, allocateOnce},
    {"operator new and delete", RealtimeCalls::kAllocation, newOnce},
    {"a mutex", RealtimeCalls::kLock, lockOnce},
    {"open and read", RealtimeCalls::kFileIO, readOnce},
};

} // namespace

TEST(RealtimeCalls, aMarkedThreadIsCountedAndAnUnmarkedOneIsNot) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealtimeCalls::reset();
        onThread(false, c.work);
        EXPECT_EQ(RealtimeCalls::total(), 0);

        RealtimeCalls::reset();
        onThread(true, c.work);
        EXPECT_GE(RealtimeCalls::count(c.kind), 1);
        EXPECT_STRNE(RealtimeCalls::firstName(), "");
        void* frames[8];
        EXPECT_GT(RealtimeCalls::firstStack(frames, 8), 0) << "the first call's stack was not recorded";
    }
}
