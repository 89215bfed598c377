// `PMarrickLiveApplication`: construction with the live product's switches, start-up and
// post-start, the main window, the housekeeping timer, the record listener, timecode alignment,
// the global edit mode, the version tests and the take count root. The document operations are in
// pmarrickliveapplicationdocuments.cpp.

#include "sequencer/app/application/pmarrickliveapplication.h"

#include "sequencer/app/application/peditcontrollermode.h"
#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rlmtccontroller.h"
#include "sequencer/app/live/rlrecordfolderprompt.h"
#include "sequencer/app/live/rlrecordnamehandler.h"
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/app/live/rlrecordpaneltoggler.h"
#include "sequencer/app/live/skin/liveskin.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/projectfilterregistry.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackeventpreferences.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/tmtcreader.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/controls/lists/uservicetabledef.h"
#include "sequencer/ui/dialogs/ufileselectorwindow.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"
#include "sequencer/win/applicationentry.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Asks the user before a project records into a folder outside its own folder.
RLRecordFolderPrompt recordFolderQuestion;

// The window shown while no main window view can be built: the product's name. Its close leaves
// the quit to the housekeeping timer, which ends the program once no window is open.
class FallbackWindow : public UDocWindow {
public:
    FallbackWindow(const URect& frame, const char16* title) : UDocWindow(frame, 0, title) {}
};

} // namespace

//------------------------------------------------------------------------------------------------
// Construction

PMarrickLiveApplication::PMarrickLiveApplication() : PSequencerApplication(kProductName) {
    // Media files the live program deletes go to the trash, and emptying a pool's Trash asks no
    // question.
    PPool::setLiveFlag(true);
    // A plain click in a value box or a time control starts typing.
    UValueBox::setMouseMode(UValueBox::kTextInputOnClick);
    takeCounter = new RLTakeCountHolder;
    if (isStartBlocked()) return;
    if (MProject* manager = MProject::instance()) {
        manager->addListener(&projectReadWatcher);
        watchedManager = manager;
    }
    applyLiveSwitches();
}

void PMarrickLiveApplication::applyLiveSwitches() {
    setShowSavingNotification(true);
    setUsePoolCacheFile(false);
    // The live default is set directly: a stored "Auto Save State" read at start-up still wins.
    autoSaveEnabled = false;
    if (UIWizard* wizard = UIWizard::instance()) {
        wizard->addCondition(kSkinCondition);
        wizard->addCondition(kLiveSkinCondition);
    }
    if (GCommandManager* commands = GCommandManager::instance()) {
        // The built-in key commands are always used; tables other components register during
        // start-up are ignored until the post-start lifts the lock.
        commands->setUsesDefaultsHooks(false);
        commands->setLocked(true);
    }
    // The product's channel layouts: audio channels with one send, input and output channels
    // without inserts or sends.
    PLUXChannel::installChannelSetups();
    switchesApplied = true;
}

PMarrickLiveApplication::~PMarrickLiveApplication() {
    if (RLAudioPortHandler* handler = RLAudioPortHandler::instance(false)) handler->setPortListening(false);
    if (listenedTransport && TGTransport::getTransport() == listenedTransport)
        listenedTransport->removeListener(&recordListener);
    listenedTransport = nullptr;
    if (watchedManager && MProject::instance() == watchedManager)
        watchedManager->removeListener(&projectReadWatcher);
    watchedManager = nullptr;
    if (PMixerChannel::getPropertyProvider() == &channelProperties)
        PMixerChannel::setPropertyProvider(nullptr);
    if (housekeepingTimer) {
        housekeepingTimer->stop();
        housekeepingTimer->release();
        housekeepingTimer = nullptr;
    }
    if (mainController) {
        mainController->release();
        mainController = nullptr;
    }
    if (mtcController) {
        // The transport device keeps the controller's value interface without a reference.
        if (TransportDevice* transportDevice = TransportDevice::getInstance())
            transportDevice->removeValueProvider(mtcController->getValueLookup());
        mtcController->release();
        mtcController = nullptr;
    }
    if (recordNameHandler) {
        recordNameHandler->release();
        recordNameHandler = nullptr;
    }
    if (takeCounter) {
        takeCounter->release();
        takeCounter = nullptr;
    }
    if (dialogWindowsShown) {
        UFileSelectorWindow::uninstall();
        if (recordFolderPrompt() == &recordFolderQuestion) setRecordFolderPrompt(nullptr);
        UModalDialog::setShowsWindows(false);
    }
    if (switchesApplied && UApplication::instance() == this) {
        // The process-wide switches go back, so that nothing made after this object sees them.
        if (GCommandManager* commands = GCommandManager::instance()) commands->setLocked(false);
        if (UIWizard* wizard = UIWizard::current()) {
            wizard->removeCondition(kSkinCondition);
            wizard->removeCondition(kLiveSkinCondition);
        }
        PLUXChannel::clearInstalledChannelSetups();
        PArrangement::setLiveMode(false);
        EditControllerMode::setLive(false);
        if (postStartSwitchesApplied)
            PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkGroups);
        if (TGTransport* transport = TGTransport::getTransport()) transport->setKeepCycleOnRecord(true);
    }
}

