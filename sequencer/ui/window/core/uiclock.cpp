/*
 * Passes tick and sleep requests through one pointer that set swaps.
 */
#include "sequencer/ui/window/core/uiclock.h"

#include "sequencer/win/plat/eventloop.h"

#include <chrono>
#include <thread>

namespace {

uint32 platformTick() {
    return plat::getTickCount();
}

void threadSleep(int32 milliseconds) {
    // Zero and negative times return at once.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

const UIClock platformClock = {&platformTick, &threadSleep};
const UIClock* activeClock = &platformClock;

} // namespace

namespace uiclock {

const UIClock* set(const UIClock* replacement) {
    const UIClock* previous = activeClock;
    activeClock = replacement ? replacement : &platformClock;
    // Not null, since the pointer starts at the platform clock and null is replaced; handing it
    // back to set restores the earlier clock.
    return previous;
}

uint32 tickCount() {
    return activeClock->tick();
}

void sleep(int32 milliseconds) {
    activeClock->sleep(milliseconds);
}

} // namespace uiclock
