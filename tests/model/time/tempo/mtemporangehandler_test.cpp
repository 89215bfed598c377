// The tempo track's range edits: inserting and removing time keep the tempo in effect outside
// the range with anchor events, copying gives a range that starts and ends with the tempos in
// effect there, and pasting continues the target's tempo after the pasted range; each edit is
// committed through the project's history and undone and redone there.
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/context/mrangevisitor.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/tempo/mtemporangehandler.h"
#include "sequencer/ui/commands/gcommand.h"
#include "tests/model/time/tempo/tempoproject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using tempotest::TempoPoint;
using tempotest::TempoProject;

// The project and the tempo track's context inside the root's.
struct RangeProject : TempoProject {
    // The points go to the base project first, so rootContext and track already exist when the
    // body builds the nested context from them.
    explicit RangeProject(std::initializer_list<TempoPoint> points) : TempoProject(points) {
        context = new MContext(rootContext, track);
    }
    // The destructor body runs before the base class is torn down, so the context lets go of the
    // track while the project still exists.
    ~RangeProject() { context->release(); }
    // Project seconds of a tick position, through the map as it is now.
    double seconds(double ticks) const { return track->positionToTime(ticks); }
    // The cast is unchecked: it relies on the tempo track's handler being an MTempoEditHandler.
    // The last test here compares it with the shared instance.
    MTempoEditHandler& handler() const { return *static_cast<MTempoEditHandler*>(track->getHandler()); }

    MContext* context = nullptr;
};

// The events of a transfer track as text, like TempoProject::map.
std::string clip(MTransferTrack* transfer) {
    // An event reads as position:tempo, with an "r" after a ramp, and events are parted by one
    // space. A ramp to 120 at tick 480 gives "480:120r".
    std::string text;
    for (CmIDLink* link = transfer->getEvents().getHead(); link; link = link->getNext()) {
        MTempoEvent* e = castToMTempoEvent(castToMEvent(link));
        char item[64];
        // The tempo is rounded to hundredths so that float noise does not reach the text:
        // 109.99999 prints as 110. Positions keep only the six significant digits of %g, enough
        // for 960.001, whereas 1920.001 would print as 1920.
        std::snprintf(item, sizeof item, "%s%g:%g%s", text.empty() ? "" : " ", e->getStart(),
                      std::round(double(e->getTempo()) * 100.0) / 100.0,
                      e->getTempoType() == MTempoEvent::kRamp ? "r" : "");
        text += item;
    }
    return text;
}

// The caller holds the returned reference and must release it. The events are handed to the
// transfer track and are not released separately.
MTransferTrack* makeClip(std::initializer_list<TempoPoint> points) {
    auto* transfer = new MTransferTrack;
    for (const TempoPoint& e : points) transfer->add(new MTempoEvent(e.position, e.bpm, e.type));
    return transfer;
}

using Edit = std::function<bool(MCommandBuilder&, RangeProject&)>;

// Ticks become seconds only when the edit runs, because the conversion needs the project's own
// map, which does not exist while the table of cases is built. Both ends are measured before
// anything changes; at a constant 120, ticks 960 to 1920 are the range 1.0 s to 2.0 s. The first
// of the two flags is the test mode, off here so that the edit is really made.
Edit insertTicks(double s, double e) {
    return [=](MCommandBuilder& b, RangeProject& p) {
        return p.handler().insertTime(&b, p.context, MRange(p.seconds(s), p.seconds(e)), false, false);
    };
}
// Cutting takes a start and a length instead of a range, so the length is the difference of two
// converted positions. Across a tempo change it can't be had from the tick distance alone: with
// 120 up to tick 960 and 100 after it, ticks 480 to 1440 last 0.5 s + 0.6 s = 1.1 s.
Edit cutTicks(double s, double e) {
    return [=](MCommandBuilder& b, RangeProject& p) {
        return p.handler().cutTime(&b, p.context, p.seconds(s), p.seconds(e) - p.seconds(s), false, false);
    };
}
// Pastes the clip at d ticks (ending at c ticks); the clip is made when the edit runs.
Edit pasteTicks(std::initializer_list<TempoPoint> points, double d, double c, int32 flags) {
    // The points are copied into a vector because the array behind an initializer_list parameter
    // ends with the caller's full expression, while the returned function runs much later.
    // Capturing the list itself would leave it pointing at a dead array.
    std::vector<TempoPoint> kept(points);
    return [=](MCommandBuilder& b, RangeProject& p) {
        auto* transfer = new MTransferTrack;
        for (const TempoPoint& e : kept) transfer->add(new MTempoEvent(e.position, e.bpm, e.type));
        // The answer is kept in a variable so that this function's reference to the clip can be
        // released whether or not the paste was accepted.
        const bool done = p.handler().pasteEvents(&b, p.context, transfer, MRange(p.seconds(d), p.seconds(c)),
                                                  flags, 0, nullptr);
        transfer->release();
        return done;
    };
}

