/*
 * Draws the rows and cells of a grid, translates between points and cells, hosts the in-place edit
 * control and serves type-ahead search. Rows, columns, options and selection live in the matrix
 * view, and cell content comes from its `UMatrixDef`; this class keeps the colours, the focus cell
 * and the edit control. Column positions come from walking the column list from x = 0 and skipping
 * hidden columns, row positions from the view's row scale. A paint goes from `drawSubViews`
 * through `drawRow` to the definition, with vertical lines added after the rows. Changes to the
 * column list and messages from the edit control arrive in `notify`, which closes the editor or
 * posts a message for later.
 */
#include "sequencer/ui/controls/lists/umatrixclient.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/controls/displays/uscale.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

CMOBJECT_REGISTER_ABSTRACT(UMatrixClient, UView, 0)

namespace {

// The message of the edit control that does not close it.
constexpr int32 kGridEditKeepMessage = 11;
// The dialog window type.
constexpr int32 kGridDialogWindowType = 2;

// The process-wide hand-over position of the focus row (screen y), -1 when none.
int32 gGridHandOverPosition = -1;

// Names the scheme colour that a grid colour starts with; the entry's place in the table is its
// index in `colors`.
struct GridDefaultColor {
    const char8* schemeName; // null: opaque black
};
// The order must match the colour indices. An entry left out would be null and so give opaque
// black without any compile error.
constexpr GridDefaultColor kGridDefaultColors[UMatrixClient::kColorCount] = {
    {"listback"}, {"listfore"}, {"listselect"}, {"listselecttext"}, {"listfore"},   {"framebottom"},
    {"frametop"}, {"focus"},    {nullptr},      {nullptr},          {"framebottom"}};

} // namespace

// Keeps `view` as a plain pointer and takes no reference here. `resetDefaultColors` copes with a
// null view, but geometry, drawing and attaching use the pointer unchecked, so it must be set and
// stay alive for them.
UMatrixClient::UMatrixClient(const URect& size, UMatrixView* view, bool typeAhead)
    : UView(size, nullptr), view(view) {
    setFocusable(true);
    if (typeAhead) keySelector = new UKeySelector(this);
    resetDefaultColors();
    // The hand-over position is shared by the whole process and cleared by each new client, so a
    // value meant for a new client has to be set after its construction.
    gGridHandOverPosition = -1;
}

// The copy works on the same view and takes over focus, anchor row and colours. It gets a key
// selector of its own, because a selector calls back the client it was made for, and it does not
// take over the edit control pointer.
UMatrixClient::UMatrixClient(const UMatrixClient& other)
    : UView(other), IKeySelectorClient(), view(other.view), focusColumn(other.focusColumn),
      focusRow(other.focusRow), anchorRow(other.anchorRow) {
    for (int32 i = 0; i < kColorCount; ++i) colors[i] = other.colors[i];
    if (other.keySelector) keySelector = new UKeySelector(this);
    gGridHandOverPosition = -1;
}

UMatrixClient::~UMatrixClient() {
    closeEditControl();
    if (keySelector) keySelector->release();
    // `notify` posts messages with this client as target; one still waiting must not be delivered
    // after the client is gone.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
}

// Overwrites every colour, including those set with `setColor`. The view's scheme is used first,
// then the default scheme; a colour without a name, without a scheme or with a name the scheme
// does not know stays opaque black.
void UMatrixClient::resetDefaultColors() {
    UScheme* scheme = view ? view->getScheme() : nullptr;
    if (!scheme) scheme = UScheme::getDefaultScheme();
    for (int32 i = 0; i < kColorCount; ++i) {
        colors[i] = UColor(0xFF000000u);
        const char8* name = kGridDefaultColors[i].schemeName;
        if (!name || !scheme) continue;
        const int32 index = UScheme::getColorIndex(name);
        if (index >= 0) colors[i] = scheme->getColor(index);
    }
}

int32 UMatrixClient::getHandOverPosition() {
    return gGridHandOverPosition;
}

void UMatrixClient::setHandOverPosition(int32 screenY) {
    gGridHandOverPosition = screenY;
}

// An index out of range yields colour 0 here, while `setColor` ignores it.
const UColor& UMatrixClient::getColor(int32 index) const {
    return colors[index >= 0 && index < kColorCount ? index : 0];
}

void UMatrixClient::setColor(int32 index, const UColor& colour) {
    if (index >= 0 && index < kColorCount) colors[index] = colour;
}

