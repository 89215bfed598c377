// Reader/writer lock: any number of readers, or one writer.
//
// The writer may take the write lock again and may take read locks inside its write (each
// released as often as taken). Read locks are counted per thread, so a thread that holds read
// locks may take the write lock too: it waits until no other thread reads, its own reads do not
// hold it up. When two threads that both hold read locks ask for the write lock, the first to ask
// writes first; the second sets its reads aside while it waits (another thread may then change
// what it read) and has them back, inside its write, when it gets the lock, so neither waits for
// the other for ever.
// A release takes back one of the calling thread's reads, or, when it holds none, one taken on
// another thread. Readers that keep arriving can delay a writer.
// A member of the object it protects (the project root); any thread may use it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <pthread.h>
#include <vector>

class FRwLock {
public:
    // The name only documents the call site; it is not stored.
    explicit FRwLock(const char* name = "FRwLock");
    ~FRwLock();

    FRwLock(const FRwLock&) = delete;
    FRwLock& operator=(const FRwLock&) = delete;

    bool isValid() const { return valid; }

    void lockRead();
    void unlockRead();
    void lockWrite();
    void unlockWrite();

private:
    // Called with the mutex held.
    bool isWriter() const;
    // The calling thread's reads that count (none while they are set aside).
    int32 ownReads() const;

    struct ThreadReads {
        uint64 thread; // the thread's own token, never reused
        int32 count;
        bool setAside; // while the thread waits to write behind another reading writer
    };
    ThreadReads* entryOf(uint64 thread);

    pthread_mutex_t mutex;
    pthread_cond_t changed;
    uint64 writer = 0;
    int32 writeDepth = 0;
    int32 readers = 0;                    // read locks held by all threads, less those set aside
    uint64 upgrader = 0;                  // the reading thread that waits to write, if any
    std::vector<ThreadReads> threadReads; // one entry per thread that holds read locks
    bool valid = false;
};
