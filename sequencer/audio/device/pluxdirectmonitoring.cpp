// Direct-monitoring connections, streams and gain nodes, and the rescaling of a node's paths.
#include "sequencer/audio/device/pluxdirectmonitoring.h"

#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/ports/pport.h"

CMOBJECT_REGISTER(PluxDirectMonitoringConnection, CmObject, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringStream, CmObject, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringGainNode, PluxDirectMonitoringNode, 0)

namespace {

void replacePort(PPort*& slot, PPort* port) {
    if (port) port->addRef();
    if (slot) slot->release();
    slot = port;
}

} // namespace

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringConnection

PluxDirectMonitoringConnection::PluxDirectMonitoringConnection(PPort* output) {
    setOutputPort(output);
}

PluxDirectMonitoringConnection::~PluxDirectMonitoringConnection() {
    replacePort(inputPort, nullptr);
    replacePort(outputPort, nullptr);
}

void PluxDirectMonitoringConnection::setInputPort(PPort* port) {
    replacePort(inputPort, port);
}

void PluxDirectMonitoringConnection::setOutputPort(PPort* port) {
    replacePort(outputPort, port);
}

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringStream

PluxDirectMonitoringStream::PluxDirectMonitoringStream(int32 speakerType) : speaker(speakerType) {
    connections.setOwnership(CmContainer::kSharing);
}

bool PluxDirectMonitoringStream::addConnection(PluxDirectMonitoringConnection* connection) {
    return connection && connections.append(connection);
}

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringNode

void PluxDirectMonitoringNode::takeStream(const PluxDirectMonitoringStream& stream, CmLinkedList& list,
                                          PluxDirectMonitoringStream& target) {
    for (const CmLink* link = stream.getConnections().getHead(); link; link = link->next) {
        auto* connection = static_cast<PluxDirectMonitoringConnection*>(link->object);
        ++connection->zeroCount;
        list.append(connection);
        target.addConnection(connection);
    }
}

void PluxDirectMonitoringNode::appendStream(PluxDirectMonitoringStream* stream, CmLinkedList& upstream) {
    // An owning list takes the reference over; a sharing one adds its own.
    bool owning = upstream.getOwnership() == CmContainer::kOwning;
    if (!upstream.append(stream) || !owning) stream->release();
}

void PluxDirectMonitoringNode::removeUnconnected(CmLinkedList& list) {
    const CmLink* link = list.getHead();
    while (link) {
        auto* connection = static_cast<PluxDirectMonitoringConnection*>(link->object);
        link = link->next;
        if (!connection->getInputPort()) list.removeObject(connection);
    }
}

void PluxDirectMonitoringNode::rescaleConnections(float before, float after, const CmLinkedList& list) {
    if (after == before) return;
    // Leaving 0 is an unmuting: every path counts one zero less. Otherwise the paths scale by
    // after / before, with the reciprocal in single precision as the hardware sums expect.
    const bool unmuting = before == 0.f;
    const float inverse = unmuting ? 1.f : 1.f / before;
    const double factor = double(inverse) * double(after);
    PluxDirectMonitoringManager* manager = owner;
    auto gainOf = [manager](PluxDirectMonitoringConnection* c) {
        return manager ? manager->getGain(c->inputPort, c->outputPort) : 0.f;
    };
    auto setGainOf = [manager](PluxDirectMonitoringConnection* c, float gain) {
        if (manager) manager->setGain(c->inputPort, c->outputPort, gain);
    };

    if (after == 0.f) {
        for (const CmLink* link = list.getHead(); link; link = link->next) {
            auto* c = static_cast<PluxDirectMonitoringConnection*>(link->object);
            if (c->zeroCount == 0) {
                setGainOf(c, gainOf(c) - c->contribution);
                c->savedFactor = c->contribution;
                c->contribution = 0.f;
            }
            c->savedFactor = float(double(c->savedFactor) * double(inverse));
            ++c->zeroCount;
        }
        return;
    }

    for (const CmLink* link = list.getHead(); link; link = link->next) {
        auto* c = static_cast<PluxDirectMonitoringConnection*>(link->object);
        if (c->zeroCount > 0) {
            c->savedFactor = float(double(c->savedFactor) * factor);
            if (unmuting) --c->zeroCount;
            if (c->zeroCount == 0) {
                c->contribution = c->savedFactor;
                c->savedFactor = 1.f;
                setGainOf(c, gainOf(c) + c->contribution);
            }
        } else {
            const float current = gainOf(c);
            const float previous = c->contribution;
            c->contribution = float(double(previous) * factor);
            setGainOf(c, (current - previous) + c->contribution);
        }
    }
}

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringGainNode

PluxDirectMonitoringGainNode::PluxDirectMonitoringGainNode() {
    connections.setOwnership(CmContainer::kSharing);
}

PluxDirectMonitoringGainNode::~PluxDirectMonitoringGainNode() = default;

void PluxDirectMonitoringGainNode::addRoutes(const ASpeakerArrangement& arrangement,
                                             const ASpeakerArrangement*, const CmLinkedList& downstream,
                                             CmLinkedList& upstream) {
    for (const CmLink* link = downstream.getHead(); link; link = link->next) {
        auto* stream = static_cast<PluxDirectMonitoringStream*>(link->object);
        if (!arrangement.hasSpeaker(stream->getSpeaker())) continue;
        auto* passed = new PluxDirectMonitoringStream(stream->getSpeaker());
        takeStream(*stream, connections, *passed);
        appendStream(passed, upstream);
    }
}

void PluxDirectMonitoringGainNode::refresh() {
    removeUnconnected(connections);
}

void PluxDirectMonitoringGainNode::setGain(float newGain) {
    rescaleConnections(gain, newGain, connections);
    gain = newGain;
}
