// `MCommand`, the base of every undoable edit of the model, and the entry points that bring a
// command into a project's undo history.
//
// A command is an action target (gactiontarget.h): a `GAction` holds commands and executes,
// undoes and redoes them through the target interface (`performStep`, behind the interface's
// `perform`), and an action processor keeps executed actions as the undo history. States are
// those of `GActionState`: 0 new, 1 done, 2 undone, 3 void (executed, nothing to change), 4
// failed. Every state change goes through `setState`, so a macro passes it to its sub-commands.
//
// Commands are reference counted; an action, a macro or a command builder holds them. They keep
// plain pointers to the events and nodes they change. Main thread only.
#pragma once

#include "sequencer/ui/commands/gactiontarget.h"

class CmContainer;
class FUnknown;
class GAction;
class GActionProcessorBase;
class MMacroCommand;
class MRoot;
class MTrackEvent;

class MCommand : public GActionTarget {
public:
    // The type test names "MCommand", then "CmObject" and "FObject": the action-target base is
    // not part of the model's name chain.
    const char8* getClassName() const override { return "MCommand"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "MCommand") || (checkBases && CmObject::isTypeOf(name, true));
    }
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;

    // Bits of the flags word; the others belong to the concrete classes.
    enum Flags : uint16 {
        // The command holds the event while it is outside the model.
        kOwnsEvent = 0x1,
    };

    // Kinds of `performStep`.
    enum StepKind : int32 { kExecute = 0, kUndo = 1, kRedo = 2 };

    // State new, flags kOwnsEvent.
    MCommand() = default;
    // State and flags are copied with the class's own fields.
    MCommand(const MCommand& other) = default;
    MCommand& operator=(const MCommand&) = delete;

    // A new copy of the concrete command, state and flags included.
    CmObject* clone() const override = 0;

    bool doIt() override = 0;
    bool undoIt() override = 0;
    // By default does it again.
    bool redoIt() override { return doIt(); }

    // Appends the containers the command changes to nodes and the events and other objects to
    // objects; either may be null. Plain lists: no reference is added.
    virtual void getObjects(CmContainer* nodes, CmContainer* objects) = 0;
    // Whether the type test with bases accepts the name (macros also ask their sub-commands).
    virtual bool hasCommand(const char8* className);
    // Appends this command to the container when its type test with bases accepts the name.
    virtual bool collectCommands(const char8* className, CmContainer* container);

    // The state machine: execute runs doIt (done, or void when doIt set that; failed on false),
    // undo runs undoIt (undone / failed), redo runs redoIt (done / failed); another kind fails.
    virtual bool performStep(int32 kind);
    // True when the filter matches the command itself or one of the objects it changes. Mode and
    // collector are for macros: mode 1 hands matching sub-commands to the collector.
    virtual bool visit(FObjectFilter* filter, int32 mode, CmContainer* collector);

    // The action-target interface: perform is performStep, concerns is visit.
    bool perform(int32 kind) override { return performStep(kind); }
    bool concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) override {
        return visit(filter, mode, collector);
    }
    // Appends a short list of the named events (with their track and part) or, without such
    // events, of the named nodes the command changes; false when nothing was written.
    bool getDescription(String& out) override;

    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    bool hasFlag(uint16 bit) const { return (flags & bit) != 0; }
    void setFlag(uint16 bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

    // Runs the command as a new undoable action (no category, no name) through the processor of
    // the root, else of the application, else the default one. The command must be new.
    static bool perform(MCommand* command, const char16* title, MRoot* root);
    // Records an edit that was already carried out: sets the command done and hands the action
    // to the processor's record step without executing it.
    static bool performAsDone(MCommand* command, GAction* action, const char16* title, MRoot* root);
    static void performAsDone(MCommand* command, const char16* title, MRoot* root);
    // Direct execution without any history: execute sets new, runs doIt and on success sets done
    // (also after doIt set void); unexecute sets done, runs undoIt and on success sets undone.
    static bool execute(MCommand* command);
    static bool unexecute(MCommand* command);

    // The processor that keeps the history for root (may be null): the root's own, else the
    // application's current one, else the default processor of the action layer.
    static GActionProcessorBase* chooseProcessor(MRoot* root);

protected:
    uint16 flags = kOwnsEvent;
};

// Adds the command to the action (a new reference; a first target gives the action its state)
// and sets the title when one is given, then lets the chosen processor perform the action.
bool performCommandAction(MCommand* command, GAction* action, const char16* title, MRoot* root);
// The first two steps only; the caller performs or sends the action itself.
void prepareCommandAction(MCommand* command, GAction* action, const char16* title);

// Casts by class name: the object behind any interface pointer (null allowed) when its type test
// with bases accepts the name, else null. No reference is added.
MCommand* castToMCommand(FUnknown* unknown, const char8* className = "MCommand");
MMacroCommand* castToMMacroCommand(FUnknown* unknown);
MRoot* castToMRoot(FUnknown* unknown);
MTrackEvent* castToMTrackEvent(FUnknown* unknown);
