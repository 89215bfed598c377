// The device layer's listener, as the tests see it: records each message the component
// delivers, with the thread it arrived on and what the manager said at that moment.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "halyx/ihalyx.h"
#include "sequencer/foundation/messages/fmessage.h"

namespace halyxtest {

class Listener final : public FObject, public IMessageHandler {
public:
    explicit Listener(IHalyxManager* manager) : manager(manager) {}

    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IMessageReceiver::iid) {
            addRef();
            *obj = static_cast<IMessageReceiver*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 notify(IMessageData* message) override {
        Arrival a;
        a.id = message->getMessageID();
        a.thread = std::this_thread::get_id();
        a.running = manager->isRunning();
        if (FUnknown* pointer = message->getObject("devicePointer")) {
            void* device = nullptr;
            if (pointer->queryInterface(IHalyxDevice::iid, &device) == kResultOk) {
                a.device = static_cast<IHalyxDevice*>(device);
                a.device->release();
            }
        }
        if (message->getInt("deviceIndex", &a.deviceIndex) != kResultOk) a.deviceIndex = -1;
        arrivals.push_back(a);
        return 1;
    }

    struct Arrival {
        std::string id;
        std::thread::id thread;
        bool running = true;
        IHalyxDevice* device = nullptr;
        int64 deviceIndex = -1;
    };
    IHalyxManager* manager;
    std::vector<Arrival> arrivals; // main thread only
};

} // namespace halyxtest
