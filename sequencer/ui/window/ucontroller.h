// `UController`: the UI application controller, one per program, made by the application before
// anything of the UI exists and reached through `UController::instance`.
//
// It runs the idle step that keeps views, idle listeners, idle handlers, objects left for later
// release, deferred changes and posted messages moving, and keeps the state of the current mouse
// event and of the modifier keys. Main thread only, except `isMainThread`, `getTickCount`,
// `releaseLater` and the idle listener and handler registrations, which any thread may call
// (they take the controller's locks).
//
// The millisecond tick and the idle step's short sleep come from a `Clock` that tests replace,
// so that the timed rules are tested without sleeping.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/ukeycode.h"

class CmArray;
class CmLinkedList;
class FLock;
class IIdleHandler;

class UController : public CmObject {
public:
    CMOBJECT_CLASS(UController, CmObject)

    // Where the controller reads the millisecond tick and how it sleeps. The default reads the
    // platform's tick and sleeps the thread.
    struct Clock {
        uint32 (*tick)();
        void (*sleep)(int32 milliseconds);
    };
    // Replaces the clock of every controller; null restores the default. Answers the previous one.
    static const Clock* setClock(const Clock* clock);

    enum Modifier : int32 { kShift = 1, kAlt = 2, kControl = 4, kMeta = 8 };

    UController();
    ~UController() override;
    UController(const UController&) = delete;
    UController& operator=(const UController&) = delete;

    // The controller made last; null before the first and after it is destroyed.
    static UController* instance();

    // The controller is never copied: answers null.
    CmObject* clone() const override { return nullptr; }

    // One idle step of the main loop; false only while idle is suspended. With throttle, a step
    // that follows the previous throttled one too closely sleeps 5 ms first.
    virtual bool idle(bool throttle = false);
    // Deferred changes, posted messages, deferred changes again; nothing while idle is suspended,
    // and nothing when called from inside such a delivery (it is already under way).
    void deliverDeferredUpdates();

    // While suspended (a modal operation in progress), the idle step delivers nothing. Answers the
    // previous state.
    bool suspendIdle(bool state);
    bool isIdleSuspended() const { return idleSuspended; }
    int32 getLastIdleTick() const { return lastIdleTick; }
    bool isNotifyingIdle() const { return notifyingIdle; }

    // Objects that get the "Idle" message on every idle step; not reference counted.
    void addIdleListener(CmObject* listener);
    void removeIdleListener(CmObject* listener);
    // Handlers called on every idle step; not reference counted. Removing one that is not
    // registered answers kInvalidArgument.
    tresult addIdleHandler(IIdleHandler* handler);
    tresult removeIdleHandler(IIdleHandler* handler);
    // Takes over the caller's reference; the next idle step releases the object.
    void releaseLater(CmObject* object);

    // The current modifier keys (kShift, kAlt, kControl, kMeta).
    int32 getModifiers() const { return modifiers; }
    void setModifiers(int32 bits) { modifiers = bits; }
    void setModifier(int32 bits, bool on);
    // "Shift", then "Ctrl", "Alt" and "Meta" joined by "+"; the text lives until the next call.
    static const char16* getModifierText(int32 bits);
    // The modifier bits named in a text; "Option" reads as Alt, "Command" as Ctrl, "Control" as Meta.
    static int32 parseModifierText(const char16* text);

    // The current mouse event, handed over by the window's mouse dispatch (screen coordinates).
    void setMouseEvent(const UPoint& position, uint16 buttons);
    void getMousePosition(UPoint& out) const { out = mousePosition; }
    uint16 getMouseEventButtons() const { return mouseEventButtons; }
    // Whether the current primary press is the first of a double click; asked of the platform
    // once per mouse event.
    bool isDoubleClick();
    // Whether the mouse, with the buttons of the current mouse event still held, moved far enough
    // to start a drag: before dragDelay has passed out of a 40-pixel box around the press, after
    // it out of the 2-pixel box (both half-open). Pumps with flushEvents while it waits.
    bool isDragStarted();
    // The buttons held now (1 primary, 2 middle, 4 secondary); 0 without a platform.
    int32 getMouseButtons();
    // Reads the modifier keys held now (Shift, Alt, Control) into the stored modifiers.
    int32 updateModifiers();
    // Lets the platform flush during a long operation: the modifiers held now are read, then the
    // platform's flush step runs (its idle step, timers, paints and pointer moves). True.
    bool flushEvents();
    // Answers the previous state.
    bool setMouseDispatching(bool state);
    bool isMouseDispatching() const { return mouseDispatching; }

    bool isQuitting() const { return quitting; }
    bool isApplicationActive() const { return applicationActive; }
    bool isFlushingEvents() const { return flushingEvents; }
    const UKeyCode& getCurrentKey() const { return currentKey; }

    // The millisecond tick of the controller's clock. Any thread.
    static uint32 getTickCount();
    static void sleep(int32 milliseconds);
    // Sleeps until the tick when it lies in the future.
    static void sleepUntil(int32 tick);

    // True when the caller runs on the main (UI) thread: the thread that opened the platform seam.
    // False on every thread until the seam is open. Any thread.
    static bool isMainThread();

    // Read and written directly by the menu popup, the application start-up and its preferences.
    bool menuTracking = false;
    bool animationsEnabled = false;
    // Milliseconds after which a one-pixel movement starts a drag.
    int32 dragDelay = 200;

private:
    void releasePending();

    bool quitting = false;
    bool applicationActive = true;
    bool mouseDispatching = false;
    bool inIdle = false;
    bool idleSuspended = false;
    bool notifyingIdle = false;
    bool flushingEvents = false;
    bool delivering = false;
    int32 modifiers = 0;
    FLock* idleLock = nullptr;
    CmArray* idleListeners = nullptr;
    int32 lastIdleTick = 0;
    FLock* releaseLock = nullptr;
    UPoint mousePosition;
    uint16 mouseEventButtons = 0;
    int16 doubleClickState = -1;
    bool dragStarted = false;
    UKeyCode currentKey;
    CmLinkedList* releaseList = nullptr;
};
