// Replace commands: exchanges undone and redone to exactly the stored model, the node's content
// flag, regrouping of replaced group members, following events through the batch, the
// exchanges the node refuses (nothing changed, nothing left deactivated) and who holds what.
#include "sequencer/model/edit/commands/mreplacecommand.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/commands/msplitcommand.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "tests/model/edit/commands/mreplacetesting.h"

#include <gtest/gtest.h>

#include <functional>

using namespace replacetest;

namespace {

// Names one project as the active one through the shared query for as long as it lives; a
// null root leaves the query withdrawn (no project is active).
class ReplaceActiveProject {
public:
    explicit ReplaceActiveProject(MRoot* root) {
        active = root;
        setActiveProjectQuery(root ? &isActive : nullptr);
    }
    ~ReplaceActiveProject() {
        setActiveProjectQuery(nullptr);
        active = nullptr;
    }

private:
    static bool isActive(MRoot* root) { return root == active; }
    static inline MRoot* active = nullptr;
};

class ReplaceCommands : public ::testing::Test {
protected:
    void TearDown() override { ReplaceBatch::finish(); }
};

// Exchanges of one for one, one for two and two for one through the project's history: undo
// gives the stored model from before, redo the one after, twice over. A plain replace raises the
// node's UpdateContent; a split leaves it clear when it was clear.
TEST_F(ReplaceCommands, exchangesUndoAndRedoToTheStoredModelAndRaiseContentUnlessSplit) {
    struct Case {
        const char* edit;
        int olds;
        int news;
        bool split;
    };
    const Case cases[] = {
        {"one for one", 1, 1, false},
        {"one for two", 1, 2, false},
        {"two for one", 2, 1, false},
        {"one for two as a split", 1, 2, true},
    };
    for (const Case& c : cases) {
        ReplaceModel m;
        std::vector<MEvent*> olds;
        for (int i = 0; i < c.olds; i++) olds.push_back(m.add(0, 2.0 * i, 1.0));
        m.add(0, 30.0, 1.0);
        m.nodes[0]->clearDirty(~0u);
        const std::string before = m.form();
        MReplaceCommand* command =
            c.split ? new MSplitCommand(m.nodes[0], olds[0], new LiveEvent(10.0, 1.0), nullptr)
                    : new MReplaceCommand(m.nodes[0], olds[0], new LiveEvent(10.0, 1.0));
        for (int i = 1; i < c.olds; i++) command->addOldEvent(olds[i]);
        for (int i = 1; i < c.news; i++) command->addNewEvent(new LiveEvent(10.0 + i, 1.0));
        ASSERT_TRUE(m.perform({command})) << c.edit;
        EXPECT_EQ((m.nodes[0]->getUpdateFlags() & MDataNode::UpdateContent) != 0, !c.split) << c.edit;
        EXPECT_EQ(m.events(0).size(), size_t(c.news + 1)) << c.edit;
        const std::string after = m.form();
        for (int round = 0; round < 2; round++) {
            m.nodes[0]->clearDirty(~0u);
            ASSERT_TRUE(m.history()->undo()) << c.edit;
            EXPECT_EQ((m.nodes[0]->getUpdateFlags() & MDataNode::UpdateContent) != 0, !c.split) << c.edit;
            EXPECT_EQ(m.form(), before) << c.edit << " round " << round;
            ASSERT_TRUE(m.history()->redo()) << c.edit;
            EXPECT_EQ(m.form(), after) << c.edit << " round " << round;
        }
    }
}

// A plain replace of one group member by two events gives each new event a group of its own;
// the finish dissolves both (one member each) and takes the old group out. New events that are
// group members already make no groups. Undo gives the model from before in both cases.
TEST_F(ReplaceCommands, replacedMembersRegroupOrKeepTheirOwnGroups) {
    {
        ReplaceModel m(2);
        MEvent* member = m.add(0, 0.0, 4.0);
        MEvent* mate = m.add(1, 0.0, 4.0);
        MVirtualGroupEvent* old = m.group({member, mate});
        const std::string before = m.form();
        auto* command = new MReplaceCommand(m.nodes[0], member, new LiveEvent(0.0, 2.0));
        command->addNewEvent(new LiveEvent(2.0, 2.0));
        command->addRef();
        ASSERT_TRUE(m.perform({command}));
        EXPECT_EQ(command->getCreatedGroups().size(), 2u);
        for (size_t i = 0; i < 2; i++)
            EXPECT_TRUE(ReplaceModel::member(command->getCreatedGroups()[i], command->getNewEvents()[i]));
        ReplaceBatch::finish();
        EXPECT_TRUE(m.groups().empty());
        EXPECT_TRUE(command->getCreatedGroups().empty());
        for (MEvent* event : m.events(0)) EXPECT_FALSE(event->getFlags() & MEvent::kVirtualGroupMember);
        EXPECT_FALSE(mate->getFlags() & MEvent::kVirtualGroupMember);
        ASSERT_TRUE(m.history()->undo());
        EXPECT_EQ(m.form(), before);
        EXPECT_EQ(m.groups(), std::vector<MVirtualGroupEvent*>{old});
        command->release();
    }
    {
        ReplaceModel m(2);
        MEvent* member = m.add(0, 0.0, 4.0);
        MEvent* mate = m.add(1, 0.0, 4.0);
        MVirtualGroupEvent* old = m.group({member, mate});
        auto* grouped = new LiveEvent(0.0, 4.0);
        MVirtualGroupEvent* other = m.group({grouped});
        auto* command = new MReplaceCommand(m.nodes[0], member, grouped);
        command->addRef();
        ASSERT_TRUE(m.perform({command}));
        ReplaceBatch::finish();
        EXPECT_TRUE(command->getCreatedGroups().empty());
        EXPECT_TRUE(command->getRemovedGroups().empty());
        EXPECT_EQ(m.groups(), (std::vector<MVirtualGroupEvent*>{old, other}));
        command->release();
    }
}

// Following events through the replacements of the current edit.
TEST_F(ReplaceCommands, findReplacementsFollowsEventsThroughDoneAndUndoneCommands) {
    ReplaceModel m;
    MEvent* a = m.add(0, 0.0, 1.0);
    MEvent* b = m.add(0, 5.0, 1.0);
    auto* first = new MReplaceCommand(m.nodes[0], a, new LiveEvent(0.0, 2.0));
    auto* second = new MReplaceCommand(m.nodes[0], b, new LiveEvent(5.0, 2.0));
    ASSERT_TRUE(MCommand::execute(first));
    ASSERT_TRUE(MCommand::execute(second));
    ASSERT_TRUE(MCommand::unexecute(second));
    MEvent* aNew = first->getNewEvents()[0];
    MEvent* bNew = second->getNewEvents()[0];
    struct Case {
        const char* query;
        MEvent* event;
        bool found;
        std::vector<MEvent*> out;
    };
    const Case cases[] = {
        {"old event of a done command", a, true, {aNew}},
        {"new event of an undone command", bNew, true, {b}},
        {"old event of an undone command", b, false, {}},
        {"new event of a done command", aNew, false, {}},
        {"null: the new events of every done command", nullptr, true, {aNew}},
    };
    for (const Case& c : cases) {
        CmLinkedList out;
        EXPECT_EQ(ReplaceBatch::findReplacements(c.event, &out), c.found) << c.query;
        std::vector<MEvent*> got;
        for (int32 i = 0; i < out.count(); i++) got.push_back(static_cast<MEvent*>(out.at(i)));
        EXPECT_EQ(got, c.out) << c.query;
    }
    // A command that goes before the finish leaves the batch: nothing follows a freed command.
    second->release();
    CmLinkedList out;
    EXPECT_FALSE(ReplaceBatch::findReplacements(b, &out));
    ASSERT_EQ(ReplaceBatch::countCommands(), 1);
    EXPECT_EQ(ReplaceBatch::getCommand(0), first);
    ReplaceBatch::finish();
    EXPECT_EQ(ReplaceBatch::countCommands(), 0);
    first->release();
}

// An exchange the node cannot make: no write accessor, an old event the node does not hold, a
// new event another node holds. The command answers false; every event is where it was and as
// active as it was, in the active project too, and the groups are untouched.
TEST_F(ReplaceCommands, anExchangeTheNodeRefusesChangesNothing) {
    struct Case {
        const char* refusal;
        std::function<void(ReplaceModel&, MReplaceCommand*, MEvent*)> arrange;
    };
    const Case cases[] = {
        {"no write accessor", [](ReplaceModel& m, MReplaceCommand*, MEvent*) { m.nodes[0]->closed = true; }},
        {"an old event the node does not hold",
         [](ReplaceModel& m, MReplaceCommand* c, MEvent*) { c->addOldEvent(m.add(1, 3.0, 1.0)); }},
        {"a new event another node holds",
         [](ReplaceModel& m, MReplaceCommand* c, MEvent*) {
             LiveEvent* held = m.add(1, 3.0, 1.0);
             held->addRef();
             c->addNewEvent(held);
         }},
    };
    for (const Case& c : cases) {
        ReplaceModel m(2);
        ReplaceActiveProject live(m.root);
        LiveEvent* first = m.add(0, 0.0, 1.0);
        LiveEvent* second = m.add(0, 2.0, 1.0);
        m.group({first, m.add(1, 0.0, 1.0)});
        auto* fresh = new LiveEvent(0.0, 0.5);
        auto* command = new MReplaceCommand(m.nodes[0], first, fresh);
        command->addOldEvent(second);
        c.arrange(m, command, fresh);
        const std::string before = m.form();
        command->addRef();
        EXPECT_FALSE(m.perform({command})) << c.refusal;
        m.nodes[0]->closed = false;
        EXPECT_EQ(m.form(), before) << c.refusal;
        EXPECT_EQ(first->live, 0) << c.refusal;
        EXPECT_EQ(second->live, 0) << c.refusal;
        EXPECT_EQ(fresh->live, 0) << c.refusal;
        EXPECT_EQ(ReplaceBatch::countCommands(), 0) << c.refusal;
        command->release();
    }
}

// Who holds what: the command keeps one reference on every event it lists whatever its state,
// the node one on each event it holds; the command's go when it goes. The test keeps a reference
// of its own on each event to read the count afterwards.
TEST_F(ReplaceCommands, aCommandReleasesExactlyWhatItTookInEveryState) {
    struct Case {
        const char* history;
        int steps; // 0 never executed, 1 done, 2 done and undone, 3 redone
        int32 oldAfter;
        int32 newAfter;
    };
    const Case cases[] = {
        {"never executed", 0, 2, 1},
        {"done", 1, 1, 2},
        {"undone", 2, 2, 1},
        {"redone", 3, 1, 2},
    };
    for (const Case& c : cases) {
        ReplaceModel m;
        MEvent* old = m.add(0, 0.0, 1.0);
        old->addRef();
        auto* fresh = new LiveEvent(0.0, 2.0);
        fresh->addRef();
        auto* command = new MReplaceCommand(m.nodes[0], old, fresh);
        MCommand* copy = static_cast<MCommand*>(command->clone());
        if (c.steps >= 1) {
            ASSERT_TRUE(MCommand::execute(command)) << c.history;
        }
        if (c.steps >= 2) {
            ASSERT_TRUE(MCommand::unexecute(command)) << c.history;
        }
        if (c.steps >= 3) {
            ASSERT_TRUE(command->redoIt()) << c.history;
        }
        command->release();
        copy->release();
        EXPECT_EQ(old->getRefCount(), c.oldAfter) << c.history;
        EXPECT_EQ(fresh->getRefCount(), c.newAfter) << c.history;
        EXPECT_EQ(m.holds(0, old), c.oldAfter == 2) << c.history;
        old->release();
        fresh->release();
    }
}

// Events leave and join the engine with the exchange, and back on undo, exactly when the shared
// query names the node's project as the active one: a plain replace and a split alike.
TEST_F(ReplaceCommands, inTheActiveProjectEventsLeaveAndJoinWithTheExchange) {
    struct Case {
        const char* state;
        int active; // 0 none (query withdrawn), 1 the node's own project, 2 another project
        bool split;
    };
    const Case cases[] = {
        {"own project active", 1, false},
        {"own project active, split", 1, true},
        {"another project active", 2, false},
        {"no project active", 0, false},
    };
    for (const Case& c : cases) {
        ReplaceModel m;
        MRoot* other = new MRoot;
        ReplaceActiveProject live(c.active == 1 ? m.root : c.active == 2 ? other : nullptr);
        LiveEvent* old = m.add(0, 0.0, 1.0);
        auto* fresh = new LiveEvent(0.0, 2.0);
        MReplaceCommand* command = c.split ? new MSplitCommand(m.nodes[0], old, fresh, nullptr)
                                           : new MReplaceCommand(m.nodes[0], old, fresh);
        const int joined = c.active == 1 ? 1 : 0;
        ASSERT_TRUE(m.perform({command})) << c.state;
        EXPECT_EQ(old->live, -joined) << c.state;
        EXPECT_EQ(fresh->live, joined) << c.state;
        ASSERT_TRUE(m.history()->undo()) << c.state;
        EXPECT_EQ(old->live, 0) << c.state;
        EXPECT_EQ(fresh->live, 0) << c.state;
        ASSERT_TRUE(m.history()->redo()) << c.state;
        EXPECT_EQ(old->live, -joined) << c.state;
        EXPECT_EQ(fresh->live, joined) << c.state;
        other->release();
    }
}

} // namespace
