// The base event edit handler: the range operations (delete, cut, insert, split, crop, trim, glue)
// as commands performed through the project's history with undo and redo, their test mode and
// the locks that stop them; the range visitors over every track of a small project; range copy
// into a transfer track and paste back; copying events; and the editing switches.
#include "sequencer/model/edit/events/meventhandler.h"

#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/context/mrangevisitor.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/events/mvirtualgroupmap.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/edit/commands/mstoredforms.h"
#include "tests/model/edit/handlerproject.h"
#include "tests/model/edit/meventtesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// An event whose end may go no later than a given time when it is sized, and that refuses
// sizing altogether when that time is negative.
class SizeLimitedPiece : public Piece {
public:
    FOBJECT_TYPE(SizeLimitedPiece, Piece)
    SizeLimitedPiece(double at, double span, double latestEnd) : Piece(at, span), latestEnd(latestEnd) {}
    bool getSizeLimits(MContext* context, int32 mode, double* minStart, double* maxStart, double* minEnd,
                       double* maxEnd) const override {
        if (latestEnd < 0.0) return false;
        MEvent::getSizeLimits(context, mode, minStart, maxStart, minEnd, maxEnd);
        *maxEnd = latestEnd;
        return true;
    }
    double latestEnd;
};

// An event whose copies cannot be made.
class Uncopyable : public Piece {
public:
    FOBJECT_TYPE(Uncopyable, Piece)
    using Piece::Piece;
    MEvent* duplicate(int32) override { return nullptr; }
};

// An event of which only copiesLeft further copies can be made (a cut copies the event twice).
class Fragile : public Piece {
public:
    FOBJECT_TYPE(Fragile, Piece)
    using Piece::Piece;
    Fragile(const Fragile& other) : Piece(other) {}
    CmObject* clone() const override { return new Fragile(*this); }
    MEvent* duplicate(int32 mode) override { return copiesLeft-- > 0 ? Piece::duplicate(mode) : nullptr; }
    static inline int copiesLeft = 1000;
};

MEventHandler& eventHandler() {
    return *MEventHandler::getBaseHandler();
}

// Each operation on one track: its answer; when it answers true, the track after the edit, the
// track after undo (as before) and after redo (as after the edit), all through the project's
// history. A refused operation adds nothing to the builder.
TEST(EventHandlerRanges, operationsChangeTheTrackAndUndoRedoThroughTheHistory) {
    using Op = std::function<bool(MCommandBuilder&, MContext*, HandlerProject&)>;
    struct Case {
        const char* name;
        std::vector<Span> events;
        Op op;
        bool answer;
        const char* after;
    };
    const Case cases[] = {
        {"delete range inside one event leaves two pieces",
         {{2, 8}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().deleteRange(&b, c, 4, 2, false);
         },
         true,
         "2-4 6-10"},
        {"delete range removes what lies inside and keeps the outside pieces of the edges",
         {{1, 2}, {4.5, 1}, {5, 3}, {9, 1}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().deleteRange(&b, c, 2, 4, false);
         },
         true,
         "1-2 6-8 9-10"},
        {"delete range leaves position-locked events with position-lock-only",
         {{4.5, 1, MEvent::kPositionLock}, {4, 0.5}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().deleteRange(&b, c, 4, 2, false, nullptr, true);
         },
         true,
         "4.5-5.5"},
        {"delete range leaves recording events",
         {{4.5, 1, MEvent::kRecording}, {4, 0.5}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().deleteRange(&b, c, 4, 2, false);
         },
         true,
         "4.5-5.5"},
        {"cut time moves later events back by the length",
         {{0, 2}, {3, 2}, {8, 1}, {12, 3}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().cutTime(&b, c, 4, 2, false, false);
         },
         true,
         "0-2 3-4 6-7 10-13"},
        {"cut time inside one event joins its outside pieces",
         {{3, 5}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().cutTime(&b, c, 4, 2, false, false);
         },
         true,
         "3-4 4-6"},
        {"cut time removes what lies inside and pulls a straddling end to the start",
         {{4, 1}, {5, 3}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().cutTime(&b, c, 4, 2, false, true);
         },
         true,
         "4-6"},
        {"insert time splits a straddling event and moves later ones",
         {{2, 4}, {7, 1}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().insertTime(&b, c, MRange(4, 6), false, false);
         },
         true,
         "2-4 6-8 9-10"},
        {"insert time refuses a position-locked later event",
         {{2, 1}, {7, 1, MEvent::kPositionLock}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().insertTime(&b, c, MRange(4, 6), false, false);
         },
         false,
         nullptr},
        {"insert time refuses a fully locked straddling event",
         {{3, 2, MEvent::kFullEditLock}, {7, 1}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().insertTime(&b, c, MRange(4, 6), false, false);
         },
         false,
         nullptr},
        {"split at length 0 splits each containing event once",
         {{2, 6}, {3, 4}, {9, 1}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().splitRange(&b, c, 5, 0, false, false);
         },
         true,
         "2-5 3-5 5-8 5-7 9-10"},
        {"split a range cuts at both borders",
         {{2, 6}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().splitRange(&b, c, 4, 2, false, false);
         },
         true,
         "2-4 4-6 6-8"},
        {"split of selected events only leaves the others",
         {{2, 6, MEvent::kSelected}, {3, 4}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().splitRange(&b, c, 5, 0, false, true);
         },
         true,
         "2-5 3-7 5-8"},
        {"split refuses a negative length",
         {{2, 6}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().splitRange(&b, c, 5, -1, false, false);
         },
         false,
         nullptr},
        {"crop sizes overlapping events to the range",
         {{2, 6}, {5, 4}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().cropRange(&b, c, 4, 2, false);
         },
         true,
         "4-6 5-6"},
        {"trim from the start",
         {{2, 6}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().trimToPosition(&b, true, p.node(0)->getEventAt(0), c, 5, false);
         },
         true,
         "5-8"},
        {"trim from the end",
         {{2, 6}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().trimToPosition(&b, false, p.node(0)->getEventAt(0), c, 5, false);
         },
         true,
         "2-5"},
        {"trim within 0.0001 s of the start does nothing",
         {{2, 6}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().trimToPosition(&b, true, p.node(0)->getEventAt(0), c, 2.00005, false);
         },
         false,
         nullptr},
        {"trim within 0.0001 s of the end does nothing",
         {{2, 6}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().trimToPosition(&b, false, p.node(0)->getEventAt(0), c, 7.99995, false);
         },
         false,
         nullptr},
        {"trim of a size-locked event does nothing",
         {{2, 6, MEvent::kSizeLock}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().trimToPosition(&b, true, p.node(0)->getEventAt(0), c, 5, false);
         },
         false,
         nullptr},
        {"glue of two meeting events makes one",
         {{2, 2}, {4, 3}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().glueEvents(
                 &b, &p.selection(p.node(0)->getEventAt(0), p.node(0)->getEventAt(1)), c, false);
         },
         true,
         "2-7"},
        {"glue stops at the first event that does not join and keeps it",
         {{2, 2}, {4, 3}, {8, 1}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             CmArray& picked = p.selection(p.node(0)->getEventAt(0), p.node(0)->getEventAt(1));
             picked.add(p.node(0)->getEventAt(2));
             return eventHandler().glueEvents(&b, &picked, c, false);
         },
         true,
         "2-7 8-9"},
        {"glue of one event is refused",
         {{2, 2}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().glueEvents(&b, &p.selection(p.node(0)->getEventAt(0), nullptr), c, false);
         },
         false,
         nullptr},
        {"move an event's start to a position, its end stays",
         {{2, 4}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().moveEventTo(0, p.node(0)->getEventAt(0), c, &b, 5);
         },
         true,
         "5-6"},
        {"move an event's end to a position, its start stays",
         {{2, 4}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().moveEventTo(MEventHandler::kMoveEnd, p.node(0)->getEventAt(0), c, &b, 9);
         },
         true,
         "2-9"},
        {"size an event's start",
         {{2, 4}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().moveEventTo(MEventHandler::kMoveSize, p.node(0)->getEventAt(0), c, &b, 3);
         },
         true,
         "3-6"},
        {"size an event's end",
         {{2, 4}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().moveEventTo(MEventHandler::kMoveSize | MEventHandler::kMoveEnd,
                                               p.node(0)->getEventAt(0), c, &b, 8);
         },
         true,
         "2-8"},
        {"moving an edge to where it is changes nothing",
         {{2, 4}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().moveEventTo(MEventHandler::kMoveEnd, p.node(0)->getEventAt(0), c, &b, 6);
         },
         false,
         nullptr},
        {"paste one event with insert time moves the later events",
         {{7, 1}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             auto* pasted = new Piece(0, 1);
             const bool done = eventHandler().pasteEvents(&b, c, pasted, MRange(4, 6),
                                                          MEventHandler::kPasteInsertTime, 0, nullptr);
             pasted->release();
             return done;
         },
         true,
         "4-5 9-10"},
        {"paste into an edit-locked track is refused",
         {{7, 1}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             p.tracks[0]->setFlag(MEvent::kFullEditLock, true);
             auto* pasted = new Piece(0, 1);
             const bool done = eventHandler().pasteEvents(&b, c, pasted, MRange(4, 6), 0, 0, nullptr);
             pasted->release();
             return done;
         },
         false,
         nullptr},
        {"paste of an event that lies in a track is refused and leaves it there",
         {{7, 1}},
         [](MCommandBuilder& b, MContext* c, HandlerProject& p) {
             return eventHandler().pasteEvents(&b, c, p.node(0)->getEventAt(0), MRange(4, 6), 0, 0, nullptr);
         },
         false,
         nullptr},
        {"every range operation refuses an empty range",
         {{2, 6}},
         [](MCommandBuilder& b, MContext* c, HandlerProject&) {
             return eventHandler().deleteRange(&b, c, 4, 0, false) ||
                    eventHandler().cutTime(&b, c, 4, 0, false, false) ||
                    eventHandler().cropRange(&b, c, 4, 0, false) ||
                    eventHandler().insertTime(&b, c, MRange(4, 4), false, false);
         },
         false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        for (const Span& s : c.events) p.add(0, s.at, s.span, s.flags);
        const std::string before = p.spans(0);
        MCommandBuilder builder(p.root);
        ASSERT_EQ(c.op(builder, p.context(0), p), c.answer);
        if (!c.answer) {
            EXPECT_TRUE(builder.isEmpty());
            EXPECT_EQ(p.spans(0), before);
            continue;
        }
        ASSERT_TRUE(commitAndFinish(builder, u"Edit"));
        EXPECT_EQ(p.spans(0), c.after);
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(p.spans(0), before);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.spans(0), c.after);
    }
}

