// `PluxProcessRoot`: the top of the process tree and the only place where the engine is stopped
// and started. One process-wide instance ("processing root") exists between the level-0
// start-up procedure "PluxProcessRoot" and the level-50 shut-down procedure of that name;
// `instance` answers it (null before and after).
//
// Whoever changes the graph suspends the root, changes the tree and resumes it, at once or
// later through a counted deferred resume (`scheduleResume`, carried out by
// `applyPendingResumes`). Suspending is nested; the first level stops the audio thread's
// processing through a handshake with the block callback, the last resume rebuilds the process
// lists from the tree and restarts processing. The root also owns the engine's block
// configuration (rate, block and sub-block size, the shared scratch and silence buffers), the
// offline switch and the processor options.
//
// The driver's audio thread enters through `onAudioBlock` (`IProcessCallback`): the root
// advances the process clock, rebuilds the process context and runs every unit once, in the
// order of its lists. When the handshake gets no answer (a driver that stopped calling back),
// the root stops the driver through the device side, whose stop is synchronous, so nothing is
// ever freed under a running block; the resume that ends the suspension starts it again.
//
// Multiprocessing (realtime slave threads meeting at barriers) lives behind the private `mp*`
// members, implemented together in pluxprocessrootmp.cpp, with its state behind `mpState`.
//
// Threads: everything runs on the main thread except `onAudioBlock` and `process` (audio
// thread) and `processOffline` (the exporter's thread, while the realtime path is stopped).
// The two sides talk only through the atomic handshake flags. Reference counted; the root
// counts its references as any object does.
#pragma once

#include "halyx/ihalyx.h"
#include "sequencer/audio/graph/tree/pluxprocesscontext.h"
#include "sequencer/audio/graph/tree/pluxprocessnode.h"

#include <vector>

class DspBufferKernel;
class PluxProcessTimer;
class PluxProcessUnit;
class PluxUnitList;
struct PluxMpState;
struct PluxSegmentLists;

class PluxProcessRoot : public PluxProcessNode, public IProcessCallback {
public:
    CMOBJECT_CLASS(PluxProcessRoot, PluxProcessNode)

    // Milliseconds suspend waits for the audio thread's acknowledgement.
    static constexpr int32 kSuspendTimeout = 5000;
    // Longest driver jump that counts as lost samples; a longer one is a new numbering.
    static constexpr double kMaxLostSeconds = 60.0;
    // Milliseconds processOffline waits for a late slave.
    static constexpr int32 kOfflineSlaveTimeout = 5000;
    // Samples of an offline block when no block size is set.
    static constexpr int32 kDefaultOfflineBlock = 1024;

    // Named "processing root"; suspended once (suspend count 1), as the engine starts.
    PluxProcessRoot();
    ~PluxProcessRoot() override;

    // The process-wide root, or null before start-up and after shut-down. Any thread: a thread
    // other than the main thread (the disk threads) asks for it and uses it inside one
    // `FReadSection`, and never keeps it past that section.
    static PluxProcessRoot* instance();
    // The procedures "PluxProcessRoot": start-up (level 0) makes the instance, shut-down
    // (level 50) releases it. Shut-down first makes `instance` answer null, then waits until
    // every read section that may have found the instance has ended, and releases it on the
    // calling thread. Both answer true.
    static bool startUp();
    static bool shutDown();

    // FUnknown: also answers IProcessCallback.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // IProcessCallback, audio thread: one block of the engine's block size.
    int32 onAudioBlock(int64 systemTime, int64 driverPosition) override;
    // One block of `frames` frames. A block whose length is not the engine's block size (the
    // driver's buffer size changed and the engine is not set up for it yet) is not processed:
    // it only advances the clock by its frames, so the recorders' rings show the stretch as a
    // gap of its exact length, as while stopped for overload.
    int32 onAudioBlockFrames(int64 systemTime, int64 driverPosition, int32 frames) override;

    // --- node overrides ---

