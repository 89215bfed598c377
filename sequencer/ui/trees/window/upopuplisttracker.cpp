/*
 * Shows a borrowed list view in a modal popup window and reports the cell picked with mouse or
 * keyboard. `UPopupListTracker::run` moves the view into a `UPopupListWindow`, blocks in its loop,
 * then gives the view back to its former parent. The window turns pointer positions into cells
 * through the tracker's virtual methods, which the matrix and tree trackers supply. Both sides
 * share the row, column and result variables of `run`, which the window writes through pointers,
 * so the window must not use them once `run` has returned.
 */
#include "sequencer/ui/trees/window/upopuplisttracker.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/window/gtreerow.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/uiclock.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(UPopupListWindow, UPopupWindow, 0)

namespace {

// The popup list running now; a second one is refused meanwhile.
UPopupListWindow* runningPopupList = nullptr;

// The scroll view the popup scrolls by itself: the only one inside view, else view itself when
// it is one, else none.
UScrollView* popupListScrollView(UView* view) {
    if (!view) return nullptr;
    CmArray inside;
    view->collectSubViewsOfClass("UScrollView", inside, true);
    // With several scroll views inside there is no single one to scroll, so none of them is taken.
    if (inside.count() == 1) return static_cast<UScrollView*>(inside.at(0));
    return view->isTypeOf("UScrollView") ? static_cast<UScrollView*>(view) : nullptr;
}

} // namespace

// --- the window ------------------------------------------------------------------------------------

UPopupListWindow::UPopupListWindow() = default;

UPopupListWindow::UPopupListWindow(const URect& frame, uint32 style, UPopupListTracker* owner, int32* rowOut,
                                   int32* columnOut, bool* resultOut)
    : UPopupWindow(frame, style, nullptr), tracker(owner), row(rowOut), column(columnOut), result(resultOut) {
    // Looked up before `run` moves the list into this window, which is why `trackStep` checks the
    // scroll view's window before using it.
    if (tracker) scrollView = popupListScrollView(tracker->getListView());
}

int32 UPopupListWindow::scrollInterval(int32 distance) {
    // The division drops the remainder, so the interval changes every 10 pixels: 0 to 9 gives 105
    // ms, 25 gives 75, 60 gives 15, and from 70 on the lower bound of 5 holds.
    return std::max(5, 105 - 15 * (std::max(0, distance) / 10));
}

bool UPopupListWindow::toList(const UPoint& where, UPoint& local) const {
    UView* list = tracker ? tracker->getListView() : nullptr;
    // The list belongs to the popup only between being added and removed in `run`; at other times
    // no point counts as inside.
    if (!list || list->getWindow() != this) return false;
    UPoint origin;
    list->getWindowOffset(origin);
    local = UPoint(where.x - origin.x, where.y - origin.y);
    const FRect& frame = list->getFrameRect().rect;
    // The right and bottom edges are outside: a list 100 wide takes x from 0 to 99.
    return local.x >= 0 && local.y >= 0 && local.x < frame.getWidth() && local.y < frame.getHeight();
}

void UPopupListWindow::highlightAt(const UPoint& where) {
    UPoint local;
    // A point outside the list leaves the highlight and the stored cell as they were.
    if (!tracker || !row || !column || !toList(where, local)) return;
    int32 newRow = -1;
    int32 newColumn = -1;
    if (!tracker->hitTest(local, newRow, newColumn)) newRow = newColumn = -1;
    // Moving within one cell ends here, so the highlight isn't switched off and on at every move.
    if (newRow == *row && newColumn == *column) return;
    // The old cell is switched off while `row` and `column` still name it; they are overwritten
    // next.
    if (*row >= 0 || *column >= 0) tracker->setHighlight(*row, *column, false);
    *row = newRow;
    *column = newColumn;
    if (newRow >= 0 || newColumn >= 0) tracker->setHighlight(newRow, newColumn, true);
}

