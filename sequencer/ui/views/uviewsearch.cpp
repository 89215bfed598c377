// The searches, collections and shifting insertion of `UView` (its tree operations are in
// uview.cpp, its view state in uviewstate.cpp).
#include "sequencer/ui/views/uview.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/views/uviewfilter.h"

#include <memory>
#include <vector>

namespace {

// An unchecked cast: the lists passed here must hold nothing but views. A null object comes back
// as a null view, which removeSubViewShifting relies on when it has no neighbours.
UView* searchViewOf(CmObject* object) {
    return static_cast<UView*>(object);
}

// Adds the view with the list's own add. An owning list takes over a reference, so it gets one
// of its own instead of the tree's.
void addTo(CmContainer& list, UView* view) {
    if (list.getOwnership() != CmContainer::kOwning) {
        list.add(view);
        return;
    }
    // The reference is taken before the add and given back when the list refuses the view, so a
    // failed add leaves the view's count as it was.
    view->addRef();
    if (!list.add(view)) view->release();
}

// Copies the pointers first, so that the callers' loops keep no iterator open on the list while a
// filter or a nested search runs. The copy takes no references: the views must outlive the loop.
std::vector<UView*> subViewsOf(const CmDLinkedList& list, bool backwards) {
    std::vector<UView*> views;
    views.reserve(size_t(list.count()));
    std::unique_ptr<CmIterator> it(list.newIterator());
    if (backwards) it->last();
    while (!it->isDone()) views.push_back(searchViewOf(backwards ? it->previous() : it->next()));
    return views;
}

} // namespace

// --- one level ---

UView* UView::findFirstSubView(FObjectFilter& filter) const {
    for (UView* sub : subViewsOf(subViews, false))
        if (filter.matches(sub)) return sub;
    return nullptr;
}

UView* UView::findLastSubView(FObjectFilter& filter) const {
    for (UView* sub : subViewsOf(subViews, true))
        if (filter.matches(sub)) return sub;
    return nullptr;
}

// Each view is tested before it is compared with after, so after itself is never the answer. With
// A, B, C and after = A, the tests are B, then C. When after is null or not a direct sub view, the
// result is null.
UView* UView::findNextSubView(FObjectFilter& filter, const UView* after) const {
    bool passed = false;
    for (UView* sub : subViewsOf(subViews, false)) {
        if (passed && filter.matches(sub)) return sub;
        if (sub == after) passed = true;
    }
    return nullptr;
}

// The same search on the reversed list: with A, B, C and before = C, the tests are B, then A.
UView* UView::findPreviousSubView(FObjectFilter& filter, const UView* before) const {
    bool passed = false;
    for (UView* sub : subViewsOf(subViews, true)) {
        if (passed && filter.matches(sub)) return sub;
        if (sub == before) passed = true;
    }
    return nullptr;
}

// --- subtree ---

UView* UView::findSubView(FObjectFilter& filter, bool deep) const {
    // A view is tested before its own sub views, so an outer match wins over one inside it. This
    // view itself is not tested.
    for (UView* sub : subViewsOf(subViews, false)) {
        if (filter.matches(sub)) return sub;
        if (deep)
            if (UView* found = sub->findSubView(filter, true)) return found;
    }
    return nullptr;
}

// Adds in the order of findSubView, an outer view before its inner ones. The answer is about the
// whole list: one that held entries before the call gives true even when nothing matched.
bool UView::collectSubViews(FObjectFilter& filter, CmContainer& list, bool deep) const {
    for (UView* sub : subViewsOf(subViews, false)) {
        if (filter.matches(sub)) addTo(list, sub);
        if (deep) sub->collectSubViews(filter, list, true);
    }
    return !list.isEmpty();
}

// The count includes whatever the list held before the call.
int32 UView::collectSubViewsOfClass(const char8* className, CmContainer& list, bool deep) const {
    FClassNameFilter filter(className);
    collectSubViews(filter, list, deep);
    return list.count();
}

// Goes down before it tests, so the innermost view of a branch comes before the views around it,
// the reverse of findSubView.
UView* UView::findFirstInTree(FObjectFilter& filter) const {
    for (UView* sub : subViewsOf(subViews, false)) {
        if (UView* found = sub->findFirstInTree(filter)) return found;
        if (filter.matches(sub)) return sub;
    }
    return nullptr;
}

// Siblings run from last to first, but a view still comes after its own descendants, so this is
// not simply the order of findFirstInTree read backwards.
UView* UView::findLastInTree(FObjectFilter& filter) const {
    for (UView* sub : subViewsOf(subViews, true)) {
        if (UView* found = sub->findLastInTree(filter)) return found;
        if (filter.matches(sub)) return sub;
    }
    return nullptr;
}

