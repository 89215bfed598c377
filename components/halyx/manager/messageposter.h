// The seam through which the manager's notifications leave the component as listener
// messages.
//
// The manager calls post() on the "Halyx Notify" thread (never on an audio thread) with the
// listener message id ("deviceWasRemoved", "registeredDeviceArrived", "halyxStopped",
// "deviceWasReset", "sampleRateChanged", "latencyChanged", "overloadDetected",
// "resyncRequested") and the device it is about. MessengerPoster is the implementation the
// manager installs: it posts an FMessage through the program's messenger to the listener,
// which runs on the main thread. Tests may install their own. Owned by whoever installs it;
// it must outlive the manager's use.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IHalyxDevice;

namespace halyx {

class MessagePoster {
public:
    virtual ~MessagePoster() = default;
    // device: null when the message concerns no open device; held for the call's duration.
    virtual void post(const char8* messageId, IHalyxDevice* device) = 0;
};

} // namespace halyx
