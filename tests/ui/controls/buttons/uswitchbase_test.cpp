// The switch base as the user clicks and types on it: every mode against a click inside, a press
// dragged out before the release and the Return key, the repeat timing of a held "repeat" switch on
// the test clock, and the options that change how a click is reported ("modifiedclick",
// "clickthrough", "firecommand"). The value's controller records every edit with the number it
// reached, so each row shows what the controller sees and in which order.
#include "sequencer/ui/controls/buttons/uswitchbase.h"

#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/script/uieventcollection.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/text.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/heldsteps.h"
#include "tests/support/ui/recordingeventhandler.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/support/ui/valuetest.h"

#include "sequencer/foundation/attributes/fattributelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// The gestures run() can play: press and release inside the switch, press and leave before the
// release, and the Return key without any mouse.
enum class Input { kClick, kDragOut, kReturn };

const char* inputName(Input input) {
    switch (input) {
    case Input::kClick:
        return "click";
    case Input::kDragOut:
        return "drag out";
    default:
        return "Return";
    }
}

// What one run() left behind. The journal is a copy, because run() empties the recorder before it
// returns.
struct Outcome {
    bool handled = false;
    std::vector<std::string> journal;
    int32 value = 0;
};

// Filled by recordCommand, which is installed as a plain function and has no object to keep state
// in. It outlives a test, so a test that reads it has to clear it first.
std::vector<std::string> performedCommands;

// Stands in for the real dispatch and answers 1 to every call. Calls with execute false leave no
// entry, so the list counts executions and not mere queries.
int32 recordCommand(GCommand& command, int32, bool execute) {
    if (execute) performedCommands.push_back(text8(command.getCategory()) + "/" + text8(command.getName()));
    return 1;
}

class SwitchBaseTest : public HeldStepsTest {
protected:
    // A switch at (10, 10) of 40 x 20 in the window over a value min..max at start, its edits
    // reported to the recorder (bracketed when asked).
    USwitchBase* addSwitch(uint32 style, int32 min, int32 max, int32 start, bool bracketed = false) {
        // The start value is set before the controller is attached, so it never shows up in the
        // journal. The controller is attached with tag 7, which is the 7 in every "edit 7=..."
        // entry.
        auto* value = new UIntValue(min, max);
        value->setValue(start);
        value->setController(&recorder, 7, false);
        if (bracketed) value->setFlag(UValue::kBracketedEdits | UValue::kSendEditMessages, true);
        auto* control = new USwitchBase(URect(FRect(10, 10, 50, 30)), value, nullptr, style);
        // The switch goes on using the value, so the helper gives up its own reference here and
        // tests reach the value through getValue().
        value->release();
        window->addSubView(control);
        return control;
    }

    // Runs one input on the switch; each flush of a tracking loop runs the next scripted step.
    Outcome run(USwitchBase& control, Input input) {
        Outcome outcome;
        // The key path queues no steps and leaves the mouse alone; whatever the switch does for
        // Return is finished when onKeyDown comes back.
        if (input == Input::kReturn) {
            UKeyCode key;
            key.virtualKey = UKeyCode::kReturn;
            outcome.handled = control.onKeyDown(key);
        } else {
            // Points are relative to the switch, which is 40 wide: x = 5 is inside and x = 60 is
            // past the right edge. The pointer is placed first so that the press starts over the
            // switch.
            held.moveOver(control, UPoint(5, 5));
            if (input == Input::kDragOut) steps.push_back([&] { held.moveOver(control, UPoint(60, 5)); });
            // Queued after the optional move, so a dragged gesture leaves the switch one flush
            // before the button goes up. The cleared button is what ends the tracking loop;
            // without this step a tracked press would go on waiting.
            steps.push_back([this] { held.events.buttons = 0; });
            outcome.handled = held.press(control, HeldButton::kLeft, UPoint(5, 5));
            // A loop that never ran leaves its steps; the button is up afterwards in any case.
            steps.clear();
            held.events.buttons = 0;
        }
        outcome.journal = recorder.journal;
        outcome.value = control.getValue()->getValue();
        // Emptied so that the next run on the same recorder reports its own edits only.
        recorder.journal.clear();
        return outcome;
    }
};

