/*
 * Runs the live product's main window: it keeps named child controllers and tagged values, and
 * exchanges the children that belong to a project as projects come and go. projectActivated builds
 * them for a root and attaches to it; closeProjectViews takes them down, on a close or before the
 * next build. handleMessage is the hub for idle steps, window messages and menu actions, answering
 * some itself and offering others to the children in order. The child list owns its references,
 * while the attached root, the roots waiting for removal and the bridge views are bare pointers
 * that must be cleared or checked before use.
 */
#include "sequencer/app/live/rlmaincontroller.h"

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/app/live/meterbridgeview.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlmeterviewcontroller.h"
#include "sequencer/app/live/rlportsettingscontroller.h"
#include "sequencer/app/live/rlrecordnamehandler.h"
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/app/live/rlrecordpaneltoggler.h"
#include "sequencer/app/live/rlsettingscontroller.h"
#include "sequencer/app/live/rlstartupcontroller.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/controls/menus/ucustommenubar.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

namespace {

const OneTimeProcedure projectWindowRemoval(true, &RLMainController::removeProjectWindowComponent,
                                            "RLMainController", 99);

// The "volume" value of the mixer's main output channel when it is a float value, else null.
UFloatValue* masterVolume() {
    // Each link in the chain may be missing, so callers must expect null: early in the start, for
    // instance, when there is no mixer device.
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    PLUXChannel* main = mixer ? mixer->getDefaultOutputChannel() : nullptr;
    UValue* value = main ? main->getNamedValue(PDeviceParameterName::kVolume) : nullptr;
    return value && value->isTypeOf("UFloatValue") ? static_cast<UFloatValue*>(value) : nullptr;
}

FMessage* makeMessage(const char8* id) {
    return new FMessage(id);
}

// A missing target answers 0, which differs from the refusal -1. closeProject depends on this:
// without a project editor its close request is not refused.
int32 sendControllerMessage(FController* target, const char8* id) {
    if (!target) return 0;
    FMessage* message = makeMessage(id);
    const int32 answer = target->handleMessage(message);
    message->release();
    return answer;
}

bool isBusy() {
    return PSequencerApplication::isProjectManagerBusy();
}

} // namespace

// Returns true whether or not a component was there to remove.
bool RLMainController::removeProjectWindowComponent() {
    FComponentRegistry& registry = FComponentRegistry::instance();
    FComponentDescription* description =
        registry.findComponent(kProjectWindowCategory, String(PArrangement::kWindowClass));
    // The registry removes by class id: only a component that has one of its own can go.
    if (description && description->getClassID().isValid() &&
        registry.findComponent(description->getClassID()) == description)
        registry.removeComponent(description->getClassID());
    return true;
}

// ---- Life ----

RLMainController::RLMainController(RLRecordNameHandler* names) : names(names) {
    // The names handler comes in with a reference that this object takes over: it is not counted
    // up here, yet the destructor releases it.
    values = new UValueContainer;
    values->addBoolValue(this, kTagHasActiveProject, "hasActiveProject")->setImmediateNotification(true);
    UValue* startup = values->addBoolValue(this, kTagShowOpenDocView, "showOpenDocView");
    startup->setImmediateNotification(true);
    startup->setValue(1);
    // Track view and meter view start as a pair with exactly one on; notify clears the one when
    // the other changes.
    values->addBoolValue(this, kTagTrackView, "trackView")->setValue(1);
    values->addBoolValue(this, kTagMeterView, "meterView");
    values->addBoolValue(this, kTagShowMeterBridge, "showMeterBridge")->setValue(1);

    // The values and these children must exist before registerEverywhere, which may call
    // projectActivated at once and so use both.
    setChild("startup", new RLStartupController(this));
    setChild(RLPortSettingsController::kChildName, new RLPortSettingsController);
    registerEverywhere();
}

