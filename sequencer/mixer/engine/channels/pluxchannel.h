// `PLUXChannel`: the base of every engine channel of the mixer (input, output, audio, group, FX,
// instrument, export and control-room channels). A channel has two sides:
//
// - its model side, a mixer channel (`PMixerChannel`) with the channel's observable values:
//   fader, mute, solo, routing, monitoring, meters, click, listen and the rest;
// - its engine side, a process channel (`PluxProcessChannel`) in the realtime graph with the
//   objects that feed it: input filter, insert rack, EQ, compressor, send rack, panner, output
//   rack, foldback rack, and the input and output bus operators that routing chooses.
//
// The constructor makes the values. Which engine objects a channel has depends on its kind:
// every subclass constructor fills a `ChannelSetup` and calls `build`, which makes them, builds
// the process channel around them and adds it to the process root. The racks and the built-in
// processors are child nodes of the channel (the device tree holds them); the process channel,
// the source operator and the freeze player are owned by the channel itself.
//
// Every change of the graph (build, destruction, bus operators) suspends the process root and
// schedules exactly one resume (`resumeEngineLater`), so that the realtime threads never see a
// half-built chain and the root's count comes back to where it was after the next idle pass.
//
// A clone copies the values and the scalar state and holds no engine object: no process channel,
// rack, processor, operator or bus. Nothing is released twice.
//
// The channel answers the process graph through `IProcessChannelOwner` (`getProcessChannelOwner`)
// and forwards the slot messages of its send, output and foldback slots (1000 .. 1005) to its
// process channel.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/devices/prestoremode.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/slots/pmixerchannel.h"

#include <vector>

class ASlot;
class ASlotFolder;
class ASpeakerArrangement;
class CmArchive;
class FAttributes;
class CmContainer;
class CmLinkedList;
class IChannelAutomation;
class IProcessChannelOwner;
class PLUXPanValue;
class PLUXVolumeValue;
class PluxChannelMeterValue;
class IChannelProcessor;
class IChannelPanner;
class IChannelInputFilter;
class PDevice;
class PluxDirectMonitoringNode;
class PluxMeterFloatValue;
class PluxOpBus;
class PluxOperator;
class PluxProcessChannel;
class PluxProcessUnit;
class UIntValue;
class UStringListValue;
class UValueProxy;

// What a channel kind asks `build` to make. Plain data; all zero makes an empty channel (only
// the panner and the process channel).
struct ChannelSetup {
    int32 insertCount = 0;    // insert slots (0: no insert rack)
    int32 sendCount = 0;      // sends (0: no send rack)
    int32 preInsertCount = 0; // how many inserts sit before the fader
    int32 outputCount = 0;    // output slots (0: no output rack)
    int32 foldbackCount = 0;  // foldback (studio) sends (0: no foldback rack)
    int32 spare = 0;          // not read
    int32 eqPosition = 0;     // the EQ and compressor go after the first n inserts
    bool hasEq = false;
    bool hasListenTaps = false;
    bool hasExtraOutputTap = false;
    bool isControlChannel = false;
    bool hasCompressor = false;
    bool hasInputFilter = false;
};

// What the device-track view and routing ask of an object that describes a channel's input.
class IChannelInputSource : public FUnknown {
public:
    // {D9BA7E8F-E85C-4629-AF19-8D5FF2DCD64E}
    static constexpr TUID iid = makeTUID(0xD9BA7E8F, 0xE85C4629, 0xAF198D5F, 0xF2DCD64E);
    // Describes the channel's input into target (a `Plux::IBusDescriptor`): its speakers and,
    // for a `Plux::BusDescriptor`, the input bus's id. 0x80070057 for no target, else 0.
    virtual tresult describeInputTo(FUnknown* target) = 0;

protected:
    ~IChannelInputSource() = default;
};

class PLUXChannel : public PMixerChannel {
public:
    CMOBJECT_CLASS(PLUXChannel, PMixerChannel)

