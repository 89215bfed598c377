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
        if (entry.thread == self) return entry.setAside ? 0 : entry.count;
    return 0;
}

FRwLock::ThreadReads* FRwLock::entryOf(uint64 thread) {
    for (ThreadReads& entry : threadReads)
        if (entry.thread == thread) return &entry;
    return nullptr;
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
    if (!counted) threadReads.push_back({self, 1, false});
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
        // Reads set aside by a thread that waits to write are taken only when nothing else is
        // left: they no longer count among the readers.
        size_t index = threadReads.size();
        for (size_t i = 0; i < threadReads.size(); ++i) {
            if (threadReads[i].thread == self) {
                index = i;
                break;
            }
            if (index == threadReads.size() && !threadReads[i].setAside) index = i;
        }
        if (index == threadReads.size()) index = 0;
        const bool counted = !threadReads[index].setAside;
        if (--threadReads[index].count == 0) {
            threadReads[index] = threadReads.back();
            threadReads.pop_back();
        }
        if (counted) --readers;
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
        pthread_mutex_unlock(&mutex);
        return;
    }
    const uint64 self = currentThreadToken();
    ThreadReads* own = entryOf(self);
    if (own && upgrader != 0) {
        // Another reader already waits to write and waits for this thread's reads: were they
        // kept, the two would wait for each other for ever. They are set aside until this
        // thread gets the lock; the other one writes first.
        own->setAside = true;
        readers -= own->count;
        pthread_cond_broadcast(&changed);
        while (writeDepth > 0 || upgrader != 0 || readers > 0) pthread_cond_wait(&changed, &mutex);
        own = entryOf(self);
        if (own) {
            own->setAside = false;
            readers += own->count;
        }
    } else if (own) {
        // Only the reads of other threads keep a reading writer out; its own reads do not.
        upgrader = self;
        while (writeDepth > 0 || readers - ownReads() > 0) pthread_cond_wait(&changed, &mutex);
        upgrader = 0;
    } else {
        while (writeDepth > 0 || readers > 0) pthread_cond_wait(&changed, &mutex);
    }
    writer = self;
    writeDepth = 1;
    pthread_mutex_unlock(&mutex);
}

void FRwLock::unlockWrite() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    if (isWriter() && --writeDepth == 0) pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&mutex);
}