// The copy does not call registerEverywhere and takes over neither the registered flag,
// followingRoot nor the toggler, though it does carry the attached pointer. Names, children and
// meter controllers are shared, each with a further reference, because both destructors release
// them.
RLMainController::RLMainController(const RLMainController& other)
    : FController(other), names(other.names), attached(other.attached), bridgeView(other.bridgeView),
      bigBridgeView(other.bigBridgeView), bridgeMeter(other.bridgeMeter),
      bigBridgeMeter(other.bigBridgeMeter), pendingClose(other.pendingClose) {
    if (names) names->addRef();
    // The values are cloned, not shared, so each controller keeps its own states. The clones must
    // then be pointed at this controller, or they would stay tied to the one they were copied
    // from.
    values = static_cast<UValueContainer*>(other.values->clone());
    for (int32 i = 0; i < values->countValues(); ++i)
        if (UValue* value = values->getValueAt(i)) value->setController(this, value->getTag(), false);
    for (const auto& [name, child] : other.children) {
        child->addRef();
        children.emplace_back(name, child);
    }
    if (bridgeMeter) bridgeMeter->addRef();
    if (bigBridgeMeter) bigBridgeMeter->addRef();
}

void RLMainController::registerEverywhere() {
    if (MProject* manager = MProject::instance()) manager->addListener(this);
    if (UController* ui = UController::instance()) ui->addIdleListener(this);
    registered = true;
    // A project that was active before this listener joined has sent its activation already, so it
    // is caught up on here.
    if (MProject* manager = MProject::instance())
        if (MRoot* active = manager->getActiveProject()) projectActivated(active->getRootInterface());
}

RLMainController::~RLMainController() {
    removeChild("record");
    // Only a controller that registered itself takes itself off again. A copy may hold the
    // attached pointer without listening to that root.
    if (registered) {
        if (MProject* manager = MProject::instance()) manager->removeListener(this);
        if (UController* ui = UController::instance()) ui->removeIdleListener(this);
        if (attached) {
            attached->removeRootListener(this);
            if (followingRoot) attached->removeDependent(this);
        }
    }
    releaseToggler();
    releaseBridgeViews();
    if (bridgeMeter) bridgeMeter->release();
    if (bigBridgeMeter) bigBridgeMeter->release();
    // The startup child keeps a raw pointer to this controller: it is told first.
    if (auto* startup = dynamic_cast<RLStartupController*>(getChild("startup")))
        startup->forgetMainController(this);
    for (auto& entry : children) entry.second->release();
    children.clear();
    values->release();
    if (names) names->release();
}

tresult RLMainController::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    // The project listener is one base among several, so the pointer handed out must be cast to
    // that very interface. It carries a new reference, which the caller has to release.
    if (iid == IProjectListener::iid) {
        addRef();
        *obj = static_cast<IProjectListener*>(this);
        return kResultOk;
    }
    return FController::queryInterface(iid, obj);
}

// ---- Children and values ----

void RLMainController::setChild(const char8* name, FController* child) {
    if (!child) return;
    // The list takes over the caller's reference, so a freshly made controller can be passed
    // straight in. A child of the same name is released and replaced in place, which keeps its
    // rank in the order in which messages are offered.
    for (auto& entry : children) {
        if (entry.first == name) {
            entry.second->release();
            entry.second = child;
            return;
        }
    }
    children.emplace_back(name, child);
}

void RLMainController::removeChild(const char8* name) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->first == name) {
            // The entry leaves the list before its reference is dropped, so code run by the
            // child's destruction no longer finds it here. The return is needed as well, since the
            // erase ends the life of the iterator.
            FController* child = it->second;
            children.erase(it);
            child->release();
            return;
        }
    }
}

// The pointer is lent without a reference: it can die with the next setChild or removeChild of
// that name, so keep it longer only with an addRef.
FController* RLMainController::getChild(const char8* name) const {
    for (const auto& entry : children)
        if (name && entry.first == name) return entry.second;
    return nullptr;
}

const char8* RLMainController::getChildName(int32 index) const {
    return index >= 0 && index < countChildren() ? children[size_t(index)].first.c_str() : nullptr;
}

int32 RLMainController::getValue(int32 tag) const {
    return values->getIntValue(tag);
}

void RLMainController::setPlugValue(int32 tag, int32 value) {
    if (UValue* found = values->findValueByTag(tag)) found->plugSetValueEdited(value);
}

UValue* RLMainController::findValue(const char8* name) {
    return values->findValue(name);
}

// The project condition is decided here alone, also when it is false. For other names the first
// child that says yes settles it.
bool RLMainController::checkCondition(const char8* name) {
    if (isSameText(name, RLSettingsController::kHasProjectCondition))
        return getValue(kTagHasActiveProject) > 0;
    for (const auto& entry : children)
        if (entry.second->checkCondition(name)) return true;
    return false;
}

