// `ASendSlot`: one send of a channel (its "Sends" rack), or one direct output or foldback send
// ("Outputs", "Foldbacks"). It routes the channel's signal, before or after the fader, at its own
// level and through its own panner, to a destination bus. It holds a built-in panner as its
// device (`IChannelPanner`, made by the maker the plug-in host installs; none without one) and
// owns an output patcher operator.
//
// Values: "on" (4096), "volume" (4097, the send level: a fader position read as a gain through
// the mixer's fader law, `PLUXVolumeValue`), "prePost" (4098, 1 = pre-fader), "outputBus" (4099, the id of
// the target bus; 0 none), "edit" (4101) and "isConnected". "outputBus" is a routing value
// (`PLUXBusValue`, kind 10003, the send's index): it refuses a bus that would feed the channel back
// into itself (10000), and its default is the FX bus at the send's index when sends connect
// automatically. The target is held as the bus operator itself with its bus id; a bus is chosen by
// `setTargetBus` (or `connect`), and an edit of "outputBus" to another id finds its bus in the mixer's
// bus collection, else through the installed bus resolver (none by default). An id without a bus stays
// stored and selects nothing.
//
// A destination that is a device bus, a recorder bus, or a bus inside the calling channel's own
// processing (feedback) is refused: "outputBus" goes back to no bus. The slot announces its
// changes with the slot messages: 1000 destination updated, 1001 destination changed by the
// engine (messages 100000 and 100001), 1002 pre/post changed with a destination, 1003 and 1004
// switched on and off by the user, 1005 level edited. The process channel wires the send's
// patcher and its on/off and gain on these messages.
//
// The slot answers `IRoutingTarget`. Every change of "on" and of the level reaches the channel's
// engine (the send's split switched and its gain set), whoever made it: an edit, a restore, the
// rack's exclusive sends or automation playback. The engine runs the send while "on" is set (a
// bypassed send is off). The send's direct-monitoring gain node is made and kept by the channel
// (foldback and output sends); the slot keeps its gain at the level while on, 0 while off.
//
// Stored form: the attribute keys below, and a binary form (version 2, a size-prefixed block of
// the values' binary forms and "OldOn"); reading it is bounded by the stream.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/iroutingtarget.h"

class CmArchive;
class FAttributes;
class IAutomationSource;
class PLUXBusValue;
class PLUXVolumeValue;
class IChannelPanner;
class PluxOpBus;
class PluxDirectMonitoringNode;
class PluxProcessChannel;
class PluxProcessNode;
class UIntValue;

class ASendSlot : public ASlot {
public:
    CMOBJECT_CLASS(ASendSlot, ASlot)

    enum Tag : int32 {
        kTagOn = 4096,
        kTagVolume = 4097,
        kTagPrePost = 4098,
        kTagOutputBus = 4099,
        kTagEdit = 4101
    };
    enum Message : int32 {
        kDestinationUpdated = 1000,
        kDestinationChangedByEngine = 1001,
        kPrePostChanged = 1002,
        kSwitchedOn = 1003,
        kSwitchedOff = 1004,
        kLevelEdited = 1005,
    };
    // The engine's messages that reach the slot when it changed the destination.
    static constexpr int32 kEngineDestinationA = 100000;
    static constexpr int32 kEngineDestinationB = 100001;
    // The routing kind of a send's target value.
    static constexpr int32 kRoutingKind = 10003;
    // The highest gain of the level under the +12 dB fader law (2.0 under the +6 dB law).
    static constexpr float kMaxLevel = 4.f;
    enum Mode : int32 { kSendMode = 0, kOutputMode = 1 };
    // The names of the send level and of the send's output bus among the slot's values.
    static constexpr const char8* kVolumeName = "volume";
    static constexpr const char8* kOutputBusName = "outputBus";
    static constexpr const char8* kPrePostName = "prePost";
    static constexpr const char8* kEditName = "edit";
    static constexpr const char8* kIsConnectedName = "isConnected";
    // Keys of the stored form.
    static constexpr const char8* kOnKey = "On";
    static constexpr const char8* kPreKey = "Pre";
    static constexpr const char8* kVolumeKey = "Volume";
    static constexpr const char8* kOutputKey = "Output";
    static constexpr const char8* kPannerKey = "Panner";
    static constexpr const char8* kOldOnKey = "OldOn";
    // The binary form's version, and the highest one read.
    static constexpr int32 kBinaryVersion = 2;
    static constexpr int32 kMaxBinaryVersion = 1000;
    // The read modes of automation playback: 2, or 3 after a bypass was met.
    static constexpr int32 kAutomationReadMode = 2;
    static constexpr int32 kAutomationReadAfterBypass = 3;

