// `TTransport`, the base of transports: a transport that keeps a list of transport listeners and
// broadcasts every `ITransport` operation to them in the order they were added.
//
// The list holds no references: a listener removes itself before it goes away, and may do so
// from within a call it hears. Any thread may broadcast, add or remove; the listener lock is
// held while a broadcast calls the listeners, so a listener must not wait for another thread
// that broadcasts.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/itransport.h"
#include "sequencer/model/time/transport/tlistenerlist.h"

class TTransport : public CmObject, public ITransport {
public:
    CMOBJECT_CLASS(TTransport, CmObject)

    TTransport() = default;
    // Copies the mode; the copy starts without listeners.
    TTransport(const TTransport& other);
    TTransport& operator=(const TTransport&) = delete;
    ~TTransport() override = default;

    CmObject* clone() const override { return new TTransport(*this); }

    // Each broadcasts the operation to every listener in order and answers true.
    bool start() override;
    bool stop() override;
    bool locate(const TTime& position) override;
    bool willLocate(const TTime& position) override;
    bool didLocate() override;
    void setLocators(const TTime& left, const TTime& right) override;
    bool didJump() override;
    // The largest latency any listener reports; 0 with none.
    double getStartLatency() override;
    // Stores the mode, then broadcasts it.
    bool setMode(int32 mode) override;

    // The song position in seconds; the base stands at 0.
    virtual TTime getPosition() const;
    // Appends at the end of the list; true.
    virtual bool addTransportListener(ITransport* listener);
    // Removes the first entry equal to listener; true.
    virtual bool removeTransportListener(ITransport* listener);

protected:
    FLock listenerLock{"TransportListenerLock"};
    TListenerList<ITransport> listeners;
};
