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

} // namespace seamtest
