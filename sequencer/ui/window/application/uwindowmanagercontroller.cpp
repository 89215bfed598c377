/*
 * Shows the window manager's workspaces and layouts in two tables and turns clicks, keys and value
 * changes into calls on the manager. The controller creates one value per table entry, builds the
 * list views on request and follows the manager as a dependent. A command travels from a value
 * through notify and valueChanged to the manager; the manager's own notifications come back
 * through notify and refresh the lists. The table definition keeps no rows of its own: it reads
 * the manager on each count, text or draw, and hands row activation and closing back to the
 * controller. The row counts held by the views must therefore be renewed whenever the manager's
 * lists change.
 */
#include "sequencer/ui/window/application/uwindowmanagercontroller.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <cstdio>
#include <cstring>

CMOBJECT_REGISTER(UWindowManagerController, FController, 0)

namespace {

TRANSLATED(kOrganizerNumberTitle, "#");
TRANSLATED(kOrganizerNameTitle, "Name");
TRANSLATED(kOrganizerLockedTitle, "Locked");
TRANSLATED(kOrganizerIDTitle, "ID");
TRANSLATED(kOrganizerUndefinedText, "Undefined");
TRANSLATED(kActiveWorkspaceStaysText, "The active workspace cannot be removed!");
FTranslatedString& kOrganizerOkText = FStandardTexts::kOk;
TRANSLATED(kProjectPresetsText, "Workspace Presets (in Project)");
TRANSLATED(kGlobalPresetsText, "Workspace Presets (Global)");

// init makes one value from each entry, and isSwitchTag reads the flag back. A new control needs a
// tag, an entry here and, if it has an immediate effect, a case in valueChanged. Entries with
// isSwitch set pass valueChanged on both edges, the others only at their maximum.
const struct {
    const char8* name;
    int32 tag;
    bool isSwitch;
} kOrganizerValues[] = {
    {"newWorkspace", UWindowManagerController::kNewWorkspaceTag, false},
    {"removeWorkspace", UWindowManagerController::kRemoveWorkspaceTag, false},
    {"activateWorkspace", UWindowManagerController::kActivateWorkspaceTag, false},
    {"newLayout", UWindowManagerController::kNewLayoutTag, false},
    {"removeLayout", UWindowManagerController::kRemoveLayoutTag, false},
    {"restoreLayout", UWindowManagerController::kRestoreLayoutTag, false},
    {"useIDs", UWindowManagerController::kUseIDsTag, true},
    {"keepOpen", UWindowManagerController::kKeepOpenTag, true},
    {"projectLayouts", UWindowManagerController::kProjectLayoutsTag, true},
    {"ok", UWindowManagerController::kOkTag, true},
    {"layout2workspace", UWindowManagerController::kLayoutToWorkspaceTag, false},
    {"workspace2layout", UWindowManagerController::kWorkspaceToLayoutTag, false},
    {"autoInstantiateLayouts", UWindowManagerController::kAutoInstantiateTag, true},
};

// A tag that is not in the table counts as a button.
bool isSwitchTag(int32 tag) {
    for (const auto& entry : kOrganizerValues)
        if (entry.tag == tag) return entry.isSwitch;
    return false;
}

// The instance is looked up afresh on each call and may be null, so callers test it first.
UWindowManager* organizedManager() {
    return UWindowManager::instance();
}

} // namespace

// ---- ULayoutMatrixDef

ULayoutMatrixDef::ULayoutMatrixDef(UWindowManagerController* organizer, bool workspaces)
    : organizer(organizer), workspaces(workspaces) {}

int32 ULayoutMatrixDef::countRows() const {
    UWindowManager* manager = organizedManager();
    if (!manager) return 0;
    return workspaces ? manager->countWorkspaces() : manager->countLayouts();
}

