// The owner of the direct-monitoring graph (pluxdirectmonitoring.h): `PluxDirectMonitoringRoot`
// keeps the nodes alive and hands them its `PluxDirectMonitoringManager`, which holds the monitor
// gain every (input port, output port) pair is to have.
//
// The mixer device makes a root only while the driver offers direct monitoring. Nothing writes
// the gains to the hardware yet: the manager keeps them, and `getGain` answers what a pair will
// have, so the nodes' rescalings build on each other. An update bracket (`beginUpdate`,
// `endUpdate`, nested) and `setSuspended` hold the changes back so that they reach the hardware
// together once the outermost holder lets go.
//
// Main thread; the manager's operations take its lock, so that the pass that will write the
// hardware from the transport's clock thread sees whole changes.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <mutex>
#include <vector>

class PluxDirectMonitoringNode;
class PluxOpTrack;
class PPort;

class PluxDirectMonitoringManager : public CmObject {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringManager, CmObject)

    // Suspended (count 1) until `buildMatrix`.
    PluxDirectMonitoringManager() = default;
    PluxDirectMonitoringManager(const PluxDirectMonitoringManager&) = delete;
    PluxDirectMonitoringManager& operator=(const PluxDirectMonitoringManager&) = delete;
    ~PluxDirectMonitoringManager() override;

    // The gain the pair will have; 0 for a pair never set and whenever a port is missing.
    float getGain(PPort* input, PPort* output);
    // Sets the pair's gain (the manager references both ports). Ignored when a port is missing.
    void setGain(PPort* input, PPort* output, float gain);

    // True holds the changes back (counted); false lets go of one hold, never below 0.
    void setSuspended(bool on);
    int32 getSuspendCount();
    // Starts accepting changes for the hardware: the suspend count becomes 0.
    void buildMatrix();
    // Drops every pair's gain and suspends (count 1), as before `buildMatrix`.
    void reset();

private:
    struct Pair {
        PPort* input;
        PPort* output;
        float gain;
    };
    Pair* findPair(PPort* input, PPort* output);
    void releasePairs();

    std::mutex lock;
    std::vector<Pair> pairs;
    int32 suspendCount = 1;
};

class PluxDirectMonitoringRoot : public CmObject {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringRoot, CmObject)

    PluxDirectMonitoringRoot();
    PluxDirectMonitoringRoot(const PluxDirectMonitoringRoot&) = delete;
    PluxDirectMonitoringRoot& operator=(const PluxDirectMonitoringRoot&) = delete;
    // Clears the owner of every node still in the list before the manager goes.
    ~PluxDirectMonitoringRoot() override;

    PluxDirectMonitoringManager* getManager() const { return manager; }

    // Sets the node's owner to the manager and keeps a reference; null and a node already here
    // are ignored.
    void addNode(PluxDirectMonitoringNode* node);
    // Clears the node's owner and drops the list's reference; nothing for null or a stranger.
    void removeNode(PluxDirectMonitoringNode* node);
    bool hasNode(PluxDirectMonitoringNode* node) const;
    int32 countNodes() const { return nodes.count(); }

    // Switches the track's software monitor signal while the hardware monitors directly. Until
    // the graph reaches the hardware the software path is the only one the performer hears, so
    // it stays as the track set it.
    void setTapActive(PluxOpTrack* tap, bool on);

    // Nested bracket around a batch of changes; the outermost end lets them go together.
    void beginUpdate();
    // Unbalanced ends are ignored.
    void endUpdate();
    int32 getUpdateDepth() const { return updateDepth; }

    // Forward to the manager.
    void buildMatrix();
    void reset();
    void setSuspended(bool on);

private:
    PluxDirectMonitoringManager* manager;
    CmLinkedList nodes;
    int32 updateDepth = 0;
};
