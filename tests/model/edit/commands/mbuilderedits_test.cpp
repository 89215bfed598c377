// The builder's edit operations: shuffle editing (the commands that close and open gaps so that
// the following events move along), the landing place of a shuffled event, splits near an edge,
// removing a member of a virtual group, moving lists of events, and removing tracks. Every edit
// is committed through the project's history and undone back to the stored project.
#include "sequencer/model/edit/commands/mcommandbuilder.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmacroeditcommands.h"
#include "sequencer/model/edit/commands/msplitcommand.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/model/edit/handlerproject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Each row builds one edit on a track with events at 2-4, 6-7 and 9-10 (events[0..2]), with the
// builder's shuffle on or off, and gives the track afterwards. Undo gives back the stored
// project byte for byte, redo the edited one.
TEST(BuilderEdits, shuffleEditingMovesTheFollowingEvents) {
    using Op = std::function<void(MCommandBuilder&, MContext*, MEvent* const*)>;
    struct Case {
        const char* name;
        bool shuffle;
        Op op;
        const char* after;
        uint32 flagsOfFirst = 0;
    };
    const Case cases[] = {
        {"removing closes the gap", true,
         [](MCommandBuilder& b, MContext* c, MEvent* const* e) {
             EXPECT_TRUE(b.removeEvent(e[0], c, false, false));
         },
         "4-5 7-8"},
        {"removing without shuffle leaves it", false,
         [](MCommandBuilder& b, MContext* c, MEvent* const* e) {
             EXPECT_TRUE(b.removeEvent(e[0], c, false, false));
         },
         "6-7 9-10"},
        {"an event that never shuffles is removed alone", true,
         [](MCommandBuilder& b, MContext* c, MEvent* const* e) {
             EXPECT_TRUE(b.removeEvent(e[0], c, false, false));
         },
         "6-7 9-10", MEvent::kNoShuffle},
        {"inserting lands on the nearest event and opens a gap", true,
         [](MCommandBuilder& b, MContext* c, MEvent* const*) { b.insertEvent(new Piece(6.2, 1), c, true); },
         "2-4 6-7 7-8 10-11"},
        {"inserting nearer to the origin than to the first event lands at 0", true,
         [](MCommandBuilder& b, MContext* c, MEvent* const*) { b.insertEvent(new Piece(0.5, 1), c, true); },
         "0-1 3-5 7-8 10-11"},
        {"inserting without shuffle keeps the position", false,
         [](MCommandBuilder& b, MContext* c, MEvent* const*) { b.insertEvent(new Piece(0.5, 1), c, true); },
         "0.5-1.5 2-4 6-7 9-10"},
        {"sizing the end moves the following events by the change", true,
         [](MCommandBuilder& b, MContext* c, MEvent* const* e) { b.sizeEnd(e[0], c, 5); }, "2-5 7-8 10-11"},
        {"sizing the end of an event that never shuffles moves nothing", true,
         [](MCommandBuilder& b, MContext* c, MEvent* const* e) { b.sizeEnd(e[0], c, 5); }, "2-5 6-7 9-10",
         MEvent::kNoShuffle},
        {"sizing the start earlier moves it and what follows by the change", true,
         [](MCommandBuilder& b, MContext* c, MEvent* const* e) { b.sizeStart(e[1], c, 5); }, "2-4 6-8 10-11"},
        // The landing place is the start of the nearest event (9) less the moved length, as the
        // gap it leaves closes first: 7; what starts there then makes room.
        {"moving within the track takes the event out of its gap and opens one at the landing place", true,
         [](MCommandBuilder& b, MContext* c, MEvent* const* e) { b.moveEvent(e[0], c, 9.2, 0, -1); },
         "4-5 7-9 9-10"},
        {"moving without shuffle", false,
         [](MCommandBuilder& b, MContext* c, MEvent* const* e) { b.moveEvent(e[0], c, 12, 0, -1); },
         "6-7 9-10 12-14"},
        {"a position-locked event is not moved", true,
         [](MCommandBuilder& b, MContext* c, MEvent* const* e) {
             b.moveEvent(e[0], c, 12, 0, -1);
             b.add(new MShuffleMoveVCommand(c->getDataNode(), 100, 1));
         },
         "2-4 6-7 9-10", MEvent::kPositionLock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        MEvent* events[3] = {p.add(0, 2, 2, c.flagsOfFirst), p.add(0, 6, 1), p.add(0, 9, 1)};
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root, nullptr, c.shuffle);
        c.op(builder, p.context(0), events);
        ASSERT_TRUE(commitAndFinish(builder, u"Edit"));
        EXPECT_EQ(p.spans(0), c.after);
        if (p.spans(0) == "2-4 6-7 9-10") continue;
        const std::string after = p.storedTree();
        p.expectUndoRedo(before, after);
    }
}

