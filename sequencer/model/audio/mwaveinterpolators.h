// Periodic curve shapes and the parabola, evaluated in closed form (no segment search):
// - `MWaveInterpolator` ("MWaveInterpolator", no creator): the base of the waves; amplitude
//   |y0 - y1| from exactly two points (derived by `pointsChanged`, which also replaces a period
//   of 0 by 80), period and phase in x units, symmetry the fraction of a cycle taken by the
//   first part of the shape.
// - `MSineInterpolator`: sin((x - x0 + phase) / period * 6.283185307) * amplitude.
// - `MSquareInterpolator`: +amplitude for the first symmetry of a cycle, -amplitude for the rest;
//   before x0 - phase the negated mirror image of the part after it, not a periodic continuation.
// - `MTriangleInterpolator`: from 0 up to amplitude (at symmetry of the cycle) and back to 0 in
//   each cycle, through two straight lines it derives itself whenever a parameter changes.
// - `MParabolaInterpolator`: |x - x0|^exponent * coefficient, the coefficient chosen so that the
//   value at the second point's x is |y1 - y0| (negated when x0 > x1); concave curves end up with
//   an exponent of at most 1, convex ones of at least 1.
// All answer 0 without points (the waves also with a period of 0). Only points and ranges are
// stored (period, phase, symmetry, exponent and concavity come back with their defaults); equality
// is the base's (class and points). See minterpolator.h.
#pragma once

#include "sequencer/model/audio/minterpolator.h"

class MWaveInterpolator : public MInterpolator {
public:
    CMOBJECT_CLASS(MWaveInterpolator, MInterpolator)

    MWaveInterpolator() = default;
    MWaveInterpolator(const MWaveInterpolator&) = default;
    MWaveInterpolator& operator=(const MWaveInterpolator&) = default;

    // Only with exactly two points: a period of 0 becomes 80, the amplitude |y0 - y1|; then the
    // change message.
    void pointsChanged() override;

    // period and phase times factor.
    virtual void scalePeriod(double factor);
    virtual void offsetPhase(double dx);
    // A period above 0 replaces the current one; the phase keeps its fraction of the cycle.
    virtual void setPeriod(double period);

    // symmetry = s, then pointsChanged.
    void setSymmetry(double s);

    double getAmplitude() const { return amplitude; }
    double getPeriod() const { return period; }
    double getPhase() const { return phase; }
    double getSymmetry() const { return symmetry; }

protected:
    double amplitude = 0.0;
    double period = 1.0;
    double phase = 0.0;
    double symmetry = 0.5;
};

class MSineInterpolator : public MWaveInterpolator {
public:
    CMOBJECT_CLASS(MSineInterpolator, MWaveInterpolator)

    MSineInterpolator() = default;
    MSineInterpolator(const MSineInterpolator&) = default;
    CmObject* clone() const override { return new MSineInterpolator(*this); }

    double evaluate(double x) override;
};

class MSquareInterpolator : public MWaveInterpolator {
public:
    CMOBJECT_CLASS(MSquareInterpolator, MWaveInterpolator)

    MSquareInterpolator() = default;
    MSquareInterpolator(const MSquareInterpolator&) = default;
    CmObject* clone() const override { return new MSquareInterpolator(*this); }

    double evaluate(double x) override;
};

class MTriangleInterpolator : public MWaveInterpolator {
public:
    CMOBJECT_CLASS(MTriangleInterpolator, MWaveInterpolator)

    MTriangleInterpolator() = default;
    MTriangleInterpolator(const MTriangleInterpolator&) = default;
    CmObject* clone() const override { return new MTriangleInterpolator(*this); }

    double evaluate(double x) override;
    // Only with exactly two points: as the wave base, and the rise line through (0, 0) and the
    // peak (none for a symmetry of 1e-4 or less) and the fall line from the peak to (period, 0).
    void pointsChanged() override;
    // The wave base's updates, each followed by pointsChanged; setPeriod takes any period and
    // keeps the phase's fraction of the cycle (a phase stays as it is while the period is 0).
    void scalePeriod(double factor) override;
    void offsetPhase(double dx) override;
    void setPeriod(double period) override;

    double getRiseSlope() const { return riseSlope; }
    double getRiseOffset() const { return riseOffset; }
    double getFallSlope() const { return fallSlope; }
    double getFallOffset() const { return fallOffset; }

protected:
    double riseSlope = 0.0;
    double riseOffset = 0.0;
    double fallSlope = 0.0;
    double fallOffset = 0.0;
};

class MParabolaInterpolator : public MInterpolator {
public:
    CMOBJECT_CLASS(MParabolaInterpolator, MInterpolator)

    MParabolaInterpolator() = default;
    MParabolaInterpolator(const MParabolaInterpolator&) = default;
    MParabolaInterpolator& operator=(const MParabolaInterpolator&) = default;
    CmObject* clone() const override { return new MParabolaInterpolator(*this); }

    double evaluate(double x) override;
    // One point: coefficient 1. Two points at distinct x: the exponent turned to the concavity,
    // then the coefficient. Otherwise (and for two points at one x) nothing, not even the message.
    void pointsChanged() override;

    // exponent = e, then pointsChanged.
    void setExponent(double e);
    // A change of the flag is stored and followed by pointsChanged.
    void setConcave(bool c);

    double getCoefficient() const { return coefficient; }
    double getExponent() const { return exponent; }
    bool isConcave() const { return concave; }

protected:
    double coefficient = 0.0;
    bool concave = false;
    double exponent = 2.0;
};
