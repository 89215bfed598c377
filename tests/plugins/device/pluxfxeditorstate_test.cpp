// The controller device's part in its editor window, against a recording window side: "edit"
// opens and closes the window once, a disabled "edit" opens nothing, the swap to the other editor
// re-opens the window at the same place and in the same state, a window that closes by itself
// is forgotten, and titles carry the prefix and the name.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The window side: one plain object per window, a log of what it was asked.
class RecordingWindows : public PluxCtrlEffect::IEditorWindows {
public:
    // When the device already holds a window this logs "front" and answers that one. Otherwise it
    // logs the request, makes a new object and registers it with the device. That difference in
    // the log is how the tests tell a second request from a first one.
    FObject* openEditorWindow(PluxCtrlEffect* device, const String& title, int32 kind, int32 userState,
                              bool show) override {
        if (FObject* open = device->getEditorWindow()) {
            log.push_back("front");
            return open;
        }
        // The saved place is read at the moment of opening, so the log shows where the window
        // would appear. With no place saved the entry ends in "at -1,-1"; after a swap it ends in
        // "at 40,70".
        int32 x = -1, y = -1;
        device->getSavedWindowPosition(x, y);
        log.push_back("open kind " + std::to_string(kind) + " state " + std::to_string(userState) +
                      (show ? " shown" : "") + " at " + std::to_string(x) + "," + std::to_string(y) +
                      (title.isEmpty() ? "" : " " + text8(title)));
        FObject* window = new UValue; // any object stands for a window here
        // The list keeps the reference that new gave, and the destructor releases it. A window
        // therefore stays a valid object after the device has closed or forgotten it, and tests
        // may go on comparing its pointer.
        windows.push_back(window);
        device->setEditorWindow(window);
        return window;
    }
    void closeEditorWindow(PluxCtrlEffect*, FObject*) override { log.push_back("close"); }
    void setEditorWindowTitle(FObject*, const String& title) override {
        log.push_back("title " + text8(title));
    }
    // The fixed answer a swap has to carry over: place 40,70 and the panel state, which the log of
    // the reopened window shows as "state 2 shown at 40,70".
    void getEditorWindowPlace(FObject*, int32& x, int32& y, int32& state) override {
        x = 40;
        y = 70;
        state = PluxCtrlEffect::kStatePanel;
    }
    void moveEditorWindow(FObject*, int32 x, int32 y) override {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    // The new object goes to the caller with its only reference; it is not added to the windows
    // list, so the test has to release it.
    FObject* createEditorViewOfKind(PluxCtrlEffect*, int32 kind) override {
        log.push_back("view of kind " + std::to_string(kind));
        return new UValue;
    }
    // The answer is null for each name, so a caller can tell from the log alone whether the window
    // side was asked.
    UView* createNamedView(PluxCtrlEffect*, const char8* name) override {
        log.push_back(std::string("view named ") + name);
        return nullptr;
    }
    bool fillWindowMenu(PluxCtrlEffect*, UMenu* menu) override {
        log.push_back("window menu");
        menu->addItem(String("Entry under the mouse"), 7, nullptr);
        return true;
    }
    ~RecordingWindows() {
        for (FObject* window : windows) window->release();
    }
    std::vector<std::string> log;
    std::vector<FObject*> windows;
};

// Gives each test a fresh device and a fresh log. The window side is registered statically on
// PluxCtrlEffect, not per device, so it must be set before the device is used and taken away again
// before the windows member is destroyed.
class EditorStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        PluxCtrlEffect::setEditorWindows(&windows);
        device = new PluxCtrlEffect("fx", u"Test Gain");
    }
    void TearDown() override {
        // The device goes first, while the window side is still registered, so a request it makes
        // on its way out still finds a live object.
        device->release();
        PluxCtrlEffect::setEditorWindows(nullptr);
        // The update handler is shared between tests. Delivering what is still deferred keeps
        // changes queued by one test from arriving in the next.
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }
    // A switch edited as a control edits it.
    static void edit(UValue* value, int32 state) {
        // Setting the number alone does not open or close a window; valueEdited is the step that
        // makes the device act. It acts even when the number did not change, which is why
        // switching on twice logs "front" the second time.
        value->setValue(state);
        value->valueEdited();
    }
    RecordingWindows windows;
    PluxCtrlEffect* device = nullptr;
};

