/*
 * Keeps a list of panes and swaps the active one in as the view's subview. Clicks, keys, value
 * changes and the first added pane all end in setActivePane, which exchanges the subview, tells
 * the pane and writes the index to the value; notify leads changes of the value back into it. The
 * list holds one reference on each pane, and the shown pane has a second one as a subview.
 * computeTabs stores the tab geometry that drawing, hit testing and sizing read, so it runs again
 * when panes come or go and on a resize or attach.
 */
#include "sequencer/ui/layout/umultipane.h"

#include "sequencer/base/containers/cmdlinkedlist.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

CMOBJECT_REGISTER(UMultiPane, UView, 0)

namespace {
// Without a scheme the tabs take the scheme's default height.
constexpr int32 kDefaultTabHeight = 20;
} // namespace

UMultiPane::UMultiPane() : UMultiPane(URect(), 0) {}

UMultiPane::UMultiPane(const URect& rect, int32 style) : UView(rect, nullptr), style(style) {
    updateClientRect();
    setFocusable(true);
}

UMultiPane::UMultiPane(const UMultiPane& other)
    : UView(other), panes(other.panes), style(other.style), tabWidth(other.tabWidth),
      fixedTabWidth(other.fixedTabWidth), tabRow(other.tabRow), active(other.active),
      paneValue(other.paneValue), wasAttached(other.wasAttached) {
    // These references match the releases in the destructor, so the original and the copy can be
    // destroyed in either order.
    for (UView* pane : panes) pane->addRef();
    if (paneValue) {
        paneValue->addRef();
        paneValue->addDependent(this);
    }
}

UMultiPane::~UMultiPane() {
    // The shown pane leaves the view while the list still keeps it alive.
    takeOutSubViews();
    for (UView* pane : panes) pane->release();
    panes.clear();
    if (paneValue) {
        paneValue->removeDependent(this);
        paneValue->release();
    }
}

UView* UMultiPane::getPane(int32 index) const {
    return index >= 0 && index < countPanes() ? panes[size_t(index)] : nullptr;
}

void UMultiPane::takeOutSubViews() {
    while (UView* sub = getFirstSubView()) {
        // The qualified call bypasses the override, which would also drop the pane from the list.
        // The base hands back the subview's reference, released below. The break keeps a refused
        // removal from looping forever on the same subview.
        if (!UView::removeSubView(sub)) break;
        sub->release();
    }
}

void UMultiPane::growValueRange() {
    // The maximum is only raised: with three panes a maximum of 1 becomes 2, while 5 stays 5.
    if (paneValue && paneValue->getMax() < countPanes() - 1) paneValue->setMax(countPanes() - 1);
}

void UMultiPane::setPaneValue(UValue* value) {
    if (paneValue) {
        paneValue->removeDependent(this);
        paneValue->release();
    }
    paneValue = value;
    if (!paneValue) return;
    paneValue->addRef();
    growValueRange();
    // Written before addDependent, so the change does not come back through notify.
    if (getPane(active)) paneValue->setValue(active);
    paneValue->addDependent(this);
}

void UMultiPane::setActivePane(int32 index) {
    if (index == active || panes.empty()) return;
    UWindow* window = getWindow();
    // Only the call that started collecting ends it and redraws; within a caller's batch the
    // updates stay collected.
    const bool collecting = window && window->isCollectingUpdates();
    if (window && !collecting) window->collectUpdates(true);
    takeOutSubViews();
    if (UView* pane = getPane(index)) {
        // The subview chain takes over this reference; it is given back below when the base
        // refuses the pane.
        pane->addRef();
        if (UView::addSubView(pane)) {
            FMessage message(kSetActivePaneMessage);
            message.setObject(kViewAttribute, pane, 0);
            message.setInt(kIndexAttribute, index);
            // The pane hears this before active changes, so getActivePane still gives the old
            // index meanwhile.
            pane->handleMessage(&message);
        } else {
            pane->release();
        }
    }
    // Set before the value is written: when that change returns through notify, value and index
    // agree and no second switch starts. An index without a pane is kept as well, with nothing
    // shown.
    active = index;
    if (paneValue) paneValue->setValueWith(index, true);
    if (window && !collecting) {
        window->collectUpdates(false);
        window->redraw();
    }
}