void UPopupListWindow::choose() {
    // `row` and `column` must already hold the cell, since `run` returns them as they stand.
    // Closing by any other path leaves the result false.
    if (result) *result = true;
    close();
}

bool UPopupListWindow::onMouseMove(const UPoint& where) {
    highlightAt(where);
    return true;
}

bool UPopupListWindow::onMouseEnter(const UPoint& where) {
    highlightAt(where);
    return true;
}

bool UPopupListWindow::onMouseExit(const UPoint&) {
    return false;
}

void UPopupListWindow::trackStep(const UPoint& where, uint32 now) {
    if (scrollView && scrollView->getWindow() == this) {
        UPoint origin;
        scrollView->getWindowOffset(origin);
        const int32 top = origin.y;
        const int32 bottom = origin.y + scrollView->getFrameRect().rect.getHeight();
        // Counts the pixels beyond the nearer edge, 0 inside. With top 10 and bottom 110, y = 5
        // gives 5, y = 109 gives 0 and y = 110 gives 1.
        const int32 distance = where.y < top ? top - where.y : (where.y >= bottom ? where.y - bottom + 1 : 0);
        // The first step of a drag comes at once because `scrolled` is still false. The unsigned
        // subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (distance > 0 && (!scrolled || int32(now - lastScroll) >= scrollInterval(distance))) {
            // A vertical unit above 1 means a step of one position; otherwise the step is the
            // scheme's metric, or 1 without a scheme.
            int32 step = scrollView->getVerticalUnit() > 1 ? 1 : 0;
            if (step == 0) {
                UScheme* scheme = getScheme();
                step = scheme ? scheme->getMetric(kScrollMetric) : 1;
            }
            scrollView->setVScrollPos(scrollView->getVScrollPos() + (where.y < top ? -step : step));
            lastScroll = now;
            scrolled = true;
        }
        // The pointer beyond the edge highlights the row at the edge.
        UPoint inside(where);
        // The inner `max` keeps the upper bound from falling below the lower one when the scroll
        // view has no height, which `std::clamp` does not allow. Inside the view the point stays
        // as it is.
        inside.y = std::clamp(where.y, top, std::max(top, bottom - 1));
        // Done after the scroll, so the highlight lands on the row now at the edge.
        highlightAt(inside);
        return;
    }
    highlightAt(where);
}

void UPopupListWindow::releaseAt(const UPoint& where) {
    UPoint local;
    if (!toList(where, local)) return; // stays open for a second click
    highlightAt(where);
    // Releasing inside the list but over no cell has just set both to -1, so nothing is chosen and
    // the popup stays open.
    if (row && column && (*row >= 0 || *column >= 0)) choose();
}

bool UPopupListWindow::onMouseDown(const UPoint& where) {
    UPoint local;
    // The base class may take the click and also close the window; only when it is still open does
    // the click count as handled there.
    if (!toList(where, local)) {
        // A click outside the list ends the popup without a choice, unless the popup takes it.
        if (UPopupWindow::onMouseDown(where) && isWindowOpen()) return true;
        close();
        return true;
    }
    // `toList` succeeds only with a tracker, so it isn't checked again. A click taken here, such
    // as one on a tree's expand box, starts no tracking and leaves the popup open.
    if (tracker->clickAt(local)) return true;
    if (UView* hit = findSubViewAt(where, true, nullptr); hit && hit->isTypeOf("UControl")) {
        UPoint at(where);
        // The point goes from window to screen to the control's own coordinates, as the control
        // may sit several views deep.
        clientToScreen(at);
        hit->screenToClient(at);
        return hit->onMouseDown(at);
    }
    // Tracking until the button is released.
    addRef();
    // The reference taken above keeps the window alive if handling events closes it during the
    // loop.
    UController* ui = UController::instance();
    highlightAt(where);
    scrolled = false;
    UPoint mouse(where);
    // When the button is already up the loop is skipped, and the release is judged at the place of
    // the press.
    while (isWindowOpen() && ui && ui->getMouseButtons() != 0) {
        if (ui->isQuitting()) {
            close();
            break;
        }
        // Waiting events are handled here and can close the popup, hence the check that follows.
        ui->flushEvents();
        if (!isWindowOpen()) break;
        // If the pointer can't be read, the place of the press stands in for it.
        if (!getMousePosition(mouse)) mouse = where;
        trackStep(mouse, uiclock::tickCount());
    }
    if (isWindowOpen()) releaseAt(mouse);
    release();
    return true;
}

