// The marker ID command and the marker event controller: swaps with the holder of the ID in the
// same kind (undo and redo alternate), refusals for a locked partner, the second track, and the
// info line's "id" value with its "Set ID" edit.
#include "sequencer/model/markers/mmarkeridcommand.h"

#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkereventcontroller.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/model/markerproject.h"

#include <gtest/gtest.h>

#include <vector>

using markertest::Kind;
using markertest::MarkerProject;

// Each case: the track's markers, which one gets which ID, and the IDs after do, undo and redo.
TEST(MarkerIdCommand, swapsWithTheHolderOfItsKindAndUndoesBack) {
    // Equal IDs are allowed across kinds, so the kind decides whether another marker counts as the
    // holder: a cycle marker taking 2 beside position marker 2 leaves both at 2.
    struct Marker {
        Kind kind;
        int32 id;
        bool locked;
    };
    struct Case {
        const char* behaviour;
        std::vector<Marker> markers;
        // An index into markers, not an ID.
        int32 changed;
        int32 newId;
        bool done;
        // IDs in the order of markers, not sorted by time or number. For a refused change they
        // equal the starting IDs, which proves that neither marker was touched.
        std::vector<int32> afterDo;
    };
    const std::vector<Case> cases = {
        {"3 to 5 beside 5 swaps",
         {{Kind::Position, 3, false}, {Kind::Position, 5, false}},
         0,
         5,
         true,
         {5, 3}},
        {"a cycle marker to 2 beside position marker 2 just sets",
         {{Kind::Cycle, 1, false}, {Kind::Position, 2, false}},
         0,
         2,
         true,
         {2, 2}},
        {"its own ID changes nothing", {{Kind::Position, 4, false}}, 0, 4, true, {4}},
        {"a locked holder refuses",
         {{Kind::Position, 3, false}, {Kind::Position, 5, true}},
         0,
         5,
         false,
         {3, 5}},
        {"the marker itself may be locked",
         {{Kind::Position, 3, true}, {Kind::Position, 5, false}},
         0,
         5,
         true,
         {5, 3}},
    };
    for (const Case& c : cases) {
        MarkerProject p;
        std::vector<MMarkerEvent*> markers;
        std::vector<int32> before;
        for (size_t i = 0; i < c.markers.size(); ++i) {
            const Marker& m = c.markers[i];
            // Starts of 1, 2 and so on keep the markers apart in time. Only cycle markers get a
            // length.
            markers.push_back(p.put(m.kind, double(i + 1), m.id, m.kind == Kind::Cycle ? 1.0 : 0.0));
            if (m.locked) markers.back()->setMovable(false);
            before.push_back(m.id);
        }
        // Reads the live markers through the stored pointers on each call, so the same helper
        // serves after do, undo and redo.
        auto ids = [&] {
            std::vector<int32> now;
            for (MMarkerEvent* m : markers) now.push_back(m->getID());
            return now;
        };
        // With no second track the command stays on p.track for its undo and redo too.
        auto* command = new MMarkerIdCommand(markers[size_t(c.changed)], p.track, c.newId, nullptr);
        EXPECT_EQ(MCommand::perform(command, u"Set ID", p.root), c.done) << c.behaviour;
        // This gives up only the test's own reference. The undo and redo below run on the command
        // the history keeps.
        command->release();
        EXPECT_EQ(ids(), c.afterDo) << c.behaviour;
        // A refused case ends here, since undo is asked only of a command that ran.
        if (!c.done) continue;
        // The case that sets a marker's own ID comes through here too: it changes nothing, yet it
        // still has to leave a step that can be undone.
        ASSERT_TRUE(p.history()->undo()) << c.behaviour;
        EXPECT_EQ(ids(), before) << c.behaviour;
        ASSERT_TRUE(p.history()->redo()) << c.behaviour;
        EXPECT_EQ(ids(), c.afterDo) << c.behaviour;
    }
}

