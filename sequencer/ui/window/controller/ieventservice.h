// The event service's interfaces, which other components (the mixer's channel linking) use to
// see the window system's raw events and the user's commands, actions and value edits:
//
// - `IExternalEventHandler`, implemented by a client: mouse, wheel, window and key events with
//   window positions and sizes already worked out; an answer of 0 means handled (consumed);
// - `IEventService`, the service's registration interface for such handlers and for
//   `IApplicationObserver`s.
//
// A window is identified by its `IWindow` interface pointer. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IApplicationObserver;

class IExternalEventHandler : public FUnknown {
public:
    // {8B21FB83-85B1-4480-B74B-BCA74A78F042}
    static constexpr TUID iid = makeTUID(0x8B21FB83, 0x85B14480, 0xB74BBCA7, 0x4A78F042);

    virtual tresult onMouseDown(FUnknown* window, int32 x, int32 y, uint16 buttons) = 0;
    virtual tresult onMouseUp(FUnknown* window, int32 x, int32 y, uint16 buttons) = 0;
    virtual tresult onMouseMove(FUnknown* window, int32 x, int32 y) = 0;
    virtual tresult onMouseWheel(FUnknown* window, int32 x, int32 y, int32 wheel1, int32 wheel2) = 0;
    virtual tresult onWindowMoved(FUnknown* window, int32 x, int32 y) = 0;
    virtual tresult onWindowSized(FUnknown* window, int32 width, int32 height) = 0;
    virtual tresult onWindowOpened(FUnknown* window, bool opened) = 0;
    virtual tresult onKeyDown(char16 character, uint8 virtualKey, uint8 modifiers) = 0;
    virtual tresult onKeyUp(char16 character, uint8 virtualKey, uint8 modifiers) = 0;

protected:
    ~IExternalEventHandler() = default;
};

class IEventService : public FUnknown {
public:
    // {69367430-9297-465D-A953-F7CA4DC8BAD1}, also the service's class id.
    static constexpr TUID iid = makeTUID(0x69367430, 0x9297465D, 0xA953F7CA, 0x4DC8BAD1);

    // Each answers kResultOk, or kInvalidArgument for removing one that is not registered.
    virtual tresult addEventHandler(IExternalEventHandler* handler) = 0;
    virtual tresult removeEventHandler(IExternalEventHandler* handler) = 0;
    virtual tresult addObserver(IApplicationObserver* observer) = 0;
    virtual tresult removeObserver(IApplicationObserver* observer) = 0;

protected:
    ~IEventService() = default;
};
