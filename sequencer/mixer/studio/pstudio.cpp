/*
 * Keeps the studio's devices, the direct children of one device tree's root, and carries them
 * through creation, start, project switches, stop and removal. The saved setup, the menu and the
 * device-list interface create a device through the component registry and hand it to addDevice,
 * which makes its title unique and, in a started studio, activates it at once. The kStarted bit
 * decides whether changes take effect now or wait for startDevices. A failed activation is
 * recorded on the device itself, and the later steps read that flag to leave it out of
 * deactivation, restart and storing of settings. Code without a studio pointer reaches the object
 * through globalStudio.
 */
#include "sequencer/mixer/studio/pstudio.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceeditstep.h"
#include "sequencer/mixer/devices/pdevicetree.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/studio/pdevicestates.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/mixer/studio/pstudiosetup.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/window/core/busycursorguard.h"
#include "sequencer/win/iapplicationside.h"

#include <cstring>

namespace {

// Holds no reference. The constructor sets it; the destructor clears it only if it still points to
// the studio being destroyed, so a newer studio stays published.
PStudio* globalStudio = nullptr;

FTranslatedString kCannotRemove = {
    WideLiteralCache::instance()->wideString("This device \"%s\" cannot be removed."), nullptr};
FTranslatedString kOnlyOne = {
    WideLiteralCache::instance()->wideString("The Studio can only have one \"%s\"!"), nullptr};

// Bounds the search for a free title in addDevice. The counter ends at 1000000000 at most, which
// still fits an int32, so it cannot overflow.
constexpr int32 kMaxTitleNumber = 999999999;

// The published interfaces of the existing studio, with a reference added; null without one.
FUnknown* newDeviceListInterface() {
    // queryInterface stores an IStudioDeviceList pointer in the void pointer, so it must be cast
    // back to exactly that type before it converts to FUnknown. Casting straight to FUnknown could
    // give a wrong address.
    void* part = nullptr;
    if (globalStudio) globalStudio->queryInterface(IStudioDeviceList::iid, &part);
    return static_cast<IStudioDeviceList*>(part);
}

FUnknown* newListenerInterface() {
    void* part = nullptr;
    if (globalStudio) globalStudio->queryInterface(IStudioListeners::iid, &part);
    return static_cast<IStudioListeners*>(part);
}

// Asking for one of these three class ids yields a part of the existing studio, not a new studio.
// The first two ids share one creator because both name the device list.
MetaClass deviceListById(nullptr, &newDeviceListInterface, &IStudioDeviceList::iid, nullptr);
MetaClass deviceListBySecondId(nullptr, &newDeviceListInterface, &IStudioDeviceList::kSecondIid, nullptr);
MetaClass listenersById(nullptr, &newListenerInterface, &IStudioListeners::iid, nullptr);

// A plain function, because the hook in PDeviceNode carries no object pointer. It looks the studio
// up on each call and does nothing once globalStudio is null.
void tellStudioListeners(PDeviceNode* node, int32 message) {
    if (globalStudio) globalStudio->notifyListeners(node, message);
}

// Accepts null, so the result of a failed creation or lookup can be passed in directly. Classes
// derived from PDevice pass the test too.
PDevice* asDevice(CmObject* object) {
    return object && object->isTypeOf("PDevice", true) ? static_cast<PDevice*>(object) : nullptr;
}

void showStudioAlert(FTranslatedString& format, const char16* inserted) {
    String text;
    text.printf(FTranslatedString::get(format), inserted ? inserted : u"");
    askUser(text.text16(), AlertKinds::kInformation, nullptr);
}

} // namespace

// Publishes the studio and installs the hooks that lead back to it. The default device class
// becomes category 0, so menu tags with a low byte of 0 refer to it.
PStudio::PStudio() {
    deviceTree = new PDeviceTree;
    missingDevices = new CmArray(0, 10);
    missingDevices->setOwnership(CmContainer::kOwning);
    categories.emplace_back(PDevice::kDefaultDeviceClass);
    globalStudio = this;
    PDeviceNode::setDeviceListenerHook(&tellStudioListeners);
    // Kept after the studio goes: histories it did not hold may still keep device edit steps.
    installDeviceEditUndo();
    PPortRegistry::setStudioLookup(&lookupPart);
}

