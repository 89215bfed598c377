// `PLUXMixerDevice`: the engine's mixer device ("PLUX Mixer"), a mixer model (`PMixerDevice`) of
// the studio that owns every mixer channel.
//
// Channels. Every channel is a child of the "Channels" node, which owns it, and sits in one of
// eight lists by its kind (not owning). The lists are visited in a fixed global order: inputs (7),
// instrument tracks (4), audio (1), instrument channels (3), ReWire (5), groups (2), FX (6),
// outputs (8); that order is the order in which channels are visited, stored and shown, and the
// global index counts through it (`getChannel`). Lists 4 and 5 stay empty. Export channels live
// in two owning lists of their own, outside the "Channels" node and the global order.
//
// The engine:
// - At construction it hands the process root's block callback to `PHalyxManager` and lets the
//   manager open the stored driver; the first start runs the root's set-up, so that block size
//   and rate come from the opened driver.
// - It is the engine's mixer side (`IEngineMixerSide`): the per-block step goes to the scrub
//   clock provider when one is installed; an overload stop of the realtime engine sets bit 2 of
//   the pending-work flags and the overload countdown (`signalProcessingStall`).
// - Its idle pass ("Idle") finds or makes a default bus whose channel went, carries out the
//   root's pending resumes, rebuilds direct monitoring when bit 0 is set, restarts the engine
//   when bit 2 is set, runs a deferred mixer reset (and then ends the pass), releases held meter
//   peaks and runs the channels' meter passes, and shows the CPU and disk loads. A lost sync of
//   the process clock lights the overload display for 100 passes; 15 passes before it goes out,
//   while recording and with "Warn on Processing Overloads" on, the mixer posts itself "CPU
//   Overload", which shows the alert "CPU Overload/Audio drop out detected.".
// - "overloadDetected" and "resyncRequested" (from the driver, through the audio device) light
//   the display for 20 passes.
// - Every structural change suspends the process root and schedules exactly one resume, which
//   the idle pass carries out.
//
// Commands: the "Mixer" commands (meters, bypass of the main mix, closing plug-in windows) and
// "Audio"/"Constrain Delay Compensation" arrive as "Interpret" and "CanInterpret" messages; the
// mixer is a command target of the command manager.
//
// One instance, made by the start-up procedure "PLUXMixerDevice" (level 50) and added to the
// studio with flags 770; `instance` answers it. The procedure also registers the mixer's
// command and its preferences ("PLUX" section and path). Main thread only, except the mixer
// side's operations, which the audio thread calls: they only touch atomics.
#pragma once

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/iscrubclockprovider.h"
#include "sequencer/mixer/engine/routing/pluxbuscollection.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/preferences/gpluxpreferences.h"

#include <atomic>
#include <vector>

class ASpeakerArrangement;
class CmContainer;
class IDeviceBusOwner;
class ConstString;
class PluxDirectMonitoringRoot;
class PluxOpBus;
class PluxOpHalyxInputBus;
class PluxOpHalyxOutputBus;
class PluxScrubClockSide;
class PPort;
class UIntValue;
class UValue;
namespace Plux {
class IBusDescriptor;
}

// The process-wide copy and paste record of whole insert racks (kind 2) and send racks (kind 4),
// of one insert slot (kind 3) or send slot (kind 5), and of plug-in settings (kind 6, attributes
// carrying "Plugin UID"). Made by the mixer's start-up procedure, deleted with the mixer device;
// null before and after.
class MixerClipboard {
public:
    enum Kind : int32 {
        kEmpty = 0,
        kInsertRack = 2,
        kInsertSlot = 3,
        kSendRack = 4,
        kSendSlot = 5,
        kPluginSettings = 6
    };

    static MixerClipboard* instance();
    // Makes the record (kind 0, no content) unless it exists.
    static void create();
    static void destroy();

    MixerClipboard() = default;
    MixerClipboard(const MixerClipboard&) = delete;
    MixerClipboard& operator=(const MixerClipboard&) = delete;
    ~MixerClipboard() { clear(); }

    // Releases the content held so far, then takes over the caller's reference to newContent
    // (null: no content).
    void set(int32 newKind, CmObject* newContent);
    // Kind 0, the content released.
    void clear();
    int32 getKind() const { return kind; }
    CmObject* getContent() const { return content; }

private:
    int32 kind = kEmpty;
    CmObject* content = nullptr;
};

// The fader's top gain, asked by the channel fader labels: 2.0 selects the +6 dB scale, 4.0 the
// +12 dB scale.
class IFaderScale : public FUnknown {
public:
    // {3DF24B78-7E1A-47AF-AB1D-8DACC354C257}
    static constexpr TUID iid = makeTUID(0x3DF24B78, 0x7E1A47AF, 0xAB1D8DAC, 0xC354C257);
    virtual double getFaderTopGain() = 0;

protected:
    ~IFaderScale() = default;
};

// An integer the mixer keeps for other components (no code path of the program sets it yet).
// Also reached through the class registry: the class of id `kClassId` creates the current mixer's
// interface (one reference for the caller), or null without a mixer.
class IMixerMode : public FUnknown {
public:
    // {825882FC-8E23-4DFF-939D-DB4B0D32D370}
    static constexpr TUID iid = makeTUID(0x825882FC, 0x8E234DFF, 0x939DDB4B, 0x0D32D370);
    // {F78574E8-C194-49FB-9B38-D4EDD09A728D}
    static constexpr TUID kClassId = makeTUID(0xF78574E8, 0xC19449FB, 0x9B38D4ED, 0xD09A728D);
    virtual void setMixerMode(int32 mode) = 0;
    virtual int32 getMixerMode() = 0;

protected:
    ~IMixerMode() = default;
};