// Children come before the base class, so a child's name hides an object of the same name there.
// The output channel is looked up anew at each call and may be null.
FUnknown* RLMainController::getObject(const char8* name) {
    if (!name) return nullptr;
    if (isSameText(name, "stereoOutChannel")) {
        PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
        PLUXChannel* main = mixer ? mixer->getDefaultOutputChannel() : nullptr;
        return main ? static_cast<FObject*>(main) : nullptr;
    }
    if (FController* child = getChild(name)) return static_cast<FObject*>(child);
    return FController::getObject(name);
}

UValue* RLMainController::getChannelValue(const char8* name) {
    if (!isSameText(name, RLPortSettingsController::kStereoModeValue)) return nullptr;
    FController* ports = getChild(RLPortSettingsController::kChildName);
    return ports ? ports->findValue(RLPortSettingsController::kStereoModeValue) : nullptr;
}

GActionProcessorBase* RLMainController::getActionProcessor() const {
    GApplication* application = GApplication::instance();
    return application ? application->getActionProcessor() : nullptr;
}

// ---- Views ----

UView* RLMainController::makeMeterBridge(UIViewElement* element, MeterBridgeView*& remembered,
                                         RLMeterViewController*& meter) {
    // The meter controller is made with the first bridge and reused for later ones, so it outlives
    // the view when the window is built again. Its reference belongs to the member passed in,
    // whereas the view is remembered as a bare pointer.
    if (!meter) meter = new RLMeterViewController(nullptr);
    auto* view = new MeterBridgeView(URect(element->getSizeRect()), PLUXMixerDevice::instance(),
                                     getController(), meter, MeterBridgeView::settingsOf(*element));
    view->setAttach(element->getAttach());
    // This link is also the proof of life for the remembered view: getMeterBridgeView and its big
    // counterpart return it only while the controller still points at it.
    meter->setView(view);
    remembered = view;
    return view;
}

// setChild takes over a reference, and the bridge member keeps its own, hence the addRef. With no
// bridge made yet, the child gets a controller without a view.
void RLMainController::attachMeterController(const char8* name, RLMeterViewController* meter) {
    if (meter) {
        meter->addRef();
        setChild(name, meter);
    } else {
        setChild(name, new RLMeterViewController(nullptr));
    }
}

void RLMainController::releaseBridgeViews() {
    // The remembered views are only compared by address, as they may be gone already. A controller
    // that shows some other view keeps it.
    for (RLMeterViewController* meter : {bridgeMeter, bigBridgeMeter})
        if (meter && (meter->getView() == bridgeView || meter->getView() == bigBridgeView))
            meter->setView(nullptr);
    bridgeView = nullptr;
    bigBridgeView = nullptr;
}

MeterBridgeView* RLMainController::getMeterBridgeView() const {
    // A bridge that goes tells its meter controller: that controller pointing at it means it lives.
    return bridgeMeter && bridgeView && bridgeMeter->getView() == bridgeView ? bridgeView : nullptr;
}

MeterBridgeView* RLMainController::getBigMeterBridgeView() const {
    return bigBridgeMeter && bigBridgeView && bigBridgeMeter->getView() == bigBridgeView ? bigBridgeView
                                                                                         : nullptr;
}

UView* RLMainController::makeMenuBar(UIViewElement* element) {
    // The application's menu bar, text buttons (or the skin's title bitmaps), no shown bar of
    // the window's own.
    auto* bar = new UCustomMenuBar(URect(element->getSizeRect()), nullptr, nullptr,
                                   element->getPropertyBool("titledbitmaps", false) ? 1 : 0,
                                   element->getPropertyInt("spacing", 0), true);
    bar->setActive(true);
    if (const UFont* font = element->getFont()) bar->setFont(*font);
    return bar;
}

// The two bridge names run through the same builder, each with its own pair of members. An unknown
// name gives null.
UView* RLMainController::createView(const char8* name, UIViewElement* element) {
    if (!name || !element) return nullptr;
    if (isSameText(name, "MenuBar")) return makeMenuBar(element);
    if (isSameText(name, kMeterBridgeView)) return makeMeterBridge(element, bridgeView, bridgeMeter);
    if (isSameText(name, kBigMeterBridgeView)) return makeMeterBridge(element, bigBridgeView, bigBridgeMeter);
    return nullptr;
}

