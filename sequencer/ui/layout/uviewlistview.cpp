/*
 * Stacks views built from skin templates along one axis and divides the list's extent among them.
 * A description parsed from the skin holds the items, and updateItems creates or drops their views
 * by their visibility values. Layout then runs through layoutItems, which takes the present
 * extents from buildLayoutList, adjusts them in distributeSpace and places the views; splitter
 * drags, subview size requests and resizes of the list enter there too. Remembered sizes and view
 * pointers live in the items, which copies of a list share.
 */
#include "sequencer/ui/layout/uviewlistview.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <climits>

namespace {

constexpr UIKeyword kViewListStyles[] = {{"horizontal", UViewListDescription::kHorizontal},
                                         {"vertical", UViewListDescription::kVertical},
                                         {"size-to-content", UViewListDescription::kSizeToContent},
                                         {"size-upstream", UViewListDescription::kSizeUpstream},
                                         {nullptr, 0}};
constexpr UIKeyword kViewListItemStyles[] = {{"sizable", UViewListItem::kSizable},
                                             {"compressible", UViewListItem::kCompressible},
                                             {"optional", UViewListItem::kOptional},
                                             {"default-hide", UViewListItem::kDefaultHide},
                                             {nullptr, 0}};

// Skin sizes are kept within this many pixels, so sums over the items cannot overflow.
constexpr int32 kViewListSizeLimit = 1 << 20;

// A missing attribute leaves out as it was. Negative input ends at -1, which the later tests for >
// 0 treat as not given: -50 becomes -1, and 5000000 becomes 1048576.
void readViewListSize(const UIItemElement& element, const char8* name, int32& out) {
    int32 value = 0;
    if (element.getAttributeInt(name, value)) out = std::clamp(value, -1, kViewListSizeLimit);
}

// Compressible items first, by compress order; then the others, a non-sizable one first. Negative
// when a comes first.
int32 compareCompression(const UViewListItem* a, const UViewListItem* b) {
    if (a->isCompressible() && b->isCompressible()) return a->compressOrder - b->compressOrder;
    if (a->isCompressible()) return -1;
    if (b->isCompressible()) return 1;
    if (a->isSizable() == b->isSizable()) return 0;
    return a->isSizable() ? 1 : -1;
}

int32 moveEdgeWithin(int32 coordinate, int32 low, int32 high) {
    // low wins over high, and the result never passes high: an extent never turns negative.
    return std::min(std::max(coordinate, low), high);
}

} // namespace

UViewListItem::UViewListItem(int32 style, const char8* name) : style(style), name(name ? name : "") {}

UViewListItem::~UViewListItem() {
    if (view) view->release();
    if (visibilityValue) visibilityValue->release();
}

UViewListDescription::~UViewListDescription() {
    for (UViewListItem* item : items) item->release();
}

UViewListDescription* UViewListDescription::create(const UIViewListElement& element) {
    const UIAttributeList* attributes = element.getKeptAttributes();
    if (!attributes) return nullptr;
    auto* description = new UViewListDescription;
    description->style = static_cast<int32>(parseFlagWords(attributes->getValue("style"), kViewListStyles));
    const char8* id = attributes->getValue(kControllerIdAttribute);
    description->controllerId = id ? id : "";
    for (int32 i = 0; i < element.countChildren(); ++i) {
        const UIElement* child = element.getChild(i);
        if (!child || child->getKind() != UIElement::kItem) continue;
        const auto& itemElement = static_cast<const UIItemElement&>(*child);
        int32 style = 0;
        itemElement.getAttributeFlags("style", kViewListItemStyles, style);
        auto* item = new UViewListItem(style, itemElement.getName().text8());
        item->title = itemElement.getTitle();
        item->valueName = itemElement.getAttributeText(kValueAttribute);
        readViewListSize(itemElement, kMinAttribute, item->minSize);
        readViewListSize(itemElement, kMaxAttribute, item->maxSize);
        readViewListSize(itemElement, kDefaultAttribute, item->defaultSize);
        itemElement.getAttributeInt(kCompressOrderAttribute, item->compressOrder);
        description->addItem(item);
    }
    return description;
}