// The order matters. Observation and pending messages end first, so no late "DetectDevices"
// reaches a dead object. The devices go while the port lookup is still in place and the tree still
// exists, and the tree and the undo history are released after them.
PStudio::~PStudio() {
    observePortRegistry(false);
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    removeAllDevices();
    // Compared first so that a lookup installed since by another studio is left alone.
    if (PPortRegistry::getStudioLookup() == &lookupPart) PPortRegistry::setStudioLookup(nullptr);
    if (globalStudio == this) {
        PDeviceNode::setDeviceListenerHook(nullptr);
        globalStudio = nullptr;
    }
    deviceTree->release();
    missingDevices->release();
    setUndoHistory(nullptr);
}

PStudio* PStudio::instance() {
    return globalStudio;
}

void PStudio::clearInstance() {
    globalStudio = nullptr;
}

// The device list and the listener registry are separate part objects, but the reference is
// counted on the studio itself. Both device-list ids answer the same part.
tresult PStudio::queryInterface(const TUID& iid, void** obj) {
    if (iid == IStudioDeviceList::iid || iid == IStudioDeviceList::kSecondIid) {
        addRef();
        *obj = static_cast<IStudioDeviceList*>(&deviceListPart);
        return kResultOk;
    }
    if (iid == IStudioListeners::iid) {
        addRef();
        *obj = static_cast<IStudioListeners*>(&listenerPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// Answers 1 for a message it handled and 0 otherwise. "DetectDevices" is the message
// postDetectDevices sends to this object; "Quitting" is passed on to the devices.
int32 PStudio::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage("DetectDevices")) {
        detectDevices("Remote Devices", "Plug and Play");
        return 1;
    }
    if (message->isMessage("Quitting")) {
        broadcast(message);
        return 1;
    }
    return 0;
}

// Ignores changes until startDevices has set kStarted, so messages sent while devices are still
// activating are not forwarded. A changed port list posts a detection request instead of detecting
// in the middle of the notification, and the devices are still told.
void PStudio::notify(CmObject* sender, int32 message) {
    if (!isStarted() || !sender) return;
    if (sender == observedRegistry && message == kPortListChanged) postDetectDevices();
    for (int32 i = 0; i < countDevices(); i++) getDevice(i)->notify(sender, message);
}

//------------------------------------------------------------------------------------------------
// The device list

bool PStudio::addDevice(PDevice* device, int32 flags) {
    // On false the list has not taken the device and the caller still owns its reference; the
    // callers here release it. A device already listed is refused, so it cannot be entered twice.
    if (!device) return false;
    PDeviceNode* root = deviceTree->getRootNode();
    if (root->indexOfChild(device) >= 0) return false;

    // Titles are unique: a taken title gets the first free " <n>" from 2 on.
    String title(device->getTitle());
    PDevice* holder = findDeviceByTitle(title.text16());
    if (holder) {
        String candidate;
        bool found = false;
        // With "Synth" and "Synth 2" taken, number 2 is rejected and number 3 gives "Synth 3". The
        // number is added to the full title, so adding a second "Synth 2" gives "Synth 2 2".
        for (int32 number = 2; number <= kMaxTitleNumber && !found; number++) {
            candidate.printf(u"%s %d", title.text16(), number);
            found = findDeviceByTitle(candidate.text16()) == nullptr;
        }
        if (!found) return false;
        device->setTitle(candidate.text16());
    }

    // The flags are added to those the device already has; none are cleared. They are set before
    // the tree takes the device.
    device->setNodeFlags(device->getNodeFlags() | flags);
    if (!deviceTree->addDevice(device)) return false;

    // In a stopped studio the device is just listed, and startDevices activates it later. A device
    // that fails to activate stays in the list with its failure flag set, and addDevice still
    // answers true.
    if (isStarted() && activateDevice(device)) {
        device->reset();
        if (device->hasNodeFlag(PDeviceNode::kNodeStateInProject)) applyMissingDevice(device);
    }
    changed();
    return true;
}

bool PStudio::removeDevice(PDevice* device) {
    // A device the studio does not hold is left exactly as it is.
    PDeviceNode* root = deviceTree->getRootNode();
    if (!device || root->indexOfChild(device) < 0) return false;
    if (device->hasNodeFlag(PDeviceNode::kNodeFixed)) {
        showStudioAlert(kCannotRemove, device->getTitle());
        return false;
    }
    // A device whose activation failed was never up, so it is not deactivated. Deactivation comes
    // before the removal, while the device is still in the tree.
    if (isStarted() && !device->hasNodeFlag(PDeviceNode::kNodeActivationFailed)) device->deactivate();
    // Gives up the list's reference. The device may be destroyed here, so it must not be touched
    // afterwards unless the caller holds a reference of its own.
    if (deviceTree->removeDevice(device)) device->release();
    changed();
    return true;
}

// Compares the node name, not the title the user sees and not the class name; findDeviceByTitle
// and findDeviceByClass cover those.
PDevice* PStudio::findDevice(const char8* name) {
    if (!name) return nullptr;
    FNode* root = deviceTree->getRootNode();
    for (int32 i = 0; i < root->countChildren(); i++) {
        FNode* child = root->childAt(i);
        if (child && std::strcmp(child->getName(), name) == 0) return asDevice(child);
    }
    return nullptr;
}

PDevice* PStudio::findDeviceByTitle(const char16* title) {
    if (!title) return nullptr;
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = getDevice(i);
        if (ConstString(device->getTitle()).compare(ConstString(title)) == 0) return device;
    }
    return nullptr;
}

