// The marker track: the next free IDs of each kind, renumbering by time (all or nothing),
// storing and locating markers, ID clashes of markers that join the track, the transport's view
// of the markers and the time-domain change.
#include "sequencer/model/markers/mmarkertrackevent.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/markers/filteredmarkerlist.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkeridcommand.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/ui/commands/gaction.h"
#include "tests/support/model/markerattributedefaults.h"
#include "tests/support/model/markerproject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using markertest::Kind;
using markertest::MarkerProject;

namespace {

struct TrackMarkerSpec {
    Kind kind;
    double start;
    int32 id;
    double length;
};

// The markers in the order given (the node keeps them in time order).
std::vector<MMarkerEvent*> fillMarkerTrack(MarkerProject& p, const std::vector<TrackMarkerSpec>& markers) {
    std::vector<MMarkerEvent*> made;
    for (const TrackMarkerSpec& m : markers) made.push_back(p.put(m.kind, m.start, m.id, m.length));
    return made;
}

} // namespace

TEST(MarkerTrack, theRootsTrackIsAMarkerTrackThatIsNeverDuplicated) {
    MarkerProject p;
    ASSERT_NE(p.track, nullptr);
    ASSERT_NE(p.node(), nullptr);
    EXPECT_EQ(p.track->duplicate(0), nullptr);
    EXPECT_EQ(p.track->duplicate(1), nullptr);
    EXPECT_TRUE(p.track->activate());
    EXPECT_TRUE(p.track->deactivate());
    EXPECT_TRUE(p.track->getEventObject()->isKind("MARKER"));
    EXPECT_TRUE(p.track->getEventObject()->isKind("track"));
    EXPECT_NE(p.track->getFlags() & MMarkerTrackEvent::kMarkerTrackEventFlag, 0u);
}

// The smallest free ID of each kind; IDs out of 1..n+1 do not block anything, and the kinds
// are numbered apart.
TEST(MarkerTrack, nextFreeIdsPerKind) {
    struct Case {
        const char* behaviour;
        std::vector<TrackMarkerSpec> markers;
        int32 position;
        int32 cycle;
    };
    const std::vector<Case> cases = {
        {"an empty track", {}, 1, 1},
        {"cycle 1 and 2, position 1 and 3",
         {{Kind::Cycle, 0, 1, 2},
          {Kind::Cycle, 5, 2, 1},
          {Kind::Position, 1, 1, 0},
          {Kind::Position, 2, 3, 0}},
         2,
         3},
        {"IDs 0, -5 and 1000 block nothing",
         {{Kind::Position, 1, 0, 0}, {Kind::Position, 2, -5, 0}, {Kind::Position, 3, 1000, 0}},
         1,
         1},
        {"1, 2 and 4 give 3",
         {{Kind::Position, 1, 1, 0}, {Kind::Position, 2, 2, 0}, {Kind::Position, 3, 4, 0}},
         3,
         1},
        {"the older zero-length kind counts as a position marker", {{Kind::Older, 1, 1, 0}}, 2, 1},
    };
    for (const Case& c : cases) {
        MarkerProject p;
        fillMarkerTrack(p, c.markers);
        EXPECT_EQ(p.track->nextPositionMarkerId(), c.position) << c.behaviour;
        EXPECT_EQ(p.track->nextCycleMarkerId(), c.cycle) << c.behaviour;
    }
    MarkerProject p;
    fillMarkerTrack(p, {{Kind::Position, 1, 0, 0}, {Kind::Position, 2, -5, 0}, {Kind::Position, 3, 1000, 0}});
    for (int32 id = 1; id <= 4; ++id) EXPECT_TRUE(p.track->isPositionIdFree(id)) << id;
}

