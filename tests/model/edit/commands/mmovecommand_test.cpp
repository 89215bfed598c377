// Move commands: moves between nodes with their refusals and merging, moves inside a node with
// the deactivation of an event of the active project, re-sorting and order-keeping start changes,
// vertical changes, the class table of the family, and undo and redo through a project's history
// back to exactly the stored model.
#include "sequencer/model/edit/commands/mmovecommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The time in milliseconds that the history sees. Tests move it forward by hand, so whether two
// commands merge doesn't depend on how fast the test runs.
int64 moveFakeNow = 0;
int64 moveFakeClock() {
    return moveFakeNow;
}

// While this is null, no existing root compares equal, so commands run as if their project were
// not the active one until a test sets it.
MRoot* moveActiveRoot = nullptr;
bool isActive(MRoot* root) {
    return root == moveActiveRoot;
}

// An event with a start, a priority and a vertical position, all in its stored form; it journals
// its activations.
class MovableEvent : public MEvent {
public:
    FOBJECT_TYPE(MovableEvent, MEvent)

    MovableEvent(double start, int32 priority, int32 vertical = 0)
        : start(start), priority(priority), vertical(vertical) {}

    // The copy gets the three values but starts with an empty journal.
    CmObject* clone() const override { return new MovableEvent(start, priority, vertical); }
    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    // The length is fixed at 1.0 and a new one is ignored, so an event at 4 covers 4 to 5
    // throughout.
    void setLength(double) override {}
    double getLength() const override { return 1.0; }
    int32 getStackingKind() const override { return kStackByPriority; }
    void setPriority(int32 value) override { priority = value; }
    int32 getPriority() const override { return priority; }
    void setVertical(int32 value) override { vertical = value; }
    int32 getVertical() const override { return vertical; }
    bool activate() override {
        // Written before the base is called, so the journal shows the order of the calls whatever
        // the base answers.
        journal.push_back("activate");
        return MEvent::activate();
    }
    bool deactivate() override {
        journal.push_back("deactivate");
        return MEvent::deactivate();
    }
    // Adds the priority and the vertical position to what the base stores, so comparing stored
    // models also catches an undo that forgets one of them.
    bool storeAttributes(FAttributes& tree) override {
        const bool done = MEvent::storeAttributes(tree);
        tree.setInt("Priority", priority);
        tree.setInt("Vertical", vertical);
        return done;
    }

    // The fields are public so that tests can read them and change them behind the commands'
    // backs, without any command recording it.
    double start;
    int32 priority;
    int32 vertical;
    // Grows with each call until a test clears it, so a test that compares it has to clear it
    // before the step it looks at.
    std::vector<std::string> journal;
};

// A list node that counts its change reports.
class MoveCountingNode : public MListNode {
public:
    explicit MoveCountingNode(const char16* name) : MListNode(name) {}
    // Counts the report and passes it on, so the list node still does its own work with it.
    void eventChanged(MEvent* event, bool contentChanged) override {
        ++changes;
        MListNode::eventChanged(event, contentChanged);
    }
    int changes = 0;
};

// A node that hands out no write accessor, as the base data node does.
class MoveClosedNode : public MListNode {
public:
    MoveClosedNode() : MListNode(u"Closed") {}
    MAccessor* newAccessor(int32 mode) override {
        // Just the write mode is refused. Other modes get the list node's accessor, so the node
        // can still be read.
        return mode == kWrite ? nullptr : MListNode::newAccessor(mode);
    }
};

// A node whose accessors refuse every insertion.
class RefusingNode : public MListNode {
public:
    RefusingNode() : MListNode(u"Refusing") {}
    // The accessor itself is handed out and, apart from insertion, behaves like the list's own. A
    // move therefore gets past the point of obtaining its accessors and fails later, at the
    // insertion, when it may have work to take back.
    MAccessor* newAccessor(int32 mode) override {
        class Refusing : public MListAccessor {
        public:
            using MListAccessor::MListAccessor;
            bool insert(MEvent*) override { return false; }
        };
        return new Refusing(this, mode);
    }
};