PMarrickLiveApplication* PMarrickLiveApplication::instance() {
    UApplication* application = UApplication::instance();
    return application && application->isTypeOf("PMarrickLiveApplication")
               ? static_cast<PMarrickLiveApplication*>(application)
               : nullptr;
}

tresult PMarrickLiveApplication::queryInterface(const TUID& iid, void** obj) {
    if (iid == ISkinConditionQuery::iid) {
        addRef();
        *obj = static_cast<ISkinConditionQuery*>(&conditionQuery);
        return kResultOk;
    }
    return PSequencerApplication::queryInterface(iid, obj);
}

bool PMarrickLiveApplication::isConditionMissing(const char8* name) {
    if (name && std::strcmp(name, kExpansionKitCondition) == 0)
        return isEditionValueOff(EditionKey::kAppFeatureDrums);
    return getSkinConditionQuery()->isConditionMissing(name);
}

void PMarrickLiveApplication::loadEditionTable() {
    setFeatureValues(EditionStore::kProductTable, EditionStore::kProductTableCount);
}

//------------------------------------------------------------------------------------------------
// Start-up

bool PMarrickLiveApplication::startup() {
    if (isStartBlocked()) return false;
    // Alerts, dialogs and the file selector show their windows from now on.
    UModalDialog::setShowsWindows(true);
    UFileSelectorWindow::install();
    UServiceTableDef::install();
    setRecordFolderPrompt(&recordFolderQuestion);
    dialogWindowsShown = true;
    // The view classes the program's skin names, before the skin loads.
    LiveSkin::registerViewClasses();
    if (RLAudioPortHandler* handler = RLAudioPortHandler::instance(true)) {
        if (FDefaultPool* pool = FDefaultPool::instance()) {
            // Once per handler, also when a second application starts in the same process.
            pool->removeAutoSaver(handler);
            pool->addAutoSaver(handler);
        }
    }
    if (!PSequencerApplication::startup()) return false;
    UValueBox::registerMouseModePreference();
    if (UIWizard* wizard = UIWizard::instance()) {
        wizard->addCondition(kSkinCondition);
        wizard->addCondition(kLiveSkinCondition);
    }
    // A take started during a cycle pass runs on straight through the right locator.
    if (TGTransport* transport = TGTransport::getTransport()) transport->setKeepCycleOnRecord(false);
    if (PluxDeck* deck = PluxDeck::instance()) {
        deck->setAutoMonitoringMode(PluxDeck::kMonitorTapemachine);
        deck->setFlag(PluxDeck::kLiveMode, true);
    }
    PArrangement::setLiveMode(true);
    EditControllerMode::setLive(true);
    setupMeterColours();
    return true;
}

void PMarrickLiveApplication::postStartup() {
    if (FServiceManager* services = FServiceManager::create(true)) {
        bool known = false;
        for (int32 index = 0; index < services->countCategories(); ++index) {
            FServiceCategory* category = services->getCategory(index);
            if (category && category->name == ConstString(kServiceCategory)) known = true;
        }
        if (!known) services->addCategory(kServiceCategory, nullptr);
    }
    if (GCommandManager* commands = GCommandManager::instance()) commands->setLocked(false);

    PSequencerApplication::postStartup();

    if (!recordNameHandler) recordNameHandler = new RLRecordNameHandler;
    if (!mtcController) mtcController = new RLMtcController;
    applyTransportSwitches();
    if (!housekeepingTimer) housekeepingTimer = Timer::create(&timerCallback, kHousekeepingInterval);
    if (TGTransport* transport = TGTransport::getTransport()) {
        if (transport != listenedTransport && transport->addListener(&recordListener))
            listenedTransport = transport;
    }
    if (ProjectFilterRegistry* filters = getProjectFilterRegistry()) filters->setLive(true);
    if (PStudio* studio = PStudio::instance()) studio->setKeepPortRegistry(true);
    applyMixerSwitches();
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        int32 stored = 0;
        if (pool->getInt(TrackEventPreferences::kEditSection, kGlobalEditModeKey, stored))
            setGlobalEditMode(stored != 0);
    }
    createMainWindow();
    // An edit of one of several selected channels is an edit of all of them.
    PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected);
    postStartSwitchesApplied = true;
}