// A trim asks the event where its edges may go: it keeps within the limits, and an event that
// refuses sizing is not trimmed.
TEST(EventHandlerRanges, aTrimKeepsWithinTheEventsOwnSizeLimits) {
    struct Case {
        const char* name;
        double latestEnd; // negative: sizing refused
        bool fromStart;
        double at;
        bool answer;
        const char* after;
    };
    const Case cases[] = {
        {"the end stops at the latest end the event allows", 4, false, 5, true, "2-4"},
        {"a trim inside the limits goes where asked", 7, false, 5, true, "2-5"},
        {"an event that refuses sizing keeps its start", -1, true, 5, false, "2-8"},
        {"an event that refuses sizing keeps its end", -1, false, 5, false, "2-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        auto* limited = new SizeLimitedPiece(2, 6, c.latestEnd);
        ASSERT_TRUE(p.node(0)->addEvent(limited));
        MCommandBuilder builder(p.root);
        ASSERT_EQ(eventHandler().trimToPosition(&builder, c.fromStart, limited, p.context(0), c.at, false),
                  c.answer);
        if (c.answer) {
            ASSERT_TRUE(commitAndFinish(builder, u"Edit"));
        }
        EXPECT_EQ(p.spans(0), c.after);
    }
}

// An event reaching over both ends of the range is cut twice; when the second cut cannot be made,
// the event stays whole instead of losing its part behind the range.
TEST(EventHandlerRanges, anEventThatCannotBeCutAtTheRangeEndStaysWhole) {
    struct Case {
        const char* name;
        std::function<bool(MCommandBuilder&, MContext*)> op;
    };
    const Case cases[] = {
        {"delete range",
         [](MCommandBuilder& b, MContext* c) { return eventHandler().deleteRange(&b, c, 2, 2, false); }},
        {"cut time",
         [](MCommandBuilder& b, MContext* c) { return eventHandler().cutTime(&b, c, 2, 2, false, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        ASSERT_TRUE(p.node(0)->addEvent(new Fragile(1, 5)));
        MCommandBuilder builder(p.root);
        Fragile::copiesLeft = 2; // enough for the cut at the range start only
        c.op(builder, p.context(0));
        Fragile::copiesLeft = 1000;
        if (!builder.isEmpty()) {
            ASSERT_TRUE(commitAndFinish(builder, u"Edit"));
        }
        EXPECT_EQ(p.spans(0), "1-6");
    }
}

// The project's tempo and signature track: answers the two maps it is given.
class HandlerMapTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(HandlerMapTrack, MTrackEvent)
    HandlerMapTrack(TTempoTrack* tempo, TSignatureTrack* signature) : tempo(tempo), signature(signature) {}
    TTempoTrack* getTempoMap() override { return tempo; }
    TSignatureTrack* getSignatureMap() override { return signature; }

private:
    TTempoTrack* tempo;
    TSignatureTrack* signature;
};

// Inserted time in a track measured in ticks, with 120 quarters per minute for the first two
// seconds (960 ticks a second) and 60 after them: in musical units a later event moves by the
// range's ticks at its start and keeps its bar position; otherwise by the range's seconds.
TEST(EventHandlerRanges, insertTimeInMusicalUnitsKeepsBarPositions) {
    auto* tempo = new TLocalTempoTrack;
    tempo->addTempoPoint({0.5f, 0.0, 0.0, 0});
    tempo->addTempoPoint({1.0f, 2.0, 1920.0, 0});
    auto* signature = new TSimpleSignatureTrack(4, 4);
    for (bool musical : {false, true}) {
        SCOPED_TRACE(musical);
        HandlerProject p;
        auto* maps = new HandlerMapTrack(tempo, signature);
        p.root->setTempoTrack(maps);
        p.root->setSignatureTrack(maps);
        p.node(0)->setTimeDomain(TTimeDomain(tempo, signature));
        MEvent* later = p.add(0, 2400.0, 480.0); // 3 s to 4 s
        MCommandBuilder builder(p.root);
        ASSERT_TRUE(eventHandler().insertTime(&builder, p.context(0), MRange(0.5, 1.0), false, musical));
        ASSERT_TRUE(builder.commit(u"Insert Time"));
        // 480 ticks in musical units; 0.5 s after 3 s otherwise (1920 + 480 * 1.5 ticks).
        EXPECT_NEAR(later->getStart(), musical ? 2880.0 : 2640.0, 1e-6);
        ASSERT_TRUE(p.history()->undo());
        EXPECT_NEAR(later->getStart(), 2400.0, 1e-6);
        p.root->getActionProcessor()->clear();
        p.node(0)->setTimeDomain(gSecondsDomain);
        p.root->setTempoTrack(nullptr);
        p.root->setSignatureTrack(nullptr);
        maps->release();
    }
    signature->release();
    tempo->release();
}

// Test mode answers whether an operation would change something, and adds nothing.
TEST(EventHandlerRanges, testModeAnswersWithoutAddingCommands) {
    struct Case {
        const char* name;
        std::vector<Span> events;
        std::function<bool(MCommandBuilder&, MContext*)> op;
        bool wouldChange;
    };
    const Case cases[] = {
        {"delete over an event",
         {{3, 2}},
         [](MCommandBuilder& b, MContext* c) { return eventHandler().deleteRange(&b, c, 4, 2, true); },
         true},
        {"delete over a gap",
         {{1, 2}, {7, 1}},
         [](MCommandBuilder& b, MContext* c) { return eventHandler().deleteRange(&b, c, 4, 2, true); },
         false},
        {"cut with a later event",
         {{7, 1}},
         [](MCommandBuilder& b, MContext* c) { return eventHandler().cutTime(&b, c, 4, 2, true, false); },
         true},
        {"cut with earlier events only",
         {{1, 2}},
         [](MCommandBuilder& b, MContext* c) { return eventHandler().cutTime(&b, c, 4, 2, true, false); },
         false},
        {"split inside an event",
         {{3, 4}},
         [](MCommandBuilder& b, MContext* c) { return eventHandler().splitRange(&b, c, 5, 0, true, false); },
         true},
        {"split at an event's edge",
         {{3, 2}},
         [](MCommandBuilder& b, MContext* c) { return eventHandler().splitRange(&b, c, 5, 0, true, false); },
         false},
        {"crop over an event inside the range",
         {{4.5, 1}},
         [](MCommandBuilder& b, MContext* c) { return eventHandler().cropRange(&b, c, 4, 2, true); },
         true},
        {"insert with a later event",
         {{7, 1}},
         [](MCommandBuilder& b, MContext* c) {
             return eventHandler().insertTime(&b, c, MRange(4, 6), true, false);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        for (const Span& s : c.events) p.add(0, s.at, s.span, s.flags);
        MCommandBuilder builder(p.root);
        EXPECT_EQ(c.op(builder, p.context(0)), c.wouldChange);
        EXPECT_TRUE(builder.isEmpty());
    }
}

// The visitors run the operation on every track: a locked track is passed over, a track the
// filter refuses is not edited; the whole edit is one step of the history.
TEST(RangeVisitors, editEveryTrackInOneUndoableStep) {
    HandlerProject p(3);
    for (int t = 0; t < 3; t++) p.add(t, 2, 8);
    static_cast<MTrackEvent*>(p.tracks[1])->setEditLocked(true);
    MCommandBuilder builder(p.root);
    MDeleteRangeVisitor visitor(&builder, 4, 2, false);
    EXPECT_TRUE(applyRangeVisitor(p.root, visitor));
    EXPECT_TRUE(visitor.anyAnswer());
    ASSERT_TRUE(commitAndFinish(builder, u"Delete Time"));
    EXPECT_EQ(p.spans(0), "2-4 6-10");
    EXPECT_EQ(p.spans(1), "2-10");
    EXPECT_EQ(p.spans(2), "2-4 6-10");
    ASSERT_TRUE(p.history()->undo());
    for (int t = 0; t < 3; t++) EXPECT_EQ(p.spans(t), "2-10") << t;
    ASSERT_TRUE(p.history()->redo());
    EXPECT_EQ(p.spans(2), "2-4 6-10");
}

TEST(RangeVisitors, eachVariantCallsItsOperation) {
    struct Filter : MEventFilter {
        MEvent* refused = nullptr;
        bool accepts(MEvent* event) override { return event != refused; }
    };
    using Make = std::function<MRangeVisitor*(MCommandBuilder*, MEventFilter*)>;
    struct Case {
        const char* name;
        Make make;
        const char* after;
    };
    const Case cases[] = {
        {"cut time",
         [](MCommandBuilder* b, MEventFilter* f) {
             return new MCutTimeVisitor(b, 4, 2, false, false, nullptr, f);
         },
         "2-4 4-8 11-12"},
        {"insert time",
         [](MCommandBuilder* b, MEventFilter* f) {
             return new MInsertTimeVisitor(b, 4, 2, false, false, nullptr, f);
         },
         "2-4 6-12 15-16"},
        {"split range",
         [](MCommandBuilder* b, MEventFilter* f) {
             return new MSplitRangeVisitor(b, 5, 0, false, false, nullptr, f);
         },
         "2-5 5-10 13-14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p(2);
        for (int t = 0; t < 2; t++) {
            p.add(t, 2, 8);
            p.add(t, 13, 1);
        }
        Filter filter;
        filter.refused = p.tracks[1];
        MCommandBuilder builder(p.root);
        MRangeVisitor* visitor = c.make(&builder, &filter);
        EXPECT_TRUE(applyRangeVisitor(p.root, *visitor));
        delete visitor;
        ASSERT_TRUE(commitAndFinish(builder, u"Edit"));
        EXPECT_EQ(p.spans(0), c.after);
        EXPECT_EQ(p.spans(1), "2-10 13-14");
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(p.spans(0), "2-10 13-14");
    }
}

// The change-domain visitor moves every track's content into the domain as one edit: the events
// keep their seconds, undo gives the former domain back.
TEST(RangeVisitors, theDomainVisitorConvertsEveryTrackAsOneEdit) {
    HandlerProject p(2);
    MEvent* first = p.add(0, 2, 1);
    MEvent* second = p.add(1, 3, 0.5);
    const TTimeDomain samples(TTimeDomain::kSamples, 48000.0);
    MCommandBuilder builder(p.root);
    MChangeDomainVisitor visitor(&builder, samples);
    EXPECT_TRUE(applyRangeVisitor(p.root, visitor));
    ASSERT_TRUE(builder.commit(u"Time Base"));
    for (int t = 0; t < 2; t++) EXPECT_TRUE(p.node(t)->getTimeDomain().isSameAs(samples)) << t;
    EXPECT_DOUBLE_EQ(first->getStart(), 96000.0);
    EXPECT_DOUBLE_EQ(first->getLength(), 48000.0);
    EXPECT_DOUBLE_EQ(p.context(1)->getEventStart(second), 3.0);
    ASSERT_TRUE(p.history()->undo());
    for (int t = 0; t < 2; t++) EXPECT_EQ(p.node(t)->getTimeDomain().type, TTimeDomain::kSeconds) << t;
    EXPECT_DOUBLE_EQ(first->getStart(), 2.0);
    EXPECT_DOUBLE_EQ(second->getLength(), 0.5);
}

// In test mode the walk stops at the first track that would change.
TEST(RangeVisitors, testModeStopsAtTheFirstTrackThatWouldChange) {
    HandlerProject p(3);
    p.add(0, 1, 1);
    p.add(1, 4, 1);
    p.add(2, 4, 1);
    MDeleteRangeVisitor visitor(nullptr, 4, 2, true);
    EXPECT_FALSE(applyRangeVisitor(p.root, visitor));
    EXPECT_TRUE(visitor.getLastAnswer());

    HandlerProject quiet(2);
    quiet.add(0, 1, 1);
    MDeleteRangeVisitor none(nullptr, 4, 2, true);
    EXPECT_TRUE(applyRangeVisitor(quiet.root, none));
    EXPECT_FALSE(none.anyAnswer());
}

// The root's time tracks join the walk only when asked.
TEST(RangeVisitors, timeTracksAreVisitedOnlyWhenAsked) {
    HandlerProject p;
    p.add(0, 1, 1);
    auto* node = new MListNode(u"Markers");
    auto* markers = new MTrackEvent(node);
    node->release();
    ASSERT_TRUE(node->addEvent(new Piece(4.5, 1)));
    p.root->setMarkerTrack(markers);
    markers->release();
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        MDeleteRangeVisitor visitor(nullptr, 4, 2, true);
        EXPECT_EQ(applyRangeVisitor(p.root, visitor, asked), !asked);
        EXPECT_EQ(visitor.anyAnswer(), asked);
    }
}

// A range copy holds the overlapping events cut to the range and counted from its start; a paste
// puts them back at another position as one undoable step.
TEST(RangeCopy, copyCutsToTheRangeAndPasteInsertsAtThePosition) {
    HandlerProject p(2);
    p.add(0, 2, 3, MEvent::kPositionLock);
    p.add(0, 5.5, 2.5);
    p.add(0, 9, 1);
    MTransferTrack* copy = eventHandler().copyRange(p.context(0), 4, 2, 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->countEvents(), 2);
    EXPECT_EQ(copy->getSourceTrack(), p.tracks[0]);
    MEvent* first = copy->getFirstEvent();
    EXPECT_DOUBLE_EQ(first->getStart(), 0.0);
    EXPECT_DOUBLE_EQ(first->getLength(), 1.0);
    EXPECT_FALSE(first->getFlags() & MEvent::kPositionLock);
    auto* second = castToMEvent(first->getNext());
    EXPECT_DOUBLE_EQ(second->getStart(), 1.5);
    EXPECT_DOUBLE_EQ(second->getLength(), 0.5);
    // The source is untouched.
    EXPECT_EQ(p.spans(0), "2-5 5.5-8 9-10");

    MCommandBuilder builder(p.root);
    ASSERT_TRUE(eventHandler().pasteEvents(&builder, p.context(1), copy, MRange(10, 12),
                                           MEventHandler::kPasteContainer, 0, nullptr));
    ASSERT_TRUE(builder.commit(u"Paste"));
    EXPECT_EQ(p.spans(1), "10-11 11.5-12");
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.spans(1), "");
    ASSERT_TRUE(p.history()->redo());
    EXPECT_EQ(p.spans(1), "10-11 11.5-12");
    // The copies in the track are not the transfer's events.
    EXPECT_NE(p.node(1)->getEventAt(0), first);
    copy->release();

    // Split at the borders, wholly inside, and nothing to copy.
    MTransferTrack* split =
        eventHandler().copyRange(p.context(0), 4, 2, MEventHandler::kCopySplitAtBorders, 0, nullptr);
    ASSERT_NE(split, nullptr);
    EXPECT_DOUBLE_EQ(split->getFirstEvent()->getLength(), 1.0);
    split->release();
    EXPECT_EQ(eventHandler().copyRange(p.context(0), 4, 2, MEventHandler::kCopyWhollyInside, 0, nullptr),
              nullptr);
    EXPECT_EQ(eventHandler().copyRange(p.context(0), 10.5, 2, 0, 0, nullptr), nullptr);
}

// A copy made on a track that counts in samples, pasted into a track that counts in seconds,
// keeps every event that starts inside the range, each where it lay after the range start.
TEST(RangeCopy, aPasteIntoATrackOfOtherUnitsKeepsEveryEventOfTheRange) {
    HandlerProject p(2);
    p.node(0)->setTimeDomain(TTimeDomain(TTimeDomain::kSamples, 1000.0));
    p.add(0, 500, 200);  // 0.5 s
    p.add(0, 1500, 200); // 1.5 s
    MTransferTrack* copy = eventHandler().copyRange(p.context(0), 0, 2, 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->countEvents(), 2);
    MCommandBuilder builder(p.root);
    ASSERT_TRUE(eventHandler().pasteEvents(&builder, p.context(1), copy, MRange(10, 12),
                                           MEventHandler::kPasteContainer, 0, nullptr));
    ASSERT_TRUE(builder.commit(u"Paste"));
    MContext* destination = p.context(1);
    ASSERT_EQ(p.node(1)->getEventCount(), 2);
    EXPECT_NEAR(destination->getEventStart(p.node(1)->getEventAt(0)), 10.5, 1e-9);
    EXPECT_NEAR(destination->getEventStart(p.node(1)->getEventAt(1)), 11.5, 1e-9);
    // Their lengths count in the destination's units too: 0.2 s each, not 200 s.
    EXPECT_NEAR(destination->getEventLength(p.node(1)->getEventAt(0)), 0.2, 1e-9);
    EXPECT_NEAR(destination->getEventLength(p.node(1)->getEventAt(1)), 0.2, 1e-9);
    copy->release();
    p.history()->clear();
    p.node(0)->setTimeDomain(gSecondsDomain);
}

// A split of selected events only also splits, at the range start, the other members of their
// virtual groups in the same node, and leaves events outside the groups alone.
TEST(EventHandlerRanges, splitOfSelectedEventsTakesTheirGroupMatesAlong) {
    HandlerProject p;
    MEvent* chosen = p.add(0, 2, 4, MEvent::kSelected);
    MEvent* mate = p.add(0, 4, 3);
    p.add(0, 4.5, 3);
    MVirtualGroupEvent* group = p.root->newVirtualGroup(u"Mates");
    ASSERT_TRUE(group->getDataNode()->addEvent(chosen));
    ASSERT_TRUE(group->getDataNode()->addEvent(mate));
    MCommandBuilder builder(p.root);
    ASSERT_TRUE(eventHandler().splitRange(&builder, p.context(0), 5, 0, false, true));
    ASSERT_TRUE(commitAndFinish(builder, u"Split"));
    EXPECT_EQ(p.spans(0), "2-5 4-5 4.5-7.5 5-6 5-7");
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.spans(0), "2-6 4-7 4.5-7.5");
}

// Mute, content copy and the plain answers of the base handler.
TEST(EventHandlerRanges, eventEditsAndBaseAnswers) {
    HandlerProject p;
    MEvent* plain = p.add(0, 1, 1);
    MEvent* locked = p.add(0, 3, 1, MEvent::kFullEditLock);
    MContext* c = p.context(0);
    MCommandBuilder builder(p.root);
    EXPECT_FALSE(eventHandler().muteEvent(&builder, c, locked, true));
    EXPECT_TRUE(builder.isEmpty());
    ASSERT_TRUE(eventHandler().muteEvent(&builder, c, plain, true));
    ASSERT_TRUE(builder.commit(u"Mute"));
    EXPECT_TRUE(plain->isMuted());
    ASSERT_TRUE(p.history()->undo());
    EXPECT_FALSE(plain->isMuted());

    EXPECT_FALSE(eventHandler().copyContent(&builder, c, plain));
    EXPECT_TRUE(eventHandler().canSplit(plain));
    EXPECT_FALSE(eventHandler().canSplit(locked));
    EXPECT_FALSE(eventHandler().canOpenContent(plain));
    EXPECT_TRUE(isContextObjectTrack(c));
    EXPECT_FALSE(isContextObjectTrack(p.rootContext));
    EXPECT_FALSE(isImplicitlySelected(plain, c));
    EXPECT_DOUBLE_EQ(eventHandler().getEventLength(c, plain), 1.0);
    MEvent* placed = eventHandler().eventForObject(c, plain, 7.0);
    EXPECT_EQ(placed, plain);
    EXPECT_DOUBLE_EQ(c->getEventStart(plain), 7.0);
    EXPECT_EQ(eventHandler().eventForObject(c, p.trackList, 1.0), nullptr);
}

// A failing copy releases every copy made so far and leaves the destination empty.
TEST(RangeCopy, copyEventsReleasesItsCopiesWhenOneFails) {
    HandlerProject p;
    MEvent* good = p.add(0, 1, 1);
    auto* bad = new Uncopyable(3, 1);
    ASSERT_TRUE(p.node(0)->addEvent(bad));
    CmArray source;
    source.add(good);
    source.add(bad);
    MEventList destination;
    EXPECT_FALSE(eventHandler().copyEvents(p.root, &source, &destination, 0, false));
    EXPECT_EQ(destination.count(), 0);

    // The copies remember their source when asked.
    CmArray one;
    one.add(good);
    MEventList marked;
    marked.setOwnership(CmContainer::kOwning);
    ASSERT_TRUE(eventHandler().copyEvents(p.root, &one, &marked, 0, true));
    ASSERT_EQ(marked.count(), 1);
    auto* copy = castToMEvent(marked.getHead());
    EXPECT_NE(copy, good);
    FIntIDAttribute* mark = copy->findAttribute(EventAttributes::kCopySource);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getObject(), good);
}

// Copying in mode 2 shares content only where it appears in more than one place of the project:
// a part whose node has a second user outside the project (a removed copy the history keeps) is
// copied as in mode 0, so the copy is made.
class HandlerCopyPart : public MPartEvent {
public:
    FOBJECT_TYPE(HandlerCopyPart, MPartEvent)
    HandlerCopyPart() = default;
    HandlerCopyPart(const HandlerCopyPart& other) : MPartEvent(other) {}
    CmObject* clone() const override { return new HandlerCopyPart(*this); }
    int32 getStackingKind() const override { return kStackByVertical; }
};

TEST(RangeCopy, modeTwoCountsThePlacesInTheProjectNotTheUsers) {
    HandlerProject p;
    auto* content = new MListNode(u"Content");
    auto* placed = new HandlerCopyPart;
    placed->setDataNode(content);
    ASSERT_TRUE(p.node(0)->addEvent(placed));
    auto* outside = new HandlerCopyPart;
    outside->setDataNode(content);
    EXPECT_EQ(content->countInstances(), 1);

    CmArray source;
    source.add(placed);
    MEventList copies;
    copies.setOwnership(CmContainer::kOwning);
    ASSERT_TRUE(eventHandler().copyEvents(p.root, &source, &copies, 2, false));
    ASSERT_EQ(copies.count(), 1);
    auto* copy = castToMEvent(copies.getHead());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDataNode(), content);
    copies.removeAll();
    outside->release();
    content->release();
}

// Unbound switches read false and ignore writes; bound ones read and write the preference's byte.
TEST(EditSwitches, readFalseUntilBoundThenFollowThePreference) {
    for (EditSwitch which :
         {EditSwitch::kDeleteOverlaps, EditSwitch::kPartNameToTrack, EditSwitch::kAutomationFollowsEvents}) {
        SCOPED_TRACE(int(which));
        bindEditSwitch(which, nullptr);
        setEditSwitch(which, true);
        EXPECT_FALSE(getEditSwitch(which));
        uint8 flag = 1;
        bindEditSwitch(which, &flag);
        EXPECT_TRUE(getEditSwitch(which));
        setEditSwitch(which, false);
        EXPECT_EQ(flag, 0);
        bindEditSwitch(which, nullptr);
    }
    uint8 on = 1;
    bindEditSwitch(EditSwitch::kDeleteOverlaps, &on);
    EXPECT_TRUE(eventHandler().deleteOverlaps());
    bindEditSwitch(EditSwitch::kDeleteOverlaps, nullptr);
    EXPECT_FALSE(eventHandler().deleteOverlaps());
}

// The transfer track owns its events, refuses one already in a list and copies deeply.
TEST(TransferTrack, ownsItsEventsAndCopiesThem) {
    HandlerProject p;
    MEvent* held = p.add(0, 1, 1);
    MTransferTrack transfer(p.context(0), 3, 8);
    EXPECT_EQ(transfer.getSourceTrack(), p.tracks[0]);
    EXPECT_EQ(transfer.getSourceIndex(), 3);
    EXPECT_EQ(transfer.getPrototype(), nullptr) << "a track with content makes no empty copy";
    EXPECT_FALSE(transfer.add(held));
    EXPECT_FALSE(transfer.add(nullptr));
    EXPECT_TRUE(transfer.add(new Piece(0, 2)));
    auto* copy = static_cast<MTransferTrack*>(transfer.clone());
    ASSERT_EQ(copy->countEvents(), 1);
    EXPECT_NE(copy->getFirstEvent(), transfer.getFirstEvent());
    EXPECT_DOUBLE_EQ(copy->getFirstEvent()->getLength(), 2.0);
    EXPECT_EQ(castToMTransferTrack(copy), copy);
    EXPECT_EQ(castToMTransferTrack(held), nullptr);
    copy->release();
}

} // namespace

