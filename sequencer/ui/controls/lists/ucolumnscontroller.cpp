/*
 * Runs a modal dialog that edits the order, visibility and widths of a column list. The dialog's
 * buttons and width field arrive in notify as tagged values, which are turned into changes of the
 * edited list; the list's own change message comes back through notify and refreshes the matrix
 * view. The selected row is a position in the edited list and decides which column the buttons act
 * on. OK and Cancel go through finish, which settles the two lists before it ends the dialog;
 * runDialog settles them itself when finish was never reached.
 */
#include "sequencer/ui/controls/lists/ucolumnscontroller.h"

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER_ABSTRACT(UColumnsController, UValueContainer, 0)

namespace {

// The "columns" view's own columns: the check box and the title.
constexpr int32 kCheckColumnWidth = 20;
constexpr int32 kTitleColumnWidth = 100;
constexpr int32 kColumnsScrollBarWidth = 16;
constexpr int32 kMaxEnteredWidth = 10000;

// Scheme colours of the check box: "datafieldfore", and "labelcolorinactive" for a column that
// cannot be hidden.
constexpr int32 kVisibleColor = UScheme::kDataFieldFore;
constexpr const char8* kFixedColorName = "labelcolorinactive";

// The result can still be null when there is no default scheme either, so drawCell tests it before
// use.
UScheme* schemeOf(UMatrixView* view) {
    UScheme* scheme = view ? view->getScheme() : nullptr;
    return scheme ? scheme : UScheme::getDefaultScheme();
}

} // namespace

const char8* const UColumnsController::kTemplateText = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin>
  <templates>
    <template name="chooseColumnsDlg" title="Choose Columns">
      <col style="equalsize">
        <decor style="dialogframe">
          <col>
            <label title="Select the columns you want to display." style="autowidth"/>
            <row>
              <view name="columns" size="0,0,200,300"/>
              <col margin="0" style="equalsize">
                <button name="up" title="Move Up"/>
                <button name="down" title="Move Down"/>
                <button name="show" title="Show"/>
                <button name="hide" title="Hide"/>
              </col>
            </row>
            <row>
              <label title="Width of selected column (in pixels):" style="autowidth"/>
              <edit name="width" style="border" size="0,0,40,0"/>
            </row>
          </col>
        </decor>
        <align style="right" attach="all">
          <row attach="bottom left right" margin="0">
            <button name="ok" title="OK" attach="right"/>
            <button name="cancel" title="Cancel" attach="right"/>
          </row>
        </align>
      </col>
    </template>
  </templates>
</skin>
)";

const uint64 UColumnsController::kColumnsViewStyle =
    uint64(UMatrixView::kMatrixVScroll) | uint64(UScrollView::kFrame) | UMatrixView::kMatrixSelect |
    UMatrixView::kMatrixExclusive | UMatrixView::kMatrixSelectAlways | UMatrixView::kMatrixClickSelect;

bool UColumnsMatrixDef::drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) {
    UColumnList* list = controller ? controller->getEditedList() : nullptr;
    // A row is a position in the edited list, hidden columns included, so the row number needs no
    // translation. A row without a column is left undrawn.
    const UColumn* shown = list ? list->getColumn(row) : nullptr;
    if (!shown) return true;
    UScheme* scheme = schemeOf(getMatrixView());
    if (column == 0) {
        URect box(FRect(0, 0, kBoxSize, kBoxSize));
        box.rect.centerIn(rect.rect);
        if (scheme) scheme->drawThinFrame(port, box, false);
        if (shown->isVisible()) {
            UColor fill;
            if (scheme)
                fill = scheme->getColor(shown->isHideable() ? kVisibleColor
                                                            : UScheme::getColorIndex(kFixedColorName));
            // The fill sits inside the frame: 13 less 3 on both sides leaves a 7 x 7 square.
            URect inside = box;
            inside.rect.left += kBoxInset;
            inside.rect.top += kBoxInset;
            inside.rect.right -= kBoxInset;
            inside.rect.bottom -= kBoxInset;
            port.setBrush(UBrush(fill));
            port.fillRect(inside);
        }
        return true;
    }
    port.drawString(shown->getTitle().text16(), rect, UDrawDevice::kLeft, 2);
    return true;
}

bool UColumnsMatrixDef::cellClicked(UMatrixView*, int32 column, int32 row, bool) {
    if (!controller) return false;
    // The row is selected before it is toggled, so that the button update at the end of toggleRow
    // looks at the clicked column and not at the one selected before.
    controller->selectRow(row);
    UController* ui = UController::instance();
    if (column == 0 || (column == 1 && ui && ui->isDoubleClick())) controller->toggleRow(row);
    return false;
}