bool UPopupListWindow::onKeyDown(const UKeyCode& key) {
    switch (key.virtualKey) {
    case UKeyCode::kReturn:
    case UKeyCode::kEnter: {
        int32 currentRow = -1;
        int32 currentColumn = -1;
        // Return takes the tracker's current choice, not the cell last stored by the pointer.
        // Without one the key is swallowed and the popup stays open.
        if (!tracker || !tracker->getCurrent(currentRow, currentColumn)) return true;
        if (row) *row = currentRow;
        if (column) *column = currentColumn;
        if (currentRow >= 0 || currentColumn >= 0)
            choose();
        else
            close();
        return true;
    }
    case UKeyCode::kEscape:
        close();
        return true;
    default:
        break;
    }
    UView* list = tracker ? tracker->getListView() : nullptr;
    if (!list) return false;
    // The list has the first say; its subviews are then asked in turn until one handles the key.
    if (list->onKeyDown(key)) return true;
    CmArray inside;
    list->collectSubViewsOfClass("UView", inside, true);
    for (int32 i = 0; i < inside.count(); ++i)
        if (static_cast<UView*>(inside.at(i))->onKeyDown(key)) return true;
    return false;
}

// --- the tracker -----------------------------------------------------------------------------------

UPopupListTracker::UPopupListTracker(UView* list, UView* owner) : listView(list), control(owner) {
    if (control) control->addRef();
}

UPopupListTracker::~UPopupListTracker() {
    // The list view isn't released, as the tracker keeps only a plain pointer to it.
    if (listener) listener->release();
    if (control) control->release();
}

bool UPopupListTracker::clickAt(const UPoint&) {
    return false;
}

void UPopupListTracker::setListener(CmObject* object) {
    // Setting the same listener again changes no reference count.
    if (object == listener) return;
    if (object) object->addRef();
    if (listener) listener->release();
    listener = object;
}

UPopupListWindow* UPopupListTracker::getRunning() {
    return runningPopupList;
}