using Journal = std::vector<std::string>;

// Plays one gesture per row on a fresh switch and compares the edits, their order and the final
// value. With a maximum of 1 a push is momentary and goes 0, 1, 0; with a maximum of 4 it steps
// once and stays, 2 to 3, and starts again at 0 from 4. A click on "on" stays at 1, while Return
// on it goes back to 0.
TEST_F(SwitchBaseTest, eachModeChangesTheValueAsItsInputAsks) {
    struct Case {
        const char* name;
        uint32 style;
        int32 max, start;
        Input input;
        Journal journal;
        int32 value;
    };
    const Case cases[] = {
        {"push click", USwitchBase::kPush, 1, 0, Input::kClick, {"edit 7=1", "edit 7=0"}, 0},
        {"push dragged out", USwitchBase::kPush, 1, 0, Input::kDragOut, {}, 0},
        {"push Return", USwitchBase::kPush, 1, 0, Input::kReturn, {"edit 7=1", "edit 7=0"}, 0},
        {"push steps 2 to 3", USwitchBase::kPush, 4, 2, Input::kClick, {"edit 7=3"}, 3},
        {"push wraps 4 to 0", USwitchBase::kPush, 4, 4, Input::kClick, {"edit 7=0"}, 0},
        {"onoff click on", USwitchBase::kOnOff, 1, 0, Input::kClick, {"edit 7=1"}, 1},
        {"onoff click off", USwitchBase::kOnOff, 1, 1, Input::kClick, {"edit 7=0"}, 0},
        {"onoff dragged out", USwitchBase::kOnOff, 1, 0, Input::kDragOut, {}, 0},
        {"onoff Return", USwitchBase::kOnOff, 1, 0, Input::kReturn, {"edit 7=1"}, 1},
        {"on click", USwitchBase::kOn, 1, 0, Input::kClick, {"edit 7=1"}, 1},
        {"on Return goes back", USwitchBase::kOn, 1, 0, Input::kReturn, {"edit 7=1", "edit 7=0"}, 0},
        // "off" acts at once on press: dragging out does not cancel it.
        {"off dragged out", USwitchBase::kOff, 1, 1, Input::kDragOut, {"edit 7=0"}, 0},
        {"off Return does nothing", USwitchBase::kOff, 1, 1, Input::kReturn, {}, 1},
        // The return to the minimum of "button" is a plain set the controller does not see.
        {"button click", USwitchBase::kButton, 1, 0, Input::kClick, {"edit 7=1"}, 0},
        {"button Return", USwitchBase::kButton, 1, 0, Input::kReturn, {"edit 7=1"}, 0},
        {"increment two states", USwitchBase::kIncrement, 1, 0, Input::kClick, {"edit 7=1"}, 1},
        {"increment wraps", USwitchBase::kIncrement, 1, 1, Input::kClick, {"edit 7=0"}, 0},
        {"increment dragged out", USwitchBase::kIncrement, 3, 1, Input::kDragOut, {}, 1},
        {"multiple click", USwitchBase::kMultiple, 1, 0, Input::kClick, {"edit 7=1", "edit 7=0"}, 0},
        {"repeat short click", USwitchBase::kRepeat, 1, 0, Input::kClick, {"edit 7=1", "edit 7=0"}, 0},
        // "repeat" is not tracked: the press acts even when the pointer leaves.
        {"repeat dragged out", USwitchBase::kRepeat, 1, 0, Input::kDragOut, {"edit 7=1", "edit 7=0"}, 0},
        {"notify click", USwitchBase::kNotify, 1, 0, Input::kClick, {"Switch Mouse Down"}, 0},
        {"notify Return", USwitchBase::kNotify, 1, 0, Input::kReturn, {"Switch Mouse Down"}, 0},
        {"menu Return does nothing", USwitchBase::kMenu, 3, 1, Input::kReturn, {}, 1},
    };
    for (const Case& c : cases) {
        USwitchBase* control = addSwitch(c.style, 0, c.max, c.start);
        const Outcome outcome = run(*control, c.input);
        const std::string name = std::string(c.name) + " (" + inputName(c.input) + ")";
        // Rows in which nothing changes, such as a press dragged out or Return on "off", still
        // expect the input to be taken.
        EXPECT_TRUE(outcome.handled) << name;
        EXPECT_EQ(outcome.journal, c.journal) << name;
        EXPECT_EQ(outcome.value, c.value) << name;
        // Push, off and menu look pressed for as long as their value is above 0, the other modes
        // never after the gesture. So "push steps 2 to 3" ends pressed at 3, "push wraps 4 to 0"
        // does not, and "onoff click on" does not although its value is 1.
        EXPECT_EQ(control->getVisualState() == USwitchBase::kPressedState,
                  (c.style == USwitchBase::kPush || c.style == USwitchBase::kOff ||
                   c.style == USwitchBase::kMenu) &&
                      c.value > 0)
            << name << ": the highlight ends with the gesture";
        window->removeSubView(control);
        control->release();
    }
}

