// The disk preloader: one "PLUX Preloader" thread that lets every recording audio channel write
// its captured audio to disk, keeps each playback stream's window filled ahead of the play
// position together with six "PLUX Loader" threads, and measures the disk load.
//
// One step: the recording channels write (from 8 recording channels on, three loaders write with
// the preloader, each channel on one thread; and every 1.5 s of wall time bring their file's header
// sizes up to date and flush them to the disk, so that an interruption loses at most the last
// 2 s: one round writes every header and starts every file's writing, then waits for each file),
// then every playback stream whose window lacks more than 4096 samples becomes a preload
// task; the tasks, sorted by what they miss, run on the preloader and the loaders, which meet at
// two barriers (of 7 when every loader started) and claim tasks through one atomic index. The step follows
// the transport: normal play and stop, scrubbing with its direction, and a direct synchronous step for
// offline rendering.
//
// The counted processing lock of the recorder lives here (its count and its mutex): while the
// count is not zero no new step begins and no loader takes a new task; the preloader holds the
// mutex for the whole of a step, so an engine change waits for the step under way.
//
// One object for the program (`PluxPreloader::instance`; tests make their own); its threads are
// made anew by every `PLUXRecorder::startStreaming` and end in `stopStreaming`. Priority level 2
// for all seven threads. The barriers count the loaders that did start, so a loader the system
// refuses leaves the others and the preloader working. A thread that does not end within 2000 ms is given up,
// never killed. Each start makes a new generation of threads with a record of its own (stop request,
// barriers, tasks), shared by its threads: a thread given up keeps its generation alive, and when it comes
// loose it finishes against that record only and never meets the threads of a later start.
// The threads reach the process root only inside short read sections (its position, its rate,
// its segment refresh), never across a disk access: the root's shut-down waits for them there,
// whether or not the threads were stopped first.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/base/threads/fthread.h"

#include <atomic>
#include <memory>
#include <vector>

class FSemaphoreBarrier;
class PluxLoaderThread;
class PluxPreloader;
class PluxPreloaderThread;
struct PluxPreloaderGeneration;
class PluxStreamCache;

// A loaded range and a window, in samples: how much of the window is missing.
struct PluxPreloadWindow {
    int64 start = 0;
    int64 end = 0;

    // The window at position p: forward [p - 2048, p + preload - 2048), reverse
    // [max(0, p + 2048 - preload), p + 2048).
    static PluxPreloadWindow at(int64 position, int64 preloadSamples, bool reverse);
    // Missing samples against the loaded range [loadedStart, loadedEnd): the whole window when
    // nothing overlaps, else the larger missing end; below 4096 counts as 0.
    int64 missing(int64 loadedStart, int64 loadedEnd) const;
    // The window and the range overlap (something usable is loaded).
    bool overlaps(int64 loadedStart, int64 loadedEnd) const;
};

// The write-load measurement: four buckets of about a second each.
class PluxLoadMeter {
public:
    // Adds the busy time since stepStart, at now (nanoseconds).
    void update(int64 now, int64 stepStart);
    // Busy share over the newest buckets covering 3 s; 0 when nothing was measured.
    float getAverageLoad() const;
    void reset();

private:
    struct Bucket {
        int64 start = 0;
        int64 length = 0;
        int64 busy = 0;
        bool used = false;
    };
    Bucket buckets[4];
    int32 counter = 4;
};

// One stream's preload job of a step.
class PluxPreloadTask : public CmObject {
public:
    CMOBJECT_CLASS(PluxPreloadTask, CmObject)

    PluxPreloadTask(PluxPreloader& owner, PluxStreamCache* stream, int64 position, int64 missing,
                    bool explicitPosition, bool reverse);

    // Loads the part of the window the stream lacks (capped per task) and reports the result.
    void run();
    // Equal missing counts are equal; tasks order by missing, ascending.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    PluxStreamCache* getStream() const { return stream; }
    int64 getMissing() const { return missingSamples; }

private:
    PluxPreloader& owner;
    PluxStreamCache* stream;
    int64 position;
    int64 missingSamples;
    bool explicitPosition;
    bool reverse;
};