// A false return means the cell has no text and leaves out untouched. That is the answer for the
// lock column, which drawCell paints as a shape, and for the ID column of the layouts.
bool ULayoutMatrixDef::getCellText(int32 column, int32 row, String& out) {
    UWindowManager* manager = organizedManager();
    if (!manager) return false;
    const UWindowManager::LayoutList& list =
        workspaces ? manager->getWorkspaces() : manager->getCurrentLayouts();
    // Null for a row outside the list. Only the ID column needs the entry; the number comes from
    // the row itself and the name from the manager.
    UWindowLayout* entry =
        row >= 0 && row < static_cast<int32>(list.size()) ? list[static_cast<size_t>(row)] : nullptr;
    // Enough for any 32-bit number: the longest, -2147483648, takes 11 characters and the
    // terminator.
    char8 digits[16];
    switch (column) {
    case kNumberColumn:
        std::snprintf(digits, sizeof digits, "%d", row + 1);
        out = String(digits);
        return true;
    case kNameColumn:
        out = workspaces ? manager->getWorkspaceName(row) : manager->getLayoutName(row);
        return true;
    case kIDColumn:
        if (!workspaces || !entry) return false;
        // An ID of 3 gives "3". An ID of -1 gives "-" with the option on and an empty text with it
        // off, and both still return true.
        if (entry->getID() >= 0) {
            std::snprintf(digits, sizeof digits, "%d", entry->getID());
            out = String(digits);
        } else {
            out = String(manager->hasOption(UWindowManager::kUseLayoutIDs) ? "-" : "");
        }
        return true;
    default:
        return false;
    }
}

// Pen, brush and font are saved first and put back after the switch, so the cases leave it with
// break and not with return; otherwise one cell's colours would carry over into the next. The
// early return without a manager comes before anything is changed.
bool ULayoutMatrixDef::drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) {
    UWindowManager* manager = organizedManager();
    if (!manager) return true;
    UMatrixView* view = getMatrixView();
    // Falls back to the default scheme when there is no view or the view has none. The result is
    // still tested for null before each use.
    UScheme* scheme = view && view->getScheme() ? view->getScheme() : UScheme::getDefaultScheme();
    const bool useIDs = manager->hasOption(UWindowManager::kUseLayoutIDs);
    const UPen kept = port.getPen();
    const UBrush keptBrush = port.getBrush();
    const UFont keptFont = port.getFont();
    // The view chose the row's text colour in the font and the pen.
    auto dimmed = [&] {
        if (!scheme) return;
        // Starts from the saved font, so that only the colour differs from what the view chose.
        UFont font = keptFont;
        font.setColor(scheme->getColor(kDimmedColor));
        port.setFont(font);
        port.setPen(UPen(scheme->getColor(kDimmedColor)));
    };
    String text;
    switch (column) {
    case kNumberColumn:
        // The fill is drawn before the number, which would otherwise be covered. It is inset by
        // one pixel to leave the cell's edge visible.
        if (workspaces && row == manager->getActiveWorkspaceIndex() && scheme) {
            FRect fill = rect.rect;
            fill.inset(1, 1);
            port.setBrush(UBrush(scheme->getColor(kActiveColor)));
            port.fillRect(URect(fill));
        }
        // The ID column does the reverse below, so with a scheme at hand one of the two columns is
        // dimmed and the other keeps the row's colour.
        if (workspaces && useIDs) dimmed();
        if (getCellText(column, row, text))
            port.drawString(text.text16(), rect, UDrawDevice::kRight, kTextInset);
        break;
    case kNameColumn:
        if (getCellText(column, row, text))
            port.drawString(text.text16(), rect, UDrawDevice::kLeft, kTextInset);
        break;
    case kLockColumn: {
        const UWindowManager::LayoutList& list =
            workspaces ? manager->getWorkspaces() : manager->getCurrentLayouts();
        if (row < 0 || row >= static_cast<int32>(list.size())) break;
        FRect box = rect.rect;
        box.inset(kLockInset, kLockInset);
        // The width is taken from the height, which makes the box a square at the left of the cell
        // however wide the column is. A box 12 high starting at 200 ends at 212.
        box.right = box.left + box.getHeight();
        if (scheme) port.setBrush(UBrush(scheme->getColor(kLockBoxColor)));
        port.fillRect(URect(box));
        port.setPen(UPen(kept.getColor()));
        port.frameRect(URect(box));
        if (list[static_cast<size_t>(row)]->isLocked()) {
            // The cross uses the row's own colour from the saved pen, with a thicker line. Its
            // ends stay one pen width inside the box so that the strokes do not run over the
            // frame.
            port.setPen(UPen(kept.getColor(), kCrossWidth));
            port.moveTo(UPoint(box.left + kCrossWidth, box.top + kCrossWidth));
            port.lineTo(UPoint(box.right - kCrossWidth, box.bottom - kCrossWidth));
            port.moveTo(UPoint(box.right - kCrossWidth, box.top + kCrossWidth));
            port.lineTo(UPoint(box.left + kCrossWidth, box.bottom - kCrossWidth));
        }
        break;
    }
    case kIDColumn:
        if (!useIDs) dimmed();
        if (getCellText(column, row, text))
            port.drawString(text.text16(), rect, UDrawDevice::kLeft, kTextInset);
        break;
    default:
        break;
    }
    port.setFont(keptFont);
    port.setPen(kept);
    port.setBrush(keptBrush);
    return true;
}

