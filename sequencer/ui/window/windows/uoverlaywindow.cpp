#include "sequencer/ui/window/windows/uoverlaywindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/uscreen.h"

CMOBJECT_REGISTER(UOverlayWindow, UWindow, 0)

namespace {

// The parent's style bits an overlay takes over: it stays above a parent that stays on top and
// never takes the activation from a parent that does not.
constexpr uint32 kInheritedStyle = UWindow::kAlwaysOnTop | UWindow::kNoActivate;

} // namespace

URect UOverlayWindow::coveredArea(const UWindow* parent) {
    if (!parent) return URect();
    const FRect& frame = parent->getFrameRect().rect;
    const FRect& client = parent->getClientRect().rect;
    return URect(FRect(frame.left + client.left, frame.top + client.top, frame.left + client.right,
                       frame.top + client.bottom));
}

URect UOverlayWindow::ownerArea(const UView* owner) {
    // An owner in no window lies nowhere on the screen.
    if (!owner || !owner->getWindow()) return URect();
    URect visible;
    if (!owner->getVisibleClientRect(visible)) return URect();
    UPoint topLeft(visible.rect.left, visible.rect.top);
    owner->clientToScreen(topLeft);
    return URect(FRect(topLeft.x, topLeft.y, topLeft.x + visible.rect.getWidth(),
                       topLeft.y + visible.rect.getHeight()));
}

UOverlayWindow::UOverlayWindow() = default;

UOverlayWindow::UOverlayWindow(UWindow* parent, uint32 style)
    : UWindow(coveredArea(parent), style, nullptr), parentWindow(parent) {
    // Hears at once when the parent goes, open or not.
    follow(true);
}

UOverlayWindow::UOverlayWindow(const URect& frame, uint32 style) : UWindow(frame, style, nullptr) {}

UOverlayWindow::UOverlayWindow(UView* owner, uint32 style)
    : UWindow(ownerArea(owner), style, nullptr), parentWindow(owner ? owner->getWindow() : nullptr),
      targetView(owner), overOwner(owner != nullptr) {
    follow(true);
}

UOverlayWindow::UOverlayWindow(const UOverlayWindow& other)
    : UWindow(other), parentWindow(other.parentWindow), targetView(other.targetView),
      overOwner(other.overOwner) {
    follow(true);
}

UOverlayWindow::~UOverlayWindow() {
    follow(false);
}

void UOverlayWindow::reposition() {
    if (overOwner) {
        repositionOverOwner(false);
        return;
    }
    if (!parentWindow) return;
    const URect covered = coveredArea(parentWindow);
    if (covered.rect != getFrameRect().rect) setSize(covered, false);
}

void UOverlayWindow::repositionOverOwner(bool layout) {
    if (!overOwner || !targetView) return;
    const URect area = ownerArea(targetView);
    if (!targetView->getWindow() || area.rect == getFrameRect().rect) return;
    setSize(area, layout);
}

void UOverlayWindow::eraseRect(UDrawPort& port, const URect& rect) {
    port.clearRect(rect);
}

void UOverlayWindow::follow(bool on) {
    if (on) {
        if (parentWindow && !followedParent) {
            followedParent = parentWindow;
            followedParent->addDependent(this);
        }
        // An owner that is its own window is heard as the parent already.
        if (overOwner && targetView && targetView != parentWindow && !followedOwner) {
            followedOwner = targetView;
            followedOwner->addDependent(this);
        }
        if (targetView && !followedScrollView) {
            followedScrollView = targetView->findParentScrollView(3);
            if (followedScrollView) followedScrollView->addDependent(this);
        }
        return;
    }
    if (followedParent) followedParent->removeDependent(this);
    if (followedOwner) followedOwner->removeDependent(this);
    if (followedScrollView) followedScrollView->removeDependent(this);
    followedParent = nullptr;
    followedOwner = nullptr;
    followedScrollView = nullptr;
}

bool UOverlayWindow::open() {
    if (!isWindowOpen()) {
        // Over an owner the parent is the owner's window, and what is followed is looked up again:
        // the owner may have moved since.
        follow(false);
        if (overOwner && targetView) parentWindow = targetView->getWindow();
        if (parentWindow) {
            reposition();
            setStyleBeforeOpen((getStyle() & ~kInheritedStyle) |
                               (parentWindow->getStyle() & kInheritedStyle));
        }
        follow(true);
    }
    return UWindow::open();
}

void UOverlayWindow::close() {
    if (getStateFlags() & (kOpening | kClosing)) return;
    // A closed overlay moves no more but still hears when what it covers goes, so that it never
    // keeps a parent or owner that is gone.
    UWindow::close();
}

bool UOverlayWindow::createPlatformWindow() {
    IPlatformWindow* below = parentWindow ? parentWindow->getPlatformWindow() : nullptr;
    if (!below) return UWindow::createPlatformWindow();
    platformWindow = platformWindowFactory().createOverlay(this, getFrameRect().rect, below);
    return platformWindow != nullptr;
}

bool UOverlayWindow::draw(const URect& update) {
    {
        UDrawPort port(this);
        port.clearRect(frameToClient(update));
    }
    return drawContent(update);
}

void UOverlayWindow::redrawArea(const URect& rect) {
    if (!isOpen() || rect.rect.isEmpty()) return;
    const FRect& client = getClientRect().rect;
    const URect update(FRect(rect.rect.left + client.left, rect.rect.top + client.top,
                             rect.rect.right + client.left, rect.rect.bottom + client.top));
    UPoint origin;
    if (FObject* running = getDrawDevice(origin)) {
        // A drawing pass runs on the window: the content goes into it and shows when it ends.
        running->release();
        draw(update);
        return;
    }
    auto* screen = new UScreen(this, nullptr, &rect);
    screen->setClipRect(rect);
    draw(update);
    screen->release();
}

void UOverlayWindow::notify(CmObject* sender, int32 message) {
    if (sender && sender == followedParent && message == UpdateHandler::kDestroyed) {
        // The parent goes away: nothing to follow any more (an owner in it goes with it).
        follow(false);
        parentWindow = nullptr;
        if (overOwner) targetView = nullptr;
        return;
    }
    if (sender && message == UpdateHandler::kDestroyed && sender == followedOwner) {
        // The owner goes away while the window stays: nothing to cover or follow but the parent.
        followedOwner->removeDependent(this);
        followedOwner = nullptr;
        targetView = nullptr;
        if (followedScrollView) followedScrollView->removeDependent(this);
        followedScrollView = nullptr;
        return;
    }
    if (sender && message == UpdateHandler::kDestroyed && sender == followedScrollView) {
        followedScrollView->removeDependent(this);
        followedScrollView = nullptr;
        return;
    }
    if ((message == kResized || message == kMoved) && sender &&
        (sender == followedParent || sender == followedOwner || sender == followedScrollView)) {
        if (isOpen()) reposition();
        return;
    }
    UWindow::notify(sender, message);
}