// Renumbering gives 1..n in time order as one undo step that undoes exactly; equal IDs do not
// disturb it, equal starts keep the node's order, and a locked swap partner leaves every ID as
// it was.
TEST(MarkerTrack, renumberingByTimeIsOneStepAndAllOrNothing) {
    struct Case {
        const char* behaviour;
        std::vector<TrackMarkerSpec> markers;
        int32 locked; // index of a marker made immovable, -1 none
        std::vector<int32> expected;
        bool done;
    };
    const std::vector<Case> cases = {
        {"10 s (7), 2 s (1), 5 s (1)",
         {{Kind::Position, 10, 7, 0}, {Kind::Position, 2, 1, 0}, {Kind::Position, 5, 1, 0}},
         -1,
         {3, 1, 2},
         true},
        {"distinct IDs undo exactly",
         {{Kind::Position, 10, 1, 0}, {Kind::Position, 2, 3, 0}, {Kind::Position, 5, 2, 0}},
         -1,
         {3, 1, 2},
         true},
        {"equal starts keep the node order",
         {{Kind::Position, 4, 9, 0}, {Kind::Position, 4, 8, 0}},
         -1,
         {1, 2},
         true},
        {"a locked partner that holds a target ID undoes the ones before",
         {{Kind::Position, 10, 2, 0}, {Kind::Position, 2, 3, 0}, {Kind::Position, 5, 1, 0}},
         0,
         {2, 3, 1},
         false},
        // Of two markers holding a target ID, the first in time order is the swap partner.
        {"the first of two holders is locked",
         {{Kind::Position, 1, 3, 0}, {Kind::Position, 2, 1, 0}, {Kind::Position, 3, 1, 0}},
         1,
         {3, 1, 1},
         false},
        {"the second of two holders is locked and never asked",
         {{Kind::Position, 1, 3, 0}, {Kind::Position, 2, 1, 0}, {Kind::Position, 3, 1, 0}},
         2,
         {1, 2, 3},
         true},
        // A locked marker is renumbered all the same; only a partner it swaps with must move.
        {"a locked marker that holds its new ID already",
         {{Kind::Position, 1, 1, 0}, {Kind::Position, 2, 5, 0}},
         0,
         {1, 2},
         true},
        {"a cycle marker with the target ID is no partner of a position marker",
         {{Kind::Cycle, 1, 1, 1}, {Kind::Position, 2, 2, 0}, {Kind::Position, 3, 1, 0}},
         0,
         {1, 1, 2},
         true},
    };
    for (const Case& c : cases) {
        MarkerProject p;
        const std::vector<MMarkerEvent*> markers = fillMarkerTrack(p, c.markers);
        if (c.locked >= 0) markers[size_t(c.locked)]->setMovable(false);
        EXPECT_EQ(p.track->reassignPositionMarkerIds(), c.done) << c.behaviour;
        for (size_t i = 0; i < markers.size(); ++i)
            EXPECT_EQ(markers[i]->getID(), c.expected[i]) << c.behaviour << i;
        EXPECT_EQ(p.entries(), c.done ? 1 : 0) << c.behaviour;
        // Undo gives back every ID as it was, equal IDs too; redo renumbers again.
        if (c.done) {
            ASSERT_TRUE(p.history()->undo());
            for (size_t i = 0; i < markers.size(); ++i)
                EXPECT_EQ(markers[i]->getID(), c.markers[i].id) << c.behaviour << " undone " << i;
            ASSERT_TRUE(p.history()->redo());
            for (size_t i = 0; i < markers.size(); ++i)
                EXPECT_EQ(markers[i]->getID(), c.expected[i]) << c.behaviour << " redone " << i;
        }
    }
}

TEST(MarkerTrack, renumberingCycleMarkersLeavesPositionMarkersAlone) {
    MarkerProject p;
    const auto m =
        fillMarkerTrack(p, {{Kind::Cycle, 8, 5, 1}, {Kind::Position, 1, 4, 0}, {Kind::Cycle, 3, 6, 1}});
    EXPECT_TRUE(p.track->reassignCycleMarkerIds());
    EXPECT_EQ(m[0]->getID(), 2);
    EXPECT_EQ(m[1]->getID(), 4);
    EXPECT_EQ(m[2]->getID(), 1);
}