// Leaves count the popup's entries from 0, with the separator at 1, so the numbers start at leaf
// 2. Choosing "1" is leaf 2 and gives 1, "9" is leaf 10 and gives 9. Leaf 1 and anything outside 0
// to 10 give kNoChoice, which differs from the -1 of "Undefined" so that a cancelled popup does
// not clear an ID.
int32 ULayoutMatrixDef::idForChoice(int32 leaf) {
    if (leaf == 0) return -1;
    if (leaf >= 2 && leaf <= 10) return leaf - 1;
    return kNoChoice;
}

void ULayoutMatrixDef::toggleSelectedLocks() {
    UWindowManager* manager = organizedManager();
    UMatrixView* view = getMatrixView();
    if (!manager || !view) return;
    for (int32 row = countRows() - 1; row >= 0; --row) {
        if (!view->isRowSelected(row)) continue;
        if (workspaces)
            manager->toggleWorkspaceLock(row);
        else
            manager->toggleLayoutLock(row);
    }
}

// Returns true when the click is used up here. Calls made after the selection has changed are
// turned down at once, so one click cannot act twice.
bool ULayoutMatrixDef::cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection) {
    UWindowManager* manager = organizedManager();
    if (!manager || !view || afterSelection) return false;
    switch (column) {
    case kNumberColumn: {
        UController* ui = UController::instance();
        // A single click is left to the view, which can then select the row.
        if (!ui || !ui->isDoubleClick()) return false;
        if (organizer) organizer->activateRow(workspaces, row);
        return true;
    }
    // Works on the selection as it stood before this click; the clicked row itself is not looked
    // at.
    case kLockColumn:
        toggleSelectedLocks();
        return true;
    case kIDColumn: {
        // The click counts as handled even when there is no ID to choose.
        if (!workspaces || !manager->hasOption(UWindowManager::kUseLayoutIDs)) return true;
        UWindowLayout* entry = row >= 0 && row < manager->countWorkspaces()
                                   ? manager->getWorkspaces()[static_cast<size_t>(row)]
                                   : nullptr;
        if (!entry) return true;
        // The order of the entries is what idForChoice relies on: "Undefined" at 0, the separator
        // at 1, then the numbers. Adding or moving an entry means changing that mapping too.
        auto* menu = new UMenu;
        menu->addItem(String(FTranslatedString::get(kOrganizerUndefinedText)), 0, nullptr);
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        for (int32 id = 1; id <= 9; ++id) {
            char8 digits[16];
            std::snprintf(digits, sizeof digits, "%d", id);
            menu->addItem(String(digits), id, nullptr);
        }
        URect cell;
        view->getCellRect(column, row, cell);
        // The popup opens at the cell's lower left corner, turned from view into screen
        // coordinates.
        UPoint corner(cell.rect.left, cell.rect.bottom);
        view->clientToScreen(corner);
        UMenuItem* chosen = nullptr;
        const int32 leaf =
            menu->popup(corner, entry->getID() == -1 ? 0 : -1, nullptr, UMenu::kNoDefaultTag, &chosen, view);
        // The menu is released as soon as the popup returns. From here on only the leaf number is
        // used, not the chosen item, which belongs to the menu.
        menu->release();
        const int32 id = idForChoice(leaf);
        if (id != kNoChoice) manager->setWorkspaceID(row, id);
        return true;
    }
    default:
        return false;
    }
}

