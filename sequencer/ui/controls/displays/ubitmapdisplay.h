// `UBitmapDisplay`: a control that shows one frame of a strip bitmap, the frame chosen by its
// integer value (frames stacked top to bottom, or side by side with kHorizontalFrames). While the
// value is disabled it draws the disabled look (kDrawDisabled) or nothing (kHideDisabled). With
// kBlink a non-zero value blinks: every 350 ms the display switches between the value's frame and
// frame 0. An overlay bitmap is drawn centred on top, moved by the overlay offset; a second
// overlay, when set, takes its place for non-zero values.
//
// The display holds a reference on the strip and on each overlay, and owns its blink timer. The
// mouse wheel never changes its value. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/views/ucontrol.h"

class UBitmap;
class UTimer;

class UBitmapDisplay : public UControl {
public:
    CMOBJECT_CLASS(UBitmapDisplay, UControl)

    enum Style : uint32 { kDrawDisabled = 0x1, kHideDisabled = 0x2, kHorizontalFrames = 0x4, kBlink = 0x8 };
    static constexpr int32 kBlinkInterval = 350;

    // No strip, no overlays, no timer.
    UBitmapDisplay();
    // Takes a reference on value (as the control base does), strip and the overlays that are
    // not null.
    UBitmapDisplay(const URect& size, UValue* value, UBitmap* strip, uint32 style, UBitmap* overlay,
                   UBitmap* activeOverlay);
    // Shares the value and the bitmaps; the copy does not blink until its value changes.
    UBitmapDisplay(const UBitmapDisplay& other);
    UBitmapDisplay& operator=(const UBitmapDisplay&) = delete;
    // Releases the bitmaps and stops the timer.
    ~UBitmapDisplay() override;

    CmObject* clone() const override { return new UBitmapDisplay(*this); }

    // Keep a reference on the new overlay (null allowed) in place of the old one and redraw while
    // the display is showing in an open window.
    virtual void setOverlay(UBitmap* bitmap);
    virtual void setActiveOverlay(UBitmap* bitmap);

    // The frame of the value (frame 0 in the dark blink phase), then the overlay; update is
    // ignored, the whole client area is drawn.
    bool draw(const URect& update) override;
    // With kBlink, a change of the value starts blinking (non-zero) or stops it (zero); then the
    // control base follows the value.
    void notify(CmObject* sender, int32 message) override;
    // "Wheel" is consumed without a change; "Timer" switches the blink phase and redraws.
    int32 handleMessage(FMessage* message) override;

    UBitmap* getStrip() const { return strip; }
    UBitmap* getOverlay() const { return overlay; }
    UBitmap* getActiveOverlay() const { return activeOverlay; }
    const UPoint& getOverlayOffset() const { return overlayOffset; }
    // Added to the centred position of the overlays.
    void setOverlayOffset(const UPoint& offset) { overlayOffset = offset; }
    bool isBlinkOn() const { return blinkOn; }
    // The running blink timer; null while the display does not blink.
    UTimer* getBlinkTimer() const { return blinkTimer; }

private:
    void stopBlinking();
    void redrawIfShowing();

    UPoint overlayOffset;
    UBitmap* strip = nullptr;
    UBitmap* overlay = nullptr;
    UBitmap* activeOverlay = nullptr;
    bool blinkOn = false;
    UTimer* blinkTimer = nullptr;
};
