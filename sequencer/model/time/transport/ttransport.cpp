/*
 * Relays each transport call to the registered listeners under the listener lock, and gives
 * `ITransport` its default answers for implementers that override nothing. What listeners return
 * is dropped, except the start latency, which is folded into a maximum. Adding and removing take
 * the same lock, so a listener that removes itself during a broadcast takes it a second time on
 * the same thread.
 */
#include "sequencer/model/time/transport/ttransport.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>

bool ITransport::willLocate(const TTime&) {
    return true;
}

bool ITransport::didLocate() {
    return true;
}

bool ITransport::didJump() {
    return true;
}

double ITransport::getStartLatency() {
    return 0.0;
}

bool ITransport::setMode(int32 newMode) {
    mode.store(newMode, std::memory_order_release);
    return true;
}

CMOBJECT_REGISTER(TTransport, CmObject, 1)

TTransport::TTransport(const TTransport& other) : CmObject(other), ITransport(other) {}

namespace {
template <typename Call> void broadcast(FLock& lock, TListenerList<ITransport>& listeners, Call call) {
    FLockGuard guard(lock);
    listeners.forEach(call);
}
} // namespace

bool TTransport::start() {
    broadcast(listenerLock, listeners, [](ITransport* l) { l->start(); });
    return true;
}

bool TTransport::stop() {
    broadcast(listenerLock, listeners, [](ITransport* l) { l->stop(); });
    return true;
}

bool TTransport::locate(const TTime& position) {
    broadcast(listenerLock, listeners, [&](ITransport* l) { l->locate(position); });
    return true;
}

bool TTransport::willLocate(const TTime& position) {
    // A listener that answers false does not stop the locate: the others are still asked, and the
    // caller gets true.
    broadcast(listenerLock, listeners, [&](ITransport* l) { l->willLocate(position); });
    return true;
}

bool TTransport::didLocate() {
    broadcast(listenerLock, listeners, [](ITransport* l) { l->didLocate(); });
    return true;
}

void TTransport::setLocators(const TTime& left, const TTime& right) {
    broadcast(listenerLock, listeners, [&](ITransport* l) { l->setLocators(left, right); });
}

bool TTransport::didJump() {
    broadcast(listenerLock, listeners, [](ITransport* l) { l->didJump(); });
    return true;
}

double TTransport::getStartLatency() {
    // Listeners reporting 0.01 and 0.03 give 0.03; a negative report cannot pull the answer below
    // 0.
    double largest = 0.0;
    broadcast(listenerLock, listeners,
              [&](ITransport* l) { largest = std::max(largest, l->getStartLatency()); });
    return largest;
}

bool TTransport::setMode(int32 newMode) {
    // The qualified call stores the mode in this object first, so a listener that asks this
    // transport for its mode during the broadcast finds the new one.
    ITransport::setMode(newMode);
    broadcast(listenerLock, listeners, [&](ITransport* l) { l->setMode(newMode); });
    return true;
}

TTime TTransport::getPosition() const {
    return TTime();
}

bool TTransport::addTransportListener(ITransport* listener) {
    FLockGuard guard(listenerLock);
    listeners.add(listener);
    return true;
}

bool TTransport::removeTransportListener(ITransport* listener) {
    FLockGuard guard(listenerLock);
    listeners.remove(listener);
    return true;
}
