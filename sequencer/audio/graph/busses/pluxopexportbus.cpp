// The capturing operators, their block rings and the process-wide export writer thread.
#include "sequencer/audio/graph/busses/pluxopexportbus.h"

#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/threads/fthread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <vector>

CMOBJECT_REGISTER(PluxOpExportBus, PluxOpBus, 0)
CMOBJECT_REGISTER(PluxOpFreezeExporter, PluxOpExportBus, 0)

// The records of one ring: made on the main thread while nothing processes the operator, then
// filled by the block thread (write index) and emptied by one consumer (read index). Each index
// is written by one side only; a record is complete before the write index passes it.
struct PluxExportBlocks {
    int32 size = 0;
    int32 channels = 0;
    int32 blockSize = 0;
    std::vector<int64> starts;
    std::vector<int64> ends;
    std::vector<int32> frames;
    // size x channels pointers into memory, 16-byte aligned blocks of blockSize samples.
    std::vector<float*> channelPointers;
    float* memory = nullptr;
    std::atomic<int32> readIndex{0};
    std::atomic<int32> writeIndex{0};

    PluxExportBlocks(int32 records, int32 channelCount, int32 samples)
        : size(records), channels(channelCount), blockSize(samples), starts(records, 0), ends(records, 0),
          frames(records, samples), channelPointers(static_cast<size_t>(records) * channelCount, nullptr) {
        // Each block rounded up to 4 samples keeps every block 16-byte aligned.
        const size_t stride = (static_cast<size_t>(samples) + 3) & ~size_t{3};
        const size_t bytes = stride * sizeof(float) * static_cast<size_t>(records) * channelCount;
        if (bytes > 0) memory = static_cast<float*>(std::aligned_alloc(16, (bytes + 15) & ~size_t{15}));
        if (!memory) return;
        std::memset(memory, 0, bytes);
        for (size_t i = 0; i < channelPointers.size(); ++i) channelPointers[i] = memory + i * stride;
    }
    ~PluxExportBlocks() { std::free(memory); }
    PluxExportBlocks(const PluxExportBlocks&) = delete;
    PluxExportBlocks& operator=(const PluxExportBlocks&) = delete;

    bool isValid() const { return size > 0 && (channels == 0 || memory); }
    int32 next(int32 index) const { return index + 1 >= size ? 0 : index + 1; }
    float* const* record(int32 index) {
        return channels > 0 ? &channelPointers[static_cast<size_t>(index) * channels] : nullptr;
    }
    int32 queued() const {
        const int32 w = writeIndex.load(std::memory_order_acquire);
        const int32 r = readIndex.load(std::memory_order_acquire);
        return w >= r ? w - r : w - r + size;
    }
};

// What the writer shares with one capturing operator. The operator keeps it for its life; the
// writer's list holds it while the operator is served, and a writer draining it holds it too.
struct PluxExportRing {
    // Cleared when the operator goes, so that a consumer that comes back from a hanging write
    // writes nothing more for it.
    std::atomic<PluxOpExportBus*> bus{nullptr};
    std::atomic<IExportBlockWriter*> writer{nullptr};
    std::atomic<bool> error{false};
    // 1 while one consumer (the writer thread or drainRing) drains the blocks.
    std::atomic<int32> claim{0};
    // Swapped only under the registry's lock; the block thread reads it through `live`.
    std::shared_ptr<PluxExportBlocks> blocks;
    std::atomic<PluxExportBlocks*> live{nullptr};

    bool tryClaim() {
        int32 expected = 0;
        return claim.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    }
    void unclaim() { claim.store(0, std::memory_order_release); }
};