    // Channel kinds.
    enum Kind : int32 {
        kKindBase = 0, // the base and the export channels
        kKindAudio = 1,
        kKindGroup = 2,
        kKindInstrumentChannel = 3,
        kKindInstrumentTrack = 4,
        kKindReWire = 5,
        kKindFx = 6,
        kKindInput = 7,
        kKindOutput = 8,
        kKindControlRoom = 9, // and above: the channels of the monitoring section
        kKindTalkback = 9,
        kKindExternalReturn = 10,
        kKindStudio = 12,
        kKindControlRoomMain = 14, // the engineer's speakers
        kKindHeadphone = 15,
        kKindSpeakerOut = 16,
    };
    // Ids of the channel's values (its value table). The fader, mute and title take the standard
    // parameter tags, the selection, monitor and record enable IMixerChannel's, the routing values
    // IProcessChannelOwner's, solo and remoted PMixerChannel's.
    enum ValueId : int32 {
        kIdSoloDefeat = 1033,
        kIdAllMeter = 4009,
        kIdAllMeterMax = 4010,
        kIdClip = 4011,
        kIdPeak = 4012,
        kIdMeter = 4019,
        kIdBypassAll = 4039,
        kIdEditSetting = 4040,
        kIdMonitorMode = 4048,
        kIdEditInsert = 4096,
        kIdVuSelect = 4103,
        kIdVuRange = 4104,
        kIdAutomationMeter = 4105,
        kIdIoChanged = 4106,
        kIdListen = 4111,
        kIdListenPos = 4112,
        kIdFreeze = 4113,
        kIdVuCount = 4114,
        kIdReset = 4115,
        kIdClick = 4116,
        kIdClickVolume = 4117,
        kIdClickPan = 4118,
        kIdCompressorPreEq = 4120,
        // A routing id without a value of its own: its linking category is "routing" all the same.
        kIdRoutingReserved = 4119,
        // The id without a value of its own in the table whose changes switch the channel
        // panner's panner switch.
        kIdPannerSwitch = 4109,
    };
    // The keys the routing values are stored under in the channel's settings.
    static constexpr const char8* kInputBusValueKey = "InputBusValue";
    static constexpr const char8* kOutputBusValueKey = "OutputBusValue";
    // The message a channel posts itself to size its buffers for the channel count it carries.
    static constexpr const char8* kSetupBuffersMessage = "SetupBuffers";
    static constexpr const char8* kSetupBuffersChannelsKey = "Channels";
    // Busses by kind for getBusOperator.
    enum BusKind : int32 { kInputBusKind = 7, kOutputBusKind = 8 };
    // The maximum of the stream and meter counts after build.
    static constexpr int32 kMaxStreams = 100;
    // The upper bound of the peak value.
    static constexpr float kPeakMaximum = 100000.f;
    // The meter fall-off after construction (per second).
    static constexpr float kDefaultMeterFallRate = 2.f;

