// The live product's built-in skin: every template builds with the controller it is made for,
// its named views are there and bound to the values of those names, and value changes show in
// the views: the main window's start-up view and project pane, the track view following the
// project, the record panel, the dialogs and the settings opener.
#include "sequencer/app/live/skin/liveskin.h"

#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/app/live/meterbridgeview.h"
#include "sequencer/app/live/ppathlistdef.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rlportsettingscontroller.h"
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/app/live/rlrecordpaneltoggler.h"
#include "sequencer/app/live/rlsettingscontroller.h"
#include "sequencer/app/live/rlstartupcontroller.h"
#include "sequencer/app/live/skin/liveskinviews.h"
#include "sequencer/app/mixdown/pmixdownui.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetupdialog.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/controls/buttons/utextswitch.h"
#include "sequencer/ui/controls/displays/uvaluedisplay.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/controls/menus/ucustommenubar.h"
#include "sequencer/ui/controls/menus/uvalueoptionmenu.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/layout/umultipane.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetcontroller.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/standard/gcommandeditcontroller.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/app/live/rlmaincontrollertesting.h"
#include "tests/app/live/rlrecordtesting.h"
#include "tests/app/live/skin/programskintesting.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/app/psequencerapplicationtesting.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/channelroottesting.h"
#include "tests/support/text.h"
#include "tests/support/ui/viewframerecorder.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The main window's size in the program's skin.
constexpr int32 kMainWidth = 960;
constexpr int32 kMainHeight = 640;

// The first view of that name in the tree (the root included), depth first; null when none.
// The views the skin put below root: a multi-pane view's panes, the active one and the others
// it keeps out of the view, else the subviews.
std::vector<UView*> skinChildren(UView* root) {
    std::vector<UView*> children;
    if (root->isTypeOf("UMultiPane")) {
        auto* panes = static_cast<UMultiPane*>(root);
        for (int32 i = 0; i < panes->countPanes(); ++i) children.push_back(panes->getPane(i));
    } else {
        for (int32 i = 0; i < root->countSubViews(); ++i) children.push_back(root->getSubViewAt(i));
    }
    return children;
}

UView* findNamed(UView* root, const std::string& name) {
    if (!root) return nullptr;
    if (utf8(root->getName()) == name) return root;
    for (UView* child : skinChildren(root))
        if (UView* found = findNamed(child, name)) return found;
    return nullptr;
}

// The pane a multi-pane view shows; null when none is active (before the view is attached).
UView* shownPane(UView* view) {
    if (!view || !view->isTypeOf("UMultiPane")) return nullptr;
    auto* panes = static_cast<UMultiPane*>(view);
    return panes->getPane(panes->getActivePane());
}

// The first view of that class (or derived from it) in the tree, depth first; null when none.
// The views a controller makes itself keep the names it gave them.
UView* findOfClass(UView* root, const char8* className) {
    if (!root) return nullptr;
    if (root->isTypeOf(className)) return root;
    for (UView* child : skinChildren(root))
        if (UView* found = findOfClass(child, className)) return found;
    return nullptr;
}

// Value changes that are not immediate reach their views at the next idle step.
void deliverSkinChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

// The value the view named so is bound to; null when there is no such control.
UValue* boundValue(UView* root, const std::string& name) {
    UView* view = findNamed(root, name);
    if (view && view->isTypeOf("UMultiPane")) return static_cast<UMultiPane*>(view)->getPaneValue();
    return view && view->isTypeOf("UControl") ? static_cast<UControl*>(view)->getValue() : nullptr;
}