PDevice* PStudio::findDeviceByClass(const char8* className) {
    if (!className) return nullptr;
    for (int32 i = 0; i < countDevices(); i++)
        if (getDevice(i)->isTypeOf(className, true)) return getDevice(i);
    return nullptr;
}

int32 PStudio::countDevices() {
    return deviceTree->getRootNode()->countChildren();
}

// Answers null for a child that is not a PDevice. Indexes shift when a device is added or removed,
// so they should not be kept across such calls.
PDevice* PStudio::getDevice(int32 index) {
    return asDevice(deviceTree->getRootNode()->childAt(index));
}

PDeviceNode* PStudio::findDeviceNode(const char8* path) {
    if (!path) return nullptr;
    FNode* node = deviceTree->getRootNode()->findNode(path, false);
    return node ? PDeviceNode::cast(node) : nullptr;
}

// Searches one level below the devices for a single node name. A path containing a backslash is
// refused; findDeviceNode takes full paths from the root. The first device with a match wins.
PDeviceNode* PStudio::findNodeInDevices(const char8* path) {
    if (!path || std::strchr(path, '\\')) return nullptr;
    for (int32 i = 0; i < countDevices(); i++) {
        FNode* child = getDevice(i)->findChild(path);
        if (PDeviceNode* node = child ? PDeviceNode::cast(child) : nullptr) return node;
    }
    return nullptr;
}

bool PStudio::isTopLevelDevice(PDevice* device) {
    return device && device->getParent() == deviceTree->getRootNode();
}

// Looks at devices that carry at least one of the two project flags, so a change in another device
// does not mark the project as modified. clearModified uses the same mask, and the two must stay
// in step.
bool PStudio::isModified() {
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = getDevice(i);
        if ((device->getNodeFlags() &
             (PDeviceNode::kNodeStateInProject | PDeviceNode::kNodeProjectModified)) &&
            device->isModified())
            return true;
    }
    return false;
}

void PStudio::clearModified() {
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = getDevice(i);
        if (device->getNodeFlags() & (PDeviceNode::kNodeStateInProject | PDeviceNode::kNodeProjectModified))
            device->clearModified();
    }
}

void PStudio::broadcast(FMessage* message) {
    for (int32 i = 0; i < countDevices(); i++) getDevice(i)->handleMessage(message);
}

