// `PPresetBankEditController`: the "Patch Bank Editor" of one device node's preset banks, an edit
// unit whose view is split in two: on the left a header (the "Commands" menu button and the
// "Enable Edit" check box) over the bank tree (a `PDeviceBankInformer` of the node), on the right
// a header with the "Undo" button over the area of the selected preset's editor pane.
//
// The commands ("Create Bank" 3000, "New Folder" 3002, "New Preset" 3003, "Add Multiple Presets"
// 3004) act while "Enable Edit" is on: "New Folder" asks for a name ("Enter Folder Name") and has
// the selection's bank make the sub-bank; "New Preset" has that bank store the node's state as a
// preset (the bank asks for the name); either refreshes the bank's entry. "Create Bank" and "Add
// Multiple Presets" change nothing. The menu and the context menu of the tree offer them as the
// selection allows (see the .cpp). Selecting a preset asks its bank for an editor pane (the
// host's banks give none: the area stays empty); the undo button is enabled while the pane holds
// changes and reverts them.
//
// Main thread only. No menu command of the program opens the editor; it is made for a node.
#pragma once

#include "sequencer/ui/tools/window/geditunitcontroller.h"

class GTreeEntry;
class PDeviceBankInformer;
class PDeviceNode;
class PPresetBank;
class PPresetEditController;
class UMenu;
class UValue;

class PPresetBankEditController : public GEditUnitController {
public:
    CMOBJECT_CLASS(PPresetBankEditController, GEditUnitController)

    static constexpr const char16* kTitle = u"Patch Bank Editor";
    enum Command : int32 {
        kCreateBank = 3000,
        kNewFolder = 3002,
        kNewPreset = 3003,
        kAddMultiplePresets = 3004,
    };
    static constexpr const char16* kCreateBankTitle = u"Create Bank";
    static constexpr const char16* kNewFolderTitle = u"New Folder";
    static constexpr const char16* kNewPresetTitle = u"New Preset";
    static constexpr const char16* kAddMultipleTitle = u"Add Multiple Presets";
    static constexpr const char16* kEnableEditTitle = u"Enable Edit";
    static constexpr const char16* kUndoTitle = u"Undo";
    static constexpr const char16* kFolderNameTitle = u"Enter Folder Name";
    static constexpr const char16* kFolderNamePrompt = u"Name";
    static constexpr const char8* kHeaderColour = "presetBankHeader";
    // The class of the items "Add Multiple Presets" is offered for.
    static constexpr const char8* kRomBankClass = "Midi::Device::RomBank";
    static constexpr int32 kHeaderHeight = 24;

    PPresetBankEditController();
    // The editor of node's banks (the node held with a reference).
    explicit PPresetBankEditController(PDeviceNode* node);
    ~PPresetBankEditController() override;

    CmObject* clone() const override { return nullptr; }

    bool getTitle(String& out) override;
    bool getWindowTitle(String& out) override { return getTitle(out); }
    using GEditUnitController::createView;
    UView* createView(const URect& rect) override;
    // "ContextMenu", "MenuSelect", "MenuCanSelect"; the rest goes to the unit.
    int32 handleMessage(FMessage* message) override;
    // The informer's selection, the pane's modified value, the undo and enable-edit values.
    void notify(CmObject* sender, int32 message) override;

    PDeviceNode* getDeviceNode() const { return node; }
    PDeviceBankInformer* getInformer() const { return informer; }
    UValue* getEnableEditValue() const { return enableEdit; }
    UValue* getUndoValue() const { return undo; }
    UMenu* getCommandsMenu() const { return commands; }
    UView* getMenuButton() const { return menuButton; }
    UView* getTreeView() const { return treeView; }
    PPresetEditController* getPresetPane() const { return pane; }

    // The single selected entry of the tree, or null.
    GTreeEntry* getSingleSelection();
    // Rebuilds the "Commands" menu for the selection.
    void rebuildCommands();
    // Fills a context menu for the selection (false when not exactly one entry is selected).
    bool fillContextMenu(UMenu* menu);
    // Carries out a command (nothing while "Enable Edit" is off); true when it changed the tree.
    bool runCommand(int32 tag);
    // Pops the commands menu up at its button.
    void popupCommands();

private:
    void selectionChanged();
    void closePane();

    PDeviceNode* node = nullptr;
    PDeviceBankInformer* informer = nullptr;
    UValue* enableEdit = nullptr;
    UValue* undo = nullptr;
    UValue* commandsButton = nullptr;
    UMenu* commands = nullptr;
    UView* menuButton = nullptr;
    UView* treeView = nullptr;
    UView* paneArea = nullptr;
    PPresetEditController* pane = nullptr;
};