// After its first run a command with a second track works there.
TEST(MarkerIdCommand, worksOnTheSecondTrackAfterItsFirstRun) {
    MarkerProject p;
    auto* other = new MMarkerTrackEvent(p.root, u"Other");
    MMarkerEvent* moved = p.put(Kind::Position, 1, 1);
    p.put(Kind::Position, 2, 2);
    auto* command = new MMarkerIdCommand(moved, p.track, 2, other);
    // Executed directly instead of through the history, so the command's own state can be read
    // between its first run and a possible second one.
    ASSERT_TRUE(MCommand::execute(command));
    EXPECT_EQ(moved->getID(), 2);
    EXPECT_EQ(command->getTrack(), other);
    // The target is now what the next run would set. The marker went from 1 to 2, so the command
    // holds the old ID 1, and running it again would swap back.
    EXPECT_EQ(command->getTargetId(), 1);
    command->release();
    other->release();
}

// Follows one ID value from its creation through the limits on typed numbers to an edit that swaps
// two markers and is undone.
TEST(MarkerEventController, theIdValueIsClampedMadeOnRequestAndEditsAsSetId) {
    MarkerProject p;
    MMarkerEvent* marker = p.put(Kind::Position, 1, 3);
    MMarkerEvent* holder = p.put(Kind::Position, 2, 5);
    auto* controller = new MMarkerEventController(marker);
    auto* context = new MEditContext(p.track, p.node());
    // The context has to be set before valueEdited below, which takes no arguments and so cannot
    // be told the track or the marker.
    controller->setContext(context);
    EXPECT_EQ(String(controller->getViewName()), String("MarkerInfoView"));
    // A refresh of all tags does not create the value; the first getParameter does, and it comes
    // back already filled with the marker's ID 3.
    controller->updateValue(MEventController::kAllTags, marker, context);
    EXPECT_EQ(controller->getIdValue(), nullptr);
    auto* id = static_cast<UIntValue*>(controller->getParameter(MMarkerEventController::kIdParameter));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->getValue(), 3);
    // The value itself limits what it is given to 1 through 10000: 0 and -5 become 1, and 20000
    // becomes 10000.
    for (const auto& [typed, clamped] :
         std::vector<std::pair<int32, int32>>{{0, 1}, {20000, 10000}, {-5, 1}}) {
        id->setValue(typed);
        EXPECT_EQ(id->getValue(), clamped) << typed;
    }
    EXPECT_TRUE(controller->ownsTag(MMarkerEventController::kIdTag));
    EXPECT_EQ(String(controller->getTitle(MMarkerEventController::kIdTag)), String(u"Set ID"));
    // Refreshing is no edit; the user's edit is.
    EXPECT_EQ(marker->getID(), 3);
    EXPECT_EQ(p.entries(), 0);
    // setValue alone leaves the marker as it is; valueEdited carries the number over. The marker
    // goes from 3 to 5 and the holder from 5 to 3, both in a single history step, so one undo
    // restores the marker's 3.
    id->setValue(5);
    id->valueEdited();
    EXPECT_EQ(marker->getID(), 5);
    EXPECT_EQ(holder->getID(), 3);
    EXPECT_EQ(p.entries(), 1);
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(marker->getID(), 3);
    controller->release();
    context->release();
}

// A copy shares the original's "id" value; the copy going away leaves the original's edits
// working.
TEST(MarkerEventController, aCopyGoingAwayLeavesTheOriginalsEditsWorking) {
    MarkerProject p;
    MMarkerEvent* marker = p.put(Kind::Position, 1, 3);
    auto* controller = new MMarkerEventController(marker);
    auto* context = new MEditContext(p.track, p.node());
    controller->setContext(context);
    auto* id = static_cast<UIntValue*>(controller->getParameter(MMarkerEventController::kIdParameter));
    ASSERT_NE(id, nullptr);
    CmObject* copy = controller->clone();
    EXPECT_EQ(static_cast<MMarkerEventController*>(copy)->getIdValue(), id);
    copy->release();
    // No marker holds 7, so this edit sets the ID without a swap partner.
    id->setValue(7);
    id->valueEdited();
    EXPECT_EQ(marker->getID(), 7);
    EXPECT_EQ(p.entries(), 1);
    controller->release();
    context->release();
}

