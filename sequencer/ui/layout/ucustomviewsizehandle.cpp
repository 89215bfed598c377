/*
 * Draws a resize handle as a single line whose opacity is driven from two sides: a polling timer
 * that runs while the hover value is not zero, and a fade animation that starts when it returns to
 * zero. Both end in setOpacity, which asks for the redraw. The animation steps do not set the
 * opacity directly: they write the fade value, and the handle, a dependent of that value, takes
 * the opacity from the change message. Polling and fade exclude each other, so starting one stops
 * the other first.
 */
#include "sequencer/ui/layout/ucustomviewsizehandle.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/utimer.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER(UCustomViewSizeHandle, UView, 0)

namespace {

// The palette entry the line is drawn in ("white").
constexpr int32 kLineColour = 1;

int32 directionOf(const URect& rect, bool upright) {
    (void)rect;
    return upright ? 1 : 0;
}

} // namespace

UCustomViewSizeHandle::UCustomViewSizeHandle() : UCustomViewSizeHandle(URect(), nullptr) {}

// The two calls get opposite flags, so exactly one direction argument is 1: a 4 x 100 frame passes
// 1 and 0, a 100 x 4 frame 0 and 1. A square frame counts as upright, as in isUpright.
UCustomViewSizeHandle::UCustomViewSizeHandle(const URect& rect, UValue* hover)
    : USizeHandle(rect, directionOf(rect, rect.rect.getHeight() >= rect.rect.getWidth()),
                  directionOf(rect, rect.rect.getHeight() < rect.rect.getWidth()), true),
      hoverValue(hover), fadeValue(new UIntValue(0, kFadeMax)) {
    if (hoverValue) {
        hoverValue->addRef();
        hoverValue->addDependent(this);
    }
    fadeValue->addDependent(this);
}

// Shares the hover value but gets a fade value of its own, no timer and opacity 0, so the copy's
// line stays undrawn until the hover value changes.
UCustomViewSizeHandle::UCustomViewSizeHandle(const UCustomViewSizeHandle& other)
    : UCustomViewSizeHandle(other.getFrameRect(), other.hoverValue) {}

UCustomViewSizeHandle::~UCustomViewSizeHandle() {
    UAnimationTimer::remove(this);
    stopTimer();
    if (hoverValue) {
        hoverValue->removeDependent(this);
        hoverValue->release();
    }
    fadeValue->removeDependent(this);
    fadeValue->release();
}

// The interface is served by a member whose addRef and release go to the handle; the reference
// taken here therefore counts on the handle itself.
tresult UCustomViewSizeHandle::queryInterface(const TUID& id, void** obj) {
    if (obj && id == IAnimationTarget::iid) {
        addRef();
        *obj = static_cast<IAnimationTarget*>(&fadePart);
        return kResultOk;
    }
    return USizeHandle::queryInterface(id, obj);
}

bool UCustomViewSizeHandle::isUpright() const {
    const FRect& frame = getFrameRect().rect;
    return frame.getHeight() >= frame.getWidth();
}

void UCustomViewSizeHandle::stopTimer() {
    if (!timer) return;
    UTimer* running = timer;
    // Cleared before the stop, so that a tick or call coming in meanwhile finds no running timer.
    timer = nullptr;
    UTimer::stop(running);
}

void UCustomViewSizeHandle::setOpacity(double value) {
    const auto stored = static_cast<uint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
    // An opacity of 0.6 is stored as 39321 of 65535. An unchanged stored value returns before the
    // redraw, so a resting pointer does not repaint the line at each poll.
    if (stored == opacity) return;
    opacity = stored;
    invalidate();
}

void UCustomViewSizeHandle::notify(CmObject* sender, int32 message) {
    if (message != UValue::kChanged || !sender) {
        USizeHandle::notify(sender, message);
        return;
    }
    if (sender == hoverValue) {
        if (hoverValue->getValue() != 0) {
            stopTimer();
            // A fade still running would dim the line the polling shows again.
            UAnimationTimer::remove(this);
            timer = new UTimer(this, kTimerId, kPollInterval);
        } else {
            stopTimer();
            UAnimationTimer::remove(this);
            // Starts from the opacity shown now, in percent: about 0.45 on the line gives a fade
            // from 45 down to 0.
            animateLinear(&fadePart, 0, getOpacity() * 100.0, 0, kFadeDuration, this);
        }
    } else if (sender == fadeValue) {
        setOpacity(fadeValue->getValue() / 100.0);
    }
}

bool UCustomViewSizeHandle::FadePart::setAnimatedValue(int32, double value) {
    if (!std::isfinite(value)) return false;
    owner->fadeValue->setValue(static_cast<int32>(std::lround(value)));
    return true;
}

int32 UCustomViewSizeHandle::handleMessage(FMessage* message) {
    if (message && message->isMessage(UTimer::kTimerMessage) && timer &&
        message->getObject(UTimer::kTimerMessage) == timer) {
        poll();
        return 1;
    }
    return USizeHandle::handleMessage(message);
}

void UCustomViewSizeHandle::poll() {
    UPoint mouse;
    if (!getMousePosition(mouse)) return;
    // Coordinate 0 is the leading edge and both sides of it count alike: 0 px gives 0.6, 60 px
    // gives 0.3, and 120 px or more gives 0.
    const double distance = std::abs(static_cast<double>(isUpright() ? mouse.x : mouse.y));
    setOpacity(kMaxOpacity * (1.0 - std::clamp(distance / kReach, 0.0, 1.0)));
}

bool UCustomViewSizeHandle::draw(const URect& update) {
    if (opacity > 0) {
        UDrawPort port(this);
        const UColor palette(kLineColour);
        const UColor colour(palette.red, palette.green, palette.blue, opacity);
        port.setPen(UPen(colour, 1));
        const int32 w = getClientWidth();
        const int32 h = getClientHeight();
        if (!isUpright()) {
            port.moveTo(UPoint(4, 1));
            port.lineTo(UPoint(w - 4, 1));
        } else {
            port.moveTo(UPoint(1, 8));
            port.lineTo(UPoint(1, h - 9));
        }
    }
    return USizeHandle::draw(update);
}
