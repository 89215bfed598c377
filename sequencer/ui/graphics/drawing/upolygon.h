// `UPolygon`: a growable list of double-precision points that draw devices turn into paths, with
// the integer bounding box of the points added since the last restart or clear.
//
// Readers (the draw devices) use the values, count and bounds directly. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/win/urect.h"

class UPolygon : public CmObject {
public:
    CMOBJECT_CLASS(UPolygon, CmObject)

    // The bounds of a polygon without points.
    static constexpr FRect kNoBounds{32000, 32000, -32000, -32000};
    // Values added when the array is full.
    static constexpr int32 kGrowBy = 512;

    // capacity: coordinate values (two per point), taken as a 16-bit count (0..32767; a count
    // that is negative as 16 bits makes no room).
    explicit UPolygon(int32 capacity = 0);
    UPolygon(const UPolygon& other);
    UPolygon& operator=(const UPolygon&) = delete;
    ~UPolygon() override;

    CmObject* clone() const override { return new UPolygon(*this); }

    // Appends (xy[0], xy[1]), growing the array by kGrowBy values when it is full, and widens
    // the bounds by the point truncated toward zero. False (and nothing added) only when the
    // array cannot grow any more.
    bool addPoint(const double xy[2]);
    // The polygon becomes that one point; the array and its capacity stay.
    void restart(const double xy[2]);
    // No points, empty bounds; the array stays.
    void clear();
    // Moves every point; the bounds stay.
    void offset(double dx, double dy);

    const double* getValues() const { return values; }
    int32 getCount() const { return count; }
    int32 countPoints() const { return count / 2; }
    int32 getCapacity() const { return capacity; }
    const URect& getBounds() const { return bounds; }

private:
    void widen(double x, double y);

    double* values = nullptr;
    int32 count = 0;
    int32 capacity = 0;
    URect bounds{kNoBounds};
};
