/*
 * Turns the control's value into one visible subview, and with kResizeSetsValue turns a new size
 * back into a value. A change of the own value reaches applyValue through notify; chosenIndex
 * picks the position, and the loop there shows, hides and enables to match. For the way back,
 * insertSubView has noteChild record each frame, and resized compares these with the new size and
 * calls setIndex. That needs savedFrames to run parallel to the subview list, so insertion and
 * removal update both or undo the change.
 */
#include "sequencer/ui/layout/ualternateview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/ulayoutswitch.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER(UAlternateView, UControl, 0)

UAlternateView::UAlternateView() : UAlternateView(URect(), nullptr, 0) {}

UAlternateView::UAlternateView(const URect& frame, UValue* value, uint32 style)
    : UControl(frame, nullptr, value, style) {
    if (style & kAlwaysActive) UView::setEnabled(true);
    if (style & kResizeToChild) setLayoutVisibleOnly(true);
}

UAlternateView::UAlternateView(const UAlternateView& other)
    : UControl(other), savedFrames(other.savedFrames), smallestChild(other.smallestChild),
      state(other.state) {}

UAlternateView::~UAlternateView() = default;

void UAlternateView::notify(CmObject* sender, int32 message) {
    if (sender != getValue() || message != UValue::kChanged) {
        UControl::notify(sender, message);
        return;
    }
    applyValue();
}

int32 UAlternateView::handleMessage(FMessage* message) {
    // Answered before the subview shown is asked, so that subview does not get the wheel message
    // from here either.
    if (message && message->isMessage(UDesktop::kWheelMessage)) return 0;
    if (UView* child = currentChild()) return child->handleMessage(message);
    return UControl::handleMessage(message);
}

int32 UAlternateView::chosenIndex() const {
    UValue* value = getValue();
    const int32 n = countSubViews();
    if (getStyle() & kUseNormalized) {
        if (n == 0) return -1;
        // A position that is no number chooses the first subview, never an index made of it.
        float normalized = value->plugGetNormalized();
        if (!std::isfinite(normalized)) normalized = 0;
        // Four subviews at 0.6 give 2.4, hence index 2; at 1.0 they give 4.0, which the limit
        // below brings back to 3.
        const float spread = static_cast<float>(n) * normalized;
        if (spread < 0) return -1;
        return static_cast<int32>(std::min(spread, static_cast<float>(n - 1)));
    }
    // Widened before the subtraction so that it cannot overflow. With a minimum of 10, a value of
    // 12 chooses index 2; with three subviews, 15 gives 5 and so -1.
    const int64 index = int64(value->getValue()) - value->getMin();
    return index >= 0 && index < n ? static_cast<int32>(index) : -1;
}

UView* UAlternateView::currentChild() const {
    const int32 index = chosenIndex();
    if (index >= 0) return getSubViewAt(index);
    // The same fallback as in applyValue; the two must agree, since messages and size limits go to
    // the subview found here.
    if ((getStyle() & kLimitLast) && countSubViews() > 0) return getLastSubView();
    return nullptr;
}

void UAlternateView::applyValue() {
    const uint32 style = getStyle();
    // The view follows the value's enabled state (UControl's change handling), unless always active.
    if (!(style & kAlwaysActive)) UControl::notify(getValue(), UValue::kChanged);
    const int32 target = chosenIndex();
    // Started before the loop touches any subview, while the old picture is still the one showing.
    if (style & kAnimated) startLayoutTransition(*this, kTransitionMs);

    // Fetched before the loop, because hiding or disabling a subview may move the focus.
    UView* focus = UDesktop::instance() ? UDesktop::instance()->getFocusView() : nullptr;
    bool focusLost = false;
    UView* shown = nullptr;
    for (int32 i = 0; i < countSubViews(); ++i) {
        UView* sub = getSubViewAt(i);
        if (i == target) {
            sub->show();
            // The qualified call sets the enabled state of the view itself and bypasses any
            // override in the subview's class.
            sub->UView::setEnabled(true);
            shown = sub;
        } else {
            if (!focusLost && focus && (focus == sub || focus->hasAncestor(sub))) focusLost = true;
            sub->hide();
            sub->UView::setEnabled(false);
        }
    }
    // The loop has just hidden the last subview along with the others, so it has to be shown and
    // enabled again here.
    if ((style & kLimitLast) && !shown && countSubViews() > 0) {
        shown = getLastSubView();
        shown->show();
        shown->UView::setEnabled(true);
    }
    if (style & kResizeToChild) sizeToContentUpwards(*this, (style & kResizeParents) != 0);
    if ((style & kRequestParentResize) && isWindowOpen()) {
        if (!shown) return;
        if (UView* parent = getParent()) parent->setSubViewSize(shown, shown->getFrameRect(), true);
    }
    // The focus moves only if it was inside a subview that the loop hid; a switch does not take it
    // from elsewhere.
    if (shown && focusLost) takeFirstFocus(*this);
}

bool UAlternateView::setIndex(int32 index, bool edited) {
    const int32 n = countSubViews();
    // Also keeps n - 1 below from being zero. With four subviews, index 2 becomes 2 / 3, which
    // kUseNormalized maps back to 4 * 0.667 = 2.67, index 2.
    if (n < 2) return false;
    float x = static_cast<float>(index) / static_cast<float>(n - 1);
    if ((getStyle() & kLimitLast) && x > static_cast<float>(getValue()->getMax()) / static_cast<float>(n - 1))
        x = 1.0f;
    getValue()->plugSetNormalizedWith(x, edited);
    return true;
}

