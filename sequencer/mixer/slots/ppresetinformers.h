// The tree informers of a device node's preset banks: the tree shows the node, its banks and
// sub-banks, then one entry per preset.
//
// `PBrowsePreset` is the tree entry's data of one preset: its bank (not owned: the bank outlives
// the tree), a copy of its name and its local index in that bank.
//
// `PPresetInformerBase` answers the tree's questions for such a tree: titles (a node's title, a
// bank's name, a preset's name, a string's text), icons ("bmDevtreePresetOpen" for presets,
// "bmDevtreePresetSlotOpen" for banks), folders (nodes and banks), contents fetched on demand (a
// node's banks; a bank's sub-banks, then its presets), one column "Patch Banks". It finds the
// device node and the bank above an entry, tells whether a preset entry is the node's current
// preset, and recalls the preset of an entry into that node.
//
// `PPresetChoiceInformer` is the popup preset browser's: its tree's root is the node's first bank.
// It filters by a text shared by every browser (a name matches when it contains the text, letter
// case aside): while the text is set, the root lists the banks that match or hold a match (found
// depth first, flattened) and then its own matching presets, and a preset also matches when its
// bank or one of that bank's ancestors below the root matches. Activating a preset recalls it
// (a final choice, or one that is current already, closes the browser); activating a bank opens
// or closes it. A selection the user makes is activated 200 ms later (a newer selection restarts
// the wait). What needs the windows (selecting and revealing an entry in every tree viewer,
// focusing them, closing the popup) goes to the browser host the window side attaches.
//
// `PDeviceBankInformer` is the bank editor's: its tree's root is the device node. It is editable
// only when every bank of the node is (the host's banks never are); while not editable the tree
// is read-only (kNoRenaming, kNoMoves, kNoActivation). It renames banks and presets as their
// banks allow and deletes the selected presets of one bank. Its dependents (the bank editor)
// hear kSelectionChanged when a view's selection changed.
//
// `PPresetEditController` is the abstract pane that edits one selected preset of a bank: it
// makes its view, closes and reverts; its modified value is set while it holds changes not kept
// yet, and switching editing off reverts those.
//
// Icons are skin bitmaps of the window side: it installs the lookup (setIconLookup); headless
// there are none. The informers are window-free and live on the main thread.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

#include <vector>

class PDeviceNode;
class PPresetBank;
class UValue;
class UView;

class PBrowsePreset : public CmObject {
public:
    FOBJECT_TYPE(PBrowsePreset, CmObject)

    PBrowsePreset(PPresetBank* bank, const String& name, int32 index)
        : bank(bank), name(name), index(index) {}
    PBrowsePreset(const PBrowsePreset& other) = default;
    CmObject* clone() const override { return new PBrowsePreset(*this); }

    PPresetBank* getBank() const { return bank; }
    const String& getName() const { return name; }
    void setName(const String& text) { name = text; }
    int32 getIndex() const { return index; }

    static PBrowsePreset* cast(CmObject* object);

private:
    PPresetBank* bank;
    String name;
    int32 index;
};

class PPresetInformerBase : public GTreeInformer {
public:
    CMOBJECT_CLASS(PPresetInformerBase, GTreeInformer)

    static constexpr const char8* kPresetIcon = "bmDevtreePresetOpen";
    static constexpr const char8* kBankIcon = "bmDevtreePresetSlotOpen";
    static constexpr const char16* kColumnTitle = u"Patch Banks";
    static constexpr int32 kColumnWidth = 100;

    // The window side's skin bitmap of a name (no reference added), or null.
    using IconLookup = UBitmap* (*)(const char8* name);
    static void setIconLookup(IconLookup lookup);
    static UBitmap* findIcon(const char8* name);

    PPresetInformerBase() = default;
    // A tree (its entries holding their objects) whose root holds rootObject, a device node or a
    // bank (a reference of the tree's own), with flags.
    PPresetInformerBase(CmObject* rootObject, int32 flags);
    PPresetInformerBase(const PPresetInformerBase&) = delete;
    PPresetInformerBase& operator=(const PPresetInformerBase&) = delete;
    ~PPresetInformerBase() override;

