/*
 * Draws the views whose bitmap is repeated at its own size. Every drawFrame here goes through
 * fillView, which refuses a missing bitmap, opens a port on the view in frame coordinates and
 * hands the port and the frame size to a lambda with the fill calls of that class. The fill is
 * given the whole frame as its area and the update rect beside it. Margins are fixed at
 * construction: the tiled classes pass them through defaultFrameMargins first, while the
 * horizontal and vertical ones keep them as given, zeros included.
 */
#include "sequencer/ui/graphics/images/urepeatedimage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"

CMOBJECT_REGISTER(URepeatedImage, UImage, 0)
CMOBJECT_REGISTER(URepeatedHorizontalMarginImage, UImage, 0)
CMOBJECT_REGISTER(URepeatedVerticalMarginImage, UImage, 0)
CMOBJECT_REGISTER(UTiledMarginImage, UImage, 0)
CMOBJECT_REGISTER(UTiledBorderImage, UImage, 0)

FRect defaultFrameMargins(const URect& margins) {
    const FRect& m = margins.rect;
    // Summing in 64 bits keeps large margins from overflowing. The test looks at the sum and not
    // at each value, so (0, 0, 0, 0) becomes 18 on every side and so does (4, 0, -4, 0), while (0,
    // 0, 0, 1) is kept.
    if (int64(m.left) + m.top + m.right + m.bottom == 0) return FRect(18, 18, 18, 18);
    return m;
}

namespace {

// The fills draw in the view's frame coordinates, over its whole size.
template <typename Fill> bool fillView(UImage& view, UBitmap* bitmap, Fill fill) {
    if (!bitmap) return false;
    UDrawPort port(&view);
    port.setFrameOrigin();
    URect size;
    view.getFrameSize(size);
    fill(port, size);
    return true;
}

} // namespace

URepeatedImage::URepeatedImage(const URect& rect, UBitmap* bitmap, int32 style)
    : UImage(rect, bitmap), style(style) {}

URepeatedImage::URepeatedImage(const URepeatedImage& other) : UImage(other), style(other.style) {}

bool URepeatedImage::drawFrame(const URect& update) {
    return fillView(*this, current, [&](UDrawPort& port, const URect& size) {
        const URect none;
        // The test for both bits must come first, since a tiled style also has kHRepeat set: 0x6
        // tiles, 0x2 repeats along x, and the rest, 0x4 included, repeats along y.
        if ((style & (kHRepeat | kVRepeat)) == (kHRepeat | kVRepeat))
            port.drawBitmapTiled(current, size, update, none);
        else if (style & kHRepeat)
            port.drawBitmapRepeatH(current, size, update, none);
        else
            port.drawBitmapRepeatV(current, size, update, none);
    });
}

URepeatedHorizontalMarginImage::URepeatedHorizontalMarginImage(const URect& rect, UBitmap* bitmap,
                                                               int32 style, const URect& margins)
    : UMarginImage(rect, bitmap, style, margins.rect) {}

URepeatedHorizontalMarginImage::URepeatedHorizontalMarginImage(const URepeatedHorizontalMarginImage& other)
    : UMarginImage(other) {}

bool URepeatedHorizontalMarginImage::drawFrame(const URect& update) {
    return fillView(*this, current, [&](UDrawPort& port, const URect& size) {
        port.drawBitmapMarginsH(current, size, update, margins);
    });
}

URepeatedVerticalMarginImage::URepeatedVerticalMarginImage(const URect& rect, UBitmap* bitmap, int32 style,
                                                           const URect& margins)
    : UMarginImage(rect, bitmap, style, margins.rect) {}

URepeatedVerticalMarginImage::URepeatedVerticalMarginImage(const URepeatedVerticalMarginImage& other)
    : UMarginImage(other) {}

bool URepeatedVerticalMarginImage::drawFrame(const URect& update) {
    return fillView(*this, current, [&](UDrawPort& port, const URect& size) {
        // current can be read here because fillView calls the lambda only for a bitmap that is not
        // null.
        port.drawBitmapMarginsV(current, size, update, margins, current->getHeight());
    });
}

UTiledMarginImage::UTiledMarginImage(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins)
    : UMarginImage(rect, bitmap, style, defaultFrameMargins(margins)) {}

UTiledMarginImage::UTiledMarginImage(const UTiledMarginImage& other) : UMarginImage(other) {}

bool UTiledMarginImage::drawFrame(const URect& update) {
    return fillView(*this, current, [&](UDrawPort& port, const URect& size) {
        port.drawBitmapTiledMargins(current, size, update, margins);
    });
}

void UTiledMarginImage::updateClientRect() {
    UImage::updateClientRect();
    // The right and bottom strips sit at the far edges, so a new size moves them; redrawing only
    // the newly exposed area would leave the old strips standing.
    invalidate();
}

UTiledBorderImage::UTiledBorderImage(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins)
    : UMarginImage(rect, bitmap, style, defaultFrameMargins(margins)) {}

UTiledBorderImage::UTiledBorderImage(const UTiledBorderImage& other) : UMarginImage(other) {}

bool UTiledBorderImage::drawFrame(const URect& update) {
    return fillView(*this, current, [&](UDrawPort& port, const URect& size) {
        port.drawBitmapTiledBorder(current, size, update, margins);
    });
}

void UTiledBorderImage::updateClientRect() {
    UImage::updateClientRect();
    invalidate();
}