void PMarrickLiveApplication::applyTransportSwitches() {
    TransportDevice* device = TransportDevice::getInstance();
    if (!device) return;
    // A detected frame rate is adopted and a running take survives sync going off; standing code
    // does not hold the lock.
    device->changeTimecodeFlags(ITransportDevice::kTimecodeAdoptsFrameRate |
                                    ITransportDevice::kTimecodeKeepsTake,
                                ITransportDevice::kTimecodeHoldsWhileStanding);
    // The live product follows no timecode source: the settings say "None".
    device->setSyncSource(nullptr);
    if (mtcController) device->addValueProvider(mtcController->getValueLookup());
}

void PMarrickLiveApplication::applyMixerSwitches() {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (!mixer) return;
    // The mixer keeps its node flag 0x200 (state kept in the project): its section of the project
    // file is the project's only record of its input and output channels, their device busses and
    // the output channels' faders, so a saved project without it would no longer be whole.
    if (UValue* hold = mixer->getParameterValue(PLUXMixerDevice::kTagMeterHold)) hold->setValue(1);
    if (UValue* fast = mixer->getParameterValue(PLUXMixerDevice::kTagMeterFast)) fast->setValue(1);
}

//------------------------------------------------------------------------------------------------
// The main window

UWindow* PMarrickLiveApplication::createMainWindow() {
    if (!mainController) {
        // The controller takes over the reference on the handler it is given.
        if (recordNameHandler) recordNameHandler->addRef();
        mainController = new RLMainController(recordNameHandler);
    }
    // A channel strip asks the main controller for what its own lookups do not know.
    PMixerChannel::setPropertyProvider(&channelProperties);
    UWindow* window = nullptr;
    if (UView* view = createMainWindowView(mainController)) {
        if (view->isTypeOf("UBaseView")) static_cast<UBaseView*>(view)->setViewFlags(0x20000000, true);
        // The window opens at the view's own size and then takes the desktop's work area, so the
        // view's attach flags lay its content out on the new size.
        URect frame(view->getFrameRect());
        frame.rect.moveTo(FPoint{0, 0});
        view->setAttach(UView::kAttachAll);
        auto* documentWindow = new UDocWindow(frame, 0, getTitle().text16());
        documentWindow->setController(mainController->getController());
        // The window takes over the reference the template's view came with.
        if (!documentWindow->addSubView(view)) view->release();
        if (documentWindow->open()) {
            window = documentWindow;
            URect workArea;
            if (UDesktop* desktop = UDesktop::instance()) {
                if (!desktop->getMonitorRect(0, workArea, true)) desktop->getScreenRect(workArea);
            }
            if (!workArea.rect.isEmpty()) {
                window->setPosition(UPoint(workArea.rect.left, workArea.rect.top));
                window->setSize(UPoint(workArea.rect.getWidth(), workArea.rect.getHeight()));
            }
        } else {
            documentWindow->release();
        }
    }
    if (!window) window = openFallbackWindow();
    if (window) {
        if (UDesktop* desktop = UDesktop::instance()) desktop->setMainWindow(window);
        mainController->updateTitle(window);
    }
    return window;
}

UView* PMarrickLiveApplication::createMainWindowView(RLMainController* controller) {
    UIWizard* wizard = UIWizard::instance();
    if (!wizard || !controller) return nullptr;
    return wizard->createViewFromTemplate(kMainWindowTemplate, controller->getController());
}

UWindow* PMarrickLiveApplication::openFallbackWindow() {
    URect frame;
    frame.rect = FRect{80, 80, 80 + kWindowWidth, 80 + kWindowHeight};
    auto* window = new FallbackWindow(frame, getTitle().text16());
    URect viewFrame;
    viewFrame.rect = FRect{0, 0, kWindowWidth, kWindowHeight};
    auto* view = new ULabel(viewFrame, kProductName, 0, 0);
    view->setAttach(UView::kAttachAll);
    window->addSubView(view);
    if (mainController) window->setController(mainController->getController());
    // An open window holds itself (its close releases it); one that cannot open goes at once.
    if (!window->open()) {
        window->release();
        return nullptr;
    }
    return window;
}

