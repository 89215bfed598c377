/*
 * Keeps the common edge of two panes where the user, the saved state or the size limits want it.
 * The mouse, restored attributes, a reset and a window resize each work out a signed distance and
 * hand it to moveDivider, which shifts the pane edges, the followers and the divider together.
 * Limits are worked out beforehand, by dragRange for a drag and by resized for a size change;
 * moveDivider applies none itself. The kDragging bit keeps resized from correcting panes while a
 * move it should not disturb is running. The view lists hold plain pointers, so entries must be
 * paired with watch and unwatch to drop destroyed views.
 */
#include "sequencer/ui/views/useparatorview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <limits>

CMOBJECT_REGISTER(USeparatorView, UView, 0)

namespace {

// Linked dividers move each other; the moves they start must not start further linked moves.
bool separatorLinkedMoveRunning = false;

// Halves toward zero, as the divider's geometry is worked out.
int32 separatorHalf(int32 value) {
    // Integer division drops the sign's remainder alike on both sides: 7 gives 3 and -7 gives -3.
    // A caller that must use up an odd amount has to give the rest to the other side.
    return value / 2;
}

// The near (left or top) and far (right or bottom) edge of a rectangle along the split axis, and
// the two edges across it.
int32& separatorNear(FRect& r, bool stacked) {
    // Returns a reference so that callers can shift the edge in place on a local copy of a frame;
    // the view itself changes only when that copy is handed to separatorGiveFrame.
    return stacked ? r.top : r.left;
}
int32& separatorFar(FRect& r, bool stacked) {
    return stacked ? r.bottom : r.right;
}
// The const overloads return by value, so they can also be used on a temporary such as the result
// of separatorWindowFrame without leaving a dangling reference.
int32 separatorNear(const FRect& r, bool stacked) {
    return stacked ? r.top : r.left;
}
int32 separatorFar(const FRect& r, bool stacked) {
    return stacked ? r.bottom : r.right;
}
int32& separatorCrossNear(FRect& r, bool stacked) {
    return stacked ? r.left : r.top;
}
int32& separatorCrossFar(FRect& r, bool stacked) {
    return stacked ? r.right : r.bottom;
}

// A new frame for a view: through its parent, which may lay it out, or its own.
void separatorGiveFrame(UView* view, const FRect& frame, bool update) {
    if (UView* parent = view->getParent())
        parent->setSubViewSize(view, URect(frame), update);
    else
        view->setSize(URect(frame), update);
}

// A view's frame in its window's coordinates.
FRect separatorWindowFrame(const UView* view) {
    FRect r = view->getFrameRect().rect;
    if (UView* parent = view->getParent()) {
        // The parent's client origin, mapped to the window, is the offset to add: a frame from 10
        // to 50 in a parent whose origin maps to 100 becomes 110 to 150. A view without a parent
        // keeps its frame as it is.
        UPoint origin(0, 0);
        parent->clientToWindow(origin);
        r.left += origin.x;
        r.right += origin.x;
        r.top += origin.y;
        r.bottom += origin.y;
    }
    return r;
}

// The drag image of a divider that is not dragged live: a filled rectangle over the window that
// follows the mouse and goes when the drag ends.
class SeparatorDragImage : public UView {
public:
    explicit SeparatorDragImage(const FRect& frame) : UView(URect(frame), nullptr) {}
    bool drawSubViews(const URect& update) override {
        {
            // The inner scope destroys the port before the base class goes on to draw the
            // subviews.
            UDrawPort port(this);
            port.setStandardBrush(UScheme::kFrameBottom);
            port.fillRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        }
        return UView::drawSubViews(update);
    }
};

} // namespace

USeparatorView::USeparatorView() = default;

