// Driver selection, in selectDriver(name, replaceCurrent, errorText):
//   1. Without component nothing is opened.
//   2. The old rate (the component's, 44100 when it answers none) and pull factor are noted.
//   3. With replaceCurrent, child 0 is the old device.
//   4. An old device of the same name (or "null" for no name) is kept as it is. Otherwise its
//      settings are stored, processing stops and it is closed; when closing fails the switch is
//      abandoned (null, after a monitoring update).
//   5. A name opens that driver. When that fails the component's reason goes to the caller and
//      the old device is opened again. Else the new device takes over the old one's connections
//      (by user name, by speaker role, then in order), the old one goes, and missing "audio"
//      ports are resolved without a dialog.
//   6. No name: the old device hands its connections to hidden alias ports and goes.
//   7. "Sample Rate to be set" goes to the target unless an old device existed and neither the
//      rate nor the pull factor changed; then the device change is announced.
// The whole switch runs with the engine suspended.
//
// The stored driver, in openConfiguredDriver(): "HALYX" / "DeviceName" (or, once, the older
// "PLUX Multitrack" / "ZuloDriver"); "null" opens nothing; a name that is no driver gives driver
// 0, or "Generic Low Latency ZULO Driver" where that exists; when opening fails, driver 1 is
// tried after driver 0, driver 0 after any other.
#include "sequencer/mixer/halyx/phalyxmanager.h"

#include "components/halyx/core/notification.h"
#include "halyx/ihalyx.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/halyx/halyxenginesuspension.h"
#include "sequencer/mixer/halyx/phalyxdeckside.h"
#include "sequencer/mixer/halyx/phalyxdevice.h"
#include "sequencer/mixer/halyx/phalyxunpluggedprompt.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/time/transport/itransportcontrol.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/window/core/idesktopwindows.h"
#include "sequencer/ui/window/core/iskinbitmaps.h"
#include "sequencer/win/iapplicationside.h"

#include <cstring>

MetaClass PHalyxManager::metaClass("PHalyxManager", nullptr, nullptr, &PDevice::metaClass, 0);

namespace {

// The first manager to be initialized. It is the one that installs the engine's device side, and
// its destructor clears this pointer. A later manager leaves it as it is.
PHalyxManager* theManager = nullptr;

// Stands in whenever the component is missing or answers a rate of zero or less, and is the base
// rate for isSampleRateSupported without a component.
constexpr double kRateWithoutDriver = 44100.0;

FTranslatedString kTitle = {WideLiteralCache::instance()->wideString("PLUX Audio System"), nullptr};

const OneTimeProcedure halyxStartUpProcedure(true, &PHalyxManager::startUp, "PHalyxManager", 25);
// Before the process root goes (level 50): the component still holds the root's callback.
const OneTimeProcedure halyxShutDownProcedure(false, &PHalyxManager::shutDown, "PHalyxManager", 25);

// A null name equals nothing, not even another null. Callers for which null means "no driver" have
// to test for it themselves, as selectDriver does.
bool sameName(const char8* a, const char8* b) {
    return a && b && std::strcmp(a, b) == 0;
}

void showStatus(const char16* text) {
    if (IApplicationSide* application = IApplicationSide::instance()) application->setSplashText(text);
}

// On success the caller owns a reference and must release it. Null covers a missing port, a port
// of another kind and a hardware port whose channel is gone.
IHalyxChannel* halyxChannelOf(PPort* port) {
    void* raw = nullptr;
    if (!port || port->queryInterface(IHalyxChannel::iid, &raw) != kResultOk) return nullptr;
    return static_cast<IHalyxChannel*>(raw);
}

// The cast is unchecked, so the type name is tested first. Null is accepted, which lets callers
// pass childAt's answer straight in.
PHalyxDevice* asHalyxDevice(FNode* node) {
    return node && node->isTypeOf("PHalyxDevice") ? static_cast<PHalyxDevice*>(node) : nullptr;
}

} // namespace

// The engine's view of the driver: what the process root asks of the device layer.
class PHalyxManager::DeviceSide : public IEngineDeviceSide {
public:
    explicit DeviceSide(PHalyxManager* owner) : owner(owner) {}