bool PMarrickLiveApplication::setupMeterColours() {
    return EditorHooks::installLiveMeterColours();
}

FUnknown* PMarrickLiveApplication::ChannelProperties::getChannelObject(const char8* name,
                                                                       FUnknown* requester) {
    return owner.mainController ? owner.mainController->getChannelObject(name, requester) : nullptr;
}

UValue* PMarrickLiveApplication::ChannelProperties::getChannelValue(const char8* name) {
    return owner.mainController ? owner.mainController->getChannelValue(name) : nullptr;
}

bool PMarrickLiveApplication::ChannelProperties::hasChannelCondition(const char8* name) {
    return owner.mainController && owner.mainController->hasChannelCondition(name);
}

RLMainController* PMarrickLiveApplication::getMainController() const {
    if (mainController) mainController->addRef();
    return mainController;
}

void PMarrickLiveApplication::setMainController(RLMainController* controller) {
    if (controller == mainController) return;
    if (controller) controller->addRef();
    if (mainController) mainController->release();
    mainController = controller;
}

TakeCount& PMarrickLiveApplication::getTakeCounter() {
    return takeCounter->getCounter();
}

//------------------------------------------------------------------------------------------------
// Recording

bool PMarrickLiveApplication::onDropIn() {
    // The transport's thread: the work is done when the message is delivered on the main thread.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(static_cast<CmObject*>(this), new FMessage(kDropInMessage));
    return true;
}

bool PMarrickLiveApplication::onDropOut() {
    setSaveAfterRecording(true);
    if (takeCounter) takeCounter->takeEnded();
    return true;
}

void PMarrickLiveApplication::handleDropIn() {
    syncToTimecode(false, false);
    if (PLUXRecorder* recorder = PLUXRecorder::instance()) {
        if (recorder->isAnyChannelRecording()) return;
    }
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (!mixer) return;
    UValue* count = mixer->getValue(PLUXMixerDevice::kRecordEnableCountName);
    // Counted only at the mixer's idle pass: a count made just now, or one an arming since the
    // last pass has not reached, would arm every track over the user's choice.
    mixer->recountRecordEnable();
    if (count && count->getValue() == 0) mixer->setAllRecordEnable(true);
}

bool PMarrickLiveApplication::isTransportRunning() const {
    TransportDevice* transport = TransportDevice::getInstance();
    return transport && transport->isRunning();
}

bool PMarrickLiveApplication::isRecorderBusy() const {
    if (PluxDeck* deck = PluxDeck::instance()) {
        if (deck->isRecordingInProgress()) return true;
    }
    PLUXRecorder* recorder = PLUXRecorder::instance();
    if (!recorder) return false;
    return recorder->isAnyChannelRecording() || recorder->countPendingRequests() > 0 ||
           PLUXRecorder::countPendingStops() > 0;
}

//------------------------------------------------------------------------------------------------
// Housekeeping

void PMarrickLiveApplication::onTimer(Timer* timer) {
    if (!timer || timer != housekeepingTimer) return;
    housekeepingTick();
}

void PMarrickLiveApplication::housekeepingTick() {
    UDesktop* desktop = UDesktop::instance();
    UController* controller = UController::instance();
    if (desktop && desktop->getModalCount() > 0) return;
    if (isQuitRequested()) return;
    if (controller && (controller->isQuitting() || controller->isIdleSuspended())) return;

    renewRecordFilesAfterTake();
    saveAfterRecordingStep();

    if (!desktop || !controller) return;
    if (desktop->getWindowCount() > 0) {
        int32 closed = 0;
        for (int32 index = 0; index < desktop->getWindowCount(); ++index) {
            UWindow* window = desktop->getWindowAt(index);
            if (window && !window->isWindowOpen()) ++closed;
        }
        if (closed == desktop->getWindowCount()) desktop->closeAllWindows();
    }
    if (desktop->getWindowCount() == 0) controller->quit();
}