namespace {

// A track that keeps itself out of the project's range edits.
class HandlerExcludedTrack : public MTrackEvent {
public:
    using MTrackEvent::MTrackEvent;
    bool excludesFromRangeEdits() const override { return true; }
};

} // namespace

// A range delete through a shuffling builder closes the range: the events after it move back by
// its length once the removals ran; without shuffle the gap stays. The builder's shuffle is as it
// was afterwards.
TEST(EventHandlerRanges, aShufflingDeleteClosesTheRange) {
    struct Case {
        bool shuffle;
        const char* after;
    };
    const Case cases[] = {{true, "1-2 3-4 4-5 7-8"}, {false, "1-2 3-4 6-7 9-10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shuffle);
        HandlerProject p;
        p.add(0, 1, 1);
        p.add(0, 3, 4);
        p.add(0, 9, 1);
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root, nullptr, c.shuffle);
        ASSERT_TRUE(eventHandler().deleteRange(&builder, p.context(0), 4, 2, false));
        EXPECT_EQ(builder.isShuffling(), c.shuffle);
        ASSERT_TRUE(commitAndFinish(builder, u"Delete Time"));
        EXPECT_EQ(p.spans(0), c.after);
        p.expectUndoGivesBack(before);
    }
}

// With "Delete Overlaps" on, a paste clears what the pasted events cover, after every insert
// (one removal for all copies); flag 0x80 keeps the overlaps, and so does the switch off.
TEST(RangeCopy, aPasteDeletesWhatThePastedEventsCover) {
    struct Case {
        const char* name;
        bool switchOn;
        int32 flags;
        const char* after;
    };
    const Case cases[] = {
        {"switch on", true, 0, "10-11 11-11.5 11.5-12 12-14"},
        {"switch on, overlaps kept", true, MEventHandler::kPasteKeepOverlaps,
         "10-11 10.5-11.5 11.5-12 11.8-14"},
        {"switch off", false, 0, "10-11 10.5-11.5 11.5-12 11.8-14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8 deleteOverlaps = c.switchOn ? 1 : 0;
        bindEditSwitch(EditSwitch::kDeleteOverlaps, &deleteOverlaps);
        HandlerProject p(2);
        p.add(0, 4, 1);
        p.add(0, 5.5, 0.5);
        p.add(1, 10.5, 1);
        p.add(1, 11.8, 2.2);
        MTransferTrack* copy = eventHandler().copyRange(p.context(0), 4, 2, 0, 0, nullptr);
        ASSERT_NE(copy, nullptr);
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root);
        ASSERT_TRUE(eventHandler().pasteEvents(&builder, p.context(1), copy, MRange(10, 12),
                                               MEventHandler::kPasteContainer | c.flags, 0, nullptr));
        ASSERT_TRUE(commitAndFinish(builder, u"Paste"));
        EXPECT_EQ(p.spans(1), c.after);
        p.expectUndoGivesBack(before);
        copy->release();
        bindEditSwitch(EditSwitch::kDeleteOverlaps, nullptr);
    }
    // A single pasted event clears its span in the same way.
    uint8 on = 1;
    bindEditSwitch(EditSwitch::kDeleteOverlaps, &on);
    HandlerProject p;
    p.add(0, 2, 4);
    auto* single = new Piece(0, 1);
    MCommandBuilder builder(p.root);
    ASSERT_TRUE(eventHandler().pasteEvents(&builder, p.context(0), single, MRange(3, 4), 0, 0, nullptr));
    single->release();
    ASSERT_TRUE(commitAndFinish(builder, u"Paste"));
    EXPECT_EQ(p.spans(0), "2-3 3-4 4-6");
    bindEditSwitch(EditSwitch::kDeleteOverlaps, nullptr);
}

