// `PLX3ConnectionProxy`: what the host puts between a plug-in's component and its controller, so
// that a message one half sends reaches the other half on the main thread.
//
// A message sent on the proxy's own thread (the main thread, which makes the proxies) is handed
// to the peer at once. One sent on any other thread, the audio thread included, is referenced
// and put into the proxy's own queue, a fixed ring of kQueueSize slots made with the proxy: the
// sender takes no lock and allocates nothing. The main loop's idle step (or `deliverQueued`)
// hands the queued messages to the peer in their order. A full queue refuses the message
// (answer 1) and counts it (`countDropped`). Disconnecting cancels what is still queued, so
// nothing sent before a disconnect is delivered after it.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <atomic>
#include <thread>

class PLX3ConnectionProxy : public CmObject, public IPluxConnectionPoint {
public:
    CMOBJECT_CLASS(PLX3ConnectionProxy, CmObject)

    static constexpr int32 kQueueSize = 256;
    // The posted form of a delivery: the message with the plug-in message as object "msg".
    static constexpr const char8* kDeliverMessage = "msg";
    static constexpr const char8* kMessageKey = "msg";

    // The source is not referenced; the proxy stands in for it.
    explicit PLX3ConnectionProxy(IPluxConnectionPoint* source = nullptr, bool passThrough = false);
    // The same source and pass-through, the peer with a reference of its own; an empty queue.
    PLX3ConnectionProxy(const PLX3ConnectionProxy& other);
    PLX3ConnectionProxy& operator=(const PLX3ConnectionProxy&) = delete;
    // Releases what is still queued; neither disconnects nor releases the peer (the owner
    // disconnects first).
    ~PLX3ConnectionProxy() override;
    CmObject* clone() const override { return new PLX3ConnectionProxy(*this); }

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult connect(IPluxConnectionPoint* other) override;
    tresult disconnect(IPluxConnectionPoint* other) override;
    // Any thread.
    tresult notify(IPluxMessage* message) override;

    // "Idle" delivers the queued messages; "msg" hands its plug-in message to the peer.
    int32 handleMessage(FMessage* message) override;
    // Hands the queued messages to the peer in their order; answers how many. Main thread.
    int32 deliverQueued();
    // Messages refused because the queue was full. Any thread.
    uint32 countDropped() const { return dropped.load(std::memory_order_relaxed); }
    bool isConnected() const { return connected.load(std::memory_order_acquire); }
    IPluxConnectionPoint* getPeer() const { return peer; }

    // Whether both proxies of a class pass unanswered queries on: SDK version 3.0.
    static bool wantsPassThrough(const char8* sdkVersion);

private:
    struct Slot {
        std::atomic<uint32> sequence;
        IPluxMessage* message;
    };

    bool push(IPluxMessage* message);
    IPluxMessage* pop();
    // Releases every queued message undelivered.
    void cancelQueued();
    void listenToIdle(bool on);

    IPluxConnectionPoint* source;
    IPluxConnectionPoint* peer = nullptr;
    bool passThrough;
    bool listening = false;
    std::thread::id owner;
    std::atomic<bool> connected{false};
    std::atomic<uint32> dropped{0};
    alignas(64) std::atomic<uint32> enqueuePosition{0};
    alignas(64) uint32 dequeuePosition = 0;
    Slot slots[kQueueSize];
};
