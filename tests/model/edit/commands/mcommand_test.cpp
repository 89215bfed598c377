// Commands: the state machine, the type test, descriptions, macros with roll-back, performing
// into a project's history with merging inside the processor's window, builders and command
// targets.
#include "sequencer/model/edit/commands/mcommand.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The document the test commands edit: named slots holding numbers.
std::map<std::string, int> model;
// The order in which test commands ran, one entry per doIt or undoIt call. A call that fails or
// finds nothing to change is noted too, so a test can tell "ran and failed" from "never ran".
std::vector<std::string> journal;
// Counts destructor runs of SetCommand, clones included. Macros and nodes do not count here, so a
// test reads from it who still holds a command and whether a reference was given up.
int destroyed = 0;
// Time stands still unless a test adds to this, so two commands performed without a step in
// between have a gap of 0.
int64 commandFakeNow = 0;
int64 commandFakeClock() {
    return commandFakeNow;
}

// Sets a slot to a value and exchanges it back on undo, as the model's property commands do.
// failOn counts doIt calls: the call with that number fails (0 never). makesVoid: doIt finds
// nothing to change.
class SetCommand : public MCommand {
public:
    FOBJECT_TYPE(SetCommand, MCommand)

    SetCommand(std::string slot, int value, int failOn = 0, bool makesVoid = false)
        : slot(std::move(slot)), value(value), failOn(failOn), makesVoid(makesVoid) {}
    SetCommand(const SetCommand&) = default;
    ~SetCommand() override { ++destroyed; }
    CmObject* clone() const override { return new SetCommand(*this); }

    // The journal entry comes first, then the failure test, then the void test, and the model is
    // touched last. A failed or void call therefore leaves the slot alone and needs no undo.
    bool doIt() override {
        journal.push_back("do " + slot);
        // The count goes up only when failOn is set. With failOn 1 the first call fails and a
        // second one, counted as 2, would succeed; a test below relies on that difference.
        if (failOn != 0 && ++calls == failOn) return false;
        if (makesVoid) {
            // Void is reported through the state while the result stays true, so callers must look
            // at both: nothing failed, yet nothing is there to undo.
            setState(kActionVoid);
            return true;
        }
        // After the exchange the command holds what the slot held before. With 1 in the slot and
        // 10 in the command, doIt leaves 10 and 1, and undoIt turns them back. A slot not yet in
        // the map starts as 0, and undo leaves it there holding 0 instead of erasing it.
        std::swap(model[slot], value);
        return true;
    }
    bool undoIt() override {
        journal.push_back("undo " + slot);
        std::swap(model[slot], value);
        return true;
    }
    // The nodes container may be null, and the second container is ignored. What is added here is
    // what the description test expects to see named.
    void getObjects(CmContainer* nodes, CmContainer*) override {
        if (nodes)
            for (CmObject* node : touched) nodes->add(node);
    }
    // Absorbs a newer command on the same slot: the newer value is applied, the oldest one kept.
    bool merge(IActionTarget* other) override {
        // The type test by name has to come before the members are read: the static_cast is only
        // valid for a SetCommand, and a null result is caught in the next line. The flag is all
        // that changes here, because the exchanged values already fit: from 0, commands setting 10
        // and then 11 leave 0 in the older one, so undoing it alone gives 0 back.
        auto* newer = static_cast<SetCommand*>(castToMCommand(other, "SetCommand"));
        if (!mergeable || !newer || newer->slot != slot) return false;
        merged = true;
        return true;
    }
    // merge changes nothing but the flag, so clearing it takes the merge back completely.
    void unmerge(IActionTarget*) override { merged = false; }

    std::string slot;
    int value;
    int failOn;
    bool makesVoid;
    int calls = 0;
    bool mergeable = false;
    bool merged = false;
    // Plain pointers that the command neither retains nor releases; the test that fills the list
    // releases the nodes itself.
    std::vector<CmObject*> touched;
};

class MatchAll : public FObjectFilter {
public:
    bool matches(FObject* object) override { return object && object->isTypeOf("SetCommand"); }
};