// Sends two notifications, since dependents may be attached either to the studio or to the root
// node of the tree.
void PStudio::changed() {
    notifyChanged(kDeviceListChanged);
    deviceTree->getRootNode()->notifyChanged(1);
}

//------------------------------------------------------------------------------------------------
// Starting and stopping

bool PStudio::activateDevice(PDevice* device) {
    // Records the outcome both ways: a later success clears the failure flag. stopDevices,
    // removeDevice, restartAllDevices and saveSetup rely on that flag, so activation should go
    // through here and not call activate directly.
    const bool active = device->activate();
    device->setNodeFlag(PDeviceNode::kNodeActivationFailed, !active);
    return active;
}

void PStudio::startDevices() {
    if (isStarted()) return;
    if (FDefaultPool* pool = FDefaultPool::instance()) pool->removeDefaults("MIDIPortReassign", 0);
    IApplicationSide* application = IApplicationSide::instance();
    // kStarted is still off, so a device added from within an activate call is not activated by
    // addDevice. The loop reads the count on each pass and reaches it if it was appended.
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = getDevice(i);
        if (application) application->setSplashText(device->getTitle());
        activateDevice(device);
    }
    // A second pass, so that a reset runs after the other devices have been through their
    // activation too.
    for (int32 i = 0; i < countDevices(); i++) getDevice(i)->reset();
    if (GCommandManager* commands = GCommandManager::instance()) commands->addCommandTarget(this);
    state |= kStarted;
    postDetectDevices();
    observePortRegistry(true);
}

void PStudio::stopDevices() {
    if (!isStarted()) return;
    observePortRegistry(false);
    if (GCommandManager* commands = GCommandManager::instance()) commands->removeCommandTarget(this);
    // Takes the devices down in reverse order of starting, so a later device can still use an
    // earlier one while it deactivates.
    for (int32 i = countDevices() - 1; i >= 0; i--) {
        PDevice* device = getDevice(i);
        if (!device || device->hasNodeFlag(PDeviceNode::kNodeActivationFailed)) continue;
        device->deactivate();
        // Delivers the changes deferred during this deactivation before the next device goes down,
        // while the remaining devices are still there to receive them.
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
    }
    // Cleared last: until then isStarted still answers true to code called from a deactivate.
    state &= ~kStarted;
}

// Ignores kNodeFixed and shows no alert, unlike removeDevice, and deactivates nothing, which is
// the task of stopDevices. It runs from the end so that a removal does not shift the children
// still to be visited.
void PStudio::removeAllDevices() {
    PDeviceNode* root = deviceTree->getRootNode();
    for (int32 i = root->countChildren() - 1; i >= 0; i--) {
        FNode* child = root->childAt(i);
        if (!child || !root->removeChild(child)) continue;
        child->release();
    }
}

void PStudio::restartAllDevices() {
    if (!isStarted()) return;
    // A device that never came up is not taken down; it waits for the next start.
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = getDevice(i);
        if (!device->hasNodeFlag(PDeviceNode::kNodeActivationFailed)) device->restart();
    }
}

void PStudio::postDetectDevices() {
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(this, new FMessage("DetectDevices"), true);
}

void PStudio::observePortRegistry(bool on) {
    if (on && !observedRegistry) {
        observedRegistry = PPortRegistry::instance();
        if (observedRegistry) observedRegistry->addDependent(this);
    } else if (!on && observedRegistry) {
        // The registry may have been deleted or replaced since it was observed. The pointer is
        // used only if it is still the published one; otherwise it is just forgotten.
        if (PPortRegistry::peekInstance() == observedRegistry) observedRegistry->removeDependent(this);
        observedRegistry = nullptr;
    }
}

//------------------------------------------------------------------------------------------------
// The studio setup

