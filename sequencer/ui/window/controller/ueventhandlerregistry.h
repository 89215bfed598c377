// `UEventHandlerRegistry`: the process-wide fan-out of raw window-system events to any number of
// registered `UEventHandler`s. It exists exactly while at least one handler is registered: the
// first `addHandler` makes it and publishes its dispatcher as the current event handler, removing
// the last handler releases it and clears the current handler (the shut-down procedure
// "UEventHandlerRegistry" releases a registry still left at exit).
//
// The dispatcher calls every handler in registration order, all of them also after one answered
// true; a bool operation answers whether any handler did. The count is read again after every
// call, so a handler may add or remove handlers while it is told. The registry does not own its
// handlers. A handler may be registered for a view: when that view is destroyed the registry
// drops it (`forgetView`, called by the view's destructor), so no later event reaches a handler
// that went with its view. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/window/controller/ueventhandler.h"

#include <vector>

class UView;

class UEventHandlerRegistry : public CmObject {
public:
    CMOBJECT_CLASS(UEventHandlerRegistry, CmObject)

    UEventHandlerRegistry();
    // A copy of the handler list (the same handlers, not owned); the copy is not published.
    UEventHandlerRegistry(const UEventHandlerRegistry& other);
    UEventHandlerRegistry& operator=(const UEventHandlerRegistry&) = delete;
    ~UEventHandlerRegistry() override;

    CmObject* clone() const override { return new UEventHandlerRegistry(*this); }

    // Makes the registry when there is none, then appends the handler (null is ignored), for the
    // view when one is given.
    static void addHandler(UEventHandler* handler, const UView* view = nullptr);
    // Without a registry nothing happens; an unknown handler changes nothing.
    static void removeHandler(UEventHandler* handler);
    // Drops every handler registered for the view (the view is being destroyed); the registry
    // ends when none is left.
    static void forgetView(const UView* view);
    // The published registry, or null.
    static UEventHandlerRegistry* instance();
    // The published dispatcher, or null while no handler is registered.
    static UEventHandler* getCurrent();
    // Releases the published registry (the shut-down step).
    static bool terminate();

    int32 countHandlers() const;
    UEventHandler* getHandler(int32 index) const;
    // The dispatcher of this registry.
    UEventHandler* getDispatcher() { return &dispatcher; }

private:
    class Dispatcher : public UEventHandler {
    public:
        explicit Dispatcher(UEventHandlerRegistry* owner) : owner(owner) {}
        UEVENT_HANDLER_OPS(FDECLARE_OVERRIDE)

    private:
        UEventHandlerRegistry* owner;
    };

    Dispatcher dispatcher;
    std::vector<UEventHandler*> handlers;
    // The view each handler is registered for, null for none; same order as handlers.
    std::vector<const UView*> views;
};
