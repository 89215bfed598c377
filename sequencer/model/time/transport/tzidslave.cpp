// The slave that forwards the engine's start, stop, locate and jumps to its target, and calls it
// on a timing subscription.
#include "sequencer/model/time/transport/tzidslave.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/tgtransport.h"

CMOBJECT_REGISTER(TZidSlave, CmObject, 0)

class TZidSlave::Listener final : public ITransport {
public:
    explicit Listener(ITransportSlaveTarget* target) : target(target) {}

    bool start() override {
        target->slaveStart();
        return true;
    }
    bool stop() override {
        target->slaveStop();
        return true;
    }
    bool locate(const TTime& position) override {
        // The target is given seconds whatever domain the locate came in: 96000 samples at a rate
        // of 48000 arrive as 2.0.
        target->slaveLocate(position.convertTo(gSecondsDomain));
        return true;
    }
    bool willLocate(const TTime&) override { return true; }
    bool didLocate() override { return true; }
    void setLocators(const TTime&, const TTime&) override {}
    bool didJump() override {
        target->slaveJumped();
        return true;
    }
    double getStartLatency() override { return 0.0; }

private:
    ITransportSlaveTarget* target;
};

// Both pointers are borrowed. The slave's own reference to the target outlives this object,
// because the slave deletes it first and releases the target afterwards.
class TZidSlave::Subscription final : public ITransportTimer {
public:
    Subscription(ITransportSlaveTarget* target, TGTransport* engine) : target(target), engine(engine) {}

    void onTimer(int32, double eternalTime) override {
        // Project and clock time are both derived from the one eternal time passed in, so the
        // three arguments describe the same instant.
        const double projectTime =
            TEternalToProjectTransformer::getGlobal()->toProject(eternalTime, gSecondsDomain);
        target->slaveTimer(projectTime, eternalTime, engine->eternalToClock(eternalTime));
    }

private:
    ITransportSlaveTarget* target;
    TGTransport* engine;
};

TZidSlave::TZidSlave(ITransportSlaveTarget* newTarget) : target(newTarget) {
    if (!target) return;
    // Taken before the engine is looked up, so the release in the destructor is matched even when
    // there is no engine.
    target->addRef();
    engine = TGTransport::getTransport();
    if (!engine) return;
    const double period = target->getSlavePeriod();
    // With a period of 0 or less both subscription and timer stay null; the slave is then a
    // listener only.
    if (period > 0.0) {
        subscription = new Subscription(target, engine);
        timer = engine->addTimer(subscription, 0, period, 1, false);
    }
    listener = new Listener(target);
    engine->addTransportListener(listener);
}

TZidSlave::~TZidSlave() {
    // An engine that went away took its lists with it.
    if (engine && TGTransport::getTransport() == engine) {
        if (listener) engine->removeTransportListener(listener);
        if (timer) engine->removeTimer(timer);
    }
    // Deleted only after the withdrawal above, since the engine was handed plain pointers to both.
    // Either may be null, which delete accepts.
    delete listener;
    delete subscription;
    // Released last: listener and subscription use the target without a reference of their own.
    if (target) target->release();
}