    bool isDriverRunning() override { return owner->isRunning(); }
    bool isDriverRunningOrResetting() override { return owner->isRunningOrResetting(); }
    int32 getBlockSize() override { return owner->getBlockSize(); }
    double getSampleRate() override { return owner->getSampleRate(); }
    double getPullFactor() override { return owner->getPullFactor(); }
    // Goes to the component directly and not through stopProcessing, so the target gets no
    // engine-stopped message for a stop the engine asked for itself.
    void stopDriver() override {
        // The component's stop is synchronous; a driver that stopped by itself is left alone.
        if (owner->halyxManager && owner->halyxManager->isRunning()) owner->halyxManager->stop(true);
    }
    // Needs an open device, unlike startProcessing, and sends the target no engine-started
    // message.
    void startDriver() override {
        IHalyxManager* component = owner->halyxManager;
        if (component && component->isDeviceOpen() && !component->isRunning()) component->start();
    }
    void setDriverThreadProcessor(int32 processor) override { owner->setDriverThreadProcessor(processor); }
    tresult getProcessThreadScheduling(int32* policy, int32* priority) override {
        return owner->getProcessThreadScheduling(policy, priority);
    }
    tresult getRealtimeRequest(int32* asked, int32* refused) override {
        return owner->getRealtimeRequest(asked, refused);
    }
    int32 getProcessLevel() override { return owner->getProcessLevel(); }
    // The performance report names the first device.
    bool getFirstDeviceName(String& name) override {
        PDevice* device = owner->getDevice(0);
        if (!device) return false;
        name = String(device->getName());
        return true;
    }

private:
    PHalyxManager* owner;
};

// ---- creation ----

bool PHalyxManager::isTypeOf(const char8* name, bool checkBases) const {
    // The manager answers to a second class name as well, with or without the base check. Dropping
    // it would make type tests by that name fail.
    return FObject::classNameIs(name, "PHalyxManager") || FObject::classNameIs(name, "PluxDedozUvi") ||
           (checkBases && PDevice::isTypeOf(name, true));
}

const MetaClass* PHalyxManager::getMetaClass() const {
    return &metaClass;
}

PHalyxManager::PHalyxManager() : PDevice("Halyx Manager", FTranslatedString::get(kTitle)) {
    setNodeFlag(kNodeExpandable, true);
    showStatus(u"HALYX");
    FUnknown* made =
        FComponentRegistry::instance().createInstance(nullptr, "Halyx", ConstString("Device Manager"));
    // Construction goes on without the component. The manager then exists with null interfaces,
    // and its methods test for that and answer false, null or a fallback value.
    if (!made) showStatus(u"HALYX-Failed (is the halyx.dll present?)");
    initializeComponent(made);
}

// Takes over the caller's reference to the component: none is added here, and the destructor
// releases one.
PHalyxManager::PHalyxManager(FUnknown* made) : PDevice("Halyx Manager", FTranslatedString::get(kTitle)) {
    setNodeFlag(kNodeExpandable, true);
    initializeComponent(made);
}

void PHalyxManager::initializeComponent(FUnknown* made) {
    component = made;
    if (component) {
        void* raw = nullptr;
        if (component->queryInterface(IHalyxManager::iid, &raw) == kResultOk)
            halyxManager = static_cast<IHalyxManager*>(raw);
        raw = nullptr;
        // This second interface is optional. Without it the client name isn't set, the scheduling
        // queries answer kNotImplemented and isRunningOrResetting falls back on isRunning.
        if (component->queryInterface(IHalyxManagerExtra::iid, &raw) == kResultOk)
            managerExtra = static_cast<IHalyxManagerExtra*>(raw);
    }
    // Routing tools list the program under the client name: the application's, not the
    // component's.
    if (IApplicationSide* application = IApplicationSide::instance(); application && managerExtra) {
        String name(application->getName());
        if (name.toMultiByte(kCodePageUtf8)) managerExtra->setClientName(name.text8());
    }
    if (halyxManager) {
        // The listener is attached before the component is initialized, so a message sent during
        // initialization already finds its receiver. The client name above is set earlier still.
        halyxManager->addListener(&listenerPart);
        halyxManager->initialize(&FHostContext::instance());
    }
    if (!theManager) theManager = this;
    // Of several managers made this way, just the first installs itself with the engine and the
    // multitrack device. The others hold a component but have no device side, which the destructor
    // uses to tell them apart.
    if (theManager == this) {
        deviceSide = new DeviceSide(this);
        setEngineDeviceSide(deviceSide);
        // The multitrack audio device reaches the hardware through this manager.
        installHalyxDeckSide(this);
    }
}

PHalyxManager::PHalyxManager(const PHalyxManager& other)
    : PDevice(other), halyxManager(other.halyxManager), managerExtra(other.managerExtra),
      component(other.component), target(other.target), active(other.active),
      inControlPanel(other.inControlPanel) {
    // A copy shares the component without taking it over: only the manager it was made by
    // terminates it.
    if (halyxManager) halyxManager->addRef();
    if (managerExtra) managerExtra->addRef();
    if (component) component->addRef();
}

