#include "sequencer/audio/graph/scheduling/pluxmpstate.h"

#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/audio/graph/scheduling/pluxmpscheduler.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/base/threads/fatomic.h"
#include "sequencer/base/time/systemclock.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int32> slaveStopTimeout{PluxMpState::kSlaveStopTimeout};
std::atomic<int32> slaveStartTimeout{PluxMpState::kSlaveStartTimeout};
std::atomic<int32> offlineSlaveTimeout{-1};

// Slaves still running when their state went: never deleted, since they may touch their
// object and their lists until they end. Reachable, so leak checkers do not report them.
std::vector<PluxRealtimeSlave*>& abandonedSlaves() {
    static auto* list = new std::vector<PluxRealtimeSlave*>;
    return *list;
}

} // namespace

PluxMpState::~PluxMpState() {
    destroySlaves();
    tearDownLists();
    reapLeftBehind();
    for (PluxRealtimeSlave* thread : leftBehind) abandonedSlaves().push_back(thread);
    leftBehind.clear();
}

void PluxMpState::setSlaveStopTimeoutForTests(int32 milliseconds) {
    slaveStopTimeout.store(milliseconds < 0 ? kSlaveStopTimeout : milliseconds, std::memory_order_relaxed);
}

void PluxMpState::setSlaveStartTimeoutForTests(int32 milliseconds) {
    slaveStartTimeout.store(milliseconds < 0 ? kSlaveStartTimeout : milliseconds, std::memory_order_relaxed);
}

void PluxMpState::setOfflineSlaveTimeoutForTests(int32 milliseconds) {
    offlineSlaveTimeout.store(milliseconds < 0 ? -1 : milliseconds, std::memory_order_relaxed);
}

// --- slaves -------------------------------------------------------------------------------------

bool PluxMpState::createSlaves(int32 usable) {
    destroySlaves();
    for (int32 i = 1; i < usable && countSlaves() < kMaxSlaves; ++i) {
        if (!isProcessorUsable(i)) continue;
        Slave slave;
        slave.threadIndex = countSlaves() + 1;
        slave.processor = i;
        slaves.push_back(slave);
    }
    return !slaves.empty();
}

void PluxMpState::destroySlaves() {
    stopSlaves();
    slaves.clear();
}

void PluxMpState::setSettings(const PluxRealtimeSlave::Settings& next) {
    settings = next;
    for (Slave& slave : slaves)
        if (slave.thread) slave.thread->updateSettings(settings);
}

void PluxMpState::leaveBehind(PluxRealtimeSlave* thread) {
    // Its loop ends when it wakes (its stop was requested and its lists released); until then
    // it keeps the object and, through it, its lists.
    leftBehind.push_back(thread);
}

void PluxMpState::stopSlaves() {
    bool any = false;
    for (Slave& slave : slaves) {
        if (!slave.thread) continue;
        slave.thread->requestStop();
        any = true;
    }
    if (any)
        for (Slave& slave : slaves)
            if (slave.thread)
                if (PluxMpLists* running = slave.thread->getLists()) running->releaseAll();
    const int32 timeout = slaveStopTimeout.load(std::memory_order_relaxed);
    for (Slave& slave : slaves) {
        PluxRealtimeSlave* thread = slave.thread;
        if (!thread) continue;
        slave.thread = nullptr;
        if (thread->waitDone(timeout))
            delete thread;
        else
            leaveBehind(thread);
    }
    reapLeftBehind();
}

void PluxMpState::startSlaves() {
    reapLeftBehind();
    if (!lists || !lists->isParallel()) return;
    for (Slave& slave : slaves) {
        auto* thread = new PluxRealtimeSlave(slave.threadIndex, slave.processor);
        thread->setRingSize(kRingSize);
        thread->attach(lists);
        thread->updateSettings(settings);
        thread->reset();
        thread->start();
        slave.thread = thread;
    }
    bool allRunning = true;
    const int32 timeout = slaveStartTimeout.load(std::memory_order_relaxed);
    for (Slave& slave : slaves) {
        int32 waited = 0;
        while (!slave.thread->isRunning() && waited < timeout) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSlaveStartPoll));
            waited += kSlaveStartPoll;
        }
        if (!slave.thread->isRunning()) allRunning = false;
    }
    // A participant that never arrives would hold every barrier of its slots: without it the
    // block runs on the audio thread alone.
    if (!allRunning) lists->fallBackToSerial();
}