// In the onoff row the first "edit 7=0" belongs to the begin, with the value still untouched,
// "edit 7=1" is the click itself, and the last "edit 7=1" repeats the final value for the end. The
// push row differs from an unbracketed push, where dragging out leaves the journal empty.
TEST_F(SwitchBaseTest, aBracketedValueChangesOnPressAndItsControllerSeesOneGesture) {
    struct Case {
        const char* name;
        uint32 style;
        Input input;
        Journal journal;
    };
    // The begin and end of a bracketed gesture are reported as edits themselves; the gesture's own
    // edits lie between them.
    const Case cases[] = {
        {"onoff click",
         USwitchBase::kOnOff,
         Input::kClick,
         {"BeginEdit", "edit 7=0", "edit 7=1", "EndEdit", "edit 7=1"}},
        // Not tracked: the press acts at once although the pointer leaves before the release.
        {"push dragged out",
         USwitchBase::kPush,
         Input::kDragOut,
         {"BeginEdit", "edit 7=0", "edit 7=1", "edit 7=0", "EndEdit", "edit 7=0"}},
        {"on Return",
         USwitchBase::kOn,
         Input::kReturn,
         {"BeginEdit", "edit 7=0", "edit 7=1", "edit 7=0", "EndEdit", "edit 7=0"}},
    };
    for (const Case& c : cases) {
        USwitchBase* control = addSwitch(c.style, 0, 1, 0, true);
        const Outcome outcome = run(*control, c.input);
        EXPECT_EQ(outcome.journal, c.journal) << c.name;
        // Counts the entries equal to one id, so that a row fails by name if a gesture is opened
        // or closed twice even where its expected list was edited to match.
        const auto count = [&](const char* id) {
            return std::count(outcome.journal.begin(), outcome.journal.end(), id);
        };
        EXPECT_EQ(count("BeginEdit"), 1) << c.name;
        EXPECT_EQ(count("EndEdit"), 1) << c.name;
        window->removeSubView(control);
        control->release();
    }
}