// Callers use `rowTop(row + 1)` as the bottom of a row and `rowTop(rowCount)` as the end of the
// last one, so `row` may be one past the last row. If the scale sets nothing, the result is 0.
int32 UMatrixClient::rowTop(int32 row) const {
    int32 y = 0;
    view->getRowScale()->getItemStart(row, y);
    return y;
}

// ---- geometry ----

int32 UMatrixClient::visibleColumnCount() const {
    return view->getColumns()->getVisibleColumnCount();
}

// `index` counts visible columns only. With widths 50, 30 (hidden) and 70, index 1 gives left 50
// and right 120; if the last column is extended and the client is 200 wide, right becomes 200. On
// false the outputs are left untouched.
bool UMatrixClient::visibleColumn(int32 index, int32& id, int32& left, int32& right) const {
    UColumnList* list = view->getColumns();
    const int32 count = list->countColumns();
    const int32 shown = list->getVisibleColumnCount();
    int32 x = 0;
    int32 seen = 0;
    for (int32 i = 0; i < count; ++i) {
        const UColumn* column = list->getColumn(i);
        if (!column || !column->isVisible()) continue;
        if (seen == index) {
            id = column->getNumber();
            left = x;
            right = x + column->getWidth();
            if (seen == shown - 1 && view->isLastColumnExtended()) right = std::max(right, getClientWidth());
            return true;
        }
        x += column->getWidth();
        ++seen;
    }
    return false;
}

int32 UMatrixClient::visibleIndexOfId(int32 id) const {
    return view->getColumns()->getVisibleIndexOf(id);
}

// Brings the view's available width into client coordinates: with a width of 300 and a frame whose
// left is at -40, the edge is 340.
int32 UMatrixClient::visibleRightEdge() const {
    return view->getAvailableWidth() - getFrameRect().rect.left;
}

// `columnIndex` counts visible columns. An index past the last one stands for the last column when
// that is extended, and fails otherwise. The cell is cut at the visible right edge and fails if it
// starts beyond it. The row is not checked against the row count.
bool UMatrixClient::getCellRect(int32 columnIndex, int32 row, URect& out) const {
    int32 id = 0;
    int32 left = 0;
    int32 right = 0;
    const int32 shown = visibleColumnCount();
    if (!visibleColumn(columnIndex, id, left, right)) {
        if (columnIndex < shown || shown == 0 || !view->isLastColumnExtended()) return false;
        visibleColumn(shown - 1, id, left, right);
    }
    right = std::min(right, visibleRightEdge());
    if (right < left) return false;
    out.rect = FRect(left, rowTop(row), right, rowTop(row + 1));
    return true;
}

// Returns the column's number in `column`, not its position. Without a row under the point the
// outputs keep their old values; with a row but no column they are set to zero.
bool UMatrixClient::cellAt(const UPoint& point, int32& column, int32& row, URect& cell) const {
    const int32 count = view->getRowCount();
    if (count <= 0) return false;
    int32 index = -1;
    view->getRowScale()->getItemAt(point.y, index);
    if (index < 0 || index >= count) return false;
    const int32 shown = visibleColumnCount();
    for (int32 i = 0; i < shown; ++i) {
        int32 id = 0;
        int32 left = 0;
        int32 right = 0;
        visibleColumn(i, id, left, right);
        if (right > getClientWidth() && point.x >= getClientWidth()) break;
        // Columns follow each other without gaps, so the first one ending beyond the point is the
        // hit. A point before its left edge can then only lie left of the first column.
        if (right > point.x) {
            if (point.x < left) break;
            column = id;
            row = index;
            cell.rect = FRect(left, rowTop(index), std::min(right, visibleRightEdge()), rowTop(index + 1));
            return true;
        }
    }
    column = 0;
    row = 0;
    cell.rect = FRect(0, 0, 0, 0);
    return false;
}

