/*
 * Provides windows that close themselves on a press, on deactivation, when the mouse leaves or
 * after a delay, each rule switched by a popup flag. The input handlers post the close, while
 * onIdle closes directly once the timer has run out. runPopup records its popup as the running one
 * and stays in runLoopOf until the loop ends; PopupActivationGuard runs a child's loop on top of
 * an open popup. Notifications have no loop: showNotification opens a marked window, sets its
 * flags and returns.
 */
#include "sequencer/ui/window/popups/upopupwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

CMOBJECT_REGISTER_ABSTRACT(UPopupWindow, UWindow, 0)

namespace {

// Main thread only: the popup whose loop runs, null when none does.
UPopupWindow* runningPopup = nullptr;

int32 nowTick() {
    return static_cast<int32>(UController::getTickCount());
}

class NotificationFilter : public UWindowFilter {
public:
    bool accept(UWindow* window) override {
        // Only the presence of the mark counts, not its value.
        return findAttributeValue(static_cast<const UWindow*>(window)->getAttributeList(),
                                  UPopupWindow::kNotificationMark) != nullptr;
    }
};

} // namespace

UPopupWindow::UPopupWindow() = default;

UPopupWindow::UPopupWindow(const URect& frame, uint32 style, const char16* title)
    : UWindow(frame, style, title) {
    if (UScheme* scheme = getScheme())
        if (const UBrush* brush = scheme->getBrush(19)) setBackground(*brush);
}

bool UPopupWindow::constrainsToMonitors() const {
    return !hasPopupFlag(kFreeOfMonitors);
}

bool UPopupWindow::activate(bool active) {
    if (!active && hasPopupFlag(kCloseOnDeactivate)) {
        // The flag is cleared first, so a second deactivation before the posted close arrives does
        // not post another.
        setPopupFlag(kCloseOnDeactivate, false);
        // Deferred, so that the popup never goes inside its own handler.
        postClose(this);
        return true;
    }
    return UWindow::activate(active);
}

bool UPopupWindow::onMouseDown(const UPoint& where) {
    // runLoopOf gives an armed popup the mouse capture, so presses outside it can arrive here.
    // They count as a deactivation.
    if (hasPopupFlag(kCloseTimerArmed) && !hitTest(where)) {
        activate(false);
        return true;
    }
    if (hasPopupFlag(kCloseOnPress)) {
        postClose(this);
        return true;
    }
    const bool handled = UWindow::onMouseDown(where);
    // This test comes after the normal handling, so the views have already had the press. With
    // kCloseOnPress they never see it.
    if (hasPopupFlag(kCloseOnDoubleClick)) {
        UController* controller = UController::instance();
        if (controller && controller->isDoubleClick()) {
            postClose(this);
            return true;
        }
    }
    return handled;
}

bool UPopupWindow::onMouseMove(const UPoint& where) {
    if (!hasPopupFlag(kCloseOnLeave)) return UWindow::onMouseMove(where);
    return true;
}

bool UPopupWindow::onMouseEnter(const UPoint& where) {
    if (!hasPopupFlag(kCloseOnLeave)) return UWindow::onMouseEnter(where);
    if (!hitTest(where)) return false;
    // Coming back in time disarms the timer started by onMouseExit, so a short slip off the popup
    // does not close it.
    setAutoClose(0);
    return true;
}

bool UPopupWindow::onMouseExit(const UPoint& where) {
    if (!hasPopupFlag(kCloseOnLeave)) return UWindow::onMouseExit(where);
    UPoint mouse;
    UDesktop* desktop = UDesktop::instance();
    // The desktop's present mouse position decides, not the point passed in. An exit reported
    // while the mouse is still over the popup starts no timer.
    if (desktop && desktop->getMouseLocation(mouse)) {
        screenToWindow(mouse);
        if (!hitTest(mouse)) setAutoClose(kLeaveDelay);
    }
    return true;
}

void UPopupWindow::onIdle(int64 now) {
    if (!hasPopupFlag(kCloseTimerArmed)) return;
    // With a start at 1000 and a delay of 400 the popup stays at 1399 and may close from 1400 on.
    // The tick is cut to 32 bits to match closeStart.
    if (static_cast<int32>(now) - closeStart < closeDelay) return;
    UDesktop* desktop = UDesktop::instance();
    // The timer stays armed, so once the mouse is elsewhere the next idle call closes the popup
    // without a new delay.
    if (hasPopupFlag(kStayWhileUnderMouse) && desktop && desktop->getMouseWindow() == this) return;
    close();
}

// The flag and the desktop's idle calls are switched together, because onIdle needs both. A call
// while armed starts the delay afresh, and 0 or less disarms.
void UPopupWindow::setAutoClose(int32 ms) {
    UDesktop* desktop = UDesktop::instance();
    if (ms <= 0) {
        setPopupFlag(kCloseTimerArmed, false);
        if (desktop) desktop->enableIdle(this, false);
        return;
    }
    if (desktop) desktop->enableIdle(this, true);
    setPopupFlag(kCloseTimerArmed, true);
    closeDelay = ms;
    closeStart = nowTick();
}

UPopupWindow* UPopupWindow::getRunningPopup() {
    return runningPopup;
}