// Device busses and their channels: what the bus matrix and the I/O configuration ask of the
// mixer. Reached only through the mixer's interface query with this id; the references are the
// mixer's.
class IDeviceBusProvider : public FUnknown {
public:
    // {CD7CC262-2382-4852-9619-A974705FA332}
    static constexpr TUID iid = makeTUID(0xCD7CC262, 0x23824852, 0x9619A974, 0x705FA332);
    // A new input or output channel whose device bus takes the descriptor's speakers and ports
    // (unconnected, no device chosen); the channel gets the tag text. The channel's device-bus
    // owner interface (no reference added), or null without a descriptor, at the pin limit or
    // when the bus cannot be made.
    virtual IDeviceBusOwner* createDeviceBus(bool isInput, const char16* name, const char8* tagText,
                                             Plux::IBusDescriptor* descriptor) = 0;
    // Removes the channel the object is: kResultOk, kResultFalse for a channel the mixer does not
    // hold (or a removal that failed), kInvalidArgument for an object that is no channel.
    virtual tresult removeDeviceBus(FUnknown* object) = 0;

protected:
    ~IDeviceBusProvider() = default;
};

class PLUXMixerDevice : public PMixerDevice {
public:
    // Registered by name with a creator; with bases its type test also answers "PMixerDevice",
    // then what PDevice answers.
    CMOBJECT_CLASS(PLUXMixerDevice, PMixerDevice)

    // Bits of the pending-work flags.
    enum PendingWork : uint32 {
        kRebuildDirectMonitoring = 1u << 0,
        kRestartPending = 1u << 2,
        kSkipRestart = 1u << 3,
    };
    // One list per channel kind 1..8 (PLUXChannel::Kind).
    static constexpr int32 kListCount = 8;
    // The published values' tags.
    enum ValueTag : int32 {
        kTagDiskLoadMeter = 4097,
        kTagCpuLoadMeter = 4098,
        kTagDiskOverload = 4099,
        kTagCpuOverload = 4100,
        kTagMeterPosition = 4101,
        kTagDelayCompConstrained = 4103,
        kTagListenPos = 4104,
        kTagListenDisplay = 4105,
        kTagRoutingTarget = 4107,
        kTagMeterFast = 4108,
        kTagMeterHold = 4109,
        kTagMeterHoldMode = 4110,
        kTagResetMixer = 4111,
    };
    // The node flags the procedure adds the device to the studio with.
    static constexpr int32 kStudioFlags = 770;
    // Idle passes the overload display stays lit after a driver overload or an engine stall.
    static constexpr int32 kDriverOverloadPasses = 20;
    // ... and after the process clock lost its sync.
    static constexpr int32 kSyncLostPasses = 100;
    // The countdown value at which "CPU Overload" is posted.
    static constexpr int32 kWarningAt = 15;
    // The tag of the "cpuOverload" value.
    static constexpr int32 kCpuOverloadTag = kTagCpuOverload;
    // First channel numbers of the device channels and of the export channels.
    static constexpr int32 kFirstInputNumber = 10000;
    static constexpr int32 kFirstOutputNumber = 20000;
    static constexpr int32 kFirstExportNumber = 55555;
    static constexpr int32 kFirstDownmixExportNumber = 66666;
    // The most channels close and the destructor remove, whatever is left.
    static constexpr int32 kMaxRemovals = 500001;

    PLUXMixerDevice();
    PLUXMixerDevice(const PLUXMixerDevice&) = delete;
    PLUXMixerDevice& operator=(const PLUXMixerDevice&) = delete;
    ~PLUXMixerDevice() override;

    // The one mixer device, or null.
    static PLUXMixerDevice* instance();
    // The start-up procedure (level 50): makes the device and adds it to the studio when there
    // is one; the shut-down procedure releases a device no studio holds. Both true.
    static bool startUp();
    static bool shutDown();

    CmObject* clone() const override { return nullptr; }
    // IFaderScale and IMixerMode (each after addRef), else the device's interfaces.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // "Idle", "overloadDetected", "resyncRequested", "CPU Overload"; the rest goes to PDevice.
    int32 handleMessage(FMessage* message) override;
    // The device's close (the studio calls it at shut-down and when it removes the device):
    // removes every channel and empties every list; the engine restarts. True.
    bool deactivate() override;
    // The studio's device restart leaves the mixer as it is (a close would take every channel
    // with it): nothing, true.
    bool restart() override { return true; }
    // The mixer's nine published values (five counted), then the mixer model's table.
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // The table, then 4013 and 4014 the automation switches, 4101 the meter position, 4108 to
    // 4110 the meter switches; every value found is bound to the mixer with its tag.
    UValue* getParameterValue(int32 tag) override;
    // A "Channels" node whose lookup by name also tries "SynthChannel…" as "Synth…" and back.
    PDeviceNode* createChannelsNode() override;
    // Removing a channel from the "Channels" node also takes it out of its kind's list.
    bool removeChannel(PMixerChannel* channel) override;

    //--------------------------------------------------------------------------------------------
    // Channels (all by value, no reference added; an index out of range or a kind outside 1..8
    // gives null or 0)

