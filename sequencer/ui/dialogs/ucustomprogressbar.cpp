/*
 * Two progress bars, one drawn through the scheme and one that drives a platform control. In both,
 * the `kBusy` style bit decides whether a ticking helper exists: an animation for the drawn bar, a
 * timer for the platform bar. Constructors and `setStyle` bring the helper into line with the bit,
 * and the destructors stop it before the bar goes. While the helper runs, its ticks move the
 * display; otherwise the value's normalised position is shown.
 */
#include "sequencer/ui/dialogs/ucustomprogressbar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/dialogs/uprogressintvalue.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/layout/uanimation.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/win/window/mscontrol.h"

#include <cstdio>

CMOBJECT_REGISTER(UCustomProgressBar, UControl, 0)
CMOBJECT_REGISTER(UPlatformProgressBar, UPlatformControl, 0)

namespace {

// A progress value of the bar's own, handed over with the one reference the bar then holds.
UValue* ownProgressValue(UValue* given) {
    return given ? given : new UProgressIntValue;
}

// The busy block moving to and fro across the bar, 0.03 of it a step; it never ends by itself.
class BusyAnimation : public UAnimation {
public:
    explicit BusyAnimation(UCustomProgressBar* bar) : UAnimation(bar, UCustomProgressBar::kBusyInterval) {}
    // There is no copy to be had: a copied bar makes its own animation in `updateBusy`.
    CmObject* clone() const override { return nullptr; }

    // The argument is ignored, so each call moves a fixed distance. Clamping at the ends keeps the
    // position within 0 to 1: 33 steps reach 0.99, the 34th would give 1.02, so it lands on 1 and
    // turns. One way across thus takes 34 steps, about 1.36 s at 40 ms.
    bool step(int32) override {
        if (up) {
            position += UCustomProgressBar::kBusyStep;
            if (position >= 1.0f) {
                position = 1.0f;
                up = false;
            }
        } else {
            position -= UCustomProgressBar::kBusyStep;
            if (position <= 0.0f) {
                position = 0.0f;
                up = true;
            }
        }
        invalidateTarget(false);
        return true;
    }
    // Uses the dialog scheme, not the bar's own, and never passes text. Without a scheme nothing
    // is drawn and the result is false.
    bool draw(UDrawDevice& port, const URect& rect) override {
        UScheme* scheme = UScheme::getDialogScheme();
        if (!scheme) return false;
        scheme->drawProgress(port, rect, position, true, nullptr);
        return true;
    }

    float position = 0.0f;
    bool up = true;
};

} // namespace

// --- UCustomProgressBar ---

UCustomProgressBar::UCustomProgressBar() : UCustomProgressBar(URect(), 0) {}

UCustomProgressBar::UCustomProgressBar(const URect& frame, UValue* value, uint32 style)
    : UControl(frame, nullptr, value, style) {
    updateBusy();
}

UCustomProgressBar::UCustomProgressBar(const URect& frame, uint32 style)
    : UControl(frame, nullptr, ownProgressValue(nullptr), style) {
    // The control took its own reference on the value made for it.
    getValue()->release();
    updateBusy();
}

// `busy` is not copied: it starts null, and `updateBusy` then makes an animation that targets this
// bar.
UCustomProgressBar::UCustomProgressBar(const UCustomProgressBar& other) : UControl(other) {
    updateBusy();
}

UCustomProgressBar::~UCustomProgressBar() {
    if (busy) {
        // Stopped first, so that no later step can invalidate a bar that is gone.
        busy->stop();
        busy->release();
    }
}

void UCustomProgressBar::setStyle(uint32 bits) {
    // The base must store the bits first, because `updateBusy` reads them back through `getStyle`.
    UControl::setStyle(bits);
    updateBusy();
    invalidate();
}

// Acts only when the style bit and the pointer disagree, so repeated calls neither restart nor
// double the animation.
void UCustomProgressBar::updateBusy() {
    const bool wanted = (getStyle() & kBusy) != 0;
    if (wanted && !busy) {
        busy = new BusyAnimation(this);
        busy->start();
    } else if (!wanted && busy) {
        UAnimation* going = busy;
        // Cleared before the stop, so that code reached from there already sees a bar without an
        // animation.
        busy = nullptr;
        going->stop();
        going->release();
    }
}

