// `GActionProcessorBase`, what every user of undo talks to, and `GActionProcessor`, the processor
// that owns an undo history: a tree of `GActionNode` entries below a root without action, with
// `current` the entry of the last done action. Changes are told to dependents with the codes of
// `ChangeCode`; whenever undo or redo availability may have changed, "UpdateEditMenus" is posted
// to the application object, which the processors reach through `IActionProcessorHost`.
//
// Processors are made by their owners (the application makes the default one, every project
// root its own) and counted by reference; each `GActionProcessor` is in the list of all
// processors while it lives. The history holds one reference on each recorded action. Main
// thread only, without locks; `lock` is a logical lock against undo and redo.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmContainer;
class GAction;
class GActionNode;
class IActionIterator;
class String;

// Told by a processor about the actions it receives, undoes and redoes; installed by the
// processor's owner, not owned.
class IActionObserver {
public:
    virtual ~IActionObserver() = default;
    // Every executed action handed to `addAction`, before grouping or merging.
    virtual void actionAdded(GAction* action) = 0;
    virtual void actionWasUndone(GAction* action) = 0;
    virtual void actionWasRedone(GAction* action) = 0;
};

class GActionProcessorBase;

// What the processors ask of the application that keeps the edit menus and may have chosen a
// processor of its own. The window side installs it at start-up (it lies above the processors);
// without one, no edit menu update is posted and no processor is chosen. Not owned.
class IActionProcessorHost {
public:
    // The message the processors post whenever undo or redo availability may have changed.
    static constexpr const char8* kUpdateEditMenusMessage = "UpdateEditMenus";

    // The object that gets "UpdateEditMenus" (the running application), or null.
    virtual CmObject* getEditMenuReceiver() = 0;
    // The processor the host chose over the default one, or null.
    virtual GActionProcessorBase* getChosenProcessor() = 0;
    // Chooses the processor (null: the default one again).
    virtual void chooseProcessor(GActionProcessorBase* processor) = 0;
    // Told by every processor as it goes, before anything of it is gone: the host stops using it.
    virtual void processorDestroyed(GActionProcessorBase* processor) = 0;

protected:
    ~IActionProcessorHost() = default;
};

class GActionProcessorBase : public CmObject {
public:
    CMOBJECT_CLASS(GActionProcessorBase, CmObject)

    enum ChangeCode : int32 {
        kTreeChanged = 1,
        kActionAdded = 1000,
        kActionUndone = 1001,
        kActionRedone = 1002,
        kHistoryCleared = 1003,
        kStepsEnded = 1004,
    };

    GActionProcessorBase() = default;
    ~GActionProcessorBase() override;

    // Gives the action the title when one is given, executes it and hands it to `addAction`;
    // false when it did not execute.
    virtual bool perform(GAction* action, const char16* title = nullptr);
    virtual bool addAction(GAction* action) = 0;
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    virtual GAction* getUndoAction() const = 0;
    virtual GAction* getRedoAction() const = 0;
    virtual GAction* findAction(FObjectFilter* filter) = 0;
    virtual bool collectActions(FObjectFilter* filter, CmContainer& list) = 0;
    virtual bool clear() = 0;
    virtual bool removeAction(GAction* action) = 0;
    virtual bool removeActions(FObjectFilter* filter) = 0;
    // Counted: an edit menu update is posted when the count goes from 0 to 1 or from 1 to 0.
    virtual void lock(bool on);
    virtual bool isLocked() const { return lockCount > 0; }

    // True while `perform`, `undoAction`, `redoAction` or `activateBranch` runs.
    bool isBusy() const { return busyDepth > 0; }

    // Posts "UpdateEditMenus" to the application object, unique and without delay; nothing
    // without a messenger or an application.
    static void postEditMenuUpdate();

    // The process-wide default processor, set by whoever makes the application; not held.
    static GActionProcessorBase* getDefaultProcessor();
    static void setDefaultProcessor(GActionProcessorBase* processor);

    // The host of every processor; null takes it away.
    static void setHost(IActionProcessorHost* host);
    // The processor the host chose, or null (also without a host).
    static GActionProcessorBase* getChosenProcessor();
    // Has the host choose the processor; nothing without a host.
    static void chooseProcessor(GActionProcessorBase* processor);
    // The host's choice falls back to the default processor when it is this processor (a
    // processor that goes, or one whose owner leaves); nothing without a host.
    static void withdrawChoice(GActionProcessorBase* processor);

    int32 lockCount = 0;

protected:
    // Counts a running operation for `isBusy`.
    struct BusyScope {
        explicit BusyScope(GActionProcessorBase& processor) : processor(processor) { ++processor.busyDepth; }
        ~BusyScope() { --processor.busyDepth; }
        GActionProcessorBase& processor;
    };

    int32 busyDepth = 0;
};

class GActionProcessor : public GActionProcessorBase {
public:
    CMOBJECT_CLASS(GActionProcessor, GActionProcessorBase)

    enum Flags : int32 {
        kStepping = 1,
        kBranchesValid = 2,
        kStructureChanged = 4,
        kBranchingSwitched = 8,
    };

    // Milliseconds of a monotonic clock; the merge window and `lastAddTime` read it.
    using Clock = int64 (*)();
    // null restores CLOCK_MONOTONIC.
    static void setClock(Clock clock);
    static int64 now();

    GActionProcessor();
    GActionProcessor(const GActionProcessor&) = delete;
    GActionProcessor& operator=(const GActionProcessor&) = delete;
    ~GActionProcessor() override;