// A project root with three nodes A, B and C. A holds events at 0, 4 (priority 2, the one under
// test) and 8; B one at 2; C none. The nodes take over the events' references.
class MoveCommands : public ::testing::Test {
public:
    // Fills A out of order, with 0 and 8 before 4, and the node sorts them to 0, 4, 8. The checks
    // are EXPECT because GoogleTest's fatal ASSERT macros can't be used in a constructor.
    MoveCommands() {
        for (MListNode* node : nodes()) node->setRoot(root);
        for (double s : {0.0, 8.0}) EXPECT_TRUE(a->addEvent(new MovableEvent(s, 0)));
        EXPECT_TRUE(a->addEvent(event));
        EXPECT_TRUE(b->addEvent(new MovableEvent(2.0, 0)));
        // Any reports from filling the node are dropped, so a test counts from zero.
        a->changes = 0;
        // The clock and the query are set for the whole process, not for one fixture, so the
        // destructor has to set both back.
        GActionProcessor::setClock(&moveFakeClock);
        setActiveProjectQuery(&isActive);
        moveFakeNow = 0;
    }
    // The nodes are detached from the root before they are released, and the root goes last
    // because they refer to it until then. The events aren't released here, since they belong to
    // the nodes.
    ~MoveCommands() override {
        setActiveProjectQuery(nullptr);
        GActionProcessor::setClock(nullptr);
        moveActiveRoot = nullptr;
        for (MListNode* node : nodes()) {
            node->setRoot(nullptr);
            node->release();
        }
        root->release();
    }

    // The order is fixed, so the joined forms from two moments can be compared as plain strings.
    std::vector<MListNode*> nodes() const { return {a, b, c}; }
    // The stored forms of the three nodes, their events included.
    std::string model() const {
        std::string form;
        for (MListNode* node : nodes()) form += storedForm(node);
        return form;
    }
    // Entries of the root's history from the current one up.
    int32 entries() const {
        // Walks from the current entry to the history's root, which isn't counted. Entries that
        // have been undone lie above the current one and don't count either: after two unmerged
        // moves and one undo the result is 1.
        int32 n = 0;
        GActionProcessor* history = root->getActionProcessor();
        for (GActionNode* e = history->getCurrent(); e && e != history->getRoot(); e = e->getParent()) ++n;
        return n;
    }
    // Performs the command through the root's history and drops the test's reference.
    bool perform(MCommand* command) {
        // The reference is dropped whether or not the command succeeded, so a caller can pass a
        // fresh command and must not use it afterwards.
        const bool done = MCommand::perform(command, u"Move", root);
        command->release();
        return done;
    }

    MRoot* root = new MRoot;
    MoveCountingNode* a = new MoveCountingNode(u"A");
    MoveCountingNode* b = new MoveCountingNode(u"B");
    MoveCountingNode* c = new MoveCountingNode(u"C");
    // Created with the fixture but put into A by the constructor, which hands over the reference.
    // Tests therefore use the pointer without releasing it.
    MovableEvent* event = new MovableEvent(4.0, 2);
};

TEST_F(MoveCommands, aMoveBetweenNodesUndoesAndRedoesToTheStoredModel) {
    const std::string before = model();
    // Moves the event from start 4 and priority 2 in A to start 6 and priority 7 in B, where it
    // sorts behind the event at 2.
    ASSERT_TRUE(perform(new MMoveCommand(event, a, b, 6.0, 7)));
    EXPECT_EQ(event->getParentNode(), b);
    EXPECT_EQ(startsOf(a), (std::vector<double>{0, 8}));
    EXPECT_EQ(startsOf(b), (std::vector<double>{2, 6}));
    EXPECT_EQ(event->priority, 7);
    const std::string after = model();
    // Guards the comparisons below: if the stored form didn't show the move, finding it equal
    // after undo would prove nothing.
    EXPECT_NE(after, before);
    GActionProcessor* history = root->getActionProcessor();
    // A second round is needed because the command swaps its values with the event's on each run.
    // A value lost in the first redo would show up only in the next undo.
    for (int round = 0; round < 2; round++) {
        ASSERT_TRUE(history->undo());
        EXPECT_EQ(model(), before) << round;
        EXPECT_EQ(event->getParentNode(), a);
        EXPECT_EQ(event->start, 4.0);
        EXPECT_EQ(event->priority, 2);
        // With its one entry undone, the history has to report the project as unmodified again.
        EXPECT_FALSE(history->isModified());
        ASSERT_TRUE(history->redo());
        EXPECT_EQ(model(), after) << round;
        EXPECT_EQ(event->getParentNode(), b);
    }
}

