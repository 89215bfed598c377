// `PluxMpScheduler`: one thread's share of a block when the audio thread and the realtime slaves
// process it together. The root's scheduler has thread index 0; every slave runs one of its own.
//
// The process list is cut into levels by barrier units; the units of one level are independent.
// Every scheduler holds, per level, its own list of units (dealt in turn when the lists are
// built) and a barrier table: ring slot x level, the barrier unit (or clone) that closes the
// level in that slot, or null where this thread does not pass that barrier. `run` works through
// the levels of one block: own units first, then units taken over from the back of the peers'
// lists, then the level's barrier, which waits until the whole level is done. A thread counts
// the units it finished on the level's barrier once, as it leaves the level for the barrier. A
// unit taken over stays with the faster thread in the following blocks.
//
// Ownership: reference counted; the lists of one build (all schedulers, barriers and barrier
// units) are held together by the build, which a slave left behind keeps alive. The units are
// not owned: the process root holds them while the lists exist.
//
// Threads: set-up on the main thread while no thread runs the lists. `run` on the thread the
// scheduler belongs to, `giveUp` on its peers; both allocate nothing and take only spin locks
// (a thread holds its own lock or one peer's, never two at once).
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/fspinlock.h"

#include <atomic>
#include <vector>

class PluxMpBarrierProcess;
class PluxProcessUnit;

class PluxMpScheduler : public CmObject {
public:
    FOBJECT_TYPE(PluxMpScheduler, CmObject)

    static constexpr int32 kRingSize = 8;

    explicit PluxMpScheduler(int32 threadIndex, int32 ringSize = kRingSize);
    ~PluxMpScheduler() override;

    // --- set-up (main thread) ---

    // levelCount levels, own lists empty, barrier table cleared.
    void allocateLevels(int32 levelCount);
    // Room for capacity units in the own list of level (the level's unit count: every unit of
    // the level may end up here).
    void reserveLevel(int32 level, int32 capacity);
    // Appends unit to the own list of level (within the reserved room).
    bool addOwnUnit(int32 level, PluxProcessUnit* unit);
    void setBarrier(int32 slot, int32 level, PluxMpBarrierProcess* barrier);
    // The other threads' schedulers, in the order this one asks them for work. Not owned.
    void setPeers(const std::vector<PluxMpScheduler*>& peers);
    // No levels, no peers.
    void clear();
    // run returns before its next unit once *flag reads true (null: never).
    void setStopFlag(const std::atomic<bool>* flag) { stopFlag = flag; }

    // --- the block (the scheduler's own thread) ---

    // Processes this thread's share of the block at blockPosition in ring slot slot.
    void run(int32 slot, int64 blockPosition);

    // --- asked by a peer (the peer's thread) ---

    // Gives up the last own unit of level for the block at blockPosition: only when that block
    // is not older than this scheduler's, and this scheduler either is at that level and has
    // not taken the unit yet, or is at an earlier level, or runs an older block. The unit
    // leaves this scheduler's list. Null when none.
    PluxProcessUnit* giveUp(int64 blockPosition, int32 level);

    // --- queries (main thread, or tests while no thread runs) ---

    int32 getThreadIndex() const { return threadIndex; }
    int32 getRingSize() const { return ringSize; }
    int32 countLevels() const { return levelCount; }
    int32 countOwnUnits(int32 level) const;
    PluxProcessUnit* getOwnUnit(int32 level, int32 index) const;
    PluxMpBarrierProcess* getBarrier(int32 slot, int32 level) const;
    int32 countPeers() const { return static_cast<int32>(peers.size()); }
    PluxMpScheduler* getPeer(int32 index) const;

private:
    // The next unit to process, or null when the block is done; barrier says whether it is the
    // barrier that closes a level.
    PluxProcessUnit* pick(bool& barrier);
    PluxProcessUnit* takeOwn();
    PluxProcessUnit* takeOver();
    PluxProcessUnit* advanceLevel(bool& barrier);

    FSpinLock lock;
    // Per level: room for the level's units, and how many of them are this thread's.
    std::vector<std::vector<PluxProcessUnit*>> ownLists;
    std::vector<int32> ownCounts;
    // ringSize rows x levelCount columns.
    std::vector<PluxMpBarrierProcess*> barrierTable;
    std::vector<PluxMpScheduler*> peers;
    const std::atomic<bool>* stopFlag = nullptr;
    int32 taken = 0;
    // Units of the current level this thread processed and has not yet counted on the level's
    // barrier (advanceLevel counts them).
    int32 finished = 0;
    int64 blockPosition = 0;
    int32 ringSize;
    int32 ringSlot = 0;
    int32 stealCursor = 0;
    int32 levelCount = 0;
    int32 currentLevel = 0;
    int32 threadIndex;
    bool ownListExhausted = false;
};
