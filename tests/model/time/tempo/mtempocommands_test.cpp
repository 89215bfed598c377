// The tempo commands and the tempo track's edits, performed through the project's undo history
// and undone and redone there: slow-down, tempo at a position, constant tempo, rehearsal tempo,
// the undoable paths of a tempo event's interface, and the bars rebuilt for a new signature.
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/tempo/mtempocommands.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/time/tempo/tempoproject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using tempotest::TempoProject;

TEST(TempoTrackEdits, slowDownScalesEveryTempoAndMarksTheTrackUndoably) {
    // In the map text each entry is position:tempo, and a trailing r marks type 1, a ramp that
    // leads up to its event from the one before.
    TempoProject p({{0, 120.0f, 0}, {1920, 100.0f, 1}});
    ASSERT_FALSE(p.track->isSlowedDown());
    // Kept as stored, so that the end of the test can compare with EXPECT_EQ instead of a
    // tolerance. Scaling the tempos down and up again could otherwise leave a rounding error that
    // the map text hides.
    const float stored[] = {p.event(0)->getSecondsPerQuarter(), p.event(1)->getSecondsPerQuarter()};
    const double rampTime = p.track->positionToTime(1920.0);

    EXPECT_TRUE(p.track->setSlowDown(true));
    // Slowing down multiplies by 3/4: 120 becomes 90 and 100 becomes 75. Positions and types stay.
    EXPECT_EQ(p.map(), "0:90 1920:75r");
    EXPECT_TRUE(p.track->isSlowedDown());
    // Switching on again changes nothing and adds no step.
    EXPECT_FALSE(p.track->setSlowDown(true));
    // The direct path refuses a repeated switch as well, otherwise the tempos would be scaled a
    // second time, 90 to 67.5.
    EXPECT_FALSE(p.track->applySlowDown(true));
    EXPECT_EQ(p.map(), "0:90 1920:75r");

    EXPECT_TRUE(p.track->setSlowDown(false));
    EXPECT_EQ(p.map(), "0:120 1920:100r");
    EXPECT_FALSE(p.track->isSlowedDown());

    // Back through the history: on again, then off (before any step).
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.map(), "0:90 1920:75r");
    EXPECT_TRUE(p.track->isSlowedDown());
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.map(), "0:120 1920:100r");
    EXPECT_FALSE(p.track->isSlowedDown());
    // Two switches succeeded, so two undo steps empty the history and a third has nothing to take
    // back.
    EXPECT_FALSE(p.history()->undo()) << "the refused switch left no step";
    ASSERT_TRUE(p.history()->redo());
    EXPECT_EQ(p.map(), "0:90 1920:75r");
    EXPECT_TRUE(p.track->isSlowedDown());
    // The exact tempos come back, not approximations.
    ASSERT_TRUE(p.history()->redo());
    EXPECT_EQ(p.event(0)->getSecondsPerQuarter(), stored[0]);
    EXPECT_EQ(p.event(1)->getSecondsPerQuarter(), stored[1]);
    EXPECT_EQ(p.track->positionToTime(1920.0), rampTime);
}

TEST(TempoTrackEdits, slowDownSwitchedTwiceInQuickSuccessionIsOneStep) {
    TempoProject p({{0, 120.0f, 0}});
    // A clock that stands still gives both switches the same time, which lets the history merge
    // them.
    GActionProcessor::setClock([]() -> int64 { return 5000; });
    EXPECT_TRUE(p.track->setSlowDown(true));
    EXPECT_TRUE(p.track->setSlowDown(false));
    EXPECT_EQ(p.map(), "0:120");
    ASSERT_TRUE(p.history()->undo());
    // The merged step runs from off to off, so undoing it leaves the tempo at 120 as well. What
    // proves the merge is that the next undo finds nothing.
    EXPECT_EQ(p.map(), "0:120");
    EXPECT_FALSE(p.track->isSlowedDown());
    EXPECT_FALSE(p.history()->undo()) << "the two switches merged";
}

