// `PluxMpBarrierProcess`: the process unit that stands between two stages (levels) of a block
// when several threads share the block. Processing it means waiting until every unit of the
// stage before it is done.
//
// The unit owns one threshold barrier (`FThresholdBarrier`) made for its participant count: the
// threads that pass it. The threads count the barrier's progress up after every unit of the
// stage they finish; the threshold is the stage's unit count, so the barrier opens once the
// whole stage is done. Because the slaves may lag up to seven blocks behind the audio thread,
// every barrier unit exists once per ring slot: the primary unit serves slot 0 and its seven
// clones ("<name> clone <i>") slots 1 to 7. The clones are owned by the primary (one reference
// each) and hang below the process root like every unit.
//
// The spin setting is the barrier's sleeper allowance: that many of a cycle's waiters sleep at
// once, the others spin first (0: every waiter spins before it sleeps).
//
// Threads: construction, set-up and cloning on the main thread while the root is suspended;
// `process` on the audio thread and the realtime slaves (no allocation, no lock; the wait spins
// and then sleeps on a futex-backed semaphore). A unit with one participant never waits.
#pragma once

#include "sequencer/audio/graph/tree/pluxprocessunit.h"

#include <vector>

class FThresholdBarrier;

class PluxMpBarrierProcess : public PluxProcessUnit {
public:
    CMOBJECT_CLASS(PluxMpBarrierProcess, PluxProcessUnit)

    // The registry's creator: no participants, no barrier, no clones.
    PluxMpBarrierProcess();
    // A barrier for participants arrivals, spin setting 0.
    PluxMpBarrierProcess(const String& name, int32 participants);
    // The unit's fields and the participant count, with a barrier of its own (same count, spin
    // setting and threshold) and no clones.
    PluxMpBarrierProcess(const PluxMpBarrierProcess& other);
    ~PluxMpBarrierProcess() override;

    CmObject* clone() const override { return new PluxMpBarrierProcess(*this); }

    // Waits at the barrier unless there is a single participant; always true.
    bool process() override;

    int32 getParticipants() const { return participants; }
    // Replaces the barrier by one for n arrivals (spin setting and threshold 0); the clones keep
    // theirs.
    void setParticipants(int32 n);
    // 0 without a barrier.
    int32 getSpinSetting() const;
    void setSpinSetting(int32 value);
    int32 getThreshold() const;
    void setThreshold(int32 value);

    // Makes count clones named "<name> clone <i>" (i from 0) with this unit's participant count,
    // spin setting and threshold, adds each to this unit's process root and keeps them. Main
    // thread, while the root is suspended.
    void makeClones(int32 count);
    // 0 without clones.
    int32 countClones() const;
    // Null outside 0 .. countClones() - 1.
    PluxMpBarrierProcess* getClone(int32 index) const;

    // The barrier itself (null for a unit made by the registry); the threads count its progress
    // up and the root clears it before the slot is used again.
    FThresholdBarrier* getBarrier() const { return barrier; }
    // Progress: one more unit (or units more) of the stage is done (any thread).
    void advanceProgress(int32 units = 1);
    // Clears the progress for the slot's next block (audio thread).
    void clearProgress();

private:
    void makeBarrier();

    int32 participants = 0;
    int32 spinSetting = 0;
    FThresholdBarrier* barrier = nullptr;
    std::vector<PluxMpBarrierProcess*> clones;
};
