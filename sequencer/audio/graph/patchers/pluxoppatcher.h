// `PluxOpPatcher`: one place in a channel's operator chain. A patcher can hold one inner
// operator (a plug-in insert, a splitter, a freeze player, a delay) and remembers, speaker by
// speaker, how signals pass from the previous patcher through the inner operator or past it into
// its own input. The chain is a doubly linked list of patchers (previous and next, not owned).
//
// The patcher owns no audio buffers: its outputs answer buffer queries with the buffers of the
// sources connected to its inputs, and its inputs pass the questions of its sources on to its
// destinations, so a chain of patchers costs nothing per block beyond the work of the operators
// inside. The remembered connections (the connection tables) are turned into real speaker wires
// by `rewire`: where several sources meet at one input the patcher makes a "patcher merger",
// where one output feeds several destinations the previous patcher makes a "patcher splitter",
// and where signals from another patcher enter a patcher whose inner operator has latency they
// pass a "patcher input delay " that keeps every path of the chain in line, sample for sample.
//
// Tables: the input connection table has one list per speaker of input bus 0, in arrangement
// order, naming where that speaker's signal comes from (the previous patcher for a signal that
// passes the inner operator, or the inner operator); the output connection table names, per
// speaker of output bus 0, where the signal goes (the next patcher, or the next patcher's inner
// operator). Input and output bus 0 always have the same arrangement. The tables are what a
// project stores (attributes, and an older binary form that is only read).
//
// Ownership: the patcher holds the inner operator, the mergers, the splitters and the input
// delay as child nodes; previous and next are bare pointers that the chain keeps in step. A
// copy, which the chain knows nothing of, holds its links and what its tables name by
// references of its own (see the copy constructor).
//
// Threads: everything but `process` and `connectBuffers` runs on the main thread while nothing
// processes the patcher's unit (the root is suspended or the unit is halted). `process` runs on
// the unit's block thread: no allocation, no lock, no I/O.
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"

#include <vector>

class CmLinkedList;
class PluxOpDelay;

