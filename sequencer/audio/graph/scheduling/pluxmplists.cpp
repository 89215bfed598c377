#include "sequencer/audio/graph/scheduling/pluxmplists.h"

#include "sequencer/audio/graph/scheduling/pluxmpscheduler.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/render/pluxmpbarrierprocess.h"
#include "sequencer/base/threads/fbarrier.h"

#include <algorithm>

namespace {

// One level of a dealt list: its units and the barrier run that closes it.
struct Level {
    std::vector<PluxProcessUnit*> units;
    PluxMpBarrierProcess* barrier = nullptr;
    int32 entries = 0;
};

// Cuts entries into levels; false when a barrier run does not follow units or units follow
// the last run (a list the building never makes).
bool cutLevels(const std::vector<PluxProcessUnit*>& entries, std::vector<Level>& levels) {
    levels.clear();
    Level current;
    for (size_t i = 0; i < entries.size();) {
        PluxMpBarrierProcess* barrier = PluxMpLists::asBarrier(entries[i]);
        if (!barrier) {
            current.units.push_back(entries[i++]);
            continue;
        }
        if (current.units.empty()) return false;
        current.barrier = barrier;
        while (i < entries.size() && entries[i] == barrier) {
            ++current.entries;
            ++i;
        }
        levels.push_back(std::move(current));
        current = Level();
    }
    return current.units.empty();
}

std::vector<PluxProcessUnit*> entriesOf(const PluxUnitList& list) {
    return std::vector<PluxProcessUnit*>(list.data(), list.data() + list.count());
}

} // namespace

PluxMpLists::PluxMpLists(int32 threads) : threads(threads > 0 ? threads : 1) {
    schedulers.reserve(static_cast<size_t>(this->threads));
    for (int32 i = 0; i < this->threads; ++i) {
        auto* scheduler = new PluxMpScheduler(i, kRingSize);
        scheduler->setStopFlag(&released);
        schedulers.push_back(scheduler);
    }
    for (FThresholdBarrier*& gate : startBarriers) {
        gate = new FThresholdBarrier(this->threads, 0);
        gate->setThreshold(1);
    }
}

PluxMpLists::~PluxMpLists() {
    detachFromRoot();
    for (PluxMpScheduler* scheduler : schedulers) {
        scheduler->clear();
        scheduler->release();
    }
    for (PluxMpBarrierProcess* unit : barrierUnits) unit->release();
    for (FThresholdBarrier* gate : startBarriers) delete gate;
}

PluxMpBarrierProcess* PluxMpLists::asBarrier(PluxProcessUnit* entry) {
    return dynamic_cast<PluxMpBarrierProcess*>(entry);
}

PluxMpScheduler* PluxMpLists::getScheduler(int32 threadIndex) const {
    return threadIndex >= 0 && threadIndex < threads ? schedulers[static_cast<size_t>(threadIndex)] : nullptr;
}

FThresholdBarrier* PluxMpLists::getStartBarrier(int32 slot) const {
    return slot >= 0 && slot < kRingSize ? startBarriers[slot] : nullptr;
}

PluxMpBarrierProcess* PluxMpLists::getBarrierUnit(int32 index) const {
    return index >= 0 && index < countBarrierUnits() ? barrierUnits[static_cast<size_t>(index)] : nullptr;
}

// --- building ---------------------------------------------------------------------------------

PluxMpBarrierProcess* PluxMpLists::makeBarrierUnit(const String& name, PluxProcessRoot* root) {
    auto* unit = new PluxMpBarrierProcess(name, threads);
    barrierUnits.push_back(unit);
    if (root) root->addChild(unit);
    return unit;
}

int32 PluxMpLists::findBarrierAfter(const PluxUnitList& list, int32 index) {
    if (index < 0) return -1;
    for (int32 i = index + 1; i < list.count(); ++i)
        if (asBarrier(list.at(i))) return i;
    return -1;
}

