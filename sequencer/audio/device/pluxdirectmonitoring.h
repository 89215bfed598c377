// The direct-monitoring graph: the paths on which the audio interface itself routes a hardware
// input to a hardware output, and the gain stages of the mixer channels they pass through.
//
// A `PluxDirectMonitoringConnection` is one path from one input port to one output port and
// carries its share of that pair's monitor gain: the product of the gains of every node it
// passes. A `PluxDirectMonitoringStream` is the set of connections that carry one speaker at one
// point of a channel's signal path; streams only live while the routes are being built. A node
// is one gain stage and keeps the connections that pass through it; when its gain changes it
// rescales them and hands each affected pair's new sum to the manager (pluxdirectmonitoringroot.h).
//
// Routes are built backwards: a channel makes one stream per speaker of its device output, and
// every node from the output side to the input side turns the streams behind it into the
// streams in front of it (`addRoutes`). The input side then sets the input ports it can route,
// `refresh` drops every connection left without one, and the nodes receive their gains. A
// connection is live (adds its contribution to the pair) once every node it passes has a gain
// other than 0.
//
// Speaker types are compared normalised (absolute value, 0 counting as 1). All objects are
// reference counted; lists hold a reference to each connection. Main thread only: every
// hardware-side effect goes through the manager.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

class ASpeakerArrangement;
class PluxDirectMonitoringManager;
class PPort;

class PluxDirectMonitoringConnection : public CmObject {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringConnection, CmObject)

    PluxDirectMonitoringConnection() = default;
    // A path to this output port (referenced; null leaves it unset).
    explicit PluxDirectMonitoringConnection(PPort* output);
    PluxDirectMonitoringConnection(const PluxDirectMonitoringConnection&) = delete;
    PluxDirectMonitoringConnection& operator=(const PluxDirectMonitoringConnection&) = delete;
    ~PluxDirectMonitoringConnection() override;

    // Reference the new port, release the old one.
    void setInputPort(PPort* port);
    void setOutputPort(PPort* port);
    PPort* getInputPort() const { return inputPort; }
    PPort* getOutputPort() const { return outputPort; }

    // What this path adds to its pair's gain while it is live.
    float getContribution() const { return contribution; }
    // While muted: the product of the non-zero gains on the path.
    float getSavedFactor() const { return savedFactor; }
    // The nodes on the path whose gain is 0; live at 0.
    int32 getZeroCount() const { return zeroCount; }
    bool isLive() const { return zeroCount == 0; }

private:
    friend class PluxDirectMonitoringNode;

    PPort* inputPort = nullptr;
    PPort* outputPort = nullptr;
    float contribution = 0.f;
    float savedFactor = 1.f;
    int32 zeroCount = 0;
};

class PluxDirectMonitoringStream : public CmObject {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringStream, CmObject)

    explicit PluxDirectMonitoringStream(int32 speakerType = 0);
    PluxDirectMonitoringStream(const PluxDirectMonitoringStream&) = delete;
    PluxDirectMonitoringStream& operator=(const PluxDirectMonitoringStream&) = delete;

    int32 getSpeaker() const { return speaker; }
    void setSpeaker(int32 type) { speaker = type; }
    // The connections, shared (adding one adds a reference).
    CmLinkedList& getConnections() { return connections; }
    const CmLinkedList& getConnections() const { return connections; }
    bool addConnection(PluxDirectMonitoringConnection* connection);
    int32 countConnections() const { return connections.count(); }

private:
    int32 speaker;
    CmLinkedList connections;
};

// The base of every node. It has no class name of its own: the type test skips it.
class PluxDirectMonitoringNode : public CmObject {
public:
    PluxDirectMonitoringNode() = default;
    PluxDirectMonitoringNode(const PluxDirectMonitoringNode&) = delete;
    PluxDirectMonitoringNode& operator=(const PluxDirectMonitoringNode&) = delete;

    // The manager of the root the node is in; null outside a root. Not counted.
    PluxDirectMonitoringManager* getOwner() const { return owner; }
    void setOwner(PluxDirectMonitoringManager* manager) { owner = manager; }

    // Turns the streams behind the node (downstream, towards the outputs) into the streams in
    // front of it, appended to upstream (which takes over one reference to each). Every
    // connection taken into the node counts the node's gain 0 once. Which arrangement is which
    // depends on the node; a gain node passes the speakers of the first.
    virtual void addRoutes(const ASpeakerArrangement& arrangement, const ASpeakerArrangement* second,
                           const CmLinkedList& downstream, CmLinkedList& upstream) = 0;
    // Keeps, in order, only the connections whose input port is set.
    virtual void refresh() = 0;
    // True when the whole input arrangement goes to one `addRoutes`; false when the caller
    // passes one speaker at a time, each with fresh downstream streams.
    virtual bool acceptsWholeArrangement() const { return true; }

protected:
    // Takes every connection of stream into list and into target's list, counting this node's
    // gain 0 on each.
    static void takeStream(const PluxDirectMonitoringStream& stream, CmLinkedList& list,
                           PluxDirectMonitoringStream& target);
    // Appends stream to upstream, handing over the caller's reference.
    static void appendStream(PluxDirectMonitoringStream* stream, CmLinkedList& upstream);
    static void removeUnconnected(CmLinkedList& list);
    // Moves the connections of list from gain before to gain after and hands every live pair's
    // new sum to the owner.
    void rescaleConnections(float before, float after, const CmLinkedList& list);

private:
    PluxDirectMonitoringManager* owner = nullptr;
};

// One gain stage: a fader, a send level, a monitoring switch (0 or 1).
class PluxDirectMonitoringGainNode : public PluxDirectMonitoringNode {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringGainNode, PluxDirectMonitoringNode)

    PluxDirectMonitoringGainNode();
    ~PluxDirectMonitoringGainNode() override;

    // For every downstream stream whose speaker is in arrangement: a new stream of that speaker
    // with its connections, also when it has none. Other streams are dropped; second is unused.
    void addRoutes(const ASpeakerArrangement& arrangement, const ASpeakerArrangement* second,
                   const CmLinkedList& downstream, CmLinkedList& upstream) override;
    void refresh() override;

    // Rescales the connections by the new gain over the old one (see the file comment), then
    // stores it. The node must be in a root for the change to reach the hardware.
    void setGain(float gain);
    float getGain() const { return gain; }
    const CmLinkedList& getConnections() const { return connections; }

private:
    CmLinkedList connections;
    float gain = 0.f;
};
