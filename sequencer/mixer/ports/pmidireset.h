// "Reset MIDI", the message every MIDI port answers by silencing its channels: the reset events
// (modulation, breath and sustain to 0, reset all controllers, all notes off, pressure 0 and the
// bend's centre) are offered to the port's receiveEvent, live and without a time, for every
// channel or one ("Channel" 1..16; 0 or missing for all), in reduced form ("Reduced" non-zero)
// only reset all controllers and all notes off.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FMessage;
class PPort;

namespace pmidireset {

inline constexpr const char8* kResetMidiMessage = "Reset MIDI";
inline constexpr const char8* kChannelAttribute = "Channel";
inline constexpr const char8* kReducedAttribute = "Reduced";

// False when the message is not "Reset MIDI"; otherwise the events go to the port, true.
bool resetMidi(FMessage* message, PPort& port);

} // namespace pmidireset