    // The channel at a global index, counting through the eight lists in the global order.
    PLUXChannel* getChannel(int32 index) override;
    // The global index of a channel in the lists, or -1.
    int32 indexOfChannel(PMixerChannel* channel) override;
    PLUXChannel* getChannelOfKind(int32 kind, int32 index) const;
    int32 countChannelsOfKind(int32 kind) const;
    PLUXChannel* getInputChannel(int32 index) const {
        return getChannelOfKind(PLUXChannel::kKindInput, index);
    }
    PLUXChannel* getAudioChannel(int32 index) const {
        return getChannelOfKind(PLUXChannel::kKindAudio, index);
    }
    PLUXChannel* getInstrumentChannel(int32 index) const {
        return getChannelOfKind(PLUXChannel::kKindInstrumentChannel, index);
    }
    PLUXChannel* getGroupChannel(int32 index) const {
        return getChannelOfKind(PLUXChannel::kKindGroup, index);
    }
    PLUXChannel* getFxChannel(int32 index) const { return getChannelOfKind(PLUXChannel::kKindFx, index); }
    PLUXChannel* getOutputChannel(int32 index) const {
        return getChannelOfKind(PLUXChannel::kKindOutput, index);
    }
    PLUXChannel* getInstrumentTrackChannel(int32 index) const {
        return getChannelOfKind(PLUXChannel::kKindInstrumentTrack, index);
    }
    PLUXChannel* getReWireChannel(int32 index) const {
        return getChannelOfKind(PLUXChannel::kKindReWire, index);
    }
    int32 countInputChannels() const { return countChannelsOfKind(PLUXChannel::kKindInput); }
    int32 countAudioChannels() const { return countChannelsOfKind(PLUXChannel::kKindAudio); }
    // Locks or unlocks recording on every audio channel: while locked, the record-enable value of
    // each audio channel with an input is disabled, so no one arms or disarms it; an audio
    // channel adopted while locked is locked too, "allRecordEnable" is disabled and
    // setAllRecordEnable changes nothing. The unlock frees them all.
    void setRecordLock(bool locked);
    bool isRecordLocked() const { return recordLocked; }
    int32 countInstrumentChannels() const { return countChannelsOfKind(PLUXChannel::kKindInstrumentChannel); }
    int32 countGroupChannels() const { return countChannelsOfKind(PLUXChannel::kKindGroup); }
    int32 countFxChannels() const { return countChannelsOfKind(PLUXChannel::kKindFx); }
    int32 countOutputChannels() const { return countChannelsOfKind(PLUXChannel::kKindOutput); }
    int32 countInstrumentTrackChannels() const {
        return countChannelsOfKind(PLUXChannel::kKindInstrumentTrack);
    }
    int32 countReWireChannels() const { return countChannelsOfKind(PLUXChannel::kKindReWire); }
    // Channels registered from outside the lists; nothing registers any, so always empty.
    int32 countRegisteredChannels() const { return static_cast<int32>(registeredChannels.size()); }
    PLUXChannel* getRegisteredChannel(int32 index) const;
    // The first channel in global order whose input (inputSide) or output bus operator is bus or
    // holds it among its child busses; null when none.
    PLUXChannel* findChannelByBus(const PluxOpBus* bus, bool inputSide);

    // A channel of kind 1 (audio), 2 (group), 3 (instrument) or 6 (FX), or null. The channel
    // classes come later: nothing is made yet, and the resume is scheduled all the same.
    PLUXChannel* createChannel(int32 channelNumber, int32 kind);
    // --- instrument channels ---
    // Until the instrument channel class exists, kind 3 is made by the maker installed here
    // (tests install theirs; null, the program's state, makes none). The maker answers a new
    // channel of kind 3 with one reference for the mixer, or null.
    using InstrumentChannelMaker = PLUXChannel* (*)(PLUXMixerDevice* mixer, int32 channelNumber);
    static InstrumentChannelMaker setInstrumentChannelMaker(InstrumentChannelMaker maker);
    // --- end of instrument channels ---
    // Takes over the caller's reference of a channel just made and puts it into the mixer: its
    // kind's list, the "Channels" node in channel-number order, the meter fall-back, the first
    // channel's selection, change 100 + kind. The caller brackets it with suspend and resume.
    // False (the reference released) for a null channel or a kind outside 1..8.
    bool adoptChannel(PLUXChannel* channel);
    // The number of the next input (kind 7) or output channel: 10000 + n or 20000 + n, n counting
    // every input and output channel numbered in this process.
    static int32 takeDeviceChannelNumber(int32 kind);

    //--------------------------------------------------------------------------------------------
    // Export channels (owned; in neither the lists nor the "Channels" node)

    // Makes an export channel (channel number 55555 + list size) or a downmix export channel
    // (66666 + list size) and appends it; null, with nothing appended, when none could be made.
    PLUXChannel* createExportChannel(const char16* name);
    PLUXChannel* createDownmixExportChannel(const char16* name, int32 arrangement);
    int32 countExportChannels() const { return static_cast<int32>(exportChannels.size()); }
    int32 countDownmixExportChannels() const { return static_cast<int32>(downmixExportChannels.size()); }
    PLUXChannel* getExportChannel(int32 index) const;
    PLUXChannel* getDownmixExportChannel(int32 index) const;
    // The makers of the export channel classes, installed by those classes (null: none yet). A
    // maker answers a new channel (one reference, for the list) or null.
    using ExportChannelMaker = PLUXChannel* (*)(const char16* name, PLUXMixerDevice* mixer,
                                                int32 channelNumber, int32 arrangement);
    static void setExportChannelMakers(ExportChannelMaker exportMaker, ExportChannelMaker downmixMaker);

    //--------------------------------------------------------------------------------------------
    // Operations over all channels

