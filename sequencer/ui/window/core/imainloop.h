// `IMainLoop`: what the layers below the window system (the model, the device core, audio and the
// mixer) ask of the UI main loop: to be called on its idle steps, the modifier keys of the current
// input, the UI lock the transport engine holds while it calls its record listeners, notifications
// posted for the window side to show, and an idle step or a pause of them during long work.
//
// The UI controller is the loop: it installs itself while it lives, so that `instance` answers it
// exactly when `UController::instance` does and code below the window system reaches it without
// the controller's header. Without a controller (headless) `instance` answers null and callers do
// without.
//
// Main thread only, except `instance`, the idle listener registrations, `getLock` and
// `isLockHeldByCaller`, which any thread may call.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;
class ILock;
class UKeyCode;

class IMainLoop {
public:
    // The message the idle listeners are told at every idle step.
    static constexpr const char8* kIdleMessage = "Idle";

    // The bits of getModifiers.
    enum Modifier : int32 { kShift = 1, kAlt = 2, kControl = 4, kMeta = 8 };

    // The loop installed now, or null.
    static IMainLoop* instance();

    // Objects that get the "Idle" message on every idle step; not reference counted.
    virtual void addIdleListener(CmObject* listener) = 0;
    virtual void removeIdleListener(CmObject* listener) = 0;
    // The modifier keys of the current input (Modifier bits); setModifiers replaces them.
    virtual int32 getModifiers() const = 0;
    virtual void setModifiers(int32 bits) = 0;
    // One idle step; false only while idle is suspended. With throttle, a step that follows the
    // previous throttled one too closely sleeps a little first.
    virtual bool idle(bool throttle) = 0;
    // While suspended, the idle step delivers nothing. Answers the previous state.
    virtual bool suspendIdle(bool state) = 0;
    // While blocked, the windows take no mouse input (a macro runs). Answers the previous state.
    virtual bool blockMouseInput(bool state) = 0;
    // Dispatches while input is pending, then delivers the deferred changes and posted messages;
    // nothing while flushing is disabled.
    virtual void flushPendingEvents() = 0;
    // Pumps until the key is released, swallowing its auto-repeat.
    virtual bool waitKeyReleased(const UKeyCode& key) = 0;
    // The UI lock, and whether the calling thread holds it.
    virtual ILock& getLock() = 0;
    virtual bool isLockHeldByCaller() const = 0;
    // Posts a notification (an alert when it is delivered) or a notification popup shown for the
    // duration.
    virtual void postNotification(const char16* text) = 0;
    virtual void postPopupMessage(const char16* text, int32 durationMs) = 0;

protected:
    ~IMainLoop() = default;
    // The loop installs itself when it starts and null when it goes.
    static void setInstance(IMainLoop* loop);
};
