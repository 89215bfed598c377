/*
 * Maps events to their message ids and implements the semaphore on which the notify thread sleeps.
 * A post ends the wait early, and a time-out ends it without one.
 */
#include "components/halyx/core/eventboard.h"

#include <cerrno>

#include "components/halyx/core/monotonicclock.h"

namespace halyx {

const char8* eventMessageId(Event event) {
    switch (event) {
    case Event::kDeviceWasRemoved:
        return kDeviceWasRemovedMessage;
    case Event::kRegisteredDeviceArrived:
        return kRegisteredDeviceArrivedMessage;
    case Event::kHalyxStopped:
        return kHalyxStoppedMessage;
    case Event::kDeviceWasReset:
        return kDeviceWasResetMessage;
    case Event::kSampleRateChanged:
        return kSampleRateChangedMessage;
    case Event::kLatencyChanged:
        return kLatencyChangedMessage;
    case Event::kOverloadDetected:
        return kOverloadDetectedMessage;
    case Event::kResyncRequested:
        return kResyncRequestedMessage;
    }
    // Reached only by a value outside the enumerators, for example a cast of 8.
    return "";
}

Wakeup::Wakeup() {
    sem_init(&semaphore, 0, 0);
}

Wakeup::~Wakeup() {
    sem_destroy(&semaphore);
}

void Wakeup::post() noexcept {
    sem_post(&semaphore);
}

bool Wakeup::wait(int64 timeoutNs) noexcept {
    // sem_clockwait keeps the wait on the monotonic clock, immune to wall-clock steps.
    timespec deadline = toTimespec(monotonicNow() + timeoutNs);
    // The deadline is absolute, so a retry after a signal does not lengthen the wait.
    for (;;) {
        // Draining loses no event: raise() increments its counter before it posts, so the pass
        // that follows a swallowed post still finds the new count.
        if (sem_clockwait(&semaphore, CLOCK_MONOTONIC, &deadline) == 0) {
            // Several posts for one pass are one wake-up.
            while (sem_trywait(&semaphore) == 0) {
            }
            return true;
        }
        if (errno != EINTR) return false;
    }
}

} // namespace halyx
