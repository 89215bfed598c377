// The X display a test process runs on. scripts/test starts several displays and tells CTest
// about them (a resource file of "display" and "wmdisplay" entries whose ids are "d<number>");
// CTest hands each case that needs one a display of its own, and the case runs there ($DISPLAY,
// or $SEQ_WM_DISPLAY for a window manager's display). Whatever display a case uses, it holds a
// lock on it for its whole run (the variable named by $SEQ_TEST_DISPLAY, which the CMake files
// set for the cases that need one), so that cases run by hand on one display take turns.
#pragma once

namespace testdisplay {

// Sets $DISPLAY or $SEQ_WM_DISPLAY from CTest's hand-out, then waits for and takes the lock of
// the display the process will use. Called once, before the process reads the display's name.
void takeAssignedDisplay();

} // namespace testdisplay
