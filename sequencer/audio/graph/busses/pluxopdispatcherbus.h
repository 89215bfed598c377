// `PluxOpDispatcherBus`: a device output bus for an external signal path. The signal routed into
// its inputs (speaker connections of the graph, not output patchers) goes unchanged to the device
// outputs its pins are connected to; its pins are exclusive, so a device port connected to one
// keeps no other connection. Fade requests are accepted and ignored, and it renders no click.
//
// Threads: as every device bus (pluxophalyxbus.h).
#pragma once

#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"

class PluxOpDispatcherBus : public PluxOpHalyxOutputBus {
public:
    CMOBJECT_CLASS(PluxOpDispatcherBus, PluxOpHalyxOutputBus)

    // No arrangement (the registered creator's bus).
    PluxOpDispatcherBus();
    // Delegating child busses; one exclusive pin per speaker of arrangement.
    PluxOpDispatcherBus(const String& name, const ASpeakerArrangement& arrangement);
    PluxOpDispatcherBus(const PluxOpDispatcherBus& other) = default;

    CmObject* clone() const override { return new PluxOpDispatcherBus(*this); }

    // Copies every channel whose source delivers signal into its device buffer; true.
    bool process() override;
    // The operator's wiring of the inputs, then the pins.
    bool connectBuffers() override;
};
