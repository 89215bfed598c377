#include "sequencer/mixer/devices/pevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <algorithm>

CMOBJECT_REGISTER(PEvent, CmIDLink, 0)

// The link part starts empty: the source's neighbours are not the copy's, and a copy is linked
// into no list until one inserts it.
PEvent::PEvent(const PEvent& other)
    : CmIDLink(), IEvent(), priority(other.priority), source(other.source), object(other.object),
      id(other.id), flags(other.flags), start(other.start), length(other.length), offset(other.offset),
      extra(other.extra) {
    if (object) object->addRef();
}

PEvent::~PEvent() {
    if (object) object->release();
}

tresult PEvent::queryInterface(const TUID& queried, void** obj) {
    if (queried == IEvent::iid) {
        addRef();
        *obj = static_cast<IEvent*>(this);
        return kResultOk;
    }
    return CmIDLink::queryInterface(queried, obj);
}

void PEvent::setEnd(double end) {
    setLength(std::max(0.0, end - getStart()));
}

void PEvent::trimStart(double delta) {
    setStart(getStart() + delta);
    setLength(getLength() - delta);
    setOffset(getOffset() + delta);
}

void PEvent::trimEnd(double delta) {
    setLength(std::max(0.0, getLength() - delta));
}

void PEvent::resolveStart() {
    if (!hasFlag(kMusicalStart)) return;
    const double musical = getStart();
    if (musical > kNoStart) {
        // The start counts ticks of the transport's tempo map; without a transport, or before it
        // has a map, time is linear and the start is already in seconds. The map is looked up
        // once inside a read section: MIDI input threads resolve starts while the main thread may
        // replace the map, and a map taken away between a test and the conversion must not make
        // the start 0.
        FReadSection reading;
        TGTransport* transport = TGTransport::getTransport();
        if (TTempoTrack* tempo = transport ? transport->getTempoTrack() : nullptr)
            setStart(tempo->positionToTime(musical));
    }
    clearFlags(kMusicalStart);
}

FUnknown* PEvent::getSource() const {
    if (!source) return nullptr;
    void* answer = nullptr;
    if (source->queryInterface(IEventSource::iid, &answer) != kResultOk || !answer) return nullptr;
    // The caller gets no reference: the producer outlives the events it sends.
    auto* sourceInterface = static_cast<FUnknown*>(answer);
    sourceInterface->release();
    return sourceInterface;
}

IEvent* PEvent::getNext() const {
    PEvent* next = nextEvent();
    return next ? static_cast<IEvent*>(next) : nullptr;
}

PEvent* PEvent::nextEvent() const {
    CmIDLink* link = CmIDLink::getNext();
    return link && link->isTypeOf("PEvent") ? static_cast<PEvent*>(link) : nullptr;
}

PEvent* PEvent::previousEvent() const {
    CmIDLink* link = CmIDLink::getPrevious();
    return link && link->isTypeOf("PEvent") ? static_cast<PEvent*>(link) : nullptr;
}

void PEvent::setObject(FUnknown* value) {
    if (value == object) return;
    if (value) value->addRef();
    if (object) object->release();
    object = value;
}
