#include "sequencer/base/threads/frwlock.h"

#include <atomic>

namespace {

// A number for the calling thread that no other thread of the process ever gets: system thread
// ids are reused once a thread ends, and reads left by an ended thread must not pass as those of
// a new thread.
uint64 currentThreadToken() {
    static std::atomic<uint64> next{1};
    thread_local const uint64 token = next.fetch_add(1, std::memory_order_relaxed);
    return token;
}

} // namespace

FRwLock::FRwLock(const char*) {
    if (pthread_mutex_init(&mutex, nullptr) != 0) return;
    if (pthread_cond_init(&changed, nullptr) != 0) {
        pthread_mutex_destroy(&mutex);
        return;
    }
    threadReads.reserve(4);
    valid = true;
}

FRwLock::~FRwLock() {
    if (!valid) return;
    pthread_cond_destroy(&changed);
    pthread_mutex_destroy(&mutex);
}

bool FRwLock::isWriter() const {
    return writeDepth > 0 && writer == currentThreadToken();
}

int32 FRwLock::ownReads() const {
    const uint64 self = currentThreadToken();
    for (const ThreadReads& entry : threadReads)
        if (entry.thread == self) return entry.count;
    return 0;
}

void FRwLock::lockRead() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    // The writer's own reads pass; everyone else waits until the write is over.
    while (writeDepth > 0 && !isWriter()) pthread_cond_wait(&changed, &mutex);
    const uint64 self = currentThreadToken();
    bool counted = false;
    for (ThreadReads& entry : threadReads) {
        if (entry.thread == self) {
            ++entry.count;
            counted = true;
            break;
        }
    }
    if (!counted) threadReads.push_back({self, 1});
    ++readers;
    pthread_mutex_unlock(&mutex);
}

void FRwLock::unlockRead() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    if (!threadReads.empty()) {
        // The caller's own read goes first. A thread that holds none releases a read taken on
        // another thread (a read handed over, as a reader that ended before its release).
        const uint64 self = currentThreadToken();
        size_t index = 0;
        for (size_t i = 0; i < threadReads.size(); ++i) {
            if (threadReads[i].thread == self) {
                index = i;
                break;
            }
        }
        if (--threadReads[index].count == 0) {
            threadReads[index] = threadReads.back();
            threadReads.pop_back();
        }
        --readers;
        // A writer may be waiting for the other threads' reads, not only for the last one.
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&mutex);
}

void FRwLock::lockWrite() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    if (isWriter()) {
        // Re-entry: reads the writer took inside its write must not make it wait for itself.
        ++writeDepth;
    } else {
        // Only the reads of other threads keep a writer out; this thread's own reads do not.
        while (writeDepth > 0 || readers - ownReads() > 0) pthread_cond_wait(&changed, &mutex);
        writer = currentThreadToken();
        writeDepth = 1;
    }
    pthread_mutex_unlock(&mutex);
}

void FRwLock::unlockWrite() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    if (isWriter() && --writeDepth == 0) pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&mutex);
}
