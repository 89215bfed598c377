/*
 * Draws a slider from bitmaps: a background for the track and a picture for the handle, with the
 * display position deciding which parts of a split or segmented background look lit. drawTrack
 * picks one background look from the style, and drawHandle adds the value bar, the handle and its
 * text. The slider counts its own references to both bitmaps: taken on construction or copy,
 * exchanged in replaceHandle, given back on destruction. The multi-handle slider listens to
 * selector values and turns their states into an index into its handle list, which decides the
 * bitmap shown.
 */
#include "sequencer/ui/controls/sliders/ubitmapslider.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>

CMOBJECT_REGISTER(UBitmapSlider, USlider, 0)
CMOBJECT_REGISTER(UMultiHandleBitmapSlider, UBitmapSlider, 0)

namespace {

constexpr int32 kBitmapSliderTextMargin = 12;
// Any of these bits makes drawHandle fill the value bar, and gives the text on a horizontal handle
// the strip colour.
constexpr uint32 kBitmapSliderStripBits = USlider::kLightStripLinear | USlider::kLightStripLinearMax |
                                          USlider::kLightStripBilinear | USlider::kLightStripAuto;

// Copies the region of the bitmap at source (bitmap coordinates) to destination; empty regions
// are skipped.
void bitmapSliderCopy(UDrawDevice& port, UBitmap* bitmap, const FRect& source, const FRect& destination) {
    // Callers rely on this check: a split at either end of the track yields a band of no width,
    // which they pass on untested.
    if (source.isEmpty() || destination.isEmpty()) return;
    port.drawBitmap(bitmap, URect(source), URect(destination), 0);
}

// The split look along one axis 0..end with the split point at split: lit and unlit draw the
// bands between two points of the axis. Centred: a lit band from the centre to the split point,
// widened by widen on both sides; otherwise lit from the minimum end (at 0 when minAtStart) to
// the split point, or (reversed) from the split point to the maximum end.
template <class Lit, class Unlit>
void bitmapSliderSplitBands(uint32 style, int32 end, int32 split, bool minAtStart, int32 widen, Lit lit,
                            Unlit unlit) {
    // Centred is tested first, so the reversed bit has no effect with it. With end 100, split 70
    // and widen 2, the centre is 50 and the lit band runs from 48 to 72; the clamps keep the
    // widened band on the axis.
    if (style & USlider::kSplitCentered) {
        const int32 centre = end / 2;
        const int32 from = std::max(0, std::min(centre, split) - widen);
        const int32 to = std::min(end, std::max(centre, split) + widen);
        unlit(0, from);
        lit(from, to);
        unlit(to, end);
        return;
    }
    // The lit band comes first when exactly one of the two holds. A plain horizontal track has its
    // minimum at 0 and is lit from 0 to the split; a plain vertical one has its maximum at 0 and
    // is lit from the split to the end. Reversing swaps either case.
    const bool litFirst = ((style & USlider::kSplitReversed) != 0) != minAtStart;
    if (litFirst) {
        lit(0, split);
        unlit(split, end);
    } else {
        unlit(0, split);
        lit(split, end);
    }
}

// The caller owns the returned list and must release it, as the multi-handle slider's destructor
// does with both of its lists.
CmArray* bitmapSliderList() {
    auto* list = new CmArray(0, 10);
    list->setOwnership(CmContainer::kSharing);
    return list;
}

} // namespace

//------------------------------------------------------------------------------------------------
// UBitmapSlider

UBitmapSlider::UBitmapSlider() = default;

// kScale is taken out of the style handed to the base, so getStyle() does not report it here;
// later code must ask the scale member instead.
UBitmapSlider::UBitmapSlider(const URect& frame, uint32 style, UValue* value, UBitmap* handle,
                             UBitmap* background, const UPoint& offset)
    : USlider(frame, style & ~kScale, value), background(background), offset(offset), handle(handle),
      scale((style & kScale) != 0) {
    initializeBitmaps();
}

// The copy takes its own references, since its destructor releases both bitmaps. initializeBitmaps
// must not run as well, or each bitmap would be counted twice.
UBitmapSlider::UBitmapSlider(const UBitmapSlider& other)
    : USlider(other), background(other.background), offset(other.offset), handle(other.handle),
      stripColor(other.stripColor), scale(other.scale) {
    if (background) background->addRef();
    if (handle) handle->addRef();
}