void PluxMpState::reapLeftBehind() {
    for (size_t i = 0; i < leftBehind.size();) {
        if (leftBehind[i]->waitDone(0)) {
            delete leftBehind[i];
            leftBehind.erase(leftBehind.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// --- lists --------------------------------------------------------------------------------------

PluxMpLists* PluxMpState::listsForBuilding() {
    if (!lists) lists = new PluxMpLists(countSlaves() + 1);
    return lists;
}

bool PluxMpState::buildLists(PluxUnitList& mainList, PluxProcessRoot* root, int32 blockSize) {
    if (!lists || mainList.isEmpty()) {
        tearDownLists();
        return false;
    }
    lists->appendEndBarrier(mainList, root);
    lists->thinBarrierRuns(mainList);
    if (lists->distribute(mainList, blockSize)) return true;
    // Nothing to share: the single-thread list takes the units alone.
    for (int32 i = mainList.count() - 1; i >= 0; --i)
        if (PluxMpLists::asBarrier(mainList.at(i))) mainList.removeAt(i);
    tearDownLists();
    return false;
}

void PluxMpState::tearDownLists() {
    if (!lists) return;
    lists->detachFromRoot();
    lists->release();
    lists = nullptr;
}

// --- the block road -----------------------------------------------------------------------------

bool PluxMpState::isSlotOccupied(int32 slot) const {
    for (const Slave& slave : slaves)
        if (slave.thread && slave.thread->getRingIndex() == slot) return true;
    return false;
}

bool PluxMpState::waitForSlot(int32 slot, int64 limit) const {
    if (!isSlotOccupied(slot)) return true;
    if (limit <= 0) return false;
    const int64 start = getSystemNanoseconds();
    // Without a clock the wait could not end.
    if (start == 0) return false;
    while (isSlotOccupied(slot)) {
        if (getSystemNanoseconds() - start >= limit) return false;
        cpuPause();
    }
    return true;
}

PluxMpState::BlockResult PluxMpState::processBlock(int32& barrierIndex, int64 position,
                                                   int64 slotWaitNanoseconds) {
    if (!lists || !lists->isDealt()) return kNotHandled;
    if (!lists->isParallel()) {
        lists->runSerially();
        return kProcessed;
    }
    const int32 next = (barrierIndex + 1) & (kRingSize - 1);
    // A slave seven blocks behind still works in the slot this block would prepare. The audio
    // thread does not wait for the slaves at the end of a block (it takes their units over), so
    // a device that delivers the next block at once (a free-running one, or a driver catching
    // up) outruns a slave whose wake-up takes a few short blocks: it gets the block's period to
    // move on before processing stops.
    if (!waitForSlot(next, slotWaitNanoseconds)) return kOverload;
    lists->prepareSlot(next);
    lists->setFloatMode(PluxRealtimeSlave::readFloatMode());
    lists->openStartBarrier(barrierIndex);
    lists->getScheduler(0)->run(barrierIndex, position);
    barrierIndex = next;
    return kProcessed;
}

bool PluxMpState::waitForSlaves(int32 barrierIndex, int32 timeout) const {
    if (!lists || !lists->isParallel()) return true;
    const int32 seam = offlineSlaveTimeout.load(std::memory_order_relaxed);
    if (seam >= 0) timeout = seam;
    const int32 next = (barrierIndex + 1) & (kRingSize - 1);
    for (int32 waited = 0; isSlotOccupied(next); ++waited) {
        if (waited >= timeout) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool PluxMpState::isBusy() const {
    for (const Slave& slave : slaves)
        if (slave.thread && slave.thread->isInsideBlock()) return true;
    return false;
}
