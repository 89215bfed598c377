// The patchers that end a channel's chain and feed a bus.
//
// A bus does not receive its signals: each output patcher registers with its target bus as a
// source, and the bus pulls the patcher's output buffers of the current block. So that a bus
// never mixes a block twice, or an old block of a patcher whose unit did not run, the patcher
// stamps the ring slot it processed with the process root's block stamp (`processedSamples`),
// and the bus takes a slot only when its stamp is the current block's.
//
// Threads: set-up and wiring on the main thread while nothing processes the unit; `process`
// and `connectBuffers` on the unit's block thread. The stamps and the trace counters are
// atomics: the patcher's unit writes them on its thread, the bus reads them on its own (after
// the patcher's unit in the block's order), and the process channel switches the trace from
// the main thread.
#pragma once

#include "sequencer/audio/graph/patchers/pluxoppatcher.h"

#include <atomic>
#include <memory>

class PluxOpBus;

// `PluxOpOutputPatcher`: the last patcher of a chain (a channel's "main output patcher", its
// send and listen outputs, a process synth's outputs). Its outputs are its inputs' sources'
// buffers, recorded per ring slot in its own output tables for the target bus to read. It has
// no successor in the chain.
//
// The ring-position trace, switched by the process channel: an odd acknowledged request records
// every processed ring slot (write count up); the bus's reads move the read mark; a new even
// request drains the trace (read mark = write count) before it is acknowledged. The channel
// regards its output patchers as idle when every read mark equals its write count.
class PluxOpOutputPatcher : public PluxOpPatcher {
public:
    CMOBJECT_CLASS(PluxOpOutputPatcher, PluxOpPatcher)

    // The stamp of a ring slot that holds no block.
    static constexpr int64 kNoStamp = -1;

    // No target bus, no stamp or trace arrays, trace counters 0.
    explicit PluxOpOutputPatcher(const String& name = String());
    // The patcher part, the target bus and the trace counters. The copy registers with the bus
    // as a source of its own (so the bus tells it when it goes) and makes its own stamp and
    // trace arrays at its allocateBuffers; until it has stamped a block the bus takes nothing
    // of it.
    PluxOpOutputPatcher(const PluxOpOutputPatcher& other);
    // Removes itself as a source of the target bus and frees the arrays; the neighbours are not
    // touched (the chain's owner unlinks them).
    ~PluxOpOutputPatcher() override;

    CmObject* clone() const override { return new PluxOpOutputPatcher(*this); }

    // --- main thread ---

    // Leaves the old bus (removeSource), registers with the new one (addSource); takes the
    // bus's input arrangement (else the previous patcher's output arrangement) through
    // applyArrangement; the trace counters start again at 0. Null leaves the bus.
    virtual void setTargetBus(PluxOpBus* bus);
    PluxOpBus* getTargetBus() const { return targetBus; }
    // Called by a bus that is being destroyed on every source still registered with it: when it
    // is this patcher's target, the patcher forgets it (without asking the bus for anything)
    // and its trace counters start again at 0.
    void onTargetBusDestroyed(PluxOpBus* bus);
    // Input and output take arrangement's speakers followed by the base arrangement's that it
    // lacks; kept speakers keep their table lists; entries of the previous patcher to speakers
    // no longer present go; then the tables are matched. Nothing when the input has those
    // speakers in that order already (the bus mixes its sources channel by channel, so the
    // same speakers in another order are a change). True.
    virtual bool applyArrangement(const ASpeakerArrangement& arrangement);
    // The parent when it is a process channel, else null.
    PluxProcessNode* getProcessChannel() const;
    // The run state the target bus gives its sources at its start and stop. Either way the
    // stamps are cleared, so that no block of an earlier run is taken for a current one.
    void setRunning(bool running);
    bool isRunning() const { return running.load(std::memory_order_acquire); }

    // --- read by the target bus (its block thread) ---

    // The ring slot stamped with position (the root's processedSamples of the current
    // block), or -1 when none is (older stamps are passed over).
    int32 findReadySlot(int64 position) const;
    // The output buffers of bus 0 in a ring slot; null without tables or outside the ring.
    // The flags are getOutputFlags (0).
    float* const* getSlotOutputBuffers(int32 slot) const;
    // The bus has mixed the slot: the trace's read mark moves on when it trails.
    void advanceReadPosition(int32 slot);
    // The stamp of a ring slot (kNoStamp for none or outside the ring).
    int64 getSlotStamp(int32 slot) const;

    // --- the ring-position trace (the process channel) ---

