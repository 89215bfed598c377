// The live main controller: its values and children, the project it follows, the File commands
// it vets while recording, the views it builds and the start-up procedure. The editors are a fake
// (rlmaincontrollertesting.h); the audio device records when a test says so.
#include "sequencer/app/live/rlmaincontroller.h"

#include "sequencer/app/live/meterbridgeview.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlmeterviewcontroller.h"
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/controls/menus/ucustommenubar.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "tests/app/live/rlaudioporthandlertesting.h"
#include "tests/app/live/rlmaincontrollertesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using maincontrollertest::FakeEditorHooks;
using maincontrollertest::OpenProjects;

namespace {

// Drives a real RLMainController through messages, named values and project manager calls, then
// reads back its values, its child names and what the fake editors logged. Two fixtures build the
// controller on demand with make(). MainControllerTest replaces the recording query with one that
// reads mainControllerDeviceRecords, so a test switches recording on and off through that flag.
// MasterVolumeTest runs over the mixer of PortHandlerTest instead. A project can be opened before
// or after make(), since the controller takes up an already active project as well as a later
// activation. In both fixtures the controller is released while the project manager is still
// installed.
std::atomic<bool> mainControllerDeviceRecords{false};
bool mainControllerRecordingNow() {
    return mainControllerDeviceRecords.load();
}

// The message id decides what is asked: kInterpretMessage carries the command out,
// kCanInterpretMessage only asks whether it is available. The new action is not released here; it
// goes into the message with 1 as the last argument, like the fresh channel in
// aChannelWithoutATrackSelectsNothing. An object the caller goes on using, such as the window in
// the window tests, is passed with 0.
int32 sendAction(RLMainController& controller, const char8* id, const char8* category, const char8* name) {
    FMessage message(id);
    auto* action = new GAction(category, name);
    message.setObject(GAction::kActionAttribute, action, 1);
    return controller.handleMessage(&message);
}

// For messages that need nothing but their id, such as the idle message or a close request.
int32 send(RLMainController& controller, const char8* id) {
    FMessage message(id);
    return controller.handleMessage(&message);
}

// Keeps the order of the children. The tests compare the whole vector, so they fix the sequence as
// well as the set of names.
std::vector<std::string> childNames(const RLMainController& controller) {
    std::vector<std::string> names;
    for (int32 i = 0; i < controller.countChildren(); ++i) names.emplace_back(controller.getChildName(i));
    return names;
}

class MainControllerTest : public ::testing::Test {
protected:
    // The flag is a global that outlives a test, so it is reset before the query that reads it is
    // installed.
    void SetUp() override {
        mainControllerDeviceRecords = false;
        RLAudioPortHandler::setRecordingQuery(&mainControllerRecordingNow);
    }
    // Releases the controller here because the members are destroyed only after TearDown, and the
    // controller must go before the projects and hooks it works with. The pointer is null when the
    // test made no controller or released it itself.
    void TearDown() override {
        if (controller) controller->release();
        RLAudioPortHandler::setRecordingQuery(nullptr);
    }
    // Overwrites the pointer without releasing the old controller. A test that makes several, one
    // per case, has to release each one and set the pointer to null before it calls this again or
    // ends.
    RLMainController& make() {
        controller = new RLMainController(nullptr);
        return *controller;
    }

    // Declared before the projects and so destroyed after them: while OpenProjects removes what is
    // left, the hooks are still installed and the editors they handed out are still alive.
    FakeEditorHooks hooks;
    OpenProjects projects;
    RLMainController* controller = nullptr;
};

// Pins the tag of each value together with its name, because other tests look the same values up
// by either one. The track view counts as chosen from the start, even though no project is there
// to show.
TEST_F(MainControllerTest, startsOnTheStartupViewWithItsTwoChildren) {
    RLMainController& main = make();
    struct Case {
        const char8* name;
        int32 tag;
        int32 value;
    };
    const Case cases[] = {{"hasActiveProject", 100, 0},
                          {"showOpenDocView", 101, 1},
                          {"trackView", 102, 1},
                          {"meterView", 103, 0},
                          {"showMeterBridge", 104, 1}};
    for (const Case& c : cases) {
        UValue* value = main.findValue(c.name);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value->getTag(), c.tag) << c.name;
        EXPECT_EQ(value->getValue(), c.value) << c.name;
    }
    EXPECT_EQ(childNames(main), (std::vector<std::string>{"startup", "portSetup"}));
    EXPECT_FALSE(main.checkCondition("hasProject"));
    EXPECT_EQ(main.getAttachedProject(), nullptr);
    EXPECT_TRUE(main.isTypeOf("FController"));
}

