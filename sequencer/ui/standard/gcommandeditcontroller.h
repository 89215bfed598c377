// `GCommandEditController`: the key-command editor. It works on the live command manager: every
// key it binds or removes, every reset and every macro change takes effect at once (menus follow
// when the editor goes); there is no revert on Cancel. The views come from the skin template
// "KeyCommands" (run as a modal dialog titled "Key Commands", see runEditor); the controller makes
// the special views by name:
//   "commandTree"    every category and command with its keys (GCommandInformer), and the
//                    "Store" marks in storage-filter mode;
//   "keyCommandList" only the commands with keys, all expanded;
//   "keyList"        the keys of the selected command;
//   "keyInput"       the key input field (UKeyCodeEdit);
//   "macroView"      the macros and their steps (GMacroCommandInformer);
//   "altKeySetList"  the alternative key sets.
// Buttons are on/off values with the fixed tags below that act when they turn non-zero ("ok" and
// "showMacros" act on every change, "storageFilter" follows its value); "searchText" searches on
// every change and "assignedCommand" shows who owns the key typed into "keyInput".
//
// The read-only command and key list is a mode of the same class: made with a null template name
// it is the floating window built from "KeyCommandList", whose "CommandList" view is a matrix of
// three columns (category, command, keys), one row per command in the manager's order; its rows
// are read when the controller is made and on `refresh`.
//
// The alternative key sets (GAlternateKeySets) are listed in "altKeySetList"; "storeAlternateSet"
// asks for a name and stores what `storeKeyCommands` writes (with the storage filter on, only the
// commands marked "Store"), "deleteAlternateSet" and "loadAlternateSet" act on the selected row.
// "Preset" is a preset controller over the preset list "KeyCommands" (a folder list in
// "Presets/KeyCommands" of the user data folder), for which the editor is the preset data
// interface: a preset holds what a stored set holds, and recalling one applies it.
// "importKeyFile" shows nothing and changes nothing. Reference counted like every controller;
// main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/dialogs/udialogcontroller.h"
#include "sequencer/ui/presets/upresetlistvalue.h"

#include <vector>

class GCommand;
class GCommandInformer;
class GCommandManager;
class GMacroCommandInformer;
class GTreeView;
class GTreeViewer;
class UKeyCode;
class UKeyCodeEdit;
class FAttributes;
class UPresetController;
class URect;
class UStringList;
class UValueContainer;

class GCommandEditController : public UDialogController, public IPresetDataProvider {
public:
    CMOBJECT_CLASS(GCommandEditController, UDialogController)

    // The read-only list's window template and its list view.
    static constexpr const char8* kTemplateName = "KeyCommandList";
    static constexpr const char8* kListName = "CommandList";
    static constexpr int32 kColumnCount = 3;
    // The editor's dialog template.
    static constexpr const char8* kEditorTemplateName = "KeyCommands";

    // The special views.
    static constexpr const char8* kCommandTreeView = "commandTree";
    static constexpr const char8* kKeyCommandListView = "keyCommandList";
    static constexpr const char8* kKeyListView = "keyList";
    static constexpr const char8* kKeyInputView = "keyInput";
    static constexpr const char8* kMacroTreeView = "macroView";
    static constexpr const char8* kAltSetListView = "altKeySetList";
    static constexpr const char8* kShowMacrosView = "showMacros";
    static constexpr const char8* kMacroControlsView = "macroControls";
    // The condition the skin asks whether macros are on.
    static constexpr const char8* kMacroCommandsCondition = "macroCommands";
    // The named object of the preset controller.
    static constexpr const char8* kPresetObject = "Preset";
    // The preset list of the key commands (kind 2, no folder).
    static constexpr const char8* kPresetListName = "KeyCommands";

