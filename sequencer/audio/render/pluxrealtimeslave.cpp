/*
 * Runs a worker's share of each block in a loop: wait at the slot's start barrier, take over the
 * float mode, run the scheduler, step to the next slot. The main thread reaches the running loop
 * through atomics: a generation counter announces new settings, and a stop flag is looked at
 * before and after the wait. The lists must be attached before the thread starts, since run
 * returns at once without them and reads its scheduler and block size from them just once.
 */
#include "sequencer/audio/render/pluxrealtimeslave.h"

#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/audio/graph/scheduling/pluxmpscheduler.h"
#include "sequencer/base/threads/fbarrier.h"
#include "sequencer/base/threads/frealtimethread.h"

#include <sched.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

std::atomic<PluxRealtimeSlave::LoopHook> loopHook{nullptr};
std::atomic<PluxRealtimeSlave::StartHook> startHook{nullptr};

String slaveName(int32 processorIndex) {
    String name;
    name.printf("PLUX Realtime Slave %d", processorIndex);
    return name;
}

} // namespace

PluxWorkerThread::PluxWorkerThread(const char8* name, int32 threadIndex, int32 processorIndex)
    : FThread(name), threadIndex(threadIndex), processorIndex(processorIndex) {}

PluxWorkerThread::~PluxWorkerThread() = default;

void PluxWorkerThread::reset() {
    ringIndex.store(0, std::memory_order_release);
    samplePosition.store(0, std::memory_order_release);
}

void PluxWorkerThread::setRingSize(int32 n) {
    // 8 & 7 is 0, so 8 is taken; 6 & 5 is 4, so 6 is refused and the old size stays. The loop in
    // run wraps its slot with ringSize - 1 as a mask, which works only for powers of two.
    if (n > 0 && (n & (n - 1)) == 0) ringSize = n;
}

uint32 PluxWorkerThread::readFloatMode() {
#if defined(__x86_64__) || defined(__i386__)
    // The control bits of MXCSR, without the sticky exception flags.
    return _mm_getcsr() & ~uint32(0x3F);
#elif defined(__aarch64__)
    uint64 fpcr = 0;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    return static_cast<uint32>(fpcr);
#else
    return 0;
#endif
}

void PluxWorkerThread::applyFloatMode(uint32 mode) {
#if defined(__x86_64__) || defined(__i386__)
    // Keeps the exception flags this thread has raised, the low six bits, and replaces only the
    // control bits.
    _mm_setcsr((_mm_getcsr() & uint32(0x3F)) | mode);
#elif defined(__aarch64__)
    const uint64 fpcr = mode;
    asm volatile("msr fpcr, %0" : : "r"(fpcr));
#else
    (void)mode;
#endif
}

void PluxWorkerThread::bindProcessor() {
    // A time-sharing thread bound to one processor waits there whenever another process's
    // thread has that processor's turn (milliseconds), while other processors may be idle: only
    // a realtime thread, which takes its processor from time-sharing ones at once, is bound to
    // its own. FThread::setAffinity leaves the binding alone for a processor outside the
    // process's mask.
    const int policy = sched_getscheduler(0);
    setAffinity(policy == SCHED_FIFO || policy == SCHED_RR ? processorIndex : -1);
}

// ---------------------------------------------------------------------------------------------

PluxRealtimeSlave::PluxRealtimeSlave(int32 threadIndex, int32 processorIndex)
    : PluxWorkerThread(slaveName(processorIndex).text8(), threadIndex, processorIndex) {}

PluxRealtimeSlave::~PluxRealtimeSlave() {
    if (lists) lists->release();
}

void PluxRealtimeSlave::attach(PluxMpLists* next) {
    // Taking the new reference first keeps the lists alive when the same object is attached again.
    if (next) next->addRef();
    if (lists) lists->release();
    lists = next;
}

void PluxRealtimeSlave::updateSettings(const Settings& settings) {
    highPriority.store(settings.highPriority, std::memory_order_relaxed);
    schedulingKnown.store(settings.schedulingKnown, std::memory_order_relaxed);
    policy.store(settings.policy, std::memory_order_relaxed);
    priority.store(settings.priority, std::memory_order_relaxed);
    // Goes last: a slave that reads the new number with acquire also sees the four values stored
    // before it. If another update lands while the slave is applying them, the number differs
    // again on the next pass and the settings are applied once more.
    generationWanted.fetch_add(1, std::memory_order_release);
}

void PluxRealtimeSlave::setLoopHookForTests(LoopHook hook) {
    loopHook.store(hook, std::memory_order_release);
}

void PluxRealtimeSlave::setStartHookForTests(StartHook hook) {
    startHook.store(hook, std::memory_order_release);
}

void PluxRealtimeSlave::applySettings(bool starting) {
    const bool high = highPriority.load(std::memory_order_relaxed);
    if (schedulingKnown.load(std::memory_order_relaxed)) {
        setThreadScheduling(getHandle(), policy.load(std::memory_order_relaxed),
                            priority.load(std::memory_order_relaxed));
    } else if (starting) {
        // The multimedia registration allocates its record: only before the realtime mark.
        setPriority(high ? kTimeCritical : kHigher);
        setProAudio(true, high);
    }
    // Comes after the scheduling change because it looks at the thread's current policy to choose
    // between one processor and the whole process.
    bindProcessor();
}

uint32 PluxRealtimeSlave::run() {
    if (!lists) return kExitCode;
    if (StartHook hook = startHook.load(std::memory_order_acquire)) hook(this);
    bindProcessor();
    // The generation is read before the settings are applied, so an update arriving in between is
    // applied again in the loop and not counted as seen.
    generationSeen.store(generationWanted.load(std::memory_order_acquire), std::memory_order_release);
    applySettings(true);
    FRealtimeThread::mark();
    running.store(true, std::memory_order_release);

    PluxMpScheduler* scheduler = lists->getScheduler(threadIndex);
    const int32 blockSize = lists->getBlockSize();
    while (!isStopRequested()) {
        const int32 wanted = generationWanted.load(std::memory_order_acquire);
        if (wanted != generationSeen.load(std::memory_order_relaxed)) {
            applySettings(false);
            generationSeen.store(wanted, std::memory_order_release);
        }
        const int32 slot = ringIndex.load(std::memory_order_relaxed);
        const int64 position = samplePosition.load(std::memory_order_relaxed);
        if (FThresholdBarrier* gate = lists->getStartBarrier(slot)) gate->wait();
        // A stop opens the barrier without a block to run, so the flag is checked again before the
        // scheduler is used.
        if (isStopRequested()) break;
        const uint32 floatMode = lists->getFloatMode();
        if (floatMode != readFloatMode()) applyFloatMode(floatMode);
        if (scheduler) {
            insideBlock.store(true, std::memory_order_release);
            scheduler->run(slot, position);
            insideBlock.store(false, std::memory_order_release);
        }
        if (LoopHook hook = loopHook.load(std::memory_order_acquire)) hook(this, position);
        // With eight slots, slot 7 is followed by (7 + 1) & 7 = 0, while the position keeps
        // growing by one block. The two stores are separate, so another thread may briefly see the
        // new slot with the old position.
        ringIndex.store((slot + 1) & (ringSize - 1), std::memory_order_release);
        samplePosition.store(position + blockSize, std::memory_order_release);
    }
    running.store(false, std::memory_order_release);
    // The realtime work ends here; what follows is the thread's own ending (its state lock).
    FRealtimeThread::unmark();
    return kExitCode;
}