bool UMultiPane::addSubView(UView* view) {
    if (!view) return false;
    panes.push_back(view);
    // Further panes only wait in the list. With kRespectValue no pane is chosen here; the value
    // decides.
    if (countSubViews() == 0 && !(style & kRespectValue)) setActivePane(0);
    computeTabs();
    growValueRange();
    return true;
}

bool UMultiPane::removeSubView(UView* view) {
    const auto found = std::find(panes.begin(), panes.end(), view);
    if (found == panes.end()) return false;
    const int32 index = static_cast<int32>(found - panes.begin());
    // The pane list's reference goes to the caller.
    panes.erase(found);
    if (index == active) {
        // The active pane leaves the view too; the first remaining pane (none when none is left)
        // takes its place.
        if (view->getParent() == this && UView::removeSubView(view)) view->release();
        // Without this, removing pane 0 while it is active would make setActivePane(0) see no
        // change and return early.
        active = -1;
        if (!panes.empty()) setActivePane(0);
    } else if (index < active) {
        // The active pane keeps its place in the row of tabs: its index follows.
        --active;
        // With pane 2 active, removing pane 0 makes the index 1. The shown pane stays, so only the
        // number goes to the value.
        if (paneValue) paneValue->setValueWith(active, true);
    }
    computeTabs();
    invalidateFrame();
    return true;
}

void UMultiPane::notify(CmObject* sender, int32 message) {
    if (sender && sender == paneValue) {
        if (message == UValue::kDestroyed) {
            paneValue->removeDependent(this);
            paneValue->release();
            paneValue = nullptr;
        } else if (message == UValue::kChanged && paneValue->getValue() != active) {
            setActivePane(paneValue->getValue());
            invalidateFrame();
        }
        return;
    }
    UView::notify(sender, message);
}

// --- tabs ---

int32 UMultiPane::tabHeight() const {
    UScheme* scheme = getScheme();
    const int32 index = UScheme::getMetricIndex("tabheight");
    return scheme && index >= 0 ? scheme->getMetric(index) : kDefaultTabHeight;
}

FRect UMultiPane::getTabRect(int32 index) const {
    // With the row starting at 6 and tabs 80 wide, tab 2 spans 166 to 246.
    return FRect(tabRow.left + index * tabWidth, tabRow.top, tabRow.left + (index + 1) * tabWidth,
                 tabRow.bottom);
}

void UMultiPane::computeTabs() {
    // Until the window is open, or with hidden tabs, the stored geometry stays as it is.
    if (!isWindowOpen() || (style & kHideTabs)) return;
    const int32 width = frameRect.rect.getWidth();
    const int32 height = frameRect.rect.getHeight();
    if (fixedTabWidth > 0) {
        tabWidth = fixedTabWidth;
    } else {
        int32 widest = 0;
        bool named = false;
        if (UScheme* scheme = getScheme()) {
            UFont font(scheme->getFont(kTabFont));
            // Measured in bold, the active tab's style, so a name still fits once its tab becomes
            // active.
            font.setStyle(static_cast<int16>(font.getStyle() | UFont::kBold));
            UDrawPort port(this);
            port.setFont(font);
            for (UView* pane : panes) {
                if (pane->getName().isEmpty()) continue;
                named = true;
                widest = std::max(widest, port.getStringWidth(pane->getName().text16()));
            }
        }
        tabWidth = named ? widest + kTabPadding : 0;
        // Tabs too wide for the view share its width: four at 82 + 18 = 100 in a width of 300 get
        // 75 each. The 64-bit product cannot overflow. A fixed width is not reduced.
        if (!panes.empty() && int64(countPanes()) * tabWidth > width) tabWidth = width / countPanes();
    }
    const int32 tabs = tabHeight();
    tabRow.left = (style & kHideFrame) ? 0 : 6;
    tabRow.right = (style & kHideFrame) ? width : width - 12;
    tabRow.top = (style & kTabsTop) ? 0 : height - tabs;
    tabRow.bottom = (style & kTabsTop) ? tabs : height;
}

