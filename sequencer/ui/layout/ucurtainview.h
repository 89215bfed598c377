// `UCurtainView`: covers a view with a picture of what it showed and fades that picture out, so
// that a change of the view's content appears gradually. `cover` lays it over the view; after
// the delay a linear animation takes the picture's opacity from 1 to 0 over the fade duration,
// and at 0 the curtain takes itself out of the view. Every expand view owns one. Main thread.
#pragma once

#include "sequencer/ui/script/ianimation.h"
#include "sequencer/ui/views/uview.h"

class UBitmap;
class UTimer;

class UCurtainView : public UView {
public:
    CMOBJECT_CLASS(UCurtainView, UView)

    static constexpr int32 kTimerId = 10000;
    static constexpr int32 kFadeParameter = 20000;
    static constexpr int32 kDefaultFadeMs = 400;
    static constexpr int32 kDefaultDelayMs = 400;

    UCurtainView();
    // The picture and both durations; the copy has no timer.
    UCurtainView(const UCurtainView& other);
    ~UCurtainView() override;

    CmObject* clone() const override { return new UCurtainView(*this); }
    tresult queryInterface(const TUID& iid, void** obj) override;

    // Takes the curtain out of view first when it is there. False when the view's client area is
    // empty, or with requireVisible when the view is not entirely visible, or when no picture of
    // it can be made; otherwise the curtain covers the view and its delay timer runs.
    bool cover(UView* view, int32 fadeDurationMs, int32 delayMs, bool requireVisible);
    // Takes the curtain out of the view when it lies in it.
    void uncover(UView* view);

    // The delay timer's "Timer" starts the fade.
    int32 handleMessage(FMessage* message) override;
    // The picture over the whole client area, as opaque as the opacity says.
    bool draw(const URect& update) override;

    float getOpacity() const { return opacity; }
    UBitmap* getSnapshot() const { return snapshot; }
    bool isWaiting() const { return timer != nullptr; }

private:
    class AnimationPart : public IAnimationTarget {
    public:
        explicit AnimationPart(UCurtainView* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool setAnimatedValue(int32, double value) override { return owner->fadeStep(value); }

    private:
        UCurtainView* owner;
    };

    bool fadeStep(double value);
    void stopTimer();

    UBitmap* snapshot = nullptr;
    UTimer* timer = nullptr;
    int32 fadeDuration = kDefaultFadeMs;
    int32 delay = kDefaultDelayMs;
    float opacity = 1.0f;
    AnimationPart animationPart{this};
};
