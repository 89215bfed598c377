/*
 * Decides which ID and position a marker gets on its way into a track, and which move, resize or
 * delete commands an insertion or deletion of time needs. The preparing methods change the marker
 * object directly, whereas the time edits leave markers alone and hand commands to the builder.
 * Both time edits gather the movable markers first, compare their positions in seconds and compute
 * the new values in the track's own units. MarkerPolicyShift does that last step for both, with a
 * negative shift for deletion.
 */
#include "sequencer/model/markers/mmarkereditpolicy.h"

#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"

#include <vector>

namespace {

// The markers a time edit looks at, in order: those of the accessor, else those of the context's
// data node; only markers that can move.
std::vector<MEvent*> markerPolicyEvents(MContext* context, MAccessor* accessor) {
    // Null entries, events that are not markers and markers that cannot move are dropped here, so
    // the time edits need no such checks. An accessor is read to its end, so the caller finds it
    // exhausted afterwards.
    std::vector<MEvent*> list;
    auto take = [&list](MEvent* event) {
        if (event && castToMarker(event) && event->canMove()) list.push_back(event);
    };
    if (accessor) {
        while (MEvent* event = accessor->next()) take(event);
    } else if (MDataNode* node = context->getDataNode()) {
        const int32 count = node->getEventCount();
        for (int32 i = 0; i < count; i++) take(node->getEventAt(i));
    }
    return list;
}

MMarkerTrackEvent* markerPolicyTrack(MContext* context) {
    return context ? castToMarkerTrack(context->getObject()) : nullptr;
}

// A size command that sets the selected components only.
MSizeCommand* markerPolicySize(MEvent* event, MDataNode* node, double start, double length, uint16 mask) {
    auto* command = new MSizeCommand(event, node, start, length, 0.0);
    command->setMask(mask);
    return command;
}

// Where a time edit moves a position: by a length in the track's units (keepLocal), else by
// seconds, converted back into the track's units.
struct MarkerPolicyShift {
    MContext* context;
    bool keepLocal;
    double seconds;     // the shift in seconds
    double localLength; // the same span in the track's units at the edited range

    // The local value of a point that lies at local (track units) and at positionSeconds.
    double shifted(double local, double positionSeconds) const {
        // With keepLocal the position in seconds is ignored and the fixed local span is added.
        // Otherwise the shift is made on the seconds and the result converted, so the local
        // distance moved can differ from marker to marker where the conversion is not linear.
        return keepLocal ? local + localLength : context->secondsToLocal(positionSeconds + seconds);
    }
};

} // namespace

bool MarkerEditPolicy::handlesObject(FObject* object, MContext*) {
    return ownsEventClass(object);
}

bool MarkerEditPolicy::ownsEventClass(FObject* object) {
    return object && castToMarker(castToMEvent(object)) != nullptr;
}

bool MarkerEditPolicy::prepareInsert(MContext* context, MEvent* event) {
    MMarkerTrackEvent* track = markerPolicyTrack(context);
    MMarkerEvent* marker = castToMarker(event);
    if (!track || !marker) return false;
    // ID 0 stands for no ID yet. Position and cycle markers are numbered separately, so the kind
    // of the marker decides which of the two next IDs it takes.
    if (marker->getID() == 0)
        marker->setIDDirect(marker->isPointEvent() ? track->nextPositionMarkerId()
                                                   : track->nextCycleMarkerId());
    return true;
}

MEvent* MarkerEditPolicy::eventForObject(MContext* context, FObject* object, double seconds) {
    MMarkerEvent* marker = castToMarker(castToMEvent(object));
    if (!marker) return nullptr;
    // The position is set before the ID is assigned, and the result of prepareInsert is not passed
    // on: without a context, or with one whose object is no marker track, the marker is still
    // returned with its ID unchanged.
    if (context) context->setEventStartSeconds(marker, seconds);
    prepareInsert(context, marker);
    return marker;
}

MEvent* MarkerEditPolicy::createEvent(MContext* context, bool) {
    MMarkerTrackEvent* track = markerPolicyTrack(context);
    if (!track) return nullptr;
    auto* marker = new MMarkerEvent;
    // The ID is set directly, with no command, because the new marker is not yet part of any
    // track.
    marker->setIDDirect(track->nextPositionMarkerId());
    return marker;
}

