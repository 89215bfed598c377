// `GMacroCommandInformer`: what the key-command editor's macro tree shows: under the root (the
// command manager, "Macros") the macros of the category "Macro" in order, and under each macro
// its steps. A macro used as a step of another macro shows no steps of its own, so only the
// first level expands. Macros are renamed in place; names stay unique among the macros.
//
// The controller told about a renamed macro (notify with the macro as sender) is not held; the
// editor outlives its views. The tree shares its objects (GTree::kSharesObjects). Main thread.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/trees/gtreeinformer.h"

class GCommandManager;

class GMacroCommandInformer : public GTreeInformer {
public:
    CMOBJECT_CLASS(GMacroCommandInformer, GTreeInformer)

    // The informer flags of the macro tree: no moves (renaming allowed).
    static constexpr int32 kMacroTreeFlags = kNoMoves;
    static constexpr int32 kTreeFlags = 0x02; // GTree::kSharesObjects
    static constexpr int32 kColumnWidth = 150;
    // The message the controller hears with the renamed macro as sender.
    static constexpr int32 kMacroRenamed = 1;

    GMacroCommandInformer(GCommandManager* manager, GTree* tree, CmObject* controller);
    GMacroCommandInformer(const GMacroCommandInformer& other) = default;

    CmObject* clone() const override { return new GMacroCommandInformer(*this); }

    GCommandManager* getManager() const { return manager; }
    void setController(CmObject* listener) { controller = listener; }

    // The manager: "Macros"; a macro: its title; a step: "<category title> - <title>" (the title
    // alone when the manager has no such category); anything else null.
    const char16* getTitle(CmObject* object) override;
    // A macro takes the new name when no other macro has it; else the user is warned and the
    // name stays (false). The key bindings follow the name.
    bool renameEntry(GTreeEntry* entry, const char16* newName) override;
    // No icons.
    int32 getObjectIcon(CmObject* object, bool open, UBitmap*& icon) override;
    // One column, "Macros".
    bool getColumns(CmObject* object, UColumnList& columns, bool forContents) override;
    // The manager, and a macro on the first level.
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    int32 hasSubObjects(CmObject* object, bool foldersOnly) override;
    bool getSubEntries(GTreeEntry* entry, CmContainer& objects, int32& options) override;
    bool getSubObjects(CmObject* object, CmContainer& objects, int32& options) override;
    bool canRename(CmObject* object) override;

private:
    GCommandManager* manager;
    CmObject* controller;
    String stepTitle; // the last step title answered
};