void UMultiPane::updateClientRect() {
    FRect client(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight());
    // With tabs 20 high at the top of a frame 200 high, the client area runs from 22 to 200. The
    // min and max below leave it empty, not inverted, in a frame lower than the tabs.
    const int32 tabs = tabHeight() + 2;
    if (style & kTabsTop)
        client.top = std::min(client.bottom, client.top + tabs);
    else if (style & kTabsBottom)
        client.bottom = std::max(client.top, client.bottom - tabs);
    clientRect.rect = client;
}

bool UMultiPane::drawFrame(const URect& update) {
    UScheme* scheme = getScheme();
    if (!scheme) return UView::drawFrame(update);
    UDrawPort port(this);
    port.setFrameOrigin();
    const int32 tabs = tabHeight();
    FRect r(0, 0, frameRect.rect.getWidth(), frameRect.rect.getHeight());
    if (style & kTabsTop)
        r.top += tabs;
    else if (style & kTabsBottom)
        r.bottom -= tabs;
    if (!(style & kHideFrame))
        scheme->drawElement(port, URect(r), (style & kTabsTop) ? UScheme::kPlainFrame : UScheme::kPlainFrame2,
                            nullptr);
    if (style & kHideTabs) return true;
    const int32 overlapIndex = UScheme::getMetricIndex("taboverlap");
    const int32 overlap = overlapIndex >= 0 ? scheme->getMetric(overlapIndex) : 0;
    // Drawn after the frame, the tabs reach over its edge by the overlap. Only this copy grows;
    // hit testing keeps using tabRow.
    FRect row = tabRow;
    if (style & kTabsTop)
        row.bottom += overlap;
    else
        row.top -= overlap;
    URect previousClip;
    port.getClipRect(previousClip);
    UFont plain(scheme->getFont(kTabFont));
    UFont bold(plain);
    bold.setStyle(static_cast<int16>(plain.getStyle() | UFont::kBold));
    port.setStandardPen(UScheme::kLabelColor);
    for (int32 i = 0; i < countPanes(); ++i) {
        FRect tab = getTabRect(i);
        tab.top = row.top;
        tab.bottom = row.bottom;
        // Keeps a tab's drawing off its neighbours; the previous clip is put back after the loop.
        port.setClipRect(URect(tab));
        const bool isActive = i == active;
        const int32 element = (style & kTabsTop)
                                  ? (isActive ? UScheme::kTopTab : UScheme::kTopTabInactive)
                                  : (isActive ? UScheme::kBottomTab : UScheme::kBottomTabInactive);
        scheme->drawElement(port, URect(tab), element, nullptr);
        port.setFont(isActive ? bold : plain);
        // A copy, so abbreviating it leaves the pane's own name whole.
        String name(panes[size_t(i)]->getName());
        if (port.getStringWidth(name.text16()) > tab.getWidth()) {
            const URect inset(FRect(tab.left + 2, tab.top, tab.right - 2, tab.bottom));
            port.abbreviateText(name, inset, UDrawPort::kAbbreviateAuto);
            port.drawString(name.text16(), inset, UDrawDevice::kLeft, 0);
        } else {
            port.drawString(name.text16(), URect(tab), 0, 0);
        }
    }
    port.setClipRect(previousClip);
    return true;
}

const UBrush* UMultiPane::getBackgroundBrush(UView* requester) const {
    if (UScheme* scheme = getScheme()) return scheme->getBrush(UScheme::kWindowBack);
    return UView::getBackgroundBrush(requester);
}

// --- input ---