void PMarrickLiveApplication::endSessionNow() {
    if (RLMainController* main = getMainController()) {
        RLRecordPanelToggler* toggler = main->getRecordPanelToggler();
        if (RLRecordPanelController* panel = toggler ? toggler->getPanel() : nullptr) {
            UValueContainer* values = panel->getValues();
            if (panel->isLocked()) values->toggleValue(RLRecordPanelController::kTagLock);
            if (values->getIntValue(RLRecordPanelController::kTagRecord) != 0)
                values->toggleValue(RLRecordPanelController::kTagRecord);
        }
        main->release();
    }
    if (TGTransport* engine = TGTransport::getTransport()) engine->stop();
    // The idle step moves what the stop started (the drop-out, the recorder's file ends, the
    // mixer's pass); nothing of the display is read.
    constexpr int32 kStepMilliseconds = 10;
    constexpr int32 kMaximumSteps = 3000;
    bool finished = false;
    for (int32 step = 0; step < kMaximumSteps && !finished; ++step) {
        if (UController* ui = UController::instance()) ui->idle(false);
        finished = saveAfterRecordingStep() ||
                   (!isSaveAfterRecordingPending() && !isTransportRunning() && !isRecorderBusy());
        if (!finished) waitMilliseconds(kStepMilliseconds);
    }
    // The take files keep what their last size update wrote (at most 2 s old); the user must know
    // that the end was not clean.
    if (!finished)
        std::fprintf(stderr,
                     "MarrickLive: the recording did not finish within %d s; the take files hold what "
                     "reached the disk and the project was not saved.\n",
                     kMaximumSteps * kStepMilliseconds / 1000);
    keepUnsavedChangesInBackups();
}

void PMarrickLiveApplication::keepUnsavedChangesInBackups() {
    // Saving may change the document list, so the projects are taken first.
    const std::vector<PArrangement*> projects = openProjectDocuments();
    for (PArrangement* document : projects) {
        if (!hasDocument(document)) continue;
        if (MRoot* root = document->getRoot()) {
            if (root->isLoading() || root->isClosing()) continue;
        }
        // What the Quit question would have asked about.
        if (!document->hasChanges(false)) continue;
        const String& title = document->GDocument::getTitle();
        const std::string name = utf16ToUtf8(title.text16(), static_cast<int32>(title.length()));
        FNPath* base = getBackupPath(document, 0);
        if (!base) {
            // The project's own file is a backup copy: writing beside it could replace it.
            std::fprintf(stderr,
                         "MarrickLive: the unsaved changes of the project \"%s\" were lost; the project "
                         "is itself a backup copy.\n",
                         name.c_str());
            continue;
        }
        // The system's own form of the path, as the user finds the file.
        std::string where;
        if (!FNFileSystem::toNativePath(base, where)) {
            String path;
            base->getFullPath(path);
            where = utf16ToUtf8(path.text16(), static_cast<int32>(path.length()));
        }
        // After an automatic save with nothing changed since, the newest copy holds them already.
        const bool alreadyKept = !document->hasChanges(true) && FNFileSystem::instance()->fileExists(base);
        document->addRef();
        if (alreadyKept || writeBackupCopy(document, *base)) {
            std::fprintf(stderr,
                         "MarrickLive: the unsaved changes of the project \"%s\" are in the backup copy "
                         "\"%s\"; the project file was left as it was saved.\n",
                         name.c_str(), where.c_str());
        } else {
            const ConstString& failure = getProjectWriteFailure();
            std::string reason = utf16ToUtf8(failure.text16(), static_cast<int32>(failure.length()));
            std::replace(reason.begin(), reason.end(), '\n', ' ');
            std::fprintf(stderr,
                         "MarrickLive: the unsaved changes of the project \"%s\" could not be written to "
                         "the backup copy \"%s\" and were lost: %s\n",
                         name.c_str(), where.c_str(), reason.c_str());
        }
        document->release();
        base->release();
    }
    std::fflush(stderr);
}

bool PMarrickLiveApplication::renewRecordFilesAfterTake() {
    if (!takeCounter) return false;
    const int64 count = getTakeCounter().getTakeCount();
    if (namedTakeCount < 0) namedTakeCount = count;
    if (count == namedTakeCount) return false;
    // A file being written is never renewed: wait until the take has ended everywhere.
    TGTransport* transport = TGTransport::getTransport();
    if (isRecorderBusy() || (transport && transport->isRecording())) return false;
    namedTakeCount = count;
    renewPreparedRecordFiles();
    return true;
}