USeparatorView::USeparatorView(UView* first, UView* second, uint32 style, UBitmap* image, int32 size)
    : style(style), image(image) {
    const bool stacked = isStacked();
    // This reference is paired with the release in the destructor, and is taken even if the
    // constructor returns early below.
    if (image) image->addRef();
    dividerSize = size > 0 ? size : getDefaultDividerSize();
    if (style & kThin) dividerSize = 3;
    const int32 minimumGap = (style & kOverlay) ? 0 : dividerSize;
    if (style & kTileImage) imageDrawing = stacked ? kTileImageHorizontally : kTileImageVertically;

    if (!(style & kNotSaved)) setPersistent(true);
    if (style & kDoubleClickResets) setTooltip(kResetTooltip);
    setRelayoutAlways(true);
    // With either view missing the lists stay empty and no frame is set. onMouseDown then refuses
    // to drag and resized makes no correction, since both read the first entry of each pane.
    if (!first || !second) return;
    firstPane.push_back(first);
    watch(first);
    secondPane.push_back(second);
    watch(second);

    // Under a limit style this field holds the allowed travel, which dragRange adds to or
    // subtracts from one end of the range. It is read here, before the panes are moved apart, so
    // it reflects the size the view came with.
    if (style & kLimitFromLow)
        minSecond = extent(first);
    else if (style & kLimitFromHigh)
        minFirst = extent(second);

    const bool secondKeeps = (style & kSecondKeepsSize) != 0;
    // The divider shares the mask of the pane that keeps its size, so the two react alike when the
    // parent is resized. The other pane gets kAttachAll further down, after the frames are set.
    const uint32 attach = stacked ? (secondKeeps ? 0xD00u : 0x700u) : (secondKeeps ? 0xE00u : 0xB00u);
    (secondKeeps ? second : first)->setAttach(attach);
    setAttach(attach);

    FRect r1 = first->getFrameRect().rect;
    FRect r2 = second->getFrameRect().rect;
    // Signed: positive when there is room between the panes, negative when they overlap. A first
    // pane ending at 100 and a second starting at 96 give -4.
    int32 gap = separatorNear(r2, stacked) - separatorFar(r1, stacked);
    const int32 imageExtent = image ? (stacked ? image->getHeight() : image->getWidth()) : 0;
    if (image && imageExtent != gap) {
        // The image dictates the gap, in either direction. An image 12 thick in a gap of 5 gives d
        // = 7: the first pane gives up 3 and the second 4. An image of 5 in a gap of 12 gives d =
        // -7, and the panes close in by 3 and 4.
        const int32 d = imageExtent - gap;
        if (style & kAdjustSecondOnly) {
            separatorNear(r2, stacked) += d;
        } else if (style & kAdjustFirstOnly) {
            separatorFar(r1, stacked) -= d;
        } else {
            separatorFar(r1, stacked) -= separatorHalf(d);
            separatorNear(r2, stacked) += d - separatorHalf(d);
        }
    } else {
        // Overlapping panes are first pushed back to a shared edge, then room for the divider is
        // made as for panes that touch. A gap of -6 moves each edge by 3.
        if (gap < 0) {
            if (style & kAdjustSecondOnly) {
                separatorNear(r2, stacked) += -gap;
            } else if (style & kAdjustFirstOnly) {
                separatorFar(r1, stacked) -= -gap;
            } else {
                separatorFar(r1, stacked) += separatorHalf(gap);
                separatorNear(r2, stacked) -= separatorHalf(gap);
            }
            gap = 0;
        }
        if (gap < minimumGap) {
            if (style & kAdjustSecondOnly) {
                separatorNear(r2, stacked) += minimumGap;
            } else if (style & kAdjustFirstOnly) {
                separatorFar(r1, stacked) -= minimumGap;
            } else {
                // The midpoint of the present gap, about which the new gap is laid out to both
                // sides.
                const int32 c = separatorNear(r2, stacked) - separatorHalf(gap);
                separatorFar(r1, stacked) = c - separatorHalf(minimumGap);
                separatorNear(r2, stacked) = c + separatorHalf(minimumGap);
            }
        }
    }

    // The divider fills what lies between the panes. Across the axis it covers only the stretch
    // both share: panes spanning 0 to 200 and 20 to 180 give 20 to 180.
    FRect divider;
    separatorNear(divider, stacked) = separatorFar(r1, stacked);
    separatorFar(divider, stacked) = separatorNear(r2, stacked);
    separatorCrossNear(divider, stacked) =
        std::max(separatorCrossNear(r1, stacked), separatorCrossNear(r2, stacked));
    separatorCrossFar(divider, stacked) =
        std::min(separatorCrossFar(r1, stacked), separatorCrossFar(r2, stacked));

    // A pane that the style says must stay put is not given a frame at all, so its parent has no
    // cause to lay it out again.
    if (!(style & kAdjustSecondOnly)) separatorGiveFrame(first, r1, false);
    if (!(style & kAdjustFirstOnly)) separatorGiveFrame(second, r2, false);
    (secondKeeps ? first : second)->setAttach(kAttachAll);

    // Overlay panes may touch, which would leave the divider no thickness, so it takes dividerSize
    // from the first pane's edge onward and lies over the second pane.
    if (style & kOverlay) separatorFar(divider, stacked) = separatorNear(divider, stacked) + dividerSize;
    // Set directly instead of through a parent, because the caller adds the divider to its parent
    // only after construction.
    setSize(URect(divider), false);
}

