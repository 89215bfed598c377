/*
 * Blinks a switch by toggling its pressed flag from the controller's idle messages. notify decides
 * whether blinking should run, whenever a value it hears from changes, and startBlinking and
 * stopBlinking keep the kBlinking flag and the idle registration in step. handleMessage then
 * derives the highlight from the tick count, so no phase is stored.
 */
#include "sequencer/ui/controls/buttons/ublinkswitch.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"

CMOBJECT_REGISTER(UBlinkSwitch, USwitch, 0)

namespace {

constexpr int32 kMillisecondsPerMinute = 60000;

} // namespace

// A rate of 120 gives 500 ms and 70000 truncates to 0; the test also keeps a rate of 0 out of the
// division.
int32 UBlinkSwitch::intervalForRate(int32 ratePerMinute) {
    return ratePerMinute > 0 ? kMillisecondsPerMinute / ratePerMinute : 0;
}

UBlinkSwitch::UBlinkSwitch() = default;

UBlinkSwitch::UBlinkSwitch(const URect& size, UBitmap* bitmap, UValue* value, UValue* blinkValue,
                           UValue* rateValue, int32 ratePerMinute)
    : USwitch(size, value, bitmap, kOnOff | kImmediate), blinkValue(blinkValue), rateValue(rateValue),
      interval(intervalForRate(ratePerMinute)) {
    if (blinkValue) blinkValue->addDependent(this);
    if (rateValue) rateValue->addDependent(this);
    // Calling notify directly evaluates the present values, so a switch that should blink starts
    // without waiting for a change. A rate value then replaces the interval taken from
    // ratePerMinute.
    if (blinkValue) notify(blinkValue, UValue::kChanged);
    if (rateValue) notify(rateValue, UValue::kChanged);
}

UBlinkSwitch::UBlinkSwitch(const UBlinkSwitch& other)
    : USwitch(other), blinkValue(other.blinkValue), rateValue(other.rateValue), interval(other.interval) {
    // The copy is not registered for idle messages. With the flag left set, notify would take it
    // as blinking already and would not register it.
    flags &= ~kBlinking;
    // The copy holds no references on the values either, so it depends on them as well: it
    // blinks with them and is told when the blink value goes away.
    if (blinkValue) blinkValue->addDependent(this);
    if (rateValue) rateValue->addDependent(this);
    if (blinkValue) notify(blinkValue, UValue::kChanged);
}

UBlinkSwitch::~UBlinkSwitch() {
    // The idle listener has to go before the object does, or the controller would keep a pointer
    // to a destroyed switch.
    if (isBlinking())
        if (UController* ui = UController::instance()) ui->removeIdleListener(this);
    if (blinkValue) blinkValue->removeDependent(this);
    if (rateValue) rateValue->removeDependent(this);
}

void UBlinkSwitch::startBlinking() {
    if (UController* ui = UController::instance()) ui->addIdleListener(this);
    flags |= kBlinking;
}

void UBlinkSwitch::stopBlinking(bool redrawIt) {
    flags &= ~kBlinking;
    if (UController* ui = UController::instance()) ui->removeIdleListener(this);
    if (!redrawIt) return;
    setPressed(false);
    redraw();
}

void UBlinkSwitch::notify(CmObject* sender, int32 message) {
    // The interval is updated before the blink test below, so a new rate takes effect in the same
    // call.
    if (rateValue && sender == rateValue && message == UValue::kChanged)
        interval = intervalForRate(rateValue->getValue());
    if (blinkValue && sender == blinkValue && message == UValue::kDestroyed) {
        if (isBlinking()) stopBlinking(false);
        blinkValue->removeDependent(this);
        blinkValue = nullptr;
    }
    // Any change message leads here, also one from the switch's own value. Without a blink value,
    // blinking does not start.
    if (message == UValue::kChanged && blinkValue) {
        UValue* value = getValue();
        const bool on = value->getValue() != value->getMin();
        const bool held = blinkValue->getValue() != blinkValue->getMin();
        // A period below 1 ms means the switch does not blink.
        if (!isBlinking()) {
            if (on && !held && interval >= 1) startBlinking();
        } else if (!on || held || interval < 1) {
            stopBlinking(true);
        }
    }
    USwitch::notify(sender, message);
}

int32 UBlinkSwitch::handleMessage(FMessage* message) {
    if (message && message->isMessage(IMainLoop::kIdleMessage)) {
        // With an interval of 500, remainders 0 to 250 show the normal frame and 251 to 499 the
        // pressed one. The test for 1 comes first because a remainder by 0 is undefined.
        const bool pressed = interval >= 1 && static_cast<int32>(UController::getTickCount() %
                                                                 uint32(interval)) > interval / 2;
        // Redraws when the highlight flips, not at every idle step.
        if (pressed != ((flags & kPressed) != 0)) {
            setPressed(pressed);
            redraw();
        }
        return 1;
    }
    return USwitch::handleMessage(message);
}
