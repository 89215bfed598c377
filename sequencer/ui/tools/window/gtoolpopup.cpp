/*
 * Shows a controller's tools as a grid of buttons under the mouse, reports the one picked and
 * remembers the grid's shape. The constructor counts the visible tools, reads the row setting
 * stored for that count, adds the buttons, opens the window and starts a timer. When the timer
 * fires, the pointer jumps to the size handle and a resize begins; sizes pass through `setSize`,
 * which snaps them to whole cells and updates `rows`, and the destructor stores that. A button's
 * value reports to `notify`, which posts the tool's index to the controller.
 */
#include "sequencer/ui/tools/window/gtoolpopup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/images/uimage.h"
#include "sequencer/ui/layout/usizehandle.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gtoolbutton.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

CMOBJECT_REGISTER(GToolPopup, UPopupWindow, 0)

namespace {

// The corner the pointer jumps to, inside the frame.
constexpr int32 kToolPopupCornerInset = 4;
// The size handle's square in the bottom-right corner.
constexpr int32 kToolPopupHandleSize = 10;

} // namespace

GToolPopup::GToolPopup() = default;

GToolPopup::GToolPopup(GEditController* controller, bool fromMouse)
    : UPopupWindow(URect(FRect(0, 0, 100, 100)), kPopupStyle, nullptr), controller(controller),
      fromMouse(fromMouse) {
    setPopupFlag(kCloseOnDeactivate, true);
    if (!controller) return;
    std::vector<GTool*> tools;
    controller->collectTools(tools, true);
    // Counted before the buttons are made, because the stored setting is looked up by this number
    // and `setSize` does not snap while it is zero. Hidden tools are left out: nine tools with one
    // hidden use the setting for eight.
    for (GTool* tool : tools)
        if (tool && !(tool->getFlags() & GTool::kHidden)) ++toolCount;
    rows = storedRows(toolCount);
    UBitmap* background = GTool::skinBitmap(kSwitchBitmap);
    if (background && background->getWidth() > 0) {
        cellWidth = background->getWidth();
        cellHeight = background->getHeight() / 4;
    }
    // A window may not shrink below 80 x 20 by default: a single column of 25-pixel cells would
    // be 80 wide and show three columns. One cell is the popup's smallest size.
    setSizeLimits(URect(FRect(cellWidth, cellHeight, 0, 0)));
    // Each button's tag is its tool's position among all the controller's tools, as the
    // controller reads "Index".
    for (int32 i = 0; i < static_cast<int32>(tools.size()); ++i) {
        GTool* tool = tools[size_t(i)];
        if (!tool || (tool->getFlags() & GTool::kHidden)) continue;
        tool->addRef(); // the button takes it over
        auto* button = new GToolButton(URect(FRect(0, 0, cellWidth, cellHeight)), background, tool,
                                       GToolButton::kPopupButton, nullptr);
        // With the popup as its controller, the button sends both its switch changes and its
        // option changes to `notify` here.
        button->setController(this, i);
        if (!addSubView(button)) button->release();
    }
    // Needs the tool count, the rows and the cell size, and comes after the buttons so that there
    // is something to arrange.
    layout();

    const int32 width = getClientWidth();
    const int32 height = getClientHeight();
    // The skin's frame behind the buttons: its corners kept, its edges and middle tiled over the
    // whole popup, which it follows when the popup is resized.
    if (UBitmap* frameBitmap = GTool::skinBitmap(kFrameBitmap)) {
        UImage* frameImage =
            UImage::create(URect(FRect(0, 0, width, height)), frameBitmap, UImage::kTiledMargin,
                           URect(FRect(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin)));
        frameImage->setAttach(kAttachAll);
        if (!insertSubView(0, frameImage)) frameImage->release();
    }
    sizeHandle = new USizeHandle(
        URect(FRect(width - kToolPopupHandleSize, height - kToolPopupHandleSize, width, height)), 1, 1,
        false);
    sizeHandle->setAttach(kAttachRight | kAttachBottom);
    if (!addSubView(sizeHandle)) {
        sizeHandle->release();
        sizeHandle = nullptr;
    }

    UDesktop* desktop = UDesktop::instance();
    UPoint mouse;
    if (desktop) desktop->getMousePosition(mouse);
    const int32 half = cellWidth / 2;
    // Puts the pointer half a cell in from the top-left corner, over the first button: with
    // 24-pixel cells and the mouse at 200, 150 the popup starts at 188, 138. Near a screen edge
    // `moveInside` then shifts it.
    FRect frame(mouse.x - half, mouse.y - half, mouse.x - half + width, mouse.y - half + height);
    if (desktop) frame.moveInside(desktop->getScreenRect().rect);
    // Calls the base directly because `layout` has already snapped the size; only the position is
    // new, and `rows` stays as it is.
    UPopupWindow::setSize(URect(frame), false);
    if (desktop) desktop->setCursor(nullptr, nullptr);
    // A popup that did not open takes no mouse capture and starts no timer.
    if (!open()) return;
    if (desktop) desktop->setCaptureWindow(this);
    timer = new UTimer(this, 0, kPointerDelay);
}

