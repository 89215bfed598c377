/*
 * Each thread drives its own scheduler through a block by asking `pick` for one entry after
 * another until none is left. Own units are taken from the front of a level's list, while peers
 * remove units from the back through `giveUp`, so the list counts and the position in the block
 * change only under the spin lock once threads run. Set-up has an order: `allocateLevels` sizes
 * everything, then `reserveLevel` makes room, and only then can `addOwnUnit` and `setBarrier`
 * store anything.
 */
#include "sequencer/audio/graph/scheduling/pluxmpscheduler.h"

#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/render/pluxmpbarrierprocess.h"

PluxMpScheduler::PluxMpScheduler(int32 threadIndex, int32 ringSize)
    : ringSize(ringSize > 0 ? ringSize : kRingSize), threadIndex(threadIndex) {}

PluxMpScheduler::~PluxMpScheduler() = default;

void PluxMpScheduler::allocateLevels(int32 count) {
    levelCount = count > 0 ? count : 0;
    ownLists.assign(static_cast<size_t>(levelCount), {});
    ownCounts.assign(static_cast<size_t>(levelCount), 0);
    barrierTable.assign(static_cast<size_t>(levelCount) * static_cast<size_t>(ringSize), nullptr);
    taken = 0;
    blockPosition = 0;
    ringSlot = 0;
    stealCursor = 0;
    currentLevel = 0;
    ownListExhausted = false;
}

void PluxMpScheduler::reserveLevel(int32 level, int32 capacity) {
    if (level < 0 || level >= levelCount) return;
    // Filling the full room with nulls now lets `takeOver` store units by index during a block
    // without allocating.
    ownLists[static_cast<size_t>(level)].assign(static_cast<size_t>(capacity > 0 ? capacity : 0), nullptr);
    ownCounts[static_cast<size_t>(level)] = 0;
}

bool PluxMpScheduler::addOwnUnit(int32 level, PluxProcessUnit* unit) {
    if (level < 0 || level >= levelCount || !unit) return false;
    std::vector<PluxProcessUnit*>& own = ownLists[static_cast<size_t>(level)];
    int32& n = ownCounts[static_cast<size_t>(level)];
    if (n >= static_cast<int32>(own.size())) return false;
    own[static_cast<size_t>(n++)] = unit;
    return true;
}

void PluxMpScheduler::setBarrier(int32 slot, int32 level, PluxMpBarrierProcess* barrier) {
    if (slot < 0 || slot >= ringSize || level < 0 || level >= levelCount) return;
    // One row per slot: with 5 levels, slot 2 and level 1 give entry 2 * 5 + 1 = 11.
    barrierTable[static_cast<size_t>(slot) * static_cast<size_t>(levelCount) + static_cast<size_t>(level)] =
        barrier;
}

void PluxMpScheduler::setPeers(const std::vector<PluxMpScheduler*>& list) {
    peers = list;
}

void PluxMpScheduler::clear() {
    allocateLevels(0);
    peers.clear();
}

int32 PluxMpScheduler::countOwnUnits(int32 level) const {
    return level >= 0 && level < levelCount ? ownCounts[static_cast<size_t>(level)] : 0;
}

PluxProcessUnit* PluxMpScheduler::getOwnUnit(int32 level, int32 index) const {
    // The bound is the count, not the reserved room, because `giveUp` leaves the old pointer
    // behind the count.
    if (index < 0 || index >= countOwnUnits(level)) return nullptr;
    return ownLists[static_cast<size_t>(level)][static_cast<size_t>(index)];
}

PluxMpBarrierProcess* PluxMpScheduler::getBarrier(int32 slot, int32 level) const {
    if (slot < 0 || slot >= ringSize || level < 0 || level >= levelCount) return nullptr;
    return barrierTable[static_cast<size_t>(slot) * static_cast<size_t>(levelCount) +
                        static_cast<size_t>(level)];
}

PluxMpScheduler* PluxMpScheduler::getPeer(int32 index) const {
    return index >= 0 && index < countPeers() ? peers[static_cast<size_t>(index)] : nullptr;
}

// ---------------------------------------------------------------------------------------------