    // The values only; no controllers, no proxy targets (the meta-class creator).
    PLUXChannel();
    // name: the device-node name; title, when given, is shown instead of the translated name.
    // The channel is not added to parent.
    PLUXChannel(const char8* name, const char16* title, FNode* parent, int32 mixerIndex);
    // Values, kind, metering state, legacy bus codes, saved bypass mask, tag and flags; no
    // engine object (see clone).
    PLUXChannel(const PLUXChannel& other);
    PLUXChannel& operator=(const PLUXChannel&) = delete;
    // Suspends the root once and schedules exactly one resume for it.
    ~PLUXChannel() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return PMixerChannel::addRef(); }
    uint32 release() override { return PMixerChannel::release(); }
    // A copy that holds no process channel, unit, bus, rack or processor.
    CmObject* clone() const override { return new PLUXChannel(*this); }
    // Forwards the slot messages (1000 .. 1005) of the channel's send slots to the process
    // channel; the rest goes to the mixer channel.
    void notify(CmObject* sender, int32 message) override;
    // The channel's value ids (1025 the fader, 4103 the meter tap, the meter and click values);
    // else the mixer channel's lookup.
    UValue* getParameterValue(int32 tag) override;
    // Mute reaches the process channel's gain block.
    bool applyMute(bool muted) override;
    // "insert-slots", "send-slots", "foldback-slots".
    ASlotFolder* getSlotRack(const char8* name) override;

    // The value of a value id (the value table's lookup), bound to the channel as its controller
    // with the id as tag; null for an unknown id.
    virtual UValue* getValueById(int32 id);
    // For 1025 the gain becomes the fader's normalised position through the volume curve; any
    // other id answers the value unchanged.
    virtual double toNormalizedValue(int32 id, double value);

    //--------------------------------------------------------------------------------------------
    // Engine side

    // Makes the engine objects of the setup and the process channel, adds it to the root. Called
    // once by each subclass constructor.
    virtual void build(const ChannelSetup& setup);
    // Suspends the root, releases the process channel and schedules one resume; nothing without
    // a process channel.
    virtual void releaseProcessChannel();

    // Routing's bus operators (not owned; held with a reference while selected) and the
    // channel's own source (owned). The full wiring comes with the routing values.
    virtual void setInputBusOperator(PluxOpBus* bus);
    virtual void setOutputBusOperator(PluxOpBus* bus);
    virtual void setSourceOperator(PluxOperator* source);
    virtual void setExtraOutputOperator(PluxOpBus* bus);
    // False in the base; audio channels monitor.
    virtual bool setMonitoring(bool on);
    // None in the base.
    virtual PluxProcessUnit* getProcessUnit();
    PluxOpBus* getInputBusOperator() const { return inputBusOperator; }
    PluxOpBus* getOutputBusOperator() const { return outputBusOperator; }
    // kInputBusKind or kOutputBusKind; null for any other kind.
    PluxOpBus* getBusOperator(int32 busKind) const;
    // None in the base; audio channels make their track operator.
    virtual PluxOperator* createSourceOperator();
    // The channel panner (made with (true, false) by the installed maker; null without one).
    virtual IChannelPanner* createPanner();

    // Puts the channel's values to their defaults (keepSelection: the selection stays).
    virtual void resetChannel(bool keepSelection);
    // Gives the racks the channel's name.
    virtual void passNameToSlots();
    // Closes the editors of the channel panner, of every insert's plug-in and of every send's
    // panner.
    void closeEditors();
    // Switches between frozen and live with the process graph suspended: frozen hands the freeze
    // player the channel holds to the process channel; live takes it back and releases it. The
    // insert rack freezes (or unfreezes) its slots from the first up to the freeze position with
    // releaseResources and keepOnState (a restore keeps the slots' "on"), the channel and its
    // nodes take the freeze lock, "editInsert" follows, and the slots after the freeze position
    // stay playable. "freeze" shows the state. Frozen without a freeze player: nothing.
    void setFrozen(bool frozen, bool releaseResources, bool keepOnState);
    bool isChannelFrozen() const { return freezePlayer != nullptr && hasNodeFlag(kNodeFrozen); }

    // Adds the freeze file of the channel's freeze player to list; false without one (freezing
    // comes later, so the base has none).
    bool collectFreezeFile(CmContainer& list);

    // What the process graph asks of the channel.
    IProcessChannelOwner* getProcessChannelOwner();
    // True when the EQ is absent or off and no insert, send or foldback slot is active.
    virtual bool hasNoProcessing() const;

    //--------------------------------------------------------------------------------------------
    // Installed channel setups: the application installs one per channel kind in its ordinary
    // start-up; channels built afterwards use them instead of the edition table.

    // Audio: sendCount 1, everything else 0; input and output: all 0.
    static void installChannelSetups();
    static void installChannelSetup(int32 kind, const ChannelSetup& setup);
    static void clearInstalledChannelSetups();
    // The installed setup of the kind, or null.
    static const ChannelSetup* getInstalledChannelSetup(int32 kind);
    // An audio channel's setup from the edition table: the edition's insert, send and pre-insert
    // counts and EQ position, EQ, listen taps, compressor and input filter.
    static ChannelSetup editionAudioSetup();
    // The installed setup of the kind, else for audio channels the edition's, else all zero.
    static ChannelSetup channelSetupFor(int32 kind);

    //--------------------------------------------------------------------------------------------
    // Routing target: another channel dropped onto this one, or a bus descriptor. Connects
    // through the routing values (0), or answers 1 when neither value offers the bus; the
    // channel itself is an invalid argument (0x80070057).
    int32 connect(FUnknown* other);
    // Directly connected: through the busses, or one of the other channel's sends.
    bool isConnected(FUnknown* other);
    // Input and output channels describe their device bus instead.
    virtual tresult describeInputTo(FUnknown* target);

    //--------------------------------------------------------------------------------------------
    // Kinds, features and controller names: what skin templates ask of a channel by name.

    // The translated display name of kind ("Audio", "Group Channel", …; "Unknown" for kinds
    // without one); kind 0 means the channel's own.
    void getKindName(String& text, int32 kindCode = 0) const;
    // True when the name skins and controls ask by is wanted (case-sensitive; false for null).
    static bool isName(const char8* name, const char8* wanted);
    // Yes/no questions of the skins ("pluxchannel", "hasSends", "hasInsert6", "input", …),
    // compared case-sensitively; the mixer channel's answer first. Subclasses answer their own
    // names and then ask this.
    virtual bool hasFeature(const char8* name);
    // The value bound to a control name ("volume", "source", "meter" + index or speaker name,
    // "inserts/…", the routing values' views, …); null when there is none. The channel keeps
    // every value it answers, except a flat routing view ("inputBusFlat"): that one is new and
    // the caller's.
    virtual UValue* getNamedValue(const char8* name);
    // The rack, processor, device or channel behind a name ("inserts", "sends/1", "panner",
    // "mixerdevice", "sourceInputChannel", …); null when the channel has none.
    virtual FObject* getChildController(const char8* name);
    // "insert-slots" and "send-slots": the insert and send racks; null otherwise.
    ASlotFolder* getSlotProvider(const char8* name);
    // For an audio channel: the first input channel of the mixer whose output bus is, or has as
    // a child bus, this channel's input bus; null for other kinds or without one.
    PLUXChannel* findSourceInputChannel();

    //--------------------------------------------------------------------------------------------
    // Remote parameter numbers: remote-control surfaces and automation address the channel's
    // controls, and those of its input filter, panner, EQ, sends and insert plug-ins, by number
    // (small integers, ranges and four-character codes such as 'EQF0' + band). Finds the object
    // that holds the control (target) and the control's value id in it (valueId). valueId is -1
    // when nothing was found and -2 for numbers reserved for controls the channel does not offer
    // (both answer false), except that 4099 and 4100 on a channel with an input filter answer true
    // with -1 when the filter lacks the parameter.
    virtual bool findRemoteParameter(int32 number, int32& valueId, FNode*& target);

    //--------------------------------------------------------------------------------------------
    // Value table, value reactions and meters (pluxchannelvalues.cpp, pluxchannelreactions.cpp,
    // pluxchannelmeters.cpp)

    // The value table of every channel: 36 rows of value id, name, title and the automatable and
    // linked marks (see PParameterRequest). Values handed out get their marks and the channel as
    // controller with the row's id when they have none.
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // The same answer for a channel class that keeps a table of its own and passes on what it
    // does not hold.
    static int64 queryChannelValueTable(PLUXChannel& channel, int32 request, int32 tagOrIndex,
                                        const char8* name);
    // The row's title (its name when it has none) into text; always true, text unchanged for an
    // id without a row.
    virtual bool getValueTitle(int32 id, String& text);
    // The short title, else the title.
    virtual bool getValueShortTitle(int32 id, String& text);
    // The linking category of a value id: "routing" (4101, 4102, 4119), "mute" (4111), else the
    // device node's ("volume", "pan", "mute", "automation" or null).
    const char8* getParameterIdName(int32 tag) override;
    // Which object holds a parameter number: the panner's claim first, else 1025 and 1027 the
    // channel itself; false for any other number.
    bool resolveParameter(int32 id, int32& ownerId, PDeviceNode*& owner) override;
    // For 1025 the fader position becomes the gain through the volume curve; other ids unchanged.
    double normalizedToPlain(int32 tag, double normalized) override;
    double plainToNormalized(int32 tag, double plain) override { return toNormalizedValue(tag, plain); }

    // A value of the channel changed (message 1): the channel's reaction (solo, selection,
    // routing, listen, click, ...), which for most values ends by passing the value to the
    // device node's value-change recorder. False when the handling ends there; true when the
    // mixer channel's notification is to follow.
    bool reactToValueChange(UValue* value);
    // The applied edit of a value (reached through the value-change recorder). Always true.
    bool onValueEdited(UValue* value, double time) override;
    // A click with modifiers (1 Shift, 2 Alt, 4 Control) is about to change value.
    virtual void prepareValueClick(UValue* value, int32 modifiers);
    // "UpdateState" refreshes the engine state from the values; "TD Mouse Down" on the peak
    // display ("Tag" 4012) resets the meters with the peak; the rest goes to the mixer channel.
    int32 handleMessage(FMessage* message) override;
    // Whether the mixer's listen function is available: the mixer exists and the control room
    // switched listening on (in this product it never does).
    static bool isListenFunctionAvailable();
    // Listen off, on the value and in the engine (process channel and listen nodes), as the
    // mixer ends the listens of the other channels; nothing while it is off already.
    void switchListenOff();

    // One display pass of the meters (hold: the maxima are kept, else they fall to 0).
    virtual void updateMeters(bool hold);
    // Clears the maxima; with levels the levels as well; with peak the peak hold and the clip
    // indicator, and the peak hold rests for 250 ms.
    virtual void resetMeters(bool levels, bool peak);
    // The meter channel count from the arrangement at the process channel's meter tap (0 without
    // a process channel); the meter value and the hold records follow.
    void refreshMeterCount();
    int32 getMeterCount() const;
    // A pass comes at least this long after the previous one (ns).
    static constexpr double kMeterInterval = 25e6;
    // How long the peak hold rests after a reset of the peak (ms).
    static constexpr int32 kPeakHoldRest = 250;

    // End of value table, value reactions and meters
    //--------------------------------------------------------------------------------------------

    //--------------------------------------------------------------------------------------------
    // Busses, engine wiring, inserts and side chains (pluxchannelbusses.cpp,
    // pluxchannelwiring.cpp, pluxchannelinserts.cpp)

    // The input arrangement (pin 0) of the input bus; without one a shared empty arrangement
    // (type -1, no speakers), the same object on every call.
    virtual const ASpeakerArrangement& getInputArrangement() const;
    // The input arrangement (pin 0) of bus, or the shared empty arrangement.
    static const ASpeakerArrangement& inputArrangementOf(PluxOpBus* bus);
    // The output arrangement (pin 0) of the output bus; without one the input arrangement.
    const ASpeakerArrangement& getOutputArrangement() const;
    // Gives the input bus an arrangement of the type (input and output, pin 0) and installs it
    // again; nothing without an input bus or when the bus has that arrangement already.
    virtual void setInputArrangement(int32 type);
    // Whether bus may be the channel's output: none always; device and recorder busses never;
    // never a bus inside the channel's own processing (feedback).
    virtual bool acceptsOutputBus(PluxOperator* bus);
    // Whether bus may be an audio channel's input: none always; only a recorder bus that does not
    // lie in a unit containing this channel's processing.
    bool acceptsRecorderInput(PluxOperator* bus);
    // Bits of collectConnectedChannels.
    enum ConnectedFlags : int32 { kUpstream = 1, kDownstream = 2, kThroughSends = 4 };
    // Adds the channels connected to this one (flags: ConnectedFlags) to list, in the mixer's
    // global order; answers how many were added.
    virtual int32 collectConnectedChannels(std::vector<PLUXChannel*>& list, int32 flags);
    // Adds every channel whose input bus is bus or holds it as a child bus, in global order;
    // false for no bus.
    bool collectChannelsFedBy(PluxOpBus* bus, std::vector<PLUXChannel*>& list);
    // The upstream part of collectConnectedChannels (withSends: also the channels whose sends
    // target this channel's input bus); answers how many were added.
    int32 collectUpstreamChannels(std::vector<PLUXChannel*>& list, bool withSends);
    // Reads one stored bus record and takes its speaker arrangement; false for a record older
    // than the chunked form or one that does not read (arrangement unchanged then).
    static bool readBusArrangement(CmArchive& archive, ASpeakerArrangement& arrangement);

    // Engine values: the fader gain and the mute flag of the process channel's gain block (the
    // direct-monitoring node follows).
    void applyGain(float gain);
    // Sets the two listen gain nodes: off both 0; on the pre- or post-fader one 1 and the other 0
    // (an audio channel monitoring in mode 0 keeps its pre-fader gain).
    void setListenNodes(bool on, bool preFader);
    // The pan law (0 .. 4) of the panner and of every slot of the racks.
    void setPanLaw(int32 law);
    // Pre-fader sends are muted with the channel.
    void setMutePreSendsInMute(bool on);
    // The speaker names of the input arrangement (and the list value, once it was asked for).
    virtual void updateSpeakerNames();
    const std::vector<String>& getSpeakerNames() const { return speakerNames; }
    // "speakerName": the speaker-name list of the input arrangement, made and filled on the
    // first request; the channel owns it (a copy makes its own).
    static constexpr const char8* kSpeakerNameName = "speakerName";
    UStringListValue* getSpeakerNameList();
    // on: remembers which inserts are bypassed (bit i for slot i) and bypasses the rack; off:
    // gives each insert its remembered bypass, or, with nothing remembered, ends the rack bypass.
    void bypassAllInserts(bool on);
    // Derives the engine state from the values after a load ("UpdateState"); nothing for input
    // and output channels.
    virtual void updateState();
    // Re-applies the values to the engine after an engine rebuild.
    virtual void reapplyEngineState();
    // Whether the bus value's menu offers busId as an enabled entry.
    bool offersBusChoice(UValue* busValue, int32 busId);
    // Whether menu entry index (leaf order) of the bus value's menu is disabled.
    bool isBusChoiceMarked(UValue* busValue, int32 index);
    // Rewire channels keep their index; the others as the mixer channel.
    void setMixerIndex(int32 index) override;
    // Set while the channel changes its own values (wiring, state refresh).
    bool isProgrammaticChange() const { return programmaticChange > 0; }

    // Recording with delay compensation: on suspends every switched-on insert whose operator's
    // latency is above maximum (frames); off resumes every suspended insert.
    virtual void constrainLatency(bool on, int32 maximum);
    // The sources of the input bus ("InputBus") and of each insert's side-chain busses
    // ("Slot%d SideChain%d"), ready for archiving, one reference for the caller; null when there
    // are none.
    virtual FAttributes* getSideChainBusses();
    // Every side-chain bus of the inserts' plug-ins in slot order, with the key its source is
    // kept under ("Slot%d SideChain%d": slot index, bus index).
    using SideChainVisit = void (*)(void* context, const char8* key, PluxOpBus& bus);
    void forEachSideChainBus(SideChainVisit visit, void* context);
    // The slots of rack for which predicate answers true; 0 for no rack.
    using SlotPredicate = bool (*)(ASlot* slot, void* context);
    static int32 countSlotsWhere(ASlotFolder* rack, SlotPredicate predicate, void* context = nullptr);

    // End of busses, engine wiring, inserts and side chains
    //--------------------------------------------------------------------------------------------

    //--------------------------------------------------------------------------------------------
    // Direct monitoring (pluxchanneldirectmonitoring.cpp): the channel's gain stages in the
    // mixer's direct-monitoring graph and the device output streams that lie behind them. The
    // stream lists hold `PluxDirectMonitoringStream`s, one reference each.

    // Makes the channel's nodes (main, listen taps, the foldback and output sends with a target
    // bus) and adds them to the mixer's direct-monitoring root; nothing without a root. The input
    // filter and the panners have no nodes: they pass the streams on as they are.
    virtual void createDirectMonitoring();
    // Takes every node out of the root and releases it (without a root, only releases it).
    virtual void removeDirectMonitoring();
    // Asks every node of the channel to refresh.
    virtual void refreshDirectMonitoring();
    // The routes of a signal that enters the channel through bus: appends to result the streams
    // the caller's node feeds. Nothing for no bus.
    virtual void updateDirectMonitoringRoutes(PluxOpBus* bus, CmLinkedList& result);
    // Gives the main node and the foldback sends their routes and appends the streams in front of
    // the main node (and of the pre-fader foldback sends) to list.
    void collectDirectMonitoringStreams(CmLinkedList& list);
    // The streams behind a bus, following the routing towards the device outputs.
    void collectStreamsFromBus(PluxOpBus* bus, CmLinkedList& list);
    // The nodes (no reference added; null while not made).
    PluxDirectMonitoringNode* getMainNode() const { return mainNode; }
    PluxDirectMonitoringNode* getListenPreNode() const { return listenPreNode; }
    PluxDirectMonitoringNode* getListenPostNode() const { return listenPostNode; }
    // The node of a send slot with a target bus, or null.
    PluxDirectMonitoringNode* getSendNode(const ASlot* slot) const;

    // End of direct monitoring
    //--------------------------------------------------------------------------------------------

    //--------------------------------------------------------------------------------------------
    // Settings store and restore (pluxchannelsettings.cpp): the channel's attribute set ("Name"
    // to "clickPan"), kept in projects, mixer settings files and track duplicates.

    // Restore modes (kRestoreProject to kRestoreTrackDevice), which the channel passes on to
    // its devices.
    using RestoreMode = PRestoreMode::Mode;
    using enum PRestoreMode::Mode;
    // The restore context word's value while a track is duplicated partially.
    static constexpr int32 kRestoreContextPartial = 4;
    // The process-wide restore context (set by the track layer around a duplicate; 0 otherwise).
    static int32 getRestoreContext();
    static void setRestoreContext(int32 context);
    // Where the load messages of a restore go (the application's list); null: nowhere.
    using LoadMessageHook = void (*)(const String& text);
    static void setLoadMessageHook(LoadMessageHook hook);
    static LoadMessageHook getLoadMessageHook();

    // Writes the channel's settings. True.
    bool storeAttributes(FAttributes& attributes) override;
    // restoreSettings in mode 0.
    bool restoreAttributes(FAttributes& attributes) override;
    // Reads what storeAttributes writes in one of the restore modes; every key is optional and a
    // missing part is skipped. passOn goes to the insert rack's preparation. True.
    virtual bool restoreSettings(FAttributes& attributes, int32 mode, int32 passOn);
    // After every bus exists: the input bus's connection ("InputBus") and the inserts' side-chain
    // inputs ("Slot%d SideChain%d"). False when attributes is no attribute set.
    bool restoreSideChainBusses(CmObject* attributes);
    // The last insert slot a freeze includes (stored as "FreezePosition").
    int32 getFreezePosition() const { return freezePosition; }
    void setFreezePosition(int32 position) { freezePosition = position; }
    // The freeze player a frozen channel holds (kept in the set as "ChannelFreezePlayer"); null
    // when not frozen.
    PluxOperator* getFreezePlayer() const { return freezePlayer; }

