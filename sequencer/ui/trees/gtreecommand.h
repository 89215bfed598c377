// The undoable edits of a `GTree`: `GTreeCommand`, their base, `GTreeInsertCommand` (paste, drop
// of objects), `GTreeRemoveCommand` (a tree view's "Delete"), `GTreeMoveCommand` (dragging
// entries onto another entry; the media pool's "Trash Unused Media" puts one per medium into an
// action) and `GTreeRenameCommand` (a tree view's rename in place). Each is an action target
// (gactiontarget.h) that an action runs through an action processor, so the edit is in the undo
// history. The data model behind the entries is changed by the tree through its informer (gtree.h).
//
// A command keeps its tree and every entry and object it names by counted references of its own,
// separate from the references the tree's lists hold, so that an entry the tree let go in the
// meantime is still there to be asked (the tree then refuses to place or move it) and each
// reference is released once, when the command goes. A copy (clone) takes references of its own.
//
// Void (kActionVoid, not kept for undo):
// - a command whose entry joins or leaves contents the informer made on demand (entry flag
//   kContentsFetched), unless forced: such contents are rebuilt from the data model whenever it
//   changes, so the edit could not be undone reliably; the edit itself still happens;
// - a command whose tree operation the tree or its informer refused: nothing changed, so the
//   processor keeps nothing to undo.
// Undo and redo whose tree operation is refused leave the tree as it is and still succeed. Each
// execution that changed the tree tells the tree's dependents later (GTree::kChanged). Main
// thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/gactiontarget.h"

class GTree;
class GTreeEntry;
class GTreeInformer;

class GTreeCommand : public GActionTarget {
public:
    FOBJECT_TYPE(GTreeCommand, GActionTarget)

    enum Flags : int16 {
        // Undoable even on contents fetched on demand.
        kForce = 0x2,
    };

    GTreeCommand(GTree* tree, bool force);
    // The same tree (a reference of its own), flags and state.
    GTreeCommand(const GTreeCommand& other);
    GTreeCommand& operator=(const GTreeCommand&) = delete;
    ~GTreeCommand() override;

    GTree* getTree() const { return tree; }
    int16 getFlags() const { return flags; }

protected:
    // Marks the command void when entry's contents were made on demand and it is not forced.
    void applyVoidRule(const GTreeEntry* entry);
    // A refused first execution: nothing to undo.
    void refused() { setState(kActionVoid); }
    void announceChange();
    static bool concernsEntry(FObjectFilter* filter, GTreeEntry* entry);
    static void hold(CmObject* object);
    static void drop(CmObject* object);

    GTree* tree;
    int16 flags;
};

class GTreeInsertCommand : public GTreeCommand {
public:
    FOBJECT_TYPE(GTreeInsertCommand, GTreeCommand)

    // Puts item into parent, at its end or in sort order: an item that is a GTreeEntry (in no
    // list) as it is, any other object as the data object of a new entry named name (no name
    // when empty or null).
    GTreeInsertCommand(GTree* tree, GTreeEntry* parent, CmObject* item, const char16* name = nullptr,
                       bool force = false);
    GTreeInsertCommand(const GTreeInsertCommand& other);
    ~GTreeInsertCommand() override;

    // Inserts or adds the entry and expands the parent (fetching its contents when it has no
    // sub-entries; an entry that still has none stays collapsed).
    bool doIt() override;
    // Takes the inserted entry out of the tree again.
    bool undoIt() override;
    // Inserts the same entry again at the parent's end or in sort order.
    bool redoIt() override;
    // The command itself, the item, the inserted entry, the parent, or a data object of either.
    bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) override;
    CmObject* clone() const override { return new GTreeInsertCommand(*this); }

    GTreeEntry* getParent() const { return parent; }
    CmObject* getItem() const { return item; }
    // The entry the first execution placed; null before and when it was refused.
    GTreeEntry* getInsertedEntry() const { return inserted; }

private:
    GTreeEntry* parent;
    CmObject* item;
    String name;
    GTreeEntry* inserted = nullptr;
};

class GTreeRemoveCommand : public GTreeCommand {
public:
    FOBJECT_TYPE(GTreeRemoveCommand, GTreeCommand)