std::string shownText(UView* view) {
    String text;
    if (view && view->isTypeOf("UTextDisplay")) static_cast<UTextDisplay*>(view)->getText(text);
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

// A controller publishing boolean values that notes each user edit as (name, value at the edit).
class EditNotingController : public ValuesController {
public:
    using ValuesController::ValuesController;
    void notify(CmObject* sender, int32 message) override {
        if (message == UValue::kChanged && sender->isTypeOf("UValue")) {
            auto* value = static_cast<UValue*>(sender);
            const char8* name = values->getNameOf(value);
            edits.emplace_back(name ? name : "", value->getValue());
        }
        ValuesController::notify(sender, message);
    }
    std::vector<std::pair<std::string, int32>> edits;
};

// Editors whose track view is a plain view named "tracks", and whose channel meter is a plain
// view noted with the meter value it shows.
class TrackViewEditors : public maincontrollertest::FakeEditorHooks {
public:
    UView* createTrackView(FController* editor, const URect& frame) override {
        askedFor.push_back(editor);
        return new UView(frame, u"tracks");
    }
    UView* createChannelMeterView(const URect& frame, UValue* meter) override {
        meters.push_back(meter);
        return new UView(frame, nullptr);
    }
    std::vector<FController*> askedFor;
    std::vector<UValue*> meters;
};

// A window that counts as shown without a platform window, so that the views in it attach.
class SkinShownWindow : public UWindow {
public:
    explicit SkinShownWindow(const FRect& frame) : UWindow(URect(frame), 0, u"host") {}
    int32 getWindowType() const override { return kDocument; }
    bool isShowing() const override { return true; }
};

// Holds a built view in a window that counts as open, as the program's window does (a multi-pane
// view that respects its value shows its pane from then on); takes it out again when it goes.
class OpenedHost {
public:
    explicit OpenedHost(UView* view, const FRect& frame) : host(new SkinShownWindow(frame)) {
        view->addRef();
        host->addSubView(view);
        host->attached(nullptr);
    }
    ~OpenedHost() {
        host->removeAllSubViews();
        host->release();
    }
    OpenedHost(const OpenedHost&) = delete;
    OpenedHost& operator=(const OpenedHost&) = delete;

private:
    SkinShownWindow* host;
};

// The channel views of a meter bridge, in order, and how many of them hold the skin's meter.
struct BridgeContent {
    std::vector<PLUXChannel*> channels;
    int32 namedMeters = 0;
};
BridgeContent contentOf(MeterBridgeView* bridge) {
    BridgeContent content;
    if (!bridge) return content;
    for (int32 i = 0; i < bridge->countSubViews(); ++i)
        if (auto* view = dynamic_cast<MixerChannelView*>(bridge->getSubViewAt(i))) {
            content.channels.push_back(view->getChannel());
            if (findNamed(view, "channelMeter")) ++content.namedMeters;
        }
    return content;
}

// The time fields' class is registered by the editors, which this program does not link: a
// plain control bound to the value stands in for it, since the binding is what is judged here.
UView* makeStandInTimeControl(UIViewElement& element, IController* controller) {
    UValue* value = controller ? controller->findValue(element.getName().text8()) : nullptr;
    if (!value) return nullptr;
    return new UControl(URect(element.getSizeRect()), element.getName().text16(), value, 0);
}

// The program's skin with the stand-in time control.
bool loadProgramSkin() {
    static const bool standIn =
        UControlClass::registerClass(UIViewClasses::kTimeControlClass, &makeStandInTimeControl);
    (void)standIn;
    std::string error;
    const bool loaded = programskin::load(&error);
    if (!loaded) ADD_FAILURE() << "the staged skin did not load: " << error;
    return loaded;
}

class LiveSkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process's loader comes back afterwards.
        previous = UIWizard::instance();
        previous->addRef();
        UIWizard::setInstance(new UIWizard);
        ASSERT_TRUE(loadProgramSkin());
    }
    void TearDown() override {
        for (UView* view : built) view->release();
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

// The main window in a shown window over a mixer with eight mono audio channels numbered 1..8,
// as on an interface with eight inputs: the bridges build their meters when they attach.
class MeterSkinTest : public ChannelRootTest {
protected:
    void SetUp() override {
        ChannelRootTest::SetUp();
        if (HasFatalFailure()) return;
        previous = UIWizard::instance();
        previous->addRef();
        UIWizard::setInstance(new UIWizard);
        ASSERT_TRUE(loadProgramSkin());
        ASSERT_TRUE(settings.temp.ok());
        application = new RecordingApplication;
        mixer = new PLUXMixerDevice;
        ASSERT_EQ(PLUXMixerDevice::instance(), mixer);
        {
            root->suspend();
            resumeEngineLater later;
            for (int32 i = 1; i <= 8; ++i) {
                auto* channel = new BareChannel(PLUXChannel::kKindAudio, "Audio", i);
                ASSERT_TRUE(mixer->adoptChannel(channel));
                channels.push_back(channel);
            }
        }
        main = new RLMainController(nullptr);
        view = UIWizard::instance()->createViewFromTemplate(PMarrickLiveApplication::kMainWindowTemplate,
                                                            main->getController());
        ASSERT_NE(view, nullptr);
        window = new SkinShownWindow(FRect(0, 0, kMainWidth, kMainHeight));
        window->addSubView(view);
        window->attached(nullptr);
    }
    void TearDown() override {
        if (window) {
            window->removeAllSubViews();
            window->release();
        }
        if (main) main->release();
        if (mixer) mixer->release();
        if (FMessenger* messenger = FMessenger::instance()) {
            if (main) messenger->cancelMessages(static_cast<CmObject*>(main));
            if (application) messenger->cancelMessages(static_cast<CmObject*>(application));
        }
        if (application) application->release();
        if (previous) UIWizard::setInstance(previous);
        ChannelRootTest::TearDown();
    }
    UView* named(const std::string& name) { return findNamed(view, name); }

    UIWizard* previous = nullptr;
    PrivateSettingsFolders settings;
    TrackViewEditors editors;
    RecordingApplication* application = nullptr;
    PLUXMixerDevice* mixer = nullptr;
    std::vector<PLUXChannel*> channels;
    RLMainController* main = nullptr;
    UView* view = nullptr;
    SkinShownWindow* window = nullptr;
};

// The project setup over its real controller, on a document with a stand-in system.
class SetupSkinTest : public LiveSkinTest {
protected:
    void SetUp() override {
        LiveSkinTest::SetUp();
        manager = new MProject;
        MProject::setInstance(manager);
        document = new PArrangement(nullptr);
    }
    void TearDown() override {
        LiveSkinTest::TearDown();
        document->release();
        MProject::setInstance(nullptr);
        manager->release();
    }

    MProject* manager = nullptr;
    FakeArrangementSystem system;
    FakeArrangementSystem::Scope scope{system};
    PArrangement* document = nullptr;
};

// Every named control of the tree with its bound value.
void collectControls(UView* root, std::vector<std::pair<std::string, UValue*>>& out) {
    if (!root) return;
    if (root->isTypeOf("UControl") && !root->getName().isEmpty())
        out.emplace_back(utf8(root->getName()), static_cast<UControl*>(root)->getValue());
    if (root->isTypeOf("UMultiPane") && !root->getName().isEmpty())
        out.emplace_back(utf8(root->getName()), static_cast<UMultiPane*>(root)->getPaneValue());
    for (UView* child : skinChildren(root)) collectControls(child, out);
}

TEST_F(LiveSkinTest, holdsEveryTemplateAndTheDefine) {
    UIDescription* description = UIWizard::instance()->getDescription();
    ASSERT_NE(description, nullptr);
    for (const char8* name : {PMarrickLiveApplication::kMainWindowTemplate, LiveSkin::kStartupView,
                              RLRecordPanelToggler::kTemplateName, PMixdownUI::kTemplateName,
                              PArrangeSetupController::kTemplateName, GCommandEditController::kTemplateName,
                              GCommandEditController::kEditorTemplateName, LiveSkin::kSettingsDialog,
                              UPresetController::kControlsTemplate}) {
        UIViewElement* found = description->findTemplate(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_TRUE(found->getName() == String(name)) << name;
    }
    int32 offset = 0;
    EXPECT_TRUE(description->findDefine("project.timescale.offset", offset));
    EXPECT_EQ(offset, 6);
}

TEST_F(MainWindowSkinTest, startsOnTheStartupViewWithTheRecentListAndItsFiveButtons) {
    UView* window = build(PMarrickLiveApplication::kMainWindowTemplate, *main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getFrameRect().rect, FRect(0, 0, kMainWidth, kMainHeight));
    EXPECT_NE(findOfClass(window, "UCustomMenuBar"), nullptr) << "the main controller's menu bar";

    UView* pages = findNamed(window, "showOpenDocView");
    ASSERT_TRUE(pages && pages->isTypeOf("UMultiPane"));
    UView* startupView = findNamed(window, "startupView");
    ASSERT_NE(startupView, nullptr);
    // The pane the value names shows once the window opens.
    EXPECT_EQ(shownPane(pages), nullptr);
    const OpenedHost host(window, FRect(0, 0, kMainWidth, kMainHeight));
    EXPECT_EQ(shownPane(pages), startupView);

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
    UView* window = build(PMarrickLiveApplication::kMainWindowTemplate, *main);
    ASSERT_NE(window, nullptr);
    const OpenedHost host(window, FRect(0, 0, kMainWidth, kMainHeight));
    UView* pages = findNamed(window, "showOpenDocView");
    auto* tracks = dynamic_cast<LiveTrackView*>(findNamed(window, "projectTracks"));
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->getValue(), main->findValue("hasActiveProject"));
    EXPECT_EQ(tracks->countSubViews(), 0) << "no project, no track view";

    openProject();
    ASSERT_NE(main->getChild("project"), nullptr);
    main->getValues()->setIntValue("showOpenDocView", 0);
    EXPECT_EQ(shownPane(pages), findNamed(window, "projectPane"));
    ASSERT_EQ(tracks->countSubViews(), 1);
    EXPECT_EQ(tracks->getShownEditor(), main->getChild("project"));
    ASSERT_EQ(editors.askedFor.size(), 1u);
    EXPECT_EQ(editors.askedFor[0], main->getChild("project"));
    const FRect& frame = tracks->getFrameRect().rect;
    EXPECT_EQ(tracks->getSubViewAt(0)->getFrameRect().rect, FRect(0, 0, frame.getWidth(), frame.getHeight()));

    // "trackView" off shows the big meter bridge in place of the track view's page.
    UView* trackSwitch = findNamed(window, "trackView");
    EXPECT_EQ(shownPane(trackSwitch), findNamed(window, "trackPage"));
    EXPECT_EQ(tracks->getParent(), findNamed(window, "trackPage"));
    main->getValues()->setIntValue("trackView", 0);
    deliverSkinChanges();
    ASSERT_NE(shownPane(trackSwitch), nullptr);
    EXPECT_TRUE(shownPane(trackSwitch)->isTypeOf("MeterBridgeView"));
    EXPECT_EQ(shownPane(trackSwitch), main->getBigMeterBridgeView());

    main->closeProjectViews();
    EXPECT_EQ(tracks->countSubViews(), 0);
    EXPECT_EQ(tracks->getShownEditor(), nullptr);
}

// Every named control of the live templates, built with the controllers the program builds
// them with, is bound to the value of its name in that controller or in the child controller
// the files choose for it: a name the files and the controllers do not share would leave a
// control on a private value of its own, which does nothing.
TEST_F(MainWindowSkinTest, everyControlOfTheLiveTemplatesIsBoundToItsControllersValue) {
    openProject();
    auto* panel = new RLRecordPanelController(nullptr);
    auto* settings = new RLSettingsController(nullptr);
    struct Case {
        const char8* templateName;
        FController* controller;
        std::vector<const char8*> children; // the child controllers the files choose
    };
    const Case cases[] = {{PMarrickLiveApplication::kMainWindowTemplate, main, {"startup"}},
                          {RLRecordPanelToggler::kTemplateName, panel, {}},
                          {LiveSkin::kSettingsDialog, settings, {"arrangeSetup", "portSetup"}}};
    // The track view is named for the view map and bound by its "value" property.
    const std::map<std::string, std::string> boundBy = {{"projectTracks", "hasActiveProject"}};
    for (const Case& c : cases) {
        UView* view = build(c.templateName, *c.controller);
        ASSERT_NE(view, nullptr) << c.templateName;
        std::vector<IController*> owners = {c.controller->getController()};
        for (const char8* child : c.children)
            if (IController* found = UIWizard::findChildController(c.controller->getController(), child))
                owners.push_back(found);
        std::vector<std::pair<std::string, UValue*>> controls;
        collectControls(view, controls);
        EXPECT_FALSE(controls.empty()) << c.templateName;
        for (const auto& [name, value] : controls) {
            const auto other = boundBy.find(name);
            const std::string valueName = other != boundBy.end() ? other->second : name;
            bool published = false;
            for (IController* owner : owners)
                published = published || owner->findValue(valueName.c_str()) == value;
            EXPECT_TRUE(value && published) << c.templateName << " " << name;
        }
        for (size_t i = 1; i < owners.size(); ++i) owners[i]->release();
    }
    settings->release();
    panel->release();
}

TEST_F(MainWindowSkinTest, theSettingsOpenerAnswersOnlyProjectSettings) {
    UView* window = build(PMarrickLiveApplication::kMainWindowTemplate, *main);
    auto* opener = dynamic_cast<LiveSettingsOpener*>(findNamed(window, "settingsOpener"));
    ASSERT_NE(opener, nullptr);
    EXPECT_FALSE(opener->isVisible());
    struct Case {
        const char8* id;
        const char8* category;
        const char8* name;
        int32 answer;
    };
    const Case cases[] = {{GAction::kCanInterpretMessage, "Project", "Settings", 1},
                          {GAction::kCanInterpretMessage, "Project", "Setup", 0},
                          {GAction::kCanInterpretMessage, "File", "Settings", 0},
                          {UController::kIdleMessage, "Project", "Settings", 0}};
    for (const Case& c : cases) {
        FMessage message(c.id);
        message.setObject(GAction::kActionAttribute, new GAction(c.category, c.name), 1);
        EXPECT_EQ(opener->handleMessage(&message), c.answer) << c.id << " " << c.category << "/" << c.name;
    }
}

TEST_F(MainWindowSkinTest, projectSettingsOpensTheSettingsDialogOverANewSettingsController) {
    ASSERT_TRUE(RLSettingsController::registerComponents());
    static std::vector<UView*> shown;
    shown.clear();
    LiveSettingsOpener::setPresenter([](UView* view) { shown.push_back(view); });
    UView* window = build(PMarrickLiveApplication::kMainWindowTemplate, *main);
    auto* opener = dynamic_cast<LiveSettingsOpener*>(findNamed(window, "settingsOpener"));
    ASSERT_NE(opener, nullptr);
    FMessage message(GAction::kInterpretMessage);
    message.setObject(GAction::kActionAttribute,
                      new GAction(GCommand::kProjectCategory, PLiveCommandTable::kSettings), 1);
    EXPECT_EQ(opener->handleMessage(&message), 1);
    LiveSettingsOpener::setPresenter(nullptr);

    ASSERT_EQ(shown.size(), 1u);
    UView* dialog = shown[0];
    built.push_back(dialog);
    ASSERT_TRUE(dialog->isTypeOf("UBaseView"));
    // Keys typed in the settings run no key command of the window behind.
    EXPECT_TRUE(static_cast<UBaseView*>(dialog)->areKeyCommandsOff());
    FController* settings = FController::fromInterface(static_cast<UBaseView*>(dialog)->getController());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isTypeOf("RLSettingsController"));
    for (const char8* name : {"ok", "cancel"})
        EXPECT_EQ(boundValue(dialog, name), settings->findValue(name)) << name;
}