// ---- Projects ----

void RLMainController::projectActivated(IRoot* rootInterface) {
    // The busses are brought up to date before the root is looked at, so this happens even when
    // the interface is no MRoot.
    RLAudioPortHandler::instance(true)->updateBusses(true);
    MRoot* root = castToMRoot(rootInterface);
    if (!root) return;

    // Reads back what beforeSave stored under the same key. If the attribute is missing or is no
    // number, the master volume stays as it is.
    if (FIntIDAttribute* stored = root->findAttribute(kMasterVolumeKey);
        stored && (stored->isFloat() || stored->isInteger()))
        if (UFloatValue* volume = masterVolume()) volume->setValueFloat(float(stored->getFloat()));
    // Both fades are switched on for each project that becomes active, whatever it had stored; the
    // other flags are kept.
    if (MAutoFadeSetting* fades = root->getAutoFadeSettings())
        fades->flags = int16(fades->flags | MAutoFadeSetting::kFadeIn | MAutoFadeSetting::kFadeOut);

    // The former project's children must go before new ones take their names. attached still names
    // the former root here, so if the project manager is busy, that is the root put on the waiting
    // list.
    closeProjectViews();

    int32 offset = kDefaultTimeScaleOffset;
    if (UIWizard* wizard = UIWizard::current())
        if (UIDescription* description = wizard->getDescription())
            description->findDefine(kTimeScaleOffsetDefine, offset);
    // Without editor hooks there is simply no "project" child; the record panel and meter views
    // are set up all the same.
    if (IEditorHooks* editors = EditorHooks::get())
        if (FController* project = editors->createProjectEditor(root, offset)) {
            project->setObject(static_cast<FObject*>(this), "main", false);
            setChild("project", project);
        }
    setChild("record", new RLRecordPanelController(names));
    attachMeterController("meterView", bridgeMeter);
    attachMeterController("bigMeterView", bigBridgeMeter);
    sendControllerMessage(getChild("project"), WindowMessage::kBeforeOpen);

    // Activating the attached root again rebuilds the views but must not register a second time.
    // For another root, the former one is left first, so its changes no longer arrive here.
    if (attached != root) {
        if (attached) {
            attached->removeRootListener(this);
            if (followingRoot) attached->removeDependent(this);
        }
        root->addDependent(this);
        followingRoot = true;
        root->addRootListener(this);
    }
    attached = root;
    // closeProjectViews has set this value to 0 above, so it can be raised only after the children
    // have been exchanged.
    values->setIntValue(kTagHasActiveProject, 1);
    updateTitle();
    // The project's channels exist now; the mixer told the bridges of them while the load kept
    // the idle step suspended, so they are built here rather than left for an idle step.
    for (MeterBridgeView* bridge : {getMeterBridgeView(), getBigMeterBridgeView()})
        if (bridge) bridge->rebuild();
}

void RLMainController::detachProject(MRoot* root) {
    root->removeRootListener(this);
    if (followingRoot) {
        root->removeDependent(this);
        followingRoot = false;
    }
    // The views close while attached still holds the root, because closeProjectViews reads it to
    // fill pendingClose. Only then is the pointer cleared.
    closeProjectViews();
    attached = nullptr;
}

void RLMainController::projectDeactivated(IRoot* rootInterface) {
    // The deactivation of a root other than the attached one is ignored, so a late report cannot
    // tear down the views of its successor.
    MRoot* root = castToMRoot(rootInterface);
    if (root && root == attached) detachProject(root);
}

void RLMainController::projectAdded(IRoot*) {
    values->setIntValue(kTagShowOpenDocView, 0);
}

int32 RLMainController::mayRemoveProject(IRoot*) {
    return RLAudioPortHandler::isRecording() ? 1 : 0;
}

// Puts the mixer's main volume into the project, from where projectActivated restores it. Without
// a float volume value the stored attribute stays untouched.
void RLMainController::beforeSave(IRoot* rootInterface) {
    MRoot* root = castToMRoot(rootInterface);
    if (!root) return;
    if (UFloatValue* volume = masterVolume())
        root->setAttributeFloat(kMasterVolumeKey, volume->getValueFloat());
}