TEST_F(MoveCommands, aMoveThatCannotBeMadeFailsAndChangesNothing) {
    RefusingNode refusing;
    MoveClosedNode closed;
    // Not put into any node, so the test keeps the reference and releases it at the end.
    auto* loose = new MovableEvent(5.0, 1);
    struct Case {
        const char* behaviour;
        // A function instead of a finished command, so each command is built in its own turn and
        // released before the next. The functions hold the local nodes and the loose event by
        // reference and must not outlive this test.
        std::function<MCommand*(MoveCommands&)> make;
    };
    const std::vector<Case> cases = {
        {"a destination that refuses the event",
         [&](MoveCommands& f) { return new MMoveCommand(f.event, f.a, &refusing, 6.0, 7); }},
        {"a destination without a write accessor",
         [&](MoveCommands& f) { return new MMoveCommand(f.event, f.a, &closed, 6.0, 7); }},
        {"a source without a write accessor",
         [&](MoveCommands& f) { return new MMoveCommand(f.event, &closed, f.b, 6.0, 7); }},
        {"an event the source does not hold",
         [&](MoveCommands& f) { return new MMoveCommand(loose, f.a, f.b, 6.0, 7); }},
        {"an empty move", [](MoveCommands&) { return new MMoveCommand; }},
        {"an inside move on a node without a write accessor",
         [&](MoveCommands& f) { return new MMoveInsideCommand(f.event, &closed, 6.0, 7, 3); }},
        {"a simple move on a node without a write accessor",
         [&](MoveCommands& f) { return new MSimpleMoveCommand(f.event, &closed, 6.0); }},
        {"a simple move without a node",
         [](MoveCommands& f) { return new MSimpleMoveCommand(f.event, nullptr, 6.0); }},
        {"a shift on a node without a write accessor",
         [&](MoveCommands& f) { return new MShiftCommand(f.event, &closed, 6.0); }},
        {"an empty vertical change", [](MoveCommands&) { return new MVerticalCommand; }},
        {"a move to a start that is not a number",
         [](MoveCommands& f) { return new MMoveCommand(f.event, f.a, f.b, std::nan(""), 7); }},
        {"an inside move to an infinite start",
         [](MoveCommands& f) { return new MMoveInsideCommand(f.event, f.a, HUGE_VAL, 7, 3); }},
        {"a simple move to a start that is not a number",
         [](MoveCommands& f) { return new MSimpleMoveCommand(f.event, f.a, std::nan("")); }},
        {"a shift to a negative infinite start",
         [](MoveCommands& f) { return new MShiftCommand(f.event, f.a, -HUGE_VAL); }},
    };
    for (const Case& c : cases) {
        const std::string before = model();
        MCommand* command = c.make(*this);
        // Run through the command's interface and not through the history, so the failed command
        // stays at hand and its state can be read.
        EXPECT_FALSE(command->getInterface()->perform(MCommand::kExecute)) << c.behaviour;
        EXPECT_EQ(command->getState(), kActionFailed) << c.behaviour;
        EXPECT_EQ(model(), before) << c.behaviour;
        // In the row with the refusing node this means that the event is back in A, or never left
        // it, although the destination could be opened for writing.
        EXPECT_EQ(event->getParentNode(), a) << c.behaviour;
        EXPECT_EQ(event->start, 4.0) << c.behaviour;
        EXPECT_EQ(event->priority, 2) << c.behaviour;
        // The stored model covers A, B and C, so the refusing node has to be looked at separately.
        EXPECT_EQ(refusing.getEventCount(), 0) << c.behaviour;
        command->release();
    }
    EXPECT_EQ(loose->getList(), nullptr);
    loose->release();
}