UViewListInjectionController::UViewListInjectionController(const UViewListInjectionController& other)
    : FController(other), views(other.views) {}

// The first match wins, in list order and then item order. The value is returned without an added
// reference.
UValue* UViewListInjectionController::findValue(const char8* name) {
    const String wanted(name ? name : "");
    for (UViewListView* list : views) {
        if (!list->getDescription()) continue;
        for (UViewListItem* item : list->getDescription()->items)
            if (item->visibilityValue && item->valueName == wanted) return item->visibilityValue;
    }
    return nullptr;
}

UViewListInjectionController* UViewListInjectionController::cast(FUnknown* unknown) {
    FController* controller = FController::fromInterface(unknown);
    if (!controller || !controller->isTypeOf("UViewListInjectionController", false)) return nullptr;
    return static_cast<UViewListInjectionController*>(controller);
}

// Each list calls this from its destructor, so that findValue does not go on to use it. Removing a
// list that was not added changes nothing.
void UViewListInjectionController::removeList(UViewListView* list) {
    views.erase(std::remove(views.begin(), views.end(), list), views.end());
}

UViewListView::UViewListView(const URect& frame, UViewListDescription* description, IController* controller)
    : UView(frame, nullptr), description(description), controller(controller) {
    if (description) description->addRef();
    if (controller) controller->addRef();
    // Values are bound first because updateItems reads them to decide which views to build.
    bindVisibilityValues();
    if (controller && description && !description->controllerId.isEmpty()) {
        const char8* id = description->controllerId.text8();
        // Lists given the same controller and id share one injection controller: the first makes
        // and registers it, later ones find it and add a reference. If setObject refuses, the new
        // one is dropped and the list works without it.
        injectionController = UViewListInjectionController::cast(controller->getObject(id));
        if (injectionController) {
            injectionController->addRef();
        } else {
            auto* made = new UViewListInjectionController;
            if (controller->setObject(made->getController(), id, true))
                injectionController = made;
            else
                made->release();
        }
        if (injectionController) injectionController->addList(this);
    }
    updateItems(true);
}

UViewListView::UViewListView(const UViewListView& other)
    : UView(other), description(other.description), controller(other.controller),
      injectionController(other.injectionController), splitItem(other.splitItem), dragState(other.dragState) {
    if (description) description->addRef();
    if (controller) controller->addRef();
    if (injectionController) injectionController->addRef();
    if (splitItem) splitItem->addRef();
}

// Uses come before releases: the list leaves the injection controller and walks the items while it
// still holds both. A value is detached only if it reports to this list, since another list
// sharing the items may have bound it.
UViewListView::~UViewListView() {
    if (injectionController) injectionController->removeList(this);
    releaseItemViews();
    // The values outlive the list: they must not report to it any more.
    if (description)
        for (UViewListItem* item : description->items)
            if (item->visibilityValue && item->visibilityValue->getController() == this)
                item->visibilityValue->setController(nullptr, item->visibilityValue->getTag(), false);
    if (splitItem) splitItem->release();
    if (injectionController) injectionController->release();
    if (controller) controller->release();
    if (description) description->release();
}

void UViewListView::releaseItemViews() {
    if (!description) return;
    for (UViewListItem* item : description->items) {
        // A copy of the list shares the items; only the views in this list are its to drop.
        if (!item->view || (item->view->getParent() && item->view->getParent() != this)) continue;
        // This is the item's own reference, kept from the creation of the view in updateItems; the
        // subview tree has a separate one.
        item->view->release();
        item->view = nullptr;
    }
}

