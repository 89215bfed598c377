// Barriers that make groups of worker threads meet without taking a lock.
//
// `FSemaphoreBarrier` makes a fixed number of threads meet (the disk preloader and its loader
// threads). `FThresholdBarrier` holds a group until the owner's progress counter reaches a
// threshold and then lets all of them through at once; early arrivals sleep on a semaphore,
// later ones spin briefly first (the realtime worker threads of the process graph).
//
// Plain classes: the owner creates and deletes them, and deletes a barrier only when no thread
// is inside `wait`. `wait` is called by the participants, from any thread; it allocates nothing
// and makes no system call on its spinning path. Sleeping and waking go through futex-backed
// semaphores (`sem_t`), never a mutex or condition variable, so the audio thread and the
// realtime slaves may meet here. A participant that never arrives blocks the others for good:
// owners stop their threads by completing the cycle.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <semaphore.h>

// Spin limit of `FThresholdBarrier` in microseconds: 25 × max(2, usable processors / 2);
// -1 until the first threshold barrier computed it.
extern int32 barrierSpinTime;

// True as soon as *flag reads 0; false when the limit (microseconds; negative: none) passed
// first. Executes the processor's pause instruction between reads.
bool spinWaitForZero(const int32* flag, int32 microseconds);

class FBarrier {
public:
    explicit FBarrier(int32 count);
    virtual ~FBarrier();

    FBarrier(const FBarrier&) = delete;
    FBarrier& operator=(const FBarrier&) = delete;

    // Changes the participant count only, not the counters of the running cycle.
    virtual void setCount(int32 n) { count = n; }
    virtual void wait() = 0;

    int32 getCount() const { return count; }
    // False when a semaphore could not be made; `wait` must then not be used.
    bool isValid() const;

protected:
    // Blocks on semaphore index until a wake gives it a count.
    void sleepOn(int32 index);
    // Hands n counts to semaphore index.
    void wake(int32 index, int32 n);

    int32 count;
    int32 arrived = 0;
    int32 phase = 0;
    sem_t semaphores[2];
    bool valid = false;
};

class FSemaphoreBarrier : public FBarrier {
public:
    explicit FSemaphoreBarrier(int32 count) : FBarrier(count) {}

    // Returns when `count` participants have called it in this cycle.
    void wait() override;
};

class FThresholdBarrier : public FBarrier {
public:
    // sleepers: how many participants of a cycle go to sleep at once instead of spinning.
    FThresholdBarrier(int32 count, int32 sleepers);
    ~FThresholdBarrier() override;

    // Returns once the progress counter has reached the threshold. The thread that finds it
    // reached opens the barrier for all; the last of `count` participants resets it.
    void wait() override;
    // Closed again, sleeper allowance refilled; the progress counter is the owner's to reset.
    virtual void reset();

    void setSleeperCount(int32 n);
    void setThreshold(int32 value);
    int32 getThreshold() const;
    // The owner's counter; the barrier only reads it. Change it through these two.
    int32* getProgress() const { return progress; }
    // Adds one (or n) to the progress counter and answers the new value.
    int32 advanceProgress();
    int32 addProgress(int32 n);
    void setProgress(int32 value);

protected:
    void sleep();

    int32 inside = 0;
    int32 blocked = 0;
    int32 go = 1;
    int32 sleepers;
    int32 sleepersInit;
    int32 opened = 0;
    int32 threshold = 0;
    int32* progress;
};
