// What the process graph asks of the mixer channel that owns a `PluxProcessChannel`.
//
// The mixer sits above the graph, so the graph declares the channel operations it needs and the
// mixer's channels implement them: the name and kind, the numbered settings the chain follows,
// the automation timing object, the routing values that end in a bus (so that a bus can detach,
// re-apply and snapshot the routes into it) and the channel's routing slot lists.
//
// Routing values. A device node of the mixer (a channel or one of its slots) that outputs to a
// bus has a routing value "outputBus" holding the id of that bus (0: none). A bus that is rebuilt
// or removed walks the channels feeding it through this interface: it sets their values to 0,
// has them re-applied (the channel resolves the id again and routes), or records them by device
// path and gives them back (`IRoutingNodeLookup` finds the nodes again).
//
// Threads: main thread only, except `IChannelAutomation::isActive`, `isBusy` and
// `setBlockTimeRange`, which the channel's process calls on the block thread (no allocation,
// no lock, no I/O there).
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/strings/fstring.h"

#include <string>

class FAttributes;
class IChannelSlot;
class ISlotList;
class PluxOpBus;

// A mixer node with a routing value "outputBus": a channel or a slot.
class IRoutingNode {
public:
    virtual ~IRoutingNode() = default;

    // The node's device path (the key of a routing snapshot).
    virtual std::string getDevicePath() const = 0;
    // False for a node without an "outputBus" value.
    virtual bool hasOutputBusValue() const { return false; }
    // The bus id the value holds; 0 for none.
    virtual int32 getOutputBusValue() const { return 0; }
    // Sets the value and routes the node to the bus of that id (0 routes nowhere).
    virtual void setOutputBusValue(int32 busId) { (void)busId; }
    // The node as a slot, or null for a channel.
    virtual IChannelSlot* asSlot() { return nullptr; }
};

// Finds mixer nodes by device path (the mixer's device tree).
class IRoutingNodeLookup {
public:
    virtual ~IRoutingNodeLookup() = default;
    // Null when no node has the path.
    virtual IRoutingNode* findRoutingNode(const char8* devicePath) = 0;
};

// The channel's automation timing object. Until automation exists it is inactive and never
// busy, which the defaults answer.
class IChannelAutomation {
public:
    virtual ~IChannelAutomation() = default;
    // Block thread.
    virtual bool isActive() const { return false; }
    virtual bool isBusy() const { return false; }
    // Block thread: the time range (seconds) of the block being processed.
    virtual void setBlockTimeRange(double start, double end) {
        (void)start;
        (void)end;
    }
};

class IProcessChannelOwner : public IRoutingNode {
public:
    // Routing value tags of a channel, and the values' names.
    static constexpr int32 kInputBusTag = 4101;
    static constexpr int32 kOutputBusTag = 4102;
    static constexpr const char8* kInputBusName = "inputBus";
    static constexpr const char8* kOutputBusName = "outputBus";
    // Numbered settings: the downmix arrangement, the meter position (0 input, 2 post fader,
    // else output) and listen after the fader.
    static constexpr int32 kDownmixSetting = 1027;
    static constexpr int32 kMeterPositionSetting = 4103;
    static constexpr int32 kListenPostFaderSetting = 4104;
    // The number of routing slot lists a channel has.
    static constexpr int32 kRoutingSlotListCount = 3;

    virtual String getChannelName() const = 0;
    // 1 audio, 2 group, 3 synth, 4 instrument, 5 ReWire, 6 FX, 7 input, 8 output.
    virtual int32 getChannelKind() const = 0;
    // The value of a numbered setting; 0 when the channel has none.
    virtual int32 getChannelSetting(int32 number) const {
        (void)number;
        return 0;
    }
    // Never null.
    virtual IChannelAutomation& getAutomation() = 0;
    // True when the channel processes nothing the user set up (its EQ is off and no slot rack
    // has an active slot). The default answers false, so that a bus whose channel cannot tell
    // is treated as carrying settings and its removal asks first.
    virtual bool hasNoProcessing() const { return false; }

    // Routing slot list 0 .. kRoutingSlotListCount - 1, or null when the channel has none there.
    virtual ISlotList* getRoutingSlotList(int32 list) const {
        (void)list;
        return nullptr;
    }
    // A routing value by tag (kInputBusTag, kOutputBusTag): set to 0 / resolved and applied
    // again.
    virtual void clearRoutingValue(int32 tag) { (void)tag; }
    virtual void reapplyRoutingValue(int32 tag) { (void)tag; }
    // The value "slot<number>:outputBus" of routing slot list `list` (numbers from 1).
    virtual void clearSlotRoutingValue(int32 list, int32 number) {
        (void)list;
        (void)number;
    }
    virtual void reapplySlotRoutingValue(int32 list, int32 number) {
        (void)list;
        (void)number;
    }
    // The direct output: its bus (null for none), clearing it, applying it again.
    virtual PluxOpBus* getDirectOutputBus() const { return nullptr; }
    virtual void clearDirectOutput() {}
    virtual void reapplyDirectOutput() {}
};
