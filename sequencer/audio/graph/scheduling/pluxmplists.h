// `PluxMpLists`: the process lists of one build when the audio thread and the realtime slaves
// share every block: the main list cut into levels by barrier units, one scheduler per thread
// with its dealt share, the barrier units with their clones (one per ring slot), and the eight
// start barriers that let the slaves into each block.
//
// Building (main thread, while the root is suspended, at every resume):
// - `placeInList` (from the units' collect): a unit goes just behind the barrier run that
//   follows all of its inputs, or, when one input has none behind it, behind a new barrier run
//   ("barrier <n>", one entry per thread) appended at the end; a unit without inputs goes first.
//   An input that is not listed (a unit inside another unit) counts as the listed unit that
//   holds it; a holder placed after a consumer of its inner unit counts that consumer as input.
// - `appendEndBarrier`: the "realtime end barrier", once per thread, closes a non-empty list.
// - `thinBarrierRuns`: a thread that would only wait through a run of thin levels leaves one
//   barrier out (one entry fewer, one participant fewer), and a barrier a thread reaches long
//   before its next work lets one more waiter sleep at once. A result in which some thread
//   would have work it cannot reach is refused and the full runs are kept.
// - `distribute`: thresholds, clones, and the units dealt in turn to the schedulers.
//
// Ownership: reference counted. The root's multiprocessing state holds the lists of the current
// build, and each slave thread holds the lists it runs on, so a slave left behind keeps its
// schedulers, barriers and barrier units alive until it is deleted. Everything is freed on the
// main thread (the last holder is the state or a slave thread object, both deleted there).
// `detachFromRoot` takes the barrier units out of the process tree without freeing them.
//
// Threads: building and teardown on the main thread; `prepareSlot`, `openStartBarrier` and the
// schedulers on the block road (no allocation, no lock but the schedulers' spin locks);
// `releaseAll` on the main thread while the block road is stopped.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <atomic>
#include <vector>

class FThresholdBarrier;
class PluxMpBarrierProcess;
class PluxMpScheduler;
class PluxProcessNode;
class PluxProcessRoot;
class PluxProcessUnit;
class PluxUnitList;
class String;

class PluxMpLists : public FObject {
public:
    FOBJECT_TYPE(PluxMpLists, FObject)

    static constexpr int32 kRingSize = 8;
    static constexpr const char8* kEndBarrierName = "realtime end barrier";

    // One scheduler per thread (thread index 0 is the audio thread's) and eight start barriers,
    // each for all threads with a threshold of 1 and every waiter spinning first.
    explicit PluxMpLists(int32 threads);
    ~PluxMpLists() override;

    int32 countThreads() const { return threads; }

    // --- building (main thread) ---

    void placeInList(PluxProcessUnit* unit, PluxUnitList& list, PluxProcessRoot* root);
    // Nothing for an empty list.
    void appendEndBarrier(PluxUnitList& list, PluxProcessRoot* root);
    void thinBarrierRuns(PluxUnitList& list);
    // Cuts list into levels, sets each closing barrier's threshold to its level's unit count,
    // makes the clones and deals units and barrier entries to the schedulers, which learn their
    // peers: the root's scheduler asks the slaves' in order, each slave's asks the root's first,
    // then the other slaves'. False (nothing dealt) for an empty list or one whose runs do not
    // separate levels.
    bool distribute(const PluxUnitList& list, int32 blockSize);
    // Removes the barrier units and their clones from the root's children; they stay alive
    // for as long as these lists do.
    void detachFromRoot();

    // --- the block road ---

    // Dealt to the schedulers and shared between the threads.
    bool isParallel() const { return parallel; }
    // The dealt units run serially on the audio thread from now on (a slave did not start).
    void fallBackToSerial() { parallel = false; }
    // True when distribute dealt a list (parallel or, after a fall-back, serial).
    bool isDealt() const { return !serialOrder.empty(); }
    // Audio thread: every dealt unit once, in list order, as thread 0.
    void runSerially();
    int32 getBlockSize() const { return blockSize; }
    PluxMpScheduler* getScheduler(int32 threadIndex) const;
    FThresholdBarrier* getStartBarrier(int32 slot) const;
    // Audio thread: clears the progress of slot's barrier units (as the root's scheduler knows
    // them) and of its start barrier, before the slot's next block.
    void prepareSlot(int32 slot);
    // Audio thread: counts start barrier slot up and passes it, which lets the slaves in.
    void openStartBarrier(int32 slot);
    // The audio thread's floating-point control state, published with each block (before its
    // start barrier opens) for the slaves to take over.
    void setFloatMode(uint32 mode) { floatMode.store(mode, std::memory_order_relaxed); }
    uint32 getFloatMode() const { return floatMode.load(std::memory_order_relaxed); }
    // Main thread, the block road stopped: every scheduler leaves its block at its next unit and
    // every start barrier is opened, so no slave stays inside these lists.
    void releaseAll();
    bool isReleased() const { return released.load(std::memory_order_acquire); }

    // --- queries (main thread, tests) ---

    // The barrier units made for this build, in the order they were made (the end barrier last).
    int32 countBarrierUnits() const { return static_cast<int32>(barrierUnits.size()); }
    PluxMpBarrierProcess* getBarrierUnit(int32 index) const;
    PluxMpBarrierProcess* getEndBarrier() const { return endBarrier; }
    // Levels of the dealt list (0 before distribute).
    int32 countLevels() const { return levelCount; }

    // The barrier behind a list entry, or null for a unit.
    static PluxMpBarrierProcess* asBarrier(PluxProcessUnit* entry);

    // A new barrier unit of this build for every thread, a child of root (when given); the
    // caller appends it to the list once per thread.
    PluxMpBarrierProcess* makeBarrierUnit(const String& name, PluxProcessRoot* root);

private:
    // Index of the first barrier entry after index, or -1.
    static int32 findBarrierAfter(const PluxUnitList& list, int32 index);
    // The listed units unit depends on: its inputs when listed, else, through an unlisted input,
    // that input's listed inputs.
    static void collectListedInputs(PluxProcessUnit* unit, const PluxUnitList& list,
                                    std::vector<PluxProcessUnit*>& inputs,
                                    std::vector<PluxProcessUnit*>& seen);
    // True when a unit hangs somewhere below node.
    static bool holdsUnits(const PluxProcessNode* node);
    // The listed units that have an input inside holder (which runs it), added to readers once.
    static void collectListedReaders(PluxProcessUnit* holder, const PluxUnitList& list,
                                     std::vector<PluxProcessUnit*>& readers);
    // True when every thread reaches all the work it may be dealt in list.
    bool reachesAllWork(const PluxUnitList& list) const;

    int32 threads;
    int32 blockSize = 0;
    int32 levelCount = 0;
    bool parallel = false;
    std::atomic<bool> released{false};
    std::atomic<uint32> floatMode{0};
    // One reference each.
    std::vector<PluxMpScheduler*> schedulers;
    std::vector<PluxMpBarrierProcess*> barrierUnits;
    // The dealt units in list order (no barriers), for the serial fall-back.
    std::vector<PluxProcessUnit*> serialOrder;
    PluxMpBarrierProcess* endBarrier = nullptr;
    FThresholdBarrier* startBarriers[kRingSize] = {};
};
