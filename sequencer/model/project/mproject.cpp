#include "sequencer/model/project/mproject.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/files/farchivemanager.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/window/core/busycursorguard.h"
#include "sequencer/ui/window/core/idesktopwindows.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>
#include <memory>

namespace {

MProject* installed = nullptr;

MetaClass managerById(nullptr, &MProject::createInstance, &IProjectManager::iid, nullptr);

// The windows whose geometry updates are batched around a switch: the time editors.
constexpr const char8* kTimeEditController = "PTimeEditController";

bool askActiveProject(MRoot* root) {
    return installed && installed->isActiveProject(root);
}

IRoot* rootInterfaceOf(MRoot* root) {
    return root ? root->getRootInterface() : nullptr;
}

// Whether the listener is still registered (an earlier callback of the same round may have
// removed it, and its owner may have destroyed it since).
bool isRegistered(const std::vector<IProjectListener*>& listeners, IProjectListener* listener) {
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

// Calls f on every listener in registration order. The list is copied first, so that a listener
// registered from inside a callback is called only from the next round; one removed from inside
// a callback is not called any more.
template <typename F> void forEachListener(const std::vector<IProjectListener*>& listeners, F f) {
    const std::vector<IProjectListener*> copy = listeners;
    for (IProjectListener* listener : copy)
        if (isRegistered(listeners, listener)) f(listener);
}

// Sets a flag for the scope and puts back what it was on every way out, exceptions included: a
// removal started from inside another removal's listener leaves the outer one still marked.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag(flag), previous(flag) { flag = true; }
    ~FlagScope() { flag = previous; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
    const bool previous;
};

// The studio's devices suspended for the scope. Around a switch the solo manager is told that one
// runs, and the resume first clears the studio's modified marks, so that the devices the new
// project's setup touched are refreshed rather than reported as changed by the user.
class DevicesSuspended {
public:
    explicit DevicesSuspended(bool forSwitch) : soloManager(forSwitch) {
        if (soloManager)
            if (PSoloManager* manager = PSoloManager::peekInstance()) manager->setSuspended(true);
        if (PStudio* studio = PStudio::instance()) studio->beginProjectChange();
    }
    ~DevicesSuspended() {
        if (PStudio* studio = PStudio::instance()) {
            if (soloManager) studio->clearModified();
            studio->endProjectChange();
        }
        if (soloManager)
            if (PSoloManager* manager = PSoloManager::peekInstance()) manager->setSuspended(false);
    }
    DevicesSuspended(const DevicesSuspended&) = delete;
    DevicesSuspended& operator=(const DevicesSuspended&) = delete;

private:
    bool soloManager;
};

void collectTimeEditors(CmLinkedList& out) {
    if (IDesktopWindows* windows = IDesktopWindows::instance())
        windows->collectWindowsByControllerClass(kTimeEditController, &out);
}

// The window manager's open-document state.
void setDocumentOpen(bool open) {
    if (IDesktopWindows* windows = IDesktopWindows::instance()) windows->setDocumentOpen(open);
}

void deliverDeferredChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

} // namespace

//------------------------------------------------------------------------------------------------
// Life
//------------------------------------------------------------------------------------------------

MProject::MProject() = default;

MProject::MProject(const MProject& other)
    : CmObject(other), projects(other.projects), listeners(other.listeners),
      activeProject(other.activeProject), currentContext(other.currentContext),
      takeCounter(other.getTakeCounter()) {
    if (currentContext) currentContext->addRef();
}

MProject::~MProject() {
    if (installed == this) setInstance(nullptr);
    if (currentContext) currentContext->release();
    currentContext = nullptr;
}

tresult MProject::queryInterface(const TUID& id, void** obj) {
    if (id == IProjectManager::iid) {
        addRef();
        *obj = static_cast<IProjectManager*>(&managerInterface);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

MProject* MProject::instance() {
    return installed;
}

void MProject::setInstance(MProject* manager) {
    installed = manager;
    setActiveProjectQuery(manager ? &askActiveProject : nullptr);
}

FUnknown* MProject::createInstance() {
    if (!installed) return nullptr;
    installed->addRef();
    return static_cast<IProjectManager*>(&installed->managerInterface);
}

//------------------------------------------------------------------------------------------------
// The list
//------------------------------------------------------------------------------------------------

MRoot* MProject::getProject(int32 index) const {
    if (index < 0 || index >= projects.count()) return nullptr;
    return static_cast<MRoot*>(projects.at(index));
}

IRoot* MProject::ManagerInterface::getProject(int32 index) {
    return rootInterfaceOf(owner.getProject(index));
}

IRoot* MProject::ManagerInterface::getActiveProject() {
    return rootInterfaceOf(owner.activeProject);
}

void MProject::removeListener(IProjectListener* listener) {
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

void MProject::addProject(MRoot* root) {
    // A root listed twice would be taken out once on removal and stay listed after it is gone.
    if (!root || projects.containsIdentical(root)) return;
    if (projects.isEmpty()) setDocumentOpen(true);
    forEachListener(listeners, [&](IProjectListener* l) { l->projectAdded(rootInterfaceOf(root)); });
    projects.prepend(root);
}

void MProject::notifyProjectLoaded(MRoot* root, int32 flags) {
    forEachListener(listeners, [&](IProjectListener* l) {
        IProjectLoadListener* load = nullptr;
        if (l->queryInterface(IProjectLoadListener::iid, reinterpret_cast<void**>(&load)) != kResultOk ||
            !load)
            return;
        load->projectLoaded(rootInterfaceOf(root), flags);
        load->release();
    });
}

bool MProject::canRemoveProject(MRoot* root) {
    const std::vector<IProjectListener*> copy = listeners;
    for (IProjectListener* listener : copy)
        if (isRegistered(listeners, listener) && listener->mayRemoveProject(rootInterfaceOf(root)) == 1)
            return false;
    return true;
}

void MProject::collectPools(CmContainer& out) const {
    for (const CmLink* link = projects.getHead(); link; link = link->next)
        if (PPool* pool = static_cast<MRoot*>(link->object)->getPool()) out.add(pool);
}

bool MProject::setCurrentContext(MContext* context) {
    if (context == currentContext) return false;
    if (context) context->addRef();
    if (currentContext) currentContext->release();
    currentContext = context;
    return true;
}

void MProject::dropContextOf(MRoot* root) {
    if (currentContext && currentContext->getRoot() == root) setCurrentContext(nullptr);
}

//------------------------------------------------------------------------------------------------
// Removal
//------------------------------------------------------------------------------------------------

bool MProject::removeProject(MRoot* root) {
    if (!root || !projects.containsIdentical(root) || activating) return false;
    // The root stays listed while its listeners run; a removal of it from one of them is refused.
    if (std::find(beingRemoved.begin(), beingRemoved.end(), root) != beingRemoved.end()) return false;
    struct RemovalEntry {
        std::vector<MRoot*>& list;
        RemovalEntry(std::vector<MRoot*>& list, MRoot* root) : list(list) { list.push_back(root); }
        ~RemovalEntry() { list.pop_back(); }
    } entry(beingRemoved, root);
    FlagScope removal(removing);
    forEachListener(listeners, [&](IProjectListener* l) { l->projectRemoved(rootInterfaceOf(root)); });
    projects.removeObject(root);

    GActionProcessorBase::withdrawChoice(root->getActionProcessor());
    dropContextOf(root);

    if (root == activeProject) {
        FlagScope switching(activating);
        BusyCursorGuard busy;
        {
            DevicesSuspended suspended(false);
            root->setClosing();
            root->deactivate();
        }
        activeProject = nullptr;
    }

    // Removable volumes (archives mounted for the project's media) that nothing uses any more go.
    if (FArchiveManager* archives = FArchiveManager::instance()) archives->unmountUnused();
    if (projects.isEmpty()) setDocumentOpen(false);
    return true;
}

void MProject::forgetRoot(MRoot* root) {
    if (!root) return;
    // The last project gone closes the document state, as a removal does.
    if (projects.removeObject(root) && projects.isEmpty()) setDocumentOpen(false);
    if (activeProject == root) activeProject = nullptr;
    GActionProcessorBase::withdrawChoice(root->getActionProcessor());
    dropContextOf(root);
}

//------------------------------------------------------------------------------------------------
// The switch
//------------------------------------------------------------------------------------------------

bool MProject::setActiveProject(MRoot* root) {
    if (!root || removing) return false;
    if (root == activeProject) return true;
    if (activating) return false;
    FlagScope switching(activating);

    // A running transport stops for the switch and starts again after it.
    TGTransport* transport = TGTransport::getTransport();
    const bool restart = transport && transport->getState() == TGTransport::Running && transport->stop();

    IMainLoop* loop = IMainLoop::instance();
    std::unique_ptr<BusyCursorGuard> busy;
    if (loop) busy = std::make_unique<BusyCursorGuard>();

    CmLinkedList editors;
    collectTimeEditors(editors);
    if (IDesktopWindows* windows = IDesktopWindows::instance())
        for (int32 i = 0; i < editors.count(); i++) windows->setCollectingUpdates(editors.at(i), true);

    bool result = false;
    {
        DevicesSuspended suspended(true);

        if (MRoot* previous = activeProject) {
            forEachListener(listeners,
                            [&](IProjectListener* l) { l->projectDeactivated(rootInterfaceOf(previous)); });
            activeProject = nullptr;
            previous->deactivate();
            dropContextOf(previous);
            if (loop) loop->flushPendingEvents();
        }

        // The active project is always first; a root not open yet is opened thereby.
        if (!projects.removeObject(root) && projects.isEmpty()) setDocumentOpen(true);
        projects.prepend(root);
        activeProject = root;

        if (!currentContext)
            if (MEditContext* context = root->getEventContext(root, true)) {
                setCurrentContext(context);
                context->release();
            }

        forEachListener(listeners, [&](IProjectListener* l) {
            IProjectActivationListener* activation = nullptr;
            if (l->queryInterface(IProjectActivationListener::iid, reinterpret_cast<void**>(&activation)) !=
                    kResultOk ||
                !activation)
                return;
            activation->projectActivating(rootInterfaceOf(root));
            activation->release();
        });

        result = root->activate();
        deliverDeferredChanges();
        forEachListener(listeners, [&](IProjectListener* l) { l->projectActivated(rootInterfaceOf(root)); });
    }

    if (restart && TGTransport::getTransport() == transport) {
        transport->start();
        transport->waitUntilIdle();
    }

    if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
    deliverDeferredChanges();

    editors.removeAll();
    collectTimeEditors(editors);
    if (IDesktopWindows* windows = IDesktopWindows::instance())
        for (int32 i = 0; i < editors.count(); i++) {
            windows->setCollectingUpdates(editors.at(i), false);
            windows->redrawWindow(editors.at(i));
        }

    GActionProcessorBase::chooseProcessor(root->getActionProcessor());
    return result;
}
