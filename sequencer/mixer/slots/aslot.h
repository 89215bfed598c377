// `ASlot`: one position in one of a channel's racks (inserts, sends, outputs, foldbacks), the
// common base of the insert slot (`APluginSlot`) and the send slot (`ASendSlot`). A slot is a
// device node named "Slot" with an index in its rack and a kind; it holds at most one device (a
// plug-in controller, or the built-in panner of a send), which is also its child node, and, for
// the kinds that need one, one process-graph operator that it owns for its whole life.
//
// The slot holds one reference on its device (its child entry) and on its operator. Taking a device out with
// setDevice(…, false) only detaches it from the node tree and leaves it alive for the caller. A
// clone copies the slot's values and scalar state and holds neither device nor operator, so that
// nothing is released twice.
//
// The slot interface (`hasEffect`, `isPreFader`) is asked by racks; the process graph sees the
// slot through `IChannelSlot` (`getChannelSlot`), whose answers come from the slot kind's
// operations below. Name
// lookups for skin templates: "hasDevice", "hasOperator", "freeze", "fxdevice".
//
// Main thread only.
#pragma once

#include "sequencer/audio/graph/channels/islotlist.h"
#include "sequencer/mixer/devices/pdevicenode.h"

class ASlotFolder;
class CmArchive;
class FAttributes;
class PDevice;
class PluxOperator;

class ASlot : public PDeviceNode {
public:
    CMOBJECT_CLASS(ASlot, PDeviceNode)

    // Slot flags (one word shared by all kinds).
    enum SlotFlags : uint32 {
        kFlagPresetLoad = 0x1,
        kFlagAutomationAllowed = 0x2,
        kFlagRemovingDevice = 0x4,
        kFlagBypassed = 0x8, // insert: bypassed; send: the send was on when it was bypassed
        kFlag10 = 0x10,      // insert: binary load; send: a user output bus is allowed
        kFlag20 = 0x20,      // insert: missing plug-in; send: "volume" published
        kFlag40 = 0x40,      // insert: frozen; send: "prePost" published
        kFlag80 = 0x80,      // insert: temporarily disabled; send: bypass seen in automation
        kFlag100 = 0x100,    // insert: resources released while frozen
    };
    // Slot kinds.
    enum Kind : int32 {
        kKindNone = 0,
        kKindSend = 1,
        kKindInsert = 2,
        kKindInstrument = 8,
        kKindInstrumentTrack = 32
    };
    // The change message a device receives when it leaves its slot.
    static constexpr int32 kDeviceLeftSlot = 3;
    // The name of the on switch every kind of slot publishes.
    static constexpr const char8* kOnName = "on";

    ASlot();
    // Values and scalar state; no device, no operator.
    ASlot(const ASlot& other);
    ~ASlot() override;

    CmObject* clone() const override { return new ASlot(*this); }
    // The child of that name, else the device.
    FNode* findChild(const char8* name) override;
    // A bare slot is never active.
    bool isActive() override { return false; }
    // A slot's primary sub-node is its device.
    bool hasParameterNode() override { return device != nullptr; }
    PDeviceNode* getParameterNode(bool create) override;
    bool isParameterAutomatable(int32 tag) override;

    //--------------------------------------------------------------------------------------------
    // Slot operations (the kinds override where they differ)

    // Replaces the device, taking over the caller's reference (none when the device is a child
    // already); with destroyPrevious the old one is told it left and released, else only
    // detached from the tree, its reference passing to the caller.
    virtual void setDevice(PDevice* newDevice, bool destroyPrevious);
    // The slot's own device (getDevice stays the device node's: the enclosing device).
    virtual PDevice* getSlotDevice() const { return device; }
    // The device's engine operator (a built-in processor's effect operator); null without one.
    virtual PluxOperator* getProcessor() const;
    virtual void setBypass(bool /*on*/) {}
    virtual bool isBypassed() { return false; }
    virtual bool isBypassable() { return false; }
    int32 getSlotKind() const { return kind; }
    virtual bool isEmpty() const { return device == nullptr; }
    virtual void setStereoPannerMode(int32 /*mode*/) {}
    virtual void setChannelName(const String& /*name*/) {}
    virtual void setFrozen(bool /*frozen*/, bool /*releaseResources*/, bool /*keepOnState*/) {}
    virtual bool isFrozen() { return false; }
    virtual void setTemporarilyDisabled(bool /*disabled*/) {}
    virtual bool isTemporarilyDisabled() { return false; }
    virtual void setAutomationAllowed(bool allowed);
    bool isAutomationAllowed() const { return (slotFlags & kFlagAutomationAllowed) != 0; }
    // Sends play their automation into the engine here; nothing for the other kinds.
    virtual void playAutomation(FObject* /*context*/, double /*time*/, int32 /*flags*/) {}
    // The object's binary load, with the preset-load flag set while it runs; its result.
    virtual bool loadPreset(CmArchive& archive);
    // The slot's stored form in a restore mode: 0 for projects and mixer settings, 1 for paste,
    // rack presets and rack drops (the rack passes its own). Here: restoreAttributes; the kinds
    // that read the mode override it.
    virtual bool restoreWithMode(FAttributes& attributes, int32 /*mode*/) {
        return restoreAttributes(attributes);
    }
    virtual void releaseFrozenResources() {}
    virtual void restoreFrozenResources() {}

