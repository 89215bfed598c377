// `TGTransportClock`, the clock whose tick drives the transport engine: a `TClock` that on
// every tick of its timer (the "Timer" thread, every 10 ms) calls `TGTransport::tick`, and
// whose system time is the clock time the engine reads.
//
// The engine creates it in `startClock` and deletes it in `stopClock`; the transport pointer
// is not counted. A clone points at the same transport but, like every `TClock` copy, owns no
// timer of the original.
#pragma once

#include "sequencer/model/time/clocks/tclock.h"

class TGTransport;

class TGTransportClock : public TClock {
public:
    CMOBJECT_CLASS(TGTransportClock, TClock)

    // Priority 0, the transport stored, then the interval set through `setPeriod`.
    TGTransportClock(TGTransport* transport, double interval);
    TGTransportClock(const TGTransportClock& other) = default;
    TGTransportClock& operator=(const TGTransportClock&) = delete;
    // Stops the timer first and waits until no tick is inside this clock or the transport, so
    // that no tick reaches a clock being destroyed or returns into a freed transport.
    ~TGTransportClock() override;

    // Every message counts as handled; none acts.
    int32 handleMessage(FMessage* message) override;
    CmObject* clone() const override { return new TGTransportClock(*this); }
    // The transport's tick; nothing without a transport.
    void tick() override;
    // The transport's tick that never waits (`TGTransport::tickIfFree`): the main thread's
    // idle step must not wait for the state lock the "Timer" thread holds.
    void idleTick() override;

    TGTransport* getTransport() const { return transport; }

private:
    TGTransportClock() : TClock(0.0, false) {}

    TGTransport* transport = nullptr;
};
