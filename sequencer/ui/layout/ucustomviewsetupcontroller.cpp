/*
 * Runs the dialog in which a user picks the items a custom view shows and their order. Two list
 * definitions read the same settings object and filter it by the hidden flag, keeping no rows of
 * their own, so a row number is good only until the next change of flag or order. Button values
 * arrive in notify, which turns the selected rows into items, changes the settings, brings the
 * lists up to date and has the view rebuilt. Presets take another path: a small data provider
 * fills them from the settings and applies them back. The controller holds a reference on the
 * settings for its whole life, which the raw pointers in the lists and the provider rely on.
 */
#include "sequencer/ui/layout/ucustomviewsetupcontroller.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/layout/ucustomviewsettings.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetcontroller.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <vector>

// --- The lists --------------------------------------------------------------------------------

UCustomItemListDef::UCustomItemListDef(UCustomViewSettings* settings, int32 kind)
    : settings(settings), kind(kind) {}

// Counts through the settings' items and returns the row-th one that passes the filter. With A
// visible, B hidden, C fixed and D visible, all available, row 1 of the visible list is D and row
// 0 of the hidden list is B. A negative row or one past the end gives null, which moveSelected
// relies on at the list's ends.
UCustomSettingsItem* UCustomItemListDef::itemAt(int32 row) const {
    if (!settings || row < 0) return nullptr;
    int32 listed = 0;
    for (int32 i = 0; i < settings->countItems(); i++) {
        UCustomSettingsItem* item = settings->getItem(i);
        // Fixed items and those whose condition fails appear in neither list. countListed must
        // apply the same test, or the row count and itemAt would disagree.
        if (item->isFixed() || !settings->isItemAvailable(*item) || item->isHidden() != (kind == kHidden))
            continue;
        if (listed++ == row) return item;
    }
    return nullptr;
}

int32 UCustomItemListDef::countListed() const {
    if (!settings) return 0;
    int32 listed = 0;
    for (int32 i = 0; i < settings->countItems(); i++) {
        UCustomSettingsItem* item = settings->getItem(i);
        if (!item->isFixed() && settings->isItemAvailable(*item) && item->isHidden() == (kind == kHidden))
            listed++;
    }
    return listed;
}

void UCustomItemListDef::refresh(bool redraw) {
    UMatrixView* view = getMatrixView();
    if (!view) return;
    const int32 listed = countListed();
    // A changed count goes through setRowCount; an equal count can still hide a new order or other
    // items, so the caller asks for a redraw in that case.
    if (listed != view->getRowCount())
        view->setRowCount(listed);
    else if (redraw)
        view->redrawRow(-1);
}

bool UCustomItemListDef::getCellText(int32 column, int32 row, String& out) {
    UCustomSettingsItem* item = column == 0 ? itemAt(row) : nullptr;
    if (!item) return false;
    out = item->getTitle();
    return true;
}

bool UCustomItemListDef::drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) {
    String text;
    if (!getCellText(column, row, text) || text.isEmpty()) return true;
    URect box(rect);
    box.rect.left += kTextInset;
    port.drawString(text.text16(), box, 1, 0);
    return true;
}

// --- The controller -----------------------------------------------------------------------------

// The settings' setup as the contents of a preset.
class UCustomViewSetupController::SetupPresetData final : public IPresetDataProvider {
public:
    explicit SetupPresetData(UCustomViewSettings* settings) : settings(settings) {}
    virtual ~SetupPresetData() = default;
    // The new attribute set is handed on with its reference, so the receiver has to release it.
    CmObject* getPresetData(FObject*) override { return settings ? settings->createAttributes() : nullptr; }
    // An object that is no attribute set is refused before the settings are touched.
    bool setPresetData(FObject*, CmObject* object) override {
        FAttributes* attributes = object ? castToFAttributes(object) : nullptr;
        return settings && attributes && settings->applyAttributes(attributes);
    }

private:
    UCustomViewSettings* settings; // held by the controller
};

// The reference keeps the settings alive while the dialog exists, and being a dependent brings
// their changes to notify. Both are undone in the destructor.
UCustomViewSetupController::UCustomViewSetupController(const char8* templateName,
                                                       UCustomViewSettings* settings)
    : UDialogController(templateName, nullptr), values(new UValueContainer), settings(settings) {
    values->addBoolValue(this, kShowItemsTag, kShowItemsName);
    values->addBoolValue(this, kHideItemsTag, kHideItemsName);
    values->addBoolValue(this, kMoveUpTag, kMoveUpName);
    values->addBoolValue(this, kMoveDownTag, kMoveDownName);
    if (settings) {
        settings->addRef();
        settings->addDependent(this);
    }
}

UCustomViewSetupController::~UCustomViewSetupController() {
    if (presetController) {
        // Views may hold the value beyond the dialog: it asks the settings nothing more.
        if (UPresetListValue* value = presetController->getValue()) value->detachTarget();
        presetController->release();
    }
    // Deleted after the preset controller is released, because the preset value was given this raw
    // pointer; detachTarget has already cut the link for a value that lives on.
    delete presetData;
    if (settings) {
        // Must come before the release, which may destroy the settings.
        settings->removeDependent(this);
        settings->release();
    }
    values->release();
}

UValue* UCustomViewSetupController::getValue(const char8* name) {
    // The dialog's own buttons are looked up first, so they win over a base value of the same
    // name.
    if (UValue* found = values->findValue(name)) return found;
    return UDialogController::getValue(name);
}

UValue* UCustomViewSetupController::getButton(int32 tag) const {
    return values->findValueByTag(tag);
}

