// `MPoint`, one breakpoint of a value curve (an x and a y value), and `MPointKey`, the search key
// that finds a point's place by its x.
//
// Stored forms: binary, x then y as 64-bit floats; attributes, the floats "X" and "Y". A point
// read back keeps its previous coordinate for a key that is missing. Registered as "MPoint"
// (created by name at (0, 0)); the key is never registered. Points are plain values: equality and
// order stay the object defaults (identity, address). One thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FStreamer;

class MPoint : public CmObject {
public:
    CMOBJECT_CLASS(MPoint, CmObject)

    // Attribute keys of a point.
    static constexpr const char8* kXKey = "X";
    static constexpr const char8* kYKey = "Y";

    MPoint() = default;
    MPoint(double x, double y) : x(x), y(y) {}
    MPoint(const MPoint& other) : CmObject(other), x(other.x), y(other.y) {}
    MPoint(int32 x, int32 y) : x(double(x)), y(double(y)) {}
    MPoint& operator=(const MPoint& other) {
        x = other.x;
        y = other.y;
        return *this;
    }

    CMOBJECT_DECLARE_STORAGE_OPS
    CmObject* clone() const override { return new MPoint(*this); }

    // The two doubles straight on a streamer, without an archive; false on a stream error (a
    // short read leaves the point unchanged).
    bool writePoint(FStreamer& streamer) const;
    bool readPoint(FStreamer& streamer);

    double x = 0.0;
    double y = 0.0;
};

// Compares a point against its x: -1 when the point lies right of the key, 1 when left of it,
// 0 when at it; 0 for an object that is not an `MPoint`.
class MPointKey : public CmObject {
public:
    FOBJECT_TYPE(MPointKey, CmObject)

    explicit MPointKey(double x) : x(x) {}

    int32 compare(const CmObject* other) const override;

    double x = 0.0;
};