protected:
    // Puts the source operator back at the head of the process chain, so that the chain takes
    // its current arrangement; nothing unless it is the chain's track operator.
    void reinstallSourceOperator();

private:
    int32 freezePosition = 0;

public:
    // End of settings store and restore
    //--------------------------------------------------------------------------------------------

    //--------------------------------------------------------------------------------------------
    // Members

    int32 getKind() const { return kind; }
    PluxProcessChannel* getProcessChannel() const { return processChannel; }
    PluxOperator* getSourceOperator() const { return sourceOperator; }
    ASlotFolder* getInsertFolder() const { return insertFolder; }
    ASlotFolder* getSendFolder() const { return sendFolder; }
    ASlotFolder* getOutputFolder() const { return outputFolder; }
    ASlotFolder* getFoldbackFolder() const { return foldbackFolder; }
    IChannelPanner* getPanner() const { return panner; }
    // The panner as the channel's child device, or null.
    PDevice* getPannerDevice() const;
    // The input filter and the compressor as the channel's child devices (the plug-in host's
    // controllers, reached through IChannelProcessor), or null.
    PDevice* getInputFilter() const { return inputFilter; }
    IChannelInputFilter* getInputFilterControl() const;
    // The EQ as the channel's child device, or null; and as a built-in processor.
    PDevice* getEq() const;
    IChannelProcessor* getEqProcessor() const { return eq; }
    PDevice* getCompressor() const { return compressor; }

    UIntValue* getStreamCountValue() const { return streamCount; }
    UValue* getEditInsertValue() const { return editInsert; }
    UIntValue* getMonitorModeValue() const { return monitorMode; }
    UValue* getMuteValue() const { return mute; }
    UValue* getSoloValue() const { return solo; }
    PLUXVolumeValue* getVolumeValue() const { return volume; }
    // The routing values: the ids of the busses routing chose (0: no bus, 10000: refused).
    PLUXBusValue* getOutputBusValue() const { return outputBus; }
    PLUXBusValue* getInputBusValue() const { return inputBus; }
    UValue* getDirectRoutingGateValue() const { return directRoutingGate; }
    UValue* getLinkedPannerValue() const { return linkedPanner; }
    UValue* getCompressorPreEqValue() const { return compressorPreEq; }
    PluxMeterFloatValue* getPeakLevelValue() const { return peakLevel; }
    UValue* getClipFlagValue() const { return clipFlag; }
    UIntValue* getVuSelectValue() const { return vuSelect; }
    UIntValue* getMeterCountTargetValue() const { return meterCountTarget; }
    PluxChannelMeterValue* getChannelMeterValue() const { return channelMeter; }
    PluxChannelMeterValue* getAuxMeterValue() const { return auxMeter; }
    PluxMeterFloatValue* getAllMeterLevelValue() const { return allMeterLevel; }
    PluxMeterFloatValue* getAllMeterMaxLevelValue() const { return allMeterMaxLevel; }
    UValueProxy* getMeterProxy() const { return meter; }
    UValueProxy* getAllMeterProxy() const { return allMeter; }
    UValueProxy* getAllMeterMaxProxy() const { return allMeterMax; }
    UValueProxy* getPeakProxy() const { return peak; }
    UValueProxy* getClipProxy() const { return clip; }
    UValueProxy* getVuCountProxy() const { return vuCount; }
    UValue* getClickValue() const { return click; }
    PLUXVolumeValue* getClickVolumeValue() const { return clickVolume; }
    PLUXPanValue* getClickPanValue() const { return clickPan; }

    double getLastMeterPoll() const { return lastMeterPoll; }
    double getPeakHoldTime() const { return peakHoldTime; }
    float getMeterFallRate() const { return meterFallRate; }
    void setMeterFallRate(float rate) { meterFallRate = rate; }
    uint32 getSavedBypassMask() const { return savedBypassMask; }
    void setSavedBypassMask(uint32 mask) { savedBypassMask = mask; }
    const String& getTagText() const { return tagText; }
    void setTagText(const String& text) { tagText = text; }
    bool isLegacyBusCodesPending() const { return legacyBusCodesPending; }
    bool isReactivateProcessing() const { return reactivateProcessing; }
    // Legacy bus codes (written by the legacy reader): input, output and eight sends (-1 none).
    static constexpr int32 kLegacySendCodes = 8;
    int32 getLegacyInputCode() const { return legacyInputCode; }
    int32 getLegacyOutputCode() const { return legacyOutputCode; }
    int32 getLegacySendCode(int32 index) const;