    // Removes entry (which must have a parent entry) from the tree.
    GTreeRemoveCommand(GTree* tree, GTreeEntry* entry, bool force = false);
    GTreeRemoveCommand(const GTreeRemoveCommand& other);
    ~GTreeRemoveCommand() override;

    // Remembers the entry's parent and removes the entry.
    bool doIt() override;
    // Puts the entry back at the end (or in sort order) of the remembered parent, not at its
    // former place.
    bool undoIt() override;
    // Removes the entry again.
    bool redoIt() override;
    // The command itself, the entry or its data object.
    bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) override;
    CmObject* clone() const override { return new GTreeRemoveCommand(*this); }

    GTreeEntry* getEntry() const { return entry; }
    // The parent the last removal took the entry from; null before.
    GTreeEntry* getParent() const { return parent; }

private:
    // Takes the entry out of the tree and remembers its parent; false when refused.
    bool removeFromTree();

    GTreeEntry* entry;
    GTreeEntry* parent = nullptr;
};

class GTreeMoveCommand : public GTreeCommand {
public:
    FOBJECT_TYPE(GTreeMoveCommand, GTreeCommand)

    // Moves entry (which must have a parent entry) into target, at its end or in sort order.
    GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool force = false);
    GTreeMoveCommand(const GTreeMoveCommand& other);
    ~GTreeMoveCommand() override;

    // Moves the entry into the target and remembers where it came from. A folder left without
    // sub-entries is collapsed and no longer open.
    bool doIt() override;
    // Puts the entry back into its old folder at its old place.
    bool undoIt() override;
    // Moves it into the target again, at the place the first execution gave it.
    bool redoIt() override;
    // The command itself, its entry, either folder or the data object of one of them.
    bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) override;
    CmObject* clone() const override { return new GTreeMoveCommand(*this); }

    GTreeEntry* getEntry() const { return entry; }
    // The folder the next execution moves the entry into.
    GTreeEntry* getOtherParent() const;

private:
    // Moves the entry into folder at index; on success the entry's previous folder and place
    // become from and fromIndex.
    bool moveInto(GTreeEntry* folder, int32 index, GTreeEntry*& from, int32& fromIndex);

    GTreeEntry* entry;
    GTreeEntry* target;
    // The folder the entry left and its place there; null before the first execution.
    GTreeEntry* source = nullptr;
    int32 sourceIndex = -1;
    // The place in the target, -1 for the end or sort order until the first execution.
    int32 targetIndex = -1;
    // Whether the entry is in the target by this command's doing.
    bool moved = false;
};

class GTreeRenameCommand : public GTreeCommand {
public:
    FOBJECT_TYPE(GTreeRenameCommand, GTreeCommand)

    // Gives entry the title newName: an entry with a data object through informer (the view's;
    // the tree's when none is given) and its renameEntry, any other its own name. The name is
    // text for the informer, never a path.
    GTreeRenameCommand(GTree* tree, GTreeEntry* entry, const char16* newName, bool force = false,
                       GTreeInformer* informer = nullptr);
    GTreeRenameCommand(const GTreeRenameCommand& other);
    ~GTreeRenameCommand() override;

    // Remembers the entry's title and gives it the new one; in a sorted tree the entry moves to
    // its sorted place. Refused (void) for an empty or unchanged name, an entry that is not in
    // the tree and a rename the informer refuses.
    bool doIt() override;
    // Gives the entry its old title back.
    bool undoIt() override;
    // Gives it the new title again.
    bool redoIt() override;
    // The command itself, the entry or its data object.
    bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) override;
    CmObject* clone() const override { return new GTreeRenameCommand(*this); }

    GTreeEntry* getEntry() const { return entry; }
    const String& getNewName() const { return newName; }
    // The title the first execution replaced; empty before.
    const String& getOldName() const { return oldName; }
    // Whether the entry carries the new title by this command's doing.
    bool isRenamed() const { return renamed; }

private:
    // Gives the entry title text; false when the name is empty or unchanged, the entry is not
    // in the tree or the informer refuses.
    bool giveTitle(const String& text);

    GTreeEntry* entry;
    // The informer that renames data objects; none: the tree's.
    GTreeInformer* informer;
    String newName;
    String oldName;
    bool renamed = false;
};
