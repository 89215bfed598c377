#include "sequencer/ui/controls/lists/umatrixview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(UMatrixView, UScrollView, 0)

namespace {

constexpr int32 kDefaultRowHeight = 16;
constexpr int32 kHeaderHeight = 18;
constexpr int32 kRowsPerWheelUnit = 3;

int32 scrollBarWidth(const UView& view) {
    UScheme* scheme = view.getScheme();
    return scheme ? std::max(0, scheme->getMetric(UScheme::kScrollBarWidth)) : 0;
}

} // namespace

UMatrixView::UMatrixView(const URect& frame, uint32 style, UMatrixDef* definition, UColumnList* columns,
                         int32 rowHeight, int32)
    : UScrollView(frame), definition(definition ? definition : new UMatrixDef), columns(columns),
      style(style), rowHeight(rowHeight < 1 ? kDefaultRowHeight : rowHeight) {
    if (definition) definition->addRef();
    if (columns) columns->addRef();
    setFocusable(true);
    // The matrix draws its rows itself and scrolls no client view: the clip view stays out of
    // sight and out of the way of the mouse.
    getClipView()->hide();
    this->definition->setMatrixView(this);
    this->definition->setColors();
}

UMatrixView::~UMatrixView() {
    UMatrixDef* bound = definition;
    definition = nullptr;
    bound->setMatrixView(nullptr);
    bound->release();
    if (columns) columns->release();
}

int32 UMatrixView::getColumnCount() const {
    return columns ? columns->getColumnCount() : 1;
}

int32 UMatrixView::getHeaderHeight() const {
    return (style & kColumnHeader) ? kHeaderHeight : 0;
}

void UMatrixView::setRowCount(int32 count) {
    count = std::max(0, count);
    if (count == rowCount) return;
    rowCount = count;
    if (static_cast<int32>(selection.size()) > count) selection.resize(static_cast<size_t>(count));
    if (anchorRow >= count) anchorRow = -1;
    setTopRow(topRow);
    invalidate();
}

void UMatrixView::setRowHeight(int32 height) {
    height = std::max(1, height);
    if (height == rowHeight) return;
    rowHeight = height;
    invalidate();
}

bool UMatrixView::isRowSelected(int32 row) const {
    return row >= 0 && row < static_cast<int32>(selection.size()) && selection[static_cast<size_t>(row)];
}

int32 UMatrixView::getFirstSelectedRow() const {
    for (size_t i = 0; i < selection.size(); ++i)
        if (selection[i]) return static_cast<int32>(i);
    return -1;
}

int32 UMatrixView::countSelectedRows() const {
    return static_cast<int32>(std::count(selection.begin(), selection.end(), true));
}

void UMatrixView::selectRow(int32 row, bool exclusive) {
    if (row < 0 || row >= rowCount) return;
    if (exclusive) deselectAll();
    if (static_cast<int32>(selection.size()) <= row) selection.resize(static_cast<size_t>(row) + 1, false);
    selection[static_cast<size_t>(row)] = true;
    anchorRow = row;
    invalidateRow(row);
}

void UMatrixView::deselectRow(int32 row) {
    if (!isRowSelected(row)) return;
    selection[static_cast<size_t>(row)] = false;
    invalidateRow(row);
}

void UMatrixView::deselectAll() {
    for (size_t i = 0; i < selection.size(); ++i)
        if (selection[i]) deselectRow(static_cast<int32>(i));
}

void UMatrixView::setScrollSteps(int32 horizontal, int32 vertical) {
    hStep = std::max(0, horizontal);
    vStep = std::max(0, vertical);
}

int32 UMatrixView::countVisibleRows() const {
    const int32 height = getClientHeight() - getHeaderHeight();
    return height > 0 ? height / rowHeight : 0;
}

void UMatrixView::setTopRow(int32 row) {
    const int32 last = std::max(0, rowCount - std::max(1, countVisibleRows()));
    row = std::clamp(row, 0, last);
    if (row == topRow) return;
    topRow = row;
    invalidate();
}

void UMatrixView::makeRowVisible(int32 row) {
    if (row < 0 || row >= rowCount) return;
    const int32 shown = std::max(1, countVisibleRows());
    if (row < topRow)
        setTopRow(row);
    else if (row >= topRow + shown)
        setTopRow(row - shown + 1);
}

void UMatrixView::getCellRect(int32 column, int32 row, URect& out) const {
    const int32 top = getHeaderHeight() + (row - topRow) * rowHeight;
    int32 left = 0;
    int32 right = getClientWidth() - ((style & kVerticalScroll) ? scrollBarWidth(*this) : 0);
    if (column >= 0 && columns) {
        if (!columns->getColumnExtent(column, left, right)) left = right = columns->getTotalWidth();
    } else if (columns) {
        right = std::max(right, columns->getTotalWidth());
    }
    out.rect = FRect(left, top, right, top + rowHeight);
}

bool UMatrixView::findCell(const UPoint& where, int32& column, int32& row) const {
    column = -1;
    row = -1;
    const int32 y = where.y - getHeaderHeight();
    if (y < 0 || where.x < 0 || where.x >= getClientWidth()) return false;
    const int32 hit = topRow + y / rowHeight;
    if (hit >= rowCount) return false;
    const int32 hitColumn = columns ? columns->getPosition(columns->getColumnIdAt(where.x)) : 0;
    if (hitColumn < 0) return false;
    column = hitColumn;
    row = hit;
    return true;
}

void UMatrixView::invalidateRow(int32 row) {
    if (row < topRow) return;
    URect rect;
    getCellRect(-1, row, rect);
    invalidateRect(rect);
}

