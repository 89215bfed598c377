// The transport commands over the device its start-up procedure made in a studio, with the real
// engine on a clock the test drives: the table and its default keys, keys and menu commands
// reaching the engine through the command manager, the answers of "CanInterpret" (check marks of
// the toggle commands' menu items), the marker commands and their number prompt, Return to Zero
// with a project time offset, the momentary wind keys and the switches the commands press.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/markers/imarkerprovider.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/transport/ttransportmachine.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/model/stackmarkerprovider.h"
#include "tests/support/ui/commandkeys.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto commandsAt = secondsAt;
constexpr auto commandsDeliver = deliverChanges;

// A marker provider with position markers by id, cycle markers by id, and a record of what was
// added.
class CommandsFakeMarkers : public StackMarkerProvider {
public:
    bool findMarker(double& seconds, int32 direction) override {
        double best = -1.0;
        for (const Marker& m : positions) {
            const bool candidate = direction == kNext ? m.seconds > seconds : m.seconds < seconds;
            if (candidate && (best < 0.0 || (direction == kNext ? m.seconds < best : m.seconds > best)))
                best = m.seconds;
        }
        if (best < 0.0) return false;
        seconds = best;
        return true;
    }
    bool hasPositionMarker(int32 id) override {
        double ignored;
        return getMarkerPosition(id, ignored);
    }
    bool getMarkerPosition(int32 id, double& seconds) override {
        for (const Marker& m : positions)
            if (m.id == id) {
                seconds = m.seconds;
                return true;
            }
        return false;
    }
    int32 countCycleMarkers(int32) override { return 0; }
    bool getCycleMarkerRange(int32, double&, double&) override { return false; }
    bool addPositionMarker(double seconds, int32 id) override {
        added.push_back({id, seconds, -1.0});
        return true;
    }
    bool addCycleMarker(double left, double right, int32 id) override {
        added.push_back({id, left, right});
        return true;
    }
    void openMarkerWindow() override {}
    int32 countMarkers() override { return static_cast<int32>(positions.size()); }
    bool getMarker(int32, Entry&) override { return false; }

    struct Marker {
        int32 id;
        double seconds;
    };
    struct Added {
        int32 id;
        double start, end;
    };
    std::vector<Marker> positions;
    std::vector<Added> added;
};

// A platform whose key wait lets the test run the transport while the key is held.
class HeldKeyPlatform : public FakeEventHandler {
public:
    bool waitKeyReleased(const UKeyCode& key) override {
        waitedFor.push_back(key);
        if (whileHeld) whileHeld();
        return true;
    }
    std::vector<UKeyCode> waitedFor;
    std::function<void()> whileHeld;
};

// A UI controller, a studio with the device its start-up procedure made and started, over an
// engine whose clock the test advances in 10 ms ticks with an idle step every 100 ms.
class TransportCommandsTest : public TransportFixture {
protected:
    void SetUp() override {
        controller = std::make_unique<UController>();
        TransportFixture::SetUp();
        UNumericInput::setCancel();
    }
    void TearDown() override {
        UNumericInput::setCancel();
        device->setMarkerProvider(nullptr);
        TransportFixture::TearDown();
        controller.reset();
    }

    // The tests' marker provider; a member, so that it outlives the device's hold on it until
    // TearDown lets go.
    CommandsFakeMarkers markers;

    bool engineRuns() const {
        return engine->getState() == TGTransport::Starting || engine->getState() == TGTransport::Running;
    }