// storePositionMarker moves the position marker with the ID, or inserts one ("Insert Marker"),
// each as one undo step.
TEST(MarkerTrack, storingAPositionMarkerMovesOrCreates) {
    struct Case {
        const char* behaviour;
        int32 id;
        int32 countAfter;
        int32 idOfStored;
    };
    for (const Case& c : {Case{"a position marker has ID 2: it moves", 2, 2, 2},
                          Case{"only a cycle marker has ID 3: a new one", 3, 3, 3},
                          Case{"a negative ID takes the next free one", -1, 3, 1}}) {
        MarkerProject p;
        fillMarkerTrack(p, {{Kind::Position, 1, 2, 0}, {Kind::Cycle, 4, 3, 2}});
        EXPECT_TRUE(p.track->storePositionMarker(7.5, c.id)) << c.behaviour;
        EXPECT_EQ(p.node()->getEventCount(), c.countAfter) << c.behaviour;
        double seconds = -1;
        EXPECT_TRUE(p.track->getPositionMarkerTime(c.idOfStored, seconds)) << c.behaviour;
        EXPECT_DOUBLE_EQ(seconds, 7.5) << c.behaviour;
        EXPECT_EQ(p.entries(), 1) << c.behaviour;
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(p.node()->getEventCount(), 2) << c.behaviour;
    }
}

// Inserting at 2, 5 and 9 s gives 1, 2 and 3 as three steps; undo takes the last one away.
TEST(MarkerTrack, insertedMarkersNumberThemselvesAndUndoOneByOne) {
    MarkerProject p;
    for (double s : {2.0, 5.0, 9.0})
        ASSERT_TRUE(p.track->storePositionMarker(s, IMarkerProvider::kNextFreeId));
    EXPECT_EQ(p.entries(), 3);
    for (int32 id = 1; id <= 3; ++id) EXPECT_FALSE(p.track->isPositionIdFree(id)) << id;
    ASSERT_TRUE(p.history()->undo());
    EXPECT_TRUE(p.track->isPositionIdFree(3));
    EXPECT_FALSE(p.track->isPositionIdFree(2));
}

// The nearest start or cycle end strictly before or after, ignoring points closer than 1e-4.
TEST(MarkerTrack, adjacentMarkerPositionsSkipPointsWithinTheTolerance) {
    struct Case {
        const char* behaviour;
        double from;
        int32 backwards;
        bool found;
        double expected;
    };
    const std::vector<Case> cases = {
        {"backwards from 10.00005 skips 10", 10.00005, 1, true, 5.0},
        {"backwards from 10.0002 finds 10", 10.0002, 1, true, 10.0},
        {"forwards from 3 finds 5", 3.0, 0, true, 5.0},
        {"forwards from 5 finds the start at 10", 5.0, 0, true, 10.0},
        {"forwards from 10 finds the cycle start", 10.0, 0, true, 11.0},
        {"forwards from 11.5 finds the cycle end", 11.5, 0, true, 12.0},
        {"backwards from 13 finds the cycle end", 13.0, 1, true, 12.0},
        {"nothing after the last point", 12.0, 0, false, 12.0},
        {"nothing before the first", 1.0, 1, false, 1.0},
    };
    for (const Case& c : cases) {
        MarkerProject p;
        fillMarkerTrack(p, {{Kind::Position, 5, 1, 0}, {Kind::Position, 10, 2, 0}, {Kind::Cycle, 11, 1, 1}});
        double seconds = c.from;
        EXPECT_EQ(p.track->findAdjacentMarkerPosition(c.backwards, seconds), c.found) << c.behaviour;
        EXPECT_DOUBLE_EQ(seconds, c.expected) << c.behaviour;
    }
}

TEST(MarkerTrack, rangesAndPositionsAreFoundByIdAndCycleMarkersByRange) {
    MarkerProject p;
    const auto m = fillMarkerTrack(p, {{Kind::Cycle, 2, 4, 3}, {Kind::Position, 1, 4, 0}});
    double a = -1, b = -1;
    EXPECT_TRUE(p.track->getCycleMarkerRange(4, a, b));
    EXPECT_DOUBLE_EQ(a, 2.0);
    EXPECT_DOUBLE_EQ(b, 5.0);
    a = b = -1;
    EXPECT_FALSE(p.track->getCycleMarkerRange(5, a, b));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_FALSE(p.track->getPositionMarkerTime(9, a));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(p.track->findCycleMarkerByRange(2.000001, 5.0), m[0]);
    EXPECT_EQ(p.track->findCycleMarkerByRange(2.001, 5.0), nullptr);
    EXPECT_EQ(p.track->countPositionMarkers(), 1);
    EXPECT_EQ(p.track->countCycleMarkers(), 1);
}

