/*
 * Carries out entries and leaves with two timers that each act once. The window's handler calls
 * track to store the point and state, then startEntry or startLeave; the timer's message comes
 * back through handleMessage to enterStep or leaveStep, which write the value. A timer pointer
 * that is not null means that step is pending, so each stop also clears the pointer.
 */
#include "sequencer/ui/layout/uhoverpad.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/layout/uhoverhandler.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/desktop/udesktop.h"

CMOBJECT_REGISTER(UHoverPad, UControl, 0)

namespace {

// Whether the point lies in the client area (right and bottom exclusive).
bool insideClient(const UView& view, const FPoint& p) {
    return p.x >= 0 && p.y >= 0 && p.x < view.getClientWidth() && p.y < view.getClientHeight();
}

// Takes the pointer by reference so that the caller's member becomes null along with the stop.
void dropTimer(UTimer*& timer) {
    if (!timer) return;
    UTimer::stop(timer);
    timer = nullptr;
}

} // namespace

UHoverPad::UHoverPad() : UControl(URect(), nullptr, nullptr, 0) {}

UHoverPad::UHoverPad(const URect& frame, UValue* value, uint32 style, int32 showDelay, int32 hideDelay,
                     int32 setting)
    : UControl(frame, nullptr, value, style), showDelay(showDelay <= 0 ? kDefaultShowDelay : showDelay),
      hideDelay(hideDelay <= 0 ? kDefaultHideDelay : hideDelay), setting(setting) {}

UHoverPad::UHoverPad(const UHoverPad& other)
    : UControl(other), showDelay(other.showDelay), hideDelay(other.hideDelay), setting(other.setting) {}

UHoverPad::~UHoverPad() {
    dropTimer(enterTimer);
    dropTimer(leaveTimer);
}

void UHoverPad::setValueEdited(int32 to) {
    getValue()->getPlug()->setValueEdited(to);
}

// A pending entry counts, so further polls during the show delay do not ask for another one.
bool UHoverPad::isHovering() const {
    return getValue()->getValue() != 0 || enterTimer != nullptr;
}

void UHoverPad::startEntry() {
    if (enterTimer) return;
    // Modifiers are tested only here, not when the timer fires. Without one nothing is started,
    // and a later pass with the mouse inside tries again.
    if (getStyle() & kModified) {
        const UController* ui = UController::instance();
        if (!ui || (ui->getModifiers() & (UKeyCode::kShift | UKeyCode::kAlternate | UKeyCode::kControl)) == 0)
            return;
    }
    enterTimer = new UTimer(this, kEnterTimerId, (getStyle() & kHesitate) ? showDelay : kImmediateMs);
}

void UHoverPad::startLeave() {
    dropTimer(enterTimer);
    // A running leave keeps its deadline. Passes of a moving mouse come every 100 ms, so
    // restarting a 500 ms delay each time would put the leave off for as long as the mouse moves.
    if (!leaveTimer)
        leaveTimer = new UTimer(this, kLeaveTimerId, (getStyle() & kPersist) ? hideDelay : kImmediateMs);
}

bool UHoverPad::track(const UPoint& windowPoint, bool pressed) {
    UPoint p(windowPoint);
    windowToClient(p);
    lastPoint = FPoint(p.x, p.y);
    hoverState = 0;
    if (insideClient(*this, lastPoint)) hoverState |= kInside;
    if (pressed) hoverState |= kPressed;
    return (hoverState & kInside) != 0;
}

void UHoverPad::resetHover() {
    dropTimer(enterTimer);
    dropTimer(leaveTimer);
    // The handler may reset on every poll, so a value already at 0 is not edited again.
    if (getValue()->getValue() != 0) setValueEdited(0);
}

int32 UHoverPad::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UDesktop::kWheelMessage)) return 0;
    if (!message->isMessage(UTimer::kTimerMessage)) return UControl::handleMessage(message);
    CmObject* object = message->getObject(UTimer::kTimerMessage);
    if (!object || !object->isTypeOf("UTimer")) return 1;
    // Timers are told apart by identity; a message from a timer that is no longer held does
    // nothing but still counts as handled.
    if (object == enterTimer)
        enterStep();
    else if (object == leaveTimer)
        leaveStep();
    return 1;
}

void UHoverPad::enterStep() {
    dropTimer(enterTimer);
    // With a button held the last tracked point decides. Otherwise the mouse is read again,
    // because it may have left since the poll that started the entry.
    if (hoverState & kPressed) {
        if (insideClient(*this, lastPoint)) setValueEdited(setting);
        return;
    }
    UPoint now(0, 0);
    if (!getMousePosition(now)) now = UPoint(0, 0);
    if (insideClient(*this, FPoint(now.x, now.y))) setValueEdited(setting);
}

void UHoverPad::leaveStep() {
    dropTimer(leaveTimer);
    setValueEdited(0);
}

void UHoverPad::attached(UView* parent) {
    if (HoverHandler* handler = HoverHandler::forWindow(getWindow())) handler->addPad(this);
    UControl::attached(parent);
}

void UHoverPad::removed(UView* parent) {
    if (getStyle() & kOffOnRemove) setValueEdited(0);
    // Only a handler already there: a window on its way out makes no new one.
    if (HoverHandler* handler = HoverHandler::forWindow(getWindow(), false)) handler->removePad(this);
    UControl::removed(parent);
}