namespace {

// Writes queued records through the ring's writer, oldest first, while keepGoing says so; stops
// at the first refused block (error set). False on a refusal.
template <typename KeepGoing>
bool drainBlocks(PluxExportRing& ring, PluxExportBlocks& blocks, KeepGoing keepGoing) {
    while (keepGoing()) {
        const int32 r = blocks.readIndex.load(std::memory_order_relaxed);
        if (r == blocks.writeIndex.load(std::memory_order_acquire)) return true;
        IExportBlockWriter* writer = ring.writer.load(std::memory_order_acquire);
        PluxOpExportBus* bus = ring.bus.load(std::memory_order_acquire);
        if (!writer || !bus ||
            !writer->write(blocks.starts[r], blocks.ends[r], blocks.record(r), blocks.frames[r], bus)) {
            ring.error.store(true, std::memory_order_release);
            return false;
        }
        blocks.readIndex.store(blocks.next(r), std::memory_order_release);
    }
    return true;
}

// The state one writer thread shares with whoever stops it.
struct WriterCore {
    std::mutex mutex;
    std::atomic<bool> running{true};
    bool finished = false;
    bool abandoned = false;
};

// The wake-up of the writer: producers switch the flag from 0 to 1 and post the semaphore once
// per wake-up. Process-wide and never destroyed, so that a block thread can always post it.
struct WakeUp {
    sem_t semaphore;
    std::atomic<int32> flag{0};
    WakeUp() { sem_init(&semaphore, 0, 0); }
    void post() {
        int32 expected = 0;
        if (flag.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) sem_post(&semaphore);
    }
    void postAlways() { sem_post(&semaphore); }
    void wait() {
        while (sem_wait(&semaphore) != 0 && errno == EINTR) {
        }
    }
    void settle() {
        int32 expected = 1;
        flag.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
    }
};

WakeUp& wakeUp() {
    static WakeUp* instance = new WakeUp; // a detached writer may outlive static destruction
    return *instance;
}

std::atomic<int32> liveWriterThreads{0};
// Whether a writer serves the rings; read by the block threads without the registry's lock.
std::atomic<bool> writerUp{false};
std::atomic<int32> stopTimeout{PluxOpExportBus::kStopTimeout};

class ExportWriterThread;

// The served operators and the writer serving them; main thread and writer thread only.
struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<PluxExportRing>> rings;
    ExportWriterThread* thread = nullptr;
    std::shared_ptr<WriterCore> core;
};

Registry& exportWriterRegistry() {
    static Registry* instance = new Registry; // outlives a detached writer
    return *instance;
}

class ExportWriterThread : public FThread {
public:
    explicit ExportWriterThread(std::shared_ptr<WriterCore> state)
        : FThread("FThread"), core(std::move(state)) {}

    uint32 run() override {
        std::shared_ptr<WriterCore> keep = core;
        struct Entry {
            std::shared_ptr<PluxExportRing> ring;
            std::shared_ptr<PluxExportBlocks> blocks;
        };
        std::vector<Entry> snapshot;
        auto running = [&keep] { return keep->running.load(std::memory_order_acquire); };
        while (running()) {
            wakeUp().wait();
            if (!running()) break;
            wakeUp().settle();
            snapshot.clear();
            {
                std::lock_guard<std::mutex> guard(exportWriterRegistry().mutex);
                for (const auto& ring : exportWriterRegistry().rings)
                    snapshot.push_back({ring, ring->blocks});
            }
            for (Entry& entry : snapshot) {
                if (!running()) break;
                if (!entry.blocks || !entry.ring->tryClaim()) continue;
                drainBlocks(*entry.ring, *entry.blocks, running);
                entry.ring->unclaim();
            }
            snapshot.clear();
        }
        snapshot.clear();
        bool selfOwned = false;
        {
            std::lock_guard<std::mutex> guard(keep->mutex);
            keep->finished = true;
            selfOwned = keep->abandoned;
        }
        // Given up by its owner: nobody else will delete the object.
        if (selfOwned) delete this;
        liveWriterThreads.fetch_sub(1, std::memory_order_acq_rel);
        return 0;
    }

private:
    std::shared_ptr<WriterCore> core;
};