// Gives each item with a value name a value to follow. One found through the controller is shared
// and keeps its tag; otherwise the item gets a private one, set to 1 unless the item is
// default-hide, so that it starts out shown. Items already bound, perhaps by another list on the
// same description, are skipped.
void UViewListView::bindVisibilityValues() {
    if (!description) return;
    for (UViewListItem* item : description->items) {
        if (item->valueName.isEmpty() || item->visibilityValue) continue;
        UValue* value = controller ? controller->findValue(item->valueName.text8()) : nullptr;
        if (value) {
            value->addRef();
            value->setController(this, value->getTag(), false);
        } else {
            value = new UValue;
            value->setController(this, 0, false);
            if (!(item->style & UViewListItem::kDefaultHide)) value->setValue(1);
        }
        item->visibilityValue = value;
    }
}

int32 UViewListView::along(const URect& rect) const {
    return description && description->isVertical() ? rect.rect.getHeight() : rect.rect.getWidth();
}

void UViewListView::notify(CmObject* sender, int32 message) {
    if (sender && sender->isTypeOf("UValue", true) && message == UValue::kChanged) {
        updateItems(false);
        return;
    }
    UView::notify(sender, message);
}

// Brings the views in line with the visibility values. An item without a value counts as visible,
// and one whose template gives no view is tried again at the next call. Subviews may be added in
// any order, because positions follow the description.
void UViewListView::updateItems(bool initial) {
    if (!description) return;
    const bool vertical = description->isVertical();
    bool changed = false;
    UViewListItem* firstShown = nullptr;
    for (UViewListItem* item : description->items) {
        const bool hidden = item->visibilityValue && item->visibilityValue->getValue() == 0;
        if (hidden && item->view) {
            // Two references end here: the subview tree's, handed back when removeSubView
            // succeeds, and then the item's own.
            if (removeSubView(item->view)) item->view->release();
            if (splitItem == item) {
                splitItem->release();
                splitItem = nullptr;
            }
            item->view->release();
            item->view = nullptr;
            changed = true;
        } else if (!hidden && !item->view && !item->name.isEmpty()) {
            UView* view = UIWizard::instance()->createViewFromTemplate(item->name.text8(), controller);
            if (!view) continue;
            view->setAttach(vertical ? (kAttachLeft | kAttachRight) : (kAttachTop | kAttachBottom));
            // The remembered size goes before the default, and the maximum is applied last:
            // default 150, minimum 200 and maximum 180 give 180. Without a positive result the
            // template's size stays.
            int32 size = item->currentSize > 0 ? item->currentSize : item->defaultSize;
            if (item->minSize > 0) size = std::max(size, item->minSize);
            if (item->maxSize > 0) size = std::min(size, item->maxSize);
            if (size > 0) {
                FRect frame = view->getFrameRect().rect;
                if (vertical)
                    frame.bottom = frame.top + size;
                else
                    frame.right = frame.left + size;
                view->setSize(URect(frame), false);
            }
            // Lets the item return at this size after being hidden, and gives distributeSpace a
            // size to steer towards.
            if (item->currentSize <= 0) item->currentSize = along(view->getFrameRect());
            item->view = view;
            view->addRef();
            addSubView(view);
            changed = true;
            if (!firstShown) firstShown = item;
        }
    }
    if (changed) layoutItems(initial ? 1 : 2, initial ? nullptr : firstShown);
}

// Collects, in description order, the items whose views have a parent, with their present extents.
// The extents are copies that distributeSpace can change before layoutItems applies them. A nested
// list without subviews is left out, so it takes no room and offers no splitter.
std::vector<UViewListView::LayoutEntry> UViewListView::buildLayoutList() const {
    std::vector<LayoutEntry> list;
    if (!description) return list;
    const bool vertical = description->isVertical();
    for (UViewListItem* item : description->items) {
        UView* view = item->view;
        if (!view || !view->getParent()) continue;
        if (view->isTypeOf("UViewListView", true) && view->countSubViews() == 0) continue;
        list.push_back({item, vertical ? view->getClientHeight() : view->getClientWidth()});
    }
    return list;
}

