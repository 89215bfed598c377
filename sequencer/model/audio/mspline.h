// Spline curves through every point, registered by class name:
// - `MSpline` ("MSpline"): the natural cubic spline (second derivative 0 at both ends); outside
//   the points the first or last cubic continues.
// - `MFramedSpline` ("MFramedSpline"): the natural spline with its values held inside the y range.
// - `MConstrainedSpline` ("MConstrainedSpline"): a constrained cubic spline whose slopes are
//   chosen so that it never overshoots between points (a flat step stays flat); yMax right of the
//   x range and yMin left of it.
// `pointsChanged` computes the cubic of every segment once (the arrays are made anew only when
// the number of points changes); evaluation is a segment search and one cubic. With fewer than two
// points (also before the first `pointsChanged`, as after a restore) a spline answers x itself;
// with two, the line through them. The coefficients are not stored; see minterpolator.h for
// points, ranges, stored forms and the rule on results that are not finite.
#pragma once

#include "sequencer/model/audio/minterpolator.h"

class MSpline : public MInterpolator {
public:
    CMOBJECT_CLASS(MSpline, MInterpolator)

    MSpline() = default;
    MSpline(const MSpline& other);
    MSpline& operator=(const MSpline& other);
    ~MSpline() override;
    CmObject* clone() const override { return new MSpline(*this); }

    double evaluate(double x) override;
    void pointsChanged() override;
    double evaluateWithHint(double x, int32& hint) override;

    // The segment count of the last pointsChanged (points - 1) and the coefficients of segment i
    // (0 <= i < segments, segments >= 2): c3, c2, c1, c0 of the cubic.
    int32 getSegmentCount() const { return segments; }
    bool getCoefficients(int32 segment, double out[4]) const;

protected:
    // Gives the arrays room for count - 1 segments (none below 2 segments).
    void sizeFor(int32 count);
    void copyCoefficients(const MSpline& other);
    // The cubic of segment at u.
    double cubic(int32 segment, double u) const {
        return ((c3[segment] * u + c2[segment]) * u + c1[segment]) * u + c0[segment];
    }
    // The common head of evaluation: true with the segment to evaluate in hint, false with the
    // answer in result (fewer than three points, or none).
    bool locate(double x, int32& hint, double& result) const;

    double* c3 = nullptr;
    double* c2 = nullptr;
    double* c1 = nullptr;
    double* c0 = nullptr;
    int32 segments = 0;
    int32 hint = 0;
};

class MFramedSpline : public MSpline {
public:
    CMOBJECT_CLASS(MFramedSpline, MSpline)

    MFramedSpline() = default;
    MFramedSpline(const MFramedSpline&) = default;
    MFramedSpline& operator=(const MFramedSpline&) = default;
    CmObject* clone() const override { return new MFramedSpline(*this); }

    double evaluateWithHint(double x, int32& hint) override;
};

class MConstrainedSpline : public MSpline {
public:
    CMOBJECT_CLASS(MConstrainedSpline, MSpline)

    MConstrainedSpline() = default;
    MConstrainedSpline(const MConstrainedSpline&) = default;
    MConstrainedSpline& operator=(const MConstrainedSpline&) = default;
    CmObject* clone() const override { return new MConstrainedSpline(*this); }

    void pointsChanged() override;
    double evaluateWithHint(double x, int32& hint) override;
};
