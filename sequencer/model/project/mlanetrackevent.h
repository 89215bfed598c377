// `MLaneTrackEvent`, one lane of a track (an entry of its `MLaneNode`): a track built on the
// parent track's content node and connection, so that it shows the parent's events and plays
// through the parent's track, with a filter that lets through only the events whose lane index
// (vertical value) is its own. A lane is read-only, holds no events of its own and counts none;
// locks and the time domain are the parent's.
//
// Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/project/mtrackevent.h"

class MLaneTrackEvent : public MTrackEvent {
public:
    FOBJECT_TYPE(MLaneTrackEvent, MTrackEvent)

    // Accepts the events of one lane index.
    class LaneFilter : public MEventFilter {
    public:
        explicit LaneFilter(int32 lane) : lane(lane) {}
        bool accepts(MEvent* event) override;
        int32 lane;
    };

    // The copy mode (of `duplicate`) that gives anything: the parent's empty copy.
    static constexpr int32 kCopyTrack = 1;

    // A lane of index lane on the parent's content node and connection: track flag
    // kNoTrackNumber, neither movable nor sizable, no name.
    MLaneTrackEvent(MDataNode* parentNode, MTrack* connection, int32 lane);
    // The index, the name and a filter of the same index.
    MLaneTrackEvent(const MLaneTrackEvent& other);
    MLaneTrackEvent& operator=(const MLaneTrackEvent&) = delete;
    ~MLaneTrackEvent() override;

    CmObject* clone() const override { return new MLaneTrackEvent(*this); }

    // Mode kCopyTrack: the parent track's copy in the same mode (the caller's reference), so a
    // lane copies as its track does; any other mode, or no parent: null (a lane is never copied
    // as itself).
    MEvent* duplicate(int32 mode) override;

    void setName(const char16* name) override;
    const char16* getName() const override;
    // The parent track's lock when there is one.
    bool isLocked() const override;
    // The parent counts the events.
    int32 countContentEvents() const override { return 0; }
    // The content node's accessor restricted to this lane.
    MAccessor* newAccessor(int32 mode) override;
    bool isReadOnly() const override { return true; }
    bool isLaneTrack() const override { return true; }
    // The lane's own vertical value is its index.
    int32 getVertical() const override { return laneIndex; }

    int32 getLaneIndex() const { return laneIndex; }
    MEventFilter* getLaneFilter() { return &filter; }
    // The track whose lane node holds this lane, or null.
    MTrackEvent* getLaneParent() const { return getParentTrack(); }

private:
    int32 laneIndex;
    String name;
    LaneFilter filter;
};

// The event as a lane (type test), or null.
MLaneTrackEvent* castToMLaneTrackEvent(MEvent* event);
