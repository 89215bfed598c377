// Reader/writer lock: any number of readers, or one writer.
//
// The writer may take the write lock again and may take read locks inside its write (each
// released as often as taken). Read locks are counted per thread, so a thread that holds read
// locks may take the write lock too: it waits until no other thread reads, its own reads do not
// hold it up. Two threads that both hold read locks and both ask for the write lock wait for each
// other; code that writes on several threads takes the write lock without holding a read lock.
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
    int32 ownReads() const;

    struct ThreadReads {
        uint64 thread; // the thread's own token, never reused
        int32 count;
    };

    pthread_mutex_t mutex;
    pthread_cond_t changed;
    uint64 writer = 0;
    int32 writeDepth = 0;
    int32 readers = 0;                    // read locks held by all threads together
    std::vector<ThreadReads> threadReads; // one entry per thread that holds read locks
    bool valid = false;
};
