// The undoable edits of a `GTree`: `GTreeCommand`, their base, and `GTreeMoveCommand`, which
// moves one entry into another folder (the media pool's "Trash Unused Media" puts one per medium
// into an action). Each is an action target (gactiontarget.h) that an action runs through an
// action processor, so the edit is in the undo history.
//
// A command keeps its tree, its entry and the entry's other folder by counted references, so
// that an entry the tree let go in the meantime is still there to be asked (the tree then
// refuses to move it). A tree operation the tree refuses leaves the tree as it was and the
// command still succeeds. A command whose entry leaves or joins contents made on demand marks
// itself void (not kept for undo) unless forced. Each execution tells the tree's dependents
// later (GTree::kChanged). Main thread only.
#pragma once

#include "sequencer/ui/commands/gactiontarget.h"

class GTree;
class GTreeEntry;

class GTreeCommand : public GActionTarget {
public:
    FOBJECT_TYPE(GTreeCommand, GActionTarget)

    enum Flags : int16 {
        // Undoable even on contents fetched on demand.
        kForce = 0x2,
    };

    GTreeCommand(GTree* tree, bool force);
    GTreeCommand(const GTreeCommand&) = delete;
    GTreeCommand& operator=(const GTreeCommand&) = delete;
    ~GTreeCommand() override;

    GTree* getTree() const { return tree; }

protected:
    // Marks the command void when entry's contents were made on demand and it is not forced.
    void applyVoidRule(const GTreeEntry* entry);
    void announceChange();
    static bool concernsEntry(FObjectFilter* filter, GTreeEntry* entry);

    GTree* tree;
    int16 flags;
};

class GTreeMoveCommand : public GTreeCommand {
public:
    FOBJECT_TYPE(GTreeMoveCommand, GTreeCommand)

    // Moves entry (which must have a parent entry) into target, at its end or in sort order.
    GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool force = false);
    ~GTreeMoveCommand() override;

    // Each execution moves the entry to the other folder and remembers where it came from:
    // undo puts it back into its old folder at its old place, redo at the place the first
    // execution gave it.
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    bool redoIt() override { return doIt(); }
    // The command itself, its entry, the other folder or the data object of either.
    bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) override;
    // Commands hold their entries; nothing in the program copies them.
    CmObject* clone() const override { return nullptr; }

    GTreeEntry* getEntry() const { return entry; }
    // The folder the next execution moves the entry into.
    GTreeEntry* getOtherParent() const { return otherParent; }

private:
    GTreeEntry* entry;
    GTreeEntry* otherParent;
    // The place in otherParent, -1 for the end or sort order.
    int32 otherIndex = -1;
};
