#include "sequencer/base/threads/fbarrier.h"

#include "sequencer/base/threads/fatomic.h"
#include "sequencer/base/time/systemclock.h"

#include <atomic>
#include <cerrno>
#include <sched.h>
#include <unistd.h>

int32 barrierSpinTime = -1;

namespace {

// Pauses the opener spends waiting for the participants inside before it yields.
constexpr int32 kOpenerSpins = 1000;

// Flags that other threads write with plain stores in the original layout; read and written
// through atomic references so that the spin loops always see fresh values.
inline int32 loadFlag(const int32* flag) {
    return std::atomic_ref<int32>(*const_cast<int32*>(flag)).load(std::memory_order_seq_cst);
}
inline void storeFlag(int32* flag, int32 value) {
    std::atomic_ref<int32>(*flag).store(value, std::memory_order_seq_cst);
}

// The processors set in this process's affinity mask.
int32 usableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int32 n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32>(online) : 1;
}

void computeBarrierSpinTime() {
    if (loadFlag(&barrierSpinTime) >= 0) return;
    int32 half = usableProcessorCount() / 2;
    storeFlag(&barrierSpinTime, 25 * (half > 2 ? half : 2));
}

} // namespace

bool spinWaitForZero(const int32* flag, int32 microseconds) {
    if (loadFlag(flag) == 0) return true;
    int64 start = getSystemNanoseconds();
    int64 limit = static_cast<int64>(microseconds) * 1000;
    while (true) {
        cpuPause();
        if (loadFlag(flag) == 0) return true;
        if (microseconds >= 0 && getSystemNanoseconds() - start >= limit) return false;
    }
}

// ---------------------------------------------------------------------------------------------

FBarrier::FBarrier(int32 count) : count(count) {
    const bool first = sem_init(&semaphores[0], 0, 0) == 0;
    const bool second = sem_init(&semaphores[1], 0, 0) == 0;
    valid = first && second;
}

FBarrier::~FBarrier() {
    sem_destroy(&semaphores[0]);
    sem_destroy(&semaphores[1]);
}

bool FBarrier::isValid() const {
    return valid;
}

void FBarrier::sleepOn(int32 index) {
    while (sem_wait(&semaphores[index]) != 0 && errno == EINTR) {
    }
}

void FBarrier::wake(int32 index, int32 n) {
    for (int32 i = 0; i < n; ++i) sem_post(&semaphores[index]);
}

// ---------------------------------------------------------------------------------------------

void FSemaphoreBarrier::wait() {
    int32 i = loadFlag(&phase);
    int32 a = atomicIncrement(&arrived);
    if (a == count - 1) {
        storeFlag(&arrived, 0);
        if (count > 1) wake(i, count - 1);
    } else {
        sleepOn(i);
    }
    // Every participant flips the phase before it leaves, so one that comes back for the next
    // cycle already waits on the other semaphore and cannot take a release of this one.
    atomicCompareExchange(&phase, i, 1 - i);
}

// ---------------------------------------------------------------------------------------------

FThresholdBarrier::FThresholdBarrier(int32 count, int32 sleepers)
    : FBarrier(count), sleepers(sleepers), sleepersInit(sleepers), progress(new int32(0)) {
    calibrateCycleCounter();
    computeBarrierSpinTime();
}

FThresholdBarrier::~FThresholdBarrier() {
    delete progress;
}

void FThresholdBarrier::setSleeperCount(int32 n) {
    storeFlag(&sleepersInit, n);
    storeFlag(&sleepers, n);
}

void FThresholdBarrier::setThreshold(int32 value) {
    storeFlag(&threshold, value);
}
int32 FThresholdBarrier::getThreshold() const {
    return loadFlag(&threshold);
}
int32 FThresholdBarrier::advanceProgress() {
    return atomicIncrement(progress) + 1;
}
int32 FThresholdBarrier::addProgress(int32 n) {
    return std::atomic_ref<int32>(*progress).fetch_add(n) + n;
}
void FThresholdBarrier::setProgress(int32 value) {
    storeFlag(progress, value);
}

void FThresholdBarrier::sleep() {
    // Registered as blocked before it leaves `inside`: the opener waits until `inside` is 0 and
    // then sees every sleeper it has to release.
    atomicIncrement(&blocked);
    atomicDecrement(&inside);
    sleepOn(0);
}

void FThresholdBarrier::wait() {
    if (!progress) return;
    atomicIncrement(&inside);
    if (loadFlag(progress) < loadFlag(&threshold)) {
        int32 s = atomicDecrement(&sleepers);
        if (s > 0) {
            sleep();
        } else if (spinWaitForZero(&go, loadFlag(&barrierSpinTime))) {
            atomicDecrement(&inside);
        } else {
            sleep();
        }
    } else {
        atomicDecrement(&inside);
        if (atomicCompareExchange(&opened, 0, 1)) {
            storeFlag(&go, 0);
            // A participant between its arrival and its decision may have been preempted on
            // this processor: after a short spin, give it the processor.
            for (int32 spins = 0; loadFlag(&inside) != 0; ++spins) {
                if (spins < kOpenerSpins)
                    cpuPause();
                else
                    sched_yield();
            }
            storeFlag(&go, 1);
            int32 n = std::atomic_ref<int32>(blocked).exchange(0);
            if (n > 0) wake(0, n);
        }
    }
    if (atomicIncrement(&arrived) == count - 1) reset();
}

void FThresholdBarrier::reset() {
    storeFlag(&arrived, 0);
    storeFlag(&inside, 0);
    storeFlag(&sleepers, loadFlag(&sleepersInit));
    storeFlag(&opened, 0);
}