UBitmapSlider::~UBitmapSlider() {
    if (background) background->release();
    if (handle) handle->release();
}

// Takes the references that the constructor's initializers did not, so it must run once per
// construction. It then settles the handle's extent along the track: the bitmap's size, or without
// a bitmap the track's thickness for a light strip handle, or 1. A horizontal slider that shows
// its value replaces this with a width made from the text, and needs a value at this point.
void UBitmapSlider::initializeBitmaps() {
    if (background) background->addRef();
    if (handle) handle->addRef();
    const uint32 style = getStyle();
    const bool vertical = isVertical();
    int32 size = 1;
    if (handle)
        size = vertical ? handle->getHeight() : handle->getWidth();
    else if (style & kLightStripHandle)
        size = vertical ? getClientWidth() : getClientHeight();
    if ((style & kHorizontal) && (style & kShowValue)) {
        UValue* value = getValue();
        String low, high;
        // The texts of the minimum and the maximum stand for the whole range: a longer text in
        // between does not widen the handle.
        value->textForValue(value->getMin(), low);
        value->textForValue(value->getMax(), high);
        const UScheme* scheme = getScheme();
        const UFont* font = scheme ? &scheme->getFont(UScheme::kSmallDataFont) : nullptr;
        const int32 wider =
            font ? std::max(font->getStringWidth(low.text16()), font->getStringWidth(high.text16())) : 0;
        const int32 e = wider + kBitmapSliderTextMargin;
        size = e + e % 8;
    }
    setHandleSize(size);
    stripColor = UColor(kStripColorName, UColor(UColor::getStandardColor(kUnknownColorIndex)));
}

// The given bitmap may be null, which leaves the slider without a handle picture. The handle's
// extent along the track is not computed again, so a replacement of another size is still placed
// with the extent set at construction.
void UBitmapSlider::replaceHandle(UBitmap* bitmap) {
    if (bitmap == handle) return;
    if (bitmap) bitmap->addRef();
    if (handle) handle->release();
    handle = bitmap;
    invalidate();
}

bool UBitmapSlider::resized(const URect& oldClient) {
    const bool answer = USlider::resized(oldClient);
    // Scaled and tiled backgrounds are laid out from the client size, so a new size changes the
    // picture beyond the newly exposed area.
    invalidate();
    return answer;
}

// With a handle bitmap the bar is made thinner than the base's, and the answer then depends on
// what is left of the rectangle rather than on the base's answer.
bool UBitmapSlider::getValueBarRect(const URect& handleRect, URect& out) const {
    const bool answer = USlider::getValueBarRect(handleRect, out);
    if (!handle) return answer;
    FRect& r = out.rect;
    const uint32 style = getStyle();
    if (style & kHorizontalMask) {
        // The inset grows with the height but stops at 2, so a thin bar is not inset away: a
        // height of 4 gives 1 and leaves 2 rows, a height of 10 gives 2 and leaves 6, and a height
        // of 3 or less gives 0.
        const int32 inset = std::clamp((r.getHeight() - 2) / 2, 0, 2);
        r.inset(0, inset);
    } else if (style & kVerticalMask) {
        // This inset is fixed, so a bar 4 wide or narrower ends up empty and the method answers
        // false.
        r.inset(2, 0);
    }
    return !r.isEmpty();
}

// The looks exclude each other, and the first match wins: scaled, tiled, split, segments, then
// plain. Without a background just the disabled shade can be drawn. The slider must have a value
// here.
void UBitmapSlider::drawTrack(UDrawDevice& port, const URect& update) {
    const uint32 style = getStyle();
    const URect client(FRect(0, 0, getClientWidth(), getClientHeight()));
    if (background) {
        if (scale) {
            if (!client.rect.isEmpty())
                bitmapSliderCopy(port, background,
                                 FRect(0, 0, background->getWidth(), background->getHeight()), client.rect);
        } else if (style & kTiled) {
            drawTiled(port, client);
        } else if (style & (kSplit | kSplitCentered | kSplitReversed)) {
            drawSplit(port, client);
        } else if (style & kSegments) {
            drawSegments(port, client);
        } else {
            // The plain look copies just the area to update, moved by the offset into the bitmap:
            // with an offset of 5, columns 10 to 30 of the view come from columns 15 to 35. This
            // lets several controls share one large picture.
            const FRect& u = update.rect;
            const FRect source(u.left + offset.x, u.top + offset.y, u.right + offset.x, u.bottom + offset.y);
            bitmapSliderCopy(port, background, source, update.rect);
        }
    }
    if (!getValue()->plugIsEnabled()) {
        port.setBrush(UBrush(UColor(0, 0, 0, kDisabledAlpha)));
        port.fillRect(update);
    }
}