TEST_F(LiveSkinTest, theRecordPanelBindsEveryValueByItsName) {
    auto* panel = new RLRecordPanelController(nullptr);
    UView* view = build(RLRecordPanelToggler::kTemplateName, *panel);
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
    deliverSkinChanges();
    EXPECT_EQ(shownText(findNamed(view, "production")), "Festival");
    EXPECT_EQ(shownText(findNamed(view, "artist")), "The Band");

    const OpenedHost host(view, view->getFrameRect().rect);
    UView* warning = findNamed(view, "remainingRecordTimeWarning");
    ASSERT_NE(shownPane(warning), nullptr);
    EXPECT_FALSE(shownPane(warning)->isTypeOf("ULabel"));
    values->setIntValue(RLRecordPanelController::kTagRemainingTimeWarning, 1);
    deliverSkinChanges();
    ASSERT_NE(shownPane(warning), nullptr);
    EXPECT_TRUE(shownPane(warning)->isTypeOf("ULabel")) << "the warning shows";
    panel->release();
}

TEST_F(LiveSkinTest, theDialogsBindTheirControllersValues) {
    struct Case {
        const char8* templateName;
        std::vector<const char8*> values;
    };
    const Case cases[] = {
        {PMixdownUI::kTemplateName, {"exportFull", "exportCycle", "exportWav", "exportMP3"}},
        {PArrangeSetupController::kTemplateName,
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
    UView* view = build(LiveSkin::kSettingsDialog, *settings);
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
    UView* view = build(LiveSkin::kSettingsDialog, *settings);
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
    UView* view = build(GCommandEditController::kTemplateName, *keys);
    ASSERT_NE(view, nullptr);
    UView* list = findOfClass(view, "UMatrixView");
    ASSERT_NE(list, nullptr) << "the controller's command list";
    EXPECT_EQ(list->getFrameRect().rect, FRect(0, 0, 560, 440)) << "at the template's size";
    keys->release();
}

TEST_F(LiveSkinTest, thePresetControlsBindThePresetControllersValues) {
    // A pool list: the pool keeps it beyond the built views, which hold the controller.
    FPresetList* list = FPresetPool::instance()->getPresetList(u"Skin Presets", 0);
    auto* presets = new UPresetController(new UPresetListValue(nullptr, list, 0));
    UView* view = build(UPresetController::kControlsTemplate, *presets);
    ASSERT_NE(view, nullptr);
    UView* menu = findOfClass(view, "UPresetOptionMenu");
    ASSERT_NE(menu, nullptr) << "the controller's preset menu";
    EXPECT_EQ(static_cast<UControl*>(menu)->getValue(), presets->getValue());
    for (const char8* name : {UPresetController::kStorePresetName, UPresetController::kRemovePresetName,
                              UPresetController::kStoreRemoveMenuName}) {
        UValue* bound = boundValue(view, name);
        EXPECT_NE(bound, nullptr) << name;
        EXPECT_EQ(bound, presets->findValue(name)) << name;
    }
    presets->release();
}

// The preset menu keeps the name its element gives it, which finds the view, but draws only the
// chosen preset: the name is no title (a title drawn past the text would show as a clipped "pr").
TEST_F(LiveSkinTest, thePresetMenuIsFoundByItsNameAndDrawsNoTitle) {
    FPresetList* list = FPresetPool::instance()->getPresetList(u"Skin Presets", 0);
    auto* presets = new UPresetController(new UPresetListValue(nullptr, list, 0));
    UView* view = build(UPresetController::kControlsTemplate, *presets);
    ASSERT_NE(view, nullptr);
    auto* menu = static_cast<UTextDisplay*>(findOfClass(view, "UPresetOptionMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(utf8(menu->getName()), UPresetController::kPresetControlView);
    EXPECT_FALSE(menu->hasCaption());
    const FRect frame = menu->getFrameRect().rect;
    auto* device = new ViewFrameRecorder;
    menu->setDrawDevice(device);
    menu->drawFrame(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())));
    menu->setDrawDevice(nullptr);
    EXPECT_TRUE(device->strings.empty()) << device->strings.size() << " strings drawn";
    device->release();
    menu->sizeToContent(0, 0);
    EXPECT_EQ(menu->getFrameRect().rect, frame) << "no room is made for a title";
    presets->release();
}

// The editor's template holds the controller's special views, binds its buttons to the editor's
// values and starts with the macro controls hidden.
TEST_F(LiveSkinTest, theKeyCommandsTemplateHoldsTheEditorsViews) {
    GCommandManager manager;
    manager.registerCommand("File", "Save");
    auto* editor = new GCommandEditController(&manager, GCommandEditController::kEditorTemplateName);
    UView* view = build(GCommandEditController::kEditorTemplateName, *editor);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(editor->getCommandTree(), nullptr);
    EXPECT_NE(editor->getCommandViewer(), nullptr);
    EXPECT_NE(editor->getMacroTree(), nullptr);
    ASSERT_NE(editor->getKeyList(), nullptr);
    EXPECT_EQ(utf8(editor->getKeyList()->getName()), "Keys") << "the list's title";
    EXPECT_NE(editor->getKeyInput(), nullptr);
    ASSERT_NE(editor->getMacroControls(), nullptr);
    EXPECT_EQ(editor->getMacroControls()->getParent(), nullptr) << "the macro controls start hidden";
    EXPECT_NE(editor->getMacroParent(), nullptr);
    ASSERT_NE(editor->getShowMacrosControl(), nullptr);
    EXPECT_EQ(utf8(editor->getShowMacrosControl()->getName()), "Show Macros");
    ASSERT_TRUE(editor->getShowMacrosControl()->isTypeOf("UControl"));
    EXPECT_EQ(static_cast<UControl*>(editor->getShowMacrosControl())->getValue(),
              editor->getValue(GCommandEditController::kShowMacrosName));
    std::vector<std::pair<std::string, UValue*>> controls;
    collectControls(view, controls);
    for (const char8* name :
         {GCommandEditController::kSearchTextName, GCommandEditController::kSearchName,
          GCommandEditController::kAssignKeyCommandName, GCommandEditController::kRemoveKeyCommandName,
          GCommandEditController::kResetCurrentName, GCommandEditController::kResetAllName,
          GCommandEditController::kStorageFilterName, GCommandEditController::kAssignedCommandName,
          GCommandEditController::kStoreAlternateSetName, GCommandEditController::kDeleteAlternateSetName,
          GCommandEditController::kLoadAlternateSetName}) {
        SCOPED_TRACE(name);
        bool bound = false;
        for (const auto& [control, value] : controls)
            if (control == name) bound = value == editor->getValue(name);
        EXPECT_TRUE(bound);
    }
    ASSERT_NE(editor->getAltSetList(), nullptr);
    EXPECT_EQ(utf8(editor->getAltSetList()->getName()), "Alternative Key Sets");
    // The preset controls are the editor's key-command presets.
    UView* presetMenu = findOfClass(view, "UPresetOptionMenu");
    ASSERT_NE(presetMenu, nullptr);
    FController* presets =
        FController::fromInterface(editor->getObject(GCommandEditController::kPresetObject));
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(static_cast<UControl*>(presetMenu)->getValue(),
              presets->findValue(UPresetController::kPresetListName));
    FMessage closing(WindowMessage::kBeforeClose);
    editor->handleMessage(&closing);
    editor->release();
}

// "record" mirrors the transport: a click while a take runs reports off (a stop), a click while
// idle reports on. "Choose..." is an edit of "recordFolder", which opens the folder selector.
TEST_F(LiveSkinTest, theRecordPanelsRecordSwitchesAndChooseEditsTheRecordFolder) {
    auto* panel = new EditNotingController({"record", "recordFolder", "lock"});
    UView* view = build(RLRecordPanelToggler::kTemplateName, *panel);
    ASSERT_NE(view, nullptr);
    struct Case {
        const char8* view;
        int32 before;
        const char8* edited;
        int32 reported;
    };
    const Case cases[] = {
        {"record", 1, "record", 0}, {"record", 0, "record", 1}, {"chooseRecordFolder", 0, "recordFolder", 1}};
    for (const Case& c : cases) {
        // The view of that name is the record switch (a text switch found by its name, not its
        // title "Record"), or holds the button.
        UView* named = findNamed(view, c.view);
        ASSERT_NE(named, nullptr) << c.view;
        auto* button = dynamic_cast<UTextButton*>(findOfClass(named, "UTextButton"));
        auto* toggle = named->isTypeOf("UTextSwitch") ? static_cast<UTextSwitch*>(named) : nullptr;
        ASSERT_TRUE(button || toggle) << c.view << " is a " << named->getClassName();
        UValue* value = panel->findValue(c.edited);
        value->setValue(c.before);
        panel->edits.clear();
        if (toggle) {
            EXPECT_TRUE(toggle->getTitle() == u"Record");
            UKeyCode returnKey;
            returnKey.virtualKey = UKeyCode::kReturn;
            EXPECT_TRUE(toggle->onKeyDown(returnKey));
        } else {
            button->click();
        }
        ASSERT_EQ(panel->edits.size(), 1u) << c.view << " from " << c.before;
        EXPECT_EQ(panel->edits[0].first, c.edited) << c.view;
        EXPECT_EQ(panel->edits[0].second, c.reported) << c.view << " from " << c.before;
    }
    auto* choose =
        dynamic_cast<UTextButton*>(findOfClass(findNamed(view, "chooseRecordFolder"), "UTextButton"));
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->getValue(), panel->findValue("recordFolder"));
    EXPECT_FALSE(findNamed(view, "recordFolder")->isTypeOf("UTextEdit")) << "the folder is shown, not typed";
    panel->release();
}

// Each bridge, once shown, holds one channel view per audio channel, each with the skin's channel
// meter over that channel's level.
TEST_F(MeterSkinTest, eachShownBridgeShowsOneMeterPerAudioChannel) {
    main->getValues()->setIntValue("showOpenDocView", 0);
    struct Case {
        int32 trackView;
        const char8* bridge;
    };
    const Case cases[] = {{1, "MeterBridge"}, {0, "BigMeterBridge"}};
    for (const Case& c : cases) {
        main->getValues()->setIntValue("trackView", c.trackView);
        deliverSkinChanges();
        MeterBridgeView* bridge = c.trackView ? main->getMeterBridgeView() : main->getBigMeterBridgeView();
        ASSERT_NE(bridge, nullptr) << c.bridge;
        EXPECT_TRUE(bridge->isShowing()) << c.bridge;
        const BridgeContent content = contentOf(bridge);
        EXPECT_EQ(content.channels, channels) << c.bridge;
        EXPECT_EQ(content.namedMeters, 8) << c.bridge << ": each channel view holds a \"channelMeter\"";
        ASSERT_GE(editors.meters.size(), channels.size()) << c.bridge;
        const size_t first = editors.meters.size() - channels.size();
        for (size_t i = 0; i < channels.size(); ++i)
            EXPECT_EQ(editors.meters[first + i], static_cast<UValue*>(channels[i]->getAllMeterLevelValue()))
                << c.bridge << " " << i;
    }
}

// The meter view shows the big bridge alone over the whole pane; the track view's page holds the
// small bridge below the tracks.
TEST_F(MeterSkinTest, theMeterViewShowsOneBridgeOverTheWholePane) {
    UView* big = main->getBigMeterBridgeView();
    UView* small = main->getMeterBridgeView();
    main->getValues()->setIntValue("showOpenDocView", 0);
    UView* pane = named("projectPane");
    ASSERT_TRUE(big && small && pane);
    struct Case {
        int32 trackView;
        bool bigShows;
        bool smallShows;
    };
    const Case cases[] = {{0, true, false}, {1, false, true}};
    for (const Case& c : cases) {
        main->getValues()->setIntValue("trackView", c.trackView);
        deliverSkinChanges();
        EXPECT_EQ(big->isShowing(), c.bigShows) << "trackView " << c.trackView;
        EXPECT_EQ(small->isShowing(), c.smallShows) << "trackView " << c.trackView;
    }
    EXPECT_EQ(big->getFrameRect().rect.getHeight(), pane->getFrameRect().rect.getHeight());
    EXPECT_LT(small->getFrameRect().rect.getHeight(), pane->getFrameRect().rect.getHeight());

    // Without the small bridge the tracks take its room, and give it back.
    UView* tracks = named("projectTracks");
    ASSERT_NE(tracks, nullptr);
    const int32 paneHeight = pane->getFrameRect().rect.getHeight();
    const int32 bridgeHeight = small->getFrameRect().rect.getHeight();
    struct Bridge {
        int32 shown;
        int32 tracksHeight;
    };
    const Bridge bridges[] = {{0, paneHeight}, {1, paneHeight - bridgeHeight}, {0, paneHeight}};
    for (const Bridge& b : bridges) {
        main->getValues()->setIntValue("showMeterBridge", b.shown);
        deliverSkinChanges();
        EXPECT_EQ(tracks->getFrameRect().rect.getHeight(), b.tracksHeight) << "showMeterBridge " << b.shown;
        EXPECT_EQ(small->isShowing(), b.shown != 0);
    }
}

// The template's controls are bound to the real controller's values of their names, and every
// value the setup offers has its control (a rename on either side fails here).
TEST_F(SetupSkinTest, theProjectSetupBindsTheSetupControllersValues) {
    auto* controller = new PArrangeSetupController(document);
    UView* view = build(PArrangeSetupController::kTemplateName, *controller);
    ASSERT_NE(view, nullptr);
    std::vector<std::pair<std::string, UValue*>> controls;
    collectControls(view, controls);
    // The record file types come from the audio device, which this document has not.
    const std::string deviceOnly = "recordfiletype";
    ASSERT_EQ(controller->findValue(deviceOnly.c_str()), nullptr);
    for (const auto& [name, value] : controls) {
        if (name == deviceOnly) continue;
        ASSERT_NE(controller->findValue(name.c_str()), nullptr) << name << " is not the controller's";
        EXPECT_EQ(value, controller->findValue(name.c_str())) << name;
    }
    for (const char8* name : {"authorname", "companyname", "start", "length", "displayoffset", "baroffset",
                              "framerate", "timeformat", "samplerate", "samplesize", "panlaw", "volumeMax",
                              "filmPullFactor", "sampleratewarning"}) {
        ASSERT_NE(controller->findValue(name), nullptr) << name;
        EXPECT_EQ(boundValue(view, name), controller->findValue(name)) << name;
    }
    EXPECT_NE(findNamed(view, deviceOnly), nullptr);
    controller->release();
}

// Without a project the settings dialog offers no "Adjust Track Count": its value does not exist.
TEST_F(SetupSkinTest, adjustTrackCountIsOfferedOnlyForAProject) {
    struct Case {
        PArrangement* document;
        bool offered;
    };
    const Case cases[] = {{nullptr, false}, {document, true}};
    for (const Case& c : cases) {
        auto* settings = new RLSettingsController(c.document);
        UView* view = build(LiveSkin::kSettingsDialog, *settings);
        ASSERT_NE(view, nullptr);
        UView* button = findNamed(view, "adjustTrackCount");
        EXPECT_EQ(button != nullptr, c.offered) << (c.document ? "a project" : "no project");
        if (button) {
            EXPECT_EQ(boundValue(view, "adjustTrackCount"), settings->findValue("adjustTrackCount"));
        }
        settings->release();
    }
}

// The setup's formats and rates are chosen, not only shown: each is an option menu of its value,
// and a choice there is the user's edit of the setup.
TEST_F(SetupSkinTest, theProjectSetupsChoicesCanBeChanged) {
    auto* controller = new PArrangeSetupController(document);
    UView* view = build(PArrangeSetupController::kTemplateName, *controller);
    ASSERT_NE(view, nullptr);
    for (const char8* name : {"framerate", "timeformat", "samplerate", "samplesize", "panlaw", "volumeMax"}) {
        SCOPED_TRACE(name);
        auto* menu = dynamic_cast<UValueOptionMenu*>(findNamed(view, name));
        ASSERT_NE(menu, nullptr) << "an option menu";
        EXPECT_EQ(menu->getValue(), controller->findValue(name));
        // The menu offers the value's state as its current choice, under the value's own text.
        UMenuItem* current = nullptr;
        UMenu* choices = menu->makeChoices(current);
        ASSERT_NE(current, nullptr);
        String text;
        menu->getValue()->toString(text);
        EXPECT_EQ(utf8(current->getTitle()), utf8(text));
        choices->release();
    }
    EXPECT_TRUE(findNamed(view, "recordfiletype")->isTypeOf("UValueOptionMenu"));

    // Another pan law, chosen in the menu, is the setup's value and marks it changed by the user.
    auto* panLaw = static_cast<UValueOptionMenu*>(findNamed(view, "panlaw"));
    UValue* value = controller->findValue("panlaw");
    UMenuItem* current = nullptr;
    UMenu* choices = panLaw->makeChoices(current);
    ASSERT_NE(choices, nullptr);
    UMenuItem* other = nullptr;
    for (int32 i = 0; i < choices->countItems() && !other; ++i) {
        UMenuItem* item = choices->getItem(i);
        if (item && item != current && !item->isSeparator()) other = item;
    }
    ASSERT_NE(other, nullptr);
    const int32 before = value->getValue();
    ASSERT_EQ(controller->getIntValue(PArrangeSetupController::kTagUserModified), 0);
    EXPECT_TRUE(panLaw->applyChoice(other));
    EXPECT_NE(value->getValue(), before);
    EXPECT_EQ(value->getValue(), other->getTag());
    EXPECT_EQ(controller->getIntValue(PArrangeSetupController::kTagUserModified), 1) << "an edit of the user";
    choices->release();
    controller->release();
}

// The skin's template dialogs run as the program runs them, with the user's key on the open
// dialog. Escape must leave them unconfirmed: a template that names no Cancel button is confirmed
// by any close, so Escape on the mixdown options would start the mixdown (and its progress
// window would swallow the keys the user types next).
class SkinDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        previous = UIWizard::instance();
        previous->addRef();
        UIWizard::setInstance(new UIWizard);
        ASSERT_TRUE(loadProgramSkin());
    }
    void TearDown() override {
        if (previous) UIWizard::setInstance(previous);
        DialogTest::TearDown();
    }

    UIWizard* previous = nullptr;
};

