/*
 * Builds an auto-reset event and a counting semaphore, each from a mutex, a condition variable and
 * a small state (a flag or a count) that the mutex guards. Releasing calls change the state under
 * the mutex and then wake waiters; waiting calls sleep until the state lets them through, then
 * consume it before unlocking. Timed waits share one absolute deadline helper.
 */
#include "sequencer/base/threads/fsyncevent.h"

#include <cerrno>
#include <ctime>

namespace {

// Condition variables wait on the monotonic clock so that a change of the wall clock cannot
// lengthen or shorten a time-out.
bool initialiseMonotonic(pthread_mutex_t& mutex, pthread_cond_t& condition) {
    if (pthread_mutex_init(&mutex, nullptr) != 0) return false;
    pthread_condattr_t attributes;
    bool made = pthread_condattr_init(&attributes) == 0;
    if (made) {
        made = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) == 0 &&
               pthread_cond_init(&condition, &attributes) == 0;
        pthread_condattr_destroy(&attributes);
    }
    // A failure leaves nothing behind, so a destructor that finds `valid` false has nothing to
    // destroy.
    if (!made) pthread_mutex_destroy(&mutex);
    return made;
}

// With 700000000 ns on the clock, 1500 ms gives 1 s and 1200000000 ns, carried to 2 s and
// 200000000 ns. One carry is enough, as both parts are below a second.
timespec syncDeadlineAfter(int32 milliseconds) {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

} // namespace

FSyncEvent::FSyncEvent(const char*) : valid(initialiseMonotonic(mutex, condition)) {}

FSyncEvent::~FSyncEvent() {
    if (!valid) return;
    pthread_cond_destroy(&condition);
    pthread_mutex_destroy(&mutex);
}

void FSyncEvent::signal() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    // A flag, not a count: two signals before a wait release only one wait.
    signalled = true;
    pthread_cond_signal(&condition);
    pthread_mutex_unlock(&mutex);
}

void FSyncEvent::pulse() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    if (waiters > 0) {
        signalled = true;
        pthread_cond_signal(&condition);
    }
    pthread_mutex_unlock(&mutex);
}

void FSyncEvent::reset() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    signalled = false;
    pthread_mutex_unlock(&mutex);
}

void FSyncEvent::wait() {
    waitFor(-1);
}

bool FSyncEvent::waitFor(int32 milliseconds) {
    if (!valid) return false;
    // Fixed once, so spurious wake-ups do not extend the wait; a negative time never uses it.
    const timespec deadline = syncDeadlineAfter(milliseconds < 0 ? 0 : milliseconds);
    pthread_mutex_lock(&mutex);
    ++waiters;
    int result = 0;
    while (!signalled && result != ETIMEDOUT) {
        if (milliseconds < 0)
            pthread_cond_wait(&condition, &mutex);
        else
            result = pthread_cond_timedwait(&condition, &mutex, &deadline);
    }
    // The flag decides, not `result`: a signal that arrives just as the time runs out still
    // counts.
    const bool taken = signalled;
    signalled = false; // auto-reset: the event wakes one waiter
    --waiters;
    pthread_mutex_unlock(&mutex);
    return taken;
}

FSemaphore::FSemaphore(int32 initialCount) : valid(initialiseMonotonic(mutex, condition)) {
    count = initialCount < 0 ? 0 : initialCount;
}

FSemaphore::~FSemaphore() {
    if (!valid) return;
    pthread_cond_destroy(&condition);
    pthread_mutex_destroy(&mutex);
}

bool FSemaphore::wait(int32 milliseconds) {
    if (!valid) return false;
    const timespec deadline = syncDeadlineAfter(milliseconds < 0 ? 0 : milliseconds);
    pthread_mutex_lock(&mutex);
    int result = 0;
    while (count == 0 && result != ETIMEDOUT) {
        if (milliseconds < 0)
            pthread_cond_wait(&condition, &mutex);
        else
            result = pthread_cond_timedwait(&condition, &mutex, &deadline);
    }
    const bool taken = count > 0;
    if (taken) --count;
    pthread_mutex_unlock(&mutex);
    return taken;
}

bool FSemaphore::release(int32 added) {
    if (!valid || added <= 0) return false;
    pthread_mutex_lock(&mutex);
    // Subtracting avoids overflow: at count 2147483646, adding 2 compares 2 with 1 and is refused.
    const bool fits = added <= kMaximumCount - count;
    if (fits) {
        count += added;
        // Several counts may serve several waiters; those that find the count back at 0 sleep
        // again.
        if (added == 1)
            pthread_cond_signal(&condition);
        else
            pthread_cond_broadcast(&condition);
    }
    pthread_mutex_unlock(&mutex);
    return fits;
}
