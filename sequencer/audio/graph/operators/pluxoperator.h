// `PluxOperator`: the base of every signal-processing element of the process graph (plug-in
// inserts, busses, mergers, splitters, patchers, delays, recorders, players).
//
// An operator is a process node with audio plumbing: input and output busses, each a
// `PluxConnectionArrangement` whose speakers are the bus's channels and carry one wire each to a
// speaker of another operator; per channel an active flag; and per ring slot a table that gives
// every channel of every bus its sample buffer. Bus 0 is the main bus of each direction.
//
// Before processing, the owning unit's connect pass calls `connectBuffers` for every ring slot:
// an input channel reads the buffer its source writes; an output channel writes over the input
// channel of the same number (so a chain passes one buffer along), or into a buffer its
// destination offers, or into a private block buffer; unconnected inputs read the root's
// silence buffer and unread outputs write into its scratch buffer. `process` then reads and
// writes one block; an output buffer may be the memory of an input buffer (in place).
//
// Ownership: the operator owns its busses, flag arrays, tables and private buffers, not the
// sample memory of others. Destroying it disconnects every speaker, so no peer keeps a wire to it.
//
// Threads: bus set-up, wiring, connectBuffers and destruction run on the main thread while
// nothing processes the operator's unit (root suspended or unit halted). `process`,
// `setRingPosition` and the buffer accessors run on the unit's block thread: no allocation, no
// lock, no I/O there.
#pragma once

#include "sequencer/audio/graph/operators/pluxblockbuffers.h"
#include "sequencer/audio/graph/tree/pluxprocessnode.h"
#include "sequencer/base/objects/foperationlists.h"

class ASpeakerArrangement;
class ASpeakerProperty;
class CmArray;
class CmContainer;
class PluxConnectionArrangement;
class PluxProcessRoot;
class PluxProcessUnit;
class PluxSpeakerConnection;

// The overrides of an operator that processes, wires its own buffers, takes its arrangements and
// answers both wiring questions itself (the merger and the splitter), as one list (return type,
// name, parameters) declared in one line, `PLUX_OPERATOR_WIRING_OPS(FDECLARE_OVERRIDE)`; the
// class's comment above that line says what each does.
#define PLUX_OPERATOR_WIRING_OPS(X)                                                                          \
    X(bool, process, ())                                                                                     \
    X(bool, connectBuffers, ())                                                                              \
    X(bool, setArrangements, (const ASpeakerArrangement& input, const ASpeakerArrangement& output))          \
    X(bool, isInputUsed, (int32 bus, const ASpeakerProperty& speaker))                                       \
    X(bool, isOutputProduced, (int32 bus, const ASpeakerProperty& speaker))

class PluxOperator : public PluxProcessNode {
public:
    CMOBJECT_CLASS(PluxOperator, PluxProcessNode)

    // One empty input and one empty output bus; time offset 0; no tables.
    explicit PluxOperator(const String& name = String());
    // The node part, the root and time offset, and a clone of every bus (the connections still
    // name the same peers). The copy has no tables or private buffers of its own until its
    // setRingSize and connectBuffers.
    PluxOperator(const PluxOperator& other);
    PluxOperator& operator=(const PluxOperator&) = delete;
    // Removes all busses (disconnecting every speaker, on the peers too), frees the tables.
    ~PluxOperator() override;

    CmObject* clone() const override { return new PluxOperator(*this); }
    // Reads past the device-node record header; true when the archive recorded no error.
    bool load(CmArchive& archive) override;

    // --- node overrides ---

    // The node part, then process root = root when it is a PluxProcessRoot, else null.
    void setRoot(PluxProcessNode* root) override;
    // Keeps the time offset in samples (a rate of 0 or less resets it to 0).
    void setSampleRate(double rate) override;
    // A changed size frees the tables first; always: the node part, allocateBuffers,
    // useFirstRingSlot (so an unchanged size recreates the tables that bus changes removed).
    void setRingSize(int32 n) override;
    // The node part, then the current tables = ring slot index. Needs the tables.
    void setRingPosition(int32 index) override;

    // --- virtual operations added by the operator, in slot order ---