// Both reactions are attached in each row, so one that fires for the wrong direction is seen as
// well as one that is missing. Only mouse clicks that complete start a reaction; the Return and
// drag rows expect an empty list.
TEST_F(SwitchBaseTest, aClickFiresTheSkinsSwitchOnOrSwitchOffReaction) {
    struct Case {
        const char* name;
        uint32 style;
        int32 start;
        Input input;
        // The reaction the input starts ("on" or "off"), null for none.
        const char* ran;
    };
    const Case cases[] = {
        {"onoff turned on", USwitchBase::kOnOff, 0, Input::kClick, "on"},
        {"onoff turned off", USwitchBase::kOnOff, 1, Input::kClick, "off"},
        {"on", USwitchBase::kOn, 0, Input::kClick, "on"},
        {"off", USwitchBase::kOff, 1, Input::kClick, "off"},
        {"onoff Return fires none", USwitchBase::kOnOff, 0, Input::kReturn, nullptr},
        {"onoff dragged out fires none", USwitchBase::kOnOff, 0, Input::kDragOut, nullptr},
        {"push fires none", USwitchBase::kPush, 0, Input::kClick, nullptr},
    };
    UIEventCollection& events = UIEventCollection::instance();
    for (const Case& c : cases) {
        // The handlers write into this list, also when they are released, so it is declared before
        // the switch and stays alive until the switch is gone.
        Journal fired;
        USwitchBase* control = addSwitch(c.style, 0, 1, c.start);
        events.setHandler(control, USwitchBase::kSwitchOnEvent, new RecordingEventHandler("on", fired));
        events.setHandler(control, USwitchBase::kSwitchOffEvent, new RecordingEventHandler("off", fired));
        run(*control, c.input);
        EXPECT_EQ(fired, c.ran ? Journal{std::string(c.ran) + " execute"} : Journal{}) << c.name;
        // Drops the "execute" entry so that the next comparison sees nothing but the releases.
        fired.clear();

        // A switch that goes takes its reactions with it.
        window->removeSubView(control);
        control->release();
        EXPECT_EQ(fired, (Journal{"on released", "off released"})) << c.name;
        EXPECT_FALSE(events.hasHandlers(control)) << c.name;
    }
}

// Measures the pause on the test clock. Nothing in the test advances that clock, so any difference
// comes from the key handling itself, and the case takes no real waiting.
TEST_F(SwitchBaseTest, aKeyPressHoldsTheSwitchPressedFor130Ms) {
    struct Case {
        const char* name;
        uint32 style;
        bool bracketed;
        uint32 held;
    };
    const Case cases[] = {
        {"push", USwitchBase::kPush, false, 130},
        {"on", USwitchBase::kOn, false, 130},
        {"button", USwitchBase::kButton, false, 130},
        {"repeat", USwitchBase::kRepeat, false, 130},
        {"notify", USwitchBase::kNotify, false, 130},
        // "onoff" pauses only to show a bracketed gesture.
        {"onoff", USwitchBase::kOnOff, false, 0},
        {"onoff bracketed", USwitchBase::kOnOff, true, 130},
        {"off", USwitchBase::kOff, false, 0},
    };
    // The switches start at 0, so "off" has nothing to turn off and its row expects no pause.
    for (const Case& c : cases) {
        USwitchBase* control = addSwitch(c.style, 0, 1, 0, c.bracketed);
        const uint32 before = TestClock::now;
        EXPECT_TRUE(run(*control, Input::kReturn).handled) << c.name;
        EXPECT_EQ(TestClock::now - before, c.held) << c.name;
        EXPECT_NE(control->getVisualState(), USwitchBase::kPressedState)
            << c.name << ": released after the key";
        window->removeSubView(control);
        control->release();
    }
}

