// The tree viewer's input: clicks that select, extend and toggle the selection while following
// the held mouse, the expand boxes, the activation of cells, the keys (navigation, Return,
// type-ahead), hover reports and the focus repaint.
#include "sequencer/ui/trees/window/gtreeviewer.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/drawing/urubberband.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <set>

namespace {
// The rubber band over rows follows the pointer with its right and bottom edges and may flip.
constexpr int32 kTreeBandMode = URubberBand::kMayFlip | URubberBand::kRightEdge | URubberBand::kBottomEdge;

bool treeInputEscape() {
    UController* ui = UController::instance();
    return ui && ui->isEscapePressed();
}

void treeInputFlush() {
    if (UController* ui = UController::instance()) ui->flushEvents();
}

// Set by stopTracking while a selection tracking runs (or before the next one starts).
bool treeTrackingStopped = false;
} // namespace

// The flag is shared by the viewers in the process and clickSelect clears it just before its loop,
// so a stop request takes effect only on a tracking that is already running.
void GTreeViewerBase::stopTracking() {
    treeTrackingStopped = true;
}

// Without a controller no modifier counts as held, so a click is then handled as a plain one.
int32 GTreeViewerBase::inputModifiers() {
    UController* ui = UController::instance();
    return ui ? ui->getModifiers() : 0;
}

bool GTreeViewerBase::inputDoubleClick() {
    UController* ui = UController::instance();
    return ui && ui->isDoubleClick();
}

bool GTreeViewerBase::inputDragStarted() {
    UController* ui = UController::instance();
    return ui && ui->isDragStarted();
}

// Maps an x position to a column id, not to a visible index. With fewer than two columns the whole
// width belongs to the name column, which is 0 when there is no informer.
int32 GTreeViewerBase::getColumnAt(int32 x) const {
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;
    if (!columns || columns->getColumnCount() < 2) return nameColumn;
    const int32 id = columns->getColumnIdAt(x);
    if (id >= 0) return id;
    // Points outside the columns still get an id: left of 0 it is the name column, to the right
    // the last visible one. With visible ids 0, 4 and 7, a click past the end yields 7, or 0 under
    // kOpenLastColumn.
    if (x < 0) return nameColumn;
    if (hasOption(kOpenLastColumn)) return 0;
    const int32 visible = columns->getVisibleColumnCount();
    return visible > 0 ? columns->getVisibleColumnId(visible - 1) : nameColumn;
}

// Returns true with row untouched when there is no parent or its contents are not fetched.
// Otherwise the row is looked up again by index, so row.entry may be a different entry afterwards;
// false means no row could be located there and the caller must drop the click.
bool GTreeViewerBase::relocateClickedRow(GTreeRow& row, URect& rowRect) {
    GTreeEntry* parent = row.entry->getParentEntry();
    if (!parent || !parent->hasFlag(GTreeEntry::kContentsFetched)) return true;
    // The click may have changed the tree: the row at the same place.
    GTreeRow again;
    again.row = row.row;
    if (!locateRect(again, rowRect)) return false;
    row = again;
    return true;
}

// --- the selection click ----------------------------------------------------------------------

