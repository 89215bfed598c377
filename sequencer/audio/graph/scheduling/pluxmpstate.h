// `PluxMpState`: the process root's multiprocessing state: the realtime slaves (one per further
// usable processor, at most 31), the lists of the current build and the slaves left behind.
//
// The slave records live while multiprocessing is on. Each resume gives every record a new
// thread (`PluxRealtimeSlave`) on the lists just built; each suspend stops the threads, waiting
// up to 2000 ms for each. A thread that does not end in time is left behind: it keeps its
// thread object and its lists (schedulers, barriers, barrier units) alive, and is deleted only
// once it has ended; the next resume gives its processor a new thread. Nothing is ever freed
// under a running thread; threads still running when the state goes are kept for the rest of
// the process.
//
// Threads: everything on the main thread, except `processBlock` (the audio thread, or the
// exporter's thread while offline) and `isBusy` (any thread).
#pragma once

#include "sequencer/audio/render/pluxrealtimeslave.h"

#include <vector>

class PluxMpLists;
class PluxProcessRoot;
class PluxUnitList;

struct PluxMpState {
    static constexpr int32 kMaxSlaves = 31;
    static constexpr int32 kRingSize = 8;
    // Milliseconds suspend waits for each slave to end.
    static constexpr int32 kSlaveStopTimeout = 2000;
    // Milliseconds resume waits for each new slave to report running, and its poll step.
    static constexpr int32 kSlaveStartTimeout = 2000;
    static constexpr int32 kSlaveStartPoll = 20;

    // One slave: its place among the block's threads, its processor and its current thread
    // (null while the root is suspended).
    struct Slave {
        int32 threadIndex = 0;
        int32 processor = 0;
        PluxRealtimeSlave* thread = nullptr;
    };

    // What the audio thread's block step did.
    enum BlockResult : int32 {
        kNotHandled, // no parallel lists: the single-thread list runs
        kProcessed,
        kOverload, // a slave still occupies the slot the block would prepare after the wait:
                   // nothing processed
    };

    PluxMpState() = default;
    ~PluxMpState();
    PluxMpState(const PluxMpState&) = delete;
    PluxMpState& operator=(const PluxMpState&) = delete;

    // --- slaves (main thread) ---

    // Records for processors 1 .. usable - 1 that are in the affinity mask, at most 31; false
    // when none could be made.
    bool createSlaves(int32 usable);
    // Stops and forgets every slave (threads that do not end are left behind).
    void destroySlaves();
    int32 countSlaves() const { return static_cast<int32>(slaves.size()); }
    const Slave& getSlave(int32 index) const { return slaves[static_cast<size_t>(index)]; }
    // Stores the settings for every slave and hands them to the running threads.
    void setSettings(const PluxRealtimeSlave::Settings& next);
    const PluxRealtimeSlave::Settings& getSettings() const { return settings; }
    // Suspend: every thread leaves its loop; each gets up to the stop time-out to end.
    void stopSlaves();
    // Resume, after the lists were built: a new thread per slave, reset and started; waits
    // until each runs. When one does not, the lists run serially on the audio thread.
    void startSlaves();
    // Deletes the threads left behind that have ended meanwhile.
    void reapLeftBehind();
    int32 countLeftBehind() const { return static_cast<int32>(leftBehind.size()); }

    // --- lists (main thread) ---

    // The lists being built (made for slaves + 1 threads on first use).
    PluxMpLists* listsForBuilding();
    // Completes mainList (end barrier, thinning) and deals it out; false (no parallel lists,
    // mainList without barrier entries) when there is nothing to share.
    bool buildLists(PluxUnitList& mainList, PluxProcessRoot* root, int32 blockSize);
    // Takes the barrier units out of the tree and lets go of the lists.
    void tearDownLists();
    PluxMpLists* getLists() const { return lists; }

    // --- the block road ---

    // One block at position in ring slot barrierIndex, which moves on to the next slot. A slave
    // still in the slot the block prepares (seven blocks behind: woken late, or preempted, while
    // the blocks came faster than it could follow) is waited for, spinning, up to
    // slotWaitNanoseconds (the root gives one block period); only a slave that stays longer
    // makes an overload.
    BlockResult processBlock(int32& barrierIndex, int64 position, int64 slotWaitNanoseconds = 0);
    // True when no slave occupies the slot after barrierIndex; polls each millisecond up to
    // timeout, or the test seam's time-out when one is set (processOffline).
    bool waitForSlaves(int32 barrierIndex, int32 timeout) const;
    // True while a slave runs its share of a block.
    bool isBusy() const;

    // Test seams: the milliseconds stopSlaves waits for each slave (below 0 restores 2000), that
    // startSlaves waits for each slave to run (below 0 restores 2000), and that waitForSlaves
    // waits instead of the caller's time-out (below 0: the caller's again).
    static void setSlaveStopTimeoutForTests(int32 milliseconds);
    static void setSlaveStartTimeoutForTests(int32 milliseconds);
    static void setOfflineSlaveTimeoutForTests(int32 milliseconds);

private:
    // True when some current slave occupies ring slot slot.
    bool isSlotOccupied(int32 slot) const;
    // True once no slave occupies slot, false when one still does after limit nanoseconds;
    // spins (no system call but the clock's).
    bool waitForSlot(int32 slot, int64 limit) const;
    void leaveBehind(PluxRealtimeSlave* thread);

    std::vector<Slave> slaves;
    PluxMpLists* lists = nullptr;
    std::vector<PluxRealtimeSlave*> leftBehind;
    PluxRealtimeSlave::Settings settings;
};
