// The cell grid's input: clicks and drag selection, hover, keys (row selection, cell focus and
// moving on while editing), the focus hand-over between grids, drops and messages.
#include "sequencer/ui/controls/lists/umatrixclient.h"

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/displays/uscale.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

namespace {

constexpr int32 kGridRightButton = 4;
constexpr int32 kGridInputDialogType = 2;

// Keeps an object alive while a handler that may let it go runs.
class MatrixInputKeepAlive {
public:
    // The object is used unchecked, so it must not be null. The reference taken here goes back
    // when the scope ends, on any return path.
    explicit MatrixInputKeepAlive(CmObject* object) : object(object) { object->addRef(); }
    ~MatrixInputKeepAlive() { object->release(); }
    MatrixInputKeepAlive(const MatrixInputKeepAlive&) = delete;
    MatrixInputKeepAlive& operator=(const MatrixInputKeepAlive&) = delete;

private:
    CmObject* object;
};

// Without a controller the answer is 0, so the click is handled as one with no modifier held.
int32 gridModifiersNow() {
    UController* ui = UController::instance();
    return ui ? ui->getModifiers() : 0;
}

// Tells window what a dialog button with this tag would: a modal dialog ends with the tag (its
// OK or its Cancel); another window hears the change of a pressed button value with the tag.
void sendGridDialogEnd(UWindow* window, int32 tag) {
    if (auto* dialog = dynamic_cast<UModalDialog*>(window)) {
        dialog->endDialog(tag);
        return;
    }
    // The value exists for this one notification: the window receives it with the tag and the
    // pressed flag set, and the reference held here is released right after.
    auto* value = new UValue;
    value->setTag(tag);
    value->setFlag(UValue::kBoolOn, true);
    window->notify(value, UValue::kChanged);
    value->release();
}

// While editing, Left and Right are not navigation keys, so onKeyDown sends them to viewKey and
// leaves the edit control open. Tab, Home, End, Up, Down and the page keys count in both states.
bool isGridNavigationKey(uint8 key, bool editing) {
    switch (key) {
    case UKeyCode::kTab:
    case UKeyCode::kEnd:
    case UKeyCode::kHome:
    case UKeyCode::kUp:
    case UKeyCode::kDown:
    case UKeyCode::kPageUp:
    case UKeyCode::kPageDown:
        return true;
    case UKeyCode::kLeft:
    case UKeyCode::kRight:
        return !editing;
    default:
        return false;
    }
}

} // namespace

// Counts whole rows in the visible part of the grid: 205 pixels at a row height of 20 give 10.
// Both limits of 1 matter: the inner one prevents a division by zero, the outer one makes a page
// at least one row when the view is lower than a row.
int32 UMatrixClient::rowsPerPage() const {
    URect visible;
    const int32 height = getVisibleClientRect(visible) ? visible.rect.getHeight() : getClientHeight();
    return std::max(1, height / std::max(1, view->getRowHeight()));
}

// The row scale turns the top of the visible area into a row. When nothing is visible, or the
// scale answers a negative row, the result is row 0.
int32 UMatrixClient::topRow() const {
    URect visible;
    int32 index = 0;
    if (getVisibleClientRect(visible)) view->getRowScale()->getItemAt(visible.rect.top, index);
    return std::max(0, index);
}

// With 10 rows per page and row 20 on top, down lands on row 30 and up on row 11; among 25 rows,
// down stops at 24. The start is the top visible row, not the focus row, so repeated calls without
// scrolling give the same row. With no rows, down would give -1; onKeyDown ends before paging in
// that case.
int32 UMatrixClient::pageRow(bool down) const {
    if (down) return std::min(view->getRowCount() - 1, topRow() + rowsPerPage());
    return std::max(0, topRow() - rowsPerPage() + 1);
}

bool UMatrixClient::closeWindowAccepted(UWindow* window) {
    if (!window) return false;
    // The modal dialog is tested first and ends with its OK tag. A popup is closed through a
    // posted request, because this runs inside a mouse or key handler of a grid in that window.
    if (dynamic_cast<UModalDialog*>(window)) {
        sendGridDialogEnd(window, UModalDialog::kOkTag);
        return true;
    }
    if (window->isTypeOf("UPopupWindow", true)) {
        UWindow::postClose(window);
        return true;
    }
    return false;
}

// ---- mouse ----