class PluxOpPatcher : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpPatcher, PluxOperator)

    // Change message to the dependents after a change of arrangement, inner operator or
    // connections.
    static constexpr int32 kChanged = 1;
    // Message (CmObject::notify) to a parent that is a process channel: the chain around this
    // patcher must be rebuilt after an edit of its connections.
    static constexpr int32 kRebuildRequest = 0x50415443;
    // The ids of the stored forms: the connection names this patcher (or, in the input table,
    // the previous patcher), the inner operator, or anything else.
    static constexpr int32 kStoredIdPatcher = -2;
    static constexpr int32 kStoredIdInner = 0;
    static constexpr int32 kStoredIdOther = -1;

    // Empty arrangements and tables; no inner operator, neighbours, mergers or splitters.
    explicit PluxOpPatcher(const String& name = String());
    // The arrangements, the tables (lists cloned, naming the same operators), the inner latency
    // and the inner operator, previous and next pointers. The copy is not wired (its busses
    // keep their speakers, unconnected); it makes its own mergers, splitters and input delay at
    // its own rewire and never releases those of the original. The inner operator stays the
    // original's child; the copy holds it by a reference of its own, so that a copy that
    // outlives the original never reaches a freed operator. Likewise the copy holds one
    // reference on each neighbour it links to and on each operator its copied tables name (the
    // next patcher's inner operator), until it goes: the neighbours know nothing of the copy
    // and would otherwise leave it links and entries to freed patchers.
    PluxOpPatcher(const PluxOpPatcher& other);
    PluxOpPatcher& operator=(const PluxOpPatcher&) = delete;
    // A neighbour that still links to this patcher is unlinked and its table entries naming
    // this patcher or its inner operator go. Then releases the mergers and splitters (their
    // wires first), removes the inner operator from the children, then the tables and
    // arrangements.
    ~PluxOpPatcher() override;

    CmObject* clone() const override { return new PluxOpPatcher(*this); }

    // --- virtual operations added by the patcher, in slot order ---

    // Input and output bus 0 take arrangement united with the base arrangement; the table
    // lists of kept speakers stay, new speakers get empty lists. Connections of the
    // neighbours to speakers no longer present go. With reconnect and a next patcher, the next
    // patcher follows (it takes the arrangement, matches its tables, rewires). True.
    virtual bool setArrangement(const ASpeakerArrangement& arrangement, bool reconnect);
    // Rebuilds the previous patcher's output table and this input table by speaker matching:
    // speakers the inner operator takes go through it, the others past it. Nothing without a
    // previous patcher or when neither arrangement changed since the two given ones.
    virtual void matchArrangements(const ASpeakerArrangement& previousOutputBefore,
                                   const ASpeakerArrangement& inputBefore, bool updateInner);
    // Appends a connection to the list of an input (output) speaker; nothing when the speaker
    // has no list.
    virtual void addInputConnection(const ASpeakerProperty& speaker, PluxOperator* source, int32 bus,
                                    const ASpeakerProperty& sourceSpeaker);
    virtual void addOutputConnection(const ASpeakerProperty& speaker, PluxOperator* destination, int32 bus,
                                     const ASpeakerProperty& destinationSpeaker);
    // The speaker's list of PluxSpeakerConnection, or null when the speaker is not in bus 0.
    virtual CmLinkedList* inputConnections(const ASpeakerProperty& speaker) const;
    virtual CmLinkedList* outputConnections(const ASpeakerProperty& speaker) const;
    // Replaces the inner operator (null removes it); with takeArrangement the patcher's
    // arrangement follows the operator's output; with keepConnections the tables are matched
    // anew around the new operator. Nothing without a previous patcher. Ends in rewire.
    virtual void setInnerOperator(PluxOperator* inner, bool takeArrangement, bool keepConnections);
    virtual PluxOperator* getInnerOperator() const;
    // Gives the inner operator the remembered inner arrangements (or the neighbours' ones) and
    // drops table connections to speakers it no longer has.
    virtual void updateInnerArrangements();
    virtual void setPrevious(PluxOpPatcher* previous);
    virtual void setNext(PluxOpPatcher* next);
    virtual PluxOpPatcher* getPrevious() const;
    virtual PluxOpPatcher* getNext() const;
    // Back to the empty state: no inner operator, neighbours, arrangements, mergers or
    // splitters; active. Neighbours that linked to it no longer do (nor name it in their
    // tables).
    virtual void clear();
    // Realises the tables as speaker wires: this patcher's input connections, then the
    // previous patcher's output connections towards it; the mergers made on the way become the
    // merger list.
    virtual void rewire();

    // --- wiring (main thread, nothing processing) ---

    // Releases the mergers, then (while active) wires every stored input connection whose
    // source has the stored speaker. Mergers made go to mergers.
    virtual void connectInputs(std::vector<PluxOperator*>& mergers);
    // Called on the previous patcher by the following patcher's rewire: releases the
    // splitters, then wires the stored output connections (active) or bypasses the inactive
    // following patcher speaker by speaker. Splitters go to this patcher's list, mergers made
    // by the following patcher to mergers.
    virtual void connectToNext(std::vector<PluxOperator*>& mergers, bool active);
    // Wires input speaker from the source's output; a second source on one input goes through
    // a "patcher merger". Sources that are patchers are wired from their side.
    void connectInputThroughMerger(const ASpeakerProperty& speaker, PluxOperator* source, int32 sourceBus,
                                   const ASpeakerProperty& sourceSpeaker,
                                   std::vector<PluxOperator*>& mergers);
    // Wires output speaker to the destination's input; a second destination goes through a
    // "patcher splitter". A destination that is a patcher decides where the wire really ends.
    void connectOutputThroughSplitter(const ASpeakerProperty& speaker, PluxOperator* destination,
                                      int32 destinationBus, const ASpeakerProperty& destinationSpeaker,
                                      std::vector<PluxOperator*>& splitters,
                                      std::vector<PluxOperator*>& mergers);
    // Disconnects this patcher's inputs and the inner operator's busses; releases every merger
    // and the input delay.
    void releaseMergers();
    // Disconnects this patcher's outputs; releases every splitter.
    void releaseSplitters();
    // Where a connection from another patcher into input speaker must end: through the input
    // delay when the inner operator has latency (while the patcher is active), through a merger
    // when the input is taken already.
    // out names the operator, bus and speaker to wire to. False (out unconnected) without a
    // previous patcher or for a speaker not in the input.
    virtual bool prepareInputFromPatcher(const ASpeakerProperty& speaker, PluxSpeakerConnection& out,
                                         std::vector<PluxOperator*>& mergers);

    // --- editing the connections (the connections window and the channel) ---

    // An input entry of the speaker names the previous patcher, bus 0, the same speaker.
    bool isConnectedFromPrevious(const ASpeakerProperty& speaker) const;
    // With an inner operator: the previous output list and this input list of the speaker
    // both name the inner operator.
    bool isRoutedThroughInner(const ASpeakerProperty& speaker) const;
    // Switches the direct (bypassing) connection of a speaker from the previous patcher on or
    // off; false when the speaker is not on both sides or the inner operator carries it.
    bool toggleConnection(const ASpeakerProperty& speaker);
    // Adds the input entries that the previous patcher's output entries to this patcher call
    // for, then drops direct entries of speakers that the inner operator carries.
    void restoreFromPrevious();
    // Removes every input entry whose source is the previous patcher.
    void dropEntriesFromPrevious();
    void moveInputEntry(int32 from, int32 to);
    // On the patcher before another one: moves an output entry and re-aims the entries.
    void moveOutputEntry(int32 from, int32 to);
    bool isInputEntryFree(int32 index) const;
    bool isOutputEntryFree(int32 index) const;
    // Rotates the output entries of the previous patcher and this patcher's input entries
    // together when the steps are equal; otherwise one side alone: the output side by
    // outputSteps when that is not 0 and there is a previous patcher, else the input side by
    // inputSteps. True when something moved.
    bool rotateEntries(int32 outputSteps, int32 inputSteps);
    void clearInputConnections();
    void clearOutputConnections();
    // Empties the previous output lists and this input lists, then matches them anew.
    void resetConnections(bool updateInner);
    // resetConnections (false) with a previous patcher; tells a parent process channel to
    // rebuild; notifies.
    void refreshConnections();

    // --- state ---

    const ASpeakerArrangement& getBaseArrangement() const { return baseArrangement; }
    const ASpeakerArrangement& getInnerInputArrangement() const { return innerInputArrangement; }
    const ASpeakerArrangement& getInnerOutputArrangement() const { return innerOutputArrangement; }
    int32 getInnerLatency() const { return innerLatency; }
    int32 countMergers() const { return static_cast<int32>(mergers.size()); }
    PluxOperator* getMerger(int32 index) const;
    int32 countSplitters() const { return static_cast<int32>(splitters.size()); }
    PluxOperator* getSplitter(int32 index) const;
    PluxOpDelay* getInputDelay() const { return inputDelay; }
    // The lists of the tables (one per speaker of bus 0), for the stored forms and tests.
    int32 countInputEntries() const;
    int32 countOutputEntries() const;
    CmLinkedList* getInputEntry(int32 index) const;
    CmLinkedList* getOutputEntry(int32 index) const;

    // --- overrides ---

    // The node behaviour; then a changed latency of the inner operator rewires the patcher.
    void endSetup() override;
    // The node behaviour only: a patcher has no tables.
    void setRingPosition(int32 index) override;
    // The previous patcher's splitters, the inner operator, the input delay and each merger, in
    // this order. True.
    bool process() override;
    // The inner operator's, the input delay's, every merger's and every splitter's. True.
    bool connectBuffers() override;
    // The inner operator's while active; 0 otherwise.
    int32 getTailSamples() override;
    int32 getLatencySamples() override;
    void setInputSilent(int32 bus) override;
    bool isOutputSilent(int32 bus) override;
    // setArrangement (input united with output, reconnect on).
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // Asks downstream: isOutputUsed (0, speaker).
    bool isInputUsed(int32 bus, const ASpeakerProperty& speaker) override;
    // Asks upstream: isInputActive (0, speaker).
    bool isOutputProduced(int32 bus, const ASpeakerProperty& speaker) override;
    // The buffer the destination of the output speaker offers; null when unconnected.
    float* provideInputBuffer(int32 bus, const ASpeakerProperty& speaker) override;
    // The buffer of the source of the input speaker; the silence buffer when unconnected.
    float* getOutputBuffer(int32 bus, const ASpeakerProperty& speaker) override;
    int32 countSideChainBusses() override;
    PluxOperator* getSideChainBus(int32 index) override;
    // Nothing: a patcher has no tables.
    void allocateBuffers() override;
    void useFirstRingSlot() override;

    // The older binary form (read only): after the operator's record header an unused int32
    // and the byte length of the rest, then the previous output entries and the input
    // entries. Counts are bounded by the bytes the record still holds and reading ends at the
    // first short read; the archive continues at the record's end. False without a previous
    // patcher, for an empty record, or when the record does not read.
    bool load(CmArchive& archive) override;
    // "Prev Output Connections" and "Input Connections"; false without a previous patcher.
    bool storeAttributes(FAttributes& attributes) override;
    // Reads what storeAttributes writes; a stored table with fewer entries than channels
    // leaves the tables as they are; entries for speakers or targets that no longer exist are
    // dropped. False without a previous patcher.
    bool restoreAttributes(FAttributes& attributes) override;