// Here `columnIndex` is a position in the whole list, hidden columns included, unlike in
// `getCellRect`. An index out of range leaves a target of zero width at x = 0.
void UMatrixClient::makeCellVisible(int32 columnIndex, int32 row) {
    UColumnList* list = view->getColumns();
    int32 left = 0;
    int32 right = 0;
    if (columnIndex >= 0 && columnIndex < list->countColumns()) {
        // Where the column is shown: hidden columns before it take no room.
        for (int32 i = 0; i < columnIndex; ++i)
            if (const UColumn* column = list->getColumn(i))
                if (column->isVisible()) left += column->getWidth();
        right = left + list->getColumn(columnIndex)->getWidth();
    }
    URect target(FRect(left, rowTop(row), right, rowTop(row + 1)));
    URect visible;
    if (getVisibleClientRect(visible)) {
        if (view->getOptions() & UMatrixView::kMatrixKeepHorizontalScroll) {
            const int32 overlap = std::min(right, visible.rect.right) - std::max(left, visible.rect.left);
            // When more than a tenth of the column shows, its range is replaced by the visible
            // one, so the target asks for no horizontal scroll. For a column from 100 to 300, 30
            // visible pixels suffice (300 > 200), while 20 do not (200 > 200 fails).
            if (overlap * 10 > right - left) {
                target.rect.left = visible.rect.left;
                target.rect.right = visible.rect.right;
            }
        }
        if (target.rect.bottom > visible.rect.bottom) {
            // The row ends as the first visible one.
            const int32 shift = visible.rect.getHeight() - target.rect.getHeight();
            // Stretches the target to the height of the visible area. With 100 visible pixels and
            // a row from 200 to 220, the shift is 80 and the target runs from 200 to 300, which
            // puts the row at the top. A row taller than the visible area stays as it is.
            target.rect.bottom += std::max(0, shift);
        }
    }
    makeRectVisible(target, 0);
}

// Pulls the focus back after rows have gone; an empty grid leaves it at -1, which stands for no
// row. With toggle selection a grid that has rows always gets a focus row.
void UMatrixClient::normalizeFocusRow() {
    const int32 count = view->getRowCount();
    if (focusRow > count - 1) focusRow = count - 1;
    if ((view->getOptions() & UMatrixView::kMatrixToggleSelection) && focusRow < 0 && count > 0) focusRow = 0;
}

void UMatrixClient::invalidateRow(int32 row) {
    if (!isShowing()) return;
    normalizeFocusRow();
    invalidateRect(URect(FRect(0, rowTop(row), getClientWidth(), rowTop(row + 1))));
}

// ---- drawing ----

bool UMatrixClient::columnIsSorted(int32 id) const {
    // Without an emphasis option, or in a list that does not sort, every column counts as sorted,
    // so `drawRow` uses the sorted text colour for them all. While no sorting column is set,
    // column number 0 takes that part.
    const int32 emphasis = UMatrixView::kMatrixSortedColumnColor | UMatrixView::kMatrixSortedColumnBold;
    UColumnList* list = view->getColumns();
    if (!(view->getOptions() & emphasis) || !(list->getFlags() & UColumnList::kSortColumns)) return true;
    const int32 sorting = list->getSortingColumn();
    return id == sorting || (sorting < 0 && id == 0);
}

bool UMatrixClient::drawCellFocusMark(UDrawDevice& port, const URect& cell, const URect& markRect) {
    (void)cell;
    // The built-in colour stays unless the current UI description supplies one.
    UColor mark(kFocusMarkColor);
    if (UIWizard* wizard = UIWizard::current())
        if (UIDescription* description = wizard->getDescription())
            description->findColor(kFocusColorName, mark);
    // Only red, green and blue are kept; the alpha is replaced by the fixed one, so an alpha in
    // the description has no effect.
    port.setBrush(UBrush(UColor((mark.getARGB() & 0x00FFFFFFu) | (uint32(kFocusMarkAlpha) << 24))));
    port.fillRect(markRect);
    return true;
}