TEST_F(EditorStateTest, TheSwitchesAreTheDevicesParametersInOrderAndFoundByName) {
    struct Case {
        const char8* name;
        int32 tag;
        // A pointer to the getter, so that each row can check that the lookup by name, the lookup
        // by tag and the device's own getter lead to the same object.
        UValue* (PluxCtrlEffect::*value)() const;
    };
    const Case cases[] = {
        {PluxCtrlEffect::kOnName, PluxCtrlEffect::kTagOn, &PluxCtrlEffect::getOnValue},
        {PluxCtrlEffect::kEditName, PluxCtrlEffect::kTagEdit, &PluxCtrlEffect::getEditValue},
        {PluxCtrlEffect::kGenericEditorName, PluxCtrlEffect::kTagGenericEditor,
         &PluxCtrlEffect::getGenericEditorValue},
    };
    // An assertion that stops the test, because the loop below uses the parameter index as the
    // index into the table of three rows.
    ASSERT_EQ(device->countParameters(), 3);
    for (int32 i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(device->getParameterInfo(kParamTagAt, i, nullptr), c.tag);
        UValue* value = (device->*c.value)();
        EXPECT_EQ(device->findValue(c.name), value);
        EXPECT_EQ(device->getParameterValue(c.tag), value);
        EXPECT_EQ(value->getController(), device) << "bound to the device under its tag";
        EXPECT_EQ(value->getTag(), c.tag);
    }
    // The effect name is found by name too, although it is not one of the three counted
    // parameters.
    EXPECT_EQ(device->findValue(PluxCtrlEffect::kEffectNameValue), device->getEffectNameValue());
}

TEST_F(EditorStateTest, EditOpensTheWindowOnceAndClosesIt) {
    struct Step {
        const char* what;
        int32 edit;
        bool open;
        std::vector<std::string> log;
    };
    // The steps run on one device and build on each other: "on again" needs the window left by
    // "on", and "off again" starts with no window, so nothing is asked.
    const Step steps[] = {
        {"on", 1, true, {"open kind 1 state 4 shown at -1,-1"}},
        {"on again", 1, true, {"front"}},
        {"off", 0, false, {"close"}},
        {"off again", 0, false, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        windows.log.clear();
        edit(device->getEditValue(), step.edit);
        EXPECT_EQ(windows.log, step.log);
        EXPECT_EQ(device->getEditorWindow() != nullptr, step.open);
        EXPECT_EQ(device->getEditValue()->getValue(), step.open ? 1 : 0);
    }
}

TEST_F(EditorStateTest, ViewZeroTogglesTheEditorAndADisabledEditOpensNothing) {
    // The toggle opens when no window is there and answers it with a reference for the caller. The
    // second call closes it and answers null.
    FObject* window = device->createView(PluxCtrlEffect::kEditorToggle);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, device->getEditorWindow());
    EXPECT_EQ(device->getEditValue()->getValue(), 1);
    window->release();
    EXPECT_EQ(device->createView(PluxCtrlEffect::kEditorToggle), nullptr);
    EXPECT_EQ(device->getEditValue()->getValue(), 0);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"open kind 1 state 4 shown at -1,-1", "close"}));

    windows.log.clear();
    device->getEditValue()->plugSetEnabled(false);
    // Asks for the window directly and not through the switch, so it is openEditorWindow itself
    // that has to respect the disabled "edit".
    EXPECT_EQ(
        device->openEditorWindow(String(), PluxCtrlEffect::kEditorWindow, PluxCtrlEffect::kStateSaved, true),
        nullptr);
    EXPECT_EQ(device->getEditValue()->getValue(), 0);
    EXPECT_TRUE(windows.log.empty());
}

TEST_F(EditorStateTest, TheSwapReopensAtTheSamePlaceInTheSameStateOnlyWhileOpen) {
    edit(device->getGenericEditorValue(), 1);
    EXPECT_TRUE(windows.log.empty()) << "no window, nothing to swap";

    edit(device->getEditValue(), 1);
    windows.log.clear();
    // The switch stands at 1 from the first edit, so this 0 is a real change of editor while the
    // window is open.
    edit(device->getGenericEditorValue(), 0);
    // The order matters: if the old window were still registered when the new one is requested,
    // openEditorWindow would answer it and log "front". State 2 comes from the closed window; a
    // plain "edit" opens with state 4.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"close", "open kind 1 state 2 shown at 40,70"}));
    EXPECT_EQ(device->getEditValue()->getValue(), 1);
    // Starting from 0 shows that the -1 below is written by the call and is not left over from the
    // initial value.
    int32 x = 0, y = 0;
    device->getSavedWindowPosition(x, y);
    EXPECT_EQ(x, -1) << "the place is used once";

    windows.log.clear();
    // The window is still open here, so the empty log comes from the ban on the generic editor and
    // not from a missing window.
    device->setGenericEditorAllowed(false);
    edit(device->getGenericEditorValue(), 1);
    EXPECT_TRUE(windows.log.empty());
}