    // Also stores 1 / blockSize.
    void setBlockSize(int32 blockSize, int32 subBlockSize) override;
    // Also tells the process clock, and publishes the rate for the disk threads.
    void setSampleRate(double rate) override;
    // The rate as the disk threads and the block entry read it while a set-up changes the
    // node's: any thread, any time (lock-free).
    double getPublishedSampleRate() const { return publishedSampleRate.load(std::memory_order_acquire); }
    // Suspends; the outermost call passes beginSetup to the children; schedules a resume.
    void beginSetup() override;
    // The outermost call takes the block configuration from the device side (rate x pull, the
    // driver's block size, a sub-block of at most 5 ms in a multiple of 4), replaces the shared
    // buffers, lets the mixer refresh its playback buffers, passes endSetup to the children and
    // asks for new lists. Always schedules the resume of its own suspend.
    void endSetup() override;
    // Audio thread (or the offline thread): one block over the process lists.
    bool process() override;

    // --- suspend and resume (main thread) ---

    // Stops processing, nested. The outermost call ends the audio thread's processing: by the
    // handshake when a driver runs and called back, else at once; stops the slaves; stops the
    // units.
    void suspend();
    // Ends one level. The last level rebuilds the process lists, starts the units, builds the
    // first play-segment list, starts the slaves and lets the audio thread process again.
    // Never takes the count below 0.
    void resume();
    // Counts one deferred resume; does nothing else.
    void scheduleResume();
    // Carries out the counted resumes; resumes counted meanwhile stay counted. First copies the
    // transport state the blocks read (refreshTransportState): the mixer device's idle passes
    // come here, so the locators and the time offset follow the transport while the engine runs.
    // Also writes a performance report whose measurement the audio thread ended.
    void applyPendingResumes();
    // Asks for new process lists: when running, suspends and schedules a resume.
    void requestRebuild();

    // --- modes and options (main thread) ---

    // Nothing when unchanged; else suspends, stores it, passes the process mode (2 offline, 0
    // realtime) to the children and schedules a resume.
    void setOffline(bool on);
    // One offline block (the exporter's thread): processes the lists unless the root is
    // suspended or a slave is still late after 5000 ms; advances the offline position by the
    // block size (1024 when none is set) in every case. True when the block was processed. A
    // suspend on the main thread waits until a block that is under way has ended.
    bool processOffline();
    // Switches the realtime slave threads on or off.
    void setMultiprocessing(bool on);
    // Main thread: the realtime slave threads take the device side's priority request now (after
    // the audio priority changed), not only at their next start.
    void refreshRealtimePriority();
    // Keeps one processor free of slaves; with multiprocessing on, the slaves are made again.
    void setReserveCpu(bool on);
    // Switches the program's power scheme on (the process-wide power-scheme service, made on
    // first use) or back to the user's.
    void setDisableCpuEnergySaving(bool on);

    // --- queries ---

    // The block position: offline, the offline position; else the clock's current position when
    // it runs or running is true, else its start position.
    int64 getSamplePosition(bool running) const;
    // Offline, or the process clock runs.
    bool isRunning() const;
    // Suspend count at least 1 (units stopped, lists frozen).
    bool isSuspended() const { return suspended.load(std::memory_order_acquire); }
    bool hasSeveralProcessors() const;
    // More than one usable processor.
    bool canMultiprocess() const;
    // The processors of the process, one fewer with the reserve.
    int32 countUsableProcessors() const;
    // Slaves + 1.
    int32 countThreads() const;
    // One block of float samples, 16-byte aligned (64 in fact), replaced at every outermost
    // endSetup; null before the first. The scratch buffer takes output nobody reads; the
    // silence buffer holds zeros and is never written.
    float* getScratchBuffer() const { return scratchBuffer; }
    float* getSilenceBuffer() const { return silenceBuffer; }
    // Samples processed since the last resume: the stamp of the block being processed. Any
    // thread.
    int64 processedSamples() const { return processedSampleCount.load(std::memory_order_acquire); }
    // The stream position, the stamp of the block being processed on the engine's one timeline:
    // every block the driver delivered (processed or not, suspended or not) plus the samples the
    // driver lost (a forward jump of its position beyond the block). Never reset, so what is
    // stamped with it counts on across resumes and set-ups and shows what was not processed as a
    // gap. Any thread.
    int64 streamSamples() const { return streamSampleCount.load(std::memory_order_acquire); }
    // Any thread: the driver's next position starts a new numbering (a driver opened, switched or
    // restarted outside the root): no jump to it counts as lost samples.
    void forgetDriverPosition() { driverPositionReset.store(true, std::memory_order_release); }
    // The transport's count-in (false until the transport sets it). Any thread.
    bool isCountIn() const { return countIn.load(std::memory_order_acquire); }
    void setCountIn(bool on) { countIn.store(on, std::memory_order_release); }
    // The record rebuilt at the start of every block; read by the block road.
    PluxProcessContext& getProcessContext() { return processContext; }
    const PluxProcessContext& getProcessContext() const { return processContext; }

