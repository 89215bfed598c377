/*
 * Builds a scroll view from a clip view, optional bars and two values, and moves the client view
 * inside the clip view when a value changes. The values hold the position: whoever scrolls sets
 * one, `notify` receives the change, and `scrollContent` turns it into a new client frame, reusing
 * pixels already on screen where it can. Changes of size, style or content run through
 * `updateAutomaticBars`, which adds or removes bars and recalculates the ranges. Clip and bar
 * rectangles are computed from the style bits, not from the bar pointers, so the bits must change
 * before the geometry is asked for.
 */
#include "sequencer/ui/window/scroll/uscrollview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/uscrollvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/mscontrol.h"

#include <algorithm>

CMOBJECT_REGISTER(UScrollView, UView, 0)
CMOBJECT_REGISTER(UScrollClient, UView, 0)

namespace {

// The scheme's brush of the work area and its metric of the column header height.
constexpr int32 kWorkAreaBrush = 22;
constexpr int32 kColumnHeaderHeightMetric = 15;
// The maximum a new bar's value starts with, before the ranges are recalculated.
constexpr int32 kNewBarMaximum = 10;
// Attach flags of the clip view and the two bars.
constexpr uint32 kClipAttach = UView::kAttachAll;
// The horizontal bar follows the bottom edge and stretches in width; the vertical one below
// follows the right edge and stretches in height.
constexpr uint32 kHorizontalBarAttach = UView::kAttachLeft | UView::kAttachRight | UView::kAttachBottom;
constexpr uint32 kVerticalBarAttach = UView::kAttachTop | UView::kAttachRight | UView::kAttachBottom;
// Null for a plain `UValue`, which has a range but no steps or visible size.
UScrollValue* asScrollValue(UValue* value) {
    return value && value->isTypeOf("UScrollValue") ? static_cast<UScrollValue*>(value) : nullptr;
}

// The view's scheme, else the application's default scheme.
UScheme* schemeFor(const UView* view) {
    UScheme* scheme = view->getScheme();
    return scheme ? scheme : UScheme::getDefaultScheme();
}

FRect shiftedFrame(const FRect& r, int32 dx, int32 dy) {
    return FRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

} // namespace

// --- construction ---

UScrollView::UScrollView() : UScrollView(URect()) {}

// A header height of -1 asks `construct` for the default scheme's metric.
UScrollView::UScrollView(const URect& frame) : UScrollView(frame, 0, nullptr, -1) {}

UScrollView::UScrollView(const URect& frame, StyleBits styleBits, UView* client, int32 header, int32 bar)
    : UView(frame, nullptr), style(styleBits), headerHeight(header), fixedBarWidth(bar) {
    construct(client);
}

// Copies settings and positions, but neither the client nor the header view: the copy starts
// empty. The position units are copied before `construct`, since `makeBar` reads them.
UScrollView::UScrollView(const UScrollView& other)
    : UView(other), style(other.style), headerHeight(other.headerHeight), fixedBarWidth(other.fixedBarWidth),
      barMarginTop(other.barMarginTop), barMarginBottom(other.barMarginBottom), hUnit(other.hUnit),
      vUnit(other.vUnit) {
    construct(nullptr);
    // The copy's own values stand where the original's do.
    for (bool vertical : {false, true}) {
        UValue* from = vertical ? other.vValue : other.hValue;
        UValue* to = valueSlot(vertical);
        if (!from) {
            // `construct` always makes both values, so an axis that has none in the original must
            // lose its own here.
            replaceValue(vertical, nullptr);
            continue;
        }
        // The maximum goes first, so that the position is set against the range it belongs to.
        to->setMax(from->getMax());
        to->setValue(from->getValue());
    }
}

// The order matters: the client rectangle gives the clip rectangle, and `makeBar` needs the clip
// view and both values in place.
void UScrollView::construct(UView* client) {
    clientView = client;
    if (headerHeight == -1) {
        UScheme* defaults = UScheme::getDefaultScheme();
        headerHeight = defaults ? defaults->getMetric(kColumnHeaderHeightMetric) : 0;
    }
    const int32 bar = barWidth();
    FRect& f = frameRect.rect;
    // A width or height of -1 means fit the client. A client 200 wide with a vertical bar of 16
    // gives 216; without a client only the bar counts.
    if (f.getWidth() == -1)
        f.right = f.left + (client ? client->getFrameRect().rect.getWidth() : 0) +
                  ((style & kVerticalBar) ? bar : 0);
    if (f.getHeight() == -1)
        f.bottom = f.top + (client ? client->getFrameRect().rect.getHeight() : 0) +
                   ((style & kHorizontalBar) ? bar : 0);
    updateClientRect();

    UScheme* scheme = schemeFor(this);
    const UBrush* workArea = scheme ? scheme->getBrush(kWorkAreaBrush) : nullptr;
    clipView = new UScrollClient(URect(clipRect()), workArea ? *workArea : UBrush());
    clipView->setAttach(kClipAttach);
    if (client) clipView->addSubView(client);
    addSubView(clipView);

    // Both values exist even without bars, so the wheel, hand scrolling and `makeVisible` work in
    // a view that shows none.
    hValue = new UScrollValue;
    vValue = new UScrollValue;
    hValue->addDependent(this);
    vValue->addDependent(this);

    if (style & kHorizontalBar) hBar = makeBar(false);
    if (style & kVerticalBar) vBar = makeBar(true);
    if (hBar && vBar) hBar->setSize(URect(barRect(false)), false);
    updateAutomaticBars();
}

// A value may be shared and outlive this view, so the view leaves its dependents before giving up
// the reference. The animation timer goes first because its steps would set these values.
UScrollView::~UScrollView() {
    UAnimationTimer::remove(this);
    for (UValue* value : {hValue, vValue}) {
        if (!value) continue;
        value->removeDependent(this);
        value->release();
    }
}

tresult UScrollView::queryInterface(const TUID& iid, void** obj) {
    if (iid == IScrollView::iid) {
        // The caller receives a counted reference and has to release it.
        addRef();
        *obj = static_cast<IScrollView*>(this);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

// --- geometry ---

int32 UScrollView::barWidth() const {
    // A fixed width of 0 or more wins, 0 included; a negative one means the scheme decides, and a
    // negative metric counts as 0.
    if (fixedBarWidth >= 0) return fixedBarWidth;
    UScheme* scheme = schemeFor(this);
    return scheme ? std::max(0, scheme->getMetric(UScheme::kScrollBarWidth)) : 0;
}

// The room left for content after header, gap and bars. With a client area of 300 x 200, bars of
// 16, a header of 20 and both bars set, this is (0, 20, 284, 184); `kHeaderGap` moves the top to
// 22.
FRect UScrollView::clipRect() const {
    const int32 w = getClientWidth(), h = getClientHeight(), s = barWidth();
    const int32 top = ((style & kHeader) ? headerHeight : 0) + ((style & kHeaderGap) ? 2 : 0);
    return FRect(0, top, w - ((style & kVerticalBar) ? s : 0), h - ((style & kHorizontalBar) ? s : 0));
}

// Tells whether the window's size grip lies over this view's lower right corner: the window must
// be sizable and show a grip, and both distances to its corner must be less than a bar width.
// Without a window it is false, so it has to be computed again once the view is attached.
void UScrollView::computeGripCorner() {
    gripCorner = false;
    UWindow* window = getWindow();
    if (!window) return;
    const uint32 gripStyle = UWindow::kSizable | UWindow::kSizeGrip;
    if ((window->getStyle() & gripStyle) != gripStyle) return;
    UPoint corner(getClientWidth(), getClientHeight());
    clientToWindow(corner);
    const int32 s = barWidth();
    gripCorner = window->getClientWidth() - corner.x < s && window->getClientHeight() - corner.y < s;
}

// Also refreshes `gripCorner`, which `drawFrame` reads later. A bar stops short of the corner when
// the other bar or the grip needs it: in 300 x 200 with bars of 16, the horizontal one is (0, 184,
// 284, 200). Margins of 0 or -1 take nothing off the vertical bar.
FRect UScrollView::barRect(bool vertical) {
    computeGripCorner();
    const int32 w = getClientWidth(), h = getClientHeight(), s = barWidth();
    if (!vertical) return FRect(0, h - s, w - (((style & kVerticalBar) || gripCorner) ? s : 0), h);
    FRect r(w - s, clipRect().top, w, h - (((style & kHorizontalBar) || gripCorner) ? s : 0));
    if (barMarginTop > 0) r.top += barMarginTop;
    if (barMarginBottom > 0) r.bottom -= barMarginBottom;
    return r;
}

// Null when there is no scheme or it makes no control. The caller stores the result and resizes
// the clip view; the maximum set here is provisional until `recalculateRange` runs.
UView* UScrollView::makeBar(bool vertical) {
    UValue* value = valueSlot(vertical);
    if (value) value->setMax(kNewBarMaximum);
    UScheme* scheme = schemeFor(this);
    UView* bar = scheme ? scheme->createControl(UScheme::kScrollBar, URect(barRect(vertical)),
                                                vertical ? 1 : 0, value, nullptr)
                        : nullptr;
    if (!bar) return nullptr;
    // A new bar starts where the clip view's edge puts the content: at 0 for the usual edge.
    const FRect clip = clipView->getFrameRect().rect;
    const int32 edge = vertical ? clip.top : clip.left;
    const int32 unit = vertical ? vUnit : hUnit;
    if (bar->isTypeOf("UControl")) static_cast<UControl*>(bar)->setIntValue(unit > 0 ? -edge / unit : -edge);
    bar->setAttach(vertical ? kVerticalBarAttach : kHorizontalBarAttach);
    addSubView(bar);
    return bar;
}

// The style bit must already be cleared, because the other bar is placed from the style at the
// end. `shift` tells the caller how far the content was moved back here.
void UScrollView::removeBar(bool vertical, int32& shift) {
    UView*& bar = vertical ? vBar : hBar;
    // Without its bar the axis goes back to the start, so that no content stays scrolled out of
    // sight.
    if (vertical)
        setVScrollPos(0);
    else
        setHScrollPos(0);
    if (clientView) {
        FRect f = clientView->getFrameRect().rect;
        // What is left of the old offset if the position change has not moved the client yet: a
        // top of -80 gives a shift of 80 and a frame at 0. If it already has, the shift is 0. With
        // the last offset set to 0, a notice that arrives later finds nothing to move.
        shift = vertical ? -f.top : -f.left;
        f = vertical ? shiftedFrame(f, 0, shift) : shiftedFrame(f, shift, 0);
        clientView->setSize(URect(f), false);
    }
    (vertical ? lastVOffset : lastHOffset) = 0;
    // The member is cleared before the bar leaves, so code called during the removal does not find
    // a bar that is going away.
    UView* gone = bar;
    bar = nullptr;
    removeSubView(gone);
    gone->release();
    if (UView* other = vertical ? hBar : vBar) other->setSize(URect(barRect(!vertical)), false);
}

// Only adds bits. True means that a bar was made and the ranges are already recalculated, which
// `updateAutomaticBars` relies on.
bool UScrollView::setStyle(StyleBits bits) {
    style |= bits;
    bool made = false;
    if ((bits & kHorizontalBar) && !hBar) {
        hBar = makeBar(false);
        made = hBar != nullptr;
        // The new bar takes the corner, so the existing one is placed again and becomes shorter.
        if (vBar) vBar->setSize(URect(barRect(true)), false);
    }
    if ((bits & kVerticalBar) && !vBar) {
        vBar = makeBar(true);
        made = made || vBar != nullptr;
        if (hBar) hBar->setSize(URect(barRect(false)), false);
    }
    if (made) {
        // The client keeps its size: only the clip view changes.
        clipView->suspendLayout(true, false);
        clipView->setSize(URect(clipRect()), true);
        clipView->suspendLayout(false, false);
        // Has to follow the new clip size, from which the visible part is measured.
        recalculateRanges();
    }
    // Applies only when the margin bit is set alone; combined with others it takes effect at the
    // next `placeBars`.
    if (bits == kBarMargins) placeBars();
    return made;
}

bool UScrollView::clearStyle(StyleBits bits) {
    // Cleared before the bars are removed, since `clipRect` and `barRect` read it.
    style &= ~bits;
    bool removedH = false, removedV = false;
    int32 hShift = 0, vShift = 0;
    if ((bits & kHorizontalBar) && hBar) {
        removeBar(false, hShift);
        removedH = true;
    }
    if ((bits & kVerticalBar) && vBar) {
        removeBar(true, vShift);
        removedV = true;
    }
    if (!removedH && !removedV) return false;
    clipView->suspendLayout(true, false);
    clipView->setSize(URect(clipRect()), true);
    clipView->suspendLayout(false, false);
    if (clientView) {
        FRect f = clientView->getFrameRect().rect;
        const FRect clip = clipView->getFrameRect().rect;
        // The clip view has grown by the bar's width. A client that filled it at 284 would leave a
        // strip of 16 in a clip of 300, so it is widened; a larger client keeps its size.
        if (removedV && f.getWidth() < clip.getWidth()) f.right = f.left + clip.getWidth();
        if (removedH && f.getHeight() < clip.getHeight()) f.bottom = f.top + clip.getHeight();
        clientView->setSize(URect(f), false);
    }
    // `removeBar` moves only the client, so the header has to follow by the same distance. If the
    // position change already moved both, `hShift` is 0 and nothing is done twice.
    if ((style & kHeaderFollows) && headerView && hShift != 0) {
        const FRect h = headerView->getFrameRect().rect;
        headerView->setSize(URect(shiftedFrame(h, hShift, 0)), true);
    }
    recalculateRanges();
    return true;
}

void UScrollView::placeBars() {
    if (hBar) hBar->setSize(URect(barRect(false)), false);
    if (vBar) vBar->setSize(URect(barRect(true)), false);
    if (style & kBarMargins) applyBarMargins();
}

// Gives the bar the room of its margins when it would be lower than `kMinimumBarHeight`, and hides
// the views placed there. It must run on a bar freshly placed by `barRect`: the height is judged
// with the margins taken off, and a bar already extended would look high enough.
void UScrollView::applyBarMargins() {
    if (!vBar || countSubViews() == 0) return;
    FRect bar = vBar->getFrameRect().rect;
    const bool tooLow = bar.getHeight() < kMinimumBarHeight;
    auto showOrHide = [&](int32 from, int32 to) {
        for (int32 i = 0; i < countSubViews(); i++) {
            UView* sub = getSubViewAt(i);
            if (sub == clipView || sub == hBar || sub == vBar) continue;
            const int32 top = sub->getFrameRect().rect.top;
            // A view belongs to a margin if its top lies in the span, wherever it is horizontally;
            // the lower bound counts, the upper does not.
            if (top < from || top >= to) continue;
            // Acts only on a view whose visibility differs from the wanted state, so repeated
            // layouts do not flicker.
            if (sub->isVisible() == tooLow) tooLow ? sub->hide() : sub->show();
        }
    };
    if (barMarginTop >= 1) {
        showOrHide(0, barMarginTop);
        if (tooLow) bar.top = 0;
    }
    if (barMarginBottom > 0) {
        // `barRect` has already taken the margin off, so the span starts at the bar's present
        // bottom.
        showOrHide(bar.bottom, bar.bottom + barMarginBottom);
        if (tooLow) bar.bottom += barMarginBottom;
    }
    if (bar != vBar->getFrameRect().rect) vBar->setSize(URect(bar), false);
}

void UScrollView::updateClientRect() {
    // The frame style wins over the border. A view of 100 x 50 with `kFrame` has the client
    // rectangle (2, 2, 98, 48).
    const int32 inset = (style & kFrame) ? 2 : (style & kBorder) ? 1 : 0;
    const FRect& f = frameRect.rect;
    clientRect.rect = FRect(inset, inset, f.getWidth() - inset, f.getHeight() - inset);
}

// --- configuration ---

bool UScrollView::setClientView(UView* view) {
    // The member is cleared before the old client is removed, so layout calls made meanwhile see
    // no client and return early.
    if (clientView) {
        UView* old = clientView;
        clientView = nullptr;
        clipView->removeSubView(old);
        old->release();
    }
    clientView = view;
    if (view) clipView->insertSubView(0, view);
    // No position of 0 or more gives an offset of -1, so the next change notice places the new
    // client even if the position is the one the old client had.
    lastHOffset = -1;
    lastVOffset = -1;
    updateAutomaticBars();
    return true;
}

bool UScrollView::setHeaderView(UView* view) {
    // Without the header style there is no room for a header; the view is then not taken over.
    if (!(style & kHeader)) return false;
    if (headerView) {
        UView* old = headerView;
        headerView = nullptr;
        removeSubView(old);
        old->release();
    }
    headerView = view;
    if (view) addSubView(view);
    return true;
}

void UScrollView::setHeaderHeight(int32 height) {
    headerHeight = height;
    // The clip view starts below the header, so it moves first; automatic bars are then judged by
    // its new height, and the vertical bar gets its new top last.
    clipView->setSize(URect(clipRect()), true);
    updateAutomaticBars();
    if (vBar) vBar->setSize(URect(barRect(true)), false);
}

// Swaps the value of one axis together with its dependency and its bar. Null is allowed and leaves
// the axis without scrolling. Setting the same value again does nothing.
void UScrollView::replaceValue(bool vertical, UValue* value) {
    UValue*& slot = valueSlot(vertical);
    if (value == slot) return;
    // The new reference first: the old value may be what keeps the new one alive.
    if (value) value->addRef();
    if (slot) {
        slot->removeDependent(this);
        slot->release();
    }
    slot = value;
    if (slot) slot->addDependent(this);
    if (UView* bar = vertical ? vBar : hBar)
        if (bar->isTypeOf("UControl")) static_cast<UControl*>(bar)->setValue(value);
    updateAutomaticBars();
}

void UScrollView::setHScrollValue(UValue* value) {
    replaceValue(false, value);
}

void UScrollView::setVScrollValue(UValue* value) {
    replaceValue(true, value);
}

void UScrollView::setHScrollPos(int32 position) {
    // Set by the program, so plain `setValue` is used and not `plugSetValueEdited`, which stands
    // for the user's changes.
    if (hValue) hValue->setValue(position);
}

void UScrollView::setVScrollPos(int32 position) {
    if (vValue) vValue->setValue(position);
}

int32 UScrollView::getHScrollPos() const {
    return hValue ? hValue->getValue() : 0;
}

int32 UScrollView::getVScrollPos() const {
    return vValue ? vValue->getValue() : 0;
}

bool UScrollView::setScrollSteps(int32 horizontalUnit, int32 verticalUnit) {
    // A unit of 0 or less means that the position counts pixels. The maximum is expressed in
    // units, so the ranges are computed again.
    hUnit = horizontalUnit;
    vUnit = verticalUnit;
    updateAutomaticBars();
    return true;
}

void UScrollView::setVScrollBarMargins(int32 top, int32 bottom) {
    // A number below -1 leaves that margin as it was, so one margin can be changed alone.
    if (top >= -1) barMarginTop = top;
    if (bottom >= -1) barMarginBottom = bottom;
    if (vBar) vBar->setSize(URect(barRect(true)), false);
    updateAutomaticBars();
}

void UScrollView::setBackground(const UBrush& brush) {
    clipView->setBrush(brush);
}

int32 UScrollView::getClipHeight() const {
    return clipView ? clipView->getFrameRect().rect.getHeight() : 0;
}

bool UScrollView::getClipFrame(URect& out) const {
    if (!clipView) return false;
    out.rect = clipView->getFrameRect().rect;
    return true;
}

bool UScrollView::clientContainsPoint(const UPoint& where) const {
    if (!clientView) return false;
    // The point goes down two levels, through the clip view and then the client, whose frame
    // already carries the scroll offset.
    UPoint p(where.x, where.y);
    clipView->parentToClient(p);
    clientView->parentToClient(p);
    return clientView->hitTest(p);
}

// Adds up frame origins until the parent is a clip view or a window, or there is none. Point (1,
// 1) of a view at (10, 5) in a client at (0, -80) becomes (11, -74). The answer is true in every
// case.
bool UScrollView::convertToClip(const UView* view, UPoint& where) {
    for (const UView* v = view; v; v = v->getParent()) {
        const FRect& f = v->getFrameRect().rect;
        where.x += f.left;
        where.y += f.top;
        const UView* next = v->getParent();
        if (!next || next->isTypeOf("UScrollClient") || next->isTypeOf("UWindow")) break;
    }
    return true;
}

// --- ranges and automatic bars ---

void UScrollView::updateAutomaticBars() {
    // Without a client there is nothing to measure, and the ranges keep their last state.
    if (!clientView) return;
    const FRect clip = clipView->getFrameRect().rect;
    const FRect client = clientView->getFrameRect().rect;
    StyleBits add = 0, remove = 0;
    if (style & kAutoHorizontalBar) {
        // Measured against the present clip view, from which bars already shown have been taken
        // off.
        const bool needed = clip.getWidth() < client.getWidth();
        if (needed && !hBar) add |= kHorizontalBar;
        if (!needed && hBar) remove |= kHorizontalBar;
    }
    if (style & kAutoVerticalBar) {
        const bool needed = clip.getHeight() < client.getHeight();
        if (needed && !vBar) add |= kVerticalBar;
        if (!needed && vBar) remove |= kVerticalBar;
    }
    // Adding comes first and ends the pass if a bar was made, since `setStyle` has then
    // recalculated the ranges; the same holds for `clearStyle`. If no bar was made or removed, the
    // ranges are still recalculated below.
    if (add && setStyle(add)) return;
    if (remove && clearStyle(remove)) return;
    recalculateRanges();
}

void UScrollView::recalculateRanges() {
    // With an own-range style the range belongs to whoever set the value, and it is not touched
    // here.
    if (!(style & kOwnHorizontalRange)) recalculateRange(false);
    if (!(style & kOwnVerticalRange)) recalculateRange(true);
}

// For a clip height of 100 and a client of 250 without a unit: line step 20, page step 90, maximum
// 150. With a unit of 16: 6 visible, 16 in all, line step 1, page step 6, maximum 10.
void UScrollView::recalculateRange(bool vertical) {
    UValue* value = valueSlot(vertical);
    if (!value) return;
    // Notification is immediate below, and a dependent might replace the value meanwhile; the
    // extra reference keeps it alive to the end.
    value->addRef();
    const bool wasImmediate = value->hasFlag(UValue::kNotifyImmediately);
    value->setImmediateNotification(true);
    const FRect clip = clipView->getFrameRect().rect;
    const FRect client = clientView ? clientView->getFrameRect().rect : FRect();
    int32 visible = vertical ? clip.getHeight() : clip.getWidth();
    int32 content = vertical ? client.getHeight() : client.getWidth();
    const int32 unit = vertical ? vUnit : hUnit;
    if (unit > 0) {
        // The visible part is rounded down and the content up, so a partly filled last unit can
        // still be scrolled into view.
        visible /= unit;
        content = (content + unit - 1) / unit;
    }
    // At least 1 each, so an empty view or client gives no zero page size.
    visible = std::max(visible, 1);
    content = std::max(content, 1);
    const int32 page = std::min(visible, content);
    if (UScrollValue* scroll = asScrollValue(value)) {
        scroll->setLineStep(unit > 0 ? 1 : visible / 5);
        scroll->setPageStep(visible - visible / 10);
        scroll->setVisibleSize(page);
    }
    // The page is never larger than the content, so the maximum is 0 when everything fits. Steps
    // and visible size are set before it, so dependents notified here see a consistent value.
    value->setMax(content - page);
    value->setImmediateNotification(wasImmediate);
    value->release();
}

// --- scrolling the content ---

void UScrollView::notify(CmObject* sender, int32 message) {
    // The common end of scrolling by bar, wheel, animation or program: the values only report a
    // change, and the content moves here.
    if ((sender == hValue || sender == vValue) && message == UValue::kChanged) {
        scrollContent();
        return;
    }
    UView::notify(sender, message);
}

void UScrollView::scrollContent() {
    if (!clientView) return;
    const FRect f = clientView->getFrameRect().rect;
    // The offsets are compared in pixels: in units, a position equal to the last offset (5
    // units of 16 after an offset of 80 pixels) is still a move.
    int32 dx = 0, dy = 0;
    if (hValue) {
        const int32 offset = hValue->getValue() * (hUnit > 0 ? hUnit : 1);
        if (offset != lastHOffset) {
            // `dx` and `dy` are how far the client must go left and up to stand at minus the
            // offset. A top of -80 at position 6 with a unit of 16 gives 96 and `dy` 16, so the
            // new top is -96. A frame already in place gives 0.
            lastHOffset = offset;
            dx = f.left + offset;
        }
    }
    if (vValue) {
        const int32 offset = vValue->getValue() * (vUnit > 0 ? vUnit : 1);
        if (offset != lastVOffset) {
            lastVOffset = offset;
            dy = f.top + offset;
        }
    }
    if (dx == 0 && dy == 0) return;

    const bool visible = isShowing();
    UWindow* window = getWindow();
    if (dx != 0 && (style & kHeaderFollows) && headerView) {
        if (window && visible) window->redraw();
        const FRect h = headerView->getFrameRect().rect;
        headerView->setSize(URect(shiftedFrame(h, -dx, 0)), false);
        headerView->invalidate();
    }
    // Another part of the content will lie under the mouse. The view there loses its mouse-over
    // state and is redrawn before pixels are shifted, so a highlight is not carried along.
    if (window && !(style & kKeepMouseView)) {
        UView* over = window->getMouseOverView();
        if (over && over != window && (over == this || over->hasAncestor(this))) {
            window->setMouseOverView(nullptr);
            window->redraw();
        }
    }

    bool mustUpdate = false;
    if (window && visible) {
        // While updates are collected, marking the clip view is enough; the drawing is left to
        // whoever collects them.
        if (window->isCollectingUpdates()) {
            clipView->invalidate();
        } else if (style & kRepaintOnScroll) {
            clipView->invalidate();
            mustUpdate = true;
        } else {
            const FRect clip = clipView->getFrameRect().rect;
            // The part of the picture that stays in sight. In a clip view 100 high, a move of 30
            // keeps 70 rows, and a move of 100 keeps none.
            FRect kept = shiftedFrame(clip, dx, dy);
            if (!kept.bound(clip)) {
                // The jump is at least a whole view: nothing drawn stays in sight.
                clipView->invalidate();
            } else {
                URect area;
                // Only the part really visible is shifted, converted to window coordinates for the
                // platform window. This happens before the client gets its new frame, while the
                // screen still matches the old one.
                clipView->getVisibleClientRect(area);
                UPoint topLeft(area.rect.left, area.rect.top);
                UPoint bottomRight(area.rect.right, area.rect.bottom);
                clipView->clientToWindow(topLeft);
                clipView->clientToWindow(bottomRight);
                if (IPlatformWindow* platform = window->getPlatformWindow())
                    platform->scroll(FRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y),
                                     UPoint(-dx, -dy));
            }
            mustUpdate = true;
        }
    }
    // Moved without invalidation, since the branches above have dealt with the screen; the redraw
    // that follows finds the client at its new place.
    clientView->setSize(URect(shiftedFrame(f, -dx, -dy)), false);
    if (mustUpdate && window) window->redraw();
}

// --- view overrides ---

bool UScrollView::drawFrame(const URect& update) {
    UView::drawFrame(update);
    if (!(style & (kFrame | kBorder))) return true;
    UScheme* scheme = schemeFor(this);
    if (!scheme) return true;
    // The client rectangle is inset by the frame's thickness, so the port's origin is set to the
    // frame before the edge is drawn.
    UDrawPort port(this);
    port.setFrameOrigin();
    const URect rect(FRect(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight()));
    if (style & kFrame) {
        // The element with a corner is used when both bars meet there or the window's grip does;
        // `gripCorner` dates from the last `barRect` call.
        const bool corner = gripCorner || (hBar && vBar);
        scheme->drawElement(port, rect, corner ? UScheme::kWorkAreaScrollCorner : UScheme::kWorkArea,
                            nullptr);
    } else {
        port.setPen(scheme->getPen(UScheme::kFrame));
        port.frameRect(rect);
    }
    return true;
}

bool UScrollView::resized(const URect& oldClient) {
    UView::resized(oldClient);
    UWindow* window = getWindow();
    if (!window) {
        updateAutomaticBars();
        return true;
    }
    // The previous state is kept and restored, so a collection begun by a caller goes on after
    // this resize. Without a window there is nothing to paint, and only the bars are checked.
    const bool wasCollecting = window->isCollectingUpdates();
    window->collectUpdates(true);
    updateAutomaticBars();
    placeBars();
    if (hBar && vBar) {
        // The corner square between the bars, and with a frame the old corner too.
        const int32 w = getClientWidth(), h = getClientHeight(), s = barWidth();
        FRect corner(w - s, h - s, w, h);
        if (style & kFrame) {
            // If the width grew from 200 to 210, the old corner lay 10 further left, so the area
            // is extended by 10 on that side. Shrinking adds nothing.
            const int32 grownX = std::max(0, w - oldClient.rect.getWidth());
            const int32 grownY = std::max(0, h - oldClient.rect.getHeight());
            corner =
                FRect(corner.left - 2 - grownX, corner.top - 2 - grownY, corner.right + 2, corner.bottom + 2);
        }
        invalidateRect(URect(corner));
    }
    window->collectUpdates(wasCollecting);
    return true;
}

void UScrollView::attached(UView* parent) {
    // The base call comes first: the grip corner depends on the window, which the view can find
    // only once it is attached.
    UView::attached(parent);
    updateAutomaticBars();
    placeBars();
}

void UScrollView::removed(UView* parent) {
    // Stopped before the view leaves its parent, so that no animation step scrolls a view taken
    // out of its window.
    UAnimationTimer::remove(this);
    UView::removed(parent);
}
