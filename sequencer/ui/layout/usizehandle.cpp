/*
 * Runs the two resize drags of a grip and picks the cursor that announces them. A mouse press
 * enters one of two loops, which stays inside the call until the buttons are up or Escape is
 * pressed. The window loop measures the pointer in screen coordinates and gets each frame from
 * sizedFrame; the parent loop measures in the parent's coordinates and is bounded by
 * leastParentExtent and the parent's constrainSize. Both work from the frame and pointer position
 * at the start, so limits hit on the way leave no error behind.
 */
#include "sequencer/ui/layout/usizehandle.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

namespace {

// How long a drag waits for the pointer to move before it looks again.
constexpr int32 kSizeHandlePollMs = 5;

// One extent kept within [minimum, maximum] (0 or less: no limit) by moving the moving edge.
void limitExtent(int32& lead, int32& trail, int32 minimum, int32 maximum, bool leadMoves) {
    // With edges 100 and 150 and a minimum of 80, a moving lead goes to 70 and a moving trail to
    // 180; the other edge stays.
    const int32 extent = trail - lead;
    int32 limit = extent;
    // The minimum is tested first and so wins over a smaller maximum: extent 50 with minimum 80
    // and maximum 60 becomes 80.
    if (minimum > 0 && extent < minimum)
        limit = minimum;
    else if (maximum > 0 && maximum < extent)
        limit = maximum;
    if (limit == extent) return;
    if (leadMoves)
        lead = trail - limit;
    else
        trail = lead + limit;
}

// The desktop's capture window for the length of a drag; the one before gets it back.
class SizeHandleCapture {
public:
    explicit SizeHandleCapture(UWindow* window) : desktop(UDesktop::instance()) {
        if (!desktop) return;
        previous = desktop->getCaptureWindow();
        // The reference keeps the earlier window alive through the drag, whose event processing
        // may drop others. It is released only after the capture has been handed back.
        if (previous) previous->addRef();
        desktop->setCaptureWindow(window);
    }
    ~SizeHandleCapture() {
        if (!desktop) return;
        desktop->setCaptureWindow(previous);
        if (previous) previous->release();
    }
    SizeHandleCapture(const SizeHandleCapture&) = delete;
    SizeHandleCapture& operator=(const SizeHandleCapture&) = delete;

private:
    UDesktop* desktop;
    UWindow* previous = nullptr;
};

} // namespace

USizeHandle::USizeHandle(const URect& frame, int32 horizontal, int32 vertical, bool resizesParent)
    : UView(frame, nullptr), resizesParent(resizesParent), horizontal(horizontal), vertical(vertical) {}

USizeHandle::~USizeHandle() = default;

bool USizeHandle::onMouseDown(const UPoint& where) {
    return resizesParent ? dragParent(where) : dragWindow(where);
}

bool USizeHandle::onMouseEnter(const UPoint&) {
    return updateCursor();
}

const char8* USizeHandle::cursorNameFor(int32 h, int32 v) {
    // Equal signs mean the top-left or bottom-right corner, which share one diagonal; (1, -1) is
    // the top-right corner and takes the other. The comparison relies on directions being exactly
    // -1 or 1.
    if (h != 0 && v != 0) return h == v ? UCursor::kSizeNwSeCursor : UCursor::kSizeSwNeCursor;
    if (h != 0) return UCursor::kSizeHorizontalCursor;
    if (v != 0) return UCursor::kSizeVerticalCursor;
    return nullptr;
}

bool USizeHandle::updateCursor() {
    const char8* name = cursorNameFor(horizontal, vertical);
    if (!name) return false;
    // Matches dragWindow, which refuses a maximized window, so no size cursor is offered there. A
    // handle that resizes its parent skips this test.
    if (!resizesParent)
        if (UWindow* window = getWindow(); window && window->isMaximized()) return false;
    setCursor(name);
    return true;
}

// For a right edge at 200 with left at 0, a pointer going from 195 to 150 gives 155; a minimum
// width of 180 then puts the edge at 180.
FRect USizeHandle::sizedFrame(const FRect& original, const FPoint& start, const FPoint& current,
                              const FRect& limits, int32 h, int32 v) {
    FRect sized = original;
    const int32 dx = current.x - start.x;
    const int32 dy = current.y - start.y;
    if (h < 0) sized.left = original.left + dx;
    if (h > 0) sized.right = original.right + dx;
    if (v < 0) sized.top = original.top + dy;
    if (v > 0) sized.bottom = original.bottom + dy;
    // An axis with direction 0 is limited too, at its right or bottom edge, so a frame that starts
    // outside the limits is corrected even if the drag leaves that axis alone.
    limitExtent(sized.left, sized.right, limits.left, limits.right, h < 0);
    limitExtent(sized.top, sized.bottom, limits.top, limits.bottom, v < 0);
    return sized;
}