TEST_F(EditorStateTest, AWindowThatClosesByItselfIsForgottenAndAPlaceIsAppliedBeforeOpening) {
    edit(device->getEditValue(), 1);
    FObject* window = device->getEditorWindow();
    ASSERT_NE(window, nullptr);
    windows.log.clear();

    FMessage beforeOpen(WindowMessage::kBeforeOpen);
    beforeOpen.setObject(WindowMessage::kWindowAttribute, static_cast<CmObject*>(window), 0);
    // The same message is sent twice. The first time the device has no place to apply; the second
    // time it has 12,34 and asks for the move.
    device->handleMessage(&beforeOpen);
    EXPECT_TRUE(windows.log.empty()) << "no place saved";
    device->setSavedWindowPosition(12, 34);
    device->handleMessage(&beforeOpen);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"move 12,34"}));

    FMessage oldWindowCloses(WindowMessage::kBeforeClose);
    // Stands for an older window. The device has to compare the window in the message with the one
    // it holds; forgetting its window on any close message would lose the one that is open.
    UValue replaced;
    oldWindowCloses.setObject(WindowMessage::kWindowAttribute, &replaced, 0);
    device->handleMessage(&oldWindowCloses);
    EXPECT_EQ(device->getEditorWindow(), window) << "a window already replaced leaves the open one alone";

    windows.log.clear();
    FMessage beforeClose(WindowMessage::kBeforeClose);
    beforeClose.setObject(WindowMessage::kWindowAttribute, static_cast<CmObject*>(window), 0);
    // This message names the window the device holds, so the device drops it and sets "edit" to 0.
    // It must not ask the window side to close a window that is already closing.
    device->handleMessage(&beforeClose);
    EXPECT_EQ(device->getEditorWindow(), nullptr);
    EXPECT_EQ(device->getEditValue()->getValue(), 0);
    EXPECT_TRUE(windows.log.empty()) << "not closed a second time";
}