void UMatrixView::drawHeader(UDrawDevice& port) {
    UScheme* scheme = getScheme();
    const int32 height = getHeaderHeight();
    const int32 count = getColumnCount();
    for (int32 i = 0; i < count; ++i) {
        URect rect;
        getCellRect(i, topRow, rect);
        rect.rect.top = 0;
        rect.rect.bottom = height;
        const UColumn* column = columns ? columns->getColumn(i) : nullptr;
        const char16* title = column ? column->getTitle().text16() : u"";
        // The scheme draws the cell and its title, so that a look scheme gives the header its look.
        if (scheme) {
            scheme->drawColumnHeader(port, rect, 0, false);
            scheme->drawColumnHeaderText(port, rect, title, false);
        } else {
            port.frameRect(rect);
            port.drawString(title, rect, UDrawDevice::kLeft, 5);
        }
    }
}

bool UMatrixView::drawSubViews(const URect& update) {
    {
        UDrawPort port(this);
        const URect all(FRect(0, 0, getClientWidth(), getClientHeight()));
        port.setBrush(UBrush(definition->getColor(UMatrixDef::kBackColor)));
        port.fillRect(all);
        if (getHeaderHeight() > 0) drawHeader(port);
        const bool focused = hasFocus();
        const int32 shown = countVisibleRows() + 1;
        const int32 count = getColumnCount();
        for (int32 row = topRow; row < rowCount && row < topRow + shown; ++row) {
            URect rowRect;
            getCellRect(-1, row, rowRect);
            const bool selected = isRowSelected(row);
            if (selected) {
                const int32 slot =
                    focused || !isAttached() ? UMatrixDef::kSelectColor : UMatrixDef::kInactiveSelectColor;
                port.setBrush(UBrush(definition->getColor(slot)));
                port.fillRect(rowRect);
            }
            UFont font(port.getFont());
            font.setColor(
                definition->getColor(selected ? UMatrixDef::kSelectTextColor : UMatrixDef::kForeColor));
            for (int32 column = 0; column < count; ++column) {
                URect cell;
                getCellRect(column, row, cell);
                if (!columns) cell = rowRect;
                port.setFont(font);
                port.setPen(UPen(font.getColor()));
                definition->drawCell(port, cell, column, row);
            }
        }
    }
    return UView::drawSubViews(update);
}

void UMatrixView::clickCell(int32 column, int32 row) {
    // The definition may post, run the idle step or replace the rows: keep both alive meanwhile.
    addRef();
    UMatrixDef* def = definition;
    def->addRef();
    if (!def->cellClicked(this, column, row, false)) {
        if (style & kRowSelection) {
            UController* ui = UController::instance();
            const int32 modifiers = ui ? ui->getModifiers() : 0;
            if ((style & kMultiSelect) && (modifiers & UController::kControl)) {
                if (isRowSelected(row))
                    deselectRow(row);
                else
                    selectRow(row, false);
            } else if ((style & kMultiSelect) && (modifiers & UController::kShift) && anchorRow >= 0) {
                const int32 anchor = anchorRow;
                deselectAll();
                for (int32 r = std::min(anchor, row); r <= std::max(anchor, row); ++r) selectRow(r, false);
                anchorRow = anchor;
            } else {
                selectRow(row, true);
            }
        }
        def->cellClicked(this, column, row, true);
    }
    def->release();
    release();
}

bool UMatrixView::onMouseDown(const UPoint& where) {
    if (!isEnabled()) return true;
    if (canTakeFocus() && !hasFocus()) takeFocus();
    int32 column = -1;
    int32 row = -1;
    if (findCell(where, column, row)) clickCell(column, row);
    return true;
}

bool UMatrixView::onKeyDown(const UKeyCode& key) {
    if (definition->keyDown(key)) return true;
    if (key.modifiers != 0 || rowCount == 0) return UScrollView::onKeyDown(key);
    const int32 current = anchorRow >= 0 ? anchorRow : getFirstSelectedRow();
    int32 next = -1;
    switch (key.virtualKey) {
    case UKeyCode::kUp:
        next = current < 0 ? rowCount - 1 : std::max(0, current - 1);
        break;
    case UKeyCode::kDown:
        next = current < 0 ? 0 : std::min(rowCount - 1, current + 1);
        break;
    case UKeyCode::kHome:
        next = 0;
        break;
    case UKeyCode::kEnd:
        next = rowCount - 1;
        break;
    default:
        return UScrollView::onKeyDown(key);
    }
    selectRow(next, true);
    makeRowVisible(next);
    return true;
}

bool UMatrixView::activate(bool active) {
    const bool result = UScrollView::activate(active);
    definition->activate(active);
    return result;
}

int32 UMatrixView::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UDesktop::kWheelMessage) ||
        message->getInt(UDesktop::kWheelAxisKey) == 2)
        return UScrollView::handleMessage(message);
    double distance = message->getFloat(UDesktop::kWheelDistanceKey);
    if (message->getInt(UDesktop::kWheelInvertedKey) != 0) distance = -distance;
    if (!std::isfinite(distance)) return 1;
    // The view scrolls by whole rows: a vertical step of several rows scrolls that many rows a
    // notch, a smaller step (pixels, the default) one row.
    const int32 rowsPerStep = rowHeight > 0 ? std::max(1, vStep / rowHeight) : 1;
    const double rows = std::clamp(distance * kRowsPerWheelUnit * rowsPerStep, -1e6, 1e6);
    setTopRow(topRow - static_cast<int32>(rows));
    return 1;
}
