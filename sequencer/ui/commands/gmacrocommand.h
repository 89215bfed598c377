// `GMacroCommand`: a command made of other commands, filed under the command manager's category
// `kMacroCategory` and run one step after the other as one undoable history entry under the macro's title.
// Macros exist only while the command manager's macros are switched on.
//
// The steps are the registered commands themselves, held without references: the commands belong
// to their categories, and every path that takes a command out of the manager takes it out of
// every macro first. A step that would make a macro run itself (directly or through another
// macro) is refused, so performing a macro always ends. Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/commands/gcommand.h"

class GMacroCommand : public GCommand {
public:
    CMOBJECT_CLASS(GMacroCommand, GCommand)

    // An empty macro (the registered creator's).
    GMacroCommand();
    // A command of the category "Macro" with that name and title, no key and no group.
    GMacroCommand(const char8* name, const char16* title);
    GMacroCommand(const GMacroCommand& other);
    CmObject* clone() const override { return new GMacroCommand(*this); }

    // Runs the steps in order inside one global action group: nothing (0) while a modal window
    // is open or without steps; a step answering -1 ends the run with -1; one idle step follows
    // every other step. The steps' actions become one history entry titled as the macro (its
    // name when the title is empty); closing that entry answers 1.
    int32 perform(int32 keyCode) override;
    // False without steps, else whether the first step can be performed now.
    bool canPerform(FMessage* context) override;

    // False for a null command and for one that would make the macro contain itself.
    bool appendCommand(GCommand* command);
    // A negative index or one past the end appends.
    bool insertCommand(GCommand* command, int32 index);
    bool removeCommand(GCommand* command);
    bool removeCommandAt(int32 index);
    bool containsCommand(GCommand* command) const;
    // Registers the command (no key, no group) and appends it as a step; false when either fails.
    bool addCommandByName(const char8* category, const char8* name, const char16* title);
    // Takes the registered command of that name out of the steps.
    bool removeCommandByName(const char8* category, const char8* name);
    // Undo and redo are never steps.
    static bool canBeStep(const char8* category, const char8* name);
    // Whether running command would run this macro again.
    bool wouldContainItself(const GCommand* command) const;

    int32 countSteps() const { return steps.count(); }
    GCommand* getStep(int32 index) const { return static_cast<GCommand*>(steps.at(index)); }
    const CmLinkedList& getSteps() const { return steps; }

private:
    CmLinkedList steps; // of GCommand, not owning, in execution order
};