bool USizeHandle::dragWindow(const UPoint& where) {
    UWindow* window = getWindow();
    if (!window || window->isMaximized() || (horizontal == 0 && vertical == 0)) return false;
    UController* ui = UController::instance();
    // Events processed in the loop may drop other references to the window. This one outlasts the
    // inner block, so sizeEnded and the return of the capture still have a live window.
    window->addRef();
    {
        SizeHandleCapture capture(window);
        const FRect original = window->getFrameRect().rect;
        URect limits;
        window->getSizeLimits(limits);
        UPoint start(where);
        // Dragging a left or top edge moves the window and its client origin with it; screen
        // coordinates keep the pointer's travel independent of that.
        clientToScreen(start);
        UPoint last(start);
        window->sizeStarted();
        while (ui && window->getMouseButtons() != 0) {
            if (ui->isEscapePressed()) {
                window->setSize(URect(original), true);
                break;
            }
            // Starting from the last position makes a failed query look like a resting pointer,
            // which leads to the waiting branch.
            UPoint current(last);
            if (window->getMousePosition(current)) window->windowToScreen(current);
            if (current.x == last.x && current.y == last.y) {
                ui->flushEvents();
                UController::sleep(kSizeHandlePollMs);
                continue;
            }
            const FRect sized = sizedFrame(original, FPoint(start.x, start.y), FPoint(current.x, current.y),
                                           limits.rect, horizontal, vertical);
            window->setSize(URect(sized), true);
            last = current;
            ui->flushEvents();
            updateCursor();
        }
        window->sizeEnded();
    }
    window->release();
    return true;
}

int32 USizeHandle::leastParentExtent(int32 extent, int32 lead, int32 trail, uint32 trailingEdge) const {
    // The parent never gets so small that the handle leaves it: an inverted or empty parent would
    // keep the handle where no click reaches it. A handle that follows the trailing edge moves
    // with it; any other stays where it is.
    const bool follows = (getAttach() & trailingEdge) != 0;
    // With a parent extent of 300, a handle at 280..300 that follows the edge allows 300 - 280 =
    // 20, where it lies at 0..20. One fixed at 100..120 needs 120.
    return std::max(0, follows ? extent - lead : trail);
}

bool USizeHandle::dragParent(const UPoint& where) {
    UView* parent = getParent();
    if (!parent) return true;
    UController* ui = UController::instance();
    const FRect original = parent->getFrameRect().rect;
    // The handle's place in the parent as the drag starts: the least extent is measured against
    // the parent's original extent, while the handle itself moves as the parent is sized.
    const FRect grip = frameRect.rect;
    FRect sized = original;
    UPoint start(where);
    // The drag changes only the right and bottom edges of the wanted frame, so the parent's
    // coordinates serve as a steady base, whereas the handle may move within them.
    clientToParent(start);
    UPoint last(start);
    while (ui && getMouseButtons() != 0) {
        if (ui->isEscapePressed()) {
            parent->setSize(URect(original), true);
            break;
        }
        UPoint current;
        if (!parent->getMousePosition(current) || (current.x == last.x && current.y == last.y)) {
            ui->flushEvents();
            UController::sleep(kSizeHandlePollMs);
            continue;
        }
        // The parent's attachment chooses the axes here, not the handle's directions: an axis is
        // sized only if the parent is attached to both of its edges. A height of 200 with the
        // pointer 40 up becomes 160, unless the least extent is larger.
        const uint32 attach = parent->getAttach();
        if ((attach & kAttachTop) && (attach & kAttachBottom))
            sized.bottom = sized.top + std::max(leastParentExtent(original.getHeight(), grip.top, grip.bottom,
                                                                  kAttachBottom),
                                                original.getHeight() + (current.y - start.y));
        if ((attach & kAttachLeft) && (attach & kAttachRight))
            sized.right = sized.left + std::max(leastParentExtent(original.getWidth(), grip.left, grip.right,
                                                                  kAttachRight),
                                                original.getWidth() + (current.x - start.x));
        // constrainSize works on a copy, so its corrections do not enter the frame the next round
        // starts from.
        URect next(sized);
        parent->constrainSize(next);
        // The new frame goes through the view that holds the parent; a parent without one keeps
        // its size during the drag.
        if (UView* holder = parent->getParent()) holder->setSubViewSize(parent, next, true);
        last = current;
        ui->flushEvents();
    }
    return true;
}