void PStudio::loadSetup() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return;
    CmObject* stored = pool->getObject("Studio", "DeviceList", "PStudioSetup", 0);
    if (!stored || !stored->isTypeOf("PStudioSetup", true)) return;
    // A copy: creating devices may run code that rewrites the pool's entry.
    auto* setup = static_cast<PStudioSetup*>(stored->clone());
    if (!setup) return;

    // Stopping first keeps addDevice from activating each device as it is listed; startDevices
    // then brings up old and new devices together. If the studio was not running it stays stopped.
    // Without a stored setup the function has already returned and nothing was interrupted.
    const bool wasStarted = isStarted();
    stopDevices();
    FComponentRegistry& registry = FComponentRegistry::instance();
    for (int32 i = 0; i < setup->countItems(); i++) {
        PStudioSetupItem* item = setup->getItem(i);
        String category(item->getCategory());
        category.toMultiByte();
        PDevice* device = asDevice(static_cast<CmObject*>(
            registry.createInstanceOfClass("PDevice", nullptr, category.text8(), item->getName())));
        if (!device) continue;
        // Remembers the category the device was created from, because saveSetup writes it back and
        // the next load needs it to find the class again.
        device->setDeviceClass(category.text8());
        if (!addDevice(device, 0)) device->release();
    }
    setup->release();
    if (wasStarted) startDevices();
}

void PStudio::saveSetup() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return;
    auto* setup = new PStudioSetup;
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = getDevice(i);
        // A device that never came up has no settings of its own to write.
        if (!device->hasNodeFlag(PDeviceNode::kNodeActivationFailed)) device->storeSettings();
        // Fixed and transient devices are left out of the stored list, but their settings have
        // been stored just above. Devices made through the device-list interface are transient, so
        // loadSetup does not bring them back.
        if (device->getNodeFlags() & (PDeviceNode::kNodeFixed | PDeviceNode::kNodeTransient)) continue;
        setup->addItem(new PStudioSetupItem(ConstString(device->getDeviceClass()),
                                            ConstString(device->getClassNameString())));
    }
    // The pool takes over the reference to the setup, so it is not released here.
    pool->setObject("Studio", "DeviceList", setup, 0);
}

// The low eight bits of the tag are the category index and the rest is the class index within that
// category. Tag 770 (0x302) means category 2, class 3.
PDevice* PStudio::createDeviceFromMenu(int32 tag) {
    const char8* category = getCategory(tag & 0xFF);
    if (!category) return nullptr;
    const int32 classIndex = tag >> 8;
    FComponentRegistry& registry = FComponentRegistry::instance();
    FComponentDescription* description = registry.getComponent(category, classIndex);
    if (!description) return nullptr;
    // For a class limited to one instance, a listed device with the same class name stops the
    // creation with an alert, before a second object is made.
    if (description->getCardinality() == FComponentDescription::kOneInstance) {
        for (int32 i = 0; i < countDevices(); i++) {
            if (getDevice(i)->getClassNameString().compare(description->getName()) != 0) continue;
            showStudioAlert(kOnlyOne, FTranslator::instance()->translate(description->getName().text16()));
            return nullptr;
        }
    }
    PDevice* device = asDevice(
        static_cast<CmObject*>(registry.createInstanceOfClass("PDevice", nullptr, category, classIndex)));
    if (!device) return nullptr;
    device->setDeviceClass(category);
    if (!addDevice(device, 0)) {
        device->release();
        return nullptr;
    }
    return device;
}

// Names are appended and a duplicate is ignored, so the indexes used in menu tags stay valid. A
// tag can address category indexes 0 to 255.
void PStudio::addCategory(const char8* name) {
    if (!name) return;
    for (const String& category : categories)
        if (std::strcmp(category.text8(), name) == 0) return;
    categories.emplace_back(name);
}

int32 PStudio::countCategories() const {
    return static_cast<int32>(categories.size());
}

const char8* PStudio::getCategory(int32 index) const {
    if (index < 0 || index >= countCategories()) return nullptr;
    return categories[size_t(index)].text8();
}

//------------------------------------------------------------------------------------------------
// Projects

