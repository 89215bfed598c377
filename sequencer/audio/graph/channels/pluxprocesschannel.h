// `PluxProcessChannel`: the process unit that carries one mixer channel's signal path, a chain
// of patchers through which the channel's input runs to its outputs:
//
//   source (track operator or input bus) -> input splitter -> input splitter patcher
//   -> input filter patcher -> eq / compressor patchers -> pre splitter patcher (the fader, the
//   pre-fader sends) -> post splitter patcher (post-fader sends) -> main output patcher (the
//   main target, then the output splitter: output slots, the extra output tap, listen).
//
// The splitters are not in the chain: the pre and post splitters are the inner operators of the
// patchers named after them, the output splitter is the main output patcher's extra operator and
// the channel processes the input splitter itself. The chain's patchers, the input splitter and
// the track operator are the channel's child nodes.
//
// The gain block (the pre splitter's target volume, mute and mute-splits flag) and the meter
// peaks are shared with the block thread as atomics; everything else changes on the main thread
// while the unit is halted or the root is suspended. Operations that change the chain halt the
// unit around the change and ask the root for new process lists when the routing changed.
//
// The owner is the mixer channel (`IProcessChannelOwner`), not owned; the slot lists
// (`ISlotList`) belong to it too.
#pragma once

#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/ui/preferences/gpluxpreferences.h"

#include <atomic>
#include <vector>

class IChannelSlot;
class IProcessChannelOwner;
class ISlotList;
class PluxOpBus;
class PluxOpChannelSplitter;
class PluxOpChannelVolumeSplitter;
class PluxOpChannelVuSplitter;
class PluxOperator;
class PluxOpOutputPatcher;
class PluxOpOutputSplitterPatcher;
class PluxOpFreezePlayer;
class PluxOpPatcher;

// What the full constructor builds the chain from; absent objects are null.
struct PluxProcessChannelSetup {
    IProcessChannelOwner* owner = nullptr;
    ISlotList* insertSlots = nullptr;
    ISlotList* sendSlots = nullptr;
    PluxOperator* inputFilter = nullptr;
    PluxOperator* equalizer = nullptr;
    PluxOperator* compressor = nullptr;
    // The main output patcher's inner operator (the panner).
    PluxOperator* mainTarget = nullptr;
    bool hasListen = false;
    // One more output of the output splitter, fed to a bus through `setExtraOutputTarget`.
    bool hasExtraOutputTap = false;
    ISlotList* outputSlots = nullptr;
    ISlotList* extraSendSlots = nullptr;
};

class PluxProcessChannel : public PluxProcessUnit {
public:
    CMOBJECT_CLASS(PluxProcessChannel, PluxProcessUnit)

    // A source channel whose samples all stay at or below this is silent.
    static constexpr float kSignalThreshold = 1e-10f;
    // Which splitter the meters tap.
    enum SplitterTap : int32 { kNoTap = 0, kInputTap = 1, kPostFaderTap = 2, kOutputTap = 3 };

    // An empty channel: no chain, no owner.
    PluxProcessChannel();
    // Builds the chain (the unit named after the owner), taps the output splitter, places the
    // input filter, equaliser and compressor, and is active.
    explicit PluxProcessChannel(const PluxProcessChannelSetup& setup);
    PluxProcessChannel(const PluxProcessChannel&) = delete;
    PluxProcessChannel& operator=(const PluxProcessChannel&) = delete;
    // Leaves the busses it feeds and reads, releases the chain.
    ~PluxProcessChannel() override;

    // A copy holds no chain, splitter, bus or owner (they belong to one channel): an empty
    // channel of the same name.
    CmObject* clone() const override;

    // --- the owner ---

    IProcessChannelOwner* getOwner() const { return owner; }
    // The owner's kind code; 0 without an owner.
    int32 getChannelKind() const;
    // True for this unit or a unit below it; the containment test of the mixer (a channel's
    // units are its own).
    bool containsUnit(const PluxProcessUnit* unit) const;

    // --- source and targets (main thread) ---