// The copy refers to the same pane views as the source and keeps its reset position. kDragging is
// masked out because no drag loop runs for the copy, and nothing would clear the bit.
USeparatorView::USeparatorView(const USeparatorView& other)
    : UView(other), firstPane(other.firstPane), secondPane(other.secondPane), followers(other.followers),
      style(other.style & ~kDragging), minFirst(other.minFirst), minSecond(other.minSecond),
      position(other.position), image(other.image), dividerSize(other.dividerSize),
      imageDrawing(other.imageDrawing) {
    if (image) image->addRef();
    for (const ViewList* list : {&firstPane, &secondPane, &followers})
        for (UView* view : *list) watch(view);
}

USeparatorView::~USeparatorView() {
    for (ViewList* list : {&firstPane, &secondPane, &followers}) {
        // unwatch counts entries over all lists, so each list is cleared before the next is
        // walked. A view held once as a pane and once as a follower counts 2 in the first pass and
        // 1 in the later one, where it is deregistered.
        for (UView* view : *list) unwatch(view);
        list->clear();
    }
    if (image) image->release();
}

// --- the lists ---------------------------------------------------------------------------------

void USeparatorView::watch(UView* view) {
    // Once per view, however many lists hold it.
    int32 held = 0;
    for (const ViewList* list : {&firstPane, &secondPane, &followers})
        held += int32(std::count(list->begin(), list->end(), view));
    // Must run after the view was put in its list: a count of 1 then means this is its first
    // entry, and a higher count that it is registered already.
    if (held == 1) view->addDependent(this);
}

void USeparatorView::unwatch(UView* view) {
    int32 held = 0;
    for (const ViewList* list : {&firstPane, &secondPane, &followers})
        held += int32(std::count(list->begin(), list->end(), view));
    // Must run while the entry is still in its list: a count of 1 then means the last entry is
    // about to go.
    if (held == 1) view->removeDependent(this);
}

bool USeparatorView::listed(const ViewList& list, const UView* view) const {
    return std::find(list.begin(), list.end(), view) != list.end();
}

void USeparatorView::update(FUnknown* changed, int32 message) {
    if (message == 2) {
        // The view is being destroyed: only its address is compared, nothing of it is used.
        // The registration goes too, so that a later object at the same address is not watched.
        auto* gone = static_cast<UView*>(castToCmObject(changed));
        if (!contains(gone)) return;
        // Every occurrence goes, repeats included, so the single removeDependent below is enough.
        // The message is not passed on to the base class.
        for (ViewList* list : {&firstPane, &secondPane, &followers})
            list->erase(std::remove(list->begin(), list->end(), gone), list->end());
        gone->removeDependent(this);
        return;
    }
    UView::update(changed, message);
}

void USeparatorView::addFirstPaneView(UView* view, bool align) {
    if (!view) return;
    const bool stacked = isStacked();
    // Aligning needs a view to align to, so the flag has no effect on the first view of an empty
    // pane.
    if (align && !firstPane.empty()) {
        FRect r = view->getFrameRect().rect;
        separatorFar(r, stacked) = separatorFar(firstPane.front()->getFrameRect().rect, stacked);
        separatorGiveFrame(view, r, true);
    }
    // A view should be added to a list once only: moveDivider shifts each entry, so a repeated
    // view would be moved twice as far as the others. The push must come before watch, which
    // counts the new entry.
    firstPane.push_back(view);
    watch(view);
}

void USeparatorView::addSecondPaneView(UView* view, bool align) {
    if (!view) return;
    const bool stacked = isStacked();
    if (align && !secondPane.empty()) {
        FRect r = view->getFrameRect().rect;
        separatorNear(r, stacked) = separatorNear(secondPane.front()->getFrameRect().rect, stacked);
        separatorGiveFrame(view, r, true);
    }
    secondPane.push_back(view);
    watch(view);
}