void PluxMpLists::collectListedInputs(PluxProcessUnit* unit, const PluxUnitList& list,
                                      std::vector<PluxProcessUnit*>& inputs,
                                      std::vector<PluxProcessUnit*>& seen) {
    const int32 count = unit->countInputUnits();
    for (int32 i = 0; i < count; ++i) {
        PluxProcessUnit* input = unit->getInputUnit(i);
        if (!input || std::find(seen.begin(), seen.end(), input) != seen.end()) continue;
        seen.push_back(input);
        if (list.contains(input)) {
            inputs.push_back(input);
            continue;
        }
        // An input that is not listed itself (inactive, or not a child of the root) runs inside
        // a listed unit above it, if any, and takes its data from its own inputs.
        for (PluxProcessNode* above = input->getParent(); above; above = above->getParent()) {
            auto* holder = dynamic_cast<PluxProcessUnit*>(above);
            if (holder && list.contains(holder)) {
                if (std::find(inputs.begin(), inputs.end(), holder) == inputs.end()) inputs.push_back(holder);
                break;
            }
        }
        collectListedInputs(input, list, inputs, seen);
    }
}

bool PluxMpLists::holdsUnits(const PluxProcessNode* node) {
    for (int32 i = 0; i < node->countChildren(); ++i) {
        const PluxProcessNode* child = node->getChild(i);
        if (dynamic_cast<const PluxProcessUnit*>(child) || holdsUnits(child)) return true;
    }
    return false;
}

void PluxMpLists::collectListedReaders(PluxProcessUnit* holder, const PluxUnitList& list,
                                       std::vector<PluxProcessUnit*>& readers) {
    if (!holdsUnits(holder)) return;
    for (int32 e = 0; e < list.count(); ++e) {
        PluxProcessUnit* entry = list.at(e);
        if (asBarrier(entry)) continue;
        for (int32 i = 0; i < entry->countInputUnits(); ++i) {
            PluxProcessUnit* input = entry->getInputUnit(i);
            if (!input) continue;
            bool inside = false;
            for (PluxProcessNode* above = input->getParent(); above && !inside; above = above->getParent())
                inside = above == holder;
            if (inside && std::find(readers.begin(), readers.end(), entry) == readers.end()) {
                readers.push_back(entry);
                break;
            }
        }
    }
}

void PluxMpLists::placeInList(PluxProcessUnit* unit, PluxUnitList& list, PluxProcessRoot* root) {
    if (!unit || asBarrier(unit) || list.contains(unit)) return;
    std::vector<PluxProcessUnit*> inputs;
    std::vector<PluxProcessUnit*> seen;
    collectListedInputs(unit, list, inputs, seen);
    // A unit listed already that reads from a unit inside this one ran first in the single-thread
    // list, and must not share a level with this unit, which writes that inner unit's output.
    collectListedReaders(unit, list, inputs);
    if (inputs.empty()) {
        list.insertAt(0, unit);
        return;
    }
    int32 highest = -1;
    for (PluxProcessUnit* input : inputs) {
        const int32 barrier = findBarrierAfter(list, list.indexOf(input));
        if (barrier < 0) {
            // The unit starts a new level at the end, behind a new barrier run.
            String name;
            name.printf("barrier %d", countBarrierUnits());
            PluxMpBarrierProcess* run = makeBarrierUnit(name, root);
            for (int32 t = 0; t < threads; ++t) list.append(run);
            list.append(unit);
            return;
        }
        highest = std::max(highest, barrier);
    }
    // Just behind the run of one entry per thread.
    list.insertAt(highest + threads, unit);
}

void PluxMpLists::appendEndBarrier(PluxUnitList& list, PluxProcessRoot* root) {
    if (list.isEmpty() || endBarrier) return;
    endBarrier = makeBarrierUnit(String(kEndBarrierName), root);
    for (int32 t = 0; t < threads; ++t) list.append(endBarrier);
}

