// Insert and remove commands: undo and redo through a project's history back to exactly the
// stored model, who holds the event in every state, activation in the active project, and the
// paths on which the edit cannot be made (nothing reported as done, nothing left deactivated,
// nothing released that a node still holds).
#include "sequencer/model/edit/commands/mstructurecommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Commands whose node counts as part of the active project.
class LiveInsert : public MInsertCommand {
public:
    using MInsertCommand::MInsertCommand;
    bool inActiveProject() const override { return true; }
};
class LiveRemove : public MRemoveCommand {
public:
    using MRemoveCommand::MRemoveCommand;
    bool inActiveProject() const override { return true; }
};

bool holds(MListNode* node, MEvent* event) {
    return node->getEvents().isMember(event);
}

// The model of the tests: a node holding events at 0 and 10 s (the node has their references); `loose` is an
// event at 5 s that only the test holds.
struct StructureModel {
    StructureModel() {
        EXPECT_TRUE(node->addEvent(first));
        EXPECT_TRUE(node->addEvent(second));
    }
    ~StructureModel() {
        if (loose) loose->release();
        node->release();
        if (spare) spare->release();
    }

    ClosableNode* node = new ClosableNode;
    LiveEvent* first = new LiveEvent(0.0);
    LiveEvent* second = new LiveEvent(10.0);
    LiveEvent* loose = new LiveEvent(5.0);
    MListNode* spare = nullptr;
};

class StructureCommands : public ::testing::Test, public StructureModel {};

// Insert and remove through a project's history: undo gives exactly the stored model from
// before, redo the one after, twice over.
TEST_F(StructureCommands, insertAndRemoveUndoAndRedoToTheStoredModel) {
    struct Case {
        const char* edit;
        std::function<MCommand*(StructureModel&)> make;
    };
    const Case cases[] = {
        {"insert",
         [](StructureModel& f) {
             MCommand* c = new MInsertCommand(f.loose, f.node);
             f.loose = nullptr; // the command has the reference now
             return c;
         }},
        {"remove", [](StructureModel& f) { return new MRemoveCommand(f.second, f.node); }},
    };
    for (const Case& c : cases) {
        StructureModel f;
        auto* root = new MRoot;
        const std::string before = modelForm(f.node);
        MCommand* command = c.make(f);
        expectExactUndoRounds(command, root, f.node, before, c.edit);
        root->release();
    }
}

// Who holds the event: the command while the event is outside the node, the node while it is
// inside. The test keeps one reference of its own to see the count.
TEST_F(StructureCommands, theCommandReleasesTheEventExactlyWhenItIsOutsideTheNode) {
    struct Case {
        const char* history;
        bool insert;
        int steps; // 0 never executed, 1 done, 2 done and undone
        bool inNode;
        int32 countAfterDestruction;
    };
    const Case cases[] = {
        {"insert never executed", true, 0, false, 1}, {"insert done", true, 1, true, 2},
        {"insert undone", true, 2, false, 1},         {"remove done", false, 1, false, 1},
        {"remove undone", false, 2, true, 2},
    };
    for (const Case& c : cases) {
        StructureModel f;
        MEvent* event = c.insert ? static_cast<MEvent*>(f.loose) : f.second;
        event->addRef();
        if (c.insert) f.loose = nullptr;
        MCommand* command = c.insert ? static_cast<MCommand*>(new MInsertCommand(event, f.node))
                                     : new MRemoveCommand(event, f.node);
        if (c.steps >= 1) {
            ASSERT_TRUE(MCommand::execute(command)) << c.history;
        }
        if (c.steps >= 2) {
            ASSERT_TRUE(MCommand::unexecute(command)) << c.history;
        }
        EXPECT_EQ(holds(f.node, event), c.inNode) << c.history;
        command->release();
        EXPECT_EQ(event->getRefCount(), c.countAfterDestruction) << c.history;
        event->release();
    }
}

