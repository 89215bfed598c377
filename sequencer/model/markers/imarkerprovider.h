// `IMarkerProvider`, the project's marker interface as the transport device uses it: finding the
// next or previous marker, reading position and cycle markers by id, adding markers, opening the
// marker window and listing the markers. Positions are seconds of project time.
//
// The project's marker track answers it; the device keeps the provider the project hands it at
// activation (with a reference) and drops it at deactivation. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IMarkerProvider : public FUnknown {
public:
    // {8D3A7F12-6E05-4B9C-A4D1-5F27C03E91B8}
    static constexpr TUID iid = makeTUID(0x8D3A7F12, 0x6E054B9C, 0xA4D15F27, 0xC03E91B8);

    enum Direction : int32 { kNext = 0, kPrevious = 1 };
    // The id that asks for the next free id when adding a marker.
    static constexpr int32 kNextFreeId = -1;

    // One entry of the marker list; the texts live as long as the marker.
    struct Entry {
        const char8* kind = nullptr; // "range" for cycle markers
        const char16* name = nullptr;
        int32 id = 0;
        double start = 0.0; // cycle markers: start and end
        double end = 0.0;
    };

    // The nearest marker after (kNext) or before (kPrevious) seconds; true with seconds moved to
    // it, false (seconds unchanged) when there is none.
    virtual bool findMarker(double& seconds, int32 direction) = 0;
    virtual bool hasPositionMarker(int32 id) = 0;
    // The position of position marker id; false when there is none.
    virtual bool getMarkerPosition(int32 id, double& seconds) = 0;
    // The number of cycle markers with that id.
    virtual int32 countCycleMarkers(int32 id) = 0;
    // The range of cycle marker id; false when there is none.
    virtual bool getCycleMarkerRange(int32 id, double& left, double& right) = 0;
    virtual bool addPositionMarker(double seconds, int32 id) = 0;
    virtual bool addCycleMarker(double left, double right, int32 id) = 0;
    virtual void openMarkerWindow() = 0;
    virtual int32 countMarkers() = 0;
    // False for an index out of range.
    virtual bool getMarker(int32 index, Entry& out) = 0;

protected:
    ~IMarkerProvider() = default;
};