TEST_F(MainControllerTest, anActiveProjectGetsItsChildrenAndIsToldBeforeOpen) {
    // The project is active before the controller exists, so this covers the controller catching
    // up with it rather than being told of an activation.
    MRoot* root = projects.open("Show");
    auto* fades = new MAutoFadeSetting;
    root->setAutoFadeSettings(fades);
    // Drops only the test's own reference. The root holds the settings from here on, and they are
    // read back through it at the end.
    fades->release();
    RLMainController& main = make();
    EXPECT_EQ(main.getAttachedProject(), root);
    EXPECT_EQ(main.getValue(RLMainController::kTagHasActiveProject), 1);
    EXPECT_TRUE(main.checkCondition("hasProject"));
    EXPECT_EQ(childNames(main), (std::vector<std::string>{"startup", "portSetup", "project", "record",
                                                          "meterView", "bigMeterView"}));
    maincontrollertest::RecordingController* project = hooks.lastEditor();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->root, root);
    EXPECT_TRUE(project->received(WindowMessage::kBeforeOpen));
    // The cast by way of FObject picks the FUnknown that belongs to the FObject base, so that both
    // sides of the comparison are the same base pointer.
    EXPECT_EQ(project->getObject("main"), static_cast<FUnknown*>(static_cast<FObject*>(&main)));
    EXPECT_TRUE(dynamic_cast<RLRecordPanelController*>(main.getChild("record")));
    EXPECT_EQ(main.getObject("record"),
              static_cast<FUnknown*>(static_cast<FObject*>(main.getChild("record"))));
    // Two separate controllers are needed because each bridge keeps a page of its own.
    EXPECT_NE(main.getChild("meterView"), main.getChild("bigMeterView"));
    // The project's automatic fades in and out are switched on.
    ASSERT_NE(root->getAutoFadeSettings(), nullptr);
    // Masks the two fade flags, so other flags in the settings may have any value.
    EXPECT_EQ(root->getAutoFadeSettings()->flags & (MAutoFadeSetting::kFadeIn | MAutoFadeSetting::kFadeOut),
              MAutoFadeSetting::kFadeIn | MAutoFadeSetting::kFadeOut);
}

// The offset is observed through the fake hooks, which log what createProjectEditor is given.
// Without a define the editor gets 6, and a define of 9 is passed on as 9. A define of 0 arrives
// as 0, so a zero from the skin is not mistaken for a missing one.
TEST_F(MainControllerTest, theTimeScaleOffsetComesFromTheSkinElseSix) {
    struct Case {
        bool defined;
        int32 value;
        int32 expected;
    };
    for (const Case& c : {Case{false, 0, 6}, Case{true, 9, 9}, Case{true, 0, 0}}) {
        auto* description = new UIDescription;
        if (c.defined) description->setDefine(RLMainController::kTimeScaleOffsetDefine, c.value);
        UIWizard::instance()->setDescription(description);
        description->release();
        // The expected vector has exactly one entry, so a second editor made for the same
        // controller would also fail the case.
        hooks.timeScaleOffsets.clear();
        MRoot* root = projects.open("Show" + std::to_string(c.expected) + (c.defined ? "d" : ""));
        RLMainController& main = make();
        EXPECT_EQ(hooks.timeScaleOffsets, std::vector<int32>{c.expected}) << c.defined << " " << c.value;
        // The project goes first, while this pass's controller can still follow its removal.
        // Clearing the pointer below keeps TearDown from releasing the controller a second time.
        projects.manager->removeProject(root);
        main.release();
        controller = nullptr;
    }
    // The wizard is shared by the whole process, so the last description must not stay behind for
    // later tests.
    UIWizard::instance()->setDescription(nullptr);
}