    // The track playback operator (a child of the channel, processed by it) in front of the
    // input splitter; null removes it. The chain takes its output arrangement.
    void setTrackOperator(PluxOperator* track);
    PluxOperator* getTrackOperator() const { return trackOperator; }
    // A bus of another unit that feeds the input splitter as the track operator does (an input
    // channel's device bus); null removes it. The track operator, when set, takes precedence.
    // The channel reads the bus only through its wires; the mixer sets null before the bus goes.
    void setInputBusOperator(PluxOpBus* bus);
    PluxOpBus* getInputBusOperator() const { return inputBus; }
    // The bus the main output patcher feeds; null leaves it.
    void setOutputBusOperator(PluxOpBus* bus);
    PluxOpBus* getOutputBusOperator() const;
    // The main output patcher's inner operator (the panner); null removes it.
    void setMainTarget(PluxOperator* target);
    PluxOperator* getMainTarget() const;
    // Feeds the extra output tap through an output patcher to bus (null drops it). Nothing
    // without the tap. A bus recorder is fed this way and switches the tap on while it has
    // users (setRecorderOutputEnabled).
    void setExtraOutputTarget(PluxOpBus* bus);
    void setRecorderOutputEnabled(bool on);
    PluxOpBus* getExtraOutputTarget() const;
    // The operator the channel's input enters first: the input splitter patcher (the control
    // channel answers its own).
    virtual PluxOperator* getEntryPatcher() const;

    // --- click: the device output bus the main output feeds mixes the metronome click ---

    // Nothing when the main output feeds no device output bus.
    virtual void setClickEnabled(bool on);
    virtual void setClickGains(float left, float right);

    // --- the built-in processors ---

    void setInputFilter(PluxOperator* filter);
    void setEqualizer(PluxOperator* equalizer);
    void setCompressor(PluxOperator* compressor);
    // The equaliser and compressor patchers go in front of insert `index` (0 .. pre-fader
    // count); with no insert patchers they sit behind the input filter either way.
    void setStripPosition(int32 index);
    int32 getStripPosition() const { return stripPosition; }
    // Compressor in front of the equaliser.
    void setCompressorFirst(bool on);
    bool isCompressorFirst() const { return compressorFirst; }

    // --- inserts (main thread) ---

    // Links, moves or unlinks the patcher of one insert slot: linked in front of the inserts
    // that follow its index (before or after the fader) while the slot is a plug-in slot with an
    // operator, holding that operator; unlinked otherwise or with remove.
    void onInsertSlotChanged(IChannelSlot* slot, bool remove = false);
    // When the slot's active state differs from its operator's: the operator and its patcher
    // take the slot's state (an inactive patcher is passed by), and the chain around it rewires.
    void onInsertBypassChanged(IChannelSlot* slot);
    // The operator of insert slot index while its patcher is in the chain; null otherwise.
    PluxOperator* getInsertOperator(int32 index) const;
    int32 getPreFaderInsertCount() const { return preFaderInsertCount; }

    // --- freezing (main thread) ---

    // Creates the "freeze patcher" behind pre-fader insert `freezePosition` when missing and
    // gives it the operator; null removes the patcher.
    void setFreezeOperator(PluxOperator* op);
    // With a player: frozen; the player's playback is prepared and it plays in the freeze
    // patcher, which replaces the track and everything in front of it. Without: not frozen; the
    // freeze patcher's player stops and the patcher goes. Then the meter tap (setting 4103) and
    // the listen side (setting 4104) are applied again and the root asked for new lists.
    void setFreezePlayer(PluxOpFreezePlayer* player);
    bool isFrozen() const { return frozen; }
    PluxOpPatcher* getFreezePatcher() const { return freezePatcher; }
    // The insert the freeze patcher follows: the last pre-fader one (-1: none).
    int32 getFreezePosition() const { return freezePosition; }

    // --- slots (main thread) ---

    // Reacts to a slot's message (IChannelSlot::Message); other codes do nothing.
    void onSlotMessage(IChannelSlot* slot, int32 message);
    // Connects a send slot to its split of the pre splitter (before the fader) or post splitter;
    // a send without a target bus is dropped.
    void onSendSlotChanged(IChannelSlot* slot);
    // Connects an output slot to its split of the output splitter.
    void onOutputSlotChanged(IChannelSlot* slot);
    // Moves a send's split to the other splitter when the slot switched sides.
    void moveSend(IChannelSlot* slot);
    void enableSlotOutput(IChannelSlot* slot, bool on);
    void setSendLevel(IChannelSlot* slot, float level);
    // The splitter and split index that serve send index `index` (extra sends follow the sends);
    // null splitter when none.
    PluxOpChannelSplitter* getSendOutput(int32 index, int32* split = nullptr) const;
    // The bus that entry `index` of slot list `list` routes to, as this channel wired it; null
    // when the list is none of the channel's or the entry routes nowhere.
    PluxOpBus* getSlotDestinationBus(const ISlotList* list, int32 index) const;

    // --- listen ---