// A track that excludes itself from range edits is passed by (and the walk goes on into what it
// holds); the other tracks are edited.
TEST(RangeVisitors, aTrackThatExcludesItselfIsPassedBy) {
    HandlerProject p;
    p.add(0, 2, 8);
    auto* node = new MListNode(u"Excluded");
    auto* excluded = new HandlerExcludedTrack(node);
    node->release();
    ASSERT_TRUE(p.trackList->addEvent(excluded));
    node->setRoot(p.root);
    ASSERT_TRUE(node->addEvent(new Piece(2, 8)));
    MCommandBuilder builder(p.root);
    MDeleteRangeVisitor visitor(&builder, 4, 2, false);
    EXPECT_EQ(visitor.visit(excluded, p.rootContext), MTrackVisitor::kDescend);
    EXPECT_TRUE(applyRangeVisitor(p.root, visitor));
    ASSERT_TRUE(commitAndFinish(builder, u"Delete Time"));
    EXPECT_EQ(p.spans(0), "2-4 6-10");
    ASSERT_EQ(node->getEventCount(), 1);
    EXPECT_DOUBLE_EQ(node->getEventAt(0)->getLength(), 8.0);
}

// Copy and paste of a range, cut time and insert time over a project of three tracks: each edit
// is one step of the history under its title; undo gives back the stored project byte for byte
// and redo the edited one, twice over.
TEST(RangeVisitors, rangeEditsAreOneUndoStepThatRestoresTheStoredProject) {
    using Edit = std::function<bool(HandlerProject&, MCommandBuilder&)>;
    struct Case {
        const char16* title;
        Edit edit;
    };
    const Case cases[] = {
        {u"Paste",
         [](HandlerProject& p, MCommandBuilder& b) {
             MTransferTrack* copy = eventHandler().copyRange(p.context(0), 3, 4, 0, 0, nullptr);
             if (!copy) return false;
             const bool pasted = eventHandler().pasteEvents(&b, p.context(2), copy, MRange(20, 24),
                                                            MEventHandler::kPasteContainer, 0, nullptr);
             copy->release();
             return pasted;
         }},
        {u"Cut Time",
         [](HandlerProject& p, MCommandBuilder& b) {
             MCutTimeVisitor visitor(&b, 4, 2, false);
             return applyRangeVisitor(p.root, visitor);
         }},
        {u"Insert Time",
         [](HandlerProject& p, MCommandBuilder& b) {
             MInsertTimeVisitor visitor(&b, 4, 3, false);
             return applyRangeVisitor(p.root, visitor);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.title).text8());
        HandlerProject p(3);
        for (int t = 0; t < 3; t++) {
            p.add(t, 1, 2);
            p.add(t, 3.5 + t, 3);
            p.add(t, 9, 1);
        }
        p.history()->clear();
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root);
        ASSERT_TRUE(c.edit(p, builder));
        ASSERT_TRUE(commitAndFinish(builder, c.title));
        ASSERT_NE(p.history()->getUndoAction(), nullptr);
        EXPECT_EQ(String(p.history()->getUndoAction()->getTitle()), String(c.title));
        const std::string after = p.storedTree();
        EXPECT_NE(after, before);
        for (int round = 0; round < 2; round++) {
            ASSERT_TRUE(p.history()->undo());
            EXPECT_EQ(p.history()->getUndoAction(), nullptr);
            EXPECT_EQ(p.storedTree(), before);
            ASSERT_TRUE(p.history()->redo());
            EXPECT_EQ(p.storedTree(), after);
        }
    }
}

