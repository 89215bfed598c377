// Split commands: the pieces that replace an event, undo and redo through the project's history
// back to exactly the stored model, splits that cannot be made, and the regrouping of a virtual
// group whose members are all split in one edit.
#include "sequencer/model/edit/commands/msplitcommand.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/edit/events/mpart.h"
#include "tests/model/edit/commands/mreplacetesting.h"

#include <gtest/gtest.h>

using namespace replacetest;

namespace {

// A part whose cut answers success but gives only the left piece: nothing is left to cut at a
// further position.
class RightlessPart : public MPartEvent {
public:
    FOBJECT_TYPE(RightlessPart, MPartEvent)
    RightlessPart() = default;
    RightlessPart(const RightlessPart& other) : MPartEvent(other) {}
    CmObject* clone() const override { return new RightlessPart(*this); }
    int32 getStackingKind() const override { return kStackByVertical; }
    bool split(MContext* context, double seconds, MEvent** left, MEvent** right, MEventFilter*) override {
        if (!MPartEvent::splitEvent(this, context, seconds, left, right)) return false;
        (*right)->release();
        *right = nullptr;
        return true;
    }
};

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

// A cut at the event's start or end, or outside an event that is in no group, cannot be made,
// and neither can a further cut when the cut before it left no right piece: the command fails,
// the node keeps the event, and the command leaves no piece behind and no reference taken on
// the event.
TEST_F(SplitCommands, aCutThatCannotBeMadeFailsAndChangesNothing) {
    struct Case {
        const char* where;
        std::vector<double> positions;
        bool rightless; // the event is a part whose cut gives no right piece
    };
    const Case cases[] = {
        {"at the start", {2.0}, false},
        {"at the end", {10.0}, false},
        {"outside, no group", {12.0}, false},
        {"a second cut at the end", {5.0, 10.0}, false},
        {"two cuts, one outside", {5.0, 11.0}, false},
        {"two cuts, the first leaving no right piece", {5.0, 7.0}, true},
    };
    for (const Case& c : cases) {
        ReplaceModel m;
        MEvent* event = nullptr;
        if (c.rightless) {
            auto* part = new RightlessPart;
            part->setStart(2.0);
            part->setLength(8.0);
            ASSERT_TRUE(m.nodes[0]->addEvent(part));
            event = part;
        } else {
            event = m.add(0, 2.0, 8.0);
        }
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

// In the running program nothing finishes the batch by hand: the split marks its project's
// structure change, and the project's next update pass (the idle step's deferred delivery)
// finishes it. The old group leaves the project and the new groups lose their interval marks.
TEST_F(SplitCommands, theProjectsNextUpdatePassSettlesTheRegrouping) {
    UpdateHandler* handler = UpdateHandler::instance(true);
    handler->deliverDeferedChanges(nullptr);
    ReplaceModel m(2);
    std::vector<MEvent*> members = {m.add(0, 0.0, 10.0), m.add(1, 2.0, 6.0)};
    MVirtualGroupEvent* old = m.group(members);
    handler->deliverDeferedChanges(nullptr);
    std::vector<MCommand*> edit;
    for (size_t t = 0; t < members.size(); t++)
        edit.push_back(new MSplitCommand(members[t], m.context(int(t)), 5.0));
    ASSERT_TRUE(m.perform(edit));
    ASSERT_EQ(m.groups().size(), 3u);

    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(ReplaceBatch::countCommands(), 0);
    EXPECT_EQ(m.root->getStateFlags() & MRoot::kStructureChangePending, 0u);
    const std::vector<MVirtualGroupEvent*> groups = m.groups();
    ASSERT_EQ(groups.size(), 2u);
    for (MVirtualGroupEvent* group : groups) {
        EXPECT_NE(group, old);
        EXPECT_FALSE(group->findAttribute(ReplaceBatch::kGroupBeginKey));
        EXPECT_FALSE(group->findAttribute(ReplaceBatch::kGroupEndKey));
        EXPECT_EQ(group->getDataNode()->getEventCount(), 2);
    }
    // Undo through the history: the next pass puts the old group back alone.
    ASSERT_TRUE(m.history()->undo());
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(m.groups(), std::vector<MVirtualGroupEvent*>{old});
    EXPECT_EQ(ReplaceBatch::countCommands(), 0);
}

// Members that lie inside parts (whose content starts 10 s into the project) are regrouped by
// project time: the intervals of the new groups are measured from the project's start, not from
// the part's, so a piece or copy at 16 s belongs to [15 s, end) though it sits 6 s into its part.
TEST_F(SplitCommands, membersInsidePartsAreRegroupedByProjectTime) {
    ReplaceModel m(2);
    std::vector<MListNode*> contents;
    std::vector<MContext*> inside;
    for (int t = 0; t < 2; t++) {
        auto* part = new RightlessPart; // its own cut is not used: the members are cut
        part->setStart(10.0);
        part->setLength(20.0);
        auto* content = new MListNode(u"Content");
        content->setRoot(m.root);
        part->setContentNode(content);
        content->release();
        ASSERT_TRUE(m.nodes[t]->addEvent(part));
        contents.push_back(content);
        auto* context = new MContext(m.context(t), part);
        m.contexts.push_back(context);
        inside.push_back(context);
    }
    auto place = [](MListNode* node, double at, double span) {
        auto* event = new LiveEvent(at, span);
        EXPECT_TRUE(node->addEvent(event));
        return event;
    };
    // Local times: across 15 s (13..18 s), wholly before it (10..12 s), wholly after it (16..19 s).
    MEvent* across = place(contents[0], 3.0, 5.0);
    MEvent* before = place(contents[0], 0.0, 2.0);
    MEvent* after = place(contents[1], 6.0, 3.0);
    ASSERT_EQ(inside[0]->getDataNode(), contents[0]);
    m.group({across, before, after});
    ASSERT_TRUE(
        m.perform({new MSplitCommand(across, inside[0], 15.0), new MSplitCommand(before, inside[0], 15.0),
                   new MSplitCommand(after, inside[1], 15.0)}));
    ReplaceBatch::finish();
    std::vector<MVirtualGroupEvent*> groups = m.groups();
    ASSERT_EQ(groups.size(), 2u);
    auto localStarts = [](MVirtualGroupEvent* group) {
        std::vector<double> starts;
        for (int32 i = 0; i < group->getDataNode()->getEventCount(); i++)
            starts.push_back(group->getDataNode()->getEventAt(i)->getStart());
        std::sort(starts.begin(), starts.end());
        return starts;
    };
    // [0, 15 s): the left piece and the copy of the earlier member; [15 s, end): the right piece
    // and the copy of the later member.
    EXPECT_EQ(localStarts(groups[0]), (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(localStarts(groups[1]), (std::vector<double>{5.0, 6.0}));
    ASSERT_TRUE(m.history()->undo());
    ReplaceBatch::finish();
    m.history()->clear();
    for (MListNode* content : contents) content->setRoot(nullptr);
}

// A project that goes before the batch finishes takes its part of the batch along: its commands
// leave the batch and the next finish leaves its groups alone (the project's tree is going),
// while another project's split still regroups at that finish. The project can then go without
// anything of it left in the batch.
TEST_F(SplitCommands, aProjectThatGoesTakesItsPartOfTheBatchAlong) {
    auto* gone = new ReplaceModel(2);
    ReplaceModel kept(2);
    auto splitMembers = [](ReplaceModel& m) {
        std::vector<MEvent*> members = {m.add(0, 0.0, 10.0), m.add(1, 2.0, 6.0)};
        MVirtualGroupEvent* old = m.group(members);
        EXPECT_TRUE(m.perform({new MSplitCommand(members[0], m.context(0), 5.0),
                               new MSplitCommand(members[1], m.context(1), 5.0)}));
        return old;
    };
    MVirtualGroupEvent* goneOld = splitMembers(*gone);
    MVirtualGroupEvent* keptOld = splitMembers(kept);
    ASSERT_EQ(ReplaceBatch::countCommands(), 4);
    const std::string goneForm = gone->form();

    ReplaceBatch::forgetRoot(gone->root);
    ASSERT_EQ(ReplaceBatch::countCommands(), 2);
    for (int32 i = 0; i < 2; i++) EXPECT_EQ(ReplaceBatch::getCommand(i)->getNode()->getRoot(), kept.root);
    ReplaceBatch::finish();
    // The project that goes: the old group and the marked new ones are as the edit left them.
    EXPECT_EQ(gone->form(), goneForm);
    EXPECT_EQ(gone->groups().front(), goneOld);
    // The other one finished: the old group left, the new ones lost their marks.
    std::vector<MVirtualGroupEvent*> groups = kept.groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(std::find(groups.begin(), groups.end(), keptOld), groups.end());
    for (MVirtualGroupEvent* group : groups) EXPECT_FALSE(group->findAttribute(ReplaceBatch::kGroupBeginKey));

    // Forgetting a project with nothing in the batch, or none at all, changes nothing.
    ReplaceBatch::forgetRoot(kept.root);
    ReplaceBatch::forgetRoot(nullptr);
    EXPECT_EQ(kept.groups(), groups);
    delete gone;
    ReplaceBatch::finish();
    EXPECT_EQ(kept.groups(), groups);
}

// The program's own path: a root that goes with its split still in the batch takes it along
// itself, and the finish after it reaches nothing of that root (a freed root otherwise; run
// under a memory checker to see it).
TEST_F(SplitCommands, aRootThatGoesWithItsSplitInTheBatchLeavesNothingToFinish) {
    ReplaceModel kept(1);
    const std::vector<MVirtualGroupEvent*> groups = {kept.group({kept.add(0, 0.0, 1.0)})};
    auto* root = new MRoot;
    root->setUpdatesSuspended(false);
    std::vector<TrackNode*> nodes;
    std::vector<MEvent*> members;
    std::vector<MCommand*> edit;
    MVirtualGroupEvent* group = root->newVirtualGroup(u"Mates");
    for (int t = 0; t < 2; t++) {
        nodes.push_back(new TrackNode(u"Track"));
        nodes[t]->setRoot(root);
        auto* member = new LiveEvent(double(t), 8.0);
        ASSERT_TRUE(nodes[t]->addEvent(member));
        ASSERT_TRUE(group->getDataNode()->addEvent(member));
        auto* in = new MContext(root, nodes[t]);
        edit.push_back(new MSplitCommand(member, in, 5.0));
        in->release();
    }
    auto* macro = new MMacroCommand;
    for (MCommand* command : edit) macro->add(command);
    ASSERT_TRUE(MCommand::perform(macro, u"Edit", root));
    macro->release();
    ASSERT_EQ(ReplaceBatch::countCommands(), 2);
    root->getActionProcessor()->clear();
    for (TrackNode* node : nodes) {
        node->setRoot(nullptr);
        node->release();
    }
    // The history's commands are gone; the batch's group entries still point into the root.
    root->release();
    ReplaceBatch::finish();
    EXPECT_EQ(kept.groups(), groups);
}

// A root whose nodes left it before it goes, while a caller still holds an edit that ran in it,
// takes the edit's commands out of the batch all the same: the batch knows them by the root they
// ran in, not by asking their nodes (which may be gone by then, as in a fixture that releases its
// tree first; run under a memory checker to see that).
TEST_F(SplitCommands, aRootWhoseNodesLeftBeforeItGoesStillTakesItsCommandsAlong) {
    auto* root = new MRoot;
    root->setUpdatesSuspended(false);
    auto* node = new TrackNode(u"Track");
    node->setRoot(root);
    auto* old = new LiveEvent(0.0, 8.0);
    ASSERT_TRUE(node->addEvent(old));
    auto* replace = new MReplaceCommand(node, old, nullptr);
    // The command takes the new event's only reference over.
    replace->addNewEvent(new LiveEvent(0.0, 4.0));
    ASSERT_TRUE(MCommand::execute(replace));
    ASSERT_EQ(ReplaceBatch::countCommands(), 1);
    node->setRoot(nullptr);
    root->release();
    EXPECT_EQ(ReplaceBatch::countCommands(), 0);
    replace->release();
    node->release();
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