    // The values: tag and name.
    enum Tag : int32 {
        kOkTag = 1,
        kResetAllTag = 10000,
        kExpandAllTag = 10001,
        kCollapseAllTag = 10002,
        kAssignedCommandTag = 10003,
        kFindCommandFromKeyTag = 10004,
        kRemoveKeyCommandTag = 10005,
        kAssignKeyCommandTag = 10006,
        kResetCurrentTag = 10007,
        kSearchTextTag = 10008,
        kSearchTag = 10009,
        kStorageFilterTag = 10010,
        kImportKeyFileTag = 10011,
        kStoreAlternateSetTag = 10012,
        kDeleteAlternateSetTag = 10013,
        kLoadAlternateSetTag = 10014,
        kKeyListSelectionTag = 10015,
        kShowMacrosTag = 10016,
        kNewMacroTag = 10017,
        kDeleteMacroTag = 10018,
        kAddToMacroTag = 10019,
    };
    static constexpr const char8* kOkName = "ok";
    static constexpr const char8* kResetAllName = "resetAll";
    static constexpr const char8* kResetCurrentName = "resetCurrent";
    static constexpr const char8* kShowMacrosName = "showMacros";
    static constexpr const char8* kNewMacroName = "newMacro";
    static constexpr const char8* kDeleteMacroName = "deleteMacro";
    static constexpr const char8* kAddToMacroName = "addToMacro";
    static constexpr const char8* kExpandAllName = "expandAll";
    static constexpr const char8* kCollapseAllName = "collapseAll";
    static constexpr const char8* kRemoveKeyCommandName = "removeKeyCommand";
    static constexpr const char8* kAssignKeyCommandName = "assignKeyCommand";
    static constexpr const char8* kFindCommandFromKeyName = "findCommandFromKey";
    static constexpr const char8* kSearchName = "search";
    static constexpr const char8* kStorageFilterName = "storageFilter";
    static constexpr const char8* kImportKeyFileName = "importKeyFile";
    static constexpr const char8* kStoreAlternateSetName = "storeAlternateSet";
    static constexpr const char8* kDeleteAlternateSetName = "deleteAlternateSet";
    static constexpr const char8* kLoadAlternateSetName = "loadAlternateSet";
    static constexpr const char8* kSearchTextName = "searchText";
    static constexpr const char8* kAssignedCommandName = "assignedCommand";

    // The first name a new macro tries.
    static constexpr const char8* kNewMacroBaseName = "New Command";

    // The tree views' make-up: options (no root, a column header; the key list all expanded),
    // scroll style (both bars when needed, a border, repainted on scrolling) and bar width.
    static constexpr int32 kTreeOptions = 0x6;
    static constexpr int32 kKeyListOptions = 0xE;
    static constexpr uint32 kTreeStyle = 100355;
    static constexpr int32 kTreeBarWidth = 16;
    // The viewer options storage-filter mode sets: the column and row lines.
    static constexpr int32 kStorageFilterOptions = 0x40 | 0x80;
    // The string lists' style.
    static constexpr uint32 kStringListStyle = 0x600012;

    struct Row {
        String category;
        String title; // the command's title, else its name
        String name;
        String keys; // "Ctrl+S, F2"; empty without keys
    };

    // The read-only list (null template). manager: null for the process's command manager.
    explicit GCommandEditController(GCommandManager* manager = nullptr);
    // The editor over the manager with the template (null: the read-only list's mode).
    GCommandEditController(GCommandManager* manager, const char8* templateName);
    GCommandEditController(const GCommandEditController& other);
    // With changes made: the menus' keys and the macro menus are updated.
    ~GCommandEditController() override;

    CmObject* clone() const override { return new GCommandEditController(*this); }

    // Runs the editor on the manager (null: the process's) as the modal dialog "Key Commands";
    // confirmed, the key commands settings file is written where the manager keeps it.
    static bool runEditor(GCommandManager* manager = nullptr);

    // --- the read-only list ---
    // Reads the rows from the manager again.
    void refresh();
    int32 countRows() const { return int32(rows.size()); }
    // Null outside 0..countRows() - 1.
    const Row* getRow(int32 index) const;
    // The text of a cell: column 0 category, 1 command, 2 keys; false outside the table.
    bool getCellText(int32 column, int32 row, String& out) const;
    GCommandManager* getManager() const { return manager; }
    // The list view over the rows in the rectangle (a new view for the caller).
    UView* createListView(const URect& frame);
    bool isReadOnlyList() const { return getTemplateName().isEmpty(); }

    // "Toggle Alternate Key Commands" on the process's manager: applies the next alternative key
    // set (GAlternateKeySets::loadNext); false when none was applied.
    static bool loadNextAlternateSet();