// Copies of the members of a virtual group, made through one group map, join one new group named
// like it beside the transfer; pasted through a map of the destination project they join one new
// group of the project, which comes and goes with the paste's undo and redo.
TEST(RangeCopy, copiesJoinTheMappedVirtualGroups) {
    HandlerProject p(4);
    MEvent* a = p.add(0, 4, 1);
    MEvent* b = p.add(1, 4.5, 1);
    MEvent* loose = p.add(1, 5.6, 0.2);
    MVirtualGroupEvent* group = handlerEditableGroup(p.root, u"Drums", a, b);

    VirtualGroupMap copyMap;
    MTransferTrack* first = eventHandler().copyRange(p.context(0), 4, 2, 0, 0, &copyMap);
    MTransferTrack* second = eventHandler().copyRange(p.context(1), 4, 2, 0, 0, &copyMap);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(copyMap.countPairs(), 1);
    EXPECT_EQ(copyMap.getSource(0), group);
    MVirtualGroupEvent* carried = copyMap.getTarget(0);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(String(carried->getName()), String(u"Drums"));
    EXPECT_TRUE(carried->getGroup()->contains(first->getFirstEvent()));
    EXPECT_TRUE(carried->getGroup()->contains(second->getFirstEvent()));
    EXPECT_EQ(carried->getGroup()->getEventCount(), 2);
    // The source group is as it was; the loose event's copy joined nothing.
    EXPECT_EQ(group->getGroup()->getEventCount(), 2);
    EXPECT_EQ(p.root->findVirtualGroup(loose), nullptr);

    const std::string before = p.storedTree();
    {
        VirtualGroupMap pasteMap(p.root);
        pasteMap.addSourceGroup(carried);
        MCommandBuilder builder(p.root);
        ASSERT_TRUE(eventHandler().pasteEvents(&builder, p.context(2), first, MRange(20, 22),
                                               MEventHandler::kPasteContainer, 0, &pasteMap));
        ASSERT_TRUE(eventHandler().pasteEvents(&builder, p.context(3), second, MRange(20, 22),
                                               MEventHandler::kPasteContainer, 0, &pasteMap));
        ASSERT_TRUE(builder.commit(u"Paste"));
    }
    ReplaceBatch::finish();
    ASSERT_EQ(p.node(2)->getEventCount(), 1);
    ASSERT_EQ(p.node(3)->getEventCount(), 2);
    MEvent* pastedA = p.node(2)->getEventAt(0);
    MEvent* pastedB = p.node(3)->getEventAt(0);
    MVirtualGroupEvent* joined = p.root->findVirtualGroup(pastedA);
    ASSERT_NE(joined, nullptr);
    EXPECT_NE(joined, group);
    EXPECT_EQ(p.root->findVirtualGroup(pastedB), joined);
    EXPECT_EQ(p.root->findVirtualGroup(p.node(3)->getEventAt(1)), nullptr);
    EXPECT_EQ(joined->getGroup()->getEventCount(), 2);
    const std::string after = p.storedTree();
    for (int round = 0; round < 2; round++) {
        p.expectUndoGivesBack(before);
        EXPECT_EQ(p.root->getVirtualGroups().getHead(), group);
        EXPECT_EQ(group->getNext(), nullptr);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.storedTree(), after);
        EXPECT_EQ(p.root->findVirtualGroup(pastedA), joined);
    }
    first->release();
    second->release();
}