bool UMatrixClient::onMouseDown(const UPoint& where) {
    // UView gets the press first, and a press it takes ends here, before the definition or the
    // selection is involved.
    if (UView::onMouseDown(where)) return true;
    UMatrixDef* def = view->getDefinition();
    if (!def) return false;
    // The definition may replace the rows or the view may go while the click runs.
    MatrixInputKeepAlive hold(this);
    // The definition sees the press before the enabled check, so it hears of clicks on a disabled
    // grid too. If it leaves the press alone, a disabled grid swallows it without changing
    // anything.
    if (def->onMouseDown(where)) return true;
    if (!isEnabled()) return true;
    const UMatrixView::StyleBits style = view->getStyle();
    const int32 options = view->getOptions();
    int32 c = -1;
    int32 r = -1;
    URect cell;
    if (!cellAt(where, c, r, cell)) {
        closeEditControl();
        // A press outside the cells reports row and column -1. The edit request then carries an
        // empty rectangle and row -1; its column is 0 when the press lies within the height of the
        // rows and not left of them, otherwise -1. If the definition declines, the selection is
        // cleared, provided the view allows multiple selection and doesn't insist on a selected
        // row.
        def->cellActivated(-1, -1, false);
        const bool withinRows = where.y >= 0 && where.y < rowTop(view->getRowCount());
        if (def->editCell(URect(), withinRows && where.x >= 0 ? 0 : -1, -1, false)) return true;
        if ((style & UMatrixView::kMatrixEditMultiSelection) && !(style & UMatrixView::kMatrixSelectAlways))
            view->deselectAll();
        return false;
    }
    // Mind the argument order: cellActivated takes the row first, while canFocusCell and editCell
    // take the column first.
    def->cellActivated(r, c, true);
    closeEditControl();
    // Read before the selection changes below, since the edit decision at the end depends on
    // whether the row was selected before this click.
    const bool wasSelected = view->isRowSelected(r);
    bool multiClick = false;
    // A select column of -1 lets a click in any column select the row. Otherwise a click in
    // another column skips selection and may move the cell focus instead.
    const bool selects = (style & UMatrixView::kMatrixSelect) &&
                         (view->getSelectColumn() == -1 || view->getSelectColumn() == c);
    if (selects) {
        const int32 mods = gridModifiersNow() & (UKeyCode::kShift | UKeyCode::kControl);
        UController* ui = UController::instance();
        const bool rightButton = ui && ui->getMouseEventButtons() == kGridRightButton;
        // A press on an already selected row keeps the whole selection when multiple selection is
        // on or the right button is used, so that a context menu or an edit can apply to all the
        // selected rows.
        const bool keepMulti =
            wasSelected && ((style & UMatrixView::kMatrixEditMultiSelection) || rightButton);
        // Remembers that several rows were kept selected. If no edit starts from this click, the
        // end of the method reduces the selection to the clicked row.
        multiClick =
            keepMulti &&
            ((style & UMatrixView::kMatrixEditMultiSelection) || (style & UMatrixView::kMatrixClickSelect)) &&
            view->countSelectedRows() > 1;
        int32 endRow = r;
        // The order of the cases matters: plain click selection comes before toggling, toggling
        // before Control, and what is left, including Shift without toggling, goes to
        // runDragSelection, the one case that follows the pointer.
        if ((style & UMatrixView::kMatrixClickSelect) && mods == 0) {
            if (!keepMulti) {
                view->deselectAll();
                view->selectRow(r);
            }
        } else if (options & UMatrixView::kMatrixToggleSelection) {
            // In a toggling view a click on a selected row deselects it. On an unselected row, the
            // others are cleared first in an exclusive view, or with kMatrixToggleExclusive unless
            // Control is held.
            if (view->isRowSelected(r)) {
                view->deselectRow(r);
            } else if ((style & UMatrixView::kMatrixExclusive) ||
                       (!(mods & UKeyCode::kControl) && (options & UMatrixView::kMatrixToggleExclusive))) {
                view->deselectAll();
                view->selectRow(r);
            } else {
                view->selectRow(r);
            }
        } else if (mods & UKeyCode::kControl) {
            if (view->isRowSelected(r)) {
                // In an exclusive view that must keep a selection, a Control click on the selected
                // row changes nothing, as deselecting it would leave no row selected.
                if (!((style & UMatrixView::kMatrixExclusive) && (style & UMatrixView::kMatrixSelectAlways)))
                    view->deselectRow(r);
            } else {
                if (style & UMatrixView::kMatrixExclusive) view->deselectAll();
                view->selectRow(r);
            }
        } else {
            endRow = runDragSelection(r, mods, keepMulti);
        }
        // A drag that ended on another row, or a click with Shift or Control, was about selection
        // alone, so it neither closes the window nor starts an edit.
        if (endRow != r || mods != 0) return true;
    } else if ((style & UMatrixView::kMatrixCellFocus) && (c != focusColumn || r != focusRow)) {
        // A cell that refuses the focus consumes the click and leaves the old focus cell in place.
        // Once accepted, the old row and the new row are both redrawn so that the focus mark
        // moves.
        if (!def->canFocusCell(c, r)) return true;
        const int32 oldRow = focusRow;
        const int32 oldColumn = focusColumn;
        focusColumn = c;
        focusRow = r;
        if (oldRow >= 0) invalidateRow(oldRow);
        if (oldRow != r || oldColumn != c) invalidateRow(r);
    }
    if (style & UMatrixView::kMatrixClose) {
        UController* ui = UController::instance();
        if (UWindow* window = getWindow())
            if (ui && ui->isDoubleClick() && closeWindowAccepted(window)) return true;
    }
    // After the cell focus branch above has run, the focus column already equals c, so no second
    // redraw is requested here.
    const int32 oldColumn = focusColumn;
    focusColumn = c;
    focusRow = r;
    if (oldColumn != c) invalidateRow(r);
    // With kMatrixEditSelectedOnly, the first click on a row selects it and a later click edits. A
    // click in the column with id 0 can still edit at once if kMatrixEditFirstColumn is set. The
    // test is on the column id, not on its position.
    const bool edits = wasSelected || !(options & UMatrixView::kMatrixEditSelectedOnly) ||
                       (c == 0 && (options & UMatrixView::kMatrixEditFirstColumn));
    if (!edits) return true;
    // When the definition accepts the edit, the same press goes through UView again, as an edit
    // control may now lie under the pointer as a subview.
    if (def->editCell(cell, c, r, false)) {
        UView::onMouseDown(where);
        return true;
    }
    if (multiClick) {
        view->deselectAll();
        view->selectRow(r);
    }
    return false;
}

