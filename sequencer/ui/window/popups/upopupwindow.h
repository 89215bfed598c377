// `UPopupWindow`: the small window that menus, sliders, tool popups and notifications open (type
// 3). A popup may run its own event loop (`runPopup`, one at a time) and closes itself by its
// state flags: when it loses the activation, at a press, at a double click, after a delay, or
// 500 ms after the mouse left it. A notification is a popup with one text label, centred, that
// goes after a given time or at the next click; at most one is visible.
//
// `PopupActivationGuard` lets an open popup run a further popup without closing itself when the
// child takes the activation, and brings it back to the front afterwards.
//
// An open popup holds itself like every window and is released by the window system when it
// closes. Main thread only.
#pragma once

#include "sequencer/ui/window/windows/uwindow.h"

class UPopupWindow : public UWindow {
public:
    CMOBJECT_CLASS(UPopupWindow, UWindow)

    // The window attribute that marks a notification popup.
    static constexpr const char8* kNotificationMark = "isPopupMsg";

    // The popup meanings of the window state flags.
    enum PopupFlags : uint32 {
        kCloseOnDeactivate = 0x1000,
        kCloseTimerArmed = 0x2000, // closeDelay after closeStart; the running popup holds the capture
        kCloseOnPress = 0x4000,
        kCloseOnDoubleClick = 0x8000,
        kStayWhileUnderMouse = 0x10000,
        kFreeOfMonitors = 0x20000,
        kCloseOnLeave = 0x40000,
    };
    // The delay after the mouse left a kCloseOnLeave popup.
    static constexpr int32 kLeaveDelay = 500;

    UPopupWindow();
    // Its background is brush 19 of its scheme.
    UPopupWindow(const URect& frame, uint32 style, const char16* title);

    int32 getWindowType() const override { return kPopup; }
    bool canClose() override { return true; }
    bool constrainsToMonitors() const override;
    // Deactivated with kCloseOnDeactivate: the flag is cleared and the close posted.
    bool activate(bool active) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    // Closes when the armed delay has passed (not while under the mouse with kStayWhileUnderMouse).
    void onIdle(int64 now) override;

    // ms <= 0 disarms the close timer; otherwise it is armed with ms from now.
    void setAutoClose(int32 ms);
    int32 getCloseDelay() const { return closeDelay; }
    int32 getCloseStart() const { return closeStart; }
    bool hasPopupFlag(uint32 flag) const { return (getStateFlags() & flag) != 0; }
    void setPopupFlag(uint32 flag, bool on) { setStateFlags(flag, on); }

    // Runs the popup's event loop until it closes; false (both closed) while another popup runs.
    static bool runPopup(UPopupWindow* popup);
    // The popup whose loop runs now, or null.
    static UPopupWindow* getRunningPopup();
    // Closes the visible notification, shows a new one with the text and answers it (the window
    // system holds it); null when no window can be made for it. durationMs < 1: it stays until it
    // is clicked or loses the activation.
    static UPopupWindow* showNotification(const char16* text, int32 durationMs);
    // Closes the visible notification, if any (the end of what it told, such as a save).
    static void closeNotification();

private:
    int32 closeDelay = 0;
    int32 closeStart = 0;
};

class PopupActivationGuard {
public:
    // window: the popup that opens a further one; anything else guards nothing.
    explicit PopupActivationGuard(UWindow* window);
    // Gives the guarded popup its close-on-deactivation flag back and brings it to the front.
    ~PopupActivationGuard();
    PopupActivationGuard(const PopupActivationGuard&) = delete;
    PopupActivationGuard& operator=(const PopupActivationGuard&) = delete;

    // Runs the child popup's loop while the guarded one stays open; without a guarded popup
    // this is runPopup.
    bool run(UPopupWindow* child);

private:
    UPopupWindow* guarded = nullptr;
    bool closedOnDeactivate = false;
};
