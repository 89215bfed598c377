// `APluginSlot`: an insert slot of a channel's "Inserts" rack. It can hold one plug-in
// controller device and owns the patcher operator that adapts the channel's audio to it. It
// publishes "on" (tag 4098), "edit" (4101), "bypass" (4102), "inputSignal" (4103),
// "tempDisabled" (4104) and "effectType" (4125, the chosen plug-in class; 0 none).
//
// Choosing a class in "effectType" (1 + the class's number in the component registry's
// "Audio Module Class" category) loads it: the old device is removed (after the "Keep" question
// when it has changes), the registry makes the device for the class, the plug-in host
// (`IInsertDevices`) finishes it, and the slot switches it on and loads its default preset.
// Each load, removal, switch and bypass suspends the process root once and schedules exactly
// one resume; the channel hears the slot's changes 1006, 1007 and 1009 and rebuilds its insert
// chain. The slot's effect operator is its
// device's engine operator, or one that a caller (a test) sets. The suspend switch takes the
// effect operator out of the running graph under an engine suspension of its own.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/slots/aslot.h"

class ASpeakerArrangement;
class CmArchive;
class FAttributes;
class FComponentRegistry;
class FUID;
class String;

class APluginSlot : public ASlot {
public:
    CMOBJECT_CLASS(APluginSlot, ASlot)

    enum Tag : int32 {
        kTagOn = 4098,
        kTagEdit = 4101,
        kTagBypass = 4102,
        kTagInputSignal = 4103,
        kTagTempDisabled = 4104,
        kTagEffectType = 4125,
        kTagResizePatcher = 4126,
        kTagOpenPatcher = 4127,
    };
    // The names of the slot's values.
    static constexpr const char8* kEditName = "edit";
    static constexpr const char8* kEffectTypeName = "effectType";
    static constexpr const char8* kResizePatcherName = "resizePatcher";
    static constexpr const char8* kInputSignalName = "inputSignal";
    static constexpr const char8* kTempDisabledName = "tempDisabled";
    static constexpr const char8* kOpenPatcherName = "openPatcher";
    // The automation category of the slot's parameters.
    static constexpr const char8* kAutomationCategory = "inserts";
    // Change messages of the slot.
    enum Message : int32 {
        kPluginLoaded = 1006,
        kBeforeDeviceRemoved = 1007,
        kAfterDeviceRemoved = 1008,
        kActiveChanged = 1009, // "on" or "bypass" changed: the engine takes the new state
    };
    // Device changes the slot passes on while the device has a processing component: the
    // requested input and output arrangements changed (1027, 1028, passed on as 1012, 1013), the
    // switch is changing (1029, as 1009) and changed (1030, as 1010; the slot's "on" follows the
    // device's); and the plug-in is present again (1031: the slot reads whether it is missing
    // anew).
    static constexpr int32 kDeviceInputArrangement = 1027;
    static constexpr int32 kDeviceOutputArrangement = 1028;
    static constexpr int32 kDeviceOnChanging = 1029;
    static constexpr int32 kDeviceOnChanged = 1030;
    static constexpr int32 kDevicePluginPresent = 1031;
    static constexpr int32 kInputArrangementChanged = 1012;
    static constexpr int32 kOutputArrangementChanged = 1013;
    static constexpr int32 kOnChanged = 1010;
    // The deferred change after a load or removal, and the one a device inserted into the slot
    // receives.
    static constexpr int32 kChangedLater = 1;
    static constexpr int32 kDeviceInserted = 1023;
    // The component category whose classes "effectType" numbers.
    static constexpr const char8* kPluginCategory = "Audio Module Class";
    // The question before a plug-in with changes is replaced, and its buttons.
    static constexpr const char16* kDiscardQuestion = u"Discard all changes to \"%s\"?";
    static constexpr const char16* kDiscardButton = u"Discard";
    static constexpr const char16* kKeepButton = u"Keep";
    // The preferences the slot follows (section "PLUX").
    static constexpr const char8* kWarnDiscardEffectKey = "WarnDiscardEffect";
    static constexpr const char8* kOpenEditorKey = "OpenEditorAfterInstanciate";
    // The one-time procedure that registers them.
    static constexpr const char8* kPreferenceProcedure = "APluginSlot";
    // What channelContextCode answers for a channel kind that has no context.
    static constexpr int32 kNoChannelContext = -1;

    // menuKind: the classes "effectType" offers (IInsertDevices::EffectMenuKind: 0 the effects, 1
    // the instruments of an instrument slot).
    explicit APluginSlot(int32 index = 0, int32 menuKind = 0);
    // Values and flags; no device, operator or effect operator.
    APluginSlot(const APluginSlot& other);

    ~APluginSlot() override;

