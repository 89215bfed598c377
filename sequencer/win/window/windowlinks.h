// What the native windows ask of the window system: the `UWindow` a native window serves, the
// desktop and the UI controller, in one place. The native window code calls only these, so
// the window system's operations it depends on are named once, here.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/win/plat/plattypes.h"

#include <string>

class IPlatformWindow;
class UPoint;
class UView;
class UWindow;

namespace windowlinks {

// The window.
int32 typeOf(UWindow* window);
uint32 styleOf(UWindow* window);
// Screen position and client size: left, top, left + width, top + height.
FRect frameOf(UWindow* window);
std::u16string titleOf(UWindow* window);
// The parent UI window (the owner of a top-level window), or null.
UWindow* parentWindowOf(UWindow* window);
IPlatformWindow* platformWindowOf(UWindow* window);
plat::HWnd handleOf(UWindow* window);
// Minimum width and height, maximum width and height (0 or less: no maximum).
FRect sizeLimitsOf(UWindow* window);
int32 showStateOf(UWindow* window);
void setShowState(UWindow* window, int32 state);
bool isClosing(UWindow* window);
bool isShown(UWindow* window);
float opacityOf(UWindow* window);
bool hasAttribute(UWindow* window, const char8* name);
bool hasParentView(UWindow* window);
// kind 0 move, 1 exit, 2 button down, 3 button up; where in client coordinates.
void handleMouseEvent(UWindow* window, int32 kind, const UPoint& where, int32 buttons, int32 modifiers);
// outer in screen coordinates (a child's in its parent's), client relative to outer.
void setFrameAndClient(UWindow* window, const FRect& outer, const FRect& client);
// client: a proposed client size (0, 0, width, height); true when acceptable unchanged.
bool constrainFrame(UWindow* window, FRect& client);
void sizeStarted(UWindow* window);
void sizeEnded(UWindow* window);
void requestClose(UWindow* window);
void activate(UWindow* window, bool on);
// Draws rect (client coordinates) of the window through the screen draw device.
void draw(UWindow* window, const FRect& rect);
// Fills rect (client coordinates) with the window's background brush, or the button face.
void fillBackground(UWindow* window, const FRect& rect, bool buttonFace = false);
// The window's permanent draw device, if any, takes the new client size; a lost device is dropped.
void resizePermanentDevice(UWindow* window, int32 width, int32 height);
// -1 when the window has no permanent device; else 1 when that device scrolled the area, 0 not.
int32 scrollPermanentDevice(UWindow* window, const FRect& area, int32 dx, int32 dy);
// Scheme metric 6 and colours 32 and 33 (tooltip background and text) as 0x00BBGGRR.
int32 schemeMetric6(UWindow* window);
uint32 tooltipBackground(UWindow* window);
uint32 tooltipText(UWindow* window);

// The desktop.
UWindow* mainWindow();
UWindow* activeWindow();
UWindow* firstWindowOfType(int32 type);
// The mouse-tracking window (it takes the pointer while tracking), or null.
UWindow* trackingWindow();
bool knowsWindow(UWindow* window);
void moveToFront(UWindow* window);
void updateCursor();
UView* focusView();
void setFocusView(UView* view);
// The window's focus view becomes the desktop's again.
void restoreFocusOf(UWindow* window);
void clearFocusView();
// The window's menu bar runs a command id; false without a menu bar.
bool hasMenuBar(UWindow* window);
bool runMenuCommand(UWindow* window, int32 commandId);
// The desktop's "platform ready" view flag 0x4000 (focus changes are its own).
bool desktopFocusFlag();
// Whether a window of the desktop has a platform window modal without a loop of its own.
bool hasModalWithoutLoop();
bool isModalDialogOpen(UWindow* except);

// The controller.
bool isQuitting();
bool isApplicationActive();
void processOneEvent();
void setInMenuLoop(bool on);
void addIdleListener(CmObject* listener);
void removeIdleListener(CmObject* listener);

} // namespace windowlinks
