// `UController`: the UI application controller, one per program, made by the application before
// anything of the UI exists and reached through `UController::instance`. It owns the desktop.
//
// It runs the UI main loop on top of the platform event handler (the loop only dispatches; the
// idle step runs from the frame's timer and from the platform's flush), performs the idle step
// that keeps views, idle listeners, idle handlers, objects left for later release, deferred
// changes and posted messages moving, decides quitting (the application and every window may
// refuse), routes key strokes to the right receiver, keeps the state of the current mouse event
// and of the modifier keys, knows the program's folders and shows notifications. Components
// reach it as `IUIController` by class id; the layers below the window system reach its main loop as
// `IMainLoop`, which it installs while it lives.
//
// Main thread only, except `isMainThread`, `getTickCount`, `releaseLater` and the idle listener
// and handler registrations, which any thread may call (they take the controller's locks).
//
// The millisecond tick and the idle step's short sleep come from a `Clock` that tests replace,
// so that the timed rules are tested without sleeping. The platform is reached only through
// `platformEventHandler()`; without one (headless tests) the loop and pumping do nothing.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/iuicontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/core/uiclock.h"

#include <vector>

class CmArray;
class CmLinkedList;
class FLock;
class ILock;
class FNPath;
class IIdleHandler;
class IKeyHook;
class String;
class UApplication;
class UDesktop;
class UMenuBar;
class UWindow;

class UController : public CmObject, public IMainLoop {
public:
    CMOBJECT_CLASS(UController, CmObject)

    // Where the controller reads the millisecond tick and how it sleeps (uiclock.h). The default
    // reads the platform's tick and sleeps the thread.
    using Clock = UIClock;
    // Replaces the clock of every controller; null restores the default. Answers the previous one.
    static const Clock* setClock(const Clock* clock);

    // The modifier bits (kShift, kAlt, kControl, kMeta) are those of IMainLoop.
    // Kinds of getFolder.
    enum FolderKind : int32 {
        kApplicationFolder = 1,
        kSystemFolder = 2,
        kTempFolder = 3,
        kUserDataFolder = 4
    };
    // The breathing marks of checkEvents: at most one check per kCheckInterval without input
    // queued; a queued event is dispatched at once (within kForcedCheckInterval at the latest).
    static constexpr int32 kCheckInterval = 50;
    static constexpr int32 kForcedCheckInterval = 250;

    // Becomes the instance, makes the locks and the desktop, reads the folders and has the
    // platform make its frame window for the application window mode. When the platform refuses
    // (another instance took this start's document), the controller is born quitting and the
    // one-time procedures are dropped, so that neither start-up nor shut-down runs.
    explicit UController(int32 applicationMode = 1);
    ~UController() override;
    UController(const UController&) = delete;
    UController& operator=(const UController&) = delete;

    // The controller made last; null before the first and right after it is destroyed, so that
    // the class-id creators of `IUIController` then answer null.
    static UController* instance();

    // The controller is never copied: answers null.
    CmObject* clone() const override { return nullptr; }
    // Also answers IUIController (both ids) with the service part.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // The messages the controller handles: an alert with kTextKey, a notification popup with
    // kTextKey and kDurationKey (milliseconds), and quitting the main loop.
    static constexpr const char8* kNotificationMessage = "Notification";
    static constexpr const char8* kPopupMessage = "PopupMessage";
    static constexpr const char8* kQuitMessage = "Quit";
    static constexpr const char8* kTextKey = "Text";
    static constexpr const char8* kDurationKey = "Duration";
    // kNotificationMessage, kPopupMessage, kQuitMessage; 1 when handled, else 0.
    int32 handleMessage(FMessage* message) override;

    // --- main loop and event pumping ---