// Paints from back to front: horizontal lines, stripe, selection, then the cells. Each later step
// covers the earlier one, so the order matters.
void UMatrixClient::drawRow(UDrawDevice& port, const URect& update, int32 row, const URect& rowArea,
                            const UFont& cellFont) {
    const UMatrixView::StyleBits style = view->getStyle();
    const int32 options = view->getOptions();
    UMatrixDef* def = view->getDefinition();
    URect rowRect(rowArea);
    const bool selected = view->isRowSelected(row);
    if (style & UMatrixView::kMatrixHLines) {
        if (style & UMatrixView::kMatrixDoubleLines) {
            port.setPen(UPen(colors[UMatrixDef::kLineColor]));
            port.moveTo(UPoint(rowRect.rect.left, rowRect.rect.top));
            port.lineTo(UPoint(rowRect.rect.right, rowRect.rect.top));
        }
        // Takes the line's pixel out of the row before anything is filled. A row from 0 to 20
        // becomes 0 to 19 with its line at y = 19, so stripes and cells leave the line alone.
        rowRect.rect.bottom -= 1;
        port.setPen(UPen(colors[(style & UMatrixView::kMatrixDoubleLines) ? UMatrixDef::kLineColor2
                                                                          : UMatrixDef::kLineColor]));
        port.moveTo(UPoint(rowRect.rect.left, rowRect.rect.bottom));
        port.lineTo(UPoint(rowRect.rect.right, rowRect.rect.bottom));
    }
    if ((options & UMatrixView::kMatrixStripedRows) && (row & 1)) {
        port.setBrush(UBrush(colors[UMatrixDef::kStripedRowColor]));
        port.fillRect(rowRect);
    }
    // The definition may paint the selection itself; the plain fill is used only when it returns
    // false.
    if (selected && !def->drawRowSelection(port, rowRect, row)) {
        URect fill(rowRect);
        if (options & UMatrixView::kMatrixGapBelowFills) fill.rect.bottom -= 1;
        port.setBrush(UBrush(colors[UMatrixDef::kSelectColor]));
        port.fillRect(fill);
    }
    URect savedClip;
    port.getClipRect(savedClip);
    const bool cellFocusMode = (style & UMatrixView::kMatrixCellFocus) != 0;
    const bool focused = hasFocus();
    // The focus cell is not marked while an edit control is open. Without keyboard focus it shows
    // only if the style asks for it.
    const bool showFocus = cellFocusMode && (focused || (style & UMatrixView::kMatrixAlwaysShowFocus)) &&
                           !editControl && row == focusRow;
    UColumnList* list = view->getColumns();
    const int32 count = list->countColumns();
    const int32 shown = list->getVisibleColumnCount();
    int32 x = 0;
    int32 seen = 0;
    for (int32 i = 0; i < count; ++i) {
        const UColumn* column = list->getColumn(i);
        if (!column || !column->isVisible()) continue;
        const int32 id = column->getNumber();
        const bool lastExtended = seen == shown - 1 && view->isLastColumnExtended();
        ++seen;
        const int32 width = column->getWidth();
        URect cell(FRect(x, rowRect.rect.top,
                         lastExtended ? std::max(x + width, getClientWidth()) : x + width,
                         rowRect.rect.bottom));
        if (style & UMatrixView::kMatrixHLines) cell.rect.right -= 1;
        x += width;
        // `x` has already moved past this column, so skipping a cell left of the update area does
        // not shift the ones after it.
        if (cell.rect.right <= update.rect.left) {
            if (x > update.rect.right) break;
            continue;
        }
        port.setClipRect(cell);
        const bool sorted = columnIsSorted(id);
        // The first-column option goes by column number 0, wherever that column currently stands.
        const bool bold = (selected && (options & UMatrixView::kMatrixBoldSelection)) ||
                          (sorted && (options & UMatrixView::kMatrixSortedColumnBold)) ||
                          (id == 0 && (options & UMatrixView::kMatrixBoldFirstColumn));
        // A fresh copy per cell keeps bold and text colour from carrying over into the next
        // column.
        UFont font(cellFont);
        if (bold) font.setStyle(static_cast<int16>(font.getStyle() | UFont::kBold));
        font.setColor(colors[selected ? UMatrixDef::kSelectTextColor
                             : sorted ? UMatrixDef::kSortedTextColor
                                      : UMatrixDef::kForeColor]);
        port.setFont(font);
        port.setPen(UPen(font.getColor()));
        if (showFocus && id == focusColumn) {
            URect mark(cell);
            if (!lastExtended) mark.rect.right += 1;
            // If focus and selection share a colour, a filled focus cell would vanish in a
            // selected row, so the alternate colour steps in.
            const UColor& focusColour =
                focused ? (colors[UMatrixDef::kFocusColor] == colors[UMatrixDef::kSelectColor]
                               ? colors[UMatrixDef::kFocusAlternateColor]
                               : colors[UMatrixDef::kFocusColor])
                        : colors[UMatrixDef::kUnfocusedFocusColor];
            // A fill must go under the content, so it comes before `drawCell`. Otherwise the mark
            // goes over the finished cell, and the default mark is drawn only when the definition
            // has not drawn its own.
            if (options & UMatrixView::kMatrixFillFocusCell) {
                URect fill(cell);
                if (options & UMatrixView::kMatrixGapBelowFills) fill.rect.bottom -= 1;
                port.setBrush(UBrush(focusColour));
                port.fillRect(fill);
                def->drawCell(port, cell, id, row);
                def->drawCellFocus(port, cell, id, row);
            } else {
                def->drawCell(port, cell, id, row);
                if (!def->drawCellFocus(port, cell, id, row)) drawCellFocusMark(port, cell, mark);
            }
        } else {
            def->drawCell(port, cell, id, row);
        }
        if (x > update.rect.right) break;
    }
    port.setClipRect(savedClip);
}