    // Changes the request; odd switches the trace on, even off (and drains it).
    void setTraceRequest(int32 request);
    int32 getTraceRequest() const { return request.load(std::memory_order_acquire); }
    int32 getAcknowledgedRequest() const { return acknowledged.load(std::memory_order_acquire); }
    int32 getWriteCount() const { return writeCount.load(std::memory_order_acquire); }
    int32 getReadMark() const { return readMark.load(std::memory_order_acquire); }
    // Read mark equals write count.
    bool isTraceIdle() const { return getReadMark() == getWriteCount(); }
    // The ring position recorded at trace index (write count - 1 is the latest); -1 outside.
    int32 getTraceEntry(int32 index) const;

    // --- overrides ---

    // The chain's operators, then (with channels on input bus 0) the stamp of the current ring
    // slot and, while the trace is on, its entry. True.
    bool process() override;
    // The chain's buffers, then per speaker of the output: the buffer of the source of the
    // input of the same speaker and its active flag.
    bool connectBuffers() override;
    // The operator's (the output patcher has tables of its own).
    void setRingPosition(int32 index) override;
    // The operator's, then the stamp and trace arrays (absent ones made, stamps cleared).
    void allocateBuffers() override;
    void freeBuffers() override;
    void useFirstRingSlot() override;
    // The patcher's clear, then leaves the target bus, takes the previous patcher's output
    // arrangement again and zeroes the trace counters.
    void clear() override;
    // True at once while a target bus is set; else applyArrangement.
    bool setArrangement(const ASpeakerArrangement& arrangement, bool reconnect) override;
    // Nothing: an output patcher has no successor.
    void addOutputConnection(const ASpeakerProperty& speaker, PluxOperator* destination, int32 bus,
                             const ASpeakerProperty& destinationSpeaker) override;
    void setNext(PluxOpPatcher* next) override;
    // Answered by the target bus (false / null without one).
    bool isInputUsed(int32 bus, const ASpeakerProperty& speaker) override;
    float* provideInputBuffer(int32 bus, const ASpeakerProperty& speaker) override;
    // Clear the stamps (main thread, the unit is not processing), then the node behaviour.
    void startProcessing() override;
    void stopProcessing() override;

protected:
    // The stamp and the trace entry of the current ring slot (block thread).
    void stampBlock();
    // Per speaker of the output: the buffer of the source of the input of the same speaker and
    // its active flag, in the current ring slot (main thread, the connect pass).
    void connectOutputsToSources();
    // The four trace counters back to 0.
    void resetTrace();
    void clearStamps();

    PluxOpBus* targetBus = nullptr;
    // One stamp per ring slot: the root's processedSamples of the block the slot holds.
    std::unique_ptr<std::atomic<int64>[]> slotStamps;
    // One ring position per ring slot, recorded while the trace is on.
    std::unique_ptr<std::atomic<int32>[]> trace;
    int32 arraySize = 0;
    std::atomic<int32> writeCount{0};
    std::atomic<int32> readMark{0};
    std::atomic<int32> request{0};
    std::atomic<int32> acknowledged{0};
    std::atomic<bool> running{false};
};

// `PluxOpOutputSplitterPatcher`: an output patcher with one extra operator inserted before its
// inputs (in a channel: the "output splitter"), held as a child; processed after the chain's
// other operators, its latency and tail added to the inner operator's.
class PluxOpOutputSplitterPatcher : public PluxOpOutputPatcher {
public:
    CMOBJECT_CLASS(PluxOpOutputSplitterPatcher, PluxOpOutputPatcher)

    explicit PluxOpOutputSplitterPatcher(const String& name = String());
    // The output patcher part and the extra operator pointer. The operator stays the original's
    // child; the copy holds it by a reference of its own, so that a copy that outlives the
    // original never reaches a freed operator.
    PluxOpOutputSplitterPatcher(const PluxOpOutputSplitterPatcher& other);
    // Removes the extra operator first.
    ~PluxOpOutputSplitterPatcher() override;

    CmObject* clone() const override { return new PluxOpOutputSplitterPatcher(*this); }

    // Stores it, adds it as child (the old one goes), rewires, notifies.
    void setExtraOperator(PluxOperator* extra);
    PluxOperator* getExtraOperator() const { return extraOperator; }

    // The output patcher's process with the extra operator run last.
    bool process() override;
    bool connectBuffers() override;
    // The base rewire, then the extra operator between every connected input and its source.
    void rewire() override;
    // Removes the extra operator first.
    void clear() override;
    // Inner latency (while active) + the extra operator's.
    int32 getLatencySamples() override;
    // Inner tail (while active) + the extra operator's; a sum beyond 32 bits, or an endless
    // tail of either, is endless (-1, all bits set).
    int32 getTailSamples() override;
    // The base's, then the extra operator's.
    void updateLatency(int64 count) override;

private:
    void removeExtraOperator();

    PluxOperator* extraOperator = nullptr;
    // Set in a copy until its extra operator changes: the operator is the original's child,
    // held here by one reference of the copy's own.
    bool extraHeldByReference = false;
};