// The event caches its controller and the controller shows the event: neither keeps the other
// alive, whoever lets go first.
TEST(MarkerEventController, theCachedControllerAndItsMarkerDoNotKeepEachOtherAlive) {
    // Registration comes first because the markers below get their controller through the
    // registry.
    ASSERT_TRUE(MMarkerEventController::registerControllers());
    enum class Then { CallerLetsGo, MarkerGoesFirst, CacheForgotten };
    for (Then then : {Then::CallerLetsGo, Then::MarkerGoesFirst, Then::CacheForgotten}) {
        SCOPED_TRACE(int(then));
        auto* marker = new MMarkerEvent;
        ASSERT_EQ(marker->getRefCount(), 1);
        // The caller receives a reference of its own and must release it, as each branch below
        // does exactly once.
        CmObject* made = marker->getEventController();
        ASSERT_NE(made, nullptr);
        auto* controller = static_cast<MEventController*>(made);
        EXPECT_EQ(controller->getEvent(), marker);
        // The cache's hold on the controller is the marker's only link to it.
        EXPECT_EQ(marker->getRefCount(), 1);
        switch (then) {
        case Then::CallerLetsGo:
            made->release();
            // The count was 1 while the controller was in use and stays 1, so letting go of the
            // controller takes nothing from the marker.
            EXPECT_EQ(marker->getRefCount(), 1);
            marker->release();
            break;
        case Then::MarkerGoesFirst:
            // This drops the marker's last reference. The controller outlives it through the
            // caller's reference and must then report no event instead of a dangling pointer.
            marker->release();
            EXPECT_EQ(controller->getEvent(), nullptr);
            made->release();
            break;
        case Then::CacheForgotten:
            // The count rises from 1 to 2, one for the test and one for the controller. After the
            // test's release the controller alone keeps the marker, so getEvent stays valid until
            // the controller goes.
            marker->forgetEventController();
            // Outside the cache the controller holds its marker again.
            EXPECT_EQ(marker->getRefCount(), 2);
            EXPECT_EQ(controller->getEvent(), marker);
            marker->release();
            EXPECT_EQ(controller->getEvent()->getRefCount(), 1);
            made->release();
            break;
        }
    }
}

// Zero length separates the two kinds, display-only follows whether the marker can be moved, and
// an edit lock on the track stops the ID command.
TEST(MarkerEventController, statesAndProtectedContexts) {
    MarkerProject p;
    MMarkerEvent* position = p.put(Kind::Position, 1, 1);
    MMarkerEvent* cycle = p.put(Kind::Cycle, 2, 1, 1);
    auto* context = new MEditContext(p.track, p.node());
    auto* forPosition = new MMarkerEventController(position);
    auto* forCycle = new MMarkerEventController(cycle);
    EXPECT_TRUE(forPosition->getState(MMarkerEventController::kZeroLengthState));
    EXPECT_FALSE(forCycle->getState(MMarkerEventController::kZeroLengthState));
    EXPECT_FALSE(forPosition->getState(MMarkerEventController::kDisplayOnlyState));
    position->setMovable(false);
    // The same controller answered false just before, so the state is read from the marker at each
    // call and needs no refresh.
    EXPECT_TRUE(forPosition->getState(MMarkerEventController::kDisplayOnlyState));
    EXPECT_FALSE(forPosition->getState("other"));
    // createCommand only builds the command and hands it to the caller. It succeeds here so that
    // the null result below can come only from the track's lock.
    MCommand* made = forCycle->createCommand(MMarkerEventController::kIdTag, cycle, context);
    ASSERT_NE(made, nullptr);
    made->release();
    p.track->setFlag(MEvent::kFullEditLock, true);
    EXPECT_EQ(forCycle->createCommand(MMarkerEventController::kIdTag, cycle, context), nullptr);
    UValue* id = forCycle->getParameter(MMarkerEventController::kIdParameter);
    // The lock reaches the value through a refresh with a context, which is passed in here because
    // setContext was never called on this controller.
    forCycle->updateValue(MMarkerEventController::kIdTag, cycle, context);
    EXPECT_FALSE(id->plugIsEnabled());
    forPosition->release();
    forCycle->release();
    context->release();
}

TEST(MarkerEventController, theRegistryMakesItForMarkersOnly) {
    ASSERT_TRUE(MMarkerEventController::registerControllers());
    auto* marker = new MMarkerEvent;
    CmObject* made = marker->getEventController();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("MMarkerEventController"));
    made->release();
    // Without an event there is no controller, and callers get null.
    EXPECT_EQ(MMarkerEventController::createForEvent(nullptr, nullptr), nullptr);
    // The selection variant accepts a single marker as well, and its result belongs to the caller.
    FUnknown* multi = MMarkerEventController::createForSelection(marker, nullptr);
    ASSERT_NE(multi, nullptr);
    multi->release();
    marker->release();
}
