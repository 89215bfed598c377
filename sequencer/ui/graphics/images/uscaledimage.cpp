/*
 * Draws the views that stretch their bitmap, each with its own way of limiting the work. The plain
 * view scales the whole bitmap on each draw. The margin view cuts the five stretched pieces once
 * per bitmap, through the section cache, and has to pair every acquire with a release as frames
 * change, so its frame operations wrap those of UImage in a fixed order. The snapping view draws
 * from a derived bitmap and asks for a new one only when its rounded size changes.
 */
#include "sequencer/ui/graphics/images/uscaledimage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/derivedbitmapcache.h"
#include "sequencer/ui/graphics/bitmaps/sectioncache.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/images/urepeatedimage.h"

CMOBJECT_REGISTER(UScaledImage, UImage, 0)
CMOBJECT_REGISTER(UScaledMarginImage, UImage, 0)
CMOBJECT_REGISTER(USnapScaledImage, UImage, 0)

namespace {

// A non-empty target that shares pixels with the update rect.
bool updateMeets(const FRect& target, const FRect& update) {
    // Edges are half-open: a target ending at 10 does not meet an update starting at 10. The empty
    // test is needed as well, because an inverted target from 18 to 12 would still pass the
    // comparisons against an update from 0 to 30.
    return !target.isEmpty() && target.left < update.right && update.left < target.right &&
           target.top < update.bottom && update.top < target.bottom;
}

} // namespace

// --- UScaledImage ---

UScaledImage::UScaledImage(const URect& rect, UBitmap* bitmap, int32 style)
    : UImage(rect, bitmap), style(style) {}

UScaledImage::UScaledImage(const UScaledImage& other) : UImage(other), style(other.style) {}

// The update rect is not used: the whole bitmap is drawn on each call. The draw mode applies only
// to the stretched case, not to the fitted one.
bool UScaledImage::drawFrame(const URect&) {
    if (!current) return false;
    UDrawPort port(this);
    port.setFrameOrigin();
    URect size;
    getFrameSize(size);
    if (style & kKeepAspect)
        port.drawBitmapFitted(current, size, false);
    else
        port.drawBitmap(current, URect(FRect(0, 0, current->getWidth(), current->getHeight())), size,
                        drawMode);
    return true;
}

bool UScaledImage::resized(const URect& oldClient) {
    invalidate();
    return UImage::resized(oldClient);
}

// --- UScaledMarginImage ---

UScaledMarginImage::UScaledMarginImage(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins)
    : UImage(rect, bitmap), margins(defaultFrameMargins(margins)), style(style) {
    // The sections are taken here because the base constructor cannot reach this class's
    // selectFrame. The margins are already set, as the cache keys need them. Without a bitmap both
    // current and sectionSource are null and nothing is taken.
    selectFrame(0);
}

UScaledMarginImage::UScaledMarginImage(const UScaledMarginImage& other)
    : UImage(other), margins(other.margins.rect), style(other.style) {
    acquireSections();
}

UScaledMarginImage::~UScaledMarginImage() {
    releaseSections();
}

// Corners are not sections, since they are drawn straight from the bitmap. For a 64 x 64 bitmap
// with margins of 18, the top section is (18, 0, 46, 18) and the centre (18, 18, 46, 46).
FRect UScaledMarginImage::sectionRect(int32 index, int32 w, int32 h, const FRect& m) {
    switch (index) {
    case kTop:
        return FRect(m.left, 0, w - m.right, m.top);
    case kLeft:
        return FRect(0, m.top, m.left, h - m.bottom);
    case kCentre:
        return FRect(m.left, m.top, w - m.right, h - m.bottom);
    case kRight:
        return FRect(w - m.right, m.top, w, h - m.bottom);
    case kBottom:
        return FRect(m.left, h - m.bottom, w - m.right, h);
    default:
        return FRect();
    }
}

UBitmap* UScaledMarginImage::getSection(int32 index) const {
    if (index < 0 || index >= sections.count()) return nullptr;
    return static_cast<UBitmap*>(sections.at(index));
}

void UScaledMarginImage::releaseSections() {
    if (sectionSource)
        for (int32 i = 0; i < sections.count(); ++i)
            SectionCache::release(sectionSource,
                                  URect(sectionRect(i, sourceWidth, sourceHeight, margins.rect)));
    // The list and the source are cleared only after the loop, which needs both to form the cache
    // keys. With them cleared, a second call gives nothing back twice.
    sections.removeAll();
    sectionSource = nullptr;
}

void UScaledMarginImage::acquireSections() {
    sectionSource = current;
    if (!sectionSource) return;
    sourceWidth = sectionSource->getWidth();
    sourceHeight = sectionSource->getHeight();
    for (int32 i = 0; i < kSectionCount; ++i)
        if (UBitmap* section = SectionCache::acquire(
                sectionSource, URect(sectionRect(i, sourceWidth, sourceHeight, margins.rect))))
            sections.add(section);
}

bool UScaledMarginImage::selectFrame(int16 index) {
    UImage::selectFrame(index);
    // Bitmaps are compared, not indexes, so moving to another frame with the same bitmap keeps the
    // sections. The result is true whatever UImage::selectFrame answered.
    if (current != sectionSource) {
        releaseSections();
        acquireSections();
    }
    return true;
}