protected:
    // The merger list after a rewire (made by this patcher and the previous one's connectToNext).
    void setMergers(std::vector<PluxOperator*>&& made);
    // Processes the previous patcher's splitters, the inner operator, the input delay and the
    // mergers (block thread).
    void processChain();
    // Connects the buffers of the inner operator, the input delay and the mergers.
    void connectChainBuffers();
    // Sends kRebuildRequest to a parent that is a process channel.
    void requestChannelRebuild();
    // Removes the table entries naming op from the previous output table and this input table.
    void forgetTableEntriesOf(const PluxOperator* op);
    // Removes from the previous patcher's output table and the next patcher's input table the
    // connections that name this patcher, bus 0 and a speaker that kept lacks.
    void dropNeighbourEntriesLacking(const ASpeakerArrangement& kept);
    // Rebuilds the tables for a new arrangement of bus 0: lists of kept speakers move along,
    // new speakers get empty lists.
    void retable(const ASpeakerArrangement& oldArrangement, const ASpeakerArrangement& newArrangement,
                 bool outputsToo);
    // The entry lists of a table (0 .. count - 1), null outside.
    static CmLinkedList* entryAt(const CmLinkedList* table, int32 index);
    CmLinkedList* inputEntryFor(const ASpeakerProperty& speaker) const;
    CmLinkedList* outputEntryFor(const ASpeakerProperty& speaker) const;

    // The speakers the patcher keeps in any case (the inner operator's output, sorted).
    ASpeakerArrangement baseArrangement;
    // When not empty, the arrangements given to the inner operator.
    ASpeakerArrangement innerInputArrangement;
    ASpeakerArrangement innerOutputArrangement;
    // Owning lists (mode 1) of owning lists of PluxSpeakerConnection, one per speaker of bus 0.
    CmLinkedList* inputTable = nullptr;
    CmLinkedList* outputTable = nullptr;
    int32 innerLatency = 0;
    // Made by this patcher (mergers) or by it for the next patcher (splitters); one reference
    // each besides the child node's.
    std::vector<PluxOperator*> mergers;
    std::vector<PluxOperator*> splitters;
    // What processChain runs, in its order (the previous patcher's splitters, the inner operator,
    // the input delay, the mergers), kept in the patcher itself: a block reads one list instead
    // of the previous patcher and three parts of this one. Made again by every change of those
    // parts and of the links (main thread). -1: the parts do not fit, or the previous patcher
    // links to another: processChain walks the parts.
    static constexpr int32 kChainSlots = 4;
    int32 chainCount = -1;
    PluxOperator* chainList[kChainSlots] = {};
    PluxOperator* innerOperator = nullptr;
    // Set in a copy until its inner operator changes: the inner operator is the original's
    // child, held here by one reference of the copy's own.
    bool innerHeldByReference = false;
    PluxOpDelay* inputDelay = nullptr;
    PluxOpPatcher* previous = nullptr;
    PluxOpPatcher* next = nullptr;
    // In a copy: the neighbours and table peers it was copied with, one reference each, let go
    // when the copy goes.
    std::vector<PluxOperator*> heldByCopy;

private:
    // Makes chainList from the parts as they are (see chainCount).
    void refreshChain();
    // Forgets previous and next; a neighbour that still links back is unlinked too, and its
    // table entries naming this patcher or its inner operator go.
    void unlinkNeighbours();
    // The stored forms' id of a connection's operator.
    int32 storedIdOf(const PluxOperator* op, const PluxOperator* self) const;
    void releaseOperators(std::vector<PluxOperator*>& list);
    void releaseInputDelay();
    // Lets go of an inner operator that is no longer innerOperator: removes the child, or
    // drops a copy's own reference.
    void letGoOfInner(PluxOperator* old);
};
