// What the process graph asks of a mixer channel's slots and slot folders (insert, send and
// output slots), so that a `PluxProcessChannel` can place their operators and route their
// outputs without seeing the mixer.
//
// Threads: main thread only.
#pragma once

#include "sequencer/audio/graph/channels/iprocesschannelowner.h"

class FAttributes;
class PluxOpBus;
class PluxOperator;
class PluxOpPatcher;

class IChannelSlot : public IRoutingNode {
public:
    // Messages a slot sends to its process channel (`PluxProcessChannel::onSlotMessage`).
    enum Message : int32 {
        kSlotChanged = 1000,       // connect the slot's output
        kSlotTargetChanged = 1001, // give its output patcher the target again
        kSlotMoved = 1002,         // a send switched between before and after the fader
        kSlotEnabled = 1003,
        kSlotDisabled = 1004,
        kSlotLevelChanged = 1005,
        kInsertChanged = 1006, // insert or refresh an insert's patcher
        kInsertRemoved = 1007,
        kInsertBypassChanged = 1009, // the slot's active state changed
    };
    enum Kind : int32 { kOtherSlot = 0, kPluginSlot = 1, kSendSlot = 2, kOutputSlot = 3 };

    virtual Kind getSlotKind() const = 0;
    // The slot's index in its folder.
    virtual int32 getSlotIndex() const = 0;
    virtual bool isSlotActive() const = 0;
    // A send taken before the fader.
    virtual bool isPreFader() const { return false; }
    // A send's level (linear gain).
    virtual float getSendLevel() const { return 1.0f; }
    // The bus the slot routes to (resolved from its target value), or null.
    virtual PluxOpBus* getTargetBus() const { return nullptr; }
    // A plug-in slot's operator and patcher, or null. The slot holds its patcher; the channel
    // links it into the chain (as a child node) while the slot has an operator.
    virtual PluxOperator* getSlotOperator() const { return nullptr; }
    virtual PluxOpPatcher* getSlotPatcher() const { return nullptr; }
    // The slot's own attributes, as routing snapshots keep them.
    virtual bool storeSlotAttributes(FAttributes& attributes) {
        (void)attributes;
        return false;
    }
    virtual bool restoreSlotAttributes(FAttributes& attributes) {
        (void)attributes;
        return false;
    }
    // A send: keeps its destination when still valid, else chooses again or drops it.
    virtual void reResolveDestination() {}

    IChannelSlot* asSlot() override { return this; }
};

// A slot folder of a mixer channel.
class ISlotList {
public:
    virtual ~ISlotList() = default;
    virtual int32 countSlots() const = 0;
    // Null outside 0 .. count - 1.
    virtual IChannelSlot* getSlot(int32 index) const = 0;
    // The slots before the fader (insert folders); 0 for the others.
    virtual int32 countPreFaderSlots() const { return 0; }
};
