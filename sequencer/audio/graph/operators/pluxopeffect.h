// `PluxOpEffect`: the operator of one plug-in insert (an effect, an instrument or a built-in
// channel processor). This form carries what the graph and the mixer ask of it without a plug-in
// loaded: the plug-in's latency (asked once and cached until the plug-in is deactivated), its
// tail, and the side-chain busses that feed its auxiliary inputs. The plug-in's processor is
// reached through `IPluxBlockProcessor` (set with setProcessor) and its device through
// `IPluxBlockDevice`; the protected queries ask the processor, and subclasses (tests) may answer
// them themselves. Without a processor the operator passes its input on unchanged (outputs work
// in place) and reports latency and tail 0.
//
// Processing set-up: sent again (mode, block size or 1024 when none, sample rate or 44100 when
// none) when the processor, block size, rate (a NaN rate counts as changed) or process mode changed, at the
// end of a set-up, on activation and on refresh; an active plug-in is switched off around it. Denormal
// guards: before a processor's block an input channel whose last sample is exactly 0 gets the alternating
// offset of 1e-10 (+ on even samples, - on odd ones; never the root's shared silence buffer;
// not for the program's own components, kKeepSilentInputs);
// after each block an output channel whose last sample is not finite is zeroed for the block, one
// whose last sample is a denormal gets the same offset.
//
// Parameter-only flushes: the main thread raises a request (`requestFlush`) when none is pending;
// the block thread's `flushParameters` hands the device's parameter changes to the processor with
// no samples and acknowledges it, once per request when the plug-in asks for a single flush
// (kSingleFlush), else again on every call.
//
// Block context: each processed block, and each flush, the operator copies its process root's
// process context (transport state, positions, tempo, signature) into a record of its own that
// the processor hands the plug-in (without a root the record carries only the sample rate); the
// device's events are asked for the block's span in seconds from the root's running position,
// its parameter changes for the same span folded into project time by the root's play segments
// (while the clock stands, from its start position).
//
// Side chains: for each auxiliary audio input i (from 1 on) the operator makes a bus of type 19
// named "SideChain" (ids at or above 4,000,000), held as its child; the first is the side-chain
// bus the channel routes to. While the side chain is on, each side-chain bus's outputs feed input
// bus i of the operator and the bus runs before the operator processes.
//
// Ownership: the operator holds its side-chain busses as child nodes (one reference each).
//
// Threads: construction, side chains, names and activity on the main thread while the root is
// suspended; `process` on the unit's block thread (no allocation, no lock, no I/O).
#pragma once

#include "sequencer/audio/graph/operators/ipluxblockdevice.h"
#include "sequencer/audio/graph/operators/ipluxblockprocessor.h"
#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/graph/tree/pluxprocesscontext.h"

#include <atomic>
#include <vector>

class PluxOpBus;

