/*
 * Carries out tempo edits as commands that can be undone. Edits of a single event run through one
 * helper that opens a write accessor on the node, swaps the value, reports the event and closes
 * the accessor. Edits of the whole track call the track directly and open no accessor here. The
 * rehearsal tempo command keeps its old and new values apart, while the others hold one value that
 * changes meaning with each execution. Merging relies on that: the older command already holds the
 * state to go back to.
 */
#include "sequencer/model/time/tempo/mtempocommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"

#include <limits>

CMOBJECT_REGISTER(MSetTempoCommand, MCommand, 0)
CMOBJECT_REGISTER(MTempoTypeCommand, MCommand, 0)
CMOBJECT_REGISTER(MSetRehearsalTempoCommand, MCommand, 0)
CMOBJECT_REGISTER(MSlowDownTempoCommand, MCommand, 0)

namespace {

const OneTimeProcedure processTempoStartUp(true, &initialiseProcessTempoDefaults, "ProcessTempoDialog", 50);

// Each pair is optional: a null container or a null object is skipped, so a command without a node
// can pass null for both.
void addTempoObjects(CmContainer* nodes, CmObject* node, CmContainer* objects, CmObject* object) {
    if (nodes && node) nodes->add(node);
    if (objects && object) objects->add(object);
}

// Changes one event of a tempo node inside a changing accessor, so that the node's update
// machinery (times no longer valid, a new snapshot when the accessor closes) sees the change.
template <class Change> bool changeEvent(MTempoEvent* event, MDataNode* container, Change change) {
    // Failing here or at the accessor leaves the event and the command's stored value as they
    // were, since the exchange has not run yet.
    if (!event || !container) return false;
    MAccessor* accessor = container->newAccessor(MAccessor::kWrite);
    if (!accessor) return false;
    change();
    // A tempo node's report also marks its times stale; the accessor's close then recomputes
    // and publishes them.
    container->eventChanged(event, true);
    // Must come after the report, because the close it causes works on what was reported.
    accessor->release();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MSetTempoCommand

MSetTempoCommand::MSetTempoCommand(MTempoEvent* event, MDataNode* container, float bpm)
    : MEventCommand(event, container), tempo(bpm) {}

// The cast is unchecked; it holds because the constructor takes only a tempo event. Null stays
// null.
MTempoEvent* MSetTempoCommand::getEvent() const {
    return static_cast<MTempoEvent*>(event);
}

bool MSetTempoCommand::doIt() {
    MTempoEvent* tempoEvent = getEvent();
    return changeEvent(tempoEvent, node, [this, tempoEvent] {
        // With the event at 120 and 140 stored, the event gets 140 and the command keeps 120;
        // running it again swaps them back. The command's getTempo therefore answers the previous
        // tempo once it has executed.
        const float previous = tempoEvent->getTempo();
        tempoEvent->setBpm(tempo);
        tempo = previous;
    });
}

// Nothing is copied from the newer command. After 120 to 130 to 140, this one still holds 120, so
// a single undo writes 120 and picks up 140 for redo.
bool MSetTempoCommand::merge(IActionTarget* other) {
    return isNewerOnSameEvent(castToMSetTempoCommand(other));
}

// ---------------------------------------------------------------------------------------------
// MTempoTypeCommand

MTempoTypeCommand::MTempoTypeCommand(MTempoEvent* event, MDataNode* container, int32 type)
    : MEventCommand(event, container), type(type) {}

MTempoEvent* MTempoTypeCommand::getEvent() const {
    return static_cast<MTempoEvent*>(event);
}

bool MTempoTypeCommand::doIt() {
    MTempoEvent* tempoEvent = getEvent();
    return changeEvent(tempoEvent, node, [this, tempoEvent] {
        // Read before setType overwrites it, or undo would have nothing to return to. The type is
        // passed on without a range check.
        const int32 previous = tempoEvent->getTempoType();
        tempoEvent->setType(type);
        type = previous;
    });
}

bool MTempoTypeCommand::merge(IActionTarget* other) {
    return isNewerOnSameEvent(castToMTempoTypeCommand(other));
}

// ---------------------------------------------------------------------------------------------
// MSetRehearsalTempoCommand

namespace {

// A rehearsal tempo below 1 quarter per minute (or no number) counts as 1, as an event's tempo
// does; one that float32 cannot hold as a finite tempo gives the default 120.
double rehearsalTempoOf(double bpm) {
    // Negated on purpose: comparisons with NaN are false, so a plain bpm < 1.0 would let NaN
    // through.
    if (!(bpm >= 1.0)) return 1.0;
    return bpm <= double(std::numeric_limits<float>::max()) ? bpm : double(MTempoTrackEvent::kDefaultTempo);
}

} // namespace

MSetRehearsalTempoCommand::MSetRehearsalTempoCommand(MTempoTrackEvent* track, double bpm)
    : track(track), newTempo(rehearsalTempoOf(bpm)) {
    // The old tempo is read now, not on execution, so undo returns to the value at construction.
    // Without a track it stays 120.
    if (track) {
        track->addRef();
        oldTempo = double(track->getRehearsalTempo());
    }
}

MSetRehearsalTempoCommand::MSetRehearsalTempoCommand(const MSetRehearsalTempoCommand& other)
    : MCommand(other), track(other.track), newTempo(other.newTempo), oldTempo(other.oldTempo) {
    // The destructor of each copy releases the track once, so each copy needs its own reference.
    if (track) track->addRef();
}

MSetRehearsalTempoCommand::~MSetRehearsalTempoCommand() {
    if (track) track->release();
}

bool MSetRehearsalTempoCommand::doIt() {
    if (!track) return false;
    // The narrowing stays finite because the constructor limited the value to the float range.
    track->setRehearsalTempo(float(newTempo));
    return true;
}

bool MSetRehearsalTempoCommand::undoIt() {
    if (!track) return false;
    track->setRehearsalTempo(float(oldTempo));
    return true;
}

void MSetRehearsalTempoCommand::getObjects(CmContainer*, CmContainer* objects) {
    addTempoObjects(nullptr, nullptr, objects, track);
}

// ---------------------------------------------------------------------------------------------
// MSlowDownTempoCommand

MSlowDownTempoCommand::MSlowDownTempoCommand(MTempoTrackEvent* track, CmObject* container, bool on)
    : track(track), container(container), wanted(on) {}

bool MSlowDownTempoCommand::doIt() {
    if (!track) return false;
    // Read before applySlowDown changes it. If the track is already in the wanted state, the same
    // state is stored and undo changes nothing.
    const bool previous = track->isSlowedDown();
    track->applySlowDown(wanted);
    wanted = previous;
    return true;
}

void MSlowDownTempoCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    addTempoObjects(nodes, container, objects, track);
}

bool MSlowDownTempoCommand::merge(IActionTarget* other) {
    MSlowDownTempoCommand* newer = castToMSlowDownTempoCommand(other);
    // Both pointers must match, and a command never merges with itself.
    return newer && newer != this && newer->track == track && newer->container == container;
}

// ---------------------------------------------------------------------------------------------

bool initialiseProcessTempoDefaults() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return true;
    int32 format = 0;
    // Only the presence of the entry matters; the value read is dropped, and an existing setting
    // is kept whatever it is.
    if (!pool->getInt("ProcessTempoDefaults", "TimeFormat", format))
        pool->setInt("ProcessTempoDefaults", "TimeFormat", int64(1));
    return true;
}

// The class name passed is what makes the static_cast valid, so name and type must be changed
// together, here and in the two casts below.
MSetTempoCommand* castToMSetTempoCommand(FUnknown* unknown) {
    return static_cast<MSetTempoCommand*>(castToMCommand(unknown, "MSetTempoCommand"));
}

MTempoTypeCommand* castToMTempoTypeCommand(FUnknown* unknown) {
    return static_cast<MTempoTypeCommand*>(castToMCommand(unknown, "MTempoTypeCommand"));
}

MSlowDownTempoCommand* castToMSlowDownTempoCommand(FUnknown* unknown) {
    return static_cast<MSlowDownTempoCommand*>(castToMCommand(unknown, "MSlowDownTempoCommand"));
}
