// Reader/writer lock: any number of readers, or one writer.
//
// The writer may take the write lock again and may take read locks inside its write (each
// released as often as taken). A thread that holds only a read lock must not ask for the
// write lock: it would wait for itself. Readers that keep arriving can delay a writer.
// A member of the object it protects (the project root); any thread may use it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <pthread.h>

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
    bool isWriter() const; // called with the mutex held

    pthread_mutex_t mutex;
    pthread_cond_t changed;
    pthread_t writer{};
    int32 writeDepth = 0;
    int32 readers = 0;
    bool valid = false;
};