void PMarrickLiveApplication::renewPreparedRecordFiles() {
    if (PluxDeck* deck = PluxDeck::instance()) deck->refreshRecordFiles();
}

bool PMarrickLiveApplication::saveAfterRecordingStep() {
    if (!isSaveAfterRecordingPending()) return false;
    // Something still moves: a later tick tries again.
    if (isTransportRunning() || isProjectManagerBusy() || isRecorderBusy()) return false;
    GDocument* active = getActiveDocument();
    if (active && active->isTypeOf("PArrangement")) {
        auto* document = static_cast<PArrangement*>(active);
        MRoot* root = document->getRoot();
        if (root && document->hasChanges(false)) {
            // A root still being built or read waits for a later tick.
            if (!root->isQueueingChanges() || root->hasPendingUpdates()) return false;
            setSaveAfterRecording(false);
            return saveDocument(document, nullptr);
        }
    }
    setSaveAfterRecording(false);
    return false;
}

//------------------------------------------------------------------------------------------------
// Editing and timecode

void PMarrickLiveApplication::setGlobalEditMode(bool on) {
    globalEditMode = on;
    MProject* manager = MProject::instance();
    UDesktop* desktop = UDesktop::instance();
    UWindow* window = desktop ? desktop->getMainWindow() : nullptr;
    if (manager && manager->countProjects() > 0 && window) {
        FMessage message("Edit Groups Changed");
        window->handleMessage(&message);
    }
}

bool PMarrickLiveApplication::getGlobalEditMode() const {
    return globalEditMode;
}

void PMarrickLiveApplication::waitMilliseconds(int32 milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool PMarrickLiveApplication::syncToTimecode(bool checkOnly, bool force) {
    MProject* manager = MProject::instance();
    PArrangement* document = manager ? findDocumentOfRoot(manager->getActiveProject()) : nullptr;
    PStudio* studio = PStudio::instance();
    PDevice* device = studio ? studio->findDevice(TMtcReader::kDeviceName) : nullptr;
    if (!document || !device || !device->isTypeOf("TMtcReader")) return false;
    auto* reader = static_cast<TMtcReader*>(device);
    if (!force && !reader->isReceiving()) return false;
    if (checkOnly) return true;

    double time = 0.0;
    double reference = 0.0;
    RLMtcController::readSettledTimecode(
        *reader, [this](int32 milliseconds) { waitMilliseconds(milliseconds); }, time, reference);
    // The reader stamps each timecode with the transport's clock; the project start is reckoned
    // in project time.
    if (TGTransport* transport = TGTransport::getTransport())
        reference = transport->convertPosition(reference);
    PArrangeSetup* setup = document->getSetup();
    if (!setup) return true;
    double start = 0.0;
    if (RLMtcController::projectStartFor(time, reference, setup->start.convertTo(gSecondsDomain), start)) {
        // The transport shows the new start as its display offset.
        setup->start = TTime(gSecondsDomain, start);
        PArrangement::getSystem().setTransportTimeOffsets(setup->start, setup->start);
    }
    return true;
}

//------------------------------------------------------------------------------------------------
// Versions and the take count root

bool PMarrickLiveApplication::canReadVersion(const PAppVersion* version) const {
    return acceptsLiveVersion(version, getInternalVersion());
}

bool PMarrickLiveApplication::isCurrentVersion(const PAppVersion* version) const {
    return isCurrentLiveVersion(version, getInternalVersion());
}

bool PMarrickLiveApplication::writeExtraRoots(FXmlRootArchive& archive) {
    if (takeCounter) takeCounter->store(archive);
    return true;
}

bool PMarrickLiveApplication::readExtraRoots(FXmlRootArchive& archive) {
    return takeCounter && takeCounter->restore(archive);
}

//------------------------------------------------------------------------------------------------
// The program's entry

int applicationEntry() {
    // The settings folder's name comes before the application object, which reads it.
    PSequencerApplication::setSettingsName();
    auto* application = new PMarrickLiveApplication;
    application->run();
    PMarrickLiveApplication::releaseAfterRun(application);
    return 0;
}

void PMarrickLiveApplication::releaseAfterRun(PMarrickLiveApplication* application) {
    if (!application) return;
    // A message still posted to it (the quit's last steps post some) holds a reference: left
    // queued, the application would go only with the messenger's static destructor, after the
    // program's other globals (the skin's class registry among them) are gone.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<CmObject*>(application));
    application->release();
}