void UViewListView::layoutItems(int32 mode, UViewListItem* fixed) {
    if (!description) return;
    const bool vertical = description->isVertical();
    if ((mode & 1) && getFrameRect().rect.isEmpty()) {
        int32 widest = 0;
        int32 tallest = 0;
        for (int32 i = 0; i < countSubViews(); ++i) {
            const FRect& sub = getSubViewAt(i)->getFrameRect().rect;
            widest = std::max(widest, sub.getWidth());
            tallest = std::max(tallest, sub.getHeight());
        }
        FRect frame = getFrameRect().rect;
        if (frame.getHeight() <= 0) frame.bottom = frame.top + tallest;
        if (frame.getWidth() <= 0) frame.right = frame.left + widest;
        if (!(frame == getFrameRect().rect)) {
            // Layout is suspended while the list resizes itself, because resized lays out as well.
            // The earlier state is put back so that a caller's own suspension survives.
            const bool wasSuspended = (getFlags() & kLayoutSuspended) != 0;
            suspendLayout(true, false);
            setSize(URect(frame), false);
            suspendLayout(wasSuspended, false);
        }
    }
    const int32 oldExtent = vertical ? getClientHeight() : getClientWidth();
    int32 working = oldExtent;
    bool mayResize = (mode & 2) != 0;
    // A maximized or full screen window is not resized to suit the content, so the items are
    // fitted into the present extent instead.
    if ((description->style & UViewListDescription::kSizeUpstream) && mayResize)
        if (UWindow* window = getWindow())
            mayResize = !window->isMaximized() && window->getWindowType() != UWindow::kFullScreen;
    std::vector<LayoutEntry> list = buildLayoutList();
    const bool sizeToContent = (description->style & UViewListDescription::kSizeToContent) != 0;
    if (!sizeToContent) distributeSpace(list, working, mayResize, fixed);

    int32 position = 0;
    for (const LayoutEntry& entry : list) {
        UView* view = entry.item->view;
        const FRect frame = vertical ? FRect(0, position, getClientWidth(), position + entry.extent)
                                     : FRect(position, 0, position + entry.extent, getClientHeight());
        view->setSize(URect(frame), isAttached());
        // The frame is read back, so the next view follows without gap or overlap even if setSize
        // settles on another extent.
        position += vertical ? view->getFrameRect().rect.getHeight() : view->getFrameRect().rect.getWidth();
    }
    if (sizeToContent) {
        FRect frame = getFrameRect().rect;
        if (vertical)
            frame.bottom = frame.top + position;
        else
            frame.right = frame.left + position;
        // Going through the parent lets an enclosing list remember the new size and lay out its
        // other items around it.
        if (getParent())
            getParent()->setSubViewSize(this, URect(frame), true);
        else
            setSize(URect(frame), false);
    } else if ((description->style & UViewListDescription::kSizeUpstream) && mayResize &&
               working != oldExtent) {
        int32 dx = vertical ? 0 : working - oldExtent;
        int32 dy = vertical ? working - oldExtent : 0;
        const bool wasSuspended = (getFlags() & kLayoutSuspended) != 0;
        suspendLayout(true, false);
        resizeBy(dx, dy);
        suspendLayout(wasSuspended, false);
    }
}