    CmObject* clone() const override { return nullptr; }

    const char16* getTitle(CmObject* object) override;
    int32 getObjectIcon(CmObject* object, bool open, UBitmap*& icon) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    int32 hasSubObjects(CmObject* object, bool foldersOnly) override;
    bool getSubObjects(CmObject* object, CmContainer& objects, int32& options) override;
    bool getColumns(CmObject* object, UColumnList& columns, bool forContents) override;

    // The device node of the nearest entry (this one or above) holding one; null when none.
    virtual PDeviceNode* getDeviceOf(GTreeEntry* entry);
    // The bank of the nearest entry (this one or above) holding one; null when none.
    PPresetBank* getBankOf(GTreeEntry* entry);
    // Whether the preset entry stands for the node's current preset: the value of the node's
    // preset choice value, else the bank's current index for the node, equals the preset's flat
    // index. False for other entries and without a node.
    bool isCurrent(GTreeEntry* entry);
    // The entry's bank recalls its preset into the node above the entry; false without a node or
    // for an entry that is no preset.
    bool recall(GTreeEntry* entry);

    static PPresetBank* asBank(CmObject* object);
    static PDeviceNode* asDeviceNode(CmObject* object);

protected:
    // The presets of a bank as new entries' objects (kept until the entries hold their own).
    void addPresets(PPresetBank* bank, CmContainer& objects, bool onlyMatching);
    // Whether the preset at index of bank passes the subclass's filter; all do here.
    virtual bool presetPasses(PPresetBank* bank, int32 index, const String& name);
    void releaseMade();

    String titleText;
    std::vector<PBrowsePreset*> made;
};

class PPresetChoiceInformer : public PPresetInformerBase {
public:
    CMOBJECT_CLASS(PPresetChoiceInformer, PPresetInformerBase)

    static constexpr const char8* kSelectedIcon = "bmPresetSelectIcon";
    static constexpr const char8* kNormalIcon = "bmPresetNormalIcon";
    static constexpr int32 kInformerFlags = kNoRenaming | kNoMoves;
    // The wait between a selection and its activation.
    static constexpr uint32 kActivationDelay = 200;
    static constexpr const char8* kWantFocusMessage = "WantFocus";

    // What the window side does for the browser.
    class Host {
    public:
        // Every tree viewer selects entry and scrolls it into view.
        virtual void selectAndReveal(GTreeEntry* entry) = 0;
        // Every tree view takes the focus.
        virtual void focusTrees() = 0;
        virtual void closeBrowser() = 0;

    protected:
        ~Host() = default;
    };

    // The tree of node's first bank (none without a bank); the node is held with a reference.
    explicit PPresetChoiceInformer(PDeviceNode* node);
    PPresetChoiceInformer() : PPresetChoiceInformer(nullptr) {}
    ~PPresetChoiceInformer() override;

    PDeviceNode* getDeviceNode() const { return node; }
    // Not owned; null detaches.
    void setHost(Host* host) { browserHost = host; }

    // The text every browser filters by.
    static const String& getFilterText();
    static void setFilterText(const char16* text);
    static bool nameMatches(const String& name);

    int32 getObjectIcon(CmObject* object, bool open, UBitmap*& icon) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    int32 hasSubObjects(CmObject* object, bool foldersOnly) override;
    bool getSubObjects(CmObject* object, CmContainer& objects, int32& options) override;
    PDeviceNode* getDeviceOf(GTreeEntry* entry) override;
    // Clicks and Return activate the entry (click kind bit 0: a final choice).
    bool onCellClick(GTreeEntry* entry, const URect& cell, int32 column, CmObject* view,
                     int32 clickKind) override;
    // A selection the user made: the delayed activation starts (again). The browser's own
    // selection of the current preset (selectCurrent) starts none.
    void selectionChanged(CmObject* view, int32 changeFlags, CmObject* context) override;
    // The filter field's text (the informer is its controller).
    void notify(CmObject* sender, int32 message) override;
    // "WantFocus" and the idle steps of the delayed activation.
    int32 handleMessage(FMessage* message) override;

