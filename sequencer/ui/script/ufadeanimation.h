// Cross-fades: `fadeBetween` lays a `UFadeOverlayView` over a rectangle of a container view and
// moves its blend from 0 to 1 with a linear value animation, drawing the old picture fading out
// while the new one (or the content below) shows through. The `UFadeAnimation` is the animation's
// target: it lives exactly as long as its value animation and takes the overlay out of the
// container when it goes; an overlay that was removed or hidden ends the fade. Main thread.
#pragma once

#include "sequencer/ui/script/ianimation.h"
#include "sequencer/ui/views/uview.h"

class UBitmap;

class UFadeOverlayView : public UView {
public:
    // Holds a reference on each bitmap given.
    UFadeOverlayView(const URect& frame, UBitmap* fromBitmap, UBitmap* toBitmap);
    UFadeOverlayView(const UFadeOverlayView&) = delete;
    UFadeOverlayView& operator=(const UFadeOverlayView&) = delete;
    ~UFadeOverlayView() override;
    CmObject* clone() const override { return nullptr; }

    // fromBitmap at (1 - blend) x 255, then toBitmap at blend x 255, both stretched to the client.
    bool drawSubViews(const URect& update) override;

    void setBlend(double value) { blend = value; }
    double getBlend() const { return blend; }
    UBitmap* getFromBitmap() const { return fromBitmap; }
    UBitmap* getToBitmap() const { return toBitmap; }

private:
    double blend = 0;
    UBitmap* fromBitmap;
    UBitmap* toBitmap;
};

class UFadeAnimation : public FObject, public IAnimationTarget {
public:
    FOBJECT_TYPE(UFadeAnimation, FObject)
    FOBJECT_DECLARE_UNKNOWN

    // With a bitmap and a container, the overlay goes into the container at rect.
    UFadeAnimation(UView* container, const URect& rect, UBitmap* fromBitmap, UBitmap* toBitmap);
    UFadeAnimation(const UFadeAnimation&) = delete;
    UFadeAnimation& operator=(const UFadeAnimation&) = delete;
    ~UFadeAnimation() override;

    // The blend; false (the fade ends) without an overlay in a showing tree.
    bool setAnimatedValue(int32 parameter, double value) override;

    UFadeOverlayView* getOverlay() const { return overlay; }

private:
    UView* container;
    UFadeOverlayView* overlay = nullptr;
};

// Ends the owner's animations, then fades from fromBitmap to toBitmap over rect of the container
// in durationMs; answers whether the fade was added to the animation timer.
bool fadeBetween(UView* container, const URect& rect, UBitmap* fromBitmap, UBitmap* toBitmap,
                 int32 durationMs, const void* owner);
