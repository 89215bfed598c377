// Split commands: the pieces that replace an event, undo and redo through the project's history
// back to exactly the stored model, splits that cannot be made, and the regrouping of a virtual
// group whose members are all split in one edit.
#include "sequencer/model/edit/msplitcommand.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "tests/model/edit/mreplacetesting.h"

#include <gtest/gtest.h>

using namespace replacetest;

namespace {

class SplitCommands : public ::testing::Test {
protected:
    void TearDown() override { ReplaceBatch::finish(); }
};

// One event cut at one or several positions: the node holds the pieces in order and not the
// event, the pieces meet at the positions, a selected event passes its selection to the right
// piece of a single cut only; undo gives exactly the stored model back, redo the one after.
TEST_F(SplitCommands, piecesReplaceTheEventAndUndoRedoGiveTheStoredModels) {
    struct Case {
        const char* split;
        std::vector<double> positions; // the first one to the constructor, in this order
        bool selected;
        std::vector<double> starts;     // of the pieces in the node
        std::vector<bool> selectedOnes; // of the pieces
    };
    const Case cases[] = {
        {"one cut", {4.0}, false, {2.0, 4.0}, {false, false}},
        {"one cut of a selected event", {4.0}, true, {2.0, 4.0}, {false, true}},
        {"three cuts given out of order, one twice",
         {7.0, 3.0, 5.0, 3.0},
         false,
         {2.0, 3.0, 5.0, 7.0},
         {false, false, false, false}},
        {"two cuts of a selected event select nothing",
         {4.0, 6.0},
         true,
         {2.0, 4.0, 6.0},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        ReplaceModel m;
        m.add(0, 0.0, 1.0);
        LiveEvent* event = m.add(0, 2.0, 8.0);
        event->setSelected(c.selected);
        const std::string before = m.form();
        auto* split = new MSplitCommand(event, m.context(0), c.positions[0]);
        for (size_t i = 1; i < c.positions.size(); i++) split->addSplitPosition(c.positions[i]);
        ASSERT_TRUE(m.perform({split})) << c.split;
        ReplaceBatch::finish();
        EXPECT_FALSE(m.holds(0, event)) << c.split;
        std::vector<MEvent*> now = m.events(0);
        ASSERT_EQ(now.size(), c.starts.size() + 1) << c.split;
        double end = 10.0;
        for (size_t i = 0; i < c.starts.size(); i++) {
            MEvent* piece = now[i + 1];
            EXPECT_DOUBLE_EQ(piece->getStart(), c.starts[i]) << c.split << " piece " << i;
            const double next = i + 1 < c.starts.size() ? c.starts[i + 1] : end;
            EXPECT_DOUBLE_EQ(piece->getStart() + piece->getLength(), next) << c.split << " piece " << i;
            EXPECT_EQ(piece->isSelected(), c.selectedOnes[i]) << c.split << " piece " << i;
        }
        const std::string after = m.form();
        for (int round = 0; round < 2; round++) {
            ASSERT_TRUE(m.history()->undo()) << c.split;
            EXPECT_EQ(m.form(), before) << c.split << " round " << round;
            EXPECT_TRUE(m.holds(0, event)) << c.split;
            ASSERT_TRUE(m.history()->redo()) << c.split;
            EXPECT_EQ(m.form(), after) << c.split << " round " << round;
        }
    }
}

// A cut at the event's start or end, or outside an event that is in no group, cannot be made:
// the command fails, the node keeps the event, and the command leaves no piece behind and no
// reference taken on the event.
TEST_F(SplitCommands, aCutThatCannotBeMadeFailsAndChangesNothing) {
    struct Case {
        const char* where;
        std::vector<double> positions;
    };
    const Case cases[] = {
        {"at the start", {2.0}},
        {"at the end", {10.0}},
        {"outside, no group", {12.0}},
        {"a second cut at the end", {5.0, 10.0}},
        {"two cuts, one outside", {5.0, 11.0}},
    };
    for (const Case& c : cases) {
        ReplaceModel m;
        LiveEvent* event = m.add(0, 2.0, 8.0);
        const std::string before = m.form();
        const int32 references = event->getRefCount();
        auto* split = new MSplitCommand(event, m.context(0), c.positions[0]);
        for (size_t i = 1; i < c.positions.size(); i++) split->addSplitPosition(c.positions[i]);
        split->addRef();
        EXPECT_FALSE(m.perform({split})) << c.where;
        EXPECT_TRUE(split->getNewEvents().empty()) << c.where;
        EXPECT_FALSE(split->hasFlag(MCommand::kOwnsEvent)) << c.where;
        split->release();
        EXPECT_EQ(m.form(), before) << c.where;
        EXPECT_EQ(event->getRefCount(), references) << c.where;
        EXPECT_FALSE(m.history()->isModified()) << c.where;
    }
}

// Every member of a group split at one position in one edit: the first command makes a group
// for [0, 5) and one for [5, end); left pieces join the first, right pieces the second; members
// wholly before or after the position are replaced by copies that join the group covering them.
// When the batch finishes the old group leaves the project and the new ones lose their marks.
// Undo and redo give exactly the stored models, before and after, twice over.
TEST_F(SplitCommands, splittingEveryMemberOfAGroupRegroupsThemByTime) {
    ReplaceModel m(6);
    std::vector<MEvent*> members = {
        m.add(0, 0.0, 10.0), m.add(1, 2.0, 6.0), m.add(2, 4.0, 2.0),
        m.add(3, 1.0, 8.0),  m.add(4, 6.0, 3.0), m.add(5, 0.0, 3.0),
    };
    MEvent* loner = m.add(0, 20.0, 1.0);
    MVirtualGroupEvent* old = m.group(members);
    const std::string before = m.form();

    std::vector<MCommand*> edit;
    for (size_t t = 0; t < members.size(); t++)
        edit.push_back(new MSplitCommand(members[t], m.context(int(t)), 5.0));
    ASSERT_TRUE(m.perform(edit));

    // Until the batch finishes the old group stays and the new ones carry their intervals.
    std::vector<MVirtualGroupEvent*> groups = m.groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], old);
    EXPECT_TRUE(groups[1]->findAttribute(ReplaceBatch::kGroupBeginKey));
    ReplaceBatch::finish();