void PStudio::beginProjectChange() {
    if (state & kProjectChanging) return;
    state |= kProjectHooksRunning;
    // A hook may add or remove devices. The scan then starts again from the first device and
    // skips the devices up to and including the one whose hook changed the count; when that one
    // left the list, the scan goes on from where it stood.
    int32 count = countDevices();
    PDevice* skipThrough = nullptr;
    for (int32 i = 0; i < countDevices(); i++) {
        PDevice* device = getDevice(i);
        if (skipThrough) {
            if (device == skipThrough) skipThrough = nullptr;
            continue;
        }
        device->suspend();
        // An unchanged count is taken to mean an unchanged list. With devices A, B and C, if B's
        // hook appends D, the scan restarts, skips A and B and suspends C and D. If B removes
        // itself, i steps back so that the next pass finds C at index 1.
        if (countDevices() == count) continue;
        count = countDevices();
        if (deviceTree->getRootNode()->indexOfChild(device) >= 0) {
            skipThrough = device;
            i = -1;
        } else {
            i--;
        }
    }
    // kProjectChanging is set after the hooks have run, and endProjectChange does nothing without
    // it, so the two calls must be paired in this order.
    state &= ~kProjectHooksRunning;
    state |= kProjectChanging;
}

void PStudio::endProjectChange() {
    if (!(state & kProjectChanging)) return;
    state |= kProjectHooksRunning;
    // Resumes in the reverse of the order in which the devices were suspended.
    for (int32 i = countDevices() - 1; i >= 0; i--)
        if (PDevice* device = getDevice(i)) device->resume();
    state &= ~(kProjectChanging | kProjectHooksRunning);
}

void PStudio::afterProjectActivated() {
    BusyCursorGuard busy;
    for (int32 i = 0; i < countDevices(); i++) getDevice(i)->projectActivated();
    // Comes after the devices' own projectActivated calls, so that the mutes are matched to the
    // state those calls leave behind.
    resyncSoloManager();
}

void PStudio::resyncSoloManager() {
    // Uses peekInstance so that no solo manager is created just to be synchronised; without one
    // there is nothing to bring in line.
    if (PSoloManager* manager = PSoloManager::peekInstance()) manager->resyncAll();
}

void PStudio::setUndoHistory(GActionProcessor* processor) {
    if (processor == undoHistory) return;
    // The new processor is referenced before the old one is released, so it survives even if the
    // old one held the last other reference to it. Passing null just drops the current one.
    if (processor) processor->addRef();
    if (undoHistory) undoHistory->release();
    undoHistory = processor;
}

void PStudio::setKeepPortRegistry(bool keep) {
    state = keep ? (state | kKeepPortRegistry) : (state & ~kKeepPortRegistry);
}

//------------------------------------------------------------------------------------------------
// Device listeners

void PStudio::notifyListeners(PDeviceNode* node, int32 message) {
    if (!node) return;
    // A listener may remove itself while it is told.
    std::vector<IDeviceListener*> current = listeners;
    for (IDeviceListener* listener : current)
        listener->deviceNodeChanged(node->getDeviceNodeInterface(), message);
}

// Answers 0 on success and 1 for null or a listener already registered, so one removeListener call
// is enough to undo a registration. No reference is added here, so a listener must remove itself
// before it goes.
int32 PStudio::addListener(IDeviceListener* listener) {
    if (!listener) return 1;
    for (IDeviceListener* registered : listeners)
        if (registered == listener) return 1;
    listeners.push_back(listener);
    return 0;
}

int32 PStudio::removeListener(IDeviceListener* listener) {
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (*it != listener) continue;
        listeners.erase(it);
        return 0;
    }
    return 1;
}

//------------------------------------------------------------------------------------------------
// Settings

bool PStudio::getSettingInt(const char8* group, const char8* name, int32& value) {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool && pool->getInt(group, name, value);
}

void PStudio::setSettingInt(const char8* group, const char8* name, int32 value) {
    if (FDefaultPool* pool = FDefaultPool::instance()) pool->setInt(group, name, int64(value));
}

CmObject* PStudio::getSettingObject(const char8* group, const char8* name) {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getObject(group, name, "CmObject", 0) : nullptr;
}

// Takes over the caller's reference in either case: the pool receives it, or the object is
// released here when there is no pool.
void PStudio::setSettingObject(const char8* group, const char8* name, CmObject* object) {
    FDefaultPool* pool = FDefaultPool::instance();
    if (pool)
        pool->setObject(group, name, object, 0);
    else if (object)
        object->release();
}