TEST_F(EditorStateTest, TitlesCarryThePrefixAndTheNameReachesEffectName) {
    struct Case {
        const char* prefix;
        std::string title;
    };
    const Case cases[] = {
        {"", "Test Gain"},
        {"Vocals", "Vocals - Test Gain"},
    };
    // The title requests below need an open window to go to.
    edit(device->getEditValue(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        windows.log.clear();
        // The prefix is joined with " - ", giving "Vocals - Test Gain"; an empty prefix leaves out
        // the separator as well. The open window is told each time, even for the empty prefix,
        // while the effect name value stays without the prefix.
        device->setWindowTitlePrefix(String(c.prefix));
        EXPECT_EQ(text8(device->makeWindowTitle()), c.title);
        EXPECT_EQ(windows.log, (std::vector<std::string>{"title " + c.title}));
        EXPECT_EQ(text8(device->getEffectNameValue()->getString()), "Test Gain");
    }
    // The second way to set the prefix: a message carrying the title text as an attribute, handled
    // by the device.
    FMessage update(PluxCtrlEffect::kUpdateTitleMessage);
    update.setString(PluxCtrlEffect::kTitleAttribute, String("Bus"));
    device->handleMessage(&update);
    EXPECT_EQ(text8(device->getWindowTitlePrefix()), "Bus");
}

TEST_F(EditorStateTest, TheNamedQuestionsFollowTheKindCodeAutomationAndTheProcessingPart) {
    struct Case {
        int32 kind;
        bool onOffButton;
        bool offline;
        bool instrument;
    };
    const Case cases[] = {
        {PluxCtrlEffect::kKindEffect, true, false, false},
        {PluxCtrlEffect::kKindOffline, false, true, false},
        {PluxCtrlEffect::kKindNoOnOffButton, false, false, false},
        {8, true, false, true},
        {32, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // One device takes all the kinds in turn, so an answer kept from the previous kind would
        // fail the next row.
        device->setKindCode(c.kind);
        EXPECT_EQ(device->checkCondition(PluxCtrlEffect::kOnOffButtonQuery), c.onOffButton);
        EXPECT_EQ(device->checkCondition(PluxCtrlEffect::kOfflineProcessingQuery), c.offline);
        EXPECT_EQ(device->checkCondition(PluxCtrlEffect::kInstrumentQuery), c.instrument);
        EXPECT_FALSE(device->checkCondition(PluxCtrlEffect::kSidechainQuery)) << "no processing part";
    }
    // Automation is on for a new device; nothing in this test has switched it on.
    EXPECT_TRUE(device->checkCondition(PluxCtrlEffect::kAutomationQuery));
    EXPECT_FALSE(device->checkCondition("onOffButtons")) << "names match whole";
    EXPECT_FALSE(device->checkCondition(nullptr));
}

TEST_F(EditorStateTest, AutomationOffMarksTheDeviceHiddenFromAutomationAndOnClearsTheMarks) {
    // An unrelated flag is set first, so the test can see that switching automation adds and
    // clears just its own two flags instead of overwriting the whole set.
    device->setNodeFlags(PDeviceNode::kNodeFixed);
    device->setAutomationEnabled(false);
    EXPECT_FALSE(device->checkCondition(PluxCtrlEffect::kAutomationQuery));
    EXPECT_EQ(device->getNodeFlags(),
              PDeviceNode::kNodeFixed | PDeviceNode::kNodeHidden | PDeviceNode::kNodeNoAutomation);
    device->setAutomationEnabled(true);
    EXPECT_TRUE(device->checkCondition(PluxCtrlEffect::kAutomationQuery));
    EXPECT_EQ(device->getNodeFlags(), PDeviceNode::kNodeFixed) << "the device's other flags stay";
}

TEST_F(EditorStateTest, ADisabledDeviceDisablesItsSwitchesAndClosesItsEditor) {
    struct Step {
        const char* what;
        bool editOpen; // before the step
        bool disable;
        std::vector<std::string> log;
    };
    const Step steps[] = {
        {"disabled while open", true, true, {"close"}},
        {"enabled again", false, false, {}},
        {"disabled while closed", false, true, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Undoes the previous step. "edit" can only open the window on an enabled device, and the
        // log is cleared afterwards so that it holds just what the step itself caused.
        device->setDisabled(false);
        if (step.editOpen) edit(device->getEditValue(), 1);
        windows.log.clear();
        device->setDisabled(step.disable);
        EXPECT_EQ(windows.log, step.log);
        EXPECT_EQ(device->isDisabled(), step.disable);
        EXPECT_EQ(device->getOnValue()->plugIsEnabled(), !step.disable);
        EXPECT_EQ(device->getEditValue()->plugIsEnabled(), !step.disable);
        // Holds for the "enabled again" step too: enabling the device does not bring back the
        // editor that disabling closed.
        EXPECT_EQ(device->getEditValue()->getValue(), 0);
        EXPECT_EQ(device->getEditorWindow(), nullptr);
    }
    windows.log.clear();
    // Relies on the last step having left the device disabled.
    EXPECT_EQ(
        device->openEditorWindow(String(), PluxCtrlEffect::kEditorWindow, PluxCtrlEffect::kStateSaved, true),
        nullptr);
    EXPECT_TRUE(windows.log.empty()) << "a disabled device opens no editor";
}

TEST_F(EditorStateTest, EditorKindsAndNamedViewsReachTheWindowSideUnlessEditIsDisabled) {
    struct Case {
        int32 kind;
        bool enabled;
        std::string log; // empty: nothing asked
    };
    const Case cases[] = {
        {PluxCtrlEffect::kEditorEmbedded, true, "view of kind 64"},
        {PluxCtrlEffect::kEditorEmbeddedHolder, true, "view of kind 128"},
        {PluxCtrlEffect::kEditorEmbeddedOther, true, "view of kind 1000"},
        {PluxCtrlEffect::kEditorNoHeader, true, "view of kind 8"},
        {PluxCtrlEffect::kEditorEmbedded, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        windows.log.clear();
        // Set without valueEdited, so no window opens and the log stays empty. The 1 is there for
        // the disabled row, where making the view has to put it back to 0.
        device->getEditValue()->setValue(1);
        device->getEditValue()->plugSetEnabled(c.enabled);
        FObject* view = device->makeEditorView(c.kind);
        EXPECT_EQ(view != nullptr, c.enabled);
        if (view) view->release();
        EXPECT_EQ(windows.log, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log});
        if (!c.enabled) {
            EXPECT_EQ(device->getEditValue()->getValue(), 0) << "edit set off";
        }
    }
    device->getEditValue()->plugSetEnabled(true);
    device->getEditValue()->setValue(0);

    windows.log.clear();
    // All four names answer null, so only the log separates them: the three editor names reach the
    // window side and "Presets" does not.
    for (const char8* name : {PluxCtrlEffect::kEditorViewName, PluxCtrlEffect::kEmbeddedEditorViewName,
                              PluxCtrlEffect::kEmbeddedHolderViewName, "Presets"})
        EXPECT_EQ(device->createView(name, nullptr), nullptr);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"view named editor", "view named embeddedEditor",
                                                     "view named embeddedEditor2"}))
        << "other names go to the device";
}