// A marker inserted with an ID a marker of its very class already has takes the next free ID of
// its kind; a cycle marker keeps ID 2 beside a position marker with ID 2.
TEST(MarkerTrack, insertedMarkersWithClashingIdsGetTheNextFreeOne) {
    struct Case {
        const char* behaviour;
        Kind kind;
        int32 id;
        int32 expected;
    };
    for (const Case& c : {Case{"a position marker with a taken ID", Kind::Position, 2, 3},
                          Case{"a cycle marker beside position marker 2", Kind::Cycle, 2, 2},
                          Case{"a free ID stays", Kind::Position, 7, 7},
                          Case{"the older kind only clashes with its own class", Kind::Older, 2, 2}}) {
        MarkerProject p;
        fillMarkerTrack(p, {{Kind::Position, 1, 1, 0}, {Kind::Position, 2, 2, 0}});
        MMarkerEvent* pasted = markertest::makeMarker(c.kind, 4, c.id, c.kind == Kind::Cycle ? 1 : 0);
        ASSERT_TRUE(p.track->insertSubEvent(pasted, u"Paste")) << c.behaviour;
        EXPECT_EQ(pasted->getID(), c.expected) << c.behaviour;
        pasted->release();
    }
}

// A marker moved in from another track with a clashing ID gets the next free one when the
// action's constraints are tested; the repair joins the action, undoes with it and redoes
// without touching the markers left in the other track.
TEST(MarkerTrack, markersMovedInFromAnotherTrackRepairTheirIdsWithTheAction) {
    MarkerProject p;
    fillMarkerTrack(p, {{Kind::Position, 1, 1, 0}, {Kind::Position, 2, 2, 0}});
    auto* other = new MMarkerTrackEvent(p.root, u"Other");
    MMarkerEvent* moved = markertest::makeMarker(Kind::Position, 6, 2);
    // It holds the ID the moved marker gets in this track.
    MMarkerEvent* stays = markertest::makeMarker(Kind::Position, 7, 3);
    {
        MAccessor* accessor = other->getDataNode()->newAccessor(MDataNode::kWrite);
        ASSERT_TRUE(accessor->insert(moved));
        ASSERT_TRUE(accessor->insert(stays));
        accessor->release();
    }
    auto* move = new MMoveCommand(moved, other->getDataNode(), p.node(), 6.0, 0);
    ASSERT_TRUE(MCommand::execute(move));
    EXPECT_EQ(moved->getParentNode(), p.node());
    auto* action = new GAction(nullptr, nullptr);
    action->addTarget(move->getInterface(), true);
    FMessage message(MTrackEvent::kTestConstraints);
    message.setObject(GAction::kActionAttribute, action, 0);
    EXPECT_EQ(p.track->handleMessage(&message), 1);
    EXPECT_EQ(moved->getID(), 3);
    EXPECT_EQ(action->countTargets(), 2);
    ASSERT_TRUE(action->undo());
    EXPECT_EQ(moved->getParentNode(), other->getDataNode());
    EXPECT_EQ(moved->getID(), 2);
    EXPECT_EQ(stays->getID(), 3);
    ASSERT_TRUE(action->redo());
    EXPECT_EQ(moved->getParentNode(), p.node());
    EXPECT_EQ(moved->getID(), 3);
    EXPECT_EQ(stays->getID(), 3);
    action->release();
    move->release();
    other->release();
}

