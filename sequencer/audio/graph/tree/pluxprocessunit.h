// `PluxProcessUnit`: a node that the root schedules as one piece of work per block (the
// process channel, the process synth, process busses, the barrier units of multiprocessing).
// Operators hang below it.
//
// Units name their upstream and downstream units (`getInputUnit`, `getOutputUnit`); the root
// lists every active unit after the units that feed it (`collect`) and runs the list once per
// block. A unit is processed by one thread at a time; `threadIndex` says which (0 the audio
// thread, 1.. the realtime slaves).
//
// Halting: `halt` (main thread) asks the block road to leave the unit alone, waits until the
// unit's output changes have settled and stops it; `unhalt` starts it again. Re-wiring:
// `reconnect` asks for the connect pass (the operators' `connectBuffers` for every ring slot),
// which only ever runs on the main thread while nothing processes the unit: the root is
// suspended, or the unit is halted around the pass.
//
// Subclasses begin their `process` with `beginBlock` and process only when it answers true.
//
// Threads: set-up, halt, unhalt and reconnect on the main thread; `process` on the thread of
// the block. `haltRequested`, `processed` and `threadIndex` are atomics shared between them.
#pragma once

#include "sequencer/audio/graph/scheduling/pluxperformance.h"
#include "sequencer/audio/graph/tree/pluxprocessnode.h"

class PluxProcessRoot;
class PluxProcessUnit;
class PluxUnitList;

// A walk over the units that feed (or are fed by) a unit: `visit` is called on each unit
// reached; a unit for which `skip` answers true is not entered.
class PluxUnitVisitor {
public:
    virtual void visit(PluxProcessUnit* unit) = 0;
    virtual bool skip(PluxProcessUnit* unit) = 0;

protected:
    ~PluxUnitVisitor() = default;
};

class PluxProcessUnit : public PluxProcessNode {
public:
    CMOBJECT_CLASS(PluxProcessUnit, PluxProcessNode)

    // Milliseconds `halt` waits for the outputs to settle.
    static constexpr int32 kHaltTimeout = 1000;

    explicit PluxProcessUnit(const String& name = String());
    // The node part; the copy is stopped, with no pending pass and a record of its own.
    PluxProcessUnit(const PluxProcessUnit& other);
    ~PluxProcessUnit() override;

    CmObject* clone() const override { return new PluxProcessUnit(*this); }

    // Also relabels the timing record.
    void setName(const String& name) override;
    // Passed to the children, then marks the connect pass pending (the root's shared buffers
    // and the block size may have changed) and compares the latency with the last one: a change
    // asks the root for new process lists.
    void endSetup() override;
    // Only when stopped: runs a pending connect pass first, then the passes of the reader units
    // (collectReaderUnits) in process order; under a running root the readers that process are
    // halted around the passes. When one cannot be halted no pass runs and this unit's stays
    // pending (its tables and its readers' stay as they were, consistent). Then, while active,
    // passes the call on and clears `stopped` (an inactive unit stays stopped).
    void startProcessing() override;
    // Nothing when stopped; while active passes the call on; then stopped.
    void stopProcessing() override;
    // Passed on unless a halt was asked for: the main thread may be changing the unit's children
    // then (the root counts the walk as inside the block, so a halt asked for earlier waits for
    // it, and one asked for during it is seen here).
    void restartNotify() override;
    void stopNotify() override;

    // --- virtual operations added by the unit, in slot order ---

    // Lists the unit's inputs first (depth first), then the unit itself when it is active and
    // its parent is a process root: appended, or with multiprocessing placed behind the barrier
    // that follows its inputs. Nothing when the unit is already in list. earlyList is passed
    // down; a unit that puts itself there runs before every unit of list.
    virtual void collect(PluxUnitList& list, PluxUnitList& earlyList);
    // False in all units of the engine.
    virtual bool isIdle();
    // Samples; 0 in the base.
    virtual int32 getLatency();
    virtual int32 countInputUnits();
    // Null in the base.
    virtual PluxProcessUnit* getInputUnit(int32 index);
    virtual int32 countOutputUnits();
    virtual PluxProcessUnit* getOutputUnit(int32 index);
    // True when one of the unit's plug-ins declares "isExternalEffect"; false in the base.
    virtual bool usesExternalEffect();
    // Asks each operator the unit holds directly to connect its buffers for the current ring
    // slot; true. The base only answers true.
    virtual bool connectOperators();
    // Called by process every block: output targets take over their requested states; true
    // when no change is pending. True in the base.
    virtual bool syncOutputs();
    // True when no output target has a pending change; takes nothing over. True in the base.
    virtual bool isSettled();