void USeparatorView::addFollower(UView* view) {
    if (!view) return;
    followers.push_back(view);
    watch(view);
}

bool USeparatorView::contains(const UView* view) const {
    return listed(firstPane, view) || listed(secondPane, view) || listed(followers, view);
}

void USeparatorView::removeView(UView* view) {
    // Drops a single entry. A view that is also in a later list stays there and stays watched.
    for (ViewList* list : {&firstPane, &secondPane, &followers}) {
        auto it = std::find(list->begin(), list->end(), view);
        if (it == list->end()) continue;
        unwatch(view);
        list->erase(it);
        return;
    }
}

UView* USeparatorView::firstPaneView(int32 index) const {
    return index >= 0 && index < int32(firstPane.size()) ? firstPane[size_t(index)] : nullptr;
}

UView* USeparatorView::secondPaneView(int32 index) const {
    return index >= 0 && index < int32(secondPane.size()) ? secondPane[size_t(index)] : nullptr;
}

UView* USeparatorView::follower(int32 index) const {
    return index >= 0 && index < int32(followers.size()) ? followers[size_t(index)] : nullptr;
}

void USeparatorView::setMinFirst(int32 size) {
    // Under this style the field holds the travel taken from the second view at construction,
    // which a minimum set later would overwrite.
    if (!(style & kLimitFromHigh)) minFirst = size;
}

void USeparatorView::setMinSecond(int32 size) {
    if (!(style & kLimitFromLow)) minSecond = size;
}

int32 USeparatorView::extent(const UView* view) const {
    return isStacked() ? view->getClientHeight() : view->getClientWidth();
}

int32 USeparatorView::getEdge() const {
    return separatorNear(frameRect.rect, isStacked());
}

// --- moving ------------------------------------------------------------------------------------

std::vector<USeparatorView*> USeparatorView::linkedDividers() const {
    std::vector<USeparatorView*> linked;
    // Side-by-side dividers and those without a parent link to nothing, so callers must expect an
    // empty list.
    if (!parent || !isStacked()) return linked;
    const int32 top = frameRect.rect.top;
    for (int32 i = 0; i < parent->countSubViews(); ++i) {
        UView* sub = parent->getSubViewAt(i);
        if (sub == this || !sub->isTypeOf("USeparatorView")) continue;
        auto* divider = static_cast<USeparatorView*>(sub);
        // Strictly above: a divider at the same height is left out. The other divider's own
        // kLinked bit is not asked for, so one linked divider takes along unlinked ones too.
        if (divider->isStacked() && divider->getFrameRect().rect.top < top) linked.push_back(divider);
    }
    std::stable_sort(linked.begin(), linked.end(), [](USeparatorView* a, USeparatorView* b) {
        return a->getFrameRect().rect.top < b->getFrameRect().rect.top;
    });
    return linked;
}

void USeparatorView::moveLinked(int32 delta, bool update) {
    // The flag is shared by all dividers. A divider moved from the loop below may itself be linked
    // and would come back here; without this test the ones above it would be moved more than once.
    if (separatorLinkedMoveRunning) return;
    std::vector<USeparatorView*> linked = linkedDividers();
    if (linked.empty()) return;
    separatorLinkedMoveRunning = true;
    // Upward the topmost goes first, downward the nearest, so no pane is squeezed meanwhile.
    if (delta > 0) std::reverse(linked.begin(), linked.end());
    for (USeparatorView* divider : linked) divider->moveDivider(delta, update);
    separatorLinkedMoveRunning = false;
}