bool GTreeViewerBase::clickSelect(const UPoint& where, bool keepSelected) {
    // The result tells onMouseDown whether the click is used up: true ends it there, false lets it
    // go on to renaming and activation. A point without a row counts as used up.
    GTree* tree = getTree();
    GTreeRow start;
    URect startRect;
    if (!tree || !locateAtPoint(where, start) || !getRowRect(start, startRect)) return true;
    if (hasColumns()) editedColumn = getColumnAt(where.x);
    const int32 modifiers = inputModifiers();
    const bool multi = hasOption(kMultiSelect);

    // Toggle clicks.
    if (multi && (modifiers & (UKeyCode::kControl | UKeyCode::kMeta))) {
        // keepSelected is set when a Ctrl press has turned into a drag: an entry that is already
        // selected then stays in the selection instead of being toggled off.
        if (!isSelected(start.entry)) {
            selectRow(start, startRect, false);
            if (getViewerFlags() & kSendsEntrySelected) sendEntrySelected(start.entry);
        } else if (!keepSelected) {
            deselectRow(start, startRect);
            // Entry and object are separate items to treeSelection, so both are removed; otherwise
            // the object could stay behind after its entry has gone.
            if (start.entry->getObject()) treeSelection->remove(start.entry->getObject());
        }
        focusEntry = start.entry;
        redraw();
        return true;
    }

    InputHold hold(this);
    treeTrackingStopped = false;
    // Without kSelectAllEverywhere a range takes in only rows at the clicked row's depth, so
    // children shown between two siblings are left out.
    const bool anyDepth = informer && informer->hasFlag(GTreeInformer::kSelectAllEverywhere);
    const bool shift = multi && (modifiers & UKeyCode::kShift);
    // The range's fixed end: the clicked row, or with Shift the selection's first-added entry.
    int32 anchor = start.row;
    if (shift) {
        std::vector<GTreeEntry*> selected;
        collectSelectedEntries(selected);
        // The first selected entry may have no row at present; a negative result leaves the
        // clicked row as the anchor. With the first entry at row 3, a Shift click on row 7 spans 3
        // to 7.
        const int32 first = selected.empty() ? -1 : getRow(selected.front());
        if (first >= 0) anchor = first;
    }
    // The rows that were selected before a range began stay selected when the range leaves them.
    std::set<GTreeEntry*> selectedBefore;
    URubberBand* band = nullptr;
    if (hasOption(kRubberSelect)) {
        band = new URubberBand(this, URect(FRect(where.x, where.y, where.x, where.y)), where, kTreeBandMode);
        band->show();
    }

    // Brings every visible row in line with the range from the anchor to row.
    auto alignRange = [&](int32 row, bool firstPass) {
        // The pointer may be on either side of the anchor: anchor 5 and row 2 give 2 to 5.
        const int32 low = std::min(anchor, row);
        const int32 high = std::max(anchor, row);
        // Notification is off while rows are added and removed one by one. There must be no early
        // exit before it is switched on again below, or the selection would stay silent.
        treeSelection->setChangeNotification(false);
        GTreeIterator it = newRowIterator();
        for (int32 index = 0; !it.done(); ++index) {
            // The depth has to be read before next(), which returns the entry and steps on to the
            // following row.
            const int32 depth = it.getDepth();
            GTreeEntry* entry = it.next();
            const bool inside = index >= low && index <= high && (anyDepth || depth == start.depth);
            const bool selected = isSelected(entry);
            // Only the first pass fills selectedBefore. Say rows 3, 5 and 9 of one depth are
            // selected, 3 being the first added, and Shift clicks 7: 4, 6 and 7 are added, 3 and 5
            // are remembered, 9 is dropped. Dragging back to 4 then removes 6 and 7 but keeps 5.
            if (inside && !selected)
                treeSelection->add(entry);
            else if (inside && firstPass)
                selectedBefore.insert(entry);
            else if (!inside && selected && !selectedBefore.count(entry)) {
                treeSelection->remove(entry);
                if (entry->getObject()) treeSelection->remove(entry->getObject());
            }
        }
        treeSelection->setChangeNotification(true);
        invalidate();
    };

    // No row has index -1, so the first pass handles the clicked row even if the mouse never
    // moves.
    int32 previous = -1;
    int32 current = start.row;
    bool escaped = false;
    UPoint mouse = where;
    for (bool firstPass = true;; firstPass = false) {
        // The selection is touched only when the pointer reaches another row; passes on the same
        // row just poll the input.
        if (current != previous) {
            if (band) band->hide();
            GTreeRow row;
            row.row = current;
            URect rect;
            if (locateRect(row, rect)) {
                if (!multi) {
                    selectRow(row, rect, true);
                } else if (firstPass && shift) {
                    alignRange(current, true);
                } else if (firstPass) {
                    // A plain press makes the row the only selected one and leaves selectedBefore
                    // empty, so a following drag deselects every row that it leaves again.
                    selectRow(row, rect, true);
                    if (getViewerFlags() & kSendsEntrySelected) sendEntrySelected(row.entry);
                } else {
                    alignRange(current, false);
                }
                // A row under the pointer may be outside the range because of its depth; the focus
                // then stays on the last row that was selected.
                if (row.entry != focusEntry && isSelected(row.entry)) {
                    focusEntry = row.entry;
                    redraw();
                }
            }
            previous = current;
        }
        // Leaving here keeps current at the start row, so the method returns false and the click
        // can go on to activation.
        if (hasOption(kNoTracking)) break;
        treeInputFlush();
        if (treeInputEscape()) {
            escaped = true;
            break;
        }
        // The button is tested after the selection step, so a click released at once has still
        // selected its row.
        if (getMouseButtons() == 0 || treeTrackingStopped) break;
        UPoint now;
        if (getMousePosition(now)) mouse = now;
        URect visible;
        // Once the pointer leaves the visible part, the view scrolls towards it, and the row
        // lookup below works with the scrolled position.
        if (getVisibleClientRect(visible) && !visible.rect.pointInside(FPoint(mouse.x, mouse.y))) {
            if (band) band->hide();
            makePointVisible(mouse, 0);
        }
        GTreeRow under;
        // Over an area without rows current keeps its value, so the range holds at the last row
        // reached.
        if (locateAtPoint(mouse, under)) current = under.row;
        if (hasColumns()) editedColumn = getColumnAt(mouse.x);
        if (band) band->track(mouse);
    }
    // Every way out of the loop passes here, so the band is hidden and its reference released
    // exactly once.
    if (band) {
        band->hide();
        band->release();
    }
    // Compares only where the drag ended: pressing on row 4 and releasing on 6 returns true, going
    // to 6 and back to 4 returns false. Escape keeps the selection as it stands.
    return escaped || current != start.row;
}