    // Slot interface.
    virtual bool hasEffect() { return false; }
    virtual bool isPreFader(ASlotFolder* /*rack*/) { return false; }

    //--------------------------------------------------------------------------------------------
    // What the process graph asks (through IChannelSlot)

    IChannelSlot* getChannelSlot() { return &channelSlotPart; }
    virtual IChannelSlot::Kind getGraphKind() const { return IChannelSlot::kOtherSlot; }
    virtual bool isSlotActive() { return isActive(); }
    virtual float getSendLevel() const { return 1.f; }
    virtual PluxOpBus* getDestinationBus() const { return nullptr; }
    virtual PluxOperator* getSlotOperator() const { return nullptr; }
    // Sends: the id of the target bus and choosing one by id (0 routes nowhere).
    virtual bool hasOutputBus() const { return false; }
    virtual int32 getOutputBusId() const { return 0; }
    virtual void setOutputBusId(int32 /*busId*/) {}
    virtual void reResolveDestination() {}

    //--------------------------------------------------------------------------------------------
    // Name lookups of the skin templates

    // "hasDevice", else the device node's lookup.
    virtual UValue* getValue(const char8* name);
    // "hasOperator" (the device has an engine operator and is not being removed); "freeze" false;
    // "multiProgram" and "hasProgram" asked of the device's controller (false without a device).
    virtual bool getBool(const char8* name);
    // "fxdevice": the device's controller; null otherwise.
    virtual FUnknown* getObject(const char8* name);

    //--------------------------------------------------------------------------------------------

    int32 getIndex() const { return index; }
    void setIndex(int32 newIndex) { index = newIndex; }
    // The slot's own operator (a patcher for inserts, an output patcher for sends).
    PluxOperator* getOperator() const { return slotOperator; }
    uint32 getSlotFlags() const { return slotFlags; }
    bool hasSlotFlag(uint32 flag) const { return (slotFlags & flag) != 0; }
    UValue* getHasDeviceValue() { return hasDeviceValue; }
    // The rack the slot sits in, or null.
    ASlotFolder* getFolder();

protected:
    void setSlotFlag(uint32 flag, bool on) { slotFlags = on ? (slotFlags | flag) : (slotFlags & ~flag); }
    void setKind(int32 newKind) { kind = newKind; }
    // Takes over the caller's reference.
    void setOperator(PluxOperator* op);

private:
    class ChannelSlotPart : public IChannelSlot {
    public:
        explicit ChannelSlotPart(ASlot* owner) : owner(owner) {}
        std::string getDevicePath() const override;
        bool hasOutputBusValue() const override { return owner->hasOutputBus(); }
        int32 getOutputBusValue() const override { return owner->getOutputBusId(); }
        void setOutputBusValue(int32 busId) override { owner->setOutputBusId(busId); }
        Kind getSlotKind() const override { return owner->getGraphKind(); }
        int32 getSlotIndex() const override { return owner->index; }
        bool isSlotActive() const override { return owner->isSlotActive(); }
        bool isPreFader() const override;
        float getSendLevel() const override { return owner->getSendLevel(); }
        PluxOpBus* getTargetBus() const override { return owner->getDestinationBus(); }
        PluxOperator* getSlotOperator() const override { return owner->getSlotOperator(); }
        PluxOpPatcher* getSlotPatcher() const override;
        bool storeSlotAttributes(FAttributes& attributes) override {
            return owner->storeAttributes(attributes);
        }
        bool restoreSlotAttributes(FAttributes& attributes) override {
            return owner->restoreAttributes(attributes);
        }
        void reResolveDestination() override { owner->reResolveDestination(); }

    private:
        ASlot* owner;
    };

    // Detaches the device; with release it is told it left, taken out of the children and
    // released.
    void dropDevice(bool release);

    ChannelSlotPart channelSlotPart{this};
    uint32 slotFlags = kFlagAutomationAllowed;
    PDevice* device = nullptr;
    PluxOperator* slotOperator = nullptr;
    UValue* hasDeviceValue;
    int32 index = 0;
    int32 kind = kKindNone;
};