    // The UI main loop: attaches the menu bar, starts the platform (frame, command-line
    // document), dispatches until quit, releases what waits for release, detaches the bar.
    // Returns at once when the controller is already quitting.
    void run(UApplication* application);
    // Quits unless the application or a window refuses: true when quitting.
    bool quit();
    // Posts "Quit" to the controller; the quit happens when it is delivered.
    void postQuit();
    bool isQuitting() const { return quitting; }
    // One idle step of the main loop; false only while idle is suspended. With throttle, a step
    // that follows the previous throttled one too closely sleeps 5 ms first.
    bool idle(bool throttle = false) override;
    // Deferred changes, posted messages, deferred changes again; nothing while idle is suspended.
    // Called again from inside such a delivery it does nothing (the delivery is already under
    // way), unless the call comes through an event loop the delivery started: a modal dialog,
    // popup, tracking loop or progress step run from a message (checkEvents, flushEvents,
    // dispatchNextEvent, processPendingEvent, runPopupLoop) gets the changes and the messages
    // still queued or posted meanwhile, each once and in posting order, since the messenger
    // takes every entry out of its queue before it delivers it. At most kMaxNestedDeliveries
    // deliveries nest, so that a message that posts itself again and pumps cannot recurse
    // without end; deeper loops get nothing until an outer one returns.
    void deliverDeferredUpdates();
    static constexpr int32 kMaxNestedDeliveries = 16;
    // Lets the UI breathe during long work: does nothing when called again within 50 ms without
    // pending input; dispatches one queued event at once, else delivers deferred changes and
    // flushes (never waits for an event). Answers the tick it stored, 0 when it did nothing.
    int32 checkEvents();
    // Lets the platform flush during a long operation: the modifiers held now are read, then the
    // platform's flush step runs (its idle step, timers, paints and pointer moves). True.
    bool flushEvents();
    // Waits for the next platform event and dispatches it; answers not quitting.
    bool dispatchNextEvent();
    // One pending event dispatched (answers not quitting), or, with nothing pending, posted
    // messages and deferred changes delivered (answers true).
    bool processPendingEvent();
    // Dispatches while input is pending, then delivers; nothing while flushing is disabled.
    void flushPendingEvents() override;
    static void setFlushDisabled(bool disabled);
    static bool isFlushDisabled();
    bool hasInputPending();
    // The event loop of a popup window: dispatches until the window is closing; the window holds
    // a reference meanwhile. Answers what its release answers.
    uint32 runPopupLoop(UWindow* window);
    // Takes over the caller's reference; the next idle step (or the end of run) releases it.
    void releaseLater(CmObject* object);

    // While suspended (a modal operation in progress), the idle step delivers nothing. Answers the
    // previous state.
    bool suspendIdle(bool state) override;
    bool isIdleSuspended() const { return idleSuspended; }
    // While suspended, the idle step keeps the desktop, releases, deferred changes and posted
    // messages going (a dialog the program draws needs them) but tells no idle listener or
    // handler: the idle-time work of the program rests. Answers the previous state.
    bool suspendIdleWork(bool state);
    bool isIdleWorkSuspended() const { return idleWorkSuspended; }
    int32 getLastIdleTick() const { return lastIdleTick; }
    bool isNotifyingIdle() const { return notifyingIdle; }
    bool isInIdle() const { return inIdle; }

    // Objects that get the "Idle" message on every idle step; not reference counted.
    void addIdleListener(CmObject* listener) override;
    void removeIdleListener(CmObject* listener) override;
    bool isIdleListener(const CmObject* listener) const;
    // Handlers called on every idle step; not reference counted. Removing one that is not
    // registered answers kInvalidArgument.
    tresult addIdleHandler(IIdleHandler* handler);
    tresult removeIdleHandler(IIdleHandler* handler);

    // The controller's lock. The transport engine holds it while it calls its record listeners,
    // so that they run with the UI locked. Any thread.
    ILock& getLock() override;
    // True when the calling thread holds getLock(); for the lock-order checks of debug builds.
    bool isLockHeldByCaller() const override;

    // --- keys ---

    // Routes a key stroke: registry, key hooks (newest first), the views under the mouse for a
    // bare modifier key, the focus view, the desktop's navigation, the front modal and popup
    // windows, then (unless modal, or the active window keeps key commands off) the front
    // document window with its menu bar, the front full-screen window and the application's key
    // commands (handleKeyCommand). True when consumed.
    bool onKeyDown(const UKeyCode& key);
    // The same receivers up to the front document window; never the application nor a menu bar.
    bool onKeyUp(const UKeyCode& key);
    // Offers a key stroke that no view or window took to the application's key commands. While a
    // modal dialog is up none runs: the dialog had its own keys (Return, Escape, Tab) before, and
    // a command of the window behind it must not act while the dialog waits for its answer. Nor
    // does one run while the active window's content keeps them off (`UBaseView::
    // setKeyCommandsOff`). True when consumed.
    bool handleKeyCommand(const UKeyCode& key);
    void addKeyHook(IKeyHook* hook);
    void removeKeyHook(IKeyHook* hook);
    // Pumps until the key is released, swallowing its auto-repeat.
    bool waitKeyReleased(const UKeyCode& key) override;
    const UKeyCode& getCurrentKey() const { return currentKey; }