protected:
    void setKind(int32 newKind) { kind = newKind; }

private:
    class OwnerPart;
    class RoutingPart;
    class InputSourcePart;

    // The values every constructor makes (steps shared by both constructors).
    void makeValues();
    void bindMeterValues();
    // A rack named name under the channel (taking over its reference).
    ASlotFolder* addFolder(const char8* name);
    // count send slots (send or output kind) into folder, named "1" .. or "Studio 1" ..; the
    // channel watches them for their slot messages.
    void addSendSlots(ASlotFolder* folder, int32 count, bool outputKind, bool studio);
    void unwatchSendSlots();
    // The send, output and foldback slots check their destinations against unit.
    void setSendSlotsProcessChannel(PluxProcessChannel* unit);
    // The send, output and foldback racks in routing-list order.
    ASlotFolder* routingFolder(int32 list) const;
    // Every value member, in the order of construction.
    static constexpr int32 kValueCount = 40;
    void getValues(UValue* (&out)[kValueCount]) const;
    void releaseValues();

    int32 kind = kKindBase;
    UIntValue* streamCount = nullptr;
    UValue* resetSwitch = nullptr;
    UValue* bypassAll = nullptr;
    UValue* ioChanged = nullptr;
    UValue* editSetting = nullptr;
    UValue* editInsert = nullptr;
    UIntValue* automationMeter = nullptr;
    UValue* recordEnable = nullptr;
    UIntValue* monitorMode = nullptr;
    UValue* monitor = nullptr;
    UValue* mute = nullptr;
    UValue* solo = nullptr;
    UValue* soloDefeat = nullptr;
    PLUXVolumeValue* volume = nullptr;
    PLUXBusValue* outputBus = nullptr;
    PLUXBusValue* inputBus = nullptr;
    UValue* directRoutingGate = nullptr;
    UValue* linkedPanner = nullptr;
    UValue* freeze = nullptr;
    UValue* compressorPreEq = nullptr;
    double lastMeterPoll = 0.0;
    double peakHoldTime = 0.0;
    float meterFallRate = kDefaultMeterFallRate;
    PluxMeterFloatValue* peakLevel = nullptr;
    UValue* clipFlag = nullptr;
    UIntValue* vuSelect = nullptr;
    UIntValue* vuRange = nullptr;
    UIntValue* meterCountTarget = nullptr;
    PluxChannelMeterValue* channelMeter = nullptr;
    PluxChannelMeterValue* auxMeter = nullptr;
    PluxMeterFloatValue* allMeterLevel = nullptr;
    PluxMeterFloatValue* allMeterMaxLevel = nullptr;
    UValueProxy* meter = nullptr;
    UValueProxy* allMeter = nullptr;
    UValueProxy* allMeterMax = nullptr;
    UValueProxy* peak = nullptr;
    UValueProxy* clip = nullptr;
    UValueProxy* vuCount = nullptr;
    UValue* listen = nullptr;
    UValue* listenPos = nullptr;
    UValue* click = nullptr;
    PLUXVolumeValue* clickVolume = nullptr;
    PLUXPanValue* clickPan = nullptr;
    // Direct-monitoring gain nodes (owned; none made yet).
    PluxDirectMonitoringNode* mainNode = nullptr;
    PluxDirectMonitoringNode* directRoutingNode = nullptr;
    PluxDirectMonitoringNode* listenPreNode = nullptr;
    PluxDirectMonitoringNode* listenPostNode = nullptr;
    // Owned.
    PluxProcessChannel* processChannel = nullptr;
    // Held while selected.
    PluxOpBus* inputBusOperator = nullptr;
    PluxOpBus* outputBusOperator = nullptr;
    // Owned.
    PluxOperator* sourceOperator = nullptr;
    // Child nodes of the channel.
    ASlotFolder* insertFolder = nullptr;
    ASlotFolder* sendFolder = nullptr;
    ASlotFolder* outputFolder = nullptr;
    ASlotFolder* foldbackFolder = nullptr;
    IChannelPanner* panner = nullptr;
    PDevice* inputFilter = nullptr;
    IChannelProcessor* eq = nullptr;
    PDevice* compressor = nullptr;
    // Owned; the freeze player comes with freezing.
    PluxOperator* freezePlayer = nullptr;
    int32 legacyInputCode = 0;
    int32 legacyOutputCode = 0;
    int32 legacySendCodes[kLegacySendCodes] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint32 savedBypassMask = 0;
    String tagText;
    bool legacyBusCodesPending = false;
    bool reactivateProcessing = false;

    // The meters' hold records (pluxchannelmeters.cpp), made on the first meter pass; the
    // re-entry depth of onValueEdited.
    struct MeterState;
    MeterState* meterState = nullptr;
    void releaseMeterState();
    // Releases the queued readings that are due at now into the meter values.
    void publishMeters(double now, bool hold);
    // With Shift (or Shift+Alt) held, the routing choice of value goes to the other selected
    // channels of the same width (see reactToValueChange).
    void copyRoutingToSelection(UValue* value, bool input);
    int32 valueEditDepth = 0;

    // The speaker names of the input arrangement; the depth of the channel's own value changes
    // (pluxchannelwiring.cpp).
    std::vector<String> speakerNames;
    UStringListValue* speakerNameList = nullptr;
    // The channels a group bus feeds take (link) or stop taking their solo from this channel.
    void linkSoloToChannelsFedBy(PluxOpBus* bus, bool link);
    int32 programmaticChange = 0;
    friend class ChannelProgrammaticChange;

    // The direct-monitoring nodes of the send slots that had a target bus when they were made
    // (owned; pluxchanneldirectmonitoring.cpp). The slot is a key only, never followed: the racks
    // are walked for the live slots. The routes of the sends of one rack (pre: the pre-fader or
    // the post-fader ones of the foldback rack; every send of the output rack).
    struct SendNode {
        const ASlot* slot;
        PluxDirectMonitoringNode* node;
    };
    std::vector<SendNode> sendNodes;
    void routeSends(ASlotFolder* rack, bool outputRack, bool pre, CmLinkedList& list);

    OwnerPart* ownerPart = nullptr;
    RoutingPart* routingPart = nullptr;
    InputSourcePart* inputSourcePart = nullptr;

    // The channel as a track connection's mixer channel (`IMixerChannel`, pluxchannelmixerpart.cpp),
    // made on the first request: true when iid asks for it (obj then holds it, one reference).
    class MixerChannelPart;
    MixerChannelPart* mixerChannelPart = nullptr;
    bool queryMixerChannel(const TUID& iid, void** obj);
    void releaseMixerChannelPart();
};
