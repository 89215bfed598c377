// `MLaneNode`, the lanes of a track: a track list whose entries are `MLaneTrackEvent`s, lane 0
// first. Every event of the track carries a lane index (its vertical value); the lanes are views
// on the track's own content node, each showing the events of its index. The node is the
// track's lane node (its extra node, `MTrackEvent::setLaneNode`) and names the track as its
// first owner event.
//
// While lanes are on (node flag kLanesOn) the node keeps one lane more than the highest lane
// index in use: it follows every change of the track's content node (`onDataNodeChanged`), the
// "SetupTrackEvents" message it posts to itself when it is placed in a project, and the
// "TestConstraints" check of the root's updater. At most one lane is active (event flag
// `MEvent::kActive`); the track's playback then takes only that lane's events
// (`getActiveLaneFilter`).
//
// Main thread only.
#pragma once

#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/mtracklist.h"

class CmContainer;
class MContext;
class MLaneTrackEvent;
class MMacroCommand;
class MTrackEvent;
class MEventFilter;

class MLaneNode : public MTrackList {
public:
    // Node flags: the node is a lane node (set by the constructor), and lanes are on.
    static constexpr uint32 kLaneNodeFlag = MDataNode::NodeLane;
    static constexpr uint32 kLanesOn = 0x800;
    // The track's event attribute that carries the lanes' state while the track is written.
    static constexpr int32 kLanesEnabledAttribute = eventAttributeId("LExp");
    // The most lanes a track shows: lane indexes above kMaxLanes - 1 (only a forged or broken
    // file has them) count as that lane.
    static constexpr int32 kMaxLanes = 1024;
    // Posted to the node so the lane count is set once the node is in place.
    static constexpr const char8* kSetupTrackEvents = "SetupTrackEvents";
    // The lane name format, filled with the translated word and the lane's number (1 first).
    static constexpr const char8* kLaneNameFormat = "%s %d";

    const char8* getClassName() const override { return "MLaneNode"; }
    // "MLaneNode"; with bases the track list's chain.
    bool isTypeOf(const char8* name, bool checkBases = true) const override;
    bool isA(const char8* name) const override { return isTypeOf(name, false); }

    explicit MLaneNode(const char16* name = nullptr);
    // The track list's copy (a clone of each lane), with the lane flag.
    MLaneNode(const MLaneNode& other);
    MLaneNode& operator=(const MLaneNode&) = delete;
    ~MLaneNode() override;

    CmObject* clone() const override { return new MLaneNode(*this); }

    // "SetupTrackEvents" sets up the lanes and answers 1. "TestConstraints": while lanes are on
    // and the parent's content node has no pending UpdateDomain, sets up the lanes and hands the
    // message to the base (0); otherwise 1. Everything else goes to the base.
    int32 handleMessage(FMessage* message) override;
    // The track list's placement, then, with a root and lanes on, "SetupTrackEvents" posted to
    // the node itself.
    void setRoot(MRoot* root) override;

    // Nothing when unchanged. Otherwise sets or clears kLanesOn; with a root, on sets the lanes
    // up and off makes no lane active; then marks the node (UpdateList | the node kind's 0x400)
    // and tells its dependents.
    void setLanesEnabled(bool on);
    bool areLanesEnabled() const { return hasNodeFlag(kLanesOn); }
    // With a root and a parent track: the lane count follows the track's content (one more than
    // its highest lane index in use).
    void setupTrackEvents();
    // Brings the node to used + 1 lanes: new lanes on the parent's content node and connection,
    // named "Lane <n>"; removed lanes are released, and when one of them was active the parent
    // pushes its loop range again.
    void setLaneCount(MTrackEvent* parent, int32 used);
    // Makes lane (null: none) the one active lane; when any flag changed the parent pushes its
    // loop range.
    void setActiveLane(MLaneTrackEvent* lane);
    // The first active lane, or null.
    MLaneTrackEvent* getActiveLane();
    // The parent track's content changed: while lanes are on, the node has UpdateList or
    // UpdateTrackContent pending, and the root queues changes, the lane count follows (not
    // while the parent records, unless an event entered or left).
    void onDataNodeChanged(MDataNode* node);
    // The process-wide filter that lets through only the active lane's events of the parent's
    // content node (and every event of other nodes); null when no lane is active.
    MEventFilter* getActiveLaneFilter();
    // Adds to macro, for each track of the selected lanes (`MLaneTrackEvent`s in selection): a
    // removal of every event on a selected lane and a lane change for every event above one, so
    // the remaining lanes close up. The lanes follow once the macro is performed.
    static void removeSelectedLanes(CmContainer& selection, MMacroCommand* macro);

    // The first owner event when it is a track, or null.
    MTrackEvent* getParentTrack() const;
    MLaneTrackEvent* getLane(int32 index);
};

// The track whose content node the track shows: the node's first owner when it is a track (a
// lane's parent track; any other track itself); null otherwise.
MTrackEvent* getDataNodeTrack(MTrackEvent* track);
// One more than the highest lane index of the events the context's node (or the track's
// content) holds; 0 when it holds none.
int32 laneCountOf(MContext* context);
int32 laneCountOf(MTrackEvent* track);
// The lane node of the track when it is an `MLaneNode`, else null.
MLaneNode* laneNodeOf(MTrackEvent* track);
// The hook of a track whose content node reported a change (sender): its lane node follows.
void laneNodeFollowsContent(MDataNode* laneNode, MDataNode* sender);