// The transport's marker interface is the marker track's: next and previous markers, cycle
// markers under "Insert Marker", and the list with kind "range" for cycle markers.
TEST(MarkerTrack, answersTheTransportsMarkerInterface) {
    MarkerProject p;
    void* part = nullptr;
    ASSERT_EQ(p.track->getEventObject()->queryInterface(IMarkerProvider::iid, &part), kResultOk);
    auto* provider = static_cast<IMarkerProvider*>(part);
    EXPECT_TRUE(provider->addPositionMarker(5.0, IMarkerProvider::kNextFreeId));
    EXPECT_TRUE(provider->addCycleMarker(8.0, 12.0, IMarkerProvider::kNextFreeId));
    EXPECT_FALSE(provider->addCycleMarker(12.0, 8.0, IMarkerProvider::kNextFreeId));
    EXPECT_EQ(p.entries(), 2);
    double seconds = 3.0;
    EXPECT_TRUE(provider->findMarker(seconds, IMarkerProvider::kNext));
    EXPECT_DOUBLE_EQ(seconds, 5.0);
    seconds = 9.0;
    EXPECT_TRUE(provider->findMarker(seconds, IMarkerProvider::kPrevious));
    EXPECT_DOUBLE_EQ(seconds, 8.0);
    EXPECT_TRUE(provider->hasPositionMarker(1));
    EXPECT_FALSE(provider->hasPositionMarker(2));
    EXPECT_EQ(provider->countCycleMarkers(1), 1);
    EXPECT_EQ(provider->countCycleMarkers(2), 0);
    ASSERT_EQ(provider->countMarkers(), 2);
    IMarkerProvider::Entry first, second;
    ASSERT_TRUE(provider->getMarker(0, first));
    ASSERT_TRUE(provider->getMarker(1, second));
    EXPECT_STREQ(first.kind, MMarkerEvent::kKindName);
    EXPECT_STREQ(second.kind, MRangeMarkerEvent::kRangeKindName);
    EXPECT_DOUBLE_EQ(second.start, 8.0);
    EXPECT_DOUBLE_EQ(second.end, 12.0);
    EXPECT_FALSE(provider->getMarker(2, first));
    provider->release();
}

TEST(MarkerTrack, showingThePanelMakesTheTrackCurrent) {
    MarkerProject p;
    auto* other = new MMarkerTrackEvent(p.root, u"Other");
    // Without a root nothing happens.
    other->showMarkerPanel();
    EXPECT_NE(p.root->getMarkerTrack(), other);
    other->setRoot(p.root);
    other->showMarkerPanel();
    EXPECT_EQ(p.root->getMarkerTrack(), other);
    other->release();
}

// A change between seconds and a musical domain keeps every marker's absolute start and every
// cycle marker's absolute end, also across a tempo change, and undoes back.
TEST(MarkerTrack, changingTheTimeDomainKeepsAbsoluteStartsAndEnds) {
    MarkerProject p;
    TTempoTrack* tempo = p.root->getTempoTrack();
    ASSERT_NE(tempo, nullptr);
    // 120 bpm until two seconds, then 60.
    auto* tempoTrack = static_cast<MTempoTrackEvent*>(p.root->getTempoTrackEvent());
    MAccessor* accessor = tempoTrack->getTempoNode()->newAccessor(MAccessor::kWrite);
    accessor->insert(new MTempoEvent(1920, 60, 0));
    accessor->release();
    ASSERT_NEAR(tempo->positionToTime(1920 + 480), 3.0, 1e-9);
    const auto m = fillMarkerTrack(p, {{Kind::Position, 1.5, 1, 0}, {Kind::Cycle, 1.0, 1, 3.0}});
    TTimeDomain musical(tempo, p.root->getSignatureTrack());
    auto* macro = new MMacroCommand;
    auto* context = new MContext(p.root);
    ASSERT_TRUE(p.track->changeTimeDomain(context, macro, musical, nullptr));
    ASSERT_TRUE(MCommand::execute(macro));
    EXPECT_TRUE(p.node()->getTimeDomain().isMusical());
    double s = -1;
    ASSERT_TRUE(p.track->getPositionMarkerTime(1, s));
    EXPECT_NEAR(s, 1.5, 1e-6);
    double a = -1, b = -1;
    ASSERT_TRUE(p.track->getCycleMarkerRange(1, a, b));
    EXPECT_NEAR(a, 1.0, 1e-6);
    EXPECT_NEAR(b, 4.0, 1e-6);
    ASSERT_TRUE(MCommand::unexecute(macro));
    EXPECT_FALSE(p.node()->getTimeDomain().isMusical());
    EXPECT_DOUBLE_EQ(m[1]->getLength(), 3.0);
    EXPECT_DOUBLE_EQ(m[1]->getStart(), 1.0);
    EXPECT_DOUBLE_EQ(m[0]->getStart(), 1.5);
    macro->release();
    context->release();
}