GToolPopup::~GToolPopup() {
    if (timer) {
        // The timer reports to this popup, so it must not outlive it.
        UTimer::stop(timer); // and releases it
        timer = nullptr;
    }
    if (controller) storeRows(toolCount, rows);
    if (UDesktop* desktop = UDesktop::instance()) desktop->setCaptureWindow(nullptr);
}

// The tool count is part of the key, so popups with 8 and with 12 tools keep separate shapes.
std::string GToolPopup::rowsKey(int32 toolCount) {
    char key[64];
    std::snprintf(key, sizeof key, kRowsKeyFormat, toolCount);
    return key;
}

int32 GToolPopup::storedRows(int32 toolCount) {
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(kDefaultsGroup, 0, true) : nullptr;
    int32 stored = 1;
    if (!group || !group->getInt(rowsKey(toolCount).c_str(), stored)) return 1;
    return stored;
}

void GToolPopup::storeRows(int32 toolCount, int32 rowsSetting) {
    FDefaultPool* pool = FDefaultPool::instance();
    if (FDefaults* group = pool ? pool->getDefaults(kDefaultsGroup, 0, true) : nullptr)
        group->setInt(rowsKey(toolCount).c_str(), rowsSetting);
}

// 8 tools with a setting of 2 give 4 columns and 2 lines; a setting of 20 gives one column of 8.
// Zero or less puts all tools on one line. The lower limit of 1 also keeps the second division
// from dividing by zero when there are no tools.
void GToolPopup::gridFor(int32 toolCount, int32 rowsSetting, int32& columns, int32& lines) {
    const double perRow =
        rowsSetting > 0 ? std::ceil(double(toolCount) / double(rowsSetting)) : double(toolCount);
    columns = std::max(1, static_cast<int32>(perRow));
    lines = std::max(1, toolCount / columns);
}

// Only the height decides the shape; the width follows from it. With 10 tools, 25-pixel cells and
// a height of 80, 3 rows fit and 10 / 3 gives 3 columns; 9 cells are too few, so a row is added
// and the result is 4 rows by 3 columns. A height beyond the last tool is cut back: 4 tools at a
// height of 250 give 4 rows in one column.
void GToolPopup::snapToCells(int32 height, int32 cellHeight, int32 toolCount, int32& shownRows,
                             int32& shownColumns, int32& rowsSetting) {
    int32 r = std::max(1, cellHeight > 0 ? height / cellHeight : 1);
    const int32 c = std::max(1, toolCount / r);
    while (r * c < toolCount) ++r;
    shownRows = std::min(r, std::max(1, toolCount));
    shownColumns = std::min(c, std::max(1, toolCount));
    rowsSetting = shownColumns == 1 ? kOneColumn : shownRows;
}

void GToolPopup::layout() {
    int32 columns = 1;
    int32 lines = 1;
    gridFor(toolCount, rows, columns, lines);
    const FRect& frame = getFrameRect().rect;
    setSize(
        URect(FRect(frame.left, frame.top, frame.left + columns * cellWidth, frame.top + lines * cellHeight)),
        false);
}

bool GToolPopup::setSize(const URect& frame, bool invalidate) {
    if (!controller || toolCount == 0) return UPopupWindow::setSize(frame, invalidate);
    int32 shownRows = 1;
    int32 shownColumns = 1;
    // `rows` is passed as the output, so a resize by the handle changes the setting that the
    // destructor stores.
    snapToCells(frame.rect.getHeight(), cellHeight, toolCount, shownRows, shownColumns, rows);
    const FRect snapped(frame.rect.left, frame.rect.top, frame.rect.left + shownColumns * cellWidth,
                        frame.rect.top + shownRows * cellHeight);
    return UPopupWindow::setSize(URect(snapped), invalidate);
}

bool GToolPopup::resized(const URect& oldClient) {
    const bool done = UPopupWindow::resized(oldClient);
    // After the base has handled the new size, because the wrapping depends on the client width.
    arrangeButtons();
    return done;
}

