// `URotateAnimation`: an animated bitmap that turns once around, one degree every 10 ms, drawing a
// rotated copy of its wrapped bitmap; flags and stop requests do not shorten the turn. Made by
// `createBitmapAnimation` for the skin name "rotate". Main thread.
#pragma once

#include "sequencer/ui/layout/uanimation.h"

class UAnimatedBitmap;
class UBitmap;
class UView;

class URotateAnimation : public UAnimation {
public:
    FOBJECT_TYPE(URotateAnimation, UAnimation)

    static constexpr int32 kInterval = 10;

    // The bitmap is not referenced: the view that draws it owns both.
    URotateAnimation(UView* target, UAnimatedBitmap* bitmap);
    URotateAnimation(const URotateAnimation& other);
    URotateAnimation& operator=(const URotateAnimation&) = delete;
    ~URotateAnimation() override;
    CmObject* clone() const override { return new URotateAnimation(*this); }

    // The wrapped bitmap turned by the angle, its top-left part of the wrapped size; false without
    // a bitmap or a rotated copy.
    bool draw(UDrawDevice& port, const URect& rect) override;
    bool prepare() override;
    bool step(int32 elapsedMs) override;

    float getAngle() const { return angle; }

private:
    UAnimatedBitmap* bitmap;
    UBitmap* source = nullptr;
    UBitmap* rotated = nullptr;
    float angle = 0;
};
