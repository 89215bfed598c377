#include "sequencer/foundation/net/ndialupconnection.h"

#include "sequencer/base/objects/onetimeprocedure.h"

namespace {
// The library's entry points; they stay null here, where no dial-up library exists.
using AutodialFunction = bool (*)(unsigned flags, void* owner);
using HangupFunction = bool (*)(unsigned reserved);

bool loaded = false;
void* library = nullptr;
AutodialFunction autodial = nullptr;
HangupFunction autodialHangup = nullptr;

// Asks the dial dialog to connect without offering to work offline.
constexpr unsigned kForceOnline = 1;

// The first call looks for the library; whatever the outcome, it counts as loaded.
void ensureLoaded() {
    if (loaded) return;
    library = nullptr;
    autodial = nullptr;
    autodialHangup = nullptr;
    loaded = true;
}

const OneTimeProcedure dialUpShutDownProcedure(false, &NDialUpConnection::shutDown, "NDialUpConnection", 50);
} // namespace

bool NDialUpConnection::dial() {
    ensureLoaded();
    if (!autodial) return true;
    return autodial(kForceOnline, nullptr);
}

bool NDialUpConnection::hangUp() {
    ensureLoaded();
    if (!autodialHangup) return true;
    return autodialHangup(0);
}

bool NDialUpConnection::isLoaded() {
    return loaded;
}

bool NDialUpConnection::shutDown() {
    // No library is ever opened here, so there is nothing to close; the entry points are dropped.
    library = nullptr;
    autodial = nullptr;
    autodialHangup = nullptr;
    loaded = false;
    return true;
}