TEST_F(MainControllerTest, deactivationClosesTheViewsAndTheStartupViewReturnsAtTheNextIdle) {
    MRoot* root = projects.open("Show");
    RLMainController& main = make();
    maincontrollertest::RecordingController* project = hooks.lastEditor();
    main.projectAdded(nullptr);
    // The start-up view has to be hidden at this point, otherwise its return to 1 at the end would
    // show nothing.
    EXPECT_EQ(main.getValue(RLMainController::kTagShowOpenDocView), 0);

    ASSERT_TRUE(projects.manager->removeProject(root));
    // The main controller has already let its editor go. The pointer is still good because the
    // fake hooks keep a reference of their own to each editor they make.
    EXPECT_TRUE(project->received(WindowMessage::kBeforeClose));
    EXPECT_EQ(main.getAttachedProject(), nullptr);
    EXPECT_EQ(main.getValue(RLMainController::kTagHasActiveProject), 0);
    EXPECT_EQ(childNames(main), (std::vector<std::string>{"startup", "portSetup"}));
    // The return is deferred: the value is still 0 straight after the removal and becomes 1 only
    // with the idle message.
    EXPECT_EQ(main.getValue(RLMainController::kTagShowOpenDocView), 0);
    send(main, UController::kIdleMessage);
    EXPECT_EQ(main.getValue(RLMainController::kTagShowOpenDocView), 1);
    // The removal that was under way when the views closed is over: nothing waits to close.
    EXPECT_EQ(main.countPendingCloses(), 0);
}

TEST_F(MainControllerTest, theStartupViewStaysHiddenWhileAProjectIsAttached) {
    projects.open("Show");
    RLMainController& main = make();
    // The start-up message is answered with 1 as handled, yet it must not show the view, neither
    // at once nor at the idle step that follows.
    EXPECT_EQ(send(main, "MsgStartupPerform"), 1);
    EXPECT_EQ(main.getValue(RLMainController::kTagShowOpenDocView), 0);
    send(main, UController::kIdleMessage);
    EXPECT_EQ(main.getValue(RLMainController::kTagShowOpenDocView), 0);
}

TEST_F(MainControllerTest, idleReachesTheProjectEditor) {
    projects.open("Show");
    RLMainController& main = make();
    send(main, UController::kIdleMessage);
    EXPECT_TRUE(hooks.lastEditor()->received(UController::kIdleMessage));
}

