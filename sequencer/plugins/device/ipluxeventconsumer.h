// What a plug-in's MIDI output port (`PluxMidiOutput`) hands the events of its event output bus
// to: the studio's MIDI routing, a monitor, a recorder. The port holds one consumer with a
// reference and tells it to disconnect when the port goes.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

class IPluxEventConsumer : public FUnknown {
public:
    // {2CB1002E-2F32-40C4-B193-877D7694546A}
    static constexpr TUID iid = makeTUID(0x2CB1002E, 0x2F3240C4, 0xB193877D, 0x7694546A);

    // Audio thread, at the end of the block the plug-in sent the event in: the record as the
    // plug-in wrote it (its sample offset counts from blockStart, the block's first sample). The
    // record and any data it points to are valid only during the call. Never allocates, locks or
    // waits.
    virtual void consumeEvent(const Plux::Event& event, int64 blockStart) = 0;
    // Main thread: the port goes; the consumer forgets it.
    virtual void disconnect() = 0;

protected:
    ~IPluxEventConsumer() = default;
};