PHalyxManager::~PHalyxManager() {
    // A device side marks the manager that installed itself. Any other one skips the teardown and
    // just gives back its references.
    const bool original = deviceSide != nullptr;
    if (original) {
        HalyxEngineSuspension suspension;
        // Child 0 is taken until the list is empty. Both branches must remove the child, otherwise
        // the loop would see the same one again.
        for (FNode* child; (child = childAt(0)) != nullptr;) {
            PHalyxDevice* device = asHalyxDevice(child);
            if (!device) {
                removeChild(child);
                child->release();
                continue;
            }
            // Connections are dropped here, not handed on as in selectDriver, since no device
            // follows.
            device->disconnectAllPorts();
            removeDevice(device);
        }
        installHalyxDeckSide(nullptr);
        // The engine's pointer is cleared before the object behind it is deleted, so no call can
        // arrive through a dead device side.
        setEngineDeviceSide(nullptr);
        delete deviceSide;
        deviceSide = nullptr;
        // The component cancels what it still has queued for the listener when it terminates.
        if (halyxManager) halyxManager->terminate();
        // The listener is a member of this object. A message still queued for it would be
        // delivered into freed memory, so the queue is emptied before the manager goes.
        if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(&listenerPart);
    }
    if (managerExtra) managerExtra->release();
    if (halyxManager) halyxManager->release();
    if (component) component->release();
    if (theManager == this) theManager = nullptr;
}

PHalyxManager* PHalyxManager::instance() {
    return theManager;
}

bool PHalyxManager::startUp() {
    if (theManager) return true;
    auto* manager = new PHalyxManager;
    if (PStudio* studio = PStudio::instance()) {
        // A studio that refuses the manager leaves us the sole reference, and releasing it also
        // clears theManager. Without a studio the manager stays alive unparented until shutDown
        // releases it.
        if (!studio->addDevice(manager, kStudioFlags)) manager->release();
    }
    return true;
}

bool PHalyxManager::shutDown() {
    // A manager the studio holds goes with the studio.
    if (theManager && !theManager->getParent()) theManager->release();
    return true;
}

tresult PHalyxManager::queryInterface(const TUID& iid, void** obj) {
    if (iid == IHalyxManager::iid) {
        if (!halyxManager) {
            *obj = nullptr;
            return kNoInterface;
        }
        halyxManager->addRef();
        *obj = halyxManager;
        return kResultOk;
    }
    if (iid == IMessageReceiver::iid) {
        // The listener has no life of its own, so the reference is counted on the manager that
        // contains it.
        addRef();
        *obj = static_cast<IMessageReceiver*>(&listenerPart);
        return kResultOk;
    }
    return PDevice::queryInterface(iid, obj);
}

// ---- device-node operations ----

bool PHalyxManager::activate() {
    if (!halyxManager) return false;
    // On a first activation the driver is opened while active is still false, so
    // notifyDeviceChanged inside selectDriver neither reports a block size nor starts processing.
    // The start is left to the next call.
    openConfiguredDriver();
    startProcessing();
    active = true;
    return true;
}

bool PHalyxManager::deactivate() {
    // Cleared first, so a device change announced from here on no longer restarts processing.
    active = false;
    stopProcessing(true);
    // Covers the removal loop below, which ends when child 0 is missing or isn't a PHalyxDevice.
    HalyxEngineSuspension suspension;
    while (PHalyxDevice* device = asHalyxDevice(childAt(0))) removeDevice(device);
    return true;
}

bool PHalyxManager::restart() {
    for (int32 i = 0; i < countChildren(); i++)
        if (PDevice* device = getDevice(i)) device->restart();
    // Does nothing when the component is already running, because startProcessing tests for that.
    if (active) startProcessing();
    return true;
}

bool PHalyxManager::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int64 start = stream->tell();
    int32 version = 0;
    int32 size = 0;
    int32 unused = 0;
    if (!stream->readInt32(version) || version < 2) return false;
    // The size counts its own word and the unused one after it, so 8 is the least possible. At
    // that size the record ends exactly where reading has stopped.
    if (!stream->readInt32(size) || size < 8 || !stream->readInt32(unused)) return false;
    // The record ends size bytes after the version; its size is the file's word, not a fact.
    const int64 end = start + 4 + static_cast<int64>(size);
    const int64 remaining = stream->remainingBytes();
    // With a start of 100 and a size of 20 the end is 124. Reading stands at 112, so at least 12
    // bytes must remain. A negative remainder skips this test and leaves the decision to the seek.
    if (remaining >= 0 && end > stream->tell() + remaining) return false;
    return stream->seek(end, FStreamer::kSeekSet) == end;
}

FObject* PHalyxManager::getIcon() {
    ISkinBitmaps* bitmaps = ISkinBitmaps::instance();
    return bitmaps ? bitmaps->findBitmap("bmAudioTrack", 0) : nullptr;
}

