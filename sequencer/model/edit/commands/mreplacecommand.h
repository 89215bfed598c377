// `MReplaceCommand`: exchanges a set of events of one data node for another set in one undoable
// step, keeping the project's virtual groups in step; and `ReplaceBatch`, the process-wide record
// of the replacements of the edit in progress.
//
// When members of a virtual group are replaced, the group is replaced by new groups that hold the
// new events, matched by time. Several replace commands of one edit (a split of every member of a
// group at one position, say) share those new groups through the batch; the old groups leave the
// project, and new groups left with fewer than two members are dissolved, when the batch is
// finished: after the project root delivered its deferred change notification and when a macro
// command fails.
//
// Only the first execution decides which groups to make and where each new event goes; undo and
// redo put the recorded groups back or take them out again.
//
// References: the command holds one reference of its own on every event and virtual group it
// lists, for as long as it lives, whatever its state; a node that takes an event gets one of its
// own. What the command releases therefore never depends on its state or on where an event is.
// A new event added while `OwnsEvent` is set hands the caller's reference over as well; the
// command drops those when it goes with the flag still set (callers that keep their events clear
// the flag).
//
// For a caller building a command: the reference the node held on a removed old event is dropped
// at the removal, so a caller that wants an old event to outlive the command keeps a reference of
// its own, whatever the flag says. Clear `OwnsEvent` before adding new events you keep; setting it
// after they were added does not hand those references over (only events added while it is set
// are taken over).
//
// The exchange is all or nothing: when the node refuses to give up an old event or to take a new
// one, what was exchanged is put back, the events keep their activation and the command answers
// false. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"

#include <vector>

class MAccessor;
class MDataNode;
class MEvent;
class MRoot;
class MVirtualGroupEvent;

class MReplaceCommand : public MCommand {
public:
    CMOBJECT_CLASS(MReplaceCommand, MCommand)

    // An empty command: no node; it refuses to execute.
    MReplaceCommand() = default;
    // The node holds the old event; the new event (the caller's reference) is added with
    // addNewEvent. Either event may be null.
    MReplaceCommand(MDataNode* node, MEvent* oldEvent, MEvent* newEvent);
    // Copies state, flags and lists; the copy takes references of its own.
    MReplaceCommand(const MReplaceCommand& other);
    // Leaves the batch, then releases what the command holds.
    ~MReplaceCommand() override;

    CmObject* clone() const override { return new MReplaceCommand(*this); }

    // Appends an event of the node that doIt removes (a reference is taken).
    void addOldEvent(MEvent* event);
    // Appends an event that doIt inserts (a reference is taken; under OwnsEvent the caller's is
    // taken over as well) and, when the first old event belongs to a project, gives it
    // that project's root, so that it can convert times before it is inserted.
    void addNewEvent(MEvent* event);

    // Removes the old events and inserts the new ones; the first execution regroups the virtual
    // groups of old events that are members. False, with nothing changed, without a write
    // accessor or when the node refuses an exchange.
    bool doIt() override;
    // The exchange back, taking out the groups made and putting back the groups removed.
    bool undoIt() override;
    // Redo is doIt (the state is then undone: the recorded groups are put back).
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    // The split positions (project seconds, ascending), or null for a plain replace.
    virtual const std::vector<double>* getSplitPositions() const { return nullptr; }

    MDataNode* getNode() const { return node; }
    const std::vector<MEvent*>& getOldEvents() const { return oldEvents; }
    const std::vector<MEvent*>& getNewEvents() const { return newEvents; }
    const std::vector<MVirtualGroupEvent*>& getCreatedGroups() const { return createdGroups; }
    const std::vector<MVirtualGroupEvent*>& getRemovedGroups() const { return removedGroups; }
    // True for a plain replace, which raises the node's UpdateContent; a split leaves it as it
    // was.
    bool raisesContent() const { return raiseContent; }

protected:
    // Project seconds in the node's units (for the intervals of split groups).
    virtual double secondsToNodeUnits(double seconds) const;