    // --- the skin controller ---
    UValue* getValue(const char8* name) override;
    UValue* findValueByTag(int32 tag) const;
    bool checkCondition(const char8* name) override;
    FUnknown* getObject(const char8* name) override;
    // The special views (a new view for the caller); for other names the base answer.
    UView* createView(const char8* name, UIViewElement* element) override;
    using UDialogController::createView;
    // Remembers "showMacros" and "macroControls".
    UView* onViewCreated(UView* view, UIViewElement* element) override;
    // Once the whole template is built: viewsAttached.
    void onViewBuilt(UView* view, UIViewElement* element) override;
    // The macro controls start hidden (taken from their parent, which is remembered).
    void viewsAttached();
    // "Before Close", "Before Open", "MsgWindowSized" and the "Interpret" of File/Key Commands.
    int32 handleMessage(FMessage* message) override;
    void notify(CmObject* sender, int32 message) override;

    // --- alternative key sets and presets ---
    // Refills "altKeySetList" with the sets' names in folder order.
    void refreshAlternateSets();
    // Asks for a name and stores the set; nothing without a name, with a refused name or when
    // nothing would be stored.
    void storeAlternateSet();
    // The selected row's set: deleted after the question, or applied with a full refresh.
    void deleteAlternateSet();
    void loadAlternateSet();
    // What a stored set or preset holds, into empty attributes: the whole assignment, or with the
    // storage filter on only the marked commands (and the marked macros). False when nothing was
    // written.
    bool storeKeyCommands(FAttributes& attributes);
    // The preset data interface (the target, the manager, is not used): a new attribute tree
    // with what storeKeyCommands writes, or null; applying takes only an attribute tree, after
    // which the editor does its full refresh. True when applied.
    CmObject* getPresetData(FObject* target) override;
    bool setPresetData(FObject* target, CmObject* object) override;

    // --- the operations the values start ---
    void resetAll();
    void assignKey();
    void removeSelectedKey();
    void resetCurrentCommand();
    void searchCommand();
    void setStorageFilter(bool on);
    void findCommandFromKey();
    void expandAll(bool expand);
    void showMacroControls(bool show);
    void newMacro();
    void addToMacro();
    void deleteMacroEntry();
    // Selects, focuses and shows the command's entry.
    void selectCommand(const char8* category, const char8* name);
    // After a reset, an import, a loaded set or an applied preset.
    void fullRefresh();
    void refreshTrees();
    void refreshKeyList();
    // "assignedCommand" follows the key in the key input field.
    void updateAssignedCommand();

    // --- what the editor works on ---
    GCommandInformer* getCommandTree() const { return commandTree; }
    GMacroCommandInformer* getMacroTree() const { return macroTree; }
    GTreeViewer* getCommandViewer() const;
    GTreeViewer* getMacroViewer() const;
    UStringList* getKeyList() const { return keyList; }
    UStringList* getAltSetList() const { return altSetList; }
    UKeyCodeEdit* getKeyInput() const { return keyInput; }
    UView* getMacroControls() const { return macroControls; }
    UView* getMacroParent() const { return macroParent; }
    UView* getShowMacrosControl() const { return showMacrosControl; }
    // The command of the command tree's focused entry, or null.
    GCommand* getSelectedCommand() const;
    bool isModified() const { return modified; }
    // The name the next new macro gets.
    String nextMacroName() const;

private:
    void makeValues();
    void releaseViews();
    void saveKeyCommands();
    // The key stroke's owner as "assignedCommand" shows it; empty when it has none.
    String ownerText(const UKeyCode& key) const;
    void afterKeyChange();
    // The show-macros control names and titles the state of the macro controls.
    void titleShowMacros();

    GCommandManager* manager;
    std::vector<Row> rows;
    UValueContainer* values = nullptr;
    GCommandInformer* commandTree = nullptr;
    GMacroCommandInformer* macroTree = nullptr;
    UStringList* keyList = nullptr;
    UStringList* altSetList = nullptr;
    UKeyCodeEdit* keyInput = nullptr;
    UView* showMacrosControl = nullptr;
    UView* macroControls = nullptr;
    UView* macroParent = nullptr;
    UPresetController* presetController = nullptr;
    GTreeViewer* watchedViewer = nullptr;
    bool modified = false;
    bool attached = false;
    bool keyFileWritten = false;
};