bool MarkerEditPolicy::insertTime(MCommandBuilder* builder, MContext* context, const MRange& range,
                                  bool testOnly, bool inMusicalUnits, MAccessor* accessor, FObject*) {
    // Writing the test as a negated comparison also turns away a range with a NaN bound. The
    // builder may be null in test mode, where nothing is added to it.
    if (!context || !(range.end > range.start) || (!testOnly && !builder)) return false;
    const double b = range.start;
    const double c = range.end - range.start;
    MDataNode* node = context->getDataNode();
    // Both forms of the shift are prepared here: c in seconds, and the same span measured in track
    // units between the two ends of the range.
    const MarkerPolicyShift shift{context, inMusicalUnits, c,
                                  context->secondsToLocal(range.end) - context->secondsToLocal(b)};
    for (MEvent* marker : markerPolicyEvents(context, accessor)) {
        const double start = context->getEventStart(marker);
        // A marker exactly at b moves. Inserting 10 to 14 takes a marker at 10 to 14 and leaves
        // one at 9 alone.
        if (start >= b) {
            if (marker->getFlags() & MEvent::kPositionLock) return false;
            if (testOnly) return true;
            builder->add(new MMoveInsideCommand(marker, node, shift.shifted(marker->getStart(), start),
                                                marker->getPriority()));
            continue;
        }
        const double end = context->getEventEnd(marker);
        // Both comparisons are strict, so a cycle marker that ends exactly at b keeps its length.
        // Inserting 10 to 14 into a cycle marker from 8 to 12 shifts its end to 16 and leaves its
        // start, doubling the length from 4 to 8.
        if (!marker->isPointEvent() && b > start && b < end) {
            if (marker->getFlags() & MEvent::kFullEditLock) return false;
            if (testOnly) return true;
            const double endLocal = marker->getStart() + marker->getLength();
            const double newLength = shift.shifted(endLocal, end) - marker->getStart();
            builder->add(
                markerPolicySize(marker, node, marker->getStart(), newLength, MSizeCommand::SizeLength));
        }
    }
    // In test mode the end of the loop is reached when no marker would change, hence false.
    // Otherwise the answer is true even if no command was added.
    return !testOnly;
}

bool MarkerEditPolicy::cutTime(MCommandBuilder* builder, MContext* context, double start, double length,
                               bool testOnly, bool keepLocal, MAccessor* accessor, FObject*) {
    if (!context || !(length > 0.0) || (!testOnly && !builder)) return false;
    const double x = start;
    const double d = length;
    const double f = x + d;
    MDataNode* node = context->getDataNode();
    // Seconds and local span are both negative here, so the same shifted() that moves positions
    // right for an insertion moves them left.
    const MarkerPolicyShift back{context, keepLocal, -d,
                                 context->secondsToLocal(x) - context->secondsToLocal(f)};
    for (MEvent* marker : markerPolicyEvents(context, accessor)) {
        const double l = context->getEventStart(marker);
        // A position marker is treated as ending where it starts, which lets the first two cases
        // below serve both kinds of marker.
        const double m = marker->isPointEvent() ? l : context->getEventEnd(marker);
        const double localStart = marker->getStart();
        const double localEnd = localStart + marker->getLength();
        const bool ranged = !marker->isPointEvent();
        // The order of the cases matters: a marker starting exactly at f is moved here before the
        // later tests see it. Deleting 10 to 14 takes a marker at 20 to 16 and one at 14 to 10.
        if (f <= l) {
            if (testOnly) return true;
            builder->add(
                new MMoveInsideCommand(marker, node, back.shifted(localStart, l), marker->getPriority()));
        } else if (x <= l && f >= m) {
            if (testOnly) return true;
            // Both bounds count as inside, so a position marker exactly at x is removed, and so is
            // a cycle marker that covers precisely the deleted range.
            removeEvent(builder, context, marker);
        } else if (ranged && x > l && x < m) {
            // Deleting 10 to 14 turns a cycle marker from 8 to 12 into 8 to 10, and one from 8 to
            // 20 into 8 to 16. One that ends exactly at x matches none of the cases and stays as
            // it is.
            if (testOnly) return true;
            // Cut at x; what lies after f stays and closes up.
            const double newEnd = m > f ? back.shifted(localEnd, m) : context->secondsToLocal(x);
            builder->add(
                markerPolicySize(marker, node, localStart, newEnd - localStart, MSizeCommand::SizeLength));
        } else if (ranged && f > l && f < m) {
            // The start lies inside the range and the end beyond it. Deleting 10 to 14 turns a
            // cycle marker from 12 to 20 into 10 to 16.
            if (testOnly) return true;
            const double newStart = context->secondsToLocal(x);
            const double newEnd = back.shifted(localEnd, m);
            // Start and length are set by one command, since the start jumps to x while the end
            // moves by the deleted span; moving the marker alone would keep its old length.
            builder->add(markerPolicySize(marker, node, newStart, newEnd - newStart,
                                          MSizeCommand::SizeStart | MSizeCommand::SizeLength));
        }
    }
    return !testOnly;
}

bool MarkerEditPolicy::canSplit(MEvent*) {
    return false;
}

bool MarkerEditPolicy::deleteOverlaps() {
    return false;
}

MarkerEditPolicy* MarkerEditPolicy::instance() {
    // Made on first use and never destroyed, like the base handler, so tracks may ask for it
    // during static initialisation and shut-down alike.
    static MarkerEditPolicy* const policy = new MarkerEditPolicy;
    return policy;
}