// In the active project an insert activates and its undo deactivates, a remove the reverse;
// with NoActivation neither happens.
TEST_F(StructureCommands, eventsJoinAndLeaveTheActiveProjectWithTheNode) {
    struct Case {
        bool insert;
        bool noActivation;
        int liveAfterDo;
    };
    for (const Case& c :
         {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, -1}, Case{false, true, 0}}) {
        StructureModel f;
        LiveEvent* event = c.insert ? f.loose : f.second;
        if (c.insert) f.loose = nullptr;
        MCommand* command =
            c.insert ? static_cast<MCommand*>(new LiveInsert(event, f.node)) : new LiveRemove(event, f.node);
        command->setFlag(MInsertCommand::NoActivation, c.noActivation);
        ASSERT_TRUE(MCommand::execute(command));
        EXPECT_EQ(event->live, c.liveAfterDo) << c.insert << c.noActivation;
        ASSERT_TRUE(MCommand::unexecute(command));
        EXPECT_EQ(event->live, 0) << c.insert << c.noActivation;
        command->release();
    }
}

// No command reports an insertion or removal that did not happen; an edit that is not made
// leaves the event as active as it was; the command keeps exactly the reference it has, so destroying it
// never frees an event the node still holds and never leaks one that is outside.
TEST_F(StructureCommands, anEditThatCannotBeMadeIsReportedAndLeavesTheEventAsItWas) {
    struct Case {
        const char* path;
        std::function<MCommand*(StructureModel&, MEvent*&)> arrange; // the command, ready to act
        int32 step;                                                  // MCommand::kExecute or kUndo
        bool result;
        int32 state;
        bool inNode;
        int32 countAfterDestruction; // with the test's own reference
        bool untouched = false;      // never deactivated nor activated: the node does not hold it
    };
    const Case cases[] = {
        {"remove without accessor",
         [](StructureModel& f, MEvent*& e) {
             e = f.second;
             f.node->closed = true;
             return new LiveRemove(e, f.node);
         },
         MCommand::kExecute, false, kActionFailed, true, 2},
        {"remove of an event the node does not hold",
         [](StructureModel& f, MEvent*& e) {
             e = f.loose;
             return new LiveRemove(e, f.node);
         },
         MCommand::kExecute, true, kActionVoid, false, 2, true},
        {"undo of an insert without accessor",
         [](StructureModel& f, MEvent*& e) {
             e = f.loose;
             f.loose = nullptr; // the command takes the fixture's reference
             MCommand* c = new LiveInsert(e, f.node);
             EXPECT_TRUE(MCommand::execute(c));
             f.node->closed = true;
             return c;
         },
         MCommand::kUndo, false, kActionFailed, true, 2},
        {"undo of an insert whose event left the node meanwhile",
         [](StructureModel& f, MEvent*& e) {
             e = f.loose;
             f.loose = nullptr;
             MCommand* c = new LiveInsert(e, f.node);
             EXPECT_TRUE(MCommand::execute(c));
             // Someone else took it out and keeps the node's reference.
             MAccessor* a = f.node->newAccessor(MDataNode::kWrite);
             EXPECT_TRUE(a->remove(e));
             a->release();
             f.loose = static_cast<LiveEvent*>(e);
             return c;
         },
         MCommand::kUndo, false, kActionFailed, false, 2, true},
        {"undo of a remove without accessor",
         [](StructureModel& f, MEvent*& e) {
             e = f.second;
             MCommand* c = new LiveRemove(e, f.node);
             EXPECT_TRUE(MCommand::execute(c));
             f.node->closed = true;
             return c;
         },
         MCommand::kUndo, false, kActionFailed, false, 1},
        {"undo of a remove whose event is held by another node",
         [](StructureModel& f, MEvent*& e) {
             e = f.second;
             MCommand* c = new LiveRemove(e, f.node);
             EXPECT_TRUE(MCommand::execute(c));
             f.spare = new MListNode(u"Other");
             e->addRef();
             EXPECT_TRUE(f.spare->addEvent(e));
             return c;
         },
         MCommand::kUndo, false, kActionFailed, false, 2},
    };
    for (const Case& c : cases) {
        StructureModel f;
        MEvent* event = nullptr;
        MCommand* command = c.arrange(f, event);
        event->addRef();
        auto* live = static_cast<LiveEvent*>(event);
        const int liveBefore = live->live;
        const int switchesBefore = live->switches;
        EXPECT_EQ(command->performStep(c.step), c.result) << c.path;
        if (c.untouched) {
            EXPECT_EQ(live->switches, switchesBefore)
                << c.path << ": an event the node does not hold was switched";
        }
        EXPECT_EQ(command->getState(), c.state) << c.path;
        EXPECT_EQ(holds(f.node, event), c.inNode) << c.path;
        EXPECT_EQ(live->live, liveBefore) << c.path << ": activation changed";
        command->release();
        EXPECT_EQ(event->getRefCount(), c.countAfterDestruction) << c.path;
        event->release();
    }
}

