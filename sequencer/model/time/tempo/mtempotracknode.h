// `MTempoTrackNode`, the array node that holds a tempo track's events in position order, and
// `MTempoTrackAccessor`, its accessor.
//
// The node keeps one flag of its own, NodeTimesValid: set while every event's cached time is up
// to date. Any change of an event, its entry or its removal clears it, and so does the close of a
// changing accessor (write or unlocked) while entries or removals wait to be delivered. When such
// an accessor closes, the node also asks its track (its primary user, when that is a tempo track)
// to bring the times up to date and publish them for readers on other threads.
//
// Main thread only, like every node.
#pragma once

#include "sequencer/model/edit/nodes/marrayaccessor.h"
#include "sequencer/model/edit/nodes/marraynode.h"

class MTempoTrackEvent;

class MTempoTrackNode : public MArrayNode {
public:
    CMOBJECT_CLASS(MTempoTrackNode, MArrayNode)

    // Node flag: every event's time is current.
    static constexpr uint32 NodeTimesValid = 0x200;
    // Update flag: the rehearsal tempo or mode changed.
    static constexpr uint32 UpdateRehearsal = 0x400;

    // Without reported changes (node flag NodeReportsChanges clear), times not valid.
    explicit MTempoTrackNode(const char16* name = nullptr);
    // Copies the events as the array node does; times not valid.
    MTempoTrackNode(const MTempoTrackNode& other);
    MTempoTrackNode& operator=(const MTempoTrackNode&) = delete;

    CmObject* clone() const override { return new MTempoTrackNode(*this); }
    // A new MTempoTrackAccessor.
    MAccessor* newAccessor(int32 mode) override;
    // The array node's handling, then the times are no longer valid.
    void eventChanged(MEvent* event, bool contentChanged) override;
    // The data node's handling, then the times are no longer valid when entries or removals were
    // pending (update flags UpdateContent or UpdateList).
    void onChangeDelivered(int32 message) override;

    bool areTimesValid() const { return hasNodeFlag(NodeTimesValid); }
    void setTimesValid(bool valid) { setNodeFlags(NodeTimesValid, valid); }

    // The tempo track whose content this node is, or null.
    MTempoTrackEvent* getTrack() const;
    // Asks the track to bring the times up to date and publish them; nothing without a track.
    void publishTimes();
};

class MTempoTrackAccessor : public MArrayAccessor {
public:
    FOBJECT_TYPE(MTempoTrackAccessor, MArrayAccessor)

    MTempoTrackAccessor(MTempoTrackNode* node, int32 mode);
    // A write or unlocked accessor: when entries or removals wait to be delivered, the times are
    // no longer valid; then the track publishes them again.
    ~MTempoTrackAccessor() override;

    CmObject* clone() const override;

private:
    MTempoTrackNode* tempoNode;
};
