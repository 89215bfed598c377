/*
 * Turns a mouse position near the edge of a view into two relative scroll steps and applies them
 * to the values of the enclosing scroll view. `prepare` finds the scroll view and stores the
 * steps, `scroll` adds them once and then waits, so a drag loop calls them in that order on each
 * pass.
 */
#include "sequencer/ui/window/scroll/uscroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/scroll/uscrollview.h"

UScroller::UScroller(const UScroller& other)
    : CmObject(other), scrollView(other.scrollView), margin(other.margin),
      horizontalStep(other.horizontalStep), verticalStep(other.verticalStep) {}

UScroller& UScroller::operator=(const UScroller& other) {
    scrollView = other.scrollView;
    margin = other.margin;
    horizontalStep = other.horizontalStep;
    verticalStep = other.verticalStep;
    return *this;
}

// The margin is a setting, not a result of the search, so it stays.
void UScroller::reset() {
    scrollView = nullptr;
    horizontalStep = 0;
    verticalStep = 0;
}

void UScroller::setTarget(UView* view, int32 horizontal, int32 vertical) {
    scrollView = view;
    horizontalStep = horizontal;
    verticalStep = vertical;
}

bool UScroller::prepare(UView* view) {
    // Old results go first, so after a failed search `scroll` does nothing.
    reset();
    if (!view) return false;
    UView* found = view->getParent();
    while (found && !found->isTypeOf("UScrollView")) found = found->getParent();
    if (!found) return false;
    auto* scroll = static_cast<UScrollView*>(found);
    URect visible;
    view->getVisibleClientRect(visible);
    UPoint mouse;
    if (!view->getMousePosition(mouse)) return false;
    const FRect zone(mouse.x - margin, mouse.y - margin, mouse.x + margin, mouse.y + margin);
    // With the mouse at y 95, margin 10 and rows 0 to 100 visible, the zone is 85 to 105, and the
    // step is 5 for a value that counts pixels.
    const int32 vertical = scroll->getScrollTarget(true, zone, visible.rect) - scroll->getVScrollPos();
    const int32 horizontal = scroll->getScrollTarget(false, zone, visible.rect) - scroll->getHScrollPos();
    setTarget(scroll, horizontal, vertical);
    return horizontal != 0 || vertical != 0;
}

void UScroller::scroll() {
    if (!scrollView) return;
    auto* scroll = static_cast<UScrollView*>(scrollView);
    if (horizontalStep != 0)
        if (UValue* value = scroll->getHScrollValue())
            value->plugSetValueEdited(value->getValue() + horizontalStep);
    if (verticalStep != 0)
        if (UValue* value = scroll->getVScrollValue())
            value->plugSetValueEdited(value->getValue() + verticalStep);
    // The scroll view moves its content when it is notified, so pending changes are delivered
    // before the wait; otherwise the pause would come before the visible movement.
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
    scroll->waitScrollInterval(margin);
}