// A to B, then B to C inside the merge window: one entry, whose undo moves the event from C
// straight back to A at its first start and priority; 800 ms apart the moves stay two entries.
TEST_F(MoveCommands, mergedMovesBetweenNodesUndoStraightBackToTheFirstSource) {
    struct Case {
        // Milliseconds between the two moves. 799 is the last gap that still merges and 800 the
        // first that doesn't.
        int64 gap;
        int32 entries;
    };
    // Both rows share one fixture, so each has to leave the event in A, the history empty and the
    // clock well ahead.
    for (const Case& k : {Case{799, 1}, Case{800, 2}}) {
        const std::string before = model();
        ASSERT_TRUE(perform(new MMoveCommand(event, a, b, 6.0, 7)));
        moveFakeNow += k.gap;
        // The source is B because the first move has already taken the event there.
        ASSERT_TRUE(perform(new MMoveCommand(event, b, c, 9.0, 5)));
        const std::string after = model();
        EXPECT_EQ(entries(), k.entries) << k.gap;
        GActionProcessor* history = root->getActionProcessor();
        ASSERT_TRUE(history->undo());
        // With two entries the first undo goes from C to B and the second from B to A. A merged
        // entry has no stop at B.
        if (k.entries == 2) {
            EXPECT_EQ(event->getParentNode(), b) << k.gap;
            ASSERT_TRUE(history->undo());
        }
        EXPECT_EQ(event->getParentNode(), a) << k.gap;
        EXPECT_EQ(model(), before) << k.gap;
        EXPECT_EQ(startsOf(c), std::vector<double>{}) << k.gap;
        // Redoes as many entries as there are: one step straight to C if merged, otherwise by way
        // of B.
        for (int32 n = 0; n < k.entries; n++) ASSERT_TRUE(history->redo());
        EXPECT_EQ(event->getParentNode(), c) << k.gap;
        EXPECT_EQ(model(), after) << k.gap;
        // Takes everything back before the history is cleared, because the next row starts with a
        // move out of A and would fail with the event still in C.
        for (int32 n = 0; n < k.entries; n++) ASSERT_TRUE(history->undo());
        root->getActionProcessor()->clear();
        // Puts the next row's first move far outside the merge window of the last one.
        moveFakeNow += 10000;
    }

    // A merge refused by a later target of the same action is taken back: the destinations are
    // exchanged again.
    MMoveCommand older(event, a, b, 6.0, 7);
    // Neither command is run, so the merge shows in their fields alone.
    MMoveCommand newer(event, b, c, 9.0, 5);
    // The merge swaps the two destinations: the older command, A to B, now ends at C, and the
    // newer one holds B. That is why unmerging can give both their own destination back.
    ASSERT_TRUE(older.getInterface()->merge(newer.getInterface()));
    EXPECT_EQ(older.getDestinationNode(), c);
    older.getInterface()->unmerge(newer.getInterface());
    EXPECT_EQ(older.getDestinationNode(), b);
    EXPECT_EQ(newer.getDestinationNode(), c);
}

