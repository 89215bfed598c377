// The live product's built-in skin: every template builds with the controller it is made for,
// its named views are there and bound to the values of those names, and value changes show in
// the views: the main window's start-up view and project pane, the track view following the
// project, the record panel, the dialogs and the settings opener.
#include "sequencer/app/live/skin/liveskin.h"

#include "sequencer/app/live/meterbridgeview.h"
#include "sequencer/app/live/ppathlistdef.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rlportsettingscontroller.h"
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/app/live/rlsettingscontroller.h"
#include "sequencer/app/live/rlstartupcontroller.h"
#include "sequencer/app/live/skin/liveskinviews.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/controls/ucustomcheckbox.h"
#include "sequencer/ui/controls/ucustommenubar.h"
#include "sequencer/ui/controls/umatrixview.h"
#include "sequencer/ui/controls/utextbutton.h"
#include "sequencer/ui/controls/uvaluedisplay.h"
#include "sequencer/ui/controls/uvalueswitchview.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/gcommandeditcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvaluecontainer.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uview.h"
#include "tests/app/live/rlmaincontrollertesting.h"
#include "tests/app/live/rlrecordtesting.h"
#include "tests/app/psequencerapplicationtesting.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first view of that name in the tree (the root included), depth first; null when none.
UView* findNamed(UView* root, const std::string& name) {
    if (!root) return nullptr;
    if (utf8(root->getName()) == name) return root;
    for (int32 i = 0; i < root->countSubViews(); ++i)
        if (UView* found = findNamed(root->getSubViewAt(i), name)) return found;
    return nullptr;
}

// The first view of that class (or derived from it) in the tree, depth first; null when none.
// The views a controller makes itself keep the names it gave them.
UView* findOfClass(UView* root, const char8* className) {
    if (!root) return nullptr;
    if (root->isTypeOf(className)) return root;
    for (int32 i = 0; i < root->countSubViews(); ++i)
        if (UView* found = findOfClass(root->getSubViewAt(i), className)) return found;
    return nullptr;
}

// Value changes that are not immediate reach their views at the next idle step.
void deliverChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

// The value the view named so is bound to; null when there is no such control.
UValue* boundValue(UView* root, const std::string& name) {
    UView* view = findNamed(root, name);
    return view && view->isTypeOf("UControl") ? static_cast<UControl*>(view)->getValue() : nullptr;
}

std::string shownText(UView* view) {
    String text;
    if (view && view->isTypeOf("UValueDisplay")) static_cast<UValueDisplay*>(view)->getText(text);
    if (view && view->isTypeOf("UTextEdit")) text = static_cast<UTextEdit*>(view)->getText();
    return utf8(text);
}

// A controller publishing the boolean values of the names it is given.
class ValuesController : public FController {
public:
    explicit ValuesController(const std::vector<const char8*>& names) {
        int32 tag = 0;
        for (const char8* name : names) values->addBoolValue(this, tag++, name);
    }
    ~ValuesController() override { values->release(); }
    UValue* findValue(const char8* name) override { return values->findValue(name); }

    UValueContainer* values = new UValueContainer;
};

// Editors whose track view is a plain view named "tracks of <n>" for the n-th project editor.
class TrackViewEditors : public maincontrollertest::FakeEditorHooks {
public:
    UView* createTrackView(FController* editor, const URect& frame) override {
        askedFor.push_back(editor);
        return new UView(frame, u"tracks");
    }
    std::vector<FController*> askedFor;
};

class LiveSkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process's loader comes back afterwards.
        previous = UIWizard::instance();
        previous->addRef();
        UIWizard::setInstance(new UIWizard);
        ASSERT_TRUE(LiveSkin::install());
    }
    void TearDown() override {
        for (UView* view : built) view->release();
        LiveSkin::uninstall();
        UIWizard::setInstance(previous);
    }
    UView* build(const char8* templateName, FController& controller) {
        UView* view = UIWizard::instance()->createViewFromTemplate(templateName, controller.getController());
        if (view) built.push_back(view);
        return view;
    }

    UIWizard* previous = nullptr;
    std::vector<UView*> built;
};