    // Finds the bus operator with an id (null: none); installed by the mixer.
    using BusResolver = PluxOpBus* (*)(int32 busId);
    static void setBusResolver(BusResolver resolver);

    // owner: the channel (not held). The slot is reset: off, post-fader, the default send level,
    // no destination. The two panner options ("surround allowed", "fixed downmix class") are
    // handed to the send's panner.
    explicit ASendSlot(FNode* owner = nullptr, int32 index = 0, Mode mode = kSendMode,
                       bool userOutputBus = true, bool pannerSurroundAllowed = true,
                       bool pannerFixedDownmix = false);
    // Values and flags; no device, operator, destination or process channel.
    ASendSlot(const ASendSlot& other);
    ~ASendSlot() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new ASendSlot(*this); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // Edits of the values (through their controller) and the engine's destination messages.
    void notify(CmObject* sender, int32 message) override;
    bool onValueEdited(UValue* value, double time) override;
    // Bypassed with the send on, or on.
    bool isActive() override;
    void reset() override;
    bool storeAttributes(FAttributes& attributes) override;
    // restoreWithMode(attributes, 0).
    bool restoreAttributes(FAttributes& attributes) override;
    // The panner restores with the same mode.
    bool restoreWithMode(FAttributes& attributes, int32 mode) override;
    // The binary form; load fails for a version above kMaxBinaryVersion and on a short read.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    // Whether a stored send is on with a bus (the rack's surplus and active tests).
    static bool isStoredSendActive(FAttributes& attributes);

    //--------------------------------------------------------------------------------------------
    // Target, level, pre/post and switch

    // Chooses the bus as the target ("outputBus" := its id) and checks it; true when it stayed.
    bool setTargetBus(PluxOpBus* bus);
    PluxOpBus* getTargetBus() const { return destination; }
    // Checks the destination again; caller is the calling channel's process unit (or null).
    void updateDestination(PluxProcessNode* caller = nullptr);
    int32 getSendIndex() const { return getIndex(); }
    int32 getRoutingKind() const { return kRoutingKind; }
    Mode getMode() const { return mode; }
    FNode* getOwner() const { return owner; }

    // The level as a gain, through the fader law in force (a NaN changes nothing).
    void setLevel(float gain);
    float getLevel() const;
    float getDefaultLevel() const { return defaultLevel; }
    void setPreFader(bool pre);
    bool isPreFaderSend() const;
    // The send's switch (no message).
    void setActive(bool on);
    bool isOn() const;

    UValue* getOnValue() { return on; }
    PLUXVolumeValue* getLevelValue() { return level; }
    UValue* getPrePostValue() { return prePost; }
    UIntValue* getOutputBusValue();
    // The target as a routing value (kind 10003, the send's index).
    PLUXBusValue* getTargetValue() const { return outputBus; }
    UValue* getIsConnectedValue() { return connectedValue; }
    IChannelPanner* getPanner() const;

    // The channel's process unit that keeps its send lists; set by the channel.
    void setProcessChannel(PluxProcessNode* unit) { processChannel = unit; }
    PluxProcessNode* getProcessChannel() const { return processChannel; }

    // Direct monitoring: the channel makes and removes the send's gain node (foldback and output
    // sends); its gain is the level while "on" is set, else 0.
    void updateMonitoringGain();
    // The send's gain node, or null.
    PluxDirectMonitoringNode* getMonitoringNode() const;
    void resetPanner();

