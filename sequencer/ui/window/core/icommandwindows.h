// `ICommandWindows`: what the command manager asks of the window side when it dispatches an
// action and when a command is performed: the windows it offers the action to (the one running a
// modal loop, the first popup, floating, child or document window, the active window), the
// application object it asks last with its kind, whether the UI controller is inside its idle
// step, and the command observer of the event handler registry.
//
// The desktop's side installs it while static data is initialised. Without it (headless) the
// manager asks no window and no application, never counts as idling and tells no observer; tests
// install a fake of their own and put the previous one back. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;

class ICommandWindows {
public:
    // The installed side, or null.
    static ICommandWindows* instance() { return installed; }
    // Installs the side (not owned) and answers the one installed before; null takes it away.
    static ICommandWindows* install(ICommandWindows* side) {
        ICommandWindows* previous = installed;
        installed = side;
        return previous;
    }

    // The first window that runs a modal loop, or null.
    virtual CmObject* findModalWindow() = 0;
    // The first window of that window type, or null.
    virtual CmObject* findWindowOfType(int32 type) = 0;
    // The active window that is neither a popup nor a full-screen window, or null.
    virtual CmObject* getActiveWindow() = 0;
    // The application object, or null, and the kind its constructor was given (0 without one).
    virtual CmObject* getApplication() = 0;
    virtual int32 getApplicationKind() = 0;
    // The UI controller is inside its idle step.
    virtual bool isIdling() = 0;
    // Tells the command observer, when there is one, that a command was performed.
    virtual void commandPerformed(const char8* category, const char8* name, const char16* title) = 0;

protected:
    ~ICommandWindows() = default;

private:
    static inline ICommandWindows* installed = nullptr;
};
