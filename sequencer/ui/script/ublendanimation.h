// `UBlendAnimation`: an animated bitmap that pulses: its wrapped bitmap fades out to nothing in
// steps of 8 of 255 every 20 ms and back in, optionally holding at each end. A stop request
// (`markStopped`) lets it end on the way up once it is back at its starting alpha; with
// "interrupt" it ends at its next step. `createBitmapAnimation` makes the animations that skins
// name for animated bitmaps ("blend", "rotate"). Main thread.
#pragma once

#include "sequencer/ui/layout/uanimation.h"

class UAnimatedBitmap;
class UBitmap;
class UView;

class UBlendAnimation : public UAnimation {
public:
    FOBJECT_TYPE(UBlendAnimation, UAnimation)

    static constexpr int32 kInterval = 20;
    static constexpr int32 kAlphaStep = 8;

    enum Phase : int32 { kFadingOut = 0, kHoldingDark = 1, kFadingIn = 2, kHoldingBright = 3 };

    // The bitmap is not referenced: the view that draws it owns both.
    UBlendAnimation(UView* target, UAnimatedBitmap* bitmap);
    UBlendAnimation(const UBlendAnimation& other) = default;
    CmObject* clone() const override { return new UBlendAnimation(*this); }

    // The wrapped bitmap at the current alpha.
    bool draw(UDrawDevice& port, const URect& rect) override;
    // Starts at the wrapped bitmap's own alpha, fading in first when it is below 255.
    bool prepare() override;
    bool step(int32 elapsedMs) override;

    void setHold(int32 ms) { holdMs = ms; }
    int32 getAlpha() const { return alpha; }
    int32 getPhase() const { return phase; }

private:
    bool endTest() const;
    bool goOn();

    UAnimatedBitmap* bitmap;
    int32 alpha = 255;
    int32 targetAlpha = 255;
    int32 holdMs = 0;
    int32 holdUntil = 0;
    int32 phase = kFadingOut;
};

// The animation a skin names for an animated bitmap: "blend" pulses it (back and forth until
// stopped), "rotate" turns it once (urotateanimation.h); any other name, or a bitmap that is no
// `UAnimatedBitmap`, gives null. One reference.
UAnimation* createBitmapAnimation(const char8* name, UView* target, UBitmap* bitmap);