// Keeps the two ends of the bitmap as caps and repeats the part between them. A cap is half the
// handle's extent.
void UBitmapSlider::drawTiled(UDrawDevice& port, const URect& client) {
    // Without a handle bitmap there is no cap size: the middle fills the whole track.
    const bool vertical = isVertical();
    const int32 w = background->getWidth();
    const int32 h = background->getHeight();
    const int32 k = handle ? (vertical ? handle->getHeight() : handle->getWidth()) / 2 : 0;
    const int32 extent = vertical ? client.rect.getHeight() : client.rect.getWidth();
    const int32 bitmapExtent = vertical ? h : w;
    const int32 middle = bitmapExtent - 2 * k;
    auto copyRange = [&](int32 from, int32 to, int32 at) {
        if (vertical)
            bitmapSliderCopy(port, background, FRect(0, from, w, to), FRect(0, at, w, at + (to - from)));
        else
            bitmapSliderCopy(port, background, FRect(from, 0, to, h), FRect(at, 0, at + (to - from), h));
    };
    // Both caps are placed before the middle, the second against the far end of the track whatever
    // the bitmap's own length.
    copyRange(0, k, 0);
    copyRange(bitmapExtent - k, bitmapExtent, extent - k);
    // With no middle part the loop below would never advance.
    if (middle <= 0) return;
    // The last piece is cut to the room left. With a bitmap 100 long, caps of 10 and a track of
    // 250, the middle of 80 goes to 10, 90 and 170, the last cut to 70 so that it ends at the far
    // cap.
    for (int32 at = k; at < extent - k; at += middle) copyRange(k, k + std::min(middle, extent - k - at), at);
}

// The background holds two looks of the track side by side, and each band is copied from the unlit
// or the lit half to the same place along the track. Positions are measured on the bitmap, not on
// the client area, so the bitmap is expected to be as long as the track.
void UBitmapSlider::drawSplit(UDrawDevice& port, const URect& client) {
    const uint32 style = getStyle();
    const bool vertical = isVertical();
    const int32 w = background->getWidth();
    const int32 h = background->getHeight();
    const float p = getDisplayPosition();
    (void)client;
    if (!vertical) {
        // Upper half unlit, lower half lit.
        const int32 half = h / 2;
        const int32 u = handle ? handle->getWidth() : 0;
        // The split follows the middle of the handle, which travels over the length less its own
        // width. With w 200 and a handle 20 wide, position 0 gives 10, 0.25 gives 55 and 1 gives
        // 190.
        int32 x = int32(p * float(w - u)) + u / 2;
        if (style & kHorizontalSmallReversed) x = w - x;
        auto unlit = [&](int32 from, int32 to) {
            bitmapSliderCopy(port, background, FRect(from, 0, to, half), FRect(from, 0, to, half));
        };
        auto lit = [&](int32 from, int32 to) {
            bitmapSliderCopy(port, background, FRect(from, half, to, 2 * half), FRect(from, 0, to, half));
        };
        // Here the whole lit half is fitted into the part before the split, instead of being cut
        // off at it. Centred and reversed tracks keep the ordinary bands.
        if ((style & kStretchSplitTop) && !(style & (kSplitCentered | kSplitReversed))) {
            bitmapSliderCopy(port, background, FRect(0, half, w, 2 * half), FRect(0, 0, x, half));
            unlit(x, w);
            return;
        }
        bitmapSliderSplitBands(style, w, x, true, kSplitCenteredWidenH, lit, unlit);
        return;
    }
    // Left half unlit, right half lit; the maximum at the top.
    const int32 half = w / 2;
    const int32 u = handle ? handle->getHeight() : 0;
    // Counted from the top, so a higher position gives a smaller y: with h 200 and a handle 20
    // high, position 0 gives 190 and position 1 gives 10.
    const int32 y = h - u - int32(p * float(h - u)) + u / 2;
    auto unlit = [&](int32 from, int32 to) {
        bitmapSliderCopy(port, background, FRect(0, from, half, to), FRect(0, from, half, to));
    };
    auto lit = [&](int32 from, int32 to) {
        bitmapSliderCopy(port, background, FRect(half, from, 2 * half, to), FRect(0, from, half, to));
    };
    bitmapSliderSplitBands(style, h, y, false, kSplitCenteredWidenV, lit, unlit);
}

