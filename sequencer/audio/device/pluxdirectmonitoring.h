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
// streams in front of it (`buildStreams`). The input side then sets the input ports it can route,
// `removeUnconnected` drops every connection left without one, and the nodes receive their gains. A
// connection is live (adds its contribution to the pair) once every node it passes has a gain
// other than 0.
//
// Speaker types are compared normalised (absolute value, 0 counting as 1). All objects are
// reference counted; lists hold a reference to each connection. Main thread only: every
// hardware-side effect goes through the manager.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <vector>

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
    virtual void buildStreams(const ASpeakerArrangement& arrangement, const ASpeakerArrangement* second,
                              const CmLinkedList& downstream, CmLinkedList& upstream) = 0;
    // Keeps, in order, only the connections whose input port is set.
    virtual void removeUnconnected() = 0;
    // True when the whole input arrangement goes to one `buildStreams`; false when the caller
    // passes one speaker at a time, each with fresh downstream streams.
    virtual bool takesWholeArrangement() const { return true; }

protected:
    // Takes every connection of stream into list and into target's list, counting this node's
    // gain 0 on each.
    static void takeStream(const PluxDirectMonitoringStream& stream, CmLinkedList& list,
                           PluxDirectMonitoringStream& target);
    // Appends stream to upstream, handing over the caller's reference.
    static void appendStream(PluxDirectMonitoringStream* stream, CmLinkedList& upstream);
    static void dropUnconnected(CmLinkedList& list);
    // Moves the connections of list from gain before to gain after and hands every live pair's
    // new sum to the owner.
    void rescaleConnections(float before, float after, const CmLinkedList& list);
    // Gives list the gain g: rescales from the list's stored gain, then stores g.
    void applyGain(float& stored, float g, const CmLinkedList& list);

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
    void buildStreams(const ASpeakerArrangement& arrangement, const ASpeakerArrangement* second,
                      const CmLinkedList& downstream, CmLinkedList& upstream) override;
    void removeUnconnected() override;

    // Rescales the connections by the new gain over the old one (see the file comment), then
    // stores it. The node must be in a root for the change to reach the hardware.
    void setGain(float gain);
    float getGain() const { return gain; }
    const CmLinkedList& getConnections() const { return connections; }

private:
    CmLinkedList connections;
    float gain = 0.f;
};

// The base of the nodes a panner makes. It has no class name of its own: the type test skips it.
class PluxDirectMonitoringPanNode : public PluxDirectMonitoringNode {
public:
    // The panner's gain vector; a count the node does not take is ignored.
    virtual void setGains(const float* gains, int32 count) = 0;
    virtual int32 getGainCount() const { return 0; }
};

// A mono panner: one input speaker onto output speakers 0 (first gain) and 1 (second gain).
class PluxDirectMonitoringMonoBalanceNode : public PluxDirectMonitoringPanNode {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringMonoBalanceNode, PluxDirectMonitoringPanNode)

    PluxDirectMonitoringMonoBalanceNode();

    // arrangement: the panner's input; second: its output. One stream of input speaker 0 with
    // the connections of output speakers 0 and 1, appended only when it holds any.
    void buildStreams(const ASpeakerArrangement& arrangement, const ASpeakerArrangement* second,
                      const CmLinkedList& downstream, CmLinkedList& upstream) override;
    void removeUnconnected() override;
    // Exactly two gains: to output speaker 0 and 1.
    void setGains(const float* gains, int32 count) override;
    int32 getGainCount() const override { return 2; }

    float getFirstGain() const { return firstGain; }
    float getSecondGain() const { return secondGain; }
    const CmLinkedList& getFirstList() const { return firstList; }
    const CmLinkedList& getSecondList() const { return secondList; }

protected:
    CmLinkedList firstList;
    CmLinkedList secondList;
    float firstGain = 0.f;
    float secondGain = 0.f;
};

// A stereo balance: input speaker 0 onto output speaker 0, input speaker 1 onto output 1.
class PluxDirectMonitoringStereoBalanceNode : public PluxDirectMonitoringMonoBalanceNode {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringStereoBalanceNode, PluxDirectMonitoringMonoBalanceNode)

    // Two streams (input speakers 0 and 1), each appended only when it holds a connection.
    void buildStreams(const ASpeakerArrangement& arrangement, const ASpeakerArrangement* second,
                      const CmLinkedList& downstream, CmLinkedList& upstream) override;
};

// A dual panner: speaker A (input 0) and speaker B (input 1) each onto output speakers 0 and 1.
class PluxDirectMonitoringDualStereoNode : public PluxDirectMonitoringMonoBalanceNode {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringDualStereoNode, PluxDirectMonitoringMonoBalanceNode)

    // Speakers A and B are the panner's input speakers 0 and 1 (0 when missing).
    explicit PluxDirectMonitoringDualStereoNode(const ASpeakerArrangement* input = nullptr);

    // arrangement: one input speaker; second: the output. Called once per input speaker.
    void buildStreams(const ASpeakerArrangement& arrangement, const ASpeakerArrangement* second,
                      const CmLinkedList& downstream, CmLinkedList& upstream) override;
    void removeUnconnected() override;
    bool takesWholeArrangement() const override { return false; }
    // Exactly four gains: A to 0, A to 1, B to 0, B to 1.
    void setGains(const float* gains, int32 count) override;
    int32 getGainCount() const override { return 4; }

    int32 getSpeakerA() const { return speakerA; }
    int32 getSpeakerB() const { return speakerB; }
    const CmLinkedList& getThirdList() const { return thirdList; }
    const CmLinkedList& getFourthList() const { return fourthList; }

private:
    int32 speakerA = 0;
    int32 speakerB = 0;
    CmLinkedList thirdList;
    CmLinkedList fourthList;
    float thirdGain = 0.f;
    float fourthGain = 0.f;
};

// A surround panner: a list and a gain for every (input speaker, output speaker) cell.
class PluxDirectMonitoringMixNode : public PluxDirectMonitoringPanNode {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringMixNode, PluxDirectMonitoringPanNode)

    // Copies of the panner's arrangements; the tables are sized from their speaker counts.
    PluxDirectMonitoringMixNode(const ASpeakerArrangement* input = nullptr,
                                const ASpeakerArrangement* output = nullptr);
    ~PluxDirectMonitoringMixNode() override;

    // arrangement: one input speaker (second is ignored); every output-side stream goes into the
    // cell of that input speaker and the stream's output speaker.
    void buildStreams(const ASpeakerArrangement& arrangement, const ASpeakerArrangement* second,
                      const CmLinkedList& downstream, CmLinkedList& upstream) override;
    void removeUnconnected() override;
    bool takesWholeArrangement() const override { return false; }
    // Any count: gains[i x outputs + j] to cell (i, j) while the index is below count; the rest
    // keep theirs. The manager is suspended around the whole vector.
    void setGains(const float* gains, int32 count) override;
    int32 getGainCount() const override { return inputs * outputs; }

    int32 countInputs() const { return inputs; }
    int32 countOutputs() const { return outputs; }
    float getGain(int32 input, int32 output) const;
    // Null outside the table.
    const CmLinkedList* getCell(int32 input, int32 output) const;

private:
    int32 indexOfInput(int32 type) const;
    int32 indexOfOutput(int32 type) const;

    std::vector<int32> inputTypes;
    std::vector<int32> outputTypes;
    int32 inputs = 0;
    int32 outputs = 0;
    CmLinkedList* cells = nullptr;
    float* gains = nullptr;
};
