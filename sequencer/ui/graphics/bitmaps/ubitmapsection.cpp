/*
 * Presents part of a delegate bitmap by shifting rectangles and passing the calls on. The
 * constructor fixes both the rectangle and the size the getters report, so neither follows a later
 * change of the source. Drawing at equal size goes straight to the delegate; a resized draw or
 * scaled copy works on a temporary bitmap from copyRect, which the method owns and releases before
 * it returns.
 */
#include "sequencer/ui/graphics/bitmaps/ubitmapsection.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>

CMOBJECT_REGISTER(UBitmapSection, UDelegatedBitmap, 0)

namespace {

// Callers add or subtract in 64 bits first, because a 32-bit sum would overflow before it could be
// clamped: 2147483647 + 10 ends as 2147483647.
int32 clampToInt32(int64 value) {
    return static_cast<int32>(std::clamp<int64>(value, INT32_MIN, INT32_MAX));
}

} // namespace

UBitmapSection::UBitmapSection(UBitmap* source, const URect& rect)
    : UDelegatedBitmap(source), section(rect.rect) {
    // Keeps the size from going negative: left 50 and right 20 become 50 and 50, width 0.
    section.right = std::max(section.right, section.left);
    section.bottom = std::max(section.bottom, section.top);
    // The rectangle comes from skin files: pixels beyond the source do not exist, and cutting it
    // to the source keeps every copy of the section as small as the source.
    if (source && source->isValid()) {
        const FRect bounds(0, 0, source->getWidth(), source->getHeight());
        FRect inside;
        // A section from 90 to 130 on a source 100 wide becomes 90 to 100, width 10.
        section.intersection(bounds, inside);
        section = inside;
    }
    // A rectangle that was not cut to a source can span more than int32 holds, hence the 64-bit
    // difference.
    size = UPoint(clampToInt32(int64(section.right) - section.left),
                  clampToInt32(int64(section.bottom) - section.top));
}

// The size is not set here because the base copy constructor carries it over.
UBitmapSection::UBitmapSection(const UBitmapSection& other)
    : UDelegatedBitmap(other), section(other.section) {}

int32 UBitmapSection::getWidth() const {
    return delegate ? size.x : 0;
}

int32 UBitmapSection::getHeight() const {
    return delegate ? size.y : 0;
}

// With the section's left at 10, 0 to 5 becomes 10 to 15. The rectangle is only moved, not cut to
// the section.
URect UBitmapSection::toSource(const URect& rect) const {
    const FRect& r = rect.rect;
    return URect(FRect(clampToInt32(int64(r.left) + section.left), clampToInt32(int64(r.top) + section.top),
                       clampToInt32(int64(r.right) + section.left),
                       clampToInt32(int64(r.bottom) + section.top)));
}

// src belongs to the other bitmap and stays as given; only dst is in section coordinates and needs
// the shift.
bool UBitmapSection::drawFrom(UBitmap* source, const URect& src, const URect& dst, int16 mode) {
    return delegate && delegate->drawFrom(source, src, toSource(dst), mode);
}

UBitmap* UBitmapSection::copyRect(const URect& rect) const {
    return delegate ? delegate->copyRect(toSource(rect)) : nullptr;
}

bool UBitmapSection::draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) {
    if (!delegate) return false;
    const URect shifted = toSource(source);
    const FRect& src = source.rect;
    const FRect& dst = destination.rect;
    if (src.getWidth() == dst.getWidth() && src.getHeight() == dst.getHeight())
        return delegate->draw(device, shifted, destination, mode);
    UBitmap* part = delegate->copyRect(shifted);
    if (!part) return false;
    // The copy's pixels start at 0, 0, so the rectangle is rebased: a source of 5 to 25 is drawn
    // as 0 to 20.
    const bool drawn =
        part->draw(device, URect(FRect(0, 0, src.getWidth(), src.getHeight())), destination, mode);
    part->release();
    return drawn;
}

bool UBitmapSection::drawWithAlpha(UDrawDevice* device, const URect& source, const URect& destination,
                                   double drawAlpha) {
    if (!delegate) return false;
    const URect shifted = toSource(source);
    const FRect& src = source.rect;
    const FRect& dst = destination.rect;
    if (src.getWidth() == dst.getWidth() && src.getHeight() == dst.getHeight())
        return delegate->drawWithAlpha(device, shifted, destination, drawAlpha);
    UBitmap* part = nullptr;
    {
        // The copy holds the plain pixels, so only drawAlpha applies, as in the 1:1 case.
        UBitmapAlphaScope plain(delegate, 1.0f);
        // Copied in a block of its own so that the alpha scope ends before the part is drawn.
        part = delegate->copyRect(shifted);
    }
    if (!part) return false;
    const bool drawn = part->drawWithAlpha(device, URect(FRect(0, 0, src.getWidth(), src.getHeight())),
                                           destination, drawAlpha);
    part->release();
    return drawn;
}

UBitmap* UBitmapSection::createScaled(const int32 requested[2], int32 quality) {
    if (!delegate) return nullptr;
    // The base method compares against the same virtual getters, so it takes its equal-size branch
    // and returns a copy without filtering.
    if (requested[0] == getWidth() && requested[1] == getHeight())
        return UBitmap::createScaled(requested, quality);
    UBitmap* part = copyRect(URect(FRect(0, 0, getWidth(), getHeight())));
    if (!part) return nullptr;
    UBitmap* scaled = part->createScaled(requested, quality);
    part->release();
    return scaled;
}
