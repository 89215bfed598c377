/*
 * Shows a value as one frame of a bitmap strip, with an optional overlay centred on top. The
 * value's range divides the strip into equal frames, and draw picks the frame by the value's
 * distance from its minimum. With the blink style, notify starts or stops a timer as the value
 * leaves or returns to zero, and each timer message flips blinkOn, which draw reads to choose
 * between the value's frame and frame 0. The display holds a reference on each of its bitmaps.
 */
#include "sequencer/ui/controls/displays/ubitmapdisplay.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>

CMOBJECT_REGISTER(UBitmapDisplay, UControl, 0)

namespace {

void hold(UBitmap* bitmap) {
    if (bitmap) bitmap->addRef();
}

// Takes the pointer by reference so that it is null once the reference is given up.
void drop(UBitmap*& bitmap) {
    if (bitmap) bitmap->release();
    bitmap = nullptr;
}

} // namespace

UBitmapDisplay::UBitmapDisplay() = default;

UBitmapDisplay::UBitmapDisplay(const URect& size, UValue* value, UBitmap* strip, uint32 style,
                               UBitmap* overlay, UBitmap* activeOverlay)
    : UControl(size, nullptr, value, style), strip(strip), overlay(overlay), activeOverlay(activeOverlay) {
    hold(strip);
    hold(overlay);
    hold(activeOverlay);
}

// The copy takes its own references on the shared bitmaps; the blink timer is not taken over.
UBitmapDisplay::UBitmapDisplay(const UBitmapDisplay& other)
    : UControl(other), overlayOffset(other.overlayOffset), strip(other.strip), overlay(other.overlay),
      activeOverlay(other.activeOverlay) {
    hold(strip);
    hold(overlay);
    hold(activeOverlay);
}

UBitmapDisplay::~UBitmapDisplay() {
    drop(strip);
    drop(overlay);
    drop(activeOverlay);
    // The timer was made with this display as its target, so it must not run on after it.
    stopBlinking();
}

void UBitmapDisplay::stopBlinking() {
    if (!blinkTimer) return;
    UTimer::stop(blinkTimer);
    // notify tests this pointer to decide between restarting the timer and making a new one.
    blinkTimer = nullptr;
}

void UBitmapDisplay::redrawIfShowing() {
    if (isWindowOpen() && isShowing()) redraw();
}

void UBitmapDisplay::setOverlay(UBitmap* bitmap) {
    // Held before the old one is dropped, so setting the same bitmap again cannot free it in
    // between.
    hold(bitmap);
    drop(overlay);
    overlay = bitmap;
    redrawIfShowing();
}

void UBitmapDisplay::setActiveOverlay(UBitmap* bitmap) {
    hold(bitmap);
    drop(activeOverlay);
    activeOverlay = bitmap;
    redrawIfShowing();
}

bool UBitmapDisplay::draw(const URect&) {
    if (!strip) return true;
    UValue* value = getValue();
    const uint32 style = getStyle();
    const bool enabled = value->plugIsEnabled();
    if ((style & kHideDisabled) && !enabled) return true;

    int32 index = value->getValue() - value->getMin();
    // The dark phase of blinking shows the frame of the minimum; the overlay below is not
    // affected.
    if ((style & kBlink) && !blinkOn) index = 0;
    const int16 mode = (style & kDrawDisabled) && !enabled ? UBitmap::kDisabled : UBitmap::kPlain;
    // A range that is not one at all still shows the strip as one frame.
    const int32 states = std::max(value->getMax() - value->getMin() + 1, 1);
    const int32 width = getClientWidth();
    const int32 height = getClientHeight();
    FRect source;
    if (style & kHorizontalFrames) {
        // With values 0 to 3 and a strip 80 wide, each frame is 20 wide and value 2 starts at 40.
        // The source has the client's size, not the frame's, so a view larger than a frame takes
        // in part of the next one.
        const int32 frameWidth = strip->getWidth() / states;
        source = FRect(index * frameWidth, 0, index * frameWidth + width, height);
    } else {
        const int32 frameHeight = strip->getHeight() / states;
        source = FRect(0, index * frameHeight, width, index * frameHeight + height);
    }
    UDrawPort port(this);
    const FRect client(0, 0, width, height);
    port.drawBitmap(strip, URect(source), URect(client), mode);

    // The active overlay replaces the plain one while the value is not zero; without an active
    // overlay the plain one stays.
    UBitmap* top = activeOverlay && value->getValue() != 0 ? activeOverlay : overlay;
    if (top) {
        FRect place(0, 0, top->getWidth(), top->getHeight());
        place.centerIn(client);
        port.drawBitmapAt(top, UPoint(place.left + overlayOffset.x, place.top + overlayOffset.y), mode);
    }
    return true;
}

void UBitmapDisplay::notify(CmObject* sender, int32 message) {
    UValue* value = getValue();
    if ((getStyle() & kBlink) && sender == value && message == UValue::kChanged) {
        if (value->getValue() != 0) {
            // Each change to a non-zero value starts with the lit phase, and a running timer is
            // started again.
            blinkOn = true;
            if (blinkTimer)
                blinkTimer->start(kBlinkInterval);
            else
                blinkTimer = new UTimer(this, 0, kBlinkInterval);
        } else {
            blinkOn = false;
            stopBlinking();
        }
    }
    UControl::notify(sender, message);
}

int32 UBitmapDisplay::handleMessage(FMessage* message) {
    // The wheel message is answered as handled here and does not reach UControl.
    if (message && message->isMessage(UDesktop::kWheelMessage)) return 1;
    if (message && message->isMessage(UTimer::kTimerMessage)) {
        blinkOn = !blinkOn;
        redraw();
        return 1;
    }
    return UControl::handleMessage(message);
}