    bool hasListenTaps() const { return hasListen; }
    // Enables the listen output of the input splitter (before the fader) or of the output
    // splitter, and disables the other.
    void setListen(bool on);
    bool isListening() const { return listenOn; }
    // Moves listening between the two splitters, keeping the enabled state; never before the
    // fader while frozen.
    void setListenPreFader(bool on);
    bool isListenPreFader() const { return listenPreFader; }
    // Connects both listen outputs to the listen bus (null: neither).
    void setListenBus(PluxOpBus* bus);
    PluxOpBus* getListenBus() const { return listenBus; }

    // --- the gain block (any thread; the pre splitter reads it once per block) ---

    void setGain(float gain);
    float getGain() const;
    void setMuted(bool on);
    bool isMuted() const;
    // Muting also fades out the pre-fader sends.
    void setMuteSplits(bool on);
    bool isMutingSplits() const;

    // --- meters ---

    // kNoTap .. kOutputTap; only the tapped splitter meters. Another mode is kept (and read
    // back) but taps nothing and switches no splitter. While frozen the input tap becomes the
    // post-fader tap.
    virtual void selectSplitterTap(int32 mode);
    int32 getSplitterTap() const { return meterSource; }
    // The peaks since the last read of the tapped splitter's channels, each exchanged for 0;
    // answers the channels written (at most count; 0 without a tap).
    int32 takeMeterPeaks(float* peaks, int32 count);
    // The arrangement at the tap (empty without a tap or chain).
    ASpeakerArrangement getTapArrangement() const;
    // The time offset (seconds) of the tapped splitter; 0 without a tap.
    double getMeterTimeOffset() const;

    // --- the rest of the mixer's view ---

    // Consulted when the channel's processing is built: the chain must not add latency.
    void setLatencyConstrained(bool on) { latencyConstrained = on; }
    bool isLatencyConstrained() const { return latencyConstrained; }
    // The channel's connections: the number of its operators that feed a bus (its output
    // targets: the main output, the routed sends, output slots, extra output and listen).
    int32 countConnections() const { return static_cast<int32>(outputTargets.size()); }
    // The chain's patchers from the first, for tests and the connections window.
    PluxOpPatcher* getFirstPatcher() const { return inputSplitterPatcher; }
    PluxOpChannelVuSplitter* getInputSplitter() const { return inputSplitter; }
    PluxOpChannelVolumeSplitter* getPreSplitter() const { return preSplitter; }
    PluxOpChannelVuSplitter* getPostSplitter() const { return postSplitter; }
    PluxOpChannelVuSplitter* getOutputSplitter() const { return outputSplitter; }
    PluxOpOutputSplitterPatcher* getMainOutputPatcher() const { return mainOutputPatcher; }
    int32 getTailBlocks() const { return tailBlocks; }

    // "ActivateSilenceFlags": skip processing of a channel whose input has been silent for
    // longer than its tail (off by default).
    static void setSilenceSkipping(bool on);
    static bool isSilenceSkipping();
    // The switch as a preference: stored in section kPreferenceSection under kSilenceFlagsKey,
    // shown on the page kPreferencePage, ordered by kPluginsSortKey, as kSilenceFlagsTitle (the
    // mixer's "PLUX" page and section).
    static constexpr const char8* kPreferenceSection = kPluxPreferenceSection;
    static constexpr char8 kSilenceFlagsKey[] = "ActivateSilenceFlags";
    static constexpr const char16* kPreferencePage = kPluxPreferencePage;
    static constexpr const char16* kSilenceFlagsTitle = u"Activate Silence Flags";
    static constexpr const char8* kPluginsSortKey = "Plug-ins";
    // The start-up procedure "PluxProcessChannel" (level 50): registers the switch with the
    // preference manager, which restores its stored state; nothing without a manager
    // or when it is registered already. True.
    static bool registerPreferences();

    // --- unit overrides ---
    //
    // The input units are those of the operators that feed the chain (the input bus, the
    // recorder a track operator monitors, the sources of side-chain busses), found anew by
    // countInputUnits; the output units are those of the busses the output targets feed.