// Runs its own loop until the mouse buttons are up, pumping events itself. Each pass scrolls to
// the current row, adjusts the selection for the step from prev to r, redraws and reads the
// pointer. A prev of -1 marks the first pass, which handles the click itself.
int32 UMatrixClient::runDragSelection(int32 startRow, int32 modifiers, bool keepMulti) {
    const UMatrixView::StyleBits style = view->getStyle();
    view->setDragSelecting(true);
    UWindow* window = isAttached() ? getWindow() : nullptr;
    // If someone else is already collecting updates on the window, the loop leaves that collection
    // open and doesn't redraw. Otherwise each pass ends its own collection and redraws once.
    const bool wasCollecting = window && window->isCollectingUpdates();
    UController* ui = UController::instance();
    // Holds the rows of the Shift range that were selected before the click. When the drag later
    // shrinks the range, these rows are not deselected.
    BitSet recorded;
    int32 prev = -1;
    int32 r = startRow;
    while (true) {
        if (window) window->setCollectRedraw(true);
        bool scrolled = false;
        if (r != prev && prev != -1) {
            URect cell;
            if (getCellRect(0, r, cell)) {
                // Moving down, the target is one pixel just below the row's right end, so the row
                // comes into view completely; moving up, it is the row's top left pixel.
                const URect target =
                    prev < r
                        ? URect(FRect(cell.rect.right - 1, cell.rect.bottom + 1, cell.rect.right,
                                      cell.rect.bottom + 2))
                        : URect(FRect(cell.rect.left, cell.rect.top, cell.rect.left + 1, cell.rect.top + 1));
                scrolled = makeRectVisible(target, 0);
            }
        }
        const uint32 scrollTime = scrolled ? UController::getTickCount() : 0;
        // In an exclusive view the selection follows the pointer: the first pass clears
        // everything, later passes clear just the row left behind. If the row is already selected,
        // nothing is cleared.
        if (style & UMatrixView::kMatrixExclusive) {
            if (!view->isRowSelected(r)) {
                if (prev == -1)
                    view->deselectAll();
                else
                    view->deselectRow(prev);
            }
            view->selectRow(r);
        } else if (prev == -1 && (modifiers & UKeyCode::kShift) && anchorRow >= 0) {
            const int32 low = std::min(anchorRow, r);
            const int32 high = std::max(anchorRow, r);
            for (int32 i = low; i <= high; ++i)
                if (view->isRowSelected(i)) recorded.setBit(static_cast<uint32>(i));
            const int32 count = view->getRowCount();
            for (int32 i = 0; i < count; ++i) {
                const bool inside = i >= low && i <= high;
                if (inside && !view->isRowSelected(i))
                    view->selectRow(i);
                else if (!inside && view->isRowSelected(i))
                    view->deselectRow(i);
            }
        } else if (prev == -1) {
            if (!keepMulti) {
                view->deselectAll();
                view->selectRow(r);
            }
        } else if (r != prev) {
            // The whole stretch from prev to r is walked, since a fast pointer can skip rows. With
            // anchor 3, moving from 3 to 6 selects 4, 5 and 6; going back to 4 deselects 6 and 5.
            // Jumping from 5 to 1 deselects 5 and 4, then selects 2 and 1. The anchor row itself
            // is not touched.
            const int32 anchor = anchorRow;
            if (prev < r) {
                for (int32 i = prev; i <= r; ++i) {
                    if (i < anchor && i < r && !recorded.getBit(static_cast<uint32>(i))) view->deselectRow(i);
                    if (i > anchor && i > prev) view->selectRow(i);
                }
            } else {
                for (int32 i = prev; i >= r; --i) {
                    if (i > anchor && i > r && !recorded.getBit(static_cast<uint32>(i))) view->deselectRow(i);
                    if (i < anchor && i < prev) view->selectRow(i);
                }
            }
        }
        if (window && !wasCollecting) {
            window->setCollectRedraw(false);
            window->redraw();
        }
        if (scrolled) {
            // Limits the scrolling speed: if the pass took 30 ms after scrolling, it sleeps for
            // the other 70. The unsigned difference stays right when the tick counter wraps
            // around.
            const uint32 passed = UController::getTickCount() - scrollTime;
            if (passed < uint32(kAutoScrollInterval))
                UController::sleep(static_cast<int32>(kAutoScrollInterval - passed));
        }
        prev = r;
        UPoint where;
        // A pointer outside the cells leaves r as it was, so the drag stays on the last row it
        // hit.
        if (getMousePosition(where)) {
            int32 c = -1;
            int32 hit = -1;
            URect cell;
            if (cellAt(where, c, hit, cell)) r = hit;
        }
        // The buttons are read after the pointer, so a plain click runs a single pass. Without a
        // controller there is no way to pump events, and the loop ends after one pass too.
        if (getMouseButtons() == 0 || !ui) break;
        ui->flushEvents();
    }
    view->setDragSelecting(false);
    return r;
}

bool UMatrixClient::onMouseMove(const UPoint& where) {
    UMatrixDef* def = view->getDefinition();
    if (!def || !isEnabled()) return false;
    int32 c = -1;
    int32 r = -1;
    URect cell;
    if (!cellAt(where, c, r, cell)) return false;
    return def->onMouseOver(c, r);
}

bool UMatrixClient::onMouseEnter(const UPoint&) {
    return true;
}

