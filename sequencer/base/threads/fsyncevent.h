// Auto-reset event and counting semaphore for handing work between threads.
//
// Both are plain members of the object that owns them and may be used from any thread.
// Waits block on a condition variable; nothing here spins. When the underlying objects
// cannot be made, `isValid` says so and every operation fails at once without blocking.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <pthread.h>

class FSyncEvent {
public:
    // Created not signalled. Events are private to the process: a name is not used.
    explicit FSyncEvent(const char* name = nullptr);
    ~FSyncEvent();

    FSyncEvent(const FSyncEvent&) = delete;
    FSyncEvent& operator=(const FSyncEvent&) = delete;

    bool isValid() const { return valid; }

    // Releases one waiting thread; when none waits, the next wait returns at once.
    void signal();
    // Releases one thread that waits right now, if any; the event ends not signalled.
    void pulse();
    void reset();
    void wait();
    // False when the time ran out, and when the event could not be made.
    bool waitFor(int32 milliseconds);

private:
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    int32 waiters = 0;
    bool signalled = false;
    bool valid = false;
};

class FSemaphore {
public:
    static constexpr int32 kMaximumCount = 0x7FFFFFFF;

    explicit FSemaphore(int32 initialCount = 0);
    ~FSemaphore();

    FSemaphore(const FSemaphore&) = delete;
    FSemaphore& operator=(const FSemaphore&) = delete;

    bool isValid() const { return valid; }

    // A negative time waits without limit; true when a count was taken.
    bool wait(int32 milliseconds);
    // Adds count; false (and nothing added) when the maximum would be passed.
    bool release(int32 count = 1);

private:
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    int32 count = 0;
    bool valid = false;
};
