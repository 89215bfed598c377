/*
 * Feeds the history table: refresh walks the shown branch into a list of rows and counts the
 * executed ones, and the cell methods read that list. The shared state is this list and
 * lastExecutedRow, the row just above the execution line, or -1 when nothing is executed. Clicks,
 * drags and arrow keys do not touch the rows; they make the processor undo or redo, and the
 * controller's notification leads back to refresh. An edited description takes a shorter way, from
 * the editor's string value through notify into the action.
 */
#include "sequencer/ui/standard/gactionprocessordef.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionnodeiterator.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/standard/gactionprocessorcontroller.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uschemecolor.h"
#include "sequencer/win/resources/edithistorytexts.h"
#include "sequencer/win/urect.h"

#include <algorithm>

namespace {

struct HistoryColumn {
    int32 width;
    int32 minWidth;
};
// The entries have to stand in the order of the column numbers, since createColumnList uses one
// index for both the widths and the title.
constexpr HistoryColumn kHistoryColumns[GActionProcessorDef::kColumnCount] = {
    {20, 10}, {150, 10}, {80, 10}, {80, 10}, {250, 100}};

// The grid's colour entries and the scheme names they take.
struct HistoryColor {
    int32 index;
    const char8* name;
};
constexpr HistoryColor kHistoryColors[] = {
    {UMatrixDef::kBackColor, "mbResultMvBackColor"},
    {UMatrixDef::kForeColor, "mbResultMvForeColor"},
    {UMatrixDef::kSelectColor, "mbResultMvSelectColor"},
    {UMatrixDef::kSelectTextColor, "mbResultMvSelectTextColor"},
    {UMatrixDef::kSortedTextColor, "mbResultMvSortedTextColor"},
    {UMatrixDef::kLineColor, "mbResultMvLine1Color"},
    {UMatrixDef::kLineColor2, "mbResultMvLine2Color"},
    {UMatrixDef::kFocusColor, "mbResultMvFocusColor"},
    {UMatrixDef::kStripedRowColor, "mbResultMvStripedRowColor"},
};
// The text colour of undone actions: standard palette entry 9.
constexpr int32 kUndoneTextStandardColor = 9;
// An action in neither of these two states reads "~~~" in the state column and does not count as
// executed.
constexpr int32 kExecutedState = 1;
constexpr int32 kUndoneState = 2;

// A title or description text of the columns.
const char16* historyColumnTitle(int32 column) {
    switch (column) {
    case GActionProcessorDef::kNumberColumn:
        return u"#";
    case GActionProcessorDef::kActionColumn:
        return FTranslatedString::get(kEditHistoryAction);
    case GActionProcessorDef::kTimeColumn:
        return FTranslatedString::get(kEditHistoryTime);
    case GActionProcessorDef::kStateColumn:
        return FTranslatedString::get(kEditHistoryState);
    default:
        return FTranslatedString::get(kEditHistoryDetails);
    }
}

} // namespace

GActionProcessorDef::GActionProcessorDef(GActionProcessorController* controller) : controller(controller) {
    controller->addRef();
    controller->addDependent(this);
}

GActionProcessorDef::~GActionProcessorDef() {
    controller->removeDependent(this);
    controller->release();
}

UColumnList* GActionProcessorDef::createColumnList() {
    auto* columns = new UColumnList(0);
    for (int32 i = 0; i < kColumnCount; ++i)
        columns->addColumn(kHistoryColumns[i].width, historyColumnTitle(i), kHistoryColumns[i].minWidth);
    return columns;
}

// The grid has one row more than there are actions, so null is the normal answer for that last
// row.
GAction* GActionProcessorDef::getRowAction(int32 row) const {
    return row >= 0 && row < countRows() ? rows[size_t(row)] : nullptr;
}

// The executed count alone places the line, which relies on executed actions coming before undone
// ones. With five rows, three of them executed, lastExecutedRow becomes 2 and the line lies
// between rows 2 and 3. The result tells only whether one of the two counts changed.
bool GActionProcessorDef::refresh() {
    const int32 before = countRows();
    rows.clear();
    int32 executed = 0;
    GActionProcessor* processor = controller->getProcessor();
    if (processor) {
        FObjectFilter* filter = controller->getCurrentFilter();
        const int32 branch = controller->getShownBranch();
        // Current branch numbers for the walk.
        processor->getBranchCount();
        GActionNodeIterator walk(processor->getRoot(), branch);
        while (!walk.isDone()) {
            GAction* action = walk.nextAction();
            if (!action || !GActionProcessorController::passes(filter, action)) continue;
            rows.push_back(action);
            if (action->getState() == kExecutedState) ++executed;
        }
    }
    // lastExecutedRow + 1 is still the executed count of the previous refresh, so the comparison
    // has to come before the new value is stored.
    const bool changed = executed != lastExecutedRow + 1 || countRows() != before;
    lastExecutedRow = executed - 1;
    if (changed)
        if (UMatrixView* view = getMatrixView()) {
            // The extra row gives the line a place below the last action; a click there redoes
            // everything.
            view->setRowCount(countRows() + 1);
            view->makeRowVisible(std::max(lastExecutedRow, 0));
        }
    return changed;
}