void PluxMpLists::thinBarrierRuns(PluxUnitList& list) {
    struct Tally {
        PluxMpBarrierProcess* barrier;
        int32 permits;
    };
    std::vector<Tally> tallies;
    auto tally = [&](PluxMpBarrierProcess* barrier) -> Tally& {
        for (Tally& t : tallies)
            if (t.barrier == barrier) return t;
        tallies.push_back({barrier, 0});
        return tallies.back();
    };
    std::vector<PluxProcessUnit*> copy = entriesOf(list);
    const std::vector<PluxProcessUnit*> original = copy;

    // Drops one entry of barrier's run in copy (never the end barrier's, never a run's last);
    // answers the index it removed, or -1.
    auto drop = [&](PluxMpBarrierProcess* barrier) -> int32 {
        if (barrier == endBarrier) return -1;
        auto first = std::find(copy.begin(), copy.end(), static_cast<PluxProcessUnit*>(barrier));
        if (first == copy.end() || first + 1 == copy.end() || *(first + 1) != barrier) return -1;
        auto last = first;
        while (last + 1 != copy.end() && *(last + 1) == barrier) ++last;
        const int32 at = static_cast<int32>(last - copy.begin());
        copy.erase(last);
        tally(barrier).permits = 0;
        return at;
    };

    for (size_t i = 0; i < copy.size(); ++i) {
        PluxMpBarrierProcess* barrier = asBarrier(copy[i]);
        if (!barrier) continue;
        int32 k = 1;
        for (size_t j = i; j > 0 && copy[j - 1] == copy[i]; --j) ++k;

        PluxMpBarrierProcess* remembered = nullptr;
        int32 units = 0;
        bool ended = false;
        size_t j = i + 1;
        while (j < copy.size() && copy[j] == barrier) ++j;
        while (j < copy.size()) {
            PluxMpBarrierProcess* next = asBarrier(copy[j]);
            if (!next) {
                if (++units >= k) {
                    // The k-th thread has work again after the remembered barrier: it waits
                    // there a whole level long, so one more waiter sleeps at once.
                    if (remembered) ++tally(remembered).permits;
                    ended = true;
                    break;
                }
                ++j;
                continue;
            }
            // The k-th thread found no work in the level before this run: it need not pass the
            // remembered barrier as well.
            if (remembered) {
                const int32 at = drop(remembered);
                if (at >= 0 && static_cast<size_t>(at) < j) --j;
            }
            remembered = next;
            units = 0;
            while (j < copy.size() && copy[j] == next) ++j;
        }
        if (!ended && remembered) drop(remembered);
    }

    list.clear();
    for (PluxProcessUnit* entry : copy) list.append(entry);
    if (!reachesAllWork(list)) {
        // Keep the full runs: every thread passes every barrier.
        list.clear();
        for (PluxProcessUnit* entry : original) list.append(entry);
        return;
    }
    for (PluxMpBarrierProcess* unit : barrierUnits) {
        const int32 entries = static_cast<int32>(std::count(copy.begin(), copy.end(), unit));
        if (entries != unit->getParticipants()) unit->setParticipants(entries);
    }
    for (const Tally& t : tallies) t.barrier->setSpinSetting(t.permits);
}

bool PluxMpLists::reachesAllWork(const PluxUnitList& list) const {
    std::vector<Level> levels;
    if (!cutLevels(entriesOf(list), levels)) return false;
    for (size_t l = 0; l < levels.size(); ++l) {
        const int32 here = std::min<int32>(threads, static_cast<int32>(levels[l].units.size()));
        const int32 next = l + 1 < levels.size()
                               ? std::min<int32>(threads, static_cast<int32>(levels[l + 1].units.size()))
                               : 0;
        // Thread j works in level l only when it passes the barriers before and after it; it is
        // dealt units there when j is below the level's unit count.
        if (levels[l].entries < std::max(std::max(here, next), 1)) return false;
        if (levels[l].entries > threads) return false;
    }
    return levels.empty() || levels.back().entries == threads;
}

