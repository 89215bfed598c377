// `PChannelLinkKeys`: hands the window system's presses and releases of Shift and Alt to the
// mixer's value synchroniser, which switches the channels' link mode while they are held (Alt
// alone suspends linking, Shift and Alt link the selected channels). One handler for the process,
// registered with the event handler registry by the start-up procedure "PChannelLinkKeys" and
// removed by the shut-down procedure of that name.
//
// The modifier state handed on is the one after the stroke: a press adds its own key's bit, a
// release takes it away (the window system reports the state before the stroke). Main thread only.
#pragma once

#include "sequencer/ui/window/controller/ueventhandler.h"

class PChannelLinkKeys : public UEventHandler {
public:
    UEVENT_HANDLER_OPS(FDECLARE_OVERRIDE)

    // The process-wide handler, registered (true) or removed.
    static bool install();
    static bool uninstall();
    static PChannelLinkKeys* instance();
};