// Starts a writer when none runs. Caller holds the registry's lock.
void startWriterLocked(Registry& r) {
    if (r.thread) return;
    r.core = std::make_shared<WriterCore>();
    r.thread = new ExportWriterThread(r.core);
    r.thread->setPriority(FThread::kHigh);
    liveWriterThreads.fetch_add(1, std::memory_order_acq_rel);
    if (!r.thread->start()) {
        // No writer could be made: nothing drains the rings, so the blocks are refused at once
        // (the export reports its error) and the next export bus tries again.
        liveWriterThreads.fetch_sub(1, std::memory_order_acq_rel);
        delete r.thread;
        r.thread = nullptr;
        r.core.reset();
        return;
    }
    writerUp.store(true, std::memory_order_release);
}

// Waits on the main thread until no consumer drains the ring, up to the stop time-out.
bool waitUnclaimed(PluxExportRing& ring) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopTimeout.load());
    while (ring.claim.load(std::memory_order_acquire) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

// ---- construction ----

PluxOpExportBus::PluxOpExportBus()
    : PluxOpBus(String(), kDefaultBus), ring(std::make_shared<PluxExportRing>()) {
    ring->bus = this;
}

PluxOpExportBus::PluxOpExportBus(const String& name, int32 type, IExportBlockWriter* writer)
    : PluxOpBus(name, type), ring(std::make_shared<PluxExportRing>()), blockWriter(writer) {
    ring->bus = this;
    ring->writer = writer;
    if (!writer) return;
    wakeUp(); // made here, on the main thread: the block thread only posts it
    Registry& r = exportWriterRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    startWriterLocked(r);
    r.rings.push_back(ring);
    served = true;
}

PluxOpExportBus::~PluxOpExportBus() {
    bool last = false;
    if (served) {
        Registry& r = exportWriterRegistry();
        {
            std::lock_guard<std::mutex> guard(r.mutex);
            for (auto it = r.rings.begin(); it != r.rings.end(); ++it)
                if (it->get() == ring.get()) {
                    r.rings.erase(it);
                    break;
                }
            last = r.rings.empty();
        }
        // A writer inside this ring's block writer must have left it before the operator goes;
        // one that hangs there keeps the ring (shared), writes nothing more for it, and is stopped
        // below when it was the last.
        ring->writer.store(nullptr, std::memory_order_release);
        ring->bus.store(nullptr, std::memory_order_release);
        waitUnclaimed(*ring);
    }
    if (last) stopWriter();
    ring->live.store(nullptr, std::memory_order_release);
}

void PluxOpExportBus::setRange(int64 start, int64 end) {
    startPosition.store(start, std::memory_order_release);
    endPosition.store(end, std::memory_order_release);
}

// ---- the writer ----

void PluxOpExportBus::stopWriter() {
    Registry& r = exportWriterRegistry();
    ExportWriterThread* thread = nullptr;
    std::shared_ptr<WriterCore> core;
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        thread = r.thread;
        core = std::move(r.core);
        r.thread = nullptr;
        writerUp.store(false, std::memory_order_release);
    }
    if (thread) {
        core->running.store(false, std::memory_order_release);
        wakeUp().postAlways();
        if (thread->waitDone(stopTimeout.load())) {
            delete thread;
        } else {
            std::unique_lock<std::mutex> guard(core->mutex);
            if (core->finished) {
                guard.unlock();
                thread->waitDone(-1);
                delete thread;
            } else {
                // Never killed: it ends on its own and deletes itself; what it drains is shared.
                thread->terminate();
                core->abandoned = true;
            }
        }
    }
    std::lock_guard<std::mutex> guard(r.mutex);
    if (!r.rings.empty()) {
        startWriterLocked(r);
        wakeUp().postAlways();
    }
}

bool PluxOpExportBus::isWriterRunning() {
    std::lock_guard<std::mutex> guard(exportWriterRegistry().mutex);
    return exportWriterRegistry().thread != nullptr;
}

int32 PluxOpExportBus::countLiveWriterThreads() {
    return liveWriterThreads.load(std::memory_order_acquire);
}