bool PluxMpLists::distribute(const PluxUnitList& list, int32 size) {
    blockSize = size;
    parallel = false;
    serialOrder.clear();
    std::vector<Level> levels;
    if (list.isEmpty() || !cutLevels(entriesOf(list), levels) || levels.empty()) return false;
    levelCount = static_cast<int32>(levels.size());

    for (PluxMpScheduler* scheduler : schedulers) {
        scheduler->allocateLevels(levelCount);
        for (int32 l = 0; l < levelCount; ++l)
            scheduler->reserveLevel(l, static_cast<int32>(levels[static_cast<size_t>(l)].units.size()));
    }
    for (int32 l = 0; l < levelCount; ++l) {
        Level& level = levels[static_cast<size_t>(l)];
        level.barrier->setThreshold(static_cast<int32>(level.units.size()));
        int32 d = 0;
        for (PluxProcessUnit* unit : level.units) {
            schedulers[static_cast<size_t>(d)]->addOwnUnit(l, unit);
            d = (d + 1) % threads;
        }
        level.barrier->makeClones(kRingSize - 1);
        for (int32 e = 0; e < level.entries && e < threads; ++e) {
            PluxMpScheduler* scheduler = schedulers[static_cast<size_t>(e)];
            scheduler->setBarrier(0, l, level.barrier);
            for (int32 slot = 1; slot < kRingSize; ++slot)
                scheduler->setBarrier(slot, l, level.barrier->getClone(slot - 1));
        }
    }

    std::vector<PluxMpScheduler*> peers(schedulers.begin() + 1, schedulers.end());
    schedulers[0]->setPeers(peers);
    for (int32 i = 1; i < threads; ++i) {
        peers.clear();
        peers.push_back(schedulers[0]);
        for (int32 j = 1; j < threads; ++j)
            if (j != i) peers.push_back(schedulers[static_cast<size_t>(j)]);
        schedulers[static_cast<size_t>(i)]->setPeers(peers);
    }
    serialOrder.clear();
    for (const Level& level : levels)
        serialOrder.insert(serialOrder.end(), level.units.begin(), level.units.end());
    parallel = true;
    return true;
}

void PluxMpLists::runSerially() {
    for (PluxProcessUnit* unit : serialOrder) {
        unit->setThreadIndex(0);
        unit->process();
    }
}

void PluxMpLists::detachFromRoot() {
    for (PluxMpBarrierProcess* unit : barrierUnits) {
        auto* root = dynamic_cast<PluxProcessRoot*>(unit->getParent());
        if (!root) continue;
        for (int32 i = 0; i < unit->countClones(); ++i) root->removeChild(unit->getClone(i));
        root->removeChild(unit);
    }
}

// --- the block road ---------------------------------------------------------------------------

void PluxMpLists::prepareSlot(int32 slot) {
    PluxMpScheduler* own = schedulers[0];
    for (int32 l = 0; l < levelCount; ++l)
        if (PluxMpBarrierProcess* barrier = own->getBarrier(slot, l)) barrier->clearProgress();
    if (FThresholdBarrier* gate = getStartBarrier(slot)) gate->setProgress(0);
}

void PluxMpLists::openStartBarrier(int32 slot) {
    if (FThresholdBarrier* gate = getStartBarrier(slot)) {
        gate->advanceProgress();
        gate->wait();
    }
}

void PluxMpLists::releaseAll() {
    released.store(true, std::memory_order_release);
    for (FThresholdBarrier* gate : startBarriers) {
        // A gate the audio thread has counted up is open already. The others are opened in the
        // audio thread's place (its arrival included), which wakes every slave sleeping there.
        if (std::atomic_ref<int32>(*gate->getProgress()).load() >= gate->getThreshold()) continue;
        gate->advanceProgress();
        gate->wait();
    }
}
