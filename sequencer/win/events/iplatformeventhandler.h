// `IPlatformEventHandler`: what the window system asks of the platform to run its loop. The UI
// controller never reads X events itself; it calls this interface to make and tear down the
// hidden frame window (which also decides the single-instance hand-over), to run, stop and
// step the main loop, to flush pending work during a long operation, and to read the pointer
// and keyboard state. `MsEventHandler` implements it over the seam.
//
// The window system reaches the handler only through `platformEventHandler`, which tests point
// at a fake with `setPlatformEventHandler`. Main thread only (`isMainThread` tells).
#pragma once

#include "sequencer/base/objects/fobject.h"

class UApplication;
class UKeyCode;
class UPoint;

class IPlatformEventHandler : public FUnknown {
public:
    // {33E81A69-057F-4EB7-942E-8A6FB35751DB}
    static constexpr TUID iid = makeTUID(0x33E81A69, 0x057F4EB7, 0x942E8A6F, 0xB35751DB);

    // Mouse button bits of getMouseButtons, after the user's button swap.
    enum MouseButton : int32 { kPrimaryButton = 1, kMiddleButton = 2, kSecondaryButton = 4 };
    // Modifier bits of getModifiers, as UKeyCode's modifiers.
    enum Modifier : int32 { kShiftKey = 1, kAltKey = 2, kControlKey = 4 };

    // Makes the hidden frame window and runs the single-instance check for the application
    // window mode. False when a running instance took this start's document (the process then
    // quits without a window) or when the frame cannot be made.
    virtual bool initialize(int32 applicationMode) = 0;
    // Stops the frame's idle timer, restores the screen saver setting, saves the frame placement
    // unless keepPlacement, and destroys the frame.
    virtual void terminate(bool keepPlacement) = 0;
    // Shows the frame where the mode shows it, opens the command line's document, brings the UI
    // to the front and calls the application's started hook.
    virtual void start(UApplication* application) = 0;
    // Dispatches one event after the other until stopLoop.
    virtual void runLoop() = 0;
    virtual void stopLoop() = 0;
    // Idle step, a few timers, paints and pointer moves, then one more event; keys and button
    // releases met on the way wait for the main loop.
    virtual void flush() = 0;
    // Waits for the next event and dispatches it; a fault while it is handled is reported and
    // the loop goes on.
    virtual void waitAndDispatch() = 0;
    virtual bool isInputPending() = 0;
    // While the key stays held: pumps and swallows its auto-repeat. False for a key that cannot
    // be found on the keyboard.
    virtual bool waitKeyReleased(const UKeyCode& key) = 0;
    // Right after a primary press: whether a second press follows within the double-click time
    // and 3 pixels.
    virtual bool isDoubleClick() = 0;
    // The character the keyboard layout gives for a hardware scan code.
    virtual int32 charFromScanCode(int32 scanCode) = 0;
    // Screen coordinates; true.
    virtual bool getMousePosition(UPoint& point) = 0;
    virtual void setMousePosition(const UPoint& point) = 0;
    virtual int32 getMouseButtons() = 0;
    // The modifiers held now (not the stored state of the last event).
    virtual int32 getModifiers() = 0;
    virtual bool isEscapePressed() = 0;
    // Remembers the system setting at the first change and restores it in terminate; true.
    virtual bool enableScreenSaver(bool on) = 0;
    // Ends any pointer capture or menu tracking of the frame.
    virtual void cancelMode() = 0;
    // Called around modal loops; nothing on this platform.
    virtual void setModal(bool on) = 0;
    virtual bool isMainThread() = 0;

protected:
    ~IPlatformEventHandler() = default;
};

// The handler the window system uses: the one set with setPlatformEventHandler, else the
// platform's own (null until the seam's MsEventHandler joins the accessor).
IPlatformEventHandler* platformEventHandler();
// Replaces the handler (tests give a fake); null goes back to the platform's own. Holds no
// reference: the caller keeps the handler alive while it is set.
void setPlatformEventHandler(IPlatformEventHandler* handler);