FUnknown* UCustomViewSetupController::getObject(const char8* name) {
    if (name && std::string(name) == kPresetName) {
        // Built on the first request and kept for later ones. Settings without a name have no
        // preset list, so the answer is then null.
        if (!presetController && settings)
            if (FPresetList* list = settings->presetList()) {
                presetData = new SetupPresetData(settings);
                presetController = new UPresetController(new UPresetListValue(settings, list, presetData, 0));
            }
        return presetController ? presetController->getController() : nullptr;
    }
    return UDialogController::getObject(name);
}

UView* UCustomViewSetupController::createView(const char8* name, UIViewElement* element) {
    const std::string wanted = name ? name : "";
    const bool visible = wanted == kVisibleListName;
    if (!visible && wanted != kHiddenListName) return UDialogController::createView(name, element);
    auto* list = new UCustomItemListDef(settings,
                                        visible ? UCustomItemListDef::kVisible : UCustomItemListDef::kHidden);
    const URect rect(element ? element->getSizeRect() : FRect());
    auto* view = new UMatrixView(rect, kListStyle, list, nullptr);
    view->setRowHeight(kRowHeight);
    (visible ? visibleList : hiddenList) = list;
    // Has to follow the creation of the view, since refresh does nothing without one; it sets the
    // initial row count.
    list->refresh(false);
    return view;
}

void UCustomViewSetupController::notify(CmObject* sender, int32 message) {
    // Any message from the settings refreshes both lists, with a redraw because an applied preset
    // may change the order while the counts stay equal.
    if (sender && sender == settings) {
        if (visibleList) visibleList->refresh(true);
        if (hiddenList) hiddenList->refresh(true);
        return;
    }
    UValue* value = sender ? UValue::cast(sender) : nullptr;
    if (!value || message != UValue::kChanged) {
        UDialogController::notify(sender, message);
        return;
    }
    switch (value->getTag()) {
    case kOkTag:
        closeDialog(true);
        break;
    case kShowItemsTag:
        flipSelected(true);
        break;
    case kHideItemsTag:
        flipSelected(false);
        break;
    case kMoveUpTag:
        moveSelected(true);
        break;
    case kMoveDownTag:
        moveSelected(false);
        break;
    default:
        break;
    }
}

void UCustomViewSetupController::flipSelected(bool show) {
    if (!visibleList || !hiddenList || !settings) return;
    UCustomItemListDef* from = show ? hiddenList : visibleList;
    UMatrixView* view = from->getMatrixView();
    if (!view) return;
    // The items are collected before any flag changes. Flipping the item at row 0 at once would
    // move the item at row 1 up to row 0, and the loop would miss it.
    std::vector<UCustomSettingsItem*> chosen;
    for (int32 row = 0; row < view->getRowCount(); row++)
        if (view->isRowSelected(row))
            if (UCustomSettingsItem* item = from->itemAt(row))
                if (!item->isFixed()) chosen.push_back(item);
    if (chosen.empty()) return;
    for (UCustomSettingsItem* item : chosen) item->setHidden(!item->isHidden());
    // The flipped items leave one list and join the other, so both counts change and no separate
    // redraw is requested.
    visibleList->refresh(false);
    hiddenList->refresh(false);
    // Leaves any variant before the rebuild, so that the view shows the items just edited.
    settings->setCurrentVariant(-1);
    settings->updateLayout();
}

void UCustomViewSetupController::moveSelected(bool up) {
    if (!visibleList || !settings) return;
    UMatrixView* view = visibleList->getMatrixView();
    if (!view || view->countSelectedRows() == 0) return;
    std::vector<int32> rows;
    for (int32 row = 0; row < view->getRowCount(); row++)
        if (view->isRowSelected(row)) rows.push_back(row);
    if (rows.empty()) return;
    // The anchor is the listed neighbour just outside the selection. With rows A B C D E and B and
    // D selected, up gives row 0, A, and both land right before A as one block; down gives row 4,
    // E. If the selection touches the end it moves towards, the anchor is null and nothing moves.
    const int32 anchorRow = up ? rows.front() - 1 : rows.back() + 1;
    UCustomSettingsItem* anchor = visibleList->itemAt(anchorRow);
    if (!anchor) return;
    std::vector<UCustomSettingsItem*> moved;
    if (up) {
        for (int32 row : rows)
            if (UCustomSettingsItem* item = visibleList->itemAt(row); item && !item->isFixed())
                moved.push_back(item);
        settings->moveItemsBefore(anchor, moved);
    } else {
        // Handed over bottom row first, here D and then B, the reverse of the upward case.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (UCustomSettingsItem* item = visibleList->itemAt(*it); item && !item->isFixed())
                moved.push_back(item);
        settings->moveItemsAfter(anchor, moved);
    }
    UWindow* window = view->getWindow();
    // The earlier collecting state is remembered and put back afterwards, so a caller already
    // collecting updates is not cut short.
    const bool wasCollecting = window && window->isCollectingUpdates();
    if (window) window->collectUpdates(true);
    // Selection belongs to rows, not items. After the move the old rows show other items, so the
    // moved ones are found again by pointer and selected, letting the user press the button
    // repeatedly.
    view->deselectAll();
    for (int32 row = 0; row < view->getRowCount(); row++) {
        UCustomSettingsItem* item = visibleList->itemAt(row);
        for (UCustomSettingsItem* each : moved)
            if (each == item) view->selectRow(row);
    }
    if (window) window->collectUpdates(wasCollecting);
    view->redrawRow(-1);
    settings->setCurrentVariant(-1);
    settings->updateLayout();
}
