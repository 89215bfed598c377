#include "sequencer/ui/window/controller/ueventservice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/windows/iwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

namespace {

FObject* service = nullptr;

// The window's identity: its window interface, without the reference the query added (the window
// outlives the call).
FUnknown* identity(UWindow* window) {
    if (!window) return nullptr;
    void* found = nullptr;
    if (window->queryInterface(IWindow::iid, &found) != kResultOk || !found) return window;
    auto* unknown = static_cast<FUnknown*>(found);
    unknown->release();
    return unknown;
}

FUnknown* createService() {
    IEventService* registration = UEventService::instance(true);
    if (registration) registration->addRef();
    return registration;
}

MetaClass eventServiceById(nullptr, &createService, &IEventService::iid, nullptr, 0);

template <typename List, typename Item> bool removeFrom(List& list, Item item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

} // namespace

UEventService::UEventService() : broadcaster(this), bridge(this) {
    handlers.reserve(10);
    observers.reserve(10);
}

UEventService::~UEventService() {
    if (!handlers.empty()) UEventHandlerRegistry::removeHandler(&bridge);
    withdrawApplicationObserver(&broadcaster);
    if (service == this) service = nullptr;
}

IEventService* UEventService::instance(bool create) {
    if (!service && create && !singletonsDestroyed()) {
        service = new UEventService;
        addSingleton(&service);
    }
    return service ? static_cast<UEventService*>(service) : nullptr;
}

UEventService* UEventService::getService() {
    return static_cast<UEventService*>(service);
}

tresult UEventService::queryInterface(const TUID& iid, void** obj) {
    if (iid == IEventService::iid) {
        addRef();
        *obj = static_cast<IEventService*>(this);
        return kResultOk;
    }
    if (iid == IApplicationObserver::iid) {
        addRef();
        *obj = static_cast<IApplicationObserver*>(&broadcaster);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

tresult UEventService::addEventHandler(IExternalEventHandler* handler) {
    if (!handler) return kInvalidArgument;
    if (std::find(handlers.begin(), handlers.end(), handler) != handlers.end()) return kResultOk;
    handlers.push_back(handler);
    if (handlers.size() == 1) UEventHandlerRegistry::addHandler(&bridge);
    return kResultOk;
}

tresult UEventService::removeEventHandler(IExternalEventHandler* handler) {
    if (!removeFrom(handlers, handler)) return kInvalidArgument;
    if (handlers.empty()) UEventHandlerRegistry::removeHandler(&bridge);
    return kResultOk;
}

tresult UEventService::addObserver(IApplicationObserver* observer) {
    if (!observer) return kInvalidArgument;
    observers.push_back(observer);
    if (!getApplicationObserver()) publishApplicationObserver(&broadcaster);
    return kResultOk;
}

tresult UEventService::removeObserver(IApplicationObserver* observer) {
    if (!removeFrom(observers, observer)) return kInvalidArgument;
    if (observers.empty()) withdrawApplicationObserver(&broadcaster);
    return kResultOk;
}

// --- broadcaster: every call to every observer, the count read again after each ---

void UEventService::Broadcaster::onCommand(const char8* category, const char8* name, const char16* title) {
    for (size_t i = 0; i < owner->observers.size(); ++i)
        owner->observers[i]->onCommand(category, name, title);
}

void UEventService::Broadcaster::onAction(const char8* category, const char8* name, const char16* title,
                                          const char16* details) {
    for (size_t i = 0; i < owner->observers.size(); ++i)
        owner->observers[i]->onAction(category, name, title, details);
}

void UEventService::Broadcaster::onValueChanged(IValuePlug* value) {
    for (size_t i = 0; i < owner->observers.size(); ++i) owner->observers[i]->onValueChanged(value);
}

void UEventService::Broadcaster::onNotification(FUnknown* sender, int32 code) {
    for (size_t i = 0; i < owner->observers.size(); ++i) owner->observers[i]->onNotification(sender, code);
}

// --- bridge: the first external handler answering 0 consumes the event ---

namespace {

template <typename Call> bool offerInOrder(std::vector<IExternalEventHandler*>& handlers, Call call) {
    for (size_t i = 0; i < handlers.size(); ++i)
        if (call(handlers[i]) == kResultOk) return true;
    return false;
}

template <typename Call> void tellAll(std::vector<IExternalEventHandler*>& handlers, Call call) {
    for (size_t i = 0; i < handlers.size(); ++i) call(handlers[i]);
}

UPoint mouseIn(UWindow* window) {
    UPoint where;
    if (window) window->getMousePosition(where);
    return where;
}

} // namespace

bool UEventService::Bridge::onMouseDown(UWindow* window, uint16 buttons) {
    const UPoint p = mouseIn(window);
    FUnknown* id = identity(window);
    return offerInOrder(owner->handlers,
                        [&](IExternalEventHandler* h) { return h->onMouseDown(id, p.x, p.y, buttons); });
}

bool UEventService::Bridge::onMouseUp(UWindow* window, uint16 buttons) {
    const UPoint p = mouseIn(window);
    FUnknown* id = identity(window);
    return offerInOrder(owner->handlers,
                        [&](IExternalEventHandler* h) { return h->onMouseUp(id, p.x, p.y, buttons); });
}

bool UEventService::Bridge::onMouseMove(UWindow* window) {
    const UPoint p = mouseIn(window);
    FUnknown* id = identity(window);
    return offerInOrder(owner->handlers,
                        [&](IExternalEventHandler* h) { return h->onMouseMove(id, p.x, p.y); });
}

void UEventService::Bridge::onMouseLeave(UWindow*) {}

bool UEventService::Bridge::onMouseWheel(UWindow* window, int32 x, int32 y, int32 wheel1, int32 wheel2) {
    FUnknown* id = identity(window);
    return offerInOrder(owner->handlers,
                        [&](IExternalEventHandler* h) { return h->onMouseWheel(id, x, y, wheel1, wheel2); });
}

bool UEventService::Bridge::onKeyDown(const UKeyCode& key) {
    return offerInOrder(owner->handlers, [&](IExternalEventHandler* h) {
        return h->onKeyDown(key.character, key.virtualKey, key.modifiers);
    });
}

bool UEventService::Bridge::onKeyUp(const UKeyCode& key) {
    return offerInOrder(owner->handlers, [&](IExternalEventHandler* h) {
        return h->onKeyUp(key.character, key.virtualKey, key.modifiers);
    });
}

void UEventService::Bridge::onWindowMoved(UWindow* window) {
    if (!window) return;
    const FRect& frame = window->getFrameRect().rect;
    FUnknown* id = identity(window);
    tellAll(owner->handlers, [&](IExternalEventHandler* h) { h->onWindowMoved(id, frame.left, frame.top); });
}

void UEventService::Bridge::onWindowResized(UWindow* window) {
    if (!window) return;
    const int32 width = window->getClientWidth();
    const int32 height = window->getClientHeight();
    FUnknown* id = identity(window);
    tellAll(owner->handlers, [&](IExternalEventHandler* h) { h->onWindowSized(id, width, height); });
}

void UEventService::Bridge::onWindowOpened(UWindow* window, bool opened) {
    FUnknown* id = identity(window);
    tellAll(owner->handlers, [&](IExternalEventHandler* h) { h->onWindowOpened(id, opened); });
}

void UEventService::Bridge::onApplicationActivated(bool) {}
