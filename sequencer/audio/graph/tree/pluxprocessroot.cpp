#include "sequencer/audio/graph/tree/pluxprocessroot.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/scheduling/pluxperformance.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/foundation/modules/fpowermanager.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

CMOBJECT_REGISTER(PluxProcessRoot, PluxProcessNode, 0)

namespace {

std::atomic<PluxProcessRoot*> globalRoot{nullptr};
std::atomic<int32> suspendTimeout{PluxProcessRoot::kSuspendTimeout};

const OneTimeProcedure rootStartUp(true, &PluxProcessRoot::startUp, "PluxProcessRoot", 0);
const OneTimeProcedure rootShutDown(false, &PluxProcessRoot::shutDown, "PluxProcessRoot", 50);

constexpr int32 kSharedBufferAlignment = 64;
// The longest sub-block: 5 ms of samples.
constexpr double kSubBlockSeconds = 0.005;

using Clock = std::chrono::steady_clock;

int64 millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

float* allocateSharedBuffer(int32 samples) {
    size_t bytes = static_cast<size_t>(std::max(samples, 1)) * sizeof(float);
    bytes = (bytes + kSharedBufferAlignment - 1) / kSharedBufferAlignment * kSharedBufferAlignment;
    return static_cast<float*>(std::aligned_alloc(kSharedBufferAlignment, bytes));
}

} // namespace

PluxProcessRoot::PluxProcessRoot()
    : PluxProcessNode(String("processing root")), fillKernel(new DspBufferKernel) {
    timer = PluxProcessTimer::getProcessTimer();
    if (timer) timer->addRef();
    createSegmentLists();
    mpCreate();
}

PluxProcessRoot::~PluxProcessRoot() {
    if (disableCpuEnergySaving)
        if (FPowerManager* power = FPowerManager::instance()) power->setAudioPowerScheme(false);
    mpDestroy();
    tearDownLists();
    std::free(scratchBuffer);
    std::free(silenceBuffer);
    scratchBuffer = nullptr;
    silenceBuffer = nullptr;
    destroySegmentLists();
    delete fillKernel;
    fillKernel = nullptr;
    if (timer) timer->release();
    PluxProcessRoot* self = this;
    globalRoot.compare_exchange_strong(self, nullptr);
}

PluxProcessRoot* PluxProcessRoot::instance() {
    return globalRoot.load(std::memory_order_acquire);
}

bool PluxProcessRoot::startUp() {
    if (!globalRoot.load()) globalRoot.store(new PluxProcessRoot, std::memory_order_release);
    return true;
}

bool PluxProcessRoot::shutDown() {
    PluxProcessRoot* root = globalRoot.exchange(nullptr);
    if (!root) return true;
    // The disk threads use the instance inside read sections: it is released once every section
    // that may have found it has ended. Called from inside a section itself, the caller cannot
    // wait for the others; the reclaimer then releases it later, on the thread that collects.
    if (FReclaimer::isReading()) {
        FReclaimer::retire(root, [](void* object) { static_cast<PluxProcessRoot*>(object)->release(); });
        return true;
    }
    // Here the release stays on the calling thread: the entry only marks the point the readers
    // have to pass.
    FReclaimer::retire(root, [](void*) {});
    FReclaimer::synchronize();
    root->release();
    return true;
}

tresult PluxProcessRoot::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IProcessCallback::iid) {
        addRef();
        *obj = static_cast<IProcessCallback*>(this);
        return kResultOk;
    }
    return PluxProcessNode::queryInterface(iid, obj);
}

//------------------------------------------------------------------------------------------------
// The block road

int32 PluxProcessRoot::onAudioBlock(int64 systemTime, int64 driverPosition) {
    return onAudioBlockFrames(systemTime, driverPosition, 0);
}