void RLMainController::closeProjectViews() {
    // Without the editors a project has no editor child, but its record panel and meter views
    // must go all the same.
    FController* project = getChild("project");
    if (!project && !getChild("record")) return;
    releaseToggler();
    if (project) {
        // This reference keeps the editor alive while it handles the message and is taken off the
        // list; it is dropped right after the removal.
        project->addRef();
        sendControllerMessage(project, WindowMessage::kBeforeClose);
    }
    // While the project manager is busy, the root is noted for the idle step, which tries to
    // remove it then. A root is noted once only, however often its views are closed.
    if (isBusy())
        if (MRoot* root = attached) {
            bool listed = false;
            for (MRoot* pending : pendingClose) listed = listed || pending == root;
            if (!listed) pendingClose.push_back(root);
        }
    if (project) {
        removeChild("project");
        project->release();
    }
    // composeTitle takes its project part from the "project" child, so the title is renewed after
    // that child has gone.
    updateTitle();
    values->setIntValue(kTagHasActiveProject, 0);
    removeChild("record");
    removeChild("meterView");
    removeChild("bigMeterView");
}

// Returns true when there is no project or it has been closed, and false when something refused.
// Callers such as the New and Quit actions must stop on false.
bool RLMainController::closeProject() {
    MProject* manager = MProject::instance();
    MRoot* root = manager ? manager->getActiveProject() : nullptr;
    if (!root) return true;
    // A close the project manager refuses (a take runs, a listener vetoes) has not happened: the
    // command that asked must not carry on as if it had.
    if (!manager->canRemoveProject(root)) return false;
    if (TGTransport* transport = TGTransport::getTransport(); transport && transport->isRecording())
        return false;
    // Only -1 is a refusal. The 0 of a missing editor lets the close go on.
    if (sendControllerMessage(getChild("project"), WindowMessage::kCloseRequest) == -1) return false;
    // The project's document goes before its views, and only when the application lets it go:
    // a changed project asks whether to save it while its views still show it, so no edit is
    // lost unasked and a Cancel leaves everything as it was. Its going takes the views along
    // (the project manager reports the removal); root may be gone after it.
    if (auto* application = dynamic_cast<PSequencerApplication*>(GApplication::instance()))
        if (PArrangement* document = application->findDocumentOfRoot(root))
            if (!application->closeDocument(document)) return false;
    // If the document's going has already taken the views along, this call finds neither a project
    // nor a record child and returns at once.
    closeProjectViews();
    // The next project starts in the track view with its meter bridge shown, whatever was chosen
    // for this one.
    setPlugValue(kTagTrackView, 1);
    setPlugValue(kTagShowMeterBridge, 1);
    return true;
}

String RLMainController::composeTitle() {
    String title;
    if (UController* ui = UController::instance()) ui->getApplicationName(title);
    if (FController* project = getChild("project"))
        if (IEditorHooks* editors = EditorHooks::get()) editors->appendTitle(project, title);
    return title;
}

void RLMainController::updateTitle(UWindow* window) {
    // The window may be registered under this object or under getController(), so both are tried.
    // At kBeforeOpen the caller passes the window itself.
    if (!window)
        if (UDesktop* desktop = UDesktop::instance()) {
            window = desktop->findWindowByController(static_cast<FObject*>(this));
            if (!window) window = desktop->findWindowByController(getController());
        }
    if (!window) return;
    const String title = composeTitle();
    window->setTitle(title.text16());
}

// ---- Messages ----

int32 RLMainController::sendToChildren(FMessage* message) {
    // A child may leave the list while it handles the message: work on a copy with references.
    std::vector<FController*> targets;
    for (const auto& entry : children) {
        entry.second->addRef();
        targets.push_back(entry.second);
    }
    // The first child that handles it ends the round; else the first other answer counts.
    int32 answer = 0;
    bool handled = false;
    for (FController* child : targets) {
        if (!handled) {
            const int32 result = child->handleMessage(message);
            handled = result == 1;
            // Children answering 0, -1, 1 give 1; children answering 0, -1, 0 give -1. A later
            // answer replaces an earlier one only if that was 0 or the later one is 1.
            if (handled || answer == 0) answer = result;
        }
        // Each copied entry holds a reference, so it is dropped also for children that were no
        // longer asked.
        child->release();
    }
    return answer;
}