void PluxOpExportBus::setStopTimeoutForTests(int32 milliseconds) {
    stopTimeout.store(milliseconds < 0 ? kStopTimeout : milliseconds);
}

// ---- state ----

bool PluxOpExportBus::hasError() const {
    return ring->error.load(std::memory_order_acquire);
}

int32 PluxOpExportBus::countQueued() const {
    PluxExportBlocks* blocks = ring->live.load(std::memory_order_acquire);
    return blocks ? blocks->queued() : 0;
}

int32 PluxOpExportBus::getRingSize() const {
    PluxExportBlocks* blocks = ring->live.load(std::memory_order_acquire);
    return blocks ? blocks->size : 0;
}

bool PluxOpExportBus::drainRing() {
    if (!waitUnclaimed(*ring)) return false;
    if (!ring->tryClaim()) return false;
    std::shared_ptr<PluxExportBlocks> blocks;
    {
        std::lock_guard<std::mutex> guard(exportWriterRegistry().mutex);
        blocks = ring->blocks;
    }
    const bool ok = !blocks || drainBlocks(*ring, *blocks, [] { return true; });
    ring->unclaim();
    return ok;
}

bool PluxOpExportBus::waitForWriter(bool drainedFully, int32 timeoutMs) {
    if (hasError()) return false;
    if (!isWriterRunning() || !served) {
        ring->error.store(true, std::memory_order_release);
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0 = Clock::now();
    Clock::time_point deadline = t0 + std::chrono::milliseconds(1000);
    const Clock::time_point giveUp = t0 + std::chrono::milliseconds(static_cast<int64>(timeoutMs) + 10000);
    for (;;) {
        PluxExportBlocks* blocks = ring->live.load(std::memory_order_acquire);
        const int32 queued = blocks ? blocks->queued() : 0;
        if (queued == 0) return !hasError();
        if (!drainedFully && queued < static_cast<int32>(blocks->size * 0.25)) return !hasError();
        if (hasError()) return false;
        const Clock::time_point now = Clock::now();
        if (now > deadline) {
            wakeUp().post();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            deadline = Clock::now() + std::chrono::milliseconds(1000);
        } else if (now > giveUp) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    stopWriter();
    if (root) root->scheduleResume();
    ring->error.store(true, std::memory_order_release);
    return false;
}

// ---- set-up ----

int32 PluxOpExportBus::ringSizeFor(double sampleRate, int32 blockSize) {
    if (blockSize <= 0) return 0;
    const double records = sampleRate * kRingSeconds / blockSize;
    return std::max(kMinRingSize, records < 1e6 ? static_cast<int32>(records) : 1000000);
}

void PluxOpExportBus::prepareCapture() {
    const int32 channels = getOutputChannelCount();
    const int32 block = getBlockSize();
    std::shared_ptr<PluxExportBlocks> blocks;
    if (const int32 size = ringSizeFor(getSampleRate(), block); size > 0) {
        blocks = std::make_shared<PluxExportBlocks>(size, channels, block);
        if (!blocks->isValid()) blocks.reset();
    }
    std::lock_guard<std::mutex> guard(exportWriterRegistry().mutex);
    ring->blocks = blocks;
    ring->live.store(blocks.get(), std::memory_order_release);
}

bool PluxOpExportBus::connectCapture(bool asBus) {
    const bool ok = asBus ? PluxOpBus::connectBuffers() : PluxOperator::connectBuffers();
    prepareCapture();
    return ok;
}

bool PluxOpExportBus::connectBuffers() {
    return connectCapture(true);
}

bool PluxOpExportBus::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    const bool ok = PluxOpBus::setArrangements(input, output);
    std::lock_guard<std::mutex> guard(exportWriterRegistry().mutex);
    ring->blocks.reset();
    ring->live.store(nullptr, std::memory_order_release);
    return ok;
}

// ---- the block thread ----

bool PluxOpExportBus::process() {
    if (!PluxOpBus::process()) clearOutputs();
    const int32 block = getBlockSize();
    const int64 p = (processRoot ? processRoot->getSamplePosition(false) : 0) + getTimeOffsetSamples();
    blockPosition = p;
    const int64 start = getStartPosition();
    if (p < start) {
        const int64 silent = std::min<int64>(block, start - p);
        float* const* outputs = getOutputBuffers(0);
        for (int32 k = 0; outputs && k < getOutputChannelCount(); ++k)
            if (outputs[k]) std::memset(outputs[k], 0, static_cast<size_t>(silent) * sizeof(float));
    }
    // The start that silenced the block is the one the capture uses.
    captureBlock(start, getEndPosition());
    return true;
}

void PluxOpExportBus::captureBlock(int64 start, int64 end) {
    if (!processRoot || !processRoot->isRunning()) return;
    const int64 p = blockPosition;
    if (p >= end) return;
    const int32 block = getBlockSize();
    int64 n = block;
    int64 c = p + n;
    if (c >= end) {
        c = end;
        n = std::max<int64>(end - p, 0);
    }
    int64 queuedStart = p;
    int32 offset = 0;
    if (p < start) {
        if (start >= c) return;
        n = c - start;
        // Captured from the start on, also when the range ends inside this block.
        offset = static_cast<int32>(start - p);
        queuedStart = start;
    } else if (n == 0) {
        return;
    }
    if (!queueBlock(queuedStart, c, static_cast<int32>(n), offset))
        ring->error.store(true, std::memory_order_release);
}

bool PluxOpExportBus::queueBlock(int64 start, int64 end, int32 frames, int32 offset) {
    PluxExportBlocks* blocks = ring->live.load(std::memory_order_acquire);
    if (!blockWriter || !blocks) return false;
    if (served && !writerUp.load(std::memory_order_acquire)) return false;
    const int32 w = blocks->writeIndex.load(std::memory_order_relaxed);
    const int32 next = blocks->next(w);
    if (next == blocks->readIndex.load(std::memory_order_acquire)) return false;
    blocks->starts[w] = start;
    blocks->ends[w] = end;
    blocks->frames[w] = frames;
    // The outputs go straight into the record; a channel without a buffer is captured as silence.
    float* const* record = blocks->record(w);
    float* const* outputs = getOutputBuffers(0);
    const int32 outputCount = outputs ? getOutputChannelCount() : 0;
    for (int32 k = 0; k < blocks->channels; ++k) {
        const float* source = k < outputCount ? outputs[k] : nullptr;
        if (source)
            std::memcpy(record[k], source + offset, static_cast<size_t>(frames) * sizeof(float));
        else
            std::memset(record[k], 0, static_cast<size_t>(frames) * sizeof(float));
    }
    blocks->writeIndex.store(next, std::memory_order_release);
    if (served) wakeUp().post();
    return true;
}

// ---- the freeze exporter ----

bool PluxOpFreezeExporter::connectBuffers() {
    return connectCapture(false);
}

bool PluxOpFreezeExporter::process() {
    const int32 block = getBlockSize();
    const int32 channels = std::min(getInputChannelCount(), getOutputChannelCount());
    float* const* inputs = getInputBuffers(0);
    float* const* outputs = getOutputBuffers(0);
    const uint8* inFlags = getInputFlags(0);
    const uint8* outFlags = getOutputFlags(0);
    for (int32 i = 0; inputs && outputs && i < channels; ++i) {
        if (outputs[i] == inputs[i] || !outFlags || outFlags[i] != 1) continue;
        if (inFlags && inFlags[i] == 1)
            std::memcpy(outputs[i], inputs[i], static_cast<size_t>(block) * sizeof(float));
        else
            std::memset(outputs[i], 0, static_cast<size_t>(block) * sizeof(float));
    }
    blockPosition = static_cast<int64>(getTimeOffset() * getSampleRate() + 0.5) +
                    (processRoot ? processRoot->getSamplePosition(false) : 0);
    captureBlock(getStartPosition(), getEndPosition());
    clearOutputs();
    return true;
}