void PHalyxManager::storeSettings() {
    if (!halyxManager) return;
    FDefaultPool* pool = FDefaultPool::instance();
    if (FDefaults* section = pool ? pool->getDefaults(PHalyxManager::kSettingsSection, 0, true) : nullptr) {
        PDevice* current = getDevice(0);
        // Having no device is stored as a name of its own. Otherwise the next openConfiguredDriver
        // would find no choice and open a fallback driver.
        section->setString(PHalyxManager::kDriverKey,
                           current ? current->getName() : PHalyxManager::kNoDriverName);
        section->setInt(PHalyxManager::kProcessLevelKey, getProcessLevel());
    }
    for (int32 i = 0; i < countChildren(); i++)
        if (PDevice* device = getDevice(i)) device->storeSettings();
}

// ---- drivers ----

int32 PHalyxManager::getDriverCount() {
    return halyxManager ? halyxManager->getDriverCount() : 0;
}

const char8* PHalyxManager::getDriverName(int32 index) {
    return halyxManager ? halyxManager->getDriverName(index) : nullptr;
}

const char16* PHalyxManager::getDriverTitle(int32 index) {
    return halyxManager ? halyxManager->getDriverTitle(index) : nullptr;
}

bool PHalyxManager::isDriverAvailable(const char8* name) {
    if (!name || !halyxManager) return false;
    for (int32 i = 0; i < getDriverCount(); i++)
        if (sameName(getDriverName(i), name)) return true;
    return false;
}

// ---- devices ----

PDevice* PHalyxManager::getDevice(int32 index) {
    FNode* child = childAt(index);
    return child && child->isTypeOf("PDevice") ? static_cast<PDevice*>(child) : nullptr;
}

// The current device is by convention child 0. Rates, pull factor, monitoring and the driver
// switch all go by this position.
PHalyxDevice* PHalyxManager::getCurrentDevice() {
    return asHalyxDevice(childAt(0));
}

PDevice* PHalyxManager::findDeviceByName(const char8* name) {
    if (!name) return nullptr;
    for (int32 i = 0; i < countChildren(); i++)
        if (PDevice* device = getDevice(i))
            if (sameName(device->getName(), name)) return device;
    return nullptr;
}

PHalyxDevice* PHalyxManager::findDeviceByHandle(FUnknown* handle) {
    if (!handle) return nullptr;
    IHalyxDevice* wanted = nullptr;
    void* raw = nullptr;
    if (handle->queryInterface(IHalyxDevice::iid, &raw) == kResultOk && raw) {
        wanted = static_cast<IHalyxDevice*>(raw);
        // The reference is returned at once because the pointer is used for nothing but
        // comparison. The query is still needed: the message carries a general interface, while
        // the devices hold IHalyxDevice pointers.
        wanted->release();
    }
    if (!wanted) return nullptr;
    for (int32 i = 0; i < countChildren(); i++)
        if (PHalyxDevice* device = asHalyxDevice(childAt(i)))
            if (device->getHandle() == wanted) return device;
    return nullptr;
}

bool PHalyxManager::removeDevice(PHalyxDevice* device) {
    if (!device || !device->isTypeOf("PHalyxDevice") || indexOfChild(device) < 0) return false;
    bool closed = true;
    if (IHalyxDevice* handle = device->getHandle()) {
        // Zero means success for the component. The device leaves the list even when closing
        // fails, and the result reports just the closing.
        closed = !halyxManager || halyxManager->closeDevice(handle) == 0;
        device->setHandle(nullptr);
    }
    removeChild(device);
    // Gives up the list's reference, which may be the last. Callers must not touch the device
    // afterwards unless they hold one themselves, as handleDeviceRemoved does.
    device->release();
    return closed;
}

// Replaces ports the process graph may be using, so callers hold a HalyxEngineSuspension around
// it.
void PHalyxManager::rebuildAllPorts(PHalyxDevice* device) {
    device->rebuildPorts(IHalyxDevice::kCapture);
    device->rebuildPorts(IHalyxDevice::kPlayback);
}

// Expects a component, which selectDriver has checked. If opening fails the handle is null, yet
// the device stays in the list, where reopenDevices can try it again later.
void PHalyxManager::reopenOld(PHalyxDevice* device) {
    IHalyxDevice* handle = halyxManager->openDevice(device->getName(), nullptr);
    device->setHandle(handle);
    rebuildAllPorts(device);
}

