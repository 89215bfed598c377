// The folder viewer's drawing and input: its rows as a flat list split into the informer's cells,
// the click that selects, drags, activates a cell, renames or enters a folder, the keys that move
// an open cell edit from cell to cell, and Return.
#include "sequencer/ui/trees/window/gfolderviewer.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include <algorithm>

// --- drawing ----------------------------------------------------------------------------------

void GFolderViewer::drawContent(UDrawDevice& port, const URect& update) {
    const FRect& area = update.rect;
    drawBackdrop(port, update);
    if (!getTree() || !getShownFolder()) return;
    const int32 rightLimit = std::min(int32(area.right), getClientWidth());
    GTreeIterator it = newRowIterator();
    for (int32 y = 0; !it.done(); y += rowHeight) {
        GTreeEntry* entry = it.next();
        if (y >= area.bottom) break;
        if (area.top < y + rowHeight) drawRow(port, entry, y, rightLimit);
    }
}

void GFolderViewer::drawRow(UDrawDevice& port, GTreeEntry* entry, int32 y, int32 rightLimit) {
    URect saved;
    port.getClipRect(saved);
    const int32 clientWidth = getClientWidth();
    const int32 row = getRowAt(y);
    const bool selected = isSelected(entry);
    const bool wholeRow = (getViewerFlags() & kWholeRowHighlight) != 0;
    const bool focused = entry == focusEntry && (hasFocus() || hasOption(kFocusAlways));
    port.setClipRect(URect(FRect(0, y, rightLimit, y + rowHeight)));
    if (selected && wholeRow) {
        UColor colour;
        getAppearanceColour(kSelectionColour, colour);
        port.setBrush(UBrush(colour));
        port.fillRect(URect(FRect(0, y, clientWidth, y + rowHeight)));
    }
    UDrawPort* cellPort = port.isTypeOf("UDrawPort") ? static_cast<UDrawPort*>(&port) : nullptr;
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;
    if (hasColumns()) {
        const int32 visible = columns->getVisibleColumnCount();
        int32 x = 0;
        for (int32 index = 0; index < visible; ++index) {
            UColumn* column = columns->getVisibleColumn(index);
            if (!column) continue;
            const int32 id = column->getNumber();
            const int32 width = column->getWidth();
            const FRect cell(x, y, x + width - 1, y + rowHeight);
            port.setClipRect(URect(cell));
            const bool editedHere = editControl && id == editedColumn && row == activatedRow;
            if (!editedHere && id == nameColumn) {
                const int32 iconWidth = getIconWidth(entry);
                FRect text = cell;
                if (iconWidth > 0) text.left = x + leftMargin + iconWidth + 3;
                bool drawn = false;
                if (entry->getObject() && informer && cellPort)
                    drawn = informer->drawCell(entry, *cellPort, URect(text), nameColumn, row);
                if (drawn) {
                    if (iconWidth > 0) drawIcon(port, UPoint(x + leftMargin, y), entry);
                } else {
                    drawEntry(port, URect(FRect(x + leftMargin, y, cell.right, y + rowHeight)), entry,
                              !wholeRow, false);
                }
            } else if (!editedHere && informer && cellPort) {
                informer->drawCell(entry, *cellPort, URect(cell), id, row);
            }
            if (focused && id == editedColumn) {
                UColor colour;
                getAppearanceColour(kFocusColour, colour);
                port.setPen(UPen(colour));
                port.frameRect(URect(cell));
            }
            x += width;
            if (x > rightLimit) break;
        }
    } else {
        port.setClipRect(URect(FRect(0, y, clientWidth, y + rowHeight)));
        const int32 drawn =
            drawEntry(port, URect(FRect(leftMargin, y, rightLimit, y + rowHeight)), entry, false, false);
        if (focused) {
            UColor colour;
            getAppearanceColour(kFocusColour, colour);
            port.setPen(UPen(colour));
            port.frameRect(URect(FRect(0, y, clientWidth, y + rowHeight)));
        }
        // drawEntry's width ends 4 pixels of padding after the title.
        const int32 restLeft = leftMargin + std::max(0, drawn - 4) + kCellGap;
        if (informer && cellPort && restLeft < rightLimit)
            informer->drawCell(entry, *cellPort, URect(FRect(restLeft, y, rightLimit, y + rowHeight)), -1,
                               row);
    }
    port.setClipRect(saved);
}

// --- the mouse-down ---------------------------------------------------------------------------

