/*
 * Keeps the registered event handlers in one published registry and passes each window or input
 * event on to them. The registry comes into being with the first `addHandler` and is released when
 * the last handler goes or `terminate` runs, so `getCurrent` answers null while nobody listens.
 * Callers see a single `UEventHandler`, the registry's dispatcher, whose operations walk the
 * handler list through `dispatchAll`. Handlers and views are parallel lists: entry i of one
 * belongs to entry i of the other, so both must change together.
 */
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"

#include <algorithm>

CMOBJECT_REGISTER(UEventHandlerRegistry, CmObject, 0)

namespace {

UEventHandlerRegistry* published = nullptr;

// Harmless when the last removal has already released the registry, since `terminate` then finds
// nothing published.
const OneTimeProcedure releaseAtExit(false, &UEventHandlerRegistry::terminate, "UEventHandlerRegistry", 50);

} // namespace

UEventHandlerRegistry::UEventHandlerRegistry() : dispatcher(this) {
    handlers.reserve(10);
    views.reserve(10);
}

// The dispatcher is bound to the new object instead of being copied, so that it walks the copy's
// own handlers. A copy is not published.
UEventHandlerRegistry::UEventHandlerRegistry(const UEventHandlerRegistry& other)
    : CmObject(other), dispatcher(this), handlers(other.handlers), views(other.views) {}

// The test matters for copies: destroying one must leave the published registry in place.
UEventHandlerRegistry::~UEventHandlerRegistry() {
    if (published == this) published = nullptr;
}

// Duplicates are not filtered: a handler added twice is told twice and needs two removals. The
// view may be null; `forgetView` then never drops the entry.
void UEventHandlerRegistry::addHandler(UEventHandler* handler, const UView* view) {
    if (!handler) return;
    if (!published) published = new UEventHandlerRegistry;
    published->handlers.push_back(handler);
    published->views.push_back(view);
}

void UEventHandlerRegistry::removeHandler(UEventHandler* handler) {
    if (!published) return;
    auto& list = published->handlers;
    auto it = std::find(list.begin(), list.end(), handler);
    if (it == list.end()) return;
    // The view goes first because its index is computed from `it`, which the erase in the handler
    // list invalidates.
    published->views.erase(published->views.begin() + (it - list.begin()));
    list.erase(it);
    // May destroy the registry and with it the vector behind `list`, so nothing may use either
    // afterwards.
    if (list.empty()) terminate();
}

void UEventHandlerRegistry::forgetView(const UView* view) {
    if (!published || !view) return;
    // Walks backwards so that an erase shifts only entries already checked. With views {a, b, a},
    // forgetting a erases index 2, keeps 1 and erases 0, which leaves {b}.
    for (size_t i = published->views.size(); i-- > 0;) {
        if (published->views[i] != view) continue;
        published->views.erase(published->views.begin() + static_cast<std::ptrdiff_t>(i));
        published->handlers.erase(published->handlers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (published->handlers.empty()) terminate();
}

UEventHandlerRegistry* UEventHandlerRegistry::instance() {
    return published;
}

// The dispatcher lives inside the registry, so ask again for each event instead of keeping the
// pointer: it dies with the registry.
UEventHandler* UEventHandlerRegistry::getCurrent() {
    return published ? &published->dispatcher : nullptr;
}

bool UEventHandlerRegistry::terminate() {
    if (UEventHandlerRegistry* registry = published) {
        // Cleared before the release, so that code running during the destruction finds no current
        // registry.
        published = nullptr;
        registry->release();
    }
    return true;
}

int32 UEventHandlerRegistry::countHandlers() const {
    return static_cast<int32>(handlers.size());
}

UEventHandler* UEventHandlerRegistry::getHandler(int32 index) const {
    if (index < 0 || index >= countHandlers()) return nullptr;
    return handlers[static_cast<size_t>(index)];
}

// A handler may add or remove handlers, or end the registry, while it is told: the registry is
// held for the walk and the count is read again after every call.
namespace {

// A consumed event still reaches the later handlers; the answer is true when at least one of them
// consumed it. A handler appended during the walk to this registry is told as well.
template <typename Call> bool dispatchAll(UEventHandlerRegistry* registry, Call call) {
    registry->addRef();
    bool consumed = false;
    for (int32 i = 0; i < registry->countHandlers(); ++i)
        if (call(registry->getHandler(i))) consumed = true;
    registry->release();
    return consumed;
}

} // namespace

bool UEventHandlerRegistry::Dispatcher::onMouseDown(UWindow* window, uint16 buttons) {
    return dispatchAll(owner, [&](UEventHandler* h) { return h->onMouseDown(window, buttons); });
}

bool UEventHandlerRegistry::Dispatcher::onMouseUp(UWindow* window, uint16 buttons) {
    return dispatchAll(owner, [&](UEventHandler* h) { return h->onMouseUp(window, buttons); });
}

bool UEventHandlerRegistry::Dispatcher::onMouseMove(UWindow* window) {
    return dispatchAll(owner, [&](UEventHandler* h) { return h->onMouseMove(window); });
}

void UEventHandlerRegistry::Dispatcher::onMouseLeave(UWindow* window) {
    // The event has no answer, so the lambda returns false merely to satisfy `dispatchAll`, and
    // the result is dropped.
    dispatchAll(owner, [&](UEventHandler* h) {
        h->onMouseLeave(window);
        return false;
    });
}

bool UEventHandlerRegistry::Dispatcher::onMouseWheel(UWindow* window, int32 x, int32 y, int32 wheel1,
                                                     int32 wheel2) {
    return dispatchAll(owner,
                       [&](UEventHandler* h) { return h->onMouseWheel(window, x, y, wheel1, wheel2); });
}

bool UEventHandlerRegistry::Dispatcher::onKeyDown(const UKeyCode& key) {
    return dispatchAll(owner, [&](UEventHandler* h) { return h->onKeyDown(key); });
}

bool UEventHandlerRegistry::Dispatcher::onKeyUp(const UKeyCode& key) {
    return dispatchAll(owner, [&](UEventHandler* h) { return h->onKeyUp(key); });
}

void UEventHandlerRegistry::Dispatcher::onWindowMoved(UWindow* window) {
    dispatchAll(owner, [&](UEventHandler* h) {
        h->onWindowMoved(window);
        return false;
    });
}

void UEventHandlerRegistry::Dispatcher::onWindowResized(UWindow* window) {
    dispatchAll(owner, [&](UEventHandler* h) {
        h->onWindowResized(window);
        return false;
    });
}

void UEventHandlerRegistry::Dispatcher::onWindowOpened(UWindow* window, bool opened) {
    dispatchAll(owner, [&](UEventHandler* h) {
        h->onWindowOpened(window, opened);
        return false;
    });
}

void UEventHandlerRegistry::Dispatcher::onApplicationActivated(bool active) {
    dispatchAll(owner, [&](UEventHandler* h) {
        h->onApplicationActivated(active);
        return false;
    });
}