// The File commands, with and without a project, while the device records or not.
TEST_F(MainControllerTest, fileCommandsAreVettedWhileRecording) {
    struct Case {
        const char8* label;
        bool withProject;
        bool recording;
        const char8* id;
        const char8* command;
        // 1 means done or available, -1 refused or unavailable, and 0 that the command is left for
        // the children. A 0 does not mean that nothing happened: "Quit" and "New" answer 0 after
        // the project has been closed.
        int32 answer;
        // Read only for cases with a project; it is compared with both the "project" child and the
        // hasActiveProject value.
        bool stillOpen;
    };
    const Case cases[] = {
        {"close without project: nothing to close", false, false, GAction::kInterpretMessage, "Close", 1,
         false},
        {"close without project is unavailable", false, false, GAction::kCanInterpretMessage, "Close", -1,
         false},
        {"close with project is available", true, false, GAction::kCanInterpretMessage, "Close", 1, true},
        {"close with project", true, false, GAction::kInterpretMessage, "Close", 1, false},
        {"close while recording", true, true, GAction::kInterpretMessage, "Close", -1, true},
        {"close while recording is unavailable", true, true, GAction::kCanInterpretMessage, "Close", -1,
         true},
        {"quit while recording is unavailable", true, true, GAction::kCanInterpretMessage, "Quit", -1, true},
        // The project manager vetoes the close while recording: quitting must not go on.
        {"quit while recording is refused", true, true, GAction::kInterpretMessage, "Quit", -1, true},
        {"new while recording is refused", true, true, GAction::kInterpretMessage, "New", -1, true},
        {"quit goes on to the children", true, false, GAction::kInterpretMessage, "Quit", 0, false},
        {"new goes on to the children", true, false, GAction::kInterpretMessage, "New", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        mainControllerDeviceRecords = false;
        // The label becomes part of the project's file name, so labels of cases with a project
        // should keep to characters a file name allows.
        MRoot* root = c.withProject ? projects.open(std::string("Show") + c.label) : nullptr;
        RLMainController& main = make();
        // Recording starts only once the project is attached, so that the command alone meets the
        // recording device.
        mainControllerDeviceRecords = c.recording;
        EXPECT_EQ(sendAction(main, c.id, "File", c.command), c.answer);
        if (root) {
            EXPECT_EQ(main.getChild("project") != nullptr, c.stillOpen);
            EXPECT_EQ(main.getValue(RLMainController::kTagHasActiveProject), c.stillOpen ? 1 : 0);
        }
        // The controller vetoes a removal while the device records, so recording ends before the
        // leftover project is taken out.
        mainControllerDeviceRecords = false;
        // A case that closed the project may already have taken the root out of the manager, hence
        // the lookup before the removal.
        if (root && projects.manager->getProjects().containsIdentical(root))
            projects.manager->removeProject(root);
        main.release();
        controller = nullptr;
    }
}

TEST_F(MainControllerTest, theProjectManagerCannotCloseAProjectWhileRecording) {
    MRoot* root = projects.open("Show");
    RLMainController& main = make();
    mainControllerDeviceRecords = true;
    // The answer is an objection, not a permission: 1 goes with canRemoveProject being false, 0
    // with it being true.
    EXPECT_EQ(main.mayRemoveProject(root->getRootInterface()), 1);
    EXPECT_FALSE(projects.manager->canRemoveProject(root));
    mainControllerDeviceRecords = false;
    EXPECT_EQ(main.mayRemoveProject(root->getRootInterface()), 0);
    EXPECT_TRUE(projects.manager->canRemoveProject(root));
}

TEST_F(MainControllerTest, aVetoOfTheProjectControllerKeepsTheProjectOpen) {
    // Has to be set before the controller is made, because the fake hooks copy it into an editor
    // only when they create that editor. The device is not recording here, so the refusal can come
    // from the editor alone.
    hooks.closeAnswer = -1;
    projects.open("Show");
    RLMainController& main = make();
    EXPECT_EQ(sendAction(main, GAction::kInterpretMessage, "File", "Close"), -1);
    EXPECT_EQ(sendAction(main, GAction::kInterpretMessage, "File", "Quit"), -1);
    EXPECT_NE(main.getChild("project"), nullptr);
    EXPECT_TRUE(hooks.lastEditor()->received(WindowMessage::kCloseRequest));
}

TEST_F(MainControllerTest, closingPutsTheTrackViewAndTheMeterBridgeBack) {
    projects.open("Show");
    RLMainController& main = make();
    // Moves all three values off their start: trackView 1, meterView 0 and showMeterBridge 1
    // become 0, 1 and 0. The checks after closeProject therefore see a real reset.
    main.switchTrackMeterView();
    // Sets the value directly because toggleMeterBridge does nothing while the meter view is
    // shown.
    main.findValue("showMeterBridge")->setValue(0);
    ASSERT_EQ(main.getValue(RLMainController::kTagTrackView), 0);
    EXPECT_TRUE(main.closeProject());
    EXPECT_EQ(main.getValue(RLMainController::kTagTrackView), 1);
    EXPECT_EQ(main.getValue(RLMainController::kTagMeterView), 0);
    EXPECT_EQ(main.getValue(RLMainController::kTagShowMeterBridge), 1);
}

TEST_F(MainControllerTest, aCloseRequestWithAProjectClosesItAndAnswersRefused) {
    MRoot* root = projects.open("Show");
    RLMainController& main = make();
    // The refusal is about the window only. The project is closed all the same, so the user needs
    // a second request to close the window itself.
    EXPECT_EQ(send(main, WindowMessage::kCloseRequest), -1);
    EXPECT_EQ(main.getChild("project"), nullptr);
    // Once the project is gone the children are asked: the start-up children allow it.
    projects.manager->removeProject(root);
    EXPECT_EQ(send(main, WindowMessage::kCloseRequest), 1);
}

TEST_F(MainControllerTest, trackViewAndMeterViewExcludeEachOther) {
    RLMainController& main = make();
    struct Case {
        const char8* edited;
        int32 value;
        int32 trackView;
        int32 meterView;
    };
    // Switching either one also switches the other off, whatever the new value: both may be 0.
    const Case cases[] = {{"meterView", 1, 0, 1}, {"trackView", 1, 1, 0}, {"trackView", 0, 0, 0}};
    // The cases build on one another in a single controller, so their order counts. From trackView
    // 1 and meterView 0 the pair goes to 0 and 1, then back to 1 and 0, and the last edit leaves 0
    // and 0.
    for (const Case& c : cases) {
        main.findValue(c.edited)->plugSetValueEdited(c.value);
        EXPECT_EQ(main.getValue(RLMainController::kTagTrackView), c.trackView) << c.edited << c.value;
        EXPECT_EQ(main.getValue(RLMainController::kTagMeterView), c.meterView) << c.edited << c.value;
    }
}

TEST_F(MainControllerTest, meterCommandsActOnTheMeterControllerOfTheShownView) {
    RLMainController& main = make();
    // The big bridge may come first; each is remembered for its own meter controller.
    UIViewElement bigElement("View", "BigMeterBridge", FRect(0, 0, 300, 100));
    UIViewElement element("View", "MeterBridge", FRect(0, 0, 300, 60));
    // Both views are made without a project, so no "meterView" child exists yet. The controller
    // has to remember them and join them to the meter controllers when the project arrives.
    UView* big = main.createView("BigMeterBridge", &bigElement);
    UView* normal = main.createView("MeterBridge", &element);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(static_cast<UView*>(main.getMeterBridgeView()), normal);
    EXPECT_EQ(static_cast<UView*>(main.getBigMeterBridgeView()), big);
    projects.open("Show");
    auto* normalMeters = dynamic_cast<RLMeterViewController*>(main.getChild("meterView"));
    auto* bigMeters = dynamic_cast<RLMeterViewController*>(main.getChild("bigMeterView"));
    ASSERT_TRUE(normalMeters && bigMeters);
    EXPECT_EQ(static_cast<UView*>(normalMeters->getView()), normal);
    EXPECT_EQ(static_cast<UView*>(bigMeters->getView()), big);
    // The bridges, made before the project, page with the project's meter controllers.
    EXPECT_EQ(main.getMeterBridgeView()->getMeterController(), normalMeters);
    EXPECT_EQ(main.getBigMeterBridgeView()->getMeterController(), bigMeters);

    // Without channels there is no second page: the next page wraps to the first.
    normalMeters->setPage(3);
    bigMeters->setPage(3);
    // The track view is shown, so only the normal bridge pages: its 3 becomes 0 while the big one
    // stays at 3. Starting from 3 makes the wrap visible, which a start from 0 would not.
    main.cycleMeterPage();
    EXPECT_EQ(normalMeters->getPage(), 0);
    EXPECT_EQ(bigMeters->getPage(), 3);
    main.switchTrackMeterView(); // the meter view is shown now
    main.cycleMeterPage();
    EXPECT_EQ(bigMeters->getPage(), 0);

    // The meter bridge is toggled only under the track view.
    main.toggleMeterBridge();
    // The meter view is still shown, so the toggle leaves the value at 1. After the switch back to
    // the track view the same call brings it to 0.
    EXPECT_EQ(main.getValue(RLMainController::kTagShowMeterBridge), 1);
    main.switchTrackMeterView();
    main.toggleMeterBridge();
    EXPECT_EQ(main.getValue(RLMainController::kTagShowMeterBridge), 0);

    // The bridges hold the controller, the controller does not hold them: once their view tree
    // lets them go, the controller is free again and knows they are gone.
    const int32 held = main.getRefCount();
    big->release();
    normal->release();
    EXPECT_EQ(main.getRefCount(), held - 2);
    EXPECT_EQ(main.getMeterBridgeView(), nullptr);
    EXPECT_EQ(main.getBigMeterBridgeView(), nullptr);
    // The meter controller belongs to the project and outlives its bridge, so its view pointer has
    // to be cleared too.
    EXPECT_EQ(normalMeters->getView(), nullptr);
}

TEST_F(MainControllerTest, viewsByName) {
    RLMainController& main = make();
    struct Case {
        bool titled;
        int32 spacing;
    };
    for (const Case& c : {Case{true, 4}, Case{false, 0}}) {
        UIViewElement menu("View", "MenuBar", FRect(0, 0, 400, 20));
        if (c.titled) menu.setProperty("titledbitmaps", "true");
        // Left unset for 0, so the second case shows what the bar does when the skin element names
        // neither property.
        if (c.spacing) menu.setProperty("spacing", c.spacing);
        auto* bar = dynamic_cast<UCustomMenuBar*>(main.createView("MenuBar", &menu));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isActive());
        EXPECT_EQ(bar->hasTitledBitmaps(), c.titled);
        EXPECT_EQ(bar->getSpacing(), c.spacing);
        EXPECT_NE(bar->getBarFlags() & UCustomMenuBar::kPassFlag8, 0) << "no shown bar of the window's own";
        bar->release();
    }
    UIViewElement other("View", "Other", FRect(0, 0, 10, 10));
    // Null has two causes here: a name the controller does not build, and a known name that comes
    // without its element.
    EXPECT_EQ(main.createView("Other", &other), nullptr);
    EXPECT_EQ(main.createView("MeterBridge", nullptr), nullptr);
}

