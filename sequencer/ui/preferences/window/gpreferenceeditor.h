// `GPreferenceEditor`: the modal preferences dialog. The manager's preference tree (folders and
// page preferences; value preferences are the controls of their folder's page) stands on the
// left, the selected entry's page on the right under a header with the page's path. A folder's
// page stacks the controls of its value preferences in sort-key order; a page preference builds
// its own page. Pages are built the first time their entry is selected and kept until the dialog
// closes.
//
// The controls edit copies: Apply applies every touched preference (those whose page was built
// in this opening, or that a preset restored), OK applies them, stores every preference and
// writes the settings file, Cancel closes without applying, Defaults resets the shown page. The
// selected page is remembered in the settings group "PreferenceEditor" ("FocusEntry", its
// position in page order) and shown again at the next opening. With the manager's presets on, a
// row below the tree offers the "Configurations" presets of all preferences, with a marking mode
// that picks the pages a stored preset holds.
//
// Hand-built from the scheme's metrics. One dialog at a time, run by the manager's `showEditor`.
// Main thread only.
#pragma once

#include "sequencer/ui/dialogs/umodaldialog.h"

#include <map>
#include <vector>

class GPreferenceManager;
class GTree;
class GTreeEntry;
class GTreeView;
class GTreeViewer;
class UFrame;
class UPresetListValue;
class UTextDisplay;
class UView;

class GPreferenceEditor : public UModalDialog {
public:
    CMOBJECT_CLASS(GPreferenceEditor, UModalDialog)

    // The controls' tags.
    enum ButtonTag : int32 {
        kOkButton = 1,
        kCancelButton = -1,
        kApplyButton = 1000,
        kDefaultsButton = 1001,
        kStoreButton = 1002,
        kRenameButton = 1003,
        kDeleteButton = 1004,
        kMarkingCheckBox = 1005,
    };
    // The size the dialog opens at, its window flags and its size limits.
    static constexpr int32 kInitialWidth = 550;
    static constexpr int32 kInitialHeight = 350;
    static constexpr uint32 kWindowFlags = 0x830F1;
    static constexpr int32 kMinimumWidth = 500;
    static constexpr int32 kMinimumHeight = 300;
    static constexpr int32 kMaximumSize = 50000;
    // The tree view's width (wider when its content needs it), the header's height, the marking
    // column's width.
    static constexpr int32 kTreeWidth = 180;
    static constexpr int32 kHeaderHeight = 25;
    static constexpr int32 kMarkColumnWidth = 35;
    static constexpr int32 kFirstColumnMinimum = 50;
    // Where the selected page is remembered.
    static constexpr const char8* kSettingsGroup = "PreferenceEditor";
    static constexpr const char8* kFocusEntryKey = "FocusEntry";
    // The preset list of all preferences and the help topic.
    static constexpr const char16* kPresetListName = u"Configurations";
    static constexpr const char8* kHelpTopic = "preferences";
    // The name of the tree view, for outside drivers.
    static constexpr const char8* kTreeViewName = "preferencesTree";
    // The scheme's font and colour of the page header.
    static constexpr const char8* kHeaderFont = "dataXL";
    static constexpr const char8* kHeaderColor = "preferenceheader";
    // The informer flags of the dialog's tree: no renaming, no moves, no activation.
    static constexpr int32 kInformerFlags = 21;
    // The informer flag that the marking mode clears, so that clicks reach the marking column.
    static constexpr int32 kNoActivationFlag = 0x10;

    GPreferenceEditor();
    // Builds the dialog on manager's tree (manager is borrowed and must outlive the dialog);
    // focusIndex -1 opens on the remembered page.
    GPreferenceEditor(GPreferenceManager* manager, int32 focusIndex);
    // The same manager; the copy has no views of its own (a view's copy has no subviews) and
    // holds its own references on the pages built and the preset value.
    GPreferenceEditor(const GPreferenceEditor& other);
    // Closes every preference's view, forgets the touched flags, remembers the selected page.
    ~GPreferenceEditor() override;

    CmObject* clone() const override { return new GPreferenceEditor(*this); }

    // The viewer's selection changes (message 1) show the selected page; the buttons act on
    // their tags; every other notification goes to the modal dialog.
    void notify(CmObject* sender, int32 message) override;
    // "Interpret" of "File" / "Preferences" closes the dialog.
    int32 handleMessage(FMessage* message) override;

    // A folder holding preferences: its value preferences' controls stacked in sort-key order;
    // a page preference: its own page. Null for an empty folder or a preference without a view.
    UView* createPage(GTreeEntry* entry, const URect& rect);
    // Applies every touched preference of the tree, depth first.
    void applyTouched();
    // Marking mode: a second column "Store" whose checks choose the pages a stored preset holds.
    void setMarkMode(bool on);
    bool isMarkMode() const { return markMode; }

    // The entries of the tree, depth first without the root, that have sub-entries or are
    // expandable: every folder and every page preference. Positions count from 0.
    static void collectPages(GTree* tree, std::vector<GTreeEntry*>& out);
    // The path of entry: the texts from below the root down to the entry, joined by "-". False
    // for the root or an entry in no tree.
    static bool pathText(const GTreeEntry* entry, String& out);
    // The position in page order of the page whose path is exactly name; -1 when none (null or
    // empty name).
    static int32 findPage(GTree* tree, const char16* name);

    GPreferenceManager* getManager() const { return manager; }
    GTreeView* getTreeView() const { return treeView; }
    GTreeViewer* getTreeViewer() const { return treeViewer; }
    UFrame* getPageFrame() const { return pageFrame; }
    UView* getCurrentPage() const { return currentPage; }
    UTextDisplay* getPageTitle() const { return pageTitle; }
    UPresetListValue* getPresetValue() const { return presetValue; }
    // The entry selected in the tree, or null.
    GTreeEntry* getSelectedEntry() const;
    // Selects the entry (null: none) and shows its page.
    void selectEntry(GTreeEntry* entry);

private:
    void showSelectedPage();
    void resetShownPage();
    void buildPresetRow(int32 margin, int32 buttonHeight, int32 buttonWidth);
    void addRowButton(const URect& frame, int32 tag, const char16* title, uint32 attach);

    GPreferenceManager* manager = nullptr;   // borrowed
    GTree* tree = nullptr;                   // the manager's, borrowed
    GTreeView* treeView = nullptr;           // owned by the view tree
    GTreeViewer* treeViewer = nullptr;       // owned by the tree view; the dialog is its dependent
    UFrame* pageFrame = nullptr;             // owned by the view tree
    UView* currentPage = nullptr;            // one reference while shown
    GTreeEntry* currentEntry = nullptr;      // the entry whose page is shown
    UTextDisplay* pageTitle = nullptr;       // owned by the view tree
    UPresetListValue* presetValue = nullptr; // one reference of the dialog
    std::map<GTreeEntry*, UView*> pages;     // one reference on each page
    bool markMode = false;
    bool watching = false;
};