    groups = m.groups();
    ASSERT_EQ(groups.size(), 2u);
    MVirtualGroupEvent* early = groups[0];
    MVirtualGroupEvent* late = groups[1];
    for (size_t t = 0; t < members.size(); t++) {
        EXPECT_FALSE(m.holds(int(t), members[t])) << t;
        for (MEvent* piece : m.events(int(t))) {
            if (piece == loner) continue;
            const double start = piece->getStart();
            const double end = start + piece->getLength();
            const bool left = end <= 5.0;
            EXPECT_TRUE(left || start >= 5.0) << "track " << t << " piece at " << start;
            EXPECT_TRUE(ReplaceModel::member(left ? early : late, piece))
                << "track " << t << " piece at " << start;
            EXPECT_TRUE(piece->getFlags() & MEvent::kVirtualGroupMember) << t;
        }
    }
    EXPECT_EQ(early->getDataNode()->getEventCount(), 5);
    EXPECT_EQ(late->getDataNode()->getEventCount(), 5);
    EXPECT_FALSE(loner->getFlags() & MEvent::kVirtualGroupMember);
    EXPECT_FALSE(early->findAttribute(ReplaceBatch::kGroupBeginKey) ||
                 late->findAttribute(ReplaceBatch::kGroupEndKey));

    const std::string after = m.form();
    for (int round = 0; round < 2; round++) {
        ASSERT_TRUE(m.history()->undo());
        ReplaceBatch::finish();
        EXPECT_EQ(m.form(), before) << "round " << round;
        EXPECT_EQ(m.groups(), std::vector<MVirtualGroupEvent*>{old});
        ASSERT_TRUE(m.history()->redo());
        ReplaceBatch::finish();
        EXPECT_EQ(m.form(), after) << "round " << round;
        EXPECT_EQ(m.groups(), (std::vector<MVirtualGroupEvent*>{early, late}));
    }
}

// A split of group members rolled back by a failing macro leaves the model as it was, the old
// group included: the failed edit finishes the batch, and an old group whose members are back
// stays in the project.
TEST_F(SplitCommands, aFailingEditKeepsTheGroupOfTheMembersItTookBack) {
    ReplaceModel m(3);
    std::vector<MEvent*> members = {m.add(0, 0.0, 10.0), m.add(1, 2.0, 6.0), m.add(2, 4.0, 4.0)};
    MVirtualGroupEvent* old = m.group(members);
    const std::string before = m.form();
    std::vector<MCommand*> edit = {
        new MSplitCommand(members[0], m.context(0), 5.0), new MSplitCommand(members[1], m.context(1), 5.0),
        new MSplitCommand(members[2], m.context(2), 8.0), // at the end: fails
    };
    EXPECT_FALSE(m.perform(edit));
    EXPECT_EQ(ReplaceBatch::countCommands(), 0);
    EXPECT_EQ(m.form(), before);
    EXPECT_EQ(m.groups(), std::vector<MVirtualGroupEvent*>{old});
    for (MEvent* member : members) EXPECT_TRUE(ReplaceModel::member(old, member));
}

// Given pieces take the place of the event without a context; a cut at a position outside a
// group member (a single cut) replaces the member by a copy of itself.
TEST_F(SplitCommands, givenPiecesAndCopiesOfMembersOutsideTheCut) {
    {
        ReplaceModel m;
        LiveEvent* event = m.add(0, 0.0, 4.0);
        auto* first = new LiveEvent(0.0, 1.0);
        auto* second = new LiveEvent(1.0, 3.0);
        const std::string before = m.form();
        ASSERT_TRUE(m.perform({new MSplitCommand(m.nodes[0], event, first, second)}));
        EXPECT_EQ(m.events(0), (std::vector<MEvent*>{first, second}));
        ASSERT_TRUE(m.history()->undo());
        EXPECT_EQ(m.form(), before);
    }
    {
        ReplaceModel m;
        LiveEvent* event = m.add(0, 6.0, 2.0);
        m.group({event});
        auto* split = new MSplitCommand(event, m.context(0), 5.0);
        split->addRef();
        ASSERT_TRUE(m.perform({split}));
        ASSERT_EQ(split->getNewEvents().size(), 1u);
        MEvent* copy = split->getNewEvents()[0];
        EXPECT_NE(copy, event);
        EXPECT_EQ(m.events(0), std::vector<MEvent*>{copy});
        EXPECT_DOUBLE_EQ(copy->getStart(), 6.0);
        // It joined the later of the two new groups.
        std::vector<MVirtualGroupEvent*> groups = m.groups();
        ASSERT_EQ(groups.size(), 3u);
        EXPECT_TRUE(ReplaceModel::member(groups[2], copy));
        split->release();
    }
}

} // namespace