bool UMatrixClient::onMouseExit(const UPoint&) {
    // Row and column -1 tell the definition that no cell is under the pointer any more.
    if (UMatrixDef* def = view->getDefinition())
        if (isEnabled()) def->onMouseOver(-1, -1);
    return true;
}

// ---- keys ----

bool UMatrixClient::viewKey(const UKeyCode& key) {
    // The qualified call runs UScrollView's handler even where UMatrixView has one of its own,
    // whereas onKeyUp below dispatches to the view's own override.
    return view->UScrollView::onKeyDown(key);
}

bool UMatrixClient::onKeyUp(const UKeyCode& key) {
    return view->onKeyUp(key);
}

bool UMatrixClient::onKeyDown(const UKeyCode& key) {
    UMatrixDef* def = view->getDefinition();
    if (!def) return false;
    MatrixInputKeepAlive hold(this);
    // The definition has first say on a key, then the type-ahead selector. The grid's own keys
    // come after both, so either can take any of them over.
    if (def->onKeyDown(key)) return true;
    if (keySelector && keySelector->onKey(key)) return true;
    const UMatrixView::StyleBits style = view->getStyle();
    const int32 options = view->getOptions();
    const bool cellFocus = (style & UMatrixView::kMatrixCellFocus) != 0;
    const uint8 vk = key.virtualKey;
    if (vk == UKeyCode::kReturn || vk == UKeyCode::kEnter) {
        // In a closing view Return and Enter are consumed as soon as there is a window, even if it
        // is neither a modal dialog nor a popup.
        if (style & UMatrixView::kMatrixClose) {
            if (UWindow* window = getWindow()) {
                closeWindowAccepted(window);
                return true;
            }
        }
        if (!cellFocus) return false;
        // Enter, unlike Return, can be bound to a command. If a command is found, the key is left
        // unhandled here and no edit starts.
        if (vk == UKeyCode::kEnter)
            if (GCommandManager* commands = GCommandManager::instance())
                if (commands->findKeyCommand(key)) return false;
        if (focusColumn < 0 || focusRow < 0 || focusRow >= view->getRowCount()) return false;
        // getCellRect needs the position among the visible columns, while editCell needs the id. A
        // hidden focus column has no such position, so the key is left unhandled.
        const int32 index = visibleIndexOfId(focusColumn);
        URect cell;
        if (index < 0 || !getCellRect(index, focusRow, cell)) return false;
        return def->editCell(cell, focusColumn, focusRow, false);
    }
    // The modifiers must be exactly Control; with Shift held as well, the key falls through to
    // viewKey further down.
    if (vk == UKeyCode::kSpace && key.modifiers == UKeyCode::kControl) {
        if (!(options & UMatrixView::kMatrixToggleSelection)) return viewKey(key);
        // The row is kept in a local and written back to focusRow after deselecting, so the focus
        // stays on the toggled row whatever the view does to it meanwhile.
        const int32 row = focusRow;
        if (view->isRowSelected(row)) {
            view->deselectRow(row);
            focusRow = row;
            invalidateRow(row);
            view->notifyChangedLater(UMatrixView::kChangedMessage);
        } else {
            // An exclusive selection clears the other rows first, and the change is announced if
            // at least one row was really deselected.
            if ((style & UMatrixView::kMatrixExclusive) || (options & UMatrixView::kMatrixToggleExclusive)) {
                bool any = false;
                for (int32 i = 0; i < view->getRowCount(); ++i)
                    if (view->isRowSelected(i)) {
                        view->deselectRow(i);
                        invalidateRow(i);
                        any = true;
                    }
                focusRow = row;
                if (any) view->notifyChangedLater(UMatrixView::kChangedMessage);
            }
            view->selectRow(row);
        }
        view->makeCellVisible(-1, focusRow);
        return true;
    }
    if (vk == UKeyCode::kEscape) {
        if (style & UMatrixView::kMatrixClose) {
            if (UWindow* window = getWindow()) {
                sendGridDialogEnd(window, UModalDialog::kCancelTag);
                return true;
            }
        }
        return viewKey(key);
    }
    // From here on a key has no modifier or just Shift; Control with an arrow, for example, goes
    // to the scroll view.
    if (key.modifiers != 0 && key.modifiers != UKeyCode::kShift) return viewKey(key);
    if (!isGridNavigationKey(vk, editControl != nullptr)) return viewKey(key);
    // The navigation methods below rely on at least one row, for instance when clamping to
    // 0..last. An empty grid therefore ends here: it consumes the key, except Tab and a Left or
    // Right that the view passes on.
    if (view->getRowCount() <= 0) {
        if (vk == UKeyCode::kLeft && (options & UMatrixView::kMatrixPassLeft)) return false;
        if (vk == UKeyCode::kRight && (options & UMatrixView::kMatrixPassRight)) return false;
        return vk != UKeyCode::kTab;
    }
    // The open editor is closed and the focus taken back before moving on, since the next cell may
    // open an editor of its own.
    if (editControl) {
        closeEditControl();
        takeFocus();
        return keyEditNavigation(key);
    }
    // Row selection takes precedence over cell focus. A toggling view moves just the focus with
    // the keys, because its selection changes through Control+Space or clicks.
    if ((style & UMatrixView::kMatrixSelect) && !(options & UMatrixView::kMatrixToggleSelection))
        return keyRowNavigation(key);
    if (cellFocus) return keyCellNavigation(key);
    return viewKey(key);
}

