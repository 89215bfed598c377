// `PluxOpChannelSplitter`: the base of the channel splitters, which pass their input to a main
// output and at the same time to up to N split outputs (a channel's sends and extra outputs).
// Output bus 0 is the main output, output bus k (1 .. N) is split k - 1.
//
// Each split, once connected, has a "send source patcher" fed by the split's output bus and a
// destination (an output patcher that feeds the split's bus). Switching a split on fades its
// signal in over one sub-block; switching it off fades it out over one sub-block, and its
// destination is still processed for the blocks a split's remaining count allows (so delayed
// signals drain) and then stopped. Each split follows its own target gain with a ramp.
//
// Requests and targets: the owner (the channel, on the main thread) writes the requested split
// states, the target gains (and, in the subclasses, the target volume, mute and metering) at any
// time; they are atomics. A state change is published by the request generation as one unit: the
// generation is odd while a change is being written and even once it is complete, and process
// takes the requested states over at the next block boundary only when it finds the generation
// even and unchanged across its reading (then applied generation = that generation). Targets are
// read once per block.
//
// Ownership: the send patchers and destinations are child nodes; the splitter also holds one
// reference of its own on each send patcher. Send patchers and destinations change only while
// nothing processes the unit.
//
// Threads: set-up, wiring and split changes on the main thread while the unit is suspended or
// halted; requests and targets on the main thread at any time; process on the unit's block
// thread, where the split destinations are also started, processed and stopped: no allocation,
// no lock, no I/O there. Every list process uses is made by allocateBuffers and connectBuffers.
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <atomic>
#include <memory>
#include <vector>

class DspBufferKernel;
class DspMixKernel;
class DspRampDistributor;
class PluxOpBus;
class PluxOpOutputPatcher;
class PluxOpPatcher;

