// The realtime slave threads that share each audio block with the audio thread.
//
// `PluxWorkerThread` is the engine's block thread: bound to one processor, it runs one
// scheduler's share of every block (`PluxMpScheduler`) and keeps its place in the ring of eight
// block slots (ring index and the block's sample position). `PluxRealtimeSlave`, named
// "PLUX Realtime Slave <p>" after its processor p, waits at the start barrier of its ring slot,
// runs its share of the block and moves on to the next slot, until the root stops it.
//
// Ownership and lifetime: the root's multiprocessing state makes a new slave object for every
// start (a thread runs once), attaches the lists of the current build (`PluxMpLists`, one
// reference, held until the object is deleted) and deletes the object on the main thread once
// the thread has ended. A slave that does not end when asked is left behind: the object and
// the lists it holds stay alive until it has ended, so nothing is freed under it.
//
// Scheduling: the slave mirrors the audio thread's policy and priority where the device layer
// can tell them; otherwise it takes priority level 5 (high priority) or 4 and joins "Pro Audio"
// (critical or high). The first application happens when the thread starts, before the thread
// marks itself as realtime (`FRealtimeThread`, set until it leaves its loop). A change asked
// for later (`updateSettings`) is applied by the slave itself between blocks, where only the
// mirrored form can be applied without allocating; a change of the fallback form takes effect
// at the slave's next start.
//
// Threads: construction, `attach`, `updateSettings`, `requestStop` and deletion on the main
// thread; `run` on the slave's own thread (no allocation, no lock, no I/O inside its loop).
#pragma once

#include "sequencer/base/threads/fthread.h"

#include <atomic>

class PluxMpLists;
class PluxMpScheduler;

class PluxWorkerThread : public FThread {
public:
    static constexpr int32 kRingSize = 8;

    // processorIndex -1: every processor of the process.
    PluxWorkerThread(const char8* name, int32 threadIndex, int32 processorIndex);
    ~PluxWorkerThread() override;

    // Ring index and sample position 0; the root calls it before it starts the thread.
    virtual void reset();
    // A power of two (the root passes 8).
    void setRingSize(int32 n);

    int32 getThreadIndex() const { return threadIndex; }
    int32 getProcessorIndex() const { return processorIndex; }
    int32 getRingSize() const { return ringSize; }
    // Any thread.
    int32 getRingIndex() const { return ringIndex.load(std::memory_order_acquire); }
    int64 getSamplePosition() const { return samplePosition.load(std::memory_order_acquire); }
    bool isRunning() const { return running.load(std::memory_order_acquire); }

    // The calling thread's floating-point control state (rounding, flush-to-zero,
    // denormals-are-zero; 0 where the processor has none). The slaves take over the audio
    // thread's for every block, so a unit computes the same bits whichever thread runs it.
    // Any thread; no system call.
    static uint32 readFloatMode();
    static void applyFloatMode(uint32 mode);

protected:
    // Binds the calling thread to its processor (the whole process for -1); a processor
    // outside the process's affinity mask keeps the previous binding.
    void bindProcessor();

    std::atomic<int64> samplePosition{0};
    std::atomic<int32> ringIndex{0};
    std::atomic<bool> running{false};
    int32 ringSize = kRingSize;
    int32 threadIndex;
    int32 processorIndex;
};

class PluxRealtimeSlave : public PluxWorkerThread {
public:
    static constexpr uint32 kExitCode = 0x9999;

    // How the slave schedules itself: the audio thread's policy and priority when known, else
    // the fallback levels.
    struct Settings {
        bool highPriority = false;
        bool schedulingKnown = false;
        int32 policy = 0;
        int32 priority = 0;
    };

    // "PLUX Realtime Slave <processorIndex>", bound to that processor. threadIndex is the slave's
    // place among the threads of a block (1 ..; 0 is the audio thread).
    PluxRealtimeSlave(int32 threadIndex, int32 processorIndex);
    ~PluxRealtimeSlave() override;

    // Main thread, before start: the lists to run (a reference is held until deletion).
    void attach(PluxMpLists* lists);
    PluxMpLists* getLists() const { return lists; }
    // Main thread: the settings to apply; counts the wanted generation up.
    void updateSettings(const Settings& settings);
    // Main thread: the loop ends at its next look (the caller opens the start barriers).
    void requestStop() { stopRequested.store(true, std::memory_order_release); }
    bool isStopRequested() const { return stopRequested.load(std::memory_order_acquire); }
    // True while the slave runs its share of a block.
    bool isInsideBlock() const { return insideBlock.load(std::memory_order_acquire); }
    int32 getSettingsGenerationSeen() const { return generationSeen.load(std::memory_order_acquire); }
    int32 getSettingsGenerationWanted() const { return generationWanted.load(std::memory_order_acquire); }

    // The loop; returns kExitCode.
    uint32 run() override;

    // Test seam: called on the slave's thread after each block it ran, before it moves to the
    // next ring slot (null: none). A hook that blocks stalls the slave between blocks.
    using LoopHook = void (*)(PluxRealtimeSlave* slave, int64 blockPosition);
    static void setLoopHookForTests(LoopHook hook);
    // Test seam: called on the slave's thread as it starts, before it reports running (null:
    // none). A hook that blocks makes a slave that is slow to come up.
    using StartHook = void (*)(PluxRealtimeSlave* slave);
    static void setStartHookForTests(StartHook hook);

private:
    // starting: the first application, which may allocate (before the realtime mark).
    void applySettings(bool starting);

    PluxMpLists* lists = nullptr;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> insideBlock{false};
    std::atomic<int32> generationWanted{0};
    std::atomic<int32> generationSeen{0};
    std::atomic<bool> highPriority{false};
    std::atomic<bool> schedulingKnown{false};
    std::atomic<int32> policy{0};
    std::atomic<int32> priority{0};
};