int32 PluxProcessRoot::onAudioBlockFrames(int64 systemTime, int64 driverPosition, int32 frames) {
    callbackSeen.store(true, std::memory_order_release);
    // Sequentially consistent with suspend's store of stopAcknowledged: either suspend sees
    // this block inside the callback, or this block sees the acknowledgement.
    inCallback.store(true);
    if (offline.load(std::memory_order_acquire)) {
        // The exporter's thread owns the stream position while offline; the realtime blocks of
        // that time are no part of the timeline the recorders see.
        expectedDriverPosition = -1;
        inCallback.store(false, std::memory_order_release);
        return 0;
    }
    const int64 lost = takeLostSamples(driverPosition);
    if (stopAcknowledged.load() || overloadStop.load()) {
        passUnprocessed(systemTime, driverPosition, lost,
                        frames > 0 ? frames : clockBlockSize.load(std::memory_order_relaxed));
        inCallback.store(false, std::memory_order_release);
        return 0;
    }
    // The block's configuration, read before this block can acknowledge a stop: from the
    // acknowledgement on, the main thread may set up the engine anew.
    const int32 size = blockSize;
    const double rate = sampleRate;
    if (frames > 0 && frames != size) {
        // The engine's buffers and rings are set up for another length: processing would put
        // the block's frames out of place. It passes on the timeline unprocessed; a stop asked
        // for meanwhile is acknowledged, since no unit runs.
        passUnprocessed(systemTime, driverPosition, lost, frames);
        if (stopRequested.load()) {
            restartPending.store(true, std::memory_order_release);
            stopAcknowledged.store(true);
        }
        inCallback.store(false, std::memory_order_release);
        return 0;
    }
    if (lost > 0) streamSampleCount.fetch_add(lost, std::memory_order_acq_rel);
    expectedDriverPosition = driverPosition + size;
    if (timer) timer->advance(systemTime, driverPosition, size);
    const int64 start = LoadMeter::begin();
    if (restartPending.load(std::memory_order_acquire)) {
        // The notification walks the units' children: it counts as inside the block, so that a
        // unit's halt waits for it (process sets the flag again and clears it).
        inProcess.store(true);
        restartNotify();
        process();
        restartPending.store(false, std::memory_order_release);
    } else if (stopRequested.load()) {
        inProcess.store(true);
        stopNotify();
        process();
        restartPending.store(true, std::memory_order_release);
        stopAcknowledged.store(true);
    } else {
        process();
    }
    const int64 end = LoadMeter::end(size, rate);
    PerformanceAnalyser& analyser = PerformanceAnalyser::instance();
    if (analyser.isMeasuring()) analyser.record(start, end);
    inCallback.store(false, std::memory_order_release);
    return 0;
}

bool PluxProcessRoot::process() {
    // Sequentially consistent with a unit's halt, which looks at it after asking for the halt.
    inProcess.store(true);
    engineMixerSide()->onProcessBlock(blockSize, sampleRate);
    const int64 position = getSamplePosition(false);
    updateProcessContext(sampleRate, samplePeriod, isRunning(), PluxProcessTimer::nowNanoseconds(), position);
    if (!mpProcessBlock()) {
        for (int32 i = 0; i < singleThreadCount; ++i) {
            PluxProcessUnit* unit = singleThreadUnits[i];
            unit->setThreadIndex(0);
            unit->process();
        }
    }
    processedSampleCount.fetch_add(blockSize, std::memory_order_acq_rel);
    streamSampleCount.fetch_add(blockSize, std::memory_order_acq_rel);
    inProcess.store(false, std::memory_order_release);
    return true;
}

void PluxProcessRoot::passUnprocessed(int64 systemTime, int64 driverPosition, int64 lost, int32 frames) {
    if (timer) timer->advance(systemTime, driverPosition, frames);
    // The block is not processed, yet it passes on the timeline: the stream counts on, so what is
    // stamped after it shows the stretch as a gap.
    streamSampleCount.fetch_add(lost + frames, std::memory_order_acq_rel);
    expectedDriverPosition = driverPosition + frames;
}

int64 PluxProcessRoot::takeLostSamples(int64 driverPosition) {
    if (driverPositionReset.exchange(false, std::memory_order_acq_rel)) expectedDriverPosition = -1;
    if (expectedDriverPosition < 0 || driverPosition <= expectedDriverPosition) return 0;
    const int64 lost = driverPosition - expectedDriverPosition;
    // A jump beyond any buffer a driver drops (a new numbering) is no loss that can be told.
    // Every block passes here, also while a set-up changes the node's rate.
    const double rate = publishedSampleRate.load(std::memory_order_relaxed);
    const double limit = kMaxLostSeconds * (rate > 0.0 ? rate : 48000.0);
    return static_cast<double>(lost) <= limit ? lost : 0;
}