// The collector of visited nodes follows its own ownership mode: whichever mode it has, the
// content node's references are as before once the collector and the commands are gone.
TEST(MarkerTrack, theVisitedNodesCollectorKeepsTheNodesReferencesRight) {
    for (int16 mode : {CmContainer::kNotOwning, CmContainer::kOwning, CmContainer::kSharing}) {
        SCOPED_TRACE(mode);
        MarkerProject p;
        fillMarkerTrack(p, {{Kind::Position, 1.5, 1, 0}});
        const int32 before = p.node()->getRefCount();
        TTimeDomain musical(p.root->getTempoTrack(), p.root->getSignatureTrack());
        auto* macro = new MMacroCommand;
        {
            CmArray visited;
            visited.setOwnership(mode);
            ASSERT_TRUE(p.track->changeTimeDomain(nullptr, macro, musical, &visited));
            EXPECT_TRUE(visited.containsIdentical(p.node()));
        }
        macro->release();
        EXPECT_EQ(p.node()->getRefCount(), before);
    }
}

namespace {

// The markers of a track as (class, ID, start) lines, in the node's order.
std::vector<std::string> markerTrackLines(MMarkerTrackEvent* track) {
    std::vector<std::string> lines;
    MDataNode* node = track->getDataNode();
    for (int32 i = 0; node && i < node->getEventCount(); ++i) {
        MEvent* event = node->getEventAt(i);
        MMarkerEvent* marker = castToMarker(event);
        lines.push_back(std::string(event->getClassName()) + " " +
                        std::to_string(marker ? marker->getID() : -1) + " " +
                        std::to_string(event->getStart()));
    }
    return lines;
}

} // namespace

// The binary form comes back without the first two markers of the older zero-length class; the
// attribute form keeps every marker.
TEST(MarkerTrack, bothStoredFormsKeepTheMarkersAndTheBinaryLoadDropsTwoOlderMarkers) {
    MarkerProject p;
    fillMarkerTrack(p, {{Kind::Position, 1, 1, 0},
                        {Kind::Older, 2, 1, 0},
                        {Kind::Cycle, 3, 1, 2},
                        {Kind::Older, 4, 2, 0},
                        {Kind::Older, 5, 3, 0}});
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(p.track));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject("MMarkerTrackEvent");
    ASSERT_NE(object, nullptr);
    auto* loaded = static_cast<MMarkerTrackEvent*>(object);
    EXPECT_EQ(markerTrackLines(loaded),
              (std::vector<std::string>{"MMarkerEvent 1 1.000000", "MRangeMarkerEvent 1 3.000000",
                                        "MCycleEvent 3 5.000000"}));
    loaded->release();

    auto* tree = new FAttributes;
    ASSERT_TRUE(p.track->storeAttributes(*tree));
    auto* restored = new MMarkerTrackEvent;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    EXPECT_EQ(markerTrackLines(restored), markerTrackLines(p.track));
    restored->release();
    tree->release();
}

namespace {

// Refuses every track, or none.
class MarkerTrackLimitChecker : public ITrackLimitChecker {
public:
    bool accepts(MTrackEvent*) override { return allow; }
    void count(MTrackEvent*) override {}
    static inline bool allow = true;
};

ITrackLimitChecker* makeMarkerTrackLimitChecker(MRoot*) {
    return new MarkerTrackLimitChecker;
}

} // namespace