PHalyxDevice* PHalyxManager::selectDriver(const char8* name, bool replaceCurrent, String* errorText) {
    if (!halyxManager) return nullptr;
    // Both values are read before anything is closed, because afterwards the component may answer
    // for another driver or none.
    const double oldRate = getSampleRate();
    const double oldPull = getPullFactor();
    PHalyxDevice* old = replaceCurrent ? getCurrentDevice() : nullptr;
    bool closedOld = false;
    // Only a device with an open handle can be kept. If "A" has lost its hardware and "A" is
    // chosen again, the code goes on and opens it anew.
    if (old && old->getHandle()) {
        if (sameName(old->getName(), name) ||
            (!name && sameName(old->getName(), PHalyxManager::kNoDriverName)))
            return old;
    }
    // Created after the early return, so choosing the current driver again doesn't interrupt the
    // engine. It then lasts until the function returns, on every path.
    HalyxEngineSuspension suspension;
    if (old && old->getHandle()) {
        // Stored while the handle is still open, before processing stops and the device closes.
        old->storeSettings();
        stopProcessing(true);
        if (halyxManager->closeDevice(old->getHandle()) != 0) {
            notifyDeviceChanged();
            return nullptr;
        }
        old->setHandle(nullptr);
        closedOld = true;
    }
    PHalyxDevice* result = nullptr;
    if (name) {
        String reason;
        IHalyxDevice* handle = halyxManager->openDevice(name, &reason);
        if (!handle) {
            if (errorText) *errorText = reason;
            // If the old device had no handle, nothing was closed, so there is nothing to reopen
            // or announce and the list is unchanged.
            if (closedOld) {
                reopenOld(old);
                notifyDeviceChanged();
            }
            return nullptr;
        }
        const char16* title = nullptr;
        for (int32 i = 0; i < getDriverCount() && !title; i++)
            if (sameName(getDriverName(i), name)) title = getDriverTitle(i);
        result = new PHalyxDevice(name, title ? title : u"", handle);
        // The order matters: the old device must still exist while its connections are taken over.
        // It is removed before the new one is added, so with no other child the new device becomes
        // child 0, where getCurrentDevice looks.
        if (old) {
            result->handOverConnections(old);
            removeDevice(old);
        }
        addChild(result);
        // Comes after addChild, so that the new device's ports are in the tree when missing ones
        // are looked for.
        if (PPortRegistry* registry = PPortRegistry::instance()) registry->checkMissingPorts(false, "audio");
    } else if (old) {
        old->keepConnections();
        removeDevice(old);
    }
    // Going from 48000 to a driver that also runs at 48000 with the same pull factor sends
    // nothing, while a driver that comes up at 44100 does. Without an old device the message goes
    // out in any case.
    if (!old || getSampleRate() != oldRate || getPullFactor() != oldPull)
        sendToTarget(PluxDeck::kSampleRateToBeSetMessage);
    notifyDeviceChanged();
    // Null here is also the answer after a successful change to no driver, so callers passing no
    // name can't read it as a failure.
    return result;
}

void PHalyxManager::openConfiguredDriver() {
    if (!halyxManager || halyxManager->isDeviceOpen() != 0 || getDriverCount() <= 0) return;
    String stored;
    bool hasName = false;
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        // The older section is consulted when the current one doesn't exist. A current section
        // without a driver entry leaves hasName false and leads to the fallback below.
        if (FDefaults* section = pool->getDefaults(PHalyxManager::kSettingsSection, 0, false)) {
            if (const char8* text = section->getString8(PHalyxManager::kDriverKey)) {
                stored.assign(text);
                hasName = true;
            }
        } else if (FDefaults* older = pool->getDefaults(PluxDeck::kDeviceName, 0, false)) {
            if (const char8* text = older->getString8(PHalyxManager::kOlderDriverKey)) {
                stored.assign(text);
                hasName = true;
            }
            // Both older entries are removed whether or not a name was found. The name has been
            // copied into stored by then.
            older->remove(PHalyxManager::kOlderDriverKey);
            older->remove(PHalyxManager::kOlderPriorityKey);
        }
    }
    if (hasName && sameName(stored.text8(), PHalyxManager::kNoDriverName)) return;
    // With drivers A, B and the generic one, a stored "B" gives B and an unknown "X" gives the
    // generic one. Without the generic one "X" gives A.
    String name(getDriverName(0));
    if (hasName && isDriverAvailable(stored.text8())) {
        name = stored;
    } else if (isDriverAvailable(PHalyxManager::kGenericDriver)) {
        name.assign(PHalyxManager::kGenericDriver);
    }
    if (selectDriver(name.text8(), true, nullptr)) return;
    // The second attempt must differ from the first. If A failed, B is tried when there is one. If
    // B failed, A is tried. No third attempt follows.
    if (sameName(name.text8(), getDriverName(0))) {
        if (getDriverCount() >= 2) selectDriver(getDriverName(1), true, nullptr);
    } else {
        selectDriver(getDriverName(0), true, nullptr);
    }
}

