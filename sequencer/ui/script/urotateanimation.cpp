#include "sequencer/ui/script/urotateanimation.h"

#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"

URotateAnimation::URotateAnimation(UView* target, UAnimatedBitmap* bitmap)
    : UAnimation(target, kInterval), bitmap(bitmap) {}

URotateAnimation::URotateAnimation(const URotateAnimation& other)
    : UAnimation(other), bitmap(other.bitmap), source(other.source), rotated(other.rotated),
      angle(other.angle) {
    if (source) source->addRef();
    if (rotated) rotated->addRef();
}

URotateAnimation::~URotateAnimation() {
    if (source) source->release();
    if (rotated) rotated->release();
}

bool URotateAnimation::prepare() {
    angle = 0;
    return true;
}

bool URotateAnimation::step(int32) {
    const float was = angle;
    angle = was + 1.0f;
    if (was >= 360.0f) return false;
    invalidateTarget(true);
    return true;
}

bool URotateAnimation::draw(UDrawDevice& port, const URect& rect) {
    if (!source) {
        source = bitmap ? bitmap->getDelegate() : nullptr;
        if (!source) return false;
        source->addRef();
    }
    UBitmap* turned = source->createRotated(angle, false);
    if (rotated) rotated->release();
    rotated = turned;
    if (!rotated) return false;
    rotated->draw(&port, URect(FRect(0, 0, source->getWidth(), source->getHeight())), rect, 0);
    return true;
}
