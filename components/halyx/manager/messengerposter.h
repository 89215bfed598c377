// The MessagePoster that turns the manager's notifications into listener messages through
// the program's messenger.
//
// Made by the manager in initialize() when it finds the messenger, owned by it. post() runs
// on the "Halyx Notify" thread: it builds an FMessage ("devicePointer" = the device's
// IHalyxDevice interface, held by the message; "deviceIndex" = 0) and queues it for the
// listener, which the messenger then calls on the main thread from its idle step. The
// receiver may be changed on the main thread at any time. Never called on an audio thread:
// posting locks and allocates.
#pragma once

#include <atomic>

#include "components/halyx/manager/messageposter.h"

class FMessenger;
class FUnknown;
class IMessengerService;

namespace halyx {

class MessengerPoster : public MessagePoster {
public:
    // Takes over the caller's reference to service.
    explicit MessengerPoster(IMessengerService* service);
    ~MessengerPoster() override;
    MessengerPoster(const MessengerPoster&) = delete;
    MessengerPoster& operator=(const MessengerPoster&) = delete;

    // The messenger from the host context's service provider (or the context itself), else
    // the program's own registration of it; one reference for the caller, null when none.
    static IMessengerService* findMessenger(FUnknown* hostContext);

    // Null drops every message until a receiver is set.
    void setReceiver(FUnknown* receiver) { this->receiver.store(receiver, std::memory_order_release); }
    FUnknown* getReceiver() const { return receiver.load(std::memory_order_acquire); }

    void post(const char8* messageId, IHalyxDevice* device) override;
    // Drops every message of this component still queued for the receiver; for terminate().
    void cancelPending();

private:
    IMessengerService* service;
    // The messenger behind the service when it is this program's own, for unique posting;
    // null for a foreign one (then every message is posted plainly).
    FMessenger* messenger;
    std::atomic<FUnknown*> receiver{nullptr};
};

} // namespace halyx