class PluxPreloader {
public:
    // Step types.
    enum StepType : int32 { kStepNormal = 0, kStepDirect = 1, kStepScrub = 2 };
    // The loaders started with the preloader.
    static constexpr int32 kLoaderCount = 6;
    // Gaps of this many samples or fewer are left alone.
    static constexpr int64 kMinimumGap = 4096;
    // Candidates missing more than this below the largest are dropped.
    static constexpr int64 kSpread = 8192;
    // A batch longer than this while record data was written is cancelled.
    static constexpr int64 kBatchLimitNs = 500000000;
    // Wall time between two header updates of a recording file: 1.5 s, so that with the length
    // of a step on top no more than 2 s pass.
    static constexpr int64 kSyncIntervalNs = 1500000000;
    // A file's sync that waited longer than this for the disk is followed by a write of the rings.
    static constexpr int64 kSlowSyncNs = 20000000;
    // From this many recording channels on, the first kWritingLoaders loaders write the channels'
    // files beside the preloader thread (fewer are written by the preloader alone). Four writing
    // threads keep a thousand and more files within the lag; every loader writing took enough
    // processor time from the engine's threads to miss its deadlines.
    static constexpr int32 kParallelWriteChannels = 8;
    static constexpr int32 kWritingLoaders = 3;

    // The program's preloader.
    static PluxPreloader& instance();

    PluxPreloader();
    ~PluxPreloader();
    PluxPreloader(const PluxPreloader&) = delete;
    PluxPreloader& operator=(const PluxPreloader&) = delete;

    // The preloader thread's loop, until the generation's stop request.
    void runLoop(PluxPreloaderGeneration& generation);

    // --- the counted processing lock (through PLUXRecorder::lockProcessing) ---
    int32 lockProcessing(bool take);
    bool isProcessingLocked() const { return processingLockCount.load(std::memory_order_acquire) != 0; }
    FLock& getProcessingLock() { return processingLock; }

    // --- threads ---
    // Starts six loaders, sizes the barriers after the loaders that did start (a thread the
    // system refuses never arrives at a barrier), lets them go, then starts the preloader thread.
    // True when the preloader runs with at least one loader. False when no loader could be
    // started (the preloader then runs its batches alone) or when the preloader thread could not
    // be started (nothing runs then: the loaders that started are stopped again).
    bool startThreads();
    // Stops the preloader (2000 ms at most), then the loaders (2000 ms at most for all of them);
    // false when a thread was given up.
    bool stopThreads();
    bool isRunning() const { return thread != nullptr; }
    int32 countLoaders() const { return int32(loaders.size()); }
    // Test hook: the record of the running threads; it expires once the preloader has let go of
    // it and every thread of that start has ended.
    std::weak_ptr<const void> watchThreads() const;

    // --- steps ---
    // One step of the type at position (samples; negative: the root's position).
    void preloadStep(int64 position, int32 type, bool reverse);
    // One direct synchronous step at position on the calling thread.
    void preloadAt(int64 position);
    // Waits up to 1000 ms until the playback streams hold data up to seconds.
    void waitForPreload(double seconds, bool pumpUI);

    // The preload window length in samples: root rate x the recorder's preload seconds.
    int64 getPreloadSamples() const;
    // The root's sample rate (44100 without a root).
    double getSampleRate() const;

    // --- measurements ---
    float getDiskLoad() const { return diskLoad.load(std::memory_order_acquire); }
    bool isDiskOverloaded() const { return overloaded.load(std::memory_order_acquire); }
    double getCatchUpSeconds() const { return catchUpSeconds.load(std::memory_order_acquire); }
    // A task's result: shortfall samples, and whether nothing usable was loaded.
    void reportTaskResult(int64 shortfall, bool fullReload);

