// `IDesktopWindows`: what the layers below the window system (the model, the device core, audio
// and the mixer) ask of the desktop and of its windows, without their headers: its busy cursor,
// windows found by their model or their controller's class, redrawn, invalidated or closed, and
// the window manager's open-document state. A desktop and a window come as the objects they are;
// the calls that take one act on that desktop or window.
//
// The desktop's side installs it while static data is initialised; every call that takes no
// desktop acts on the newest live desktop and without one does nothing (or answers null).
// Without the window side (headless) `instance` answers null. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmContainer;
class CmObject;
class FUnknown;
class UPoint;
class UView;

class IDesktopWindows {
public:
    // The installed desktop side, or null.
    static IDesktopWindows* instance() { return installed; }
    // The desktop side installs itself; null takes it away. Not owned.
    static void install(IDesktopWindows* windows) { installed = windows; }

    // --- the desktop and its busy cursor ---

    // The newest live desktop, or null.
    virtual CmObject* getDesktop() = 0;
    virtual bool isBusyCursorShown(CmObject* desktop) = 0;
    virtual void setBusyCursor(CmObject* desktop, bool on) = 0;
    // Shows the desktop's cursor again (the busy one while it is on).
    virtual void updateCursor(CmObject* desktop) = 0;

    // --- windows ---

    // Every window but the floating ones and the modal dialogs redraws.
    virtual void redrawWindows() = 0;
    // The first window of the class (or a class derived from it) that shows the model, as the
    // object it is; null when none.
    virtual FUnknown* findWindowByModel(const char8* className, CmObject* model) = 0;
    // Invalidates the first window of the class that shows the model.
    virtual void invalidateWindowByModel(const char8* className, CmObject* model) = 0;
    // Adds the windows whose controller is of the class to out (no references added); true when
    // there was one.
    virtual bool collectWindowsByControllerClass(const char8* className, CmContainer* out) = 0;
    // Closes the windows whose controller is of the class, one after the other, at most
    // maxClosed of them; a window that does not go at once is not asked again.
    virtual void closeWindowsByControllerClass(const char8* className, int32 maxClosed) = 0;
    // The first modal window of the desktop, or null; and a window's enabled state.
    virtual CmObject* findModalWindow() = 0;
    virtual void setWindowEnabled(CmObject* window, bool enabled) = 0;
    // A window of collectWindowsByControllerClass: whether it collects its updates for later,
    // and its redraw.
    virtual void setCollectingUpdates(CmObject* window, bool collecting) = 0;
    virtual void redrawWindow(CmObject* window) = 0;
    // The object as a view (null when it is none, point unchanged), with point turned from the
    // view's client coordinates into screen coordinates.
    virtual UView* viewToScreen(CmObject* view, UPoint& point) {
        (void)view;
        (void)point;
        return nullptr;
    }

    // Every window's menu bar and the application's menu bar check (or uncheck) the first item
    // carrying the tag whose command, when it has one, has that name.
    virtual void showMenuCheckMark(int32 tag, const char8* commandName, bool checked) = 0;

    // --- the window manager ---

    // Whether a document is open, for the window manager's layouts.
    virtual void setDocumentOpen(bool open) = 0;

protected:
    ~IDesktopWindows() = default;

private:
    static inline IDesktopWindows* installed = nullptr;
};