// Works towards extents that add up to working. diff is the room still to hand out, negative when
// the items are too large, and each stage goes on with what the last one left: first back towards
// remembered sizes, then equal shares, then each candidate up to its limits. With mayResize the
// last two are replaced by setting working to the sum. The fixed item is not changed.
void UViewListView::distributeSpace(std::vector<LayoutEntry>& list, int32& working, bool mayResize,
                                    UViewListItem* fixed) {
    int64 sum = 0;
    for (const LayoutEntry& entry : list) sum += entry.extent;
    int64 diff = working - sum;
    if (diff == 0) return;

    std::vector<LayoutEntry*> candidates;
    for (LayoutEntry& entry : list)
        if (entry.item != fixed && (entry.item->isSizable() || entry.item->isCompressible()))
            candidates.push_back(&entry);
    // Compressible items come first in the order; the stable sort keeps description order among
    // equals.
    std::stable_sort(candidates.begin(), candidates.end(), [](const LayoutEntry* a, const LayoutEntry* b) {
        return compareCompression(a->item, b->item) < 0;
    });
    bool reverse = !fixed && diff > 0;
    // The candidates that pass the test, from the first or, with reverse, from the last.
    auto walk = [&](auto accept) {
        std::vector<LayoutEntry*> out;
        for (LayoutEntry* entry : candidates)
            if (accept(entry)) out.push_back(entry);
        if (reverse) std::reverse(out.begin(), out.end());
        return out;
    };
    auto change = [&](LayoutEntry* entry, int64 to) {
        to = std::max<int64>(to, 0);
        // Only what really changed is counted: with diff -33, an extent of 10 can give just 10,
        // and -23 stays for the others.
        diff -= to - entry->extent;
        entry->extent = static_cast<int32>(to);
    };

    if (!fixed) {
        auto remembering = [](const LayoutEntry* e) { return e->item->isSizable() || e->item->maxSize > 0; };
        int64 pending = 0;
        for (LayoutEntry* entry : candidates)
            if (remembering(entry) && entry->extent != entry->item->currentSize)
                pending += entry->extent - entry->item->currentSize;
        if (pending > 0) reverse = !reverse;
        for (LayoutEntry* entry : walk(remembering)) {
            // An item that never knew its size (-1) has nothing to go back to.
            if (entry->item->currentSize < 0) continue;
            // An item moves no further than its remembered size, and only in the direction diff
            // needs. Remembered 200, now 150 and diff 80: it grows by 50 and leaves 30. Remembered
            // 120, now 150 and diff -80: it shrinks by 30 and leaves -50.
            const int64 d = static_cast<int64>(entry->item->currentSize) - entry->extent;
            if (d > 0 && diff > 0)
                change(entry, entry->extent + std::min(d, diff));
            else if (d < 0 && diff < 0)
                change(entry, entry->extent + std::max(d, diff));
            if (diff == 0) return;
        }
    }

    if (!mayResize) {
        const std::vector<LayoutEntry*> equal = walk([](const LayoutEntry* e) {
            return !e->item->isSizable() && e->item->minSize <= 0 && e->item->maxSize <= 0;
        });
        if (!equal.empty() && diff != 0) {
            // The last item takes all that is left, which covers the rounding: a diff of 100 over
            // three items gives 33, 33 and 34.
            const int64 share = diff / static_cast<int64>(equal.size());
            for (size_t i = 0; i < equal.size(); ++i)
                change(equal[i], equal[i]->extent + (i + 1 == equal.size() ? diff : share));
        }
        if (diff != 0)
            for (LayoutEntry* entry : walk([](const LayoutEntry*) { return true; })) {
                if (diff == 0) break;
                const UViewListItem* item = entry->item;
                // A compressible item may go down to 0 whatever its minimum. A sizable one of 150
                // with minimum 100 and diff -80 stops at 100 and leaves -30 to the next candidate.
                const int64 low = item->isCompressible() ? 0 : std::max(item->minSize, 0);
                const int64 high = item->maxSize > 0 ? item->maxSize : INT_MAX;
                change(entry, std::clamp<int64>(entry->extent + diff, low, std::max(low, high)));
            }
    }

    if (diff == 0) return;
    if (mayResize) {
        // Subtracting diff gives the sum of the extents: 400 with diff -60 becomes 460.
        // layoutItems compares this with the old extent.
        working = static_cast<int32>(std::clamp<int64>(working - diff, 0, INT_MAX));
    } else if (!candidates.empty()) {
        // The last candidate takes the rest as far as it has room; what it cannot give stays as
        // overflow at the end. Without a candidate the difference is space at the end.
        change(candidates.back(), candidates.back()->extent + diff);
    }
}

