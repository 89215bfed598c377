/*
 * Insertion, resizing, a subview's size request and a style change all lead to alignChild, which
 * moves the first subview by the style bits. Insertion and setSubViewSize let the base act first
 * and stop if it refuses, so the placement works on the updated list and sizes. In two-subview
 * mode alignChild sizes the second subview instead and leaves the first alone.
 */
#include "sequencer/ui/layout/ualignview.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UAlignView, UView, 0)

UAlignView::UAlignView() {
    setFixedSize(true);
}

UAlignView::UAlignView(const URect& frame, int32 style, const char8* group)
    : UView(frame, nullptr), style(style), groupHash(hashGroup(group)) {
    setFixedSize(true);
}

UAlignView::UAlignView(const UAlignView& other)
    : UView(other), style(other.style), groupHash(other.groupHash) {
    setFixedSize(true);
}

uint32 UAlignView::hashGroup(const char8* text) {
    constexpr uint64 kModulus = 0xFFFFFFFFu;
    uint64 hash = 0;
    // The remainder taken at each character keeps hash below 2^32, so the multiplication by 64
    // cannot overflow 64 bits. "ab" gives 97 * 64 + 98 = 6306; null and empty text both give 0.
    for (const char8* c = text; c && *c; ++c) hash = (hash * 64 + static_cast<unsigned char>(*c)) % kModulus;
    return static_cast<uint32>(hash);
}

bool UAlignView::insertSubView(int32 index, UView* view) {
    if (!UView::insertSubView(index, view)) return false;
    alignChild();
    return true;
}

bool UAlignView::resized(const URect& oldClient) {
    // The attach layout only serves the two-subview mode; otherwise the placement alone decides
    // where the subview goes (dependents still hear of the resize).
    if (isTwoSubViewMode())
        UView::resized(oldClient);
    else
        notifyChanged(kResized);
    alignChild();
    return true;
}

bool UAlignView::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    if (!UView::setSubViewSize(subView, frame, invalidate)) return false;
    alignChild();
    return true;
}

void UAlignView::sizeToContent(int32 marginX, int32 marginY) {
    if (isTwoSubViewMode() || (!isAttached() && getFrameRect().rect.isEmpty()))
        UView::sizeToContent(marginX, marginY);
}

void UAlignView::setStyle(int32 value) {
    if (value == style) return;
    style = value;
    alignChild();
}

namespace {

// One axis of the placement: the first rule of the style that matches, else where it is.
int32 alignedPosition(int32 style, int32 center, int32 limitLow, int32 limitHigh, int32 far, int32 space,
                      int32 size, int32 current) {
    // The order of the tests is the precedence when several bits are set. With space 100, a size
    // of 40 is centred at 30, while a size of 120 gives -10 for center, 0 for limitLow and -20 for
    // limitHigh.
    if (style & center) return (space - size) / 2;
    if (style & limitLow) return size < space ? (space - size) / 2 : 0;
    if (style & limitHigh) return size < space ? (space - size) / 2 : space - size;
    if (style & far) return space - size;
    return current;
}

} // namespace

void UAlignView::alignChild() {
    UView* child = getFirstSubView();
    if (!child) return;
    FRect r = child->getFrameRect().rect;
    const int32 w = r.getWidth();
    const int32 h = r.getHeight();
    if (isTwoSubViewMode()) {
        if (countSubViews() != 2) return;
        FRect fill(0, 0, getClientWidth(), getClientHeight());
        // With a first subview of 80 by 20 in a client area of 200 by 100, kVAdjust alone gives
        // the second (0, 20, 200, 100).
        if (style & kVAdjust) fill.top = h;
        if (style & kHAdjust) fill.left = w;
        getLastSubView()->setSize(URect(fill), true);
        return;
    }
    if (style & kResizeToChild) {
        FRect frame = getFrameRect().rect;
        if (frame.getWidth() < w) frame.right = frame.left + w;
        if (frame.getHeight() < h) frame.bottom = frame.top + h;
        // A frame that is already large enough makes no request, which also ends the recursion
        // should the new size lead back here through resized.
        if (!(frame == getFrameRect().rect)) {
            if (UView* parent = getParent())
                parent->setSubViewSize(this, URect(frame), isShowing());
            else
                setSize(URect(frame), false);
        }
    }
    // Read after the possible growth, so the placement uses the size actually granted.
    const int32 W = getClientWidth();
    const int32 H = getClientHeight();
    const int32 x =
        alignedPosition(style, kHCenter, kHCenterLimitLeft, kHCenterLimitRight, kRight, W, w, r.left);
    const int32 y =
        alignedPosition(style, kVCenter, kVCenterLimitTop, kVCenterLimitBottom, kBottom, H, h, r.top);
    r = FRect(x, y, x + w, y + h);
    child->setSize(URect(r), true);
    if (style & kHideClipped) {
        if (r.left >= 0 && r.top >= 0 && r.right <= W && r.bottom <= H)
            child->show();
        else
            child->hide();
    }
}