    CmObject* clone() const override { return new APluginSlot(*this); }
    // The slot's parameter table (none automatable): on, edit, bypass, effectType, resizePatcher,
    // inputSignal, tempDisabled, openPatcher, with their titles.
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // "on" ≠ 0, and not while the device is being removed.
    bool isActive() override;
    // An edit of "bypass" sets the bypassed flag and lets the rack recompute its bypass.
    void notify(CmObject* sender, int32 message) override;
    // Removes the plug-in and clears the slot's state.
    void reset() override;

    // Loads the plug-in class into the slot and answers its device (borrowed), or null: a class
    // that allows no instance, the user's "Keep", a frozen slot, a class the registry does not
    // hold or a plug-in that fails. An invalid class id only removes the old device. With
    // activate the device is switched on; with openEditor (and the preference) its editor opens;
    // force replaces a plug-in with changes without asking.
    PDevice* loadPlugin(const FUID& classId, bool activate, bool openEditor, bool force);
    // The plug-in's number in the registry's category (1 + its catalogue number), 0 when none.
    int32 getEffectIndex() const { return effectIndex; }
    UValue* getEffectTypeValue();
    // The slot's names, then the device's.
    UValue* getValue(const char8* name) override;
    // "inserts".
    const char8* getAutomationCategory() const;
    UValue* getBypassValue() { return bypass; }
    UValue* getEditValue() { return edit; }
    UValue* getTempDisabledValue() { return tempDisabled; }
    // Called after a plug-in was chosen through "effectType"; nothing here.
    virtual void onPluginLoaded() {}
    // Tells the device where it sits: the context code of the nearest channel's kind and whether
    // the slot is at or after the rack's first post-fader slot. Nothing outside a channel.
    virtual void updateChannelContext();
    // The context code of a channel kind, kNoChannelContext for kinds without one.
    static int32 channelContextCode(int32 channelKind);

    // The registry the slot loads classes from; null: the process-wide one (tests set theirs).
    static void setComponentRegistry(FComponentRegistry* registry);
    static FComponentRegistry& getComponentRegistry();
    // The two preferences, both on by default.
    static void setWarnDiscardEffect(bool on);
    static bool getWarnDiscardEffect();
    static void setOpenEditorAfterLoading(bool on);
    static bool getOpenEditorAfterLoading();
    // Takes the device out without destroying it; the caller gets its reference.
    PDevice* takeDevice();
    // Puts a taken device into the slot (taking over the caller's reference): numbered from its
    // class, announced to the channel (1006) and told 1023 later. One engine suspension.
    void insertDevice(PDevice* device);
    // The device takes dropped settings as its state; on success "on" is announced again.
    // False without a device, without the plug-in host or when the device refused them.
    bool applyDroppedState(FAttributes& attributes);

    UValue* getOnValue() { return on; }
    bool isOn() const;

    // The device's engine operator, else the one set here.
    PluxOperator* getEffectOperator() const;
    // Holds the operator with a reference of its own; null drops it.
    void setEffectOperator(PluxOperator* op);

