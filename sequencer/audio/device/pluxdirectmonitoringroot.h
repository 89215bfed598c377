// The hardware side of direct monitoring (pluxdirectmonitoring.h): `PluxDirectMonitoringRoot`
// keeps the nodes alive and hands them its `PluxDirectMonitoringManager`, the single owner of the
// monitor gains written to the audio interface, one per (hardware input port, hardware output
// port) pair of its matrix.
//
// The manager orders the gain changes against the switching of the tracks' software monitoring,
// so that a track's playback and its hardware monitor signal neither overlap nor leave a gap:
// when monitoring of a track goes on, the track is switched first and the hardware gains rise
// only once that switch has taken effect; when it goes off, the gains fall first and the track
// returns to playback at the hardware's time read after the write (at most 10 s later), earlier by
// the track's latency. Changes that may not be applied yet wait in queues that a timer pass works
// off every 10 ms (`onTimer`, driven by the transport's clock).
//
// While nothing waits and the manager is not suspended, a gain change reaches the hardware within
// the call. Suspended (count above 0: before `buildMatrix`, after `reset`, inside a
// `setSuspended` bracket) every change queues, and the batch reaches the hardware together in the
// first pass after the count returns to 0.
//
// The audio interface is reached through `IDirectMonitoringHardware`, which the device layer
// installs; without one the matrix keeps the gains and nothing is written.
//
// Threads: every manager operation takes its lock for its whole duration, also while it calls the
// hardware and the track operators. The gain changes run on the thread that changes the mixer,
// `onTimer` on the thread that ticks the transport's clock.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/model/time/transport/itransport.h"

#include <mutex>
#include <vector>

class IPluxTrackTiming;
class PluxDirectMonitoringNode;
class PPort;
class TransportTimer;

// The direct-monitoring operations of the audio I/O system, reached through the device layer.
class IDirectMonitoringHardware {
public:
    // Writes one pair's monitor gain; a pair the device cannot route is ignored by it.
    virtual void setDirectMonitorGain(PPort* input, PPort* output, float gain) = 0;
    // The I/O system's clock in seconds, read after a batch of writes (from when they sound).
    virtual double getSystemTime() = 0;
    // The port has a direct-monitoring interface that reports itself available.
    virtual bool offersDirectMonitoring(PPort* port) = 0;

protected:
    ~IDirectMonitoringHardware() = default;
};

// The gains last written to the hardware, one cell per (input port, output port); the ports are
// held with a reference and found by identity.
class PluxDirectMonitoringMatrix : public CmObject {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringMatrix, CmObject)

    PluxDirectMonitoringMatrix() = default;
    PluxDirectMonitoringMatrix(const std::vector<PPort*>& inputs, const std::vector<PPort*>& outputs);
    PluxDirectMonitoringMatrix(const PluxDirectMonitoringMatrix&) = delete;
    PluxDirectMonitoringMatrix& operator=(const PluxDirectMonitoringMatrix&) = delete;
    ~PluxDirectMonitoringMatrix() override;

    // Null for a pair outside the matrix.
    float* cell(PPort* input, PPort* output);
    // The cell of a pair outside the collected ports (a port that was not collected, or a change
    // that waited across a reset): kept apart, with references, and never cleared in hardware.
    // Made on first use when make is true; null otherwise.
    float* extraCell(PPort* input, PPort* output, bool make = true);
    // The pair's matrix cell, else its extra cell (see extraCell).
    float* gainCell(PPort* input, PPort* output, bool make);
    const std::vector<PPort*>& getInputs() const { return inputs; }
    const std::vector<PPort*>& getOutputs() const { return outputs; }

private:
    std::vector<PPort*> inputs;
    std::vector<PPort*> outputs;
    std::vector<float> cells;
    struct Extra {
        PPort* input;
        PPort* output;
        float gain;
    };
    std::vector<Extra> extras;
};

// A queued change of the hardware side: a switch-on or switch-off marker, or a pair's gain.
class PluxDirectMonitoringUpdate : public CmObject {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringUpdate, CmObject)

    enum Kind : int32 { kSwitchOn = 1, kSwitchOff = 2, kGainChange = 3 };
    static constexpr double kNever = 1.7e308;

    explicit PluxDirectMonitoringUpdate(int32 kind = kGainChange, PPort* input = nullptr,
                                        PPort* output = nullptr, float gain = 0.f)
        : kind(kind), input(input), output(output), gain(gain) {}

    double dueTime = kNever;
    int32 kind;
    // Not referenced: the matrix holds the ports.
    PPort* input;
    PPort* output;
    float gain;
};

