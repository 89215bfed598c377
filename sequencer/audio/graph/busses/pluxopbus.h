// `PluxOpBus`: a bus of the mixer in the process graph (a group, an output, an effect return, a
// recorder input, a device bus). It sums the signals of every channel routed to it into its own
// channel buffers, from which the next operators read. Channels do not write into the bus: each
// channel's output patcher registers with the bus as a source (`addSource`), and the bus pulls
// the source's buffers of the current block, taking a source's block only when one of the
// source's ring slots carries the current block's stamp.
//
// A bus may have child busses (`PluxOpChildBus`) for subsets of its speakers, for instance a
// stereo pair inside a surround bus: a child shares the parent's channel buffers and adds its own
// sources into them after the parent has written its sum.
//
// The bus's description (name, id, type, arrangements, child busses) is stored as attributes and
// read from attributes or from the binary archive form (which it only reads). Stored data is
// untrusted: counts are bounded by what the record still holds, a child record that cannot be
// read ends the reading of children, and a child whose speakers the bus lacks is dropped.
//
// Ownership: the bus holds one reference on each child bus (also a child node); sources are
// bare pointers: an output patcher removes itself before it goes.
//
// Threads: creation, description, sources, children and set-up on the main thread while nothing
// processes the bus's unit. `process` runs once per block on the unit's thread, after the units
// of all its sources: no allocation, no lock, no I/O; everything it walks is sized beforehand.
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <vector>

class ASpeakerArrangement;
class DspBufferKernel;
class IRoutingNodeLookup;
class PluxOpOutputPatcher;
class PluxProcessChannel;

class PluxOpBus : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpBus, PluxOperator)

    // Bus kinds (the bus type given at construction).
    enum BusType : int32 {
        kDefaultBus = 1,
        kDeviceOutputBus = 11,
        kChannelRecorderBus = 12,
        kTrackBus = 13,
        // The head of an instrument channel, fed by an instrument's output.
        kInstrumentChannelBus = 15,
        kProcessBusRecorderBus = 20,
    };

    // Ids restored from stored data count only modulo this for the next-bus-id counter.
    static constexpr int32 kBusIdModulus = 1000000;

    // Operator part with the name; no sources and no child busses; bus id = the next-bus-id
    // counter (then incremented); bus flag 0.
    explicit PluxOpBus(const String& name = String(), int32 busType = kDefaultBus);
    // The operator part and the bus fields (type, id, flag). The copy has no sources and no
    // child busses of its own: sources register with a bus themselves, and children belong to
    // one parent.
    PluxOpBus(const PluxOpBus& other);
    // Detaches the routes into the bus (detachRoutes), removes all child busses, has every output
    // patcher still registered forget this bus (so none keeps a pointer to it), frees the tables,
    // then the operator part.
    ~PluxOpBus() override;

    CmObject* clone() const override { return new PluxOpBus(*this); }

    // --- virtual operations added by the bus, in slot order ---

    virtual int32 getBusType() const;
    // Clears every output channel buffer of bus 0 for one block (block thread).
    virtual void clearOutputs();
    // True when any output channel of bus 0 holds a sample whose magnitude is above threshold.
    virtual bool hasSignalAbove(float threshold);
    // Registers a source unless it is registered already; rebuilds the source table.
    virtual void addSource(PluxOperator* source);
    // Unregisters a registered source; rebuilds the source table.
    virtual void removeSource(PluxOperator* source);
    // The registered sources of this bus and, recursively, of every child bus.
    virtual int32 countSources() const;
    virtual int32 countChildBusses() const;
    // Null outside 0 .. count - 1; no reference added.
    virtual PluxOpBus* getChildBus(int32 index) const;
    // A new `PluxOpChildBus` of this bus's type on the speakers of arrangement this bus has (in
    // arrangement's order); appended to the children. The bus holds the reference.
    virtual PluxOpBus* createChildBus(const String& name, const ASpeakerArrangement& arrangement);
    // Removes and releases a child bus; nothing for null or a bus that is no child.
    virtual void removeChildBus(PluxOpBus* child);
    virtual int32 getBusId() const;
    virtual void setBusId(int32 id);
    // A positive id becomes its negative (the bus is being removed); answers the id.
    virtual int32 markRemoved();
    virtual void setBusFlag(int32 flag);
    virtual int32 getBusFlag() const;

    // --- overrides ---

    // The binary archive form (read only): bus id, bus type, input and output arrangement, the
    // name, the device-node version fields (skipped), the child count and the children. False
    // for a record that does not read to its end.
    bool load(CmArchive& archive) override;
    // "Name", "Bus UID", "Bus Type", "Input Arrangement", "Output Arrangement", "Child Bus".
    bool storeAttributes(FAttributes& attributes) override;
    // Reads what storeAttributes writes; always true (a child that fails ends the children).
    bool restoreAttributes(FAttributes& attributes) override;
    // While active: every source of the table is marked running (stopped), then the children.
    void startProcessing() override;
    void stopProcessing() override;
    // Sums the ready sources into the channel buffers and runs the child busses; true when any
    // source of this bus or of a child contributed. Without contributions and without children
    // the buffers are cleared (silence, never the last block again) and no source advances.
    bool process() override;
    // Every output channel of bus 0: flag 1 and a private block buffer of the current ring
    // slot; then the child busses. Inputs are not connected: sources are read through the table.
    bool connectBuffers() override;
    // u = input united with output; when u differs from the output arrangement, input and
    // output bus 0 take u and the mix lists are sized for it. True.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;

    // --- other operations ---

    // True for this bus and its direct child busses, as countChildBusses and getChildBus answer them.
    bool includesBus(const PluxOpBus* bus) const;
    // Flat index over this bus's sources, then each child's in order; null outside.
    PluxOperator* getSourceAt(int32 index) const;
    // Every child bus removed as a child node and released.
    void removeAllChildBusses();
    // The sources registered with this bus itself, in registration order.
    int32 countOwnSources() const { return static_cast<int32>(sources.size()); }

    // --- routes into the bus (main thread) ---
    //
    // The routes of the mixer that end in a bus are the "outputBus" routing values of its
    // channels and slots. The bus finds them through its sources: each source that lies in a
    // process channel names that channel's owner and routing slot lists.

    // A snapshot of the routes into this bus: the sub-list "Connections" with one entry per
    // channel whose main output is this bus and per routing slot whose destination is this bus
    // ("DevicePath", and a slot's own attributes), then each child's snapshot as "Child<i>".
    // Null when there is nothing; else a new tree the caller owns, ready for archiving.
    FAttributes* storeRouting();
    // Gives a snapshot back: each node found by "DevicePath" whose "outputBus" value is 0 (not
    // routed elsewhere since) takes its stored slot attributes and this bus's id; the children
    // restore theirs. False unless snapshot is an FAttributes.
    bool restoreRouting(CmObject* snapshot, IRoutingNodeLookup& lookup);
    // Sets to 0 every routing value that ends in this bus or a direct child: the channels'
    // output bus, their routing slots' "slot<n>:outputBus", their direct output. Run by the
    // destructor.
    void detachRoutes();
    // After the bus's arrangement changed: the routing values that end in this bus or a direct
    // child are applied again, and every send slot routed here re-resolves its destination.
    void refreshRoutes();

    // --- the process-wide next-bus-id counter ---

    static int32 getNextBusId();
    // A restored id raises the counter to (id modulo 1000000) + 1 when that is larger.
    static void noteRestoredBusId(int32 id);
    // Test seam: sets the counter.
    static void setNextBusIdForTests(int32 next);

