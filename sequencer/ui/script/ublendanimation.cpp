/*
 * Pulses a bitmap by moving one alpha value through a cycle of phases. prepare picks the starting
 * alpha and phase, step advances them on each tick and asks for a redraw through goOn, and draw
 * paints the wrapped bitmap with the alpha that step left. A false from step ends the run.
 */
#include "sequencer/ui/script/ublendanimation.h"

#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/ui/script/urotateanimation.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"

#include <cstring>

UBlendAnimation::UBlendAnimation(UView* target, UAnimatedBitmap* bitmap)
    : UAnimation(target, kInterval), bitmap(bitmap) {}

bool UBlendAnimation::prepare() {
    UBitmap* wrapped = bitmap ? bitmap->getDelegate() : nullptr;
    // The bitmap's alpha of 0 to 1 becomes 0 to 255, cut to a whole number: 0.5 gives 127.
    // targetAlpha keeps it as the level where a stopped run comes to rest.
    alpha = targetAlpha = wrapped ? static_cast<int32>(wrapped->getAlpha() * 255) & 0xFF : 255;
    phase = alpha < 255 ? kFadingIn : kFadingOut;
    return true;
}

bool UBlendAnimation::endTest() const {
    return getRepeatField() != 0 && !isStopped();
}

bool UBlendAnimation::goOn() {
    invalidateTarget(false);
    return true;
}

bool UBlendAnimation::step(int32 now) {
    if (isStopped() && (flags & kInterrupt)) return false;
    switch (phase) {
    case kFadingOut:
        alpha -= kAlphaStep;
        // From 255, the 31st step leaves 7 and the 32nd gives -1, which is raised to 0.
        if (alpha > 0) return goOn();
        alpha = 0;
        if (holdMs != 0) {
            phase = kHoldingDark;
            holdUntil = now + holdMs;
        } else {
            phase = kFadingIn;
        }
        // Back and forth passes this turn even without repeating or after a stop request, so that
        // the way up still follows.
        if (getDirectionField() == kBackAndForth) return goOn();
        return endTest() ? goOn() : false;
    case kHoldingDark:
    case kHoldingBright:
        if (now >= holdUntil) phase = phase == kHoldingDark ? kFadingIn : kFadingOut;
        return endTest() ? goOn() : false;
    default:
        alpha += kAlphaStep;
        if (alpha >= 255) {
            alpha = 255;
            if (holdMs != 0) {
                phase = kHoldingBright;
                holdUntil = now + holdMs;
            } else {
                phase = kFadingOut;
            }
        }
        // The climb may miss the target, so one step either way counts: for a target of 100, a
        // climb from 0 matches at 96 and is then set to 100.
        if (isStopped() && targetAlpha >= alpha - kAlphaStep && targetAlpha <= alpha + kAlphaStep) {
            alpha = targetAlpha;
            invalidateTarget(false);
            return false;
        }
        return goOn();
    }
}

bool UBlendAnimation::draw(UDrawDevice& port, const URect& rect) {
    UBitmap* wrapped = bitmap ? bitmap->getDelegate() : nullptr;
    if (!wrapped) return false;
    wrapped->drawWithAlpha(&port, URect(FRect(0, 0, wrapped->getWidth(), wrapped->getHeight())), rect,
                           alpha / 255.0);
    return true;
}

UAnimation* createBitmapAnimation(const char8* name, UView* target, UBitmap* bitmap) {
    if (!name || !bitmap || !bitmap->isTypeOf("UAnimatedBitmap", true)) return nullptr;
    auto* animated = static_cast<UAnimatedBitmap*>(bitmap);
    if (std::strcmp(name, "blend") == 0) {
        auto* blend = new UBlendAnimation(target, animated);
        blend->setDirectionField(UAnimation::kBackAndForth);
        return blend;
    }
    if (std::strcmp(name, "rotate") == 0) return new URotateAnimation(target, animated);
    return nullptr;
}