    // Suspended, the effect operator is left out of the graph. A change suspends the process
    // root and schedules exactly one resume.
    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended; }

    void setBypass(bool bypassed) override;
    bool isBypassed() override;
    bool isBypassable() override { return isActive(); }
    // What the engine runs: switched on, not bypassed, not being removed.
    bool isSlotActive() override { return isActive() && !isBypassed(); }
    void setDevice(PDevice* newDevice, bool destroyPrevious) override;
    // The slot's title "<name>: Ins. <n>" (n from 1): a plug-in device takes it through the plug-in
    // host's title update and keeps its plug-in's name; any other device is retitled.
    void setChannelName(const String& name) override;
    void setFrozen(bool frozen, bool releaseResources, bool keepOnState) override;
    bool isFrozen() override { return hasSlotFlag(kFlag40); }
    void setTemporarilyDisabled(bool disabled) override;
    bool isTemporarilyDisabled() override { return hasSlotFlag(kFlag80); }
    // The device releases its plug-in instance (keeping its state) / makes it again.
    void releaseFrozenResources() override;
    void restoreFrozenResources() override;

    bool hasEffect() override { return getSlotDevice() != nullptr; }
    IChannelSlot::Kind getGraphKind() const override { return IChannelSlot::kPluginSlot; }
    PluxOperator* getSlotOperator() const override { return getEffectOperator(); }
    bool isPreFader(ASlotFolder* rack) override;

    //--------------------------------------------------------------------------------------------
    // Stored form (apluginslotstate.cpp)
    //
    // The attribute form holds the device's class name and its own tree, the patcher, the on state
    // before a freeze, the plug-in's bus-0 arrangements when some were requested, and "State" (0
    // empty, 1 a device, 2 frozen, 3 frozen with the instance released). A plug-in that is not
    // installed comes back as its placeholder with its state bytes, and the load report gets one
    // line for the slot. The older binary form is read only: every read is bounded by what the
    // stream holds, and nothing is allocated from a stored count.

    static constexpr const char8* kPluginClassKey = "Plugin isA";
    static constexpr const char8* kPluginKey = "Plugin";
    static constexpr const char8* kPatcherKey = "Patcher";
    static constexpr const char8* kOnBeforeFreezeKey = "WasEnableBeforeFreeze";
    static constexpr const char8* kRequestedInputKey = "Requested Plugin Input Arrangement";
    static constexpr const char8* kRequestedOutputKey = "Requested Plugin Output Arrangement";
    static constexpr const char8* kStateKey = "State";
    // The slot's own bypass (the slot keeps it, not the device): 1, written only when bypassed.
    static constexpr const char8* kBypassKey = "Bypass";
    enum StoredState : int32 { kStoredEmpty = 0, kStoredDevice = 1, kStoredFrozen = 2, kStoredReleased = 3 };
    // Sent after the patcher restored itself.
    static constexpr int32 kPatcherRestored = 1014;
    // The third value of a version-3 binary slot.
    static constexpr uint32 kFlagBinaryOption = 0x200;
    // The largest plug-in state taken from the binary form.
    static constexpr int32 kMaxBinaryState = 64 * 1024 * 1024;
    // The load report's line for a slot whose plug-in is missing (plug-in, slot from 1, channel).
    static constexpr const char16* kMissingInsertText =
        u"The plug-in \"%s\" could not be found for Insert %d Channel \"%s\"!";
    static constexpr const char16* kMissingSynthText =
        u"The plug-in \"%s\" could not be found for PLUX Synth %d!";
    static constexpr const char16* kMissingTrackText =
        u"The plug-in \"%s\" could not be found for Instrument Track \"%s\"!";

    bool storeAttributes(FAttributes& attributes) override;
    // restoreWithMode(attributes, 0).
    bool restoreAttributes(FAttributes& attributes) override;
    // Mode 0 a project, 1 a paste or a rack preset (handed to the device). False when the stored
    // plug-in could not be restored: the slot is empty then.
    bool restoreWithMode(FAttributes& attributes, int32 mode) override;
    // The older binary form; true when the archive reports no stream error.
    bool load(CmArchive& archive) override;
    // Writes nothing.
    bool save(CmArchive& archive) override;
    // Whether a stored slot holds a plug-in ("State" above 0).
    static bool storesPlugin(FAttributes& attributes);
    // The arrangements asked for the plug-in's main busses; empty when none.
    ASpeakerArrangement& getRequestedInput() { return *requestedInput; }
    ASpeakerArrangement& getRequestedOutput() { return *requestedOutput; }

protected:
    // The channel count the plug-in's main busses take from the channel; 0 keeps the plug-in's
    // own arrangements.
    virtual int32 channelCount();

private:
    static constexpr uint32 kFlagOnBeforeFreeze = 0x400;

    // The load report's line for the device that stands in for a missing plug-in named title.
    void reportMissing(const String& title);
    // The stored plug-in part of the binary form; false on a short read.
    bool loadBinaryPlugin(CmArchive& archive, int32 version);
    // Fails a restore: the new device released, the slot emptied, "effectType" 0, 1008.
    bool failRestore(PDevice* madeDevice);

    // "tempDisabled" and the switches follow the missing, frozen and disabled flags.
    void updateEnablement();
    // The old device out: "on" off, 1007, released, 1008.
    void removeDevice();
    // "effectType" back at the loaded plug-in's number.
    void restoreEffectType();
    // The user's answer whether the device's changes may go; true to go on.
    bool mayDiscardChanges();
    // A change of "effectType" by the user.
    void onEffectTypeChanged();
    // A change its device reports (kDeviceInputArrangement .. kDevicePluginPresent).
    void onDeviceChange(int32 message);
    // "on" or "bypass" changed: the device follows "on" and the engine hears 1009.
    void onActiveChanged();

    UValue* on;
    UValue* edit;
    UValue* bypass;
    UValue* inputSignal;
    UValue* tempDisabled;
    // Published for the patcher views; the slot does not react to it.
    UValue* resizePatcher;
    // The trigger of the patcher editor, which the window side shows; set, it returns to 0.
    UValue* openPatcher;
    // The plug-in host's class menu value, else a plain number.
    UValue* effectType;
    // The kind of classes the menu lists (IInsertDevices::EffectMenuKind).
    int32 effectMenuKind = 0;
    ASpeakerArrangement* requestedInput;
    ASpeakerArrangement* requestedOutput;
    PluxOperator* effectOperator = nullptr;
    int32 effectIndex = 0;
    bool suspended = false;
    // Set while the slot changes "effectType" or "on" itself.
    bool settingValues = false;
};