bool ULayoutMatrixDef::onKeyDown(const UKeyCode& key) {
    UMatrixView* view = getMatrixView();
    // Counts as handled even with no row selected.
    if (key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter) {
        const int32 row = view ? view->getFirstSelectedRow() : -1;
        if (row >= 0 && organizer) organizer->activateRow(workspaces, row);
        return true;
    }
    if (key.virtualKey == UKeyCode::kEscape && organizer) organizer->closeOrganizer();
    return false;
}

// ---- UWindowManagerController

UWindowManagerController::UWindowManagerController() {
    init();
}

UWindowManagerController::UWindowManagerController(const UWindowManagerController& other)
    : FController(other) {
    // A copy has values of its own and shows no views until a template makes them.
    init();
}

// Shared by both constructors, so a copy also registers itself with the manager and the
// destructor's removal has its counterpart. The three option switches take their state from the
// manager; without one they stay as the container made them.
void UWindowManagerController::init() {
    values = new UValueContainer;
    for (const auto& entry : kOrganizerValues) values->addBoolValue(this, entry.tag, entry.name);
    manager = organizedManager();
    if (manager) {
        values->setIntValue(kUseIDsTag, manager->hasOption(UWindowManager::kUseLayoutIDs) ? 1 : 0);
        values->setIntValue(kProjectLayoutsTag,
                            manager->hasOption(UWindowManager::kUseProjectLayouts) ? 1 : 0);
        values->setIntValue(kAutoInstantiateTag,
                            manager->hasOption(UWindowManager::kAutoInstantiate) ? 1 : 0);
        manager->addDependent(this);
    }
    // Not a manager option: each new organizer starts with it on.
    values->setIntValue(kKeepOpenTag, 1);
}

UWindowManagerController::~UWindowManagerController() {
    // The stored pointer is followed only while it is still the current instance. If the manager
    // has gone or been replaced, the removal is skipped, since the pointer may no longer lead to
    // an object.
    if (manager && organizedManager() == manager) manager->removeDependent(this);
    if (values) values->release();
}

// The organizer's own values come first; other names go to the base class.
UValue* UWindowManagerController::findValue(const char8* name) {
    if (UValue* value = values->findValue(name)) return value;
    return FController::findValue(name);
}

UMatrixView* UWindowManagerController::makeList(bool workspaces, const FRect& frame) {
    // The columns must be added in the order of ULayoutMatrixDef::Column, as drawing and clicks go
    // by the index. The ID column is last, so the layouts can do without it and keep the same
    // indices for the rest.
    auto* columns = new UColumnList(0);
    columns->addColumn(25, FTranslatedString::get(kOrganizerNumberTitle), 15);
    columns->addColumn(185, FTranslatedString::get(kOrganizerNameTitle), 50);
    columns->addColumn(55, FTranslatedString::get(kOrganizerLockedTitle), 15);
    if (workspaces) columns->addColumn(25, FTranslatedString::get(kOrganizerIDTitle), 15);
    auto* definition = new ULayoutMatrixDef(this, workspaces);
    FRect size = frame;
    // Width and height are checked separately, so a frame with only one usable side keeps that
    // side. The column widths add up to 265 for the layouts and 290 for the workspaces.
    if (size.right <= size.left) size.right = size.left + columns->getTotalWidth();
    if (size.bottom <= size.top) size.bottom = size.top + 200;
    // The view takes over both references.
    auto* view = new UMatrixView(URect(size), kListStyle, definition, columns);
    view->setRowHeight(kListRowHeight);
    // The rows must exist before the current one can be selected below.
    view->setRowCount(definition->countRows());
    if (manager) {
        // A negative index means that nothing is current, and the list then starts without a
        // selection.
        const int32 selected =
            workspaces ? manager->getActiveWorkspaceIndex() : manager->getCurrentLayoutIndex();
        if (selected >= 0) view->selectRow(selected, true);
    }
    (workspaces ? workspaceList : layoutList) = view;
    return view;
}