class Commands : public ::testing::Test {
protected:
    // The model, journal, counter and clock outlive a single test, so each test starts by
    // resetting them. The root is a member initializer and exists before this runs.
    void SetUp() override {
        model.clear();
        journal.clear();
        destroyed = 0;
        commandFakeNow = 0;
        GActionProcessor::setClock(&commandFakeClock);
        GActionProcessorBase::setDefaultProcessor(nullptr);
    }
    // The clock and the default processor are static settings; left in place they would reach into
    // whatever test runs next.
    void TearDown() override {
        root->release();
        GActionProcessor::setClock(nullptr);
        GActionProcessorBase::setDefaultProcessor(nullptr);
    }
    GActionProcessor* history() const { return root->getActionProcessor(); }
    // Walks from the current node up through the parents and leaves out the history's root node.
    // Entries that were undone lie beyond the current node and are not counted, and an untouched
    // history gives 0.
    int32 entries() const {
        int32 count = 0;
        for (GActionNode* e = history()->getCurrent(); e && e != history()->getRoot(); e = e->getParent())
            ++count;
        return count;
    }

    MRoot* root = new MRoot;
};

TEST_F(Commands, performStepMovesThroughTheStatesAndKeepsAVoidExecution) {
    struct Case {
        const char* behaviour;
        bool makesVoid;
        int32 kind;
        bool result;
        int32 state;
    };
    const std::vector<Case> cases = {
        {"executing succeeds", false, MCommand::kExecute, true, kActionDone},
        {"a void execution stays void", true, MCommand::kExecute, true, kActionVoid},
        {"kind 3 fails", false, 3, false, kActionFailed},
        {"a larger kind fails", false, 17, false, kActionFailed},
    };
    for (const Case& c : cases) {
        // A fresh command for each row, since the state reached in one row would carry over into
        // the next.
        auto* command = new SetCommand("a", 1, 0, c.makesVoid);
        EXPECT_EQ(command->getInterface()->perform(c.kind), c.result) << c.behaviour;
        EXPECT_EQ(command->getState(), c.state) << c.behaviour;
        command->release();
    }
    // Redo without an own redoIt does it again.
    journal.clear();
    auto* command = new SetCommand("a", 5);
    IActionTarget* target = command->getInterface();
    ASSERT_TRUE(target->perform(MCommand::kExecute));
    ASSERT_TRUE(target->perform(MCommand::kUndo));
    EXPECT_EQ(command->getState(), kActionUndone);
    ASSERT_TRUE(target->perform(MCommand::kRedo));
    // The slot goes 0, 5, 0, 5 over execute, undo and redo, and the journal shows the redo as a
    // second "do a".
    EXPECT_EQ(model["a"], 5);
    EXPECT_EQ(journal, (std::vector<std::string>{"do a", "undo a", "do a"}));
    command->release();
}

TEST_F(Commands, theNameChainLeavesOutTheActionTargetBase) {
    auto* command = new SetCommand("a", 1);
    auto* macro = new MMacroCommand;
    // The macro takes over the reference from new, so the test releases only the macro at the end
    // and never the command.
    macro->add(command);
    EXPECT_TRUE(macro->hasCommand("MCommand"));
    EXPECT_TRUE(macro->hasCommand("SetCommand")) << "found among the sub-commands";
    EXPECT_TRUE(command->hasCommand("FObject"));
    EXPECT_FALSE(command->hasCommand("GActionTarget"));
    EXPECT_EQ(castToMMacroCommand(macro->getInterface()), macro);
    EXPECT_EQ(castToMMacroCommand(command->getInterface()), nullptr);
    EXPECT_EQ(castToMMacroCommand(nullptr), nullptr);
    EXPECT_EQ(castToMRoot(static_cast<FObject*>(root)), root);
    EXPECT_EQ(castToMRoot(macro->getInterface()), nullptr);
    CmLinkedList found;
    EXPECT_TRUE(macro->collectCommands("SetCommand", &found));
    EXPECT_EQ(found.count(), 1);
    macro->release();
}

