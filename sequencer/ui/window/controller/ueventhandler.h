// `UEventHandler`: what the window system tells the event handler registry about raw input and
// window changes before it handles them itself. The windows, the desktop and the UI controller
// call the published current handler (`UEventHandlerRegistry::getCurrent`) when one is set;
// every handler registered with the registry implements this interface.
//
// For the operations with a bool result, true means consumed: the caller then skips its own
// handling (a consumed press never reaches the window's views). Main thread only.
#pragma once

#include "sequencer/base/objects/foperationlists.h"
#include "sequencer/base/objects/ftypes.h"

class UKeyCode;
class UWindow;

// The operations, for the handlers to declare with `FDECLARE_OVERRIDE`. The window ignores the
// answer of onMouseMove; the two wheel values are passed on as the desktop's wheel routing gives
// them; onWindowOpened's opened is true after the window opened, false before it closes.
#define UEVENT_HANDLER_OPS(X)                                                                                \
    X(bool, onMouseDown, (UWindow * window, uint16 buttons))                                                 \
    X(bool, onMouseUp, (UWindow * window, uint16 buttons))                                                   \
    X(bool, onMouseMove, (UWindow * window))                                                                 \
    X(void, onMouseLeave, (UWindow * window))                                                                \
    X(bool, onMouseWheel, (UWindow * window, int32 x, int32 y, int32 wheel1, int32 wheel2))                  \
    X(bool, onKeyDown, (const UKeyCode& key))                                                                \
    X(bool, onKeyUp, (const UKeyCode& key))                                                                  \
    X(void, onWindowMoved, (UWindow * window))                                                               \
    X(void, onWindowResized, (UWindow * window))                                                             \
    X(void, onWindowOpened, (UWindow * window, bool opened))                                                 \
    X(void, onApplicationActivated, (bool active))

class UEventHandler {
public:
    UEVENT_HANDLER_OPS(FDECLARE_PURE)
    // The command observer's notice: a command was performed (before it is carried out). Nothing
    // unless a handler wants it.
    virtual void onCommandPerformed(const char8* category, const char8* name, const char16* title) {
        (void)category;
        (void)name;
        (void)title;
    }

protected:
    ~UEventHandler() = default;
};