    // A preset: the current one closes the browser; another is recalled (nothing more when that
    // fails) and a final choice then closes it. A bank opens or closes. The views are refreshed.
    // False when nothing was done.
    bool activate(GTreeEntry* entry, bool finalChoice);
    // A new filter text: the root's contents are fetched again, the current preset selected.
    void setFilter(const char16* text);
    // Expands everything while a filter is set (else collapses all but the root), then selects
    // and reveals the current preset's entry, else the root. Answers the entry.
    GTreeEntry* selectCurrent();
    // On opening: selectCurrent, and the "WantFocus" posted to this informer.
    void prepareOpen();
    // Whether an activation waits; the wait's end (the idle step calls it once the delay has
    // passed): the single selected entry is activated (a current preset closes nothing).
    bool isActivationPending() const { return pending; }
    void activatePending();

protected:
    bool presetPasses(PPresetBank* bank, int32 index, const String& name) override;

private:
    // Banks below the root listed while filtering (depth first, flattened).
    void collectBanks(PPresetBank* bank, bool isRoot, CmContainer& objects);
    bool holdsMatch(PPresetBank* bank);
    // The bank or an ancestor below the root matches the filter.
    bool bankLineMatches(PPresetBank* bank);
    void refreshViews(bool relayout);
    void stopWaiting();

    PDeviceNode* node = nullptr;
    Host* browserHost = nullptr;
    bool pending = false;
    bool listening = false;
    bool revealing = false;
    uint32 pendingSince = 0;
};

class PDeviceBankInformer : public PPresetInformerBase {
public:
    CMOBJECT_CLASS(PDeviceBankInformer, PPresetInformerBase)

    // The flags of a read-only tree.
    static constexpr int32 kReadOnlyFlags = kNoRenaming | kNoMoves | kNoActivation;
    // What the dependents hear when a view's selection changed.
    static constexpr int32 kSelectionChanged = 100;

    // The tree of node (held with a reference by the tree); editable when every bank of its tree
    // is.
    explicit PDeviceBankInformer(PDeviceNode* node);
    PDeviceBankInformer() : PDeviceBankInformer(nullptr) {}

    bool isEditable() const { return editable; }
    // Sets or clears the read-only flags with the state.
    void setEditable(bool state);

    // A bank is renamed by renameBank; a preset by its bank's renamePreset (the entry then shows
    // the text). The root bank then tells its dependents. No text, another kind of entry, or a
    // bank that refuses: false.
    bool renameEntry(GTreeEntry* entry, const char16* newName) override;
    // -1 unless editable and every entry shares one parent; otherwise the data of each preset
    // whose bank allows removing it is collected and the last such bank removes them: 1 (the
    // parent's contents fetched again) when it did, else -1.
    int32 deleteEntries(const std::vector<GTreeEntry*>& entries) override;
    bool canRename(CmObject* object) override;
    void selectionChanged(CmObject* view, int32 changeFlags, CmObject* context) override;

private:
    static bool allEditable(PPresetBank* bank);

    bool editable = false;
};

class PPresetEditController : public FController {
public:
    CMOBJECT_CLASS(PPresetEditController, FController)

    PPresetEditController();
    // target: the object the preset belongs to (not held).
    PPresetEditController(CmObject* target, int32 presetIndex);
    PPresetEditController(const PPresetEditController&) = delete;
    PPresetEditController& operator=(const PPresetEditController&) = delete;
    ~PPresetEditController() override;

    CmObject* clone() const override { return nullptr; }

    // The pane's view filling rect (the caller's reference); none here.
    virtual UView* createPaneView(const URect& rect);
    virtual void closePane() {}
    virtual void revertChanges() {}
    // Switching off while modified reverts and clears the modified value; the state is kept.
    virtual void setEditEnabled(bool state);

    CmObject* getTarget() const { return target; }
    int32 getPresetIndex() const { return presetIndex; }
    bool hasTarget() const { return target != nullptr; }
    bool isEditEnabled() const { return editEnabled; }
    UValue* getModifiedValue() const { return modified; }

protected:
    CmObject* target = nullptr;
    int32 presetIndex = -1;
    bool editEnabled = false;
    UValue* modified = nullptr;
};