class PluxOpEffect : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpEffect, PluxOperator)

    // The bus type of side-chain busses and the lowest id they carry.
    static constexpr int32 kSideChainBusType = 19;
    static constexpr int32 kSideChainIdBase = 4000000;
    // getTailSamples for an endless tail.
    static constexpr int32 kEndlessTail = -1;

    // Bits of getFlags.
    enum Flags : uint32 {
        kDeactivateOnReconfigure = 1u << 0,
        kForceArrangements = 1u << 1,
        kArrangementsLocked = 1u << 2,
        kSideChainActive = 1u << 3,
        kSetupPending = 1u << 4,
        kWasActive = 1u << 5,
        kSingleFlush = 1u << 6,
        // The plug-in is one of the program's own components, which take exact zeros as they
        // come: silent inputs get no denormal offset, so that silence stays exact silence.
        kKeepSilentInputs = 1u << 7,
        // The plug-in processes offline only: its set-up asks for offline processing whatever
        // the engine's mode.
        kOfflinePlugin = 1u << 8,
    };

    // Unnamed (the registered creator's); inactive; processing setup pending.
    explicit PluxOpEffect(const String& name = String());
    // The operator part, the flags, the masks, the cached latency, the processor with a
    // reference of its own; no side-chain bus of its own (a bus belongs to one operator).
    PluxOpEffect(const PluxOpEffect& other);
    // Removes the side-chain busses, releases the processor.
    ~PluxOpEffect() override;

    CmObject* clone() const override { return new PluxOpEffect(*this); }

    // --- overrides ---

    // Stores the name and names the sub-nodes (the side-chain busses, numbered i from 1) after
    // it: the name alone with fewer than 3, else "name (i)"; a sub-node whose arrangement has
    // channels but not exactly 2 gets " [arrangement name]" appended.
    void setName(const String& name) override;
    // Takes the UTF-16 text of an object that answers IString as the name; nothing otherwise.
    void renameFrom(FObject* object) override;
    // The processing setup is sent again when block size or rate change (at once while the
    // operator is on, else when it is switched on or its set-up ends). Main thread, the engine
    // suspended.
    void setBlockSize(int32 blockSize, int32 subBlockSize) override;
    void setSampleRate(double rate) override;
    void setProcessMode(int32 mode) override;
    // Stores the flag and tells the processor; activation sends a pending set-up first; a change
    // forgets the cached latency (the plug-in may report another).
    void setActive(bool active) override;
    // With kDeactivateOnReconfigure an active plug-in is off from beginSetup to endSetup, which
    // sends a pending set-up.
    void beginSetup() override;
    void endSetup() override;
    // Sends the set-up again.
    void refresh() override;
    // While active: the plug-in is switched off and on again.
    void reset() override;
    // While active: the node part, then the processor's processing state.
    void startProcessing() override;
    void stopProcessing() override;
    // Runs an active side chain (silencing it when it produced nothing above 1e-10) and marks
    // the silent inputs; the block device's events and parameter changes; the plug-in's block;
    // the block device's end of block; then the silence marks are cleared. True.
    bool process() override;
    // Prepares the side-chain busses before the operator's own buffers, then the processor's
    // tables.
    bool connectBuffers() override;
    // The base (time offset, children), then the latency report: a plug-in that takes its
    // presentation latency gets, for each of its audio output busses, d = the time offset in
    // samples - its own latency.
    void updateLatency(int64 count) override;
    // Endless with a side-chain bus, else the plug-in's tail.
    int32 getTailSamples() override;
    void setInputSilent(int32 bus) override;
    bool isOutputSilent(int32 bus) override;
    // 1 with a side-chain bus, else 0.
    int32 countSideChainBusses() override;
    // The side-chain bus, whatever the index.
    PluxOperator* getSideChainBus(int32 index) override;
    // The plug-in's latency in samples, asked once and cached until the plug-in is deactivated.
    int32 getLatencySamples() override;

    // --- side chains (main thread, root suspended) ---

    // Removes the existing side-chain busses, then makes one for each auxiliary input of the
    // plug-in (input busses 1 and up); answers the number made.
    int32 createSideChainBusses();
    // False without a side-chain bus; otherwise disconnects and removes every side-chain bus.
    bool removeSideChainBus();
    // Switches the side chain; answers the new state.
    bool setSideChainActive(bool on);
    bool isSideChainActive() const { return (flags & kSideChainActive) != 0; }
    // Drops the wires of input busses 1 and up; with the side chain on wires side-chain bus i's
    // outputs to the same speakers of input bus i + 1.
    void reconnectSideChain();
    // Every side-chain bus made (the first is getSideChainBus's).
    int32 countAllSideChainBusses() const { return static_cast<int32>(sideChainBusses.size()); }
    PluxOpBus* getSideChainBusAt(int32 index) const;
    // The id of the bus that feeds side-chain input index (the side-chain bus made for it), by
    // which routings and stored settings name it; false past the side-chain busses.
    bool getSideChainBusId(int32 index, int32& busId) const;
    // Gives side-chain input index a stored bus id again, so that what names it finds it; false
    // (nothing changed) past the side-chain busses, for an id that is no side-chain bus id (below
    // kSideChainIdBase) or one another side-chain bus of the operator carries.
    bool connectSideChainBusId(int32 index, int32 busId);

    // Option bits 0..31 (others ignored); set only.
    void setOption(int32 bit);
    uint32 getOptions() const { return options; }

    uint32 getFlags() const { return flags; }
    void setFlag(uint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    // Forgets the cached latency: the next getLatencySamples asks the plug-in again.
    void forgetLatency() { latencyKnown = false; }

    // The plug-in's processor (one reference; null for none); the set-up is sent again. Main
    // thread while the root is suspended.
    void setProcessor(IPluxBlockProcessor* processor);
    IPluxBlockProcessor* getProcessor() const { return processor; }
    // Sends the set-up when one is pending or force is set (true when nothing is sent); the
    // plug-in's answer (false without processor). The set-up: the process mode (offline for a
    // kOfflinePlugin), 32-bit samples, the block size (1024 when 0) and the sample rate (44100
    // when 0).
    bool setupProcessing(bool force);
    // The set-up sent again.
    bool updateProcessing() { return setupProcessing(true); }
    // The samples of the set-up last sent (0 before).
    int32 getFrameCount() const { return frameCount; }

    // Parameter-only processing (see above). requestFlush: main thread; flushParameters: the
    // block thread, for a block in which the operator is not processed; nothing while the
    // operator is inactive (the request stays).
    void requestFlush();
    bool isFlushPending() const;
    void flushParameters();

    // The plug-in device asked around each block (not owned; null for none). Main thread while
    // the root is suspended.
    void setBlockDevice(IPluxBlockDevice* device) { blockDevice = device; }
    IPluxBlockDevice* getBlockDevice() const { return blockDevice; }
    // The context of the last block or flush (block thread; tests).
    const PluxProcessContext& getBlockContext() const { return blockContext; }

protected:
    // --- the plug-in side; a plug-in host (or a test) overrides these ---

    // The plug-in's latency in samples; 0 without a processor.
    virtual int32 queryPluginLatency();
    // The plug-in's tail in samples; 0 without a processor.
    virtual int32 queryPluginTail();
    // The plug-in's audio input busses, and whether input bus index is an auxiliary one.
    virtual int32 countPluginInputBusses();
    virtual bool isAuxiliaryInput(int32 index);
    // The plug-in's audio output busses; 0 without a processor.
    virtual int32 countPluginOutputBusses();
    // Hands output bus index's presentation latency to a plug-in that takes it; false when it
    // has no such interface (or no processor).
    virtual bool hasPluginPresentationLatency();
    virtual bool reportPresentationLatency(int32 bus, int32 samples);
    // Block thread: runs the processor on the operator's buffers with the input silence mask and
    // the block device's lists; answers the output silence mask. Without a processor nothing
    // runs: the outputs keep the input (in place) and no output is reported silent.
    virtual uint32 processPlugin(uint32 inputSilence);
    // Block thread: what an inactive plug-in's block gives, each output channel a copy of its
    // input channel (silence where there is none); answers the output silence mask.
    uint32 passInputsOn(uint32 inputSilence);
    // Block thread, inside processPlugin: the lists of this block from the block device (null
    // without one), for the plug-in's process data.
    IPluxEventList* getBlockInputEvents() const { return blockInputEvents; }
    IPluxParameterChanges* getBlockInputParameterChanges() const { return blockInputChanges; }

private:
    void renameSideChain();
    // Zeroes non-finite output blocks and lifts denormal ones.
    void guardOutputs(int32 samples);
    // Lifts input blocks that end in exactly 0 out of the denormal range before the plug-in runs.
    void liftSilentInputs(int32 samples);
    // Block thread: copies the root's context into blockContext and gives the block's span in
    // seconds: where its events start, where its parameter changes start and its length. Without
    // a root the starts are -1 (no project time) and the context carries the sample rate alone.
    struct BlockSpan {
        double eventStart = -1.;
        double changeStart = -1.;
        double length = 0.;
        int64 position = 0;
    };
    BlockSpan takeBlockContext();

    // Side-chain busses, one reference each through the child list (the first is the one the
    // channel routes to).
    std::vector<PluxOpBus*> sideChainBusses;
    uint32 flags = kSetupPending;
    uint32 options = 0;
    // Collected for the next block; cleared after each block. Block thread and main thread.
    std::atomic<uint32> inputSilenceMask{0};
    std::atomic<uint32> outputSilenceMask{0};
    int32 cachedLatency = 0;
    bool latencyKnown = false;
    IPluxBlockDevice* blockDevice = nullptr;
    IPluxBlockProcessor* processor = nullptr;
    int32 processMode = IPluxBlockProcessor::kRealtime;
    int32 frameCount = 0;
    std::atomic<int32> flushRequest{0};
    std::atomic<int32> flushAck{0};
    IPluxEventList* blockInputEvents = nullptr;
    IPluxParameterChanges* blockInputChanges = nullptr;
    PluxProcessContext blockContext;
};
