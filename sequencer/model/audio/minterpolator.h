// `MInterpolator`, the abstract base of every value curve of the model: breakpoints (`MPoint`)
// sorted by rising x inside an x range and a y range, and the formula of a concrete class that
// turns an x into a y. Fade and crossfade curves, default fade shapes and the wave shapes hold one
// and evaluate it, often once per sample along a rising x. The base owns the points and does what
// does not depend on the formula: sorted insertion and editing, the segment search with a
// remembered position (`findSegment`), rescaling of the ranges, equality with a tolerance and both
// stored forms. The concrete classes are in msimpleinterpolators.h, mspline.h and
// mwaveinterpolators.h, each registered by its class name; "MInterpolator" itself is registered
// without a creator.
//
// Editing. Point edits store a copy of the point handed in and never notify: whoever edits points
// or ranges calls `pointsChanged` once afterwards, which lets the concrete class derive its values
// again (hints, exponents, coefficients) and sends change message 1. The editing operations keep
// the points sorted with distinct x; `appendPoint` and a restore of the attribute form append as
// given. Ranges are fields of their own: they follow the points only through `fitRangeToPoints`.
//
// Stored forms. Binary (class version 1): int32 point count, each point's x and y as doubles,
// then xMin, xMax, yMin, yMax as doubles; `load` calls `pointsChanged`. Attributes: the sub-list
// "Points" of point attribute sets ("X", "Y"), then the floats "XMin", "XMax", "YMin", "YMax";
// the owner calls `pointsChanged` after a restore (`readStoredCurve` does). Curves of the earlier
// form of this program still read: binary version 0 (points only) and the float lists "X" and "Y"
// in place of "Points", their ranges then fitted to their points (0 for a curve without points).
// Reading outside data: the point count is bounded by the bytes the record holds, reading stops at
// the first short read, points and ranges that are not finite are dropped (a dropped range keeps
// its field), and a list out of order or with two points at one x is sorted, the later point of
// an x dropped, since the formulas and the segment search need the order.
//
// Evaluation. A formula whose arithmetic leaves the finite numbers (a degenerate curve: points at
// one x, a power curve through its range's corner, values so large that a coefficient overflows)
// answers 0 rather than an infinite or undefined gain. `evaluate` and `getValue` may write the
// object's hint member; `evaluateWithHint` with a hint of the caller's own writes nothing of the
// curve, so that several readers can evaluate one curve that nobody edits meanwhile.
//
// No lock: the owner serialises edits against evaluation.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/audio/mpoint.h"

class MInterpolator : public CmObject {
public:
    CMOBJECT_CLASS(MInterpolator, CmObject)

    // The largest point count a stored curve may carry.
    static constexpr int32 kMaxStoredPoints = 1 << 16;
    // Attribute keys of the stored form.
    static constexpr const char8* kPointsKey = "Points";
    static constexpr const char8* kXMinKey = "XMin";
    static constexpr const char8* kXMaxKey = "XMax";
    static constexpr const char8* kYMinKey = "YMin";
    static constexpr const char8* kYMaxKey = "YMax";
    // The earlier form's float lists of x and y values.
    static constexpr const char8* kEarlierXListKey = "X";
    static constexpr const char8* kEarlierYListKey = "Y";
    // The change message `pointsChanged` sends.
    static constexpr int32 kPointsChangedMessage = 1;

    MInterpolator();
    MInterpolator(const MInterpolator& other);
    MInterpolator& operator=(const MInterpolator& other);
    ~MInterpolator() override;

    // Same exact class, same point count, and every x and y equal or closer than 1e-10 of this
    // curve's range width and height.
    bool isEqual(const CmObject* other) const override;
    CMOBJECT_DECLARE_STORAGE_OPS
    CmObject* clone() const override = 0;