bool PHalyxManager::reopenDevices(int32 index) {
    if (!halyxManager) return false;
    // A negative index means all children, otherwise just the one given: -1 with three children
    // runs from 0 to 2, and 1 runs from 1 to 1. With no children the loop doesn't run.
    const int32 first = index >= 0 ? index : 0;
    const int32 last = index >= 0 ? index : countChildren() - 1;
    bool reopened = false;
    HalyxEngineSuspension suspension;
    for (int32 i = first; i <= last; i++) {
        PHalyxDevice* device = asHalyxDevice(childAt(i));
        // Devices that are already open are left alone, so false can also mean that there was
        // nothing to reopen.
        if (!device || device->getHandle()) continue;
        if (IHalyxDevice* handle = halyxManager->openDevice(device->getName(), nullptr)) {
            device->setHandle(handle);
            rebuildAllPorts(device);
            reopened = true;
        }
        device->loadSettings();
    }
    // Ports are checked and the change announced once for all devices together, and not at all
    // when none came back.
    if (!reopened) return false;
    if (PPortRegistry* registry = PPortRegistry::instance()) registry->checkMissingPorts(false, "audio");
    notifyDeviceChanged();
    return true;
}

void PHalyxManager::handleDeviceRemoved(PHalyxDevice* device) {
    if (!halyxManager || !device) return;
    HalyxEngineSuspension suspension;
    // The handle is cleared without a call to closeDevice, unlike in removeDevice, since the
    // component itself reported the device as gone.
    device->setHandle(nullptr);
    device->releaseChannels();
    sendToTarget(PluxDeck::kBlockSizeChangedMessage);
    const int32 index = indexOfChild(device);
    // The device is held while the prompt runs: a choice made meanwhile may remove it.
    device->addRef();
    // Asks again for as long as the user picks the same driver and it still can't be opened. Any
    // other outcome ends the loop.
    for (;;) {
        int32 choice = PHalyxUnpluggedPrompt::kNoDriver;
        const bool chosen = PHalyxUnpluggedPrompt::current().ask(device, index, choice);
        // The world may have changed while the prompt was up: the hardware may have come back and
        // given the device a handle, or the device may have left the list. In either case the
        // choice is obsolete.
        if (device->getHandle() || !chosen || indexOfChild(device) < 0) break;
        const char8* name = choice == PHalyxUnpluggedPrompt::kNoDriver ? nullptr : getDriverName(choice);
        // A different driver, or no driver, goes through the full switch. The same name means "try
        // again" and reopens this device in place, keeping the object and its ports' connections.
        if (!sameName(device->getName(), name)) {
            selectDriver(name, true, nullptr);
            break;
        }
        if (reopenDevices(index)) break;
    }
    // Balances the reference taken before the loop and may destroy the device, so it has to come
    // last.
    device->release();
}

// ---- processing ----

bool PHalyxManager::startProcessing() {
    // A call while running returns false and sends nothing, so repeated calls can't announce the
    // same start twice.
    if (!halyxManager || halyxManager->isRunning()) return false;
    const bool started = halyxManager->start() == 0;
    if (started) sendToTarget(PluxDeck::kEngineStartedMessage);
    return started;
}

bool PHalyxManager::stopProcessing(bool flag) {
    if (!halyxManager || !halyxManager->isRunning()) return false;
    const bool stopped = halyxManager->stop(flag) == 0;
    // The target hears of a stop just when the component confirms it with zero.
    if (stopped) sendToTarget(PluxDeck::kEngineStoppedMessage);
    return stopped;
}

bool PHalyxManager::isRunning() {
    return halyxManager && halyxManager->isRunning();
}

bool PHalyxManager::isRunningOrResetting() {
    return managerExtra ? managerExtra->isRunningOrResetting() : isRunning();
}

void PHalyxManager::setProcessCallback(IProcessCallback* callback) {
    if (halyxManager) halyxManager->setProcessClient(callback);
}

void PHalyxManager::setProcessClient(void* processInterface) {
    // The pointer's type is taken on trust: static_cast from void* checks nothing, so the caller
    // must pass exactly an IProcessCallback pointer.
    setProcessCallback(static_cast<IProcessCallback*>(processInterface));
}

// ---- queries ----

double PHalyxManager::getSampleRate() {
    const double rate = halyxManager ? halyxManager->getSampleRate() : 0.0;
    return rate > 0 ? rate : kRateWithoutDriver;
}

double PHalyxManager::getPullFactor() {
    PHalyxDevice* device = getCurrentDevice();
    return device && device->getHandle() ? device->getHandle()->getPullFactor() : 1.0;
}

