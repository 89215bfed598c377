// The program's message loop for the tests on a real X server.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <functional>

namespace seamtest {

// Dispatches messages as the program's loop does (its wait-and-dispatch step: keys are offered to
// the controller before the window, the message taken becomes the current one) until pred holds; a 20 ms
// heartbeat timer keeps the loop waking. False when timeoutMs passed first.
bool pumpProgramLoop(const std::function<bool()>& pred, uint32 timeoutMs);

} // namespace seamtest