bool UScaledMarginImage::setBitmap(UBitmap* bitmap) {
    // The sections go back while the frames still hold the old bitmap, because UImage::setBitmap
    // takes it out of the list and its pointer is part of the cache key.
    if (current && current == sectionSource) releaseSections();
    return UImage::setBitmap(bitmap);
}

void UScaledMarginImage::removeAllFrames() {
    releaseSections();
    UImage::removeAllFrames();
}

bool UScaledMarginImage::drawFrame(const URect& update) {
    if (!current) return false;
    UDrawPort port(this);
    port.setFrameOrigin();
    URect size;
    getFrameSize(size);
    const FRect& s = size.rect;
    const FRect& u = update.rect;
    const FRect& m = margins.rect;
    const int32 w = current->getWidth();
    const int32 h = current->getHeight();
    const int32 L = s.left, T = s.top, R = s.right, B = s.bottom;

    // The part of the bitmap at its own size into target, or a section stretched into it.
    auto piece = [&](UBitmap* bitmap, const FRect& source, const FRect& target) {
        // Pieces are drawn with mode 0, whatever drawMode the view has.
        if (bitmap && updateMeets(target, u)) port.drawBitmap(bitmap, URect(source), URect(target), 0);
    };
    auto stretched = [&](int32 index, const FRect& target) {
        if (UBitmap* section = getSection(index))
            piece(section, FRect(0, 0, section->getWidth(), section->getHeight()), target);
    };
    // Tests a full-width row against the update, so that a small update skips the three pieces of
    // a row at once.
    auto band = [&](int32 top, int32 bottom) {
        const FRect r(L, top, R, bottom);
        return r.left < u.right && u.left < r.right && r.top < u.bottom && u.top < r.bottom;
    };
    // With margins of 18 in a 100 x 50 view at the origin, the rows are 0 to 18, 18 to 32 and 32
    // to 50, and the top edge is stretched over x 18 to 82.
    if (band(T, T + m.top)) {
        piece(current, FRect(0, 0, m.left, m.top), FRect(L, T, L + m.left, T + m.top));
        stretched(kTop, FRect(L + m.left, T, R - m.right, T + m.top));
        piece(current, FRect(w - m.right, 0, w, m.top), FRect(R - m.right, T, R, T + m.top));
    }
    if (band(T + m.top, B - m.bottom)) {
        stretched(kLeft, FRect(L, T + m.top, L + m.left, B - m.bottom));
        stretched(kCentre, FRect(L + m.left, T + m.top, R - m.right, B - m.bottom));
        stretched(kRight, FRect(R - m.right, T + m.top, R, B - m.bottom));
    }
    if (band(B - m.bottom, B)) {
        piece(current, FRect(0, h - m.bottom, m.left, h), FRect(L, B - m.bottom, L + m.left, B));
        stretched(kBottom, FRect(L + m.left, B - m.bottom, R - m.right, B));
        piece(current, FRect(w - m.right, h - m.bottom, w, h), FRect(R - m.right, B - m.bottom, R, B));
    }
    return true;
}

void UScaledMarginImage::updateClientRect() {
    UImage::updateClientRect();
    invalidate();
}

// --- USnapScaledImage ---

USnapScaledImage::USnapScaledImage() : spec(std::make_unique<DerivedBitmapSpec>()) {}

USnapScaledImage::USnapScaledImage(const URect& rect, UBitmap* bitmap, int32 snapMode)
    : UImage(rect, bitmap), spec(std::make_unique<DerivedBitmapSpec>()), mode(snapMode) {
    spec->kind = kDerivedScale;
    spec->setSource(bitmap);
    // Until the first draw asks for a size the derivation answers the bitmap itself.
    if (bitmap) {
        spec->width = bitmap->getWidth();
        spec->height = bitmap->getHeight();
    }
}

// The copy gets a spec of its own, filled field by field, so a later resize of one view does not
// change the size the other asks for.
USnapScaledImage::USnapScaledImage(const USnapScaledImage& other)
    : UImage(other), spec(std::make_unique<DerivedBitmapSpec>()), mode(other.mode) {
    spec->kind = other.spec->kind;
    spec->quality = other.spec->quality;
    spec->setSource(other.spec->source);
    spec->width = other.spec->width;
    spec->height = other.spec->height;
}

USnapScaledImage::~USnapScaledImage() = default;

bool USnapScaledImage::drawFrame(const URect& update) {
    UBitmap* shown = spec->getBitmap();
    if (!shown) return false;
    const int32 sourceSize[2] = {shown->getWidth(), shown->getHeight()};
    int32 target[2] = {getClientWidth(), getClientHeight()};
    // target goes in as the client size and comes back rounded. In mode 9, client widths of 70 and
    // 90 both give 96, so moving between them keeps the copy as long as the other side stays the
    // same too.
    quantizeDerivedSize(static_cast<uint32>(mode), sourceSize, target);
    // Only a new size derives again: the same size keeps the scaled copy held.
    if (target[0] != spec->width || target[1] != spec->height) {
        spec->width = target[0];
        spec->height = target[1];
        // Clearing valid makes the next getBitmap derive at the new size, so shown has to be
        // fetched again.
        spec->valid = false;
        shown = spec->getBitmap();
        if (!shown) return false;
    }
    UDrawPort port(this);
    port.setFrameOrigin();
    port.drawBitmapRepeatH(shown, getClientRect(), update, URect());
    return true;
}