// Serves both the query whether an action is possible and its execution, told apart by execute.
// The query must change nothing, so projects are closed only when execute is true. 1 means
// possible or done, -1 refused.
int32 RLMainController::interpretFileAction(FMessage* message, bool execute) {
    auto* action = dynamic_cast<GAction*>(message->getObject(GAction::kActionAttribute));
    if (!action) return -1;
    if (action->getCategory() == ConstString("File")) {
        const String name(action->getName());
        const char8* command = name.text8();
        // Close is settled here and does not reach the children. It is possible when a project is
        // active and no recording runs.
        if (isSameText(command, "Close")) {
            if (RLAudioPortHandler::isRecording()) return -1;
            if (execute) return closeProject() ? 1 : -1;
            MProject* manager = MProject::instance();
            return manager && manager->getActiveProject() ? 1 : -1;
        }
        // The old project must be closed before a child creates the new one. If the close is
        // refused, the children do not see the action.
        if (isSameText(command, "New") && execute) {
            if (!closeProject()) return -1;
            values->setIntValue(kTagShowOpenDocView, 0);
        }
        // The query says no during a recording; the execution leaves that test to closeProject,
        // which refuses by itself.
        if (isSameText(command, "Quit")) {
            if (execute && !closeProject()) return -1;
            if (!execute && RLAudioPortHandler::isRecording()) return -1;
        }
    }
    // Every other action, and New and Quit once vetted: the children in order.
    return sendToChildren(message);
}

int32 RLMainController::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UController::kIdleMessage)) {
        if (MProject* manager = MProject::instance()) {
            // Collects the roots whose removal was refused again; they are tried at the next idle
            // step. Roots that were removed now or have left the project list drop out.
            std::vector<MRoot*> still;
            // A root that left the list meanwhile is done with (and may be gone): only its
            // address is compared.
            for (MRoot* root : pendingClose)
                if (manager->getProjects().containsIdentical(root) && !manager->removeProject(root))
                    still.push_back(root);
            pendingClose.swap(still);
        }
        // Brings the open-document view back once no project is attached and the manager is idle.
        // A modal dialog postpones it to a later idle step.
        if (getValue(kTagShowOpenDocView) == 0 && !attached && !isBusy()) {
            UDesktop* desktop = UDesktop::instance();
            if (!desktop || !desktop->isModal()) values->setIntValue(kTagShowOpenDocView, 1);
        }
        // The children get their idle step too, but their answers do not count: the message is
        // reported as handled.
        sendToChildren(message);
        return 1;
    }
    if (message->isMessage(WindowMessage::kBeforeOpen)) {
        CmObject* window = message->getObject(WindowMessage::kWindowAttribute);
        // A missing window, or an object of another kind, becomes null, and updateTitle then looks
        // for the window itself.
        updateTitle(window && window->isTypeOf("UWindow") ? static_cast<UWindow*>(window) : nullptr);
        return 1;
    }
    if (message->isMessage(WindowMessage::kBeforeClose)) {
        // The own window closes: its bridge views go with it.
        CmObject* window = message->getObject(WindowMessage::kWindowAttribute);
        if (window && window->isTypeOf("UWindow")) {
            FUnknown* owner = static_cast<UWindow*>(window)->getController();
            if (owner == static_cast<FObject*>(this) || owner == getController()) releaseBridgeViews();
        }
        return sendToChildren(message);
    }
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (interpret || message->isMessage(GAction::kCanInterpretMessage))
        return interpretFileAction(message, interpret);
    if (message->isMessage(WindowMessage::kCloseRequest)) {
        // With a project open, the request closes that project and the window stays, whatever
        // closeProject answered. Only a further request, with nothing attached, can close the
        // window, unless a child answers -1.
        if (attached) {
            closeProject();
            return -1;
        }
        for (const auto& entry : children)
            if (entry.second->handleMessage(message) == -1) return -1;
        return 1;
    }
    if (message->isMessage("MsgStartupPerform")) {
        values->setIntValue(kTagShowOpenDocView, 0);
        return 1;
    }
    // Answers -1 when no track of the attached project is connected to the channel. A found track
    // gives 1 even if there is no editor to select it in.
    if (message->isMessage("MsgSelectChannel")) {
        MTrackEvent* track = findTrackOfChannel(message->getObject("Channel"));
        if (!track) return -1;
        if (FController* project = getChild("project"))
            if (IEditorHooks* editors = EditorHooks::get()) editors->selectOnlyTrack(project, track);
        return 1;
    }
    return sendToChildren(message);
}