    // Every channel in the lists closes its panner's and its sends' editors.
    void closeAllEditors();
    // Adds the freeze files of the frozen channels; true when anything was added. No channel has
    // a freeze player yet: false.
    bool collectFreezeFiles(CmContainer& list);
    // The channels' freeze players go; there are none yet.
    void releaseFreezePlayers() {}

    // Every device bus of the mixer (a member: never referenced or released on its own).
    PLUXBusCollection& getBusCollection() { return busses; }
    const PLUXBusCollection& getBusCollection() const { return busses; }

    //--------------------------------------------------------------------------------------------
    // Device busses, input and output channels (pluxmixerdevicebusses.cpp)
    //
    // Every device input bus belongs to one input channel (its input bus operator; the channel's
    // output bus operator is the recorder bus audio channels record from), every device output
    // bus to one output channel (its output bus operator; the channel's input bus operator is the
    // bus, of type 18, that channels mix into). The default input bus is an input channel's
    // recorder bus, the default output bus an output channel's mix bus; the mixer holds no
    // reference on either (their channels do).

    // Bus types the device channels use.
    static constexpr int32 kOutputMixBusType = 18;
    // Offset of the child busses of an input bus over the ids of other busses.
    static constexpr int32 kInputChildBusIdOffset = 1000000;
    // Names of the busses the mixer makes when there is none.
    static constexpr char8 kDefaultInputName[] = "Stereo In";
    static constexpr char8 kDefaultOutputName[] = "Stereo Out";

    // A new input channel on a new device bus named name (made unique among the device input
    // busses: "name", "name 2", ...) with the arrangement's speakers, connected to the current
    // audio device when connect is set. Posts 107; the first such bus's recorder becomes the
    // default input bus. Null, with nothing made, when the pins would pass "kMaxHalyxInputPins";
    // null as well when the channel's busses are not of the expected classes.
    PluxOpHalyxInputBus* addInputBus(const String& name, const ASpeakerArrangement& arrangement,
                                     bool connect);
    PluxOpHalyxInputBus* addInputBus(const String& name, int32 arrangementType, bool connect);
    // The mirror image: a new output channel ("kMaxHalyxOutputPins", 108, the default output bus).
    PluxOpHalyxOutputBus* addOutputBus(const String& name, const ASpeakerArrangement& arrangement,
                                       bool connect);
    PluxOpHalyxOutputBus* addOutputBus(const String& name, int32 arrangementType, bool connect);
    // The pins of the device busses of the input (output) channels.
    int32 countInputPinsInUse() const;
    int32 countOutputPinsInUse() const;
    // A child bus (name made unique among the parent's children) of the channel's output bus
    // operator for an output channel, else of its input bus operator; null without channel, name
    // or parent.
    PluxOpBus* addChildBus(PLUXChannel* channel, const String& name, const ASpeakerArrangement& arrangement);
    // Removes a child bus: the channels routed to the child itself lose that route (those on its
    // parent keep theirs), the sends on it announce a change, then the parent lets it go. A
    // top-level bus stays.
    void removeChildBus(PluxOpBus* bus);

    // The default input bus; when none is set, the recorder of the first stereo input channel,
    // else of the first input channel, else (create) of a new "Stereo In". Posts 10000 whenever
    // it sets the default.
    PluxOpBus* getDefaultInputBus(bool create);
    // The same for outputs ("Stereo Out"); 9999 only when the default changes.
    PluxOpBus* getDefaultOutputBus(bool create);
    // The default as it is, chosen or not.
    PluxOpBus* peekDefaultInputBus() const { return defaultInputBus; }
    PluxOpBus* peekDefaultOutputBus() const { return defaultOutputBus; }
    // Sets the default and posts 10000 (null clears it).
    void setDefaultInputBus(PluxOpBus* bus);
    // Sets the default and posts 9999 when it changed (null clears it).
    void setDefaultOutputBus(PluxOpBus* bus);
    // The channel of the default bus and its device bus; null when no default is set.
    PLUXChannel* getDefaultInputChannel() const;
    PluxOpBus* findDefaultInputBus() const;
    PLUXChannel* getDefaultOutputChannel() const;
    PluxOpBus* findDefaultOutputBus() const;
    // The default output bus, else the first registered bus of type 18, else null.
    PluxOpBus* getSendTargetBus() const;
    // The bus-provider interface (no reference added); the mixer's interface query answers it.
    IDeviceBusProvider* getDeviceBusProvider() { return &busProviderPart; }
    // The provider's operations.
    IDeviceBusOwner* createDeviceBus(bool isInput, const String& name, const char8* tagText,
                                     Plux::IBusDescriptor* descriptor);
    tresult removeDeviceBus(FUnknown* object);

    // The device's open: the mixer's device part opens, then "Stereo In" and "Stereo Out" are made
    // (connected to the current audio device) when the mixer has no device bus of that direction.
    bool activate() override;

    //--------------------------------------------------------------------------------------------
    // Settings

    // Whole-number part of the fast (meterFast on) or slow fall-back: a new channel's meter fall.
    int32 getNewChannelMeterFall() const;
    double getFaderTopGain() const { return faderTopGain; }
    // The process-wide pan law of the fader curve (one state for the mixer and the channels).
    int32 getPanLaw() const;
    int32 getMixerMode() const { return mixerMode; }
    void setMixerMode(int32 mode) { mixerMode = mode; }
    UValue* getMeterFastValue() const { return meterFast; }
    UValue* getRoutingTargetValue() const { return routingTarget; }

    //--------------------------------------------------------------------------------------------
    // The engine