// Lit and unlit halves lie as in drawSplit, but the boundary ignores the handle's size and covers
// the full length: with w 100, position 0.5 gives 50, position 0 shows no lit part and position 1
// lights the full width.
void UBitmapSlider::drawSegments(UDrawDevice& port, const URect& client) {
    const int32 w = background->getWidth();
    const int32 h = background->getHeight();
    const float p = getDisplayPosition();
    if (!isVertical()) {
        const int32 half = h / 2;
        const int32 x = int32(p * float(w));
        bitmapSliderCopy(port, background, FRect(0, half, x, 2 * half), FRect(0, 0, x, half));
        bitmapSliderCopy(port, background, FRect(x, 0, client.rect.getWidth(), half),
                         FRect(x, 0, client.rect.getWidth(), half));
        return;
    }
    // Vertical: left half unlit, right half lit, lit from the bottom up to the position.
    const int32 half = w / 2;
    const int32 y = h - int32(p * float(h));
    bitmapSliderCopy(port, background, FRect(0, 0, half, y), FRect(0, 0, half, y));
    bitmapSliderCopy(port, background, FRect(half, y, 2 * half, h), FRect(0, y, half, h));
}

// The value bar comes first so that the handle covers it, and it is drawn even when there is no
// handle bitmap.
void UBitmapSlider::drawHandle(UDrawDevice& port, const URect& handleRect) {
    const uint32 style = getStyle();
    if (style & kBitmapSliderStripBits) {
        URect bar;
        if (getValueBarRect(handleRect, bar)) {
            port.setBrush(UBrush(stripColor));
            port.fillRect(bar);
        }
    }
    if (!handle) return;
    const FRect& r = handleRect.rect;
    const int32 bw = handle->getWidth();
    const int32 bh = handle->getHeight();
    String text;
    if (style & kShowValue) getValue()->toString(text);
    // The text stays empty without kShowValue, and a value may also give an empty text; both cases
    // draw the plain handle.
    if (!text.isEmpty()) {
        const UScheme* scheme = getScheme();
        UFont font = scheme ? scheme->getFont(UScheme::kSmallDataFont) : UFont();
        if (isVertical()) {
            port.drawBitmapAt(handle, UPoint(r.left, r.top), 0);
            FRect box = r;
            // With a background, the text may use the full width of the control rather than just
            // that of the handle.
            box.right = r.left + (background ? getClientWidth() : bw);
            font.setColor(stripColor);
            port.setFont(font);
            port.drawString(text.text16(), URect(box), 0, 0);
        } else {
            // The handle's width was fitted to the text, so the bitmap's two ends are drawn and
            // its middle left out: a handle 40 wide from a bitmap 100 wide takes columns 0 to 20
            // and 80 to 100. An odd width loses one column.
            const int32 slice = r.getWidth() / 2;
            bitmapSliderCopy(port, handle, FRect(0, 0, slice, bh),
                             FRect(r.left, r.top, r.left + slice, r.top + bh));
            bitmapSliderCopy(port, handle, FRect(bw - slice, 0, bw, bh),
                             FRect(r.left + slice, r.top, r.left + 2 * slice, r.top + bh));
            FRect box = r;
            box.bottom = std::min(box.bottom, r.top + bh);
            if (style & kBitmapSliderStripBits) font.setColor(stripColor);
            port.setFont(font);
            port.drawString(text.text16(), URect(box), 0, 0);
        }
    } else {
        port.drawBitmapAt(handle, UPoint(r.left, r.top), 0);
    }
    if ((style & kShowAutomatedState) && getValue()->getFlag2000000()) {
        // The colour's top byte is cleared so that the tint's own alpha can be put there.
        const uint32 rgb = UColor::getStandardColor(kUnknownColorIndex) & 0x00FFFFFFu;
        port.setBrush(UBrush(UColor(rgb | (uint32(kAutomatedAlpha >> 8) << 24))));
        port.fillRect(URect(FRect(r.left, r.top, r.left + bw - 3, r.top + bh - 2)));
    }
}

//------------------------------------------------------------------------------------------------
// UMultiHandleBitmapSlider

UMultiHandleBitmapSlider::UMultiHandleBitmapSlider()
    : handles(bitmapSliderList()), selectors(bitmapSliderList()) {}