void GToolPopup::arrangeButtons() {
    const int32 width = getClientWidth();
    int32 x = 0;
    int32 y = 0;
    bool first = true;
    for (UView* view = getFirstSubView(); view; view = getNextSubView(view)) {
        if (!view->isTypeOf("GToolButton", false)) continue;
        // Wraps when the next cell would cross the right edge: at a width of 75 with 25-pixel
        // cells the fourth button starts the second row. The `first` test keeps the first button
        // at the top even when the client is narrower than a cell.
        if (!first && x + cellWidth > width) {
            x = 0;
            y += cellHeight;
        }
        view->setSize(URect(FRect(x, y, x + cellWidth, y + cellHeight)), false);
        x += cellWidth;
        first = false;
    }
}

int32 GToolPopup::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UTimer::kTimerMessage)) return UPopupWindow::handleMessage(message);
    // Stopped on its first message, so the pointer jumps at most once; the null pointer also tells
    // `onMouseMove` not to start it again.
    if (timer) {
        UTimer::stop(timer); // and releases it
        timer = nullptr;
    }
    // The pointer stays where it is while a menu is open (an option menu of a button).
    if (UController* ui = UController::instance(); ui && ui->isInMenuLoop()) return 1;
    UDesktop* desktop = UDesktop::instance();
    const FRect& frame = getFrameRect().rect;
    const UPoint corner(frame.right - kToolPopupCornerInset, frame.bottom - kToolPopupCornerInset);
    if (desktop) desktop->setMousePosition(corner);
    if (sizeHandle) {
        // The corner in the handle's coordinates: the popup's client origin is its frame's.
        const FRect& handle = sizeHandle->getFrameRect().rect;
        // For a popup 100 wide at 200, the corner is at x 296 and the handle starts at 90, which
        // gives 6: inside the 10-pixel square.
        const UPoint inside(corner.x - frame.left - handle.left, corner.y - frame.top - handle.top);
        // Called directly, so the resize starts without the user pressing on the handle.
        sizeHandle->onMouseDown(inside);
    }
    return 1;
}

void GToolPopup::notify(CmObject* sender, int32 message) {
    if (sender && message == UValue::kChanged && sender->isTypeOf("UValue")) {
        auto* value = static_cast<UValue*>(sender);
        if (controller && value->getValue() != 0)
            if (FMessenger* messenger = FMessenger::instance()) {
                // Posted rather than called, so this notification can finish before the controller
                // acts on the choice. A value that went to 0 is the switch turned off and posts
                // nothing.
                auto* select = new FMessage(GEditController::kSelectToolMessage);
                select->setInt(GEditController::kIndexAttribute, value->getTag());
                messenger->postMessage(controller, select, false, 0);
            }
        return;
    }
    if (sender && sender->isTypeOf("GTool")) {
        // Comes from a button's option menu, whose target is this popup; the controller gets it as
        // if it had been the target itself.
        if (controller) controller->notify(sender, 1);
        return;
    }
    UPopupWindow::notify(sender, message);
}

bool GToolPopup::onMouseUp(const UPoint& where) {
    if (!fromMouse) {
        close();
        return true;
    }
    // Handling the press may close the popup and drop its other references. This extra one keeps
    // the object alive until the count has been read.
    addRef();
    if (UController* ui = UController::instance()) {
        UPoint mouse;
        if (UDesktop* desktop = UDesktop::instance()) desktop->getMousePosition(mouse);
        // The button was pressed before the popup opened, so the release is replayed as a press at
        // the pointer, which lets the button under it react.
        ui->setMouseEvent(mouse, 1);
    }
    UView::onMouseDown(where);
    // Only the reference taken above is left, so this release ends the object and no member may be
    // touched after it.
    if (getRefCount() == 1) {
        release();
        return true;
    }
    release();
    close();
    return true;
}

bool GToolPopup::onMouseMove(const UPoint& where) {
    for (UView* view = getFirstSubView(); view; view = getNextSubView(view))
        view->setMouseOver(view->getFrameRect().rect.pointInside(where.toPoint()));
    // Moving restarts the delay, so the jump to the corner comes only once the pointer has rested
    // for `kPointerDelay`.
    if (timer) timer->start(kPointerDelay);
    return true;
}

bool GToolPopup::onMouseEnter(const UPoint& where) {
    return onMouseMove(where);
}

// Clears the highlights but leaves the timer running, so the jump to the corner can still follow
// after the pointer has left.
bool GToolPopup::onMouseExit(const UPoint&) {
    for (UView* view = getFirstSubView(); view; view = getNextSubView(view)) view->setMouseOver(false);
    return true;
}