bool PHalyxManager::setSampleRate(double rate, double pullFactor) {
    PHalyxDevice* device = getCurrentDevice();
    // Both settings are attempted even when the first is refused. False therefore doesn't mean
    // nothing changed: without an open device the rate may be set while the result is false.
    const bool pullSet = device && device->getHandle() && device->getHandle()->setPullFactor(pullFactor);
    const bool rateSet = halyxManager && halyxManager->setSampleRate(rate) == 0;
    return pullSet && rateSet;
}

bool PHalyxManager::isSampleRateSupported(double rate) {
    // Without a component a single rate passes: at a pull factor of 1.0 that is 44100, and 48000
    // is refused.
    if (!halyxManager) return rate == getPullFactor() * kRateWithoutDriver;
    return halyxManager->isSampleRateSupported(rate);
}

bool PHalyxManager::isPullFactorSupported(double factor) {
    PHalyxDevice* device = getCurrentDevice();
    // Without an open device there is nothing to object, so any factor is accepted.
    if (!device || !device->getHandle()) return true;
    return device->getHandle()->isPullFactorSupported(factor);
}

bool PHalyxManager::isExternallyClocked() {
    PHalyxDevice* device = getCurrentDevice();
    return device && device->isExternallyClocked();
}

int32 PHalyxManager::getBlockSize() {
    return halyxManager ? halyxManager->getBlockSize() : 64;
}

int32 PHalyxManager::getProcessLevel() {
    return halyxManager ? halyxManager->getProcessLevel() : 0;
}

void PHalyxManager::setMultiprocessing(int32 value) {
    if (halyxManager) halyxManager->setMultiprocessing(value);
}

bool PHalyxManager::setAudioBoost(bool on) {
    return halyxManager && halyxManager->setAudioBoost(on);
}

void PHalyxManager::setDriverThreadProcessor(int32 processor) {
    if (managerExtra) managerExtra->setDriverThreadProcessor(processor);
}

tresult PHalyxManager::getProcessThreadScheduling(int32* policy, int32* priority) {
    if (!managerExtra) return kNotImplemented;
    int32 p = 0;
    int32 q = 0;
    // Read into locals first, so the caller's values stay untouched on failure. Either pointer may
    // be null when that value isn't wanted.
    if (managerExtra->getProcessThreadScheduling(&p, &q) != kResultOk) return kNotImplemented;
    if (policy) *policy = p;
    if (priority) *priority = q;
    return kResultOk;
}

tresult PHalyxManager::getRealtimeRequest(int32* asked, int32* refused) {
    int32 a = 0;
    int32 r = 0;
    // Follows the same contract as getProcessThreadScheduling: outputs are written on success
    // alone, and null pointers are skipped.
    if (!managerExtra || managerExtra->getRealtimeRequest(&a, &r) != kResultOk) return kNotImplemented;
    if (asked) *asked = a;
    if (refused) *refused = r;
    return kResultOk;
}

void PHalyxManager::refresh() {
    if (halyxManager) halyxManager->refresh();
}

void PHalyxManager::setMonitoringMode(int32 mode) {
    if (halyxManager) halyxManager->setMonitoringMode(mode);
    sendMonitoringUpdate();
}

// ---- direct monitoring ----

bool PHalyxManager::canRouteDirectly(PPort* from, PPort* to) {
    IHalyxChannel* a = halyxChannelOf(from);
    IHalyxChannel* b = halyxChannelOf(to);
    const bool can = a && b && halyxManager && halyxManager->canRouteDirectly(a, b);
    // Each channel is released by itself, since one query may have succeeded where the other
    // failed.
    if (a) a->release();
    if (b) b->release();
    return can;
}

void PHalyxManager::setDirectRoute(PPort* from, PPort* to, double gain) {
    IHalyxChannel* a = halyxChannelOf(from);
    IHalyxChannel* b = halyxChannelOf(to);
    if (a && b && halyxManager) halyxManager->setDirectRoute(a, b, gain);
    if (a) a->release();
    if (b) b->release();
}

double PHalyxManager::toSeconds(int64 nanoseconds) {
    // CLOCK_MONOTONIC counts from boot: in single precision a day of uptime already rounds the
    // seconds to steps of 8 ms.
    return static_cast<double>(nanoseconds) * 1e-9;
}

double PHalyxManager::commitDirectRoutes() {
    if (!halyxManager) return 0.0;
    // Starts at zero, so a component that fills in no time gives 0.0 seconds. A value of
    // 1500000000 gives 1.5.
    int64 nanoseconds = 0;
    halyxManager->commitDirectRoutes(&nanoseconds);
    return toSeconds(nanoseconds);
}

