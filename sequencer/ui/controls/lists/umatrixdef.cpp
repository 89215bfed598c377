/*
 * Supplies the default behaviour of a matrix definition, most of it fixed answers that an override
 * replaces. Two defaults route into further hooks: drawCell draws whatever getCellText yields, and
 * onMouseDown turns a point into a cell and passes it to cellClicked. The remaining code works
 * through the view pointer stored by setMatrixView, reaching the grid for colours, edit controls
 * and mouse tracking. That pointer may be null, so the methods that use it test it before doing
 * their work.
 */
#include "sequencer/ui/controls/lists/umatrixdef.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/displays/uscale.h"
#include "sequencer/ui/controls/displays/usprite.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(UMatrixDef, CmObject, 0)

namespace {

// Left inset of the base cell text.
constexpr int32 kDefCellTextInset = 3;
// The row-position bar: its height, the room around it, and the rows it may point at.
constexpr int32 kDefPositionBarHeight = 4;
// Reach of the sprite on each side of a row boundary, which makes it 20 high in total.
constexpr int32 kDefPositionBarRoom = 10;
constexpr int32 kDefPositionRowLimit = 127;
constexpr int32 kDefPositionBarFrame = 17;
constexpr int32 kDefPositionBarFill = 16;
// Styles of the edit controls createValueEditor builds, and how far they reach above and below
// the cell.
constexpr uint32 kDefValueMenuStyle = 0x1080002;
constexpr uint32 kDefValueBoxStyle = 0x1000003;
// Example: a cell from 40 to 60 gets a menu or value box from 37 to 63.
constexpr int32 kDefValueControlGrowth = 3;
constexpr uint32 kDefValueEditFlag = 0x100;
constexpr uint32 kDefValueBoxFlag = 0x8000;

// Draws in the sprite's own coordinates. At a height of 20 the top is 20 / 2 - 4 / 2 = 8, so the
// bar covers 8 to 12 and its middle lies on the boundary being marked. The frame comes after the
// fill so that the fill cannot cover it.
void drawRowPositionBar(UDrawPort& port, USprite& sprite) {
    const URect& size = sprite.getSize();
    const int32 top = size.rect.getHeight() / 2 - kDefPositionBarHeight / 2;
    URect bar(FRect(0, top, size.rect.getWidth(), top + kDefPositionBarHeight));
    port.setBrush(UBrush(UColor(kDefPositionBarFill)));
    port.fillRect(bar);
    port.setPen(UPen(UColor(kDefPositionBarFrame)));
    port.frameRect(bar);
}

} // namespace

UMatrixDef::UMatrixDef() = default;

UMatrixDef::UMatrixDef(const UMatrixDef& other) : CmObject(other), view(other.view) {}

UMatrixDef::~UMatrixDef() = default;

bool UMatrixDef::prepare() {
    return true;
}

bool UMatrixDef::drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) {
    String text;
    // A refused or empty text still answers true: the cell counts as drawn and stays blank.
    if (!getCellText(column, row, text) || text.isEmpty()) return true;
    URect box(rect);
    box.rect.left += kDefCellTextInset;
    port.drawString(text.text16(), box, 1, 0);
    return true;
}

bool UMatrixDef::drawCellFocus(UDrawDevice&, const URect&, int32, int32) {
    return false;
}

bool UMatrixDef::drawRowSelection(UDrawDevice&, const URect&, int32) {
    return false;
}

bool UMatrixDef::editCell(const URect&, int32, int32, bool) {
    return false;
}

bool UMatrixDef::canFocusCell(int32, int32) {
    return true;
}

bool UMatrixDef::cellActivated(int32, int32, bool) {
    return true;
}

int32 UMatrixDef::measureText(const char16* text, bool bold) {
    if (!view || !text) return 0;
    UScheme* scheme = view->getScheme();
    if (!scheme) return 0;
    UFont font(scheme->getFont(UMatrixView::kListFont));
    // Bold is added to the style bits already set, so other styles of the list font still count in
    // the width.
    if (bold) font.setStyle(static_cast<int16>(font.getStyle() | UFont::kBold));
    return font.getStringWidth(text);
}

void UMatrixDef::updateColors() {}

bool UMatrixDef::selectRow(int32) {
    return true;
}

bool UMatrixDef::deselectRow(int32) {
    return true;
}

bool UMatrixDef::isRowSelected(int32) {
    return true;
}

void UMatrixDef::willSelectRow(int32) {}

bool UMatrixDef::selectAll() {
    return true;
}

bool UMatrixDef::deselectAll() {
    return true;
}

bool UMatrixDef::canDrop(UDragPack*, int32, int32) {
    return false;
}

bool UMatrixDef::drop(UDragPack*, int32, int32) {
    return false;
}

bool UMatrixDef::onKeyDown(const UKeyCode&) {
    return false;
}

bool UMatrixDef::onMouseDown(const UPoint& where) {
    if (!view) return false;
    UMatrixClient* grid = view->getGrid();
    int32 column = -1;
    int32 row = -1;
    URect cell;
    // A press off the cells ends here as not handled, so cellClicked only sees a column and row
    // that cellAt has filled in.
    if (!grid || !grid->cellAt(where, column, row, cell)) return false;
    return cellClicked(view, column, row, false);
}

bool UMatrixDef::onMouseOver(int32, int32) {
    return false;
}

bool UMatrixDef::getRowText(int32, String&) {
    return false;
}

void UMatrixDef::beginDraw() {}

void UMatrixDef::nextRow() {}

void UMatrixDef::endDraw() {}

// Takes no reference, so the link has to be cleared before the view goes away.
void UMatrixDef::setMatrixView(UMatrixView* matrixView) {
    view = matrixView;
}

