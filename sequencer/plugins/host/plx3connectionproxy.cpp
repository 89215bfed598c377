/*
 * Relays messages to a peer connection point, directly on the owner thread and through a ring of
 * slots from other threads. connect sets the peer, raises the connected flag and joins the idle
 * listeners; disconnect undoes this, stopping senders first. notify pushes, and the idle step pops
 * through deliverQueued. Many threads may push, but only one may pop, since dequeuePosition is not
 * atomic.
 */
#include "sequencer/plugins/host/plx3connectionproxy.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cstdlib>
#include <cstring>

CMOBJECT_REGISTER(PLX3ConnectionProxy, CmObject, 0)

static_assert((PLX3ConnectionProxy::kQueueSize & (PLX3ConnectionProxy::kQueueSize - 1)) == 0,
              "the queue indexes wrap by mask");

namespace {

constexpr uint32 kMask = PLX3ConnectionProxy::kQueueSize - 1;

} // namespace

PLX3ConnectionProxy::PLX3ConnectionProxy(IPluxConnectionPoint* sourcePoint, bool pass)
    : source(sourcePoint), passThrough(pass), owner(std::this_thread::get_id()) {
    for (uint32 i = 0; i < uint32(kQueueSize); i++) {
        // A slot whose sequence equals a position is free for that position, so slot 0 starts free
        // for position 0 and slot 255 for position 255.
        slots[i].sequence.store(i, std::memory_order_relaxed);
        slots[i].message = nullptr;
    }
}

PLX3ConnectionProxy::PLX3ConnectionProxy(const PLX3ConnectionProxy& other)
    : CmObject(other), IPluxConnectionPoint(), source(other.source), peer(other.peer),
      passThrough(other.passThrough), owner(std::this_thread::get_id()) {
    for (uint32 i = 0; i < uint32(kQueueSize); i++) {
        slots[i].sequence.store(i, std::memory_order_relaxed);
        slots[i].message = nullptr;
    }
    if (peer) {
        peer->addRef();
        connected.store(true, std::memory_order_release);
        listenToIdle(true);
    }
}

PLX3ConnectionProxy::~PLX3ConnectionProxy() {
    listenToIdle(false);
    connected.store(false, std::memory_order_release);
    cancelQueued();
}

tresult PLX3ConnectionProxy::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IPluxConnectionPoint::iid) {
        addRef();
        *obj = static_cast<IPluxConnectionPoint*>(this);
        return kResultOk;
    }
    // The peer is asked before this object's own CmObject interfaces, but never for
    // IPluxConnectionPoint, so the proxy stays between the two halves.
    if (passThrough && peer && peer->queryInterface(iid, obj) == kResultOk && *obj) return kResultOk;
    return CmObject::queryInterface(iid, obj);
}

bool PLX3ConnectionProxy::wantsPassThrough(const char8* sdkVersion) {
    if (!sdkVersion) return false;
    const char8* digit = sdkVersion;
    while (*digit && (*digit < '0' || *digit > '9')) digit++;
    if (!*digit) return false;
    // "SDK 3.0.5" gives 3 and 0 and passes; "3.6" gives 3 and 6 and does not; "3" has no point, so
    // its minor number is 0 and it passes.
    long major = std::strtol(digit, nullptr, 10);
    const char8* point = std::strchr(sdkVersion, '.');
    long minor = point ? std::strtol(point + 1, nullptr, 10) : 0;
    return major == 3 && minor < 1;
}

void PLX3ConnectionProxy::listenToIdle(bool on) {
    if (on == listening) return;
    IMainLoop* loop = IMainLoop::instance();
    if (!loop) return;
    if (on)
        loop->addIdleListener(this);
    else
        loop->removeIdleListener(this);
    listening = on;
}

tresult PLX3ConnectionProxy::connect(IPluxConnectionPoint* other) {
    if (!other) return kInvalidArgument;
    if (peer) return kResultFalse;
    // Whatever a sender left behind after a disconnect raced with it belongs to no connection.
    cancelQueued();
    peer = other;
    // The connected flag is still false here, so notify refuses whatever the source sends while it
    // connects.
    tresult result = source ? source->connect(this) : kResultOk;
    if (result != kResultOk) {
        peer = nullptr;
        return result;
    }
    peer->addRef();
    connected.store(true, std::memory_order_release);
    listenToIdle(true);
    return kResultOk;
}