TEST_F(EditorStateTest, TheWindowMenuIsMadeOnceAndHoldsTheWindowsEntriesOnlyWhileItPopsUp) {
    UValue* found = device->findValue(PluxCtrlEffect::kWindowMenuName);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, device->findValue(PluxCtrlEffect::kWindowMenuName));
    UMenuValue* value = UMenuValue::asMenuValue(found);
    ASSERT_EQ(value, device->getWindowMenuValue());
    ASSERT_NE(value->getMenu(), nullptr);
    // The second round would count two items if the first had left its entry behind.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        windows.log.clear();
        {
            // The scope fills the menu from the window side when it begins and empties it when it
            // ends, so the inner braces decide when the count goes back to 0.
            UMenuValue::PopupScope popup(value);
            ASSERT_EQ(value->getMenu()->countItems(), 1) << "filled afresh, not twice";
            EXPECT_EQ(text8(value->getMenu()->getItem(0)->getTitle()), "Entry under the mouse");
        }
        EXPECT_EQ(windows.log, (std::vector<std::string>{"window menu"}));
        EXPECT_EQ(value->getMenu()->countItems(), 0);
    }
}

// The MIDI ports take the title and their number; their names are their ids and stay.
TEST(EditorPortNames, MidiPortsTakeTheTitleAndTheirNumberWhenThereAreSeveral) {
    // The number is added per direction and only when that direction has several ports: with two
    // inputs and one output the inputs become "Synth - 1" and "Synth - 2" and the output stays
    // "Synth".
    struct Case {
        const char* what;
        int32 inputs;
        int32 outputs;
        const char* prefix;
        std::vector<std::string> inputNames;
        std::vector<std::string> outputNames;
    };
    const Case cases[] = {
        {"one each", 1, 1, "", {"Synth"}, {"Synth"}},
        {"two inputs", 2, 1, "", {"Synth - 1", "Synth - 2"}, {"Synth"}},
        {"with a prefix", 1, 2, "Keys", {"Keys - Synth"}, {"Keys - Synth - 1", "Keys - Synth - 2"}},
    };
    // This test has no fixture, so it does the update handler's set-up and final delivery itself.
    UpdateHandler::instance(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* device = new PluxCtrlEffect("synth", u"Synth");
        std::vector<std::string> inputIds, outputIds;
        for (int32 i = 0; i < c.inputs; ++i) {
            inputIds.push_back("Input " + std::to_string(i + 1));
            device->addInput(new PluxMidiInput(device, inputIds.back().c_str(), i, 16), false);
        }
        for (int32 i = 0; i < c.outputs; ++i) {
            outputIds.push_back("Output " + std::to_string(i + 1));
            device->addOutput(new PluxMidiOutput(device, outputIds.back().c_str(), i, 16), false);
        }
        // Set after the ports are added, because the titles checked below are those of ports that
        // already exist.
        device->setWindowTitlePrefix(String(c.prefix));
        std::vector<std::string> inputs, outputs, inputNames, outputNames;
        // The loop ends at the first index without a port. Asking by port type is what makes the
        // cast to the MIDI port class valid.
        for (int32 i = 0; PPort* port = device->getInput(i, PluxMidiInput::kPortType); ++i) {
            inputs.push_back(text8(static_cast<PluxMidiInput*>(port)->getTitle()));
            inputNames.push_back(text8(port->getName()));
        }
        for (int32 i = 0; PPort* port = device->getOutput(i, PluxMidiOutput::kPortType); ++i) {
            outputs.push_back(text8(static_cast<PluxMidiOutput*>(port)->getTitle()));
            outputNames.push_back(text8(port->getName()));
        }
        EXPECT_EQ(inputs, c.inputNames);
        EXPECT_EQ(outputs, c.outputNames);
        // The names are still "Input 1", "Input 2" and so on, as given to the constructor,
        // whatever the title became.
        EXPECT_EQ(inputNames, inputIds);
        EXPECT_EQ(outputNames, outputIds);
        device->release();
    }
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

} // namespace