void UMatrixDef::attached(bool) {}

void UMatrixDef::focusChanged(bool) {}

bool UMatrixDef::getCellText(int32, int32, String&) {
    return false;
}

bool UMatrixDef::cellClicked(UMatrixView*, int32, int32, bool) {
    return false;
}

void UMatrixDef::setCellColor(int32 index, const UColor& colour) {
    if (UMatrixClient* grid = view ? view->getGrid() : nullptr) grid->setColor(index, colour);
}

// Tries the current skin description first, then the default scheme's named colours, then its
// standard colours. The entry is written only after a lookup succeeds, so every false return
// leaves the table as it was.
bool UMatrixDef::setCellColorByName(int32 index, const char8* name) {
    UMatrixClient* grid = view ? view->getGrid() : nullptr;
    if (!grid || index < 0 || index >= kColorCount || !name || !*name) return false;
    UColor found;
    if (UIWizard* wizard = UIWizard::current())
        if (UIDescription* description = wizard->getDescription())
            if (description->findColor(name, found)) {
                grid->setColor(index, found);
                return true;
            }
    UScheme* scheme = UScheme::getDefaultScheme();
    if (!scheme) return false;
    if (!scheme->findColor(name, found)) {
        // A negative index means the name is not a standard colour either.
        const int32 standard = UScheme::getColorIndex(name);
        if (standard < 0) return false;
        found = scheme->getColor(standard);
    }
    grid->setColor(index, found);
    return true;
}

UColor UMatrixDef::getCellColor(int32 index) const {
    UMatrixClient* grid = view ? view->getGrid() : nullptr;
    return grid ? grid->getColor(index) : UColor(0xFF000000u);
}

// Consumes the caller's reference on value on every path past the null check, and takes over a
// control passed in as well. A caller that needs value afterwards must hold its own reference.
void UMatrixDef::createValueEditor(UValue* value, int32 tag, bool flag, const URect& cell, UView* control) {
    if (!value) return;
    value->setController(this, tag, false);
    value->setFlag(kDefValueEditFlag, flag);
    UMatrixClient* grid = view ? view->getGrid() : nullptr;
    // A control passed in is used as it is; the cell rectangle matters only when one is built
    // here.
    if (!control && grid) {
        URect grown(cell);
        grown.rect.top -= kDefValueControlGrowth;
        grown.rect.bottom += kDefValueControlGrowth;
        if (value->isTypeOf("UStringListValue", true)) {
            control = new UOptionMenu(grown, kDefValueMenuStyle, value, nullptr, 0);
        } else if (value->isTypeOf("UStringValue", true)) {
            // The text edit fills the cell exactly; only the other two controls use the enlarged
            // rectangle.
            control = new UTextEdit(cell, 0, value, nullptr);
        } else {
            value->setFlag(kDefValueBoxFlag, true);
            control = new UValueBox(grown, kDefValueBoxStyle, value, nullptr);
        }
    }
    // The grid receives the control when there is one; without a grid the control is released
    // here, since nothing else would take it.
    if (grid && control)
        grid->setEditControl(control, true, true);
    else if (control)
        control->release();
    // Comes last because the control constructors and the flag calls above still use value.
    value->release();
}

// Runs its own loop until the mouse button is up and returns only then, or earlier when the
// application stops. row is written even when the answer is false, so callers should act on it
// only after true.
bool UMatrixDef::trackRowPosition(int32 startRow, int32& row) {
    row = startRow;
    UMatrixClient* grid = view ? view->getGrid() : nullptr;
    UController* ui = UController::instance();
    if (!grid || !ui) return false;
    // A row height below 1 is stored as 1 by the view; the guard keeps the division sound for a
    // scale handed in from elsewhere.
    const int32 height = std::max(1, view->getRowHeight());
    // An empty list gives 0 here, which keeps the upper bound from going negative.
    const int32 last = std::max(0, view->getRowCount() - 1);
    const int32 width = grid->getClientWidth();
    int32 boundary = 0;
    view->getRowScale()->getItemStart(startRow, boundary);
    // The sprite starts centred on the upper boundary of startRow, and the later moveTo calls pass
    // boundaries in the same grid coordinates.
    USprite sprite(grid,
                   URect(FRect(0, boundary - kDefPositionBarRoom, width, boundary + kDefPositionBarRoom)),
                   drawRowPositionBar, UPoint(0, boundary));
    sprite.show();
    bool stopped = false;
    while (grid->getMouseButtons() != 0) {
        UPoint where;
        if (grid->getMousePosition(where)) {
            // Limits the row first to 0 to 127, then to the last existing row. With a height of
            // 20, y = 50 gives row 2; y = -5 gives 0.
            int32 pointed = std::clamp(where.y / height, 0, kDefPositionRowLimit);
            pointed = std::max(0, std::min(pointed, last));
            row = pointed;
            int32 top = 0;
            int32 bottom = 0;
            view->getRowScale()->getItemStart(pointed, top);
            view->getRowScale()->getItemStart(pointed + 1, bottom);
            // The bar snaps to the nearer edge of the row, and to the lower one on a tie. For a
            // row from 40 to 60, y = 45 puts it at 40 and y = 55 at 60; row is 2 in both cases.
            sprite.moveTo(UPoint(0, where.y - top < bottom - where.y ? top : bottom));
        }
        // Events are processed on each pass while the button is held. Quitting or a failed flush
        // abandons the tracking, and stopped then forces a false result even if row has changed.
        if (ui->isQuitting() || !ui->flushEvents()) {
            stopped = true;
            break;
        }
    }
    sprite.hide();
    return !stopped && row != startRow;
}
