// A channel of a given kind with values only (no process channel), or built from a setup: enough
// for the mixer's lists, lookups and routing walks, with bus operators the test installs itself.
#pragma once

#include "sequencer/mixer/engine/channels/pluxchannel.h"

class BareChannel : public PLUXChannel {
public:
    BareChannel(int32 kind, const char8* name, int32 number, const ChannelSetup* setup = nullptr)
        : PLUXChannel(name, nullptr, nullptr, number) {
        setKind(kind);
        if (setup) build(*setup);
    }
};
