// Window geometry: size limits, moving and sizing with or without a platform window, batching of
// geometry changes, keeping windows reachable on the monitors, the monitor of a window, and the
// state a window remembers between runs (the defaults pool) and in window layouts (attributes).
#include "sequencer/ui/window/windows/uwindow.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/window/windows/collectupdatesguard.h"
#include "sequencer/ui/window/windows/uwindowdesk.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Stored positions and sizes beyond this are bad input: no screen is that large, and moving a
// frame there would overflow its edges.
constexpr int32 kCoordinateLimit = 1 << 24;

// Both bounds are exclusive: 16777215 passes, while 16777216 and -16777216 are refused. Positions
// and sizes share this test, so a negative size passes here and is left to the limits in setSize.
bool isSaneCoordinate(int32 value) {
    return value > -kCoordinateLimit && value < kCoordinateLimit;
}

// std::clamp is not an option here, because its result is undefined when the minimum exceeds the
// maximum. For value 50, minimum 200 and maximum 100 the inner min gives 50 and the outer max
// gives 200.
int32 clampSize(int32 value, int32 minimum, int32 maximum) {
    // The minimum wins when it exceeds the maximum.
    return std::max(minimum, std::min(maximum, value));
}

FPoint centreOf(const FRect& r) {
    return FPoint(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
}

// The conversion to double comes before the subtraction, so two points far apart cannot overflow
// an integer.
double distance(const FPoint& a, const FPoint& b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// An opacity read from outside: NaN and values outside 0..1 are brought back into range.
float saneOpacity(double value) {
    // NaN is the one value unequal to itself. It must be caught before the clamp, whose
    // comparisons are all false for NaN and would let it through; it becomes 1, fully opaque.
    if (!(value == value)) return 1.0f;
    return float(std::clamp(value, 0.0, 1.0));
}

} // namespace

// --- size limits and size ----------------------------------------------------------------------

void UWindow::setSizeLimits(const URect& limits) {
    // The rectangle is used as four numbers: left and top are the minimum width and height, right
    // and bottom the maximum ones. Zero or a negative number keeps the limit in force, so a caller
    // can change one limit alone.
    if (limits.rect.left > 0) sizeLimits.rect.left = limits.rect.left;
    if (limits.rect.top > 0) sizeLimits.rect.top = limits.rect.top;
    if (limits.rect.right > 0) sizeLimits.rect.right = limits.rect.right;
    if (limits.rect.bottom > 0) sizeLimits.rect.bottom = limits.rect.bottom;
    UPoint size;
    getSize(size);
    UPoint clamped(clampSize(size.x, sizeLimits.rect.left, sizeLimits.rect.right),
                   clampSize(size.y, sizeLimits.rect.top, sizeLimits.rect.bottom));
    // The current size is brought inside the new limits at once. With a client width of 250 and a
    // new minimum of 300 this asks for 300.
    if (clamped.x != size.x || clamped.y != size.y) setSize(clamped);
}

void UWindow::getSizeLimits(URect& limits) const {
    limits.rect = sizeLimits.rect;
}

// Sizes are client sizes, while getPosition gives the corner of the frame. The pairs handed to
// platformWindow->setSize mix the two in the same way, so neither may be swapped for its
// counterpart.
void UWindow::getSize(UPoint& size) const {
    size.set(getClientWidth(), getClientHeight());
}

void UWindow::getPosition(UPoint& position) const {
    position.set(frameRect.rect.left, frameRect.rect.top);
}

// The limits apply to the client size. After that there are two ways: without a platform window,
// or while updates are collected, the rectangles are changed here; otherwise the platform window
// is asked.
void UWindow::setSize(const UPoint& requested) {
    int32 width = clampSize(requested.x, sizeLimits.rect.left, sizeLimits.rect.right);
    int32 height = clampSize(requested.y, sizeLimits.rect.top, sizeLimits.rect.bottom);
    if (width == getClientWidth() && height == getClientHeight()) return;
    if (!platformWindow || (stateFlags & kCollecting)) {
        // Frame and client grow by the same amount, which keeps the border as it is. With a frame
        // 816 wide, a client 800 wide and a request for 1000, dx is 200 and the frame becomes 1016
        // wide.
        int32 dx = width - getClientWidth();
        int32 dy = height - getClientHeight();
        URect frame(frameRect.rect);
        URect client(clientRect.rect);
        frame.rect.right += dx;
        frame.rect.bottom += dy;
        client.rect.right += dx;
        client.rect.bottom += dy;
        setFrameAndClient(frame, client, 0);
        return;
    }
    UPoint position;
    getPosition(position);
    platformWindow->setSize(position, UPoint(width, height));
    notifyChanged(kResized);
}

void UWindow::setPosition(const UPoint& requested) {
    // A position asked for before the platform window exists overrides an earlier call of
    // center().
    if (!platformWindow) centerOnCreate = 0;
    auto moveFrame = [this](const UPoint& to) {
        // The client rectangle is passed on unchanged, so setFrameAndClient sees a move and no new
        // size, and the views are not laid out again.
        URect frame(frameRect.rect);
        frame.rect.moveTo(FPoint(to.x, to.y));
        setFrameAndClient(frame, clientRect, 0);
    };
    // While collecting, the position is stored as requested. The monitors are checked once in
    // collectUpdates, when both the final position and the final size are known.
    if (stateFlags & kCollecting) {
        moveFrame(requested);
        return;
    }
    UPoint position(requested);
    constrainToMonitors(position);
    if (platformWindow) {
        UPoint size;
        getSize(size);
        platformWindow->setSize(position, size);
        notifyChanged(kResized);
    } else {
        moveFrame(position);
    }
}

// Without a platform window the wish is only noted. restoreSavedState turns it into its centre
// answer, unless a position is already known, and then clears it.
void UWindow::center() {
    if (platformWindow)
        platformWindow->center();
    else
        centerOnCreate = 1;
}

void UWindow::sizeStarted() {
    stateFlags |= kUserSizing;
    if (controller) {
        auto* message = new FMessage(WindowMessage::kSizeStart);
        sendToController(message);
        message->release();
    }
}

void UWindow::sizeEnded() {
    // The flag falls before the message goes out, so a controller that looks at the window while
    // handling it finds the sizing over.
    stateFlags &= ~kUserSizing;
    if (controller) {
        auto* message = new FMessage(WindowMessage::kSizeEnd);
        sendToController(message);
        message->release();
    }
}

bool UWindow::isArrangeable() const {
    return showState != kMaximized && getWindowType() != kFullScreen;
}

// --- frame reports -----------------------------------------------------------------------------

bool UWindow::setSize(const URect& frame, bool invalidate) {
    // Without a platform window a window's frame is a view rectangle like any other.
    if (!platformWindow) return UView::setSize(frame, invalidate);
    return setFrame(frame);
}

// Turns a frame rectangle into the client size that setSize expects by taking off the present
// border. With a frame of 816 x 638 around a client of 800 x 600 the border is 16 and 38, so a new
// frame of 1016 x 738 asks for 1000 x 700. The size limits and the monitors can still make the
// result differ from the request.
bool UWindow::setFrame(const URect& frame) {
    const FRect& next = frame.rect;
    if (next == frameRect.rect) return true;
    int32 borderWidth = frameRect.rect.getWidth() - getClientWidth();
    int32 borderHeight = frameRect.rect.getHeight() - getClientHeight();
    UPoint position(next.left, next.top);
    UPoint size(next.getWidth() - borderWidth, next.getHeight() - borderHeight);

    // Joins the move and the new size into one platform call; without it the window would first
    // jump and then change size. For a child window with a parent, getWindow() is the window
    // around it, so that one collects.
    CollectUpdatesGuard collecting(getWindow());
    if (position.x != frameRect.rect.left || position.y != frameRect.rect.top) setPosition(position);
    if (size.x != getClientWidth() || size.y != getClientHeight()) {
        setSize(size);
        notifyAncestorSized();
    }
    return true;
}

// Stores both rectangles and then tells the rest of the window. They are written before resized()
// and moved() run, since both work from the new values, and a call that changes neither rectangle
// ends without any notice.
void UWindow::setFrameAndClient(const URect& frame, const URect& client, int32) {
    if (!followsPlatformBounds()) return;
    if (frame.rect == frameRect.rect && client.rect == clientRect.rect) return;
    const URect oldFrame(frameRect.rect);
    const URect oldClient(clientRect.rect);
    // Only the client's width and height count as a new size. A client area that merely shifts
    // inside the frame does not lay out the views again.
    bool sizeChanged = client.rect.getWidth() != oldClient.rect.getWidth() ||
                       client.rect.getHeight() != oldClient.rect.getHeight();
    bool positionChanged = frame.rect.left != oldFrame.rect.left || frame.rect.top != oldFrame.rect.top;
    frameRect.rect = frame.rect;
    clientRect.rect = client.rect;
    if (sizeChanged) {
        // Must be set before resized(), which takes the old client size from it when there is a
        // platform window.
        previousClient = oldClient.rect;
        resized(oldFrame);
    }
    if (positionChanged) moved();
    notifyChanged(kResized);
}

bool UWindow::resized(const URect& oldFrame) {
    // In-place editing of a view inside this window ends first, before the layout moves that view.
    if (UView* editing = windowdesk::editingView())
        if (containsView(editing)) windowdesk::endEditing(nullptr);
    updateClientRect();
    // Without a platform window the client area is the whole frame, so the old frame's size is
    // also the old client size.
    const FRect before =
        platformWindow ? previousClient : FRect(0, 0, oldFrame.rect.getWidth(), oldFrame.rect.getHeight());
    {
        // While the views are laid out, a redraw() of this window returns at once, and the
        // geometry they ask of it is gathered. If an outer guard is already active, this one
        // leaves collecting switched on at its end.
        CollectUpdatesGuard collecting(this);
        UView::resized(URect(before));
    }

    int32 width = getClientWidth();
    int32 height = getClientHeight();
    if ((style & kSizable) && (style & kSizeGrip) && platformWindow && width != oldFrame.rect.getWidth()) {
        // The size grip in the bottom right corner, and the strip it leaves behind.
        int32 margin = sizeGripMetric();
        int32 difference = std::abs(oldFrame.rect.getWidth() - width);
        invalidateRect(URect(FRect(width - margin - 1 - difference, height - margin - 1, width, height)));
    }
    if (controller) {
        auto* message = new FMessage(WindowMessage::kSized);
        message->setObject(WindowMessage::kWindowAttribute, this, 0);
        message->setObject(WindowMessage::kOldSizeAttribute, new URect(oldFrame.rect), 1);
        sendToController(message);
        message->release();
    }
    // The registry hears of the new size last, when the views and the controller have already
    // dealt with it.
    windowdesk::onWindowResized(this);
    return true;
}

bool UWindow::moved() {
    windowdesk::onWindowMoved(this);
    return UView::moved();
}

bool UWindow::constrainSize(URect& frame) {
    const FRect before = frame.rect;
    UView::constrainSize(frame);
    FRect& r = frame.rect;
    // The left and top edges stay where they are and only the right and bottom ones give way. A
    // rectangle from 100 to 250 with a minimum width of 200 ends at 300.
    if (r.getWidth() < sizeLimits.rect.left) r.right = r.left + sizeLimits.rect.left;
    if (r.getWidth() > sizeLimits.rect.right) r.right = r.left + sizeLimits.rect.right;
    if (r.getHeight() < sizeLimits.rect.top) r.bottom = r.top + sizeLimits.rect.top;
    if (r.getHeight() > sizeLimits.rect.bottom) r.bottom = r.top + sizeLimits.rect.bottom;
    // True means that the rectangle was acceptable as given; false means that the view's own rules
    // or the limits changed it.
    return r == before;
}

void UWindow::updateClientRect() {
    // With a platform window the client rectangle is the one stored by setFrameAndClient, and
    // working it out from the frame would overwrite it.
    if (!platformWindow) UView::updateClientRect();
}

void UWindow::windowToScreen(UPoint& p) const {
    if (platformWindow) {
        platformWindow->clientToScreen(p);
        return;
    }
    // Client coordinates start at the client's corner, which itself lies inside the frame. With
    // the frame at (100, 50) and the client at (8, 30), the point (0, 0) becomes (108, 80).
    p.offset(frameRect.rect.left + clientRect.rect.left, frameRect.rect.top + clientRect.rect.top);
}

void UWindow::screenToWindow(UPoint& p) const {
    // Both ways of windowToScreen only shift a point, so mapping the origin gives the shift to
    // take off. If the origin maps to (108, 80), the screen point (120, 90) becomes (12, 10).
    UPoint origin(0, 0);
    windowToScreen(origin);
    p.offset(-origin.x, -origin.y);
}

// --- collecting updates ------------------------------------------------------------------------

void UWindow::collectUpdates(bool state) {
    bool was = (stateFlags & kCollecting) != 0;
    if (state) {
        stateFlags |= kCollecting;
        // Only the first request takes the snapshot. A nested one keeps it, so the comparison at
        // the end covers everything since the outermost start.
        if (!was) {
            getPosition(collectPosition);
            getSize(collectClientSize);
        }
        return;
    }
    // The flag falls before the platform window is called, so a size or position set during that
    // call is no longer just collected.
    stateFlags &= ~kCollecting;
    if (!was || !platformWindow) return;
    UPoint position;
    UPoint size;
    getPosition(position);
    getSize(size);
    // Changes that cancel out, such as a move of 10 to the right and back, cost no platform call.
    if (position.x == collectPosition.x && position.y == collectPosition.y && size.x == collectClientSize.x &&
        size.y == collectClientSize.y)
        return;
    constrainToMonitors(position);
    platformWindow->setSize(position, size);
    notifyChanged(kResized);
}

// Guards may be nested. Each remembers whether collecting was already on, and a null window makes
// the guard do nothing.
CollectUpdatesGuard::CollectUpdatesGuard(UWindow* window, bool redrawAtEnd)
    : window(window), wasCollecting(window && window->isCollectingUpdates()), redrawAtEnd(redrawAtEnd) {
    if (window) window->collectUpdates(true);
}

CollectUpdatesGuard::~CollectUpdatesGuard() {
    if (!window) return;
    // Hands back the earlier state, so only the outermost guard stops collecting and sends the
    // change. The redraw of an inner guard has no effect, because redraw() returns while
    // collecting is on.
    window->collectUpdates(wasCollecting);
    if (redrawAtEnd) window->redraw();
}

// --- monitors ----------------------------------------------------------------------------------

bool UWindow::constrainsToMonitors() const {
    return getWindowType() != kChild;
}

// Answers false when p may stay as it is, and p is then untouched. A full-screen window snaps to
// the corner of a monitor. For other windows one monitor is chosen first, and p is then brought
// into the range which that monitor allows. Child windows are left alone.
bool UWindow::constrainToMonitors(UPoint& p) const {
    if (!constrainsToMonitors()) return false;
    int32 count = windowdesk::getMonitorCount();
    if (count <= 0) return false;
    const int32 type = getWindowType();
    FRect candidate = frameRect.rect;
    candidate.moveTo(FPoint(p.x, p.y));
    const FPoint point(p.x, p.y);

    if (type == kFullScreen) {
        bool haveFallback = false;
        FRect fallback;
        for (int32 i = 0; i < count; ++i) {
            FRect m;
            // A full-screen window is measured against the whole monitor, not its work area. A
            // monitor that cannot be read is skipped.
            if (!windowdesk::getMonitorRect(i, m, false)) continue;
            if (!haveFallback) {
                fallback = m;
                haveFallback = true;
            }
            if (m.left == p.x && m.top == p.y) return false;
            // A point anywhere on a monitor goes to its corner: on a monitor starting at (1920,
            // 0), the point (2000, 100) becomes (1920, 0). A point on no monitor gets the first
            // readable one, kept in fallback.
            if (m.pointInside(point)) {
                p.set(m.left, m.top);
                return true;
            }
        }
        if (!haveFallback) return false;
        p.set(fallback.left, fallback.top);
        return true;
    }

    bool haveTarget = false;
    bool haveBest = false;
    bool anyIntersects = false;
    FRect target;
    FRect best;
    for (int32 i = 0; i < count; ++i) {
        FRect m;
        if (!windowdesk::getMonitorRect(i, m, true)) continue;
        FRect common;
        // A window that lies wholly in one work area needs no change, whatever was found on the
        // monitors before it.
        if (m.rectInside(candidate) || (m.intersection(candidate, common) && common == candidate))
            return false;
        bool meets = m.intersects(candidate);
        if (meets) anyIntersects = true;
        // The monitor that holds the window's top left corner is preferred to any monitor found by
        // overlap or distance.
        if (m.pointInside(point)) {
            target = m;
            haveTarget = true;
        }
        if (haveTarget) continue;
        if (!haveBest) {
            best = m;
            haveBest = true;
            continue;
        }
        // A monitor that touches the window beats one that does not.
        if (meets && !best.intersects(candidate)) {
            best = m;
            continue;
        }
        // Otherwise the wider horizontal overlap wins, and an equal width is decided by height.
        // For a window from 1800 to 2200 and monitors meeting at 1920 the overlaps are 120 and
        // 280, so the right one is taken. If neither overlaps in width, the nearer centre decides.
        int32 g = candidate.overlapWidth(best);
        int32 h = candidate.overlapWidth(m);
        if (g > 0 || h > 0) {
            if (h > g) {
                best = m;
            } else if (h == g) {
                int32 gv = candidate.overlapHeight(best);
                int32 hv = candidate.overlapHeight(m);
                if (hv > gv && (gv >= 1 || hv >= 1)) best = m;
            }
        } else if (distance(centreOf(m), centreOf(candidate)) <
                   distance(centreOf(best), centreOf(candidate))) {
            best = m;
        }
    }
    if (!haveTarget && !haveBest) return false;
    const FRect& area = haveTarget ? target : best;
    const int32 w = candidate.getWidth();
    const int32 h = candidate.getHeight();
    int32 minX, maxX, minY, maxY;
    if (anyIntersects) {
        // A window that touches a monitor may stick out sideways as long as 50 units stay on the
        // area. With a width of 400 and an area from 0 to 1920, x runs from -350 to 1870. A window
        // narrower than 50 must stay on with its whole width.
        minX = area.left - (w - std::min(w, 50));
        maxX = area.right - std::min(w, 50);
        minY = area.top;
        // A window with a title, frame or sizing border may also hang out at the bottom; any other
        // must fit. With a height of 300 and an area ending at 1040 the limits are 990 and 740.
        // The top edge is never let above the area, which keeps a title within reach.
        maxY = (style & (kSizable | kTitle | kFrame)) ? area.bottom - std::min(h, 50) : area.bottom - h;
    } else {
        // A window that touches no monitor at all is brought in completely.
        minX = area.left;
        maxX = area.right - w;
        minY = area.top;
        maxY = area.bottom - h;
    }
    if (p.x >= minX && p.x < maxX && p.y >= minY && p.y < maxY) return false;
    // The minimum is applied after the maximum, so the top left corner wins when the window is
    // larger than the area. A height of 1200 that must fit into 0 to 1040 gives a maximum of -160
    // and a minimum of 0, and y ends at 0.
    if (p.y > maxY) p.y = maxY;
    if (p.y < minY) p.y = minY;
    if (p.x > maxX) p.x = maxX;
    if (p.x < minX) p.x = minX;
    return true;
}

// The centre of the client area decides, so a window lying across two monitors belongs to one of
// them. The answer is -1 when the centre is on no monitor.
int32 UWindow::getMonitor() const {
    UPoint centre(getClientWidth() / 2, getClientHeight() / 2);
    windowToScreen(centre);
    return windowdesk::findMonitor(centre);
}

bool UWindow::setMonitor(int32 index) {
    FRect target;
    if (!windowdesk::getMonitorRect(index, target, false)) return false;
    int32 current = getMonitor();
    if (current == index) return true;
    FRect from;
    // Without a current monitor there is no offset to carry over, so the window stays where it is.
    if (current < 0 || !windowdesk::getMonitorRect(current, from, false)) return false;
    UPoint position;
    getPosition(position);
    // The distance to the monitor's corner is kept. From a monitor at (1920, 0) to one at (0, 0),
    // a window at (2020, 150) goes to (100, 150). setPosition may still correct this on a smaller
    // monitor.
    position.offset(target.left - from.left, target.top - from.top);
    setPosition(position);
    return true;
}

// `UWindowResizeAnimation`: moves and resizes a window from its frame at the start to a target
// frame, one animation step at a time. It holds the window and listens for its close; when it
// ends (it is destroyed) the window still held takes the target frame exactly.
class UWindowResizeAnimation : public FObject, public IWindowListener {
public:
    FOBJECT_TYPE(UWindowResizeAnimation, FObject)

    UWindowResizeAnimation(UWindow* window, const FRect& start, const FRect& target)
        : window(window), start(start), target(target) {
        // This reference keeps the window alive for the animation; detach() gives it back together
        // with the listener.
        window->addRef();
        window->getWindowInterface()->addListener(this);
    }
    ~UWindowResizeAnimation() override {
        if (UWindow* held = window) {
            // detach() gives up the animation's reference, which may be the last one, so another
            // is held until the frame is set. Detaching comes first so that the window no longer
            // knows this object when its frame changes.
            held->addRef();
            detach();
            held->setFrame(URect(target));
            held->release();
        }
    }
    UWindowResizeAnimation(const UWindowResizeAnimation&) = delete;
    UWindowResizeAnimation& operator=(const UWindowResizeAnimation&) = delete;

    tresult queryInterface(const TUID& id, void** obj) override {
        // The timer's interface is a member, not a base class. It passes its reference counting on
        // to this object, so a holder of either pointer keeps the whole animation alive.
        if (id == IAnimationTarget::iid) {
            addRef();
            *obj = static_cast<IAnimationTarget*>(&targetPart);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }

    IAnimationTarget* getTarget() { return &targetPart; }

    // Lets go of the window without moving it.
    void detach() {
        UWindow* held = window;
        if (!held) return;
        // Cleared before the calls below, so a second detach() reached through one of them finds
        // nothing to do. From then on step() answers false and the destructor leaves the window
        // alone.
        window = nullptr;
        held->getWindowInterface()->removeListener(this);
        held->clearResizeAnimation(this);
        held->release();
    }

    bool step(double t) {
        if (!window) return false;
        // Each edge moves on its own and the result is cut to a whole number: from 100 to 201 at t
        // = 0.5 gives 150. At t = 1 it is exactly the target.
        auto edge = [t](int32 from, int32 to) { return int32(from + (to - from) * t); };
        window->setFrame(URect(FRect(edge(start.left, target.left), edge(start.top, target.top),
                                     edge(start.right, target.right), edge(start.bottom, target.bottom))));
        return true;
    }

    void windowClosing(IWindow*) override {
        UWindow* held = window;
        if (!held) return;
        // Removing the timer entries can drop the last outside reference to this object, so it
        // holds itself until the end. It detaches before that, because a destructor still holding
        // the window would give the closing window its target frame.
        addRef();
        detach();
        UAnimationTimer::remove(held);
        release();
    }

private:
    class TargetPart : public IAnimationTarget {
    public:
        explicit TargetPart(UWindowResizeAnimation* owner) : owner(owner) {}
        tresult queryInterface(const TUID& id, void** obj) override { return owner->queryInterface(id, obj); }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        bool setAnimatedValue(int32, double value) override { return owner->step(value); }

    private:
        UWindowResizeAnimation* owner;
    };

    // Owns one reference while not null; null means that this animation no longer moves anything.
    UWindow* window;
    FRect start;
    FRect target;
    TargetPart targetPart{this};
};

void UWindow::clearResizeAnimation(FObject* animation) {
    // Only the current animation is cleared, so an older one that ends late cannot wipe out its
    // successor.
    if (resizeAnimation == animation) resizeAnimation = nullptr;
}

bool UWindow::animateToFrame(const URect& target, int32 duration) {
    // A running resize animation lets go first, so that stopping it does not jump to its target.
    if (auto* running = static_cast<UWindowResizeAnimation*>(resizeAnimation)) running->detach();
    UAnimationTimer::remove(this);
    auto* animation = new UWindowResizeAnimation(this, frameRect.rect, target.rect);
    animateLinear(animation->getTarget(), -1, 0.0, 1.0, duration, this);
    // A plain pointer without a reference, cleared by detach(). It has to be set before the
    // release below: if nothing else holds the animation, that release destroys it, and its
    // destructor moves the window to the target and clears this pointer.
    resizeAnimation = animation;
    animation->release();
    return true;
}

// --- saved state -------------------------------------------------------------------------------

const String& UWindow::getPersistenceName() {
    if (!persistenceName.isEmpty()) return persistenceName;
    const char8* name = getClassName();
    UView* first = getFirstSubView();
    if (first && first->isTypeOf("UBaseView")) {
        if (!FObject::classNameIs(first->getClassName(), "UBaseView"))
            name = first->getClassName();
        else if (CmObject* object = castToCmObject(controller))
            name = object->getClassName();
    }
    persistenceName.assign(name);
    return persistenceName;
}

void UWindow::setPersistenceName(const char8* name) {
    // Null empties the name, and the next getPersistenceName() then derives it anew.
    persistenceName.assign(name ? name : "");
}

void UWindow::setPersistenceName(const char16* name) {
    persistenceName.assign(name ? name : u"");
}

namespace {

// The saved-state group of a window, fetched (and created) on first use.
class SavedGroup {
public:
    explicit SavedGroup(UWindow& window) : window(window) {}
    FDefaults* get() {
        if (!fetched) {
            // Set even when no group is found, so the pool is asked only once. A window that has
            // nothing to load or save never calls get() and creates no group.
            fetched = true;
            FDefaultPool* pool = FDefaultPool::instance();
            const String& name = window.getPersistenceName();
            if (pool && !name.isEmpty())
                group = pool->getDefaults(name.text8(), window.getPersistenceVersion(), true);
        }
        return group;
    }

private:
    UWindow& window;
    bool fetched = false;
    FDefaults* group = nullptr;
};

UPoint* storedPoint(FDefaults* group, const char8* key) {
    auto* point = static_cast<UPoint*>(group->getObject(key, "UPoint"));
    // A missing object and a bad coordinate look the same to the caller, which then simply keeps
    // its present value.
    if (!point || !isSaneCoordinate(point->x) || !isSaneCoordinate(point->y)) return nullptr;
    return point;
}

} // namespace

// Size, monitor, opacity and view states are applied here, while position, centring and maximizing
// are only reported back. The three answers are set but never cleared, so the caller has to
// initialise them.
void UWindow::restoreSavedState(UPoint& position, bool& hasPosition, bool& centre, bool& maximize) {
    SavedGroup group(*this);
    const bool remember = (style & (kRememberSize | kRememberPos)) != 0;
    if (getWindowType() == kFullScreen) {
        int64 index = -1;
        // The stored number has 64 bits, so the range is checked before it is cut down to an
        // int32.
        if (remember && group.get() && group.get()->getInt("MonitorIndex", index) && index >= 0 &&
            index < kCoordinateLimit)
            setMonitor(int32(index));
    } else {
        FDefaults* fetched = remember ? group.get() : nullptr;
        if ((style & kRememberSize) && fetched)
            if (UPoint* size = storedPoint(fetched, "Size")) setSize(*size);
        if ((style & kRememberPos) && fetched)
            if (UPoint* location = storedPoint(fetched, "Location")) {
                position = *location;
                hasPosition = true;
            }
        // A known position takes precedence over centring.
        if (!hasPosition && centerOnCreate > 0) centre = true;
        if (fetched && fetched->getInt("Maximized") > 0) maximize = true;
    }
    if ((style & kTransparent) && (style & kMenu)) {
        // Without a stored value this stays 1, so the window is then made fully opaque.
        double value = 1.0;
        if (FDefaults* g = group.get()) g->getFloat("Opacity", value);
        setOpacity(saneOpacity(value));
    }
    if ((style & kRememberViews) && countSubViews() > 0)
        if (FDefaults* g = group.get())
            if (auto* views = static_cast<FAttributes*>(g->getObject("Subviews", "FAttributes")))
                restoreSubViewStates(*views);
    // The wish to be centred is used up here and does not affect a later restore.
    centerOnCreate = 0;
}

void UWindow::saveState() {
    SavedGroup group(*this);
    const bool remember = (style & (kRememberSize | kRememberPos)) != 0;
    if (remember) {
        if (getWindowType() == kFullScreen) {
            int32 monitor = getMonitor();
            // When the window is on no monitor, the index saved earlier is kept.
            if (monitor >= 0)
                if (FDefaults* g = group.get()) g->setInt("MonitorIndex", monitor);
        } else if (FDefaults* g = group.get()) {
            FRect normal;
            bool hasNormal = false;
            if (style & kMaximizeBox) {
                // For a maximized window the rectangle it would return to is saved, as its present
                // one would be useless after leaving the maximized state.
                if (isMaximized() && platformWindow) hasNormal = platformWindow->getRestoredRect(normal);
                g->setInt("Maximized", isMaximized() ? 1 : 0);
            }
            if ((style & kRememberSize) || hasNormal) {
                UPoint size;
                if (hasNormal)
                    size.set(normal.getWidth(), normal.getHeight());
                else
                    getSize(size);
                g->setObject("Size", new UPoint(size));
            }
            if ((style & kRememberPos) || hasNormal) {
                UPoint location;
                if (hasNormal)
                    location.set(normal.left, normal.top);
                else
                    getPosition(location);
                g->setObject("Location", new UPoint(location));
            }
        }
    }
    // A window without views writes nothing, so the view states saved before are not replaced by
    // an empty list.
    if ((style & kRememberViews) && countSubViews() > 0)
        if (FDefaults* g = group.get()) {
            auto* views = new FAttributes;
            storeSubViewStates(*views);
            g->setObject("Subviews", views);
        }
    if ((style & kTransparent) && (style & kMenu))
        if (FDefaults* g = group.get()) g->setFloat("Opacity", opacity);
}

// The entries carry no names: a view gets its state back by its place in the list. Store and
// restore therefore need the same views in the same order.
void UWindow::storeSubViewStates(FAttributes& attributes) {
    for (int32 i = 0; i < countSubViews(); ++i) {
        auto* tree = new FAttributes;
        getSubViewAt(i)->storeViewState(*tree);
        attributes.addToSubList("Views", tree);
    }
}

void UWindow::restoreSubViewStates(FAttributes& attributes) {
    // Rewound before reading, to start at the first entry, and again afterwards for the next
    // reader.
    attributes.rewindList("Views");
    for (int32 i = 0; i < countSubViews(); ++i) {
        FAttributes* tree = attributes.getNextFromSubList("Views");
        // With fewer entries than views, the remaining views keep their present state; surplus
        // entries are ignored.
        if (!tree) break;
        getSubViewAt(i)->restoreViewState(*tree);
        tree->release();
    }
    attributes.rewindList("Views");
}

// --- window-layout attributes ------------------------------------------------------------------

bool UWindow::storeAttributes(FAttributes& attributes) {
    // Every document window is a top-level window here, so its own position and size are stored
    // also while it is maximized.
    UPoint position;
    UPoint size;
    getPosition(position);
    getSize(size);
    attributes.setObject("Position", new UPoint(position), true);
    if (style & kSizable) attributes.setObject("Size", new UPoint(size), true);
    if (isMinimized()) attributes.setInt("Minimized", 1);
    if (isMaximized()) attributes.setInt("Maximized", 1);
    if ((style & kTransparent) && (style & kMenu)) attributes.setFloat("Opacity", opacity);
    if (style & kRememberViews) storeSubViewStates(attributes);
    IWindowState* state = nullptr;
    // A controller that offers IWindowState adds its own data to the same attributes, after the
    // window's own.
    if (controller &&
        controller->queryInterface(IWindowState::iid, reinterpret_cast<void**>(&state)) == kResultOk &&
        state) {
        state->storeWindowState(this, attributes);
        state->release();
    }
    return true;
}

bool UWindow::restoreAttributes(FAttributes& attributes) {
    if (style & kMaximizeBox) {
        int16 value = 0;
        if (attributes.getInt("Maximized", value)) {
            bool wanted = value != 0;
            const uint32 desk = windowdesk::desktopFlags();
            // While a layout is being restored and the frame exists, the wish is only noted in a
            // flag; otherwise the window changes its state right away.
            if ((desk & 0x4000) && (desk & 0x8000))
                setStateFlags(kLayoutMaximized, wanted);
            else if (wanted != isMaximized())
                setShowState(wanted ? kMaximized : kNormal);
        }
    }
    if (style & kMinimizeBox) {
        int16 value = 0;
        if (attributes.getInt("Minimized", value) && (value != 0) != isMinimized())
            setShowState(value != 0 ? kMinimized : kNormal);
    }
    // A hidden window that has a platform window and is maximized or minimized does not take the
    // stored position and size.
    if (shown || showState == kNormal || !platformWindow) {
        if (CmObject* object = attributes.getObject("Position", "UPoint")) {
            auto* position = static_cast<UPoint*>(object);
            if (isSaneCoordinate(position->x) && isSaneCoordinate(position->y)) setPosition(*position);
            // Here the object comes with a reference that has to be given back, unlike the one in
            // storedPoint.
            object->release();
        }
        if (style & kSizable)
            if (CmObject* object = attributes.getObject("Size", "UPoint")) {
                auto* size = static_cast<UPoint*>(object);
                if (isSaneCoordinate(size->x) && isSaneCoordinate(size->y)) setSize(*size);
                object->release();
            }
    }
    if ((style & kTransparent) && (style & kMenu)) {
        double value = 1.0;
        // Without a stored value the opacity stays as it is, whereas restoreSavedState would set
        // 1.
        if (attributes.getFloat("Opacity", value)) setOpacity(saneOpacity(value));
    }
    if (style & kRememberViews) restoreSubViewStates(attributes);
    IWindowState* state = nullptr;
    if (controller &&
        controller->queryInterface(IWindowState::iid, reinterpret_cast<void**>(&state)) == kResultOk &&
        state) {
        state->restoreWindowState(this, attributes);
        state->release();
    }
    return true;
}