    // --- what loaders and tasks read ---
    // No new task of the generation's batch is taken: the processing lock is held, the batch
    // was cancelled or the threads are asked to stop.
    bool shouldStopTaking(const PluxPreloaderGeneration& generation) const;
    // The next task of the generation's batch, null when none is left.
    PluxPreloadTask* takeNextTask(PluxPreloaderGeneration& generation);
    // Writes the channels of the generation's write batch that no other thread claimed yet.
    void writeClaimedChannels(PluxPreloaderGeneration& generation);

    // Test hook: the nanosecond clock the preloader reads (null: the system's monotonic clock).
    using Clock = int64 (*)();
    void setClock(Clock clock) { this->clock = clock; }
    int64 now() const;
    // Test hook: what the preloader thread's pauses call instead of sleeping (null: sleep).
    using Sleeper = void (*)(int32 milliseconds);
    void setSleeper(Sleeper sleeper) { this->sleeper = sleeper; }
    // Test hook: what starts each thread instead of `FThread::start` (null: start), loaders first,
    // then the preloader; its answer counts as the start's.
    using ThreadStarter = bool (*)(FThread& thread);
    void setThreadStarter(ThreadStarter starter) { this->starter = starter; }

private:
    // Sleeps for milliseconds (or tells the test's sleeper).
    void pause(int32 milliseconds) const;
    bool startThread(FThread& thread);
    // Normal steps: every recording channel writes; true when one wrote.
    bool flushRecordings();
    // Every recording channel's file header brought up to date and flushed when due.
    void syncRecordings(int64 now);
    // On the preloader thread: the loaders join the batch that follows, unless there are none or
    // the stop has taken the seat (false: the preloader works alone); endWithLoaders waits until
    // every loader has left the batch.
    bool beginWithLoaders(PluxPreloaderGeneration& generation);
    void endWithLoaders(PluxPreloaderGeneration& generation);
    // The candidates of a step made into the generation's batch and run; answers the batch time
    // in ns.
    int64 runBatch(PluxPreloaderGeneration& generation, std::vector<PluxPreloadTask*>& candidates,
                   int64 smallest, int64 largest, bool wroteRecord, int64 walkStart);
    // Direct step over one stream.
    void loadDirect(PluxStreamCache* stream, int64 position);
    // Builds the tasks of one stream in a normal or scrub step; false to abort the walk.
    bool collectTask(PluxStreamCache* stream, int64 position, int32 type, bool reverse,
                     std::vector<PluxPreloadTask*>& candidates, int64& smallest, int64& largest);

    std::atomic<bool> overloaded{false};
    std::atomic<bool> fullReloadInStep{false};
    std::atomic<int32> processingLockCount{0};
    std::atomic<float> diskLoad{0.f};
    std::atomic<float> stepUrgency{0.f};
    std::atomic<double> catchUpSeconds{0.0};
    FLock processingLock{"PluxProcessingLock"};
    FLock urgencyLock{"PluxPreloadUrgency"};
    // The generation of the running threads (null while none run).
    std::shared_ptr<PluxPreloaderGeneration> generation;
    std::vector<PluxLoaderThread*> loaders;
    PluxPreloaderThread* thread = nullptr;
    PluxLoadMeter loadMeter;
    int64 stepStart = 0;
    int64 lastSync = 0;
    // The thread that took the processing lock first (checked in debug builds).
    std::atomic<uint64> lockOwner{0};
    Clock clock = nullptr;
    Sleeper sleeper = nullptr;
    ThreadStarter starter = nullptr;
};

class PluxLoaderThread : public FThread {
public:
    PluxLoaderThread(PluxPreloader& preloader, std::shared_ptr<PluxPreloaderGeneration> generation,
                     bool writes);
    uint32 run() override;

private:
    PluxPreloader& preloader;
    // Handed to the body when it runs, so that only running threads keep the generation alive.
    std::shared_ptr<PluxPreloaderGeneration> generation;
    // The loader writes recording files in a write batch.
    const bool writes;
};
