// `MsEventHandler`: the platform event handler over the seam. The UI controller calls it to make
// and tear down the hidden frame window, to run, stop and step the main loop, to flush during a
// long operation and to read the pointer and keyboard state; it also runs the single-instance
// rule: a second start hands its document to the running instance and ends.
//
// The frame is a hidden top-level window (class "QeltMain " and the program file's name) that
// leads the window group of every top-level window, owns the 10 ms idle timer, answers the
// private messages of a second start and takes the session's end (SIGTERM and SIGHUP arrive as
// WM_QUERYENDSESSION). Its procedure and the routing of keys and the wheel (the static operations
// below) are shared with the native window procedures of the UI's windows.
//
// One object per process, made on first use and kept until exit; it becomes the default of
// `platformEventHandler()`. Main thread only (`isMainThread` tells other threads).
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/plat/plattypes.h"

class UWindow;

class MsEventHandler : public CmObject, public IPlatformEventHandler {
public:
    CMOBJECT_CLASS(MsEventHandler, CmObject)

    // The window attribute that marks a floating window hidden while the application was
    // inactive, to be shown again when it is active.
    static constexpr const char8* kRestoreVisible = "RestoreVisible";

    // The process's handler, made on first use (thread-safe).
    static MsEventHandler* instance();

    MsEventHandler(const MsEventHandler&) = delete;
    MsEventHandler& operator=(const MsEventHandler&) = delete;

    // Answers the platform event handler id with the interface, others as FObject.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }
    CmObject* clone() const override { return nullptr; }

    bool initialize(int32 applicationMode) override;
    void terminate(bool keepPlacement) override;
    void start(UApplication* application) override;
    void runLoop() override;
    void stopLoop() override;
    void flush() override;
    void waitAndDispatch() override;
    bool isInputPending() override;
    bool waitKeyReleased(const UKeyCode& key) override;
    bool isDoubleClick() override;
    int32 charFromScanCode(int32 scanCode) override;
    bool getMousePosition(UPoint& point) override;
    void setMousePosition(const UPoint& point) override;
    int32 getMouseButtons() override;
    int32 getModifiers() override;
    bool isEscapePressed() override;
    bool enableScreenSaver(bool on) override;
    void cancelMode() override;
    void setModal(bool on) override;
    bool isMainThread() override;

    bool isLoopRunning() const { return loopRunning; }

    // Builds the key record of a key message: false for Caps Lock and for a key that gives
    // neither a key number nor a character. The record is the views' and key commands' form of
    // the stroke (platformkeys::strokeFor): a letter, digit or punctuation key its character, any
    // other key its key number. keys are the message's plat::KEYS_ bits: with KEYS_KNOWN the
    // stroke and the controller's modifiers take the modifiers noted there, else those held now.
    static bool translateKey(int64 lParam, uint32 virtualKey, UKeyCode& key, uint32 keys = 0);
    // The program's modifier set (kShiftKey, kAltKey, kControlKey) of a message's plat::KEYS_ bits.
    static int32 modifiersOfKeys(uint32 keys);

    // The frame window's procedure.
    static int64 frameWindowProc(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
    // The key filter every window procedure runs first: offers a key message once to the UI
    // controller; true when it consumed the key (an unhandled Alt is swallowed too).
    static bool filterKeyMessage(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
    // Translates and dispatches one message taken from the queue. With deferInput, key and
    // button-up messages go back to the end of the queue instead.
    static void dispatchMessage(const plat::Msg& msg, bool deferInput);
    // The UI window whose native window is hwnd, or the nearest child-window ancestor's; null.
    static UWindow* findWindowForHandle(plat::HWnd hwnd);
    // Gives the wheel steps of a wheel message to the window under the mouse; its answer, or
    // false when there is none.
    static bool routeMouseWheel(uint64 wParam, int64 lParam);
    // After a pointer move over a native child inside a UI window: a move event to that window.
    static void trackMouseOver(const plat::Msg& msg);
    // On every idle tick: an exit event to the window under the mouse once the pointer left it.
    static void checkMouseLeft();
    // On activation shows the floating windows hidden at deactivation, on deactivation hides
    // the visible ones, then tells the controller.
    static void showFloatingWindows(bool active);

    // Where a UI window is found for a native handle: the native windows install their lookup.
    // Null (the default) finds none.
    using WindowLookup = UWindow* (*)(plat::HWnd hwnd);
    static void setWindowLookup(WindowLookup lookup);

    // The frame window; 0 before initialize and after terminate.
    static plat::HWnd getFrameWindow();
    // Stands in a frame handle where the seam makes no windows (headless tests); 0 clears it.
    static void setFrameWindow(plat::HWnd frame);
    // The application window mode initialize was given (1 until then).
    static int32 getApplicationMode();
    // The frame window class name initialize registered.
    static const char8* getFrameClassName();
    // Set when the key filter declined a key, so that no window procedure offers it again.
    static bool isKeyOffered();
    static void setKeyOffered(bool offered);

    // Ids of the frame's timer and of its idle period.
    static constexpr uint64 kIdleTimerId = 1;
    static constexpr uint32 kIdleTimerMilliseconds = 10;
    // Timer messages flush takes at most.
    static constexpr int32 kFlushTimerMessages = 5;

private:
    MsEventHandler();
    ~MsEventHandler() override;

    bool loopRunning = false;
    bool screenSaverChanged = false;
    int32 savedScreenSaverSetting = 0;
    plat::Msg currentMessage;
    uint64 mainThreadId = 0;
};