namespace {

// The visible columns of a list in order, as ids.
int32 gridVisibleIdAt(UColumnList* list, int32 index) {
    // With columns 7, 3 (hidden) and 9, index 1 gives id 9, while gridListPositionOfId gives 2 for
    // it. The two counts must not be mixed: getCellRect takes the first, makeCellVisible the
    // second. An index past the visible columns gives -1.
    int32 seen = 0;
    for (int32 i = 0; i < list->getColumnCount(); ++i) {
        const UColumn* column = list->getColumn(i);
        if (!column || !column->isVisible()) continue;
        if (seen++ == index) return column->getNumber();
    }
    return -1;
}

// The position in the list (hidden columns counted) of the column with this id; 0 when none.
int32 gridListPositionOfId(UColumnList* list, int32 id) {
    for (int32 i = 0; i < list->getColumnCount(); ++i)
        if (const UColumn* column = list->getColumn(i))
            if (column->getNumber() == id) return i;
    return 0;
}

// One step to the previous or next cell in reading order, wrapping to the end of the row above or
// the start of the row below; the first and the last cell stay where they are.
void stepCellInReadingOrder(int32& column, int32& row, bool back, int32 columns, int32 last) {
    // Column is a position among the visible ones. With three columns, forward from column 2 of
    // row 0 leads to column 0 of row 1, and back from there returns to column 2 of row 0.
    if (back) {
        if (column > 0)
            --column;
        else if (row > 0) {
            column = columns - 1;
            --row;
        }
    } else {
        if (column < columns - 1)
            ++column;
        else if (row < last) {
            column = 0;
            ++row;
        }
    }
}

// One column to the left or right within the row; at the edge, passOn is set when the view's
// options hand the focus on that way. False when neither happened.
bool stepColumnOrPassOn(int32& column, bool back, int32 columns, int32 options, bool& passOn) {
    if (back ? column > 0 : column < columns - 1) {
        column += back ? -1 : 1;
        return true;
    }
    // Passing on also answers true but leaves the column unchanged, so callers must look at passOn
    // to tell it from a real step.
    if (options & (back ? UMatrixView::kMatrixPassLeft : UMatrixView::kMatrixPassRight)) {
        passOn = true;
        return true;
    }
    return false;
}

} // namespace

// Moves from cell to cell in the key's direction until the definition opens an editor, carrying
// selection and focus along. Cells that refuse are stepped over, and the next step starts from the
// refused cell.
bool UMatrixClient::keyEditNavigation(const UKeyCode& startKey) {
    UMatrixDef* def = view->getDefinition();
    UColumnList* list = view->getColumns();
    const int32 columns = list->getVisibleColumnCount();
    const int32 last = view->getRowCount() - 1;
    const int32 startColumn = focusColumn;
    const int32 startRow = focusRow;
    int32 column = std::max(0, visibleIndexOfId(focusColumn));
    int32 row = std::max(0, focusRow);
    // -2 can't match a real column or row, so the first pass is not mistaken for one that got
    // stuck.
    int32 triedColumn = -2;
    int32 triedRow = -2;
    const bool shift = (startKey.modifiers & UKeyCode::kShift) != 0;
    // The guard bounds the search by the number of cells: 4 rows of 3 columns allow 14 passes,
    // enough to try each cell once.
    for (int32 guard = 0; guard <= (last + 1) * std::max(1, columns) + 1; ++guard) {
        int32 nextColumn = column;
        int32 nextRow = row;
        switch (startKey.virtualKey) {
        case UKeyCode::kTab:
            stepCellInReadingOrder(nextColumn, nextRow, shift, columns, last);
            break;
        case UKeyCode::kUp:
            if (nextRow > 0) --nextRow;
            break;
        case UKeyCode::kDown:
            if (nextRow < last) ++nextRow;
            break;
        case UKeyCode::kPageUp:
            if (nextRow > 0) nextRow = pageRow(false);
            break;
        case UKeyCode::kPageDown:
            if (nextRow < last) nextRow = pageRow(true);
            break;
        default:
            break;
        }
        // A step that lands on the cell just tried means there is nowhere left to go. With rows 0
        // to 4 and Down from row 3, row 4 refuses, the next step stays on 4, and the focus returns
        // to row 3.
        if (nextColumn == triedColumn && nextRow == triedRow) {
            focusColumn = startColumn;
            focusRow = startRow;
            return true;
        }
        const int32 id = gridVisibleIdAt(list, nextColumn);
        // Back at the starting cell the search ends without an edit. Home and End move nothing in
        // the switch, so from a visible focus cell they end here on the first pass, with the old
        // editor closed.
        if (id == startColumn && nextRow == startRow) return true;
        triedColumn = nextColumn;
        triedRow = nextRow;
        focusColumn = id;
        // This must come before focusRow is overwritten, as it is still the row being left. Just
        // that row is deselected, so other selected rows keep their state.
        if (nextRow != focusRow) {
            if (view->getStyle() & UMatrixView::kMatrixSelect) {
                view->deselectRow(focusRow);
                view->selectRow(nextRow);
            } else if (view->getStyle() & UMatrixView::kMatrixCellFocus) {
                invalidateRow(focusRow);
                invalidateRow(nextRow);
            }
        }
        focusRow = nextRow;
        view->makeCellVisible(gridListPositionOfId(list, id), nextRow);
        URect cell;
        getCellRect(nextColumn, nextRow, cell);
        // The last argument is true when a key moves the edit on to another cell, here and in the
        // Tab chain of keyRowNavigation; clicks and Return pass false.
        if (def->editCell(cell, id, nextRow, true)) return true;
        column = nextColumn;
        row = nextRow;
    }
    return true;
}