// Where a shuffled event lands, for one event at 4-6 in the node and a listed event of length 1.
TEST(BuilderEdits, theShufflePositionFollowsTheNearestEvent) {
    struct Case {
        const char* name;
        double position;
        bool keepAfter;
        double listedStart;
        double expected;
    };
    const Case cases[] = {
        {"after the event: its end", 7, true, 20, 6},
        {"inside, nearer the start", 4.5, true, 20, 4},
        {"inside, half way counts for the start", 5, true, 20, 4},
        {"inside, nearer the end", 5.5, true, 20, 6},
        {"before the event: its start", 3, true, 20, 4},
        {"nearer the origin than the event: 0", 1.5, true, 20, 0},
        {"not keeping after, from a listed event before it: minus the listed lengths", 7, false, 1, 5},
        {"not keeping after, listed later: unchanged", 7, false, 20, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        p.add(0, 4, 2);
        MEvent* listed = p.add(0, c.listedStart, 1);
        MCommandBuilder builder(p.root, nullptr, true);
        CmArray list;
        list.add(listed);
        EXPECT_DOUBLE_EQ(builder.computeShufflePosition(c.position, p.context(0), &list, c.keepAfter, true),
                         c.expected);
    }
    // An empty list, and a listed event that never shuffles, keep the position.
    HandlerProject p;
    MEvent* fixed = p.add(0, 4, 2, MEvent::kNoShuffle);
    MCommandBuilder builder(p.root, nullptr, true);
    CmArray list;
    EXPECT_DOUBLE_EQ(builder.computeShufflePosition(7.5, p.context(0), &list, true, true), 7.5);
    list.add(fixed);
    EXPECT_DOUBLE_EQ(builder.computeShufflePosition(7.5, p.context(0), &list, true, true), 7.5);
}

TEST(BuilderEdits, aSplitNearAnEdgeIsNotMade) {
    struct Case {
        double at;
        bool made;
    };
    const Case cases[] = {{2.00005, false}, {2.0002, true}, {3.99995, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        HandlerProject p;
        MEvent* event = p.add(0, 2, 2);
        MCommandBuilder builder(p.root);
        MSplitCommand* split = builder.splitEvent(event, p.context(0), c.at);
        EXPECT_EQ(split != nullptr, c.made);
        EXPECT_EQ(builder.isEmpty(), !c.made);
    }
    HandlerProject p;
    MEvent* locked = p.add(0, 2, 2, MEvent::kFullEditLock);
    MCommandBuilder builder(p.root);
    EXPECT_EQ(builder.splitEvent(locked, p.context(0), 3), nullptr);
}

// A member of a virtual group of two, removed with neither flag, takes its partner along and the
// group goes; with single or the lock override it leaves the group alone, which is then dissolved as it keeps
// one member.
TEST(BuilderEdits, removingAGroupMember) {
    struct Case {
        const char* name;
        bool lockOverride;
        bool single;
        const char* firstAfter;
        const char* secondAfter;
    };
    const Case cases[] = {
        {"with its partner", false, false, "", ""},
        {"alone", false, true, "", "5-6"},
        {"alone, with the lock override", true, false, "", "5-6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p(2);
        MEvent* a = p.add(0, 2, 1);
        MEvent* b = p.add(1, 5, 1);
        MVirtualGroupEvent* group = handlerEditableGroup(p.root, u"Group", a, b);
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root);
        EXPECT_TRUE(builder.removeEvent(a, p.context(0), c.lockOverride, c.single));
        ASSERT_TRUE(builder.commit(u"Delete"));
        EXPECT_EQ(p.spans(0), c.firstAfter);
        EXPECT_EQ(p.spans(1), c.secondAfter);
        EXPECT_EQ(p.root->getVirtualGroups().getHead(), nullptr);
        EXPECT_FALSE(b->getFlags() & MEvent::kVirtualGroupMember);
        p.expectUndoGivesBack(before);
        EXPECT_EQ(p.root->findVirtualGroup(a), group);
        EXPECT_EQ(p.root->findVirtualGroup(b), group);
    }
}

// Lists of events: an unchanged start with a vertical offset only raises the lanes; a new start
// lines the events up from there, making room; a list with a locked event is refused.
TEST(BuilderEdits, movingListsOfEvents) {
    HandlerProject p;
    MEvent* a = p.add(0, 2, 1);
    MEvent* b = p.add(0, 4, 2);
    MEvent* c = p.add(0, 8, 1);
    CmArray list;
    list.add(a);
    list.add(b);
    {
        MCommandBuilder builder(p.root);
        EXPECT_TRUE(builder.moveEvents(&list, p.context(0), 2, false, 2));
        ASSERT_TRUE(builder.commit(u"Move"));
        EXPECT_EQ(a->getVertical(), 2);
        EXPECT_EQ(b->getVertical(), 2);
        EXPECT_EQ(p.spans(0), "2-3 4-6 8-9");
    }
    {
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root);
        EXPECT_TRUE(builder.moveEvents(&list, p.context(0), 8, false, 0));
        ASSERT_TRUE(builder.commit(u"Move"));
        // The gaps of both close (c moves back by 1 + 2), room of 3 opens at 8 (c lies before
        // it now), and the two line up from 8.
        EXPECT_DOUBLE_EQ(a->getStart(), 8.0);
        EXPECT_DOUBLE_EQ(b->getStart(), 9.0);
        EXPECT_DOUBLE_EQ(c->getStart(), 5.0);
        p.expectUndoGivesBack(before);
    }
    c->setFlags(MEvent::kPositionLock);
    list.add(c);
    MCommandBuilder builder(p.root);
    EXPECT_FALSE(builder.moveEvents(&list, p.context(0), 20, false, 0));
}

// Events moved into another track line up from the new start there; undo puts them back.
TEST(BuilderEdits, movingEventsIntoAnotherContext) {
    HandlerProject p(2);
    MEvent* a = p.add(0, 2, 1);
    MEvent* b = p.add(0, 4, 2);
    p.add(1, 5, 1);
    const std::string before = p.storedTree();
    CmArray list;
    list.add(a);
    list.add(b);
    MCommandBuilder builder(p.root);
    EXPECT_TRUE(builder.moveEventsToContext(&list, p.context(0), p.context(1), 5, false));
    ASSERT_TRUE(builder.commit(u"Move"));
    EXPECT_EQ(p.spans(0), "");
    EXPECT_EQ(p.spans(1), "5-6 6-8 8-9");
    p.expectUndoGivesBack(before);
}

// A track is removed with one command; one whose content is in a group leaves it, and the group
// left with one member goes.
TEST(BuilderEdits, removingATrack) {
    HandlerProject p(2);
    MEvent* a = p.add(0, 2, 1);
    MEvent* b = p.add(1, 5, 1);
    MVirtualGroupEvent* group = handlerEditableGroup(p.root, u"Group", a, b);
    const std::string before = p.storedTree();
    MCommandBuilder builder(p.root);
    builder.removeTrack(p.tracks[0]);
    ASSERT_TRUE(builder.commit(u"Remove Track"));
    EXPECT_EQ(p.trackList->getEventCount(), 1);
    EXPECT_EQ(p.root->getVirtualGroups().getHead(), nullptr);
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.trackList->getEventCount(), 2);
    EXPECT_EQ(p.storedTree(), before);
    EXPECT_EQ(p.root->findVirtualGroup(b), group);
}

