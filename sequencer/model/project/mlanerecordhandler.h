// The lanes a recording takes on a track, and the replace edit that clears the track under a
// new recording.
//
// `MLaneRecordHandler` finds the first free lane above the events of a context's node that
// overlap a range by more than 1e-6 s (the base lane: one above the highest lane of those
// events, 0 when none overlaps; events being recorded do not count) and hands out the lanes
// after it, one per call. Lanes are the events' vertical positions.
//
// `replaceTrackRange` cuts away the events of a node under a range, except those it is told to
// keep: events reaching into the range from outside are split at its ends and what lies inside
// is removed. Every edit is executed at once and handed to the macro, so undoing the macro
// brings the events back. Positions are project seconds through the context. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class MContext;
class MDataNode;
class MEvent;
class MMacroCommand;

class MLaneRecordHandler : public FObject {
public:
    FOBJECT_TYPE(MLaneRecordHandler, FObject)

    // A recording without a known end reaches this far (30 days of project seconds).
    static constexpr double kOpenRecordEnd = 2592000.0;
    // An overlap must be larger than this, in seconds, to take a lane.
    static constexpr double kLaneOverlap = 1e-6;

    // Both lanes 0 until a lane is found.
    MLaneRecordHandler() = default;

    // Both lanes become one above the highest lane of the events of the context's node that
    // overlap [start, end] by more than kLaneOverlap, or stay 0 when none does. Without a known
    // end the range reaches kOpenRecordEnd. The walk ends at the first event starting after the
    // end. Nothing but the reset to 0 without a context or node.
    void findRecordLane(MContext* context, double start, bool endKnown, double end);

    int32 getBaseLane() const { return base; }
    int32 getCurrentLane() const { return current; }
    // The lane after the last one handed out (the first call gives base + 1).
    int32 nextLane() { return ++current; }

private:
    int32 base = 0;
    int32 current = 0;
};

// The number of edits made.
int32 replaceTrackRange(MContext* context, MDataNode* node, double from, double to,
                        const std::vector<MEvent*>& keep, MMacroCommand* macro);