// The flag is passed by reference through all levels: once after was met deep in one branch, the
// rest of that branch, the views around it and the later branches can match. The sub views of
// after are skipped, as they come before it in this order. With P holding A and B and after = A,
// the tests are B, then P.
UView* UView::findInTree(FObjectFilter& filter, const UView* after, bool& passed, bool forward) const {
    for (UView* sub : subViewsOf(subViews, !forward)) {
        if (sub == after) {
            passed = true;
            continue;
        }
        if (UView* found = sub->findInTree(filter, after, passed, forward)) return found;
        if (passed && filter.matches(sub)) return sub;
    }
    return nullptr;
}

UView* UView::findNextInTree(FObjectFilter& filter, const UView* after) const {
    bool passed = false;
    return findInTree(filter, after, passed, true);
}

UView* UView::findPreviousInTree(FObjectFilter& filter, const UView* before) const {
    bool passed = false;
    return findInTree(filter, before, passed, false);
}

bool UView::collectInnermost(FObjectFilter& filter, CmContainer& list) const {
    bool added = false;
    for (UView* sub : subViewsOf(subViews, false)) {
        if (!sub->collectInnermost(filter, list) && filter.matches(sub)) {
            addTo(list, sub);
            added = true;
        }
    }
    return added;
}

// The last sub view under the point wins over earlier ones. The point is in this view's client
// coordinates, and a hidden sub view is passed over with its whole subtree.
UView* UView::findSubViewAt(const UPoint& where, bool deep, FObjectFilter* filter) {
    for (UView* sub : subViewsOf(subViews, true)) {
        if (!sub->isShowing() || !sub->frameRect.rect.pointInside(where.toPoint())) continue;
        if (!deep) {
            if (!filter || filter->matches(sub)) return sub;
            continue;
        }
        // The conversion changes its argument, so it works on a copy: the siblings still need the
        // point in this view's coordinates.
        UPoint inside(where);
        sub->parentToClient(inside);
        if (UView* found = sub->findSubViewAt(inside, true, filter)) return found;
    }
    // This view is the fallback whether or not the point lies inside it; only the filter can
    // refuse it. In a deep search a null from here sends the caller on to its next sibling.
    return !filter || filter->matches(this) ? this : nullptr;
}

bool UView::collectSubViewsAt(const UPoint& where, CmContainer& list, bool deep, FObjectFilter* filter) {
    bool added = false;
    if (!filter || filter->matches(this)) {
        addTo(list, this);
        added = true;
    }
    // In a deep search a sub view adds itself at the start of its own call, so only the flat
    // search adds it here. Adding it in both would list it twice.
    for (UView* sub : subViewsOf(subViews, false)) {
        if (!sub->isShowing() || !sub->frameRect.rect.pointInside(where.toPoint())) continue;
        if (!deep) {
            if (!filter || filter->matches(sub)) {
                addTo(list, sub);
                added = true;
            }
            continue;
        }
        UPoint inside(where);
        sub->parentToClient(inside);
        if (sub->collectSubViewsAt(inside, list, true, filter)) added = true;
    }
    return added;
}

// --- shifting ---

namespace {

// The direction is a set of two independent flags: with neither set, the shift runs horizontally
// on the near side, towards smaller coordinates.
bool isVertical(int32 direction) {
    return (direction & UView::kShiftVertical) != 0;
}

bool isFarSide(int32 direction) {
    return (direction & UView::kShiftFarSide) != 0;
}

// The near and far edge of r along the axis of the shift.
int32 leadingEdge(const FRect& r, int32 direction) {
    return isVertical(direction) ? r.top : r.left;
}

int32 trailingEdge(const FRect& r, int32 direction) {
    return isVertical(direction) ? r.bottom : r.right;
}

// Moves r by distance along the axis; a view attached to both edges of the axis moves only the
// edge facing the gap (the leading edge on the far side, the trailing edge on the near side).
FRect shiftFrame(const FRect& r, int32 distance, int32 direction, bool stretch) {
    // An edge pair of 10 and 30 moved by 5 becomes 15 and 35. Stretched on the far side it becomes
    // 15 and 30; stretched on the near side with -5 it becomes 10 and 25.
    FRect out = r;
    int32* leading = isVertical(direction) ? &out.top : &out.left;
    int32* trailing = isVertical(direction) ? &out.bottom : &out.right;
    if (!stretch || isFarSide(direction)) *leading += distance;
    if (!stretch || !isFarSide(direction)) *trailing += distance;
    return out;
}

} // namespace

