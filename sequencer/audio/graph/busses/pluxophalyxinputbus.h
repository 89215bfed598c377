// `PluxOpHalyxInputBus`: the input device bus. Each block it hands the current block of every
// connected capture channel of an audio device to the graph, as a copy in a block buffer of its
// own (so that operators downstream may work in place without writing into the driver's buffer).
//
// A channel whose pin is unconnected, or whose port delivers no buffer (hardware gone, an alias
// port standing in for a missing channel), reads the silence buffer from the next connect pass
// on; so does every channel while the root runs offline, when the driver still fills its
// capture buffers on its own clock and an offline block has nothing to take from them. The bus
// keeps no child busses of its own: they belong to the recorder of the mixer channel whose
// process channel holds the bus, and without one there are none.
//
// Threads: set-up on the main thread while the engine is suspended; `connectBuffers` in the
// connect pass; `process` on the block thread (no allocation, no lock, no I/O).
#pragma once

#include "sequencer/audio/graph/busses/pluxophalyxbus.h"

#include <atomic>

class PluxOpHalyxInputBus : public PluxOpHalyxBus {
public:
    CMOBJECT_CLASS(PluxOpHalyxInputBus, PluxOpHalyxBus)

    explicit PluxOpHalyxInputBus(const String& name = String());
    PluxOpHalyxInputBus(const PluxOpHalyxInputBus& other);

    CmObject* clone() const override { return new PluxOpHalyxInputBus(*this); }

    // Copies each delivered channel into its block; answers whether a pin delivered a device
    // buffer at the last connect pass. While inactive the blocks are cleared instead (false).
    bool process() override;
    // connectPins on a fresh set of the slot's block buffers.
    bool connectBuffers() override;
    // True when the speaker's pin exists and is connected.
    bool isOutputProduced(int32 bus, const ASpeakerProperty& speaker) override;

    // No child busses of its own (see the class comment).
    int32 countChildBusses() const override;
    PluxOpBus* getChildBus(int32 index) const override;
    PluxOpBus* createChildBus(const String& name, const ASpeakerArrangement& arrangement) override;
    void removeChildBus(PluxOpBus* child) override;

    bool hasDeviceData() const { return deviceData.load(std::memory_order_acquire); }

protected:
    PluxOpBus* makeStoredChild() override { return nullptr; }

    // Written by the connect pass, read by the block thread.
    std::atomic<bool> deviceData{false};
};