bool UMultiPane::onFrameMouseDown(const UPoint& where) {
    // With a disabled value the click is consumed without a switch, even where it hits no tab.
    if (paneValue && !paneValue->plugIsEnabled()) return true;
    if (style & kHideTabs) return false;
    for (int32 i = 0; i < countPanes(); ++i) {
        if (!getTabRect(i).pointInside(FPoint(where.x, where.y))) continue;
        setActivePane(i);
        invalidateFrame();
        if (UWindow* window = getWindow()) window->drawNow();
        return true;
    }
    return false;
}

bool UMultiPane::onKeyDown(const UKeyCode& key) {
    const int32 count = countPanes();
    const bool forward = key.modifiers == UKeyCode::kControl;
    const bool back = key.modifiers == (UKeyCode::kControl | UKeyCode::kShift);
    if (key.virtualKey == UKeyCode::kTab && (forward || back) && count > 0) {
        // The step counts from the active index as it is: from none (-1) Ctrl+Tab gives the first
        // pane; an index beyond the panes (from the value) wraps into them.
        const int64 next = int64(active) + (back ? count - 1 : 1);
        // With three panes, going back from 0 gives 0 + 2 = 2, the last one. The second remainder
        // lifts negative results: forward from -5, -4 % 3 is -1, and -1 + 3 gives 2.
        setActivePane(static_cast<int32>(((next % count) + count) % count));
        invalidateFrame();
        return true;
    }
    return UView::onKeyDown(key);
}

// --- geometry ---

bool UMultiPane::resized(const URect& oldClient) {
    // sizeToContent sets this flag around its own size change, so the panes it has just measured
    // are not laid out again.
    if (flags & kLayoutSuspended) return true;
    const int32 oldTabWidth = tabWidth;
    computeTabs();
    updateClientRect();
    if (tabWidth != oldTabWidth) invalidateFrame();
    // Every pane follows the size change, shown or not.
    CmDLinkedList all;
    for (UView* pane : panes) all.append(pane);
    layoutSubViews(oldClient, all);
    all.removeAll();
    notifyChanged(kResized);
    return true;
}

void UMultiPane::sizeToContent(int32 marginX, int32 marginY) {
    if (style & kSkipResize) {
        UView::sizeToContent(marginX, marginY);
        return;
    }
    if (panes.empty()) return;
    // Starting from the full row of tabs keeps the content at least as wide as the row.
    FRect content(0, 0, countPanes() * tabWidth, 0);
    for (UView* pane : panes) content.join(pane->getFrameRect().rect);
    const FRect& frame = frameRect.rect;
    FRect r = frame;
    // The frame keeps its surplus over the client area: content down to 300, margin 0 and a client
    // 22 lower than the frame give a height of 322. A negative margin leaves its direction
    // unchanged.
    if (marginX >= 0) r.right = frame.left + content.right + marginX + (frame.getWidth() - getClientWidth());
    if (marginY >= 0)
        r.bottom = frame.top + content.bottom + marginY + (frame.getHeight() - getClientHeight());
    if (r == frame) return;
    // Remembers a suspension set by the caller, so that the end of this call does not lift it.
    const uint32 suspended = flags & kLayoutSuspended;
    flags |= kLayoutSuspended;
    if (parent)
        parent->setSubViewSize(this, URect(r), true);
    else
        setSize(URect(r), false);
    flags = (flags & ~kLayoutSuspended) | suspended;
}

void UMultiPane::attached(UView* newParent) {
    if ((style & kRespectValue) && paneValue) setActivePane(paneValue->getValue());
    computeTabs();
    wasAttached = true;
    // A pane just switched in above hears the message a second time; this one has the attach mark
    // and carries no view.
    if (UView* shown = getFirstSubView()) {
        FMessage message(kSetActivePaneMessage);
        message.setInt(kIndexAttribute, active);
        message.setInt(kOnAttachAttribute, 1);
        shown->handleMessage(&message);
    }
    UView::attached(newParent);
}
