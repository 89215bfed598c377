#include "sequencer/app/application/psequencerapplication.h"

#include "sequencer/app/project/ptrackcolorenvironment.h"
#include "sequencer/audio/graph/scheduling/pluxperformance.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/projectfilterregistry.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/threads/fworkerthread.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/edit/commands/meventcommandfactory.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/edition/editionstore.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

String& productTitle() {
    static String title;
    return title;
}

// What a channel's restore has to tell about a project it reads (settings it had to drop) joins
// the warnings the application shows after the read under "On loading:".
void addChannelLoadMessage(const String& text) {
    if (UApplication* application = UApplication::instance()) application->addWarning(text.text16());
}

} // namespace

PSequencerApplication::PSequencerApplication(const char16* name) : GApplication(1, name) {
    // The frame reports quit at once when a running instance took this start over: this
    // instance then neither makes the singletons nor touches the settings.
    startBlocked = isQuitRequested();
    helpLinkMenu = new LinkCollectionMenuController(kHelpLinkFirstCommand, &programFolderProvider);
    if (startBlocked) return;
    setCollectWarnings(true);
    PLUXChannel::setLoadMessageHook(&addChannelLoadMessage);
    String build;
    build.printf(u"%d", kBuildNumber);
    setVersion(kVersionText, build.text16());
    setInternalVersion(kInternalVersion);
    createSingletons();
}

PSequencerApplication::~PSequencerApplication() {
    // The clock's thread ticks into the transport and its listeners (the studio's devices and
    // the engine among them): it has ended before the engine is suspended, before a device
    // stops and before any of them goes.
    if (transport && transportClockStarted) transport->stopClock();
    transportClockStarted = false;
    // The process-wide steps belong to the current application only: one released late (a
    // posted message held it) must not take down what a newer application uses.
    const bool current = UApplication::instance() == this;
    if (current) {
        if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
        if (GActionProcessorBase* processor = getActionProcessor()) processor->clear();
    }
    if (studio) {
        if (!startBlocked) studio->stopDevices();
        studio->removeDependent(this);
    }
    if (UController* controller = getController()) controller->removeIdleListener(this);
    if (current && !startBlocked) {
        // Both write only what was read at start-up: the key commands once the post-start read
        // their file (a start that ended earlier would write the defaults over the user's keys),
        // the defaults once they were applied (the pool refuses a save before).
        // The key commands are written here, and only after the post-start read them; the
        // defaults' hook must not write them, so their switch is off while the defaults are saved
        // (and on again afterwards, for an application made after this one).
        GCommandManager* commands = GCommandManager::instance();
        const bool keyHooks = commands->usesDefaultsHooks();
        commands->setUsesDefaultsHooks(false);
        if (keyCommandsReadTried && keyHooks) commands->saveKeyCommandsFile();
        // The defaults' before-save step stores every preference first.
        if (FDefaultPool* pool = FDefaultPool::instance()) pool->save(true);
        commands->setUsesDefaultsHooks(keyHooks);
    }
    if (current) {
        if (PLUXChannel::getLoadMessageHook() == &addChannelLoadMessage)
            PLUXChannel::setLoadMessageHook(nullptr);
        MRoot::setDocumentFileType(nullptr);
        if (getEventCommandFactory() == &MEventCommandFactory::shared()) setEventCommandFactory(nullptr);
        if (MTrackEventColorController::getEnvironment() == &PTrackColorEnvironment::shared())
            MTrackEventColorController::setEnvironment(nullptr);
    }
    releaseSingletons();
    if (helpLinkMenu) helpLinkMenu->release();
    if (helpUrlMenu) helpUrlMenu->release();
    helpLinkMenu = nullptr;
    helpUrlMenu = nullptr;
    // What the steps above posted to this application (clearing the undo history posts
    // "UpdateEditMenus") must not be delivered to it, nor release it, once it is gone.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<CmObject*>(this));
}

PSequencerApplication* PSequencerApplication::instance() {
    UApplication* application = UApplication::instance();
    return application && application->isTypeOf("PSequencerApplication")
               ? static_cast<PSequencerApplication*>(application)
               : nullptr;
}

