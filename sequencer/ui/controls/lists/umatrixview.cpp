/*
 * Runs a table built on three parts: a column list for widths, a row scale for heights and a
 * definition for content. Changes in the list or the scale arrive in notify, which recomputes the
 * content rectangle, resizes the grid and adjusts the scroll ranges; setRowCount and resized reach
 * the same layout by their own routes. Selection goes through selectRow and deselectRow, which
 * either keep bits in the view and tell the definition, or leave the state to the definition
 * alone, depending on kMatrixDefinitionSelection. The destructor detaches the view from all three
 * parts before it releases them.
 */
#include "sequencer/ui/controls/lists/umatrixview.h"

#include "sequencer/ui/controls/lists/ucolumnview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/controls/displays/uscale.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

CMOBJECT_REGISTER_ABSTRACT(UMatrixView, UScrollView, 0)

const int32 UMatrixView::kListFont = UScheme::getFontIndex(UMatrixView::kListFontName);

namespace {

// A view made without a column list shows one column of this width.
constexpr int32 kMatrixDefaultColumnWidth = 100;
// The flags of that list: movable and sizable columns.
constexpr int32 kMatrixDefaultListFlags = 3;
// The first height of the grid; the content rectangle sizes it at once.
constexpr int32 kMatrixInitialGridHeight = 100;
// The header follows the view's left, top and right edges when the last column is extended.
constexpr uint32 kMatrixHeaderAttach = 0x700;
// Column list changes the definition hears of: the sorting column and a width set by code.
constexpr int32 kMatrixForwardedChanges = UColumnList::kSortChanged | UColumnList::kWidthChanged;
// The list's stretch option and a column's stretch and fixed-width flags.
constexpr int32 kMatrixStretchListFlag = 0x400;
constexpr int32 kMatrixStretchColumnFlag = 0x80;
constexpr int32 kMatrixFixedWidthFlag = 0x20;

// Looks in the view's own scheme first, then in the default scheme. The fallback is returned when
// there is no scheme at all or the name has no metric index.
int32 matrixSchemeMetric(const UView& view, const char8* name, int32 fallback) {
    UScheme* scheme = view.getScheme();
    if (!scheme) scheme = UScheme::getDefaultScheme();
    const int32 index = UScheme::getMetricIndex(name);
    return scheme && index >= 0 ? scheme->getMetric(index) : fallback;
}

} // namespace

// The parts are built in order of need: the grid's first width comes from the column list, the
// header is given the grid, and the final layout subtracts the header's height.
UMatrixView::UMatrixView(const URect& size, StyleBits style, UMatrixDef* definition, UColumnList* columns,
                         int32 scrollBarWidth, int32 options)
    : UScrollView(size, style, nullptr, -1, scrollBarWidth), columnList(columns), options(options) {
    if (!columnList) {
        columnList = new UColumnList(kMatrixDefaultListFlags);
        columnList->addColumn(kMatrixDefaultColumnWidth, nullptr, -1);
    }
    // The caller's reference is kept as handed over, so no addRef is made; only the dependency is
    // added.
    columnList->addDependent(this);
    rowScale = new UScale(1.0, 0.0, 1.0);
    // Set before the view becomes a dependent of the scale, while grid is still null.
    rowScale->setDefaultSize(matrixSchemeMetric(*this, kRowHeightMetric, 16));
    rowScale->addDependent(this);
    // The grid is at least as wide as the available area: columns totalling 100 in an area of 300
    // give a grid of 300.
    grid = new UMatrixClient(URect(FRect(0, 0, std::max(columnList->getTotalWidth(), getAvailableWidth()),
                                         kMatrixInitialGridHeight)),
                             this, (style & kMatrixKeySelection) != 0);
    setClientView(grid);
    // Full-height lines are a variant of the vertical lines, so asking for them turns the basic
    // bit on as well.
    if (style & kMatrixFullHeightLines) setStyle(kMatrixVLines);
    // The definition is bound before the focus cell is asked for.
    bindDefinition(definition ? definition : new UMatrixDef);
    if (style & kMatrixCellFocus) {
        // The member is meant here: the parameter of the same name hides it and may be null
        // although a definition has just been bound.
        if (this->definition->canFocusCell(0, 0)) {
            grid->setFocusColumn(0);
            grid->setFocusRow(0);
        }
    } else if (!(style & kMatrixSelect)) {
        // A table with neither a focus cell nor selectable rows does not take the focus.
        grid->setFocusable(false);
    }
    if (style & kMatrixTitle) {
        setStyle(kMatrixMoveTitle);
        // The column header over the same list, following the grid's width.
        auto* header =
            new UColumnView(URect(FRect(0, 0, getClientWidth(), getHeaderHeight())), columnList, grid);
        if (style & kMatrixExtendLastColumn) header->setAttach(kMatrixHeaderAttach);
        // When the header is not accepted, the view gives back the reference it got by creating
        // it.
        if (!setHeaderView(header)) header->release();
    }
    // Comes after the header is in place, because viewportHeight subtracts the header's height.
    updateContentSize();
    updateAutomaticBars();
}

