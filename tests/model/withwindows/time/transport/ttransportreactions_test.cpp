// The transport device's reactions, driven through its values as the panel, the commands and
// remote surfaces press them, over the real engine on a clock the test advances: start and stop
// (with the return to the start position), pre-roll starts and takes, the one-button record,
// the record lock, winding, time and locator edits, nudging and bar steps, the markers, the
// roll and precount switches, the commands the buttons run and the push of a restored state.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/markers/imarkerprovider.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/signature/tsignaturevalue.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/tlocactemarkervalue.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/transport/ttransportmachine.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/model/stackmarkerprovider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Local names for the helpers of the shared fixture header, so the tests below read alike.
// reactionsAt turns a number of seconds into the time value that the device's setters take.
constexpr auto reactionsAt = secondsAt;
constexpr auto reactionsDeliver = deliverChanges;

// Goes through the value's plug with setValueEdited, the route of a user's edit, so the device
// reacts to it. The default state 1 is a press and 0 a release; a few tests pass another number to
// send that state instead.
void press(UValue* value, int32 state = 1) {
    value->getPlug()->setValueEdited(state);
}

// The commands the reactions run, by name, instead of executing them.
std::vector<std::string> commandsRun;

// With execute at 0 the call is answered with 1 but leaves no entry, so commandsRun holds just the
// commands that were really to be run, in the order they came. Returning 1 in both cases tells the
// caller the command was taken, and nothing is executed behind it.
int32 reactionsRecordCommand(GCommand& command, int32, bool execute) {
    if (execute) commandsRun.emplace_back(command.getName().text8());
    return 1;
}

// Position markers by id and cycle markers ("range") by id, sorted by nothing in particular.
class ReactionsFakeMarkers : public StackMarkerProvider {
public:
    // seconds is both the point to search from and the result, and it stays untouched when nothing
    // is found. Of the position markers beyond it, the nearest wins: with markers at 4, 9 and 15,
    // a search from 5 gives 9 forwards and 4 backwards. The 1e-9 margin keeps a marker at the
    // current position from being found again. Cycle markers take no part. A marker at NaN fails
    // both comparisons and is passed over, while one at infinity is a valid hit for kNext.
    bool findMarker(double& seconds, int32 direction) override {
        bool found = false;
        double best = 0.0;
        for (const auto& [id, position] : positions) {
            const bool fits = direction == kNext ? position > seconds + 1e-9 : position < seconds - 1e-9;
            if (!fits) continue;
            if (!found || (direction == kNext ? position < best : position > best)) best = position;
            found = true;
        }
        if (found) seconds = best;
        return found;
    }
    bool hasPositionMarker(int32 id) override { return positions.count(id) != 0; }
    // For an unknown id seconds keeps its old value. The count check also has to come before the
    // map's operator[], which would otherwise create a marker at 0.0 for that id.
    bool getMarkerPosition(int32 id, double& seconds) override {
        if (!positions.count(id)) return false;
        seconds = positions[id];
        return true;
    }
    // The map holds one range per id, so the answer is 0 or 1.
    int32 countCycleMarkers(int32 id) override { return static_cast<int32>(cycles.count(id)); }
    bool getCycleMarkerRange(int32 id, double& left, double& right) override {
        if (!cycles.count(id)) return false;
        left = cycles[id].first;
        right = cycles[id].second;
        return true;
    }
    // An id that exists already is overwritten, so setting a marker twice moves it instead of
    // adding a second one.
    bool addPositionMarker(double seconds, int32 id) override {
        positions[id] = seconds;
        return true;
    }
    bool addCycleMarker(double left, double right, int32 id) override {
        cycles[id] = {left, right};
        return true;
    }
    void openMarkerWindow() override { ++windowsOpened; }
    int32 countMarkers() override { return static_cast<int32>(positions.size() + cycles.size()); }
    // One index runs over both maps, position markers first and then cycle markers, in ascending
    // id within each. With three positions and two cycles, index 3 is counted down to 0 by the
    // positions and so picks the first cycle marker. An index past the end returns false and
    // leaves out as it was. A position marker reports the same time as start and end.
    bool getMarker(int32 index, Entry& out) override {
        for (const auto& [id, position] : positions)
            if (index-- == 0) {
                out.kind = "marker";
                out.id = id;
                out.start = out.end = position;
                return true;
            }
        for (const auto& [id, range] : cycles)
            if (index-- == 0) {
                out.kind = "range";
                out.id = id;
                out.start = range.first;
                out.end = range.second;
                return true;
            }
        return false;
    }

    // Public so that a test can fill the maps before handing the provider to the device and read
    // them back afterwards.
    std::map<int32, double> positions;
    std::map<int32, std::pair<double, double>> cycles;
    int windowsOpened = 0;
};

