// The input side of `UView`: press and release dispatch down the view tree, page keys, focus,
// cursors, idle registration, mouse tracking and tooltips.
#include "sequencer/ui/views/uview.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/views/uviewfilter.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <memory>
#include <vector>

namespace {

constexpr const char8* kTooltipIdKey = "tipexID";
constexpr int32 kInputLeftButton = 1;
constexpr int32 kInputRightButton = 4;
// Windows of this type keep their own focus view.
constexpr int32 kOwnFocusWindowType = 8;

int32 currentMouseButtons() {
    UController* controller = UController::instance();
    return controller ? controller->getMouseEventButtons() : 0;
}

// The subviews from the top (last) to the bottom (first), each held while the press or release
// is offered. A subview's handler, or a focus change on the way, may remove or destroy any of
// its siblings; the walk then goes on over views that still exist and skips those no longer
// under this view, instead of stepping through list links that are gone.
class TopDownWalk {
public:
    explicit TopDownWalk(UView* view) : view(view) {
        view->addRef();
        std::unique_ptr<CmIterator> it(view->getSubViews().newIterator());
        it->last();
        while (!it->isDone()) {
            auto* sub = static_cast<UView*>(it->previous());
            sub->addRef();
            views.push_back(sub);
        }
    }
    ~TopDownWalk() {
        for (UView* sub : views) sub->release();
        view->release();
    }
    TopDownWalk(const TopDownWalk&) = delete;
    TopDownWalk& operator=(const TopDownWalk&) = delete;

    // The next subview still under the view, or null at the end.
    UView* next() {
        while (index < views.size()) {
            UView* sub = views[index++];
            if (sub->getParent() == view) return sub;
        }
        return nullptr;
    }

private:
    UView* view;
    std::vector<UView*> views;
    size_t index = 0;
};

// Whether a press at local (the subview's client coordinates) keeps the focus on focus, a view
// inside the subview: only when the point lies within the focus view's frame.
bool pressKeepsInnerFocus(const UView* sub, const UView* focus, const UPoint& local) {
    UPoint p(local.x, local.y);
    sub->clientToWindow(p);
    focus->windowToFrame(p);
    URect frame;
    focus->getFrameSize(frame);
    return frame.rect.pointInside(p.toPoint());
}

// Focus on click: a focusable subview pressed with the left button alone becomes the focus view,
// unless the focus view lies inside it under the point.
void focusOnPress(UView* sub, const UPoint& local, int32 buttons) {
    if (!sub->isFocusable() || buttons != kInputLeftButton) return;
    UDesktop* desktop = UDesktop::instance();
    if (!desktop) return;
    UView* focus = desktop->getFocusView();
    if (focus == sub) return;
    if (focus && focus->getWindow() == sub->getWindow() && sub->containsView(focus) &&
        pressKeepsInnerFocus(sub, focus, local))
        return;
    desktop->focusView(sub);
}

} // namespace

// --- mouse presses and releases ---

bool UView::onMouseDown(const UPoint& where) {
    if (!isEnabled()) return false;
    const int32 buttons = currentMouseButtons();
    const bool rightPress = buttons == kInputRightButton;
    TopDownWalk walk(this);
    while (UView* sub = walk.next()) {
        if (!sub->isShowing() || !sub->isEnabled() || !sub->frameRect.rect.pointInside(where.toPoint()))
            continue;
        UPoint local(where.x, where.y);
        sub->parentToClient(local);
        focusOnPress(sub, local, buttons);
        // The focus change may have taken the subview away.
        if (sub->getParent() != this) continue;
        const bool passThrough = rightPress && !(sub->flags & kTakesRightClicks);
        bool handled;
        if (sub->hitTest(local)) {
            // A right press the subview does not take itself goes on to its own subviews.
            handled = passThrough ? sub->UView::onMouseDown(local) : sub->onMouseDown(local);
        } else if (passThrough) {
            handled = false;
        } else {
            UPoint inFrame(where.x, where.y);
            sub->parentToFrame(inFrame);
            handled = sub->onFrameMouseDown(inFrame);
        }
        if (handled) return true;
    }
    return false;
}