//------------------------------------------------------------------------------------------------
// Suspend and resume

void PluxProcessRoot::suspend() {
    if (suspendCount != 0) {
        ++suspendCount;
        return;
    }
    stopAudioThread();
    mpStopSlaves();
    stopProcessing();
    suspendCount = 1;
    suspended.store(true, std::memory_order_release);
}

void PluxProcessRoot::stopAudioThread() {
    IEngineDeviceSide* device = engineDeviceSide();
    const auto start = Clock::now();
    const int64 limit = suspendTimeout.load(std::memory_order_relaxed);
    bool handshake = false;
    bool acknowledged = false;
    bool overloaded = false;
    if (device->isDriverRunning() && !offline.load() && !overloadStop.load() && callbackSeen.load()) {
        handshake = true;
        stopRequested.store(true);
        while (!(acknowledged = stopAcknowledged.load())) {
            // A block that stopped processing for overload acknowledges nothing; the blocks
            // after it only advance the clock, so only that block has to pass.
            if ((overloaded = overloadStop.load())) break;
            // A driver that stopped (or was lost) delivers no more blocks: no need to wait.
            if (!device->isDriverRunning() || millisecondsSince(start) >= limit) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    stopRequested.store(false);
    stopAcknowledged.store(true);
    // An offline block that began before the store runs to its end; later ones see the root
    // suspended and only move on.
    while (inOfflineBlock.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (acknowledged) return;

    // No acknowledgement: from now on every block only advances the clock, but one may still be
    // inside the callback (it began before the store above). Wait for it within the time left;
    // a driver that does not come back is stopped, which returns only when no block runs.
    bool blockRunning = inCallback.load();
    while (blockRunning && millisecondsSince(start) < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        blockRunning = inCallback.load();
    }
    if ((handshake && !overloaded) || blockRunning) {
        device->stopDriver();
        driverStoppedBySuspend = true;
        // The driver's numbering after its restart says nothing about the time in between.
        forgetDriverPosition();
    }
}

void PluxProcessRoot::resume() {
    if (suspendCount != 1) {
        suspendCount = std::max(suspendCount - 1, 0);
        return;
    }
    tearDownLists();
    rebuildRequested = false;
    buildLists();
    runPendingConnectPasses();
    suspended.store(false, std::memory_order_release);
    startProcessing();
    processedSampleCount.store(0, std::memory_order_release);
    barrierIndex = 0;
    buildFirstSegments();
    mpStartSlaves();
    suspendCount = 0;
    stopRequested.store(false);
    stopAcknowledged.store(false);
    overloadStop.store(false);
    if (driverStoppedBySuspend) {
        driverStoppedBySuspend = false;
        engineDeviceSide()->startDriver();
    }
}

void PluxProcessRoot::scheduleResume() {
    ++pendingResumes;
}

void PluxProcessRoot::applyPendingResumes() {
    refreshTransportState();
    // A measurement the audio thread ended is written here, on the main thread.
    PerformanceAnalyser::instance().idle();
    const int32 n = pendingResumes;
    if (n == 0) return;
    for (int32 i = 0; i < n; ++i) resume();
    pendingResumes -= n;
}

void PluxProcessRoot::requestRebuild() {
    rebuildRequested = true;
    if (suspendCount == 0) {
        suspend();
        scheduleResume();
    }
}

void PluxProcessRoot::buildLists() {
    PluxUnitList sinks;
    for (int32 i = 0; i < countChildren(); ++i) {
        PluxProcessNode* child = getChild(i);
        if (!child->isTypeOf("PluxProcessUnit", true)) continue;
        auto* unit = static_cast<PluxProcessUnit*>(child);
        if (unit->countOutputUnits() == 0) sinks.append(unit);
    }
    PluxUnitList mainList;
    PluxUnitList earlyList;
    for (int32 i = 0; i < sinks.count(); ++i) sinks.at(i)->collect(mainList, earlyList);
    // The early units run first.
    for (int32 i = earlyList.count() - 1; i >= 0; --i)
        if (!mainList.contains(earlyList.at(i))) mainList.insertAt(0, earlyList.at(i));
    processOrder.assign(mainList.data(), mainList.data() + mainList.count());
    if (mpBuildLists(mainList)) return;
    singleThreadCount = mainList.count();
    singleThreadUnits =
        singleThreadCount > 0 ? new PluxProcessUnit*[static_cast<size_t>(singleThreadCount)] : nullptr;
    std::copy(mainList.data(), mainList.data() + singleThreadCount, singleThreadUnits);
}

void PluxProcessRoot::tearDownLists() {
    mpTearDownLists();
    delete[] singleThreadUnits;
    singleThreadUnits = nullptr;
    singleThreadCount = 0;
    processOrder.clear();
}

void PluxProcessRoot::runPendingConnectPasses() {
    // The units in process order, then the root's other units in child order (inactive units
    // keep their pass too), then readers below other parents as they are found.
    PluxUnitList units;
    for (PluxProcessUnit* unit : processOrder) units.append(unit);
    for (int32 i = 0; i < countChildren(); ++i) {
        PluxProcessNode* child = getChild(i);
        if (!child->isTypeOf("PluxProcessUnit", true)) continue;
        auto* unit = static_cast<PluxProcessUnit*>(child);
        if (!units.contains(unit)) units.append(unit);
    }
    // A unit that wires again may hand its operators new buffers (a device bus whose ports were
    // rebound during the suspension): whoever reads them in another unit must wire after it.
    PluxUnitList readers;
    for (int32 i = 0; i < units.count(); ++i) {
        PluxProcessUnit* unit = units.at(i);
        if (!unit->isConnectPending()) continue;
        readers.clear();
        unit->collectReaderUnits(readers);
        for (int32 j = 0; j < readers.count(); ++j) {
            PluxProcessUnit* reader = readers.at(j);
            reader->markConnectPending();
            if (!units.contains(reader)) units.append(reader);
        }
    }
    // Nothing processes: each pass runs once, after the passes of the units that feed it.
    for (int32 i = 0; i < units.count(); ++i)
        if (units.at(i)->isConnectPending()) units.at(i)->runConnectPass();
}

PluxProcessUnit* PluxProcessRoot::getListedUnit(int32 index) const {
    return index >= 0 && index < singleThreadCount ? singleThreadUnits[index] : nullptr;
}

int32 PluxProcessRoot::indexInProcessOrder(const PluxProcessUnit* unit) const {
    const auto found = std::find(processOrder.begin(), processOrder.end(), unit);
    return found == processOrder.end() ? -1 : static_cast<int32>(found - processOrder.begin());
}

//------------------------------------------------------------------------------------------------
// Set-up

void PluxProcessRoot::setBlockSize(int32 size, int32 subSize) {
    blockPeriod = size > 0 ? 1.0 / size : 0.0;
    clockBlockSize.store(size, std::memory_order_relaxed);
    PluxProcessNode::setBlockSize(size, subSize);
}

void PluxProcessRoot::setSampleRate(double rate) {
    PluxProcessNode::setSampleRate(rate);
    publishedSampleRate.store(getSampleRate(), std::memory_order_release);
    if (timer) timer->setSampleRate(rate);
}

void PluxProcessRoot::beginSetup() {
    suspend();
    if (setupNesting++ == 0) PluxProcessNode::beginSetup();
    scheduleResume();
}

void PluxProcessRoot::endSetup() {
    suspend();
    --setupNesting;
    if (setupNesting > 0) {
        scheduleResume();
        return;
    }
    setupNesting = 0;
    IEngineDeviceSide* device = engineDeviceSide();
    setSampleRate(device->getSampleRate() * device->getPullFactor());
    int32 block = device->getBlockSize();
    if (block <= 0) block = 64;
    const int32 fiveMilliseconds = static_cast<int32>(sampleRate * kSubBlockSeconds);
    const int32 subBlock = std::min(block, fiveMilliseconds) & ~3;
    setBlockSize(block, subBlock);
    replaceSharedBuffers(block);
    engineMixerSide()->refreshPlaybackBuffers();
    PluxProcessNode::endSetup();
    rebuildRequested = true;
    if (suspendCount == 0) {
        suspend();
        scheduleResume();
    }
    scheduleResume();
}

void PluxProcessRoot::replaceSharedBuffers(int32 samples) {
    std::free(scratchBuffer);
    std::free(silenceBuffer);
    scratchBuffer = allocateSharedBuffer(samples);
    silenceBuffer = allocateSharedBuffer(samples);
    // A constant fill of 0.0 (alternating signs of zero are zero).
    DspFloatUtility& fill = (*fillKernel)->floatUtility();
    if (scratchBuffer) fill.fillAlternating(samples, scratchBuffer, 0.0f);
    if (silenceBuffer) fill.fillAlternating(samples, silenceBuffer, 0.0f);
}

void PluxProcessRoot::setOffline(bool on) {
    if (on == offline.load()) return;
    suspend();
    offline.store(on, std::memory_order_release);
    const int32 mode = on ? kOfflineMode : kRealtimeMode;
    forEachChild([mode](PluxProcessNode* child) { child->setProcessMode(mode); });
    scheduleResume();
}

bool PluxProcessRoot::processOffline() {
    if (!offline.load(std::memory_order_acquire)) return false;
    const int32 n = blockSize > 0 ? blockSize : kDefaultOfflineBlock;
    bool processedBlock = false;
    // Sequentially consistent with suspend's store of stopAcknowledged: either suspend sees this
    // block under way and waits for it, or the block sees the root suspended and only moves on
    // (a suspended root's lists may name units that are gone).
    inOfflineBlock.store(true);
    if (!stopAcknowledged.load() && mpWaitForSlavesOffline()) {
        process();
        processedBlock = true;
    }
    inOfflineBlock.store(false, std::memory_order_release);
    offlinePosition.fetch_add(n, std::memory_order_acq_rel);
    return processedBlock;
}

void PluxProcessRoot::setMultiprocessing(bool on) {
    mpSetMultiprocessing(on);
}

void PluxProcessRoot::refreshRealtimePriority() {
    mpRefreshSlaveSettings();
}

void PluxProcessRoot::setReserveCpu(bool on) {
    if (on == reserveCpu) return;
    reserveCpu = on;
    if (!multiprocessing.load()) return;
    suspend();
    setMultiprocessing(false);
    setMultiprocessing(true);
    scheduleResume();
}

void PluxProcessRoot::setDisableCpuEnergySaving(bool on) {
    if (on == disableCpuEnergySaving) return;
    disableCpuEnergySaving = on;
    if (FPowerManager* power = FPowerManager::instance()) power->setAudioPowerScheme(on);
}

//------------------------------------------------------------------------------------------------
// Queries

int64 PluxProcessRoot::getSamplePosition(bool running) const {
    if (offline.load(std::memory_order_acquire)) return offlinePosition.load(std::memory_order_acquire);
    if (!timer) return 0;
    return timer->isLocked() || running ? timer->getPosition() : timer->getStartPosition();
}

bool PluxProcessRoot::isRunning() const {
    if (offline.load(std::memory_order_acquire)) return true;
    return timer && timer->isLocked();
}

bool PluxProcessRoot::hasSeveralProcessors() const {
    return processorInfo().processors > 1;
}

int32 PluxProcessRoot::countUsableProcessors() const {
    const int32 processors = processorInfo().processors;
    return reserveCpu ? processors - 1 : processors;
}

bool PluxProcessRoot::canMultiprocess() const {
    return countUsableProcessors() > 1;
}

int32 PluxProcessRoot::countThreads() const {
    return mpCountSlaves() + 1;
}

bool PluxProcessRoot::isInsideProcess() const {
    return inProcess.load() || mpIsBusy();
}

void PluxProcessRoot::setSuspendTimeoutForTests(int32 milliseconds) {
    suspendTimeout.store(milliseconds < 0 ? kSuspendTimeout : milliseconds, std::memory_order_relaxed);
}
