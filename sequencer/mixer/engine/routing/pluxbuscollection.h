// `PLUXBusCollection`: the mixer's registry of the bus operators of its process graph: the
// device input and output busses of the input and output channels, the busses of group, FX and
// monitoring channels, and the side-chain busses of plug-in effects. Whoever makes a bus for the
// mixer registers it here and unregisters it before the bus goes. Routing values, the I/O
// configuration, the connections window and the bus matrix count busses of a kind, find a bus by
// its id and ask whether a bus may be deleted without losing what the user set up.
//
// Three lists, in registration order: all busses (holding one reference on each), and, without
// references, the device input busses (kind 10) and the device output busses (kind 11). A bus's
// kind is its bus type; a kind mask selects kind k by bit (1 << k): 1024 selects the device input
// busses, 2048 the device output busses. Walks over all busses end at the first entry that is no
// `PluxOpBus`.
//
// The mixer device holds the one collection as a member. A clone holds the same busses in the
// same lists (one more reference each). Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"

class PluxOpBus;

class PLUXBusCollection : public CmObject {
public:
    CMOBJECT_CLASS(PLUXBusCollection, CmObject)

    // Usage flags of getBusUsage.
    enum BusUsage : int32 {
        kBusUsageRecorder = 1, // a recorder that somebody records from works on the bus
        kBusUsageRouted = 2,   // the bus's unit has connections
        kBusUsageSettings = 4, // the bus's channel has processing (EQ on or an active slot)
    };
    // Kind masks that answer a kind list's size.
    static constexpr uint32 kDeviceInputMask = 1u << 10;
    static constexpr uint32 kDeviceOutputMask = 1u << 11;
    // Bit 0 of a bus's bus flag: routing values may choose the bus.
    static constexpr int32 kRoutableFlag = 1;

    PLUXBusCollection();
    PLUXBusCollection(const PLUXBusCollection& other);
    PLUXBusCollection& operator=(const PLUXBusCollection&) = delete;
    // Empties the lists (releasing every registered bus).
    ~PLUXBusCollection() override;

    CmObject* clone() const override { return new PLUXBusCollection(*this); }

    // Appends the bus (one reference) and, for kind 10 or 11, to its kind list; a bus of any
    // other kind is marked routable (kRoutableFlag). Then redraws the mixer window. Null is
    // ignored.
    void addBus(PluxOpBus* bus);
    // Takes the bus out of its kind list and of all busses (releasing the reference); then
    // redraws the mixer window, also for a bus that was not registered. Null is ignored.
    void removeBus(PluxOpBus* bus);

    // Mask 1024 or 2048 exactly: the size of that kind list; otherwise the registered busses
    // whose kind is in the mask.
    int32 countBusses(uint32 kindMask) const;
    // The first registered bus with that id, else the first direct child bus with it (each
    // bus's children searched before the next bus); grandchildren are not searched. Null when
    // none matches.
    PluxOpBus* findBusById(int32 id) const;
    // The id of the n-th (from 0) registered bus whose kind is in the mask; 0 when there are
    // not that many.
    int32 busIdAt(uint32 kindMask, int32 n) const;
    // The usage flags of a bus; 0 for null or a bus outside every process unit.
    int32 getBusUsage(PluxOpBus* bus) const;
    // True when the bus may be deleted: when it is unused or force is set, at once; a nested bus
    // used only through its channel's settings also without asking; otherwise the user is asked
    // (Yes / No) and the answer is whether "Yes" was chosen.
    bool confirmRemoveBus(PluxOpBus* bus, bool force) const;

    // The lists as the bus matrix reads them.
    const CmArray& getAllBusses() const { return allBusses; }
    const CmArray& getDeviceInputBusses() const { return deviceInputs; }
    const CmArray& getDeviceOutputBusses() const { return deviceOutputs; }

    // The registered bus at index; null past the end or for an entry that is not a bus, which
    // ends every walk.
    PluxOpBus* busAt(int32 index) const;

private:
    // The kind list a bus of that kind is also in, or null.
    CmArray* kindListFor(int32 kind);

    CmArray allBusses;
    CmArray deviceInputs;
    CmArray deviceOutputs;
};