// The clock moves in steps of 10 ms and both limits must be exceeded, not just met. At 650 nothing
// happens and the first repeat falls at 660; 710 is exactly 50 later, so the next comes at 720,
// then every 60 ms up to 960. The one due at 1020 is cut off by the release at 1000.
TEST_F(SwitchBaseTest, theRepeatTimesFallAfter650AndThenEachMoreThan50MsLater) {
    USwitchBase* control = addSwitch(USwitchBase::kRepeat, 0, 1, 0);
    const uint32 start = TestClock::now;
    std::vector<uint32> times;
    // The controller notes when it is told; the clock moves 10 ms a flush.
    struct TimedRecorder : public CmObject {
        std::vector<uint32>* times = nullptr;
        std::vector<int32> numbers;
        uint32 start = 0;
        // Stores the time since the start and the value at that moment, so entry i of both lists
        // describes the same notification.
        void notify(CmObject* sender, int32) override {
            times->push_back(TestClock::now - start);
            numbers.push_back(UValue::cast(sender)->getValue());
        }
    } timed;
    timed.times = &times;
    timed.start = start;
    // Replaces the fixture's recorder as the controller of this value, since the recorder's
    // journal holds no times.
    control->getValue()->setController(&timed, 7, false);
    held.events.onFlush = [&] {
        TestClock::advance(10);
        // Lets go after a second of test time, which ends the hold from inside the loop that is
        // waiting for it.
        if (TestClock::now - start >= 1000) held.events.buttons = 0;
    };
    held.moveOver(*control, UPoint(5, 5));
    // Calls press directly, because run() would queue a release for an early flush. The call
    // returns only after the button is up, so both lists are complete below.
    held.press(*control, HeldButton::kLeft, UPoint(5, 5));
    // The maximum at the press, the repeats more than 650 ms after it and then more than 50 ms
    // after each other, the minimum at the release.
    EXPECT_EQ(times, (std::vector<uint32>{0, 660, 720, 780, 840, 900, 960, 1000}));
    // One entry for the press, six repeats that report the maximum again, and the 0 of the
    // release: eight in all, matching the eight times.
    EXPECT_EQ(timed.numbers, (std::vector<int32>{1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(control->getValue()->getValue(), 0);
}

// Each row adds options to an onoff switch that starts at 0. A plain one dragged out keeps 0, so a
// 1 after a drag shows that the press itself acted. Handled and value are checked apart because
// "clickthrough" changes the value and still reports the click as not taken.
TEST_F(SwitchBaseTest, optionsDecideWhetherAClickCountsAndHowItIsReported) {
    struct Case {
        const char* name;
        uint32 options;
        int32 modifiers;
        Input input;
        bool handled;
        int32 value;
    };
    const Case cases[] = {
        {"modifiedclick without modifier", USwitchBase::kModifiedClick, 0, Input::kClick, false, 0},
        {"modifiedclick with Shift", USwitchBase::kModifiedClick, UController::kShift, Input::kClick, true,
         1},
        // Both act on press: leaving the switch before the release cancels nothing.
        {"clickthrough acts and passes the click on", USwitchBase::kClickThrough, 0, Input::kDragOut, false,
         1},
        {"clickthrough with modifiedclick is handled",
         USwitchBase::kClickThrough | USwitchBase::kModifiedClick, UController::kAlt, Input::kDragOut, true,
         1},
        {"immediate acts on press", USwitchBase::kImmediate, 0, Input::kDragOut, true, 1},
    };
    for (const Case& c : cases) {
        USwitchBase* control = addSwitch(USwitchBase::kOnOff | c.options, 0, 1, 0);
        // The modifiers are kept in two places, the scripted events and the controller, and both
        // are set so that they agree whichever one is asked.
        held.events.heldModifiers = c.modifiers;
        controller.setModifiers(c.modifiers);
        const Outcome outcome = run(*control, c.input);
        EXPECT_EQ(outcome.handled, c.handled) << c.name;
        EXPECT_EQ(outcome.value, c.value) << c.name;
        window->removeSubView(control);
        control->release();
    }
    controller.setModifiers(0);
}

// Being disabled does not make the switch let input through: the click and the key are both
// reported as handled, and the value stays at 0.
TEST_F(SwitchBaseTest, aDisabledValueTakesTheClickAndKeepsItsState) {
    USwitchBase* control = addSwitch(USwitchBase::kOnOff, 0, 1, 0);
    control->getValue()->getPlug()->setEnabled(false);
    EXPECT_TRUE(run(*control, Input::kClick).handled);
    EXPECT_TRUE(run(*control, Input::kReturn).handled);
    EXPECT_EQ(control->getValue()->getValue(), 0);
    EXPECT_TRUE(recorder.journal.empty());
}

// The command is started by the value's change and not by a click: setting 1 from code is enough,
// and the reaction comes when the deferred updates are delivered. An onoff switch would otherwise
// stay at 1, so the 0 afterwards shows the reset, which must not perform the command again.
TEST_F(SwitchBaseTest, fireCommandPerformsTheBoundCommandOnceAndSetsTheValueBack) {
    performedCommands.clear();
    GCommandManager::setDispatchHook(&recordCommand);
    USwitchBase* control = addSwitch(USwitchBase::kOnOff | USwitchBase::kFireCommand, 0, 1, 0);
    setAttributeValueString8(control->getAttributeList(), UControl::kCommandCategory, "Transport", false);
    setAttributeValueString8(control->getAttributeList(), UControl::kCommandName, "Start", false);
    control->getValue()->setValue(1);
    controller.deliverDeferredUpdates();
    EXPECT_EQ(performedCommands, std::vector<std::string>{"Transport/Start"});
    EXPECT_EQ(control->getValue()->getValue(), 0);

    // Without a command name nothing is performed, but the value still goes back.
    removeAttributeValue(*control->getAttributeList(), UControl::kCommandName);
    control->getValue()->setValue(1);
    controller.deliverDeferredUpdates();
    // Still the one entry from the first half; the category alone, which is left in place, does
    // not start anything.
    EXPECT_EQ(performedCommands.size(), 1u);
    EXPECT_EQ(control->getValue()->getValue(), 0);
    // The hook is global, so it is taken out again before other tests dispatch commands.
    GCommandManager::setDispatchHook(nullptr);
}

TEST_F(SwitchBaseTest, theSwitchMouseDownMessageCarriesTagValueAndSwitch) {
    USwitchBase* control = addSwitch(USwitchBase::kNotify, 0, 1, 0);
    CmObject* sentControl = nullptr;
    // Starts at a number that is not the expected tag, so a message that never arrives cannot pass
    // for a correct one.
    int64 sentTag = -1;
    // Plays the controller and copies what the message carries. The switch and the tag go out
    // through pointers to the test's locals, the value stays in the catcher; the objects are only
    // compared, never released.
    struct Catcher : public CmObject {
        CmObject** control = nullptr;
        int64* tag = nullptr;
        CmObject* value = nullptr;
        int32 handleMessage(FMessage* message) override {
            *control = message->getObject(USwitchBase::kControlKey);
            *tag = message->getInt(USwitchBase::kTagKey);
            value = message->getObject(USwitchBase::kValueKey);
            return 1;
        }
    } catcher;
    catcher.control = &sentControl;
    catcher.tag = &sentTag;
    // Attaches the catcher under tag 42, the number the message has to bring back.
    control->getValue()->setController(&catcher, 42, false);
    run(*control, Input::kClick);
    EXPECT_EQ(sentControl, control);
    EXPECT_EQ(sentTag, 42);
    EXPECT_EQ(catcher.value, control->getValue());

    // No controller, no message; the click is still handled.
    control->getValue()->setController(nullptr, 0, false);
    // Forgets the switch caught by the first click, so that null below means no second message
    // came.
    sentControl = nullptr;
    EXPECT_TRUE(run(*control, Input::kClick).handled);
    EXPECT_EQ(sentControl, nullptr);
}

// Compares two onoff switches, with and without "rollover": the first takes the mouse entering and
// shows the hover state, the second declines it and stays normal.
TEST_F(SwitchBaseTest, hoverAndRemovalFollowTheOptions) {
    USwitchBase* rollover = addSwitch(USwitchBase::kOnOff | USwitchBase::kRollover, 0, 1, 0);
    EXPECT_TRUE(rollover->onMouseEnter(UPoint(1, 1)));
    EXPECT_EQ(rollover->getVisualState(), USwitchBase::kHoverState);
    rollover->onMouseExit(UPoint(-1, -1));
    EXPECT_EQ(rollover->getVisualState(), USwitchBase::kNormal);

    USwitchBase* plain = addSwitch(USwitchBase::kOnOff | USwitchBase::kOffOnRemove, 0, 1, 1);
    EXPECT_FALSE(plain->onMouseEnter(UPoint(1, 1)));
    EXPECT_EQ(plain->getVisualState(), USwitchBase::kNormal);
    // Removal alone sets the value from 1 to 0. The test still holds its reference to the switch,
    // so the value can be read before the release.
    window->removeSubView(plain);
    EXPECT_EQ(plain->getValue()->getValue(), 0) << "off-on-remove";
    plain->release();

    // The drag-transparent switch declines plugs, while the rollover switch, which lacks that
    // option, accepts them.
    USwitchBase* transparent = addSwitch(USwitchBase::kPush | USwitchBase::kDragTransparent, 0, 1, 0);
    EXPECT_FALSE(transparent->acceptsPlug());
    EXPECT_TRUE(rollover->acceptsPlug());
}

} // namespace