    // The current modifier keys (kShift, kAlt, kControl, kMeta).
    int32 getModifiers() const override { return modifiers; }
    void setModifiers(int32 bits) override { modifiers = bits; }
    void setModifier(int32 bits, bool on);
    // Reads the modifier keys held now (Shift, Alt, Control) into the stored modifiers.
    int32 updateModifiers();
    // "Shift", then "Ctrl", "Alt" and "Meta" joined by "+"; the text lives until the next call.
    static const char16* getModifierText(int32 bits);
    // The modifier bits named in a text; "Option" reads as Alt, "Command" as Ctrl, "Control" as Meta.
    static int32 parseModifierText(const char16* text);

    // --- mouse and activation ---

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
    // The drag delay in milliseconds (the "Drag Delay" preference); negative is taken as 0.
    void setDragDelay(int32 milliseconds) { dragDelay = milliseconds < 0 ? 0 : milliseconds; }
    int32 getDragDelay() const { return dragDelay; }
    // Virtual keys of the bare modifier keys.
    enum ModifierKey : uint8 { kShiftKey = 54, kControlKey = 55, kAltKey = 56 };
    // The buttons held now (1 primary, 2 middle, 4 secondary); 0 without a platform.
    int32 getMouseButtons();
    // Answers the previous state.
    bool setMouseDispatching(bool state);
    bool isMouseDispatching() const { return mouseDispatching; }
    // While blocked the windows drop their mouse input. Answers the previous state.
    bool blockMouseInput(bool state) override;
    bool isMouseInputBlocked() const { return mouseInputBlocked; }
    // Called by the frame when the application gains or loses the activation: an inactive
    // application holds no modifier and no key (the held key's key-up is routed).
    void setApplicationActive(bool active);
    bool isApplicationActive() const { return applicationActive; }
    bool isFlushingEvents() const { return flushingEvents; }
    bool isEscapePressed();
    void enableScreenSaver(bool on);
    // Ends any pointer capture or menu mode of the frame.
    void cancelMode();
    // Ends the running menu tracking (the popup loop of a menu) without a choice.
    void cancelMenu();

    // --- menu bar ---

    // Detaches the current bar and stores the new one; attaches it at once only when there was a
    // bar before (else run attaches it). True.
    bool setMenuBar(UMenuBar* bar);
    UMenuBar* getMenuBar() const { return menuBar; }
    // The application window mode handed to the constructor.
    int32 getApplicationMode() const { return applicationMode; }

    // --- folders and names (the controller's own paths; callers copy them) ---

    const FNPath& getApplicationPath() const { return *applicationFolder; }
    const String& getApplicationFileName() const;
    // The application object's name; empty without one.
    void getApplicationName(String& out) const;
    const FNPath& getSystemFolder() const { return *systemFolder; }
    const FNPath& getTempFolder() const { return *tempFolder; }
    // $XDG_CONFIG_HOME/<vendor>/<application folder name>_64, made when missing; the application
    // folder when there is no configuration folder.
    const FNPath& getUserDataFolder() const { return *userDataFolder; }
    // The first $XDG_DATA_DIRS entry (else /usr/local/share) with the vendor folder.
    const FNPath& getCommonFilesFolder() const { return *commonFilesFolder; }
    // A new copy the caller releases (FolderKind); null for other kinds.
    FNPath* getFolder(int32 kind, bool unused = false) const;
    // A new path for a per-user shell folder; "AppData" is $XDG_CONFIG_HOME (else ~/.config);
    // null for other names.
    static FNPath* getShellFolder(const char16* name);
    static const String& getVendorFolderName();
    static void setVendorFolderName(const char16* name);

    // --- notifications ---

    // Posts "Notification" with the text: an alert when it is delivered.
    void postNotification(const char16* text) override;
    // Posts "PopupMessage" with the text and the duration: a notification popup when delivered.
    void postPopupMessage(const char16* text, int32 durationMs) override;

    // --- the blocking progress dialog of IUIController ---

    tresult beginProgress(const char16* text);
    tresult beginProgressWindow(FUnknown* window);
    tresult endProgress();
    UWindow* getProgressWindow() const;

    // The service interface (no reference added).
    IUIController* getService() { return &service; }

