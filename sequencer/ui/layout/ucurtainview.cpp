/*
 * Lays a picture of a view over that view and lets it fade away. cover takes the picture, adds the
 * curtain as a subview and starts a delay timer, whose message makes handleMessage start the
 * animation. Each animated value arrives through animationPart in fadeStep, which sets the opacity
 * that draw uses. At zero, fadeStep calls uncover, which ends animation and timer and takes the
 * curtain out of its parent.
 */
#include "sequencer/ui/layout/ucurtainview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/window/controller/utimer.h"

#include <cmath>

CMOBJECT_REGISTER(UCurtainView, UView, 0)

UCurtainView::UCurtainView() = default;

UCurtainView::UCurtainView(const UCurtainView& other)
    : UView(other), snapshot(other.snapshot), fadeDuration(other.fadeDuration), delay(other.delay),
      opacity(other.opacity) {
    // Both curtains now point to the same picture, so each needs its own reference for its
    // destructor to release.
    if (snapshot) snapshot->addRef();
}

UCurtainView::~UCurtainView() {
    UAnimationTimer::remove(this);
    stopTimer();
    if (snapshot) snapshot->release();
}

tresult UCurtainView::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTarget::iid) {
        // The part has no count of its own: its addRef and release go to the curtain, so a release
        // through either interface balances this one.
        addRef();
        *obj = static_cast<IAnimationTarget*>(&animationPart);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

void UCurtainView::stopTimer() {
    if (!timer) return;
    UTimer* running = timer;
    // The field is cleared before the stop, so a nested call finds no timer and returns.
    timer = nullptr;
    UTimer::stop(running);
}

void UCurtainView::uncover(UView* view) {
    if (!view || parent != view) return;
    UAnimationTimer::remove(this);
    stopTimer();
    // The parent's reference comes back here; the curtain lives on in its owner.
    if (view->removeSubView(this)) release();
}

bool UCurtainView::cover(UView* view, int32 fadeDurationMs, int32 delayMs, bool requireVisible) {
    if (!view) return false;
    // uncover may give up the parent's reference; this one keeps the curtain alive until the end
    // of the function.
    addRef();
    uncover(view);
    fadeDuration = fadeDurationMs;
    delay = delayMs;
    opacity = 1.0f;
    bool covered = false;
    URect client;
    view->getClientSize(client);
    URect visible;
    const bool seen = view->getVisibleClientRect(visible);
    if (!client.rect.isEmpty() && (!requireVisible || (seen && visible.rect == client.rect))) {
        setSize(client, false);
        setAttach(kAttachAll);
        // The picture is taken after uncover, so an earlier curtain is not part of it, and before
        // addSubView, so this one is not either.
        UBitmap* picture = view->createImage(false);
        if (snapshot) snapshot->release();
        snapshot = picture;
        if (snapshot) {
            if (timer)
                timer->start(delay);
            else
                timer = new UTimer(this, kTimerId, delay);
            // This reference stands for the parent's hold on the curtain; uncover gives it back.
            addRef();
            if (view->addSubView(this))
                invalidate();
            else
                release();
            covered = true;
        }
    }
    release();
    return covered;
}

int32 UCurtainView::handleMessage(FMessage* message) {
    if (message && message->isMessage(UTimer::kTimerMessage) && timer &&
        message->getObject(UTimer::kTimerMessage) == timer) {
        stopTimer();
        animateLinear(&animationPart, kFadeParameter, 1, 0, fadeDuration, this);
        return 1;
    }
    return 0;
}

bool UCurtainView::fadeStep(double value) {
    // A NaN or an infinity counts as 0 and so ends the fade.
    opacity = std::isfinite(value) ? static_cast<float>(value) : 0.0f;
    if (opacity > 0.0f) {
        invalidate();
        return true;
    }
    // uncover can drop a reference to this object, so no member is used after it.
    if (parent) uncover(parent);
    return false;
}

bool UCurtainView::draw(const URect& update) {
    if (snapshot && opacity > 0.0f) {
        UDrawPort port(this);
        const URect source(FRect(0, 0, snapshot->getWidth(), snapshot->getHeight()));
        const URect target(FRect(0, 0, getClientWidth(), getClientHeight()));
        // The port's alpha is the picture's cover: 255 at opacity 1, fully see-through at 0.
        const float cover = opacity * 255.0f;
        // An opacity of 0.5 gives 127.5, which the cast cuts to 127; the limit keeps values above
        // 1 from overflowing the byte.
        port.drawBitmapAlpha(snapshot, source, target, static_cast<uint8>(cover > 255.0f ? 255.0f : cover));
    }
    return UView::draw(update);
}
