// Process busses: small process units that each own one bus operator, so that a bus that belongs
// to no channel (the device output bus, the input bus recording reads from) is scheduled after
// the units that feed it.
//
// - `PluxProcessBus`: the unit; every unit operation forwards to its bus operator and answers a
//   neutral value without one (the registered creator makes it without an operator).
// - `PluxProcessHalyxOutputs`: the device output bus (a `PluxOpHalyxOutputBus` with the unit's
//   name).
// - `PluxProcessRecorder`: a `PluxOpRecorder` named "recorder bus"; its output units are the
//   process channels of the mixer's audio channels that record from its bus.
// - `PluxProcessBusRecorder`: a recorder of bus type 20 that runs only while somebody uses it:
//   the first user activates it (its ring is allocated), the last one deactivates it (the ring
//   is freed), each transition inside a suspend of the root with one deferred resume.
//
// Ownership: the unit holds its operator as a child node (one reference), removed and released
// by the destructor. A copy (clone) holds no operator: engine objects belong to one owner, so
// nothing is released twice.
//
// Threads: everything on the main thread except `process` (the unit's block thread) and the user
// count, which any thread may change; only the caller that moves it from 0 to 1 or from 1 to 0
// switches the activity.
#pragma once

#include "sequencer/audio/graph/tree/pluxprocessunit.h"

#include <atomic>

class PluxOpBus;
class PluxOpRecorder;

class PluxProcessBus : public PluxProcessUnit {
public:
    CMOBJECT_CLASS(PluxProcessBus, PluxProcessUnit)

    // The registered creator's: no operator.
    PluxProcessBus();
    // Takes over the caller's reference on op (null: none) and adds it as a child.
    PluxProcessBus(const String& name, PluxOpBus* op);
    // The unit part only: the copy holds no operator.
    PluxProcessBus(const PluxProcessBus& other);
    ~PluxProcessBus() override;

    CmObject* clone() const override { return new PluxProcessBus(*this); }

    // --- unit overrides (the operator's answer, or the value in brackets without one) ---

    // beginBlock, then the operator's process (false).
    bool process() override;
    // The operator's getLatencySamples (0).
    int32 getLatency() override;
    // The operator's countSources (0).
    int32 countInputUnits() override;
    // The process unit of the operator's source at index (null).
    PluxProcessUnit* getInputUnit(int32 index) override;
    // The operator's connectBuffers (true).
    bool connectOperators() override;

    PluxOpBus* getBusOperator() const { return busOperator; }

protected:
    PluxOpBus* busOperator = nullptr;
};

class PluxProcessHalyxOutputs : public PluxProcessBus {
public:
    CMOBJECT_CLASS(PluxProcessHalyxOutputs, PluxProcessBus)

    // The registered creator's: unnamed, delegating child busses.
    PluxProcessHalyxOutputs();
    // A `PluxOpHalyxOutputBus` named name; delegateChildBusses as that bus takes it.
    PluxProcessHalyxOutputs(const String& name, bool delegateChildBusses);
    PluxProcessHalyxOutputs(const PluxProcessHalyxOutputs& other) = default;

    CmObject* clone() const override { return new PluxProcessHalyxOutputs(*this); }

    // True when the operator is a `PluxOpHalyxOutputBus` and one of its pins has more than one
    // device connection.
    bool hasSharedPin() const;

    // The name of the barrier placed before the unit.
    static constexpr const char8* kSharedPinBarrierName = "device outputs barrier";

protected:
    // With multiprocessing on and a shared pin, every thread meets at a barrier of its own before
    // the unit, which then follows it: a pin that feeds several device ports is written once all
    // threads are through. Otherwise the root places the unit.
    void placeInProcessList(PluxUnitList& list, PluxProcessRoot* root) override;
};

class PluxProcessRecorder : public PluxProcessBus {
public:
    CMOBJECT_CLASS(PluxProcessRecorder, PluxProcessBus)

    // The operator's name.
    static constexpr const char* kRecorderBusName = "recorder bus";

    // The registered creator's: unnamed, bus type 12.
    PluxProcessRecorder();
    // A `PluxOpRecorder` "recorder bus" with busType (the ring length computed at once).
    PluxProcessRecorder(const String& name, int32 busType);
    PluxProcessRecorder(const PluxProcessRecorder& other) = default;

    CmObject* clone() const override { return new PluxProcessRecorder(*this); }

    // The mixer's audio channels whose record source bus lies in this unit's bus; 0 without an
    // operator.
    int32 countOutputUnits() override;
    // The process unit of the i-th of them in mixer order; null outside or without an operator.
    PluxProcessUnit* getOutputUnit(int32 index) override;

    PluxOpRecorder* getRecorder() const;
};

class PluxProcessBusRecorder : public PluxProcessRecorder {
public:
    CMOBJECT_CLASS(PluxProcessBusRecorder, PluxProcessRecorder)

    // Unnamed; bus type 20; no users; the unit and its recorder inactive.
    PluxProcessBusRecorder();
    explicit PluxProcessBusRecorder(const String& name);
    // The recorder part and the user count.
    PluxProcessBusRecorder(const PluxProcessBusRecorder& other);

    CmObject* clone() const override { return new PluxProcessBusRecorder(*this); }

    // Users after the call. The first user activates the unit and its recorder (and switches
    // on the recorder output of a feeding process channel) inside a suspend of the root, with
    // one deferred resume.
    int32 addUser();
    // Users after the call; nothing with no users. The last user deactivates them the same way.
    int32 removeUser();
    int32 countUsers() const { return users.load(std::memory_order_acquire); }

private:
    // Suspends the root, switches unit, recorder and the recorder output of a feeding process
    // channel (its input unit 0), schedules the resume (also when the switch throws).
    void switchActivity(bool on);

    std::atomic<int32> users{0};
};