void USeparatorView::moveDivider(int32 delta, bool update) {
    if (delta == 0) return;
    const bool stacked = isStacked();
    UWindow* window = getWindow();
    // Only the outermost move collects and redraws. The linked moves nested in it find the window
    // collecting already and leave the flush to it, so the whole change is painted once.
    const bool collecting = window && !window->isCollectingUpdates();
    if (collecting) window->collectUpdates(true);

    const bool linked = (style & kLinked) != 0;
    // Going up, the dividers above must make room before this one follows; going down, this one
    // moves first and they come after it.
    if (linked && delta < 0) moveLinked(delta, update);
    for (UView* view : firstPane) {
        FRect r = view->getFrameRect().rect;
        // Only the facing edges move, the outer ones stay. With a delta of 10, a first pane of 0
        // to 100 becomes 0 to 110, a second of 105 to 300 becomes 115 to 300, and the divider goes
        // from 100..105 to 110..115.
        separatorFar(r, stacked) += delta;
        separatorGiveFrame(view, r, update);
    }
    for (UView* view : secondPane) {
        FRect r = view->getFrameRect().rect;
        separatorNear(r, stacked) += delta;
        separatorGiveFrame(view, r, update);
    }
    for (UView* view : followers) {
        FRect r = view->getFrameRect().rect;
        // Followers keep their size: both edges shift.
        separatorNear(r, stacked) += delta;
        separatorFar(r, stacked) += delta;
        separatorGiveFrame(view, r, update);
    }
    FRect own = frameRect.rect;
    separatorNear(own, stacked) += delta;
    separatorFar(own, stacked) += delta;
    separatorGiveFrame(this, own, update);
    if (linked && delta > 0) moveLinked(delta, update);

    if (collecting) {
        // Deferred changes are delivered while the window still collects, so the updates they
        // cause join this redraw.
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
        window->collectUpdates(false);
        window->redraw();
    }
}

void USeparatorView::resetPosition() {
    // With a recorded position of 120 and the edge now at 150 this moves by -30. It relies on
    // attached having recorded a position, as the field is -1 before that.
    moveDivider(position - getEdge(), true);
}

// --- state -------------------------------------------------------------------------------------

bool USeparatorView::storeAttributes(FAttributes& attributes) {
    // Writes the place whatever the style; kNotSaved acts earlier, by leaving the view
    // non-persistent in the constructor.
    attributes.setInt(kPositionAttribute, getEdge());
    return true;
}

bool USeparatorView::restoreAttributes(FAttributes& attributes) {
    int64 stored = 0;
    if (!attributes.getInt(kPositionAttribute, stored)) return true;
    // A stored place from a damaged file moves the divider no further than an int32 reaches.
    const int64 delta = std::clamp<int64>(stored - getEdge(), std::numeric_limits<int32>::min() / 2,
                                          std::numeric_limits<int32>::max() / 2);
    // The difference is taken in 64 bits, so it cannot overflow before it is clamped. A stored 250
    // with the edge at 200 moves the divider by 50.
    moveDivider(int32(delta), true);
    return true;
}

void USeparatorView::attached(UView* parentView) {
    // Only the unset value -1 is replaced, so attaching again, or attaching a copy of a divider
    // that was attached before, keeps the old reset place.
    if (position == -1) position = getEdge();
    UView::attached(parentView);
}

bool USeparatorView::resized(const URect& oldClient) {
    const bool result = UView::resized(oldClient);
    // The moves of a drag, and the correction below, resize views themselves; correcting again
    // from inside them would work against the move in progress.
    if (style & kDragging) return result;
    if (!firstPane.empty() && !secondPane.empty()) {
        const int32 first = extent(firstPane.front());
        const int32 second = extent(secondPane.front());
        int32 a = 0;
        bool allowed = false;
        // A first pane of 20 with a minimum of 35 gives a = 15, carried out only if the second
        // pane can spare 15 and still meet its minimum. If neither pane can give way, the divider
        // stays where it is.
        if (first < minFirst) {
            a = minFirst - first;
            allowed = second - a >= minSecond;
        } else if ((style & kLinked) && isStacked()) {
            std::vector<USeparatorView*> linked = linkedDividers();
            if (!linked.empty() && !linked.front()->firstPane.empty()) {
                USeparatorView* top = linked.front();
                // The topmost pane of the stack is checked as well: moving this divider takes the
                // linked ones along, so the same shift widens that pane.
                const int32 topFirst = extent(top->firstPane.front());
                if (topFirst < top->minFirst) {
                    a = top->minFirst - topFirst;
                    allowed = second - a >= minSecond;
                }
            }
        }
        if (a == 0 && second < minSecond) {
            // Negative, towards the first pane: a second pane of 25 with a minimum of 35 gives
            // -10.
            a = second - minSecond;
            allowed = first + a >= minFirst;
        }
        if (a != 0 && allowed) {
            style |= kDragging;
            moveDivider(a, true);
            style &= ~kDragging;
        }
    }
    // Thin and overlay dividers paint nothing of their own, so a changed size needs no repaint for
    // them.
    if (oldClient.rect != FRect(0, 0, getClientWidth(), getClientHeight()) && !(style & (kThin | kOverlay)))
        invalidate();
    return result;
}