bool GFolderViewer::onMouseDown(const UPoint& where) {
    // An open edit control takes its own clicks.
    if (editControl && UView::onMouseDown(where)) return true;
    InputHold hold(this);
    // Ending a cell edit forgets its row; a click elsewhere only closes that cell.
    const int32 activated = activatedRow;
    setEditControl(nullptr);
    activatedRow = activated;
    GTree* tree = getTree();
    if (!tree) return true;
    if (canTakeFocus() && !hasFocus()) takeFocus();

    const int32 modifiers = inputModifiers();
    if (modifiers & (UKeyCode::kShift | UKeyCode::kControl)) {
        clickSelect(where, false);
        return true;
    }
    if (treeSelection && treeSelection->count() == 1 && activatedRow >= 0) {
        const int32 active = activatedRow;
        activatedRow = -1;
        std::vector<GTreeEntry*> selected;
        collectSelectedEntries(selected);
        if (selected.empty() || getRow(selected.front()) != active) return true;
    }

    GTreeRow row;
    URect rowRect;
    if (!locateAtPoint(where, row) || !getRowRect(row, rowRect)) return true;
    const FPoint point(where.x, where.y);
    const int32 iconWidth = getIconWidth(row.entry);
    FRect iconArea = rowRect.rect;
    if (isRenameAllowed()) iconArea.right = iconArea.left + iconWidth;
    const bool inIcon = iconArea.pointInside(point) || hasOption(kRowHandle);
    const bool wasSelected = isSelected(row.entry);

    if (row.entry->isEditable() && isMoveAllowed() && inIcon) {
        if (!wasSelected) selectRow(row, rowRect, true);
        if (inputDragStarted()) {
            startDrag();
            return true;
        }
    }
    if (clickSelect(where, false)) return true;
    const bool doubleClick = inputDoubleClick();
    if (hasOption(kDefaultButton) && doubleClick) {
        pressDefaultButton(1);
        return true;
    }

    bool selectedOrFree = true;
    bool isDouble = false;
    if (informer && !informer->hasFlag(GTreeInformer::kNoActivation)) {
        const int32 nameColumn = informer->getNameColumn();
        const int32 column = hasColumns() ? getColumnAt(where.x) : 0;
        selectedOrFree = !hasOption(kRowHandle) || wasSelected;
        isDouble = doubleClick && ((column == nameColumn && inIcon) || hasOption(kRowHandle));
        if (!relocateClickedRow(row, rowRect)) return true;
        if (row.entry->getObject() && (selectedOrFree || isDouble)) {
            URect cell = rowRect;
            narrowToColumn(cell, column, row.entry);
            if (column == nameColumn && !hasColumns() && iconWidth > 0)
                cell.rect.left = rowRect.rect.left + iconWidth + 3;
            editedEntry = row.entry;
            editedColumn = column;
            editState = -1;
            if (informer->onCellClick(row.entry, cell, column, this,
                                      isDouble ? kDoubleClick : kSingleClick)) {
                activatedRow = row.row;
                return true;
            }
        }
    }
    if (isRenameAllowed() && !inIcon && selectedOrFree && rowRect.rect.pointInside(point))
        if (startRenameAt(row.entry, rowRect)) return true;
    if (isDouble && row.entry->isExpandable()) enterFolder(row.entry);
    return true;
}

// --- keys -------------------------------------------------------------------------------------

bool GFolderViewer::onKeyDown(const UKeyCode& key) {
    const uint8 virtualKey = key.virtualKey;
    const bool moves = virtualKey == UKeyCode::kTab || virtualKey == UKeyCode::kUp ||
                       virtualKey == UKeyCode::kDown || virtualKey == UKeyCode::kPageUp ||
                       virtualKey == UKeyCode::kPageDown;
    if (moves && editControl) {
        int32 kind = kNextCell;
        if (virtualKey == UKeyCode::kUp) kind = kRowAbove;
        if (virtualKey == UKeyCode::kDown) kind = kRowBelow;
        if (virtualKey == UKeyCode::kPageUp) kind = kStayPageUp;
        if (virtualKey == UKeyCode::kPageDown) kind = kStayPageDown;
        if (virtualKey == UKeyCode::kTab && (key.modifiers & UKeyCode::kShift)) kind = kPreviousCell;
        InputHold hold(this);
        options |= kMovingEdit;
        setEditControl(nullptr);
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
        moveEdit(kind);
        options &= ~kMovingEdit;
        return true;
    }
    if (virtualKey == UKeyCode::kTab) return false;
    return GTreeViewerBase::onKeyDown(key);
}

