/*
 * Publishes one transport process-wide and otherwise answers requests without moving anything:
 * start, stop and locate report success, while messages, updates and the mode go to the base
 * class. A copy does not publish itself.
 */
#include "sequencer/model/time/tgtransport.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(TGTransport, TTransport, 1)

std::atomic<TGTransport*> TGTransport::transport{nullptr};

TGTransport::TGTransport() {
    transport.store(this, std::memory_order_release);
}

TGTransport::TGTransport(const TGTransport& other) : TTransport(other), ITransportTimer() {}

TGTransport::~TGTransport() {
    TGTransport* self = this;
    // On failure the exchange overwrites its expected value, hence the local self; a transport
    // that is not the published one changes nothing.
    transport.compare_exchange_strong(self, nullptr);
}

int32 TGTransport::handleMessage(FMessage* message) {
    return TTransport::handleMessage(message);
}

void TGTransport::update(FUnknown* changed, int32 message) {
    TTransport::update(changed, message);
}

bool TGTransport::start() {
    return true;
}

bool TGTransport::stop() {
    return true;
}

bool TGTransport::locate(const TTime&) {
    return true;
}

void TGTransport::setLocators(const TTime&, const TTime&) {}

double TGTransport::getStartLatency() {
    return startLatency.load();
}

bool TGTransport::setMode(int32 newMode) {
    return TTransport::setMode(newMode);
}

TTime TGTransport::getPosition() const {
    return TTime(gSecondsDomain, getPositionSeconds());
}

void TGTransport::onTimer(int32, double) {}
