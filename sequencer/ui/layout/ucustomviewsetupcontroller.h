// `UCustomViewSetupController`: the controller of the customise-view setup dialog (skin template
// "CustomViewSetup"): two lists, the visible and the hidden items of a `UCustomViewSettings`
// ("visibleItems", "hiddenItems", each a `UCustomItemListDef` in a matrix view), buttons that move
// the selected items from one list to the other ("showItems", "hideItems") and move the selected
// visible items up or down in the display order ("moveUp", "moveDown"). Every change applies to
// the settings at once and the customisable view follows; there is no Cancel. "Preset" is a
// preset controller over the pool list of the settings' name (none for settings without a name):
// a stored preset is the settings' setup as an attribute set, and choosing one applies it.
//
// `UCustomItemListDef`: the rows of one list: in the settings' item order, the items that are not
// fixed, are available and whose hidden state is the list's kind.
//
// Main thread only.
#pragma once

#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/dialogs/udialogcontroller.h"

class UCustomSettingsItem;
class UCustomViewSettings;
class UPresetController;
class UValueContainer;

class UCustomItemListDef : public UMatrixDef {
public:
    enum Kind : int32 { kVisible = 0, kHidden = 1 };
    static constexpr int32 kTextInset = 3;

    UCustomItemListDef(UCustomViewSettings* settings, int32 kind);
    CmObject* clone() const override { return nullptr; }

    // The number of listed items to the bound view's row count; when it is unchanged and redraw
    // is set, every row is drawn again.
    void refresh(bool redraw);
    // The row's item, null outside the list.
    UCustomSettingsItem* itemAt(int32 row) const;
    int32 countListed() const;
    int32 getKind() const { return kind; }

    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override;
    bool getCellText(int32 column, int32 row, String& out) override;

private:
    UCustomViewSettings* settings;
    int32 kind;
};

class UCustomViewSetupController : public UDialogController {
public:
    enum Tag : int32 {
        kOkTag = 1,
        kShowItemsTag = 100,
        kHideItemsTag = 101,
        kMoveUpTag = 102,
        kMoveDownTag = 103
    };
    static constexpr const char8* kShowItemsName = "showItems";
    static constexpr const char8* kHideItemsName = "hideItems";
    static constexpr const char8* kMoveUpName = "moveUp";
    static constexpr const char8* kMoveDownName = "moveDown";
    static constexpr const char8* kVisibleListName = "visibleItems";
    static constexpr const char8* kHiddenListName = "hiddenItems";
    static constexpr const char8* kPresetName = "Preset";
    static constexpr int32 kRowHeight = 16;
    static constexpr uint32 kListStyle = 0x200012;

    // Depends on the settings while it lives and holds a reference on them, so that a dialog
    // outliving its view never reaches settings that are gone.
    UCustomViewSetupController(const char8* templateName, UCustomViewSettings* settings);
    UCustomViewSetupController(const UCustomViewSetupController&) = delete;
    UCustomViewSetupController& operator=(const UCustomViewSetupController&) = delete;
    ~UCustomViewSetupController() override;
    CmObject* clone() const override { return nullptr; }

    void notify(CmObject* sender, int32 message) override;
    UValue* getValue(const char8* name) override;
    FUnknown* getObject(const char8* name) override;
    using UDialogController::createView;
    UView* createView(const char8* name, UIViewElement* element) override;

    UCustomItemListDef* getVisibleList() const { return visibleList; }
    UCustomItemListDef* getHiddenList() const { return hiddenList; }
    UValue* getButton(int32 tag) const;

    // The button actions.
    void flipSelected(bool show);
    void moveSelected(bool up);

    // The preset controller, null until "Preset" was asked with a name to keep presets under.
    UPresetController* getPresetController() const { return presetController; }

private:
    class SetupPresetData;

    UValueContainer* values;
    UPresetController* presetController = nullptr;
    SetupPresetData* presetData = nullptr;
    UCustomItemListDef* visibleList = nullptr;
    UCustomItemListDef* hiddenList = nullptr;
    UCustomViewSettings* settings;
};