void GActionProcessorDef::notify(CmObject* sender, int32 message) {
    if (sender == static_cast<CmObject*>(controller)) {
        // Changes are ignored while the table is not shown; attached refreshes when it appears
        // again.
        if (!shown) return;
        // Two branches can have equal row and executed counts, and refresh then reports no change.
        // A branch change therefore repaints regardless of the result.
        const bool changed = refresh();
        if (UMatrixView* view = getMatrixView())
            if (changed || message == GActionProcessorController::kBranchChanged) view->redrawRow(-1);
        return;
    }
    auto* value = dynamic_cast<UStringValue*>(sender);
    if (value && value->getTag() == kDetailsTag) {
        String text;
        value->toString(text);
        setDetails(editedRow, text.text16());
        // Row -1 has no action, so a further editor message without a new editDetails changes
        // nothing.
        editedRow = -1;
        return;
    }
    UMatrixDef::notify(sender, message);
}

bool GActionProcessorDef::getCellText(int32 column, int32 row, String& out) {
    GAction* action = getRowAction(row);
    if (!action) return false;
    switch (column) {
    case kNumberColumn:
        out.printf(u"%d", row + 1);
        return true;
    case kActionColumn:
        out = action->getTitle();
        return true;
    case kTimeColumn:
        return action->getTime().print(out, true);
    case kStateColumn: {
        const int32 state = action->getState();
        out = state == kExecutedState ? String(FTranslatedString::get(kEditHistoryExecuted))
              : state == kUndoneState ? String(FTranslatedString::get(kEditHistoryUndone))
                                      : String(u"~~~");
        // More than one follower means that the history forks after this action; with two, " - Br:
        // 2" is added to the state.
        const int32 forks = action->getFollowerCount();
        if (forks > 1) {
            String branches;
            branches.printf(u" - Br: %d", forks);
            out.append(branches);
        }
        return true;
    }
    case kDetailsColumn:
        return action->getDescription(out);
    default:
        return false;
    }
}

bool GActionProcessorDef::drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) {
    GAction* action = getRowAction(row);
    if (action) {
        UFont font(port.getFont());
        font.setColor(action->getState() == kExecutedState
                          ? getCellColor(kForeColor)
                          : UColor(UColor::getStandardColor(kUndoneTextStandardColor)));
        port.setFont(font);
        String text;
        if (getCellText(column, row, text) && !text.isEmpty())
            port.drawString(text.text16(), rect,
                            column == kNumberColumn ? UDrawDevice::kRight : UDrawDevice::kLeft, 0);
    }
    // The row without an action gets this far too, so the line also shows below the last action
    // when everything is executed.
    if (!controller->isShowingActiveBranch()) return true;
    // Both rows next to the line paint it, so redrawing either one leaves it whole. With the
    // shared edge at y = 60 each fills 59 to 61.
    const bool executedEdge = row == lastExecutedRow;
    const bool undoneEdge = row == lastExecutedRow + 1;
    if (!executedEdge && !undoneEdge) return true;
    const FRect& cell = rect.rect;
    const int32 edge = executedEdge ? cell.bottom : cell.top;
    port.setBrush(UBrush(USchemeColor(kLineHandleColor, UColor::getStandardColor(0))));
    port.fillRect(URect(FRect(cell.left - 1, edge - 1, cell.right + 1, edge + 1)));
    if (column == kNumberColumn) {
        // Each of the two rows paints half of an arrow that points right. In a cell 18 high, h is
        // 6: the upper row's half reaches 6 up from the edge, the lower row's half 6 down, and the
        // tip lies 6 to the right.
        const double h = cell.getHeight() / 3.0;
        UPolygon arrow(3);
        const double a[2] = {double(cell.left), double(edge)};
        const double b[2] = {cell.left + h, double(edge)};
        const double c[2] = {double(cell.left), executedEdge ? edge - h : edge + h};
        arrow.restart(a);
        arrow.addPoint(b);
        arrow.addPoint(c);
        port.setBrush(UBrush(USchemeColor(kLineArrowColor, UColor::getStandardColor(0))));
        port.fillPolygon(arrow);
    }
    return true;
}

