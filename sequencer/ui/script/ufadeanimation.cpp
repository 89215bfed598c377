/*
 * Cross-fades two pictures through a temporary view laid over a container. fadeBetween creates the
 * fade and hands it to the timer, whose values arrive in setAnimatedValue, change the overlay's
 * blend and make it redraw. The fade object holds references on the container and the overlay, and
 * its destructor takes the overlay out again, so cleaning up depends on releasing the last
 * reference.
 */
#include "sequencer/ui/script/ufadeanimation.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/script/uanimationtimer.h"

UFadeOverlayView::UFadeOverlayView(const URect& frame, UBitmap* fromBitmap, UBitmap* toBitmap)
    : UView(frame, nullptr), fromBitmap(fromBitmap), toBitmap(toBitmap) {
    if (fromBitmap) fromBitmap->addRef();
    if (toBitmap) toBitmap->addRef();
}

UFadeOverlayView::~UFadeOverlayView() {
    if (fromBitmap) fromBitmap->release();
    if (toBitmap) toBitmap->release();
}

bool UFadeOverlayView::drawSubViews(const URect& update) {
    if (fromBitmap || toBitmap) {
        UDrawPort port(this);
        const URect client(FRect(0, 0, getClientWidth(), getClientHeight()));
        const auto drawAt = [&](UBitmap* bitmap, double alpha) {
            if (!bitmap) return;
            // Through the port, which maps the client area into the device's coordinates.
            port.drawBitmapAlpha(bitmap, URect(FRect(0, 0, bitmap->getWidth(), bitmap->getHeight())), client,
                                 static_cast<uint8>(alpha * 255));
        };
        drawAt(fromBitmap, 1 - blend);
        drawAt(toBitmap, blend);
    }
    return UView::drawSubViews(update);
}

UFadeAnimation::UFadeAnimation(UView* container, const URect& rect, UBitmap* fromBitmap, UBitmap* toBitmap)
    : container(container) {
    if (container) container->addRef();
    if (container && (fromBitmap || toBitmap)) {
        overlay = new UFadeOverlayView(rect, fromBitmap, toBitmap);
        // The container takes over a reference of its own.
        overlay->addRef();
        // A refused overlay gives back the container's reference and leaves the fade's own, with
        // which the destructor still balances.
        if (!container->addSubView(overlay)) overlay->release();
    }
}

UFadeAnimation::~UFadeAnimation() {
    if (overlay) {
        UView* parent = overlay->getParent();
        // The container's reference is released only if the overlay was still in a parent and came
        // out; the fade's own goes in either case.
        if (parent && parent->removeSubView(overlay)) overlay->release();
        overlay->release();
    }
    if (container) container->release();
}

tresult UFadeAnimation::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAnimationTarget::iid) {
        // The pointer handed out carries a reference that the caller must release.
        addRef();
        *obj = static_cast<IAnimationTarget*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

bool UFadeAnimation::setAnimatedValue(int32, double value) {
    if (!overlay || !overlay->getParent() || !overlay->isShowing()) return false;
    if (value != overlay->getBlend()) {
        overlay->setBlend(value);
        overlay->invalidate();
    }
    return true;
}

bool fadeBetween(UView* container, const URect& rect, UBitmap* fromBitmap, UBitmap* toBitmap,
                 int32 durationMs, const void* owner) {
    // This has to come before the new fade is added under the same owner, or it would be removed
    // as well.
    UAnimationTimer::remove(owner);
    auto* fade = new UFadeAnimation(container, rect, fromBitmap, toBitmap);
    const bool added = animateLinear(fade, 0, 0.0, 1.0, durationMs, owner);
    // Drops the creator's reference. If the timer did not take the fade, this destroys it and its
    // overlay leaves the container.
    fade->release();
    return added;
}
