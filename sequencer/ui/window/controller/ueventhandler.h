// `UEventHandler`: what the window system tells the event handler registry about raw input and
// window changes before it handles them itself. The windows, the desktop and the UI controller
// call the published current handler (`UEventHandlerRegistry::getCurrent`) when one is set;
// every handler registered with the registry implements this interface.
//
// For the operations with a bool result, true means consumed: the caller then skips its own
// handling (a consumed press never reaches the window's views). Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UKeyCode;
class UWindow;

class UEventHandler {
public:
    virtual bool onMouseDown(UWindow* window, uint16 buttons) = 0;
    virtual bool onMouseUp(UWindow* window, uint16 buttons) = 0;
    // The window ignores the answer.
    virtual bool onMouseMove(UWindow* window) = 0;
    virtual void onMouseLeave(UWindow* window) = 0;
    // The two wheel values are passed on as the desktop's wheel routing gives them.
    virtual bool onMouseWheel(UWindow* window, int32 x, int32 y, int32 wheel1, int32 wheel2) = 0;
    virtual bool onKeyDown(const UKeyCode& key) = 0;
    virtual bool onKeyUp(const UKeyCode& key) = 0;
    virtual void onWindowMoved(UWindow* window) = 0;
    virtual void onWindowResized(UWindow* window) = 0;
    // opened: true after the window opened, false before it closes.
    virtual void onWindowOpened(UWindow* window, bool opened) = 0;
    virtual void onApplicationActivated(bool active) = 0;

protected:
    ~UEventHandler() = default;
};
