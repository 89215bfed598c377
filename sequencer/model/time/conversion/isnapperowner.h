// What a time-based editor tells its snapper (tsnapper.h).
//
// `ISnapperOwner` is the editor that holds the snapper (the edit controller of a time view): its
// snap switch ("snapOnOff"), its time scale (pixel to time and back, the scale's own grid, the
// grid lines it shows) and the views it shows. `ISnapperTimeView` is one of those views that
// shows events in time: its grid, the edges of the events it shows, its song cursor, its current
// tool, its option word and the context in which it shows an event.
//
// The editors implement both; the snapper holds neither (it never outlives its owner). Every
// call comes on the main thread, while the user drags, sizes or places something, so the
// answers must be quick: a snap asks them a handful of times per pointer move.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FObject;
class MContext;
class MEvent;
class TTime;
class UDragPack;

// One view of an editor that shows events in time.
class ISnapperTimeView {
public:
    // Bits of getOptions.
    enum Option : uint32 {
        // The Alt, Control and Meta modifiers keep the snapper off the event edges.
        kModifiersSuppressEdgeSnap = 0x8,
    };

    // time becomes the nearest grid position of the view (measured in time's own domain); flags
    // as the snapper's snapTime was given.
    virtual void snapToGrid(TTime& time, int32 flags) = 0;
    // The edge (start or end) of a shown event nearest to seconds, in seconds; false when there
    // is none.
    virtual bool findNearestEventEdge(double seconds, int32 flags, double& edge) = 0;
    // The tool in use, null when none; no reference added.
    virtual FObject* getCurrentTool() = 0;
    virtual uint32 getOptions() = 0;
    // The context in which the view shows the event, null when it does not show it; no reference
    // added, valid for the call.
    virtual MContext* getEventContext(MEvent* event) = 0;
    // out becomes the song cursor's position (its domain is the view's choice).
    virtual void getSongCursor(TTime& out) = 0;
    // Whether the drag may snap in this view.
    virtual bool allowsSnapping(UDragPack* pack) = 0;

protected:
    ~ISnapperTimeView() = default;
};

// The editor that holds a snapper.
class ISnapperOwner {
public:
    // The editor's snap switch ("snapOnOff").
    virtual bool isSnapOn() = 0;

    // The time scale: a time's pixel position and back (out takes the scale's domain).
    virtual int32 timeToPixel(const TTime& time) = 0;
    virtual void pixelToTime(int32 x, TTime& out) = 0;
    // time becomes the nearest grid position of the time scale; false when the scale has none.
    virtual bool snapToScaleGrid(TTime& time, int32 flags) = 0;
    // The time scale draws its grid lines, or not.
    virtual void setGridLinesShown(bool shown) = 0;

    // The view the user works in, null when it is no time view.
    virtual ISnapperTimeView* getCurrentTimeView() = 0;
    // All views of the editor; getTimeView answers null for a view that is no time view and for
    // an index outside 0 .. countViews - 1.
    virtual int32 countViews() = 0;
    virtual ISnapperTimeView* getTimeView(int32 index) = 0;

protected:
    ~ISnapperOwner() = default;
};