namespace {

// The loop of one popup, without mouse dispatching meanwhile; an armed popup holds the capture
// for the loop, which then goes to the remembered window or, for the running popup, nowhere.
void runLoopOf(UPopupWindow* popup, bool giveCaptureBack) {
    UController* controller = UController::instance();
    UDesktop* desktop = UDesktop::instance();
    // The earlier state is kept and dispatching is only turned on again if it was on, so a nested
    // loop leaves it off for the outer one.
    const bool dispatching = controller ? controller->setMouseDispatching(false) : false;
    UWindow* previousCapture = desktop ? desktop->getCaptureWindow() : nullptr;
    // Decided once before the loop: the timer may be disarmed while it runs, and the capture taken
    // here must still be given up.
    const bool captured = desktop && popup->hasPopupFlag(UPopupWindow::kCloseTimerArmed);
    if (captured) desktop->setCaptureWindow(popup);
    if (controller) controller->runPopupLoop(popup);
    if (captured) desktop->setCaptureWindow(giveCaptureBack ? previousCapture : nullptr);
    if (controller && dispatching) controller->setMouseDispatching(true);
}

} // namespace

bool UPopupWindow::runPopup(UPopupWindow* popup) {
    if (!popup) return false;
    // A second popup ends both: the new one is closed without a loop, and false tells the caller
    // so.
    if (runningPopup) {
        // Only one popup loop runs at a time.
        runningPopup->close();
        popup->close();
        return false;
    }
    // Recorded before the window opens, so code that runs during the opening already finds it
    // through getRunningPopup.
    runningPopup = popup;
    popup->setPopupFlag(kCloseOnDeactivate, true);
    popup->setStyle(kCloseOnEscape, true);
    if (!popup->isWindowOpen()) popup->open();
    popup->addRef();
    runLoopOf(popup, false);
    // Cleared before the release, which may delete the popup, so the pointer never outlives its
    // object.
    runningPopup = nullptr;
    popup->release();
    return true;
}

void UPopupWindow::closeNotification() {
    if (UDesktop* desktop = UDesktop::instance()) {
        NotificationFilter notifications;
        desktop->closeWindows(notifications);
    }
}

UPopupWindow* UPopupWindow::showNotification(const char16* text, int32 durationMs) {
    UDesktop* desktop = UDesktop::instance();
    // At most one notification is visible.
    closeNotification();
    auto* label = new ULabel(URect(FRect(0, 0, 10, 10)), text ? text : u"", 0,
                             ULabel::kAutoWidth | ULabel::kAutoHeight);
    UScheme* scheme = UScheme::getDefaultScheme();
    if (scheme) {
        UFont font(scheme->getTextStyle(8));
        font.setColor(scheme->getColor(13));
        label->setTextFont(font);
    }
    // Measured only after the font is set, as the label sizes itself to its text. A label of 80 by
    // 16 gives a popup of 90 by 20.
    FRect r = label->getFrameRect().rect;
    r = FRect(0, 0, r.getWidth() + 10, r.getHeight() + 4);
    label->setSize(URect(r), false);
    URect frame(r);
    if (desktop) desktop->centerWindowRect(frame);

    auto* popup = new UPopupWindow(frame, durationMs < 1 ? kFrame : kFrame | kNoActivate, nullptr);
    if (scheme)
        if (const UBrush* brush = scheme->getBrush(12)) popup->setBackground(*brush);
    setAttributeValueInt(popup->getAttributeList(), UPopupWindow::kNotificationMark, 1);
    popup->addSubView(label);
    if (!popup->open()) {
        // No window could be made (no display): nothing holds the popup but this reference.
        popup->release();
        return nullptr;
    }
    // Set only after the opening, so a deactivation during it cannot post a close.
    popup->setPopupFlag(kCloseOnDeactivate | kCloseOnPress, true);
    // Without a duration no timer runs, and the notification stays until it is pressed,
    // deactivated or replaced.
    if (durationMs > 0) popup->setAutoClose(durationMs);
    return popup;
}

PopupActivationGuard::PopupActivationGuard(UWindow* window) {
    // For null or another kind of window guarded stays null, and run falls back on the plain
    // runPopup.
    if (!window || !window->isTypeOf("UPopupWindow", true)) return;
    guarded = static_cast<UPopupWindow*>(window);
    // The guarded popup may close, and be let go by the window system, while the child runs:
    // the guard holds it until it has given the flag back.
    guarded->addRef();
    closedOnDeactivate = guarded->hasPopupFlag(UPopupWindow::kCloseOnDeactivate);
    // Opening the child takes the activation from this popup, which would post its own close if
    // the flag were still set.
    guarded->setPopupFlag(UPopupWindow::kCloseOnDeactivate, false);
}

PopupActivationGuard::~PopupActivationGuard() {
    if (!guarded) return;
    guarded->setPopupFlag(UPopupWindow::kCloseOnDeactivate, closedOnDeactivate);
    // One that closed meanwhile has no front to come back to.
    if (guarded->isWindowOpen()) guarded->bringToFront();
    guarded->release();
}

bool PopupActivationGuard::run(UPopupWindow* child) {
    if (!child) return false;
    if (!guarded) return UPopupWindow::runPopup(child);
    // runPopup is not used here: with the guarded popup running, it would close both. The running
    // popup therefore stays the outer one.
    child->setPopupFlag(UPopupWindow::kCloseOnDeactivate, true);
    child->addRef();
    if (!child->isWindowOpen()) child->open();
    // With true an armed child hands the capture back to the window that held it before, so the
    // outer popup's loop can go on.
    runLoopOf(child, true);
    child->release();
    return true;
}
