#include "sequencer/audio/record/pluxpreloader.h"

#include "sequencer/audio/graph/disk/pluxstreamcache.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/irecordchannel.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/threads/fbarrier.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/base/threads/fsyncevent.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <functional>
#include <thread>

CMOBJECT_REGISTER_ABSTRACT(PluxPreloadTask, CmObject, 0)

namespace {

constexpr int64 kHalfWindowOffset = 2048;
constexpr int64 kSmallLoad = 8192;
constexpr double kLargeLoadSeconds = 1.3;
constexpr int64 kBucketLengthNs = 1000000001;
constexpr int64 kAverageSpanNs = 3000000000;
constexpr int32 kThreadStopMs = 2000;
constexpr int32 kLevel = FThread::kNormal;

void sleepMs(int32 ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Who makes the preloader's arrival at the start barrier of a generation's loaders.
enum Seat : int32 {
    kSeatIdle = 0,     // between batches: the preloader at its next batch, or the stop
    kSeatInBatch = 1,  // a batch runs: the preloader meets the loaders at both barriers
    kSeatStopping = 2, // the stop took the seat: no more batches with the loaders
};

} // namespace

// What one start's threads share; kept alive by each of them (and the preloader while they run),
// so that a thread given up and coming loose later finishes against it alone.
struct PluxPreloaderGeneration {
    PluxPreloaderGeneration() { tasks.reserve(10); }
    ~PluxPreloaderGeneration() {
        for (PluxPreloadTask* task : tasks) task->release();
        delete startBarrier;
        delete doneBarrier;
        // The last body let go of the generation as its last act: no given-up thread touches its
        // object any more.
        for (FThread* thread : givenUp) delete thread;
    }
    PluxPreloaderGeneration(const PluxPreloaderGeneration&) = delete;
    PluxPreloaderGeneration& operator=(const PluxPreloaderGeneration&) = delete;

    // Lets the loaders that run pass the gate, once the barriers count them and the preloader
    // (none without a loader: the preloader then runs its batches alone).
    void openGate(int32 loaderCount) {
        if (loaderCount > 0) {
            startBarrier = new FSemaphoreBarrier(loaderCount + 1);
            doneBarrier = new FSemaphoreBarrier(loaderCount + 1);
            gate.release(loaderCount);
        }
    }

    // The last arrival at the start barrier in the preloader's place: the loaders wake to leave.
    void releaseLoaders() {
        released.store(true, std::memory_order_release);
        startBarrier->wait();
    }

