// The component's manager: the driver list ("JACK", then "Halyx Dummy"), the open device, the
// process client, and the notifications that become listener messages.
//
// One instance per component, reference counted. Everything runs on the main thread except
// notify(), which the "Halyx Notify" thread calls; the device list is shared with it under
// one mutex. Drivers deliver audio blocks to the client on their own audio threads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "components/halyx/core/notification.h"
#include "halyx/ihalyx.h"

namespace halyx {

class Driver;
class HalyxDevice;
class MessagePoster;
class MessengerPoster;
class NotifyThread;
class ProcessClient;
namespace dummy {
class DummyDriver;
}
namespace jack {
class JackDriver;
}

// The only rate isSampleRateSupported accepts while no device is open: the program's own
// default without a driver.
inline constexpr double kRateWithoutDevice = 44100.0;

// Where the component registry finds the manager.
inline constexpr const char8* kComponentCategory = "Halyx";
inline constexpr const char8* kComponentName = "Device Manager";

class HalyxManager : public FObject, public IHalyxManager, public IHalyxManagerExtra, private Notifier {
public:
    HalyxManager();
    ~HalyxManager() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    FOBJECT_TYPE(HalyxManager, FObject)

    tresult initialize(FUnknown* hostContext) override;
    tresult terminate() override;
    int32 start() override;
    int32 stop(bool flag) override;
    bool isRunning() override;
    void setMonitoringMode(int32 mode) override { monitoringMode = mode; }
    int32 getDriverCount() override;
    const char16* getDriverTitle(int32 index) override;
    const char8* getDriverName(int32 index) override;
    IHalyxDevice* openDevice(const char8* name, String* errorText) override;
    tresult resetDevice(IHalyxDevice* device) override;
    int32 closeDevice(IHalyxDevice* device) override;
    int32 isDeviceOpen() override;
    IHalyxMonitor* getMonitor(int32 index) override;
    void refresh() override;
    bool canRouteDirectly(IHalyxChannel* from, IHalyxChannel* to) override;
    void setDirectRoute(IHalyxChannel* from, IHalyxChannel* to, double gain) override;
    tresult commitDirectRoutes(int64* ns) override;
    void setProcessClient(IProcessCallback* client) override;
    bool setAudioBoost(bool on) override;
    int32 getProcessLevel() override;
    void setMultiprocessing(int32 value) override { multiprocessing = value; }
    // No reference is taken: the listener is the component's owner and outlives terminate().
    void addListener(IMessageHandler* next) override;
    int32 getBlockSize() override;
    bool isSampleRateSupported(double rate) override;
    double getSampleRate() override;
    int32 setSampleRate(double rate) override;

    tresult setDriverThreadProcessor(int32 processor) override;
    tresult getProcessThreadScheduling(int32* policy, int32* priority) override;
    tresult getRealtimeRequest(int32* asked, int32* refused) override;
    bool isRunningOrResetting() override;
    void setClientName(const char8* name) override;

    // Where notifications go (see MessagePoster); null drops them. initialize() installs the
    // poster over the program's messenger, which delivers to the listener on the main thread;
    // tests may put their own in its place.
    void setMessagePoster(MessagePoster* poster);
    // The messenger poster made by initialize(); null when no messenger was found.
    MessengerPoster* getMessengerPoster() const { return messengerPoster.get(); }
    // The dummy driver, for tests and the "Halyx Dummy" settings group.
    dummy::DummyDriver* getDummyDriver() const { return dummyDriver.get(); }
    jack::JackDriver* getJackDriver() const { return jackDriver.get(); }
    int32 getMonitoringMode() const { return monitoringMode; }
    int32 getMultiprocessing() const { return multiprocessing; }
    IMessageHandler* getListener() const { return listener; }

private:
    class Client;

    void notify(Event event, Driver* driver) override;
    Driver* findDriver(const char8* name) const;
    HalyxDevice* findDevice(IHalyxDevice* handle) const;
    Driver* currentDriver() const;
    void closeAll();

    std::unique_ptr<jack::JackDriver> jackDriver;
    std::unique_ptr<dummy::DummyDriver> dummyDriver;
    std::vector<Driver*> drivers;
    std::unique_ptr<NotifyThread> notifyThread;

    mutable std::mutex devicesLock;    // devices and current, shared with notify()
    std::vector<HalyxDevice*> devices; // the open device and lost ones, one reference each
    HalyxDevice* current = nullptr;
    std::mutex posterLock; // taken after devicesLock is released, never with it
    MessagePoster* poster = nullptr;
    std::unique_ptr<MessengerPoster> messengerPoster;

    Client* client = nullptr;
    bool initialized = false;
    bool boost = false;
    int32 monitoringMode = 0;
    int32 multiprocessing = 0;
    IMessageHandler* listener = nullptr;
    FUnknown* hostContext = nullptr;
    std::string dummyConfigError; // why the settings group or HALYX_DUMMY was refused
    std::string jackConfigError;  // why the JACK settings group was refused
    std::string clientName;       // the program's name for the drivers' clients; empty: theirs
};

} // namespace halyx