void PSequencerApplication::createSingletons() {
    // The studio and the transport publish themselves; the project manager is installed.
    // Made first, by class name, and installed before any start-up procedure runs: the
    // components file their preferences with it as they start.
    if (ClassFactory* factory = ClassFactory::instance()) {
        FUnknown* made = factory->createInstance(GPreferenceManager::metaClass.getClassName());
        CmObject* object = made ? castToCmObject(made) : nullptr;
        if (object && object->isTypeOf("GPreferenceManager")) {
            preferences = static_cast<GPreferenceManager*>(object);
            if (!GPreferenceManager::instance()) GPreferenceManager::install(preferences);
        } else if (made) {
            made->release();
        }
    }
    studio = new PStudio;
    transport = new TGTransport;
    projectManager = new MProject;
    MProject::setInstance(projectManager);
    // Undoable edits through the event object interface are made as these commands.
    setEventCommandFactory(&MEventCommandFactory::shared());
    // Track colours reach the colour scheme through the drawing side's services.
    MTrackEventColorController::setEnvironment(&PTrackColorEnvironment::shared());
    workerThread = new FWorkerThread("Worker Thread");
    if (!FWorkerThread::getDefaultWorker()) FWorkerThread::setDefaultWorker(workerThread);
    projectFilters = new ProjectFilterRegistry;
}

void PSequencerApplication::releaseSingletons() {
    if (studio) {
        studio->removeAllDevices();
        PStudio* mine = studio;
        studio = nullptr;
        mine->release();
        // Still published when someone else holds it; another application's studio stays.
        if (PStudio::instance() == mine) PStudio::clearInstance();
    }
    if (projectManager) {
        if (MProject::instance() == projectManager) MProject::setInstance(nullptr);
        projectManager->release();
        projectManager = nullptr;
    }
    if (workerThread) {
        if (FWorkerThread::getDefaultWorker() == workerThread) FWorkerThread::setDefaultWorker(nullptr);
        // Never deleted under a running job: the worker goes when its last job returned.
        workerThread->stopAndDelete();
        workerThread = nullptr;
    }
    if (transport) {
        transport->release();
        transport = nullptr;
    }
    if (projectFilters) {
        projectFilters->shutdown();
        projectFilters->release();
        projectFilters = nullptr;
    }
    // Last: what went before may still have taken its preferences out.
    if (preferences) {
        if (GPreferenceManager::instance() == preferences) GPreferenceManager::install(nullptr);
        preferences->release();
        preferences = nullptr;
    }
}

tresult PSequencerApplication::queryInterface(const TUID& iid, void** obj) {
    if (iid == ISkinConditionQuery::iid) {
        addRef();
        *obj = static_cast<ISkinConditionQuery*>(&skinConditionQuery);
        return kResultOk;
    }
    if (iid == IHostContextLookup::iid) {
        addRef();
        *obj = static_cast<IHostContextLookup*>(&hostContextLookup);
        return kResultOk;
    }
    return GApplication::queryInterface(iid, obj);
}

tresult PSequencerApplication::SkinConditionQuery::queryInterface(const TUID& iid, void** obj) {
    return owner.queryInterface(iid, obj);
}

bool PSequencerApplication::SkinConditionQuery::isConditionMissing(const char8* name) {
    UIWizard* wizard = UIWizard::current();
    return !wizard || !wizard->isConditionDefined(name);
}

tresult PSequencerApplication::HostContextLookup::queryInterface(const TUID& iid, void** obj) {
    return owner.queryInterface(iid, obj);
}

int32 PSequencerApplication::HostContextLookup::getMainViewId(const char8* name) {
    if (!name) return -1;
    if (std::strcmp(name, "project") == 0) return kProjectViewId;
    if (std::strcmp(name, "mixer") == 0) return kMixerViewId;
    return -1;
}

void PSequencerApplication::knobModeChanged(int32 mode) {
    GApplication::knobModeChanged(mode);
    PluxEditController::setKnobMode(mode);
    if (PluxPlugInfoManager* catalogue = PluxPlugInfoManager::instance()) catalogue->broadcastKnobMode();
}

int32 PSequencerApplication::handleMessage(FMessage* message) {
    if (!message) return 0;
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (interpret || message->isMessage(GAction::kCanInterpretMessage)) {
        if (auto* action = dynamic_cast<GAction*>(message->getObject(GAction::kActionAttribute)))
            if (int32 answer = interpretCommand(*action, interpret)) return answer;
        return GApplication::handleMessage(message);
    }
    if (message->isMessage(UController::kIdleMessage)) {
        if (isAutoSaveEnabled())
            autoSaveCheck();
        else if (UController* controller = getController())
            controller->removeIdleListener(this);
        return 1;
    }
    if (message->isMessage(IApplicationServices::kOpenFileMessage)) {
        // The posted repeat of an open that met a busy project manager. A "ProjectDir" that is
        // not a path makes the open fail rather than open the file without its folder.
        CmObject* pathObject = message->getObject("Path");
        CmObject* folderObject = message->getObject(IApplicationServices::kProjectFolderKey);
        FNPath* path = castToFNPath(pathObject);
        FNPath* folder = castToFNPath(folderObject);
        if (path && (!folderObject || folder)) openFile(path, folder);
        return 1;
    }
    if (message->isMessage("StartupAction")) {
        // The open-options choice: 0 a new project, 1 the given recent path or, without one,
        // the file selector.
        const int64 type = message->getInt("Type");
        if (type == 0) {
            newDocument(0);
        } else if (type == 1) {
            if (FNPath* path = castToFNPath(message->getObject("Path"))) {
                FNPath copy(*path);
                openDocument(&copy, 0);
            } else {
                openDocument(nullptr, 0);
            }
        }
        return 1;
    }
    return GApplication::handleMessage(message);
}