    // True when an active plug-in slot's operator is an external effect.
    bool usesExternalEffect() override;
    bool process() override;
    bool connectOperators() override;
    bool syncOutputs() override;
    bool isSettled() override;
    int32 countInputUnits() override;
    PluxProcessUnit* getInputUnit(int32 index) override;
    int32 countOutputUnits() override;
    PluxProcessUnit* getOutputUnit(int32 index) override;
    void setBlockSize(int32 blockSize, int32 subBlockSize) override;
    void startProcessing() override;
    void stopProcessing() override;
    // A patcher's rebuild request (PluxOpPatcher::kRebuildRequest): the routing is looked at
    // again and the root asked for new process lists.
    void notify(CmObject* sender, int32 message) override;

protected:
    // The chain editing that variants of the channel use for patchers of their own.
    // Halts the unit when it runs; unhalt afterwards when it answered true.
    bool haltForChange();
    // Looks at the targets, input units and tail again, reconnects, asks the root for new
    // process lists (rebuild) and unhalts (halted).
    void endChange(bool halted, bool rebuild);
    // Links patcher behind `after` (a new patcher) or takes it out of the chain.
    void linkPatcher(PluxOpPatcher* patcher, PluxOpPatcher* after);
    void unlinkPatcher(PluxOpPatcher* patcher);

private:
    void buildChain(const PluxProcessChannelSetup& setup);
    void releaseChain();
    // Creates, replaces or removes one built-in patcher at its place.
    void setBuiltInPatcher(PluxOpPatcher*& patcher, const char* name, PluxOperator* op);
    // Places the equaliser and compressor patchers anew (order and position).
    void placeStripPatchers();
    // Where the strip patchers go: the patcher they follow.
    PluxOpPatcher* stripAnchor() const;
    // The patcher a new patcher for insert `index` goes behind.
    PluxOpPatcher* findPatcherBefore(int32 index) const;
    // The patcher of insert i while it is in the chain, else null.
    PluxOpPatcher* insertPatcherAt(int32 index) const;
    // The equaliser or compressor patcher, whichever comes last (first); null without either.
    PluxOpPatcher* lastStripPatcher() const;
    // Wires the source's output into the input splitter; the chain takes its arrangement.
    void connectSource();
    // The chain's arrangement follows the input splitter's.
    void applyChainArrangement(const ASpeakerArrangement& arrangement);
    void refreshOutputTargets();
    void refreshInputUnits();
    void updateTail();
    PluxOpChannelVuSplitter* tappedSplitter() const;
    // The split that serves the listen output of a splitter (its last), or -1.
    static int32 lastSplit(const PluxOpChannelSplitter* splitter);
    void routeSplit(PluxOpChannelSplitter* splitter, int32 split, PluxOpBus* bus, const char* name);
    int32 outputSplitIndex(IChannelSlot* slot) const;
    int32 sendSplitIndex(IChannelSlot* slot) const;
    void requestRootRebuild();
    // The patcher the freeze patcher follows.
    PluxOpPatcher* freezeAnchor() const;

    IProcessChannelOwner* owner = nullptr;
    ISlotList* insertSlots = nullptr;
    ISlotList* sendSlots = nullptr;
    ISlotList* outputSlots = nullptr;
    ISlotList* extraSendSlots = nullptr;

    PluxOperator* trackOperator = nullptr;
    PluxOpBus* inputBus = nullptr;
    PluxOpBus* listenBus = nullptr;

    PluxOpChannelVuSplitter* inputSplitter = nullptr;
    PluxOpChannelVolumeSplitter* preSplitter = nullptr;
    PluxOpChannelVuSplitter* postSplitter = nullptr;
    PluxOpChannelVuSplitter* outputSplitter = nullptr;

    PluxOpPatcher* inputSplitterPatcher = nullptr;
    PluxOpPatcher* inputFilterPatcher = nullptr;
    PluxOpPatcher* eqPatcher = nullptr;
    PluxOpPatcher* compressorPatcher = nullptr;
    PluxOpPatcher* preSplitterPatcher = nullptr;
    PluxOpPatcher* postSplitterPatcher = nullptr;
    PluxOpOutputSplitterPatcher* mainOutputPatcher = nullptr;

    // The operators that feed a bus, and the units of the operators that feed the chain (main
    // thread; sized when the routing changes).
    std::vector<PluxOperator*> outputTargets;
    std::vector<PluxProcessUnit*> inputUnits;

    int32 sendSplitCount = 0;
    int32 outputSlotSplits = 0;
    // Output splitter split of the extra output tap and of listen, -1 without.
    int32 extraOutputSplit = -1;
    int32 listenSplit = -1;
    int32 preFaderInsertCount = 0;
    int32 stripPosition = 0;
    int32 meterSource = kNoTap;
    double channelBlockPeriod = 0.0;
    int32 tailBlocks = 0;
    // Block thread.
    int32 silentBlocks = 0;
    bool noSkip = false;
    bool operatorsStopped = false;
    bool hasListen = false;
    bool listenPreFader = false;
    bool listenOn = false;
    bool compressorFirst = false;
    bool latencyConstrained = false;
    // Freezing: the patcher that plays the freeze file, and whether the channel is frozen.
    PluxOpPatcher* freezePatcher = nullptr;
    int32 freezePosition = -1;
    bool frozen = false;
};