// The definition is unbound first, while the grid, the scale and the column list it can reach
// through the view are still there.
UMatrixView::~UMatrixView() {
    bindDefinition(nullptr);
    if (rowScale) {
        rowScale->removeDependent(this);
        rowScale->release();
    }
    if (columnList) {
        columnList->removeDependent(this);
        columnList->release();
    }
    // Messages still queued for this view are dropped, so none is delivered to a destroyed object.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<CmObject*>(this));
}

// Takes over the reference in next without adding one. Null only unbinds the current definition,
// which is how the destructor uses it.
void UMatrixView::bindDefinition(UMatrixDef* next) {
    if (next == definition) return;
    if (UMatrixDef* old = definition) {
        // Cleared before the old definition is told, so a call it makes back into the view finds
        // no definition. The release comes last because setMatrixView still needs the object.
        definition = nullptr;
        old->setMatrixView(nullptr);
        old->release();
    }
    definition = next;
    if (definition) definition->setMatrixView(this);
}

int32 UMatrixView::getColumnCount() const {
    return columnList->getColumnCount();
}

// The height left for rows: a client height of 300 with a bar of 16 and a header of 20 gives 264.
int32 UMatrixView::viewportHeight() const {
    int32 height = getClientHeight();
    if (UView* bar = getHorizontalBar()) height -= bar->getFrameRect().rect.getHeight();
    if (UView* header = getHeaderView()) height -= header->getFrameRect().rect.getHeight();
    return height;
}

// Computes the frame the grid should have. The current left and top are kept, so a scrolled grid
// stays where it is and only its size changes.
URect& UMatrixView::getContentRect(URect& out) const {
    const FRect& frame = grid->getFrameRect().rect;
    int32 rowsEnd = 0;
    // The start of the item just past the last row is the end of all rows.
    rowScale->getItemStart(rowCount, rowsEnd);
    int32 visibleWidth = 0;
    for (int32 i = 0; i < columnList->getColumnCount(); ++i)
        if (const UColumn* column = columnList->getColumn(i))
            if (column->isVisible()) visibleWidth += column->getWidth();
    const int32 width = std::max(visibleWidth, getAvailableWidth());
    // Short tables still fill the view, less one default row: with rowsEnd 48, a viewport of 264
    // and a row size of 16, the height is 248. A negative result is cut to 0 in the next
    // statement.
    const int32 height = std::max(rowsEnd, viewportHeight() - rowScale->getDefaultSize());
    out.rect = FRect(frame.left, frame.top, frame.left + width, frame.top + std::max(0, height));
    return out;
}

void UMatrixView::sizeGridToContent() {
    URect content;
    getContentRect(content);
    if (content.rect != grid->getFrameRect().rect) grid->setSize(content, false);
}

// The grid is sized before the ranges are recalculated, since the scroll ranges depend on its
// size.
void UMatrixView::updateContentSize() {
    sizeGridToContent();
    recalculateRanges();
    invalidate();
}

// Deferred, unlike a direct notify call, so dependents do not run in the middle of a row
// operation.
void UMatrixView::announceChange() {
    notifyChangedLater(kChangedMessage);
}

