// `MInterpolator`, a value curve through breakpoints sorted by position, in the least form that
// the fades of audio events need: points, linear evaluation, the position and value ranges with
// linear rescaling, equality and both stored forms. `MLinearInterpolator` is the straight-line
// curve that new fades get by default. Registered as "MInterpolator" (no creator: other curve
// shapes derive from it) and "MLinearInterpolator".
//
// Stored forms. Binary (class version 0): a 32-bit point count, then each point as two 64-bit
// floats (x, y). Attribute form: "X" and "Y", float lists of the same length. Reading bounds the
// count by what the record holds and stops at the first short read; points that are not numbers
// are dropped, and the rest are sorted by position. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class MInterpolator : public CmObject {
public:
    FOBJECT_TYPE(MInterpolator, CmObject)
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;

    struct Point {
        double x = 0.0;
        double y = 0.0;
        bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    };

    // The largest point count a stored curve may carry.
    static constexpr int32 kMaxStoredPoints = 1 << 16;

    MInterpolator() = default;
    MInterpolator(const MInterpolator&) = default;
    MInterpolator& operator=(const MInterpolator&) = delete;

    // The value at position: linear between the neighbouring points, the first or last value
    // outside them; 0 for a curve without points.
    virtual double evaluate(double position) const;
    // Inserts the point in position order (after points at the same position).
    void addPoint(double x, double y);
    int32 countPoints() const { return static_cast<int32>(points.size()); }
    Point getPoint(int32 index) const;
    // Recomputes the range bounds from the points (an empty curve has the ranges 0..0).
    void computeRanges();
    double getMinX() const { return minX; }
    double getMaxX() const { return maxX; }
    double getMinY() const { return minY; }
    double getMaxY() const { return maxY; }
    // Maps every point linearly from the current range onto [a, b]; a range of one value moves
    // every point to a. True when anything changed.
    bool setXRange(double a, double b);
    bool setYRange(double a, double b);
    bool setRanges(double x0, double x1, double y0, double y1);
    // Tells the dependents that the curve changed; answers the message sent.
    int32 changed();

    // Same class name and the same points.
    bool isEqual(const CmObject* other) const override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

protected:
    std::vector<Point> points;
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
};

class MLinearInterpolator : public MInterpolator {
public:
    CMOBJECT_CLASS(MLinearInterpolator, MInterpolator)

    MLinearInterpolator() = default;
    MLinearInterpolator(const MLinearInterpolator&) = default;
    CmObject* clone() const override { return new MLinearInterpolator(*this); }
};

// object as a curve when its class chain holds "MInterpolator", else null (also for null).
MInterpolator* castToInterpolator(CmObject* object);
// A clone of curve with one reference; null for null.
MInterpolator* cloneCurve(const MInterpolator* curve);
// The next archived object, or the object under key, when it is a curve (one reference); an
// object of another class counts as missing and is released.
MInterpolator* readArchivedCurve(CmArchive& archive);
MInterpolator* readStoredCurve(FAttributes& attributes, const char8* key);
