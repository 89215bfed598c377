// `GCommandInformer`: what the key-command editor's command trees show of a command manager. The
// tree's root holds the manager; its first level are the manager's categories in order and each
// category's commands follow in theirs. Columns: "Commands" (the titles), "Keys" (every key bound
// to a command, in binding order, joined by "; ") and, in storage-filter mode, "Store", whose
// marks (entry flag GTreeEntry::kMark) choose what a stored key set contains.
//
// With onlyWithKeys the tree lists only the commands that have keys, and only the categories that
// hold one. The storage filter is off while the informer flag kStorageFilterOff is set; it is the
// tree's "no activation" flag, so that clicks reach the "Store" cells only in storage-filter mode.
//
// The tree it informs is not sorted and shares its objects (GTree::kSharesObjects), so that an
// entry keeps its command alive until the tree is rebuilt. The manager is not held by the
// informer. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/trees/gtreeinformer.h"

class GCommand;
class GCommandManager;

class GCommandInformer : public GTreeInformer {
public:
    CMOBJECT_CLASS(GCommandInformer, GTreeInformer)

    // The informer flags of a command tree: no renaming, no moves.
    static constexpr int32 kCommandTreeFlags = kNoRenaming | kNoMoves;
    // Set: no "Store" column, and clicks do not reach the cells.
    static constexpr int32 kStorageFilterOff = kNoActivation;
    // The columns in order.
    enum Column : int32 { kCommandsColumn = 0, kKeysColumn = 1, kStoreColumn = 2 };
    static constexpr int32 kColumnWidth = 200;
    static constexpr int32 kColumnMinWidth = 50;
    static constexpr int32 kStoreMinWidth = 20;
    // The "Store" mark's box: its width and height, from the cell's left edge, centred vertically.
    static constexpr int32 kMarkWidth = 30;
    static constexpr int32 kMarkHeight = 8;
    // The standard palette colour the mark is drawn in, and how far the key text sits in from the
    // cell.
    static constexpr int32 kMarkColour = 10;
    static constexpr int32 kKeysInset = 3;
    static constexpr const char16* kKeySeparator = u"; ";
    // Left-aligned, vertically centred (the draw device's string flags).
    static constexpr int32 kKeysTextFlags = 1;
    // The flags of the trees the informer is made for.
    static constexpr int32 kTreeFlags = 0x02; // GTree::kSharesObjects

    // Holds the tree (the informer base's rule) with the command tree's flags.
    GCommandInformer(GCommandManager* manager, GTree* tree, bool onlyWithKeys);
    GCommandInformer(const GCommandInformer& other) = default;

    CmObject* clone() const override { return new GCommandInformer(*this); }

    GCommandManager* getManager() const { return manager; }
    bool listsOnlyCommandsWithKeys() const { return onlyWithKeys; }
    bool isStorageFilterOn() const { return !hasFlag(kStorageFilterOff); }
    void setStorageFilter(bool on) {
        setFlags(on ? (getFlags() & ~kStorageFilterOff) : (getFlags() | kStorageFilterOff));
    }

    // The keys bound to the command as the "Keys" cell shows them (translated key names, binding
    // order, "; " between them); empty without keys.
    String getKeysText(const GCommand& command) const;
    // The translated name of a category.
    static String categoryTitle(const String& categoryName);

    // A category's or a command's title; null for anything else.
    const char16* getTitle(CmObject* object) override;
    // "Keys": the keys of a command (true; nothing drawn without keys, false for an entry that
    // holds no command); "Store": the mark when the entry has it (true either way); other columns
    // false.
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column,
                  int32 rowState) override;
    // "Commands", "Keys" and, with the storage filter on, "Store".
    bool getColumns(CmObject* object, UColumnList& columns, bool forContents) override;
    // "Store" only: toggles the entry's mark and gives every entry below it the same state (every
    // entry of the tree while a modifier key is held); true.
    bool onCellClick(GTreeEntry* entry, const URect& cell, int32 column, CmObject* view,
                     int32 clickKind) override;
    // The manager and the categories are folders.
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    int32 hasSubObjects(CmObject* object, bool foldersOnly) override;
    // The manager's categories, a category's commands (with onlyWithKeys those with keys).
    bool getSubObjects(CmObject* object, CmContainer& objects, int32& options) override;

    // The mark toggling of onCellClick, with the modifier state given.
    void toggleMark(GTreeEntry* entry, bool wholeTree);

private:
    GCommandManager* manager;
    bool onlyWithKeys;
};