// The main window's fixture: an application (the start-up list reads its recent paths) with its
// project manager (no project yet), editors that make track views, and the main controller.
class MainWindowSkinTest : public LiveSkinTest {
protected:
    void SetUp() override {
        LiveSkinTest::SetUp();
        ASSERT_TRUE(settings.temp.ok());
        application = new RecordingApplication;
        manager = MProject::instance();
        ASSERT_NE(manager, nullptr);
        main = new RLMainController(nullptr);
    }
    void TearDown() override {
        LiveSkinTest::TearDown();
        if (root && manager->getProjects().containsIdentical(root)) manager->removeProject(root);
        main->release();
        if (root) root->release();
        delete document;
        if (FMessenger* messenger = FMessenger::instance()) {
            messenger->cancelMessages(static_cast<CmObject*>(main));
            messenger->cancelMessages(static_cast<CmObject*>(application));
        }
        application->release();
    }
    void openProject() {
        document = new RecordTestDocument(settings.temp.path("Show.rlpr"));
        root = new MRoot(document);
        manager->addProject(root);
        ASSERT_TRUE(manager->setActiveProject(root));
    }

    PrivateSettingsFolders settings;
    TrackViewEditors editors;
    RecordingApplication* application = nullptr;
    MProject* manager = nullptr;
    RecordTestDocument* document = nullptr;
    MRoot* root = nullptr;
    RLMainController* main = nullptr;
};

} // namespace

TEST_F(LiveSkinTest, holdsEveryTemplateAndTheDefine) {
    UIDescription* description = UIWizard::instance()->getDescription();
    ASSERT_NE(description, nullptr);
    for (const char8* name : {"RLMainWindow", "RLStartupView", "RLRecordPanel", "RLAudioMixdown",
                              "ArrangementSetupDialog", "KeyCommandList", "RLSettingsDialog"}) {
        UIViewElement* found = description->findTemplate(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_TRUE(found->getName() == String(name)) << name;
    }
    int32 offset = 0;
    EXPECT_TRUE(description->findDefine("project.timescale.offset", offset));
    EXPECT_EQ(offset, 6);

    LiveSkin::uninstall();
    EXPECT_EQ(UIWizard::instance()->getDescription(), nullptr);
    EXPECT_EQ(UIWizard::instance()->createViewFromTemplate("RLRecordPanel", nullptr), nullptr);
    ASSERT_TRUE(LiveSkin::install()) << "installs again";
}

TEST_F(MainWindowSkinTest, startsOnTheStartupViewWithTheRecentListAndItsFiveButtons) {
    UView* window = build("RLMainWindow", *main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getFrameRect().rect, FRect(0, 0, LiveSkin::kMainWidth, LiveSkin::kMainHeight));
    EXPECT_NE(findOfClass(window, "UCustomMenuBar"), nullptr) << "the main controller's menu bar";

    UView* pages = findNamed(window, "showOpenDocView");
    ASSERT_TRUE(pages && pages->isTypeOf("UValueSwitchView"));
    UView* startupView = findNamed(window, "startupView");
    ASSERT_NE(startupView, nullptr);
    EXPECT_EQ(static_cast<UValueSwitchView*>(pages)->getSelectedView(), startupView);

    // The list made by the start-up controller, headed by "New Project...".
    auto* startup = dynamic_cast<RLStartupController*>(main->getChild("startup"));
    ASSERT_NE(startup, nullptr);
    UView* list = findOfClass(startupView, "UMatrixView");
    ASSERT_TRUE(list && list->isTypeOf("UMatrixView"));
    ASSERT_NE(startup->getListDefinition(), nullptr);
    EXPECT_EQ(utf8(startup->getListDefinition()->getDisplayText(0)), "New Project...");

    struct Button {
        const char8* value;
        const char16* title;
    };
    const Button buttons[] = {{"loadSelected", u"Load"},
                              {"openOther", u"Open"},
                              {"newProject", u"New"},
                              {"settings", u"Settings"},
                              {"quitProgram", u"Quit"}};
    // The window takes the screen's size: the list must not grow over the buttons.
    window->setSize(URect(FRect(0, 0, 1280, 1024)), false);
    EXPECT_EQ(findNamed(window, "showOpenDocView")->getFrameRect().rect.getWidth(), 1280);
    int32 lastTop = -1;
    for (const Button& b : buttons) {
        UView* view = findNamed(startupView, b.value);
        ASSERT_TRUE(view && view->isTypeOf("UTextButton")) << b.value;
        EXPECT_TRUE(static_cast<UTextButton*>(view)->getTitle() == b.title) << b.value;
        EXPECT_EQ(static_cast<UControl*>(view)->getValue(), startup->findValue(b.value)) << b.value;
        EXPECT_GT(view->getFrameRect().rect.top, lastTop) << b.value << " comes below the one before";
        EXPECT_LT(list->getFrameRect().rect.right, view->getFrameRect().rect.left)
            << b.value << " beside the list";
        lastTop = view->getFrameRect().rect.top;
    }
}

TEST_F(MainWindowSkinTest, anOpenedProjectShowsItsTrackViewAndClosingItTakesItAway) {
    UView* window = build("RLMainWindow", *main);
    ASSERT_NE(window, nullptr);
    auto* pages = static_cast<UValueSwitchView*>(findNamed(window, "showOpenDocView"));
    auto* tracks = dynamic_cast<LiveTrackView*>(findNamed(window, "projectTracks"));
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->getValue(), main->findValue("hasActiveProject"));
    EXPECT_EQ(tracks->countSubViews(), 0) << "no project, no track view";

    openProject();
    ASSERT_NE(main->getChild("project"), nullptr);
    main->getValues()->setIntValue("showOpenDocView", 0);
    EXPECT_EQ(pages->getSelectedView(), findNamed(window, "projectPane"));
    ASSERT_EQ(tracks->countSubViews(), 1);
    EXPECT_EQ(tracks->getShownEditor(), main->getChild("project"));
    ASSERT_EQ(editors.askedFor.size(), 1u);
    EXPECT_EQ(editors.askedFor[0], main->getChild("project"));
    const FRect& frame = tracks->getFrameRect().rect;
    EXPECT_EQ(tracks->getSubViewAt(0)->getFrameRect().rect, FRect(0, 0, frame.getWidth(), frame.getHeight()));

    // "trackView" off shows the big meter bridge in its place.
    auto* trackSwitch = static_cast<UValueSwitchView*>(findNamed(window, "trackView"));
    EXPECT_EQ(trackSwitch->getSelectedView(), tracks);
    main->getValues()->setIntValue("trackView", 0);
    ASSERT_NE(trackSwitch->getSelectedView(), nullptr);
    EXPECT_TRUE(trackSwitch->getSelectedView()->isTypeOf("MeterBridgeView"));
    EXPECT_EQ(trackSwitch->getSelectedView(), main->getBigMeterBridgeView());

    main->closeProjectViews();
    EXPECT_EQ(tracks->countSubViews(), 0);
    EXPECT_EQ(tracks->getShownEditor(), nullptr);
}