    // ---- point editing (never calls pointsChanged) ----
    // Inserts a copy at its sorted place; the index of the copy, or -1 when a point has its x
    // or the x is not a number.
    virtual int32 addPoint(MPoint* point);
    // The point at point's x gets point's y; without one a copy is inserted in order. An x that
    // is not a number changes nothing.
    virtual void setPoint(MPoint* point);
    // Appends a copy at the end whatever the order.
    virtual bool appendPoint(MPoint* point);
    // The first point at point's x gets point's y; false when no point has that x.
    virtual bool setPointValue(MPoint* point);
    // Moves the point at index (a valid index) to to's place; the new index, or -1 (and the old
    // point back) when another point has to's x.
    virtual int32 movePoint(int32 index, MPoint* to);
    // As movePoint for the point at exactly x; -1 without one.
    virtual int32 movePointAt(double x, MPoint* to);
    // As movePointAt for the point at exactly from's x and y.
    virtual int32 replacePoint(MPoint* from, MPoint* to);
    virtual bool removePoint(int32 index);
    virtual void removeAllPoints();
    // The other's points in its order (through addPoint); ranges stay. Null does nothing.
    virtual void copyPoints(MInterpolator* from);

    // ---- evaluation and ranges ----
    virtual double getValue(double x);
    // Each point's x maps linearly from the current x range onto [min, max], then the range is
    // set; false (nothing changed) for the same range, a current width of 0 or a new one of 0.
    virtual bool setXRange(double min, double max);
    virtual bool setYRange(double min, double max);
    // Shifts every point; the ranges stay. True.
    virtual bool offsetX(double dx);
    virtual bool offsetY(double dy);
    virtual double getXMin() const;
    virtual double getXMax() const;
    virtual double getYMin() const;
    virtual double getYMax() const;
    // The concrete class's formula.
    virtual double evaluate(double x) = 0;
    // Derives the concrete class's values from the points, then sends change message 1.
    virtual void pointsChanged();
    // evaluate with the caller's segment hint; the base ignores the hint.
    virtual double evaluateWithHint(double x, int32& hint);

    // ---- not virtual ----
    int32 countPoints() const { return points.count(); }
    // The point at index; null out of range.
    MPoint* getPoint(int32 index) const;
    // The index of the point at or left of x into hint, starting from hint (a walk of a few steps
    // along a sweep, bisection for a jump across a long list): 0 before the first point, the last
    // index at or beyond the last one. False only for an empty list (hint untouched).
    bool findSegment(double x, int32& hint) const;

    // setXRange then setYRange; true when either changed.
    bool setRange(double x0, double x1, double y0, double y1);
    // setRange with the other's four range values.
    bool copyRange(const MInterpolator* other);
    bool setSize(double width, double height);
    bool setWidth(double width);
    bool setHeight(double height);
    // offsetX, and offsetY when that answered true; the last answer.
    bool offset(double dx, double dy);
    // x becomes xMax - x + xMin (the list reversed, so it stays sorted); y likewise. Nothing for
    // fewer than two points.
    void mirrorX();
    void mirrorY();
    void mirror();
    // The last point's y above the first's; false for fewer than two points.
    bool isRising() const;
    // Sets points at from (its value times factor) and to (its value), then scales the y of the
    // points between them by factor; false when from >= to.
    bool scaleRegion(double factor, double from, double to);
    // The ranges become the points' bounding box; without points they are left inverted (xMin the
    // largest double, xMax its negative, y likewise).
    void fitRangeToPoints();

protected:
    // Puts a list that restoring left out of order (or with two points at one x) back in order,
    // keeping the first point of each x.
    void sortRestoredPoints();
    MPoint* pointAt(int32 index) const { return static_cast<MPoint*>(points.getEntries()[index]); }

    CmArray points;
    double xMin = 0.0;
    double xMax = 1.0;
    double yMin = 0.0;
    double yMax = 1.0;
};

// object as a curve when its class chain holds "MInterpolator", else null (also for null).
MInterpolator* castToInterpolator(CmObject* object);
// A clone of curve with one reference; null for null.
MInterpolator* cloneCurve(const MInterpolator* curve);
// The next archived object, or the object under key, when it is a curve (one reference), its
// derived values made (`pointsChanged`); an object of another class counts as missing and is
// released.
MInterpolator* readArchivedCurve(CmArchive& archive);
MInterpolator* readStoredCurve(FAttributes& attributes, const char8* key);
// value when it is a finite number, else 0: what a formula answers when its arithmetic overflows.
inline double finiteOrZero(double value) {
    return value - value == 0.0 ? value : 0.0;
}