TEST_F(MainControllerTest, theTitleCarriesTheProjectsPartOnlyWhileAProjectIsAttached) {
    RLMainController& main = make();
    const std::string without = main.composeTitle().text8();
    EXPECT_EQ(without.find("Show"), std::string::npos);
    MRoot* root = projects.open("Show");
    // The suffix is the fixed text that the fake hooks append, not the name of the root. Another
    // project name would give the same title here.
    EXPECT_EQ(std::string(main.composeTitle().text8()), without + " - Show");
    projects.manager->removeProject(root);
    EXPECT_EQ(std::string(main.composeTitle().text8()), without);
}

TEST_F(MainControllerTest, mixerChannelsAskThePortSettingsForTheStereoMode) {
    RLMainController& main = make();
    FController* ports = main.getChild("portSetup");
    ASSERT_NE(ports, nullptr);
    UValue* stereo = main.getChannelValue("stereoMode");
    ASSERT_NE(stereo, nullptr);
    // Compares pointers: the channel is given the port settings' own value, so a change on either
    // side is seen on the other.
    EXPECT_EQ(stereo, ports->findValue("stereoMode"));
    EXPECT_EQ(main.getChannelValue("volume"), nullptr);
    EXPECT_FALSE(main.hasChannelCondition("stereoMode"));
}

