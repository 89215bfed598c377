/*
 * Finds a messenger service, then sends each notification to whichever receiver is set at that
 * moment. findMessenger() hands its caller one reference, the constructor takes it over and the
 * destructor gives it back, so the service lasts as long as the poster. cancelPending() takes back
 * what post() queued by going through the message id of every event.
 */
#include "components/halyx/manager/messengerposter.h"

#include <cstring>

#include "components/halyx/core/notification.h"
#include "halyx/ihalyx.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/ihostservices.h"

namespace halyx {

namespace {

FMessenger* messengerBehind(IMessengerService* service) {
    CmObject* object = castToCmObject(service);
    // The cast is made only once the type name matches; otherwise the null makes post() use the
    // service interface.
    return object && object->isTypeOf("FMessenger") ? static_cast<FMessenger*>(object) : nullptr;
}

} // namespace

MessengerPoster::MessengerPoster(IMessengerService* service)
    : service(service), messenger(messengerBehind(service)) {}

MessengerPoster::~MessengerPoster() {
    service->release();
}

IMessengerService* MessengerPoster::findMessenger(FUnknown* hostContext) {
    FUnknown* made = nullptr;
    void* provider = nullptr;
    if (hostContext && hostContext->queryInterface(IHostServiceProvider::iid, &provider) == kResultOk &&
        provider) {
        auto* services = static_cast<IHostServiceProvider*>(provider);
        if (services->getService(IMessengerService::iid, &made) != kResultOk) made = nullptr;
        services->release();
    }
    if (!made && hostContext) {
        void* direct = nullptr;
        if (hostContext->queryInterface(IMessengerService::iid, &direct) == kResultOk)
            made = static_cast<IMessengerService*>(direct);
    }
    // No context (tests, tools) or one without a messenger: the program's own registration.
    if (!made) {
        ClassFactory* factory = ClassFactory::instance();
        made = factory ? factory->createInstance(IMessengerService::iid) : nullptr;
    }
    if (!made) return nullptr;
    void* service = nullptr;
    const bool ok = made->queryInterface(IMessengerService::iid, &service) == kResultOk && service;
    // The query gave service its own reference, so this one is surplus; released before the query,
    // it could have taken the object with it.
    made->release();
    return ok ? static_cast<IMessengerService*>(service) : nullptr;
}

void MessengerPoster::post(const char8* messageId, IHalyxDevice* device) {
    // Read once into a local, so a receiver cleared meanwhile by another thread cannot turn null
    // between the test and the use.
    FUnknown* to = getReceiver();
    if (!to || !messageId) return;
    auto* message = new FMessage(messageId);
    if (device) {
        message->setUnknown("devicePointer", device);
        message->setInt("deviceIndex", 0);
    }
    // An overload while the last one still waits says nothing new.
    const bool unique = std::strcmp(messageId, eventMessageId(Event::kOverloadDetected)) == 0;
    if (messenger) {
        messenger->postMessage(to, message, unique);
    } else {
        service->post(to, message->getMessageData());
    }
}

void MessengerPoster::cancelPending() {
    FUnknown* to = getReceiver();
    if (!to) return;
    // A filter carries one message id, so each event needs its own cancel; the cast relies on
    // events numbered from 0 without holes.
    for (int32 k = 0; k < kEventCount; ++k) {
        auto* filter = new FMessage(eventMessageId(static_cast<Event>(k)));
        service->cancel(to, filter->getMessageData());
        filter->release();
    }
}

} // namespace halyx