UView* UWindowManagerController::createView(const char8* name, UIViewElement* element) {
    if (!name) return nullptr;
    const bool workspaces = std::strcmp(name, kWorkspaceListView) == 0;
    if (!workspaces && std::strcmp(name, kLayoutListView) != 0) return FController::createView(name, element);
    // Without an element the frame is empty, which makes makeList choose the size.
    return makeList(workspaces, element ? element->getSizeRect() : FRect{});
}

UView* UWindowManagerController::onViewCreated(UView* view, UIViewElement* element) {
    if (view && element && view->isTypeOf("ULabel") &&
        element->getName().compare(ConstString(kLayoutsTitleView)) == 0) {
        layoutsTitle = static_cast<ULabel*>(view);
        // Set at once, because the project switch may already be on when the label appears.
        retitleLayouts();
    }
    return FController::onViewCreated(view, element);
}

void UWindowManagerController::retitleLayouts() {
    if (!layoutsTitle) return;
    // The lookup by tag is used unchecked because init adds a value for each table entry.
    const bool project = values->findValueByTag(kProjectLayoutsTag)->getValue() != 0;
    layoutsTitle->setName(FTranslatedString::get(project ? kProjectPresetsText : kGlobalPresetsText));
}

bool UWindowManagerController::keepsOpen() const {
    return values->findValueByTag(kKeepOpenTag)->getValue() != 0;
}

// With an unchanged count the view is still redrawn, since names, locks or the active row may
// differ. The cast holds because makeList gives these views a ULayoutMatrixDef.
void UWindowManagerController::refreshLists() {
    for (UMatrixView* view : {workspaceList, layoutList}) {
        if (!view) continue;
        const int32 rows = static_cast<ULayoutMatrixDef*>(view->getDefinition())->countRows();
        if (rows != view->getRowCount())
            view->setRowCount(rows);
        else
            view->invalidate();
    }
}

void UWindowManagerController::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    // The manager is tested first and its message is not looked at: whatever it reports refreshes
    // the lists.
    if (sender == manager) {
        refreshLists();
        return;
    }
    if (message == UValue::kChanged && sender->isTypeOf("UValue"))
        valueChanged(*static_cast<UValue*>(sender));
}