// --- the mouse-down ---------------------------------------------------------------------------

bool GTreeViewer::onMouseDown(const UPoint& where) {
    // An open edit control takes its own clicks.
    if (editControl && UView::onMouseDown(where)) return true;
    InputHold hold(this);
    // A click that the edit control did not take closes it before the rows are examined.
    setEditControl(nullptr);
    GTree* tree = getTree();
    if (!tree) return false;
    if (canTakeFocus() && !hasFocus()) takeFocus();
    const int32 modifiers = inputModifiers();
    const bool multi = hasOption(kMultiSelect);
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;

    // Shift and Ctrl clicks select; a Ctrl drag may go on as a copy.
    bool dragDetected = false;
    if (multi && (modifiers & (UKeyCode::kShift | UKeyCode::kControl))) {
        if ((modifiers & copyModifier) && (hasOption(kCopyDrags) || isMoveAllowed()))
            dragDetected = inputDragStarted();
        const int32 column = getColumnAt(where.x);
        // dragDetected is passed as keepSelected, so starting a copy drag on a selected entry does
        // not deselect it. Without a drag the click ends here even if the column does not select.
        if (!hasColumns() || !informer || informer->isSelectColumn(column)) clickSelect(where, dragDetected);
        if (!dragDetected) return true;
    }

    GTreeRow row;
    URect rowRect;
    // A click beside the rows clears focus and selection unless kKeepSelection is set, and is
    // reported as not handled.
    if (!locateAtPoint(where, row) || !getRowRect(row, rowRect)) {
        if (!hasOption(kKeepSelection)) {
            setFocusEntry(nullptr, true, false, false);
            selectAll(false);
        }
        return false;
    }
    // The expand box comes before any selection, so expanding or collapsing by mouse leaves the
    // selection click out.
    if (clickExpandBox(where, row)) return true;

    const int32 column = getColumnAt(where.x);
    URect textRect = rowRect;
    // Only the part right of the icon can start a rename: a row starting at 20 with an icon 16
    // wide has its text from 36 on.
    textRect.rect.left += getIconWidth(row.entry);
    const FPoint point(where.x, where.y);
    const bool selects = !informer || informer->isSelectColumn(column);
    bool wasSelected = false;
    // The selection click below makes the entry the only one: the count is taken before it.
    int32 selectedBefore = 0;
    if (selects) {
        // Read before the selection changes, because renaming below depends on the row having been
        // selected by an earlier click.
        wasSelected = isSelected(row.entry);
        selectedBefore = treeSelection->count();
        if (row.entry->isEditable() && isMoveAllowed() &&
            (rowRect.rect.pointInside(point) || hasOption(kRowHandle))) {
            // An unselected row is selected first so that a drag starting on it carries this row;
            // a selected one keeps the whole selection for the drag.
            if (!wasSelected) selectRow(row, rowRect, true);
            if (dragDetected || inputDragStarted()) {
                startDrag();
                return true;
            }
        }
        // With rubber selection, a press on a selected row skips tracking, so no band starts there
        // and the other selected rows survive this step.
        if (!(hasOption(kRubberSelect) && wasSelected))
            if (clickSelect(where, false)) return true;
    }
    const bool doubleClick = inputDoubleClick();
    if (hasOption(kDefaultButton) && doubleClick) {
        pressDefaultButton(1);
        return true;
    }
    // Selecting may have altered the tree, so row and rectangle are renewed before they are used
    // for renaming or activation.
    if (!relocateClickedRow(row, rowRect)) return true;
    if (wasSelected && textRect.rect.pointInside(point)) {
        // With several entries selected before the click, this flag makes the click reduce the
        // selection to this row; only a later click can start the rename.
        if (informer && informer->hasFlag(GTreeInformer::kClickSelectsOnly) && selectedBefore > 1) {
            selectRow(row, rowRect, true);
        } else if (isRenameAllowed() && startRenameAt(row.entry, rowRect)) {
            return true;
        }
    }

    // Activation.
    auto selectOnly = [&] {
        // In a multi-select tree, a click in a column that does not select leaves the selection
        // alone.
        if (!multi || selects) selectRow(row, rowRect, true);
    };
    bool activate = false;
    int32 kind = kSingleClick;
    if (informer && informer->hasFlag(GTreeInformer::kNoActivation)) {
        if (doubleClick && row.entry == focusEntry && column == nameColumn)
            toggleExpanded();
        else
            selectOnly();
    } else if (column == nameColumn) {
        // In the name column a single click activates only where renaming is not allowed;
        // otherwise it just selects, and activation takes a double click.
        if (doubleClick) {
            activate = true;
            kind = kDoubleClick;
        } else if (!isRenameAllowed()) {
            activate = true;
        } else {
            selectOnly();
        }
    } else {
        // Other columns activate on any click, and kind stays kSingleClick even for a double
        // click.
        activate = true;
    }
    if (activate && informer) {
        URect cell = rowRect;
        int32 left = 0;
        int32 right = 0;
        if (hasColumns() && columns->getColumnExtentById(column, left, right)) {
            cell.rect.left = left;
            cell.rect.right = right;
        }
        // The edit fields are set before onCellClick, which gets this viewer and may consult them.
        editedEntry = row.entry;
        editedColumn = column;
        editState = -1;
        // onCellClick must stay first in the condition: it runs for each activation, and only its
        // refusal of a double click on the focused name cell toggles the expansion.
        if (!informer->onCellClick(row.entry, cell, column, this, kind) && doubleClick &&
            row.entry == focusEntry && column == nameColumn)
            toggleExpanded();
    }
    return true;
}