class PluxOpChannelSplitter : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpChannelSplitter, PluxOperator)

    // The remaining blocks a split that is on takes at the end of each block: the block of a
    // fade-out still runs its destination, then it stops.
    static constexpr int32 kMinFadeBlocks = 2;

    // N + 1 output busses; per split: no patcher or destination, gains 1.0, states off,
    // destination stopped. No splits when N <= 0.
    explicit PluxOpChannelSplitter(const String& name = String(), int32 splitCount = 0);
    // The operator part, N, the gains and the fade length. The copy's splits are free (and
    // requested off): send patchers and destinations belong to one splitter, and the copy's
    // split outputs keep no ends naming them.
    PluxOpChannelSplitter(const PluxOpChannelSplitter& other);
    PluxOpChannelSplitter& operator=(const PluxOpChannelSplitter&) = delete;
    // Releases the send patchers and destinations (as children).
    ~PluxOpChannelSplitter() override;

    CmObject* clone() const override { return new PluxOpChannelSplitter(*this); }

    // --- splits (main thread, nothing processing the unit) ---

    int32 getSplitCount() const { return splitCount; }
    // Bus null: the split is dropped (destination cleared and removed, send patcher released,
    // states off). Otherwise the destination is routed to bus behind the split's send patcher,
    // made when the split is free.
    void setSplitDestination(int32 index, PluxOpOutputPatcher* destination, PluxOpBus* bus);
    // Hands the split (send patcher, destination, gains, requested state) to the same index of
    // other, which must be free there; this split becomes free.
    void moveSplit(int32 index, PluxOpChannelSplitter* other);
    // The split's send patcher and destination removed from the children (the patcher
    // released), the split reconnected, states off, remaining blocks 0.
    void clearSplit(int32 index);
    // Replaces the remembered input connections of the split's send patcher by this splitter's
    // split output bus, speaker for speaker, and rewires it.
    void connectSplitOutput(int32 index);

    // --- requests and targets (main thread, any time) ---

    // With a send patcher and a different requested state: stores it and publishes it with the
    // request generation.
    void setSplitState(int32 index, bool on);
    bool getRequestedState(int32 index) const;
    void setTargetGain(int32 index, float gain);
    float getTargetGain(int32 index) const;
    // True when the block road has taken over every published request.
    bool isSettled() const;
    int32 getRequestGeneration() const { return requestGeneration.load(std::memory_order_acquire); }
    int32 getAppliedGeneration() const { return appliedGeneration.load(std::memory_order_acquire); }

    // --- queries ---

    // Null outside 0 .. N - 1 or for a free split.
    PluxOpOutputPatcher* getSplitDestination(int32 index) const;
    PluxOpPatcher* getSendPatcher(int32 index) const;
    // The bus the split's destination feeds, or null.
    PluxOpBus* getSplitDestinationBus(int32 index) const;
    // The send patcher's plus the destination's latency (missing ones count 0).
    int32 getSplitLatency(int32 index);
    // The destinations add no output delay: 0.
    int64 getSplitDelay(int32 index) const;
    // The largest tail of the destinations as unsigned samples (an endless tail, -1, is the
    // largest).
    int32 getMaxDestinationTail();
    // fade blocks - 2: the blocks a switched-off split keeps running beyond its fade-out block.
    int32 getFadeDelayBlocks() const { return fadeBlocks - kMinFadeBlocks; }
    int32 getFadeBlocks() const { return fadeBlocks; }
    // Split N - 1 has a send patcher and is requested on.
    bool isLastSplitOn() const;
    // Block-thread values (plain fields): read them only while nothing processes the unit.
    float getCurrentGain(int32 index) const;
    bool getCurrentState(int32 index) const;
    int32 getRemainingBlocks(int32 index) const;
    bool isDestinationStopped(int32 index) const;
    bool isFading() const { return fading.load(std::memory_order_acquire); }

    // --- overrides ---

    // While active: the current gain of every split that is on jumps to its target (no ramp),
    // that of every other split to 0; the send patchers start.
    void startProcessing() override;
    // While active: every running destination is stopped.
    void stopProcessing() override;
    // The operator's wiring, then per input channel the list of split buffers whose destination
    // uses the channel's speaker; then the send patchers' and destinations' buffers.
    bool connectBuffers() override;
    // u = input united with output; when u differs from input bus 0's arrangement, the input
    // and every output bus take u, the channel records are made anew and every send patcher
    // follows. True.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    void freeBuffers() override;
    void allocateBuffers() override;
    void useFirstRingSlot() override;
    void setRingPosition(int32 index) override;
    // Remembers that the input is silent in the next block.
    void setInputSilent(int32 bus) override;
    // The splitter's output is silent exactly when its input was: answers that and forgets it.
    bool isOutputSilent(int32 bus) override;
    // True when any output bus of the splitter uses the speaker.
    bool isInputUsed(int32 bus, const ASpeakerProperty& speaker) override;
    // Asks upstream: isInputActive (0, speaker).
    bool isOutputProduced(int32 bus, const ASpeakerProperty& speaker) override;
    // The operator's, then the fade length: 2 blocks plus the blocks of the largest split
    // latency, so that a switched-off split drains what its path delays.
    void updateLatency(int64 count) override;
    // The node's, then the fade length again: the latency last found takes another number of
    // blocks at another block size (and a latency pass may run before the engine's set-up).
    void setBlockSize(int32 blockSize, int32 subBlockSize) override;