bool UColumnsMatrixDef::selectRow(int32 row) {
    // The comparison ends a possible circle: the controller stores its row before it tells the
    // view to select it, so a call coming back from the view finds the rows equal and stops here.
    if (controller && controller->getSelectedRow() != row) controller->selectRow(row);
    return true;
}

UColumnsController::UColumnsController(UColumnList* list, bool editOriginal)
    : editOriginal(editOriginal), editedList(nullptr), otherList(nullptr) {
    // In both modes editedList is the list the dialog changes and otherList the one it leaves
    // alone until writeBack. One reference is held on either: a new copy brings its own, the
    // caller's list gets one added. The copy is made here, before any edit can reach the list.
    if (list) {
        if (editOriginal) {
            editedList = list;
            list->addRef();
            otherList = new UColumnList(*list);
        } else {
            editedList = new UColumnList(*list);
            otherList = list;
            list->addRef();
        }
        editedList->addDependent(this);
    }
    addBoolValue(this, kUpTag, "up");
    addBoolValue(this, kDownTag, "down");
    addBoolValue(this, kShowTag, "show");
    addBoolValue(this, kHideTag, "hide");
    addBoolValue(this, kOkTag, "ok");
    addBoolValue(this, kCancelTag, "cancel");
    addIntValue(0, kMaxEnteredWidth, this, kWidthTag, "width");
    // Comes after the values are added, because it sets and enables them by tag.
    updateButtons();
}

// The copy shares both lists and takes its own references and its own dependent entry, which its
// destructor gives back. The matrix view is not taken over, so the copy can build one for itself.
UColumnsController::UColumnsController(const UColumnsController& other)
    : UValueContainer(other), editOriginal(other.editOriginal), editedList(other.editedList),
      otherList(other.otherList), selectedRow(other.selectedRow) {
    if (editedList) {
        editedList->addRef();
        editedList->addDependent(this);
    }
    if (otherList) otherList->addRef();
}

UColumnsController::~UColumnsController() {
    if (editedList) {
        // The dependent entry goes before the reference, since the release may be the last one.
        editedList->removeDependent(this);
        editedList->release();
    }
    if (otherList) otherList->release();
}

void UColumnsController::runDialog() {
    if (!editedList) return;
    // A skin manager of its own, holding only the dialog's template.
    auto* own = new UIWizard;
    // The previous skin manager is remembered and made current again after the dialog, before the
    // temporary one is released.
    UIWizard* previous = UIWizard::setCurrent(own);
    own->addDescription(kTemplateText);
    // Reset for every run, or a second dialog closed by its close box would pass for a confirmed
    // one.
    finished = false;
    own->runDialog(kTemplateName, getController(), 0, nullptr, -1);
    UIWizard::setCurrent(previous);
    // The dialog's window and its list view are gone once the dialog returns.
    matrixView = nullptr;
    // A dialog closed by other means than OK or Cancel (its close box) was not confirmed: the
    // list gets back what it had, as a copy being edited would simply be dropped.
    if (!finished) writeBack(false);
    own->release();
}

UView* UColumnsController::createView(const char8* name, UIViewElement* element) {
    // The matrixView test makes this a single view per dialog run; runDialog clears the pointer
    // afterwards so that the next run can build a new one.
    if (!name || String(name) != String(kColumnsViewName) || matrixView || !editedList) return nullptr;
    // This is the column list of the matrix view itself, with the check box and title columns. It
    // is not the edited list, whose columns appear as rows.
    auto* columns = new UColumnList(UColumnList::kMoveColumns | UColumnList::kSizeColumns);
    const int32 taken = editedList->getFlags() &
                        (UColumnList::kMoveColumns | UColumnList::kSortColumns | UColumnList::kHideColumns);
    columns->setFlags(columns->getFlags() | taken);
    columns->addColumn(kCheckColumnWidth, nullptr, kCheckColumnWidth, UColumnList::kUntranslated);
    columns->addColumn(kTitleColumnWidth, nullptr, kTitleColumnWidth, UColumnList::kUntranslated);
    auto* definition = new UColumnsMatrixDef(this);
    const URect frame(element ? element->getSizeRect() : FRect(0, 0, 200, 300));
    // The view takes over both references.
    matrixView = new UMatrixView(frame, kColumnsViewStyle, definition, columns, kColumnsScrollBarWidth);
    matrixView->setRowCount(editedList->getColumnCount());
    // A row selected in an earlier run, or copied from another controller, is selected again in
    // the new view.
    if (selectedRow >= 0) matrixView->selectRow(selectedRow, true);
    return matrixView;
}

