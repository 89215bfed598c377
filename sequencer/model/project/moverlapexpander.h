// Overlap-to-lane expansion: rearranges the lane indexes (vertical values) of a track's events so
// that no two events on one lane overlap. Events are gathered into clusters of overlapping time
// spans; within each cluster, lane by lane, an event that overlaps one kept on the lane moves up
// together with everything above it, and empty lanes between used ones close up. Overlaps of at
// most kOverlapThreshold seconds do not count, nor do those of crossfade partners. Events grouped
// with events on other tracks (`MEditGroupHandler` mates) take their partners to the same lane.
//
// Every change happens at once: with a macro each is a `MVerticalCommand` executed and kept in
// it, so undoing the macro restores every lane; without one the events change directly.
// `expandSelectedTracks` runs it over the selected tracks of a project as one undo step.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class MContext;
class MEvent;
class MMacroCommand;
class MRoot;

class MEventCluster : public CmObject {
public:
    FOBJECT_TYPE(MEventCluster, CmObject)

    explicit MEventCluster(MContext* context) : context(context) {}

    // Widens the span to the event's [start, end] (an empty span becomes it) and appends it.
    void add(MEvent* event);
    double getSpanStart() const { return spanStart; }
    double getSpanEnd() const { return spanEnd; }
    bool isSpanEmpty() const { return spanStart == spanEnd; }
    const std::vector<MEvent*>& getEvents() const { return events; }

private:
    double spanStart = 0.0;
    double spanEnd = 0.0;
    std::vector<MEvent*> events;
    MContext* context;
};

class OverlapToVerticalExpander : public CmObject {
public:
    FOBJECT_TYPE(OverlapToVerticalExpander, CmObject)

    // An overlap counts when it is longer than this, in seconds.
    static constexpr double kOverlapThreshold = 2.3e-6;
    // The undo title of the expansion of selected tracks.
    static constexpr const char16* kExpandTitle = u"Expand Overlaps to Lanes";

    // Neither is referenced; macro may be null.
    OverlapToVerticalExpander(MContext* context, MMacroCommand* macro);

    // Rearranges the lanes of the context's events; the track's resulting lane count (the
    // largest over its clusters), 0 without a node.
    int32 expand();
    // With a macro: a lane command executed and kept in it (released when it changed nothing);
    // without: the lane set directly and the node told.
    void setLane(MEvent* event, int32 lane, MContext* eventContext);

    // Overlap of two events in project seconds through context (0 when apart).
    static double overlapOf(MContext* context, MEvent* a, MEvent* b);
    // Whether two events that do not overlap lie no more than tolerance apart.
    static bool touches(MContext* context, MEvent* a, MEvent* b, double tolerance);

    // For each selected track of root's track list and of its folders: the expansion through the track's context,
    // all in one macro handed to root's history under kExpandTitle when it changed anything.
    // True when it did.
    static bool expandSelectedTracks(MRoot* root);

private:
    bool overlapsCounting(MEvent* a, MEvent* b) const;
    std::vector<MEventCluster*> buildClusters();
    // Moves the cluster's events on lane >= from (not excluded) by delta, their partners along;
    // the highest lane set (0 when none).
    int32 shiftLanes(MEventCluster& cluster, const std::vector<MEvent*>& exclusions, int32 from, int32 delta);
    std::vector<MEvent*> eventsOnLane(MEventCluster& cluster, int32 lane);

    MContext* context;
    MMacroCommand* macro;
};