TEST_F(MoveCommands, commandsMergeOnlyWithTheirOwnKindOnTheSameEventAndNode) {
    auto* other = new MovableEvent(30.0, 0);
    // The commands are never run, so the outcome depends on their kind, event and node and not on
    // what they did to the model.
    struct Case {
        const char* behaviour;
        MCommand* older;
        MCommand* newer;
        bool merges;
    };
    // The first row shows that moves between nodes are matched by event alone: the newer one
    // starts at C although the older one ends at B. Inside, simple and vertical changes also need
    // the same node. A differing vertical argument doesn't keep two inside moves apart.
    const std::vector<Case> cases = {
        {"moves of the same event", new MMoveCommand(event, a, b, 1, 1), new MMoveCommand(event, c, a, 2, 2),
         true},
        {"moves of two events", new MMoveCommand(event, a, b, 1, 1), new MMoveCommand(other, b, c, 2, 2),
         false},
        {"inside moves", new MMoveInsideCommand(event, a, 1, 1), new MMoveInsideCommand(event, a, 2, 2, 3),
         true},
        {"inside moves in two nodes", new MMoveInsideCommand(event, a, 1, 1),
         new MMoveInsideCommand(event, b, 2, 2), false},
        {"an inside move after a simple move", new MSimpleMoveCommand(event, a, 1),
         new MMoveInsideCommand(event, a, 2, 2), false},
        {"simple moves", new MSimpleMoveCommand(event, a, 1), new MSimpleMoveCommand(event, a, 2), true},
        {"simple moves of two events", new MSimpleMoveCommand(event, a, 1),
         new MSimpleMoveCommand(other, a, 2), false},
        {"shifts never", new MShiftCommand(event, a, 1), new MShiftCommand(event, a, 2), false},
        {"vertical changes", new MVerticalCommand(event, a, 1), new MVerticalCommand(event, a, 2), true},
        {"vertical changes in two nodes", new MVerticalCommand(event, a, 1),
         new MVerticalCommand(event, b, 2), false},
    };
    for (const Case& k : cases) {
        // Asked directly on the older command, without the history, so the time between the two
        // plays no part.
        EXPECT_EQ(k.older->getInterface()->merge(k.newer->getInterface()), k.merges) << k.behaviour;
        // The table holds bare pointers created along with it, so each row's two commands have to
        // be released exactly once, here.
        k.older->release();
        k.newer->release();
    }
    // Released after the loop, because until then commands in the table still point to this event.
    other->release();
}

// An inside move deactivates an event of the active project while it changes and activates it
// again on every way out: also when the node gives no write accessor or does not hold the event.
TEST_F(MoveCommands, anInsideMoveInTheActiveProjectAlwaysActivatesTheEventAgain) {
    MoveClosedNode closed;
    // The node gets the project's root so that a command on it counts as part of the active
    // project. Without it that row wouldn't see the event being deactivated.
    closed.setRoot(root);
    auto* loose = new MovableEvent(5.0, 1);
    using Journal = std::vector<std::string>;
    struct Case {
        const char* behaviour;
        bool active;
        MovableEvent* moved;
        MDataNode* node;
        bool result;
        // Expected from the run and, where the run succeeds, once more from the undo.
        Journal journal;
    };
    // The last two rows differ in their result: without a write accessor the move fails, while an
    // event the node doesn't hold is still changed and the move succeeds.
    const std::vector<Case> cases = {
        {"another project's event is left alone", false, event, a, true, {}},
        {"an event of the active project", true, event, a, true, {"deactivate", "activate"}},
        {"a node without a write accessor", true, event, &closed, false, {"deactivate", "activate"}},
        {"an event the node does not hold", true, loose, a, true, {"deactivate", "activate"}},
    };
    for (const Case& c : cases) {
        // With null the query answers no for the fixture's root, which stands for a project that
        // isn't active.
        moveActiveRoot = c.active ? root : nullptr;
        // Three rows use the same event, so entries left from an earlier row would spoil the
        // comparison.
        c.moved->journal.clear();
        MMoveInsideCommand command(c.moved, c.node, 6.0, 7, 3);
        EXPECT_EQ(MCommand::execute(&command), c.result) << c.behaviour;
        EXPECT_EQ(c.moved->journal, c.journal) << c.behaviour;
        // Only a move that was made can be undone. The undo also puts the shared event back to
        // start 4 for the next row.
        if (c.result) {
            c.moved->journal.clear();
            EXPECT_TRUE(MCommand::unexecute(&command)) << c.behaviour;
            EXPECT_EQ(c.moved->journal, c.journal) << c.behaviour;
        }
    }
    // The loose event was changed but never put into the node.
    EXPECT_EQ(loose->getList(), nullptr);
    // The three starts show that the shared event is back at 4 and that the loose one, back at 5,
    // isn't in the list.
    EXPECT_EQ(startsOf(a), (std::vector<double>{0, 4, 8}));
    loose->release();
    // The local node is detached before it goes out of scope, as the fixture does with its own
    // nodes.
    closed.setRoot(nullptr);
}

