#include "sequencer/base/threads/frwlock.h"

FRwLock::FRwLock(const char*) {
    if (pthread_mutex_init(&mutex, nullptr) != 0) return;
    if (pthread_cond_init(&changed, nullptr) != 0) {
        pthread_mutex_destroy(&mutex);
        return;
    }
    valid = true;
}

FRwLock::~FRwLock() {
    if (!valid) return;
    pthread_cond_destroy(&changed);
    pthread_mutex_destroy(&mutex);
}

bool FRwLock::isWriter() const {
    return writeDepth > 0 && pthread_equal(writer, pthread_self());
}

void FRwLock::lockRead() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    // The writer's own reads pass; everyone else waits until the write is over.
    while (writeDepth > 0 && !isWriter()) pthread_cond_wait(&changed, &mutex);
    ++readers;
    pthread_mutex_unlock(&mutex);
}

void FRwLock::unlockRead() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    if (readers > 0 && --readers == 0) pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&mutex);
}

void FRwLock::lockWrite() {
    if (!valid) return;
    pthread_mutex_lock(&mutex);
    if (isWriter()) {
        // Re-entry: reads the writer took inside its write must not make it wait for itself.
        ++writeDepth;
    } else {
        while (writeDepth > 0 || readers > 0) pthread_cond_wait(&changed, &mutex);
        writer = pthread_self();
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