// A track goes only into a track list; with a unique name it is renamed on the insertion.
TEST(BuilderEdits, insertingATrack) {
    HandlerProject p;
    p.tracks[0]->setName(u"Audio");
    MListNode plain(u"Plain");
    auto* stray = new MTrackEvent(nullptr);
    {
        MCommandBuilder builder(p.root);
        builder.insertTrack(stray, &plain, 0, true);
        EXPECT_TRUE(builder.isEmpty());
    }
    stray->release();
    auto* track = new MTrackEvent(nullptr);
    track->setName(u"Audio");
    const std::string before = p.storedTree();
    MCommandBuilder builder(p.root);
    builder.insertTrack(track, p.trackList, 0, true);
    ASSERT_TRUE(builder.commit(u"Add Track"));
    ASSERT_EQ(p.trackList->getEventCount(), 2);
    EXPECT_EQ(p.trackList->getEventAt(0), track);
    EXPECT_NE(String(track->getName()), String(u"Audio"));
    p.expectUndoGivesBack(before);
}

namespace {

// A plain part; its copies share its content.
class BuilderMovedPart : public MPartEvent {
public:
    FOBJECT_TYPE(BuilderMovedPart, MPartEvent)
    BuilderMovedPart() = default;
    BuilderMovedPart(const BuilderMovedPart& other) : MPartEvent(other) {}
    CmObject* clone() const override { return new BuilderMovedPart(*this); }
    int32 getStackingKind() const override { return kStackByVertical; }
};

} // namespace

