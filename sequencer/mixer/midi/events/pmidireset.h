// "Reset MIDI", the message every MIDI port handles alike: the controller messages that silence
// a channel (modulation, breath and sustain to 0, reset all controllers, all notes off, no
// pressure, a centred bend; only reset-all and all-notes-off when reduced), made as live events
// without a time and offered to the port's receiveEvent. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FMessage;
class PPort;

class PMidiReset {
public:
    static constexpr const char8* kMessage = "Reset MIDI";
    // 0: every channel; 1 to 16: that channel only.
    static constexpr const char8* kChannelAttribute = "Channel";
    // Non-zero: the reduced set.
    static constexpr const char8* kReducedAttribute = "Reduced";

    // False when the message is not "Reset MIDI"; otherwise the events are offered to the port
    // (one per row and channel, channels in order) and the answer is true. A channel outside
    // 0..16 resets nothing.
    static bool handle(FMessage* message, PPort* port);
    // The events one reset offers: 7 rows per channel, 2 when reduced.
    static int32 countEvents(int32 channel, bool reduced);
};