TEST_F(SkinDialogTest, escapeCancelsTheTemplateDialogsAndReturnConfirmsThem) {
    struct Case {
        const char8* templateName;
        uint8 key;
        bool confirmed;
    };
    const std::vector<const char8*> mixdownValues = {"exportFull", "exportCycle", "exportWav", "exportMP3"};
    const std::vector<const char8*> setupValues = {"authorname", "companyname", "start", "length",
                                                   "samplerate"};
    const Case cases[] = {
        {PMixdownUI::kTemplateName, UKeyCode::kEscape, false},
        {PMixdownUI::kTemplateName, UKeyCode::kReturn, true},
        {PArrangeSetupController::kTemplateName, UKeyCode::kEscape, false},
        {PArrangeSetupController::kTemplateName, UKeyCode::kReturn, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templateName) + (c.key == UKeyCode::kEscape ? " Escape" : " Return"));
        const bool mixdown = std::string(c.templateName) == PMixdownUI::kTemplateName;
        auto* controller = new ValuesController(mixdown ? mixdownValues : setupValues);
        bool cancelShown = false;
        user.titles.clear();
        user.action = [&](UModalDialog& dialog) {
            cancelShown = dialog.findButtonValue(UModalDialog::kCancelTag) != nullptr;
            press(c.key);
            EXPECT_TRUE(dialog.hasEnded()) << "the key ends the dialog";
        };
        EXPECT_EQ(UStandardDialog::runDialog(c.templateName, controller, 0, u"T"), c.confirmed);
        EXPECT_EQ(user.titles.size(), 1u) << "the dialog ran";
        EXPECT_TRUE(cancelShown) << "the dialog offers Cancel";
        EXPECT_EQ(desktop->getWindowCount(), 0) << "the dialog is gone afterwards";
        controller->release();
    }
}

// The mixdown asks its options through this dialog and mixes only when it is confirmed.
TEST_F(SkinDialogTest, escapeOnTheMixdownOptionsLeavesWithoutMixing) {
    auto* options = new UValueContainer;
    for (const char8* name : {"exportFull", "exportCycle", "exportWav", "exportMP3"})
        options->addBoolValue(nullptr, 0, name);
    user.action = [](UModalDialog&) { press(UKeyCode::kEscape); };
    PMixdownUI windows;
    EXPECT_FALSE(windows.runMixdownDialog(*options));
    options->release();
}

} // namespace