TEST_F(MoveCommands, anInsideMoveResortsAndTouchesTheVerticalPositionOnlyWhenAsked) {
    struct Case {
        const char* behaviour;
        // The value handed to the command, where -1 means that the position is neither changed nor
        // recorded.
        int32 vertical;
        int32 verticalAfter;
    };
    const std::vector<Case> cases = {
        {"-1 leaves the vertical position alone", -1, 5},
        {"a new vertical position", 3, 3},
    };
    for (const Case& c : cases) {
        // Set before the model is stored, so the undo has to come back to 5 in both rows.
        event->vertical = 5;
        const std::string before = model();
        // Going from 4 to 9 takes the event past its neighbour at 8, so the order itself shows
        // whether the node was sorted again.
        ASSERT_TRUE(perform(new MMoveInsideCommand(event, a, 9.0, 7, c.vertical))) << c.behaviour;
        EXPECT_EQ(startsOf(a), (std::vector<double>{0, 8, 9})) << c.behaviour;
        EXPECT_EQ(event->priority, 7) << c.behaviour;
        EXPECT_EQ(event->vertical, c.verticalAfter) << c.behaviour;
        const std::string after = model();
        GActionProcessor* history = root->getActionProcessor();
        for (int round = 0; round < 2; round++) {
            ASSERT_TRUE(history->undo()) << c.behaviour;
            EXPECT_EQ(model(), before) << c.behaviour;
            EXPECT_EQ(startsOf(a), (std::vector<double>{0, 4, 8})) << c.behaviour;
            ASSERT_TRUE(history->redo()) << c.behaviour;
            EXPECT_EQ(model(), after) << c.behaviour;
        }
        // The last redo left the move done. It is undone before the history is cleared, so the
        // next row finds the event at 4 again.
        ASSERT_TRUE(history->undo());
        history->clear();
        moveFakeNow += 10000;
    }
    // With -1 a vertical position set after the move survives the undo.
    MMoveInsideCommand keep(event, a, 9.0, 7);
    ASSERT_TRUE(MCommand::execute(&keep));
    // Changed directly while the move is in effect. The undo takes the start back to 4 but leaves
    // 11 alone; had the command saved the old 5, it would write that over it.
    event->vertical = 11;
    ASSERT_TRUE(MCommand::unexecute(&keep));
    EXPECT_EQ(event->vertical, 11);
    EXPECT_EQ(event->start, 4.0);
}

// A simple move re-sorts the event past its neighbour; a shift keeps the order and reports the
// old and the new range. Both undo to the stored model.
TEST_F(MoveCommands, aSimpleMoveResortsAndAShiftKeepsTheOrder) {
    struct Case {
        const char* behaviour;
        std::function<MCommand*(MoveCommands&)> make;
        std::vector<double> order;
        // The expected number of change reports, or -1 where the number isn't checked.
        int changes;
    };
    // Both rows move the event from 4 to 10, past the one at 8. The simple move gives 0, 8, 10.
    // The shift leaves the event in its place and gives 0, 10, 8, so after a shift the list may be
    // out of order by start.
    const std::vector<Case> cases = {
        {"a simple move re-sorts",
         [](MoveCommands& f) { return new MSimpleMoveCommand(f.event, f.a, 10.0); },
         {0, 8, 10},
         -1},
        {"a shift keeps the order",
         [](MoveCommands& f) { return new MShiftCommand(f.event, f.a, 10.0); },
         {0, 10, 8},
         2},
    };
    for (const Case& c : cases) {
        const std::string before = model();
        // The undo and redo steps of the row before may have been counted too, so the count starts
        // again here.
        a->changes = 0;
        ASSERT_TRUE(perform(c.make(*this))) << c.behaviour;
        EXPECT_EQ(startsOf(a), c.order) << c.behaviour;
        if (c.changes >= 0) {
            // With a length of 1, the shift's two reports stand for the range 4 to 5 it leaves and
            // the range 10 to 11 it enters.
            EXPECT_EQ(a->changes, c.changes) << c.behaviour;
        }
        const std::string after = model();
        GActionProcessor* history = root->getActionProcessor();
        ASSERT_TRUE(history->undo()) << c.behaviour;
        EXPECT_EQ(model(), before) << c.behaviour;
        ASSERT_TRUE(history->redo()) << c.behaviour;
        EXPECT_EQ(model(), after) << c.behaviour;
        // The shift has to be undone before the history is cleared, or the list would stay out of
        // order.
        ASSERT_TRUE(history->undo()) << c.behaviour;
        history->clear();
        moveFakeNow += 10000;
    }
    // An event the node does not hold is moved but never put into the node.
    auto* loose = new MovableEvent(5.0, 1);
    MSimpleMoveCommand simple(loose, a, 6.0);
    // Succeeds although A doesn't hold the event: the start goes from 5 to 6 and A stays as it
    // was.
    ASSERT_TRUE(MCommand::execute(&simple));
    EXPECT_EQ(loose->start, 6.0);
    EXPECT_EQ(loose->getList(), nullptr);
    EXPECT_EQ(startsOf(a), (std::vector<double>{0, 4, 8}));
    loose->release();
}