    // Copying would share one tree between two owners.
    CmObject* clone() const override { return nullptr; }

    bool addAction(GAction* action) override;
    bool undo() override;
    bool redo() override;
    GAction* getUndoAction() const override;
    GAction* getRedoAction() const override;
    GAction* findAction(FObjectFilter* filter) override;
    bool collectActions(FObjectFilter* filter, CmContainer& list) override;
    bool clear() override;
    // False for an action of another processor's history.
    bool removeAction(GAction* action) override;
    // Also takes the concerned targets out of an open group, which stays open.
    bool removeActions(FObjectFilter* filter) override;
    // Also true while a group is open.
    bool isLocked() const override;
    // Clears the structure and branching bits once a change was delivered.
    void onChangeDelivered(int32 message) override;

    // Undo or redo one given action of this history, also one not next in line. Refused (false)
    // before anything is undone or redone when its entry could not be moved next to `current`,
    // and for an action of another processor's history.
    bool undoAction(GAction* action);
    bool redoAction(GAction* action);
    bool undoUntil(FObjectFilter* filter);
    bool redoUntil(FObjectFilter* filter);
    GAction* findUndoAction(FObjectFilter* filter, bool stopAtBranch) const;
    GAction* findRedoAction(FObjectFilter* filter, bool stopAtBranch) const;
    // Fills both lists from the active path (done newest first, undone in path order); both are
    // set to shared ownership.
    void getActions(CmContainer& done, CmContainer& undone);
    void getActions(FObjectFilter* filter, CmContainer& done, CmContainer& undone);

    // Renumbers stale branches for a branch mode, starts at the root and skips it; the caller
    // releases the iterator.
    IActionIterator* newIterator(int32 mode);
    GActionNode* getRoot() const { return root; }
    GActionNode* getCurrent() const { return current; }
    int32 getBranchCount();
    int32 getActiveBranch();
    bool activateBranch(int32 branch);
    bool removeInactiveBranches();
    void setStepping(bool on);
    int32 getFlags() const { return flags; }

    void beginGroup();
    bool endGroup(const char16* title = nullptr);

    // The position of the history: the serial number of the current entry. Every entry gets the
    // next serial when it is made (the root has 0), and an entry that absorbs a merged action gets
    // a new one, since it then stands for another state of the document.
    int64 getCurrentPosition() const;
    // Remembers the current position as the saved one; isModified compares with it. Whatever
    // leaves no entry standing for the saved document makes it modified until the next
    // markSaved: an action kept in no history, an entry undone or redone out of order, a deleted
    // entry whose change stays in (or out of) the document while the saved entry says otherwise,
    // and cutting the oldest entries while the root was the saved one. Clearing the history
    // makes the root the saved entry when the document was unmodified.
    void markSaved();
    bool isModified() const;
    int64 getSavedPosition() const { return savedPosition; }

    // While a macro collects commands, undo and redo refuse: switching on takes one count of
    // `lock`, switching off gives it back. Repeating the same state changes nothing.
    void setMacroOpen(bool open);
    bool isMacroOpen() const { return macroOpen; }

    void setObserver(IActionObserver* newObserver) { observer = newObserver; }

    static bool beginGlobalGroup();
    static bool endGlobalGroup(const char16* title = nullptr);
    static bool isBranchingEnabled();
    static void setBranchingEnabled(bool on);
    static bool hasBranches();

    // -1 unlimited, 0 keeps no history, n > 0 at most n actions on a path.
    static int32 getHistoryLimit();
    static void setHistoryLimit(int32 limit);
    static constexpr int32 kMergeWindow = 800;

    // The list of all processors, in construction order.
    static int32 countProcessors();
    static GActionProcessor* getProcessor(int32 index);
    // Calls visit for every processor of the list, in its order, until visit answers false. A
    // processor made during the walk is not visited, one destroyed before its turn is skipped.
    using Visitor = bool (*)(GActionProcessor* processor, void* context);
    static void visitProcessors(Visitor visit, void* context);
    // `removeActions` of the filter in every processor of the list, so that no history keeps a
    // step of an object that goes away; true when any processor removed an entry.
    static bool removeActionsEverywhere(FObjectFilter* filter);

private:
    void record(GAction* action);
    static bool isListed(const GActionProcessor* processor);
    // Whether the entry lies in this processor's tree.
    bool ownsEntry(const GActionNode* entry) const;
    // An entry undone or redone out of order moves next to current, which changes the tree's
    // structure.
    void moveUnderCurrent(GActionNode* entry);
    // Deletes every follower off the active path; sends nothing.
    bool deleteInactiveBranches();
    void deleteFollowers(GActionNode* entry);
    void deleteSubtree(GActionNode* entry);
    bool deleteEntry(GActionNode* entry);
    // Whether an entry below entry (not entry itself) has the serial.
    static bool holdsSerial(const GActionNode* entry, int64 serial);
    void markStructureChanged();
    void renumberBranches();
    void send(int32 code);

    GActionNode* root = nullptr;
    GActionNode* current = nullptr;
    int32 activeBranch = 0;
    int32 branchCount = 1;
    int32 flags = 0;
    int64 lastAddTime = 0;
    IActionObserver* observer = nullptr;
    GAction* openGroup = nullptr;
    int32 groupDepth = 0;
    int64 lastSerial = 0;
    int64 savedPosition = 0;
    bool macroOpen = false;
};