// A studio with the device its start-up procedure made and started, over an engine whose
// clock the test advances in 10 ms ticks, with an idle step every 100 ms.
class TransportReactionsTest : public TransportFixture {
protected:
    // commandsRun is shared by the whole program, so entries of the previous test are dropped
    // first. The hook goes in before the base set-up, so a command sent while the fixture starts
    // is recorded rather than executed. The settings after it pin the behaviour the expected
    // numbers rest on: winding runs at 4 s/s, fast winding at 4 times that, 16 s/s, and Stop
    // neither moves the position back nor switches punch-in off. Tests that need another setting
    // change it themselves.
    void SetUp() override {
        commandsRun.clear();
        GCommandManager::setDispatchHook(&reactionsRecordCommand);
        TransportFixture::SetUp();
        device->returnToStartOnStop = false;
        device->deactivatePunchInOnStop = false;
        device->stopAfterAutoPunchOut = false;
        device->stopPlaybackWhileWinding = true;
        device->windSpeed = 4.0;
        device->fastWindFactor = 4.0;
        settle();
    }
    // The modifiers and the marker provider are reset while the device still exists, since the
    // provider is a member of this fixture and the device holds a pointer to it. The hook goes
    // last, so commands sent during the base tear-down still end in the recorder.
    void TearDown() override {
        modifiers(0);
        device->setMarkerProvider(nullptr);
        TransportFixture::TearDown();
        GCommandManager::setDispatchHook(nullptr);
    }
    // Runs an action that waits for the engine's queue while another thread drains it, as the
    // timer thread does; the clock stands still meanwhile.
    void whileTicking(const std::function<void()>& action) {
        // Written by this thread and read by the ticker, hence atomic. It is set after the action
        // returns, so the engine keeps being ticked for as long as the action may wait on it. The
        // join then makes sure that no tick from the other thread overlaps the test's own ticks.
        std::atomic<bool> done{false};
        std::thread ticker([&] {
            while (!done.load()) {
                engine->tick();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        action();
        done = true;
        ticker.join();
    }
    // Besides starting playback this makes the given position the start position that later Stop
    // tests return to. The ASSERT ends just this helper when it fails; the calling test carries on
    // with its next line.
    void playFrom(double seconds, double forSeconds) {
        locateTo(seconds);
        press(device->start);
        run(forSeconds);
        ASSERT_EQ(engine->getState(), TGTransport::Running);
    }
    // The bits stay in force until they are set again, so tests put them back to 0 after the press
    // they are meant for.
    void modifiers(int32 bits) {
        if (UController* controller = UController::instance()) controller->setModifiers(bits);
    }
    // Where the engine is, as opposed to display(), which is what the device shows, and
    // device->getPosition(), the device's own record. The three can differ while a wind or a
    // pending locate is under way, so tests often check more than one.
    double position() const { return engine->getPositionSeconds(); }

    UController controller;
    ReactionsFakeMarkers markers;
};

//------------------------------------------------------------------------------------------------
// Start and stop

TEST_F(TransportReactionsTest, StartPlaysAndStopStops) {
    locateTo(3.0);
    press(device->start);
    // Checked before any tick has run: the button has to show the request at once and not wait for
    // the engine to report that it is running.
    EXPECT_EQ(device->start->getValue(), 1) << "lit while the engine starts";
    run(1.0);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_TRUE(device->isPlaying());
    EXPECT_EQ(device->stop->getValue(), 0);
    // One second of playback from 3.0 would reach about 4.0. The bound of 3.5 leaves half a second
    // for the engine's start and the display's refresh.
    EXPECT_GT(display(), 3.5);

    press(device->stop);
    run(0.2);
    EXPECT_EQ(engine->getState(), TGTransport::Stopped);
    EXPECT_FALSE(device->isPlaying());
    EXPECT_EQ(device->start->getValue(), 0);
    EXPECT_EQ(device->stop->getValue(), 1);
    EXPECT_NEAR(device->getPosition(), position(), 1e-9) << "stays where playback stopped";
    EXPECT_EQ(device->shuttlePosition->getValue(), 500);
}

// A Stop while already stopped goes back to 5.0, where playback started, if the position lies
// after it: from 9.0 it returns, from 2.0 it stays. In the last case a wind from 7.0 for 1 s at 4
// s/s reaches 11.0 and is ended by a Stop. The next Stop leaves it there, although 11.0 also lies
// after 5.0.
TEST_F(TransportReactionsTest, StopWhileStoppedReturnsToTheStartOnlyFromAfterIt) {
    struct Case {
        const char* what;
        double movedTo;
        double windFor; // seconds of winding forward at 4 s/s, ended by a Stop
        double expected;
    };
    const Case cases[] = {{"after the start", 9.0, 0.0, 5.0},
                          {"before the start", 2.0, 0.0, 2.0},
                          {"where a wind that Stop ended went", 7.0, 1.0, 11.0}};
    for (const Case& c : cases) {
        playFrom(5.0, 1.0);
        press(device->stop);
        run(0.2);
        ASSERT_EQ(engine->getState(), TGTransport::Stopped) << c.what;
        locateTo(c.movedTo);
        if (c.windFor > 0.0) {
            press(device->forward);
            run(c.windFor);
            // This first Stop is used up by the wind: it ends the winding and goes nowhere. The
            // Stop being tested is the one after it.
            press(device->stop);
            settle();
            ASSERT_FALSE(device->windingForward) << c.what;
        }
        press(device->stop);
        settle();
        EXPECT_NEAR(position(), c.expected, 1e-9) << c.what;
        EXPECT_NEAR(display(), c.expected, 1e-9) << c.what;
        EXPECT_NEAR(device->getPosition(), c.expected, 1e-9) << c.what;
    }
}

// With the setting on, a single Stop both halts and locates. Playback has reached about 6.5 by
// then, and the exact 5.0 on engine and display shows a locate to the stored start, not a stop
// nearby.
TEST_F(TransportReactionsTest, ReturnToStartOnStopLocatesToWherePlaybackStarted) {
    device->returnToStartOnStop = true;
    playFrom(5.0, 1.5);
    press(device->stop);
    run(0.2);
    EXPECT_DOUBLE_EQ(position(), 5.0);
    EXPECT_DOUBLE_EQ(display(), 5.0);
    EXPECT_EQ(device->stop->getValue(), 1);
}

// The engine starts at 10.0 - 2.0 = 8.0, while the stored start position stays 10.0, the place the
// user chose. If the pre-roll point were stored instead, a later return to the start would land 2
// s too early.
TEST_F(TransportReactionsTest, StartWithPreRollLocatesBeforeThePositionAndStaysLit) {
    device->setPreRoll(2.0);
    device->setUsePreRoll(true);
    locateTo(10.0);
    press(device->start);
    // A bare tick takes the queued locate without moving the clock, so the exact 8.0 can be
    // checked before playback advances.
    engine->tick();
    EXPECT_DOUBLE_EQ(position(), 8.0);
    // The idle step is where the device redraws its buttons from the engine's reports. The locate
    // arrives here before the start does, and that must not switch the start light off.
    idle();
    EXPECT_EQ(device->start->getValue(), 1) << "not redrawn dark by the locate";
    EXPECT_DOUBLE_EQ(device->getStartPosition().convertTo(gSecondsDomain), 10.0);
    run(0.5);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_GT(position(), 8.0);
    EXPECT_LT(position(), 9.0);
}

// There is no settle between the typed position and Start, so the engine may still be at 1.0 when
// the button is pressed. Start has to use the pending 20.0; otherwise playback would run from the
// old place.
TEST_F(TransportReactionsTest, StartRightAfterTypingAPositionPlaysFromIt) {
    locateTo(1.0);
    device->setDisplayTime(reactionsAt(20.0));
    press(device->start);
    run(0.5);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_GT(position(), 20.0);
    EXPECT_LT(position(), 21.0);
}

// Start and Stop follow each other without a tick, so the start is still waiting when Stop comes.
// The position of exactly 4.0 after half a second shows that nothing was played, not even briefly.
// The state is compared with Running alone, because an engine that was located and never started
// need not report Stopped.
TEST_F(TransportReactionsTest, StopDropsAPendingStart) {
    locateTo(4.0);
    press(device->start);
    press(device->stop);
    EXPECT_EQ(device->start->getValue(), 0);
    EXPECT_EQ(device->stop->getValue(), 1);
    run(0.5);
    EXPECT_NE(engine->getState(), TGTransport::Running);
    EXPECT_DOUBLE_EQ(position(), 4.0);
}

//------------------------------------------------------------------------------------------------
// Recording

TEST_F(TransportReactionsTest, RecordWithPreRollPunchesInAtThePosition) {
    // The take runs in at 10.0 - 2.0 = 8.0. After 1 s the engine is near 9.0 and plays without
    // recording; after 1.5 s more it is near 10.5, past the punch-in point, and records.
    device->setPreRoll(2.0);
    device->setUsePreRoll(true);
    locateTo(10.0);
    // setRecord with a pre-roll waits until the engine has worked off its queue. Without a second
    // thread ticking the engine, the call would wait for ticks that this thread cannot give.
    whileTicking([&] { device->setRecord(true); });
    settle();
    EXPECT_DOUBLE_EQ(position(), 8.0);
    EXPECT_DOUBLE_EQ(device->getStartPosition().convertTo(gSecondsDomain), 10.0);
    run(1.0);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_LT(position(), 10.0);
    EXPECT_FALSE(engine->isRecording()) << "still in the pre-roll";
    run(1.5);
    EXPECT_TRUE(engine->isRecording());
    EXPECT_EQ(device->record->getValue(), 1);
    EXPECT_GT(position(), 10.0);
}

// Both cases run far enough to cross 10.0 after the switch-off: 8.0 + 0.5 + 2.5 = 11.0 and 8.0 +
// 2.5 = 10.5. A punch-in left armed in the engine would therefore fire and be noticed. Switching
// record off cancels the take alone, not the playback that came with it.
TEST_F(TransportReactionsTest, RecordSwitchedOffInThePreRollStartsNoTake) {
    struct Case {
        const char* what;
        double runBeforeOff; // 0: before the engine reported its start
    };
    for (const Case& c : {Case{"half a second into the pre-roll", 0.5}, Case{"at once", 0.0}}) {
        device->setPreRoll(2.0);
        device->setUsePreRoll(true);
        locateTo(10.0);
        whileTicking([&] { device->setRecord(true); });
        if (c.runBeforeOff > 0.0) run(c.runBeforeOff);
        device->setRecord(false);
        run(2.5);
        EXPECT_FALSE(engine->isRecording()) << c.what;
        EXPECT_EQ(device->record->getValue(), 0) << c.what;
        EXPECT_EQ(engine->getState(), TGTransport::Running) << c.what << ": playback goes on";
        press(device->stop);
        run(0.2);
    }
}

// A stopped engine can be in the Located or the Stopped state, and the take has to start from
// both. Without a pre-roll the calls to setRecord need no helper thread.
TEST_F(TransportReactionsTest, RecordWithoutPreRollStartsTheTakeFromAnyStoppedState) {
    struct Case {
        const char* what;
        bool afterPlayback; // the engine stopped, not located
    };
    for (const Case& c : {Case{"located", false}, Case{"stopped after playback", true}}) {
        if (c.afterPlayback) {
            playFrom(3.0, 0.5);
            press(device->stop);
            run(0.2);
            ASSERT_EQ(engine->getState(), TGTransport::Stopped) << c.what;
        } else {
            locateTo(3.0);
        }
        // Read before recording starts, because after playback the stop position is not a round
        // number. The start position of the take has to equal it.
        const double from = display();
        device->setRecord(true);
        run(0.6);
        EXPECT_TRUE(engine->isRecording()) << c.what;
        EXPECT_EQ(engine->getState(), TGTransport::Running) << c.what;
        EXPECT_EQ(device->record->getValue(), 1) << c.what;
        EXPECT_NEAR(device->getStartPosition().convertTo(gSecondsDomain), from, 1e-9) << c.what;
        device->setRecord(false);
        run(0.2);
        EXPECT_FALSE(engine->isRecording()) << c.what;
        EXPECT_EQ(device->record->getValue(), 0) << c.what;
        EXPECT_EQ(engine->getState(), TGTransport::Running) << c.what << ": punching out keeps playing";
        press(device->stop);
        run(0.2);
    }
}

// With the option on, the left locator overrides the current position: the engine stands at 10.0,
// yet the take begins at 4.0 and is near 4.6 after 0.6 s. The start position moves to 4.0 as well.
TEST_F(TransportReactionsTest, RecordFromTheLeftLocatorStartsThere) {
    device->setLocators(4.0, 12.0);
    device->recordFromLeftLocator->setValue(1);
    locateTo(10.0);
    whileTicking([&] { device->setRecord(true); });
    run(0.6);
    EXPECT_TRUE(engine->isRecording());
    EXPECT_GT(position(), 4.0);
    EXPECT_LT(position(), 5.0);
    EXPECT_DOUBLE_EQ(device->getStartPosition().convertTo(gSecondsDomain), 4.0);
    device->recordFromLeftLocator->setValue(0);
}

// The button arms a punch-out at the right locator and switches the cycle off, since a cycle from
// 2.0 to 4.0 would jump back at the very point where the take has to end. That hold lasts past the
// end of the take, until Stop clears it.
TEST_F(TransportReactionsTest, OneButtonRecordEndsAtTheRightLocatorAndHoldsCycleOffUntilStop) {
    device->setLocators(2.0, 4.0);
    device->setCycle(true);
    ASSERT_TRUE(engine->isCycleEnabled());
    locateTo(2.0);
    press(device->oneButtonRecord);
    EXPECT_EQ(device->oneButtonRecord->getValue(), 0) << "released";
    EXPECT_FALSE(engine->isCycleEnabled());
    EXPECT_TRUE(engine->isPunchOutOn());
    EXPECT_DOUBLE_EQ(engine->getPunchOutTime().convertTo(gSecondsDomain), 4.0);
    run(1.0);
    EXPECT_TRUE(engine->isRecording());

    // Cycle is refused, whichever way it is asked for.
    device->setCycle(true);
    press(device->cycle);
    EXPECT_EQ(device->cycle->getValue(), 0);
    EXPECT_FALSE(engine->isCycleEnabled());

    // From 2.0 the two runs add up to 2.5 s, so the engine is near 4.5 and has passed the
    // punch-out at 4.0.
    run(1.5);
    EXPECT_FALSE(engine->isRecording()) << "the take ended at the right locator";
    EXPECT_EQ(device->record->getValue(), 0);
    press(device->cycle);
    EXPECT_EQ(device->cycle->getValue(), 0) << "still refused before Stop";

    press(device->stop);
    run(0.2);
    EXPECT_FALSE(device->isOneButtonPunchOut());
    EXPECT_EQ(device->punchOut->getValue(), 0);
    EXPECT_FALSE(engine->isPunchOutOn());
    press(device->cycle);
    EXPECT_EQ(device->cycle->getValue(), 1);
    EXPECT_TRUE(engine->isCycleEnabled());
}

// Equal locators (3.0 and 3.0) and reversed ones (5.0 and 2.0) leave no stretch to record. The
// press must then have no effect beyond the button coming up again: no punch-out hold and no
// record light.
TEST_F(TransportReactionsTest, OneButtonRecordNeedsOrderedLocatorsFromZero) {
    struct Case {
        double left;
        double right;
    };
    for (const Case& c : {Case{3.0, 3.0}, Case{5.0, 2.0}}) {
        device->setLocators(c.left, c.right);
        press(device->oneButtonRecord);
        EXPECT_FALSE(device->isOneButtonPunchOut()) << c.left << ".." << c.right;
        EXPECT_EQ(device->record->getValue(), 0) << c.left << ".." << c.right;
        EXPECT_EQ(device->oneButtonRecord->getValue(), 0);
    }
}

// The two stop settings are switched on so that a refused request would betray itself: if the
// device acted on it, punch-in would go off or the display would jump back to 2.0. The lock is set
// after the take has begun.
TEST_F(TransportReactionsTest, UnderRecordLockRefusedRequestsChangeNothing) {
    device->returnToStartOnStop = true;
    device->deactivatePunchInOnStop = true;
    device->setPunchIn(true);
    locateTo(2.0);
    device->setRecord(true);
    run(1.0);
    ASSERT_TRUE(engine->isRecording());
    device->recordLock->setValue(1);

    // A refused punch-out: the take goes on and the switches show it.
    device->setRecord(false);
    run(0.3);
    EXPECT_TRUE(engine->isRecording());
    EXPECT_EQ(device->record->getValue(), 1);
    EXPECT_EQ(device->punchIn->getValue(), 1);
    EXPECT_TRUE(engine->isPunchInOn());

    // A refused stop: nothing moves back while the engine runs on.
    const double before = display();
    // The lights are checked straight after the request, before any tick. The refusal has to be
    // known to the device at once, so that Stop does not light up for a moment.
    device->requestStop();
    EXPECT_EQ(device->stop->getValue(), 0);
    EXPECT_EQ(device->start->getValue(), 1);
    run(0.3);
    EXPECT_TRUE(engine->isRecording());
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_GT(display(), before);
    // The take started at 2.0 and has run for about 1.6 s, so a value above 2.5 rules out a return
    // to the start.
    EXPECT_GT(device->getPosition(), 2.5);
    EXPECT_EQ(device->record->getValue(), 1);
    EXPECT_EQ(device->stop->getValue(), 0);

    // Unlocked, the same stop ends the take and returns to the start.
    device->recordLock->setValue(0);
    device->requestStop();
    run(0.2);
    EXPECT_FALSE(engine->isRecording());
    EXPECT_NE(engine->getState(), TGTransport::Running);
    EXPECT_DOUBLE_EQ(display(), 2.0);
    EXPECT_EQ(device->record->getValue(), 0);
}

// A refused Stop must not clear the hold of the one-button record either, or the take would run on
// past the right locator. After at most 0.5 + 0.3 s from 1.0 the engine is near 1.8, well before
// 3.0, so the take is still going because Stop was refused and the punch-out is not yet due.
TEST_F(TransportReactionsTest, UnderRecordLockStopKeepsTheOneButtonPunchOut) {
    struct Case {
        const char* what;
        double runBeforeStop; // 0: Stop comes while the take's start still waits in the queue
    };
    for (const Case& c : {Case{"while the take runs", 0.5}, Case{"before the engine took the start", 0.0}}) {
        // Opened for the locators and the locate of the new case, then closed before the take is
        // started.
        device->recordLock->setValue(0);
        device->setLocators(1.0, 3.0);
        locateTo(1.0);
        device->recordLock->setValue(1);
        press(device->oneButtonRecord);
        if (c.runBeforeStop > 0.0) {
            run(c.runBeforeStop);
            ASSERT_TRUE(engine->isRecording()) << c.what;
        }
        press(device->stop);
        EXPECT_TRUE(device->isOneButtonPunchOut()) << c.what;
        EXPECT_EQ(device->punchOut->getValue(), 1) << c.what;
        EXPECT_TRUE(engine->isPunchOutOn()) << c.what << ": the punch-out stays armed";
        run(0.3);
        EXPECT_TRUE(engine->isRecording()) << c.what;
        EXPECT_EQ(engine->getState(), TGTransport::Running) << c.what;
        EXPECT_EQ(device->stop->getValue(), 0) << c.what;
        EXPECT_EQ(device->record->getValue(), 1) << c.what;
        // With the lock open, the same button ends the take and clears the hold and the engine's
        // punch-out.
        device->recordLock->setValue(0);
        press(device->stop);
        run(0.2);
        EXPECT_FALSE(device->isOneButtonPunchOut()) << c.what;
        EXPECT_FALSE(engine->isPunchOutOn()) << c.what;
        EXPECT_FALSE(engine->isRecording()) << c.what;
    }
}

TEST_F(TransportReactionsTest, AutomaticStopAfterThePunchOut) {
    // With this setting the punch-out at the right locator also gives the engine a point to stop
    // at, here 3.0. getStopAt reads -1.0 when no such stop is set.
    device->stopAfterAutoPunchOut = true;
    device->setLocators(0.0, 3.0);
    device->setPunchOut(true);
    locateTo(1.0);
    device->setRecord(true);
    EXPECT_DOUBLE_EQ(engine->getStopAt(), 3.0);
    run(0.5);
    // Switching the punch-out off during the take cancels the automatic stop.
    device->setPunchOut(false);
    EXPECT_DOUBLE_EQ(engine->getStopAt(), -1.0);
    // From 1.0 the two runs reach about 4.5, past the former stop at 3.0, and the take still has
    // to be running.
    run(3.0);
    EXPECT_TRUE(engine->isRecording());
}

//------------------------------------------------------------------------------------------------
// Winding

TEST_F(TransportReactionsTest, WindingSpeeds) {
    // In half a second at 4 s/s the display goes from 10.0 to 12.0. Shift multiplies by
    // fastWindFactor, 4 * 4 = 16 s/s, and gives 18.0, the same as the fast forward button.
    struct Case {
        const char* what;
        bool fast;
        int32 modifierBits;
        double speed;
    };
    const Case cases[] = {
        {"forward", false, 0, 4.0},
        {"forward with Shift", false, UController::kShift, 16.0},
        {"fast forward", true, 0, 16.0},
    };
    for (const Case& c : cases) {
        locateTo(10.0);
        modifiers(c.modifierBits);
        press(c.fast ? device->fastForward : device->forward);
        // Cleared right after the press, so the wind has to keep the speed it was given when the
        // button went down.
        modifiers(0);
        EXPECT_TRUE(device->windingForward) << c.what;
        run(0.5);
        EXPECT_NEAR(display(), 10.0 + 0.5 * c.speed, 0.05) << c.what;
        EXPECT_EQ((c.fast ? device->fastForward : device->forward)->getValue(), 1) << c.what;
        press(c.fast ? device->fastForward : device->forward, 0);
        EXPECT_FALSE(device->windingForward) << c.what;
        // While winding from a stop it is the display that moves. On release the engine is sent to
        // the place reached, and settle lets it get there.
        settle();
        EXPECT_NEAR(position(), 10.0 + 0.5 * c.speed, 0.05)
            << c.what << ": the engine goes where winding went";
    }
}

TEST_F(TransportReactionsTest, ReleasingTheWindDuringPlaybackPlaysOnFromThere) {
    device->stopPlaybackWhileWinding = false;
    playFrom(10.0, 0.5);
    press(device->forward);
    run(0.5);
    EXPECT_EQ(engine->getState(), TGTransport::Running) << "kept playing";
    const double reached = display();
    EXPECT_GT(reached, 12.0);
    press(device->forward, 0);
    // The release locates a running engine, and this flag makes it play on after the locate
    // instead of staying put.
    EXPECT_TRUE(engine->isResume());
    run(0.6);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_GT(position(), reached);
    EXPECT_LT(position(), reached + 1.0);
}

// Playback has reached about 1.3 when the rewind begins. At 4 s/s zero is hit after roughly a
// third of a second, so the 1.2 s of winding would end far below zero if it were not held there.
// The idle step then releases the button and ends the wind, although nobody let go of it.
TEST_F(TransportReactionsTest, WindingStopsPlaybackWhenAskedAndRewindingEndsAtZero) {
    playFrom(1.0, 0.3);
    press(device->rewind);
    run(0.2);
    EXPECT_NE(engine->getState(), TGTransport::Running) << "playback stops while winding";
    EXPECT_TRUE(device->windingBackward);
    run(1.0);
    EXPECT_DOUBLE_EQ(display(), 0.0);
    idle();
    EXPECT_EQ(device->rewind->getValue(), 0);
    EXPECT_FALSE(device->windingBackward);
}

// Rewind is pressed while forward is still down. The device must let go of the first direction
// itself, since both winding flags set at once would leave no clear direction. At 4 s/s the
// display goes up to about 10.8 and then comes back down.
TEST_F(TransportReactionsTest, PressingTheOtherDirectionTurnsTheWind) {
    locateTo(10.0);
    press(device->forward);
    run(0.2);
    press(device->rewind);
    EXPECT_TRUE(device->windingBackward);
    EXPECT_FALSE(device->windingForward);
    EXPECT_EQ(device->forward->getValue(), 0) << "released";
    const double turned = display();
    run(0.5);
    EXPECT_LT(display(), turned);
    // Stop ends the wind where it stands.
    press(device->stop);
    settle();
    EXPECT_FALSE(device->windingBackward);
    EXPECT_EQ(device->rewind->getValue(), 0);
}

// The software machine that also keeps every wind request it gets.
class ReactionsWindRecorder : public TSoftwareMachine {
public:
    struct Wind {
        double start;
        int32 unused;
        double speed;
        int32 reserved;
    };
    // The request is noted first and then passed on to the base class, so the device sees the
    // usual behaviour of the software machine.
    void wind(double start, int32 unused, double speed, int32 reserved) override {
        winds.push_back({start, unused, speed, reserved});
        TSoftwareMachine::wind(start, unused, speed, reserved);
    }
    std::vector<Wind> winds;
};

TEST_F(TransportReactionsTest, WindingAsksTheMachineFromTheDisplayWithItsReservedWord) {
    struct Case {
        const char* what;
        // A pointer to member, so the table names the button without needing the device;
        // device->*c.button picks it out later.
        UValue* TransportDevice::*button;
        double speed;
    };
    const Case cases[] = {
        {"forward", &TransportDevice::forward, 4.0},
        {"rewind", &TransportDevice::rewind, -4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        locateTo(10.0);
        // Installed after the locate, so the list holds nothing but what the button causes. A
        // press followed by a release has to give exactly one wind request, with the direction in
        // the sign of the speed.
        ReactionsWindRecorder machine;
        device->setTransportMachine(&machine);
        press(device->*c.button);
        press(device->*c.button, 0);
        // The machine lives inside the loop body, so the device has to drop it before the round
        // ends. It comes before the ASSERT because a failure there leaves the test at once.
        device->setTransportMachine(nullptr);
        ASSERT_EQ(machine.winds.size(), 1u);
        EXPECT_DOUBLE_EQ(machine.winds[0].start, 10.0);
        EXPECT_EQ(machine.winds[0].unused, 0);
        EXPECT_DOUBLE_EQ(machine.winds[0].speed, c.speed);
        EXPECT_EQ(machine.winds[0].reserved, -1);
        settle();
    }
}

// A wind would move the position away under a running take. The press is therefore turned down,
// the button springs back and the recording goes on.
TEST_F(TransportReactionsTest, WindingWhileRecordingIsRefused) {
    locateTo(1.0);
    device->setRecord(true);
    run(0.5);
    ASSERT_TRUE(engine->isRecording());
    press(device->forward);
    EXPECT_FALSE(device->windingForward);
    EXPECT_EQ(device->forward->getValue(), 0);
    EXPECT_TRUE(engine->isRecording());
}

//------------------------------------------------------------------------------------------------
// Cycle, time and locators

TEST_F(TransportReactionsTest, CycleShowsWhatTheEngineTook) {
    // The switch shows the engine's answer and not the click: stopped, the cycle is accepted,
    // while under a take the same press leaves the light at 0.
    device->setLocators(0.0, 4.0);
    press(device->cycle);
    EXPECT_TRUE(engine->isCycleEnabled());
    press(device->cycle, 0);
    locateTo(1.0);
    device->setRecord(true);
    run(0.5);
    press(device->cycle);
    EXPECT_EQ(device->cycle->getValue(), 0) << "refused while recording";
    EXPECT_FALSE(engine->isCycleEnabled());
}

// An edit during playback also moves the start position to 30.0, so a later return to the start
// goes to the edited place and not to 2.0.
TEST_F(TransportReactionsTest, TimeEditDuringPlaybackPlaysOnFromTheNewPosition) {
    playFrom(2.0, 0.5);
    device->time->setTimeEdited(reactionsAt(30.0));
    EXPECT_DOUBLE_EQ(device->getStartPosition().convertTo(gSecondsDomain), 30.0);
    run(0.6);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_GT(position(), 30.0);

    // A drag holds playback until it ends, then plays on from where it ended.
    device->time->getPlug()->setEditing(true);
    // These edits fall between setEditing(true) and setEditing(false), as during a mouse drag.
    // Each one locates without resuming, and the exact 45.0 after a run of half a second shows
    // that playback is held. The end of the editing starts it again from the last value.
    device->time->setTimeEdited(reactionsAt(40.0));
    device->time->setTimeEdited(reactionsAt(45.0));
    run(0.5);
    EXPECT_NE(engine->getState(), TGTransport::Running);
    EXPECT_DOUBLE_EQ(position(), 45.0);
    device->time->getPlug()->setEditing(false);
    run(0.6);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_GT(position(), 45.0);
}

// Without playback the edit is a plain locate, and the engine reports Located, a state apart from
// Stopped.
TEST_F(TransportReactionsTest, TimeEditWhileStoppedLocates) {
    device->time->setTimeEdited(reactionsAt(12.5));
    settle();
    EXPECT_DOUBLE_EQ(position(), 12.5);
    EXPECT_EQ(engine->getState(), TGTransport::Located);
}

// The punch points follow the locators: left 3.0 becomes the punch-in and right 9.0 the punch-out,
// both in the device's values and in the engine. During a take the locators are frozen, and a
// refused edit puts the displayed value back to 3.0.
TEST_F(TransportReactionsTest, LocatorEditsMoveTheEngineAndThePunchPoints) {
    device->setPunchIn(true);
    device->cycleLeftTime->setTimeEdited(reactionsAt(3.0));
    device->cycleRightTime->setTimeEdited(reactionsAt(9.0));
    EXPECT_DOUBLE_EQ(engine->getLeftLocator().convertTo(gSecondsDomain), 3.0);
    EXPECT_DOUBLE_EQ(engine->getRightLocator().convertTo(gSecondsDomain), 9.0);
    EXPECT_DOUBLE_EQ(device->punchInTime->getSeconds(), 3.0);
    EXPECT_DOUBLE_EQ(device->punchOutTime->getSeconds(), 9.0);
    EXPECT_DOUBLE_EQ(engine->getPunchInTime().convertTo(gSecondsDomain), 3.0) << "the engine punches there";
    EXPECT_DOUBLE_EQ(engine->getPunchOutTime().convertTo(gSecondsDomain), 9.0);

    // Under a take the locators stay.
    locateTo(1.0);
    device->setRecord(true);
    run(0.5);
    device->cycleLeftTime->setTimeEdited(reactionsAt(0.5));
    EXPECT_DOUBLE_EQ(device->cycleLeftTime->getSeconds(), 3.0);
    EXPECT_DOUBLE_EQ(engine->getLeftLocator().convertTo(gSecondsDomain), 3.0);
    // The call that sets both locators at once is refused under a take as well, not just the edit
    // of a single field.
    device->setLocators(TTime(gSecondsDomain, 0.5), reactionsAt(2.0), false);
    EXPECT_DOUBLE_EQ(engine->getLeftLocator().convertTo(gSecondsDomain), 3.0);
}

TEST_F(TransportReactionsTest, LocatorButtonsGoToAndTakeTheDisplayPosition) {
    device->setLocators(2.0, 6.0);
    device->setDisplayPosition(4.5);
    device->setParameterValue(TransportDevice::kTagSetRightLocator, 1);
    EXPECT_DOUBLE_EQ(engine->getRightLocator().convertTo(gSecondsDomain), 4.5);
    device->setParameterValue(TransportDevice::kTagGotoLeftLocator, 1);
    settle();
    EXPECT_DOUBLE_EQ(position(), 2.0);

    // The marker buttons L and R go there, and with a modifier take the display position.
    press(device->markerButtonR);
    settle();
    EXPECT_DOUBLE_EQ(position(), 4.5);
    // The engine stands at 4.5 now, so a left locator of 1.0 can have come from the display alone.
    device->setDisplayPosition(1.0);
    modifiers(UController::kAlt);
    press(device->markerButtonL);
    modifiers(0);
    EXPECT_DOUBLE_EQ(engine->getLeftLocator().convertTo(gSecondsDomain), 1.0);
}

// With true as the third argument setLocators also switches the cycle on and starts playback. The
// pre-roll counts from the left locator, 5.0 - 1.0 = 4.0, so after half a second the engine is
// near 4.5, still ahead of the cycle.
TEST_F(TransportReactionsTest, LocatorsWithCycleAndPlayStartBeforeTheLeftLocator) {
    device->setPreRoll(1.0);
    device->setUsePreRoll(true);
    device->setLocators(reactionsAt(5.0), reactionsAt(9.0), true);
    EXPECT_EQ(device->cycle->getValue(), 1);
    EXPECT_TRUE(engine->isCycleEnabled());
    run(0.5);
    EXPECT_EQ(engine->getState(), TGTransport::Running);
    EXPECT_GT(position(), 4.0);
    EXPECT_LT(position(), 5.0);
}

TEST_F(TransportReactionsTest, SwappingTheFormatsMovesTheEngineFormatToo) {
    device->timeFormat2->setDomain(TTimeDomain(TTimeDomain::kFrames25, 0.0));
    // Sends the value's present number back as an edit, so that the device takes note of the
    // domain set on the line before.
    press(device->timeFormat2, device->timeFormat2->getValue());
    // The first format is the one the engine uses, so the swap has to reach the engine too. The
    // two time domain values must follow their formats, or the position would be shown in one
    // format and labelled as another.
    press(device->swapTimeFormats);
    EXPECT_EQ(device->timeFormat->getDomain().type, TTimeDomain::kFrames25);
    EXPECT_EQ(device->timeFormat2->getDomain().type, TTimeDomain::kSeconds);
    EXPECT_EQ(engine->getTimeFormat().type, TTimeDomain::kFrames25);
    EXPECT_EQ(device->timeDomain->getDomain().type, TTimeDomain::kFrames25);
    EXPECT_EQ(device->timeDomain2->getDomain().type, TTimeDomain::kSeconds);
}

// The position is 5.0, but the signature in force there is the one set at the beginning. The edit
// changes that entry, which is why the bar at 0.0 reads 3/4 afterwards; no new signature is put in
// at 5.0.
TEST_F(TransportReactionsTest, SignatureEditWritesTheSignatureInForce) {
    TSignatureTrack* track = engine->getSignatureTrack();
    ASSERT_NE(track, nullptr);
    locateTo(5.0);
    device->signature->setFractionEdited(3, 4);
    TBarInfo bar;
    ASSERT_TRUE(track->getBarInfo(0.0, bar));
    EXPECT_EQ(bar.numerator, 3);
    EXPECT_EQ(bar.denominator, 4);
    EXPECT_EQ(device->signature->getNumerator(), 3);
    track->setSignatureAt(0, 4, 4);
}

//------------------------------------------------------------------------------------------------
// Nudging and bar steps (120 BPM, 4/4: a bar lasts 2 s, a frame at 25 fps 0.04 s)

TEST_F(TransportReactionsTest, NudgeTargets) {
    // Bar n starts at (n - 1) * 2 s, so bar 5 starts at 8.0. At 9.9995 the position counts as
    // lying on the line at 10.0, and a step forward goes to 12.0. For frames, 10.02 / 0.04 = 250.5
    // is rounded down to 250; forward is 251 * 0.04 = 10.04 and back is 249 * 0.04 = 9.96. From
    // 0.01, one frame back would be -0.04 and is held at 0.0.
    struct Case {
        const char* what;
        double from;
        bool forward;
        int32 unit;
        int32 format;
        double to;
    };
    const Case cases[] = {
        {"step back at the start of bar 5 goes to bar 4", 8.0, false, TransportDevice::kNudgeBar,
         TTimeDomain::kSeconds, 6.0},
        {"step back inside bar 5 goes to its start", 9.0, false, TransportDevice::kNudgeBar,
         TTimeDomain::kSeconds, 8.0},
        {"step forward goes to the next bar", 9.0, true, TransportDevice::kNudgeBar, TTimeDomain::kSeconds,
         10.0},
        {"step forward on a bar line skips a bar", 9.9995, true, TransportDevice::kNudgeBar,
         TTimeDomain::kSeconds, 12.0},
        {"frame halfway rounds down, then steps", 10.02, true, TransportDevice::kNudgeFrame,
         TTimeDomain::kSeconds, 10.04},
        {"frame back", 10.02, false, TransportDevice::kNudgeFrame, TTimeDomain::kSeconds, 9.96},
        {"display step in seconds", 10.25, true, TransportDevice::kNudgeDisplayStep, TTimeDomain::kSeconds,
         11.25},
        {"display step in timecode", 10.0, false, TransportDevice::kNudgeDisplayStep, TTimeDomain::kFrames25,
         9.96},
        {"display step in bars", 9.0, true, TransportDevice::kNudgeDisplayStep, TTimeDomain::kMusicalTicks,
         10.0},
        {"never before zero", 0.01, false, TransportDevice::kNudgeFrame, TTimeDomain::kSeconds, 0.0},
    };
    for (const Case& c : cases) {
        // Set before the nudge because kNudgeDisplayStep takes its size from the engine's format:
        // one second (10.25 to 11.25, without rounding), one frame in timecode, or the next bar
        // line in musical ticks.
        engine->setTimeFormat(c.format);
        locateTo(c.from);
        device->nudge(c.forward, c.unit);
        settle();
        EXPECT_NEAR(device->getPosition(), c.to, 1e-6) << c.what;
        EXPECT_NEAR(position(), c.to, 1e-6) << c.what;
    }
    engine->setTimeFormat(TTimeDomain::kSeconds);
}

// At 120 BPM the buttons go one bar back, 8.0 to 6.0, and one forward to 8.0 again. Under a take a
// nudge is dropped, not kept for later, and the device's position stays as it was.
TEST_F(TransportReactionsTest, StepButtonsNudgeByBarsAndNudgingWaitsForTheTake) {
    locateTo(8.0);
    press(device->stepBackBar);
    settle();
    EXPECT_DOUBLE_EQ(position(), 6.0);
    press(device->stepBar);
    settle();
    EXPECT_DOUBLE_EQ(position(), 8.0);

    device->setRecord(true);
    run(0.5);
    const double during = device->getPosition();
    device->nudge(true, TransportDevice::kNudgeBar);
    EXPECT_DOUBLE_EQ(device->getPosition(), during) << "ignored while recording";
}

// A single frame is too small a move to hear or see while the engine runs, and the nudge therefore
// ends playback instead of playing on from the new place.
TEST_F(TransportReactionsTest, FrameNudgeStopsPlaybackFirst) {
    playFrom(3.0, 0.5);
    device->nudge(true, TransportDevice::kNudgeFrame);
    run(0.3);
    EXPECT_NE(engine->getState(), TGTransport::Running);
}

//------------------------------------------------------------------------------------------------
// Markers

TEST_F(TransportReactionsTest, MarkerSteppingAndGoingToMarkers) {
    // The ids overlap on purpose as little as possible: 1, 2 and 12 are position markers, 3 and 5
    // exist as cycle markers alone. Marker 2 and cycle marker 3 share the time 9.0.
    markers.positions = {{1, 4.0}, {2, 9.0}, {12, 15.0}};
    markers.cycles = {{3, {9.0, 11.0}}, {5, {20.0, 24.0}}};
    device->setMarkerProvider(&markers);

    struct Step {
        const char* what;
        double from;
        UValue* TransportDevice::*button;
        double to;
    };
    const Step steps[] = {
        {"next", 5.0, &TransportDevice::gotoNextMarker, 9.0},
        {"previous", 5.0, &TransportDevice::gotoPrevMarker, 4.0},
        {"no marker before goes to zero", 3.0, &TransportDevice::gotoPrevMarker, 0.0},
    };
    for (const Step& s : steps) {
        locateTo(s.from);
        press(device->*s.button);
        settle();
        EXPECT_DOUBLE_EQ(position(), s.to) << s.what;
        EXPECT_EQ((device->*s.button)->getValue(), 0) << s.what << ": released";
    }
    locateTo(16.0);
    press(device->gotoNextMarker);
    // The list has not been cleared since the set-up, so this also shows that the earlier steps,
    // including the one back to zero, ran no command. Past the last marker at 15.0 the step is
    // handed to Goto End.
    EXPECT_EQ(commandsRun, std::vector<std::string>{"Goto End"}) << "nothing after the last marker";

    // Going to markers by id: a position marker, else the cycle marker of that id.
    const struct {
        const char* what;
        std::function<void()> go;
        double to;
    } goes[] = {
        {"tag 1011 goes to marker 12", [&] { device->setParameterValue(1011, 1); }, 15.0},
        {"marker button 2", [&] { press(device->markerButtons[1]); }, 9.0},
        {"the locate-marker menu",
         [&] {
             auto* menu = static_cast<TLocacteMarkerValue*>(device->findValue("locateMarkerMenu"));
             menu->rebuildMenu();
             menu->getPlug()->setValueEdited(1);
         },
         4.0},
        {"cycle marker 5 by id", [&] { device->goToMarker(5); }, 20.0},
        {"cycle marker 3", [&] { device->goToCycleMarker(3); }, 9.0},
    };
    // Every round starts at 30.0, which is none of the targets, so a call that does nothing cannot
    // pass. Tag 1011 is the twelfth of the tags from 1000 on and so means id 12; button index 1
    // means id 2. Id 5 has no position marker, so goToMarker falls back to the left end of that
    // cycle marker, 20.0.
    for (const auto& g : goes) {
        locateTo(30.0);
        g.go();
        settle();
        EXPECT_DOUBLE_EQ(position(), g.to) << g.what;
    }
    locateTo(30.0);
    device->goToMarker(7);
    settle();
    EXPECT_DOUBLE_EQ(position(), 30.0) << "an unknown id goes nowhere";
}

TEST_F(TransportReactionsTest, CycleFollowsWhenLocatingToMarkers) {
    markers.positions = {{2, 9.0}};
    markers.cycles = {{3, {9.0, 11.0}}, {4, {9.00005, 13.0}}, {6, {9.5, 14.0}}};
    device->setMarkerProvider(&markers);
    device->setLocators(0.0, 1.0);
    device->goToMarker(2);
    EXPECT_DOUBLE_EQ(device->getRightLocator(), 1.0) << "off: the locators stay";
    // From here on, locating to a marker also takes over the cycle markers that begin at the same
    // place. Marker 2 lies at 9.0: cycle 3 starts there exactly and cycle 4 is 0.00005 s away,
    // both within the limit, while cycle 6 at 9.5 is not.
    device->setCycleOnLocateMarker->setValue(1);
    device->goToMarker(2);
    settle();
    EXPECT_DOUBLE_EQ(position(), 9.0);
    // Every cycle marker that starts there (within 0.0001 s) is taken, the last one wins.
    EXPECT_NEAR(device->getLeftLocator(), 9.00005, 1e-9);
    EXPECT_DOUBLE_EQ(device->getRightLocator(), 13.0);

    // Recalling a cycle marker by id sets both locators from its range, and the punch-out point
    // follows the right one to 14.0.
    device->recallCycleMarker(6);
    EXPECT_DOUBLE_EQ(device->getLeftLocator(), 9.5);
    EXPECT_DOUBLE_EQ(device->getRightLocator(), 14.0);
    EXPECT_DOUBLE_EQ(device->punchOutTime->getSeconds(), 14.0);
}

// A NaN or infinite time would spoil every later comparison and sum made with the position, so the
// device has to turn it away before it reaches the engine. Cycle marker 5 has a good left end,
// 2.0, and an infinite right end: the range is refused as a whole, and the left locator stays at
// 4.0. The option to take cycles along is on, so that way into the locators is covered too.
TEST_F(TransportReactionsTest, MarkersWithoutAFinitePositionMoveNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    markers.positions = {{1, nan}, {2, inf}, {3, -inf}};
    markers.cycles = {{4, {nan, 11.0}}, {5, {2.0, inf}}, {6, {-inf, 3.0}}};
    device->setMarkerProvider(&markers);
    device->setCycleOnLocateMarker->setValue(1);

    struct Case {
        const char* what;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"go to a position marker at NaN", [&] { device->goToMarker(1); }},
        {"go to a position marker at infinity", [&] { device->goToMarker(2); }},
        {"go to a position marker at minus infinity", [&] { device->goToMarker(3); }},
        {"step to the next marker, at infinity", [&] { press(device->gotoNextMarker); }},
        {"go to a cycle marker starting at NaN", [&] { device->goToCycleMarker(4); }},
        {"go to a cycle marker starting at minus infinity", [&] { device->goToCycleMarker(6); }},
        {"recall a cycle marker starting at NaN", [&] { device->recallCycleMarker(4); }},
        {"recall a cycle marker ending at infinity", [&] { device->recallCycleMarker(5); }},
        {"recall a cycle marker starting at minus infinity", [&] { device->recallCycleMarker(6); }},
        {"locators from the control interface", [&] { device->setLocators(nan, inf); }},
    };
    for (const Case& c : cases) {
        // Each case begins from the same finite state, 4.0 to 8.0 with the position at 5.0. For
        // the step to the next marker, findMarker passes over NaN and minus infinity and does
        // return infinity, so the refusal has to come from the device.
        device->setLocators(4.0, 8.0);
        locateTo(5.0);
        c.action();
        settle();
        EXPECT_DOUBLE_EQ(position(), 5.0) << c.what;
        EXPECT_DOUBLE_EQ(device->getPosition(), 5.0) << c.what;
        EXPECT_DOUBLE_EQ(engine->getLeftLocator().convertTo(gSecondsDomain), 4.0) << c.what;
        EXPECT_DOUBLE_EQ(engine->getRightLocator().convertTo(gSecondsDomain), 8.0) << c.what;
        EXPECT_DOUBLE_EQ(device->getLeftLocator(), 4.0) << c.what;
        EXPECT_DOUBLE_EQ(device->getRightLocator(), 8.0) << c.what;
        EXPECT_DOUBLE_EQ(device->punchInTime->getSeconds(), 4.0) << c.what;
    }
}

TEST_F(TransportReactionsTest, SettingMarkersAndTheMarkerWindow) {
    device->setMarkerProvider(&markers);
    device->setDisplayPosition(6.5);
    // The tags from 1100 on set markers, counted from 0, so 1102 sets id 3. The time stored is the
    // display position.
    device->setParameterValue(1102, 1);
    EXPECT_DOUBLE_EQ(markers.positions[3], 6.5);
    device->setDisplayPosition(7.5);
    modifiers(UController::kShift);
    press(device->markerButtons[3]);
    modifiers(0);
    EXPECT_DOUBLE_EQ(markers.positions[4], 7.5) << "with a modifier the marker button sets";
    press(device->markerWindow);
    EXPECT_EQ(markers.windowsOpened, 1);

    // Without a provider nothing happens.
    device->setMarkerProvider(nullptr);
    locateTo(3.0);
    // With a provider that has nothing ahead, this button runs Goto End. Without a provider it
    // must not do even that, which the empty command list at the end confirms.
    press(device->gotoNextMarker);
    device->goToMarker(3);
    device->setMarker(9);
    settle();
    EXPECT_DOUBLE_EQ(position(), 3.0);
    EXPECT_EQ(markers.positions.count(9), 0u);
    EXPECT_TRUE(commandsRun.empty());
}

//------------------------------------------------------------------------------------------------
// Switches with side effects and the commands the buttons run

TEST_F(TransportReactionsTest, PreRollAndPrecountExcludeEachOther) {
    // The switch pressed last wins and turns the other one off. The length field of the pre-roll
    // is enabled just while its switch is on, so the flag has to change even when the switch is
    // turned off by the precount.
    press(device->precountOn);
    press(device->usePreRoll);
    EXPECT_EQ(device->precountOn->getValue(), 0);
    EXPECT_TRUE(device->preRoll->hasFlag(UValue::kValueEnabled));
    press(device->precountOn);
    EXPECT_EQ(device->usePreRoll->getValue(), 0);
    EXPECT_FALSE(device->preRoll->hasFlag(UValue::kValueEnabled));
    press(device->precountOn, 0);

    // With Control both roll switches take the same state.
    modifiers(UController::kControl);
    // Control is still held for both presses here: one on the pre-roll switch turns both on, and a
    // release on the post-roll switch turns both off.
    press(device->usePreRoll);
    EXPECT_EQ(device->usePostRoll->getValue(), 1);
    EXPECT_TRUE(device->postRoll->hasFlag(UValue::kValueEnabled));
    press(device->usePostRoll, 0);
    EXPECT_EQ(device->usePreRoll->getValue(), 0);
    modifiers(0);
}

TEST_F(TransportReactionsTest, ControlClicksOpenTheSetupsAndLeaveTheSwitches) {
    struct Case {
        UValue* TransportDevice::*value;
        const char* command;
    };
    // The last two rows lead to the same command, since the metronome and its precount share one
    // setup.
    const Case cases[] = {
        {&TransportDevice::syncActive, "Project Synchronization Setup"},
        {&TransportDevice::metronomeOn, "Metronome Setup"},
        {&TransportDevice::precountOn, "Metronome Setup"},
    };
    for (const Case& c : cases) {
        commandsRun.clear();
        modifiers(UController::kControl);
        press(device->*c.value);
        modifiers(0);
        // The press has already put the value to 1, so the device has to set it back to 0; a click
        // meant to open a window must not change the switch.
        EXPECT_EQ((device->*c.value)->getValue(), 0) << c.command;
        EXPECT_EQ(commandsRun, std::vector<std::string>{c.command});
    }
    press(device->metronomeOn);
    EXPECT_EQ(device->metronomeOn->getValue(), 1) << "without Control it is a switch";
}

TEST_F(TransportReactionsTest, ButtonsRunTheirCommands) {
    struct Case {
        UValue* TransportDevice::*button;
        const char* command;
    };
    const Case cases[] = {
        {&TransportDevice::returnToZero, "Return to Zero"},
        {&TransportDevice::gotoEnd, "Goto End"},
        {&TransportDevice::nudgeUp, "Nudge Cursor Right"},
        {&TransportDevice::nudgeDown, "Nudge Cursor Left"},
    };
    // The list is cleared before the press and again before the release, so the two are judged
    // apart. The buttons act on state 1 alone; reacting to 0 as well would run the command twice
    // per click.
    for (const Case& c : cases) {
        commandsRun.clear();
        press(device->*c.button);
        EXPECT_EQ(commandsRun, std::vector<std::string>{c.command});
        commandsRun.clear();
        press(device->*c.button, 0);
        EXPECT_TRUE(commandsRun.empty()) << c.command << ": a release runs nothing";
    }
}

// In this mode the presses do not control the engine. The device sets the buttons back to what the
// engine is doing: no cycle, start dark and stop lit.
TEST_F(TransportReactionsTest, FollowingExternalTimecodeOnlyRefreshesTheSwitches) {
    engine->setMode(TTransport::Offline);
    press(device->cycle);
    press(device->start);
    EXPECT_FALSE(engine->isCycleEnabled());
    EXPECT_EQ(device->start->getValue(), 0);
    EXPECT_EQ(device->stop->getValue(), 1);
    engine->setMode(TTransport::Realtime);
}

TEST_F(TransportReactionsTest, ReturnToZeroButtonReachesTheDeviceThroughTheCommandManager) {
    // Without the recording hook the command goes to the command targets, the device among them.
    GCommandManager::setDispatchHook(nullptr);
    device->setProjectLength(reactionsAt(7200.0));
    device->setProjectTimeOffset(reactionsAt(-3600.0));
    locateTo(5000.0);
    // Two presses, two targets. With a project offset of -3600 s the first press from 5000 goes to
    // 3600, where the offset brings the time to zero; the second press, already standing there,
    // goes to the project's beginning at 0.
    for (double expected : {3600.0, 0.0}) {
        press(device->returnToZero);
        settle();
        EXPECT_DOUBLE_EQ(device->getPosition(), expected);
        EXPECT_DOUBLE_EQ(position(), expected);
    }
    device->setProjectTimeOffset(reactionsAt(0.0));
}

//------------------------------------------------------------------------------------------------
// A restored state reaches the engine

TEST_F(TransportReactionsTest, ApplyToEnginePushesTheRestoredState) {
    // Filled with setTime and setValue rather than the edited variants, as when a stored state is
    // loaded and no user is acting. applyToEngine then has to carry all of it over in one go.
    device->cycleLeftTime->setTime(reactionsAt(2.0));
    device->cycleRightTime->setTime(reactionsAt(8.0));
    device->cycle->setValue(1);
    device->punchIn->setValue(1);
    device->punchOut->setValue(1);
    device->usePostRoll->setValue(1);
    device->time->setTime(reactionsAt(5.0));
    device->syncActive->setValue(0);
    device->applyToEngine();
    settle();
    EXPECT_DOUBLE_EQ(engine->getLeftLocator().convertTo(gSecondsDomain), 2.0);
    EXPECT_DOUBLE_EQ(engine->getRightLocator().convertTo(gSecondsDomain), 8.0);
    EXPECT_TRUE(engine->isCycleEnabled());
    EXPECT_TRUE(engine->isPunchInOn());
    EXPECT_TRUE(engine->isPunchOutOn());
    // No punch time was set above; the engine's punch-out comes from the right locator, 8.0.
    EXPECT_DOUBLE_EQ(engine->getPunchOutTime().convertTo(gSecondsDomain), 8.0);
    EXPECT_TRUE(device->postRoll->hasFlag(UValue::kValueEnabled));
    EXPECT_DOUBLE_EQ(position(), 5.0);
    EXPECT_DOUBLE_EQ(display(), 5.0);

    // A machine-control device named in the settings keeps sync off.
    FDefaultPool::instance()->setString8("Transport", "MachineControl", "Deck");
    device->syncActive->setValue(1);
    device->applyToEngine();
    EXPECT_EQ(device->syncActive->getValue(), 0);
    // The settings pool is one shared instance, so the name is replaced with None to keep the
    // device entry from reaching later tests.
    FDefaultPool::instance()->setString8("Transport", "MachineControl", "None");
}

} // namespace