bool UView::onMouseUp(const UPoint& where) {
    if (!isEnabled()) return false;
    TopDownWalk walk(this);
    while (UView* sub = walk.next()) {
        UPoint local(where.x, where.y);
        sub->parentToClient(local);
        if (sub->isShowing() && sub->isEnabled() && sub->hitTest(local) && sub->onMouseUp(local)) return true;
    }
    return false;
}

// --- keys ---

bool UView::onKeyDown(const UKeyCode& key) {
    if (key.modifiers != 0) return false;
    if (key.virtualKey != UKeyCode::kPageUp && key.virtualKey != UKeyCode::kPageDown) return false;
    // Turning the page is the nearest scroll view ancestor's.
    for (UView* p = parent; p; p = p->parent)
        if (p->isTypeOf("UScrollView"))
            return static_cast<UScrollView*>(p)->scrollPage(key.virtualKey == UKeyCode::kPageUp ? -2 : 2);
    return false;
}

// --- focus ---

bool UView::canTakeFocus() const {
    return isFocusable() && isEnabled();
}

bool UView::hasFocus() const {
    UWindow* window = getWindow();
    if (window && window->getWindowType() == kOwnFocusWindowType) return window->isFocusView(this);
    UDesktop* desktop = UDesktop::instance();
    return desktop && desktop->getFocusView() == this;
}

void UView::takeFocus() {
    if (UDesktop* desktop = UDesktop::instance()) desktop->focusView(this);
}

void UView::setRemoteFocusExcluded(int32 mask, bool state) {
    if (!(mask & UFocusFilter::kRemoteNavigation)) return;
    flags = state ? flags | kNoRemoteFocus : flags & ~kNoRemoteFocus;
}

bool UView::isRemoteFocusExcluded(int32 mask) const {
    return (mask & UFocusFilter::kRemoteNavigation) && (flags & kNoRemoteFocus);
}

UView* UView::findFirstFocusable(int32 mask) const {
    UFocusFilter filter(mask);
    return findFirstInTree(filter);
}

UView* UView::findLastFocusable(int32 mask) const {
    UFocusFilter filter(mask);
    return findLastInTree(filter);
}

UView* UView::findNextFocusable(int32 mask, const UView* after) const {
    UFocusFilter filter(mask);
    return findNextInTree(filter, after);
}

UView* UView::findPreviousFocusable(int32 mask, const UView* before) const {
    UFocusFilter filter(mask);
    return findPreviousInTree(filter, before);
}

// --- cursors, idle, tracking ---

bool UView::setCursor(UCursor* cursor) {
    UDesktop* desktop = UDesktop::instance();
    if (!desktop) return false;
    if (cursor && cursor == desktop->getCursor()) return true;
    return desktop->setCursor(cursor, this);
}

bool UView::setCursor(const char8* cursorName) {
    UCursor* cursor = cursorName ? UCursor::getNamedCursor(cursorName) : nullptr;
    return cursor && setCursor(cursor);
}

bool UView::onSetCursor(const UPoint&) {
    return false;
}

void UView::resetCursor() {
    if (UDesktop* desktop = UDesktop::instance()) desktop->setCursor(nullptr, nullptr);
}

void UView::enableIdle(bool state) {
    if (UDesktop* desktop = UDesktop::instance()) desktop->enableIdle(this, state);
}

void UView::trackMouse() {
    if (UWindow* window = getWindow()) window->setMouseOverView(this);
}

// --- tooltips ---

bool UView::hasTooltip() const {
    return !tooltip.isEmpty() || getTooltipID() != nullptr;
}

void UView::setTooltipID(const char16* id) {
    FStringIDAttribute* cell = findAttributeValue(attributeList, kTooltipIdKey);
    if (!cell) {
        if (!setAttributeValueString(&attributeList, kTooltipIdKey, u"", false)) return;
        cell = findAttributeValue(attributeList, kTooltipIdKey);
        if (!cell) return;
    }
    cell->setString16(id ? id : u"", false);
}

const char16* UView::getTooltipID() const {
    FStringIDAttribute* cell = findAttributeValue(attributeList, kTooltipIdKey);
    if (!cell || !cell->isString()) return nullptr;
    return cell->getString16();
}

// --- scrolling ---

bool UView::scrollOriginTo(const UPoint&) {
    // Only a scroll view among the first three ancestors moves the origin; the scroll view moves
    // no content yet, so there is none to ask.
    return false;
}