// A negative or unchanged count does nothing. The row to select is chosen while the old count and
// bits still exist, but selected only after the new count is stored, because selectRow rejects
// rows outside it.
void UMatrixView::setRowCount(int32 count) {
    if (count < 0 || count == rowCount) return;
    const StyleBits style = getStyle();
    int32 pick = -1;
    if (count > 0) {
        if (style & kMatrixDefinitionSelection) {
            // Without a focus row, the focus goes to the first row the definition reports as
            // selected.
            if (grid->getFocusRow() == -1) {
                for (int32 r = 0; r < count; ++r)
                    if (definition->isRowSelected(r)) {
                        grid->setFocusRow(r);
                        break;
                    }
            }
            if ((style & kMatrixSelectAlways) && rowCount == 0) {
                bool any = false;
                for (int32 r = 0; r < count && !any; ++r) any = definition->isRowSelected(r);
                // Filling an empty table that must have a selection picks row 0, unless the
                // definition already has a selected row.
                if (!any) pick = 0;
            }
        } else if (style & kMatrixSelectAlways) {
            if (rowCount == 0) {
                pick = 0;
            } else if (count < rowCount) {
                const int32 lowest = selection.findFirstSet();
                // Shrinking from 10 to 5 rows with only row 8 selected picks row 4. With rows 2
                // and 8 selected, row 2 survives and nothing is picked; with no selection,
                // findFirstSet is negative and nothing is picked either.
                if (lowest >= count) pick = count - 1;
            }
        }
    }
    rowCount = count;
    selection.setSize(static_cast<uint32>(count));
    // Focus and anchor must not point past the last row; with a count of 0 both are cleared.
    if (grid->getFocusRow() >= count) grid->setFocusRow(-1);
    if (grid->getAnchorRow() >= count) grid->setAnchorRow(-1);
    if (pick >= 0) {
        // selectRow moves the focus only when there is none, so it is cleared first to make it
        // follow the picked row.
        grid->setFocusRow(-1);
        selectRow(pick);
    }
    sizeGridToContent();
    recalculateRanges();
    updateAutomaticBars();
    // Sized a second time because updateAutomaticBars may show or hide a bar, which changes the
    // viewport height used by getContentRect.
    sizeGridToContent();
    invalidate();
    announceChange();
}

void UMatrixView::setRowHeight(int32 height) {
    rowScale->setDefaultSize(std::max(1, height));
    updateContentSize();
    grid->invalidate();
}

int32 UMatrixView::getRowHeight() const {
    return rowScale->getDefaultSize();
}

bool UMatrixView::isRowSelected(int32 row) const {
    // Checked before the cast, which would turn -1 into a huge bit index.
    if (row < 0) return false;
    if (getStyle() & kMatrixDefinitionSelection) return definition->isRowSelected(row);
    return selection.getBit(static_cast<uint32>(row));
}

// Rows outside 0..rowCount-1 are ignored before anything is deselected. In the exclusive style the
// old selection goes first, which also clears the focus, so the new row receives it.
void UMatrixView::selectRow(int32 row) {
    if (row < 0 || row >= rowCount) return;
    const StyleBits style = getStyle();
    if (style & kMatrixExclusive) deselectAll();
    if (style & kMatrixDefinitionSelection) {
        // The definition holds the state in this mode: the view sets no bit, repaints nothing and
        // announces nothing itself.
        definition->selectRow(row);
        if (grid->getFocusRow() == -1) grid->setFocusRow(row);
        return;
    }
    // Only the first row of a selection becomes the anchor; rows added later leave it in place.
    // This must be tested before the bit is set.
    if (selection.isEmpty()) grid->setAnchorRow(row);
    selection.setBit(static_cast<uint32>(row));
    definition->selectRow(row);
    if (grid->getFocusRow() == -1) grid->setFocusRow(row);
    grid->invalidateRow(row);
    announceChange();
}

// Deselects before the range check in the other overload, so an invalid row with exclusive set
// leaves nothing selected.
void UMatrixView::selectRow(int32 row, bool exclusive) {
    if (exclusive) deselectAll();
    selectRow(row);
}

void UMatrixView::deselectRow(int32 row) {
    if (row < 0) return;
    if (getStyle() & kMatrixDefinitionSelection) {
        definition->deselectRow(row);
        return;
    }
    // A row past the end holds no bit: clearing it must not grow the selection beyond the rows.
    if (static_cast<uint32>(row) < selection.getSize()) selection.clearBit(static_cast<uint32>(row));
    // A row that loses its selection also gives up the focus, and the next selectRow can then
    // place it anew.
    if (grid->getFocusRow() == row) grid->setFocusRow(-1);
    definition->deselectRow(row);
    grid->invalidateRow(row);
    announceChange();
}