    // The millisecond tick of the controller's clock. Any thread.
    static uint32 getTickCount();
    static void sleep(int32 milliseconds);
    // Sleeps until the tick when it lies in the future.
    static void sleepUntil(int32 tick);

    // True when the caller runs on the main (UI) thread: the thread that opened the platform seam.
    // False on every thread until the seam is open. Any thread.
    static bool isMainThread();

    // A platform menu is open (its loop runs): what menuTracking says.
    bool isInMenuLoop() const { return menuTracking; }
    // Read and written directly by the menu popup, the application start-up and its preferences.
    bool menuTracking = false;
    // UI animations may run: the application switches it on once its start-up has finished;
    // code that must not animate (an expand view's attachment) clears it for a while and
    // restores it.
    bool animationsEnabled = false;
    // Milliseconds after which a one-pixel movement starts a drag.
    int32 dragDelay = 200;

private:
    class ServicePart : public IUIController {
    public:
        explicit ServicePart(UController* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool flushEvents() override { return owner->flushEvents(); }
        tresult addIdleHandler(IIdleHandler* handler) override { return owner->addIdleHandler(handler); }
        tresult removeIdleHandler(IIdleHandler* handler) override {
            return owner->removeIdleHandler(handler);
        }
        void setBusyCursor(bool on) override;
        bool isBusyCursorShown() override;
        void showCursor(bool show) override;
        tresult beginProgress(const char16* text) override { return owner->beginProgress(text); }
        tresult beginProgressWindow(FUnknown* window) override { return owner->beginProgressWindow(window); }
        tresult endProgress() override { return owner->endProgress(); }
        bool isModal() override;
        void sleep(int32 milliseconds) override { UController::sleep(milliseconds); }
        uint32 getTickCount() override { return UController::getTickCount(); }
        bool isQuitting() override { return owner->isQuitting(); }
        bool isApplicationActive() override { return owner->isApplicationActive(); }
        bool isMainThread() override { return UController::isMainThread(); }
        bool isEscapePressed() override { return owner->isEscapePressed(); }
        int32 getModifiers() override { return owner->getModifiers(); }
        bool isDoubleClick() override { return owner->isDoubleClick(); }
        bool isDragStarted() override { return owner->isDragStarted(); }

    private:
        UController* owner;
    };

    void releasePending();
    void readFolders();
    void detachMenuBar(UMenuBar* bar);
    // The "PopupMessage" message's notification popup.
    void showNotification(const char16* text, int32 durationMs);
    // The modifier-key rule of the key routing: the views under the mouse, innermost first.
    bool routeModifierKey(const UKeyCode& key, bool down);
    // The active window's content keeps the key commands off.
    bool keyCommandsAreOff() const;

    bool quitting = false;
    bool applicationActive = true;
    bool mouseDispatching = false;
    bool mouseInputBlocked = false;
    bool inIdle = false;
    bool idleSuspended = false;
    bool idleWorkSuspended = false;
    bool notifyingIdle = false;
    bool flushingEvents = false;
    // How many event loops (the pumping calls above) run inside one another, how many
    // deliveries, and the loop depth at which the innermost delivery started (-1: none runs).
    int32 pumpDepth = 0;
    int32 deliveryDepth = 0;
    int32 deliveryLevel = -1;
    // Counts one event loop in pumpDepth for its life.
    class PumpLevel;
    int32 modifiers = 0;
    UMenuBar* menuBar = nullptr;
    FLock* idleLock = nullptr;
    CmArray* idleListeners = nullptr;
    int32 lastIdleTick = 0;
    FLock* releaseLock = nullptr;
    class OwnedLock;
    OwnedLock* controllerLock = nullptr;
    UPoint mousePosition;
    uint16 mouseEventButtons = 0;
    int16 doubleClickState = -1;
    bool dragStarted = false;
    UKeyCode currentKey;
    std::vector<IKeyHook*> keyHooks;
    CmLinkedList* releaseList = nullptr;
    UDesktop* desktop = nullptr;
    FNPath* applicationFolder = nullptr;
    FNPath* systemFolder = nullptr;
    FNPath* tempFolder = nullptr;
    FNPath* userDataFolder = nullptr;
    FNPath* commonFilesFolder = nullptr;
    String* applicationFileName = nullptr;
    int32 applicationMode = 1;
    bool startupFailed = false;
    UWindow* progressWindow = nullptr;
    bool progressCancelled = false;
    ServicePart service{this};
};