// Moving an edge through a shuffling builder moves the events that follow along.
TEST(EventHandlerRanges, edgeMovesThroughAShufflingBuilderMoveTheFollowingEvents) {
    struct Case {
        const char* name;
        int32 flags;
        double to;
        const char* after;
    };
    const Case cases[] = {
        {"size the end later", MEventHandler::kMoveSize | MEventHandler::kMoveEnd, 8, "2-8 9-10"},
        {"size the end earlier", MEventHandler::kMoveSize | MEventHandler::kMoveEnd, 5, "2-5 6-7"},
        // The event grows by 1 at its start, then it and what follows shift by the growth: it keeps
        // its place and the rest makes room.
        {"size the start earlier", MEventHandler::kMoveSize, 1, "2-7 8-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        MEvent* event = p.add(0, 2, 4);
        p.add(0, 7, 1);
        MCommandBuilder builder(p.root, nullptr, true);
        ASSERT_TRUE(eventHandler().moveEventTo(c.flags, event, p.context(0), &builder, c.to));
        ASSERT_TRUE(builder.commit(u"Size"));
        EXPECT_EQ(p.spans(0), c.after);
    }
}

// A range delete over every track, with a virtual group whose one member lies inside the range
// and whose other reaches into it on another track: removing the first takes its partner along,
// and the partner's own track leaves it to that removal instead of cutting it as well (which
// could not be done to an event already gone, and would fail the whole edit).
TEST(RangeVisitors, aGroupPartnerRemovedWithItsMateIsNotCutAgain) {
    using Make = std::function<MRangeVisitor*(MCommandBuilder*)>;
    struct Case {
        const char* name;
        Make make;
        const char* secondAfter;
    };
    const Case cases[] = {
        {"delete range", [](MCommandBuilder* b) { return new MDeleteRangeVisitor(b, 4, 2, false); }, "8-9"},
        {"cut time", [](MCommandBuilder* b) { return new MCutTimeVisitor(b, 4, 2, false); }, "6-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p(2);
        MEvent* inside = p.add(0, 4.5, 1);
        MEvent* reaching = p.add(1, 3, 2);
        p.add(1, 8, 1);
        handlerEditableGroup(p.root, u"Pair", inside, reaching);
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root);
        MRangeVisitor* visitor = c.make(&builder);
        EXPECT_TRUE(applyRangeVisitor(p.root, *visitor));
        delete visitor;
        ASSERT_TRUE(commitAndFinish(builder, u"Delete Time"));
        EXPECT_EQ(p.spans(0), "");
        EXPECT_EQ(p.spans(1), c.secondAfter);
        EXPECT_EQ(p.root->getVirtualGroups().getHead(), nullptr);
        p.expectUndoGivesBack(before);
    }
}

namespace {

// A piece whose content starts at an offset into it, so the edge edits show whether the content
// stays in place or goes along with the edge.
class HandlerOffsetPiece : public Piece {
public:
    FOBJECT_TYPE(HandlerOffsetPiece, Piece)
    HandlerOffsetPiece(double at, double span, double from) : Piece(at, span), offset(from) {}
    HandlerOffsetPiece(const HandlerOffsetPiece& other) : Piece(other), offset(other.offset) {}
    CmObject* clone() const override { return new HandlerOffsetPiece(*this); }
    void setOffset(double value) override { offset = value; }
    double getOffset() const override { return offset; }
    double offset;
};

} // namespace

// Moving an edge to a position moves only that edge: sizing keeps the content where it lies,
// moving takes the content along with the edge. An event at 10 s, 4 s long, offset 1 s; one undo
// step gives back the stored project.
TEST(EventHandlerRanges, edgeMovesKeepTheOtherEdgeAndSayWhereTheContentGoes) {
    struct Case {
        const char* name;
        int32 flags;
        double to;
        double start, length, offset;
    };
    const Case cases[] = {
        {"size the start", MEventHandler::kMoveSize, 12, 12, 2, 3},
        {"move the start", 0, 12, 12, 2, 1},
        {"size the end", MEventHandler::kMoveSize | MEventHandler::kMoveEnd, 16, 10, 6, 1},
        {"move the end", MEventHandler::kMoveEnd, 16, 10, 6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        auto* event = new HandlerOffsetPiece(10, 4, 1);
        ASSERT_TRUE(p.node(0)->addEvent(event));
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root);
        ASSERT_TRUE(eventHandler().moveEventTo(c.flags, event, p.context(0), &builder, c.to));
        ASSERT_TRUE(builder.commit(u"Move"));
        EXPECT_DOUBLE_EQ(event->getStart(), c.start);
        EXPECT_DOUBLE_EQ(event->getLength(), c.length);
        EXPECT_DOUBLE_EQ(event->getOffset(), c.offset);
        p.expectUndoGivesBack(before);
        EXPECT_DOUBLE_EQ(event->getOffset(), 1);
    }
}

// A range split makes no cut closer than the builder's split margin (0.0001 s) to an edge of an
// event: a range start that close cuts only at the range end, a range end that close is left out.
// Every split is one undo step back to the stored project.
TEST(EventHandlerRanges, aRangeSplitCutsNoSliverOffAnEdge) {
    struct Case {
        const char* name;
        double start, length;
        const char* after;
    };
    const Case cases[] = {
        {"both ends inside", 3, 2, "2-3 3-5 5-6"},
        {"a position 0.00005 s after the start", 2.00005, 0, "2-6"},
        {"a range starting 0.00005 s after the start", 2.00005, 2, "2-4.00005 4.00005-6"},
        {"a range ending 0.00005 s before the end", 3, 2.99995, "2-3 3-6"},
        {"a range ending 0.0002 s before the end", 3, 2.9998, "2-3 3-5.9998 5.9998-6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        p.add(0, 2, 4);
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root);
        ASSERT_TRUE(eventHandler().splitRange(&builder, p.context(0), c.start, c.length, false, false));
        if (builder.isEmpty()) {
            EXPECT_EQ(p.spans(0), c.after);
            continue;
        }
        ASSERT_TRUE(commitAndFinish(builder, u"Split"));
        EXPECT_EQ(p.spans(0), c.after);
        p.expectUndoGivesBack(before);
    }
}

// A split of a group member also takes along a mate in the same track that the range start does
// not cut: the mate is replaced by a copy of itself that joins the new group covering its time,
// with the right piece of the member, so the group keeps it.
TEST(EventHandlerRanges, aGroupMateBeyondTheSplitStaysGroupedWithTheRightPiece) {
    HandlerProject p;
    MEvent* chosen = p.add(0, 2, 4, MEvent::kSelected);
    MEvent* mate = p.add(0, 7, 1);
    handlerEditableGroup(p.root, u"Mates", chosen, mate);
    const std::string before = p.storedTree();
    MCommandBuilder builder(p.root);
    ASSERT_TRUE(eventHandler().splitRange(&builder, p.context(0), 5, 0, false, true));
    ASSERT_TRUE(commitAndFinish(builder, u"Split"));
    ASSERT_EQ(p.spans(0), "2-5 5-6 7-8");
    MEvent* left = p.node(0)->getEventAt(0);
    MEvent* right = p.node(0)->getEventAt(1);
    MEvent* later = p.node(0)->getEventAt(2);
    MVirtualGroupEvent* rightGroup = p.root->findVirtualGroup(right);
    ASSERT_NE(rightGroup, nullptr);
    EXPECT_EQ(p.root->findVirtualGroup(later), rightGroup);
    EXPECT_NE(p.root->findVirtualGroup(left), rightGroup);
    p.expectUndoGivesBack(before);
}

namespace {

// A part for the range pastes; with ownContent its copies get a copy of its content, else they
// share it.
class HandlerPastedPart : public MPartEvent {
public:
    FOBJECT_TYPE(HandlerPastedPart, MPartEvent)
    explicit HandlerPastedPart(bool ownContent) : ownContent(ownContent) {}
    HandlerPastedPart(const HandlerPastedPart& other) : MPartEvent(other), ownContent(other.ownContent) {
        if (!ownContent || !other.getContentNode()) return;
        auto* own = static_cast<MDataNode*>(other.getContentNode()->clone());
        setContentNode(own);
        own->release();
    }
    CmObject* clone() const override { return new HandlerPastedPart(*this); }
    int32 getStackingKind() const override { return kStackByVertical; }
    bool ownContent;
};

} // namespace

// A part copied from a track in samples and pasted into a track in seconds keeps its place and
// length in project time, and so does the event inside it. A copy with content of its own brings
// that content into seconds (the part's length changes domain with it); content shared with the
// source part stays in samples, as the source keeps it. One undo step takes the paste back.
TEST(RangeCopy, aPastedPartMovesItsOwnContentIntoTheDestinationsDomain) {
    struct Case {
        const char* name;
        bool ownContent;
        int32 pastedDomain;
    };
    const Case cases[] = {
        {"content of its own", true, TTimeDomain::kSeconds},
        {"shared content", false, TTimeDomain::kSamples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p(2);
        const TTimeDomain samples(TTimeDomain::kSamples, 1000.0);
        p.node(0)->setTimeDomain(samples);
        auto* part = new HandlerPastedPart(c.ownContent);
        part->setStart(500); // 0.5 s
        part->setLength(400);
        auto* content = new MPartNode(u"Content");
        content->setTimeDomain(samples);
        part->setContentNode(content);
        content->release();
        content->addEvent(new Piece(100, 200)); // 0.1 s into the part, 0.2 s long
        ASSERT_TRUE(p.node(0)->addEvent(part));
        MTransferTrack* copy = eventHandler().copyRange(p.context(0), 0, 2, 0, 0, nullptr);
        ASSERT_NE(copy, nullptr);
        const std::string before = p.storedTree();

        MCommandBuilder builder(p.root);
        ASSERT_TRUE(eventHandler().pasteEvents(&builder, p.context(1), copy, MRange(10, 12),
                                               MEventHandler::kPasteContainer, 0, nullptr));
        ASSERT_TRUE(builder.commit(u"Paste"));
        ASSERT_EQ(p.node(1)->getEventCount(), 1);
        MEvent* pasted = p.node(1)->getEventAt(0);
        MContext* destination = p.context(1);
        EXPECT_NEAR(destination->getEventStart(pasted), 10.5, 1e-9);
        EXPECT_NEAR(destination->getEventLength(pasted), 0.4, 1e-9);
        MDataNode* inner = pasted->getDataNode();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getTimeDomain().type, c.pastedDomain);
        ASSERT_EQ(inner->getEventCount(), 1);
        auto* inside = new MContext(destination, pasted);
        EXPECT_NEAR(inside->getEventStart(inner->getEventAt(0)), 10.6, 1e-9);
        EXPECT_NEAR(inside->getEventLength(inner->getEventAt(0)), 0.2, 1e-9);
        inside->release();
        // The source part keeps its content in samples.
        EXPECT_TRUE(content->getTimeDomain().isSameAs(samples));
        const std::string after = p.storedTree();
        p.expectUndoRedo(before, after);
        copy->release();
        p.history()->clear();
        p.node(0)->setTimeDomain(gSecondsDomain);
    }
}

// A range delete or cut through a member of a virtual group replaces it by its pieces in its group:
// the group keeps its member on the other track and holds the pieces instead of the member. Undo
// gives the member back to the group, redo the pieces.
TEST(EventHandlerRanges, piecesOfAGroupMemberTakeItsPlaceInTheGroup) {
    using Edit = std::function<bool(MCommandBuilder*, MContext*)>;
    struct Case {
        const char* name;
        Edit edit;
        const char* after;
    };
    const Case cases[] = {
        {"delete range over the middle",
         [](MCommandBuilder* b, MContext* c) { return eventHandler().deleteRange(b, c, 4, 2, false); },
         "3-4 6-7"},
        {"delete range over the start",
         [](MCommandBuilder* b, MContext* c) { return eventHandler().deleteRange(b, c, 2, 3, false); },
         "5-7"},
        {"cut time over the middle",
         [](MCommandBuilder* b, MContext* c) { return eventHandler().cutTime(b, c, 4, 2, false, false); },
         "3-4 4-5"},
        {"cut time over the start",
         [](MCommandBuilder* b, MContext* c) { return eventHandler().cutTime(b, c, 2, 3, false, false); },
         "2-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p(2);
        MEvent* member = p.add(0, 3, 4);
        MEvent* mate = p.add(1, 10, 1);
        MVirtualGroupEvent* group = handlerEditableGroup(p.root, u"Pair", member, mate);
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root);
        ASSERT_TRUE(c.edit(&builder, p.context(0)));
        ASSERT_TRUE(commitAndFinish(builder, u"Delete"));
        ASSERT_EQ(p.spans(0), c.after);
        const std::string after = p.storedTree();
        for (int round = 0; round < 2; round++) {
            EXPECT_EQ(p.root->findVirtualGroup(mate), group);
            for (int32 i = 0; i < p.node(0)->getEventCount(); i++)
                EXPECT_EQ(p.root->findVirtualGroup(p.node(0)->getEventAt(i)), group);
            EXPECT_EQ(group->getGroup()->getEventCount(), p.node(0)->getEventCount() + 1);
            EXPECT_FALSE(group->getGroup()->contains(member));
            p.expectUndoGivesBack(before);
            EXPECT_EQ(p.root->findVirtualGroup(member), group);
            EXPECT_EQ(p.root->findVirtualGroup(mate), group);
            EXPECT_EQ(group->getGroup()->getEventCount(), 2);
            ASSERT_TRUE(p.history()->redo());
            ReplaceBatch::finish();
            EXPECT_EQ(p.storedTree(), after);
        }
    }
}

// A crop through a shuffling builder closes the gaps it cuts: the cropped event keeps its start
// and what follows closes up to its new end; without shuffle the others stay where they are.
// One undo step gives back the stored project.
TEST(EventHandlerRanges, aShufflingCropClosesTheGapsItCuts) {
    struct Case {
        const char* name;
        bool shuffle;
        double start, length;
        const char* after;
    };
    const Case cases[] = {
        {"both edges, shuffling", true, 3, 2, "2-4 6-7"},
        {"both edges", false, 3, 2, "3-5 8-9"},
        {"the start edge, shuffling", true, 3, 4, "2-5 7-8"},
        {"the end edge, shuffling", true, 1, 3, "2-4 6-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerProject p;
        p.add(0, 2, 4);
        p.add(0, 8, 1);
        const std::string before = p.storedTree();
        MCommandBuilder builder(p.root, nullptr, c.shuffle);
        ASSERT_TRUE(eventHandler().cropRange(&builder, p.context(0), c.start, c.length, false));
        ASSERT_TRUE(builder.commit(u"Crop"));
        EXPECT_EQ(p.spans(0), c.after);
        p.expectUndoGivesBack(before);
    }
}