namespace {

// Switches the window's update collection on for a batch of row changes and back after.
class MatrixCollectedUpdates {
public:
    // A view that is not attached has no window to batch for, and the object then does nothing.
    explicit MatrixCollectedUpdates(UView* view) : window(view->isAttached() ? view->getWindow() : nullptr) {
        if (window) {
            wasCollecting = window->isCollectingUpdates();
            window->setCollectRedraw(true);
        }
    }
    ~MatrixCollectedUpdates() {
        // Batches can nest, as when selectRow calls deselectAll inside selectAll. An inner batch
        // finds collection already on and leaves it on, so only the outermost one switches it off
        // and redraws.
        if (!window || wasCollecting) return;
        window->setCollectRedraw(false);
        window->redraw();
    }
    MatrixCollectedUpdates(const MatrixCollectedUpdates&) = delete;
    MatrixCollectedUpdates& operator=(const MatrixCollectedUpdates&) = delete;

private:
    UWindow* window;
    bool wasCollecting = false;
};

} // namespace

// Rows already selected are skipped, so they cause no second call to the definition.
void UMatrixView::selectAll() {
    MatrixCollectedUpdates batch(this);
    for (int32 r = 0; r < rowCount; ++r)
        if (!isRowSelected(r)) selectRow(r);
}

void UMatrixView::deselectAll() {
    {
        MatrixCollectedUpdates batch(this);
        if (getStyle() & kMatrixDefinitionSelection) {
            for (int32 r = 0; r < rowCount; ++r)
                if (definition->isRowSelected(r)) deselectRow(r);
        } else {
            // The search restarts after each row because deselectRow clears the bit just found;
            // that clearing is what ends the loop.
            for (int32 r = selection.findFirstSet(); r >= 0 && r < rowCount; r = selection.findFirstSet())
                deselectRow(r);
        }
    }
    // The focus is dropped even if no row was selected, and its old row is repainted so that the
    // focus mark disappears. The inner block has ended by now, so this falls outside the batch.
    const int32 old = grid->getFocusRow();
    grid->setFocusRow(-1);
    if (old >= 0) grid->invalidateRow(old);
}

int32 UMatrixView::getFirstSelectedRow() const {
    if (getStyle() & kMatrixDefinitionSelection) {
        for (int32 r = 0; r < rowCount; ++r)
            if (definition->isRowSelected(r)) return r;
        return -1;
    }
    const int32 first = selection.findFirstSet();
    return first >= 0 ? first : -1;
}

int32 UMatrixView::countSelectedRows() const {
    if (getStyle() & kMatrixDefinitionSelection) {
        int32 count = 0;
        for (int32 r = 0; r < rowCount; ++r) count += definition->isRowSelected(r) ? 1 : 0;
        return count;
    }
    return static_cast<int32>(selection.countSetBits());
}

void UMatrixView::makeCellVisible(int32 columnIndex, int32 row) {
    grid->makeCellVisible(columnIndex, row);
}

void UMatrixView::makeRowVisible(int32 row) {
    if (row >= 0 && row < rowCount) grid->makeCellVisible(0, row);
}

// A scrolled grid has a negative top, so its negation is the distance scrolled: a top of -40 looks
// up the item at 40.
int32 UMatrixView::getTopRow() const {
    int32 index = 0;
    rowScale->getItemAt(-grid->getFrameRect().rect.top, index);
    return std::max(0, index);
}

int32 UMatrixView::countVisibleRows() const {
    // Integer division drops a partly visible row: a clip height of 100 with rows of 16 gives 6.
    // The inner maximum guards against division by zero.
    return std::max(0, getClipHeight() / std::max(1, getRowHeight()));
}

void UMatrixView::redrawRow(int32 row) {
    if (row == -1) {
        URect visible;
        if (getVisibleClientRect(visible)) redrawRect(visible);
        return;
    }
    if (row >= 0 && row < rowCount) grid->invalidateRow(row);
}

// Works from the view's own selection bits. The caller receives the reference to the new bitmap.
UBitmap* UMatrixView::createDragImage() {
    const int32 first = selection.findFirstSet();
    if (first < 0 || first >= rowCount) return nullptr;
    const int32 height = getRowHeight();
    // With 25 selected rows of height 16, the image is limited to 20 rows and is 320 pixels high.
    const int32 rows = std::min(static_cast<int32>(selection.countSetBits()), kDragImageRows);
    const int32 width = getClientWidth();
    auto* bitmap = new UBitmap(UPoint(width, height * rows), 0);
    if (!bitmap->isValid()) {
        bitmap->release();
        return nullptr;
    }
    UOffscreen port(bitmap, nullptr);
    if (UScheme* scheme = getScheme()) port.setFont(scheme->getFont(kListFont));
    int32 y = 0;
    // Selected rows are packed without the gaps between them: rows 3 and 7 are drawn at y 0 and
    // one row height below.
    for (int32 r = first; r < rowCount && y < height * rows; ++r) {
        if (!selection.getBit(static_cast<uint32>(r))) continue;
        definition->drawCell(port, URect(FRect(0, y, width, y + height)), 0, r);
        y += height;
    }
    return bitmap;
}