    // Nothing (the effect operator takes the name the object reports).
    virtual void renameFrom(FObject* object);
    // Wires the current ring slot (main thread, nothing processing the unit); true. A subclass
    // that hands out private buffers of its own calls this base first.
    virtual bool connectBuffers();
    // Samples; 0. -1 means an endless tail.
    virtual int32 getTailSamples();
    // Ignored; an operator that supports silence remembers that the bus is silent next block.
    virtual void setInputSilent(int32 bus);
    // False; true would mean the last block left that output bus silent.
    virtual bool isOutputSilent(int32 bus);
    // The first entry of each container when it is an ASpeakerArrangement, else an empty one;
    // then setArrangements.
    virtual bool setArrangementsFromLists(CmContainer* inputs, CmContainer* outputs);
    // False, nothing changes; operators with a variable layout override it.
    virtual bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output);
    // The bus's own arrangement object; null for a bus that does not exist.
    virtual ASpeakerArrangement* getInputArrangement(int32 bus);
    virtual ASpeakerArrangement* getOutputArrangement(int32 bus);
    // True: asked by a source about this destination's input channel.
    virtual bool isInputUsed(int32 bus, const ASpeakerProperty& speaker);
    // True: asked by a destination about this source's output channel.
    virtual bool isOutputProduced(int32 bus, const ASpeakerProperty& speaker);
    // Null; a destination may offer the buffer its source should write directly.
    virtual float* provideInputBuffer(int32 bus, const ASpeakerProperty& speaker);
    // The current output table's entry of the speaker's channel; the silence buffer when there
    // is none or the speaker is not in the bus.
    virtual float* getOutputBuffer(int32 bus, const ASpeakerProperty& speaker);
    // 0: the bus operators owned to feed extra input busses.
    virtual int32 countSideChainBusses();
    // Null.
    virtual PluxOperator* getSideChainBus(int32 index);
    // 0.
    virtual int32 getLatencySamples();
    // Time offset = count / sample rate (0 without a rate); passed to every child.
    virtual void updateLatency(int64 count);
    virtual bool isExternalEffect();
    virtual bool isAlwaysProcessWanted();
    // True.
    virtual bool canProcess();
    // Frees all ring tables.
    virtual void freeBuffers();
    // Creates the missing ring tables: inputs pointing at the silence buffer, outputs at the
    // scratch buffer; existing tables stay.
    virtual void allocateBuffers();
    // Current tables = ring slot 0 (none without tables).
    virtual void useFirstRingSlot();
    // Resets the bus, then takes a copy of the arrangement with one unconnected connection
    // per speaker and a cleared flag array; for bus 0 the channel count follows. The bus's
    // tables stay absent until allocateBuffers.
    virtual void setInputArrangement(int32 bus, const ASpeakerArrangement& arrangement);
    virtual void setOutputArrangement(int32 bus, const ASpeakerArrangement& arrangement);

    // --- bus set-up (main thread, processing suspended) ---

    // Removes all busses, then makes n empty ones.
    void setInputBusCount(int32 n);
    void setOutputBusCount(int32 n);
    // Disconnects the bus, frees its tables and flags, empties it.
    void resetInputBus(int32 bus);
    void resetOutputBus(int32 bus);
    void removeInputBusses();
    void removeOutputBusses();
    int32 countInputBusses() const { return inputBusCount; }
    int32 countOutputBusses() const { return outputBusCount; }
    // Null for a bus that does not exist.
    PluxConnectionArrangement* getInputBus(int32 bus) const;
    PluxConnectionArrangement* getOutputBus(int32 bus) const;
    // Speakers of bus 0.
    int32 getInputChannelCount() const { return inputChannelCount; }
    int32 getOutputChannelCount() const { return outputChannelCount; }

    // --- speaker connections (main thread, processing suspended) ---

    // Wires output bus sourceBus, speaker sourceSpeaker of source to input bus inputBus,
    // speaker inputSpeaker of this operator; both ends record it, and each end's previous wire
    // goes. Nothing when the wire exists already.
    void connectInput(PluxOperator* source, int32 sourceBus, const ASpeakerProperty& sourceSpeaker,
                      int32 inputBus, const ASpeakerProperty& inputSpeaker);
    // The mirror image: output bus outputBus, speaker outputSpeaker of this operator to input
    // bus destinationBus, speaker destinationSpeaker of destination.
    void connectOutput(PluxOperator* destination, int32 destinationBus,
                       const ASpeakerProperty& destinationSpeaker, int32 outputBus,
                       const ASpeakerProperty& outputSpeaker);
    // Clears both ends of the speaker's wire; nothing when unconnected.
    void disconnectInput(int32 bus, const ASpeakerProperty& speaker);
    void disconnectOutput(int32 bus, const ASpeakerProperty& speaker);
    // Every speaker of the bus, in arrangement order.
    void disconnectInputBus(int32 bus);
    void disconnectOutputBus(int32 bus);
    // Adds one channel (the arrangement's next free speaker type), keeping the wires of the
    // others; answers the new speaker.
    ASpeakerProperty addInputSpeaker(int32 bus);
    ASpeakerProperty addOutputSpeaker(int32 bus);
    // Null when the bus or speaker does not exist.
    PluxSpeakerConnection* getInputConnection(int32 bus, const ASpeakerProperty& speaker) const;
    PluxSpeakerConnection* getOutputConnection(int32 bus, const ASpeakerProperty& speaker) const;
    bool isInputConnected(int32 bus, const ASpeakerProperty& speaker) const;
    bool isOutputConnected(int32 bus, const ASpeakerProperty& speaker) const;
    // False when unconnected; else the source's isOutputProduced.
    bool isInputActive(int32 bus, const ASpeakerProperty& speaker) const;
    // False when unconnected; else the destination's isInputUsed.
    bool isOutputUsed(int32 bus, const ASpeakerProperty& speaker) const;

    // --- lookups ---

    // The unit above the outermost operator of the chain of operator parents, or null.
    PluxProcessUnit* getProcessUnit() const;
    // The root at the top of the tree, or null.
    PluxProcessRoot* getProcessRoot() const { return processRoot; }
    // Seconds.
    double getTimeOffset() const { return timeOffset; }
    // trunc(time offset x sample rate + 0.5).
    int64 getTimeOffsetSamples() const;

    // --- buffers of the current ring slot (the block thread) ---

    // The channel buffers of a bus (null for a bus without speakers or without tables). Inline:
    // every operator reads them each block.
    float* const* getInputBuffers(int32 bus) const {
        return currentInputs && bus >= 0 && bus < inputBusCount ? currentInputs[bus] : nullptr;
    }
    float* const* getOutputBuffers(int32 bus) const {
        return currentOutputs && bus >= 0 && bus < outputBusCount ? currentOutputs[bus] : nullptr;
    }
    // Null outside the bus's channels.
    float* getInputBuffer(int32 bus, int32 channel) const;
    // The flags of a bus: 1 when the channel's source produces it (inputs) or its destination
    // uses it (outputs); null for a bus without speakers.
    const uint8* getInputFlags(int32 bus) const {
        return inputFlags && bus >= 0 && bus < inputBusCount ? inputFlags[bus] : nullptr;
    }
    const uint8* getOutputFlags(int32 bus) const {
        return outputFlags && bus >= 0 && bus < outputBusCount ? outputFlags[bus] : nullptr;
    }
    bool hasBufferTables() const { return inputRing != nullptr || outputRing != nullptr; }
    // The root's shared buffers (null without a root or before its first endSetup).
    float* getSilenceBuffer() const;
    float* getScratchBuffer() const;