bool UView::collectShiftNeighbours(const UView* view, const FRect& r, int32 direction,
                                   CmDLinkedList& out) const {
    bool overlap = false;
    const bool far = isFarSide(direction);
    for (UView* sub : subViewsOf(subViews, false)) {
        if (sub == view) continue;
        const FRect& f = sub->frameRect.rect;
        if (f.intersects(r)) overlap = true;
        // Touching edges count as lying across: for r from 10 to 20, a view that starts at 20 is
        // still a neighbour.
        const bool across = isVertical(direction) ? f.left <= r.right && f.right >= r.left
                                                  : f.top <= r.bottom && f.bottom >= r.top;
        if (!across) continue;
        // On the far side a view that starts before r stays out of the list, though it may have
        // set overlap. For r.left = 10, a view at 5 stays and one at 10 is moved.
        if (far ? leadingEdge(f, direction) < leadingEdge(r, direction)
                : trailingEdge(f, direction) > trailingEdge(r, direction))
            continue;
        // Nearest first: ascending leading edges on the far side, descending trailing edges on
        // the near side. A view goes after the last entry that is at least as near, on both
        // sides: placing it after the first such entry would leave the near side unsorted, and
        // the stretching rule drops the views beyond a stretched one only when they come later.
        UView* insertAfter = nullptr;
        std::unique_ptr<CmIterator> it(out.newIterator());
        while (!it->isDone()) {
            UView* entry = searchViewOf(it->next());
            const FRect& e = entry->frameRect.rect;
            const bool nearer = far ? leadingEdge(e, direction) <= leadingEdge(f, direction)
                                    : trailingEdge(e, direction) >= trailingEdge(f, direction);
            if (nearer) insertAfter = entry;
        }
        if (insertAfter)
            out.insertAfter(insertAfter, sub);
        else
            out.prepend(sub);
    }
    return overlap;
}

// Empties the list as it goes. The distance carries the sign, positive to the right or down, while
// direction only picks the axis and the side.
void UView::applyShift(CmDLinkedList& neighbours, int32 signedDistance, int32 direction) {
    const uint32 bothEdges =
        isVertical(direction) ? (kAttachTop | kAttachBottom) : (kAttachLeft | kAttachRight);
    while (CmObject* object = neighbours.removeFirst()) {
        UView* sub = searchViewOf(object);
        const FRect& f = sub->frameRect.rect;
        const bool stretch = (sub->flags & bothEdges) == bothEdges;
        if (stretch) {
            // The views beyond the stretched one keep their place.
            std::vector<UView*> beyond;
            // The views to drop are gathered first and removed afterwards, so the list does not
            // change under its iterator. For a stretched view from 20 to 40 on the far side, a
            // neighbour starting at 40 stays and one starting at 35 still moves.
            std::unique_ptr<CmIterator> it(neighbours.newIterator());
            while (!it->isDone()) {
                UView* other = searchViewOf(it->next());
                const FRect& o = other->frameRect.rect;
                if (isFarSide(direction) ? leadingEdge(o, direction) >= trailingEdge(f, direction)
                                         : trailingEdge(o, direction) <= leadingEdge(f, direction))
                    beyond.push_back(other);
            }
            for (UView* other : beyond) neighbours.remove(other);
        }
        // f refers to the frame in the view itself, so the new frame is computed in full before
        // setSubViewSize changes it.
        const FRect next = shiftFrame(f, signedDistance, direction, stretch);
        if (next != f) setSubViewSize(sub, URect(next), true);
    }
}

bool UView::insertSubViewShifting(UView* view, int32 gap, int32 direction) {
    // Refused before anything moves, so that a refused view leaves the neighbours in place.
    if (!view || view == this || view->parent || hasAncestor(view)) return false;
    FRect r = view->frameRect.rect;
    CmDLinkedList neighbours;
    // When no sub view overlaps the new one, it is simply added: no neighbour moves and the gap
    // plays no part.
    if (subViews.isEmpty() || !collectShiftNeighbours(view, r, direction, neighbours))
        return addSubView(view);
    // Only the local copy grows by the gap, so the inserted view keeps its own size. A width of 30
    // and a gap of 5 give a distance of 35, applied as 35 on the far side and -35 on the near
    // side.
    if (isVertical(direction)) {
        if (isFarSide(direction))
            r.bottom += gap;
        else
            r.top -= gap;
    } else {
        if (isFarSide(direction))
            r.right += gap;
        else
            r.left -= gap;
    }
    const int32 distance = isVertical(direction) ? r.getHeight() : r.getWidth();
    applyShift(neighbours, isFarSide(direction) ? distance : -distance, direction);
    addSubView(view);
    return true;
}

bool UView::removeSubViewShifting(UView* view, int32, int32 direction) {
    if (!view || view->parent != this || !subViews.containsIdentical(view)) return false;
    // The gap parameter has no name here because the distance is measured: the nearest neighbour
    // moves to the edge of the removed view, and the others follow by the same amount. With r.left
    // = 10 and the nearest left edge at 45, the far side moves by -35, whatever part of that was
    // gap.
    const FRect r = view->frameRect.rect;
    CmDLinkedList neighbours;
    collectShiftNeighbours(view, r, direction, neighbours);
    if (UView* nearest = searchViewOf(neighbours.getFirst())) {
        const FRect& n = nearest->frameRect.rect;
        int32 distance = 0;
        if (isVertical(direction))
            distance = isFarSide(direction) ? n.top - r.top : r.bottom - n.bottom;
        else
            distance = isFarSide(direction) ? n.left - r.left : r.right - n.right;
        applyShift(neighbours, isFarSide(direction) ? -distance : distance, direction);
    }
    return removeSubView(view);
}
