// The view state of `UView`: the geometry of a view and its persistent descendants in an
// attribute tree, as windows store and restore their layout.
#include "sequencer/ui/views/uview.h"

#include "sequencer/foundation/attributes/fattributes.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

int64 width(const FRect& r) {
    return int64(r.right) - r.left;
}

int64 height(const FRect& r) {
    return int64(r.bottom) - r.top;
}

// A rectangle a view can have: not inverted, and its width and height fit an int32 (the view
// computes with them in 32 bits).
bool isUsable(const FRect& r) {
    constexpr int64 kMax = std::numeric_limits<int32>::max();
    return width(r) >= 0 && height(r) >= 0 && width(r) <= kMax && height(r) <= kMax;
}

// A stored rectangle, only when it is one a view can have: any other object, and an inverted or
// oversized rectangle from a damaged or forged file, counts as missing.
URect* storedRect(FAttributes& attributes, const char8* name) {
    auto* rect = static_cast<URect*>(attributes.getObject(name, "URect"));
    if (rect && !isUsable(rect->rect)) {
        rect->release();
        return nullptr;
    }
    return rect;
}

// The edge grown by delta, kept where the extent from start still fits an int32.
int32 grown(int32 start, int32 edge, int64 delta) {
    const int64 limit =
        std::min<int64>(int64(start) + std::numeric_limits<int32>::max(), std::numeric_limits<int32>::max());
    return int32(std::clamp<int64>(int64(edge) + delta, start, limit));
}

} // namespace

void UView::collectPersistentViews(CmDLinkedList& result) const {
    CmDLinkedList work;
    work.append(const_cast<UView*>(this));
    while (CmObject* object = work.removeFirst()) {
        std::unique_ptr<CmIterator> it(static_cast<UView*>(object)->subViews.newIterator());
        while (!it->isDone()) {
            UView* sub = static_cast<UView*>(it->next());
            if (sub->flags & kPersistent) result.append(sub);
            work.append(sub);
        }
    }
}

bool UView::storeViewState(FAttributes& attributes) {
    attributes.setObject(kClientSize, new URect(FRect(0, 0, getClientWidth(), getClientHeight())), true);
    attributes.setObject(kFrameRect, new URect(frameRect.rect), true);
    attributes.remove(kSubViews);
    CmDLinkedList persistent;
    collectPersistentViews(persistent);
    std::unique_ptr<CmIterator> it(persistent.newIterator());
    while (!it->isDone()) {
        UView* view = static_cast<UView*>(it->next());
        auto* entry = new FAttributes;
        view->storeAttributes(*entry);
        entry->setInt(kViewDepth, view->getDepth());
        if (!attributes.addToSubList(kSubViews, entry)) entry->release();
    }
    return true;
}

bool UView::restoreViewState(FAttributes& attributes) {
    URect* stored = storedRect(attributes, kFrameRect);
    if (!stored) return false;
    URect* client = storedRect(attributes, kClientSize);

    const FRect current = frameRect.rect;
    FRect target = current;
    bool apply = false;
    if (client) {
        const int64 dw = width(client->rect) - getClientWidth();
        const int64 dh = height(client->rect) - getClientHeight();
        if (dw != 0 || dh != 0) {
            target.right = grown(current.left, current.right, dw);
            target.bottom = grown(current.top, current.bottom, dh);
            apply = true;
        }
    } else {
        target = stored->rect;
        apply = !(isOwnWindow() && !isShowing());
    }
    bool remembered = false;
    if (apply && target != current) {
        remembered = true;
        setSize(URect(target), false);
    }

    CmDLinkedList persistent;
    collectPersistentViews(persistent);
    if (persistent.count() == attributes.getListCount(kSubViews)) {
        attributes.rewindList(kSubViews);
        std::unique_ptr<CmIterator> it(persistent.newIterator());
        while (!it->isDone()) {
            UView* view = static_cast<UView*>(it->next());
            FAttributes* entry = attributes.getNextFromSubList(kSubViews);
            if (!entry) break;
            int64 depth = 0;
            const bool depthMatches = !entry->getInt(kViewDepth, depth) || depth == view->getDepth();
            if (depthMatches) view->restoreAttributes(*entry);
            entry->release();
            if (!depthMatches) break;
        }
        attributes.rewindList(kSubViews);
    }

    if (remembered) setSize(URect(current), false);
    stored->release();
    if (client) client->release();
    return true;
}
