// The settings dialog's controller without its window: which values and child controllers it has
// with and without a project and during a take, "apply" to the children in order, the enable state
// of "adjustTrackCount" following the port handler, the restore it runs for the active project,
// and the components "PRLiveSetup" registers.
#include "tests/app/live/rlaudioporthandlertesting.h"
#include "tests/app/live/rlmaincontrollertesting.h"

#include "sequencer/app/live/rlportsettingscontroller.h"
#include "sequencer/app/live/rlsettingscontroller.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetupdialog.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/app/parrangementfakesystem.h"

#include <memory>

using namespace porthandlertest;

namespace {

// A child controller that notes the messages it is sent.
class NotingChild : public FController {
public:
    NotingChild(const char8* name, std::vector<std::string>& log) : name(name), log(log) {}
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(RLSettingsController::kApplyMessage)) log.push_back(name + " apply");
        return 0;
    }
    CmObject* clone() const override { return nullptr; }

    std::string name;
    std::vector<std::string>& log;
};

std::vector<std::string> childLog;

FController* makeNotingChild(const char8* name, PArrangement*) {
    return new NotingChild(name, childLog);
}

class SettingsController : public PortHandlerTest {
protected:
    void SetUp() override {
        PortHandlerTest::SetUp();
        childLog.clear();
        manager = new MProject;
        MProject::setInstance(manager);
        systemScope = std::make_unique<FakeArrangementSystem::Scope>(system);
        ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
        startDevices(2, 2);
    }
    void TearDown() override {
        RLSettingsController::setChildMaker(nullptr);
        if (document) document->release();
        document = nullptr;
        systemScope.reset();
        MProject::setInstance(nullptr);
        manager->release();
        PortHandlerTest::TearDown();
    }
    // A project document whose root holds a track list.
    void openDocument() {
        document = new PArrangement(nullptr);
        MRoot* root = document->getRoot();
        ASSERT_NE(root, nullptr);
        if (!root->getDataNode() || !root->getDataNode()->isTypeOf("MTrackList")) {
            auto* list = new MTrackList(u"Tracks");
            root->setDataNode(list);
            list->release();
        }
    }
    static std::vector<std::string> childNames(RLSettingsController& controller) {
        std::vector<std::string> names;
        for (int32 i = 0; i < controller.countChildren(); ++i) names.emplace_back(controller.getChildName(i));
        return names;
    }

    MProject* manager = nullptr;
    FakeArrangementSystem system;
    std::unique_ptr<FakeArrangementSystem::Scope> systemScope;
    PArrangement* document = nullptr;
};