// The switch works out a target: n is the row to select, or -1 for none, and column the new
// visible position. The code after it applies the target to focus and selection. The loop repeats
// for Tab alone, until a cell accepts the edit.
bool UMatrixClient::keyRowNavigation(const UKeyCode& key) {
    UMatrixDef* def = view->getDefinition();
    UColumnList* list = view->getColumns();
    const UMatrixView::StyleBits style = view->getStyle();
    const int32 options = view->getOptions();
    const int32 last = view->getRowCount() - 1;
    const int32 columns = list->getVisibleColumnCount();
    const bool cellFocus = (style & UMatrixView::kMatrixCellFocus) != 0;
    UKeyCode current = key;
    for (int32 guard = 0; guard <= (last + 1) * std::max(1, columns) + 1; ++guard) {
        int32 n = -1;
        bool chained = false;
        bool passOn = false;
        const int32 oldFocusRow = focusRow;
        int32 column = std::max(0, visibleIndexOfId(focusColumn));
        const int32 oldColumn = column;
        switch (current.virtualKey) {
        case UKeyCode::kHome:
            if (!view->isRowSelected(0)) n = 0;
            break;
        case UKeyCode::kEnd:
            if (!view->isRowSelected(last)) n = last;
            break;
        case UKeyCode::kUp:
        case UKeyCode::kDown: {
            // Up and Down start from the ends of the selection, not from the focus row. With no
            // row selected, both go to row 0.
            int32 first = -1;
            int32 lastSelected = -1;
            for (int32 i = 0; i <= last; ++i)
                if (view->isRowSelected(i)) {
                    if (first < 0) first = i;
                    lastSelected = i;
                }
            if (first < 0) {
                focusRow = 0;
                n = 0;
            } else if (current.virtualKey == UKeyCode::kUp) {
                // The end away from the anchor is the one that moves. With anchor 2 and rows 2 to
                // 5 selected, Down targets 6 and Up targets 4; with anchor 5 and the same rows, Up
                // targets 1 and Down 3. With Shift this grows or shrinks the range.
                if (first == anchorRow) {
                    if (lastSelected > 0) n = lastSelected - 1;
                } else if (first > 0) {
                    n = first - 1;
                }
            } else {
                if (first == anchorRow) {
                    if (lastSelected < last) n = lastSelected + 1;
                } else if (first < last) {
                    n = first + 1;
                }
            }
            break;
        }
        case UKeyCode::kPageUp:
        case UKeyCode::kPageDown:
            n = pageRow(current.virtualKey == UKeyCode::kPageDown);
            break;
        case UKeyCode::kLeft:
        case UKeyCode::kRight:
            stepColumnOrPassOn(column, current.virtualKey == UKeyCode::kLeft, columns, options, passOn);
            break;
        case UKeyCode::kTab: {
            UWindow* window = getWindow();
            // Tab is returned unhandled for this window type and for a single column, so it can
            // serve elsewhere. Views that pass the focus sideways, or have no cell focus, give it
            // to the scroll view.
            if (window && window->getWindowType() == kGridInputDialogType) return false;
            if ((options & (UMatrixView::kMatrixPassLeft | UMatrixView::kMatrixPassRight)) || !cellFocus)
                return viewKey(current);
            if (columns == 1) return false;
            int32 row = std::max(0, focusRow);
            const int32 before = row;
            stepCellInReadingOrder(column, row, (current.modifiers & UKeyCode::kShift) != 0, columns, last);
            if (row != before) {
                view->deselectRow(before);
                view->selectRow(row);
                focusRow = row;
            }
            // At the first or last cell Tab changes nothing, chained stays false and the loop ends
            // instead of trying the same cell again.
            chained = column != oldColumn || row != before;
            break;
        }
        default:
            return false;
        }
        if (n >= 0) focusRow = n;
        if (column != oldColumn) {
            const int32 id = gridVisibleIdAt(list, column);
            focusColumn = id;
            // The column change stands whatever canFocusCell answers, unlike in keyCellNavigation,
            // where a refusal makes the search go on.
            def->canFocusCell(id, focusRow);
            invalidateRow(focusRow);
        } else if (focusRow != oldFocusRow) {
            def->cellActivated(focusRow, -1, false);
        }
        if (n >= 0) {
            const bool extend = !chained && (current.modifiers & UKeyCode::kShift);
            // The definition is told before the old selection goes, and just for a row that isn't
            // selected yet.
            if (!view->isRowSelected(n)) def->willSelectRow(n);
            // Without Shift, n becomes the only selected row. focusRow is set again after
            // deselectAll, so the focus ends on n even if clearing the selection moved it.
            if ((style & UMatrixView::kMatrixExclusive) || !extend) {
                view->deselectAll();
                focusRow = n;
                if (!extend) view->selectRow(n);
            }
            if (extend) {
                if (anchorRow == -1) {
                    view->selectRow(n);
                } else {
                    // The range runs from the anchor to n in either direction, and just the rows
                    // whose state differs are changed. With anchor 5 and n 3, rows 3 to 5 stay or
                    // become selected and the rest are deselected.
                    const int32 low = std::min(anchorRow, n);
                    const int32 high = std::max(anchorRow, n);
                    for (int32 i = 0; i <= last; ++i) {
                        const bool inside = i >= low && i <= high;
                        if (inside && !view->isRowSelected(i))
                            view->selectRow(i);
                        else if (!inside && view->isRowSelected(i))
                            view->deselectRow(i);
                    }
                }
                focusRow = n;
                if (cellFocus) {
                    if (oldFocusRow >= 0) invalidateRow(oldFocusRow);
                    invalidateRow(n);
                }
            }
        }
        // Runs even when nothing moved, so a key such as Home on an already selected row 0 still
        // scrolls the focus cell into view.
        view->makeCellVisible(gridListPositionOfId(list, focusColumn), std::max(0, focusRow));
        if (chained) {
            URect cell;
            getCellRect(column, focusRow, cell);
            if (def->editCell(cell, focusColumn, focusRow, true)) return true;
            continue;
        }
        // Returning false lets the key travel on, and the stored position tells the grid that gets
        // the focus next which row to take.
        if (passOn) {
            rememberFocusRowPosition();
            return false;
        }
        return true;
    }
    return true;
}

