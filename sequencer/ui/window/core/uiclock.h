// The UI's millisecond tick and its short sleep, read from a clock that tests replace so that the
// timed rules are tested without sleeping. The UI controller answers this clock as its own
// (`UController::getTickCount`, `UController::setClock`); the layers below the window system read
// it here. The default reads the platform's tick and sleeps the thread. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct UIClock {
    uint32 (*tick)();
    void (*sleep)(int32 milliseconds);
};

namespace uiclock {

// Replaces the clock; null restores the default. Answers the previous one.
const UIClock* set(const UIClock* clock);
// The tick of the clock in use.
uint32 tickCount();
// Sleeps as the clock in use does.
void sleep(int32 milliseconds);

} // namespace uiclock
