// The UI controller's service interface and its key hook interface.
//
// `IUIController` is what components and plug-in modules reach by class id (both of its ids are
// registered as class ids whose creator answers the controller's interface with a reference, or
// null before the controller exists): pump events during long work, register idle handlers,
// switch the busy cursor, run a blocking progress dialog and ask for input state. The slot order
// below is the order components were built against; never reorder it. Main thread only, except
// `addIdleHandler`, `removeIdleHandler`, `isMainThread` and `getTickCount`.
//
// `IKeyHook`: an object that sees key strokes before the focus view does; the newest hook is
// asked first and a true answer consumes the key. The controller holds no reference to it.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IIdleHandler;
class UKeyCode;

class IUIController : public FUnknown {
public:
    // {9E871847-F1AB-4776-A06C-6F945D7FDD4D}
    static constexpr TUID iid = makeTUID(0x9E871847, 0xF1AB4776, 0xA06C6F94, 0x5D7FDD4D);
    // {1BC82887-0EE8-4A33-8981-D81E7B58EC93}: the second id of the same interface.
    static constexpr TUID iid2 = makeTUID(0x1BC82887, 0x0EE84A33, 0x8981D81E, 0x7B58EC93);

    // Lets the platform flush pending paints, timers and pointer moves; true.
    virtual bool flushEvents() = 0;
    // kResultOk; kInvalidArgument for a null handler.
    virtual tresult addIdleHandler(IIdleHandler* handler) = 0;
    // kResultOk, or kInvalidArgument when the handler is not registered.
    virtual tresult removeIdleHandler(IIdleHandler* handler) = 0;
    virtual void setBusyCursor(bool on) = 0;
    virtual bool isBusyCursorShown() = 0;
    virtual void showCursor(bool show) = 0;
    // Opens the blocking progress dialog with the text (null: "Application Disabled");
    // kResultFailed while one is open.
    virtual tresult beginProgress(const char16* text) = 0;
    // The same with a window of the caller's; kInvalidArgument when it is no window.
    virtual tresult beginProgressWindow(FUnknown* window) = 0;
    // kResultFailed when none is open.
    virtual tresult endProgress() = 0;
    // A modal section is running.
    virtual bool isModal() = 0;
    virtual void sleep(int32 milliseconds) = 0;
    virtual uint32 getTickCount() = 0;
    virtual bool isQuitting() = 0;
    virtual bool isApplicationActive() = 0;
    virtual bool isMainThread() = 0;
    virtual bool isEscapePressed() = 0;
    virtual int32 getModifiers() = 0;
    virtual bool isDoubleClick() = 0;
    virtual bool isDragStarted() = 0;

protected:
    ~IUIController() = default;
};

class IKeyHook : public FUnknown {
public:
    virtual bool onKeyDown(const UKeyCode& key) = 0;
    virtual bool onKeyUp(const UKeyCode& key) = 0;

protected:
    ~IKeyHook() = default;
};