TEST(MainControllerStartup, theProjectWindowComponentIsRemoved) {
    FComponentRegistry& registry = FComponentRegistry::instance();
    const FUID id(0x5A3C1E77, 0x0B2D4F61, 0x8E9A7C35, 0x12D4B6F8);
    // Only the registry entry matters, so the factory returns null. The registry is shared by the
    // process, and the removal under test also takes this entry away again.
    ASSERT_TRUE(registry.registerCompiledIn(
        RLMainController::kProjectWindowCategory, PArrangement::kWindowClass, 1,
        [](FObject*, FComponentDescription*) -> FUnknown* { return nullptr; }, &id));
    // Makes sure the entry can be found by the same lookup that is used after the removal; a
    // failed lookup there would otherwise prove nothing.
    ASSERT_NE(
        registry.findComponent(RLMainController::kProjectWindowCategory, String(PArrangement::kWindowClass)),
        nullptr);
    EXPECT_TRUE(RLMainController::removeProjectWindowComponent());
    EXPECT_EQ(
        registry.findComponent(RLMainController::kProjectWindowCategory, String(PArrangement::kWindowClass)),
        nullptr);
    // Nothing to remove still reports success.
    EXPECT_TRUE(RLMainController::removeProjectWindowComponent());
}

// ---- The master volume, over the mixer on the dummy device ----