// --- drawing -----------------------------------------------------------------------------------

bool USeparatorView::drawSubViews(const URect& update) {
    // Styles that draw nothing skip only this part; subviews are still drawn by the base class
    // below.
    if (!(style & (kThin | kOverlay))) {
        UDrawPort port(this);
        const URect box(FRect(0, 0, getClientWidth(), getClientHeight()));
        if (image) {
            switch (imageDrawing) {
            case kTileImageHorizontally:
                port.drawBitmapRepeatH(image, box, box, URect());
                break;
            case kTileImageVertically:
                port.drawBitmapRepeatV(image, box, box, URect());
                break;
            default:
                port.drawBitmap(image, URect(FRect(0, 0, image->getWidth(), image->getHeight())), box, 0);
                break;
            }
        } else if (UScheme* scheme = getScheme()) {
            scheme->drawSeparator(port, box);
        }
    }
    return UView::drawSubViews(update);
}

// --- the mouse ---------------------------------------------------------------------------------

bool USeparatorView::chooseCursor() {
    if (style & kOverlay) {
        // A view under the divider that chooses a cursor of its own keeps it.
        UWindow* window = getWindow();
        UPoint where;
        if (window && window->getMousePosition(where)) {
            CmArray under;
            window->collectSubViewsAt(where, under, true, nullptr);
            // Walks the collected views from the end of the list and stops at the first that sets
            // a cursor. The divider and the window are passed over, being no views beneath it.
            for (int32 i = under.count() - 1; i >= 0; --i) {
                auto* view = static_cast<UView*>(under.at(i));
                if (view == this || view == window) continue;
                // A fresh copy for each view, because windowToClient converts the point in place.
                UPoint local(where);
                view->windowToClient(local);
                if (view->onSetCursor(local)) {
                    // If the split cursor from an earlier move is still in force it is given up,
                    // so that it does not compete with the other view's choice.
                    if (UDesktop* desktop = UDesktop::instance())
                        if (desktop->getCursorOwner() == this) resetCursor();
                    return false;
                }
            }
        }
    }
    setCursor(cursorName());
    return true;
}

bool USeparatorView::onMouseEnter(const UPoint&) {
    if (style & kDisabled) return false;
    setCursor(cursorName());
    return true;
}

bool USeparatorView::onMouseMove(const UPoint&) {
    // While dragging, the loop in onMouseDown reads the mouse position itself.
    if (style & kDragging) return false;
    if (style & kOverlay) return chooseCursor();
    if (!(style & kDisabled)) setCursor(cursorName());
    return true;
}

bool USeparatorView::onMouseExit(const UPoint&) {
    return !(style & kDragging);
}

void USeparatorView::dragRange(int32& low, int32& high) const {
    const bool stacked = isStacked();
    // With the first pane starting at 0, the second ending at 400, both minimums 35 and a divider
    // of 5, the edge may run from 35 to 360. At 360 the divider ends at 365 and leaves the second
    // pane its 35. Both lists must be non-empty.
    low = separatorNear(separatorWindowFrame(firstPane.front()), stacked) + minFirst;
    // The range is the divider's near edge: at the high end the divider's own thickness lies
    // between that edge and the second pane, which so keeps its minimum, as the window's resizes
    // keep it.
    high = separatorFar(separatorWindowFrame(secondPane.front()), stacked) - minSecond - extent(this);
    // One end stays as computed and the other is set by the travel: with low at 35 and a travel of
    // 100, high becomes 135.
    if (style & kLimitFromLow)
        high = low + minSecond;
    else if (style & kLimitFromHigh)
        low = high - minFirst;
    if ((style & kLinked) && stacked) {
        std::vector<USeparatorView*> linked = linkedDividers();
        if (!linked.empty() && !linked.front()->firstPane.empty()) {
            USeparatorView* top = linked.front();
            const int32 h = extent(top->firstPane.front());
            // A linked divider pushes the stack above it, so upward it is bounded by the topmost
            // pane instead of its own. With the first pane ending at 200 and a topmost pane of 100
            // with minimum 35, low is 135: a move of 65 brings that pane down to 35.
            const int32 relaxed =
                separatorFar(separatorWindowFrame(firstPane.front()), stacked) + top->minFirst - h;
            if (relaxed != low) low = relaxed;
        }
    }
}

