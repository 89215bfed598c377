// `APluginSlot`: an insert slot of a channel's "Inserts" rack. It can hold one plug-in
// controller device and owns the patcher operator that adapts the channel's audio to it. It
// publishes "on" (tag 4098), "edit" (4101), "bypass" (4102), "inputSignal" (4103),
// "tempDisabled" (4104) and "effectType" (4125, the chosen plug-in class; 0 none).
//
// Plug-in hosting does not exist yet: `loadPlugin` loads nothing and answers null, restoring a
// plug-in state reads nothing. The slot's effect operator is its device's engine operator, or
// one that a caller (a test) sets. The suspend switch takes the effect operator out of the
// running graph under an engine suspension of its own; the process channel reads it when it
// builds its process lists.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/slots/aslot.h"

class CmArchive;
class FUID;
class UIntValue;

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
    };
    // Change messages of the slot.
    enum Message : int32 { kPluginLoaded = 1006, kBeforeDeviceRemoved = 1007, kAfterDeviceRemoved = 1008 };

    explicit APluginSlot(int32 index = 0);
    // Values and flags; no device, operator or effect operator.
    APluginSlot(const APluginSlot& other);
    ~APluginSlot() override;

    CmObject* clone() const override { return new APluginSlot(*this); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override;
    // "on" ≠ 0, and not while the device is being removed.
    bool isActive() override;
    // An edit of "bypass" sets the bypassed flag and lets the rack recompute its bypass.
    void notify(CmObject* sender, int32 message) override;
    // Removes the plug-in and clears the slot's state.
    void reset() override;

    // Loads the plug-in class into the slot and answers its controller; plug-in hosting does
    // not exist yet, so nothing is loaded and the answer is null.
    PDevice* loadPlugin(const FUID& classId, bool activate, bool openEditor, bool force);
    // Restores the plug-in's state from a stream; false without a plug-in.
    bool restorePluginState(CmArchive& archive);
    // Takes the device out without destroying it; the caller gets its reference.
    PDevice* takeDevice();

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
    // The device is retitled "<name>: Ins. <n>" (n from 1).
    void setChannelName(const String& name) override;
    void setFrozen(bool frozen, bool releaseResources, bool keepOnState) override;
    bool isFrozen() override { return hasSlotFlag(kFlag40); }
    void setTemporarilyDisabled(bool disabled) override;
    bool isTemporarilyDisabled() override { return hasSlotFlag(kFlag80); }

    bool hasEffect() override { return getSlotDevice() != nullptr; }
    IChannelSlot::Kind getGraphKind() const override { return IChannelSlot::kPluginSlot; }
    PluxOperator* getSlotOperator() const override { return getEffectOperator(); }
    bool isPreFader(ASlotFolder* rack) override;

private:
    static constexpr uint32 kFlagOnBeforeFreeze = 0x400;

    // "tempDisabled" and the switches follow the missing, frozen and disabled flags.
    void updateEnablement();

    UValue* on;
    UValue* edit;
    UValue* bypass;
    UValue* inputSignal;
    UValue* tempDisabled;
    UIntValue* effectType;
    PluxOperator* effectOperator = nullptr;
    bool suspended = false;
};