// Two vertical changes in the merge window are one entry whose undo restores the position from
// before the first; a move to the position the event already has is still recorded.
TEST_F(MoveCommands, verticalChangesMergeAndUndoToTheFirstPosition) {
    // Written directly and not by a command, so it is the position from before the first recorded
    // change.
    event->vertical = 1;
    const std::string before = model();
    // The change to 4 comes at 0 ms and the one to 6 at 100 ms, well inside the merge window.
    for (int32 vertical : {4, 6}) {
        a->changes = 0;
        ASSERT_TRUE(perform(new MVerticalCommand(event, a, vertical)));
        // One report for each change, where a shift makes two: the event's range in time stays the
        // same.
        EXPECT_EQ(a->changes, 1);
        moveFakeNow += 100;
    }
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(startsOf(a), (std::vector<double>{0, 4, 8}));
    const std::string after = model();
    GActionProcessor* history = root->getActionProcessor();
    ASSERT_TRUE(history->undo());
    // Back to 1 in one step, without stopping at the 4 in between. The redo likewise goes straight
    // to 6.
    EXPECT_EQ(event->vertical, 1);
    EXPECT_EQ(model(), before);
    ASSERT_TRUE(history->redo());
    EXPECT_EQ(event->vertical, 6);
    EXPECT_EQ(model(), after);

    moveFakeNow += 10000;
    MVerticalCommand same(event, a, 6);
    ASSERT_TRUE(MCommand::execute(&same));
    // The event already stands at 6, yet the command ends as done and not as failed, so a caller
    // can't tell from its state that nothing moved.
    EXPECT_EQ(same.getState(), kActionDone);
}

