/*
 * Lays out equal cells in lines, paints them and lets the user pick one from a popup.
 * UCellGridLayout does the index arithmetic, and painting, hit testing and the view's frame build
 * on it. trackPopup lends the view to a popup window, runs events itself until the mouse buttons
 * change, and redraws just the cells whose highlight changes. The painting flag tells CellPort
 * which of the two kinds of drawing is going on.
 */
#include "sequencer/ui/controls/menus/ucellgridview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"

CMOBJECT_REGISTER_ABSTRACT(UCellGridView, UView, 0)

namespace {

// How long the popup waits before it reads the buttons: the press that opened it settles.
constexpr int32 kSettleDelay = 100;
// The popup's background: palette white.
constexpr int32 kGridWhite = 1;

FRect boundsOf(const UCellGridLayout& layout) {
    URect bounds;
    layout.getBounds(bounds);
    return bounds.rect;
}

} // namespace

UCellGridLayout::UCellGridLayout(int16 cellsPerLine, int16 count, int16 cellWidth, int16 cellHeight,
                                 int16 orientation)
    : cellsPerLine(cellsPerLine < 1 ? int16(1) : cellsPerLine), count(count), cellWidth(cellWidth),
      cellHeight(cellHeight), orientation(orientation) {}

void UCellGridLayout::getCellRect(URect& out, int32 index) const {
    const int16 n = static_cast<int16>(index);
    // The fields are public: a line of no cells would divide by zero.
    const int32 perLine = cellsPerLine < 1 ? 1 : cellsPerLine;
    // With four cells per line of 20 by 10, index 6 lies at (40, 10) along the rows and at (20,
    // 20) when orientation is 1.
    int32 left;
    int32 top;
    if (orientation == 1) {
        left = (n / perLine) * cellWidth;
        top = (n % perLine) * cellHeight;
    } else {
        left = (n % perLine) * cellWidth;
        top = (n / perLine) * cellHeight;
    }
    out.rect = FRect(left, top, left + cellWidth, top + cellHeight);
}

void UCellGridLayout::getBounds(URect& out) const {
    FRect bounds;
    for (int32 i = 0; i < count; ++i) {
        URect cell;
        getCellRect(cell, i);
        bounds.join(cell.rect);
    }
    out.rect = bounds;
}

// The base class needs the frame before the layout member exists, so a temporary layout of the
// same values computes it.
UCellGridView::UCellGridView(int16 cellsPerLine, int16 count, int16 cellWidth, int16 cellHeight,
                             int16 orientation)
    : UView(URect(boundsOf(UCellGridLayout(cellsPerLine, count, cellWidth, cellHeight, orientation))),
            nullptr),
      layout(cellsPerLine, count, cellWidth, cellHeight, orientation) {}

bool UCellGridView::draw(const URect&) {
    painting = true;
    for (int32 i = 0; i < layout.count; ++i) drawCell(static_cast<int16>(i), false);
    painting = false;
    return true;
}

int32 UCellGridView::findCell(const UPoint& where) const {
    for (int32 i = 0; i < layout.count; ++i) {
        URect cell;
        layout.getCellRect(cell, i);
        if (cell.rect.pointInside(where.toPoint())) return i;
    }
    return -1;
}

int32 UCellGridView::trackPopup(const UPoint& p) {
    UController* ui = UController::instance();
    if (!ui) return -1;
    FRect rect(p.x, p.y, p.x + getClientWidth(), p.y + getClientHeight());
    // A popup larger than the screen keeps its place.
    if (UDesktop* desktop = UDesktop::instance()) rect.moveInside(desktop->getScreenRect().rect);

    auto* popup = new UPopupWindow(URect(rect), 0, nullptr);
    popup->setBackground(UBrush(kGridWhite));
    // The reference added here is for the popup; it is given back once the grid has been taken out
    // again, so the grid outlives the popup.
    addRef();
    popup->addSubView(this);
    if (!popup->open()) {
        popup->removeSubView(this);
        release();
        popup->release();
        return -1;
    }

    UController::sleep(kSettleDelay);
    int32 highlighted = -1;
    // Any change from this state ends the tracking: with the button still down its release
    // chooses, after a quick click the next press does.
    const int32 held = ui->getMouseButtons();
    if (ui->getMouseButtons() == held) {
        do {
            if (!ui->processPendingEvent()) break;
            UPoint where;
            const int32 cell = getMousePosition(where) ? findCell(where) : -1;
            // Only a change of cell draws: the old cell loses its highlight before the new one
            // gets it, and leaving the cells clears it.
            if (cell >= 0 && cell != highlighted) {
                if (highlighted >= 0) drawCell(static_cast<int16>(highlighted), false);
                drawCell(static_cast<int16>(cell), true);
                highlighted = cell;
            } else if (cell < 0 && highlighted >= 0) {
                drawCell(static_cast<int16>(highlighted), false);
                highlighted = -1;
            }
        } while (ui->getMouseButtons() == held);
    }

    // The grid stays with its menu: out of the popup before the popup goes.
    if (popup->removeSubView(this)) release();
    popup->close();
    ui->deliverDeferredUpdates();
    return highlighted;
}

UCellGridView::CellPort::CellPort(UCellGridView& view, int16 index) {
    // The optional lets the constructor choose between a port on the whole view and one cut to the
    // cell.
    if (view.painting) {
        port.emplace(&view);
        return;
    }
    URect cell;
    view.layout.getCellRect(cell, index);
    port.emplace(&view, &cell);
}