// Inserting an event that a node holds already fails and neither activates nor takes it.
TEST_F(StructureCommands, anEventAlreadyInANodeIsNotInsertedAgain) {
    second->addRef();
    auto* command = new LiveInsert(second, node);
    command->setFlag(MInsertCommand::OwnsEvent, true);
    EXPECT_FALSE(command->performStep(MCommand::kExecute));
    EXPECT_EQ(second->live, 0);
    EXPECT_EQ(second->getRefCount(), 2);
    command->release(); // releases the reference it was given, not the node's
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_TRUE(holds(node, second));
}

// A macro whose third command fails takes the first two back: the stored model and the node's
// references are as before.
TEST_F(StructureCommands, aMacroWhoseThirdCommandFailsLeavesTheModelAsBefore) {
    const std::string before = modelForm(node);
    loose->addRef();
    auto* macro = new MMacroCommand;
    macro->add(new MInsertCommand(loose, node));
    macro->add(new MRemoveCommand(first, node));
    auto* other = new ClosableNode;
    other->closed = true;
    macro->add(new MRemoveCommand(second, other)); // no accessor: fails
    EXPECT_FALSE(macro->performStep(MCommand::kExecute));
    EXPECT_EQ(modelForm(node), before);
    EXPECT_TRUE(holds(node, first));
    EXPECT_FALSE(holds(node, loose));
    macro->release();
    EXPECT_EQ(loose->getRefCount(), 1); // the insert gave back the fixture's reference
    EXPECT_EQ(first->getRefCount(), 1);
    other->release();
}

// Registration, creators, copies and casts.
TEST_F(StructureCommands, bothClassesAreRegisteredAndCopiesHoldTheirOwnReference) {
    for (const char8* name : {"MInsertCommand", "MRemoveCommand"}) {
        const MetaClass* meta = ClassFactory::instance()->findByName(name);
        ASSERT_NE(meta, nullptr) << name;
        FUnknown* made = meta->createInstance();
        ASSERT_NE(made, nullptr) << name;
        MCommand* empty = castToMCommand(made, name);
        ASSERT_NE(empty, nullptr) << name;
        EXPECT_TRUE(empty->isTypeOf("MCommand"));
        EXPECT_FALSE(empty->performStep(MCommand::kExecute)) << name << ": an empty command runs";
        empty->release();
    }
    loose->addRef();
    auto* command = new MInsertCommand(loose, node);
    auto* copy = static_cast<MInsertCommand*>(command->clone());
    EXPECT_EQ(loose->getRefCount(), 3);
    EXPECT_EQ(castToMInsertCommand(copy->getInterface()), copy);
    EXPECT_EQ(castToMRemoveCommand(copy->getInterface()), nullptr);
    command->release();
    copy->release();
    EXPECT_EQ(loose->getRefCount(), 1);
}

} // namespace
