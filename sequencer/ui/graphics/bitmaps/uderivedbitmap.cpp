/*
 * Hands out a source bitmap at a requested size, using a scaling specification that caches its
 * result. Changing the source or size marks the specification as not valid, and getBitmap then
 * chooses between the source itself and the derived image.
 */
#include "sequencer/ui/graphics/bitmaps/uderivedbitmap.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

UDerivedBitmap::UDerivedBitmap(UBitmap* bitmap) {
    spec.kind = kDerivedScale;
    setSource(bitmap);
}

// The cached image is not taken over; the copy derives its own.
UDerivedBitmap::UDerivedBitmap(const UDerivedBitmap& other) {
    spec.kind = kDerivedScale;
    spec.quality = other.spec.quality;
    setSource(other.spec.source);
    setSize(other.spec.width, other.spec.height);
}

UDerivedBitmap::~UDerivedBitmap() = default;

void UDerivedBitmap::setSource(UBitmap* bitmap) {
    spec.setSource(bitmap);
    spec.valid = false;
}

void UDerivedBitmap::setSize(int32 width, int32 height) {
    // 100 by 0 becomes 0 by 0, so getBitmap can detect "no size" from the width alone.
    if (width < 1 || height < 1) width = height = 0;
    if (width == spec.width && height == spec.height) return;
    spec.width = width;
    spec.height = height;
    spec.valid = false;
}

UBitmap* UDerivedBitmap::getBitmap() {
    UBitmap* source = spec.source;
    if (!source) return nullptr;
    if (spec.width == 0 || (source->getWidth() == spec.width && source->getHeight() == spec.height)) {
        // The source serves as it is, so an earlier scaled image is dropped.
        if (spec.cached) releaseDerived(&spec.cached);
        return source;
    }
    return spec.getBitmap();
}
