// `UAnimatedImage`: an image view that runs a film-strip animation. Made with a `UFilmStrip` it
// owns a `UFilmStripAnimation` of it, which draws the frame reached; with any other bitmap it is
// a plain `UImage`. The animation starts when the view is shown or attached with auto-start
// (style bit 0), while a trigger value is non-zero, or by `startAnimation`; it stops on hide,
// removal, a zero trigger, destruction or `stopAnimation`. The animation's "AnimationDone" is
// passed on to the message target.
//
// Holds a reference on the animation and on the trigger value, whose dependent it is while
// attached. A value bound with `UImage::setValue` only sets the frames at binding. Main thread.
#pragma once

#include "sequencer/ui/graphics/images/uimage.h"

class UFilmStripAnimation;

class UAnimatedImage : public UImage {
public:
    CMOBJECT_CLASS(UAnimatedImage, UImage)

    enum : int32 { kAutoStart = 0x1 };

    UAnimatedImage() = default;
    // playMode goes to the animation made for a film strip.
    UAnimatedImage(const URect& rect, UBitmap* bitmap, int32 style, UValue* triggerValue, int32 playMode);
    // As `UImage`, with style and trigger value; the copy runs an animation of its own over the
    // same film strip with the same modes.
    UAnimatedImage(const UAnimatedImage& other);
    ~UAnimatedImage() override;

    CmObject* clone() const override { return new UAnimatedImage(*this); }

    // Only the trigger value counts: non-zero starts, zero stops.
    void notify(CmObject* sender, int32 message) override;
    // "AnimationDone" goes to the message target and counts as handled.
    int32 handleMessage(FMessage* message) override;
    // With an animation, the animation draws; else as `UImage`.
    bool drawFrame(const URect& update) override;
    bool show() override;
    bool hide() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;

    UFilmStripAnimation* getAnimation() const { return animation; }
    // Takes a reference on animation (null removes it).
    void setAnimation(UFilmStripAnimation* animation);
    void setTriggerValue(UValue* value);
    UValue* getTriggerValue() const { return triggerValue; }
    void setAutoStart(bool state);
    bool isAutoStart() const { return (style & kAutoStart) != 0; }
    int32 getStyle() const { return style; }

    void startAnimation();
    // Invalidates, then stops.
    void stopAnimation();

private:
    UFilmStripAnimation* animation = nullptr;
    int32 style = 0;
    UValue* triggerValue = nullptr;
    bool listening = false;
};