void UWindowManagerController::valueChanged(UValue& value) {
    const int32 tag = value.getTag();
    // Buttons act when pressed; switches on every change.
    if (!isSwitchTag(tag) && value.getValue() < value.getMax()) return;
    if (!manager) return;
    switch (tag) {
    case kNewWorkspaceTag:
    case kNewLayoutTag: {
        const bool workspaces = tag == kNewWorkspaceTag;
        const int32 index = workspaces ? manager->newWorkspace(false) : manager->newLayout(false);
        UMatrixView* view = workspaces ? workspaceList : layoutList;
        // A negative index means nothing was created. Otherwise the count is raised first, so that
        // the new row exists when it is selected and scrolled into view.
        if (index >= 0 && view) {
            view->setRowCount(static_cast<ULayoutMatrixDef*>(view->getDefinition())->countRows());
            view->selectRow(index, true);
            view->makeRowVisible(index);
        }
        break;
    }
    case kRemoveWorkspaceTag:
        removeSelected(true);
        break;
    case kRemoveLayoutTag:
        removeSelected(false);
        break;
    case kActivateWorkspaceTag:
    case kRestoreLayoutTag: {
        const bool workspaces = tag == kActivateWorkspaceTag;
        UMatrixView* view = workspaces ? workspaceList : layoutList;
        // With several rows selected, only the first is activated.
        const int32 row = view ? view->getFirstSelectedRow() : -1;
        if (row >= 0) activateRow(workspaces, row);
        break;
    }
    case kUseIDsTag:
        manager->setUseLayoutIDs(value.getValue() != 0);
        // The "-" text and the dimming depend on this option, though the row count does not, so a
        // redraw is enough.
        if (workspaceList) workspaceList->invalidate();
        break;
    case kProjectLayoutsTag:
        // The option changes first, so that refreshLists counts the layouts after the switch.
        manager->setUseProjectLayouts(value.getValue() != 0);
        refreshLists();
        retitleLayouts();
        break;
    case kOkTag:
        manager->updateMenus();
        closeOrganizer();
        break;
    case kLayoutToWorkspaceTag:
    case kWorkspaceToLayoutTag: {
        const bool fromLayouts = tag == kLayoutToWorkspaceTag;
        UMatrixView* view = fromLayouts ? layoutList : workspaceList;
        if (!view) break;
        // The selection is read from the source list, and each selected row is passed on in rising
        // order. With rows 0 and 2 of the layouts selected, layoutToWorkspace gets 0 and then 2.
        const int32 rows = view->getRowCount();
        for (int32 row = 0; row < rows; ++row) {
            if (!view->isRowSelected(row)) continue;
            if (fromLayouts)
                manager->layoutToWorkspace(row);
            else
                manager->workspaceToLayout(row);
        }
        break;
    }
    case kAutoInstantiateTag:
        manager->setAutoInstantiate(value.getValue() != 0);
        break;
    // "keepOpen" ends up here: it has no immediate effect, and keepsOpen reads its value when a
    // row is activated.
    default:
        break;
    }
}

void UWindowManagerController::removeSelected(bool workspaces) {
    UMatrixView* view = workspaces ? workspaceList : layoutList;
    if (!view || !manager) return;
    bool refused = false;
    // Runs backwards because a removal shifts the rows behind it. With 1 and 3 selected, 3 goes
    // first and 1 still names the same entry; the other way round, the old row 3 would have become
    // 2.
    for (int32 row = view->getRowCount() - 1; row >= 0; --row) {
        if (!view->isRowSelected(row)) continue;
        if (workspaces)
            refused = !manager->removeWorkspace(row) || refused;
        else
            manager->removeLayout(row);
    }
    // Asked after the loop, so that several refusals cannot raise more than one alert.
    if (refused)
        askUser(FTranslatedString::get(kActiveWorkspaceStaysText), AlertKinds::kWarning,
                FTranslatedString::get(kOrganizerOkText));
    // The selected positions would now mean other entries, so the selection is dropped before the
    // new count is set.
    view->deselectAll();
    view->setRowCount(static_cast<ULayoutMatrixDef*>(view->getDefinition())->countRows());
}

// Shared by the number column's double click, the Return and Enter keys and the two buttons. The
// manager acts before "keepOpen" is read, so the row takes effect whether or not the organizer
// stays.
void UWindowManagerController::activateRow(bool workspaces, int32 row) {
    if (!manager) return;
    if (workspaces)
        manager->activateWorkspace(row);
    else
        manager->restoreLayout(row);
    if (!keepsOpen()) {
        closeOrganizer();
        return;
    }
    if (UDesktop* desktop = UDesktop::instance())
        if (UWindow* document = desktop->findWindowOfType(UWindow::kDocument)) {
            document->collectUpdates(false);
            document->redraw();
        }
    if (UWindow* window = getOrganizerWindow()) window->bringToFront();
}

UWindow* UWindowManagerController::getOrganizerWindow() const {
    // There is at most one organizer.
    UDesktop* desktop = UDesktop::instance();
    // The window is found by the class name as text, so renaming the controller class means
    // changing this string too.
    return desktop ? desktop->findWindowByControllerClass("UWindowManagerController") : nullptr;
}

// Reached from key, click and value handling inside the organizer itself, which is why the close
// is posted. Without an organizer window it does nothing.
void UWindowManagerController::closeOrganizer() {
    if (UWindow* window = getOrganizerWindow()) UWindow::postClose(window);
}