// Only a change along the axis needs new extents, and mode 0 keeps the list at the size it was
// just given. A size-to-content list is left out because layoutItems sets its extent and would be
// started again by its own result.
bool UViewListView::resized(const URect& oldClient) {
    UView::resized(oldClient);
    if (description && !(description->style & UViewListDescription::kSizeToContent)) {
        URect now;
        getClientSize(now);
        if (along(now) != along(oldClient)) layoutItems(0, nullptr);
    }
    return true;
}

// A nested size-to-content list comes in here when its content changes. The new extent is
// remembered for the item, which is then fixed in the layout that follows, so the redistribution
// does not undo the request.
bool UViewListView::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    UViewListItem* owner = nullptr;
    if (description)
        for (UViewListItem* item : description->items)
            if (item->view && item->view == subView) owner = item;
    if (owner) owner->currentSize = std::clamp(along(frame), 0, kViewListSizeLimit);
    UView::setSubViewSize(subView, frame, invalidate);
    layoutItems(2, owner);
    return true;
}

// Returns true if client may stay and false if it was changed. A sizable item of minimum 100
// beside a plain one of 40 needs 140, so 120 becomes 140; compressible items add nothing to this.
// One item without a maximum lifts the upper limit, and the minimum wins if the two conflict.
bool UViewListView::constrainSize(URect& client) {
    if (!description) return true;
    int64 minimum = 0;
    int64 maximum = 0;
    bool bounded = true;
    for (const LayoutEntry& entry : buildLayoutList()) {
        const UViewListItem* item = entry.item;
        if (item->isCompressible())
            ;
        else if (item->isSizable() && item->minSize > 0)
            minimum += item->minSize;
        else
            minimum += entry.extent;
        if (item->maxSize <= 0)
            bounded = false;
        else
            maximum += item->maxSize;
    }
    const bool vertical = description->isVertical();
    const int64 extent = along(client);
    int64 wanted = extent;
    if (extent < minimum)
        wanted = minimum;
    else if (bounded && extent > maximum)
        wanted = maximum;
    if (wanted == extent) return true;
    if (vertical)
        client.rect.bottom = client.rect.top + static_cast<int32>(wanted);
    else
        client.rect.right = client.rect.left + static_cast<int32>(wanted);
    return false;
}

// Tests the edges between neighbours, not the outer ones. An edge counts if either side is
// sizable; the item after it is preferred, and nearEdge then tells that its top or left side
// moves. Of two edges in reach the later wins. nearEdge is written only on a hit, so callers must
// set it beforehand.
UViewListItem* UViewListView::hitTestSplitter(int32 coordinate, bool& nearEdge) const {
    const std::vector<LayoutEntry> list = buildLayoutList();
    UViewListItem* hit = nullptr;
    int64 boundary = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        boundary += list[i].extent;
        const bool first = list[i].item->isSizable();
        const bool second = list[i + 1].item->isSizable();
        if (!(first || second) || coordinate < boundary - kSplitterReach ||
            coordinate > boundary + kSplitterReach)
            continue;
        hit = second ? list[i + 1].item : list[i].item;
        nearEdge = second;
    }
    return hit;
}

int32 UViewListView::sumMinExtents(UViewListItem* item, bool before) const {
    int32 sum = 0;
    bool seen = false;
    for (const LayoutEntry& entry : buildLayoutList()) {
        if (entry.item == item) {
            seen = true;
            continue;
        }
        // seen turns true at the item itself, so this skips the items on the side not asked for.
        if (seen == before) continue;
        const UViewListItem* other = entry.item;
        if (other->isCompressible())
            continue;
        else if (other->isSizable() && other->minSize > 0)
            sum += other->minSize;
        else
            sum += along(other->view->getFrameRect());
    }
    return sum;
}