float UCustomProgressBar::getBusyPosition() const {
    // The cast holds because `updateBusy` is the only place that sets a non-null `busy`, and it
    // makes a `BusyAnimation`.
    return busy ? static_cast<BusyAnimation*>(busy)->position : 0.0f;
}

float UCustomProgressBar::shownPosition(String& text) const {
    text = String();
    UValue* value = getValue();
    if (!value || value->getMax() == value->getMin()) return -1.0f;
    const float position = value->plugGetNormalized();
    // Written as a negation so that NaN also gives the empty bar; `position < 0` would let it
    // through.
    if (!(position >= 0.0f)) return -1.0f;
    if ((getStyle() & kNoText) == 0) {
        char percent[16];
        // The cast truncates: 0.256 shows as "25 %", and 100 % appears only once the position
        // reaches 1.
        std::snprintf(percent, sizeof percent, "%d %%", static_cast<int>(position * 100.0f));
        text = String(percent);
    }
    return position;
}

bool UCustomProgressBar::drawSubViews(const URect&) {
    UScheme* scheme = getScheme();
    if (!scheme) return true;
    UDrawPort port(this);
    FRect client(0, 0, getClientRect().rect.getWidth(), getClientRect().rect.getHeight());
    if (getStyle() & kFrame) {
        scheme->drawElement(port, URect(client), UScheme::kDataField, nullptr);
        // A 100 by 20 bar keeps 2, 2, 98, 18 for the progress, an area of 96 by 16. The busy block
        // gets the same inset.
        client = FRect(client.left + 2, client.top + 2, client.right - 2, client.bottom - 2);
    }
    if (busy) {
        busy->draw(port, URect(client));
        return true;
    }
    String text;
    const float position = shownPosition(text);
    scheme->drawProgress(port, URect(client), position, false, text.isEmpty() ? nullptr : text.text16());
    return true;
}

// --- UPlatformProgressBar ---

UPlatformProgressBar::UPlatformProgressBar() : UPlatformProgressBar(URect(), 0) {}

UPlatformProgressBar::UPlatformProgressBar(const URect& frame, UValue* value, uint32 style)
    : UPlatformControl(frame, nullptr, value ? value : ownProgressValue(nullptr), style) {
    // Only a value made here has a creation reference to drop; a caller's value keeps the caller's
    // reference.
    if (!value) getValue()->release();
    updateTimer();
}

UPlatformProgressBar::UPlatformProgressBar(const URect& frame, uint32 style)
    : UPlatformProgressBar(frame, nullptr, style) {}

UPlatformProgressBar::UPlatformProgressBar(const UPlatformProgressBar& other) : UPlatformControl(other) {
    updateTimer();
}

UPlatformProgressBar::~UPlatformProgressBar() {
    if (timer) {
        UTimer* running = timer;
        timer = nullptr;
        UTimer::stop(running);
    }
}

void UPlatformProgressBar::setStyle(uint32 bits) {
    UPlatformControl::setStyle(bits);
    // The platform control is told after the base has the new bits and before the timer can start
    // ticking.
    if (IPlatformControl* platform = getPlatformControl()) platform->updateStyle();
    updateTimer();
}

void UPlatformProgressBar::updateTimer() {
    const bool wanted = (getStyle() & kBusy) != 0;
    if (wanted && !timer) {
        timer = new UTimer(this, 1, kBusyInterval);
    } else if (!wanted && timer) {
        UTimer* running = timer;
        timer = nullptr;
        UTimer::stop(running);
    }
}

// Dropping value changes here leaves the pace of the busy display to the timer. Other senders and
// messages still reach the base.
void UPlatformProgressBar::notify(CmObject* sender, int32 message) {
    // Message 1 is a change of the value; the value going away still rebinds.
    if ((getStyle() & kBusy) && sender == getValue() && message == 1) return;
    UPlatformControl::notify(sender, message);
}

int32 UPlatformProgressBar::handleMessage(FMessage* message) {
    // The tick counts as handled even while there is no platform control to move.
    if (message && message->isMessage(UTimer::kTimerMessage)) {
        if (IPlatformControl* platform = getPlatformControl()) platform->setValue(getValue());
        return 1;
    }
    return UPlatformControl::handleMessage(message);
}