// The "Track Class" creator makes a track named "Marker" for a project root only, and only
// while the project's track limits allow one more.
TEST(MarkerTrack, theTrackClassCreatorHonoursRootAndLimits) {
    ASSERT_TRUE(MMarkerTrackEvent::registerTrackClass());
    EXPECT_NE(FComponentRegistry::instance().findComponent(MMarkerTrackEvent::kTrackClassCategory,
                                                           String(MMarkerTrackEvent::kTrackClassName)),
              nullptr);
    MarkerProject p;
    auto* plain = new MMarkerEvent;
    EXPECT_EQ(MMarkerTrackEvent::createForRoot(plain, nullptr), nullptr);
    plain->release();
    struct Case {
        const char* behaviour;
        bool checker;
        bool allow;
        bool made;
    };
    for (const Case& c :
         {Case{"no limits", false, true, true}, Case{"limits that allow one more", true, true, true},
          Case{"the limit is reached", true, false, false}}) {
        ProjectWindowHooks::setTrackLimitCheckerFactory(c.checker ? &makeMarkerTrackLimitChecker : nullptr);
        MarkerTrackLimitChecker::allow = c.allow;
        FUnknown* made = MMarkerTrackEvent::createForRoot(p.root, nullptr);
        EXPECT_EQ(made != nullptr, c.made) << c.behaviour;
        if (made) {
            MMarkerTrackEvent* track = castToMarkerTrack(static_cast<MEvent*>(castToCmObject(made)));
            ASSERT_NE(track, nullptr) << c.behaviour;
            EXPECT_EQ(String(track->getName()), String(u"Marker")) << c.behaviour;
            made->release();
        }
    }
    ProjectWindowHooks::setTrackLimitCheckerFactory(nullptr);
}

// A project saved in its XML form holds the markers under "Marker Track" as `MMarkerEvent`
// records with their "ID"s, and reading it back gives the same markers.
TEST(MarkerTrack, aProjectKeepsItsMarkersThroughItsXmlForm) {
    MarkerProject p;
    for (double s : {2.0, 5.0}) ASSERT_TRUE(p.track->storePositionMarker(s, IMarkerProvider::kNextFreeId));
    ASSERT_TRUE(p.track->insertCycleMarker(6.0, 8.0, IMarkerProvider::kNextFreeId));
    FMemoryStream written;
    {
        FXmlRootArchive writer(&written, 1);
        writer.addRootReference("Arrangement1", p.root);
        ASSERT_TRUE(writer.write("Project"));
    }
    const std::string xml(static_cast<const char*>(written.getData()), size_t(written.getSize()));
    const size_t track = xml.find(MRoot::kMarkerTrackKey);
    ASSERT_NE(track, std::string::npos);
    EXPECT_NE(xml.find("MMarkerEvent", track), std::string::npos);
    EXPECT_NE(xml.find("MRangeMarkerEvent", track), std::string::npos);

    FMemoryStream stream;
    stream.writeRaw(xml.data(), int64(xml.size()));
    stream.rewind();
    FXmlRootArchive reader(&stream, 0);
    ASSERT_TRUE(reader.read("Project"));
    auto* back = static_cast<MRoot*>(reader.getRootReference("Arrangement1", "MRoot"));
    ASSERT_NE(back, nullptr);
    MMarkerTrackEvent* again = castToMarkerTrack(back->getMarkerTrack());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(markerTrackLines(again), markerTrackLines(p.track));
    back->release();
}

// The list of the marker tables is the track's own: a copy of the track makes its own list when
// asked, and the original's list keeps serving the original after the copy is gone.
TEST(MarkerTrack, aCopyOfTheTrackLeavesTheOriginalsListAlone) {
    MarkerAttributeDefaultsScope defaults;
    MRoot* root = new MRoot(nullptr);
    root->activate();
    MMarkerTrackEvent* track = castToMarkerTrack(root->getMarkerTrack());
    ASSERT_NE(track, nullptr);
    FilteredMarkerList* list = MMarkerTrackEvent::getFilteredMarkerList(track);
    ASSERT_NE(list, nullptr);
    auto* copy = static_cast<MMarkerTrackEvent*>(track->clone());
    FilteredMarkerList* copied = MMarkerTrackEvent::getFilteredMarkerList(copy);
    EXPECT_NE(copied, list);
    if (copied) {
        EXPECT_EQ(copied->getTrack(), copy);
    }
    copy->release();
    EXPECT_EQ(list->getTrack(), track);
    EXPECT_EQ(MMarkerTrackEvent::getFilteredMarkerList(track), list);
    root->release();
}