// Each edit on a small tempo map: its answer, the map after it, after undo (as before) and after
// redo, all through the project's history.
TEST(TempoRangeEdits, editsKeepTheTempoOutsideTheRangeAndUndoRedoThroughTheHistory) {
    // The lists in this struct are filled directly from braces in the table, so their arrays live
    // as long as the table does. Passing a list through a function first would lose that.
    struct Case {
        const char* name;
        std::initializer_list<TempoPoint> before;
        Edit edit;
        const char* after;
    };
    // Type 1 means that the tempo runs in a straight line over the ticks from the previous event
    // to this one, type 0 that it jumps here. The ramp from 100 to 140 over 1920 ticks therefore
    // has 110 at 480, 120 at 960 and 130 at 1440, the anchor values expected below. Cutting 480 to
    // 960 from it leaves two events at 480: the end of the first piece at 110 and the start of the
    // second at 120, with the ramp's end moved from 1920 to 1440.
    const Case cases[] = {
        // Insert time.
        {"inserting inside a ramp from 100 to 140 runs the inserted time at the tempo there",
         {{0, 100.0f, 0}, {1920, 140.0f, 1}},
         insertTicks(960, 1920),
         "0:100 960:120r 1920:120 2880:140r"},
        {"inserting at an event before a ramp end moves it along and anchors its tempo",
         {{0, 100.0f, 0}, {960, 120.0f, 0}, {1920, 140.0f, 1}},
         insertTicks(960, 1920),
         "0:100 960:120 1920:120 2880:140r"},
        {"inserting at a ramp end before another ramp keeps the ramp that ends there",
         {{0, 100.0f, 0}, {960, 120.0f, 1}, {1920, 140.0f, 1}},
         insertTicks(960, 1920),
         "0:100 960:120r 1920:120r 2880:140r"},
        {"inserting before a jump only moves the later events",
         {{0, 120.0f, 0}, {1920, 90.0f, 0}},
         insertTicks(960, 1920),
         "0:120 2880:90"},
        {"inserting at 0 leaves the first event",
         {{0, 120.0f, 0}, {1920, 90.0f, 0}},
         insertTicks(0, 960),
         "0:120 2880:90"},
        // Remove time.
        {"removing from 0 gives the first event the tempo at the range end",
         {{0, 120.0f, 0}, {960, 100.0f, 0}, {1920, 80.0f, 0}},
         cutTicks(0, 1440),
         "0:100 480:80"},
        {"removing in the middle anchors the tempo of the range end at its start",
         {{0, 120.0f, 0}, {960, 100.0f, 0}, {2880, 80.0f, 0}},
         cutTicks(480, 1440),
         "0:120 480:100 1920:80"},
        {"an event at the range end goes, and its tempo goes on",
         {{0, 120.0f, 0}, {960, 100.0f, 0}, {1920, 80.0f, 0}},
         cutTicks(480, 1920),
         "0:120 480:80"},
        {"removing inside a ramp keeps both sides of the curve",
         {{0, 100.0f, 0}, {1920, 140.0f, 1}},
         cutTicks(480, 960),
         "0:100 480:110r 480:120 1440:140r"},
        {"removing from 0 inside a ramp anchors on the first event, never before it",
         {{0, 100.0f, 0}, {1920, 140.0f, 1}},
         cutTicks(0, 960),
         "0:120 960:140r"},
        // Paste.
        {"a replace paste ends with the target's tempo",
         {{0, 120.0f, 0}, {3840, 60.0f, 0}},
         pasteTicks({{0, 90.0f, 0}, {960, 90.0f, 0}}, 960, 1920, 0),
         "0:120 960:90 1920:120 3840:60"},
        {"a replace paste removes the target's events inside the range",
         {{0, 120.0f, 0}, {1200, 70.0f, 0}, {1500, 75.0f, 0}, {3840, 60.0f, 0}},
         pasteTicks({{0, 90.0f, 0}, {960, 90.0f, 0}}, 960, 1920, 0),
         "0:120 960:90 1920:75 3840:60"},
        {"a replace paste keeps the target's event at the range end",
         {{0, 120.0f, 0}, {1920, 70.0f, 0}},
         pasteTicks({{0, 90.0f, 0}, {960, 50.0f, 0}}, 960, 1920, 0),
         "0:120 960:90 1920:70"},
        {"an insert paste moves the target's events behind it",
         {{0, 120.0f, 0}, {1920, 60.0f, 0}},
         pasteTicks({{0, 90.0f, 0}, {960, 90.0f, 0}}, 960, 1920, MEventHandler::kPasteInsertTime),
         "0:120 960:90 1920:120 2880:60"},
        {"a paste at 0 gives the first event the pasted tempo",
         {{0, 120.0f, 0}, {1920, 60.0f, 0}},
         pasteTicks({{0, 90.0f, 0}, {960, 90.0f, 0}}, 0, 960, 0),
         "0:90 960:120 1920:60"},
        {"an insert paste at 0 leaves the first event in place and gives it the pasted tempo",
         {{0, 120.0f, 0}, {1920, 60.0f, 0}},
         pasteTicks({{0, 90.0f, 0}, {960, 90.0f, 0}}, 0, 960, MEventHandler::kPasteInsertTime),
         "0:90 960:120 2880:60"},
        {"a paste inside a ramp ends the ramp at the paste start",
         {{0, 100.0f, 0}, {1920, 140.0f, 1}},
         pasteTicks({{0, 90.0f, 0}, {480, 90.0f, 0}}, 960, 1440, 0),
         "0:100 960:120r 960:90 1440:130 1920:140r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own project, so its history holds no edits of an earlier case.
        RangeProject p(c.before);
        const std::string before = p.map();
        {
            // The builder lives only in this block: it is gone before the history is asked to undo
            // what it committed.
            MCommandBuilder builder(p.root);
            ASSERT_TRUE(c.edit(builder, p));
            ASSERT_TRUE(builder.commit(u"Range"));
        }
        EXPECT_EQ(p.map(), c.after);
        ASSERT_TRUE(p.history()->undo());
        // Undo is compared with the text taken before the edit, so anchors that the edit added
        // must vanish and moved events must return to their old ticks.
        EXPECT_EQ(p.map(), before);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.map(), c.after);
    }
}