// --- hover and focus --------------------------------------------------------------------------

bool GTreeViewerBase::onMouseMove(const UPoint& where) {
    GViewer::onMouseMove(where);
    if (hasOption(kHoverReports) && informer) {
        GTreeRow row;
        // Leaving the rows is reported as a null entry with -1 for row and column; a row in a tree
        // without columns also reports column -1.
        if (locateAtPoint(where, row))
            informer->mouseOver(row.entry, row.row, hasColumns() ? getColumnAt(where.x) : -1);
        else
            informer->mouseOver(nullptr, -1, -1);
    }
    return editControl == nullptr;
}

bool GTreeViewerBase::onMouseExit(const UPoint& where) {
    GViewer::onMouseExit(where);
    if (hasOption(kHoverReports) && informer) informer->mouseOver(nullptr, -1, -1);
    return true;
}

// The focused entry is repainted because it looks different with focus; while the window is
// collecting updates the direct repaint is skipped.
void GTreeViewerBase::onFocusGained() {
    if (!hasOption(kMovingEdit) && focusEntry) {
        UWindow* window = getWindow();
        if (!window || !window->isCollectingUpdates()) redrawEntry(focusEntry);
    }
    GViewer::onFocusGained();
}

void GTreeViewerBase::onFocusLost() {
    if (!hasOption(kMovingEdit) && focusEntry && isShowing()) redrawEntry(focusEntry);
    GViewer::onFocusLost();
}