protected:
    // For subclasses' connectBuffers (main thread): set one channel's buffer and flag in the
    // current ring slot; nothing outside the bus's channels.
    void setInputBuffer(int32 bus, int32 channel, float* buffer);
    void setOutputBuffer(int32 bus, int32 channel, float* buffer);
    void setInputFlag(int32 bus, int32 channel, bool on);
    void setOutputFlag(int32 bus, int32 channel, bool on);
    // A private block buffer of the current ring slot (zeroed), valid until the slot is
    // connected again. The base connectBuffers frees the slot's earlier ones first.
    float* takePrivateBuffer();

    // Per bus, per channel: a sample pointer.
    using ChannelTable = float**;
    using BusTable = ChannelTable*;

    PluxProcessRoot* processRoot = nullptr;
    double timeOffset = 0.0;
    // Per bus a byte array (null for a bus without speakers): one allocation per direction
    // holds the pointers and the flags of every bus of up to seven channels.
    uint8** inputFlags = nullptr;
    uint8** outputFlags = nullptr;
    // The tables of the current ring slot (entries of the rings, not separately owned).
    BusTable currentInputs = nullptr;
    BusTable currentOutputs = nullptr;
    // The bus arrays' counts, kept beside the tables the block reads them with: the bounds
    // checks of the buffer and flag getters then touch no other memory.
    int32 inputBusCount = 0;
    int32 outputBusCount = 0;
    // Per ring slot a BusTable.
    BusTable* inputRing = nullptr;
    BusTable* outputRing = nullptr;
    // Owning arrays of PluxConnectionArrangement.
    CmArray* inputBusses = nullptr;
    CmArray* outputBusses = nullptr;
    int32 inputChannelCount = 0;
    int32 outputChannelCount = 0;
    PluxBlockBuffers privateBuffers;

private:
    // The arrays of one direction.
    struct Side {
        CmArray*& busses;
        uint8**& flags;
        BusTable*& ring;
        int32& ringSlots;
        BusTable& current;
        int32& channelCount;
        int32& busCount;
    };
    Side inputSide();
    Side outputSide();
    void setBusCount(Side side, int32 n);
    void removeBusses(Side side);
    void resetBus(Side side, int32 bus);
    void setBusArrangement(Side side, int32 bus, const ASpeakerArrangement& arrangement);
    void allocateRing(Side side, float* fill);
    void freeRing(Side side);
    ASpeakerProperty addSpeaker(bool input, int32 bus);
    // The input buffer and flag a channel's connection gives (the silence buffer and 0 when
    // unconnected).
    float* sourceBufferOf(int32 bus, int32 channel, bool& flag) const;
    // The output buffer of a further channel: its destination's offer, a private buffer, or
    // the scratch buffer when unconnected.
    float* furtherOutputBuffer(int32 bus, int32 channel, bool& flag);

    // Ring slots each ring was made with.
    int32 inputRingSlots = 0;
    int32 outputRingSlots = 0;
};