tresult PLX3ConnectionProxy::disconnect(IPluxConnectionPoint* other) {
    if (!other || other != peer) return kInvalidArgument;
    // Closing comes first: the source may send while it disconnects, and notify then refuses. The
    // queue is emptied only after that.
    connected.store(false, std::memory_order_release);
    if (source) source->disconnect(this);
    listenToIdle(false);
    cancelQueued();
    IPluxConnectionPoint* old = peer;
    peer = nullptr;
    old->release();
    return kResultOk;
}

tresult PLX3ConnectionProxy::notify(IPluxMessage* message) {
    if (!connected.load(std::memory_order_acquire)) return kResultFalse;
    if (std::this_thread::get_id() == owner) return peer ? peer->notify(message) : kResultFalse;
    if (!message) return kInvalidArgument;
    // The queue's reference must exist before the push: the main thread may pop and release the
    // message before push returns.
    message->addRef();
    if (!push(message)) {
        message->release();
        dropped.fetch_add(1, std::memory_order_relaxed);
        return kResultFalse;
    }
    return kResultOk;
}

bool PLX3ConnectionProxy::push(IPluxMessage* message) {
    uint32 position = enqueuePosition.load(std::memory_order_relaxed);
    for (;;) {
        Slot& slot = slots[position & kMask];
        uint32 sequence = slot.sequence.load(std::memory_order_acquire);
        // 0 means the slot is free, below 0 that it still holds a message from the lap before,
        // above 0 that another sender has taken the position. Position 256 maps to slot 0: while
        // message 0 waits there the sequence is 1, 1 - 256 = -255 and the queue is full; after pop
        // it is 256 and the push goes on. The signed difference also holds when the counters wrap.
        int32 difference = int32(sequence - position);
        if (difference == 0) {
            if (enqueuePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                slot.message = message;
                // Published last, with release order: pop must see the message once it sees the
                // sequence.
                slot.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        } else if (difference < 0) {
            return false;
        } else {
            position = enqueuePosition.load(std::memory_order_relaxed);
        }
    }
}

IPluxMessage* PLX3ConnectionProxy::pop() {
    Slot& slot = slots[dequeuePosition & kMask];
    uint32 sequence = slot.sequence.load(std::memory_order_acquire);
    // Also stops at a slot a sender has claimed but not yet filled; later messages wait behind it,
    // which keeps the order.
    if (int32(sequence - (dequeuePosition + 1)) != 0) return nullptr;
    IPluxMessage* message = slot.message;
    slot.message = nullptr;
    slot.sequence.store(dequeuePosition + uint32(kQueueSize), std::memory_order_release);
    dequeuePosition++;
    return message;
}

void PLX3ConnectionProxy::cancelQueued() {
    while (IPluxMessage* message = pop()) message->release();
}

int32 PLX3ConnectionProxy::deliverQueued() {
    int32 delivered = 0;
    while (IPluxMessage* message = pop()) {
        // A message pushed while a disconnect was under way is released here, not delivered.
        if (peer && isConnected()) {
            peer->notify(message);
            delivered++;
        }
        message->release();
    }
    return delivered;
}

int32 PLX3ConnectionProxy::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(IMainLoop::kIdleMessage)) {
        deliverQueued();
        return 1;
    }
    if (message->isMessage(kDeliverMessage)) {
        if (!peer) return 0;
        CmObject* object = message->getObject(kMessageKey);
        IPluxMessage* pluginMessage = nullptr;
        if (object &&
            object->queryInterface(IPluxMessage::iid, reinterpret_cast<void**>(&pluginMessage)) ==
                kResultOk &&
            pluginMessage) {
            peer->notify(pluginMessage);
            pluginMessage->release();
        }
        return 1;
    }
    return CmObject::handleMessage(message);
}