// Runs after the rows because their fills would cover the lines. A line takes the last pixel of
// its column: widths 50 and 70 give lines at x = 49 and 119, and doubled lines add a second one at
// 50 and 120.
void UMatrixClient::drawVerticalLines(UDrawDevice& port, const URect& update) {
    const UMatrixView::StyleBits style = view->getStyle();
    int32 bottom =
        (style & UMatrixView::kMatrixFullHeightLines) ? getClientHeight() : rowTop(view->getRowCount());
    if (update.rect.top >= bottom) return;
    bottom = std::min(bottom, update.rect.bottom);
    const bool doubled = (style & UMatrixView::kMatrixDoubleLines) != 0;
    if (doubled && update.rect.left <= 0) {
        port.setPen(UPen(colors[UMatrixDef::kLineColor2]));
        port.moveTo(UPoint(0, update.rect.top));
        port.lineTo(UPoint(0, bottom - 1));
    }
    UColumnList* list = view->getColumns();
    const int32 count = list->countColumns();
    const int32 shown = list->getVisibleColumnCount();
    int32 x = 0;
    int32 seen = 0;
    for (int32 i = 0; i < count; ++i) {
        const UColumn* column = list->getColumn(i);
        if (!column || !column->isVisible()) continue;
        ++seen;
        // `seen` is already raised for this column, hence the comparison with `shown` itself. An
        // extended last column reaches the client's edge and gets no line.
        if (seen == shown && view->isLastColumnExtended()) break;
        x += column->getWidth();
        if (x >= update.rect.left) {
            port.setPen(UPen(colors[UMatrixDef::kLineColor]));
            port.moveTo(UPoint(x - 1, update.rect.top));
            port.lineTo(UPoint(x - 1, bottom - 1));
            if (doubled) {
                port.setPen(UPen(colors[UMatrixDef::kLineColor2]));
                port.moveTo(UPoint(x, update.rect.top));
                port.lineTo(UPoint(x, bottom - 1));
            }
        }
        if (x > update.rect.right) break;
    }
}

// Without a definition no cells are drawn, but the base class still runs. It runs last, so what it
// draws lands over the cells.
bool UMatrixClient::drawSubViews(const URect& update) {
    UMatrixDef* def = view->getDefinition();
    if (def) {
        normalizeFocusRow();
        UDrawPort port(this);
        UScheme* scheme = getScheme();
        const UFont cellFont(scheme ? scheme->getFont(UMatrixView::kListFont) : port.getFont());
        def->beginDraw();
        const int32 count = view->getRowCount();
        const int32 width = getClientWidth();
        int32 top = rowTop(0);
        for (int32 i = 0; i < count; ++i) {
            const int32 bottom = rowTop(i + 1);
            if (bottom <= update.rect.top) {
                // Rows above the update area are still reported, so the definition's own row
                // position keeps step with the loop. Leaving this out would make it work on the
                // wrong row.
                def->nextRow();
                top = bottom;
                continue;
            }
            if (top >= update.rect.bottom) break;
            drawRow(port, update, i, URect(FRect(0, top, width, bottom)), cellFont);
            def->nextRow();
            top = bottom;
        }
        def->endDraw();
        if (view->getStyle() & UMatrixView::kMatrixVLines) drawVerticalLines(port, update);
    }
    return UView::drawSubViews(update);
}

// ---- edit control ----

void UMatrixClient::closeEditControl() {
    if (!editControl) return;
    UView* control = editControl;
    // Cleared first, so that a nested call during the steps below returns at once and the control
    // is not released twice.
    editControl = nullptr;
    editing = false;
    control->removeDependent(this);
    // Read before the control is taken out, since afterwards it can no longer tell whether the
    // focus has to come back here.
    const bool hadFocus = control->hasFocus();
    if (UController* ui = UController::instance()) ui->flushEvents();
    // The first release drops the reference added for the subview, the second the one that came in
    // with the control.
    if (removeSubView(control)) control->release();
    control->release();
    if (isFocusable() && (hadFocus || isAttached()) && getWindow()) takeFocus();
}

