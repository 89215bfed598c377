// Driving a UI popup on a real X server the way a user would: the popup runs its own loop inside
// the click or call that opens it, so what the user does is run by a timer from inside that loop
// once the popup shows, and a guard timer closes a popup left open so that a broken case fails
// instead of hanging. Main (test) thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/win/plat/plattypes.h"

#include <functional>

namespace seamtest {

// Whether the running popup's native window shows on the server.
bool runningPopupShows();

// Timer callback: closes the running popup, if any.
void closeRunningPopup(plat::HWnd, uint32, uint64, uint32);

// What the user does once the popup shows: run once by `actOncePopupShows`, then cleared.
extern std::function<void()> popupActions;
// The turns `actOncePopupShows` has taken: each went through the loop's wait, which sends the
// program's requests to the server.
extern int32 popupActorTicks;

// Timer callback: runs `popupActions` once the running popup shows.
void actOncePopupShows(plat::HWnd, uint32, uint64, uint32);

// The two timers of a popup test: the one that runs the user's actions (every 20 ms) and the
// guard. stop() ends both and drops actions not yet run; it may run without a start.
class PopupTimers {
public:
    void start(uint32 guardMs, plat::TimerProc actor = &actOncePopupShows);
    void stop();

private:
    uint64 guardId = 0;
    uint64 actorId = 0;
};

} // namespace seamtest