// The expected map is 0:100, 960:120r, 1920:120, 2880:140r. This test asks for tempos between
// those events, which the text of the map can't show.
TEST(TempoRangeEdits, insertedTimeInARampRunsAtOneTempoAndTheRampResumes) {
    RangeProject p({{0, 100.0f, 0}, {1920, 140.0f, 1}});
    MCommandBuilder builder(p.root);
    ASSERT_TRUE(insertTicks(960, 1920)(builder, p));
    ASSERT_TRUE(builder.commit(u"Insert"));
    // Tick 1919 is the last whole tick of the inserted time; a ramp resuming too early would
    // already show there.
    for (double x : {960.0, 1200.0, 1919.0}) EXPECT_NEAR(p.track->getTempoAtPosition(x), 120.0f, 1e-4) << x;
    // Tick 2400 is halfway through the resumed ramp from 1920 to 2880, so the tempo is halfway
    // from 120 to 140.
    EXPECT_NEAR(p.track->getTempoAtPosition(2400.0), 130.0f, 1e-4);
    EXPECT_NEAR(p.track->getTempoAtPosition(2880.0), 140.0f, 1e-4);
}

// The map used for these questions jumps from 120 to 90 at tick 1920, which is 2.0 s. A true
// answer must not leave anything in the builder either.
TEST(TempoRangeEdits, testModeAnswersWhetherAnEventWouldChangeAndAddsNothing) {
    struct Case {
        const char* name;
        std::function<bool(MCommandBuilder&, RangeProject&)> ask;
        bool answer;
    };
    // The cut at tick 1000 starts at about 1.04 s and lasts 1 s, so it just passes the event at
    // 2.0 s. The cut of 0.1 s from 0 covers only 96 ticks and no later event, yet the answer is
    // true because the event at 1920 would move. The last two cases run with test mode off: there
    // the zero length alone makes the answer false.
    const Case cases[] = {
        {"insert before an event",
         [](MCommandBuilder& b, RangeProject& p) {
             return p.handler().insertTime(&b, p.context, MRange(p.seconds(480), p.seconds(960)), true,
                                           false);
         },
         true},
        {"insert after the last event",
         [](MCommandBuilder& b, RangeProject& p) {
             return p.handler().insertTime(&b, p.context, MRange(p.seconds(2400), p.seconds(2880)), true,
                                           false);
         },
         false},
        {"cut over an event",
         [](MCommandBuilder& b, RangeProject& p) {
             return p.handler().cutTime(&b, p.context, p.seconds(1000), 1.0, true, false);
         },
         true},
        {"cut after the last event",
         [](MCommandBuilder& b, RangeProject& p) {
             return p.handler().cutTime(&b, p.context, p.seconds(2400), 1.0, true, false);
         },
         false},
        {"a cut from 0 moves the later events",
         [](MCommandBuilder& b, RangeProject& p) {
             return p.handler().cutTime(&b, p.context, 0.0, 0.1, true, false);
         },
         true},
        {"an empty insert",
         [](MCommandBuilder& b, RangeProject& p) {
             return p.handler().insertTime(&b, p.context, MRange(1.0, 1.0), false, false);
         },
         false},
        {"a cut of length 0",
         [](MCommandBuilder& b, RangeProject& p) {
             return p.handler().cutTime(&b, p.context, 1.0, 0.0, false, false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangeProject p({{0, 120.0f, 0}, {1920, 90.0f, 0}});
        MCommandBuilder builder(p.root);
        EXPECT_EQ(c.ask(builder, p), c.answer);
        // This holds for the true answers as well: asking must not prepare the edit.
        EXPECT_TRUE(builder.isEmpty());
    }
}

TEST(TempoRangeEdits, copiesStartAndEndWithTheTempoInEffectThere) {
    struct Case {
        const char* name;
        std::initializer_list<TempoPoint> map;
        double s, e;
        const char* copied;
    };
    // Copied positions count from the start of the range. Copying 480 to 960 out of the ramp from
    // 100 to 140 gives 110 at 0 and a ramp to 120 at 480, though the source has no event at either
    // tick. An event lying exactly at the end of the range supplies the closing tempo, as the 80
    // at 1920 does.
    const Case cases[] = {
        {"a range without events", {{0, 100.0f, 0}, {1920, 140.0f, 1}}, 480, 960, "0:110 480:120r"},
        {"events exactly at both ends",
         {{0, 120.0f, 0}, {960, 100.0f, 0}, {1920, 80.0f, 0}},
         960,
         1920,
         "0:100 960:80"},
        {"an event inside",
         {{0, 120.0f, 0}, {960, 100.0f, 0}, {1920, 80.0f, 0}},
         480,
         1440,
         "0:120 480:100 960:100"},
        {"from the first event", {{0, 120.0f, 0}, {1920, 80.0f, 0}}, 0, 960, "0:120 960:120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangeProject p(c.map);
        const std::string before = p.map();
        // The call takes start and length in seconds, and the returned transfer track is the
        // caller's to release.
        MTransferTrack* copy =
            p.handler().copyRange(p.context, p.seconds(c.s), p.seconds(c.e) - p.seconds(c.s),
                                  MEventHandler::kCopyContainerFlag, 0, nullptr);
        // A null result has to stop the test here, since the next lines read the copy's events.
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(clip(copy), c.copied);
        // The first event of a tempo track is locked in its position. The range that starts at 0
        // copies that event, and the lock must not come along to the place where the copy is
        // pasted.
        for (CmIDLink* link = copy->getEvents().getHead(); link; link = link->getNext())
            EXPECT_FALSE(castToMEvent(link)->getFlags() & MEvent::kPositionLock) << "fixed cleared";
        EXPECT_EQ(p.map(), before) << "the source stays";
        copy->release();
    }
    RangeProject p({{0, 120.0f, 0}});
    // A range of length 0 gives no transfer track at all, so there is nothing to release.
    EXPECT_EQ(p.handler().copyRange(p.context, 1.0, 0.0, 0, 0, nullptr), nullptr);
}

// At a constant 120 the copied range and its closing tempo say nothing new at 1920 or 3840. The
// paste still answers true, so true means that the paste was accepted and not that the builder has
// something to commit.
TEST(TempoRangeEdits, pastingTheSameConstantTempoNextToItselfAddsNothing) {
    RangeProject p({{0, 120.0f, 0}});
    MTransferTrack* copy = p.handler().copyRange(p.context, 0.0, p.seconds(1920), 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(clip(copy), "0:120 1920:120");
    MCommandBuilder builder(p.root);
    EXPECT_TRUE(p.handler().pasteEvents(&builder, p.context, copy, MRange(p.seconds(1920), p.seconds(3840)),
                                        0, 0, nullptr));
    EXPECT_TRUE(builder.isEmpty());
    EXPECT_EQ(p.map(), "0:120");
    copy->release();
}

TEST(TempoRangeEdits, pastesThatCannotBeMadeAddNothing) {
    struct Case {
        const char* name;
        // Both values are ticks; the end of the range is their sum, converted on the test's map.
        double d, length;
        int32 flags;
        bool locked;
        std::initializer_list<TempoPoint> clip;
    };
    const Case cases[] = {
        {"a container flag",
         960,
         960,
         MEventHandler::kPasteContainer,
         false,
         {{0, 90.0f, 0}, {960, 90.0f, 0}}},
        {"a start before 0", -960, 960, 0, false, {{0, 90.0f, 0}, {960, 90.0f, 0}}},
        {"a locked track", 960, 960, 0, true, {{0, 90.0f, 0}, {960, 90.0f, 0}}},
        {"a copied event before the range", 480, 960, 0, false, {{-960, 90.0f, 0}, {0, 90.0f, 0}}},
        {"nothing to paste", 960, 960, 0, false, {}},
        // One pasted event would be both the range's start and its end.
        {"a range without length on the first event", 0, 0, 0, false, {{0, 90.0f, 0}}},
        {"an insert of a range without length on the first event",
         0,
         0,
         MEventHandler::kPasteInsertTime,
         false,
         {{0, 90.0f, 0}}},
        {"a range of a thousandth of a tick", 960, 0.001, 0, false, {{0, 90.0f, 0}, {0.001, 90.0f, 0}}},
        {"a range that ends before it starts", 960, -480, 0, false, {{0, 90.0f, 0}, {480, 90.0f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangeProject p({{0, 120.0f, 0}, {1920, 60.0f, 0}});
        // The lock is set directly on the track before the builder exists, so it can't show up as
        // an edit in the builder.
        if (c.locked) p.track->setFlag(MEvent::kFullEditLock, true);
        MTransferTrack* transfer = makeClip(c.clip);
        MCommandBuilder builder(p.root);
        // A negative start is passed as -0.5 s directly, while its end is still converted: -960 +
        // 960 is tick 0, or 0 s. The reversed range goes in as 1.0 s to 0.5 s. The check does not
        // stop the test on failure, so the clip is released in either case.
        EXPECT_FALSE(p.handler().pasteEvents(
            &builder, p.context, transfer, MRange(c.d < 0 ? -0.5 : p.seconds(c.d), p.seconds(c.d + c.length)),
            c.flags, 0, nullptr));
        EXPECT_TRUE(builder.isEmpty());
        transfer->release();
    }
}

TEST(TempoRangeEdits, aReplacePasteOverARampEndKeepsItAndPutsThePastedEndJustAfter) {
    // At the range end, tick 1440, the target's tempo is still 120, because the jump to 60 comes
    // only at 1920.
    RangeProject p({{0, 100.0f, 0}, {960, 120.0f, 1}, {1920, 60.0f, 0}});
    MCommandBuilder builder(p.root);
    ASSERT_TRUE(pasteTicks({{0, 90.0f, 0}, {480, 80.0f, 0}}, 960, 1440, 0)(builder, p));
    ASSERT_TRUE(builder.commit(u"Paste"));
    // The target's ramp end stays at 960, the pasted start joins it as a jump, and the pasted end
    // moves to 960.001, where it carries on the tempo that was in effect at the range end.
    EXPECT_EQ(p.map(), "0:100 960:120r 960:90 960.001:120 1920:60");
    // One undo takes back the whole paste, both added events together, and the ramp end is as it
    // was.
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.map(), "0:100 960:120r 1920:60");
}

TEST(TempoRangeEdits, theRangeVisitorsReachTheTempoTrackAndTheHandlerAnswersItsQueries) {
    RangeProject p({{0, 120.0f, 0}, {960, 100.0f, 0}, {2880, 80.0f, 0}});
    // The visitor is applied from the root, so this filter confines the cut to events of the tempo
    // track's type.
    struct TempoOnly : MEventFilter {
        bool accepts(MEvent* event) override { return event->isTypeOf("MTempoTrackEvent"); }
    } filter;
    {
        MCommandBuilder builder(p.root);
        // Start and length are in seconds: 0.5 s and 1.1 s on this map. The result must equal the
        // one that a direct cutTime call gives for the same ticks.
        MCutTimeVisitor visitor(&builder, p.seconds(480), p.seconds(1440) - p.seconds(480), false, false,
                                nullptr, &filter);
        applyRangeVisitor(p.root, visitor, true);
        // A true answer here shows that the visitor reached a track whose handler made the cut.
        EXPECT_TRUE(visitor.anyAnswer());
        ASSERT_TRUE(builder.commit(u"Cut"));
    }
    EXPECT_EQ(p.map(), "0:120 480:100 1920:80");
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.map(), "0:120 960:100 2880:80");

    MTempoEditHandler& handler = p.handler();
    EXPECT_EQ(&handler, MTempoEditHandler::instance()) << "one handler for every tempo track";
    // The handler answers for the events inside the track, not for the track object itself.
    EXPECT_TRUE(handler.handlesObject(p.event(1), p.context));
    EXPECT_FALSE(handler.handlesObject(p.track, p.context));
    GCommand process("Tempo", "Process Tempo");
    GCommand other("Tempo", "Set Tempo");
    // Both commands share the category "Tempo", so the differing answers show that the command's
    // name decides. A command that the handler does not know gives 0.
    EXPECT_EQ(handler.interpretAction(p.context, &process, false), 5);
    EXPECT_EQ(handler.interpretAction(p.context, &other, false), 0);
    EXPECT_FALSE(handler.deleteOverlaps());
    EXPECT_TRUE(handler.blocksTimeEdits(true));
    EXPECT_FALSE(handler.blocksTimeEdits(false));
    // Other tracks' contexts are not the tempo handler's.
    MCommandBuilder builder(p.root);
    EXPECT_FALSE(handler.insertTime(&builder, p.rootContext, MRange(0.0, 1.0), false, false));
    EXPECT_EQ(handler.copyRange(p.rootContext, 0.0, 1.0, 0, 0, nullptr), nullptr);
}

} // namespace