// A position counts as that of an existing event within a tolerance that lies between 0.00005 and
// 0.0002 ticks. In the second case the map text shows 1920 twice because it rounds the position;
// there are two events.
TEST(TempoTrackEdits, setTempoAtChangesTheNearEventOrInsertsOne) {
    struct Case {
        const char* name;
        double position;
        float bpm;
        int32 type;
        bool answer;
        const char* after;
    };
    const Case cases[] = {
        {"0.00005 ticks away the event is changed", 1920.00005, 90.0f, 0, true, "0:120 1920:90"},
        {"0.0002 ticks away a new event goes in", 1920.0002, 90.0f, 0, true, "0:120 1920:100 1920:90"},
        {"only the type differs", 1920.0, 100.0f, 1, true, "0:120 1920:100r"},
        {"tempo and type at once", 1920.0, 80.0f, 1, true, "0:120 1920:80r"},
        {"a tempo within 1e-4 and the same type change nothing", 1920.0, 100.00001f, 0, false,
         "0:120 1920:100"},
        {"between the events", 960.0, 60.0f, 0, true, "0:120 960:60 1920:100"},
        {"the first event", 0.0, 140.0f, 0, true, "0:140 1920:100"},
        {"below 1 counts as 1", 960.0, 0.25f, 0, true, "0:120 960:1 1920:100"},
        {"a negative position is refused", -10.0, 60.0f, 0, false, "0:120 1920:100"},
        {"a tempo that is no number is refused", 960.0, std::numeric_limits<float>::quiet_NaN(), 0, false,
         "0:120 1920:100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case keeps the history empty at the start, so the one step looked
        // for below can only come from this call.
        TempoProject p({{0, 120.0f, 0}, {1920, 100.0f, 0}});
        const std::string before = p.map();
        EXPECT_EQ(p.track->setTempoAt(c.position, c.bpm, c.type), c.answer);
        EXPECT_EQ(p.map(), c.after);
        // A false answer has to leave the history as empty as it was, not just the map unchanged.
        if (!c.answer) {
            EXPECT_EQ(p.history()->getUndoAction(), nullptr);
            continue;
        }
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(p.map(), before);
        EXPECT_EQ(p.history()->getUndoAction(), nullptr) << "one step";
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.map(), c.after);
    }
}

TEST(TempoTrackEdits, setTempoAtChangesDirectlyWhileTheProjectIsBuilt) {
    TempoProject p({{0, 120.0f, 0}, {1920, 100.0f, 0}});
    // While updates are suspended the edits go straight into the track, so the history stays empty
    // though both calls succeed.
    p.root->setUpdatesSuspended(true);
    EXPECT_TRUE(p.track->setTempoAt(1920.0, 60.0f, 1));
    EXPECT_TRUE(p.track->setTempoAt(3840.0, 90.0f, 0));
    EXPECT_EQ(p.map(), "0:120 1920:60r 3840:90");
    EXPECT_EQ(p.history()->getUndoAction(), nullptr);
    // The map follows at once: a ramp from 120 to 60 over 1920 ticks.
    EXPECT_NEAR(p.track->positionToTime(1920.0), 2.7726, 1e-4);
}

TEST(TempoTrackEdits, constantTempoKeepsOnlyTheFirstEventInOneStep) {
    TempoProject p({{0, 120.0f, 0}, {480, 100.0f, 1}, {960, 80.0f, 0}, {1920, 140.0f, 0}, {3840, 60.0f, 1}});
    const std::string before = p.map();
    // The first event stays and takes the new tempo; the four after it are removed in the same
    // step.
    EXPECT_TRUE(p.track->setConstantTempo(95.0f));
    EXPECT_EQ(p.map(), "0:95");
    EXPECT_FALSE(p.track->hasTempoChanges());
    // 960 ticks are 2 quarters, at 95 about 1.263 s. The tolerance allows for the tempo being held
    // in single precision.
    EXPECT_NEAR(p.track->positionToTime(960.0), 2.0 * 60.0 / 95.0, 1e-6);
    ASSERT_TRUE(p.history()->undo());
    EXPECT_EQ(p.map(), before);
    EXPECT_EQ(p.history()->getUndoAction(), nullptr) << "one step";
    ASSERT_TRUE(p.history()->redo());
    EXPECT_EQ(p.map(), "0:95");

    // Without a first event there is nothing to carry the tempo: the call answers false and
    // inserts none.
    TempoProject empty({});
    EXPECT_FALSE(empty.track->setConstantTempo(95.0f));
    EXPECT_EQ(empty.map(), "");
    EXPECT_EQ(empty.history()->getUndoAction(), nullptr);
}

