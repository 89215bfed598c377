// `PluxOpReceiverBus`: a device input bus for an external signal path. It returns the signal of
// the device inputs its pins are connected to into the graph; its pins are exclusive, so a device
// port connected to one keeps no other connection.
//
// The device buffer is passed on to the consumers without a copy. A consumer that offers an
// input buffer of its own gets the block copied into it (silence when the pin delivers nothing),
// so that it never reads what an earlier block left there. While the root runs offline the bus
// binds no device buffer and passes silence on.
//
// Threads: as every device bus (pluxophalyxbus.h).
#pragma once

#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"

class PluxOpReceiverBus : public PluxOpHalyxInputBus {
public:
    CMOBJECT_CLASS(PluxOpReceiverBus, PluxOpHalyxInputBus)

    // No arrangement (the registered creator's bus).
    PluxOpReceiverBus() = default;
    // One exclusive pin per speaker of arrangement.
    PluxOpReceiverBus(const String& name, const ASpeakerArrangement& arrangement);
    PluxOpReceiverBus(const PluxOpReceiverBus& other) = default;

    CmObject* clone() const override { return new PluxOpReceiverBus(*this); }

    // Fills only the consumers' own buffers; answers whether a pin delivered a device buffer.
    bool process() override;
    // Inputs: the device buffers; outputs: the same buffers, or the consumer's own.
    bool connectBuffers() override;
};
