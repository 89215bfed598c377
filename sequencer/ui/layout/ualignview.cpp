#include "sequencer/ui/layout/ualignview.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <climits>

CMOBJECT_REGISTER(UAlignView, UView, 0)

UAlignView::UAlignView() = default;

UAlignView::UAlignView(const URect& frame, int32 alignment, const char8* group)
    : UView(frame, nullptr), alignment(alignment), groupHash(hashGroup(group)) {}

// A copy has no children, so nothing of it is moved yet.
UAlignView::UAlignView(const UAlignView& other)
    : UView(other), alignment(other.alignment), groupHash(other.groupHash) {}

uint32 UAlignView::hashGroup(const char8* text) {
    constexpr uint64 kModulus = 0xFFFFFFFFu;
    uint64 hash = 0;
    for (const char8* c = text; c && *c; ++c) hash = (hash * 64 + static_cast<unsigned char>(*c)) % kModulus;
    return static_cast<uint32>(hash);
}

bool UAlignView::insertSubView(int32 index, UView* view) {
    const bool added = UView::insertSubView(index, view);
    if (!added) return false;
    // A new child comes placed among the others as they were before they were aligned: it moves
    // with them first.
    if (shift != 0) {
        URect frame = view->getFrameRect();
        frame.rect.left += shift;
        frame.rect.right += shift;
        view->setSize(frame, true);
    }
    alignChildren();
    return true;
}

bool UAlignView::removeSubView(UView* view) {
    const bool removed = UView::removeSubView(view);
    if (removed) alignChildren();
    return removed;
}

bool UAlignView::resized(const URect& oldClient) {
    const bool result = UView::resized(oldClient);
    alignChildren();
    return result;
}

void UAlignView::setAlignment(int32 value) {
    if (value == alignment) return;
    alignment = value;
    alignChildren();
}

void UAlignView::alignChildren() {
    if (countSubViews() == 0) return;
    int32 left = INT32_MAX;
    int32 right = INT32_MIN;
    for (int32 i = 0; i < countSubViews(); ++i) {
        const FRect& frame = getSubViewAt(i)->getFrameRect().rect;
        left = std::min(left, frame.left);
        right = std::max(right, frame.right);
    }
    const int32 width = right - left;
    int32 target = 0;
    if (alignment == kRight)
        target = getClientWidth() - width;
    else if (alignment == kCenter)
        target = (getClientWidth() - width) / 2;
    const int32 by = target - left;
    if (by == 0) return;
    shift += by;
    for (int32 i = 0; i < countSubViews(); ++i) {
        UView* child = getSubViewAt(i);
        URect frame = child->getFrameRect();
        frame.rect.left += by;
        frame.rect.right += by;
        child->setSize(frame, true);
    }
}