TEST_F(MainWindowSkinTest, theSettingsOpenerAnswersOnlyProjectSettings) {
    UView* window = build("RLMainWindow", *main);
    auto* opener = dynamic_cast<LiveSettingsOpener*>(findNamed(window, "settingsOpener"));
    ASSERT_NE(opener, nullptr);
    EXPECT_FALSE(opener->isVisible());
    struct Case {
        const char8* id;
        const char8* category;
        const char8* name;
        int32 answer;
    };
    const Case cases[] = {{"CanInterpret", "Project", "Settings", 1},
                          {"CanInterpret", "Project", "Setup", 0},
                          {"CanInterpret", "File", "Settings", 0},
                          {"Idle", "Project", "Settings", 0}};
    for (const Case& c : cases) {
        FMessage message(c.id);
        message.setObject("Action", new GAction(c.category, c.name), 1);
        EXPECT_EQ(opener->handleMessage(&message), c.answer) << c.id << " " << c.category << "/" << c.name;
    }
}

TEST_F(MainWindowSkinTest, projectSettingsOpensTheSettingsDialogOverANewSettingsController) {
    ASSERT_TRUE(RLSettingsController::registerComponents());
    static std::vector<UView*> shown;
    shown.clear();
    LiveSettingsOpener::setPresenter([](UView* view) { shown.push_back(view); });
    UView* window = build("RLMainWindow", *main);
    auto* opener = dynamic_cast<LiveSettingsOpener*>(findNamed(window, "settingsOpener"));
    ASSERT_NE(opener, nullptr);
    FMessage message("Interpret");
    message.setObject("Action", new GAction("Project", "Settings"), 1);
    EXPECT_EQ(opener->handleMessage(&message), 1);
    LiveSettingsOpener::setPresenter(nullptr);

    ASSERT_EQ(shown.size(), 1u);
    UView* dialog = shown[0];
    built.push_back(dialog);
    ASSERT_TRUE(dialog->isTypeOf("UBaseView"));
    FController* settings = FController::fromInterface(static_cast<UBaseView*>(dialog)->getController());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isTypeOf("RLSettingsController"));
    for (const char8* name : {"ok", "cancel"})
        EXPECT_EQ(boundValue(dialog, name), settings->findValue(name)) << name;
}

