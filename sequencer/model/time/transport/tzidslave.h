// `TZidSlave`, the adapter through which the transport device lets another component follow the
// engine: the slave hears the engine's start, stop, locate and jumps as a transport listener and
// forwards them to its target, and, when the target asks for a period, a timing subscription on
// the engine's eternal time calls the target with the project, eternal and clock time.
//
// `ITransportSlaveTarget` is what such a component implements (`ITransportControl::addSlave`).
// The slave holds a reference to its target until it goes. The listener calls arrive on the
// engine's command thread; the slave is made and destroyed on the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/time/transport/itransport.h"

class TGTransport;
class TransportTimer;

class ITransportSlaveTarget : public FUnknown {
public:
    // {4F2A7C15-9D3E-4B61-A8C0-5E17B29D6F43}
    static constexpr TUID iid = makeTUID(0x4F2A7C15, 0x9D3E4B61, 0xA8C05E17, 0xB29D6F43);

    virtual void slaveStart() = 0;
    virtual void slaveStop() = 0;
    virtual void slaveLocate(double seconds) = 0;
    // The subscription fired: project time and eternal time in seconds, and the engine's clock
    // time of that eternal time.
    virtual void slaveTimer(double projectTime, double eternalTime, double clockTime) = 0;
    // The engine's position jumped while running (a cycle wrap).
    virtual void slaveJumped() = 0;
    // The period in seconds of the timing subscription; 0 or less asks for none.
    virtual double getSlavePeriod() = 0;

protected:
    ~ITransportSlaveTarget() = default;
};

class TZidSlave : public CmObject {
public:
    CMOBJECT_CLASS(TZidSlave, CmObject)

    // Without a target (as made by class name) the slave does nothing. With one, it registers
    // with the process's engine as a listener and, for a period above 0, a timing subscription.
    explicit TZidSlave(ITransportSlaveTarget* target = nullptr);
    TZidSlave(const TZidSlave&) = delete;
    TZidSlave& operator=(const TZidSlave&) = delete;
    // Withdraws from the engine it registered with (when that engine still exists).
    ~TZidSlave() override;

    CmObject* clone() const override { return new TZidSlave(nullptr); }

    ITransportSlaveTarget* getTarget() const { return target; }
    bool hasSubscription() const { return timer != nullptr; }

private:
    class Listener;
    class Subscription;

    ITransportSlaveTarget* target;
    TGTransport* engine = nullptr;
    Listener* listener = nullptr;
    Subscription* subscription = nullptr;
    TransportTimer* timer = nullptr;
};