class MasterVolumeTest : public porthandlertest::PortHandlerTest {
protected:
    // The base class comes first because it provides the mixer that the master volume is read
    // from.
    void SetUp() override {
        PortHandlerTest::SetUp();
        startDevices(2, 2);
        PLUXChannel* main = mixer->getDefaultOutputChannel();
        ASSERT_NE(main, nullptr);
        UValue* value = main->getNamedValue("volume");
        // The cast below is unchecked, so the type is asked by name first.
        ASSERT_TRUE(value && value->isTypeOf("UFloatValue"));
        volume = static_cast<UFloatValue*>(value);
    }
    // Order matters: the controller goes first, then the projects, and the mixer and devices of
    // the base class last.
    void TearDown() override {
        if (controller) controller->release();
        if (projects) {
            delete projects;
            projects = nullptr;
        }
        PortHandlerTest::TearDown();
    }
    RLMainController& make() {
        controller = new RLMainController(nullptr);
        return *controller;
    }

    FakeEditorHooks hooks;
    // Held by pointer so that TearDown can delete it before the base class is torn down. A plain
    // member would live until after that.
    OpenProjects* projects = new OpenProjects;
    RLMainController* controller = nullptr;
    UFloatValue* volume = nullptr;
};

TEST_F(MasterVolumeTest, isStoredBeforeASaveAndRestoredOnActivation) {
    MRoot* root = projects->open("Show");
    RLMainController& main = make();
    volume->setValueFloat(0.25f);
    // Calls the notification directly, without saving a file, so the attribute on the root is the
    // only place the 0.25 is kept.
    main.beforeSave(root->getRootInterface());
    FIntIDAttribute* stored = root->findAttribute(RLMainController::kMasterVolumeKey);
    ASSERT_NE(stored, nullptr);
    EXPECT_FLOAT_EQ(float(stored->getFloat()), 0.25f);

    // Moves the volume away from the stored value. Only a restore during the activation can bring
    // 0.75 back to 0.25.
    volume->setValueFloat(0.75f);
    projects->manager->removeProject(root);
    // The same root can be added again because OpenProjects keeps its own reference to it through
    // the removal.
    projects->manager->addProject(root);
    ASSERT_TRUE(projects->manager->setActiveProject(root));
    EXPECT_EQ(main.getAttachedProject(), root);
    EXPECT_FLOAT_EQ(volume->getValueFloat(), 0.25f);
}

TEST_F(MasterVolumeTest, aProjectWithoutTheAttributeLeavesTheVolumeAlone) {
    make();
    // Set after the controller is made and before the project is activated, so the activation is
    // the step that could disturb it.
    volume->setValueFloat(0.5f);
    projects->open("Show");
    EXPECT_FLOAT_EQ(volume->getValueFloat(), 0.5f);
}

TEST_F(MasterVolumeTest, theMainOutputChannelIsTheStereoOutObject) {
    RLMainController& main = make();
    EXPECT_EQ(main.getObject("stereoOutChannel"),
              static_cast<FUnknown*>(static_cast<FObject*>(mixer->getDefaultOutputChannel())));
}

TEST_F(MainControllerTest, aChannelWithoutATrackSelectsNothing) {
    projects.open("Show");
    RLMainController& main = make();
    FMessage message("MsgSelectChannel");
    // A plain controller that has no track to offer. The second message carries no channel object
    // at all, and both must end in -1 without reaching selectOnlyTrack.
    auto* channel = new maincontrollertest::RecordingController;
    message.setObject("Channel", channel, 1);
    EXPECT_EQ(main.handleMessage(&message), -1);
    FMessage none("MsgSelectChannel");
    EXPECT_EQ(main.handleMessage(&none), -1);
    EXPECT_TRUE(hooks.selected.empty());
}

TEST_F(MainControllerTest, withoutEditorsTheProjectStillAttaches) {
    // Takes away the hooks the fixture installed. They need not be put back, since the fixture's
    // hooks install null themselves when they are destroyed.
    EditorHooks::install(nullptr);
    MRoot* root = projects.open("Show");
    RLMainController& main = make();
    EXPECT_EQ(main.getAttachedProject(), root);
    EXPECT_EQ(main.getChild("project"), nullptr);
    EXPECT_NE(main.getChild("record"), nullptr);
    EXPECT_EQ(send(main, UController::kIdleMessage), 1);
    // The close must not depend on a "project" child: it answers 1 and still removes the other
    // children that came with the project, here "record".
    EXPECT_EQ(sendAction(main, GAction::kInterpretMessage, "File", "Close"), 1);
    EXPECT_EQ(main.getChild("record"), nullptr);
}

} // namespace