    std::atomic<bool> stopRequested{false};
    std::atomic<int32> seat{kSeatIdle};
    // Set before the arrival that lets the loaders leave.
    std::atomic<bool> released{false};
    std::atomic<bool> cancelBatch{false};
    FSemaphoreBarrier* startBarrier = nullptr;
    FSemaphoreBarrier* doneBarrier = nullptr;
    std::vector<PluxPreloadTask*> tasks;
    std::atomic<int32> nextTaskIndex{0};
    // The channels of a write batch (empty in a load batch), claimed one at a time through the
    // index; wrote[i] is set by whoever wrote channels[i] and something went to its file.
    std::vector<IRecordChannel*> writeChannels;
    std::vector<uint8> wrote;
    std::atomic<int32> nextWriteIndex{0};
    // Where the loaders wait until the barriers are made.
    FSemaphore gate{0};
    // The thread objects the owner gave up (filled by the owner while it still holds the
    // generation); they go with it.
    std::vector<FThread*> givenUp;
};

namespace {

// The generation of the preloader thread that runs here (null on other threads): only it meets
// the loaders at the barriers.
thread_local PluxPreloaderGeneration* threadGeneration = nullptr;

uint64 currentThreadKey() {
    return uint64(std::hash<std::thread::id>()(std::this_thread::get_id())) | 1;
}

IRecorderTransport* recorderTransport() {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    return recorder ? &recorder->getTransport() : nullptr;
}

// The process root is only reached inside a read section, and never kept past it: its shut-down
// waits for the section, not for the step (which may wait for the disk a long time).
int64 preloaderRootPosition() {
    FReadSection section;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    return root ? root->getSamplePosition(false) : 0;
}

} // namespace

// --- windows ---

PluxPreloadWindow PluxPreloadWindow::at(int64 position, int64 preloadSamples, bool reverse) {
    PluxPreloadWindow window;
    if (reverse) {
        window.start = std::max<int64>(0, position + kHalfWindowOffset - preloadSamples);
        window.end = position + kHalfWindowOffset;
    } else {
        window.start = position - kHalfWindowOffset;
        window.end = position + preloadSamples - kHalfWindowOffset;
    }
    return window;
}

bool PluxPreloadWindow::overlaps(int64 loadedStart, int64 loadedEnd) const {
    return loadedStart != loadedEnd && !(loadedEnd < start || end < loadedStart);
}

int64 PluxPreloadWindow::missing(int64 loadedStart, int64 loadedEnd) const {
    int64 result;
    if (!overlaps(loadedStart, loadedEnd)) {
        result = end - start;
    } else {
        result =
            std::max<int64>(std::max<int64>(end - loadedEnd, 0), std::max<int64>(loadedStart - start, 0));
    }
    return result < PluxPreloader::kMinimumGap ? 0 : result;
}

// --- load meter ---

void PluxLoadMeter::update(int64 now, int64 stepStart) {
    Bucket& bucket = buckets[counter % 4];
    if (!bucket.used) {
        bucket.used = true;
        bucket.start = now - 1000000000;
    }
    bucket.busy += now - stepStart;
    bucket.length = now - bucket.start;
    if (bucket.length >= kBucketLengthNs) {
        ++counter;
        Bucket& next = buckets[counter % 4];
        next.used = true;
        next.start = now;
        next.length = 0;
        next.busy = 0;
    }
}

float PluxLoadMeter::getAverageLoad() const {
    double busy = 0.0, length = 0.0;
    int64 remaining = kAverageSpanNs;
    for (int32 k = 0; k < 4 && remaining > 0; ++k) {
        const Bucket& bucket = buckets[(counter - k + 4 * 4) % 4];
        if (!bucket.used) break;
        if (bucket.length <= remaining) {
            busy += double(bucket.busy);
            length += double(bucket.length);
            remaining -= bucket.length;
        } else {
            // The bucket that crosses the span counts in proportion.
            busy += double(bucket.busy) * double(remaining) / double(bucket.length);
            length += double(remaining);
            remaining = 0;
        }
    }
    return length > 0.0 ? float(busy / length) : 0.f;
}

void PluxLoadMeter::reset() {
    for (Bucket& bucket : buckets) bucket = Bucket();
    counter = 4;
}

// --- tasks ---

PluxPreloadTask::PluxPreloadTask(PluxPreloader& owner, PluxStreamCache* stream, int64 position, int64 missing,
                                 bool explicitPosition, bool reverse)
    : owner(owner), stream(stream), position(position), missingSamples(missing),
      explicitPosition(explicitPosition), reverse(reverse) {}

bool PluxPreloadTask::isEqual(const CmObject* other) const {
    const auto* task =
        other && other->isTypeOf("PluxPreloadTask") ? static_cast<const PluxPreloadTask*>(other) : nullptr;
    return task && task->missingSamples == missingSamples;
}

int32 PluxPreloadTask::compare(const CmObject* other) const {
    const auto* task =
        other && other->isTypeOf("PluxPreloadTask") ? static_cast<const PluxPreloadTask*>(other) : nullptr;
    if (!task) return CmObject::compare(other);
    return missingSamples < task->missingSamples ? -1 : missingSamples > task->missingSamples ? 1 : 0;
}

void PluxPreloadTask::run() {
    const double rate = owner.getSampleRate();
    const int64 preload = owner.getPreloadSamples();
    const int64 largeLoad = int64(kLargeLoadSeconds * rate);
    int64 at = position;
    if (!explicitPosition) {
        at = preloaderRootPosition() + stream->getSourceOffset();
    }
    PluxPreloadWindow window = PluxPreloadWindow::at(at, preload, reverse);
    int64 ls = 0, le = 0;
    stream->getCurrentRange(ls, le);
    if (!window.overlaps(ls, le)) {
        const int64 shortfall = window.end - window.start;
        IRecorderTransport* transport = recorderTransport();
        const double catchUp = owner.getCatchUpSeconds();
        if (transport && transport->isRunning() && catchUp > 0.0) {
            const int64 shift = int64(catchUp * rate);
            window.start += shift;
            window.end += shift;
        }
        stream->fill(window.start, std::min(window.end, window.start + largeLoad));
        owner.reportTaskResult(shortfall, true);
        return;
    }
    const int64 tail = window.end - le;
    const int64 head = ls - window.start;
    if (tail > PluxPreloader::kMinimumGap) {
        const int64 cap = tail > preload / 2 ? largeLoad : kSmallLoad;
        stream->fill(le, std::min(window.end, le + cap));
        owner.reportTaskResult(tail, false);
        return;
    }
    if (head > PluxPreloader::kMinimumGap) {
        const int64 cap = head > preload / 2 ? largeLoad : kSmallLoad;
        stream->fill(std::max(window.start, ls - cap), ls);
    }
    owner.reportTaskResult(head > 0 ? head : tail > 0 ? tail : 0, false);
}

// --- threads ---

class PluxPreloaderThread : public FThread {
public:
    PluxPreloaderThread(PluxPreloader& preloader, std::shared_ptr<PluxPreloaderGeneration> generation)
        : FThread("PLUX Preloader"), preloader(preloader), generation(std::move(generation)) {}
    uint32 run() override {
        // Only the running body holds the generation, which deletes the thread objects given up.
        const std::shared_ptr<PluxPreloaderGeneration> own = std::move(generation);
        preloader.runLoop(*own);
        return 0;
    }

private:
    PluxPreloader& preloader;
    std::shared_ptr<PluxPreloaderGeneration> generation;
};

PluxLoaderThread::PluxLoaderThread(PluxPreloader& preloader,
                                   std::shared_ptr<PluxPreloaderGeneration> generation, bool writes)
    : FThread("PLUX Loader"), preloader(preloader), generation(std::move(generation)), writes(writes) {}

uint32 PluxLoaderThread::run() {
    const std::shared_ptr<PluxPreloaderGeneration> own = std::move(generation);
    // The barriers are sized after the loaders that started; a loader waits for them first.
    if (!own->gate.wait(-1) || !own->startBarrier) return 0;
    // A loader always arrives at the start barrier first, and one that passed it always arrives
    // at the done barrier, where the preloader waits for it. The stop lets the loaders leave
    // with one arrival at the start barrier in the preloader's place, made only while no batch
    // runs (by the stop itself, or by the preloader at the end of the batch it was in).
    for (;;) {
        own->startBarrier->wait();
        if (own->released.load(std::memory_order_acquire)) break;
        if (writes) preloader.writeClaimedChannels(*own);
        while (!preloader.shouldStopTaking(*own)) {
            PluxPreloadTask* task = preloader.takeNextTask(*own);
            if (!task) break;
            task->run();
        }
        own->doneBarrier->wait();
    }
    return 0;
}

// --- the preloader ---

PluxPreloader& PluxPreloader::instance() {
    static PluxPreloader preloader;
    return preloader;
}

PluxPreloader::PluxPreloader() {
    loaders.reserve(10);
}

PluxPreloader::~PluxPreloader() {
    stopThreads();
}

std::weak_ptr<const void> PluxPreloader::watchThreads() const {
    return std::shared_ptr<const void>(generation);
}

int64 PluxPreloader::now() const {
    return clock ? clock() : PluxProcessTimer::nowNanoseconds();
}

void PluxPreloader::pause(int32 milliseconds) const {
    if (sleeper)
        sleeper(milliseconds);
    else
        sleepMs(milliseconds);
}

double PluxPreloader::getSampleRate() const {
    FReadSection section;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    // The engine's set-up changes the root's rate on the main thread while this thread runs.
    const double rate = root ? root->getPublishedSampleRate() : 0.0;
    return rate > 0.0 ? rate : 44100.0;
}

int64 PluxPreloader::getPreloadSamples() const {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    const double seconds = recorder ? recorder->getPreloadSeconds() : PLUXRecorder::kDefaultPreloadSeconds;
    return int64(getSampleRate() * seconds);
}

int32 PluxPreloader::lockProcessing(bool take) {
    if (take) {
        const int32 previous = processingLockCount.fetch_add(1, std::memory_order_acq_rel);
        if (previous == 0) {
            processingLock.lock();
            lockOwner.store(currentThreadKey(), std::memory_order_release);
        } else {
            // The takers nest on one thread (the main thread).
            assert(lockOwner.load(std::memory_order_acquire) == currentThreadKey());
        }
        return previous;
    }
    int32 previous = processingLockCount.load(std::memory_order_acquire);
    // Never below 0: a release without a take changes nothing.
    while (previous > 0 &&
           !processingLockCount.compare_exchange_weak(previous, previous - 1, std::memory_order_acq_rel)) {
    }
    if (previous == 1) {
        lockOwner.store(0, std::memory_order_release);
        processingLock.unlock();
    }
    return previous > 0 ? previous : 0;
}

bool PluxPreloader::shouldStopTaking(const PluxPreloaderGeneration& generation) const {
    return isProcessingLocked() || generation.cancelBatch.load(std::memory_order_acquire) ||
           generation.stopRequested.load(std::memory_order_acquire);
}

PluxPreloadTask* PluxPreloader::takeNextTask(PluxPreloaderGeneration& generation) {
    const int32 index = generation.nextTaskIndex.fetch_add(1, std::memory_order_acq_rel);
    return index >= 0 && index < int32(generation.tasks.size()) ? generation.tasks[size_t(index)] : nullptr;
}

void PluxPreloader::reportTaskResult(int64 shortfall, bool fullReload) {
    FLockGuard guard(urgencyLock);
    if (fullReloadInStep.load(std::memory_order_acquire)) {
        overloaded.store(true, std::memory_order_release);
    } else if (fullReload) {
        fullReloadInStep.store(true, std::memory_order_release);
        stepUrgency.store(1.f, std::memory_order_release);
        overloaded.store(true, std::memory_order_release);
    } else {
        const double w = double(getPreloadSamples() - 6144);
        double u = w > 0.0 ? (double(shortfall) - 0.125 * w) / (0.75 * w) : 1.0;
        u = std::clamp(u, 0.0, 1.0);
        if (float(u) > stepUrgency.load(std::memory_order_acquire))
            stepUrgency.store(float(u), std::memory_order_release);
    }
    const float urgency = stepUrgency.load(std::memory_order_acquire);
    if (urgency > diskLoad.load(std::memory_order_acquire))
        diskLoad.store(urgency, std::memory_order_release);
}

bool PluxPreloader::startThread(FThread& started) {
    return starter ? starter(started) : started.start();
}

bool PluxPreloader::startThreads() {
    if (thread || !loaders.empty()) stopThreads();
    generation = std::make_shared<PluxPreloaderGeneration>();
    // Without a gate no loader could wait for its barriers: the preloader works alone then.
    if (generation->gate.isValid()) {
        for (int32 i = 0; i < kLoaderCount; ++i) {
            auto* loader = new PluxLoaderThread(*this, generation, i < kWritingLoaders);
            loader->setPriority(kLevel);
            // A loader the system refused never arrives at a barrier: it is not counted.
            if (startThread(*loader))
                loaders.push_back(loader);
            else
                delete loader;
        }
    }
    generation->openGate(countLoaders());
    auto* preloaderThread = new PluxPreloaderThread(*this, generation);
    preloaderThread->setPriority(kLevel);
    if (!startThread(*preloaderThread)) {
        delete preloaderThread;
        // The loaders that run leave again.
        stopThreads();
        return false;
    }
    thread = preloaderThread;
    return !loaders.empty();
}

bool PluxPreloader::stopThreads() {
    bool allEnded = true;
    const std::shared_ptr<PluxPreloaderGeneration> stopping = std::move(generation);
    generation.reset();
    // The preloader first: a step under way finishes its batch with the loaders still there.
    if (stopping) stopping->stopRequested.store(true, std::memory_order_release);
    if (thread) {
        if (thread->waitDone(kThreadStopMs)) {
            delete thread;
        } else {
            // Given up, not killed: it goes on with its generation kept alive.
            thread->terminate();
            if (stopping) stopping->givenUp.push_back(thread);
            allEnded = false;
        }
        thread = nullptr;
    }
    if (!loaders.empty()) {
        // Between batches the loaders wait at the start barrier (or are on their way there), and
        // the stop's arrival lets them leave. A preloader given up inside a batch makes that
        // arrival itself once its batch ends.
        if (stopping && stopping->seat.exchange(kSeatStopping, std::memory_order_acq_rel) == kSeatIdle)
            stopping->releaseLoaders();
        // One wait for all of them.
        const int64 deadline = PluxProcessTimer::nowNanoseconds() + int64(kThreadStopMs) * 1000000;
        for (PluxLoaderThread* loader : loaders) {
            const int64 left = std::max<int64>(0, deadline - PluxProcessTimer::nowNanoseconds());
            if (loader->waitDone(int32((left + 999999) / 1000000))) {
                delete loader;
            } else {
                loader->terminate();
                if (stopping) stopping->givenUp.push_back(loader);
                allEnded = false;
            }
        }
        loaders.clear();
    }
    return allEnded;
}

void PluxPreloader::runLoop(PluxPreloaderGeneration& own) {
    threadGeneration = &own;
    int64 lastScrubPosition = -1;
    bool scrubReverse = false;
    while (!own.stopRequested.load(std::memory_order_acquire)) {
        IRecorderTransport* transport = recorderTransport();
        const int32 mode = transport ? transport->getMode() : -1;
        if (mode == IRecorderTransport::kModeNormal) {
            preloadStep(-1, kStepNormal, false);
            lastScrubPosition = -1;
        } else if (mode == IRecorderTransport::kModeScrubbing) {
            int64 scrub = 0;
            if (!transport->getScrubPosition(scrub)) {
                std::this_thread::yield();
                continue;
            }
            if (lastScrubPosition >= 0 && scrub != lastScrubPosition)
                scrubReverse = scrub < lastScrubPosition;
            lastScrubPosition = scrub;
            preloadStep(scrub, kStepScrub, scrubReverse);
        } else {
            pause(30);
        }
    }
    threadGeneration = nullptr;
}

bool PluxPreloader::flushRecordings() {
    IEngineMixerSide* side = engineMixerSide();
    PLUXRecorder* recorder = PLUXRecorder::instance();
    bool wrote = false;
    const int32 count = side->countAudioChannels();
    // Many recording files are written by the loaders beside the preloader, each channel by one
    // of them, claimed in the channels' order; the batch ends before the step goes on, so every
    // write still lies inside the step (and its processing lock) and before the header sync.
    PluxPreloaderGeneration* own = threadGeneration;
    int32 recording = 0;
    if (own && own->startBarrier)
        for (int32 i = 0; i < count && recording < kParallelWriteChannels; ++i) {
            IRecordChannel* channel = side->getRecordChannel(i);
            if (channel && (channel->getRecordFlags() & IRecordChannel::kRecordRunning)) ++recording;
        }
    if (recording >= kParallelWriteChannels) {
        own->writeChannels.clear();
        for (int32 i = 0; i < count; ++i)
            if (IRecordChannel* channel = side->getRecordChannel(i)) own->writeChannels.push_back(channel);
        own->wrote.assign(own->writeChannels.size(), 0);
        own->nextWriteIndex.store(0, std::memory_order_release);
        const bool withLoaders = beginWithLoaders(*own);
        writeClaimedChannels(*own);
        if (withLoaders) endWithLoaders(*own);
        // The split candidates are noted here, on the preloader thread, as one after the other.
        for (size_t i = 0; i < own->writeChannels.size(); ++i) {
            if (!own->wrote[i]) continue;
            wrote = true;
            if (recorder) recorder->noteSplitCandidate(own->writeChannels[i]);
        }
        own->writeChannels.clear();
    } else {
        for (int32 i = 0; i < count; ++i) {
            IRecordChannel* channel = side->getRecordChannel(i);
            if (!channel || !channel->writeRecordedAudioInBatches()) continue;
            wrote = true;
            if (recorder) recorder->noteSplitCandidate(channel);
        }
    }
    if (IRecordChannel* preview = side->getPreviewRecordChannel())
        if (preview->writeRecordedAudio()) wrote = true;
    side->preparePreviewStreamIfAsked();
    return wrote;
}

void PluxPreloader::syncRecordings(int64 at) {
    if (lastSync != 0 && at - lastSync < kSyncIntervalNs) return;
    lastSync = at;
    IEngineMixerSide* side = engineMixerSide();
    // Two passes: every file's sizes go into its header and its writing to the disk starts, then
    // each file is waited for. The disk takes all files at once, and the first wait's journal
    // commit carries the sizes of all of them, where one file after the other would wait for a
    // commit each.
    for (const bool finishing : {false, true}) {
        const int32 count = side->countAudioChannels();
        for (int32 i = 0; i < count; ++i) {
            IRecordChannel* channel = side->getRecordChannel(i);
            if (!channel || !(channel->getRecordFlags() & IRecordChannel::kRecordRunning)) continue;
            const int64 before = now();
            if (finishing)
                channel->finishRecordFileSync();
            else
                channel->beginRecordFileSync();
            // A sync waits for the disk, which a busy disk can make long: what the rings took in
            // meanwhile is written before the next file's turn, so that no ring fills up while
            // many files are synced one after the other.
            if (now() - before > kSlowSyncNs) flushRecordings();
        }
    }
}

void PluxPreloader::loadDirect(PluxStreamCache* stream, int64 position) {
    const PluxPreloadWindow window =
        PluxPreloadWindow::at(position + stream->getSourceOffset(), getPreloadSamples(), false);
    int64 ls = 0, le = 0;
    stream->getCurrentRange(ls, le);
    if (!window.overlaps(ls, le)) {
        stream->fill(window.start, window.end);
        return;
    }
    if (le < window.end) stream->fill(le, window.end);
    if (window.start < ls) stream->fill(window.start, ls);
}

bool PluxPreloader::collectTask(PluxStreamCache* stream, int64 position, int32 type, bool reverse,
                                std::vector<PluxPreloadTask*>& candidates, int64& smallest, int64& largest) {
    IRecorderTransport* transport = recorderTransport();
    if (isProcessingLocked() || (transport && transport->getMode() != type)) return false;
    const bool explicitPosition = position >= 0;
    int64 at = position;
    if (!explicitPosition) {
        at = preloaderRootPosition() + stream->getSourceOffset();
    }
    const PluxPreloadWindow window = PluxPreloadWindow::at(at, getPreloadSamples(), reverse);
    const bool stopPending = PLUXRecorder::countPendingStops() > 0;
    const bool playing = transport && transport->isRunning() && !transport->isRecordMode();
    if (!stopPending && stream->isRangeLoaded(window.start, window.end, reverse, playing)) return true;
    int64 ls = 0, le = 0;
    stream->getCurrentRange(ls, le);
    const int64 missing = window.missing(ls, le);
    if (missing < 1) return true;
    candidates.push_back(new PluxPreloadTask(*this, stream, position, missing, explicitPosition, reverse));
    smallest = std::min(smallest, missing);
    largest = std::max(largest, missing);
    return true;
}

bool PluxPreloader::beginWithLoaders(PluxPreloaderGeneration& own) {
    // The loaders join only while the stop has not taken the seat; without them the preloader
    // runs the batch alone.
    int32 seat = kSeatIdle;
    const bool withLoaders = threadGeneration == &own && own.startBarrier &&
                             own.seat.compare_exchange_strong(seat, kSeatInBatch, std::memory_order_acq_rel);
    if (withLoaders) own.startBarrier->wait();
    return withLoaders;
}

void PluxPreloader::endWithLoaders(PluxPreloaderGeneration& own) {
    own.doneBarrier->wait();
    int32 seat = kSeatInBatch;
    // A stop came during the batch: the arrival that lets the loaders leave is made here.
    if (!own.seat.compare_exchange_strong(seat, kSeatIdle, std::memory_order_acq_rel)) own.releaseLoaders();
}

void PluxPreloader::writeClaimedChannels(PluxPreloaderGeneration& own) {
    const int32 count = int32(own.writeChannels.size());
    for (;;) {
        const int32 index = own.nextWriteIndex.fetch_add(1, std::memory_order_acq_rel);
        if (index < 0 || index >= count) return;
        if (own.writeChannels[size_t(index)]->writeRecordedAudioInBatches()) own.wrote[size_t(index)] = 1;
    }
}

int64 PluxPreloader::runBatch(PluxPreloaderGeneration& own, std::vector<PluxPreloadTask*>& candidates,
                              int64 smallest, int64 largest, bool wroteRecord, int64 walkStart) {
    std::vector<PluxPreloadTask*>& tasks = own.tasks;
    for (PluxPreloadTask* task : candidates) {
        if (largest - smallest > kSpread && task->getMissing() < largest - kSpread)
            task->release();
        else
            tasks.push_back(task);
    }
    candidates.clear();
    std::stable_sort(tasks.begin(), tasks.end(), [](const PluxPreloadTask* a, const PluxPreloadTask* b) {
        return a->getMissing() < b->getMissing();
    });
    const int64 batchStart = now();
    own.nextTaskIndex.store(0, std::memory_order_release);
    const bool withLoaders = beginWithLoaders(own);
    while (!shouldStopTaking(own)) {
        PluxPreloadTask* task = takeNextTask(own);
        if (!task) break;
        if (wroteRecord && now() - walkStart > kBatchLimitNs) {
            own.cancelBatch.store(true, std::memory_order_release);
            break;
        }
        task->run();
    }
    if (withLoaders) endWithLoaders(own);
    const int64 batchNs = now() - batchStart;
    const double w = double(batchNs) / 1e9;
    IRecorderTransport* transport = recorderTransport();
    catchUpSeconds.store(transport && transport->isRunning() && w > 1.0 ? std::max(w, 2.5) : 0.0,
                         std::memory_order_release);
    for (PluxPreloadTask* task : tasks) task->release();
    tasks.clear();
    own.cancelBatch.store(false, std::memory_order_release);
    return batchNs;
}

void PluxPreloader::preloadStep(int64 position, int32 type, bool reverse) {
    {
        FReadSection section;
        PluxProcessRoot* root = PluxProcessRoot::instance();
        const double rate = getSampleRate();
        if (root)
            root->refreshSegments(double(position >= 0 ? position : root->getSamplePosition(false)) / rate);
    }
    const bool batched = type != kStepDirect;
    if (batched && isProcessingLocked()) {
        pause(50);
        return;
    }
    FLockGuard guard(processingLock);
    stepStart = now();
    bool wroteRecord = false;
    if (type == kStepNormal) {
        wroteRecord = flushRecordings();
        syncRecordings(now());
    }
    loadMeter.update(now(), stepStart);
    if (batched && isProcessingLocked()) {
        diskLoad.store(loadMeter.getAverageLoad(), std::memory_order_release);
        overloaded.store(false, std::memory_order_release);
        return;
    }
    const int64 walkStart = now();
    std::vector<PluxPreloadTask*> candidates;
    int64 smallest = INT64_MAX, largest = 0;
    bool walked = true;
    IEngineMixerSide* side = engineMixerSide();
    const int32 count = side->countAudioChannels();
    std::vector<PluxStreamCache*> streams;
    for (int32 i = 0; i < count; ++i) {
        IRecordChannel* channel = side->getRecordChannel(i);
        if (channel && channel->isPlaying())
            if (PluxStreamCache* stream = channel->getPlaybackStream()) streams.push_back(stream);
    }
    if (PLUXRecorder* recorder = PLUXRecorder::instance())
        for (int32 i = 0; i < recorder->countExtraStreams(); ++i)
            streams.push_back(recorder->getExtraStream(i));
    for (PluxStreamCache* stream : streams) {
        if (!stream || stream->getFileCount() == 0) continue;
        if (!batched) {
            loadDirect(stream, position);
            continue;
        }
        if (!collectTask(stream, position, type, reverse, candidates, smallest, largest)) {
            walked = false;
            break;
        }
    }
    if (!batched) return;
    fullReloadInStep.store(false, std::memory_order_release);
    stepUrgency.store(0.f, std::memory_order_release);
    if (!walked) {
        for (PluxPreloadTask* task : candidates) task->release();
        candidates.clear();
    }
    // Steps off the preloader thread (tests, offline) run their batch in a record of their own.
    PluxPreloaderGeneration local;
    PluxPreloaderGeneration& own = threadGeneration ? *threadGeneration : local;
    const int64 batchNs =
        candidates.empty() ? 0 : runBatch(own, candidates, smallest, largest, wroteRecord, walkStart);
    diskLoad.store(loadMeter.getAverageLoad() + stepUrgency.load(std::memory_order_acquire),
                   std::memory_order_release);
    overloaded.store(fullReloadInStep.load(std::memory_order_acquire), std::memory_order_release);
    // Busy steps (record data written, or a batch of 10 ms or more) come back sooner.
    if (!isProcessingLocked()) pause(wroteRecord || batchNs >= 10000000 ? 4 : 10);
}

void PluxPreloader::preloadAt(int64 position) {
    preloadStep(position, kStepDirect, false);
}

void PluxPreloader::waitForPreload(double seconds, bool pumpUI) {
    const double rate = getSampleRate();
    const int64 target = int64(seconds * rate);
    IRecorderTransport* transport = recorderTransport();
    if (transport && transport->getMode() == IRecorderTransport::kModeDirect) {
        preloadStep(target, kStepDirect, false);
        return;
    }
    IEngineMixerSide* side = engineMixerSide();
    if (side->countAudioChannels() == 0) return;
    const int64 deadline = PluxProcessTimer::nowNanoseconds() + 1000000000;
    while (PluxProcessTimer::nowNanoseconds() < deadline) {
        int64 lowest = INT64_MAX;
        const int32 count = side->countAudioChannels();
        for (int32 i = 0; i < count; ++i) {
            IRecordChannel* channel = side->getRecordChannel(i);
            if (!channel) continue;
            if (channel->getRecordFlags() &
                (IRecordChannel::kRecordRunning | IRecordChannel::kInputMonitoring))
                continue;
            PluxStreamCache* stream = channel->getPlaybackStream();
            if (!stream) continue;
            int64 ls = 0, le = 0;
            stream->getCurrentRange(ls, le);
            lowest = std::min(lowest, le);
        }
        if (lowest >= target) return;
        if (pumpUI)
            if (IMainLoop* controller = IMainLoop::instance()) controller->idle(false);
        sleepMs(2);
    }
}
