/*
 * Keeps a tree of rectangles and carries drawing, invalidation, layout, attaching and coordinate
 * conversion through it. A view's frame lies in its parent's client coordinates and its client
 * area lies inside that frame, so a walk up or down shifts by the sum of both origins at each
 * step. Drawing goes from parent to subviews, while invalidation climbs, clipped by the ancestors,
 * until the window takes it. A new frame runs through setSize, which refreshes the client area,
 * lays out the subviews by the change in size and then tells the views listed as dependents.
 * Parent pointer, subview list and flag word are shared by all of this, so a view must be linked
 * before it is attached and detached before it is unlinked.
 */
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/views/uviewattach.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/script/ufadeanimation.h"
#include "sequencer/ui/script/uieventcollection.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/iscrollview.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

CMOBJECT_REGISTER(UView, CmObject, 0)

namespace {

// Keys into a view's attribute list. Under each one sits a list of direct subviews that want that
// notification themselves or pass it on to views below them.
constexpr const char8* kAncestorSizeDependents = "AncestorSizeDependents";
constexpr const char8* kAncestorMoveDependents = "AncestorMoveDependents";

// The overlap of a and b; without one the result is empty but normalised (right raised to left,
// bottom to top), so callers can still move it and pass it on.
FRect clipped(const FRect& a, const FRect& b) {
    // With a spanning 0 to 10 and b spanning 20 to 30, left becomes 20 and right 10; right is then
    // raised to 20, which gives width 0 at b's left edge.
    FRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

FRect shiftedRect(const FRect& r, int32 dx, int32 dy) {
    return FRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// The cast is unchecked, so a subview list may hold nothing but views. Null stays null, which lets
// the accessors pass on a missing neighbour or an empty list's end.
UView* viewOfLink(CmObject* object) {
    return static_cast<UView*>(object);
}

// Clips r, given in view's parent client coordinates, by every ancestor's client area; the result
// is in the same coordinates.
FRect clipByAncestors(const UView* view, FRect r) {
    // dx and dy add up every shift made on the way up, so that one move at the end undoes them
    // all. With a parent client of 100 by 100 whose origin is at 10, 20 in the grandparent, a
    // rectangle spanning x 90 to 120 is cut to 90 to 100, tested one level up as 100 to 110, and
    // returned as 90 to 100 if nothing more is cut.
    int32 dx = 0;
    int32 dy = 0;
    for (const UView* p = view->getParent(); p; p = p->getParent()) {
        r = clipped(r, FRect(0, 0, p->getClientWidth(), p->getClientHeight()));
        // The topmost view has no parent coordinates to move into, so its own frame origin stays
        // out of the sum.
        if (!p->getParent()) break;
        int32 ox = p->getFrameRect().rect.left + p->getClientRect().rect.left;
        int32 oy = p->getFrameRect().rect.top + p->getClientRect().rect.top;
        r = shiftedRect(r, ox, oy);
        dx += ox;
        dy += oy;
    }
    return shiftedRect(r, -dx, -dy);
}

// The hyphen counts as part of a word, so "left" is not found in "left-side". Digits, blanks and
// commas end a word.
bool isWordCharacter(char8 c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool containsWord(const char8* text, const char8* word) {
    size_t length = std::strlen(word);
    // A rejected hit does not end the search: in "top-left left" the first "left" follows a hyphen
    // and fails, and the search goes on one character later to find the second. Reading at[length]
    // stays inside the text, as it is at worst the terminator.
    for (const char8* at = std::strstr(text, word); at; at = std::strstr(at + 1, word)) {
        bool startsWord = at == text || !isWordCharacter(at[-1]);
        if (startsWord && !isWordCharacter(at[length])) return true;
    }
    return false;
}

} // namespace

UView::UView() = default;

UView::UView(const URect& frame, const char16* text) : frameRect(frame.rect) {
    clientRect.rect = FRect(0, 0, frame.rect.getWidth(), frame.rect.getHeight());
    if (text) name.assign(text);
}

// The copy begins outside any tree, so the flags that describe a place in one are masked out:
// attached, under the mouse, and relaying for subviews. The flags that ask for ancestor
// notifications stay, and the copy is listed for them when it is attached itself. The draw device
// is shared and counted once more.
UView::UView(const UView& other)
    : CmObject(other),
      flags(other.flags & ~(kAttached | kMouseOver | kRelaysAncestorSize | kRelaysAncestorMove)),
      drawDevice(other.drawDevice), clientRect(other.clientRect.rect), frameRect(other.frameRect.rect),
      name(other.name), tooltip(other.tooltip) {
    if (drawDevice) drawDevice->addRef();
}

UView::~UView() {
    // The skin's reactions of the view go with it.
    if (UIEventCollection* events = UIEventCollection::find()) events->removeView(this);
    // Each subview is unlinked and loses its parent pointer before the release, because one that
    // is still referenced elsewhere lives on and must not point to this view.
    while (CmObject* object = subViews.removeFirst()) {
        UView* sub = viewOfLink(object);
        sub->parent = nullptr;
        sub->release();
    }
    if (drawDevice) {
        FObject* device = drawDevice;
        drawDevice = nullptr;
        device->release();
    }
    if (UDesktop* desktop = UDesktop::instance()) {
        desktop->enableIdle(this, false);
        desktop->forgetView(this);
    }
    if (UToolTipHandler* handler = UToolTipHandler::instance()) handler->viewGone(this);
    UEventHandlerRegistry::forgetView(this);
    // Told while the attribute list still exists; the list is released after this.
    notifyChanged(2);
    if (attributeList) attributeList->release();
}

// --- drawing ---

bool UView::draw(const URect& update) {
    URect copy(update.rect);
    drawFrame(copy);
    const FRect& client = clientRect.rect;
    // The update arrives in frame coordinates and the subviews need it in client coordinates. With
    // a client area of (2, 2, 98, 48), an update of (0, 0, 50, 50) is cut to (2, 2, 50, 48) and
    // passed on as (0, 0, 48, 46).
    FRect inClient = shiftedRect(clipped(copy.rect, client), -client.left, -client.top);
    drawSubViews(URect(inClient));
    if (isFocusable()) drawFocus(hasFocus());
    return true;
}

// Walks the list from first to last, so a later subview paints over an earlier one; bringToFront
// and sendToBack rest on this order. Each subview gets its part of the update in its own frame
// coordinates, and one that the update does not touch is skipped.
bool UView::drawSubViews(const URect& update) {
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    while (!it->isDone()) {
        UView* sub = viewOfLink(it->next());
        if (!sub->isVisible()) continue;
        const FRect& frame = sub->frameRect.rect;
        FRect part = clipped(update.rect, frame);
        if (part.getWidth() > 0 && part.getHeight() > 0)
            sub->draw(URect(shiftedRect(part, -frame.left, -frame.top)));
    }
    return true;
}

bool UView::drawFrame(const URect&) {
    return true;
}

void UView::setPressed(bool pressed) {
    if (((flags & kPressed) != 0) == pressed) return;
    flags = pressed ? flags | kPressed : flags & ~kPressed;
    invalidate();
}

// Invalidates the whole frame through the parent, so that a border which reacts to the mouse is
// repainted too; setPressed repaints just the client area.
void UView::setMouseOver(bool over) {
    if (((flags & kMouseOver) != 0) == over) return;
    flags = over ? flags | kMouseOver : flags & ~kMouseOver;
    if (parent) parent->invalidateRect(frameRect);
}

// A disabled view answers false and leaves its whole subtree untold. Otherwise the subviews are
// told from last to first, the front one before those behind it, and their answers are ignored.
bool UView::activate(bool active) {
    if (!isEnabled()) return false;
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    it->last();
    while (!it->isDone()) viewOfLink(it->previous())->activate(active);
    return true;
}

// --- invalidation ---

bool UView::invalidateRect(const URect& rect) {
    // The rectangle is in client coordinates. It is cut to the part the ancestors leave visible
    // and then moved into window coordinates. Without a window, or while this view or an ancestor
    // is hidden, nothing is recorded and the answer is false.
    UWindow* window = getWindow();
    if (!window || !isShowing()) return false;
    URect visible;
    getVisibleClientRect(visible);
    UPoint offset;
    getWindowOffset(offset);
    return window->invalidateRect(URect(shiftedRect(clipped(rect.rect, visible.rect), offset.x, offset.y)));
}

bool UView::redrawRect(const URect& rect) {
    if (!isShowing()) return false;
    invalidateRect(rect);
    // While updates are being collected the area just stays invalid and is painted later;
    // otherwise the window paints before this returns.
    if (!isCollectingUpdates())
        if (UWindow* window = getWindow()) window->drawNow();
    return true;
}

bool UView::isCollectingUpdates() const {
    // A tree whose root does not override this counts as collecting, so redrawRect does not force
    // a paint from it.
    return parent ? parent->isCollectingUpdates() : true;
}

bool UView::isShowing() const {
    // The climb ends in false at a view without a parent, so a tree shows when its root overrides
    // this test and answers true.
    return isVisible() && parent && parent->isShowing();
}

void UView::invalidate() {
    invalidateRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
}

void UView::invalidateFrame() {
    if (parent) parent->invalidateRect(frameRect);
}

void UView::redraw() {
    URect visible;
    if (getVisibleClientRect(visible)) redrawRect(visible);
}

void UView::fadeOutSnapshot(int32 durationMs) {
    // An animation already running on this view is ended first, even when one of the checks below
    // then stops the new fade. The client area must be completely visible: a view partly scrolled
    // out or cut by an ancestor gets no fade.
    UAnimationTimer::remove(this);
    URect visible;
    if (!getVisibleClientRect(visible)) return;
    if (visible.rect.getWidth() != getClientWidth() || visible.rect.getHeight() != getClientHeight()) return;
    UWindow* window = getWindow();
    if (!window) return;
    UBitmap* snapshot = createImage(false);
    if (!snapshot) return;
    UPoint origin(0, 0);
    clientToWindow(origin);
    const URect area(FRect(origin.x, origin.y, origin.x + getClientWidth(), origin.y + getClientHeight()));
    fadeBetween(window, area, snapshot, nullptr, durationMs, this);
    snapshot->release();
}

// The client area is moved into the parent's coordinates, clipped there and moved back. With frame
// (10, 10, 110, 60), client (2, 2, 98, 48) and a parent client 50 wide and 100 high, (12, 12, 108,
// 58) is cut to (12, 12, 50, 58), so out becomes (0, 0, 38, 46). When nothing is left, out is
// still written and the answer is false. Hidden flags are not looked at here.
bool UView::getVisibleClientRect(URect& out) const {
    const FRect& frame = frameRect.rect;
    const FRect& client = clientRect.rect;
    FRect r = clipByAncestors(this, shiftedRect(client, frame.left, frame.top));
    out.rect = shiftedRect(r, -(frame.left + client.left), -(frame.top + client.top));
    return !out.rect.isEmpty();
}

bool UView::getVisibleFrameRect(URect& out) const {
    const FRect& frame = frameRect.rect;
    out.rect = shiftedRect(clipByAncestors(this, frame), -frame.left, -frame.top);
    return !out.rect.isEmpty();
}

// --- showing, scheme, input defaults ---

bool UView::isOwnWindow() const {
    return !parent && getWindow() == this;
}

bool UView::show() {
    if (isVisible()) return true;
    // Must be set before attached() runs, which passes on to the subviews that are showing, and
    // that test climbs through this view's flag. If the parent is not attached yet, the flag alone
    // is enough: the parent's own attached() picks this view up later.
    flags |= kVisible;
    if (isAttached()) return true;
    if (parent && parent->isAttached()) {
        attached(parent);
        parent->invalidateRect(frameRect);
    } else if (isOwnWindow()) {
        attached(nullptr);
    }
    return true;
}

bool UView::hide() {
    if (UToolTipHandler* handler = UToolTipHandler::instance()) handler->viewGone(this);
    if (!isVisible()) return true;
    // Detaching needs the parent link and runs while the view still counts as visible. The repaint
    // is then asked of the parent, since what lies behind this view has to appear in its place.
    if (isAttached() && (parent ? parent->isAttached() : isOwnWindow())) {
        removed(parent);
        if (parent) parent->invalidateRect(frameRect);
    }
    flags &= ~kVisible;
    return true;
}

UScheme* UView::getScheme() const {
    return parent ? parent->getScheme() : UScheme::getActiveScheme(UScheme::getDefaultScheme());
}

// Each level hands itself to the one above, so an override sees its direct subview as the
// argument, not the view that first asked. The scheme is consulted at the root.
const UBrush* UView::getBackgroundBrush(UView*) const {
    if (parent) return parent->getBackgroundBrush(const_cast<UView*>(this));
    UScheme* scheme = getScheme();
    return scheme ? scheme->getBrush(17) : nullptr;
}

bool UView::onMouseMove(const UPoint&) {
    return true;
}

bool UView::onMouseEnter(const UPoint& where) {
    return onSetCursor(where);
}

bool UView::onMouseExit(const UPoint&) {
    return true;
}

bool UView::getMousePosition(UPoint& out) {
    UWindow* window = getWindow();
    if (!window || !window->getMousePosition(out)) return false;
    windowToClient(out);
    return true;
}

int32 UView::getMouseButtons() const {
    UWindow* window = getWindow();
    return window ? window->getMouseButtons() : 0;
}

void UView::setEnabled(bool enabled) {
    if (((flags & kDisabled) == 0) == enabled) return;
    if (parent) parent->invalidateRect(frameRect);
    flags = enabled ? flags & ~kDisabled : flags | kDisabled;
}

// A view's own flag is not the whole answer: under a disabled ancestor it counts as disabled
// although its flag is clear. Calling setEnabled(true) on it then changes nothing until the
// ancestor is enabled.
bool UView::isEnabled() const {
    if (flags & kDisabled) return false;
    return parent ? parent->isEnabled() : true;
}

bool UView::onKeyUp(const UKeyCode&) {
    return false;
}

bool UView::isFocusable() const {
    return (flags & kFocusable) != 0;
}

void UView::onFocusGained() {}

void UView::onFocusLost() {}

// Hands the focus mark to the nearest scroll view above, which draws it in this view's place.
// Without such an ancestor nothing is drawn.
void UView::drawFocus(bool focused) {
    for (UView* p = parent; p; p = p->parent)
        if (p->isTypeOf("UScrollView")) {
            p->drawFocus(focused);
            return;
        }
}

void UView::onIdle(int64) {}

bool UView::onDragEnter(const UPoint&, UDragPack*) {
    return false;
}

bool UView::onDragLeave(const UPoint&, UDragPack*) {
    return false;
}

bool UView::onDragInside(const UPoint&, UDragPack*) {
    return true;
}

int32 UView::onDrop(const UPoint&, UDragPack*) {
    return 0;
}

// --- tree ---

bool UView::addSubView(UView* view) {
    return insertSubView(subViews.count(), view);
}

bool UView::insertSubView(int32 index, UView* view) {
    // A view already in a tree, this view itself or one of its ancestors would end up in two
    // lists or in a cycle; the caller keeps its reference.
    if (!view || view == this || view->parent || hasAncestor(view)) return false;
    // On success the tree takes over the caller's reference: none is added here, and the
    // destructor and removeAllSubViews release it. On failure the reference stays with the caller.
    if (!subViews.insertAt(index, view)) return false;
    view->parent = this;
    view->updateClientRect();
    // A hidden view is not attached yet, as attached() attaches only the showing subviews: its
    // show() attaches it (and its subviews) and invalidates its frame then.
    if (isAttached() && view->isVisible()) {
        view->attached(this);
        invalidateRect(view->frameRect);
    }
    return true;
}

bool UView::removeSubView(UView* view) {
    if (!view || view->parent != this || !subViews.containsIdentical(view)) return false;
    // removed() has to run while the parent pointer is still set, as it finds the window and the
    // dependents' lists through it. The unlinking therefore comes last. The tree's reference is
    // not released but goes back to the caller.
    if (isAttached()) {
        if (view->isAttached()) view->removed(this);
        if (isShowing()) invalidateRect(view->frameRect);
    }
    subViews.remove(view);
    view->parent = nullptr;
    return true;
}

void UView::removeAllSubViews() {
    while (UView* sub = getFirstSubView()) {
        removeSubView(sub);
        sub->release();
    }
}

bool UView::containsView(const UView* view) const {
    if (!view) return false;
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    while (!it->isDone()) {
        UView* sub = viewOfLink(it->next());
        if (sub == view || sub->containsView(view)) return true;
    }
    return false;
}

// The end of the list is the front, as it is painted last. The answer is true also for a view that
// is not a direct subview, which is left alone. Nothing is invalidated here, so a caller that
// wants the new order seen must ask for the repaint.
bool UView::bringToFront(UView* subView) {
    if (!subView) return false;
    if (subViews.remove(subView)) subViews.append(subView);
    return true;
}

bool UView::sendToBack(UView* subView) {
    if (!subView) return false;
    if (subViews.remove(subView)) subViews.prepend(subView);
    return true;
}

UView* UView::getFirstSubView() const {
    return viewOfLink(subViews.getFirst());
}

UView* UView::getLastSubView() const {
    return viewOfLink(subViews.getLast());
}

UView* UView::getNextSubView(const UView* view) const {
    if (!view) return nullptr;
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    // The iterator's next() returns the element it stands on and then steps, so the neighbour is
    // read with current() after the step.
    it->moveTo(const_cast<UView*>(view));
    if (it->isDone()) return nullptr;
    it->next();
    return viewOfLink(it->current());
}

UView* UView::getPreviousSubView(const UView* view) const {
    if (!view) return nullptr;
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    it->moveTo(const_cast<UView*>(view));
    if (it->isDone()) return nullptr;
    it->previous();
    return viewOfLink(it->current());
}

UView* UView::getSubViewAt(int32 index) const {
    return viewOfLink(subViews.at(index));
}

int32 UView::indexOfSubView(const UView* view) const {
    if (!view) return -1;
    int32 index = 0;
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    while (!it->isDone()) {
        if (it->next() == view) return index;
        index++;
    }
    return -1;
}

int32 UView::getDepth() const {
    int32 depth = 0;
    for (UView* p = parent; p; p = p->parent) depth++;
    return depth;
}

bool UView::hasAncestor(const UView* view) const {
    if (!view) return false;
    const UView* root = this;
    for (UView* p = parent; p; p = p->parent) {
        if (p == view) return true;
        root = p;
    }
    // A view may keep a part of its tree out of the subview lists for a while (a collapsed
    // section keeps its content): that part's root has no parent, and the view answers for it
    // through its own containment test. A tree in a window holds no such part.
    if (root == view || root->isAttached()) return false;
    // Reached for a detached tree. If a collapsed section holds its content aside and is to be
    // inserted into that content, the parent walk finds nothing, but the section's own containment
    // test finds the content, and insertSubView refuses the cycle.
    return view->containsView(root);
}

UView* UView::findAncestorOfClass(const char8* className) const {
    for (UView* p = parent; p; p = p->parent)
        if (p->isA(className)) return p;
    return nullptr;
}

// With outermost false the nearest match ends the walk. With true each later match replaces the
// earlier one, so the match closest to the root is returned.
UView* UView::findAncestor(FObjectFilter& filter, bool outermost) const {
    UView* found = nullptr;
    for (UView* p = parent; p; p = p->parent)
        if (filter.matches(p)) {
            found = p;
            if (!outermost) break;
        }
    return found;
}

// levels counts the ancestors examined: 1 looks at the parent alone, 0 at none.
UView* UView::findParentScrollView(int32 levels) const {
    int32 level = 0;
    for (UView* p = parent; p && level < levels; p = p->parent, level++)
        if (p->isTypeOf("UScrollView")) return p;
    return nullptr;
}

// --- names and tooltips ---

void UView::setName(const char16* text) {
    name.assign(text ? text : u"");
}

void UView::setTooltip(const char16* text) {
    tooltip.assign(text ? text : u"");
}

bool UView::getTooltip(String& out, const UPoint*) {
    out = tooltip;
    return true;
}

bool UView::getCommand(String&, String&) {
    return false;
}

// --- geometry ---

const URect& UView::getClientRect() const {
    return clientRect;
}

void UView::getClientSize(URect& out) const {
    out.rect = FRect(0, 0, getClientWidth(), getClientHeight());
}

void UView::getFrameSize(URect& out) const {
    out.rect = FRect(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight());
}

bool UView::setSize(const URect& frame, bool invalidateParent) {
    // Locked while resizeBy has the parent resizing, so that the parent's layout cannot change
    // this frame in between.
    if (flags & kSizeLocked) return false;
    const FRect next = frame.rect;
    const FRect old = frameRect.rect;
    if (next == old) return true;
    // Taken before updateClientRect overwrites it; resized() needs the old size to work out how
    // far the subviews move.
    const URect oldClient(clientRect.rect);
    const bool originChanged = next.left != old.left || next.top != old.top;

    if (parent && invalidateParent) {
        if (!originChanged) {
            // Only the strips exposed or covered along the right and bottom edges; each strip
            // reaches one pixel into the old border so that the border is redrawn.
            const int32 oldR = old.right, newR = next.right, oldB = old.bottom, newB = next.bottom;
            const int32 left = old.left, top = old.top;
            FRect a, b;
            // a is the strip at the right and b the one at the bottom. Shrinking (0, 0, 100, 50)
            // to 80 by 40 gives a = (80, 0, 100, 50) and b = (0, 40, 80, 50); growing it to 120 by
            // 60 gives a = (100, 0, 120, 60) and b = (0, 50, 100, 60). When one side keeps its
            // length two of the four cases apply, but both give the same strip for the changed
            // side and an empty one for the other.
            if (oldR >= newR && oldB >= newB) {
                a = FRect(newR, top, oldR, oldB);
                b = FRect(left, newB, newR, oldB);
            }
            if (oldR <= newR && oldB <= newB) {
                a = FRect(oldR, top, newR, newB);
                b = FRect(left, oldB, oldR, newB);
            }
            if (oldR >= newR && oldB <= newB) {
                a = FRect(newR, top, oldR, oldB);
                b = FRect(left, oldB, newR, newB);
            }
            if (oldR <= newR && oldB >= newB) {
                a = FRect(oldR, top, newR, newB);
                b = FRect(left, newB, oldR, oldB);
            }
            if (!a.isEmpty()) {
                // The frame width less the client's right edge is the width of the right border.
                // With a frame 100 wide and a client ending at 98 the strip starts 3 pixels
                // further left, at 77 instead of 80 in the shrinking case.
                a.left -= old.getWidth() - oldClient.rect.right + 1;
                parent->invalidateRect(URect(a));
            }
            if (!b.isEmpty()) {
                b.top -= old.getHeight() - oldClient.rect.bottom + 1;
                parent->invalidateRect(URect(b));
            }
        } else {
            parent->invalidateRect(URect(old));
            parent->invalidateRect(URect(next));
        }
    }

    // The order matters: layout compares the new client area with oldClient, so the client area
    // must follow the frame before resized() runs. The dependents are told last, when this view's
    // subtree already has its new layout.
    frameRect.rect = next;
    updateClientRect();
    resized(oldClient);
    if (originChanged) moved();
    notifyAncestorSized();
    return true;
}

bool UView::moved() {
    // The pointer may now be over another view although the mouse stood still. The window checks
    // again if the view it holds as under the mouse is this one or lies inside it.
    if (UDesktop* desktop = UDesktop::instance())
        if (UWindow* window = desktop->getMouseWindow())
            if (UView* over = window->getMouseOverView())
                if (over == this || over->hasAncestor(this)) window->checkMouseOverView();
    callAncestorDependents(kAncestorMoveDependents, false);
    notifyChanged(kMoved);
    return true;
}

bool UView::resized(const URect& oldClient) {
    layoutSubViews(oldClient, subViews);
    notifyChanged(kResized);
    return true;
}

void UView::layoutSubViews(const URect& oldClient, const CmDLinkedList& list) {
    if (flags & kLayoutSuspended) return;
    // Layout works by differences, not from stored margins: each frame moves or stretches by the
    // change in client size, so a change that is skipped here is not made up for later.
    const int32 dx = getClientWidth() - oldClient.rect.getWidth();
    const int32 dy = getClientHeight() - oldClient.rect.getHeight();
    std::unique_ptr<CmIterator> it(list.newIterator());
    while (!it->isDone()) {
        UView* sub = viewOfLink(it->next());
        if ((flags & kLayoutVisibleOnly) && !sub->isVisible()) continue;
        const uint32 subFlags = sub->flags;
        if (!(subFlags & (kAttachAll | kRelayoutAlways))) continue;
        const FRect r = frameMovedByAttach(sub->frameRect.rect, subFlags, dx, dy);
        // An unchanged frame would make setSize return without doing anything. A view that asks
        // for layout every time is therefore told directly, with its current client as the old
        // one, so its own subviews see a difference of 0.
        if (r != sub->frameRect.rect)
            sub->setSize(URect(r), sub->isVisible());
        else if (subFlags & kRelayoutAlways)
            sub->resized(URect(sub->clientRect.rect));
    }
}

bool UView::setSubViewSize(UView* subView, const URect& frame, bool invalidateParent) {
    if (subView) subView->setSize(frame, invalidateParent);
    return true;
}

// Asks whether the subviews can live with a proposed client size. A subview stretches along an
// axis when it is attached to both of its edges. If the client shrinks from 100 to 60, a stretched
// subview 80 wide is offered 40; should it insist on 50, the missing 10 are added, client becomes
// 70 wide and the answer is false. The first objection ends the walk, so the subviews after it
// have not been asked about the corrected size.
bool UView::constrainSize(URect& client) {
    const int32 dx = client.rect.getWidth() - getClientWidth();
    const int32 dy = client.rect.getHeight() - getClientHeight();
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    while (!it->isDone()) {
        UView* sub = viewOfLink(it->next());
        const uint32 attach = sub->getAttach();
        if (!attach) continue;
        FRect proposed = sub->clientRect.rect;
        if ((attach & (kAttachLeft | kAttachRight)) == (kAttachLeft | kAttachRight)) proposed.right += dx;
        if ((attach & (kAttachTop | kAttachBottom)) == (kAttachTop | kAttachBottom)) proposed.bottom += dy;
        if (proposed == sub->clientRect.rect) continue;
        URect corrected(proposed);
        if (!sub->constrainSize(corrected)) {
            client.rect.right += corrected.rect.right - proposed.right;
            client.rect.bottom += corrected.rect.bottom - proposed.bottom;
            return false;
        }
    }
    return true;
}

void UView::ancestorSized() {}

bool UView::makePointVisible(const UPoint& where, int32 how) {
    return makeRectVisible(URect(FRect(where.x, where.y, where.x, where.y)), how);
}

bool UView::makeRectVisible(const URect& rect, int32 how) {
    int32 level = 0;
    IScrollView* scroller = nullptr;
    for (UView* p = parent; p && !scroller; p = p->parent) {
        level++;
        void* found = nullptr;
        if (p->queryInterface(IScrollView::iid, &found) == kResultOk && found)
            scroller = static_cast<IScrollView*>(found);
    }
    if (!scroller) return false;
    // The scroller is handed a rectangle in the coordinates of a view at most two levels below it.
    // From deeper down the rectangle is moved into the parent's coordinates and the parent asked
    // instead, which looks for the scroller again; the reference from queryInterface is given back
    // on both paths.
    if (level <= 2) {
        bool result = scroller->makeVisible(rect, how);
        scroller->release();
        return result;
    }
    scroller->release();
    const int32 dx = frameRect.rect.left + clientRect.rect.left;
    const int32 dy = frameRect.rect.top + clientRect.rect.top;
    return parent->makeRectVisible(URect(shiftedRect(rect.rect, dx, dy)), how);
}

void UView::sizeToContent(int32 marginX, int32 marginY) {
    FRect content;
    bool any = false;
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    while (!it->isDone()) {
        UView* sub = viewOfLink(it->next());
        if (!sub->isVisible()) continue;
        // The first frame is copied rather than joined, so the empty starting rectangle has no say
        // in the result.
        if (!any)
            content = sub->frameRect.rect;
        else
            content.join(sub->frameRect.rect);
        any = true;
    }
    if (!any) return;
    const FRect& frame = frameRect.rect;
    const FRect& client = clientRect.rect;
    FRect r = frame;
    // Both borders are added back around the content. With frame (10, 10, 110, 60), client (2, 2,
    // 98, 48), content ending at 30 and a margin of 4, bottom is 10 + 2 + 2 + 30 + 4 = 48. Top and
    // left stay where they are, as does any space before the content, and a negative margin leaves
    // its axis unchanged.
    if (marginY >= 0)
        r.bottom = frame.top + client.top + (frame.getHeight() - client.bottom) + content.bottom + marginY;
    if (marginX >= 0)
        r.right = frame.left + client.left + (frame.getWidth() - client.right) + content.right + marginX;
    if (r == frame) return;
    // The new size was derived from the subviews, so layout is held off while it is set; otherwise
    // those attached to the right or bottom edge would move away from it again. A suspension that
    // was already in force survives the last line.
    const uint32 suspended = flags & kLayoutSuspended;
    flags |= kLayoutSuspended;
    if (parent)
        parent->setSubViewSize(this, URect(r), isShowing());
    else
        setSize(URect(r), false);
    flags = (flags & ~kLayoutSuspended) | suspended;
}

void UView::updateClientRect() {
    clientRect.rect = FRect(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight());
}

bool UView::hitTest(const UPoint& where) const {
    return FRect(0, 0, getClientWidth(), getClientHeight()).pointInside(where.toPoint());
}

UWindow* UView::getWindow() const {
    return parent ? parent->getWindow() : nullptr;
}

bool UView::isWindowOpen() const {
    return parent ? parent->isWindowOpen() : false;
}

void UView::enableControls(bool enable) {
    // Controls override this and enable themselves through their value.
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    while (!it->isDone()) viewOfLink(it->next())->enableControls(enable);
}

bool UView::getPlugValue(const UPoint&, bool, UValue*&, String&) {
    return false;
}

void UView::setDrawDevice(FObject* device) {
    // The new device is counted before the old one is released, so setting the same device again
    // cannot destroy it in between.
    if (device) device->addRef();
    FObject* old = drawDevice;
    drawDevice = device;
    if (old) old->release();
}

// Returns the nearest device at or above this view with a reference the caller must release.
// origin gains the offset of each view passed on the way, so it ends as this view's client origin
// relative to the client area of the view that has the device. With no device in the chain the
// result is null, though origin may have moved.
FObject* UView::getDrawDevice(UPoint& origin) {
    if (drawDevice) {
        drawDevice->addRef();
        return drawDevice;
    }
    if (!parent) return nullptr;
    origin.offset(frameRect.rect.left + clientRect.rect.left, frameRect.rect.top + clientRect.rect.top);
    return parent->getDrawDevice(origin);
}

// Adds to what is passed in, so a caller that wants the plain offset starts from a zero point.
void UView::getWindowOffset(UPoint& offset) const {
    if (parent) parent->getWindowOffset(offset);
    offset.offset(frameRect.rect.left + clientRect.rect.left, frameRect.rect.top + clientRect.rect.top);
}

bool UView::onFrameMouseDown(const UPoint&) {
    return false;
}

void UView::registerDrawDevice(FObject* device, bool on) {
    // Stored without counting a reference, unlike setDrawDevice. The registration has to be taken
    // back with on false before the view is destroyed or given another device, as both release the
    // pointer they find.
    drawDevice = on ? device : nullptr;
}

// --- flags ---

FRect frameOfWidthByAttach(const FRect& frame, uint32 attach, int32 width) {
    // For a frame from 10 to 110 and a width of 60, attached left gives 10 to 70 and attached
    // right 50 to 110. With both edges or neither it is centred: (10 + 110 - 60) / 2 = 30, so 30
    // to 90.
    FRect next = frame;
    const bool left = (attach & UView::kAttachLeft) != 0;
    const bool right = (attach & UView::kAttachRight) != 0;
    if (left && !right) {
        next.right = frame.left + width;
    } else if (right && !left) {
        next.left = frame.right - width;
    } else {
        next.left = (frame.left + frame.right - width) / 2;
        next.right = next.left + width;
    }
    return next;
}

// dx and dy are the growth of the parent's client area. With dx 20, a frame from 10 to 60 becomes
// 30 to 80 when attached right and 10 to 80 when attached left and right; attached left or not at
// all, it stays.
FRect frameMovedByAttach(const FRect& frame, uint32 attach, int32 dx, int32 dy) {
    FRect next = frame;
    if (attach & UView::kAttachRight) {
        next.right += dx;
        if (!(attach & UView::kAttachLeft)) next.left += dx;
    }
    if (attach & UView::kAttachBottom) {
        next.bottom += dy;
        if (!(attach & UView::kAttachTop)) next.top += dy;
    }
    return next;
}

void UView::setAttach(uint32 value) {
    flags = (flags & ~kAttachAll) | (value & kAttachAll);
}

// The words are matched in lower case and in any order, so "right top" sets two bits. "all"
// decides at once, whatever else the text holds; null or a text without a known word gives 0.
uint32 UView::parseAttach(const char8* text) {
    if (!text) return 0;
    if (containsWord(text, "all")) return kAttachAll;
    uint32 attach = 0;
    if (containsWord(text, "left")) attach |= kAttachLeft;
    if (containsWord(text, "top")) attach |= kAttachTop;
    if (containsWord(text, "right")) attach |= kAttachRight;
    if (containsWord(text, "bottom")) attach |= kAttachBottom;
    return attach;
}

namespace {

void setFlag(uint32& flags, uint32 bit, bool state) {
    flags = state ? flags | bit : flags & ~bit;
}

} // namespace

void UView::setFocusable(bool state) {
    setFlag(flags, kFocusable, state);
}

void UView::setTakesRightClicks(bool state) {
    setFlag(flags, kTakesRightClicks, state);
}

void UView::setPersistent(bool state) {
    setFlag(flags, kPersistent, state);
}

void UView::setRelayoutAlways(bool state) {
    setFlag(flags, kRelayoutAlways, state);
}

void UView::setFixedSize(bool state) {
    setFlag(flags, kFixedSize, state);
}

// Goes through setWantsAncestor, unlike the plain flags around it, because an attached view's
// entry in its parent's list must change together with the flag.
void UView::setWantsAncestorSize(bool state) {
    setWantsAncestor(kWantsAncestorSize, state);
}

void UView::setWantsAncestorMove(bool state) {
    setWantsAncestor(kWantsAncestorMove, state);
}

void UView::setLayoutVisibleOnly(bool state) {
    setFlag(flags, kLayoutVisibleOnly, state);
}

void UView::setExcludedFromRemoteFocus(bool state) {
    setFlag(flags, kNoRemoteFocus, state);
}

// A single flag, not a count, so one call with on false ends any number of suspensions. Size
// changes that came meanwhile are not applied to the subviews afterwards.
void UView::suspendLayout(bool on, bool deep) {
    setFlag(flags, kLayoutSuspended, on);
    if (!deep) return;
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    while (!it->isDone()) viewOfLink(it->next())->suspendLayout(on, true);
}

void UView::setFrameSize(URect& size, bool keepLayout) {
    int32 dx = size.rect.getWidth() - frameRect.rect.getWidth();
    int32 dy = size.rect.getHeight() - frameRect.rect.getHeight();
    const uint32 suspended = flags & kLayoutSuspended;
    if (keepLayout) flags |= kLayoutSuspended;
    resizeBy(dx, dy);
    flags = (flags & ~kLayoutSuspended) | suspended;
    // resizeBy may have achieved less than was asked, so size is rewritten with the width and
    // height the frame really has; its origin is kept.
    size.rect.right = size.rect.left + frameRect.rect.getWidth();
    size.rect.bottom = size.rect.top + frameRect.rect.getHeight();
}

void UView::resizeBy(int32& dx, int32& dy) {
    // A fixed view ends the climb and leaves dx and dy as they are, so the subview that asked
    // still grows by the full amount.
    if (flags & kFixedSize) return;
    if (parent) {
        // Locks this view while the parent grows. Without it, a view attached to both edges would
        // be stretched by the parent's layout and then again by the lines below.
        flags |= kSizeLocked;
        parent->resizeBy(dx, dy);
        flags &= ~kSizeLocked;
        FRect r = frameRect.rect;
        r.right += dx;
        r.bottom += dy;
        setSize(URect(r), true);
        return;
    }
    const FRect before = frameRect.rect;
    FRect r = before;
    r.right += dx;
    r.bottom += dy;
    setSize(URect(r), true);
    // The root reports what it really gained, and every view below applies that. If 50 are asked
    // for and the root's setSize yields 30, dx comes back as 30 and the whole chain grows by 30.
    dx = frameRect.rect.getWidth() - before.getWidth();
    dy = frameRect.rect.getHeight() - before.getHeight();
}

// --- conversions ---

UPoint& UView::clientToParent(UPoint& p) const {
    p.offset(frameRect.rect.left + clientRect.rect.left, frameRect.rect.top + clientRect.rect.top);
    return p;
}

UPoint& UView::parentToClient(UPoint& p) const {
    p.offset(-(frameRect.rect.left + clientRect.rect.left), -(frameRect.rect.top + clientRect.rect.top));
    return p;
}

UPoint& UView::frameToParent(UPoint& p) const {
    p.offset(frameRect.rect.left, frameRect.rect.top);
    return p;
}

UPoint& UView::parentToFrame(UPoint& p) const {
    p.offset(-frameRect.rect.left, -frameRect.rect.top);
    return p;
}

UPoint& UView::clientToWindow(UPoint& p) const {
    UPoint offset;
    getWindowOffset(offset);
    p.offset(offset.x, offset.y);
    return p;
}

UPoint& UView::windowToClient(UPoint& p) const {
    UPoint offset;
    getWindowOffset(offset);
    p.offset(-offset.x, -offset.y);
    return p;
}

UPoint& UView::frameToWindow(UPoint& p) const {
    // clientToWindow counts the client origin in, which a frame point does not have, so it is
    // taken off again: with frame origin 10, client origin 2 and a parent at 0, frame point 0
    // becomes 12 and then 10.
    clientToWindow(p);
    p.offset(-clientRect.rect.left, -clientRect.rect.top);
    return p;
}

UPoint& UView::windowToFrame(UPoint& p) const {
    windowToClient(p);
    p.offset(clientRect.rect.left, clientRect.rect.top);
    return p;
}

UPoint& UView::clientToScreen(UPoint& p) const {
    clientToWindow(p);
    if (UWindow* window = getWindow()) window->windowToScreen(p);
    return p;
}

UPoint& UView::screenToClient(UPoint& p) const {
    // The conversion to the screen is used as a pure shift: the client origin is sent through it,
    // and where it lands is subtracted. Without a window the result is relative to the root's
    // coordinates instead.
    UPoint origin;
    clientToScreen(origin);
    p.offset(-origin.x, -origin.y);
    return p;
}

UPoint& UView::frameToScreen(UPoint& p) const {
    clientToScreen(p);
    p.offset(-clientRect.rect.left, -clientRect.rect.top);
    return p;
}

UPoint& UView::screenToFrame(UPoint& p) const {
    screenToClient(p);
    p.offset(clientRect.rect.left, clientRect.rect.top);
    return p;
}

// --- attaching and ancestor notifications ---

void UView::attached(UView*) {
    flags |= kAttached;
    // A subview's attaching may add or remove its siblings (a scroll view's client that sizes
    // itself makes the scroll view drop or add a bar): the subviews are taken first and each is
    // told only while it is still one of them.
    std::vector<UView*> subs;
    {
        std::unique_ptr<CmIterator> it(subViews.newIterator());
        while (!it->isDone()) {
            UView* sub = viewOfLink(it->next());
            sub->addRef();
            subs.push_back(sub);
        }
    }
    // The extra reference keeps a subview alive if a sibling's attaching removes it before its
    // turn; the parent test then skips it.
    for (UView* sub : subs) {
        if (sub->getParent() == this && sub->isShowing()) sub->attached(this);
        sub->release();
    }
    // A subview that registered above stopped climbing here if this view wants the same
    // notification. This view's own registration carries the chain on towards the root.
    registerAncestorDependents(flags);
}

void UView::removed(UView*) {
    flags &= ~kAttached;
    if (UToolTipHandler* handler = UToolTipHandler::instance()) handler->viewGone(this);
    if (UWindow* window = getWindow()) window->forgetView(this);
    if (UDesktop* desktop = UDesktop::instance()) desktop->forgetView(this);
    // A view's animations end when it leaves its window.
    UAnimationTimer::remove(this);
    // The subviews are detached while this view is still linked to its parent, because taking
    // their entries out may climb through it to the ancestors' lists.
    std::unique_ptr<CmIterator> it(subViews.newIterator());
    while (!it->isDone()) {
        UView* sub = viewOfLink(it->next());
        if (sub->isAttached()) sub->removed(this);
    }
    unregisterAncestorDependents(flags);
}

namespace {

// Ties a list's key to two flags: one for a view that wants the notification itself, one for a
// view that is listed just to pass it down.
struct AncestorKind {
    const char8* key;
    uint32 wants;
    uint32 relays;
};

const AncestorKind kAncestorKinds[] = {
    {kAncestorSizeDependents, UView::kWantsAncestorSize, UView::kRelaysAncestorSize},
    {kAncestorMoveDependents, UView::kWantsAncestorMove, UView::kRelaysAncestorMove},
};

} // namespace

// The lists live in the owner's attribute list; a list is made on demand and dropped again when
// its last entry leaves, so that a removed chain leaves nothing behind.
struct UViewDependents {
    static CmLinkedList* list(UView* owner, const char8* key, bool create) {
        FStringIDAttribute* cell = findAttributeValue(owner->attributeList, key);
        if (cell) return static_cast<CmLinkedList*>(cell->getObject());
        if (!create) return nullptr;
        auto* created = new CmLinkedList;
        if (!setAttributeValueObject(&owner->attributeList, key, created, 1)) {
            created->release();
            return nullptr;
        }
        return created;
    }
    static void add(UView* owner, const char8* key, UView* view) {
        CmLinkedList* entries = list(owner, key, true);
        // A view is listed at most once per key, so registering it again changes nothing.
        if (entries && !entries->containsIdentical(view)) entries->append(view);
    }
    // True when the owner's list is empty afterwards.
    static bool remove(UView* owner, const char8* key, UView* view) {
        CmLinkedList* entries = list(owner, key, false);
        if (!entries) return true;
        entries->removeObject(view);
        if (!entries->isEmpty()) return false;
        // Removing the attribute gives up the list, so entries must not be used after this.
        removeAttributeValue(owner->attributeList, key);
        return true;
    }
};

void UView::setWantsAncestor(uint32 kind, bool state) {
    if (((flags & kind) != 0) == state) return;
    // An attached view is listed with its parent for as long as it wants the notifications or
    // relays them for its own subviews. Left listed after it stopped wanting them, it would never
    // be unlisted by removed and would be called (perhaps destroyed) at the next ancestor change.
    const bool listed = isAttached() && parent;
    for (const AncestorKind& k : kAncestorKinds) {
        if (k.wants != kind) continue;
        if (state) {
            // A view that already relays is in its parent's list and stays there once. Without a
            // parent or before attaching, the flag is enough, as attached() does the listing.
            flags |= kind;
            if (listed) registerAncestorDependents(kind);
        } else if (!listed) {
            flags &= ~kind;
        } else if (CmLinkedList* own = UViewDependents::list(this, k.key, false); own && !own->isEmpty()) {
            // Its subviews still need it: it stays listed, now as a relay.
            flags = (flags & ~kind) | k.relays;
        } else {
            unregisterAncestorDependents(kind);
            flags &= ~(kind | k.relays);
        }
    }
}

void UView::registerAncestorDependents(uint32 kinds) {
    for (const AncestorKind& kind : kAncestorKinds) {
        if (!(kinds & kind.wants) || !parent) continue;
        UViewDependents::add(parent, kind.key, this);
        // Builds the path down which a notification will travel. If C wants it in a tree W > A > B
        // > C, C is listed in B, B in A and A in W, with A and B marked as relays. A second
        // subview of B is then added to B's list alone, as the climb stops at a view that already
        // wants or relays.
        for (UView* v = parent; v->parent && !(v->flags & (kind.wants | kind.relays)); v = v->parent) {
            v->flags |= kind.relays;
            UViewDependents::add(v->parent, kind.key, v);
        }
    }
}

void UView::unregisterAncestorDependents(uint32 kinds) {
    for (const AncestorKind& kind : kAncestorKinds) {
        if (!(kinds & kind.wants) || !parent) continue;
        bool empty = UViewDependents::remove(parent, kind.key, this);
        // Takes the path down again from below. It stops at the first ancestor that still lists
        // another view or wants the notification for itself; each relay passed loses its mark and
        // its entry.
        for (UView* v = parent; empty && (v->flags & kind.relays) && !(v->flags & kind.wants);
             v = v->parent) {
            v->flags &= ~kind.relays;
            if (!v->parent) break;
            empty = UViewDependents::remove(v->parent, kind.key, v);
        }
    }
}

// setSize calls this after every change of the frame, so dependents hear of a pure move as well as
// of a new size.
void UView::notifyAncestorSized() {
    callAncestorDependents(kAncestorSizeDependents, true);
}

void UView::callAncestorDependents(const char8* key, bool sized) {
    CmLinkedList* list = UViewDependents::list(this, key, false);
    if (!list) return;
    // A view may remove (and free) others from the tree while it is told. Each is held for the
    // walk and told only while it is still listed; the list itself may go when it empties.
    std::vector<UView*> views;
    std::unique_ptr<CmIterator> it(list->newIterator());
    while (!it->isDone()) {
        UView* view = viewOfLink(it->next());
        view->addRef();
        views.push_back(view);
    }
    // The iterator must go before any view is called, since a callback may empty the list and so
    // destroy it. For the same reason the loop looks the list up afresh for each view.
    it.reset();
    for (UView* view : views) {
        CmLinkedList* current = UViewDependents::list(this, key, false);
        if (current && current->containsIdentical(view)) {
            // After a size change the view is told and then its own list is walked. For a move,
            // moved() does both, so nothing more is needed here. Views listed as mere relays
            // receive the call too.
            if (sized) {
                view->ancestorSized();
                view->notifyAncestorSized();
            } else {
                view->moved();
            }
        }
    }
    for (UView* view : views) view->release();
}