    bool isOffline() const { return offline.load(std::memory_order_acquire); }
    bool isMultiprocessing() const { return multiprocessing.load(std::memory_order_acquire); }
    bool getReserveCpu() const { return reserveCpu; }
    bool getDisableCpuEnergySaving() const { return disableCpuEnergySaving; }
    int32 getSuspendCount() const { return suspendCount; }
    int32 getPendingResumes() const { return pendingResumes; }
    int32 getSetupNesting() const { return setupNesting; }
    bool isRebuildRequested() const { return rebuildRequested; }
    int64 getOfflinePosition() const { return offlinePosition.load(std::memory_order_acquire); }
    // The position the next offline block starts at (main thread, while no offline block runs):
    // an export renders its range from its own start.
    void setOfflinePosition(int64 position) { offlinePosition.store(position, std::memory_order_release); }
    double getBlockPeriod() const { return blockPeriod; }
    // True while a block runs on the audio thread or, with multiprocessing, on a slave.
    bool isInsideProcess() const;
    // Set by the audio thread at its first block.
    bool hasSeenCallback() const { return callbackSeen.load(std::memory_order_acquire); }
    bool isOverloadStopped() const { return overloadStop.load(std::memory_order_acquire); }
    // The multitrack audio device's driver messages: "Halyx Stopped" clears the callback flag (the
    // next suspend does not wait for an audio thread that stopped), "deviceWasReset" sets the
    // overload stop.
    void clearCallbackSeen() { callbackSeen.store(false, std::memory_order_release); }
    void setOverloadStop() { overloadStop.store(true, std::memory_order_release); }
    // The single-thread process list, in run order (early list first).
    int32 countListedUnits() const { return singleThreadCount; }
    PluxProcessUnit* getListedUnit(int32 index) const;
    // The place of unit in the process order of the last build (every listed unit after the
    // units that feed it, early units first; with multiprocessing the barriers among them), or
    // -1 when it is not listed. Main thread; compares pointers only.
    int32 indexInProcessOrder(const PluxProcessUnit* unit) const;
    // The multiprocessing state (tests, diagnostics); null until mpCreate.
    const PluxMpState* getMpState() const { return mpState; }

    // Called by a unit's collect: appends the unit to the process list or, with
    // multiprocessing, places it behind the barrier that follows all its inputs.
    void placeInList(PluxProcessUnit* unit, PluxUnitList& list);
    // Called by a unit's collect, with multiprocessing on: a new barrier unit of the build under
    // way for (slave threads + 1) threads, which the caller appends once per thread; null with
    // multiprocessing off.
    PluxProcessUnit* createBarrier(const String& name);
    // The process order of the last build entry by entry, barrier entries included (tests).
    int32 countProcessOrder() const { return static_cast<int32>(processOrder.size()); }
    PluxProcessUnit* getProcessOrderEntry(int32 index) const;

    // --- the process context (pluxprocesscontext.cpp) ---

