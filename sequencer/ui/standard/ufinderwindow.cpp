/*
 * Builds a window around one finder panel and takes the window's size from the panel. The
 * constructor makes the panel, grows the window by what the panel needs beyond the client area,
 * and derives the minimum sizes that restoreGeometry then uses as lower bounds for the stored
 * size. Messages and keys find the panel anew through getPanel and fall back to the document
 * window's behaviour, or stay unhandled, when there is none. close ends the search, then stores
 * the geometry under the keys that restoreGeometry reads.
 */
#include "sequencer/ui/standard/ufinderwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/standard/ufinder.h"
#include "sequencer/ui/standard/ufinderview.h"
#include "sequencer/ui/standard/uobjectfilter.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/urect.h"

#include <algorithm>

namespace {

constexpr uint32 kFinderWindowStyle = UWindow::kDialogButtons | UWindow::kSizable | UWindow::kMinimizeBox |
                                      UWindow::kCloseButton | UWindow::kMenu | UWindow::kTitle |
                                      UWindow::kFrame;
constexpr int32 kFinderScrollBarMetric = 6;
// What the minimum height leaves off the window's height.
constexpr int32 kFinderHeightSlack = 100;

} // namespace

UFinderWindow::UFinderWindow(UFinder* finder, int32 panelFlags, const char16* title)
    : UDocWindow(URect(FRect(150, 150, 500, 400)), kFinderWindowStyle, title), group(finder->getClassName()) {
    // A view not yet in a window takes the default scheme.
    UScheme* scheme = getScheme() ? getScheme() : UScheme::getDefaultScheme();
    FRect area = getClientRect().rect;
    area = FRect(0, 0, area.getWidth(), area.getHeight());
    if (getStyle() & kSizeGrip) area.bottom -= scheme ? scheme->getMetric(kFinderScrollBarMetric) : 0;
    auto* panel = new UFinderView(URect(area), finder, panelFlags);
    const FRect& made = panel->getFrameRect().rect;
    UPoint size;
    getSize(size);
    // Only missing room is added: a panel that comes out 420 wide in an area of 340 widens the
    // window by 80, a smaller one leaves it as it is.
    size.x += std::max(0, made.getWidth() - area.getWidth());
    size.y += std::max(0, made.getHeight() - area.getHeight());
    minimumWidth = size.x;
    // A window 460 high may shrink to 360; one 90 high would give -10 and gets 1 instead.
    minimumHeight = std::max(1, size.y - kFinderHeightSlack);
    setSizeLimits(URect(FRect(minimumWidth, minimumHeight, kMaxWidth, kMaxHeight)));
    setSize(size);
    if (!addSubView(panel)) panel->release();
    // Must follow the computation of the minimum sizes, which bound the stored size, and the
    // setSize above, which would otherwise overwrite it.
    restoreGeometry();
    CmArray edits;
    if (UFinderView* shown = getPanel()) {
        shown->collectSubViewsOfClass("UTextEdit", edits, true);
        if (edits.count() > 0) setFocusView(static_cast<UView*>(edits.at(0)));
    }
}

UFinderWindow::~UFinderWindow() = default;

UFinderView* UFinderWindow::getPanel() const {
    UView* content = getFirstSubView();
    return content && content->isTypeOf("UFinderView") ? static_cast<UFinderView*>(content) : nullptr;
}

void UFinderWindow::boundSize(UPoint& size, int32 minWidth, int32 minHeight) {
    // The inner min keeps the lower bound from passing the upper one, which std::clamp does not
    // allow: a minimum of 1200 gives 1000 to 1000.
    size.x = std::clamp(size.x, std::min(minWidth, kMaxWidth), kMaxWidth);
    size.y = std::clamp(size.y, std::min(minHeight, kMaxHeight), kMaxHeight);
}

void UFinderWindow::boundLocation(UPoint& location, const URect& screen) {
    const FRect& area = screen.rect;
    // Without a desktop the rectangle stays as constructed. An empty one would put right - 1 below
    // left, an invalid range for std::clamp, so only negative coordinates are corrected here.
    if (area.isEmpty()) {
        location = UPoint(std::max(location.x, 0), std::max(location.y, 0));
        return;
    }
    // The right and bottom edges lie outside the screen: with a screen from 0 to 1920, a stored x
    // of 2500 becomes 1919.
    location.x = std::clamp(location.x, area.left, area.right - 1);
    location.y = std::clamp(location.y, area.top, area.bottom - 1);
}

void UFinderWindow::restoreGeometry() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool || !group) return;
    // The pool answers only objects of the asked class.
    if (auto* size = static_cast<UPoint*>(pool->getObject(group, kSizeKey, "UPoint", 0))) {
        // Bounding works on a copy, so the object held by the pool keeps its stored value.
        UPoint bounded(*size);
        boundSize(bounded, minimumWidth, minimumHeight);
        setSize(bounded);
    }
    if (auto* location = static_cast<UPoint*>(pool->getObject(group, kLocationKey, "UPoint", 0))) {
        UPoint bounded(*location);
        URect screen;
        if (UDesktop* desktop = UDesktop::instance()) desktop->getScreenRect(screen);
        boundLocation(bounded, screen);
        setPosition(bounded);
    }
}

int32 UFinderWindow::handleMessage(FMessage* message) {
    if (message &&
        (message->isMessage(GAction::kInterpretMessage) || message->isMessage(GAction::kCanInterpretMessage)))
        if (UFinderView* panel = getPanel())
            if (UObjectFilter* criterion = panel->getCurrentCriterion())
                return criterion->handleMessage(message);
    return UDocWindow::handleMessage(message);
}

bool UFinderWindow::onKeyDown(const UKeyCode& key) {
    // The base class goes first, so a Return it handles does not start a search as well.
    if (UDocWindow::onKeyDown(key)) return true;
    if (key.virtualKey != UKeyCode::kReturn && key.virtualKey != UKeyCode::kEnter) return false;
    UFinderView* panel = getPanel();
    if (!panel || !panel->getStartButton() || !panel->isStartEnabled()) return false;
    panel->pressStart();
    return true;
}

void UFinderWindow::close() {
    // The wait below processes events, which may ask to close again: that close would free the
    // window under this one.
    if (closing) return;
    closing = true;
    // The search thread still calls the panel: it must end before the panel goes.
    if (UFinderView* panel = getPanel()) panel->waitForSearchEnd();
    if (FDefaultPool* pool = FDefaultPool::instance(); pool && group) {
        UPoint size;
        getSize(size);
        UPoint position;
        getPosition(position);
        // Read and stored after the wait, so a move or resize made meanwhile is kept, and before
        // the base close, after which the window may be gone.
        pool->setObject(group, kSizeKey, new UPoint(size), 0);
        pool->setObject(group, kLocationKey, new UPoint(position), 0);
    }
    UDocWindow::close();
}