UMultiHandleBitmapSlider::UMultiHandleBitmapSlider(const URect& frame, uint32 style, UValue* value,
                                                   UBitmap* handle, UBitmap* background, const UPoint& offset)
    : UBitmapSlider(frame, style, value, handle, background, offset), handles(bitmapSliderList()),
      selectors(bitmapSliderList()) {
    // The first bitmap becomes entry 0, the one shown for selector state 0. Without it the slider
    // has no current handle, and selectHandle then does nothing.
    if (handle) handles->add(handle);
}

UMultiHandleBitmapSlider::UMultiHandleBitmapSlider(const UMultiHandleBitmapSlider& other)
    : UBitmapSlider(other), handles(bitmapSliderList()), selectors(bitmapSliderList()) {
    // The copy gets its own lists of the same bitmaps and selectors, and registers with each
    // selector itself, because its destructor will unregister it.
    for (int32 i = 0; i < other.handles->count(); ++i) handles->add(other.handles->at(i));
    for (int32 i = 0; i < other.selectors->count(); ++i) {
        auto* selector = static_cast<UValue*>(other.selectors->at(i));
        selector->addDependent(this);
        selectors->add(selector);
    }
}

UMultiHandleBitmapSlider::~UMultiHandleBitmapSlider() {
    if (handles->count() > 0 && getHandleBitmap()) replaceHandle(static_cast<UBitmap*>(handles->at(0)));
    // Unregistering has to come before the lists go, as it reads them, and it keeps the selectors
    // from notifying a slider that no longer exists.
    for (int32 i = 0; i < selectors->count(); ++i)
        static_cast<UValue*>(selectors->at(i))->removeDependent(this);
    handles->release();
    selectors->release();
}

// Order matters, as a bitmap's index is the selector state that shows it; a null is dropped and
// takes no index. The shown handle is not chosen again here, so handles are best added before the
// selectors.
void UMultiHandleBitmapSlider::addHandle(UBitmap* bitmap) {
    if (bitmap) handles->add(bitmap);
}

// A second selector changes how the first is read, from its plain value to one bit. A first
// selector at 3 gives state 3 alone, but state 1 once a second one at 0 joins it.
void UMultiHandleBitmapSlider::addSelector(UValue* selector) {
    if (!selector) return;
    selector->addDependent(this);
    selectors->add(selector);
    selectHandle(getSelectorState());
}

// A single selector gives its value directly; otherwise each selector above 0 sets the bit of its
// index, so values 5, 0 and 2 give 5. Selectors past the first 31 are ignored, which keeps the
// sign bit clear, and with no selectors the state is 0.
int32 UMultiHandleBitmapSlider::getSelectorState() const {
    const int32 count = selectors->count();
    if (count == 1) return static_cast<UValue*>(selectors->at(0))->getValue();
    int32 mask = 0;
    for (int32 i = 0; i < count && i < 31; ++i)
        if (static_cast<UValue*>(selectors->at(i))->getValue() > 0) mask |= 1 << i;
    return mask;
}

// A state without a matching bitmap leaves the current handle in place. The type is checked before
// the cast because the list holds plain objects.
void UMultiHandleBitmapSlider::selectHandle(int32 index) {
    if (index < 0 || index >= handles->count() || !getHandleBitmap()) return;
    CmObject* entry = handles->at(index);
    if (!entry || !entry->isTypeOf("UBitmap", true)) return;
    replaceHandle(static_cast<UBitmap*>(entry));
}

int32 UMultiHandleBitmapSlider::countHandles() const {
    return handles->count();
}

int32 UMultiHandleBitmapSlider::countSelectors() const {
    return selectors->count();
}

void UMultiHandleBitmapSlider::notify(CmObject* sender, int32 message) {
    const int32 selectorIndex = sender ? selectors->indexOfIdentical(sender) : -1;
    // Messages from selectors end here and do not reach the base class.
    if (selectorIndex >= 0) {
        if (message == UValue::kChanged) {
            selectHandle(getSelectorState());
        } else if (message == UValue::kDestroyed) {
            // The shown handle stays as it is until the next change. Removing an entry moves later
            // selectors down one bit, and a last remaining one is read by its plain value again.
            static_cast<UValue*>(sender)->removeDependent(this);
            selectors->removeAtIndex(selectorIndex);
        }
        return;
    }
    UBitmapSlider::notify(sender, message);
}