    // Audio thread, every block: rebuilds the record from the transport's lock-free state; the
    // record is left as it was when the transport has no tempo map.
    void updateProcessContext(double rate, double period, bool running, int64 systemTime, int64 position);
    // The position inside the active play segment that holds seconds, else seconds.
    double warpTime(double seconds);
    // True when warping changes the span a .. b by 0.0001 s or more.
    bool isWarpedSpan(double a, double b);
    // Fills the next of the five segment lists around seconds (+-3 s) when the transport's play
    // segments changed or seconds moved by more than 1.5 s; nothing while warpTime is busy.
    // The preloader and the main thread (resume), one at a time; never the audio thread.
    void refreshSegments(double seconds);
    // A plug-in's copy of the record, shifted by its time offset in seconds.
    void contextForPlugin(PluxProcessContext& out, double timeOffset) const;
    // The index of the active segment list (-1 before the first list).
    int32 getActiveSegmentList() const;
    // Main thread: copies what the context needs of the transport and the transport device that
    // realtime threads may not read directly (the locators and the project's time offset).
    // Resume and applyPendingResumes call it.
    void refreshTransportState();

    // --- test seams ---

    // Milliseconds suspend waits for the acknowledgement (below 0 restores 5000).
    static void setSuspendTimeoutForTests(int32 milliseconds);

private:
    // Builds the process lists from the sink units (children that feed nobody) and keeps their
    // process order.
    void buildLists();
    // Resume's connect passes, before the units start: every unit whose pass is pending marks
    // the units that read its operators' buffers pending too, then the pending passes run once
    // each, in process order (the units the lists leave out after them, in child order). So no
    // operator keeps buffers that another unit's earlier pass bound.
    void runPendingConnectPasses();
    // Audio thread: the samples the driver lost before this block (its position beyond the
    // one expected); 0 when unknown.
    int64 takeLostSamples(int64 driverPosition);
    // Audio thread: a block of frames that is not processed passes on the timeline (the clock
    // advances, the stream counts the lost samples and the block on).
    void passUnprocessed(int64 systemTime, int64 driverPosition, int64 lost, int32 frames);
    // Frees the single-thread list and tears down the multiprocessing lists.
    void tearDownLists();
    // Replaces the scratch and silence buffers by new ones of blockSize samples.
    void replaceSharedBuffers(int32 samples);
    // The play-segment lists behind the context (pluxprocesscontext.cpp).
    void createSegmentLists();
    void destroySegmentLists();
    // Resume's first play-segment list, built on the main thread while the audio thread only
    // advances the clock.
    void buildFirstSegments();
    // refreshSegments' work, under the segment lists' refresh lock.
    void refreshSegmentsLocked(double seconds);
    // Suspend's first step: ends the audio thread's processing (handshake, else at once, and
    // the driver stopped when a block could still be running) and waits for an offline block
    // under way on the exporter's thread.
    void stopAudioThread();

    // --- multiprocessing hooks (pluxprocessrootmp.cpp) ---
    //
    // The single-thread build leaves multiprocessing off and makes each hook do nothing (or
    // answer "not handled"). The contract a multiprocessing build keeps:
    // - mpCreate / mpDestroy: make and free mpState; mpDestroy switches multiprocessing off and
    //   must not free anything a thread left behind may still touch.
    // - mpSetMultiprocessing (main thread, from setMultiprocessing): slaves, schedulers and the
    //   driver thread's processor; stores `multiprocessing`, sets `pinAudioThread`; schedules
    //   the resume of its own suspend.
    // - mpStopSlaves (suspend, after the audio thread stopped): ends every slave's loop, waiting
    //   up to 2000 ms each; a slave that does not end keeps what it uses alive.
    // - mpTearDownLists (resume, before new lists): empties the schedulers, removes the barrier
    //   units from the tree, frees the start and end barriers.
    // - mpBuildLists (resume): with multiprocessing, completes the main list (barriers, thinning)
    //   and deals it to the schedulers; answers true. False leaves the list to the
    //   single-thread path.
    // - mpPlaceInList (collect, with multiprocessing): inserts the unit behind its inputs'
    //   barrier.
    // - mpStartSlaves (resume, after the units started): resets and starts the slaves and waits
    //   until each runs; a slave left behind is replaced by a new one.
    // - mpProcessBlock (audio thread, process step 5): with multiprocessing runs the parallel
    //   block (or, when a slave still holds the slot the block prepares after one block period,
    //   sets overloadStop and signals the stall) and answers true; false runs the
    //   single-thread list.
    // - mpWaitForSlavesOffline (processOffline): true when the block may run, false to skip it
    //   after kOfflineSlaveTimeout.
    // - mpCountSlaves: the slaves that exist.
    // - mpIsBusy: true while a slave may still be inside a block (halt waits for it).
    // - mpRefreshSlaveSettings: hands the device side's realtime-priority request to the slaves.
    void mpCreate();
    void mpDestroy();
    void mpSetMultiprocessing(bool on);
    void mpStopSlaves();
    void mpTearDownLists();
    bool mpBuildLists(PluxUnitList& mainList);
    void mpPlaceInList(PluxProcessUnit* unit, PluxUnitList& list);
    void mpStartSlaves();
    bool mpProcessBlock();
    bool mpWaitForSlavesOffline();
    int32 mpCountSlaves() const;
    bool mpIsBusy() const;
    void mpRefreshSlaveSettings();

