/*
 * Presents the service table model as a matrix: it draws cells, turns mouse events into model
 * clicks, and carries out the actions the model asks for. The model is given this object as its
 * action interface, so a click travels from `onMouseDown` into the table and can come back through
 * `alert`, `openAddress` or `mailTo`. `makeTable` builds the definition first, because the row
 * count and the column widths are both read from it. The matrix interface passes column before row
 * while the model takes row before column, so each forwarding call swaps them.
 */
#include "sequencer/ui/controls/lists/uservicetabledef.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/win/urect.h"

#include <algorithm>

namespace {

constexpr const char8* kServiceTableLogArea = "ServiceTable";
constexpr const char16* kOkButton = u"OK";
// Inset of the cell texts and the size of the check mark.
constexpr int32 kServiceTextInset = 3;
constexpr int32 kCheckMarkSize = 8;

bool isWebAddress(const ConstString& url) {
    return url.startsWith(ConstString(u"http://"), ConstString::kCaseInsensitive) ||
           url.startsWith(ConstString(u"https://"), ConstString::kCaseInsensitive);
}

int32 textWidth(const UFont& font, const String& text) {
    return text.isEmpty() ? 0 : font.getStringWidth(text.text16());
}

} // namespace

// The base classes are constructed before the member `table`, so the action interface already
// exists when its pointer is handed over.
UServiceTableDef::UServiceTableDef(FServiceManager& manager) : table(manager, this) {}

bool UServiceTableDef::getCellText(int32 column, int32 row, String& out) {
    out = table.getCellText(row, column);
    // An empty text counts as no text, so a cell without content reports false.
    return !out.isEmpty();
}

bool UServiceTableDef::isLinkCell(int32 column, int32 row) const {
    FComponentDescription* description = table.getRow(row);
    // A row without a description has no links.
    if (!description) return false;
    if (column == FServiceTable::kWebsiteColumn) return isWebAddress(description->getURL());
    if (column == FServiceTable::kContactColumn)
        return FShellActions::isMailAddress(description->getEmail().text16());
    return false;
}

bool UServiceTableDef::drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) {
    if (column == FServiceTable::kActiveColumn) {
        // True is returned even when nothing is drawn: an unchecked row just leaves its cell
        // blank.
        if (!table.isChecked(row)) return true;
        // A check mark in the middle of the cell, in the text colour.
        const int32 x = (rect.rect.left + rect.rect.right - kCheckMarkSize) / 2;
        const int32 y = (rect.rect.top + rect.rect.bottom - kCheckMarkSize) / 2;
        // Three points make the mark. In a cell from 0, 0 to 20, 16, x is 6 and y is 4, so the
        // line runs from 6, 8 down to 8, 12 and up to 14, 4.
        port.moveTo(UPoint(x, y + kCheckMarkSize / 2));
        port.lineTo(UPoint(x + kCheckMarkSize / 3, y + kCheckMarkSize));
        port.lineTo(UPoint(x + kCheckMarkSize, y));
        return true;
    }
    const String text = table.getCellText(row, column);
    if (text.isEmpty()) return true;
    URect box(rect);
    box.rect.left += kServiceTextInset;
    if (isLinkCell(column, row)) {
        // The style is added to a copy of the port's current font, so face and size stay those of
        // the other cells.
        UFont link(port.getFont());
        link.setStyle(static_cast<int16>(link.getStyle() | UFont::kUnderline));
        link.setColor(UColor(kLinkColor));
        port.setFont(link);
    }
    port.drawString(text.text16(), box, UDrawDevice::kLeft, 0);
    return true;
}

bool UServiceTableDef::onMouseDown(const UPoint& where) {
    UMatrixView* view = getMatrixView();
    UMatrixClient* grid = view ? view->getGrid() : nullptr;
    int32 column = -1;
    int32 row = -1;
    URect cell;
    if (!grid || !grid->cellAt(where, column, row, cell)) return false;
    // A non-null `grid` implies a non-null `view`. The row is redrawn only when the model reports
    // a change.
    if (table.click(row, column)) view->redrawRow(row);
    // The click is claimed for these three columns whatever the model did with it; in the other
    // columns it is left to the caller.
    return column == FServiceTable::kActiveColumn || column == FServiceTable::kWebsiteColumn ||
           column == FServiceTable::kContactColumn;
}

bool UServiceTableDef::onMouseOver(int32 column, int32 row) {
    UMatrixView* view = getMatrixView();
    UMatrixClient* grid = view ? view->getGrid() : nullptr;
    if (!grid) return false;
    if (isLinkCell(column, row)) return grid->setCursor(kLinkCursor);
    // Leaving a link cell must put the normal cursor back, or the link cursor would stay over
    // plain cells.
    grid->resetCursor();
    return false;
}

void UServiceTableDef::alert(const char16* text) {
    askUser(text, AlertKinds::kWarning, kOkButton);
}

void UServiceTableDef::openAddress(const ConstString& url) {
    const String address(url);
    // The prefix test comes first, so the shell is called only for an address that passed it.
    if (!isWebAddress(address) || !FShellActions::shellOpen(address.text16()))
        diagLog(kServiceTableLogArea,
                "a service web address that is no http or https address was not opened");
}

void UServiceTableDef::mailTo(const ConstString& address, const ConstString& subject) {
    const String to(address);
    const String about(subject);
    FShellActions::mailTo(to.text16(), about.text16());
}

UMatrixView* UServiceTableDef::makeTable(FServiceManager& manager) {
    auto* definition = new UServiceTableDef(manager);
    if (definition->table.countRows() == 0) {
        // Nothing else holds the definition yet, so it is released here; further down it is handed
        // to the view.
        definition->release();
        return nullptr;
    }
    UScheme* scheme = UScheme::getDefaultScheme();
    const UFont font(scheme ? scheme->getFont(UMatrixView::kListFont) : UFont());
    auto* columns = new UColumnList(UColumnList::kSizeColumns | UColumnList::kTranslateTitles);
    // The list translates the titles; each column is as wide as its title or its widest text.
    for (int32 c = 0; c < FServiceTable::kColumnCount; ++c) {
        // The width given here is provisional and is replaced once the texts are measured.
        UColumn* column = columns->addColumn(kColumnPadding, FServiceTable::getColumnTitle(c), -1);
        if (!column) continue;
        // The title is read back from the column, so that the text measured is the one the list
        // holds.
        int32 width = textWidth(font, column->getTitle());
        // The check mark column shows no text, so its title alone sets the width.
        if (c != FServiceTable::kActiveColumn)
            for (int32 r = 0; r < definition->table.countRows(); ++r)
                width = std::max(width, textWidth(font, definition->table.getCellText(r, c)));
        // A widest text of 90 gives a column of 98: the text starts 3 in, which leaves 5 free on
        // the right.
        column->setWidth(width + kColumnPadding);
    }
    auto* view =
        new UMatrixView(URect(FRect(0, 0, columns->getTotalWidth(), 200)), kTableStyle, definition, columns);
    view->setRowHeight(kRowHeight);
    view->setRowCount(definition->table.countRows());
    view->setAttach(kTableAttach);
    return view;
}

namespace {

// The second argument is part of the table maker's signature and is not used.
CmObject* makeServiceTableView(FServiceManager& manager, CmObject*) {
    return UServiceTableDef::makeTable(manager);
}

} // namespace

void UServiceTableDef::install() {
    FServiceManager::setTableMaker(&makeServiceTableView);
}