    // Re-initialises processing: suspends the engine, refreshes the audio component, runs the
    // root's two reset broadcasts, follows the driver's direct-monitoring support, asks the next
    // idle pass to rebuild direct monitoring and schedules the resume. Skipped while busy unless
    // forced (a pending restart bit then waits for the first idle pass after).
    void restartEngine(bool force);
    void setBusy(bool on) { busy = on; }
    bool isBusy() const { return busy; }

    // Audio thread: the realtime engine stopped for overload.
    void signalProcessingStall() noexcept;
    // Audio thread: the per-block step, with the engine's rate; nothing for 0 samples.
    void tickScrubClock(int32 samples, double sampleRate) noexcept;
    // Not owned; null removes it. Main thread, while the engine is suspended or before it runs.
    // The process mixer installs the program's scrub clock (`TScrubClockProvider::processClock`)
    // when it is made, if one exists, and withdraws it when it goes.
    void setScrubClockProvider(IScrubClockProvider* provider) {
        scrubClock.store(provider, std::memory_order_release);
    }

    uint32 getPendingWork() const { return pendingWork.load(std::memory_order_acquire); }
    // Channel wiring: asks the next idle pass for work (PendingWork bits).
    void addPendingWork(uint32 bits) { pendingWork.fetch_or(bits, std::memory_order_acq_rel); }
    // Takes the bits back (a bus rebuild holds the routing refreshes back with kSkipRestart).
    void clearPendingWork(uint32 bits) { pendingWork.fetch_and(~bits, std::memory_order_acq_rel); }
    int32 getOverloadCountdown() const { return overloadCountdown.load(std::memory_order_acquire); }
    // "cpuOverload": 1 while the overload display is lit.
    UIntValue* getCpuOverloadValue() const { return cpuOverload; }
    //--------------------------------------------------------------------------------------------
    // Start-up, preferences, delay compensation, pan law, editor windows, commands, the idle pass
    // and engine upkeep (pluxmixerdevicestartup.cpp, pluxmixerdevice.cpp,
    // pluxmixerdevicemaintenance.cpp)

    // The settings section of the mixer's preferences (on the preference page kPluxPage), and
    // their keys.
    static constexpr const char8* kPreferenceSection = kPluxPreferenceSection;
    // The start-up status text (on the splash window) while the mixer sets the engine up.
    static constexpr const char16* kStartupStatusText = u"PLUX Connections";
    static constexpr const char8* kSynthsUseAllReadWriteKey = "SynthsUseAllReadWrite";
    static constexpr const char8* kMutePreSendKey = "Mute Pre-Send in Mute";
    static constexpr const char8* kMuteGroupSourcesKey = "Mute Group Sources";
    static constexpr const char8* kDelayThresholdKey = "Delay Compensation Threshold";
    static constexpr const char8* kOverloadWarningsKey = "OverloadWarnings";
    // The tags the preference callback knows.
    enum PreferenceTag : int32 { kPrefDelayThreshold = 0, kPrefMutePreSend = 3 };
    // The delay-compensation threshold's range and the preference's start value (ms).
    static constexpr double kMaxDelayThresholdMs = 500.0;
    static constexpr int32 kDefaultDelayThresholdMs = 10;
    // The editor windows the mixer offers by id.
    static constexpr int32 kPerformanceWindowId = 1000;
    static constexpr int32 kInstrumentWindowId = 1001;
    // The meter peak hold's period (ms).
    static constexpr int32 kDefaultHoldTime = 3000;

    // The preference callback: apply false reads the mixer's state into value, apply true applies
    // value to the mixer. Tag 0 the delay-compensation threshold in ms, tag 3 mute pre-send in
    // mute. Nothing for another tag or without a mixer.
    static void preferenceCallback(UValue* value, bool apply);
    // The process-wide flags two preferences are bound to.
    static bool getOverloadWarnings();
    static void setOverloadWarnings(bool on);
    static bool getSynthsUseAllReadWrite();
    static void setSynthsUseAllReadWrite(bool on);

    // The recording latency limit: on and the threshold in seconds. Nothing happens when both
    // are unchanged; otherwise the engine is suspended, a switch-off or a raise first applies
    // "off" to every channel, then the new limit is applied and one resume is scheduled.
    void setDelayCompensationLimit(bool on, double thresholdSeconds);
    // Every recording audio channel gets (state, d), other audio channels (off, 0), the
    // instrument-track, instrument, ReWire, group, output and FX channels (state, d); inputs are
    // untouched. d = getDelayCompensationSamples().
    void applyDelayCompensationLimit();
    // The engine's latencies changed: the limit is applied again while "delayCompConstrained" is
    // on.
    void onLatencyChanged();
    // The threshold, clamped to 0 .. 0.5 s (NaN gives 0), with the current constraint state.
    void setDelayCompensationThreshold(double seconds);
    double getDelayCompensationThreshold() const { return delayThreshold; }
    bool isDelayCompensationLimitOn() const { return delayLimitOn; }
    // The threshold in samples: the integer part of rate x pull x threshold.
    int32 getDelayCompensationSamples() const;
    // Nothing when unchanged; else stored and passed to every channel.
    void setMutePreSendInMute(bool on);
    bool getMutePreSendInMute() const { return mutePreSendInMute; }

    // The pan-law gains of the mixer's code (1 -3 dB, 2 0 dB, 3 -4.5 dB, 4 -3 dB with scale
    // 0 dB, any other -6 dB): the gain for channel-count conversions, the scale for the volume
    // and pan values.
    float getPanLawGain() const;
    float getPanLawScale() const;
    // Stores code when below 5, else 0, and passes it to every channel.
    void setPanLaw(int32 code);