    // Sends the command to the device as the command manager does; key 0 for a menu choice.
    int32 command(const char8* name, bool execute = true, int32 key = 0,
                  const char8* category = TransportDevice::kCommandCategory) {
        auto* action = new GAction(category, name);
        if (key != 0) action->setKeyCommand(static_cast<uint32>(key));
        FMessage message(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        message.setObject(GAction::kActionAttribute, action, 0);
        const int32 answer = device->handleMessage(&message);
        action->release();
        settle();
        return answer;
    }
    // Performs the command bound to the stroke through the process-wide command manager.
    bool key(const UKeyCode& stroke) {
        const bool performed = GCommandManager::instance()->handleKey(stroke);
        settle();
        return performed;
    }

    std::unique_ptr<UController> controller;
};

const UKeyCode kSpaceKey(0, 7, 0);
const UKeyCode kPad0Key(0, UKeyCode::kPad0, 0);

//------------------------------------------------------------------------------------------------
// The table and its keys

TEST_F(TransportCommandsTest, TableRegistersItsCommandsWithTheirDefaultKeys) {
    GCommandManager* manager = GCommandManager::instance();
    struct Case {
        UKeyCode key;
        const char8* name;
    };
    const Case cases[] = {
        {UKeyCode(0, UKeyCode::kEnter, 0), "Start"},
        {kPad0Key, "Stop"},
        {kSpaceKey, "StartStop"},
        {UKeyCode(0, 34, 0), "Record"},
        {UKeyCode(0, 34, UKeyCode::kShift), "Retrospective Record"},
        {UKeyCode(0, UKeyCode::kPadPlus, UKeyCode::kShift), "Fast Forward"},
        {UKeyCode(0, UKeyCode::kPadMinus, UKeyCode::kControl), "Nudge Cursor Left"},
        {UKeyCode(0, UKeyCode::kPadDecimal, 0), "Return to Zero"},
        {UKeyCode(u',', 0, 0), "Return to Zero"},
        {UKeyCode(0, 39, 0), "Cycle"},
        {UKeyCode(u'I', 0, 0), "Auto Punch In"},
        {UKeyCode(0, UKeyCode::kPad0 + 2, 0), "To Right Locator"},
        {UKeyCode(0, UKeyCode::kPad0 + 3, 0), "To Marker 3"},
        {UKeyCode(u'3', 0, UKeyCode::kShift), "To Marker 3"},
        {UKeyCode(0, UKeyCode::kPad0 + 9, UKeyCode::kShift), "Recall Cycle Marker 9"},
        {UKeyCode(0, UKeyCode::kPad0 + 1, UKeyCode::kControl), "Set Left Locator"},
        {UKeyCode(u'1', 0, UKeyCode::kControl), "Set Marker 1"},
        {UKeyCode(u'N', 0, UKeyCode::kShift), "Locate Next Marker"},
        {UKeyCode(u'b', 0, UKeyCode::kShift), "Locate Previous Marker"},
        {UKeyCode(0, 21, 0), "Insert Marker"},
        {UKeyCode(u'p', 0, UKeyCode::kShift), "Input Position"},
        {UKeyCode(u'c', 0, 0), "Metronome On"},
        {UKeyCode(u't', 0, 0), "Use External Sync"},
        {UKeyCode(u'.', 0, 0), "Exchange Time Formats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GCommand* command = commandForKey(*manager, c.key);
        ASSERT_NE(command, nullptr);
        EXPECT_STREQ(command->getCategory().text8(), "Transport");
        EXPECT_STREQ(command->getName().text8(), c.name);
    }
    EXPECT_EQ(countBoundKeys(*manager, "Transport", "To Marker 3"), 2);
    EXPECT_EQ(countBoundKeys(*manager, "Transport", "Set Marker 9"), 2);
    for (const char8* name : {"Goto End", "To Marker X", "To Cycle Marker 9", "Insert Cycle Marker",
                              "Return to Start Position", "StartStop Preview"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(manager->findCommand("Transport", name), nullptr);
        EXPECT_EQ(countBoundKeys(*manager, "Transport", name), 0);
    }
    // Executed, but not registered.
    EXPECT_EQ(manager->findCommand("Transport", "One Button Record"), nullptr);
    // A second start-up registration adds nothing.
    TransportDevice::registerCommands();
    EXPECT_EQ(countBoundKeys(*manager, "Transport", "Return to Zero"), 2);
}

TEST_F(TransportCommandsTest, SpaceStartsAndStopsAndPad0Stops) {
    ASSERT_TRUE(key(kSpaceKey));
    run(0.5);
    EXPECT_TRUE(engineRuns());
    EXPECT_TRUE(device->start->getValue());
    ASSERT_TRUE(key(kSpaceKey));
    run(0.1);
    EXPECT_FALSE(engineRuns());
    EXPECT_TRUE(device->stop->getValue());

    ASSERT_TRUE(key(kSpaceKey));
    run(0.5);
    ASSERT_TRUE(engineRuns());
    ASSERT_TRUE(key(kPad0Key));
    run(0.1);
    EXPECT_FALSE(engineRuns());
    // Pad0 while stopped keeps the transport stopped.
    ASSERT_TRUE(key(kPad0Key));
    run(0.1);
    EXPECT_FALSE(engineRuns());
    EXPECT_TRUE(device->stop->getValue());
}

TEST_F(TransportCommandsTest, StartAndStopAskTheirSwitchesEnabled) {
    device->setTransportControlsEnabled(false);
    EXPECT_EQ(command(TransportDevice::kCommandStart), 1);
    run(0.3);
    EXPECT_FALSE(engineRuns()) << "a disabled start is not pressed";
    device->setTransportControlsEnabled(true);
    EXPECT_EQ(command(TransportDevice::kCommandStartStop), 1);
    run(0.3);
    EXPECT_TRUE(engineRuns());
    device->setTransportControlsEnabled(false);
    EXPECT_EQ(command(TransportDevice::kCommandStop), 1);
    run(0.1);
    EXPECT_TRUE(engineRuns()) << "a disabled stop is not pressed";
    device->setTransportControlsEnabled(true);
}

TEST_F(TransportCommandsTest, RestartStartsAgainFromTheStartPosition) {
    EXPECT_EQ(command("Restart"), 1);
    run(0.3);
    ASSERT_TRUE(engineRuns()) << "from stopped, Restart starts";
    command(TransportDevice::kCommandStop);
    run(0.1);
    locateTo(10.0);
    EXPECT_EQ(command(TransportDevice::kCommandStart), 1);
    run(1.0);
    ASSERT_TRUE(engineRuns());
    const double before = engine->getPositionSeconds();
    ASSERT_GT(before, 10.5);

    // While playing, the engine takes the stop on its own thread while the command waits for it.
    std::atomic<bool> done{false};
    std::thread audio([&] {
        while (!done.load()) {
            engine->tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto* action = new GAction(TransportDevice::kCommandCategory, "Restart");
    FMessage message(GAction::kInterpretMessage);
    message.setObject(GAction::kActionAttribute, action, 0);
    EXPECT_EQ(device->handleMessage(&message), 1);
    action->release();
    done.store(true);
    audio.join();
    settle();
    run(0.5);
    EXPECT_TRUE(engineRuns()) << "playing again after the stop";
    EXPECT_GT(engine->getPositionSeconds(), 10.0);
    EXPECT_LT(engine->getPositionSeconds(), before) << "from where playback started";
}

//------------------------------------------------------------------------------------------------
// The answers

TEST_F(TransportCommandsTest, AnswersOnlyItsOwnCommands) {
    struct Case {
        const char8* category;
        const char8* name;
        bool execute;
        int32 answer;
    };
    const Case cases[] = {
        {"Transport", "Start", false, 1},
        {"Transport", "Metronome Setup", false, 1},
        {"Transport", "Project Synchronization Setup", false, 1},
        {"Transport", "To Marker 7", false, 1},
        {"Transport", "One Button Record", false, 1},
        {"Transport", "Use Pre-/Post-Roll", false, 1},
        // Numbered forms beyond the table's are executed too, so they are available.
        {"Transport", "To Marker 12", false, 1},
        {"Transport", "Set Marker 12", false, 1},
        {"Transport", "To Cycle Marker 10", false, 1},
        {"Transport", "Recall Cycle Marker 25", false, 1},
        {"Transport", "Set Marker 0", false, 0},
        {"Transport", "To Marker 1x", false, 0},
        {"Transport", "No Such Command", false, 0},
        {"Edit", "Start", false, 0},
        {"Edit", "Start", true, 0},
        {"Transport", "No Such Command", true, 0},
        {"Transport", "StartStop Preview", true, 0},
        {"Transport", "Retrospective Record", true, 0},
        {"Transport", "Input Position", true, 0},
        {"Transport", "Input Left Locator", true, 0},
        {"Transport", "Set Marker 0", true, 0},
        {"Transport", "Set Marker", true, 0},
        {"Transport", "Set Marker x", true, 0},
        {"Transport", "Project Synchronization Setup", true, 1},
        {"Transport", "Metronome Setup", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + "/" + c.name + (c.execute ? " execute" : " ask"));
        EXPECT_EQ(command(c.name, c.execute, 0, c.category), c.answer);
    }
    FMessage empty(GAction::kInterpretMessage);
    EXPECT_EQ(device->handleMessage(&empty), 0) << "no action";
}

TEST_F(TransportCommandsTest, CanInterpretSetsTheCheckMarkOfTheToggleMenuItem) {
    auto* bar = new UMenuBar;
    auto* menu = new UMenu(String("Transport"));
    GCommand other("Transport", "Use External Sync");
    GCommand cycleCommand("Transport", "Cycle");
    // An item carrying the tag but bound to another command is passed over; the matching one
    // sits in a submenu.
    UMenuItem* foreign = menu->addItem(String("Sync"), TransportDevice::kTagCycle, &other);
    auto* sub = new UMenu(String("More"));
    UMenuItem* item = sub->addItem(String("Cycle"), TransportDevice::kTagCycle, &cycleCommand);
    menu->addItem(sub);
    UMenuItem* plain = menu->addItem(String("Pre-roll"), TransportDevice::kTagUsePreRoll, nullptr);
    bar->addMenu(menu);
    controller->setMenuBar(bar);

    device->setLocators(2.0, 6.0);
    settle();
    EXPECT_EQ(command(TransportDevice::kCommandCycle), 1);
    ASSERT_TRUE(device->cycle->getValue());
    EXPECT_EQ(command(TransportDevice::kCommandCycle, false), 1);
    EXPECT_TRUE(item->getFlags() & UMenuItem::kItemChecked);
    EXPECT_FALSE(foreign->getFlags() & UMenuItem::kItemChecked);
    EXPECT_EQ(command(TransportDevice::kCommandCycle), 1);
    EXPECT_FALSE(device->cycle->getValue());
    EXPECT_EQ(command(TransportDevice::kCommandCycle, false), 1);
    EXPECT_FALSE(item->getFlags() & UMenuItem::kItemChecked);

    // An item without a command takes the mark of its tag's toggle.
    EXPECT_EQ(command("Use Pre-roll"), 1);
    EXPECT_EQ(command("Use Pre-roll", false), 1);
    EXPECT_TRUE(plain->getFlags() & UMenuItem::kItemChecked);

    controller->setMenuBar(nullptr);
    bar->release();
}

//------------------------------------------------------------------------------------------------
// Positions

TEST_F(TransportCommandsTest, ReturnToZeroGoesToTheDisplayedZeroFirst) {
    device->setProjectLength(commandsAt(7200.0));
    struct Case {
        double offset;
        double from;
        double first, second;
    };
    // At the project's zero itself the command goes to the displayed zero again.
    const Case cases[] = {
        {-3600.0, 5000.0, 3600.0, 0.0}, {-3600.0, 3600.0, 0.0, 3600.0}, {-3600.0, 100.0, 0.0, 3600.0},
        {0.0, 5000.0, 0.0, 0.0},        {3600.0, 5000.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.from));
        device->setProjectTimeOffset(commandsAt(c.offset));
        locateTo(c.from);
        ASSERT_DOUBLE_EQ(device->getPosition(), c.from);
        EXPECT_EQ(command(TransportDevice::kCommandReturnToZero), 1);
        EXPECT_DOUBLE_EQ(device->getPosition(), c.first);
        EXPECT_DOUBLE_EQ(engine->getPositionSeconds(), c.first);
        EXPECT_EQ(command(TransportDevice::kCommandReturnToZero), 1);
        EXPECT_DOUBLE_EQ(device->getPosition(), c.second);
    }
    // The comma key is the second key of the command.
    device->setProjectTimeOffset(commandsAt(0.0));
    locateTo(30.0);
    ASSERT_TRUE(key(UKeyCode(u',', 0, 0)));
    EXPECT_DOUBLE_EQ(device->getPosition(), 0.0);
}

TEST_F(TransportCommandsTest, GotoEndAndReturnToStartPosition) {
    EXPECT_EQ(command(TransportDevice::kCommandGotoEnd), 1);
    EXPECT_DOUBLE_EQ(device->getPosition(), 1800.0) << "the upper bound before any project";
    device->setProjectLength(commandsAt(7200.0));
    EXPECT_EQ(command(TransportDevice::kCommandGotoEnd), 1);
    EXPECT_DOUBLE_EQ(device->getPosition(), 7200.0);

    locateTo(12.0);
    device->startPosition = commandsAt(12.0);
    locateTo(40.0);
    EXPECT_EQ(command("Return to Start Position"), 1);
    EXPECT_DOUBLE_EQ(device->getPosition(), 12.0);
}

//------------------------------------------------------------------------------------------------
// Markers

TEST_F(TransportCommandsTest, MarkerCommandsNeedAProviderAndAskForTheXNumber) {
    const int32 asked = UNumericInput::countAsked();
    EXPECT_EQ(command(TransportDevice::kCommandToMarkerX), 0) << "without a provider";
    EXPECT_EQ(command(TransportDevice::toMarkerCommand(4)), 0);
    EXPECT_EQ(UNumericInput::countAsked(), asked);

    device->setMarkerProvider(&markers);
    struct Case {
        const char8* name;
        const char16* title;
    };
    const Case prompts[] = {
        {"To Marker X", u"To Marker:"},
        {"To Cycle Marker X", u"To Cycle Marker:"},
        {"Recall Cycle Marker X", u"Recall Cycle Marker:"},
    };
    for (const Case& c : prompts) {
        SCOPED_TRACE(c.name);
        const int32 before = UNumericInput::countAsked();
        UNumericInput::setCancel();
        EXPECT_EQ(command(c.name), -1) << "cancelled";
        EXPECT_EQ(UNumericInput::countAsked(), before + 1);
        EXPECT_EQ(UNumericInput::getLastTitle().text16(), std::u16string(c.title));
        UNumericInput::setAnswer(true, 12);
        EXPECT_EQ(command(c.name), 1);
        EXPECT_EQ(UNumericInput::countAsked(), before + 2);
    }
    UNumericInput::setCancel();

    struct Numbered {
        const char8* name;
        int32 answer;
    };
    const Numbered numbered[] = {
        {"To Marker 12", 1},        {"To Marker 3", 1},       {"To Marker", 0},
        {"To Marker x", 0},         {"To Cycle Marker 2", 1}, {"Recall Cycle Marker 15", 1},
        {"Recall Cycle Marker", 0}, {"To Marker 0", 0},
    };
    const int32 before = UNumericInput::countAsked();
    for (const Numbered& c : numbered) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(command(c.name), c.answer);
    }
    EXPECT_EQ(UNumericInput::countAsked(), before) << "numbered commands ask nothing";
}

TEST_F(TransportCommandsTest, InsertMarkersAndPlayUntilTheNextOne) {
    markers.positions = {{1, 4.0}, {2, 9.0}};
    device->setMarkerProvider(&markers);
    device->setLocators(2.0, 6.0);
    locateTo(3.0);

    EXPECT_EQ(command(TransportDevice::kCommandInsertMarker), 1);
    EXPECT_EQ(command("Insert Cycle Marker"), 1);
    ASSERT_EQ(markers.added.size(), 2u);
    EXPECT_EQ(markers.added[0].id, IMarkerProvider::kNextFreeId);
    EXPECT_DOUBLE_EQ(markers.added[0].start, 3.0);
    EXPECT_EQ(markers.added[1].id, IMarkerProvider::kNextFreeId);
    EXPECT_DOUBLE_EQ(markers.added[1].start, 2.0);
    EXPECT_DOUBLE_EQ(markers.added[1].end, 6.0);

    EXPECT_EQ(command("Play until Next Marker"), 1);
    EXPECT_DOUBLE_EQ(engine->getStopAt(), 4.0);
    run(0.3);
    EXPECT_TRUE(engineRuns());
    run(1.5);
    EXPECT_FALSE(engineRuns()) << "stopped at the marker";
    EXPECT_NEAR(engine->getPositionSeconds(), 4.0, 0.02);

    // The stop was spent at the marker: a plain start later plays on.
    locateTo(20.0);
    command(TransportDevice::kCommandStart);
    run(1.0);
    EXPECT_TRUE(engineRuns()) << "a plain start after the marker's stop";
    command(TransportDevice::kCommandStop);
    run(0.3);
    // Past the last marker playback starts all the same and plays on.
    locateTo(20.0);
    EXPECT_EQ(command("Play until Next Marker"), 1);
    run(0.3);
    EXPECT_TRUE(engineRuns()) << "no later marker still starts the engine";
    run(1.0);
    EXPECT_TRUE(engineRuns()) << "and nothing stops it";
    EXPECT_GT(engine->getPositionSeconds(), 20.5);
    command(TransportDevice::kCommandStop);
    run(0.3);
}

TEST_F(TransportCommandsTest, PlayUntilNextMarkerInACycleStopsAtTheMarker) {
    markers.positions = {{1, 4.0}, {2, 9.0}};
    device->setMarkerProvider(&markers);
    device->setLocators(2.0, 6.0);
    device->setCycle(true);
    locateTo(2.0);
    command(TransportDevice::kCommandStart);
    // Two laps and a second: the engine's own time is far past the song position.
    run(9.0);
    ASSERT_TRUE(engineRuns());
    ASSERT_LT(engine->getPositionSeconds(), 4.0);
    ASSERT_GT(engine->getEternalTime(), 9.0);

    EXPECT_EQ(command("Play until Next Marker"), 1);
    run(0.3);
    EXPECT_TRUE(engineRuns()) << "the marker lies ahead in this lap";
    run(1.5);
    EXPECT_FALSE(engineRuns()) << "stopped at the marker";
    EXPECT_NEAR(engine->getPositionSeconds(), 4.0, 0.02);

    // A marker past the cycle's end is never reached while cycling: no stop is set for it.
    markers.positions = {{2, 9.0}};
    command(TransportDevice::kCommandStart);
    run(0.5);
    ASSERT_TRUE(engineRuns());
    EXPECT_EQ(command("Play until Next Marker"), 1);
    run(6.0);
    EXPECT_TRUE(engineRuns());
    command(TransportDevice::kCommandStop);
}

TEST_F(TransportCommandsTest, MarkerSteppingLeavesItsButtonOff) {
    device->setMarkerProvider(&markers);
    for (const char8* name :
         {TransportDevice::kCommandLocateNextMarker, TransportDevice::kCommandLocatePreviousMarker}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(command(name), 1);
        EXPECT_FALSE(device->gotoNextMarker->getValue());
        EXPECT_FALSE(device->gotoPrevMarker->getValue());
    }
}

//------------------------------------------------------------------------------------------------
// Switches

TEST_F(TransportCommandsTest, CommandsPressTheirSwitches) {
    struct Case {
        const char8* name;
        UValue* TransportDevice::*value;
    };
    const Case toggles[] = {
        {"Auto Punch In", &TransportDevice::punchIn},
        {"Auto Punch Out", &TransportDevice::punchOut},
        {"Start Record at Left Locator", &TransportDevice::recordFromLeftLocator},
        {"Use Post-roll", &TransportDevice::usePostRoll},
        {"Toggle: Cycle follows when locating to Markers", &TransportDevice::setCycleOnLocateMarker},
        {"Edit Mode", &TransportDevice::editMode},
    };
    for (const Case& c : toggles) {
        SCOPED_TRACE(c.name);
        UValue* value = device->*c.value;
        const int32 before = value->getValue();
        EXPECT_EQ(command(c.name), 1);
        EXPECT_EQ(value->getValue(), before ? 0 : 1);
        EXPECT_EQ(command(c.name), 1);
        EXPECT_EQ(value->getValue(), before);
    }
    EXPECT_EQ(command("Auto Punch In"), 1);
    EXPECT_TRUE(engine->isPunchInOn()) << "the press reached the engine through the reaction";

    // Both rolls take the opposite of the pre-roll's state.
    device->usePostRoll->setValue(1);
    EXPECT_EQ(command("Use Pre-/Post-Roll"), 1);
    EXPECT_TRUE(device->usePreRoll->getValue());
    EXPECT_TRUE(device->usePostRoll->getValue());
    EXPECT_EQ(command("Use Pre-/Post-Roll"), 1);
    EXPECT_FALSE(device->usePreRoll->getValue());
    EXPECT_FALSE(device->usePostRoll->getValue());

    EXPECT_EQ(command("Exchange Time Formats"), 1);
    EXPECT_FALSE(device->swapTimeFormats->getValue()) << "set back to off";
}

TEST_F(TransportCommandsTest, SetupSwitchesForgetTheModifiersBeforeTheyToggle) {
    struct Case {
        const char8* name;
        UValue* TransportDevice::*value;
    };
    const Case cases[] = {
        {"Metronome On", &TransportDevice::metronomeOn},
        {"Precount On", &TransportDevice::precountOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->setModifiers(UController::kControl);
        EXPECT_EQ(command(c.name), 1);
        EXPECT_EQ(controller->getModifiers(), 0);
        EXPECT_TRUE((device->*c.value)->getValue()) << "toggled, not the Control alternative";
        EXPECT_EQ(command(c.name), 1);
    }
    UValue* master = device->getTempoController()->findValue("masterOn");
    ASSERT_NE(master, nullptr);
    const int32 before = master->getValue();
    controller->setModifiers(UController::kControl);
    EXPECT_EQ(command("Tempo Track Rehearsal Mode On/Off"), 1);
    EXPECT_EQ(controller->getModifiers(), 0);
    EXPECT_EQ(master->getValue(), before ? 0 : 1);
}

TEST_F(TransportCommandsTest, RecordUnderRecordLockDoesNothingWhileRecording) {
    locateTo(5.0);
    EXPECT_EQ(command(TransportDevice::kCommandRecord), 1);
    run(0.5);
    ASSERT_TRUE(engine->isRecording());
    ASSERT_TRUE(device->record->getValue());

    device->recordLock->setValue(1);
    EXPECT_EQ(command(TransportDevice::kCommandRecord), 1);
    EXPECT_EQ(command("One Button Record"), 1);
    run(0.3);
    EXPECT_TRUE(device->record->getValue()) << "not toggled off";
    EXPECT_TRUE(engine->isRecording());
    EXPECT_FALSE(device->isOneButtonPunchOut()) << "the one-button record was not pressed";

    device->recordLock->setValue(0);
    EXPECT_EQ(command(TransportDevice::kCommandRecord), 1);
    run(0.3);
    EXPECT_FALSE(device->record->getValue());
    EXPECT_FALSE(engine->isRecording());
    command(TransportDevice::kCommandStop);
}

TEST_F(TransportCommandsTest, WindKeysWindWhileHeldAndMenuChoicesToggle) {
    HeldKeyPlatform platform;
    struct Case {
        const char8* name;
        UValue* TransportDevice::*value;
        UKeyCode key;
    };
    const Case cases[] = {
        {TransportDevice::kCommandForward, &TransportDevice::forward, UKeyCode(0, UKeyCode::kPadPlus, 0)},
        {TransportDevice::kCommandRewind, &TransportDevice::rewind, UKeyCode(0, UKeyCode::kPadMinus, 0)},
        {TransportDevice::kCommandFastForward, &TransportDevice::fastForward,
         UKeyCode(0, UKeyCode::kPadPlus, UKeyCode::kShift)},
        {TransportDevice::kCommandFastRewind, &TransportDevice::fastRewind,
         UKeyCode(0, UKeyCode::kPadMinus, UKeyCode::kShift)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UValue* value = device->*c.value;
        std::vector<int32> whileHeld;
        platform.waitedFor.clear();
        platform.whileHeld = [&] { whileHeld.push_back(value->getValue()); };
        ASSERT_TRUE(key(c.key));
        ASSERT_EQ(platform.waitedFor.size(), 1u);
        EXPECT_TRUE(UKeyCode::isEqual(platform.waitedFor[0], c.key)) << "waits for the key that ran it";
        EXPECT_EQ(whileHeld, std::vector<int32>{1}) << "on while the key is held";
        EXPECT_FALSE(value->getValue()) << "off when released";

        // From a menu the switch toggles and nobody waits (away from 0, where rewinding ends).
        locateTo(10.0);
        EXPECT_EQ(command(c.name), 1);
        EXPECT_TRUE(value->getValue());
        EXPECT_EQ(command(c.name), 1);
        EXPECT_FALSE(value->getValue());
        EXPECT_EQ(platform.waitedFor.size(), 1u);
    }
}

// A skin loader whose "SyncDialog" template builds a plain view, recording what it was asked.
class SyncDialogWizard : public UIWizard {
public:
    UView* createView(const char8* templateName, UIViewElement*, IController* controller) override {
        names.push_back(templateName);
        cycleFound = controller && controller->findValue("cycle") == TransportDevice::getInstance()->cycle;
        if (std::string(templateName) != "SyncDialog") return nullptr;
        made = new UView;
        made->addRef(); // kept by the test to see it released
        return made;
    }
    std::vector<std::string> names;
    bool cycleFound = false;
    UView* made = nullptr;
};

TEST_F(TransportCommandsTest, SyncSetupBuildsTheSyncDialogWithTheDeviceAsController) {
    auto* wizard = new SyncDialogWizard;
    wizard->addRef();
    UIWizard::setInstance(wizard);
    EXPECT_EQ(command(TransportDevice::kCommandSyncSetup), 1);
    EXPECT_EQ(wizard->names, std::vector<std::string>{"SyncDialog"});
    EXPECT_TRUE(wizard->cycleFound) << "its controls find the device's values";
    ASSERT_NE(wizard->made, nullptr);
    EXPECT_EQ(wizard->made->getRefCount(), 1) << "a view that is no modal dialog is released unshown";
    wizard->made->release();
    UIWizard::setInstance(nullptr);
    wizard->release();
}

FController* madeMetronome = nullptr;

FUnknown* makeMetronome(FObject*, FComponentDescription*) {
    madeMetronome = new FController;
    madeMetronome->addRef(); // kept by the test to see the command release its own
    return madeMetronome;
}

TEST_F(TransportCommandsTest, MetronomeSetupRunsItsDialogWithTheMetronomeComponent) {
    const FUID cid(0x5A17C0DE, 0x4E21B3A0, 0x9D6F1C44, 0x2B8E7A15);
    ASSERT_TRUE(FComponentRegistry::instance().registerCompiledIn("IController", "Metronome", 1,
                                                                  &makeMetronome, &cid));
    std::vector<std::string> templates;
    FController* shown = nullptr;
    UStandardDialog::setHook([&](const char8* name, FController* controller, const char16*) {
        templates.push_back(name);
        shown = controller;
        return true;
    });
    EXPECT_EQ(command(TransportDevice::kCommandMetronomeSetup), 1);
    UStandardDialog::setHook({});
    FComponentRegistry::instance().removeComponent(cid);
    EXPECT_EQ(templates, std::vector<std::string>{"MetronomeSetupDialog"});
    ASSERT_NE(madeMetronome, nullptr);
    EXPECT_EQ(shown, madeMetronome);
    EXPECT_EQ(madeMetronome->getRefCount(), 1) << "the component is released afterwards";
    madeMetronome->release();
    madeMetronome = nullptr;
}

TEST_F(TransportCommandsTest, MetronomeSetupWithoutItsComponentShowsNothing) {
    const int32 runs = UStandardDialog::countRuns();
    EXPECT_EQ(command(TransportDevice::kCommandMetronomeSetup), 1);
    EXPECT_EQ(command(TransportDevice::kCommandSyncSetup), 1);
    EXPECT_EQ(UStandardDialog::countRuns(), runs);
}

} // namespace

//------------------------------------------------------------------------------------------------
// Commands through the device's reactions

namespace {

TEST_F(TransportCommandsTest, HeldWindKeysWindAtTheirSpeeds) {
    HeldKeyPlatform platform;
    platform.whileHeld = [&] { run(1.0); };
    const double speed = device->getWindSpeed();
    struct Case {
        UKeyCode key;
        double factor; // of the wind speed
    };
    const Case cases[] = {
        {UKeyCode(0, UKeyCode::kPadPlus, 0), 1.0},
        {UKeyCode(0, UKeyCode::kPadPlus, UKeyCode::kShift), device->getFastWindFactor()},
        {UKeyCode(0, UKeyCode::kPadMinus, 0), -1.0},
        {UKeyCode(0, UKeyCode::kPadMinus, UKeyCode::kShift), -device->getFastWindFactor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        locateTo(100.0);
        ASSERT_TRUE(key(c.key));
        run(0.2);
        EXPECT_NEAR(display(), 100.0 + speed * c.factor, 0.3);
        EXPECT_FALSE(device->windingForward || device->windingBackward) << "winding ends on release";
    }
    // Rewinding stops at 0.
    locateTo(2.0);
    ASSERT_TRUE(key(UKeyCode(0, UKeyCode::kPadMinus, UKeyCode::kShift)));
    EXPECT_DOUBLE_EQ(display(), 0.0);
}

TEST_F(TransportCommandsTest, BarStepsGoToBarStarts) {
    // 4/4 at 120: a bar lasts 2 s and bar 5 starts at 8 s.
    struct Case {
        const char8* name;
        double from, to;
    };
    const Case cases[] = {
        {"Step Back Bar", 8.0, 6.0}, {"Step Back Bar", 9.0, 8.0}, {"Step Back Bar", 8.0005, 6.0},
        {"Step Bar", 8.0, 10.0},     {"Step Bar", 9.0, 10.0},     {"Step Bar", 9.9995, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.from));
        locateTo(c.from);
        EXPECT_EQ(command(c.name), 1);
        EXPECT_NEAR(device->getPosition(), c.to, 1e-6);
    }
}

TEST_F(TransportCommandsTest, PreviousMarkerWithoutOneBeforeGoesToZero) {
    markers.positions = {{1, 30.0}, {2, 50.0}};
    device->setMarkerProvider(&markers);
    locateTo(40.0);
    EXPECT_EQ(command(TransportDevice::kCommandLocatePreviousMarker), 1);
    EXPECT_DOUBLE_EQ(device->getPosition(), 30.0);
    EXPECT_EQ(command(TransportDevice::kCommandLocatePreviousMarker), 1);
    EXPECT_DOUBLE_EQ(device->getPosition(), 0.0);
    EXPECT_EQ(command(TransportDevice::kCommandLocateNextMarker), 1);
    EXPECT_DOUBLE_EQ(device->getPosition(), 30.0);
    EXPECT_EQ(command(TransportDevice::toMarkerCommand(2)), 1);
    EXPECT_DOUBLE_EQ(device->getPosition(), 50.0);
}

} // namespace
