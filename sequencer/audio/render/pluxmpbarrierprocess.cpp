/*
 * Turns a threshold barrier into a unit that a process tree can run: process waits on it, and the
 * progress calls feed the count that its threshold is set against. Every barrier comes from
 * makeBarrier, which starts it with threshold and spin setting at zero, so both have to be set
 * after the barrier is made. Without a barrier, the setters for these two and the progress calls
 * do nothing.
 */
#include "sequencer/audio/render/pluxmpbarrierprocess.h"

#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/threads/fbarrier.h"

CMOBJECT_REGISTER(PluxMpBarrierProcess, PluxProcessUnit, 0)

PluxMpBarrierProcess::PluxMpBarrierProcess() = default;

PluxMpBarrierProcess::PluxMpBarrierProcess(const String& name, int32 participants)
    : PluxProcessUnit(name), participants(participants) {
    makeBarrier();
}

PluxMpBarrierProcess::PluxMpBarrierProcess(const PluxMpBarrierProcess& other)
    : PluxProcessUnit(other), participants(other.participants) {
    // makeBarrier zeroes the spin setting, so both settings are copied after it. The source's
    // progress is not carried over.
    if (!other.barrier) return;
    makeBarrier();
    setSpinSetting(other.getSpinSetting());
    setThreshold(other.getThreshold());
}

PluxMpBarrierProcess::~PluxMpBarrierProcess() {
    for (PluxMpBarrierProcess* clone : clones) clone->release();
    delete barrier;
}

void PluxMpBarrierProcess::makeBarrier() {
    delete barrier;
    barrier = new FThresholdBarrier(participants, 0);
    spinSetting = 0;
}

bool PluxMpBarrierProcess::process() {
    if (participants != 1 && barrier) barrier->wait();
    return true;
}

void PluxMpBarrierProcess::setParticipants(int32 n) {
    participants = n;
    makeBarrier();
}

int32 PluxMpBarrierProcess::getSpinSetting() const {
    return barrier ? spinSetting : 0;
}

void PluxMpBarrierProcess::setSpinSetting(int32 value) {
    if (!barrier) return;
    spinSetting = value;
    barrier->setSleeperCount(value);
}

int32 PluxMpBarrierProcess::getThreshold() const {
    return barrier ? barrier->getThreshold() : 0;
}

void PluxMpBarrierProcess::setThreshold(int32 value) {
    if (barrier) barrier->setThreshold(value);
}

void PluxMpBarrierProcess::makeClones(int32 count) {
    PluxProcessRoot* root = getProcessRoot();
    // Each clone leaves the root while the list's reference still keeps it alive; releasing it
    // first could hand removeChild a deleted object.
    for (PluxMpBarrierProcess* clone : clones) {
        if (root) root->removeChild(clone);
        clone->release();
    }
    clones.clear();
    // A negative count cast to size_t would ask for a huge reserve, so it becomes 0; the loop
    // below is then skipped too, and the call merely drops the old clones.
    clones.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int32 i = 0; i < count; ++i) {
        String cloneName;
        cloneName.printf("%s clone %d", String(name).text8(), i);
        auto* clone = new PluxMpBarrierProcess(cloneName, participants);
        clone->setSpinSetting(getSpinSetting());
        clone->setThreshold(getThreshold());
        if (root) root->addChild(clone);
        clones.push_back(clone);
    }
}

int32 PluxMpBarrierProcess::countClones() const {
    return static_cast<int32>(clones.size());
}

PluxMpBarrierProcess* PluxMpBarrierProcess::getClone(int32 index) const {
    return index >= 0 && index < countClones() ? clones[static_cast<size_t>(index)] : nullptr;
}

void PluxMpBarrierProcess::advanceProgress(int32 units) {
    if (!barrier || units <= 0) return;
    if (units == 1)
        barrier->advanceProgress();
    else
        barrier->addProgress(units);
}

void PluxMpBarrierProcess::clearProgress() {
    if (barrier) barrier->setProgress(0);
}