bool UPopupListTracker::run(const UPoint& point, int32& row, int32& column, uint32 windowStyle) {
    if (runningPopupList || !listView) return false;
    UDesktop* desktop = UDesktop::instance();
    const int32 width = listView->getFrameRect().rect.getWidth();
    const int32 height = listView->getFrameRect().rect.getHeight();
    URect frame(FRect(point.x, point.y, point.x + width, point.y + height));
    if (desktop) {
        // May shift the frame so that the popup fits on a monitor.
        desktop->moveIntoMonitor(point, frame, 0);
        // Ends an earlier mouse capture, so that it doesn't hold back the popup's mouse input.
        desktop->setCaptureWindow(nullptr);
    }
    bool result = false;
    row = -1;
    column = -1;
    auto* popup = new UPopupListWindow(frame, windowStyle, this, &row, &column, &result);
    // The list view goes back to the caller afterwards.
    UView* previousParent = listView->getParent();
    const URect previousFrame = listView->getFrameRect();
    if (previousParent)
        previousParent->removeSubView(listView);
    else
        listView->addRef();
    // Either way one reference is now in hand for the popup: the one the old parent held, or a new
    // one for a view without a parent. The view then moves to the popup's origin.
    listView->setSize(URect(FRect(0, 0, width, height)), false);
    if (!popup->addSubView(listView)) listView->release();
    // Starts from the current choice, so the first move onto another cell switches that one off.
    getCurrent(row, column);
    // Set before the listener is called, so a `run` started from its handler is refused.
    runningPopupList = popup;
    if (listener) {
        FMessage open(kBeforeOpenMessage);
        open.setObject(kWindowAttribute, popup, 0);
        open.setObject(kOwnerAttribute, control, 0);
        listener->handleMessage(&open);
    }
    // This second reference keeps `popup` valid after the loop, when the window has closed.
    popup->addRef();
    if (popup->open()) {
        listView->takeFocus();
        if (desktop) desktop->setCaptureWindow(popup);
        if (listener) {
            FMessage closing(kBeforeCloseMessage);
            closing.setObject(kWindowAttribute, popup, 0);
            listener->handleMessage(&closing);
        }
        UPopupWindow::runPopup(popup);
        // Only the popup's own capture is ended; one taken by another window meanwhile stays.
        if (desktop && desktop->getCaptureWindow() == popup) desktop->setCaptureWindow(nullptr);
    } else {
        popup->release();
    }
    runningPopupList = nullptr;
    if (listView->getParent() == popup) popup->removeSubView(listView);
    // Restores the position and size the view had before it was moved to the popup's origin.
    listView->setSize(previousFrame, false);
    if (previousParent) {
        // The reference goes back to the old parent; if that refuses the view, it is dropped here.
        if (!previousParent->addSubView(listView)) listView->release();
    } else {
        listView->release();
    }
    popup->release();
    return result;
}

// --- the matrix and tree trackers ----------------------------------------------------------------------

UMatrixPopupList::UMatrixPopupList(UMatrixView* matrixView, UView* control)
    : UPopupListTracker(matrixView, control), matrix(matrixView) {}

bool UMatrixPopupList::hitTest(const UPoint& where, int32& row, int32& column) {
    // `hitTestCell` takes the column before the row, the reverse of this method's order.
    return matrix && matrix->hitTestCell(where, column, row);
}

// The whole row is highlighted, so the column is ignored, and a negative row does nothing.
void UMatrixPopupList::setHighlight(int32 row, int32, bool on) {
    if (!matrix || row < 0) return;
    if (on)
        matrix->selectRow(row, true);
    else
        matrix->deselectRow(row);
}

bool UMatrixPopupList::getCurrent(int32& row, int32& column) {
    const int32 first = matrix ? matrix->getFirstSelectedRow() : -1;
    // The outputs stay untouched without a selection, so the -1 values preset by the callers
    // remain.
    if (first < 0) return false;
    row = first;
    column = 0;
    return true;
}

UTreePopupList::UTreePopupList(GTreeViewBase* treeView, UView* control)
    : UPopupListTracker(treeView, control), tree(treeView) {}

bool UTreePopupList::hitTest(const UPoint& where, int32& row, int32& column) {
    GTreeEntry* entry = nullptr;
    if (!tree || !tree->findRowAt(where, &entry, &row)) return false;
    // A tree counts as one column, so a hit on a row is column 0.
    column = 0;
    return true;
}

void UTreePopupList::setHighlight(int32 row, int32, bool on) {
    if (GTreeViewerBase* viewer = tree ? tree->getViewer() : nullptr) viewer->setRowSelected(row, on);
}

bool UTreePopupList::getCurrent(int32& row, int32& column) {
    GTreeViewerBase* viewer = tree ? tree->getViewer() : nullptr;
    GTreeInformer* informer = viewer ? viewer->getInformer() : nullptr;
    // The choice is the entry marked in the informer, not the selected row, which `setHighlight`
    // changes as the pointer moves.
    GTreeEntry* marked = informer ? informer->getDropTarget() : nullptr;
    if (!marked) return false;
    row = viewer->getRow(marked);
    column = 0;
    return row >= 0;
}

bool UTreePopupList::clickAt(const UPoint& where) {
    // True only when an expand box took the click; any other click goes on to the window's
    // tracking.
    return tree && tree->clickExpander(where);
}