void GTreeViewerBase::pressDefaultButton(int32 tag) {
    UWindow* window = getWindow();
    if (!window) return;
    // A dialog's default button reports as a boolean value with its tag that became true.
    auto* value = new UValue;
    value->setTag(tag);
    value->setValue(1);
    window->notify(value, UValue::kChanged);
    // Gives up the reference from new once the window has been notified.
    value->release();
}

// --- keys -------------------------------------------------------------------------------------

bool GTreeViewerBase::onKeyDown(const UKeyCode& key) {
    GTree* tree = getTree();
    if (!tree) return GViewer::onKeyDown(key);
    // Type-ahead sees each key first and can take it away from the navigation below.
    if (hasOption(kTypeAhead) && keySelector && keySelector->onKey(key)) return true;
    // Other modifier bits are dropped, so they do not keep a key from counting as unmodified.
    const uint8 modifiers = key.modifiers & (UKeyCode::kShift | UKeyCode::kAlternate | UKeyCode::kControl);
    const uint8 virtualKey = key.virtualKey;
    auto focusRowAt = [&](int32 index) {
        GTreeRow row;
        row.row = index;
        if (locate(row)) setFocusRow(row, true, true);
    };

    if ((virtualKey == UKeyCode::kLeft || virtualKey == UKeyCode::kRight) && modifiers == 0) {
        if (focusEntry)
            onLeftRight(virtualKey == UKeyCode::kLeft);
        else
            focusRowAt(0);
        return true;
    }
    if (virtualKey == UKeyCode::kNoKey && modifiers == 0 &&
        (key.character == u'+' || key.character == u'-')) {
        onPlusMinus(key.character == u'+');
        return true;
    }
    if ((virtualKey == UKeyCode::kHome || virtualKey == UKeyCode::kEnd) && modifiers == 0) {
        // An empty tree gives -1 for End; nothing moves, but the key is still consumed.
        const int32 index = virtualKey == UKeyCode::kHome ? 0 : getRowCount() - 1;
        if (index >= 0 && getRow(focusEntry) != index) focusRowAt(index);
        return true;
    }
    if ((virtualKey == UKeyCode::kReturn || virtualKey == UKeyCode::kEnter) && modifiers == 0) {
        if (hasOption(kDefaultButton)) {
            pressDefaultButton(1);
            return true;
        }
        if (virtualKey == UKeyCode::kReturn && focusEntry) return openFocus();
        return false;
    }
    if (virtualKey == UKeyCode::kUp || virtualKey == UKeyCode::kDown || virtualKey == UKeyCode::kPageUp ||
        virtualKey == UKeyCode::kPageDown) {
        if (modifiers == UKeyCode::kAlternate) return false;
        const bool shift = (modifiers & UKeyCode::kShift) != 0;
        const bool control = (modifiers & UKeyCode::kControl) != 0;
        const bool multi = hasOption(kMultiSelect);
        if ((shift || control) && !multi) return true;
        setEditControl(nullptr);
        if (!focusEntry) {
            focusRowAt(0);
            return true;
        }
        const int32 focusRow = getRow(focusEntry);
        if (focusRow < 0) return true;
        const int32 last = getRowCount() - 1;
        const bool up = virtualKey == UKeyCode::kUp || virtualKey == UKeyCode::kPageUp;
        const bool page = virtualKey == UKeyCode::kPageUp || virtualKey == UKeyCode::kPageDown;
        if (shift) {
            std::vector<GTreeEntry*> selected;
            collectSelectedEntries(selected);
            // The front of the selection is the fixed end and the back the moving end, as in order
            // of adding. Neither needs to be the topmost row.
            const int32 firstRow = selected.empty() ? focusRow : getRow(selected.front());
            const int32 endRow = selected.empty() ? focusRow : getRow(selected.back());
            if (page || endRow < 0) {
                GTreeRow row;
                row.row = endRow < 0 ? focusRow : endRow;
                if (locate(row)) setFocusRow(row, true, true);
                return true;
            }
            GTreeRow endEntry;
            endEntry.row = endRow;
            // With the range going from row 3 to 6, Up removes 6 and focuses 5, while Down adds 7.
            // With only row 3 selected, Up is not a step back and adds 2.
            const bool backTowardsFirst = up ? endRow > firstRow : endRow < firstRow;
            const int32 beyond = up ? endRow - 1 : endRow + 1;
            if (beyond < 0 || beyond > last) return true;
            GTreeRow next;
            next.row = beyond;
            // Both rows are located before anything changes, so a failed lookup leaves selection
            // and focus as they were.
            if (!locate(next) || !locate(endEntry)) return true;
            if (backTowardsFirst) {
                treeSelection->remove(endEntry.entry);
                if (endEntry.entry->getObject()) treeSelection->remove(endEntry.entry->getObject());
            } else if (!isSelected(next.entry)) {
                treeSelection->add(next.entry);
            }
            focusEntry = next.entry;
            scrollToRow(next.row);
            redraw();
            return true;
        }
        if (control) {
            if (page) return true;
            GTreeRow next;
            // Ctrl moves the focus without touching the selection. The max keeps the upper bound
            // from dropping below 0, which std::clamp requires.
            next.row = std::clamp(focusRow + (up ? -1 : 1), 0, std::max(0, last));
            if (locate(next)) {
                focusEntry = next.entry;
                scrollToRow(next.row);
                redraw();
            }
            return true;
        }
        int32 step = 1;
        if (page) {
            URect visible;
            // A page is the number of whole rows that fit: 200 high with rows of 18 gives 11. The
            // minimum of 1 keeps the key moving in a very low view.
            step = getVisibleClientRect(visible) ? std::max(1, visible.rect.getHeight() / rowHeight) : 1;
        }
        focusRowAt(std::clamp(focusRow + (up ? -step : step), 0, std::max(0, last)));
        return true;
    }
    if (virtualKey == UKeyCode::kEscape) {
        UWindow* window = getWindow();
        if (window && window->isTypeOf("UPopupWindow")) {
            window->close();
            return true;
        }
        return false;
    }
    if (focusEntry && informer) return informer->onKey(focusEntry, this, key);
    return GViewer::onKeyDown(key);
}