    // --- fields ---

    std::atomic<int64> processedSampleCount{0};
    // The stream position (audio thread and offline thread write it, one at a time).
    std::atomic<int64> streamSampleCount{0};
    // The driver position the next block is expected at (audio thread only); -1 when unknown (at
    // the start, and after the driver was stopped and started again).
    int64 expectedDriverPosition = -1;
    std::atomic<bool> driverPositionReset{false};
    std::atomic<int64> offlinePosition{0};
    double blockPeriod = 0.0;
    // The single-thread process list (a copy the audio thread walks; main thread replaces it
    // only while the audio thread is stopped).
    PluxProcessUnit** singleThreadUnits = nullptr;
    int32 singleThreadCount = 0;
    // The units of the last build in process order (main thread only). Bare pointers: they are
    // followed only by the resume that built them; after that they are only compared (a unit
    // may go while the root is suspended, and the next resume builds the order anew).
    std::vector<PluxProcessUnit*> processOrder;
    PluxMpState* mpState = nullptr;
    int32 barrierIndex = 0;
    PluxProcessContext processContext;
    PluxSegmentLists* segments = nullptr;
    PluxProcessTimer* timer = nullptr;

    // Main thread.
    int32 setupNesting = 0;
    int32 pendingResumes = 0;
    int32 suspendCount = 1;
    bool rebuildRequested = false;
    bool disableCpuEnergySaving = false;
    bool reserveCpu = false;
    // Set when suspend had to stop the driver; the resume that ends the suspension starts it.
    bool driverStoppedBySuspend = false;

    // Shared with the audio thread (and the slaves).
    std::atomic<bool> suspended{true};
    std::atomic<bool> inProcess{false};
    std::atomic<bool> inCallback{false};
    // Set while processOffline runs on the exporter's thread.
    std::atomic<bool> inOfflineBlock{false};
    std::atomic<bool> callbackSeen{false};
    std::atomic<bool> multiprocessing{false};
    std::atomic<bool> offline{false};
    std::atomic<bool> stopRequested{false};
    // True while suspended: the root is made suspended, so the blocks a driver delivers before
    // the first resume only advance the clock, as after any suspend.
    std::atomic<bool> stopAcknowledged{true};
    std::atomic<bool> restartPending{false};
    std::atomic<bool> pinAudioThread{false};
    std::atomic<bool> overloadStop{false};
    std::atomic<bool> countIn{false};
    // The block size the audio thread advances the clock by while it does not process.
    std::atomic<int32> clockBlockSize{0};
    // The node's rate as other threads read it while a set-up changes it.
    std::atomic<double> publishedSampleRate{0.0};

    float* scratchBuffer = nullptr;
    float* silenceBuffer = nullptr;
    // Fills the silence buffer (main thread).
    DspBufferKernel* fillKernel = nullptr;
};