    // For the split command: the new events made so far are dropped (and released).
    void dropNewEvents();
    // The callers' references taken over under OwnsEvent are dropped while the flag is set.
    void releaseAdopted();

    bool raiseContent = true;

private:
    friend class ReplaceBatch;

    // The exchange through the accessor, all or nothing: out are removed, in are inserted.
    bool exchange(MAccessor* accessor, const std::vector<MEvent*>& out, const std::vector<MEvent*>& in);
    // Step of the first execution: makes and fills the new groups.
    void regroupFirst(MRoot* root);
    // Undo and redo: the recorded groups go out of or back into the project.
    void putGroups(MRoot* root, bool redo);
    // The event's span [s, e] in the node's units.
    void eventSpan(MEvent* event, double& s, double& e) const;

    MDataNode* node = nullptr;
    // The project root the node belonged to when the command last entered the batch: the batch
    // forgets the command by it when that root goes, without reaching the node, which may be gone
    // by then or no longer bound to the root.
    MRoot* batchRoot = nullptr;
    std::vector<MEvent*> newEvents;
    std::vector<MEvent*> oldEvents;
    std::vector<MVirtualGroupEvent*> createdGroups;
    std::vector<MVirtualGroupEvent*> removedGroups;
    // New events whose caller's reference was taken over.
    std::vector<MEvent*> adopted;
};

// The replacements of the edit in progress, one record for the process (main thread only).
class ReplaceBatch {
public:
    // Float ID attributes of new split groups until the batch finishes: the start ("GBgn") and
    // end ("GEnd") of the interval they stand for, in seconds.
    static constexpr int32 kGroupBeginKey = 'G' | ('B' << 8) | ('g' << 16) | ('n' << 24);
    static constexpr int32 kGroupEndKey = 'G' | ('E' << 8) | ('n' << 16) | ('d' << 24);

    // New groups lose their interval marks; those with fewer than two members are dissolved
    // (taken out of the project and out of the command that made them); the old groups leave the
    // project. The batch is empty afterwards.
    static void finish();
    // Called by a project root before its tree goes (from ~MRoot): the batch forgets everything
    // of that root without touching the root or its nodes. Its commands (those that entered the
    // batch while their node was bound to the root) leave the command list,
    // and the group entries and scheduled removals of its groups are dropped, their references
    // released; the groups' marks and memberships stay as they are, since the whole tree goes.
    // Entries of other roots stay for the next finish.
    static void forgetRoot(MRoot* root);
    // For each registered command in order: done, and event null or among its old events: its new
    // events are appended; not done and event among its new events: its old events. A command
    // entered more than once answers once. True when a command contributed. No references are
    // added.
    static bool findReplacements(MEvent* event, CmContainer* output);
    // The commands registered since the last finish, in order (once per execution).
    static int32 countCommands();
    static MReplaceCommand* getCommand(int32 index);

    // Reports every member of the group that lies in a node to that node (an event change) and
    // notifies the node's dependents.
    static void touchGroupMembers(MVirtualGroupEvent* group);

private:
    friend class MReplaceCommand;
    static void enter(MReplaceCommand* command);
    static void leave(MReplaceCommand* command);
    // The list of new groups made for an old group, or null (and with create a new entry).
    static std::vector<MVirtualGroupEvent*>* findGroupList(MVirtualGroupEvent* old, bool create);
    // An old group leaves the project at the finish.
    static void scheduleRemoval(MVirtualGroupEvent* group);
    // It stays after all (the command that scheduled it was undone).
    static void cancelRemoval(MVirtualGroupEvent* group);
};

// The command behind any interface pointer (null allowed) when its type test accepts the class,
// else null; no reference is added.
MReplaceCommand* castToMReplaceCommand(FUnknown* unknown);