void RLMainController::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    // The root reports many kinds of change. Only one that touches the track list leads to a new
    // bus assignment, so that tracks and busses pair up again.
    if (attached && sender == static_cast<CmObject*>(attached)) {
        MDataNode* tracks = attached->getDataNode();
        if (tracks && (tracks->getUpdateFlags() & MDataNode::UpdateList))
            RLAudioPortHandler::instance(true)->assignTrackBusses(false);
        return;
    }
    // Only a value held in this controller's own container passes this test, which also covers the
    // static_cast below.
    const int32 index = values->indexOfValue(dynamic_cast<UValue*>(sender));
    if (index < 0 || message != UValue::kChanged) return;
    const int32 tag = static_cast<UValue*>(sender)->getTag();
    // A change of either value clears the other, so callers switch the view by setting the wanted
    // one to 1 and leave the second alone.
    if (tag == kTagTrackView) values->setIntValue(kTagMeterView, 0);
    if (tag == kTagMeterView) values->setIntValue(kTagTrackView, 0);
    if (tag == kTagTrackView || tag == kTagMeterView)
        if (UDesktop* desktop = UDesktop::instance())
            if (UWindow* main = desktop->getMainWindow()) desktop->focusView(main);
}

// ---- Commands ----

RLMeterViewController* RLMainController::activeMeterController() const {
    // The track view works with the "meterView" child and the full meter view with "bigMeterView".
    // Without a project neither child exists, so the result is null and the callers do nothing.
    return dynamic_cast<RLMeterViewController*>(
        getChild(getValue(kTagTrackView) != 0 ? "meterView" : "bigMeterView"));
}

void RLMainController::cycleMeterPage() {
    if (RLMeterViewController* meter = activeMeterController()) meter->nextPageWrapping();
}

// The action resets the meters of the view in use; it does not switch views.
void RLMainController::meterViewAction() {
    if (RLMeterViewController* meter = activeMeterController()) meter->resetMeters();
}

void RLMainController::toggleMeterBridge() {
    // In the meter view the setting is left alone, so it is found unchanged on return to the track
    // view.
    if (getValue(kTagTrackView) > 0) setPlugValue(kTagShowMeterBridge, getValue(kTagShowMeterBridge) ? 0 : 1);
}

// Each branch only raises the value of the view to go to; notify clears the other one.
void RLMainController::switchTrackMeterView() {
    if (getValue(kTagTrackView) > 0)
        setPlugValue(kTagMeterView, 1);
    else
        setPlugValue(kTagTrackView, 1);
}

bool RLMainController::toggleRecordPanel() {
    // The toggler is made at first use for the record panel of that moment. closeProjectViews
    // releases it, so that the next project gets one for its own panel.
    if (!toggler)
        toggler = new RLRecordPanelToggler(dynamic_cast<RLRecordPanelController*>(getChild("record")));
    return toggler->toggle();
}

void RLMainController::releaseToggler() {
    if (!toggler) return;
    RLRecordPanelToggler* going = toggler;
    // The member is cleared before the release, so code run by the toggler's destruction does not
    // find it here any more.
    toggler = nullptr;
    going->release();
}

void RLMainController::recordPanelAction() {
    if (auto* record = dynamic_cast<RLRecordPanelController*>(getChild("record")))
        record->chooseRecordFolder();
}

MTrackEvent* RLMainController::findTrackOfChannel(CmObject* channel) const {
    // The test for a null channel matters: a track whose connection has no object yet would
    // otherwise match it.
    if (!channel || !attached) return nullptr;
    for (MAudioTrackEvent* track : RLAudioPortHandler::collectAudioTracks(attached)) {
        MTrack* connection = track->getTrack();
        if (connection && static_cast<CmObject*>(connection->getConnectedObject()) == channel) return track;
    }
    return nullptr;
}