// Left collapses an expanded entry or else goes to the parent; the root is never collapsed here.
// Right expands an entry that has children to show.
void GTreeViewer::onLeftRight(bool left) {
    setEditControl(nullptr);
    GTree* tree = getTree();
    if (!tree || !focusEntry) return;
    if (left) {
        if (focusEntry->isExpanded() && !hasOption(kAllExpanded) && focusEntry != tree->getRoot())
            toggleExpanded();
        else
            selectParent();
        return;
    }
    if (!focusEntry->isExpanded() && tree->hasChildren(focusEntry, !showsLeaves())) {
        toggleExpanded();
        return;
    }
    // Nothing to expand: Right acts as an unmodified Down and goes to the next row.
    onKeyDown(UKeyCode(0, UKeyCode::kDown, 0));
}

// Unlike Left and Right these keys never move the focus, and minus can also collapse the root.
void GTreeViewer::onPlusMinus(bool plus) {
    setEditControl(nullptr);
    GTree* tree = getTree();
    if (!tree || !focusEntry) return;
    if (plus && !focusEntry->isExpanded() && tree->hasChildren(focusEntry, !showsLeaves()))
        toggleExpanded();
    else if (!plus && focusEntry->isExpanded() && !hasOption(kAllExpanded))
        toggleExpanded();
}

// Tries three actions in turn until one succeeds: the informer's cell click with kOpenKind,
// renaming, then toggling the expansion.
bool GTreeViewer::openFocus() {
    if (!focusEntry) return false;
    GTreeRow row;
    row.entry = focusEntry;
    URect rect;
    if (!locateRect(row, rect)) return false;
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;
    if (informer && !informer->hasFlag(GTreeInformer::kNoActivation)) {
        URect cell = rect;
        int32 left = 0;
        int32 right = 0;
        if (hasColumns() && columns->getColumnExtentById(nameColumn, left, right)) {
            // The cell starts no further left than the row itself: a column from 0 and an indented
            // row from 40 give 40.
            cell.rect.left = std::max(cell.rect.left, left);
            cell.rect.right = right;
        }
        editedEntry = focusEntry;
        editedColumn = nameColumn;
        editState = -1;
        if (informer->onCellClick(focusEntry, cell, nameColumn, this, kOpenKind)) return true;
    }
    if (isRenameAllowed() && startRenameAt(focusEntry, rect)) return true;
    return toggleExpanded();
}
