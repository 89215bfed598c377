// Whether another thread of the test sleeps in the kernel (on a lock, a condition, a wait): lets
// a test hold on until a thread it started is blocked where it should be, without guessing a time.
// Linux: the state comes from /proc/self/task.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

// The calling thread's kernel id, to hand to `isThreadSleeping` from another thread.
inline int64 threadStateCurrentId() {
    return int64(::syscall(SYS_gettid));
}

// True while the thread is asleep in the kernel ("S"); false when it runs, has ended or cannot be
// read.
inline bool isThreadSleeping(int64 threadId) {
    std::ifstream stat("/proc/self/task/" + std::to_string(threadId) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state follows the command name, which is in parentheses and may hold spaces.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

// Yields until the thread sleeps or done holds; answers done's value at the end. A thread that
// is expected to block is waited for until it blocks, one that should not block until it is done.
inline bool waitUntilSleepingOrDone(int64 threadId, const std::function<bool()>& done) {
    while (!done() && !isThreadSleeping(threadId)) std::this_thread::yield();
    return done();
}
