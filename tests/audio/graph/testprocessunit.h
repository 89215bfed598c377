// Test doubles of the engine core, shared by the process-graph tests:
// - `TestProcessUnit`: a process unit that runs a list of operators in order each block and
//   names its input units (and, for the units that are TestProcessUnits, becomes their output).
// - `TestUnitLog`: a fixed-size, lock-free log of the units in the order they processed.
// - `TestUnitTimes`: the processing time of a group of units, summed per block thread (the
//   engine benchmarks' split of a block by stage).
// - `FakeDeviceSide` / `FakeMixerSide`: the engine's two upward sides, recording what the root
//   asks of them; `FakeAudioThread` is a thread that calls the root's block entry like a
//   driver, which `FakeDeviceSide` stops and starts synchronously.
// - `ScopedEngineSides` installs both sides for a test's scope; `startTestEngine` brings a root
//   from its constructed state to running with the fake device side's block configuration.
//
// Nothing here allocates or locks on the block thread (the units' process and the fake audio
// thread's loop), so the doubles also serve tests that count what realtime threads do.
#pragma once

#include "halyx/ihalyx.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"

#include <atomic>
#include <thread>
#include <vector>

class PluxOperator;
class PluxProcessRoot;

// The order in which units processed, up to kCapacity entries.
class TestUnitLog {
public:
    static constexpr int32 kCapacity = 4096;

    void record(PluxProcessUnit* unit) {
        const int32 at = count.fetch_add(1, std::memory_order_acq_rel);
        if (at < kCapacity) entries[at].store(unit, std::memory_order_release);
    }
    int32 size() const { return std::min(count.load(std::memory_order_acquire), kCapacity); }
    PluxProcessUnit* at(int32 index) const { return entries[index].load(std::memory_order_acquire); }
    void clear() { count.store(0, std::memory_order_release); }
    // The units in order (main thread, after the blocks ran).
    std::vector<PluxProcessUnit*> units() const;

private:
    std::atomic<PluxProcessUnit*> entries[kCapacity]{};
    std::atomic<int32> count{0};
};

// Nanoseconds of processing summed per thread index (0 the audio thread, 1.. the slaves), each
// thread's sum on a cache line of its own.
class TestUnitTimes {
public:
    static constexpr int32 kThreads = 32;

    void add(int32 thread, int64 nanoseconds) {
        if (thread >= 0 && thread < kThreads)
            slots[thread].ns.fetch_add(nanoseconds, std::memory_order_relaxed);
    }
    int64 of(int32 thread) const { return slots[thread].ns.load(std::memory_order_relaxed); }
    int64 total() const {
        int64 sum = 0;
        for (const Slot& slot : slots) sum += slot.ns.load(std::memory_order_relaxed);
        return sum;
    }
    void clear() {
        for (Slot& slot : slots) slot.ns.store(0, std::memory_order_relaxed);
    }

private:
    struct alignas(64) Slot {
        std::atomic<int64> ns{0};
    };
    Slot slots[kThreads];
};

class TestProcessUnit : public PluxProcessUnit {
public:
    explicit TestProcessUnit(const String& name = String());
    ~TestProcessUnit() override;

    // Appends op as a child; process runs the operators in this order, connectOperators wires
    // them. The unit adds its own reference (the caller keeps its own).
    void addOperator(PluxOperator* op);
    int32 countOperators() const { return static_cast<int32>(operators.size()); }
    PluxOperator* getOperator(int32 index) const { return operators[static_cast<size_t>(index)]; }

    // Names input as an upstream unit; a TestProcessUnit input names this unit as its output.
    // Not counted: the units belong to their parent.
    void addInputUnit(PluxProcessUnit* input);
    void removeInputUnit(PluxProcessUnit* input);

    // Test knobs: what isSettled and syncOutputs answer, and the latency reported.
    void setSettled(bool on) { settled.store(on, std::memory_order_release); }
    void setLatency(int32 samples) { latency = samples; }
    // Each processed block is recorded there (null: nowhere).
    void setLog(TestUnitLog* value) { log = value; }
    // Each processed block's operator time is added there, under the thread that ran it (null:
    // not timed). Set while no block runs.
    void setTimes(TestUnitTimes* value) { times = value; }

    // Blocks processed (beginBlock answered true), blocks asked for, connect passes run, and the
    // restart and stop notifications seen.
    int32 countProcessed() const { return processedBlocks.load(std::memory_order_acquire); }
    int32 countCalls() const { return calls.load(std::memory_order_acquire); }
    int32 countConnectPasses() const { return connectPasses; }
    int32 countRestarts() const { return restarts.load(std::memory_order_acquire); }
    int32 countStops() const { return stops.load(std::memory_order_acquire); }
    int32 countStarts() const { return starts; }