    // The editor window of an id: 1000 the performance window, 1001 the instrument window (only
    // with instruments in the edition); every other id, and an id whose window cannot be made
    // yet, the device node's default. The windows' area installs the maker (null: none).
    using EditorWindowMaker = FObject* (*)(PLUXMixerDevice& mixer, int32 id);
    static void setEditorWindowMaker(EditorWindowMaker maker);
    FObject* createView(int32 viewId) override;

    // What the idle pass shows as the engine's CPU load (0 .. 1.1); the default reads the
    // engine's load meter. Null restores the default.
    using LoadReader = double (*)();
    static void setCpuLoadReader(LoadReader reader);
    UIntValue* getCpuLoadMeterValue() const { return cpuLoadMeter; }
    UIntValue* getDiskLoadMeterValue() const { return diskLoadMeter; }
    UValue* getDiskOverloadValue() const { return diskOverload; }
    UIntValue* getMeterPositionValue() const { return meterPosition; }
    UValue* getMeterHoldValue() const { return meterHold; }
    UValue* getMeterHoldModeValue() const { return meterHoldMode; }
    UValue* getDelayCompConstrainedValue() const { return delayCompConstrained; }
    // The next tick (ms) at which held meter peaks are released, and the period.
    uint32 getHoldDeadline() const { return holdDeadline; }
    int32 getHoldTime() const { return holdTime; }
    // While positive, every idle pass runs the channels' meter update.
    void setPerIdleUpdate(int32 value) { perIdleUpdate = value; }
    // The next idle pass resets the mixer and ends there.
    void requestDeferredReset() { deferredReset = true; }
    bool isDeferredResetPending() const { return deferredReset; }
    // The record-enable values are recounted in the next idle pass.
    void setRecountPending() { recountPending = true; }
    bool isRecountPending() const { return recountPending; }
    // Set when the channel of the default bus went: the next idle pass finds or makes another.
    bool isDefaultInputMissing() const { return defaultInputMissing; }
    bool isDefaultOutputMissing() const { return defaultOutputMissing; }
    // Every channel's meter reset and meter display pass.
    void resetMeters(bool levels, bool peak);
    void updateMeters(bool hold);

    // Takes a channel out of the mixer for good: unroutes the channels it feeds, leaves its
    // kind's list (clearing a default bus it held), the "Channels" node and the solo manager, and
    // releases it; input and output channels restart the engine. Suspends the engine and
    // schedules one resume. Always true. (The model's `removeChannel` of a PMixerChannel only
    // detaches it and hands the reference back.)
    bool removeChannel(PLUXChannel* channel);
    // The device node's reset: every audio, group, FX and ReWire channel goes, the remaining
    // channels reset their settings.
    void reset() override { resetMixer(); }
    void resetMixer();
    // The direct-monitoring root follows the audio device's support: made (and a rebuild
    // requested) when supported, else dropped with every channel's nodes.
    void updateDirectMonitoringRoot();
    // Every channel's nodes are made anew and the input channels connect their input busses.
    void rebuildDirectMonitoring();
    // Every channel, both export lists and the preview channel update their state in one bracket.
    void refreshDirectMonitoring();
    // Owned; null while the driver offers no direct monitoring.
    PluxDirectMonitoringRoot* getDirectMonitoringRoot() const { return directMonitoringRoot; }
    // The routing values of the channels on bus (null: all) and of their sends announce a change,
    // then "routingTarget"; nothing while bit 3 of the pending work is set.
    void refreshRoutingValues(PluxOpBus* bus);
    // The preview plays through the mixer's preview channel, which comes with the audio channels:
    // none yet, so a start answers null and a stop does nothing.
    PLUXChannel* startPreview(CmObject* client, bool listen);
    void stopPreview(CmObject* client);
    // The restore's progress window: opened through the installed dialogs (IDialogs) with the
    // title, or handed in; null closes it. The mixer holds one reference while it is open.
    // Headless, nothing opens and the two forwards below do nothing.
    void openRestoreProgress(const char16* title);
    void setRestoreProgress(UProgressNotifier* progress);
    UProgressNotifier* getRestoreProgress() const { return restoreProgress.get(); }
    // Forwarded to the restore's progress window when it is open: the text, and the progress back
    // to 0. The channel restore and the plug-in slot loading call them.
    void setProgressText(const char16* text);
    void resetProgress();
    // Services the process root and the exporter call.
    void releaseExportChannels();
    void resetInputProcessing();
    void syncChannelMeterWidths();
    // After a sample-rate change: every audio channel takes its buffer length (the recorder's
    // preload time, else its own) again, sized at the new rate.
    void reapplyAudioChannelBuffers();
    // The live-recording layer's switch of the audio channels' recording flag: every audio
    // channel's record-enable switch follows it.
    void setAudioChannelsFlag(bool on);
    // The module's sample time: a time in the samples domain, at 44100 Hz until the engine's
    // restart converts it to the process root's rate.
    const TTime& getSampleTime() const { return sampleTime; }

    //--------------------------------------------------------------------------------------------
    // Named lookups, value reactions and settings pushed to every channel (pluxmixersettings.cpp)