// Moves the focus cell without touching the selection. A cell that refuses the focus is skipped,
// and the search continues from it in the same direction.
bool UMatrixClient::keyCellNavigation(const UKeyCode& key) {
    UMatrixDef* def = view->getDefinition();
    UColumnList* list = view->getColumns();
    const int32 options = view->getOptions();
    const int32 last = view->getRowCount() - 1;
    const int32 columns = list->getVisibleColumnCount();
    const int32 startColumn = focusColumn;
    const int32 startRow = focusRow;
    int32 column = std::max(0, visibleIndexOfId(focusColumn));
    int32 row = std::max(0, focusRow);
    int32 triedColumn = -2;
    int32 triedRow = -2;
    bool passOn = false;
    for (int32 guard = 0; guard <= (last + 1) * std::max(1, columns) + 1; ++guard) {
        switch (key.virtualKey) {
        case UKeyCode::kEnd:
            row = last;
            break;
        case UKeyCode::kHome:
            row = 0;
            break;
        case UKeyCode::kUp:
            --row;
            break;
        case UKeyCode::kDown:
            ++row;
            break;
        case UKeyCode::kPageUp:
        case UKeyCode::kPageDown:
            row = pageRow(key.virtualKey == UKeyCode::kPageDown);
            break;
        case UKeyCode::kLeft:
        case UKeyCode::kRight: {
            // Past the row's edge the focus wraps to the row above or below.
            const bool back = key.virtualKey == UKeyCode::kLeft;
            // Wrapping to another row is tried when the column can't move and the view doesn't
            // pass the focus on. A single column doesn't wrap, so there Left and Right stay put.
            if (!stepColumnOrPassOn(column, back, columns, options, passOn) && columns > 1)
                stepCellInReadingOrder(column, row, back, columns, last);
            break;
        }
        default:
            return false;
        }
        column = std::clamp(column, 0, std::max(0, columns - 1));
        row = std::clamp(row, 0, last);
        const int32 id = gridVisibleIdAt(list, column);
        // The search is stuck, so the original focus is restored. Home, End and the page keys get
        // here on their second pass, since they compute the same row again. With passOn set this
        // also ends the search: if column 0 refused and Left passes on, the focus returns to its
        // start before the key is handed over.
        if (column == triedColumn && row == triedRow) {
            focusColumn = startColumn;
            focusRow = startRow;
            break;
        }
        if (id == startColumn && row == startRow) break;
        triedColumn = column;
        triedRow = row;
        const int32 oldRow = focusRow;
        focusColumn = id;
        focusRow = row;
        if (def->canFocusCell(id, row)) {
            view->makeCellVisible(gridListPositionOfId(list, id), row);
            if (oldRow >= 0) invalidateRow(oldRow);
            if (row != oldRow) invalidateRow(row);
            break;
        }
    }
    if (passOn) {
        rememberFocusRowPosition();
        return false;
    }
    return true;
}

// ---- focus ----

void UMatrixClient::rememberFocusRowPosition() {
    // A screen position is stored rather than a row number, because the neighbouring grid may be
    // scrolled differently or have other rows.
    UPoint top(getFrameRect().rect.left, rowTop(std::max(0, focusRow)));
    clientToScreen(top);
    setHandOverPosition(top.y);
}

void UMatrixClient::onFocusGained() {
    UView::onFocusGained();
    closeEditControl();
    UMatrixDef* def = view->getDefinition();
    if (def) def->focusChanged(true);
    const UMatrixView::StyleBits style = view->getStyle();
    const int32 options = view->getOptions();
    if (style & UMatrixView::kMatrixCellFocus) invalidate();
    const int32 handOver = getHandOverPosition();
    // A negative position means no hand-over is pending. A grid that doesn't pass the focus
    // sideways leaves a pending position alone for another one.
    if (handOver < 0 || !(options & (UMatrixView::kMatrixPassLeft | UMatrixView::kMatrixPassRight))) return;
    UPoint at(0, handOver);
    screenToClient(at);
    // Cleared as soon as it is read, so that a later focus change doesn't jump to an outdated row.
    setHandOverPosition(-1);
    const bool toggle = (options & UMatrixView::kMatrixToggleSelection) != 0;
    const int32 count = view->getRowCount();
    int32 row = -1;
    view->getRowScale()->getItemAt(at.y, row);
    // Where the scale finds no row, a toggling view starts at row 0 and other views keep their
    // focus. A position below the last row is moved up to it, which gives -1 and ends the method
    // when there are no rows.
    if (row < 0) {
        if (!toggle || count <= 0) return;
        row = 0;
    }
    if (row > count - 1) row = count - 1;
    if (row < 0) return;
    // The row is selected along with the focus, except in a toggling view, where moving the focus
    // must not change what is ticked.
    if ((style & UMatrixView::kMatrixSelect) && !toggle) {
        if (!view->isRowSelected(row) && def) def->willSelectRow(row);
        view->deselectAll();
        view->selectRow(row);
    }
    // Set after the selection calls, so the handed-over row is the final focus row whatever they
    // did to it.
    focusRow = row;
    view->makeCellVisible(0, row);
    invalidateRow(row);
}