//------------------------------------------------------------------------------------------------
// The device-list interface

IDeviceNode* PStudio::addCreatedDevice(PDevice* device, int32 index, bool listed) {
    // Takes over the reference to the device: on each failure below it is released and null is
    // answered, so the caller must not release it again.
    if (!device) return nullptr;
    // Index 0 keeps the device's own name and leaves a title clash to addDevice. Index 1 asks for
    // the second instance, so "Remote" becomes "Remote 2"; if that name or title is taken the call
    // fails and no other number is tried.
    if (index > 0) {
        String name;
        name.printf("%s %d", device->getName(), index + 1);
        String title;
        title.printf(u"%s %d", device->getTitle(), index + 1);
        if (findDevice(name.text8()) || findDeviceByTitle(title.text16())) {
            device->release();
            return nullptr;
        }
        device->setName(name.text8());
        device->setTitle(title.text16());
    }
    const int32 flags = PDeviceNode::kNodeTransient | (listed ? 0 : PDeviceNode::kNodeHidden);
    if (!addDevice(device, flags)) {
        device->release();
        return nullptr;
    }
    return device->getDeviceNodeInterface();
}

int32 PStudio::DeviceListPart::countDevices() {
    return owner->countDevices();
}

IDeviceNode* PStudio::DeviceListPart::getDevice(int32 index) {
    PDevice* device = owner->getDevice(index);
    return device ? device->getDeviceNodeInterface() : nullptr;
}

// The name is compared with the class name, not with the node name or title, so devices renamed by
// addDevice or addCreatedDevice are still counted.
int32 PStudio::DeviceListPart::countDevicesNamed(const char8* name) {
    if (!name) return 0;
    int32 n = 0;
    for (int32 i = 0; i < owner->countDevices(); i++)
        if (owner->getDevice(i)->getClassNameString().compare(ConstString(name)) == 0) n++;
    return n;
}

IDeviceNode* PStudio::DeviceListPart::getDeviceNamed(const char8* name, int32 index) {
    if (!name || index < 0) return nullptr;
    for (int32 i = 0; i < owner->countDevices(); i++) {
        PDevice* device = owner->getDevice(i);
        if (device->getClassNameString().compare(ConstString(name)) != 0) continue;
        // index counts down on matches alone: with index 1 the first match lowers it to 0 and the
        // second is returned. Running out of matches gives null.
        if (index-- == 0) return device->getDeviceNodeInterface();
    }
    return nullptr;
}

IDeviceNode* PStudio::DeviceListPart::createDevice(const TUID& classId, int32 index, bool listed) {
    FObject* created =
        FComponentRegistry::instance().createInstanceOfClass("PDevice", nullptr, FUID(classId));
    // A failed creation arrives as null, which addCreatedDevice answers with null. Both
    // createDevice forms end there, so they share its numbering, its flags and its handling of the
    // reference.
    return owner->addCreatedDevice(asDevice(static_cast<CmObject*>(created)), index, listed);
}

IDeviceNode* PStudio::DeviceListPart::createDevice(const char8* category, const char8* className, int32 index,
                                                   bool listed) {
    if (!category || !className) return nullptr;
    FObject* created = FComponentRegistry::instance().createInstanceOfClass("PDevice", nullptr, category,
                                                                            ConstString(className));
    return owner->addCreatedDevice(asDevice(static_cast<CmObject*>(created)), index, listed);
}

tresult PStudio::DeviceListPart::removeDevice(FUnknown* object) {
    PDevice* device = asDevice(object ? castToCmObject(object) : nullptr);
    // Fixed devices are turned away before PStudio::removeDevice is called, so a caller of this
    // interface gets kInvalidArgument and the user sees no alert. A device that is not in the list
    // gives kResultFalse.
    if (!device || device->hasNodeFlag(PDeviceNode::kNodeFixed)) return kInvalidArgument;
    return owner->removeDevice(device) ? kResultOk : kResultFalse;
}