    // True when unit is this unit or, recursively, one of its input units; false for null. Main
    // thread (routing asks it to refuse feedback).
    bool dependsOn(PluxProcessUnit* unit);

    // --- control (main thread) ---

    // Asks the block road to leave the unit alone and waits, in 50 ms steps, until the root is
    // not inside a block and the unit either never processed or has settled; gives up after
    // 1000 ms (haltRequested cleared, false). Then stops the unit; true.
    bool halt();
    // Starts the unit when it is stopped and its root is not suspended; clears haltRequested.
    void unhalt();
    // Marks the connect pass pending. Under a running root the pass runs at once, with the unit
    // halted around it (a halt that fails leaves the pass pending for the next start); otherwise
    // it waits for the unit's next startProcessing. Either way the units that read the unit's
    // operators' buffers wire again after it (see startProcessing).
    void reconnect();
    // The connect pass of this unit alone: setRingSize on the unit's tree, then for each ring
    // slot setRingPosition and connectOperators, finally setRingPosition (0); clears the pending
    // mark. Main thread, while nothing processes the unit.
    void runConnectPass();
    // The units, other than this one, whose operators read buffers that this unit's operators
    // bind: the units of the operators that a speaker wire from an operator of this unit (at
    // any depth below it) reaches, then, the same way, the units that read theirs (an operator
    // working in place passes its source's buffer on). Each is appended once, as found. Main
    // thread.
    void collectReaderUnits(PluxUnitList& readers);
    // Marks the connect pass pending and does nothing else (main thread): for an operator whose
    // buffers may change while the unit is stopped (a device bus across a suspension, during which
    // the device layer rebinds its ports); the unit's next start runs the pass.
    void markConnectPending() { connectPending = true; }

    // --- lookups ---

    // The parent when it is a PluxProcessRoot, else null.
    PluxProcessRoot* getProcessRoot() const;
    // Visits this unit, then walks each input unit (not null, not skipped) the same way.
    void visitInputs(PluxUnitVisitor& visitor);
    // The same over the output units.
    void visitOutputs(PluxUnitVisitor& visitor);

    // --- state ---

    int32 getThreadIndex() const { return threadIndex.load(std::memory_order_relaxed); }
    // Written by the runner just before it calls process.
    void setThreadIndex(int32 index) { threadIndex.store(index, std::memory_order_relaxed); }
    bool isStopped() const { return stopped; }
    bool isConnectPending() const { return connectPending; }
    bool isHaltRequested() const { return haltRequested.load(std::memory_order_acquire); }
    bool hasProcessed() const { return processed.load(std::memory_order_acquire); }
    PluxTimingRecord& getTimingRecord() { return timingRecord; }

    // Test seam: the milliseconds halt waits (kHaltTimeout; below 0 restores it).
    static void setHaltTimeoutForTests(int32 milliseconds);

protected:
    // The opening step of a subclass's process, on the block's thread. While a halt is
    // requested: syncs the outputs while processed is set, clears processed once they settled,
    // and answers false (do not process). Otherwise sets processed, advances the ring position
    // (modulo the ring size) when syncOutputs reports a pending change, and answers true.
    bool beginBlock();

    std::atomic<int32> threadIndex{0};
    int32 lastLatency = 0;
    // collect's last step, once the inputs are listed and the unit is active: the root places
    // the unit (placeInList). A unit that needs more around it in the list overrides this.
    virtual void placeInProcessList(PluxUnitList& list, PluxProcessRoot* root);

    std::atomic<bool> processed{false};
    std::atomic<bool> haltRequested{false};
    // Main thread only.
    bool stopped = true;
    bool connectPending = false;
    PluxTimingRecord timingRecord;

private:
    // startProcessing's pass: this unit's, then its readers' (see startProcessing). False when
    // a reader could not be halted and nothing ran.
    bool runConnectPassWithReaders();

    // Set while collect or dependsOn walks through the unit, so that a feedback loop in the
    // input links ends the walk instead of recursing for ever. Main thread.
    bool collecting = false;
    bool walkingInputs = false;
};
