// `IMarkerTrack`, the marker track's interface: it counts, finds, stores and locates markers by ID
// and by time. Times cross the interface in project seconds; the track converts them from and to
// its own time domain. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IEventObject;

class IMarkerTrack : public FUnknown {
public:
    // {E9C743A1-6C48-4AFA-99BC-24C081225239}
    static constexpr TUID iid = makeTUID(0xE9C743A1, 0x6C484AFA, 0x99BC24C0, 0x81225239);

    // The markers without a length (position markers, older zero-length markers included).
    virtual int32 countPositionMarkers() = 0;
    // Moves the position marker with the ID to seconds, or inserts a new one there when no
    // position marker has the ID (a negative ID asks for the next free one); both as undoable
    // edits. False when an insertion fails.
    virtual bool storePositionMarker(double seconds, int32 id) = 0;
    // False (seconds untouched) when no position marker has the ID.
    virtual bool getPositionMarkerTime(int32 id, double& seconds) = 0;
    // The nearest marker start or cycle end strictly before (backwards != 0) or after seconds and
    // at least 1e-4 of the track's units away from it; false (seconds untouched) when none.
    virtual bool findAdjacentMarkerPosition(int32 backwards, double& seconds) = 0;
    virtual int32 countCycleMarkers() = 0;
    // Reserved; does nothing.
    virtual void reserved() = 0;
    // False (start and end untouched) when no cycle marker has the ID.
    virtual bool getCycleMarkerRange(int32 id, double& start, double& end) = 0;
    // The event interface of the first cycle marker with that start and end (each within 1e-5 in
    // the track's units), without a reference; null when none.
    virtual IEventObject* findCycleMarkerByRange(double start, double end) = 0;
    // Brings up the project's marker panel and makes this track the project's current marker
    // track.
    virtual void showMarkerPanel() = 0;

protected:
    ~IMarkerTrack() = default;
};
