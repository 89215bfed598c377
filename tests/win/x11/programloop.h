// The program's message loop for the tests on a real X server.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/win/plat/plattypes.h"

#include <functional>

// The X connection, as Xlib declares it (the header stays free of Xlib's macros).
typedef struct _XDisplay Display;

namespace seamtest {

// Dispatches messages as the program's loop does (its wait-and-dispatch step: keys are offered to
// the controller before the window, the message taken becomes the current one) until pred holds; a 20 ms
// heartbeat timer keeps the loop waking. False when timeoutMs passed first.
bool pumpProgramLoop(const std::function<bool()>& pred, uint32 timeoutMs);

// Runs the program's loop for ms milliseconds, so that what it does meanwhile (drawing, timers,
// the window manager's answers) comes about.
void settleProgramLoop(uint32 ms);

// Gives the window the input focus from the tester's connection, as the user's click would, and
// runs the program's loop until the seam reports it focused. False when timeoutMs passed first.
bool focusInProgramLoop(Display* tester, plat::HWnd hwnd, uint32 timeoutMs);

} // namespace seamtest