// A part moved from a track in samples to a track in seconds takes its content into seconds: the
// part lands at the new start with its length in project time, the event inside keeps its place
// relative to the part. A part whose content is used in two places stays where it is. Undo gives
// back the stored project; redo the moved one.
TEST(BuilderEdits, aPartMovedIntoAnotherDomainTakesItsContentAlong) {
    struct Case {
        const char* name;
        bool shared;
        int32 movedTo;
    };
    const Case cases[] = {{"its own content", false, 1}, {"shared content", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p(2);
        const TTimeDomain samples(TTimeDomain::kSamples, 1000.0);
        p.node(0)->setTimeDomain(samples);
        auto* part = new BuilderMovedPart;
        part->setStart(500); // 0.5 s
        part->setLength(400);
        auto* content = new MPartNode(u"Content");
        content->setTimeDomain(samples);
        part->setContentNode(content);
        content->release();
        content->addEvent(new Piece(100, 200)); // 0.1 s into the part, 0.2 s long
        ASSERT_TRUE(p.node(0)->addEvent(part));
        BuilderMovedPart* twin = nullptr;
        if (c.shared) {
            twin = new BuilderMovedPart(*part);
            twin->setStart(1500);
            ASSERT_TRUE(p.node(0)->addEvent(twin));
        }
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root);
        builder.moveEventToContext(part, p.context(0), p.context(1), 3.0, 0);
        if (!c.shared) {
            ASSERT_TRUE(builder.commit(u"Move"));
        } else {
            EXPECT_TRUE(builder.isEmpty());
        }
        ASSERT_EQ(p.node(1)->getEventCount(), c.movedTo);
        if (c.shared) {
            EXPECT_TRUE(content->getTimeDomain().isSameAs(samples));
            p.node(0)->setTimeDomain(gSecondsDomain);
            continue;
        }
        MContext* target = p.context(1);
        EXPECT_NEAR(target->getEventStart(part), 3.0, 1e-9);
        EXPECT_NEAR(target->getEventLength(part), 0.4, 1e-9);
        EXPECT_EQ(content->getTimeDomain().type, TTimeDomain::kSeconds);
        auto* inside = new MContext(target, part);
        EXPECT_NEAR(inside->getEventStart(content->getEventAt(0)), 3.1, 1e-9);
        EXPECT_NEAR(inside->getEventLength(content->getEventAt(0)), 0.2, 1e-9);
        inside->release();
        const std::string after = p.storedTree();
        for (int round = 0; round < 2; round++) {
            p.expectUndoGivesBack(before);
            EXPECT_TRUE(content->getTimeDomain().isSameAs(samples));
            ASSERT_TRUE(p.history()->redo());
            EXPECT_EQ(p.storedTree(), after);
        }
        p.history()->clear();
        p.node(0)->setTimeDomain(gSecondsDomain);
    }
}