void UMatrixView::setRowScale(UScale* scale) {
    if (!scale || scale == rowScale) return;
    // The new scale is referenced before the old one is released; the old one loses its dependent
    // first, so it keeps no pointer to the view.
    scale->addRef();
    rowScale->removeDependent(this);
    rowScale->release();
    rowScale = scale;
    rowScale->addDependent(this);
}

void UMatrixView::setDefinition(UMatrixDef* next) {
    if (!next || next == definition) return;
    bindDefinition(next);
}

bool UMatrixView::getCellRect(int32 columnIndex, int32 row, URect& out) const {
    return grid->getCellRect(columnIndex, row, out);
}

bool UMatrixView::hitTestCell(const UPoint& where, int32& column, int32& row) const {
    // Both results start at -1 and stay so when the point is outside the visible grid.
    column = -1;
    row = -1;
    // A copy is converted, so the caller's point is unchanged.
    UPoint local(where);
    // View client coordinates to the grid's: through the clip view and the grid's frame.
    if (UScrollClient* clip = getClipView()) {
        clip->parentToClient(local);
        grid->parentToClient(local);
        URect visible;
        // Cells scrolled out of sight still have grid coordinates, so the point must also lie in
        // the visible part.
        if (!grid->getVisibleClientRect(visible) || !visible.rect.pointInside(local.toPoint())) return false;
    }
    URect cell;
    return grid->cellAt(local, column, row, cell);
}

void UMatrixView::setColumnList(UColumnList* list) {
    if (!list) return;
    if (list == columnList) {
        // The view holds this list already: the reference handed over is one too many.
        list->release();
        return;
    }
    columnList->removeDependent(this);
    columnList->release();
    columnList = list;
    columnList->addDependent(this);
    // Called directly so that the new list goes through the same layout path as a change within
    // the current one.
    notify(columnList, UColumnList::kChangedMessage);
    if (UView* header = getHeaderView()) {
        // The header shows the new columns, not the ones the view was made with.
        if (header->isTypeOf("UColumnView")) static_cast<UColumnView*>(header)->setColumnList(columnList);
        header->invalidate();
    }
}

void UMatrixView::setEditControl(UView* control, bool takeFocus) {
    grid->setEditControl(control, takeFocus, true);
}

UView* UMatrixView::getEditControl() const {
    return grid->getEditControl();
}

// The edit is given its font, colour and receiver before it is handed to the grid, which then
// gives it the focus.
bool UMatrixView::editCellText(const URect& cell, const char16* text, CmObject* target, int32 tag, int32) {
    auto* edit = new UTextEdit(cell, 1, text, nullptr);
    if (UScheme* scheme = getScheme()) edit->setFont(scheme->getFont(kListFont));
    edit->setBackgroundColor(grid->getColor(UMatrixDef::kBackColor));
    edit->setController(target, tag);
    setEditControl(edit, true);
    return true;
}

int32 UMatrixView::getAvailableWidth() const {
    int32 width = getClientWidth();
    // The bar's width is reserved whenever the style asks for a vertical bar, whether or not it is
    // showing: a client width of 300 and a metric of 16 leave 284.
    if (getStyle() & kMatrixVScroll) width -= matrixSchemeMetric(*this, kScrollBarWidthMetric, 0);
    return width;
}

bool UMatrixView::isLastColumnExtended() const {
    // A single visible column counts as extended even without the style bit.
    return (getStyle() & kMatrixExtendLastColumn) || columnList->getVisibleColumnCount() == 1;
}

void UMatrixView::notify(CmObject* sender, int32 message) {
    // Messages from other senders are not about layout; they go to the scroll view and then to the
    // definition.
    if (sender != columnList && sender != rowScale) {
        UScrollView::notify(sender, message);
        if (definition) definition->notify(sender, message);
        return;
    }
    if (!grid) return;
    // The definition hears of sorting and of widths set by code before the grid is laid out; other
    // list changes are not passed on.
    if (sender == columnList && (columnList->getFlags() & kMatrixForwardedChanges) && definition)
        definition->notify(sender, message);
    MatrixCollectedUpdates batch(this);
    URect content;
    getContentRect(content);
    if (content.rect != grid->getFrameRect().rect) {
        grid->setSize(content, false);
        recalculateRanges();
    }
    // A transparent table does not cover what lies behind it, so the whole view is repainted
    // instead of letting the grid update itself.
    if (getStyle() & kMatrixTransparent)
        invalidate();
    else
        grid->notify(sender, message);
}

