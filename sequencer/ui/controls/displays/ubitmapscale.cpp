/*
 * Cuts a level bar from two bitmaps, each described by a spec that holds the source and the target
 * size. Construction and resizing only set the specs; drawing asks them for the bitmaps, splits
 * the bar by the rules inherited from the drawn scale and copies the pieces to the port. While
 * there is a lit bitmap, its size, not the client's, is what the value is measured against.
 */
#include "sequencer/ui/controls/displays/ubitmapscale.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"

CMOBJECT_REGISTER(UBitmapScale, UDrawnScale, 0)

namespace {

// Scaled copies are made at the first quality level.
constexpr int32 kScaleQuality = 1;

void setUp(DerivedBitmapSpec& spec, UBitmap* bitmap) {
    spec.kind = kDerivedScale;
    spec.quality = kScaleQuality;
    spec.valid = false;
    spec.setSource(bitmap);
    if (bitmap) {
        spec.width = bitmap->getWidth();
        spec.height = bitmap->getHeight();
    }
}

// setUp() must run first: it writes the source's own size, which the other spec's target size then
// replaces. The new spec starts invalid, so its bitmap is made again on demand.
void copy(DerivedBitmapSpec& spec, const DerivedBitmapSpec& other) {
    setUp(spec, other.source);
    spec.width = other.width;
    spec.height = other.height;
}

} // namespace

UBitmapScale::UBitmapScale() : UBitmapScale(URect(), nullptr, 0, nullptr, nullptr, UPoint()) {}

UBitmapScale::UBitmapScale(const URect& size, UValue* value, uint32 style, UBitmap* litBitmap,
                           UBitmap* unlitBitmap, const UPoint& bitmapOffset)
    : UBitmapScale(size, value, nullptr, style, litBitmap, unlitBitmap, bitmapOffset) {}

UBitmapScale::UBitmapScale(const URect& size, UValue* value, UValue* peakValue, uint32 style,
                           UBitmap* litBitmap, UBitmap* unlitBitmap, const UPoint& bitmapOffset)
    : UDrawnScale(size, value, peakValue, style), bitmapOffset(bitmapOffset) {
    setUp(lit, litBitmap);
    setUp(unlit, unlitBitmap);
    if (style & kScaleBitmaps) fitToClient();
}

UBitmapScale::UBitmapScale(const UBitmapScale& other) : UDrawnScale(other), bitmapOffset(other.bitmapOffset) {
    copy(lit, other.lit);
    copy(unlit, other.unlit);
}

UBitmapScale::~UBitmapScale() = default;

void UBitmapScale::fitToClient() {
    for (DerivedBitmapSpec* spec : {&lit, &unlit}) {
        spec->width = getClientWidth();
        spec->height = getClientHeight();
        spec->valid = false;
    }
}

bool UBitmapScale::resized(const URect& oldClient) {
    if (getStyle() & kScaleBitmaps) fitToClient();
    return UDrawnScale::resized(oldClient);
}

UBitmap* UBitmapScale::getLitBitmap() {
    return lit.source ? lit.getBitmap() : nullptr;
}

UBitmap* UBitmapScale::getUnlitBitmap() {
    return unlit.source ? unlit.getBitmap() : nullptr;
}

// A lit bitmap 100 pixels wide in a client 120 wide puts the value 0.5 at x 50 with step 1, the
// same x at which draw() ends the lit part.
int32 UBitmapScale::getValuePosition() {
    UBitmap* bitmap = getLitBitmap();
    if (!bitmap) return UDrawnScale::getValuePosition();
    return positionIn(bitmap->getWidth(), bitmap->getHeight());
}

bool UBitmapScale::draw(const URect& update) {
    UBitmap* litBitmap = getLitBitmap();
    if (!litBitmap) return UDrawnScale::draw(update);
    const int32 bw = litBitmap->getWidth();
    const int32 bh = litBitmap->getHeight();
    FRect litRect;
    FRect unlitRect;
    // The unlit part of a horizontal scale reaches the client's right edge.
    splitBar(bw, bh, getClientWidth(), litRect, unlitRect);
    UDrawPort port(this);
    if (!litRect.isEmpty()) port.drawBitmap(litBitmap, URect(litRect), URect(litRect), UBitmap::kPlain);
    if (!unlitRect.isEmpty())
        if (UBitmap* unlitBitmap = getUnlitBitmap()) {
            // Only the source moves by the offset; the target stays in place. With the offset (0,
            // 20) a horizontal bar 20 high reads rows 20 to 40 of the unlit bitmap.
            const FRect source(unlitRect.left + bitmapOffset.x, unlitRect.top + bitmapOffset.y,
                               unlitRect.right + bitmapOffset.x, unlitRect.bottom + bitmapOffset.y);
            port.drawBitmap(unlitBitmap, URect(source), URect(unlitRect), UBitmap::kPlain);
        }
    const FRect peak = peakRect(bw, bh);
    if (!peak.isEmpty()) port.drawBitmap(litBitmap, URect(peak), URect(peak), UBitmap::kPlain);
    return true;
}
