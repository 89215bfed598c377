// What a window asks of the desktop (registration, activation, the mouse and capture windows,
// modality, the cursor, in-place editing, focus and the monitors) and what it tells the event
// handler registry. Windows call these helpers instead of `UDesktop` and the registry directly so
// that every window operation also runs without a desktop or registry (start-up, shut-down, the
// desktop itself): the helpers then answer the neutral value and change nothing.
//
// This is the one place windows call the desktop.
//
// Internal to the window code. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

struct FRect;
class UPoint;
class UView;
class UWindow;

namespace windowdesk {

// Registration; nothing for the desktop itself.
void registerWindow(UWindow* window);
void unregisterWindow(UWindow* window);
bool hasWindow(const UWindow* window);
// The registered windows, front-most first (a copy: closing windows change the list).
std::vector<UWindow*> windows();
void moveToBack(UWindow* window);
UWindow* findWindowOfType(int32 type);
// The application's main window (it adopts document windows without owner), or null.
UWindow* mainWindow();

UWindow* activeWindow();
void windowActivated(UWindow* window, bool active);
// A window's destructor: the desktop drops every role of the window and every view inside it
// without calling into them.
void windowDestroyed(UWindow* window);

UWindow* mouseWindow();
void setMouseWindow(UWindow* window);
UWindow* captureWindow();
// Null releases the capture.
void setCaptureWindow(UWindow* window);
// The mouse position in screen coordinates; false when it cannot be read.
bool getMouseLocation(UPoint& out);

// Whether any modal section runs.
bool isModal();
// The desktop's window flags (0x4000 a layout is being restored, 0x8000 the frame exists).
uint32 desktopFlags();

// Shows the arrow again when a cursor was set.
void resetCursor();
UView* cursorOwner();

UView* editingView();
void endEditing(UWindow* window);

UView* focusView();
bool activateFocusOf(UWindow* window);
bool navigateFocus(bool forward, bool arrowKeys, int32 direction, int32 flags);
void forgetView(UView* view);
// Tells the desktop's dependents (message 1: the window list or a title changed).
void signalChange(int32 message);

int32 getMonitorCount();
bool getMonitorRect(int32 index, FRect& out, bool workArea);
// The first monitor whose whole rectangle holds p (right and bottom exclusive); -1 when none.
int32 findMonitor(const UPoint& p);

// The event handler registry's window hooks; nothing while no registry exists.
void onWindowOpened(UWindow* window, bool opened);
void onWindowMoved(UWindow* window);
void onWindowResized(UWindow* window);
// True when the registry consumed the press or release.
bool onMouseDown(UWindow* window, int32 buttons);
bool onMouseUp(UWindow* window, int32 buttons);
void onMouseMove(UWindow* window);
void onMouseLeave(UWindow* window);

} // namespace windowdesk