void PluxMpScheduler::run(int32 slot, int64 position) {
    {
        // Peers read these fields in `giveUp`, so they must see the new block's position, level
        // and taken count change together.
        FSpinLockGuard guard(lock);
        ringSlot = slot;
        blockPosition = position;
        currentLevel = 0;
        taken = 0;
        ownListExhausted = false;
        stealCursor = 0;
        // A run ended by the stop flag can leave units uncounted; they must not count in this
        // block.
        finished = 0;
    }
    while (!(stopFlag && stopFlag->load(std::memory_order_acquire))) {
        // `pick` only ever sets this to true, so it starts false for each entry.
        bool barrier = false;
        PluxProcessUnit* unit = pick(barrier);
        if (!unit) return;
        unit->setThreadIndex(threadIndex);
        unit->process();
        if (!barrier) ++finished;
    }
}

PluxProcessUnit* PluxMpScheduler::pick(bool& barrier) {
    if (currentLevel >= levelCount) return nullptr;
    // A thread that does not pass this level's barrier has no work in it.
    if (!getBarrier(ringSlot, currentLevel)) return advanceLevel(barrier);
    if (!ownListExhausted)
        if (PluxProcessUnit* unit = takeOwn()) return unit;
    if (PluxProcessUnit* unit = takeOver()) return unit;
    return advanceLevel(barrier);
}

PluxProcessUnit* PluxMpScheduler::takeOwn() {
    FSpinLockGuard guard(lock);
    const size_t level = static_cast<size_t>(currentLevel);
    if (taken < ownCounts[level]) return ownLists[level][static_cast<size_t>(taken++)];
    ownListExhausted = true;
    return nullptr;
}

PluxProcessUnit* PluxMpScheduler::takeOver() {
    for (; stealCursor < countPeers(); ++stealCursor) {
        PluxProcessUnit* unit = peers[static_cast<size_t>(stealCursor)]->giveUp(blockPosition, currentLevel);
        if (!unit) continue;
        // Taken only after `giveUp` has released the peer's lock; two threads taking from each
        // other could otherwise deadlock.
        FSpinLockGuard guard(lock);
        const size_t level = static_cast<size_t>(currentLevel);
        int32& n = ownCounts[level];
        // Every unit of a level fits into every thread's list of it.
        if (n < static_cast<int32>(ownLists[level].size())) {
            ownLists[level][static_cast<size_t>(n++)] = unit;
            // Counts the unit as already taken: with 2 of 2 taken it becomes 3 of 3, so no peer
            // gets it again in this block.
            ++taken;
        }
        return unit;
    }
    return nullptr;
}

PluxProcessUnit* PluxMpScheduler::advanceLevel(bool& barrier) {
    FSpinLockGuard guard(lock);
    // The units this thread finished in the level it leaves count on that level's barrier at
    // once: one atomic addition on the line every thread shares instead of one per unit. The
    // level's barrier opens as before, when the last of its units is counted; a thread with
    // units in a level always passes its barrier.
    if (finished > 0 && currentLevel < levelCount)
        if (PluxMpBarrierProcess* closing = getBarrier(ringSlot, currentLevel))
            closing->advanceProgress(finished);
    finished = 0;
    // A level without a barrier is passed over together with the next level's units. With barriers
    // at levels 0 and 2 only, the thread goes from barrier 0 straight to barrier 2, because it
    // never waited for level 1 to finish.
    while (currentLevel < levelCount) {
        PluxMpBarrierProcess* closing = getBarrier(ringSlot, currentLevel);
        ++currentLevel;
        taken = 0;
        ownListExhausted = false;
        stealCursor = 0;
        if (closing) {
            barrier = true;
            return closing;
        }
    }
    return nullptr;
}

PluxProcessUnit* PluxMpScheduler::giveUp(int64 position, int32 level) {
    FSpinLockGuard guard(lock);
    if (level < 0 || level >= levelCount || position < blockPosition) return nullptr;
    int32& n = ownCounts[static_cast<size_t>(level)];
    if (n == 0) return nullptr;
    // While this scheduler is still in an older block, its level and taken count say nothing about
    // the peer's block, so both checks are skipped.
    const bool olderBlock = blockPosition < position;
    if (!olderBlock && currentLevel > level) return nullptr;
    if (!olderBlock && currentLevel == level && taken >= n) return nullptr;
    // With 3 units and 1 taken, the peer gets index 2 and the count drops to 2.
    return ownLists[static_cast<size_t>(level)][static_cast<size_t>(--n)];
}