// Takes over the caller's reference on `control`. With `releaseFocus` an open editor is closed
// through `closeEditControl`, which flushes events and may take the focus; without it the editor
// is swapped quietly. A null `control` just ends editing and returns the focus to the grid.
void UMatrixClient::setEditControl(UView* control, bool takeFocus, bool releaseFocus) {
    if (editControl) {
        if (releaseFocus) {
            closeEditControl();
        } else {
            UView* old = editControl;
            editControl = nullptr;
            editing = false;
            old->removeDependent(this);
            if (removeSubView(old)) old->release();
            old->release();
        }
    }
    if (!control) {
        // The parameter `takeFocus` hides the method of that name, so `this->` is required.
        if (isFocusable() && getWindow()) this->takeFocus();
        return;
    }
    editing = true;
    editControl = control;
    control->addDependent(this);
    // A second reference for the subview list, given back at once if the control cannot be added.
    control->addRef();
    if (!addSubView(control)) control->release();
    if (takeFocus && control->getWindow()) control->takeFocus();
}

void UMatrixClient::notify(CmObject* sender, int32 message) {
    if (sender && sender == view->getColumns()) {
        if (getWindow()) {
            // A changed column list can move or hide the edited cell, so the editor does not stay
            // open. Outside a window nothing is done.
            closeEditControl();
            if (UView* parent = getParent()) parent->redraw();
        }
        return;
    }
    if (sender && sender == editControl && message != kGridEditKeepMessage) {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(this, new FMessage(kResetEditControlMessage), true);
        return;
    }
    UView::notify(sender, message);
}

// A move of the grid ends editing unless the style keeps the control.
bool UMatrixClient::moved() {
    if (!(view->getStyle() & UMatrixView::kMatrixKeepEditControl)) closeEditControl();
    return UView::moved();
}

void UMatrixClient::applyListDialogBackground() {
    UWindow* window = getWindow();
    if (!window || window->getWindowType() != kGridDialogWindowType) return;
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    UColor found;
    if (!description || !description->findColor(kDialogBackColorName, found)) return;
    UScheme* scheme = getScheme();
    const int32 index = UScheme::getColorIndex("listback");
    // Replaces the background only while it still equals the scheme's list colour, so a different
    // colour set by the program survives.
    if (scheme && index >= 0 && colors[UMatrixDef::kBackColor] == scheme->getColor(index))
        colors[UMatrixDef::kBackColor] = found;
}

// The order matters: the dialog background is settled before the definition sees the colours, and
// the view's brush is made after `updateColors`, which may still change them. `prepare` runs on
// the first attach only, `updateColors` on each one.
void UMatrixClient::attached(UView* parent) {
    UView::attached(parent);
    applyListDialogBackground();
    UMatrixDef* def = view->getDefinition();
    if (!wasAttached) {
        wasAttached = true;
        if (def) def->prepare();
        setAttributeValueInt(getAttributeList(), kWasAttachedKey, 1);
    }
    if (def) def->updateColors();
    view->setBackground(UBrush(colors[UMatrixDef::kBackColor]));
    // Claims the window's focus view only if none is set, so an earlier choice stays.
    if (UWindow* window = getWindow())
        if (!window->getFocusView() && isFocusable()) window->setFocusView(this);
    if (def) def->attached(true);
}

void UMatrixClient::removed(UView* parent) {
    UView::removed(parent);
    if (UMatrixDef* def = view->getDefinition()) def->attached(false);
}

// ---- type-ahead ----

bool UMatrixClient::getCurrent(int32& index, void*& context, String& text) {
    // The search starts at the first selected row, or at row 0 without a selection. It fails only
    // for an empty grid; the context is not used by this client.
    context = nullptr;
    const int32 count = view->getRowCount();
    if (count <= 0) return false;
    index = std::max(0, view->getFirstSelectedRow());
    text = String();
    if (UMatrixDef* def = view->getDefinition()) def->getRowText(index, text);
    return true;
}

// Wraps around: with 5 rows, index 4 is followed by 0. It does not report the end of the list, so
// the caller must notice when it is back at its start.
bool UMatrixClient::getNext(int32& index, void*& context, String& text) {
    context = nullptr;
    const int32 count = view->getRowCount();
    if (count <= 0) return false;
    index = index + 1 >= count ? 0 : index + 1;
    text = String();
    if (UMatrixDef* def = view->getDefinition()) def->getRowText(index, text);
    return true;
}

// The old selection is cleared first, so the match replaces it instead of joining it. An index
// outside the rows changes nothing.
void UMatrixClient::select(int32 index, void*) {
    if (index < 0 || index >= view->getRowCount()) return;
    view->deselectAll();
    view->makeCellVisible(0, index);
    view->selectRow(index);
}