    //--------------------------------------------------------------------------------------------
    // Automation playback

    // Plays the automated "on" and level at time into the engine's send: only with an automation
    // source and a process channel; a bypassed send marks the bypass and plays nothing, and the
    // next playback reads in mode 3. No allocation.
    void playAutomation(FObject* context, double time, int32 flags) override;
    // Whether owner is the slot's own automation owner (the device node's).
    bool isOwnAutomationOwner(FUnknown* owner);
    // The source of the automated values, installed by the automation (tests install theirs).
    static void setAutomationSource(IAutomationSource* source);

    //--------------------------------------------------------------------------------------------
    // Slot operations

    void setBypass(bool bypassed) override;
    bool isBypassed() override;
    bool isBypassable() override { return true; }
    // What the engine runs: "on" (a bypassed send is off).
    bool isSlotActive() override { return isOn(); }
    void setStereoPannerMode(int32 mode) override;
    bool hasEffect() override { return destination != nullptr; }
    IChannelSlot::Kind getGraphKind() const override {
        return mode == kOutputMode ? IChannelSlot::kOutputSlot : IChannelSlot::kSendSlot;
    }
    float getSendLevel() const override { return getLevel(); }
    // The panner's operator, which the channel runs in the send's output patcher.
    PluxOperator* getSlotOperator() const override { return getProcessor(); }
    PluxOpBus* getDestinationBus() const override { return destination; }
    bool hasOutputBus() const override { return true; }
    int32 getOutputBusId() const override;
    void setOutputBusId(int32 busId) override;
    void reResolveDestination() override { updateDestination(nullptr); }
    bool isPreFader(ASlotFolder* /*rack*/) override { return isPreFaderSend(); }

    // "panner…" goes to the panner; "isConnected"; then the slot's lookup.
    UValue* getValue(const char8* name) override;
    // "hasUserOutputBus", "isConnected"; then the slot's answers.
    bool getBool(const char8* name) override;
    // "panner…" gives the panner's controller.
    FUnknown* getObject(const char8* name) override;

    //--------------------------------------------------------------------------------------------
    // Routing target

    // A bus operator becomes the target (0) when it is accepted, else 1; the slot itself is an
    // invalid argument (0x80070057); anything else 1.
    int32 connect(FUnknown* other);
    // True for the bus operator the send targets.
    bool isConnected(FUnknown* other);
    IRoutingTarget* getRoutingTarget() { return &routingPart; }

private:
    class RoutingPart : public IRoutingTarget {
    public:
        explicit RoutingPart(ASendSlot* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        int32 connect(FUnknown* other) override { return owner->connect(other); }
        bool isConnected(FUnknown* other) override { return owner->isConnected(other); }

    private:
        ASendSlot* owner;
    };

    // Whether bus may be the destination for the caller's processing.
    bool acceptsDestination(PluxOpBus* bus, PluxProcessNode* caller) const;
    // The bus of a stored id: the routing value's, else the installed resolver's; null for none.
    PluxOpBus* resolveBus(int32 busId) const;
    void makePanner(bool surroundAllowed, bool fixedDownmix);
    void bindValues();
    // The channel's engine unit as a process channel, or null.
    PluxProcessChannel* engineChannel() const;
    // The engine's send follows "on" / the level.
    void switchEngineSend();
    void applyEngineLevel();

    RoutingPart routingPart{this};
    FNode* owner;
    PluxOpBus* destination = nullptr;
    PluxProcessNode* processChannel = nullptr;
    UValue* on;
    PLUXVolumeValue* level;
    UValue* prePost;
    PLUXBusValue* outputBus;
    UValue* edit;
    UValue* connectedValue;
    float defaultLevel;
    Mode mode;
    bool updating = false;
    // The switch as the slot last saw it, and whether the change being handled switched it on.
    bool wasOn = false;
    bool switchedOn = false;
};