bool UMatrixView::activate(bool active) {
    return UScrollView::activate(active);
}

void UMatrixView::setEnabled(bool enabled) {
    UScrollView::setEnabled(enabled);
    if ((options & kMatrixColorsOnEnable) && definition) definition->updateColors();
}

void UMatrixView::setName(const char16* text) {
    // With exactly one column, the header's only title doubles as the view's name, so both are
    // changed together.
    if (getHeaderView() && columnList->getColumnCount() == 1) {
        if (UColumn* only = columnList->getColumn(0)) only->setName(text);
        getHeaderView()->invalidate();
    }
    UScrollView::setName(text);
}

// Gives the width difference to the first visible column with the stretch flag. Without such a
// column or without a header nothing changes.
void UMatrixView::fitStretchColumn() {
    UColumn* stretch = nullptr;
    for (int32 i = 0; i < columnList->getColumnCount() && !stretch; ++i)
        if (UColumn* column = columnList->getColumn(i))
            if (column->isVisible() && (column->getFlags() & kMatrixStretchColumnFlag)) stretch = column;
    UView* header = getHeaderView();
    if (!stretch || !header) return;
    const int32 available = getAvailableWidth();
    const int32 headerWidth = header->getClientWidth();
    URect shown;
    const int32 visible = header->getVisibleClientRect(shown) ? shown.rect.getWidth() : 0;
    // With 300 available, a header showing only 260 makes the column 40 wider. If it shows all 300
    // but is 340 wide itself, the change is -40. The column never goes below its minimum width.
    const int32 change = visible < available ? available - visible : available - headerWidth;
    stretch->setWidth(std::max(stretch->getMinWidth(), stretch->getWidth() + change));
    header->invalidate();
}

// Column widths are adjusted before the content rectangle is computed, because that rectangle is
// built from them.
bool UMatrixView::resized(const URect& oldClient) {
    if (UView* header = getHeaderView()) {
        if (columnList->getFlags() & kMatrixStretchListFlag) {
            fitStretchColumn();
        } else if (isLastColumnExtended()) {
            URect shown;
            const int32 headerWidth = header->getClientWidth();
            const int32 total = columnList->getTotalWidth();
            // Adjusts only when the header is visible across its full width and the columns do not
            // already fill it.
            if (header->getVisibleClientRect(shown) && shown.rect.getWidth() == headerWidth &&
                total != headerWidth) {
                UColumn* last = nullptr;
                for (int32 i = columnList->getColumnCount() - 1; i >= 0 && !last; --i)
                    if (UColumn* column = columnList->getColumn(i))
                        if (column->isVisible()) last = column;
                if (last && !(last->getFlags() & kMatrixFixedWidthFlag))
                    last->setWidth(std::max(last->getMinWidth(), last->getWidth() + headerWidth - total));
                header->invalidate();
            }
        }
    }
    if (!grid) return UScrollView::resized(oldClient);
    URect content;
    getContentRect(content);
    // Only the sizes are compared; if they match, the scroll view's own handling is enough.
    if (content.rect.getWidth() == grid->getFrameRect().rect.getWidth() &&
        content.rect.getHeight() == grid->getFrameRect().rect.getHeight())
        return UScrollView::resized(oldClient);
    const bool result = UScrollView::resized(oldClient);
    // The base class may have changed the frame or the bars, so the content is measured again
    // after it.
    sizeGridToContent();
    recalculateRanges();
    URect after;
    getContentRect(after);
    if (after.rect != grid->getFrameRect().rect && getWindow()) redrawRow(-1);
    return result;
}

int32 UMatrixView::getFocusRow() const {
    return grid->getFocusRow();
}

void UMatrixView::setFocusRow(int32 row) {
    grid->setFocusRow(row);
    grid->setAnchorRow(row);
}

void UMatrixView::setFocusRowIfDefinitionSelection(int32 row) {
    // Does nothing when the view keeps the selection itself, and unlike setFocusRow it leaves the
    // anchor alone.
    if (getStyle() & kMatrixDefinitionSelection) grid->setFocusRow(row);
}

int32 UMatrixView::getFocusColumn() const {
    return grid->getFocusColumn();
}

void UMatrixView::setFocusColumn(int32 id) {
    grid->setFocusColumn(id);
}