bool USeparatorView::onMouseDown(const UPoint& where) {
    if (style & kDisabled) return false;
    UController* ui = UController::instance();
    if ((style & kDoubleClickResets) && ui && ui->isDoubleClick()) {
        int32 answer = 0;
        if (parent) {
            auto* message = new FMessage(kResetPositionMessage);
            message->setObject(kSeparatorAttribute, this, 0);
            // The parent may handle the reset itself; an answer of 1 says it did, and any other
            // answer, or having no parent, leads to the plain reset.
            answer = parent->handleMessage(message);
            message->release();
        }
        if (answer != 1) resetPosition();
        return true;
    }
    UWindow* window = getWindow();
    if (!window || firstPane.empty() || secondPane.empty()) return false;

    // The divider and its window stay alive while the drag pumps events.
    addRef();
    window->addRef();
    UDesktop* desktop = UDesktop::instance();
    UWindow* previousCapture = desktop ? desktop->getCaptureWindow() : nullptr;
    // Held over the drag so that the capture can be handed back to the same window at the end.
    if (previousCapture) previousCapture->addRef();
    if (desktop) desktop->setCaptureWindow(window);
    {
        FMessage begin(kBeginManipulationMessage);
        window->handleMessage(&begin);
    }
    style |= kDragging;

    const bool stacked = isStacked();
    // Where in the divider it was gripped. Taking this off the mouse position keeps that point
    // under the cursor: gripped at 2 with the mouse at 210, the edge goes to 208.
    const int32 grab = stacked ? where.y : where.x;
    int32 low = 0;
    int32 high = 0;
    // Worked out once, before anything moves, so the limits stay the same for the whole drag.
    dragRange(low, high);
    const FRect start = separatorWindowFrame(this);
    const int32 startEdge = separatorNear(start, stacked);
    int32 previous = startEdge;
    int32 total = 0;

    SeparatorDragImage* dragImage = nullptr;
    if (!(style & kLiveDrag)) {
        dragImage = new SeparatorDragImage(start);
        if (!window->addSubView(dragImage)) {
            // The window did not take the image, so the reference from its creation is dropped
            // here.
            dragImage->release();
            dragImage = nullptr;
        }
    }

    while (window->getMouseButtons() != 0 && ui && ui->flushEvents()) {
        UPoint mouse;
        if (!window->getMousePosition(mouse)) {
            // Waiting briefly when there is nothing to do keeps the loop from taking up the
            // processor.
            UController::sleep(5);
            continue;
        }
        // std::clamp requires the lower bound not to exceed the upper. When the window is too
        // small for both minimums, high falls below low, and the edge is then pinned to low.
        const int32 edge = std::clamp((stacked ? mouse.y : mouse.x) - grab, low, std::max(low, high));
        if (edge == previous) {
            UController::sleep(5);
            continue;
        }
        const int32 difference = edge - previous;
        previous = edge;
        total += difference;
        if (style & kLiveDrag) {
            // A live drag passes on each step, not the sum: edges 100, 108, 105 give moves of 8
            // and -3.
            moveDivider(difference, true);
        } else if (dragImage) {
            // Always placed from the starting frame plus the total, as the image's own frame is
            // not read back.
            FRect moved = start;
            separatorNear(moved, stacked) += total;
            separatorFar(moved, stacked) += total;
            dragImage->setSize(URect(moved), true);
            window->redraw();
        }
    }

    if (dragImage) {
        if (window->removeSubView(dragImage)) dragImage->release();
        // The panes move once, by the net distance, after the image is gone; a drag that ends
        // where it began moves nothing.
        if (total != 0) moveDivider(total, true);
    }
    // Cleared only after the last move, so that resized does not correct the panes while they are
    // being placed.
    style &= ~kDragging;
    {
        FMessage end(kEndManipulationMessage);
        window->handleMessage(&end);
    }
    if (desktop) desktop->setCaptureWindow(previousCapture);
    if (previousCapture) previousCapture->release();
    window->release();
    // Last of all, since this may drop the final reference to the divider; no member may be used
    // after it.
    release();
    return true;
}