void UMatrixClient::onFocusLost() {
    UView::onFocusLost();
    if (UMatrixDef* def = view->getDefinition()) def->focusChanged(false);
    // With an edit control open the grid is not repainted.
    if ((view->getStyle() & UMatrixView::kMatrixCellFocus) && !editControl) invalidate();
}

// ---- drag and drop ----

bool UMatrixClient::onDragEnter(const UPoint& where, UDragPack* drag) {
    UMatrixDef* def = view->getDefinition();
    if (!(view->getStyle() & UMatrixView::kMatrixCellDrop) || !def) return false;
    int32 c = -1;
    int32 r = -1;
    URect cell;
    if (!cellAt(where, c, r, cell)) {
        c = -1;
        r = -1;
    }
    // The definition is asked once, on entry, and gets -1 for both column and row outside the
    // cells. onDragInside and onDragLeave repeat the stored answer without asking again as the
    // pointer moves.
    dropAccepted = def->canDrop(drag, c, r);
    return dropAccepted;
}

bool UMatrixClient::onDragLeave(const UPoint&, UDragPack*) {
    return (view->getStyle() & UMatrixView::kMatrixCellDrop) ? dropAccepted : false;
}

bool UMatrixClient::onDragInside(const UPoint&, UDragPack*) {
    return (view->getStyle() & UMatrixView::kMatrixCellDrop) ? dropAccepted : false;
}

int32 UMatrixClient::onDrop(const UPoint& where, UDragPack* drag) {
    UMatrixDef* def = view->getDefinition();
    if (!(view->getStyle() & UMatrixView::kMatrixCellDrop) || !def) return 0;
    int32 c = -1;
    int32 r = -1;
    URect cell;
    // The target cell is worked out afresh from the drop point, as the pointer may have moved far
    // from where the drag entered. A drop outside the cells still reaches the definition, with -1
    // for both.
    if (!cellAt(where, c, r, cell)) {
        c = -1;
        r = -1;
    }
    def->drop(drag, c, r);
    return 2;
}

// ---- messages ----

int32 UMatrixClient::handleMessage(FMessage* message) {
    if (!message) return 0;
    UMatrixDef* def = view->getDefinition();
    if (message->isMessage(kResetEditControlMessage)) {
        closeEditControl();
        return 1;
    }
    if (message->isMessage(kRequestFocusMessage)) {
        takeFocus();
        return 1;
    }
    if (message->isMessage(kContextMenuMessage)) {
        // The message must carry a point, and the point must hit a cell; otherwise it is answered
        // with 0 and the definition doesn't hear of it.
        auto* where = dynamic_cast<UPoint*>(message->getObject(kWhereKey));
        if (!where || !def) return 0;
        int32 c = -1;
        int32 r = -1;
        URect cell;
        if (!cellAt(*where, c, r, cell)) return 0;
        // The message is extended with the cell before the definition gets it. The cell point is
        // relative to the cell's corner: a click at 112, 45 in a cell starting at 100, 40 gives
        // 12, 5.
        message->setInt(kColumnKey, c);
        message->setInt(kRowKey, r);
        message->setObject(kCellPointKey, new UPoint(where->x - cell.rect.left, where->y - cell.rect.top), 1);
        message->setObject(kCellRectKey, new URect(cell), 1);
        return def->handleMessage(message);
    }
    if (message->isMessage(UMenuItem::kSelectMessage)) return def ? def->handleMessage(message) : 0;
    if (message->isMessage(kInterpretMessage)) {
        auto* action = dynamic_cast<GAction*>(message->getObject(kActionKey));
        if (!action || !(action->getCategory() == ConstString(kNavigateCategory))) return 0;
        const ConstString name = action->getName();
        // Each action becomes the matching key press and goes through onKeyDown, so commands
        // follow the same rules as the keyboard, including the definition's first say. Back and
        // Fore act as Up and Down, and an unknown name is answered with 0.
        UKeyCode key;
        if (name == ConstString(kNavigateLeft))
            key = UKeyCode(0, UKeyCode::kLeft, 0);
        else if (name == ConstString(kNavigateRight))
            key = UKeyCode(0, UKeyCode::kRight, 0);
        else if (name == ConstString(kNavigateUp) || name == ConstString(kNavigateBack))
            key = UKeyCode(0, UKeyCode::kUp, 0);
        else if (name == ConstString(kNavigateDown) || name == ConstString(kNavigateFore))
            key = UKeyCode(0, UKeyCode::kDown, 0);
        else if (name == ConstString(kNavigateToggleSelection))
            key = UKeyCode(0, UKeyCode::kSpace, UKeyCode::kControl);
        else
            return 0;
        return onKeyDown(key) ? 1 : 0;
    }
    // Handled as Control+Space on the focus row, so it toggles the row just in views with
    // kMatrixToggleSelection.
    if (message->isMessage(kFocusHitMessage))
        return onKeyDown(UKeyCode(0, UKeyCode::kSpace, UKeyCode::kControl)) ? 1 : 0;
    return 0;
}
