// The events a driver reports to the program, and the seam through which they leave the
// library.
//
// Drivers never deliver an event themselves: they raise it on their EventBoard (atomics and a
// semaphore, safe on the audio thread), and the "Halyx Notify" thread turns what was raised
// into Notifier calls. The Notifier is therefore only ever called on that thread, never on an
// audio or slave thread; an implementation may lock and allocate (it posts messages).
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace halyx {

class Driver;

// Kinds in delivery order: when a removal and an arrival are seen in the same pass, the
// removal goes first.
enum class Event : int32 {
    kDeviceWasRemoved,
    kRegisteredDeviceArrived,
    kHalyxStopped,
    kDeviceWasReset,
    kSampleRateChanged,
    kLatencyChanged,
    kOverloadDetected,
    kResyncRequested,
};

constexpr int32 kEventCount = 8;

// The message ids the program's listener expects for the events, in the order of Event.
inline constexpr const char8* kDeviceWasRemovedMessage = "deviceWasRemoved";
inline constexpr const char8* kRegisteredDeviceArrivedMessage = "registeredDeviceArrived";
inline constexpr const char8* kHalyxStoppedMessage = "halyxStopped";
inline constexpr const char8* kDeviceWasResetMessage = "deviceWasReset";
inline constexpr const char8* kSampleRateChangedMessage = "sampleRateChanged";
inline constexpr const char8* kLatencyChangedMessage = "latencyChanged";
inline constexpr const char8* kOverloadDetectedMessage = "overloadDetected";
inline constexpr const char8* kResyncRequestedMessage = "resyncRequested";

// The message id of an event (one of the above).
const char8* eventMessageId(Event event);

class Notifier {
public:
    virtual ~Notifier() = default;
    // Called on the "Halyx Notify" thread. Raised events of one kind that arrive faster than
    // they are delivered are folded into one call.
    virtual void notify(Event event, Driver* driver) = 0;
};

} // namespace halyx