    // The values made on their first lookup (owned, the mixer their controller with the tag).
    enum LookupTag : int32 {
        kTagListenEnable = 4106,
        kTagAllRecordEnable = 4112,
        kTagAudioChannelCount = 4113,
        kTagRecordEnableCount = 4114,
        kTagAskDiscardPlugin = 5107,
    };
    // The names the mixer's values are looked up by: those made on their first lookup, and the
    // meter switches.
    static constexpr const char8* kAllRecordEnableName = "allRecordEnable";
    static constexpr const char8* kAudioChannelCountName = "audioChannelCount";
    static constexpr const char8* kRecordEnableCountName = "recordEnableCount";
    static constexpr const char8* kAskDiscardPluginName = "askDiscardPlugin";
    static constexpr const char8* kMeterFastName = "meterFast";
    static constexpr const char8* kMeterHoldName = "meterHold";
    static constexpr const char8* kMeterHoldModeName = "meterHoldMode";
    static constexpr const char8* kListenPosName = "listenPos";
    // The command (in the "Audio" category) that switches the delay compensation limit.
    static constexpr const char8* kConstrainCommand = "Constrain Delay Compensation";
    // The listen mode in which listens add up, and the one in which one channel's listen turns
    // the others' off.
    static constexpr int32 kListenAdding = 1;
    static constexpr int32 kListenExclusive = 2;
    // The change message of a fader range change (to the track mixer and on each fader).
    static constexpr int32 kFaderRangeChanged = 1018;
    // Bits of setStudioSendValues' flags.
    enum StudioSendFlags : int32 { kSendVolume = 1, kSendPan = 2, kSendPrePost = 4 };

    // "readEnable", "writeEnable", the meter switches by tag, the four values made on first
    // lookup; every other name goes to the mixer model's lookup.
    UValue* getValue(const char8* name) override;
    // "hasInputChannel" + n (1-based): whether input channel n exists; every other name false.
    bool checkCondition(const char8* name) override;
    // "defaultOutputChannel", "outputChannel" + n, "fxReturnChannel" + n (1-based): the value
    // interface of that controller or channel (no reference added); null otherwise.
    FUnknown* getObject(const char8* name);
    // The index-th port ("name n": n - 1, else 0) of the requested direction of the plug-in
    // controllers named name (case-insensitive); null without a name, when a studio device has
    // exactly that name, or when there is no such port.
    PPort* findPluginPort(const char8* name, bool output);
    // The reactions to the mixer's own values, after the mixer model's.
    void notify(CmObject* sender, int32 message) override;

    // Record enable of every audio channel, then "allRecordEnable"; with no audio channel, or
    // while the record lock is on, only the recount.
    void setAllRecordEnable(bool on);
    // All audio channels record-enabled unless every one whose record enable can change is,
    // then all disabled (decided from the channels, not from the lazily counted value).
    void toggleAllRecordEnable();
    // Whether "allRecordEnable" exists and is on (its first lookup makes it; this does not).
    bool isAllRecordEnableOn() const;
    // "allRecordEnable", its enabled state and "recordEnableCount" over the audio channels with
    // input routing, "audioChannelCount" over every audio channel; the audio device hears of it.
    void recountRecordEnable();
    // The next idle pass recounts, when there is anything to count into.
    void requestRecount();
    // In exclusive mode, every channel but the given one drops its listen; "listenDisplay" then
    // tells whether any channel listens, which is also the answer. Not re-entrant: a nested call
    // answers true at once.
    bool updateListenDisplay(PLUXChannel* channel);
    // The listen function, switched by the control room: off ends every listen (the display's
    // own reaction, then the display off); the channels' listen values, the listen enable value
    // and the display are enabled only while it is on. The mixer then announces a change (1).
    void setListenEnabled(bool on);
    // Whether listening is offered: only after the control room switched it on.
    bool isListenEnabled() const { return listenEnabled; }
    void setListenMode(int32 mode) { listenMode = mode; }
    int32 getListenMode() const { return listenMode; }

    // Every channel's meter position (4103).
    void setMeterPosition(int32 position);
    // Every channel's meter fall-back: the integer part of rate.
    void setMeterFallback(float rate);
    // Every channel's idle meter pass.
    void runChannelIdleMeters(bool hold);
    // Nothing for the current range; else stored, the track mixer told (1018), and every fader of
    // the mixer keeps its gain under the new law (its position moves).
    void setFaderRange(double range);
    // The studio sends of every channel with a foldback rack (selectedOnly: selected channels).
    // slot -1 walks slot numbers 1, 2, ... until a slot lacks the value; else slot + 1 only.
    void setStudioSendOn(int32 slot, bool selectedOnly, bool on);
    // volume and pan below 0 take the channel's own fader gain and pan; flags: StudioSendFlags.
    void setStudioSendValues(int32 slot, bool selectedOnly, int32 flags, double volume, double pan,
                             bool prePost);
    // The control room's copies of each channel's own fader or pan into its studio sends (slot
    // -1: all): the volume copy sets the send levels and the pre/post switches, the pan copy the
    // send panners only.
    void copyVolumeToStudioSends(int32 slot, bool selectedOnly, bool prePost);
    void copyPanToStudioSends(int32 slot, bool selectedOnly, bool prePost);
    // name, else "name 2", "name 3", ... until no bus of the kind (nor a child of parent) is
    // named so.
    void makeUniqueBusName(String& name, int32 busKind, PluxOpBus* parent);
    // The channel settings copied by "copy" (null while none).
    FAttributes* getChannelClipboard() const { return channelClipboard; }
    // The program-wide switch "askDiscardPlugin": the plug-in slots ask before they discard a
    // plug-in.
    static bool isAskDiscardPlugin();

private:
    // The values made on first lookup (null until then).
    UValue* makeLookupValue(UValue* made, int32 tag);
    void releaseLookupValues();
    void copySelectedChannel(bool on);
    void pasteToSelectedChannels();
    void initSelectedChannels(bool on);
    UValue* allRecordEnable = nullptr;
    UIntValue* audioChannelCount = nullptr;
    UIntValue* recordEnableCount = nullptr;
    UValue* askDiscardPlugin = nullptr;
    FAttributes* channelClipboard = nullptr;
    int32 listenMode = 0;
    int32 listenDepth = 0;
    bool listenEnabled = false;

private:
    class MixerSide;
    class ChannelsNode;
    class InterfacePart;