TEST_F(LiveSkinTest, theRecordPanelBindsEveryValueByItsName) {
    auto* panel = new RLRecordPanelController(nullptr);
    UView* view = build("RLRecordPanel", *panel);
    ASSERT_NE(view, nullptr);
    for (const char8* name :
         {"close", "record", "recordingTracks", "recordFolder", "resetRecordFolderIntoProjectFolder",
          "gotoEnd", "dateTime", "production", "artist", "engineer", "director", "productionInFileName",
          "artistInFileName", "artistInSubFolder", "lock", "easyRecord", "remainingRecordTimeWarning"}) {
        ASSERT_NE(panel->findValue(name), nullptr) << name;
        EXPECT_EQ(boundValue(view, name), panel->findValue(name)) << name;
    }

    // Changes the panel makes show in its fields.
    UValueContainer* values = panel->getValues();
    values->setIntValue(RLRecordPanelController::kTagRecordingTracks, 8);
    EXPECT_EQ(shownText(findNamed(view, "recordingTracks")), "8");
    values->setStringValue(RLRecordPanelController::kTagProduction, u"Festival");
    values->setStringValue(RLRecordPanelController::kTagArtist, u"The Band");
    deliverChanges();
    EXPECT_EQ(shownText(findNamed(view, "production")), "Festival");
    EXPECT_EQ(shownText(findNamed(view, "artist")), "The Band");

    auto* warning = static_cast<UValueSwitchView*>(findNamed(view, "remainingRecordTimeWarning"));
    EXPECT_FALSE(warning->getSelectedView() && warning->getSelectedView()->isTypeOf("ULabel"));
    values->setIntValue(RLRecordPanelController::kTagRemainingTimeWarning, 1);
    deliverChanges();
    ASSERT_NE(warning->getSelectedView(), nullptr);
    EXPECT_TRUE(warning->getSelectedView()->isTypeOf("ULabel")) << "the warning shows";
    panel->release();
}

TEST_F(LiveSkinTest, theDialogsBindTheirControllersValues) {
    struct Case {
        const char8* templateName;
        std::vector<const char8*> values;
    };
    const Case cases[] = {
        {"RLAudioMixdown", {"exportFull", "exportCycle", "exportWav", "exportMP3"}},
        {"ArrangementSetupDialog",
         {"authorname", "companyname", "start", "length", "displayoffset", "baroffset", "framerate",
          "timeformat", "samplerate", "samplesize", "recordfiletype", "panlaw", "volumeMax",
          "filmPullFactor"}},
    };
    for (const Case& c : cases) {
        auto* controller = new ValuesController(c.values);
        UView* view = build(c.templateName, *controller);
        ASSERT_NE(view, nullptr) << c.templateName;
        for (const char8* name : c.values)
            EXPECT_EQ(boundValue(view, name), controller->findValue(name)) << c.templateName << " " << name;
        controller->release();
    }
}

TEST_F(LiveSkinTest, theSettingsDialogOffersItsButtonsAndLeavesOutMissingPages) {
    auto* settings = new RLSettingsController(nullptr);
    UView* view = build("RLSettingsDialog", *settings);
    ASSERT_NE(view, nullptr);
    for (const char8* name : {"ok", "cancel"}) {
        ASSERT_NE(settings->findValue(name), nullptr) << name;
        EXPECT_EQ(boundValue(view, name), settings->findValue(name)) << name;
    }
    if (!settings->getObject("arrangeSetup")) {
        EXPECT_EQ(findNamed(view, "arrangeSetupPage"), nullptr) << "no project, no setup page";
    }
    settings->release();
}

TEST_F(LiveSkinTest, theSettingsDialogsPortPageBindsToThePortSettings) {
    RLSettingsController::setChildMaker([](const char8* name, PArrangement*) -> FController* {
        return std::string(name) == "portSetup" ? new RLPortSettingsController : nullptr;
    });
    auto* settings = new RLSettingsController(nullptr);
    RLSettingsController::setChildMaker(nullptr);
    FController* ports = FController::fromInterface(settings->getObject("portSetup"));
    ASSERT_NE(ports, nullptr);
    UView* view = build("RLSettingsDialog", *settings);
    ASSERT_NE(view, nullptr);
    UView* page = findNamed(view, "portSetupPage");
    ASSERT_NE(page, nullptr);
    for (const char8* name : {"multiTrackMode", "stereoMode"}) {
        ASSERT_NE(ports->findValue(name), nullptr) << name;
        EXPECT_EQ(boundValue(page, name), ports->findValue(name)) << name << " of the port settings";
    }
    EXPECT_NE(findOfClass(page, "UMatrixView"), nullptr) << "the port matrix";
    settings->release();
}

TEST_F(LiveSkinTest, theKeyCommandListIsTheControllersList) {
    auto* keys = new GCommandEditController;
    UView* view = build("KeyCommandList", *keys);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isTypeOf("UMatrixView")) << "the controller's command list";
    EXPECT_EQ(view->getFrameRect().rect, FRect(0, 0, 560, 440)) << "at the template's size";
    keys->release();
}