// Nodes without a name are skipped and do not count towards the limit. Ten names fit exactly with
// no mark, the eleventh is replaced by " ...", and with no name at all the text is empty and the
// result false.
TEST_F(Commands, descriptionListsTenNamedNodesAndMarksMore) {
    struct Case {
        int named;
        int unnamed;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, 3, ""},
        {2, 1, "N0, N1"},
        {10, 0, "N0, N1, N2, N3, N4, N5, N6, N7, N8, N9"},
        {11, 0, "N0, N1, N2, N3, N4, N5, N6, N7, N8, N9 ..."},
    };
    for (const Case& c : cases) {
        std::vector<MListNode*> nodes;
        for (int i = 0; i < c.named; i++)
            nodes.push_back(new MListNode(String(("N" + std::to_string(i)).c_str()).text16()));
        for (int i = 0; i < c.unnamed; i++) nodes.push_back(new MListNode);
        auto* command = new SetCommand("a", 1);
        command->touched.assign(nodes.begin(), nodes.end());
        String text;
        EXPECT_EQ(command->getDescription(text), c.named > 0) << c.text;
        EXPECT_EQ(std::string(text.text8()), c.text);
        command->release();
        for (MListNode* node : nodes) node->release();
    }
}

// ---- macros ----

TEST_F(Commands, aMacroWhoseThirdCommandFailsLeavesTheModelAsBefore) {
    model = {{"a", 1}, {"b", 2}, {"c", 3}};
    // A copy, because the commands write to the shared map itself.
    const auto before = model;
    auto* macro = new MMacroCommand;
    macro->add(new SetCommand("a", 10));
    macro->add(new SetCommand("b", 20));
    // Fails on its first call, after a and b have been changed to 10 and 20. The roll-back undoes
    // those two in reverse order; c gets no undo, as its exchange never took place, and undoing it
    // would put 30 into the slot.
    macro->add(new SetCommand("c", 30, 1));
    EXPECT_FALSE(MCommand::perform(macro, u"Edit", root));
    EXPECT_EQ(model, before);
    EXPECT_EQ(journal, (std::vector<std::string>{"do a", "do b", "do c", "undo b", "undo a"}));
    EXPECT_EQ(destroyed, 3) << "all three are released";
    EXPECT_TRUE(macro->isEmpty());
    EXPECT_EQ(macro->getState(), kActionFailed);
    EXPECT_EQ(entries(), 0) << "a failed action is not recorded";
    macro->release();
}

TEST_F(Commands, aMacroDropsVoidCommandsAndSkipsDoneOnes) {
    auto* empty = new MMacroCommand;
    EXPECT_TRUE(empty->getInterface()->perform(MCommand::kExecute));
    EXPECT_EQ(empty->getState(), kActionVoid);
    empty->release();

    auto* voids = new MMacroCommand;
    voids->add(new SetCommand("a", 1, 0, true));
    voids->add(new SetCommand("b", 1, 0, true));
    EXPECT_TRUE(voids->getInterface()->perform(MCommand::kExecute));
    EXPECT_TRUE(voids->isEmpty());
    EXPECT_EQ(voids->getState(), kActionVoid);
    EXPECT_EQ(destroyed, 2);
    voids->release();

    // A sub-command already done is not run again, but rolled back with the others.
    journal.clear();
    model = {{"a", 1}, {"b", 2}};
    auto* ran = new SetCommand("a", 7);
    // Execution outside the macro marks the command done, which is what the macro goes by when it
    // skips it: the journal below holds a single "do a".
    ASSERT_TRUE(MCommand::execute(ran));
    auto* macro = new MMacroCommand;
    macro->add(ran);
    macro->add(new SetCommand("b", 8, 1));
    // doIt is called directly here, without perform around it, so the roll-back seen in the
    // journal is the work of the macro's own doIt. Slot a goes from 1 to 7 and back to 1.
    EXPECT_FALSE(macro->doIt());
    EXPECT_EQ(journal, (std::vector<std::string>{"do a", "do b", "undo a"}));
    EXPECT_EQ(model["a"], 1);
    macro->release();
}