bool PHalyxManager::isDirectMonitoringActive() {
    if (!halyxManager) return false;
    IHalyxMonitor* monitor = halyxManager->getMonitor(0);
    if (!monitor) return false;
    const bool on = monitor->isActive();
    // getMonitor hands over a reference, so the state is read first and the monitor released
    // before returning.
    monitor->release();
    return on;
}

bool PHalyxManager::supportsDirectMonitoring() {
    PHalyxDevice* device = getCurrentDevice();
    return device && device->getHandle() && device->getHandle()->supportsDirectMonitoring();
}

// ---- the rest ----

FUnknown* PHalyxManager::attachSyncClient(bool on, int32 position) {
    PHalyxDevice* device = getCurrentDevice();
    return device ? device->attachSyncClient(on, position) : nullptr;
}

void PHalyxManager::sendMonitoringUpdate() {
    sendToTarget(PluxDeck::kMonitoringActivationMessage);
}

void PHalyxManager::notifyDeviceChanged() {
    refresh();
    sendMonitoringUpdate();
    // An inactive manager just refreshes and reports monitoring, as activate starts processing
    // itself. When active, the target learns of the block size before processing starts again.
    if (active) {
        sendToTarget(PluxDeck::kBlockSizeChangedMessage);
        startProcessing();
    }
}

void PHalyxManager::showControlPanel(PDevice* device) {
    // The flag is set around the panel call below, so a second request arriving while the panel is
    // open returns here instead of opening another.
    if (inControlPanel || !device) return;
    void* raw = nullptr;
    // The query's reference keeps the handle alive while the panel is open, even if the device is
    // removed in the meantime. It is released as the last step.
    if (device->queryInterface(IHalyxDevice::iid, &raw) != kResultOk || !raw) return;
    auto* handle = static_cast<IHalyxDevice*>(raw);
    if (ClassFactory* factory = ClassFactory::instance()) {
        if (FUnknown* made = factory->createInstance(TransportDevice::kTransportControlClassId2)) {
            void* control = nullptr;
            if (made->queryInterface(ITransportControl::iid, &control) == kResultOk && control) {
                // Playback is asked to stop before the panel opens. If the factory or the control
                // is missing, the panel still opens.
                static_cast<ITransportControl*>(control)->requestStop();
                static_cast<ITransportControl*>(control)->release();
            }
            made->release();
        }
    }
    IDesktopWindows* windows = IDesktopWindows::instance();
    CmObject* modal = windows ? windows->findModalWindow() : nullptr;
    // An open modal window is disabled while the panel is up and enabled again afterwards. The
    // same pointer is used for both calls, so the pair stays matched.
    if (modal) windows->setWindowEnabled(modal, false);
    inControlPanel = true;
    handle->showControlPanel();
    if (modal) windows->setWindowEnabled(modal, true);
    inControlPanel = false;
    handle->release();
}

void PHalyxManager::sendToTarget(const char8* id) {
    if (!target) return;
    auto* message = new FMessage(id);
    target->handleMessage(message);
    // Gives back the creator's reference. A target that wants to keep the message beyond
    // handleMessage needs one of its own.
    message->release();
}

int32 PHalyxManager::onComponentMessage(IMessageData* message) {
    if (!message) return 1;
    // Removal and arrival are dealt with completely here and not passed to the target. Every other
    // message, including a stop and a reset, also goes on to the target at the end.
    if (message->isMessage(halyx::kDeviceWasRemovedMessage)) {
        if (PHalyxDevice* device = findDeviceByHandle(message->getObject("devicePointer")))
            handleDeviceRemoved(device);
        return 1;
    }
    if (message->isMessage(halyx::kRegisteredDeviceArrivedMessage)) {
        reopenDevices(-1);
        return 1;
    }
    if (message->isMessage(halyx::kHalyxStoppedMessage)) {
        startProcessing();
    } else if (message->isMessage(halyx::kDeviceWasResetMessage)) {
        int64 index = -1;
        // A failed read is forced back to -1, and the range is checked in 64 bits before
        // narrowing. A missing or oversized index thus selects no device and no ports are rebuilt.
        if (message->getInt("deviceIndex", &index) != kResultOk) index = -1;
        PHalyxDevice* device = index >= 0 && index < countChildren()
                                   ? asHalyxDevice(childAt(static_cast<int32>(index)))
                                   : nullptr;
        if (device) {
            {
                // The inner block ends the suspension as soon as the ports are rebuilt, before the
                // refresh and the monitoring update go out.
                HalyxEngineSuspension suspension;
                rebuildAllPorts(device);
            }
            refresh();
            sendMonitoringUpdate();
        }
    }
    if (target)
        if (FMessage* passed = FMessage::fromUnknown(message)) target->handleMessage(passed);
    return 1;
}