// Afterwards row is the first undone one; a row below 0 or past the end stands for everything
// executed. Without a filter and with lastExecutedRow 2, row 1 undoes rows 2 and 1, row 4 redoes
// row 3, and row 3 returns at once.
void GActionProcessorDef::moveExecutionLine(int32 row) {
    GActionProcessor* processor = controller->getProcessor();
    if (!processor || !controller->isShowingActiveBranch()) return;
    const bool lastRow = row < 0 || row >= countRows();
    if (lastRow) row = countRows();
    if (row == lastExecutedRow + 1) return;
    // While stepping is on, the controller ignores the processor's notifications, so the rows stay
    // as they are during the loops. A failed step leaves its loop by break and not by return, so
    // stepping is still switched off below.
    processor->setStepping(true);
    if (lastRow) {
        // Everything redone. Walking until the last executed action is "none" (the row's
        // target) would redo nothing from a history that is wholly undone.
        while (processor->getRedoAction())
            if (!processor->redo()) break;
    } else {
        // This is the predecessor in the history, which a filter may have kept out of the table,
        // so the walk stops directly in front of the row's action.
        GAction* target = rows[size_t(row)]->getPreviousAction();
        const bool undo = row <= lastExecutedRow;
        while (processor->getUndoAction() != target)
            if (!(undo ? processor->undo() : processor->redo())) break;
    }
    processor->setStepping(false);
}

bool GActionProcessorDef::cellClicked(UMatrixView*, int32 column, int32 row, bool) {
    UController* ui = UController::instance();
    // If no editor opens, as on the extra row, the double click is handled like a plain click.
    if (column == kDetailsColumn && ui && ui->isDoubleClick() && editDetails(row)) return true;
    if (!controller->getProcessor() || !controller->isShowingActiveBranch()) return true;
    moveExecutionLine(row);
    // While the button stays down the line follows the row under the mouse.
    UMatrixView* view = getMatrixView();
    // Staying on one row costs little, as moveExecutionLine returns early. Above the content the
    // line goes to the top, in empty space under the rows to the end; below the content or beside
    // it the line stays put.
    while (ui && view && ui->getMouseButtons() != 0) {
        ui->flushEvents();
        UPoint where;
        if (!view->getMousePosition(where)) break;
        int32 overColumn = -1;
        int32 overRow = -1;
        URect content;
        view->getContentRect(content);
        const FRect& area = content.rect;
        if (view->hitTestCell(where, overColumn, overRow) && overRow >= 0)
            moveExecutionLine(overRow);
        else if (where.x >= area.left && where.x < area.right && where.y < area.top)
            moveExecutionLine(0);
        else if (where.x >= area.left && where.x < area.right && where.y < area.bottom)
            moveExecutionLine(-1);
    }
    return true;
}

bool GActionProcessorDef::editDetails(int32 row) {
    GAction* action = getRowAction(row);
    UMatrixView* view = getMatrixView();
    if (!action || !view) return false;
    URect cell;
    if (!view->getCellRect(kDetailsColumn, row, cell)) return false;
    String text;
    action->getDescription(text);
    // Set before the editor opens, since the finished text comes back through notify, which takes
    // the row from here.
    editedRow = row;
    return view->editCellText(cell, text.text16(), this, kDetailsTag, 0);
}

void GActionProcessorDef::setDetails(int32 row, const char16* text) {
    GAction* action = getRowAction(row);
    if (!action) return;
    action->setDescription(text);
    if (UMatrixView* view = getMatrixView()) view->redrawRow(row);
}

// The keys go through the controller's values and not straight to the processor, so the chosen
// filter applies. Setting 1 with notification triggers the step; the 0 after it lets the next key
// press turn the value on again.
bool GActionProcessorDef::onKeyDown(const UKeyCode& key) {
    if (key.modifiers == 0 && (key.virtualKey == UKeyCode::kUp || key.virtualKey == UKeyCode::kDown) &&
        controller->isShowingActiveBranch()) {
        const int32 tag = key.virtualKey == UKeyCode::kUp ? GActionProcessorController::kPerformUndoTag
                                                          : GActionProcessorController::kPerformRedoTag;
        controller->setValueNotify(tag, 1);
        controller->setIntValue(tag, 0);
    }
    return true;
}

void GActionProcessorDef::updateColors() {
    for (const HistoryColor& entry : kHistoryColors) setCellColorByName(entry.index, entry.name);
}

// The grid has to accept the focus, because focusChanged passes the keyboard focus on to it.
void GActionProcessorDef::setMatrixView(UMatrixView* view) {
    UMatrixDef::setMatrixView(view);
    if (view)
        if (UMatrixClient* grid = view->getGrid()) grid->setFocusable(true);
}

void GActionProcessorDef::attached(bool state) {
    shown = state;
    if (state) refresh();
}

// Gaining the focus moves it on to the grid; the repaint follows on losing it as well.
void GActionProcessorDef::focusChanged(bool focused) {
    UMatrixView* view = getMatrixView();
    if (!view) return;
    if (focused)
        if (UMatrixClient* grid = view->getGrid()) grid->takeFocus();
    view->invalidate();
}