// A queued switch of a track's software monitoring.
class PluxNativeMonitoringUpdate : public CmObject {
public:
    CMOBJECT_CLASS(PluxNativeMonitoringUpdate, CmObject)

    // Holds a reference on target.
    explicit PluxNativeMonitoringUpdate(IPluxTrackTiming* target = nullptr, bool on = false);
    PluxNativeMonitoringUpdate(const PluxNativeMonitoringUpdate&) = delete;
    PluxNativeMonitoringUpdate& operator=(const PluxNativeMonitoringUpdate&) = delete;
    ~PluxNativeMonitoringUpdate() override;

    double dueTime = PluxDirectMonitoringUpdate::kNever;
    IPluxTrackTiming* target;
    bool on;
};

class PluxDirectMonitoringManager : public CmObject, public ITransportTimer {
public:
    CMOBJECT_CLASS(PluxDirectMonitoringManager, CmObject)

    // The timer period, and the limits on how far ahead the switches are scheduled.
    static constexpr double kTimerPeriod = 0.01;
    static constexpr double kSwitchOffReach = 10.0;
    static constexpr double kSwitchOnReach = 60.0;

    // Suspended (count 1), no matrix; registers its 10 ms timer with the transport when one
    // exists.
    PluxDirectMonitoringManager();
    PluxDirectMonitoringManager(const PluxDirectMonitoringManager&) = delete;
    PluxDirectMonitoringManager& operator=(const PluxDirectMonitoringManager&) = delete;
    // Unregisters the timer and releases what the queues hold (and a matrix left over).
    ~PluxDirectMonitoringManager() override;

    // The audio interface's side, installed by the device layer (null: none). Process-wide.
    static void setHardware(IDirectMonitoringHardware* hardware);
    static IDirectMonitoringHardware* getHardware();

    // The gain the pair will have once everything queued is applied.
    float getGain(PPort* input, PPort* output);
    // Written at once while nothing waits and the count is 0; else queued (a pair already waiting
    // in the incoming queue behind its last switch marker takes the new value instead).
    void setGain(PPort* input, PPort* output, float gain);
    // Queues the track's switch and a marker behind the gain changes queued so far.
    void setNativeMonitoring(IPluxTrackTiming* target, bool on);
    // True counts one hold more; false one fewer, never below 0.
    void setSuspended(bool on);
    int32 getSuspendCount();
    // Collects the audio ports that offer direct monitoring into a new matrix (cells 0) and sets
    // the count to 0.
    void buildMatrix();
    // Drops the queued gain changes, writes 0 to every pair of the matrix, executes the queued
    // track switches at once, releases the matrix and suspends (count 1).
    void reset();

    // The timer pass (now: the transport clock's seconds); nothing while suspended.
    void onTimer(int32 id, double now) override;

    // What the passes work with (for inspection).
    bool hasMatrix();
    // The matrix cell; 0 outside the matrix or without one.
    float getMatrixGain(PPort* input, PPort* output);
    int32 countQueued();
    // The pair is one of the matrix's collected ports (not a pair kept apart).
    bool isInMatrix(PPort* input, PPort* output);

private:
    void releaseDirectUpdates();
    void applyDirectUpdates(double now);
    void releaseNativeUpdates();
    void applyNativeUpdates(double now);
    void clearHardwareRoutes();
    void keepDirectMonitoringPorts(std::vector<PPort*>& ports);
    // Writes the gain into the matrix cell and to the hardware.
    void writeGain(PPort* input, PPort* output, float gain);
    double readSystemTime();
    static void clearQueue(CmLinkedList& queue);

    TransportTimer* timer = nullptr;
    std::recursive_mutex lock;
    PluxDirectMonitoringMatrix* matrix = nullptr;
    int32 switchOnsDone = 0;
    int32 switchOffsReleased = 0;
    double directDueTime = 0.0;
    double switchOffBaseTime = 0.0;
    CmQueue incomingDirect;
    CmQueue scheduledDirect;
    CmQueue incomingNative;
    CmQueue scheduledNative;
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

    // Forward to the manager.
    void buildMatrix();
    void reset();
    void setSuspended(bool on);

private:
    PluxDirectMonitoringManager* manager;
    CmLinkedList nodes;
};