namespace {

// The measure of "smallest" is width plus height, not area: 100 by 10 (110) counts as larger than
// 40 by 40 (80).
int32 extentOf(const FRect& r) {
    return r.getWidth() + r.getHeight();
}

} // namespace

void UAlternateView::noteChild(UView* view, int32 index, bool record) {
    const FRect& frame = view->getFrameRect().rect;
    if (!smallestChild) {
        smallestChild = view;
    } else {
        // The current smallest is judged by its saved frame, since resized may have stretched its
        // actual one. On a tie it stays.
        const int32 at = indexOfSubView(smallestChild);
        if (at >= 0 && at < static_cast<int32>(savedFrames.size()) &&
            extentOf(frame) < extentOf(savedFrames[size_t(at)]))
            smallestChild = view;
    }
    // Recorded after the comparison: the new view is not in the subview list yet, so an earlier
    // insertion could shift the frames against the positions used above.
    if (record) {
        const int32 place = std::clamp(index, 0, static_cast<int32>(savedFrames.size()));
        savedFrames.insert(savedFrames.begin() + place, frame);
    }
}

bool UAlternateView::insertSubView(int32 index, UView* view) {
    const bool keeps = (getStyle() & kResizeSetsValue) != 0;
    const int32 place = std::clamp(index, 0, countSubViews());
    if (keeps && view && !view->getParent()) {
        // Noted before the view is in the list, so that a refused insertion can be undone.
        const UView* before = smallestChild;
        noteChild(view, place, true);
        if (!UControl::insertSubView(index, view)) {
            savedFrames.erase(savedFrames.begin() + place);
            smallestChild = const_cast<UView*>(before);
            return false;
        }
    } else if (!UControl::insertSubView(index, view)) {
        return false;
    }
    // Goes through notify to applyValue, so the new subview is hidden at once unless the value
    // chooses it.
    notify(getValue(), UValue::kChanged);
    return true;
}

bool UAlternateView::removeSubView(UView* view) {
    const int32 at = indexOfSubView(view);
    if (at < 0) return UControl::removeSubView(view);
    const bool keeps = (getStyle() & kResizeSetsValue) != 0;
    FRect saved;
    if (keeps && at < static_cast<int32>(savedFrames.size())) {
        saved = savedFrames[size_t(at)];
        savedFrames.erase(savedFrames.begin() + at);
    }
    UView* smallestBefore = smallestChild;
    // Cleared before the base removes the view, so that the unreferenced pointer does not outlive
    // it; a refusal puts it back.
    if (smallestChild == view) smallestChild = nullptr;
    const bool removed = UControl::removeSubView(view);
    if (!removed) {
        if (keeps && at <= static_cast<int32>(savedFrames.size()))
            savedFrames.insert(savedFrames.begin() + at, saved);
        smallestChild = smallestBefore;
        return false;
    }
    // The remaining frames are already recorded, so record is false and only the smallest is
    // searched for anew.
    if (keeps && !smallestChild)
        for (int32 i = 0; i < countSubViews(); ++i) noteChild(getSubViewAt(i), i, false);
    return true;
}

bool UAlternateView::resized(const URect& oldClient) {
    if (!(getStyle() & kResizeSetsValue)) return UControl::resized(oldClient);
    UView* current = currentChild();
    if (!current) return UControl::resized(oldClient);
    URect own;
    getFrameSize(own);
    const int32 currentAt = indexOfSubView(current);
    // The size is exactly the one the current subview was added with, so the choice stands.
    if (currentAt < static_cast<int32>(savedFrames.size()) && savedFrames[size_t(currentAt)] == own.rect)
        return UControl::resized(oldClient);
    // Used when no saved frame fits inside the new size.
    UView* best = smallestChild;
    int32 bestScore = 0;
    for (int32 i = 0; i < countSubViews() && i < static_cast<int32>(savedFrames.size()); ++i) {
        const FRect& s = savedFrames[size_t(i)];
        // The saved frame decides whether a subview may compete, because setSize below changes its
        // actual frame. The score is the overlap's width plus height: in 300 by 200, frames of 200
        // by 150 and 300 by 200 at the same origin score 350 and 500, so the second wins. Equal
        // scores keep the earlier one.
        if (!(s.left >= own.rect.left && s.top >= own.rect.top && s.right <= own.rect.right &&
              s.bottom <= own.rect.bottom))
            continue;
        UView* e = getSubViewAt(i);
        const FRect& f = e->getFrameRect().rect;
        const int32 across = std::max(0, std::min(own.rect.right, f.right) - std::max(own.rect.left, f.left));
        const int32 down = std::max(0, std::min(own.rect.bottom, f.bottom) - std::max(own.rect.top, f.top));
        if (across + down > bestScore) {
            best = e;
            bestScore = across + down;
        }
    }
    if (best) {
        setIndex(indexOfSubView(best), true);
        best->setSize(own, true);
    }
    return true;
}

bool UAlternateView::constrainSize(URect& client) {
    if (UView* child = currentChild()) return child->constrainSize(client);
    return UControl::constrainSize(client);
}

void UAlternateView::attached(UView* parent) {
    UControl::attached(parent);
    // Later attaches leave the subviews as they are; the bit is never cleared here.
    if (state & kInitialised) return;
    state |= kInitialised;
    applyValue();
}

bool UAlternateView::isEnabled() const {
    if (getStyle() & kAlwaysActive) return UView::isEnabled();
    return UControl::isEnabled();
}