TEST_F(MoveCommands, theFamilyRegistersItsClassesUnderTheCommandBase) {
    struct Case {
        const char* name;
        // Null for the class whose typed cast isn't tried here. The loop below has to skip it,
        // since calling an empty std::function throws.
        std::function<bool(FUnknown*)> cast;
    };
    const std::vector<Case> cases = {
        {"MMoveCommand", [](FUnknown* u) { return castToMMoveCommand(u) != nullptr; }},
        {"MMoveInsideCommand", [](FUnknown* u) { return castToMMoveInsideCommand(u) != nullptr; }},
        {"MSimpleMoveCommand", [](FUnknown* u) { return castToMSimpleMoveCommand(u) != nullptr; }},
        {"MShiftCommand", nullptr},
        {"MVerticalCommand", [](FUnknown* u) { return castToMVerticalCommand(u) != nullptr; }},
    };
    for (const Case& c : cases) {
        const MetaClass* meta = ClassFactory::instance()->findByName(c.name);
        ASSERT_NE(meta, nullptr) << c.name;
        ASSERT_NE(meta->getParent(), nullptr) << c.name;
        // The parent has to be the command base itself, so none of these classes is registered as
        // derived from another one in the table.
        EXPECT_STREQ(meta->getParent()->getClassName(), "MCommand") << c.name;
        FUnknown* made = meta->createInstance();
        ASSERT_NE(made, nullptr) << c.name;
        // The same object as the one just created, seen as a command. There is one reference to
        // give back, and it is released through the first pointer.
        MCommand* command = castToMCommand(made);
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_STREQ(command->getClassName(), c.name);
        for (const char* base : {"MCommand", "CmObject", "FObject"})
            EXPECT_TRUE(command->isTypeOf(base)) << c.name << " " << base;
        EXPECT_FALSE(command->isTypeOf("MSizeCommand")) << c.name;
        // Each typed cast answers its own class only.
        for (const Case& other : cases) {
            if (other.cast) {
                // Comparing the addresses of the rows tells whether the cast belongs to the
                // instance's own class. An MShiftCommand matches no row, so all four casts have to
                // answer null for it.
                EXPECT_EQ(other.cast(made), &other == &c) << c.name << " as " << other.name;
            }
        }
        // An empty instance refuses to run.
        EXPECT_FALSE(command->doIt()) << c.name;
        // Cloning an empty command has to work as well, and the copy is a reference of its own to
        // release.
        auto* copy = static_cast<MCommand*>(command->clone());
        EXPECT_STREQ(copy->getClassName(), c.name);
        copy->release();
        made->release();
    }
    // A copy carries state, flags and fields.
    MMoveCommand move(event, a, b, 6.0, 7);
    // Run before copying, so the state isn't the initial one and the values in the command have
    // been swapped with the event's.
    ASSERT_TRUE(MCommand::execute(&move));
    // Sets a further flag bit, so the comparison of the flags covers more than what running the
    // command left there.
    move.setFlag(0x100, true);
    auto* copy = static_cast<MMoveCommand*>(move.clone());
    EXPECT_EQ(copy->getState(), kActionDone);
    EXPECT_EQ(copy->getFlags(), move.getFlags());
    EXPECT_EQ(copy->getEvent(), event);
    EXPECT_EQ(copy->getSourceNode(), a);
    EXPECT_EQ(copy->getDestinationNode(), b);
    // The old start 4 and the old priority 2, not the 6 and 7 passed in: after a run the command
    // holds what its undo has to write back.
    EXPECT_EQ(copy->getStartValue(), 4.0);
    EXPECT_EQ(copy->getPriorityValue(), 2);
    copy->release();
}

TEST_F(MoveCommands, aMacroOfEveryKindUndoesAndRedoesToTheStoredModel) {
    // The one event of B, at start 2. The cast holds because the fixture put a MovableEvent there.
    auto* second = static_cast<MovableEvent*>(b->getEventAt(0));
    const std::string before = model();
    // Makes the project active, so the inside move also goes through deactivating and activating
    // its event within a macro.
    moveActiveRoot = root;
    // The commands are handed over without a release here, so they belong to the macro.
    MMacroCommand macro;
    // The order matters: the first two commands need the event in A, and the third takes it to C.
    // The event goes to 9 with vertical position 2, then to position 4, then to start 1 and
    // priority 6 in C.
    macro.add(new MMoveInsideCommand(event, a, 9.0, 3, 2));
    macro.add(new MVerticalCommand(event, a, 4));
    macro.add(new MMoveCommand(event, a, c, 1.0, 6));
    // Works on the other event, in B: first from 2 to 12, then on to 14 by the shift, which starts
    // from what the simple move left.
    macro.add(new MSimpleMoveCommand(second, b, 12.0));
    macro.add(new MShiftCommand(second, b, 14.0));
    ASSERT_TRUE(MCommand::execute(&macro));
    const std::string after = model();
    EXPECT_EQ(event->getParentNode(), c);
    EXPECT_EQ(second->start, 14.0);
    for (int round = 0; round < 2; round++) {
        // The undo has to run from the last command to the first. The event must be back in A
        // before its vertical change and inside move are undone there, and the other event goes
        // from 14 over 12 to 2.
        ASSERT_TRUE(MCommand::unexecute(&macro));
        EXPECT_EQ(model(), before) << round;
        EXPECT_EQ(startsOf(a), (std::vector<double>{0, 4, 8}));
        // Uses the redo action and not a fresh execute, so the path the history takes after an
        // undo is the one tested.
        ASSERT_TRUE(macro.getInterface()->perform(MCommand::kRedo));
        EXPECT_EQ(model(), after) << round;
    }
    // Ends with the macro undone, so the events are back in A and B when the macro and then the
    // fixture go away.
    ASSERT_TRUE(MCommand::unexecute(&macro));
}

} // namespace