// What the dialog holds: the project part only with a document, nothing but "ok" and "cancel"
// during a take, and "apply" to every child in their order, never during a take.
TEST_F(SettingsController, theDialogHoldsWhatTheProjectAndTheTakeAllow) {
    RLSettingsController::setChildMaker(&makeNotingChild);
    openDocument();
    if (HasFatalFailure()) return;
    struct Case {
        const char* name;
        bool withDocument;
        bool recording;
        std::vector<std::string> children;
        bool adjust;
        std::vector<std::string> applied;
    };
    const Case cases[] = {
        {"project",
         true,
         false,
         {"arrangeSetup", "audioSystem", "portSetup"},
         true,
         {"arrangeSetup apply", "portSetup apply"}},
        {"no project", false, false, {"audioSystem", "portSetup"}, false, {"portSetup apply"}},
        {"during a take", true, true, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        takeRunning = c.recording;
        childLog.clear();
        auto* controller = new RLSettingsController(c.withDocument ? document : nullptr);
        EXPECT_EQ(childNames(*controller), c.children);
        EXPECT_EQ(controller->findValue("adjustTrackCount") != nullptr, c.adjust);
        EXPECT_NE(controller->findValue("ok"), nullptr);
        EXPECT_NE(controller->findValue("cancel"), nullptr);
        EXPECT_EQ(controller->checkCondition("hasProject"), c.adjust);
        EXPECT_EQ(controller->checkCondition("isRecording"), c.recording);
        EXPECT_EQ(controller->getObject("mtcReaderPorts"), nullptr) << "no MIDI ports yet";

        controller->findValue("ok")->setValueWith(1, true);
        EXPECT_EQ(childLog, c.applied);
        childLog.clear();
        controller->findValue("cancel")->setValueWith(1, true);
        EXPECT_TRUE(childLog.empty()) << "cancel applies nothing";
        controller->release();
    }
    takeRunning = false;
}

// With no maker installed the dialog holds the program's own pages: the project setup of the
// document and the port setup, beside the audio system.
TEST_F(SettingsController, withoutAnInstalledMakerTheDialogHoldsTheProgramsOwnPages) {
    openDocument();
    if (HasFatalFailure()) return;
    auto* controller = new RLSettingsController(document);
    ASSERT_EQ(childNames(*controller),
              (std::vector<std::string>{"arrangeSetup", "audioSystem", "portSetup"}));
    EXPECT_NE(dynamic_cast<PArrangeSetupController*>(controller->getChild(0)), nullptr);
    EXPECT_NE(dynamic_cast<RLPortSettingsController*>(controller->getChild(2)), nullptr);
    controller->release();

    RLSettingsController::setChildMaker(&makeNotingChild);
    RLSettingsController::setChildMaker(nullptr);
    controller = new RLSettingsController(nullptr);
    EXPECT_EQ(childNames(*controller), (std::vector<std::string>{"audioSystem", "portSetup"}))
        << "null puts the program's pages back";
    controller->release();
}

// "ok" and "cancel" close the dialog's window, whose content holds the controller's only
// reference; a change that comes from outside the window's event dispatch (a key, automation)
// still applies to every child after the close.
TEST_F(SettingsController, okAppliesAfterTheClosedWindowLetGoOfTheController) {
    RLSettingsController::setChildMaker(&makeNotingChild);
    openDocument();
    if (HasFatalFailure()) return;
    FakeWindowSystem windows;
    for (const char8* button : {"ok", "cancel"}) {
        SCOPED_TRACE(button);
        childLog.clear();
        auto* settings = new RLSettingsController(document);
        auto* content = new UBaseView(URect(FRect(0, 0, 320, 200)), UWindow::kPanelStyle, u"Settings");
        content->setController(settings->getController());
        UValue* value = settings->findValue(button);
        settings->release();
        UWindow* window = UWindow::openView(content, UBaseView::kFloatingWindow, true, true, nullptr);
        ASSERT_NE(window, nullptr);
        value->setValueWith(1, true);
        EXPECT_EQ(windows.desktop->findWindowByControllerClass("RLSettingsController"), nullptr)
            << "the window is closed";
        const std::vector<std::string> applied =
            std::string(button) == "ok" ? std::vector<std::string>{"arrangeSetup apply", "portSetup apply"}
                                        : std::vector<std::string>{};
        EXPECT_EQ(childLog, applied);
    }
}

// "adjustTrackCount" is enabled while the project's tracks do not match the input busses; the
// controller follows the handler's changes, and pressing it restores the active project.
TEST_F(SettingsController, adjustTrackCountFollowsTheBussesAndRestoresTheActiveProject) {
    openDocument();
    if (HasFatalFailure()) return;
    MRoot* root = document->getRoot();
    ASSERT_TRUE(manager->setActiveProject(root));
    addMonoInputs(3);
    auto* controller = new RLSettingsController(document);
    UValue* adjust = controller->findValue("adjustTrackCount");
    ASSERT_NE(adjust, nullptr);
    EXPECT_TRUE(adjust->plugIsEnabled()) << "three busses, no track";

    adjust->setValueWith(1, true);
    EXPECT_EQ(handler->countMonoAudioTracks(root), 3);
    EXPECT_FALSE(adjust->plugIsEnabled()) << "the tracks match now";

    // A fourth bus, told by the handler.
    addMonoInputs(1);
    handler->notifyChanged(RLAudioPortHandler::kChanged);
    EXPECT_TRUE(adjust->plugIsEnabled());
    controller->release();
    manager->setActiveProject(nullptr);
}

// "PRLiveSetup": the settings controller by name (a second registration adds nothing) and the
// timecode reader's settings, which make nothing until the MIDI ports exist.
TEST_F(SettingsController, theSetupRegistersBothComponentsOnce) {
    ASSERT_TRUE(RLSettingsController::registerComponents());
    ASSERT_TRUE(RLSettingsController::registerComponents());
    FComponentRegistry& registry = FComponentRegistry::instance();
    int32 settings = 0;
    int32 mtc = 0;
    for (int32 i = 0; i < registry.countComponents(RLSettingsController::kComponentCategory); ++i) {
        const char8* name = registry.getComponentName(RLSettingsController::kComponentCategory, i);
        if (name && std::string(name) == RLSettingsController::kSettingsComponent) ++settings;
        if (name && std::string(name) == RLSettingsController::kMtcSettingsComponent) ++mtc;
    }
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(mtc, 1);

    FUnknown* made = registry.createInstance(nullptr, RLSettingsController::kComponentCategory,
                                             String(RLSettingsController::kSettingsComponent));
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->isTypeOf("RLSettingsController"));
    EXPECT_EQ(static_cast<RLSettingsController*>(object)->getDocument(), nullptr);
    made->release();
    EXPECT_EQ(registry.createInstance(nullptr, RLSettingsController::kComponentCategory,
                                      String(RLSettingsController::kMtcSettingsComponent)),
              nullptr);
}

// Made for a project's editor, the dialog edits the project that editor shows (the editors tell
// it); made for a controller no editor knows, it edits none.
TEST_F(SettingsController, madeForAProjectEditorTheDialogEditsThatEditorsProject) {
    openDocument();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RLSettingsController::registerComponents());
    maincontrollertest::FakeEditorHooks hooks;
    FController* editor = hooks.createProjectEditor(document->getRoot(), 0);
    auto* stranger = new FController;
    struct Case {
        const char* what;
        FController* context;
        bool edits;
    };
    const Case cases[] = {{"a project editor", editor, true}, {"a controller of no editor", stranger, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FUnknown* made =
            FComponentRegistry::instance().createInstance(c.context, RLSettingsController::kComponentCategory,
                                                          String(RLSettingsController::kSettingsComponent));
        ASSERT_NE(made, nullptr);
        auto* settings = static_cast<RLSettingsController*>(castToCmObject(made));
        EXPECT_EQ(settings->getDocument(), c.edits ? document : nullptr);
        EXPECT_EQ(childNames(*settings).front(), c.edits ? "arrangeSetup" : "audioSystem");
        made->release();
    }
    stranger->release();
    editor->release();
}

} // namespace