TEST(TempoTrackEdits, rehearsalTempoIsOneStepAndReadsTheOldTempoWhenMade) {
    struct Case {
        const char* name;
        float asked;
        float stored;
    };
    const Case cases[] = {
        {"a tempo", 72.5f, 72.5f},
        {"below 1 counts as 1", 0.5f, 1.0f},
        {"0 counts as 1", 0.0f, 1.0f},
        {"no number counts as 1", std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {"an endless tempo gives the default", std::numeric_limits<float>::infinity(), 120.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempoProject p({{0, 120.0f, 0}});
        p.track->setRehearsalTempo(100.0f);
        // The mode must be on for the conversions below to use the rehearsal tempo; the map itself
        // holds 120.
        p.track->setRehearsalMode(true);
        EXPECT_TRUE(p.track->changeRehearsalTempo(c.asked));
        EXPECT_EQ(p.track->getRehearsalTempo(), c.stored);
        // Conversions in rehearsal mode stay finite.
        EXPECT_DOUBLE_EQ(p.track->positionToTime(480.0), double(60.0f / c.stored));
        // 480 ticks are one quarter, so at 72.5 they last 60 / 72.5, about 0.828 s. The quotient
        // is taken in single precision before it is widened, to match the value the track gives.
        EXPECT_NEAR(p.track->timeToPosition(double(60.0f / c.stored)), 480.0, 1e-3);
        ASSERT_TRUE(p.history()->undo());
        // Undo returns to 100, the tempo set just before the change, and not to the 120 of the
        // map.
        EXPECT_EQ(p.track->getRehearsalTempo(), 100.0f);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.track->getRehearsalTempo(), c.stored);
    }
}

TEST(TempoCommands, setTempoAndTypeExchangeTheirValueAndMergeOnlyOnTheSameEvent) {
    TempoProject p({{0, 120.0f, 0}, {1920, 100.0f, 0}});
    MTempoTrackNode* node = p.track->getTempoNode();
    // These commands are run directly and not through the history, so the test can look at what
    // they hold between the steps.
    auto* tempo = new MSetTempoCommand(p.event(1), node, 0.5f);
    ASSERT_TRUE(MCommand::execute(tempo));
    EXPECT_EQ(p.map(), "0:120 1920:1") << "below 1 is stored as 1";
    // Running swaps the command's value with the event's: the event now has 1 and the command
    // holds 100. Taking it back swaps again, so one field serves both directions.
    EXPECT_FLOAT_EQ(tempo->getTempo(), 100.0f) << "the tempo to restore";
    ASSERT_TRUE(MCommand::unexecute(tempo));
    EXPECT_EQ(p.map(), "0:120 1920:100");

    auto* type = new MTempoTypeCommand(p.event(1), node, 1);
    ASSERT_TRUE(MCommand::execute(type));
    EXPECT_EQ(p.map(), "0:120 1920:100r");
    // The ramp is in the map at once.
    EXPECT_NEAR(p.track->getTempoAtPosition(960.0), 110.0f, 1e-4);
    ASSERT_TRUE(MCommand::unexecute(type));
    EXPECT_EQ(p.map(), "0:120 1920:100");

    auto* same = new MSetTempoCommand(p.event(1), node, 90.0f);
    auto* other = new MSetTempoCommand(p.event(0), node, 90.0f);
    // Merging needs the same kind of command on the same event. A command for another event, a
    // type command for the same event and the command itself are refused.
    EXPECT_TRUE(tempo->merge(same->getInterface()));
    EXPECT_FALSE(tempo->merge(other->getInterface()));
    EXPECT_FALSE(tempo->merge(type->getInterface()));
    EXPECT_FALSE(tempo->merge(tempo->getInterface()));
    auto* rehearsal = new MSetRehearsalTempoCommand(p.track, 90.0);
    auto* rehearsal2 = new MSetRehearsalTempoCommand(p.track, 80.0);
    // Rehearsal tempo commands do not merge even on the same track, so two changes remain two
    // steps.
    EXPECT_FALSE(rehearsal->merge(rehearsal2->getInterface()));
    // Executing and merging leave the test's own reference to each command in place, so each is
    // released once here.
    for (MCommand* c : {static_cast<MCommand*>(tempo), static_cast<MCommand*>(type),
                        static_cast<MCommand*>(same), static_cast<MCommand*>(other),
                        static_cast<MCommand*>(rehearsal), static_cast<MCommand*>(rehearsal2)})
        c->release();

    // Commands made by the class registry refer to nothing and refuse to run.
    MSetTempoCommand empty;
    EXPECT_FALSE(empty.doIt());
    MSlowDownTempoCommand emptySlowDown;
    EXPECT_FALSE(emptySlowDown.doIt());
}

TEST(TempoEventInterface, setsAtOnceOrHandsACommandToTheTarget) {
    struct Case {
        const char* name;
        bool withTarget;
        int32 mode;
        bool withContext;
        tresult result;
        const char* rightAfter; // before the target commits
        bool undoable;
    };
    const Case cases[] = {
        {"without a target at once", false, 0, true, kResultOk, "0:120 1920:90r", false},
        {"an execute-only target at once", true, MCommandTarget::kExecuteOnly, true, kResultOk,
         "0:120 1920:90r", false},
        {"a collecting target waits for its commit", true, MCommandTarget::kCollect, true, kResultOk,
         "0:120 1920:100", true},
        {"an executing target runs and collects", true, MCommandTarget::kExecuteAndCollect, true, kResultOk,
         "0:120 1920:90r", true},
        {"a target without a context is refused", true, MCommandTarget::kCollect, false, kInvalidArgument,
         "0:120 1920:100", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempoProject p({{0, 120.0f, 0}, {1920, 100.0f, 0}});
        auto* context = new MContext(p.rootContext, p.track);
        auto* target = c.withTarget ? new MCommandTarget : nullptr;
        // The mode decides when the edit takes effect and whether it can be undone: collecting
        // waits for the commit, executing and collecting does both, and execute-only leaves
        // nothing to undo.
        if (target) {
            ASSERT_EQ(target->setMode(c.mode), 0);
        }
        FUnknown* unknown = c.withContext ? static_cast<FUnknown*>(static_cast<FObject*>(context)) : nullptr;
        ITempoEvent* face = nullptr;
        // The query hands out a reference, which is released once both setters have been called.
        ASSERT_EQ(p.event(1)->queryInterface(ITempoEvent::iid, reinterpret_cast<void**>(&face)), kResultOk);
        EXPECT_EQ(face->setTempo(unknown, 90.0f, target), c.result);
        // Tempo and type go to the same target, so its commit makes one step of them and a single
        // undo below restores both.
        EXPECT_EQ(face->setTempoType(unknown, 1, target), c.result);
        face->release();
        // This has to be read before the commit, as a collecting target still shows the old 100
        // here.
        EXPECT_EQ(p.map(), c.rightAfter);
        if (target) {
            // The execute-only and the refused case commit too, which shows that their commit adds
            // no undo step.
            target->commit(p.root->getRootInterface(), u"Edit Tempo");
            target->release();
        }
        if (c.undoable) {
            EXPECT_EQ(p.map(), "0:120 1920:90r");
            ASSERT_TRUE(p.history()->undo());
            EXPECT_EQ(p.map(), "0:120 1920:100");
            ASSERT_TRUE(p.history()->redo());
            EXPECT_EQ(p.map(), "0:120 1920:90r");
        } else {
            EXPECT_EQ(p.history()->getUndoAction(), nullptr);
        }
        context->release();
    }
}

// Bar 1 of a 4/4 project becomes 3/4: the builder holds the tempo part of the edit. The rebuilt
// bar's tempos and the offsets of its events are scaled by 3/4, the later events move back by the
// quarter it lost, and both the bar and the bar after it last as long as before.
TEST(TempoTrackEdits, barsRebuiltForANewSignatureKeepTheTimesOfTheBarsAfterThem) {
    // Bar 1 runs from 1920 to 3840 and shrinks to 1440 ticks, ending at 3360. At 120 its 4
    // quarters took 2 s, as 3 quarters at 90 do. An event at 2880 is 960 into the bar; 3/4 of that
    // is 720, so it moves to 2640. The one at 3520 goes to 3120, although 3520 lies past the new
    // end.
    struct Case {
        const char* name;
        std::initializer_list<tempotest::TempoPoint> points;
        const char* after;
    };
    // After the bar the old tempo has to resume, so an event with it is inserted at 3360. In the
    // last case the event from 3840 lands there itself with its 80, and no second one is added.
    const Case cases[] = {
        {"one tempo", {{0, 120.0f, 0}, {5760, 80.0f, 0}}, "0:120 1920:90 3360:120 5280:80"},
        {"a tempo change inside the bar: the tempo in effect at its old end goes on after it",
         {{0, 120.0f, 0}, {2880, 60.0f, 0}, {5760, 80.0f, 0}},
         "0:120 1920:90 2640:45 3360:60 5280:80"},
        {"a tempo change past the bar's new length stays inside the bar",
         {{0, 120.0f, 0}, {3520, 60.0f, 0}, {5760, 80.0f, 0}},
         "0:120 1920:90 3120:45 3360:60 5280:80"},
        {"an event on the bar line",
         {{0, 120.0f, 0}, {1920, 100.0f, 0}, {3840, 80.0f, 0}},
         "0:120 1920:75 3360:80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempoProject p(c.points);
        // Old times of the bar lines after the rebuilt bar (bars 2 and 3), new positions.
        const double bar2 = p.track->positionToTime(3840.0);
        // Both times must be read before the edit, since the map gives the new times afterwards.
        const double bar3 = p.track->positionToTime(5760.0);
        const std::string before = p.map();
        {
            MCommandBuilder builder(p.root);
            // The false answer is no refusal here: the commands are in the builder, and the commit
            // turns them into the map expected below. The -480 is the shift for events after the
            // bar, 1440 less 1920 ticks.
            EXPECT_FALSE(p.track->adaptTempoToSignature(&builder, 1, 2, 3, 4, -480.0));
            ASSERT_TRUE(builder.commit(u"Signature"));
        }
        EXPECT_EQ(p.map(), c.after);
        const double newBar2 = p.track->positionToTime(3360.0);
        EXPECT_NEAR(newBar2, bar2, 1e-6) << "the rebuilt bar";
        // This bar keeps its 1920 ticks, from 3360 to 5280, so its length in seconds holds only if
        // the tempo at its start is the unscaled one.
        EXPECT_NEAR(p.track->positionToTime(5280.0) - newBar2, bar3 - bar2, 1e-6) << "the bar after it";
        ASSERT_TRUE(p.history()->undo());
        EXPECT_EQ(p.map(), before);
        ASSERT_TRUE(p.history()->redo());
        EXPECT_EQ(p.map(), c.after);
    }
    // A signature without a whole tick counts as 1/1 and so divides by nothing.
    TempoProject p({{0, 120.0f, 0}});
    MCommandBuilder builder(p.root);
    EXPECT_FALSE(p.track->adaptTempoToSignature(&builder, 1, 2, 4, 0, 0.0));
    // Without a builder there is nowhere to put the commands, and the answer is false as well.
    EXPECT_FALSE(p.track->adaptTempoToSignature(nullptr, 1, 2, 4, 4, 0.0));
}

TEST(TempoCommands, theStartUpStepGivesTheTempoProcessingItsTimeFormatOnce) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    // The pool is shared, so a format left there earlier has to go before the first call can be
    // seen to set one.
    pool->removeDefaults("ProcessTempoDefaults");
    EXPECT_TRUE(initialiseProcessTempoDefaults());
    int32 format = 0;
    ASSERT_TRUE(pool->getInt("ProcessTempoDefaults", "TimeFormat", format));
    EXPECT_EQ(format, 1);
    // A format chosen since is kept.
    pool->setInt("ProcessTempoDefaults", "TimeFormat", int64(3));
    // The second call finds 3 and leaves it; writing the format again would bring back 1.
    EXPECT_TRUE(initialiseProcessTempoDefaults());
    ASSERT_TRUE(pool->getInt("ProcessTempoDefaults", "TimeFormat", format));
    EXPECT_EQ(format, 3);
    // Clearing the section keeps the 3 from reaching later tests through the shared pool.
    pool->removeDefaults("ProcessTempoDefaults");
}

} // namespace
