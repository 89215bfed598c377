#include "components/halyx/manager/halyxmanager.h"

#include <algorithm>
#include <cstring>

#include "components/halyx/core/driver.h"
#include "components/halyx/core/monotonicclock.h"
#include "components/halyx/core/notifythread.h"
#include "components/halyx/core/scheduling.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/jack/jackdriver.h"
#include "components/halyx/manager/halyxchannel.h"
#include "components/halyx/manager/halyxdevice.h"
#include "components/halyx/manager/messageposter.h"
#include "components/halyx/manager/messengerposter.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"

namespace halyx {

// The engine's callback as the drivers' process client; holds one reference to it.
class HalyxManager::Client final : public ProcessClient {
public:
    explicit Client(IProcessCallback* callback) : callback(callback) { callback->addRef(); }
    ~Client() { callback->release(); }
    int32 onAudioBlock(int64 systemTime, int64 driverPosition) override {
        return callback->onAudioBlock(systemTime, driverPosition);
    }
    int32 onAudioBlockFrames(int64 systemTime, int64 driverPosition, int32 frames) override {
        return callback->onAudioBlockFrames(systemTime, driverPosition, frames);
    }

private:
    IProcessCallback* callback;
};

HalyxManager::HalyxManager() = default;

HalyxManager::~HalyxManager() {
    terminate();
}

tresult HalyxManager::queryInterface(const TUID& id, void** obj) {
    if (id == IHalyxManager::iid) {
        addRef();
        *obj = static_cast<IHalyxManager*>(this);
        return kResultOk;
    }
    if (id == IHalyxManagerExtra::iid) {
        addRef();
        *obj = static_cast<IHalyxManagerExtra*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

tresult HalyxManager::initialize(FUnknown* context) {
    if (initialized) return kResultOk;
    hostContext = context;
    jackDriver = std::make_unique<jack::JackDriver>();
    if (!clientName.empty()) jackDriver->setClientName(clientName);
    dummyDriver = std::make_unique<dummy::DummyDriver>();
    // The dummy device is shaped by its settings group, and over that by HALYX_DUMMY (for
    // scripts and benchmarks); a bad value is reported when the dummy is opened.
    dummy::DummyConfig config;
    dummyConfigError.clear();
    if (config.applyDefaults(dummyConfigError) && config.applyEnvironment(dummyConfigError))
        dummyDriver->setConfig(config);
    // The JACK group names the least channel counts; a bad value is reported when JACK is
    // opened, as for the dummy.
    jackConfigError.clear();
    jackDriver->applyDefaults(jackConfigError);
    // JACK first: where no server runs, opening it fails and the device layer falls back to
    // the next driver.
    drivers = {jackDriver.get(), dummyDriver.get()};
    // Notifications become messages for the listener, delivered on the main thread; without a
    // messenger they are dropped (the library works on, unheard).
    if (IMessengerService* service = MessengerPoster::findMessenger(context)) {
        messengerPoster = std::make_unique<MessengerPoster>(service);
        messengerPoster->setReceiver(listener);
        std::lock_guard<std::mutex> lock(posterLock);
        poster = messengerPoster.get();
    }
    notifyThread = std::make_unique<NotifyThread>(static_cast<Notifier*>(this));
    for (Driver* d : drivers) notifyThread->addDriver(d);
    initialized = true;
    return kResultOk;
}

void HalyxManager::closeAll() {
    std::vector<HalyxDevice*> gone;
    {
        std::lock_guard<std::mutex> lock(devicesLock);
        gone.swap(devices);
        current = nullptr;
    }
    for (HalyxDevice* device : gone) {
        if (Driver* d = device->getDriver()) d->close();
        device->detach();
        device->release();
    }
}

tresult HalyxManager::terminate() {
    if (!initialized) return kResultOk;
    closeAll();
    if (notifyThread) {
        for (Driver* d : drivers) notifyThread->removeDriver(d);
        notifyThread.reset();
    }
    if (messengerPoster) {
        {
            std::lock_guard<std::mutex> lock(posterLock);
            if (poster == messengerPoster.get()) poster = nullptr;
        }
        // What is still queued names handles of this manager, which are gone now.
        messengerPoster->cancelPending();
        messengerPoster.reset();
    }
    for (Driver* d : drivers) d->setProcessClient(nullptr);
    delete client;
    client = nullptr;
    drivers.clear();
    jackDriver.reset();
    dummyDriver.reset();
    initialized = false;
    return kResultOk;
}

Driver* HalyxManager::findDriver(const char8* name) const {
    if (!name) return nullptr;
    for (Driver* d : drivers) {
        if (std::strcmp(d->getName(), name) == 0) return d;
    }
    return nullptr;
}

HalyxDevice* HalyxManager::findDevice(IHalyxDevice* handle) const {
    for (HalyxDevice* d : devices) {
        if (static_cast<IHalyxDevice*>(d) == handle) return d;
    }
    return nullptr;
}

Driver* HalyxManager::currentDriver() const {
    std::lock_guard<std::mutex> lock(devicesLock);
    return current ? current->getDriver() : nullptr;
}

int32 HalyxManager::start() {
    Driver* d = currentDriver();
    if (!d) return 1;
    // Before the first audio thread runs, so that neither its stack nor the buffers it reads
    // fault in the middle of a cycle. Once per process; a refusal only leaves that risk.
    static std::once_flag memoryLocked;
    std::call_once(memoryLocked, [] { lockProcessMemory(); });
    return d->start() ? 0 : 1;
}

int32 HalyxManager::stop(bool) {
    Driver* d = currentDriver();
    if (!d) return 1;
    d->stop();
    return 0;
}

bool HalyxManager::isRunning() {
    Driver* d = currentDriver();
    return d && d->isRunning();
}

bool HalyxManager::isRunningOrResetting() {
    Driver* d = currentDriver();
    return d && d->isRunningOrResetting();
}

int32 HalyxManager::getDriverCount() {
    return static_cast<int32>(drivers.size());
}

const char16* HalyxManager::getDriverTitle(int32 index) {
    return index >= 0 && index < getDriverCount() ? drivers[index]->getTitle() : nullptr;
}

const char8* HalyxManager::getDriverName(int32 index) {
    return index >= 0 && index < getDriverCount() ? drivers[index]->getName() : nullptr;
}

IHalyxDevice* HalyxManager::openDevice(const char8* name, String* errorText) {
    auto fail = [&](const std::string& text) -> IHalyxDevice* {
        if (errorText) *errorText = text.c_str();
        return nullptr;
    };
    Driver* driver = findDriver(name);
    if (!driver) return fail(std::string("There is no audio driver named \"") + (name ? name : "") + "\".");
    {
        std::lock_guard<std::mutex> lock(devicesLock);
        if (current && !current->isLost()) return fail("Another audio device is open; close it first.");
    }
    if (driver == dummyDriver.get() && !dummyConfigError.empty()) return fail(dummyConfigError);
    if (driver == jackDriver.get() && !jackConfigError.empty()) return fail(jackConfigError);
    std::string error;
    if (!driver->open(error)) return fail(error);
    auto* device = new HalyxDevice(driver);
    std::vector<HalyxDevice*> replaced;
    {
        std::lock_guard<std::mutex> lock(devicesLock);
        // A lost device of the same driver is replaced by the new handle.
        for (auto it = devices.begin(); it != devices.end();) {
            if ((*it)->isLost() && (*it)->getDriver() == driver) {
                replaced.push_back(*it);
                it = devices.erase(it);
            } else {
                ++it;
            }
        }
        devices.push_back(device);
        current = device;
    }
    for (HalyxDevice* old : replaced) {
        old->detach();
        old->release();
    }
    return device;
}

tresult HalyxManager::resetDevice(IHalyxDevice* handle) {
    HalyxDevice* device = nullptr;
    {
        std::lock_guard<std::mutex> lock(devicesLock);
        device = findDevice(handle);
    }
    if (!device || !device->getDriver()) return kResultFalse;
    std::string error;
    return device->getDriver()->reset(error) ? kResultOk : kResultFalse;
}

int32 HalyxManager::closeDevice(IHalyxDevice* handle) {
    HalyxDevice* device = nullptr;
    {
        std::lock_guard<std::mutex> lock(devicesLock);
        device = findDevice(handle);
        if (!device) return 1;
        devices.erase(std::find(devices.begin(), devices.end(), device));
        if (current == device) current = nullptr;
    }
    if (Driver* d = device->getDriver()) {
        if (!device->isLost() || d->isOpen()) d->close();
    }
    device->detach();
    device->release();
    return 0;
}

int32 HalyxManager::isDeviceOpen() {
    std::lock_guard<std::mutex> lock(devicesLock);
    return current && !current->isLost() ? 1 : 0;
}

IHalyxMonitor* HalyxManager::getMonitor(int32 index) {
    Driver* d = currentDriver();
    if (index != 0 || !d) return nullptr;
    return new HalyxMonitor(d->supportsDirectMonitoring() && d->getDirectMonitoring());
}

void HalyxManager::refresh() {
    if (Driver* d = currentDriver()) d->refresh();
}

bool HalyxManager::canRouteDirectly(IHalyxChannel* from, IHalyxChannel* to) {
    Driver* d = currentDriver();
    HalyxChannel* a = HalyxChannel::from(from);
    HalyxChannel* b = HalyxChannel::from(to);
    return d && a && b && d->canRouteDirectly(a->getChannel(), b->getChannel());
}

void HalyxManager::setDirectRoute(IHalyxChannel* from, IHalyxChannel* to, double gain) {
    Driver* d = currentDriver();
    HalyxChannel* a = HalyxChannel::from(from);
    HalyxChannel* b = HalyxChannel::from(to);
    if (d && a && b) d->setDirectRoute(a->getChannel(), b->getChannel(), gain);
}

tresult HalyxManager::commitDirectRoutes(int64* ns) {
    Driver* d = currentDriver();
    const int64 when = d ? d->commitDirectRoutes() : monotonicNow();
    if (ns) *ns = when;
    return kResultOk;
}

void HalyxManager::setProcessClient(IProcessCallback* callback) {
    Client* next = callback ? new Client(callback) : nullptr;
    // Every driver gets it, so that whichever device opens later finds it; an exchange
    // returns only once the old client is out of use on that driver.
    for (Driver* d : drivers) d->setProcessClient(next);
    delete client;
    client = next;
}

bool HalyxManager::setAudioBoost(bool on) {
    boost = on;
    for (Driver* d : drivers) d->setAudioBoost(on);
    return true;
}

int32 HalyxManager::getProcessLevel() {
    return boost ? 1 : 0;
}

int32 HalyxManager::getBlockSize() {
    Driver* d = currentDriver();
    return d && d->isOpen() ? d->getBlockSize() : 64;
}

bool HalyxManager::isSampleRateSupported(double rate) {
    Driver* d = currentDriver();
    // Without a device the program runs at its default rate (44100 at pull factor 1.0), so
    // that rate, and only that one, is supported; answering false would call the rate the
    // program reports unsupported.
    if (!d || !d->isOpen()) return rate == kRateWithoutDevice;
    return d->isSampleRateSupported(rate);
}

double HalyxManager::getSampleRate() {
    Driver* d = currentDriver();
    return d && d->isOpen() ? d->getSampleRate() : 0.0;
}

int32 HalyxManager::setSampleRate(double rate) {
    Driver* d = currentDriver();
    return d && d->setSampleRate(rate) ? 0 : 1;
}

tresult HalyxManager::setDriverThreadProcessor(int32 processor) {
    bool ok = true;
    for (Driver* d : drivers) ok = d->setDriverThreadProcessor(processor) && ok;
    return ok ? kResultOk : kResultFalse;
}

void HalyxManager::setClientName(const char8* name) {
    if (!name || !*name) return;
    clientName = name;
    if (jackDriver) jackDriver->setClientName(clientName);
}

tresult HalyxManager::getProcessThreadScheduling(int32* policy, int32* priority) {
    Driver* d = currentDriver();
    int32 p = 0, q = 0;
    if (!d || d->getProcessThreadScheduling(p, q) != kResultOk) return kResultFalse;
    if (policy) *policy = p;
    if (priority) *priority = q;
    return kResultOk;
}

tresult HalyxManager::getRealtimeRequest(int32* asked, int32* refused) {
    Driver* d = currentDriver();
    const int32 request = d ? d->getRealtimeAsked() : Driver::kRealtimeNotTold;
    if (request == Driver::kRealtimeNotTold) return kResultFalse;
    if (asked) *asked = request;
    if (refused) *refused = d->getRealtimeRefusal();
    return kResultOk;
}

void HalyxManager::addListener(IMessageHandler* next) {
    listener = next;
    if (messengerPoster) messengerPoster->setReceiver(next);
}

void HalyxManager::setMessagePoster(MessagePoster* next) {
    std::lock_guard<std::mutex> lock(posterLock);
    poster = next;
}

void HalyxManager::notify(Event event, Driver* driver) {
    HalyxDevice* device = nullptr;
    {
        std::lock_guard<std::mutex> lock(devicesLock);
        for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
            if ((*it)->getDriver() == driver) {
                device = *it;
                break;
            }
        }
        if (device) {
            if (event == Event::kDeviceWasRemoved) device->setLost(true);
            device->addRef();
        }
    }
    {
        // Held through the post, so that a poster being replaced is never called afterwards;
        // the device list is free meanwhile, so a poster may ask the manager.
        std::lock_guard<std::mutex> lock(posterLock);
        if (poster) poster->post(eventMessageId(event), device);
    }
    if (device) device->release();
}

} // namespace halyx