TEST_F(Commands, undoAndRedoOfAMacroWalkInReverseAndMarkEveryCommand) {
    auto* macro = new MMacroCommand;
    macro->add(new SetCommand("a", 1));
    macro->add(new SetCommand("b", 2));
    macro->add(new SetCommand("c", 3));
    ASSERT_TRUE(macro->getInterface()->perform(MCommand::kExecute));
    // Makes the middle command look as if it had never run, so that the undo has one to pass over.
    macro->getCommand(1)->setState(kActionNew);
    journal.clear();
    ASSERT_TRUE(macro->getInterface()->perform(MCommand::kUndo));
    EXPECT_EQ(journal, (std::vector<std::string>{"undo c", "undo a"}));
    EXPECT_EQ(macro->getCommand(1)->getState(), kActionUndone) << "also the one that was not done";
    journal.clear();
    ASSERT_TRUE(macro->getInterface()->perform(MCommand::kRedo));
    // The redo runs all three, going by the undone mark that b was also given. As b's exchange was
    // not undone before, this second one puts 0 back into its slot; the journal and the states are
    // what is compared here.
    EXPECT_EQ(journal, (std::vector<std::string>{"do a", "do b", "do c"}));
    for (int32 i = 0; i < 3; i++) EXPECT_EQ(macro->getCommand(i)->getState(), kActionDone);
    macro->release();
}

TEST_F(Commands, macrosMergePairwiseAndTakeBackAPartialMerge) {
    // Commands at the same index get the same slot name, so two macros from here match pair by
    // pair. None of them is run.
    auto makeMacro = [](int count, bool mergeable) {
        auto* macro = new MMacroCommand;
        for (int i = 0; i < count; i++) {
            auto* command = new SetCommand(std::string(1, char('a' + i)), i);
            command->mergeable = mergeable;
            macro->add(command);
        }
        return macro;
    };
    MMacroCommand* older = makeMacro(2, true);
    MMacroCommand* shorter = makeMacro(1, true);
    MMacroCommand* same = makeMacro(2, true);
    EXPECT_FALSE(older->merge(shorter->getInterface())) << "different counts never merge";
    EXPECT_TRUE(older->merge(same->getInterface()));
    // The successful merge above left both flags set. They are cleared so that the check after the
    // next attempt can only see what that attempt did, in which the first pair merges and the
    // second refuses.
    static_cast<SetCommand*>(older->getCommand(0))->merged = false;
    static_cast<SetCommand*>(older->getCommand(1))->merged = false;
    static_cast<SetCommand*>(older->getCommand(1))->mergeable = false;
    EXPECT_FALSE(older->merge(same->getInterface()));
    EXPECT_FALSE(static_cast<SetCommand*>(older->getCommand(0))->merged) << "the first pair was unmerged";
    for (MMacroCommand* m : {older, shorter, same}) m->release();
}

TEST_F(Commands, extractingVisitHandsEveryMatchToTheContainer) {
    auto* macro = new MMacroCommand;
    auto* nested = new MMacroCommand;
    nested->add(new SetCommand("b", 1));
    macro->add(new SetCommand("a", 1));
    macro->add(nested);
    CmLinkedList collected;
    // With an owning container, removeAll gives up the last references; that is how the two
    // destructor runs at the end come about. The nested macro is not in that count.
    collected.setOwnership(CmContainer::kOwning);
    MatchAll all;
    EXPECT_TRUE(macro->visit(&all, 1, &collected));
    EXPECT_TRUE(macro->isEmpty());
    EXPECT_EQ(collected.count(), 3) << "both commands and the emptied nested macro";
    macro->release();
    EXPECT_EQ(destroyed, 0) << "the container holds what it was handed";
    collected.removeAll();
    EXPECT_EQ(destroyed, 2);
}

// ---- performing ----

TEST_F(Commands, performingChoosesTheRootsHistoryElseTheDefault) {
    GActionProcessor fallback;
    GActionProcessorBase::setDefaultProcessor(&fallback);
    auto* command = new SetCommand("a", 1);
    EXPECT_TRUE(MCommand::perform(command, u"Set", nullptr));
    EXPECT_NE(fallback.getUndoAction(), nullptr) << "no root, no application: the default processor";
    EXPECT_EQ(history()->getUndoAction(), nullptr);
    // The state is still done from the first perform, and a refused command must not leave an
    // entry in the root's history either.
    EXPECT_FALSE(MCommand::perform(command, u"Again", root)) << "a done command is refused";
    EXPECT_EQ(history()->getUndoAction(), nullptr);
    command->release();

    auto* late = new SetCommand("b", 2);
    // Runs the command by hand, so the slot holds 2 and the command 0. performAsDone must record
    // it without running it: a second exchange would set the slot to 0, and the undo below would
    // then give 2 instead of 0.
    late->doIt();
    MCommand::performAsDone(late, u"Recorded", root);
    ASSERT_NE(history()->getUndoAction(), nullptr);
    EXPECT_EQ(std::string(String(history()->getUndoAction()->getTitle()).text8()), "Recorded");
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(model["b"], 0);
    late->release();
    // Drops the entries while the processor, a local of this test, still exists.
    fallback.clear();
}

