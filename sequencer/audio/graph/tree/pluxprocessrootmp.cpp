// The multiprocessing side of the process root: with multiprocessing on, the audio thread and
// one realtime slave per further usable processor share every block. The process list is cut
// into levels by barrier units and dealt to one scheduler per thread; the slaves enter each
// block through the start barrier of its ring slot (graph/pluxmpstate.h, graph/pluxmplists.h).
#include "sequencer/audio/graph/tree/pluxprocessroot.h"

#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/audio/graph/scheduling/pluxmpstate.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/render/pluxmpbarrierprocess.h"

#include <sched.h>

void PluxProcessRoot::mpCreate() {
    if (!mpState) mpState = new PluxMpState;
}

void PluxProcessRoot::mpDestroy() {
    const bool wasOn = multiprocessing.exchange(false);
    pinAudioThread.store(false, std::memory_order_release);
    // Stops the slaves and lets go of the lists; a slave that does not end keeps its own.
    delete mpState;
    mpState = nullptr;
    if (wasOn) engineDeviceSide()->setDriverThreadProcessor(-1);
}

void PluxProcessRoot::mpSetMultiprocessing(bool on) {
    if (!mpState || on == multiprocessing.load(std::memory_order_acquire)) return;
    suspend();
    bool active = false;
    if (on) {
        const int32 usable = countUsableProcessors();
        active = usable >= 2 && mpState->createSlaves(usable);
    } else {
        mpState->destroySlaves();
    }
    // The audio thread keeps processor 0 (unless it is known to share processors by time,
    // mpRefreshSlaveSettings); the slaves take 1 and up.
    engineDeviceSide()->setDriverThreadProcessor(active ? 0 : -1);
    multiprocessing.store(active, std::memory_order_release);
    pinAudioThread.store(active, std::memory_order_release);
    mpRefreshSlaveSettings();
    scheduleResume();
}

void PluxProcessRoot::mpStopSlaves() {
    if (mpState) mpState->stopSlaves();
}

void PluxProcessRoot::mpTearDownLists() {
    if (mpState) mpState->tearDownLists();
}

bool PluxProcessRoot::mpBuildLists(PluxUnitList& mainList) {
    if (!mpState) return false;
    if (!multiprocessing.load(std::memory_order_acquire)) {
        mpState->tearDownLists();
        return false;
    }
    return mpState->buildLists(mainList, this, blockSize);
}

void PluxProcessRoot::placeInList(PluxProcessUnit* unit, PluxUnitList& list) {
    if (multiprocessing.load(std::memory_order_acquire))
        mpPlaceInList(unit, list);
    else
        list.append(unit);
}

PluxProcessUnit* PluxProcessRoot::createBarrier(const String& name) {
    if (!mpState || !multiprocessing.load(std::memory_order_acquire)) return nullptr;
    return mpState->listsForBuilding()->makeBarrierUnit(name, this);
}

PluxProcessUnit* PluxProcessRoot::getProcessOrderEntry(int32 index) const {
    return index >= 0 && index < countProcessOrder() ? processOrder[static_cast<size_t>(index)] : nullptr;
}

void PluxProcessRoot::mpPlaceInList(PluxProcessUnit* unit, PluxUnitList& list) {
    if (!mpState) {
        list.append(unit);
        return;
    }
    mpState->listsForBuilding()->placeInList(unit, list, this);
}

void PluxProcessRoot::mpStartSlaves() {
    if (!mpState || !multiprocessing.load(std::memory_order_acquire)) return;
    // The audio thread's scheduling may have become known since the last start.
    mpRefreshSlaveSettings();
    mpState->startSlaves();
}

bool PluxProcessRoot::mpProcessBlock() {
    if (!mpState || !multiprocessing.load(std::memory_order_acquire)) return false;
    // The device side pins the driver's thread to processor 0 (setDriverThreadProcessor).
    if (pinAudioThread.load(std::memory_order_relaxed))
        pinAudioThread.store(false, std::memory_order_relaxed);
    // A slave that lags gets up to one block period to leave the slot the block prepares.
    const int64 period = sampleRate > 0.0 ? static_cast<int64>(double(blockSize) * 1e9 / sampleRate) : 0;
    switch (mpState->processBlock(barrierIndex, processedSamples(), period)) {
    case PluxMpState::kNotHandled:
        return false;
    case PluxMpState::kOverload:
        // A slave seven blocks behind for longer than a period: blocks only advance the clock until the next
        // resume, and the mixer device restarts the engine.
        overloadStop.store(true);
        engineMixerSide()->signalProcessingStall();
        return true;
    case PluxMpState::kProcessed:
        break;
    }
    return true;
}

bool PluxProcessRoot::mpWaitForSlavesOffline() {
    if (!mpState || !multiprocessing.load(std::memory_order_acquire)) return true;
    return mpState->waitForSlaves(barrierIndex, kOfflineSlaveTimeout);
}

int32 PluxProcessRoot::mpCountSlaves() const {
    return mpState && multiprocessing.load(std::memory_order_acquire) ? mpState->countSlaves() : 0;
}

bool PluxProcessRoot::mpIsBusy() const {
    return mpState && mpState->isBusy();
}

void PluxProcessRoot::mpRefreshSlaveSettings() {
    if (!mpState) return;
    IEngineDeviceSide* device = engineDeviceSide();
    PluxRealtimeSlave::Settings settings;
    settings.highPriority = device->getProcessLevel() > 0;
    int32 policy = 0;
    int32 priority = 0;
    if (device->getProcessThreadScheduling(&policy, &priority) == kResultOk) {
        settings.schedulingKnown = true;
        settings.policy = policy;
        settings.priority = priority;
    }
    mpState->setSettings(settings);
    // A time-sharing audio thread bound to processor 0 waits whenever another process has that
    // processor's turn, with other processors idle: it is bound only when it runs realtime or
    // its scheduling is not known (the slaves decide the same for themselves).
    if (multiprocessing.load(std::memory_order_acquire) && settings.schedulingKnown)
        device->setDriverThreadProcessor(settings.policy == SCHED_FIFO || settings.policy == SCHED_RR ? 0
                                                                                                      : -1);
}
