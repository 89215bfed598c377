// `PluxOpExportBus`: a bus that captures what is routed to it for a realtime export, and
// `PluxOpFreezeExporter`, the in-line variant that passes its input through, captures it and then
// silences its output (a channel being rendered to its freeze file).
//
// Each capturing operator copies every block that lies inside its export range [start, end)
// into a ring of block records (about three seconds of blocks, at least five). One process-wide
// background thread, the export writer, drains the rings of all capturing operators and hands
// each block to the operator's block writer, which writes the file; the exporter finally waits
// for the ring to drain (`waitForWriter`) or drains it itself offline (`drainRing`).
//
// The writer serves every capturing operator made with a block writer and ends with the last of
// them, so destroying one export never strands another's blocks. Its list of rings is guarded
// by a mutex that only the writer and the main thread take. The writer is never killed: when it
// does not end within 6000 ms of being asked to (a block writer that hangs), it is left to end on
// its own, and the ring it drains stays alive until it has.
//
// Threads: construction, set-up, `waitForWriter` and destruction on the main thread; `process`
// on the unit's block thread, which only copies into a preallocated record, publishes the write
// index and wakes the writer through a semaphore (no allocation, no lock, no I/O); the writer
// thread is the only consumer of a ring (or `drainRing`'s caller, while no writer serves it).
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"

#include <atomic>
#include <memory>

class PluxOpExportBus;
struct PluxExportRing;

// The exporter side of a capturing operator: writes one block of captured audio. Called on the
// export writer thread (or by `drainRing`'s caller).
class IExportBlockWriter {
public:
    // Frames [start, end) of the export's timeline in the channel buffers (frame count samples
    // each); false when the block could not be written.
    virtual bool write(int64 start, int64 end, float* const* channels, int32 frameCount,
                       PluxOpExportBus* bus) = 0;

protected:
    ~IExportBlockWriter() = default;
};

class PluxOpExportBus : public PluxOpBus {
public:
    CMOBJECT_CLASS(PluxOpExportBus, PluxOpBus)

    // Ring records per second of blocks, and the least ring.
    static constexpr int32 kRingSeconds = 3;
    static constexpr int32 kMinRingSize = 5;
    // Milliseconds a stop waits for the writer thread before it leaves it to end on its own.
    static constexpr int32 kStopTimeout = 6000;

    // Records of a ring: trunc(rate x 3 / block size), at least 5; 0 for a block size <= 0.
    static int32 ringSizeFor(double sampleRate, int32 blockSize);

    // The creator's form: an unnamed bus of type 1 without block writer, not served by the
    // export writer.
    PluxOpExportBus();
    // Bus part; no ring until connectBuffers. With a block writer (not owned) the operator is
    // served by the export writer, which is started when none runs.
    PluxOpExportBus(const String& name, int32 busType, IExportBlockWriter* writer);
    PluxOpExportBus(const PluxOpExportBus&) = delete;
    PluxOpExportBus& operator=(const PluxOpExportBus&) = delete;
    // Leaves the writer's list; the writer ends when this was its last operator.
    ~PluxOpExportBus() override;

    CmObject* clone() const override { return nullptr; }

    // The first frame captured and the first no longer captured.
    void setRange(int64 start, int64 end);
    int64 getStartPosition() const { return startPosition.load(std::memory_order_acquire); }
    int64 getEndPosition() const { return endPosition.load(std::memory_order_acquire); }

    // Main thread. True once the ring is empty, or (drainedFully off) holds fewer than a quarter
    // of its size; polls every 2 ms and wakes the writer every second. False at once on a set
    // error or without a writer; after timeout + 10 s it gives up: the root is suspended around
    // stopping the writer, one resume is scheduled, the error is set and the answer is false.
    bool waitForWriter(bool drainedFully, int32 timeoutMs);
    // Writes every queued block through the block writer on the calling thread (offline export,
    // or a bus the export writer does not serve). Stops at the first block the writer refuses
    // (error set); false then.
    bool drainRing();

    // True once a block was not queued or not written, or waiting for the writer failed.
    bool hasError() const;
    // Blocks queued and not yet written; the ring's size (0 without a ring).
    int32 countQueued() const;
    int32 getRingSize() const;
    IExportBlockWriter* getBlockWriter() const { return blockWriter; }
    // True while the export writer serves this operator.
    bool isServedByWriter() const { return served; }

    // --- the process-wide export writer (main thread) ---

    // Asks the writer thread to end, waits up to 6000 ms and then leaves it to end on its own
    // (never killed; what it uses stays alive). The operators it served stay listed: the next
    // wake-up is served by a new writer, started here when any is left.
    static void stopWriter();
    static bool isWriterRunning();
    // Writer threads whose body has not yet returned (an abandoned one included).
    static int32 countLiveWriterThreads();
    // Test seam: the milliseconds stopWriter waits (below 0 restores 6000).
    static void setStopTimeoutForTests(int32 milliseconds);

    // --- overrides ---

    // The bus's, then a new ring (prepareCapture).
    bool connectBuffers() override;
    // The bus's; then no ring, both indexes 0.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // The bus sum (silence without contribution), the part before the start silenced, then the
    // block captured. True.
    bool process() override;

protected:
    // connectBuffers' part: a new ring of trunc(rate x 3 / block size) records of one block per
    // output channel (at least 5; none for a block size <= 0).
    void prepareCapture();
    // Queues the part of the block at blockPosition that lies in [start, end), the range the
    // block read once; only while the root runs. Block thread.
    void captureBlock(int64 start, int64 end);
    // Copies `frames` samples of each output channel, from `offset` on, into the record at the
    // write index and publishes it; false without writer or ring, or when the ring is full.
    // Block thread.
    bool queueBlock(int64 start, int64 end, int32 frames, int32 offset);
    // The operator-level connect for the freeze exporter (no bus sum of sources).
    bool connectCapture(bool asBus);

    int32 reserved = -1;
    int64 blockPosition = 0;
    // Set on the main thread while the block thread captures: each block reads them once.
    std::atomic<int64> startPosition{0};
    std::atomic<int64> endPosition{0};
    // The ring shared with the writer, which keeps it alive while it drains it.
    std::shared_ptr<PluxExportRing> ring;
    IExportBlockWriter* blockWriter = nullptr;
    bool served = false;
};

class PluxOpFreezeExporter : public PluxOpExportBus {
public:
    CMOBJECT_CLASS(PluxOpFreezeExporter, PluxOpExportBus)

    PluxOpFreezeExporter() = default;
    PluxOpFreezeExporter(const String& name, int32 busType, IExportBlockWriter* writer)
        : PluxOpExportBus(name, busType, writer) {}

    // The operator's wiring (inputs read their sources), then the capture set-up.
    bool connectBuffers() override;
    // Input copied to output, captured, then the outputs cleared. True.
    bool process() override;
};
