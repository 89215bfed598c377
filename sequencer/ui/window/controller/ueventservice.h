// `UEventService`: the component through which other components register external event
// handlers and application observers by interface. Components make it by class id through the
// class factory (the id of `IEventService`); there is one per process, made on the first request
// and released with the other singletons at shut-down.
//
// While it has external handlers, its bridge is registered with `UEventHandlerRegistry`: the
// bridge turns the window system's events into window positions and sizes and offers them to the
// handlers in order; the first that answers 0 consumes the event. While it has observers, its
// broadcaster is the published application observer and passes every call on to all of them.
// Handlers and observers are not owned. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/window/controller/ieventservice.h"
#include "sequencer/ui/window/controller/ueventhandler.h"
#include "sequencer/ui/window/core/iapplicationobserver.h"

#include <vector>

class UEventService : public FObject, public IEventService {
public:
    UEventService();
    ~UEventService() override;
    UEventService(const UEventService&) = delete;
    UEventService& operator=(const UEventService&) = delete;

    // The registration interface of the process-wide service (no reference added), made with
    // create unless the singletons are already gone; null otherwise.
    static IEventService* instance(bool create = true);
    // The service object behind instance, or null; no reference added.
    static UEventService* getService();

    // IEventService's id with the registration interface, IApplicationObserver's with the
    // broadcaster.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult addEventHandler(IExternalEventHandler* handler) override;
    tresult removeEventHandler(IExternalEventHandler* handler) override;
    tresult addObserver(IApplicationObserver* observer) override;
    tresult removeObserver(IApplicationObserver* observer) override;

    int32 countEventHandlers() const { return static_cast<int32>(handlers.size()); }
    int32 countObservers() const { return static_cast<int32>(observers.size()); }
    UEventHandler* getBridge() { return &bridge; }
    IApplicationObserver* getBroadcaster() { return &broadcaster; }

private:
    class Broadcaster : public IApplicationObserver {
    public:
        explicit Broadcaster(UEventService* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        void onCommand(const char8* category, const char8* name, const char16* title) override;
        void onAction(const char8* category, const char8* name, const char16* title,
                      const char16* details) override;
        void onValueChanged(IValuePlug* value) override;
        void onNotification(FUnknown* sender, int32 code) override;

    private:
        UEventService* owner;
    };

    class Bridge : public UEventHandler {
    public:
        explicit Bridge(UEventService* owner) : owner(owner) {}
        // The pointer leaving a window and the application's activation are not passed on.
        UEVENT_HANDLER_OPS(FDECLARE_OVERRIDE)

    private:
        UEventService* owner;
    };

    Broadcaster broadcaster;
    Bridge bridge;
    std::vector<IExternalEventHandler*> handlers;
    std::vector<IApplicationObserver*> observers;
};