protected:
    // Gathering of one block (block thread): notes every source of the table that has a ring
    // slot stamped with the current block and appends its produced channels to the mix lists
    // (channel k of a source to channel k of the bus: a source's panner has placed its signal on
    // the bus's speakers already, so nothing is panned here). Answers whether anything was appended.
    bool gatherSources();
    // Sums the mix lists into the channel buffers: overwrite (clearing channels without a
    // contribution) or add (leaving them); resets the counts.
    void mixChannels(bool add);
    // Advances the read position of every source noted by gatherSources.
    void advanceSources();

    // Appends an already made child (taking over the caller's reference) to the child array
    // and adds it as a child node. For subclasses that make their own kind of child.
    void appendChildBus(PluxOpBus* child);
    // The speakers of arrangement that this bus's input arrangement has, in arrangement's order.
    void childArrangementFor(const ASpeakerArrangement& arrangement, ASpeakerArrangement& result) const;
    // Connect step of a child: each speaker of this bus's output takes the parent's output
    // buffer and flag of the same speaker; without a parent bus the scratch buffer and flag 0.
    void shareParentBuffers();
    // The child made while restoring or loading (empty name and arrangement).
    virtual PluxOpBus* makeStoredChild();

    int32 busType = kDefaultBus;
    // Registered sources, in registration order (not owned).
    std::vector<PluxOperator*> sources;
    // One entry per source: the source when it is an output patcher, else null.
    std::vector<PluxOpOutputPatcher*> sourceTable;
    // Per source: the ring slot mixed in the current block, or -1.
    std::vector<int32> readSlots;
    // Child busses (one reference each).
    std::vector<PluxOpBus*> childBusses;
    int32 sourceCount = 0;
    // Per output channel of bus 0: the number of buffers listed, and sourceCount list entries
    // (channel k's list starts at k x sourceCount).
    std::vector<int32> mixCounts;
    std::vector<const float*> mixLists;
    int32 busId = 0;
    int32 busFlag = 0;
    DspBufferKernel* bufferKernel = nullptr;

private:
    // The process channels (with an owner) whose outputs feed this bus or a direct child, each
    // once.
    std::vector<PluxProcessChannel*> feedingChannels() const;
    void rebuildSourceTable();
    void freeMixLists();
    void allocateMixLists();
    // Restores one child from stored attributes; false when the child's record fails.
    bool restoreChild(FAttributes& entry);
};
