// The X connection's loss (the server ended, the session closed) without the process's end.
//
// Xlib's default ends the process with exit() from inside whatever call noticed the loss, which
// runs static destruction under the program's threads (the audio engine, the recorder) with a
// take still open. Watched here, the call that notices it only marks the loss and wakes the
// loop, and every request made afterwards is dropped: Xlib sends nothing once the connection
// broke, but it would fill its request buffer and then write past it. The loop ends the session
// at its next turn (see `detail::displayLost`).
#pragma once

struct _XDisplay;

namespace plat::x11 {

// Watches the connection just opened; the mark is cleared.
void watchForLoss(_XDisplay* display);
// Whether the watched connection broke. Any thread.
bool isConnectionBroken();

} // namespace plat::x11