void UColumnsController::selectRow(int32 row) {
    if (!editedList || row < 0 || row >= editedList->getColumnCount()) return;
    // Stored before the view is called, as UColumnsMatrixDef::selectRow compares against it.
    selectedRow = row;
    if (matrixView) {
        if (!matrixView->isRowSelected(row)) matrixView->selectRow(row, true);
        matrixView->makeRowVisible(row);
    }
    updateButtons();
}

// Show and Hide are never enabled together, and the ends of the list block Up or Down: with three
// columns, row 0 can only go down and row 2 only up. Without a column all four are disabled and
// the width field keeps its last value.
void UColumnsController::updateButtons() {
    const UColumn* column = editedList ? editedList->getColumn(selectedRow) : nullptr;
    const int32 last = editedList ? editedList->getColumnCount() - 1 : -1;
    if (column) setIntValue(kWidthTag, column->getWidth());
    enableValue(kShowTag, column && !column->isVisible());
    enableValue(kHideTag, column && column->isVisible());
    enableValue(kUpTag, column && column->isMovable() && selectedRow > 0);
    enableValue(kDownTag, column && column->isMovable() && selectedRow < last);
}

void UColumnsController::toggleRow(int32 row) {
    UColumn* column = editedList ? editedList->getColumn(row) : nullptr;
    if (!column || !column->isHideable()) return;
    BitSet ids(0);
    editedList->getVisibleColumns(ids);
    // Visibility is kept by column number, not by row. After a move the two differ, so the row
    // must not be used as the bit.
    const int32 id = column->getNumber();
    if (id < 0) return;
    if (column->isVisible())
        ids.clearBit(uint32(id));
    else
        ids.setBit(uint32(id));
    editedList->setVisibleColumns(ids);
    updateButtons();
}

void UColumnsController::moveSelected(int32 step) {
    if (!editedList || selectedRow < 0) return;
    const int32 target = selectedRow + step;
    if (target < 0 || target >= editedList->getColumnCount()) return;
    // The selection follows the moved column, so pressing the button again carries the same column
    // one step further.
    if (editedList->moveColumn(selectedRow, target)) selectRow(target);
}

// Two of the four cases copy something: a confirmed copy goes into the original, and a cancelled
// edit of the original gets the backup. In the other two the original already holds the right
// columns, source stays null and nothing is sent.
void UColumnsController::writeBack(bool ok) {
    UColumnList* original = editOriginal ? editedList : otherList;
    const UColumnList* source = nullptr;
    if (!editOriginal && ok) source = editedList;
    if (editOriginal && !ok) source = otherList;
    if (original && source) {
        original->assignColumns(*source);
        original->columnsChanged();
    }
}

void UColumnsController::finish(bool ok) {
    // Set before the window is ended, so that runDialog does not write back a second time. When
    // the original is edited, that second call would restore the backup and undo an OK.
    finished = true;
    writeBack(ok);
    if (matrixView)
        if (UWindow* window = matrixView->getWindow())
            if (window->isTypeOf("UModalDialog"))
                static_cast<UModalDialog*>(window)->endDialog(ok ? kOkTag : kCancelTag);
}

void UColumnsController::notify(CmObject* sender, int32 message) {
    if (sender && sender == editedList) {
        if (matrixView) {
            // The row count is read again with every change, because a row stands for a column of
            // the list.
            matrixView->setRowCount(editedList->getColumnCount());
            matrixView->invalidate();
            if (matrixView->isWindowOpen()) matrixView->redraw();
        }
        return;
    }
    if (sender && sender->isTypeOf("UValue")) {
        auto* value = static_cast<UValue*>(sender);
        switch (value->getTag()) {
        case kUpTag:
            moveSelected(-1);
            return;
        case kDownTag:
            moveSelected(1);
            return;
        case kShowTag:
        case kHideTag:
            // Show and Hide may share one flip because updateButtons enables just the one that
            // changes something.
            toggleRow(selectedRow);
            return;
        case kWidthTag:
            // The row is turned into a column number first, as setColumnWidth is given a number
            // and not a position.
            if (const UColumn* column = editedList ? editedList->getColumn(selectedRow) : nullptr)
                editedList->setColumnWidth(column->getNumber(), value->getValue());
            return;
        case kOkTag:
            finish(true);
            return;
        case kCancelTag:
            finish(false);
            return;
        default:
            break;
        }
    }
    UValueContainer::notify(sender, message);
}