// Direct execution sets states differently from perform: a void result still ends as done, and a
// failure leaves the command new instead of failed. unexecute accepts a command that was never
// done and marks it undone.
TEST_F(Commands, directExecutionKeepsNoHistory) {
    auto* command = new SetCommand("a", 1, 0, true);
    EXPECT_TRUE(MCommand::execute(command));
    EXPECT_EQ(command->getState(), kActionDone) << "done even though doIt made it void";
    command->release();
    auto* failing = new SetCommand("a", 1, 1);
    EXPECT_FALSE(MCommand::execute(failing));
    EXPECT_EQ(failing->getState(), kActionNew);
    EXPECT_TRUE(MCommand::unexecute(failing));
    EXPECT_EQ(failing->getState(), kActionUndone);
    EXPECT_EQ(history()->getUndoAction(), nullptr);
    failing->release();
}

TEST_F(Commands, twoMergeableCommandsWithinTheWindowBecomeOneEntry) {
    struct Case {
        int64 gap;
        int32 entries;
    };
    // The window ends just below 800: a gap of 799 still merges, one of exactly 800 starts a
    // second entry.
    for (const Case& c : {Case{799, 1}, Case{800, 2}}) {
        history()->clear();
        for (int i = 0; i < 2; i++) {
            auto* command = new SetCommand("size", 10 + i);
            command->mergeable = true;
            EXPECT_TRUE(MCommand::perform(command, u"Size", root));
            command->release();
            commandFakeNow += c.gap;
        }
        EXPECT_EQ(entries(), c.entries) << "gap " << c.gap;
        // Takes the next row well out of the window of this one, so that only the gap inside a row
        // decides.
        commandFakeNow += 10000;
    }
}

TEST_F(Commands, undoingBackToTheSavedEntryMakesTheHistoryUnmodified) {
    auto step = [&](const char* slot) {
        auto* command = new SetCommand(slot, 1);
        EXPECT_TRUE(MCommand::perform(command, nullptr, root));
        // The history keeps its own reference, which lets the undo calls below still reach the
        // command after this release.
        command->release();
        commandFakeNow += 10000;
    };
    step("a");
    history()->markSaved();
    EXPECT_FALSE(history()->isModified());
    step("b");
    EXPECT_TRUE(history()->isModified());
    ASSERT_TRUE(history()->undo());
    EXPECT_FALSE(history()->isModified());
    // Going back past the saved entry counts as modified again: what matters is whether the
    // current entry is the saved one, not how many steps lie in between.
    ASSERT_TRUE(history()->undo());
    EXPECT_TRUE(history()->isModified());
}

// ---- builders and command targets ----