    // PluxProcessUnit.
    bool process() override;
    bool connectOperators() override;
    int32 countInputUnits() override { return static_cast<int32>(inputs.size()); }
    PluxProcessUnit* getInputUnit(int32 index) override;
    int32 countOutputUnits() override { return static_cast<int32>(outputs.size()); }
    PluxProcessUnit* getOutputUnit(int32 index) override;
    int32 getLatency() override { return latency; }
    bool isSettled() override { return settled.load(std::memory_order_acquire); }
    bool syncOutputs() override { return settled.load(std::memory_order_acquire); }
    void startProcessing() override;
    void restartNotify() override;
    void stopNotify() override;

private:
    std::vector<PluxOperator*> operators;
    std::vector<PluxProcessUnit*> inputs;
    std::vector<TestProcessUnit*> outputs;
    std::atomic<bool> settled{true};
    int32 latency = 0;
    TestUnitLog* log = nullptr;
    TestUnitTimes* times = nullptr;
    std::atomic<int32> processedBlocks{0};
    std::atomic<int32> calls{0};
    std::atomic<int32> restarts{0};
    std::atomic<int32> stops{0};
    int32 connectPasses = 0;
    int32 starts = 0;
};

// A thread that calls onAudioBlock like a driver: every period, with the monotonic time and a
// sample position that grows by the block size. Stop is synchronous.
class FakeAudioThread {
public:
    explicit FakeAudioThread(IProcessCallback* callback, int32 blockSize = 64,
                             int32 periodMicroseconds = 500);
    ~FakeAudioThread();
    FakeAudioThread(const FakeAudioThread&) = delete;
    FakeAudioThread& operator=(const FakeAudioThread&) = delete;

    void start();
    // Returns when no block runs any more.
    void stop();
    bool isRunning() const { return running.load(std::memory_order_acquire); }
    // While stalled the thread keeps running but makes no calls (a driver that stopped calling
    // back).
    void setStalled(bool on) { stalled.store(on, std::memory_order_release); }
    int64 countBlocks() const { return blocks.load(std::memory_order_acquire); }
    // Waits (up to 10 s) until n more blocks were delivered; false when they were not.
    bool waitForBlocks(int64 n);
    // True while the thread is inside onAudioBlock.
    bool isInsideCallback() const { return inside.load(std::memory_order_acquire); }

private:
    void loop();

    IProcessCallback* callback;
    int32 blockSize;
    int32 period;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stalled{false};
    std::atomic<bool> inside{false};
    std::atomic<int64> blocks{0};
    int64 position = 0;
};

class FakeDeviceSide : public IEngineDeviceSide {
public:
    bool isDriverRunning() override;
    int32 getBlockSize() override { return blockSize; }
    double getSampleRate() override { return sampleRate; }
    double getPullFactor() override { return pullFactor; }
    // Stops the attached audio thread (synchronously) and marks the driver stopped.
    void stopDriver() override;
    void startDriver() override;
    void setDriverThreadProcessor(int32 processor) override { driverProcessor = processor; }
    int32 getProcessLevel() override { return processLevel; }
    // Reports the audio thread's scheduling as given (SCHED_OTHER, priority 0 unless a test
    // says otherwise), so that slaves of a test engine never ask for realtime scheduling;
    // kNotImplemented when reportsScheduling is false.
    tresult getProcessThreadScheduling(int32* policy, int32* priority) override {
        if (!reportsScheduling) return kNotImplemented;
        if (policy) *policy = schedulingPolicy;
        if (priority) *priority = schedulingPriority;
        return kResultOk;
    }

    // The driver's audio thread, when the test runs one (not owned).
    FakeAudioThread* audioThread = nullptr;
    // Without an audio thread: whether the driver counts as running.
    bool running = false;
    int32 blockSize = 64;
    double sampleRate = 44100.0;
    double pullFactor = 1.0;
    int32 processLevel = 0;
    int32 driverProcessor = -1;
    bool reportsScheduling = true;
    int32 schedulingPolicy = 0;
    int32 schedulingPriority = 0;
    std::atomic<int32> stopCalls{0};
    std::atomic<int32> startCalls{0};
};

class FakeMixerSide : public IEngineMixerSide {
public:
    void onProcessBlock(int32 samples, double sampleRate) override {
        blocks.fetch_add(1, std::memory_order_relaxed);
        samplesSeen.fetch_add(samples, std::memory_order_relaxed);
        rateSeen.store(sampleRate, std::memory_order_relaxed);
    }
    void signalProcessingStall() override { stalls.fetch_add(1, std::memory_order_relaxed); }
    void notifyPinsChanged() override { pinChanges.fetch_add(1, std::memory_order_relaxed); }
    void refreshPlaybackBuffers() override { playbackRefreshes.fetch_add(1, std::memory_order_relaxed); }

    std::atomic<int32> blocks{0};
    std::atomic<int64> samplesSeen{0};
    // The rate of the latest block.
    std::atomic<double> rateSeen{0.0};
    std::atomic<int32> stalls{0};
    std::atomic<int32> pinChanges{0};
    std::atomic<int32> playbackRefreshes{0};
};

// Installs both sides for the scope and restores the defaults after.
class ScopedEngineSides {
public:
    ScopedEngineSides(IEngineDeviceSide* device, IEngineMixerSide* mixer);
    ~ScopedEngineSides();
    ScopedEngineSides(const ScopedEngineSides&) = delete;
    ScopedEngineSides& operator=(const ScopedEngineSides&) = delete;
};

// A constructed root to running: beginSetup, endSetup (block size and rate from the installed
// device side), the pending resumes, then the resume of the construction's suspension.
void startTestEngine(PluxProcessRoot& root);
