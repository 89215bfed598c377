/*
 * Wraps a pthread mutex made recursive, so nested locking by one thread counts up instead of
 * deadlocking.
 */
#include "sequencer/base/threads/flock.h"

FLock::FLock(const char*) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attributes);
    // The initialised mutex no longer needs the attributes object.
    pthread_mutexattr_destroy(&attributes);
}

FLock::~FLock() {
    pthread_mutex_destroy(&mutex);
}

void FLock::lock() {
    pthread_mutex_lock(&mutex);
}

void FLock::unlock() {
    pthread_mutex_unlock(&mutex);
}

bool FLock::tryLock() {
    return pthread_mutex_trylock(&mutex) == 0;
}