void GFolderViewer::onLeftRight(bool left) {
    if (editControl || !hasColumns() || !focusEntry) return;
    const int32 count = columns->getVisibleColumnCount();
    if (count <= 0) return;
    const int32 old = editedPosition();
    int32 position = old;
    int32 rowStep = 0;
    if (old < 0) {
        position = left ? count - 1 : 0;
    } else if (left) {
        position = old - 1;
        if (position < 0) {
            position = count - 1;
            rowStep = -1;
        }
    } else {
        position = old + 1;
        if (position >= count) {
            position = 0;
            rowStep = 1;
        }
    }
    const int32 column = columns->getVisibleColumnId(position);
    if (rowStep != 0)
        GTreeViewerBase::onKeyDown(UKeyCode(0, rowStep < 0 ? UKeyCode::kUp : UKeyCode::kDown, 0));
    if (column == editedColumn) return;
    editedColumn = column;
    GTreeRow row;
    row.entry = focusEntry;
    if (locate(row)) redrawRow(row);
    scrollToColumn(columns->getPosition(column));
}

bool GFolderViewer::openFocus() {
    if (!focusEntry) return false;
    GTreeRow row;
    row.entry = focusEntry;
    URect rowRect;
    if (!locateRect(row, rowRect)) return false;
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;
    if (!editControl && informer && !informer->hasFlag(GTreeInformer::kNoActivation)) {
        URect cell = rowRect;
        narrowToColumn(cell, editedColumn, focusEntry);
        editedEntry = focusEntry;
        editState = -1;
        if (informer->onCellClick(focusEntry, cell, editedColumn, this, kSingleClick)) return true;
    }
    // A rename that does not start leaves Return to the folder below.
    if (editedColumn == nameColumn && isRenameAllowed() && startRenameAt(focusEntry, rowRect)) return true;
    if (focusEntry->isExpandable()) {
        enterFolder(focusEntry);
        return true;
    }
    return false;
}

// --- moving a cell edit -----------------------------------------------------------------------

void GFolderViewer::moveEdit(int32 kind) {
    if (!focusEntry) return;
    GTreeRow start;
    start.entry = focusEntry;
    URect startRect;
    if (!locateRect(start, startRect)) return;
    const int32 rows = getRowCount();
    const bool withColumns = hasColumns();
    const int32 count = withColumns ? columns->getVisibleColumnCount() : 1;
    if (rows <= 0 || count <= 0) return;
    const int32 startColumn = editedColumn;
    const int32 startPosition = withColumns ? editedPosition() : 0;
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;
    int32 position = startPosition;
    int32 current = start.row;
    // Every cell once at most: a full cycle back to the start cell ends the edit.
    for (int32 steps = 0; steps < rows * count; ++steps) {
        int32 nextRow = current;
        int32 nextPosition = position;
        switch (kind) {
        case kPreviousCell:
            if (nextPosition <= 0) {
                nextPosition = count - 1;
                nextRow = current > 0 ? current - 1 : rows - 1;
            } else {
                nextPosition--;
            }
            break;
        case kNextCell:
            if (nextPosition >= count - 1 || nextPosition < 0) {
                nextRow = nextPosition < 0 ? current : (current < rows - 1 ? current + 1 : 0);
                nextPosition = 0;
            } else {
                nextPosition++;
            }
            break;
        case kRowAbove:
            nextRow = current > 0 ? current - 1 : rows - 1;
            break;
        case kRowBelow:
            nextRow = current < rows - 1 ? current + 1 : 0;
            break;
        default:
            break;
        }
        if (nextRow == current && nextPosition == position) {
            editedColumn = startColumn;
            return;
        }
        if (nextRow == start.row && nextPosition == startPosition) break;
        GTreeRow row;
        row.row = nextRow;
        URect rowRect;
        if (!locateRect(row, rowRect)) break;
        if (nextRow != current) setFocusRow(row, true, true);
        current = nextRow;
        position = nextPosition;
        const int32 column = withColumns ? columns->getVisibleColumnId(position) : 0;
        URect cell = rowRect;
        narrowToColumn(cell, column, row.entry);
        editedColumn = column;
        if (withColumns && !scrollToColumn(columns->getPosition(column))) return;
        editedEntry = row.entry;
        if (informer && !informer->hasFlag(GTreeInformer::kNoActivation) &&
            informer->onCellClick(row.entry, cell, column, this, kMovedIntoCell))
            return;
        if (column == nameColumn && isRenameAllowed()) {
            // The rename's rectangle is the name column's cell moved right by the left margin,
            // where the title starts. Without columns the row rectangle starts at the margin
            // already, so it is taken as it is (moved once more the edit would sit beside the
            // title).
            URect renameRect = rowRect;
            int32 left = 0;
            int32 right = 0;
            if (withColumns && columns->getColumnExtentById(column, left, right))
                renameRect = URect(
                    FRect(left + leftMargin, rowRect.rect.top, right + leftMargin, rowRect.rect.bottom));
            if (startRenameAt(row.entry, renameRect)) return;
        }
    }
    // No cell took the edit: it ends where it started.
    setEditControl(nullptr);
    if (current != start.row && locate(start)) setFocusRow(start, true, true);
    editedColumn = startColumn;
}