protected:
    // The split buffers of one input channel in one ring slot.
    struct SlotList {
        std::vector<float*> buffers;
        std::vector<int32> splits;
        int32 count = 0;
    };
    struct ChannelRecord {
        std::vector<SlotList> ring;
        SlotList* current = nullptr;
    };
    // The distribution of one channel in one block: buffers, start gains and increments.
    struct Distribution {
        float** buffers = nullptr;
        const float* gains = nullptr;
        const float* increments = nullptr;
        int32 count = 0;
    };

    // --- the block (block thread) ---

    // The opening step of every subclass's process: takes over a published request and
    // snapshots the targets. Answers pending (a fade or a state change to carry out).
    bool beginSplitBlock();
    // The distribution list of channel i (the normal rules, or with muteAll every active split
    // fading out). Empty unless pending.
    Distribution buildDistribution(int32 channel, bool pending, bool muteAll);
    // Channel i without input: the main output cleared where it is a buffer of its own, and
    // every buffer of the list cleared.
    void clearChannel(int32 channel, const Distribution& list);
    // The block's walk over the input channels: a channel without input is cleared, every
    // other one is handed to distribute (channel, input, main output, whether the main output
    // is used, the channel's distribution list). Nothing before the tables exist.
    template <typename Distribute> void forEachChannel(bool pending, bool muteAll, Distribute distribute) {
        float* const* inputs = getInputBuffers(0);
        float* const* outputs = getOutputBuffers(0);
        const uint8* inputFlags = getInputFlags(0);
        const uint8* outputFlags = getOutputFlags(0);
        if (!inputs || !outputs || !inputFlags || !outputFlags) return;
        for (int32 i = 0; i < inputChannelCount; ++i) {
            const Distribution list = buildDistribution(i, pending, muteAll);
            if (!inputFlags[i])
                clearChannel(i, list);
            else
                distribute(i, inputs[i], outputs[i], outputFlags[i] != 0, list);
        }
    }
    // The kernels of the block (one call per channel writes the main output and every split).
    DspRampDistributor& distributor();
    // After a pending block: states, gains and remaining blocks move on, the destinations run.
    void finishFades();
    // The muted variant of finishFades: running destinations go on silent.
    void finishMutedFades();
    // Starts a stopped destination, processes it, counts the split down, stops it at 0.
    // The destination stops at the start of the block after its last one, once its target bus
    // has taken that block: stopping clears the destination's stamps.
    void runDestination(int32 split);
    void completeBlock();
    // Writes a requested state under the odd/even generation (main thread).
    void publishState(int32 split, bool on);

    // The per-split arrays at their start values.
    void makeSplitArrays();
    // fade blocks = 2 + the blocks that hold drainLatency at the current block size.
    void updateFadeBlocks();
    void freeChannelRecords();
    void makeChannelRecords(int32 channels);
    void refreshHasSendPatchers();

    int32 splitCount = 0;
    std::atomic<int32> requestGeneration{0};
    std::atomic<int32> appliedGeneration{0};
    // The generation found even and stable at the start of the block, taken over at its end.
    int32 takenGeneration = 0;
    std::vector<PluxOpPatcher*> sendPatchers;
    // What the block reads and writes of one split, in one record so that a block touches one
    // cache line per split, not one array per field.
    struct SplitRecord {
        PluxOpOutputPatcher* destination = nullptr;
        float currentGain = 1.0f;
        // The target as read at the start of the block.
        float blockTarget = 1.0f;
        int32 remainingBlocks = 0;
        uint8 currentState = 0;
        uint8 stopped = 1;
        // Its last block ran: the destination is stopped at the start of the next block.
        uint8 stopDue = 0;
        // The requested state read under a stable generation.
        uint8 stagedState = 0;
    };
    std::vector<SplitRecord> splitRecords;
    // Written by the main thread, apart from the block's records.
    std::unique_ptr<std::atomic<float>[]> targetGains;
    std::unique_ptr<std::atomic<uint8>[]> requestedStates;
    // Whether this block took the staged states.
    bool changeTaken = false;
    int32 fadeBlocks = kMinFadeBlocks;
    // The largest split latency found by the last updateLatency, in samples.
    int64 drainLatency = 0;
    std::vector<ChannelRecord> channelRecords;
    std::vector<float*> scratchBuffers;
    std::vector<float> scratchGains;
    std::vector<float> scratchIncrements;
    std::atomic<bool> fading{false};
    bool inputSilent = false;
    bool hasSendPatchers = false;
    DspBufferKernel* bufferKernel = nullptr;
    DspMixKernel* mixKernel = nullptr;
};