// Keeps splitItem, with a reference, as the item a mouse press would start dragging. The cursor is
// touched only when the pointer reaches another item or none.
bool UViewListView::updateSplitterHover(const UPoint& where) {
    bool nearEdge = false;
    UViewListItem* hit =
        description ? hitTestSplitter(description->isVertical() ? where.y : where.x, nearEdge) : nullptr;
    if (hit == splitItem) return splitItem != nullptr;
    if (hit) hit->addRef();
    if (splitItem) splitItem->release();
    splitItem = hit;
    dragState = (dragState & ~kNearEdge) | (hit && nearEdge ? kNearEdge : 0);
    if (hit)
        setCursor(description && description->isVertical() ? "split-vertical" : "split-horizontal");
    else
        resetCursor();
    return hit != nullptr;
}

void UViewListView::dragSplitter(const UPoint& where) {
    if (!description || !splitItem || !splitItem->view) return;
    const bool vertical = description->isVertical();
    const int32 coordinate = vertical ? where.y : where.x;
    FRect frame = splitItem->view->getFrameRect().rect;
    int32 nearSide = vertical ? frame.top : frame.left;
    int32 farSide = vertical ? frame.bottom : frame.right;
    const int32 minSize = splitItem->minSize;
    const int32 maxSize = splitItem->maxSize;
    if (dragState & kNearEdge) {
        // The edge is kept between the least room of the items before it and the far side, then
        // the item's own limits apply. In a frame from 100 to 300 with minimum 150, a drag to 200
        // would leave 100, so the edge goes back to 150.
        nearSide = moveEdgeWithin(coordinate, sumMinExtents(splitItem, true), farSide);
        if (minSize > 0 && farSide - nearSide < minSize) nearSide = farSide - minSize;
        if (maxSize > 0 && farSide - nearSide > maxSize) nearSide = farSide - maxSize;
    } else {
        // The items after this one keep their least room: a client extent of 500 with 120 needed
        // gives 380, so a drag to 450 stops there.
        const int32 upper =
            (vertical ? getClientHeight() : getClientWidth()) - sumMinExtents(splitItem, false);
        farSide = std::max(nearSide, std::min(coordinate, upper));
        if (minSize > 0 && farSide - nearSide < minSize) farSide = nearSide + minSize;
        if (maxSize > 0 && farSide - nearSide > maxSize) farSide = nearSide + maxSize;
    }
    splitItem->currentSize = farSide - nearSide;
    if (vertical) {
        frame.top = nearSide;
        frame.bottom = farSide;
    } else {
        frame.left = nearSide;
        frame.right = farSide;
    }
    // The view is resized before the layout because buildLayoutList reads extents from the views.
    // Mode 0 then keeps the list's extent, and the dragged item is fixed.
    splitItem->view->setSize(URect(frame), true);
    layoutItems(0, splitItem);
}

bool UViewListView::onMouseDown(const UPoint& where) {
    // A drag starts only on a splitter that an earlier hover test found; other presses go to the
    // base view.
    if (!splitItem) return UView::onMouseDown(where);
    if (UDesktop* desktop = UDesktop::instance()) desktop->setCaptureWindow(getWindow());
    dragState |= kDragging;
    return true;
}

bool UViewListView::onMouseMove(const UPoint& where) {
    // There is no hover test during a drag, so the item and the edge being moved stay the same.
    if (dragState & kDragging) {
        dragSplitter(where);
        return true;
    }
    updateSplitterHover(where);
    return UView::onMouseMove(where);
}

bool UViewListView::onMouseUp(const UPoint& where) {
    if (!(dragState & kDragging)) return UView::onMouseUp(where);
    dragState &= ~kDragging;
    if (UDesktop* desktop = UDesktop::instance()) desktop->setCaptureWindow(nullptr);
    // The pointer may have ended away from the edge, so splitter and cursor are worked out afresh.
    updateSplitterHover(where);
    return true;
}

bool UViewListView::onMouseEnter(const UPoint& where) {
    updateSplitterHover(where);
    return UView::onMouseEnter(where);
}

bool UViewListView::onMouseExit(const UPoint& /*where*/) {
    // During a drag the split cursor stays although the pointer has left the view.
    if (dragState & kDragging) return false;
    resetCursor();
    return true;
}