TEST_F(Commands, aBuilderCommitsOneEntryWithPendingCommandsLast) {
    {
        MCommandBuilder builder(root);
        EXPECT_TRUE(builder.isEmpty());
        EXPECT_FALSE(builder.commit(u"Nothing"));
        EXPECT_EQ(entries(), 0);
    }
    {
        MCommandBuilder builder(root);
        // Added first on purpose: the journal below shows it running after both ordinary commands,
        // so the order of the add calls does not matter between the two groups.
        builder.addPending(new SetCommand("later", 1));
        builder.add(new SetCommand("first", 1));
        builder.add(new SetCommand("second", 1));
        EXPECT_TRUE(builder.commit(u"Edit"));
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"do first", "do second", "do later"}));
    EXPECT_EQ(entries(), 1);
    journal.clear();
    // Moves past the merge window, so the next commit is not a candidate for joining this entry.
    commandFakeNow += 10000;
    {
        MCommandBuilder builder(root);
        builder.addPending(new SetCommand("only", 1));
        EXPECT_TRUE(builder.commit(u"Pending"));
    }
    GAction* action = history()->getUndoAction();
    ASSERT_NE(action, nullptr);
    MMacroCommand* macro = castToMMacroCommand(action->getTarget(0));
    ASSERT_NE(macro, nullptr);
    ASSERT_EQ(macro->countCommands(), 1);
    // Pending commands travel in a macro of their own inside the committed one. With only pending
    // commands the outer macro thus counts 1, and that one is a macro, not the SetCommand.
    EXPECT_NE(castToMMacroCommand(macro->getCommand(0)->getInterface()), nullptr) << "the pending macro";
    {
        MCommandBuilder unfinished(root);
        unfinished.add(new SetCommand("never", 1));
    }
    // The builder went out of scope without a commit, so its command never ran. count is used
    // because model["never"] would itself create the slot.
    EXPECT_EQ(model.count("never"), 0u);
    EXPECT_EQ(entries(), 2);
}

TEST_F(Commands, aCommandTargetKeepsItsModeWhileAMacroIsOpen) {
    auto* target = new MCommandTarget;
    target->setMode(MCommandTarget::kExecuteOnly);
    target->submit(new SetCommand("a", 1));
    EXPECT_EQ(model["a"], 1);
    // In execute-only mode the command runs at once and no macro is opened, so the commit that
    // follows has nothing to record.
    EXPECT_EQ(target->getMacro(false), nullptr);
    target->commit(static_cast<FObject*>(root), u"None");
    EXPECT_EQ(entries(), 0);

    EXPECT_EQ(target->setMode(MCommandTarget::kCollect), kResultOk);
    target->submit(new SetCommand("b", 1));
    // An open macro ties the target to the mode it was collected in. Switching to the other
    // collecting mode is refused and leaves the mode as it was, while execute-only can be entered
    // and left again without losing the macro.
    EXPECT_EQ(target->setMode(MCommandTarget::kExecuteAndCollect), kInvalidArgument);
    EXPECT_EQ(target->getMode(), MCommandTarget::kCollect);
    EXPECT_EQ(target->setMode(MCommandTarget::kExecuteOnly), kResultOk);
    EXPECT_EQ(target->setMode(MCommandTarget::kCollect), kResultOk) << "back to the macro's mode";
    target->commit(static_cast<FObject*>(root), u"Collected");
    // The collected command has run exactly once by now; a second run would have exchanged the
    // slot back to 0.
    EXPECT_EQ(model["b"], 1);
    EXPECT_EQ(entries(), 1);
    target->release();
}

TEST_F(Commands, executeAndCollectRecordsOneEntryAndReleasesAFailedCommand) {
    model = {{"a", 1}, {"b", 2}, {"c", 3}};
    const auto before = model;
    auto* target = new MCommandTarget;
    target->setMode(MCommandTarget::kExecuteAndCollect);
    target->submit(new SetCommand("a", 10));
    // Fails when it first runs, would succeed when run again by a redo.
    target->submit(new SetCommand("b", 20, 1));
    target->submit(new SetCommand("c", 30));
    EXPECT_EQ(destroyed, 1) << "the failed command is not kept";
    EXPECT_EQ(target->getMacro(false)->countCommands(), 2);
    // The commands already ran on submit, so the commit may only record them. Running a again
    // would put 1 back into its slot and 10 into the command, and the undo below would then not
    // restore the model.
    target->commit(static_cast<FObject*>(root), u"Script");
    EXPECT_EQ(entries(), 1);
    journal.clear();
    ASSERT_TRUE(history()->undo());
    EXPECT_EQ(journal, (std::vector<std::string>{"undo c", "undo a"}));
    EXPECT_EQ(model, before);
    ASSERT_TRUE(history()->redo());
    // Had the failed command stayed in the macro, the redo would have been its second call, which
    // succeeds and would set b to 20.
    EXPECT_EQ(model["b"], 2) << "the command that never ran is not redone";
    EXPECT_EQ(model["a"], 10);
    target->release();
}

} // namespace