int32 PSequencerApplication::interpretCommand(GAction& action, bool execute) {
    const String categoryText(action.getCategory());
    const char8* category = categoryText.text8();
    if (isSameText(category, PerformanceAnalyser::kCommandCategory)) {
        if (!execute) return 1;
        const String nameText(action.getName());
        const char8* name = nameText.text8();
        PerformanceAnalyser& analyser = PerformanceAnalyser::instance();
        if (isSameText(name, PerformanceAnalyser::kTriggerExportCommand)) return analyser.start() ? 1 : -1;
        if (isSameText(name, PerformanceAnalyser::kExportSettingsCommand))
            return analyser.configure() ? 1 : -1;
        return -1;
    }
    return 0;
}

const String& PSequencerApplication::getProductTitle() const {
    String& title = productTitle();
    title = getName();
    title.append(u" 2");
    return title;
}

void PSequencerApplication::setFeatureValues(const EditionRow* table, int32 count) {
    UApplication::loadEditionTable(table, count);
}

int32 PSequencerApplication::getEditionLimit(const char8* name) {
    FTaggedValue value;
    if (!name || EditionStore::getEditionValue(name, value) != 0) return 0;
    if (value.getKind() == FTaggedValue::kInteger) {
        const int64 number = value.value.intValue;
        if (number < 0) return INT32_MAX;
        return number > INT32_MAX ? INT32_MAX : static_cast<int32>(number);
    }
    if (value.getKind() == FTaggedValue::kFloat) {
        const double number = value.value.floatValue;
        // A value the integer cannot hold counts as the nearest limit; NaN as none.
        if (std::isnan(number)) return 0;
        if (number < 0) return INT32_MAX;
        if (number >= static_cast<double>(INT32_MAX)) return INT32_MAX;
        return static_cast<int32>(number);
    }
    return 0;
}

bool PSequencerApplication::handleKey(const UKeyCode& key) {
    if (key.virtualKey == UKeyCode::kF1 && key.modifiers == 0) {
        // The help key is taken even when no help link opens, so it never reaches a command.
        if (helpUrlMenu) helpUrlMenu->handleKey(key);
        return true;
    }
    return GApplication::handleKey(key);
}

bool PSequencerApplication::onActivate(bool active) {
    GApplication::onActivate(active);
    return true;
}

bool PSequencerApplication::canQuit(int32 reason) {
    (void)reason;
    if (PStudio* current = PStudio::instance()) {
        FMessage quitting("Quitting");
        current->handleMessage(&quitting);
    }
    return true;
}

bool PSequencerApplication::ProgramFolderProvider::getBaseFolder(FNPath& folder) {
    return folder.setStandardFolder(FNPath::kProgramFolder, nullptr, false);
}

namespace {

// A documentation entry's condition holds while the skin defines it.
class SkinHelpConditions : public IHelpConditions {
public:
    bool holds(const char8* condition) override {
        UIWizard* wizard = UIWizard::instance();
        return wizard && condition && wizard->isConditionDefined(condition);
    }
};

} // namespace

void PSequencerApplication::loadHelpMap() {
    if (!helpUrlMenu)
        helpUrlMenu = new LinkCollectionMenuController(kHelpUrlFirstCommand, &programFolderProvider);
    FNPath path(u"help-urls.xml", FNPath::kProgramFolder, FPath::kFile, u"help");
    helpUrlMenu->loadLinks(path);
    // The help map of the windows' help keys (F1) and the documentation list, whose conditional
    // entries are offered when the skin defines their condition.
    setSplashText(u"Help System");
    UOnlineHelp::loadHelpMap();
    if (UOnlineHelp* help = UOnlineHelp::instance()) {
        FNPath list(u"helpdocuments.xml", FNPath::kProgramFolder, FPath::kFile,
                    UOnlineHelp::kDocumentationFolderName);
        SkinHelpConditions conditions;
        help->loadDocumentationList(&list, &conditions);
    }
    // The extended tooltips of the UI language, from the documentation folder.
    if (UToolTipHandler* tips = UToolTipHandler::instance(true)) {
        FNPath documentation(UOnlineHelp::kDocumentationFolderName, FNPath::kProgramFolder, FPath::kFolder);
        tips->loadTips(documentation);
        UToolTipHandler::installSpyIfAsked();
    }
}