    // False when a deferred reset ended the pass.
    bool idlePass();
    // Sets the overload countdown to passes unless it already stands at 10 or more.
    void lightOverloadDisplay(int32 passes);
    void showOverloadAlert();
    // The list of a kind 1..8, else null.
    std::vector<PLUXChannel*>* listOfKind(int32 kind);
    const std::vector<PLUXChannel*>* listOfKind(int32 kind) const;
    // Removes the channel at global index 0 until none is left (at most kMaxRemovals times).
    void removeAllChannels();
    PLUXChannel* makeExportChannel(ExportChannelMaker maker, std::vector<PLUXChannel*>& list,
                                   int32 firstNumber, const char16* name, int32 arrangement);
    static void releaseChannels(std::vector<PLUXChannel*>& list);

    std::atomic<uint32> pendingWork{0};
    std::atomic<int32> overloadCountdown{0};
    std::atomic<IScrubClockProvider*> scrubClock{nullptr};
    // The published values (owned).
    UValue* resetMixerValue;
    UIntValue* diskLoadMeter;
    UIntValue* cpuLoadMeter;
    UValue* diskOverload;
    UIntValue* cpuOverload;
    UIntValue* meterPosition;
    UValue* delayCompConstrained;
    UValue* listenPos;
    UValue* listenDisplay;
    UValue* listenEnable;
    UValue* routingTarget;
    UValue* meterFast;
    UValue* meterHold;
    UValue* meterHoldMode;
    // Owned.
    std::vector<PLUXChannel*> exportChannels;
    std::vector<PLUXChannel*> downmixExportChannels;
    // The channels unregister their busses as they go: the destructor takes them apart first.
    PLUXBusCollection busses;
    // One list per kind 1..8 (index kind - 1), not owning: the "Channels" node owns the channels.
    std::vector<PLUXChannel*> channelLists[kListCount];
    std::vector<PLUXChannel*> registeredChannels;
    float fastFallback = 4.6f;
    float slowFallback = 2.3f;
    double faderTopGain = 4.0;
    int32 mixerMode = 0;
    MixerSide* mixerSide = nullptr;
    // The link to the program's scrub clock, owned; null when there was none to link.
    PluxScrubClockSide* scrubClockSide = nullptr;
    InterfacePart* interfacePart;
    bool busy = true;
    SharedPtr<UProgressNotifier> restoreProgress;
    TTime sampleTime{TTimeDomain::kSamples, 44100.0, 0.0};
    // At most one overload alert at a time (a modal alert lets idle passes run).
    bool alertShowing = false;

    // Start-up, delay compensation, the idle pass and upkeep (pluxmixerdevicestartup.cpp,
    // pluxmixerdevice.cpp, pluxmixerdevicemaintenance.cpp).
    // The channels fed by channel's process unit drop their input routing.
    void unrouteChannelsFedBy(PLUXChannel* channel);
    bool takeOutOfList(PLUXChannel* channel);
    // The channels in global order, then (withExports) both export lists.
    std::vector<PLUXChannel*> collectChannels(bool withExports);
    // Interpret of a "Mixer" command: 1 handled, 0 not.
    int32 interpretMixerCommand(const ConstString& name);
    void toggleValue(UValue* value);
    void toggleDefaultOutputValue(const char8* name);
    void showLoadDisplays();
    void closePluginWindows();
    // Drops every channel's direct-monitoring nodes and the root.
    void releaseDirectMonitoringRoot();
    PluxDirectMonitoringRoot* directMonitoringRoot = nullptr;
    double delayThreshold = 0.0;
    uint32 holdDeadline = 0;
    int32 holdTime = kDefaultHoldTime;
    int32 perIdleUpdate = 1;
    bool delayLimitOn = false;
    bool mutePreSendInMute = true;
    bool deferredReset = false;
    bool recountPending = false;
    bool defaultInputMissing = false;
    bool defaultOutputMissing = false;
    bool recordLocked = false;

    // Device busses (pluxmixerdevicebusses.cpp).
    // The bus-provider interface; its references are the mixer's.
    class BusProviderPart final : public IDeviceBusProvider {
    public:
        explicit BusProviderPart(PLUXMixerDevice* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override;
        uint32 addRef() override;
        uint32 release() override;
        IDeviceBusOwner* createDeviceBus(bool isInput, const char16* name, const char8* tagText,
                                         Plux::IBusDescriptor* descriptor) override;
        tresult removeDeviceBus(FUnknown* object) override;

    private:
        PLUXMixerDevice* owner;
    };
    // Puts a device channel into the mixer: its kind's list, the "Channels" node in channel-number
    // order, the meter fall-back and the solo manager (inputs as mute-only participants).
    void insertDeviceChannel(PLUXChannel* channel);
    // name, else "name %d" from 2 on, the first that no bus of the list is named.
    static String uniqueBusName(const String& name, const CmArray& busses);
    PluxOpBus* defaultInputBus = nullptr;
    PluxOpBus* defaultOutputBus = nullptr;
    BusProviderPart busProviderPart{this};
};
