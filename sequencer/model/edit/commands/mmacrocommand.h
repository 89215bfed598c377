// `MMacroCommand`: any number of commands, macros included, run as one undoable command.
//
// The macro executes its sub-commands in order and undoes them last first. Sub-commands that
// turn out to have nothing to do (void) are dropped; when one fails, the ones done before it are
// undone last first, the macro empties itself and fails. A state set on the macro is passed to
// every sub-command, so after an undo or redo of the whole macro all share its state.
//
// The macro holds one reference on each sub-command; copies hold clones. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"

#include <vector>

class MMacroCommand : public MCommand {
public:
    CMOBJECT_CLASS(MMacroCommand, MCommand)

    // From this many sub-commands on, doing, undoing and redoing show the busy cursor.
    static constexpr int32 kBusyCursorCount = 10000;

    MMacroCommand() = default;
    // Sets the state at once (a macro that counts as already executed starts done).
    explicit MMacroCommand(int32 state);
    // Copies state and flags and holds a clone of every sub-command.
    MMacroCommand(const MMacroCommand& other);
    ~MMacroCommand() override;

    CmObject* clone() const override { return new MMacroCommand(*this); }

    bool doIt() override;
    bool undoIt() override;
    bool redoIt() override;
    void setState(int32 value) override;
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    bool hasCommand(const char8* className) override;
    bool collectCommands(const char8* className, CmContainer* container) override;
    // Sub-command by sub-command; both macros must hold the same number.
    bool merge(IActionTarget* other) override;
    void unmerge(IActionTarget* other) override;
    // Mode 0 finds; mode 1 hands every matching sub-command to the collector (when given) and
    // removes it, answering whether the macro has become empty; other modes only walk.
    bool visit(FObjectFilter* filter, int32 mode, CmContainer* collector) override;

    // Takes over the caller's reference; false for null.
    bool add(MCommand* command);
    // Only while the macro is done: executes the command at once and keeps it when it did
    // something; otherwise, and on failure, releases it.
    void addExecuted(MCommand* command);
    // Takes over the reference unless that very command is held already; then the passed
    // reference is released and the list is unchanged.
    void addUnique(MCommand* command);
    bool isEmpty() const { return commands.empty(); }
    int32 countCommands() const { return static_cast<int32>(commands.size()); }
    MCommand* getCommand(int32 index) const;
    // Removes and releases that very command from this macro or from the first nested macro of
    // this macro's class that holds it (depth first).
    bool removeCommand(MCommand* command);
    // Removes and releases every plain sub-command whose changed objects contain object; nested
    // macros that become empty go too.
    bool removeCommandsOn(CmObject* object);

private:
    void releaseAll();

    std::vector<MCommand*> commands;
};
